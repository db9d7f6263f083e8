// Atypical-cycle marking.
//
// Some ECGs carry cycles of two clearly different QRS durations.  After each
// delineation round the marking looks, group by group, for such a split,
// decides which QRS form dominates among the wide cycles (the V1/V2 form,
// the I/II/aVL/V5/V6 form, or a narrow onset form with a short PQ), marks
// the wide cycles with that form's class so that the averaging leaves them
// out, and tidies the cycle statuses around them.  Per group:
//   1. widest and narrowest candidate cycle, with the group left when the
//      two are too alike;
//   2. the survey of the candidates, split at the mid duration into wide and
//      narrow, deviating (CheckCycleDeviation) and short-PQ counts;
//   3. the width confirmation by the 40 % widths of the two extreme cycles,
//      unless the short-PQ counts already tell the forms apart;
//   4. the form survey of the wide cycles and the averaging candidates among
//      the narrow ones with agreeing QRS onsets;
//   5. the deviation class, the cycle pass (status 4 given back in the
//      second round, marks, status 3 without a QRS duration) and the
//      re-admission of the lead cycles of a lead left without a typical one.
//
// Comparisons are strict unless a comment says at least or at most.  Decimal
// factors are their double values and products with them are formed in
// extended precision (Extended), so 1.4, 0.72, 0.7, 0.6, 1.13, 0.15, 0.03,
// 0.85 and 0.06 act slightly below the decimal, 1.3, 1.6, 0.9, 0.8 and 0.02
// slightly above.
#include <algorithm>
#include <cstdlib>

#include "analysis/delineation/delineation.h"
#include "analysis/delineation/typical_cycles.h"
#include "analysis/work_area.h"

