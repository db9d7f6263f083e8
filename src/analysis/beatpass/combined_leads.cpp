// Check of an early deviating complex in combined leads, for the
// four-channel layout aVL, aVF, V2, V5.
//
// A complex that is small or missing in V5 or V2 may be a beat whose
// electrical axis merely turned away from that lead.  The sum or difference
// of two leads, taken sample by sample over the QRS window of both, shows
// whether a steep deflection is there at all: when the combined signal stays
// flat (or V2 and aVF carry complexes of the same size) the complex is not
// trusted and the cycle is excluded from the analysis.
#include <algorithm>
#include <cstdlib>

#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int16_t kLeadAVL = 5, kLeadAVF = 6, kLeadV2 = 8, kLeadV5 = 11;
constexpr int kWindowMargin = 2;         // samples added on both sides of the QRS window
constexpr int kMaxPeakLead = 80;         // the window may start at most this far before the aVF peak
constexpr int kMaxWindowSamples = 100;   // combined samples taken at most
constexpr int kMaxJumpLag = 4;           // jumps over 1..4 samples
constexpr int kFlatJump = 40;            // below: no steep deflection
constexpr int kAcceptableJump = 49;      // up to this with a long window and a large aVF complex
constexpr int kLongWindow = 51;          // samples
constexpr int kLargeAvfAmplitude = 201;  // signal units
constexpr int kMinV5Width = 31;          // samples: narrower V5 complexes have no amplitude-per-width measure

enum class Jump { kFlat, kAcceptable, kSteep, kNoWindow };

// How two leads are combined sample by sample.
enum class Combination { kSum, kDifference, kAvfMinusV5, kAvfPlusThreeQuartersV5 };

int32_t Combined(Combination rule, int16_t a, int16_t b, int32_t t) {
    const OneLeadSignal& xa = WA().sig.AnalysisSignal[a];
    const OneLeadSignal& xb = WA().sig.AnalysisSignal[b];
    switch (rule) {
        case Combination::kSum:
            return xa[t] + xb[t];
        case Combination::kDifference:
            return xa[t] - xb[t];
        case Combination::kAvfMinusV5:
            return xb[t] - xa[t];
        case Combination::kAvfPlusThreeQuartersV5:
            return xb[t] + RoundHalfEven(static_cast<double>(0.75f * static_cast<float>(xa[t])));
    }
    return 0;
}

// Largest change of the combined signal over 1..4 samples within the QRS
// window of leads a and b.  kNoWindow when the window starts more than 80
// samples before the aVF peak, ends before it, or leaves the signal: the
// check then leaves the cycle as it is.
Jump JumpTest(int16_t cycle, int16_t a, int16_t b, Combination rule) {
    const WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    const int16_t start =
        ToInt16(static_cast<long long>(std::min(t.LeadQrsOnset[a][cycle], t.LeadQrsOnset[b][cycle])) - kWindowMargin);
    const int16_t end =
        ToInt16(static_cast<long long>(std::max(t.LeadQrsEnd[a][cycle], t.LeadQrsEnd[b][cycle])) + kWindowMargin);
    const int32_t avf_peak = t.LeadMainPeak[kLeadAVF][cycle];
    if (start < avf_peak - kMaxPeakLead || end < avf_peak) return Jump::kNoWindow;
    if (start < 1 || end > wa.time.SampleCount) return Jump::kNoWindow;

    CheckedArray<int32_t, 1, kMaxWindowSamples> y;
    int n = 0;
    for (int32_t pos = start; pos <= end && n < kMaxWindowSamples; ++pos) y[++n] = Combined(rule, a, b, pos);
    int16_t max_jump = 0;
    for (int i = kMaxJumpLag + 1; i <= n; ++i)
        for (int d = 1; d <= kMaxJumpLag; ++d)
            max_jump = std::max(max_jump, ToInt16(std::llabs(static_cast<long long>(y[i]) - y[i - d])));

    if (max_jump < kFlatJump) return Jump::kFlat;
    if (max_jump <= kAcceptableJump && n >= kLongWindow && t.BeatAmplitude[kLeadAVF][cycle] >= kLargeAvfAmplitude)
        return Jump::kAcceptable;
    return Jump::kSteep;
}

