// QT interval of the ECG from the delineated cycles of the leads with a
// clear T wave.
//
// Every lead whose averaged T wave (positive or negative phase) exceeds
// 0.9 mm estimates its own QT as the mean of its cycle QTs weighted by the
// T-wave height of each cycle, and refines it over the cycles that agree
// with that first estimate in QT and in T height.  The leads are then sorted
// into three bands by the QT norms of the heart rate (short, normal, long);
// the band or bands that carry the weight are averaged, weighted by the
// leads' mean T heights, and leads more than 3 samples below that average
// are dropped from the final mean.
//
// Steps, in order: lead admission, cycle QTs, first estimate, acceptance
// of the cycles, final lead estimate; band weights, band choice, first and
// final average.  The result goes to MeasuredQt (seconds, 0 = none) and to
// row 0 field 29 of Measurements, which keeps its value when no lead gives
// an estimate.
#include <cstdlib>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/measurement/measurement_operations.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

using namespace tpar;

namespace {

inline constexpr long double kTAdmission = 0.9;     // mm, averaged T phase that admits a lead
inline constexpr int kQtAgreement = 10;             // samples around the first estimate
inline constexpr long double kTHeightLow = 0.7;     // accepted T heights lie between these
inline constexpr long double kTHeightHigh = 1.5;    //   multiples of the lead's mean height
inline constexpr long double kAcceptedShare = 0.3;  // of the first count
inline constexpr int16_t kShortCoupling = 150;      // samples: RR before a non-normal cycle
inline constexpr long double kLongBandShare = 0.25;
inline constexpr int kFinalAverageMargin = 3;       // samples below the first average
inline constexpr long double kCoherentShare = 0.7;  // of the cycles' QRS size kept by the averaged cycles

using CycleQts = CheckedArray<int16_t, 1, kMaxCycles>;

// QT estimate (samples, a whole number) and weight (mean T height, mm) of
// each lead; 0 and 0 for a lead without an estimate.
struct LeadEstimates {
    PerLead<float> qt;
    PerLead<float> weight;
};

// The QT in samples of every usable cycle of the lead, from the group's QRS
// onset when the lead's own onset comes later, or in a lead whose onset the
// noise moves from the onset the delineation left for it (QtOnsetUnderNoise); 0
// for a cycle that does not count (the last cycle of the group never
// counts).
void CollectCycleQts(int16_t group, int16_t lead, CycleQts& q) {
    const WorkArea& wa = WA();
    const auto& status = wa.cycles.CycleStatus[group];
    q.Fill(int16_t{0});
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group] - 1; ++c) {
        if (status[c] != 0 && status[c] != 1) continue;
        if (status[c + 1] != 0 && !(wa.beatpass.CycleRrIntervals[group][c] > kShortCoupling)) continue;
        const float qt_seconds = wa.points.CycleMeasures[lead][c][cycle_field::kQt];
        if (!(qt_seconds > 0.0f)) continue;
        if (wa.points.THumpPosition[lead][c] != 0) continue;
        const int32_t own_onset = wa.points.LeadCyclePoints[lead][c][6];
        const int32_t reference = wa.points.CycleReference[group][c];
        const int32_t noise_onset = wa.points.QtOnsetUnderNoise[lead][c];
        long long d = 0;
        if (own_onset > 0 && noise_onset > 0) {
            d = static_cast<long long>(own_onset) - noise_onset;
        } else {
            if (own_onset > 0 && reference > 0) d = static_cast<long long>(own_onset) - reference;
            if (d < 0) d = 0;
        }
        q[c] = ToInt16(RoundHalfEven(static_cast<double>(qt_seconds) * kAnalysisRate) + d);
    }
}