namespace ecg {
namespace {

// Leads.
constexpr int16_t kV1 = 7, kV2 = 8;
constexpr int16_t kFirstChestLead = 7;
constexpr uint8_t kOnsetWave = 2;      // onset shape code: small extra wave before the QRS
constexpr uint8_t kSplitR = 5, kRsr = 6;  // QRS form codes: two upright waves, rSR'
constexpr int16_t kAtrialWaveLimit = 6;   // signal units of a lead's atrial waves below which its PQ counts
constexpr double kShortPq = 0.15;         // seconds
constexpr double kNarrowWidth40 = 0.06;   // seconds, onset form
constexpr uint8_t kUsableClassMax = 3;    // LeadCycleClass above it: set aside by the beat checks

// Duration limits of the split, samples.
constexpr int16_t kMinWidest = 28;
constexpr int16_t kMaxNarrowest = 43;
constexpr int16_t kNarrowestToCheck = 35;
constexpr int16_t kMinDuration = 12;
constexpr int32_t kOnsetAgreement = 7;

// Deviation classes.
constexpr uint8_t kClassV1V2 = 2, kClassLateral = 3, kClassOnset = 4;

uint8_t Status(int16_t g, int16_t c) { return WA().cycles.CycleStatus[g][c]; }
int16_t Duration(int16_t g, int16_t c) { return WA().selection.CycleQrsDuration[g][c]; }

// Grade 0..3 of a beat measure x against the lead's reference r: level 1 by
// the factor f and a margin, level 2 by 1.6 and 50 units, level 3 by 2 and
// 70 units.
int Grade(long long x, long long r, double f) {
    const long double lf = f;
    const bool level1 = (x > lf * r && x > r + 35) || (x < r / lf && x < r - 30);
    if (!level1) return 0;
    const long long diff = std::llabs(x - r);
    const bool level2 = (x > Extended(1.6) * r || x < r / Extended(1.6)) && diff > 50;
    const bool level3 = (x > 2 * r || x < static_cast<double>(r) / 2.0) && diff > 70;
    return level3 ? 3 : level2 ? 2 : 1;
}

// The short-PQ test of lead L in cycle c: not V1 or V2, no notable atrial
// waves, an extra wave before the QRS onset and a PQ below 0.15 s.
bool ShortPq(int16_t lead, int16_t c) {
    const WorkArea& wa = WA();
    return lead != kV1 && lead != kV2 && wa.atrial.AtrialWaveAmplitude[lead] < kAtrialWaveLimit &&
           wa.points.LeadCycleShapeCodes[lead][c][cycle_code::kPreExcitation] == kOnsetWave &&
           static_cast<double>(wa.points.CycleMeasures[lead][c][cycle_field::kPq]) < kShortPq;
}

bool LeadTakesPart(int16_t lead, int16_t c) {
    const WorkArea& wa = WA();
    return wa.lead_complexes.LeadMainPeak[lead][c] != 0 && wa.lead_complexes.LeadCycleClass[lead][c] <= kUsableClassMax;
}

// ShortPqLeadCount[c] of cycle c of group g, counted afresh, so that a cycle
// the survey did not check counts with its own leads, never with what an
// earlier group or ECG left in the entry.
int16_t CountShortPqLeads(int16_t g, int16_t c) {
    WorkArea& wa = WA();
    int16_t n = 0;
    for (int16_t k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(g, k);
        if (LeadTakesPart(lead, c) && ShortPq(lead, c)) ++n;
    }
    wa.averaging.ShortPqLeadCount[c] = n;
    return n;
}

int FailedLeads(int16_t g, int16_t c) {
    const WorkArea& wa = WA();
    int n = 0;
    for (int16_t k = 1; k <= wa.layout.ChannelsPerGroup; ++k)
        if (wa.points.DelineationFailed[LeadOfSlot(g, k)][c] != kDelineated) ++n;
    return n;
}

bool Admissible(int16_t g, int16_t c) {
    const WorkArea& wa = WA();
    const uint8_t status = Status(g, c);
    const int16_t rr_before = wa.beatpass.CycleRrIntervals[g][c - 1];
    const bool status_ok =
        status == 0 ||
        (status == 4 && rr_before > Extended(0.9) * wa.beatpass.GroupMeanRrInterval[g] && rr_before > 100);
    const uint8_t code = wa.beatpass.CycleRhythmCode[g][c];
    return status_ok && code != 5 && code != 7;
}

bool Candidate(int16_t g, int16_t c) { return Admissible(g, c) && c >= 2 && Duration(g, c) > 0; }

// The extreme cycles of the group and the mid duration between them.
struct Split {
    int16_t max_qrs = 0, max_cycle = 0;
    int16_t min_qrs = 1000, min_cycle = 0;
    float mid = 0.0f;
};

// The widest and narrowest candidates; false when the group has no split.
bool FindExtremes(int16_t g, Split& s) {
    const WorkArea& wa = WA();
    const AnalysisParameters& q = wa.params;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
        if (!Candidate(g, c) || wa.points.GroupPoint6[g][c] <= 0) continue;
        const int16_t d = Duration(g, c);
        const int failed = FailedLeads(g, c);
        if (failed < q.LeadQuorum4 && d > s.max_qrs) {
            s.max_qrs = d;
            s.max_cycle = c;
        }
        if (d > kMinDuration && failed < q.LeadQuorum6 && d < s.min_qrs) {
            s.min_qrs = d;
            s.min_cycle = c;
        }
    }
    if (s.max_qrs < kMinWidest || s.max_cycle == 0 || s.min_cycle == 0) return false;
    if (s.min_qrs > Extended(0.8) * s.max_qrs || s.min_qrs > kMaxNarrowest) return false;
    if (s.min_qrs > kNarrowestToCheck && s.min_qrs > Extended(0.72) * s.max_qrs &&
        !CheckCycleDeviation(g, s.min_cycle))
        return false;
    s.mid = static_cast<float>(s.min_qrs + s.max_qrs) * 0.5f;
    return true;
}

// Survey of the candidates: true when the short-PQ counts or the deviation
// counts ask for the width confirmation before the form survey.
bool SurveyAsksWidthConfirmation(int16_t g, const Split& s) {
    const WorkArea& wa = WA();
    const int16_t q = wa.params.LeadQuorum3;
    int wide_dev = 0, wide_plain = 0, narrow_dev = 0, narrow_plain = 0;
    int wq = 0, w0 = 0, wx = 0, nq = 0, n0 = 0;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
        if (!Candidate(g, c) || Duration(g, c) <= kMinDuration || FailedLeads(g, c) >= wa.params.LeadQuorum6)
            continue;
        const bool deviates = CheckCycleDeviation(g, c);
        const int16_t n = wa.averaging.ShortPqLeadCount[c];
        if (Duration(g, c) > s.mid) {
            ++(deviates ? wide_dev : wide_plain);
            if (n >= q) ++wq;
            if (n < q && n == 0) ++w0;
            if (n > q) ++wx;
        } else {
            ++(deviates ? narrow_dev : narrow_plain);
            if (n >= q) ++nq;
            if (n < q && n == 0) ++n0;
        }
    }
    if ((wq > 1.5 * w0 || (wq >= w0 && wx >= 1)) && 0.5 * n0 > nq) return false;
    const int wide = wide_dev + wide_plain, narrow = narrow_dev + narrow_plain;
    return (wide > narrow && 2 * narrow_dev <= narrow_plain) || (narrow >= wide && 2 * wide_dev <= wide_plain);
}

