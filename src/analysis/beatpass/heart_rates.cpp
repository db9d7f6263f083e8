// The last two steps of the beat pass: the mean RR interval and the heart
// rates that the later stages and the measurement record use, and lead class
// 5 for the beats whose baseline drifts steeply.
//
// Mean RR and rates:
//   1. the early mean RR from the first group means (a group mean of 0
//      still counts in the divisor) gives MeanRrHeartRate and is kept as
//      SavedMeanRrInterval;
//   2. the mean RR from the group means as the classification left them
//      gives HeartRate; a mean of 0 at either point refuses the ECG
//      silently;
//   3. the longest and shortest RR that the rhythm tests kept become the
//      lowest and highest rate (a shortest interval never lowered from 1000
//      samples gives 15 per minute);
//   4. the mean RR over pairs of consecutive normal beats.
// A rate per minute is 15000 divided by an interval in samples (250 per
// second), rounded half to even.
//
// Isoline-slope classes, per lead: the slope limit is 0.18 units per sample
// when more than three flat slopes (below 0.18) per 10 s of record exist
// among the lead's usable normal beats, else 0.2 when more than three below
// 0.2 exist, else 0.3; layouts above mode 2 always use 0.3.  Every beat whose
// slope to the next beat reaches the limit gets class 5, and the last beat
// follows the one before it.  A normal beat followed closely by a
// ventricular one whose onset stands on its T wave (close-coupled ectopy)
// keeps its class where its baseline from the beat before lay flat: the
// steep slope is that of its T wave, not of the baseline.
#include <cmath>

#include "analysis/analysis_refusal.h"
#include "analysis/beatpass/beat_pass.h"
#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr double kSamplesPerMinute = 15000.0;  // 60 s at 250 samples per second
constexpr uint8_t kLeadClassSteepSlope = 5;

// Slope limits, signal units per sample.
constexpr float kFlatSlopeLimit = 0.18f;
constexpr float kModerateSlopeLimit = 0.2f;
constexpr float kSteepSlopeLimit = 0.3f;
// Layout modes above this use the steep limit whatever the slopes.
constexpr uint8_t kHighestGradedLayout = 2;
// A ventricular complex this close (samples, 0.40 s: the QT at 60 to 80 per
// minute) after a normal one starts on its T wave.
constexpr int kOnTWaveRr = 100;
// The interval into the normal beat is longer than kOnTWaveRr and at least
// this many times the coupling of the ventricular one: a premature beat
// after a slower rhythm, not the next complex of a fast rhythm whose beats
// all stand this close.
constexpr double kPrematureShare = 1.5;

int16_t RatePerMinute(int interval) { return ToInt16(RoundHalfEven(kSamplesPerMinute / interval)); }

// Rounded mean of a per-group value over the groups, the sum formed in 16
// bits.
int16_t MeanOverGroups(const PerGroup<int16_t>& values) {
    const int16_t groups = WA().layout.GroupCount;
    int16_t sum = 0;
    for (int g = 1; g <= groups; ++g) sum = ToInt16(sum + values[g]);
    return ToInt16(RoundHalfEven(static_cast<double>(sum) / groups));
}

// Usable normal beats 1..m of the lead whose slope magnitude lies below the
// limit (the limit in extended precision against the single-precision
// magnitude).
int FlatSlopes(int16_t group, int lead, int m, double limit) {
    const WorkArea& wa = WA();
    int k = 0;
    for (int c = 1; c <= m; ++c) {
        const float slope = wa.beatpass.LeadIsolineSlope[lead][c];
        if (wa.cycles.CycleStatus[group][c] == kStatusNormal && wa.lead_complexes.LeadCycleClass[lead][c] < 4 &&
            slope > kNoSlope && static_cast<long double>(std::fabs(slope)) < static_cast<long double>(limit))
            ++k;
    }
    return k;
}