// The lead's estimate from its cycle QTs; false when the lead has too few
// cycles, or too few that agree with its first estimate.
bool EstimateLeadQt(int16_t lead, const CycleQts& q, float& qt, float& weight) {
    const WorkArea& wa = WA();
    const auto& height = wa.points.TWaveHeight[lead];
    const long double needed = 2 * static_cast<long double>(wa.time.RecordLengthFactor);

    float s1 = 0.0f, h1 = 0.0f;
    int n1 = 0;
    for (int c = 1; c <= kMaxCycles; ++c) {
        if (q[c] > 0 && height[c] > 0.0f) {
            s1 += static_cast<float>(q[c]) * height[c];
            h1 += height[c];
            ++n1;
        }
    }
    if (n1 < needed || !(h1 > 0.0f)) return false;
    const float first_qt = static_cast<float>(RoundHalfEven(static_cast<double>(s1) / h1));
    const float first_weight = h1 / static_cast<float>(n1);

    // Cycles that agree with the first estimate: QT within 10 samples of it
    // or inside the norms, T height near the lead's mean.
    const int16_t norm_min = wa.qtnorms.QtNormMinSamples;
    const int16_t norm_max = wa.qtnorms.QtNormMaxSamples;
    float s2 = 0.0f, h2 = 0.0f;
    int n2 = 0;
    for (int c = 1; c <= kMaxCycles; ++c) {
        if (q[c] <= 0) continue;
        const bool qt_fits =
            std::abs(static_cast<float>(q[c]) - first_qt) <= kQtAgreement || (norm_min < q[c] && q[c] < norm_max);
        const long double h = height[c];
        const bool height_fits = kTHeightLow * first_weight < h && h < kTHeightHigh * first_weight;
        if (!qt_fits || !height_fits) continue;
        s2 += static_cast<float>(q[c]) * height[c];
        h2 += height[c];
        ++n2;
    }
    if (n2 < needed || n2 < kAcceptedShare * n1) return false;
    qt = static_cast<float>(RoundHalfEven(static_cast<double>(s2) / h2));
    weight = h2 / static_cast<float>(n2);
    return true;
}

enum class QtBand { kShort, kNormal, kLong };

QtBand BandOf(float qt) {
    const QtNorms& norms = WA().qtnorms;
    if (qt < norms.QtNormMinSamples) return QtBand::kShort;
    if (qt > norms.QtNormMaxSamples) return QtBand::kLong;
    return QtBand::kNormal;
}

}  // namespace

// The QT of the averaged cycles under muscle noise over the complexes
// (seconds, 0 where none is read): the mean of the leads' averaged QTs
// weighted by their T phases, over the leads whose averaged T phase exceeds
// 0.9 mm.  There the T-end walk of a single cycle stops at a noise
// excursion on the T wave's slow tail, in about half the cycles up to
// 0.09 s early, and the T phases of the leads' summary cycles shrink with
// the T waves cut short: the cycles' estimate of a long QT falls short of
// it by as much as 0.08 s, or no lead is admitted.  The averaged cycle
// holds the noise down and its T end follows the tail.
//
// That holds where the cycles were laid over one another at the same point
// of their complexes.  Under heavier noise (mostly from 0.3 mV per limb
// electrode) the points the cycles are aligned on wander with the noise:
// the averaged QRS keeps a third to two thirds of the size of the cycles'
// own, and the averaged T wave is smeared over the spread of the alignment,
// its end carried up to 0.08 s late, in some draws in every lead alike.
// Where the averaged cycles of the admitted leads keep less than 0.7 of
// their cycles' QRS size, no averaged QT is read; cycles aligned as they
// should be keep 0.9 and more of it.
float AveragedCycleQt() {
    const WorkArea& wa = WA();
    float s = 0.0f, h = 0.0f;
    long double averaged_size = 0, cycle_size = 0;
    for (int k = 1; k <= wa.layout.LeadCount; ++k) {
        const int16_t lead = wa.layout.LeadOrder[k];
        const float qt = wa.mvalues.AveragedQt[lead], height = wa.mvalues.AveragedTHeight[lead];
        if (!(qt > 0.0f) || !(height > kTAdmission)) continue;
        s += qt * height;
        h += height;
        averaged_size += wa.mvalues.AveragedQrsSize[lead];
        cycle_size += wa.mvalues.CycleQrsSize[lead];
    }
    if (averaged_size < kCoherentShare * cycle_size) return 0.0f;
    return h > 0.0f ? static_cast<float>(static_cast<double>(s) / h) : 0.0f;
}