// Width confirmation: the two extreme cycles must differ enough in duration
// and, lead by lead, in their QRS width at 40 % of the main peak.
bool WidthConfirmed(int16_t g, const Split& s) {
    const WorkArea& wa = WA();
    const int16_t lo = s.min_qrs, hi = s.max_qrs;
    if (lo > Extended(0.7) * hi) return false;
    if (lo > Extended(0.6) * hi && (lo > 27 || hi - lo < 13)) return false;
    if (lo > 0.5 * hi && (lo > 30 || hi - lo < 13)) return false;
    int longer = 0, alike = 0;
    for (int16_t k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(g, k);
        const long double w = wa.points.CycleMeasures[lead][s.max_cycle][cycle_field::kIntrinsicoid];
        const long double n = wa.points.CycleMeasures[lead][s.min_cycle][cycle_field::kIntrinsicoid];
        if (!(w > 0 && n > 0)) continue;
        if (w > n + Extended(0.03) && 0.75 * w > n)
            ++longer;
        else if (w < n + Extended(0.02) && n > Extended(0.85) * w)
            ++alike;
    }
    return !(alike > 1.5 * longer);
}

// The wide-QRS form of lead L in cycle c: rSR', or two upright waves of
// similar height, with a small S wave.
bool WideForm(int16_t lead, int16_t c) {
    const WorkArea& wa = WA();
    const auto& m = wa.points.CycleMeasures[lead][c];
    const uint8_t form = wa.points.LeadCycleShapeCodes[lead][c][cycle_code::kQrsForm];
    const long double r = m[cycle_field::kFirstR], r2 = m[cycle_field::kSecondR];
    const bool upright = form == kRsr || (form == kSplitR && (r2 > r - 4.0 || r2 > 0.5 * r));
    return upright && 0.5 * static_cast<long double>(m[cycle_field::kR]) > m[cycle_field::kSecondS];
}

bool OnsetForm(int16_t lead, int16_t c) {
    const WorkArea& wa = WA();
    return wa.atrial.AtrialWaveAmplitude[lead] < kAtrialWaveLimit &&
           wa.points.LeadCycleShapeCodes[lead][c][cycle_code::kQrsForm] != kSplitR &&
           static_cast<double>(wa.points.CycleMeasures[lead][c][cycle_field::kIntrinsicoid]) < kNarrowWidth40 &&
           wa.points.LeadCycleShapeCodes[lead][c][cycle_code::kPreExcitation] == kOnsetWave;
}