bool PeakAt(int16_t lead, int cycle) {
    return cycle <= kMaxCycles && WA().lead_complexes.LeadMainPeak[lead][cycle] >= 1;
}

// The complex of the lead is missing here but present in a neighbouring
// cycle, or clearly smaller than the lead's reference.
bool IsSmall(int16_t lead, int16_t c) {
    const WorkArea& wa = WA();
    if (wa.lead_complexes.LeadMainPeak[lead][c] == 0 && (PeakAt(lead, c - 1) || PeakAt(lead, c + 1))) return true;
    const int amp = wa.lead_complexes.BeatAmplitude[lead][c];
    const long double ref = wa.refs.RefBeatAmplitude[lead];
    return (amp < 40 && amp < ref / Extended(1.4)) || (amp < 50 && amp < ref / Extended(3.0));
}

// V5 also counts as small when its amplitude per sample of QRS width falls
// below half that of its reference beat.
bool IsV5Small(int16_t c) {
    if (IsSmall(kLeadV5, c)) return true;
    const WorkArea& wa = WA();
    const long long width =
        static_cast<long long>(wa.lead_complexes.LeadQrsEnd[kLeadV5][c]) - wa.lead_complexes.LeadQrsOnset[kLeadV5][c];
    const long double q = width >= kMinV5Width
                              ? static_cast<long double>(wa.lead_complexes.BeatAmplitude[kLeadV5][c]) / width
                              : Extended(10.0);
    const int32_t ref_width = wa.refs.RefBeatScore[kLeadV5];
    const long double q0 =
        ref_width >= 1 ? static_cast<long double>(wa.refs.RefBeatAmplitude[kLeadV5]) / ref_width : Extended(10.0);
    return q < Extended(3.0) && q < Extended(0.5) * q0;
}

// R heights (or S depths) of V2 and aVF alike: within 10 units, or within
// 18 % of both.
bool Alike(int v2, int avf) {
    const int d = std::abs(v2 - avf);
    return d < 10 || (d < Extended(0.18) * v2 && d < Extended(0.18) * avf);
}

void Exclude(int16_t group, int16_t cycle) { WA().cycles.CycleStatus[group][cycle] = kStatusExcluded; }

bool Passes(Jump j) { return j == Jump::kFlat || j == Jump::kAcceptable; }

}  // namespace

void CheckBeatInCombinedLeads(int16_t group, int16_t cycle) {
    const WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    const int16_t c = cycle;

    if (IsV5Small(c) && t.LeadMainPeak[kLeadAVF][c] >= 1 && t.LeadMainPeak[kLeadV2][c] >= 1) {
        const int v5_amp = t.BeatAmplitude[kLeadV5][c];
        if (!(v5_amp < 40 && v5_amp <= wa.refs.RefBeatAmplitude[kLeadV5] / Extended(3.0))) {
            const Jump j = JumpTest(c, kLeadAVL, kLeadAVF, Combination::kSum);
            if (!Passes(j)) return;
        }
        if (Alike(t.BeatHR[kLeadV2][c], t.BeatHR[kLeadAVF][c]) && Alike(t.BeatHS[kLeadV2][c], t.BeatHS[kLeadAVF][c])) {
            Exclude(group, c);
            return;
        }
        if (Passes(JumpTest(c, kLeadV2, kLeadAVF, Combination::kDifference))) Exclude(group, c);
        return;
    }

    if (!IsSmall(kLeadV2, c)) return;
    if (t.LeadMainPeak[kLeadAVF][c] < 1 || t.LeadMainPeak[kLeadV5][c] < 1) return;
    const Combination rule = IsSmall(kLeadAVL, c) ? Combination::kAvfMinusV5 : Combination::kAvfPlusThreeQuartersV5;
    if (Passes(JumpTest(c, kLeadV5, kLeadAVF, rule))) Exclude(group, c);
}

}  // namespace ecg