void MeasureQt() {
    WorkArea& wa = WA();
    const LeadLayoutState& layout = wa.layout;
    auto& row0 = wa.meas.Measurements.Values[0];
    wa.mvalues.MeasuredQt = 0.0f;

    LeadEstimates est;
    CycleQts q;
    for (int16_t g = 1; g <= layout.GroupCount; ++g) {
        for (int16_t k = 1; k <= layout.ChannelsPerGroup; ++k) {
            const int16_t lead = LeadOfSlot(g, k);
            const auto& row = wa.meas.Measurements.Values[lead];
            if (!(row[lead_field::kTPositive] > kTAdmission) && !(row[lead_field::kTNegative] > kTAdmission)) continue;
            CollectCycleQts(g, lead, q);
            float qt = 0.0f, weight = 0.0f;
            if (EstimateLeadQt(lead, q, qt, weight)) {
                est.qt[lead] = qt;
                est.weight[lead] = weight;
            } else {
                est.qt[lead] = 0.0f;
                est.weight[lead] = 0.0f;
            }
        }
    }

    // Band weights and the bands that count.
    float short_w = 0.0f, normal_w = 0.0f, long_w = 0.0f;
    for (int k = 1; k <= layout.LeadCount; ++k) {
        const int16_t lead = layout.LeadOrder[k];
        if (!(est.weight[lead] > 0.0f) || !(est.qt[lead] > 0.0f)) continue;
        switch (BandOf(est.qt[lead])) {
            case QtBand::kShort: short_w += est.weight[lead]; break;
            case QtBand::kNormal: normal_w += est.weight[lead]; break;
            case QtBand::kLong: long_w += est.weight[lead]; break;
        }
    }
    bool counts_short = false, counts_normal = false, counts_long = false;
    if (long_w > kLongBandShare * (short_w + normal_w)) {
        counts_long = true;
    } else if (long_w + normal_w > kLongBandShare * short_w) {
        counts_normal = true;
        counts_long = true;
    } else {
        counts_short = true;
    }
    auto counts = [&](int16_t lead) {
        if (!(est.weight[lead] > 0.0f) || !(est.qt[lead] > 0.0f)) return false;
        switch (BandOf(est.qt[lead])) {
            case QtBand::kShort: return counts_short;
            case QtBand::kNormal: return counts_normal;
            case QtBand::kLong: return counts_long;
        }
        return false;
    };

    // First average over the counted leads, then again without the leads
    // more than 3 samples below it.
    float s = 0.0f, h = 0.0f;
    for (int k = 1; k <= layout.LeadCount; ++k) {
        const int16_t lead = layout.LeadOrder[k];
        if (!counts(lead)) continue;
        s += est.qt[lead] * est.weight[lead];
        h += est.weight[lead];
    }
    // A longer QT of the averaged cycles under muscle noise over the
    // complexes stands for the cycles'.
    const float averaged = MuscleNoiseOverComplexes() && !FastWideRhythm() ? AveragedCycleQt() : 0.0f;
    if (!(h > 0.0f) && !(averaged > 0.0f)) return;
    float qt = 0.0f;
    if (h > 0.0f) {
        const int32_t first_average = RoundHalfEven(static_cast<double>(s) / h);
        s = 0.0f;
        h = 0.0f;
        for (int k = 1; k <= layout.LeadCount; ++k) {
            const int16_t lead = layout.LeadOrder[k];
            if (!counts(lead) || est.qt[lead] < first_average - kFinalAverageMargin) continue;
            s += est.qt[lead] * est.weight[lead];
            h += est.weight[lead];
        }
        qt = static_cast<float>(static_cast<double>(s) / (static_cast<double>(h) * kAnalysisRate));
    }
    wa.mvalues.MeasuredQt = averaged > qt ? averaged : qt;
    row0[ecg_field::kQt] = wa.mvalues.MeasuredQt;
}

}  // namespace ecg