bool LateralLead(int16_t lead) { return lead == 1 || lead == 2 || lead == 5 || lead == 11 || lead == 12; }

// Form survey: the class counts of the wide cycles, and the narrow cycles
// whose QRS onsets agree with the reference in half the leads proposed for
// averaging.  Returns the class, 0 when no form dominates.
uint8_t SurveyForms(int16_t g, const Split& s) {
    WorkArea& wa = WA();
    const AnalysisParameters& q = wa.params;
    int wide = 0, k2 = 0, k3 = 0, k4 = 0;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
        if (!Admissible(g, c)) continue;
        const int16_t d = Duration(g, c);
        const bool is_wide =
            d > s.mid || (d > Extended(0.8) * s.max_qrs && CountShortPqLeads(g, c) >= q.LeadQuorum3);
        if (is_wide) {
            ++wide;
            int v1v2 = 0, lateral = 0, onset = 0;
            for (int16_t k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
                const int16_t lead = LeadOfSlot(g, k);
                if (wa.points.DelineationFailed[lead][c] != kDelineated) continue;
                if ((lead == kV1 || lead == kV2) && WideForm(lead, c)) ++v1v2;
                if (LateralLead(lead) && WideForm(lead, c)) ++lateral;
                if (OnsetForm(lead, c)) ++onset;
            }
            if (onset >= q.LeadQuorum4)
                ++k4;
            else if (v1v2 > q.LeadQuorum2 || v1v2 > lateral)
                ++k2;
            else if (lateral > q.LeadQuorum2)
                ++k3;
        } else if (wa.selection.AveragingCandidate[g][c] != 1) {
            int agreeing = 0;
            for (int16_t k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
                const int16_t lead = LeadOfSlot(g, k);
                if (wa.points.DelineationFailed[lead][c] == kDelineated &&
                    std::llabs(static_cast<long long>(wa.points.CycleReference[g][c]) -
                               wa.points.LeadCyclePoints[lead][c][6]) < kOnsetAgreement)
                    ++agreeing;
            }
            if (agreeing >= 0.5 * wa.layout.ChannelsPerGroup) wa.selection.AveragingCandidate[g][c] = 1;
        }
    }
    if (k2 + k3 + k4 == 0) return 0;
    const float rlf = wa.time.RecordLengthFactor;
    const double half = wide / 2.0;
    if (k4 > k2 && k4 > k3 && k4 > rlf && k4 > half) return kClassOnset;
    if (k2 > k3 && k2 > rlf && k2 > half) return kClassV1V2;
    if (k3 > k2 && k3 > rlf && k3 > half) return kClassLateral;
    return 0;
}

// Status 4 given back in the second round, the marks of the wide cycles and
// status 3 for a normal cycle without a QRS duration.
void MarkCycles(int16_t g, const Split& s) {
    WorkArea& wa = WA();
    const uint8_t cls = wa.selection.CycleDeviationClass;
    const int16_t q = wa.params.LeadQuorum3;
    const auto& rr = wa.beatpass.CycleRrIntervals[g];
    for (int16_t c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
        if (Status(g, c) == 4 && wa.delineation_control.DelineationRound == 2 && rr[c] > 0 &&
            (static_cast<double>(rr[c - 1]) / rr[c] > 0.75 ||
             (rr[c - 1] == 0 && rr[c] < Extended(1.13) * wa.beatpass.GroupMeanRrInterval[g])))
            wa.cycles.CycleStatus[g][c] = 0;
        if (Status(g, c) != 0) continue;
        const int16_t d = Duration(g, c);
        const int16_t n = CountShortPqLeads(g, c);
        if (d > s.mid ||
            ((d > Extended(0.8) * s.max_qrs || d > Extended(1.3) * s.min_qrs) && n >= q && cls == kClassOnset) ||
            (d > s.min_qrs + 2 && n > q && cls == kClassOnset))
            wa.averaging.AtypicalCycle[g][c] = cls;
        if (d == 0) wa.cycles.CycleStatus[g][c] = 3;
    }
}

