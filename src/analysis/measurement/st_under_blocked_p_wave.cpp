// The ST deviation of a 2:1 AV block read apart from the blocked P wave.
//
// At 2:1 conduction every second P wave is blocked: it stands halfway
// between the two conducted ones, at the same place after every complex.
// Where the PQ is long, halfway lies just past the QRS end, and the blocked
// P wave rises on the ST segment where its level is read: a P wave of 1 to
// 1.5 mm in the inferior leads reads as an ST elevation of that size there
// (muscle noise over the cycles moves where each lead's level is taken, and
// two of them then stand raised together).  The blocked P wave repeats the
// conducted one half an RR interval later, and the complex does not, so the
// level just past the QRS end less the level half an RR interval later (on
// the same phase of the conducted P wave, which stands on the baseline
// before the next complex) is the ST deviation over that baseline: the P
// wave cancels, a raised or depressed segment stays.  Averaged over the
// group's regular cycles the noise falls by the root of their count.
//
// Where the rhythm reads a Mobitz type 2 block or a 2:1 AV block, the RR
// intervals regular and the PQ measured, each group whose blocked P wave
// (its onset half the median RR less the PQ after the QRS onset) begins
// no earlier than a P wave's length before the QRS end and no later than
// the reach of the ST level after it, and a lead whose ST deviation is
// kLeastStReread or more, the lead keeps the deviation over the baseline
// where that is the smaller one.  Other ECGs are not touched.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <vector>

#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/measurement/global_measurement_steps.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

using namespace tpar;

// Millimetres: an ST deviation below this is left as it is.
constexpr float kLeastStReread = 0.5f;
// Samples at 250 per second after the QRS end whose levels are averaged:
// 16 to 24 ms after it, past the last part of the complex, whose fused end
// under noise may stand a sample or two early, where a raised segment is
// still being reached.
constexpr int32_t kStFirst = 4;
constexpr int32_t kStSamples = 3;
// Samples of a P wave from its onset (0.1 s).
constexpr int32_t kPBody = 25;
// Samples (80 ms) after the QRS end within which the ST level is read.
constexpr int32_t kStReach = 20;
// The cycles of group g whose interval from the complex before stands
// within a twentieth of the mean RR, neither cycle excluded and the complex
// before ending ahead of the onset, in order.
std::vector<int> RegularCycles(int16_t g) {
    const WorkArea& wa = WA();
    const int mean_rr = wa.cycles.MeanRrInterval;
    const auto& onset = wa.beatpass.FusedQrsOnset[g];
    const auto& end = wa.beatpass.FusedQrsEnd[g];
    std::vector<int> cycles;
    for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
        if (onset[c] <= 0 || onset[c - 1] <= 0 || end[c - 1] <= onset[c - 1] || end[c - 1] >= onset[c]) continue;
        if (wa.cycles.CycleStatus[g][c] >= kStatusExcluded || wa.cycles.CycleStatus[g][c - 1] >= kStatusExcluded)
            continue;
        if (std::abs(SubInt32(onset[c], onset[c - 1]) - mean_rr) > mean_rr / 20) continue;
        cycles.push_back(c);
    }
    return cycles;
}

// Regular cycles a group's average needs.
constexpr std::size_t kFewestCycles = 3;
// Signal units in one millimetre.
constexpr double kUnitsPerMm = 10.0;

// A Mobitz type 2 block, or an AV block conducted 2:1, at regular RR
// intervals with a PQ measured.
bool TwoToOneBlockRead() {
    const WorkArea& wa = WA();
    const Tpar& m = wa.meas.Measurements;
    const int16_t rhythm = m.EcgCodes[ecg_code::kRhythmClass];
    const bool block = rhythm == rhythm_flag::kMobitz2 ||
                       (m.EcgCodes[ecg_code::kConductionRatio] == 2 && rhythm != rhythm_flag::kFlutterRegular &&
                        rhythm != rhythm_flag::kFlutterIrregular && rhythm != rhythm_flag::kPossibleFlutter);
    return block && wa.beatresults.RrIrregular == 0 && wa.pwave.dpq0 > 0.0f;
}

bool StWorthRereading() {
    const WorkArea& wa = WA();
    for (int k = 1; k <= wa.layout.LeadCount; ++k)
        if (std::fabs(wa.meas.Measurements.Values[wa.layout.LeadOrder[k]][lead_field::kSt]) >= kLeastStReread)
            return true;
    return false;
}

int32_t Median(std::vector<int32_t> v) {
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

// The group's regular cycles (each the complex after a regular interval)
// and the median QRS width and half RR interval over them, samples; false
// where too few cycles are regular or the blocked P wave, halfway, lies
// off the ST segment.
bool BlockedPOnSegment(int16_t g, std::vector<int>& cycles, int32_t& width, int32_t& half_rr) {
    const WorkArea& wa = WA();
    cycles = RegularCycles(g);
    if (cycles.size() < kFewestCycles) return false;
    const auto& onset = wa.beatpass.FusedQrsOnset[g];
    const auto& end = wa.beatpass.FusedQrsEnd[g];
    std::vector<int32_t> widths, halves;
    for (const int c : cycles) {
        widths.push_back(SubInt32(end[c - 1], onset[c - 1]));
        halves.push_back(RoundHalfEven(0.5 * SubInt32(onset[c], onset[c - 1])));
    }
    width = Median(widths);
    half_rr = Median(halves);
    const int32_t pq = RoundHalfEven(static_cast<double>(wa.pwave.dpq0) * kAnalysisRate);
    const int32_t blocked_onset = half_rr - pq;
    return blocked_onset >= width - kPBody && blocked_onset <= width + kStReach;
}

// Lead `lead`'s ST deviation over the conducted P wave's baseline, mm,
// averaged over the cycles before `cycles`.
float StOverConductedP(int16_t g, int16_t lead, const std::vector<int>& cycles, int32_t width, int32_t half_rr) {
    const WorkArea& wa = WA();
    const auto& onset = wa.beatpass.FusedQrsOnset[g];
    const auto& a = wa.sig.AnalysisSignal[lead];
    double sum = 0.0;
    int n = 0;
    for (const int c : cycles) {
        const int32_t from = AddInt32(onset[c - 1], width);
        for (int32_t k = kStFirst; k < kStFirst + kStSamples; ++k) {
            const int32_t x = AddInt32(from, k);
            if (AddInt32(x, half_rr) >= onset[c]) continue;
            sum += a[x] - a[AddInt32(x, half_rr)];
            ++n;
        }
    }
    return n > 0 ? static_cast<float>(sum / n / kUnitsPerMm) : 0.0f;
}

}  // namespace

void MeasureStApartFromBlockedPWave() {
    WorkArea& wa = WA();
    if (!TwoToOneBlockRead() || !StWorthRereading()) return;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        std::vector<int> cycles;
        int32_t width = 0, half_rr = 0;
        if (!BlockedPOnSegment(g, cycles, width, half_rr)) continue;
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const int16_t lead = LeadOfSlot(g, k);
            float& st = wa.meas.Measurements.Values[lead][lead_field::kSt];
            if (std::fabs(st) < kLeastStReread) continue;
            const float own = StOverConductedP(g, lead, cycles, width, half_rr);
            if (std::fabs(own) < std::fabs(st)) st = own;
        }
    }
}

}  // namespace ecg