// Beat c is normal, beat c + 1 ventricular, premature and close enough to
// start on its T wave, and the slope from beat c - 1 to c lies flat.
bool SlopeOntoCloseCoupledBeat(int16_t group, int lead, int c, float limit) {
    const WorkArea& wa = WA();
    const auto& status = wa.cycles.CycleStatus[group];
    if (c < 2 || status[c] != kStatusNormal || status[c + 1] != kStatusVentricular ||
        wa.beatpass.CycleRrIntervals[group][c] > kOnTWaveRr ||
        wa.beatpass.CycleRrIntervals[group][c - 1] <= kOnTWaveRr ||
        wa.beatpass.CycleRrIntervals[group][c - 1] < kPrematureShare * wa.beatpass.CycleRrIntervals[group][c])
        return false;
    const float before = wa.beatpass.LeadIsolineSlope[lead][c - 1];
    return before > kNoSlope && std::fabs(before) < limit;
}

float SlopeLimit(int16_t group, int lead, int m) {
    const WorkArea& wa = WA();
    const float enough = 3.0f * wa.time.RecordLengthFactor;
    float limit;
    if (static_cast<float>(FlatSlopes(group, lead, m, 0.18)) > enough)
        limit = kFlatSlopeLimit;
    else
        limit = static_cast<float>(FlatSlopes(group, lead, m, 0.2)) <= enough ? kSteepSlopeLimit : kModerateSlopeLimit;
    if (wa.layout.LeadLayoutMode > kHighestGradedLayout) limit = kSteepSlopeLimit;
    return limit;
}

}  // namespace

void SetMeanRrAndHeartRates() {
    WorkArea& wa = WA();
    BeatPassResults& r = wa.beatresults;
    int16_t& mean = wa.cycles.MeanRrInterval;

    mean = MeanOverGroups(wa.beatpass.FirstGroupMeanRrInterval);
    if (mean == 0) {
        RefuseAnalysis(RefusalCheck::kNoMeanRr);
        return;
    }
    r.MeanRrHeartRate = RatePerMinute(mean);
    r.SavedMeanRrInterval = mean;

    mean = MeanOverGroups(wa.beatpass.GroupMeanRrInterval);
    if (mean == 0) {
        RefuseAnalysis(RefusalCheck::kNoMeanRr);
        return;
    }
    r.HeartRate = RatePerMinute(mean);

    if (r.MinHeartRate > 0) r.MinHeartRate = RatePerMinute(r.MinHeartRate);
    if (r.MaxHeartRate > 0) r.MaxHeartRate = RatePerMinute(r.MaxHeartRate);

    int32_t sum = 0;
    int n = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const auto& status = wa.cycles.CycleStatus[g];
        for (int c = 1; c <= wa.cycles.CycleCount[g] - 1; ++c) {
            if (status[c] != kStatusNormal || status[c + 1] != kStatusNormal) continue;
            sum += wa.beatpass.CycleRrIntervals[g][c];
            ++n;
        }
    }
    r.NormalMeanRrInterval = n > 0 ? RoundHalfEven(static_cast<double>(sum) / n) : 0;
}

void MarkIsolineSlopeClasses() {
    WorkArea& wa = WA();
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        const int m = wa.cycles.CycleCount[g] - 1;
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const int lead = LeadOfSlot(g, k);
            const float limit = SlopeLimit(g, lead, m);
            for (int c = 1; c <= m; ++c) {
                const float slope = wa.beatpass.LeadIsolineSlope[lead][c];
                if (!(slope > kNoSlope && std::fabs(slope) >= limit)) continue;
                if (SlopeOntoCloseCoupledBeat(g, lead, c, limit)) continue;
                wa.lead_complexes.LeadCycleClass[lead][c] = kLeadClassSteepSlope;
                if (c == m) wa.lead_complexes.LeadCycleClass[lead][m + 1] = kLeadClassSteepSlope;
            }
        }
    }
}

}  // namespace ecg