// A lead left without a typical delineated cycle gets back its normal
// typical cycles that the beat checks set aside; the driver then runs
// another round.
void ReadmitLeadCycles(int16_t g) {
    WorkArea& wa = WA();
    const int16_t count = wa.cycles.CycleCount[g];
    auto typical = [&](int16_t c) { return Status(g, c) == 0 && wa.averaging.AtypicalCycle[g][c] == 0; };
    for (int16_t k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(g, k);
        bool has_typical = false;
        for (int16_t c = 1; c <= count && !has_typical; ++c)
            has_typical = typical(c) && wa.points.DelineationFailed[lead][c] == kDelineated;
        if (has_typical) continue;
        for (int16_t c = 1; c <= count; ++c) {
            if (!typical(c) || wa.points.DelineationFailed[lead][c] == kDelineated ||
                wa.lead_complexes.LeadMainPeak[lead][c] <= 0 || wa.lead_complexes.LeadCycleClass[lead][c] < 4)
                continue;
            wa.points.DelineationFailed[lead][c] = kDelineated;
            wa.lead_complexes.LeadCycleClass[lead][c] = 0;
            if (wa.delineation_control.DelineationRound == 2) wa.delineation_control.DelineationRound = 1;
        }
    }
}

void MarkGroup(int16_t g) {
    WorkArea& wa = WA();
    wa.averaging.AtypicalCycle[g].Fill(0);
    Split s;
    if (!FindExtremes(g, s)) return;
    if (SurveyAsksWidthConfirmation(g, s) && !WidthConfirmed(g, s)) return;
    const uint8_t cls = SurveyForms(g, s);
    if (cls == 0) return;
    wa.selection.CycleDeviationClass = cls;
    MarkCycles(g, s);
    ReadmitLeadCycles(g);
}

}  // namespace

bool CheckCycleDeviation(int16_t g, int16_t c) {
    const WorkArea& wa = WA();
    CountShortPqLeads(g, c);
    int a = 0, b = 0, strong = 0, graded = 0, strong_chest = 0;
    for (int16_t k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(g, k);
        if (!LeadTakesPart(lead, c)) continue;
        int amplitude = 0, shape = 0;
        if (wa.refs.RefBeatAmplitude[lead] > 0)
            amplitude = Grade(wa.lead_complexes.BeatAmplitude[lead][c], wa.refs.RefBeatAmplitude[lead], 1.3);
        if (wa.refs.HR0[lead] > kNoReference) shape = Grade(wa.lead_complexes.BeatHR[lead][c], wa.refs.HR0[lead], 1.4);
        if (wa.refs.HS0[lead] > kNoReference)
            shape = std::max(shape, Grade(wa.lead_complexes.BeatHS[lead][c], wa.refs.HS0[lead], 1.4));
        if (amplitude >= 1) a += amplitude == 3 ? 2 : 1;
        if (shape >= 1) b += shape == 3 ? 2 : 1;
        if (amplitude + shape > 2) {
            ++strong;
            if (lead >= kFirstChestLead) ++strong_chest;
        }
        if (amplitude > 0 || shape > 0) ++graded;
    }
    const AnalysisParameters& q = wa.params;
    if (wa.layout.ChannelsPerGroup >= 6)
        return strong_chest >= 1 && strong >= 2 && graded >= 3 && (a >= 4 || b >= 4 || a + b >= 5);
    return (strong >= 1 || graded > q.LeadQuorum1) &&
           (a > q.LeadQuorum1 || b > q.LeadQuorum1 || a + b > q.LeadQuorum6);
}

void MarkAtypicalCycles() {
    WorkArea& wa = WA();
    wa.selection.CycleDeviationClass = 0;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) MarkGroup(g);
}

}  // namespace ecg
