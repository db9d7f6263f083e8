// Comparison of a cycle with the lead's reference record, and the rhythm
// classification of the cycles of the first lead group.
//
// A cycle is compared with cycle 0 of the lead's measures (the
// representative values at the end of the delineation, the averaged cycle
// in the final stage) in four respects: the QRS amplitude sum (fields 7 +
// 10), the two amplitudes on their own, the T-wave amplitude (field 13 -
// field 14) and the QRS duration (field 28, seconds).  Each grade is 0 alike,
// 1 deviating, 2 strongly, 3 very strongly.
//
// Notation: a the reference value, b the cycle's, x = |b - a|.  The deviation
// test D(r, u, w) holds when b > r a and b > a + u, or b < a / r and b < a - w.
// Products and quotients with the decimal ratios and the sum with 0.024 s are
// formed in double precision, everything else in single; all comparisons are
// strict.
#include <cmath>

#include "analysis/delineation/delineation.h"
#include "analysis/delineation/typical_cycles.h"
#include "analysis/work_area.h"

namespace ecg {
namespace {

constexpr int16_t kNoComparison = -3;

bool DeviatesBy(float a, float b, double r, float u, float w) {
    return (b > r * a && b > a + u) || (b < a / r && b < a - w);
}

// Grade 3 when b lies beyond twice or half a by more than x3, grade 2 beyond
// 1.6 times or a / 1.6 by more than x2.
bool Grade3(float a, float b, float x3) {
    return (b > 2.0f * a || b < a / 2.0f) && std::fabs(b - a) > x3;
}
bool Grade2(float a, float b, float x2) {
    return (b > 1.6 * a || b < a / 1.6) && std::fabs(b - a) > x2;
}
int16_t Escalated(float a, float b, float x3, float x2) {
    if (Grade3(a, b, x3)) return 3;
    if (Grade2(a, b, x2)) return 2;
    return 1;
}

bool AmplitudeDeviates(float a, float b) {
    return DeviatesBy(a, b, 1.4, 3.5f, 3.0f) || DeviatesBy(a, b, 1.6, 2.5f, 2.5f) ||
           (b > 3.0f * a && b > a + 1.5f) || (b < a / 3.0f && b < a - 1.5f);
}

// The place of a cycle in the rhythm: an RR interval next to it, or the two
// around it together (about one mean interval around a cycle inserted
// between two regular ones), over the mean RR interval.  The quotient is
// formed in double precision and rounded to single.
float RrRatio(long long rr, int16_t mean) { return static_cast<float>(static_cast<double>(rr) / mean); }

}  // namespace

void CompareCycleToReference(int16_t lead, int16_t cycle, CycleVerdicts& v) {
    const WorkArea& wa = WA();
    const auto& ref = wa.points.CycleMeasures[lead][0];
    const auto& cyc = wa.points.CycleMeasures[lead][cycle];

    // Amplitude sum.
    const float a_sum = ref[cycle_field::kR] + ref[cycle_field::kS],
                b_sum = cyc[cycle_field::kR] + cyc[cycle_field::kS];
    if (a_sum <= 0 || b_sum <= 0) {
        v.amplitude_sum = kNoComparison;
        return;
    }
    if (DeviatesBy(a_sum, b_sum, 1.3, 3.5f, 3.0f)) v.amplitude_sum = Escalated(a_sum, b_sum, 7.0f, 5.0f);

    // Each amplitude on its own.
    if (AmplitudeDeviates(ref[cycle_field::kR], cyc[cycle_field::kR]))
        v.amplitude = Escalated(ref[cycle_field::kR], cyc[cycle_field::kR], 7.0f, 5.0f);
    const float a10 = ref[cycle_field::kS], b10 = cyc[cycle_field::kS];
    if (AmplitudeDeviates(a10, b10)) {
        if (v.amplitude < 1) v.amplitude = 1;
        if (v.amplitude < 3 && Grade3(a10, b10, 7.0f))
            v.amplitude = 3;
        else if (v.amplitude < 2 && Grade2(a10, b10, 5.0f))
            v.amplitude = 2;
    }

    // T wave, whatever its sign.
    const float a_t = ref[cycle_field::kTPositive] - ref[cycle_field::kTNegative],
                b_t = cyc[cycle_field::kTPositive] - cyc[cycle_field::kTNegative];
    if (DeviatesBy(a_t, b_t, 1.4, 3.0f, 3.0f) || DeviatesBy(a_t, b_t, 1.6, 2.0f, 2.0f))
        v.t_wave = Escalated(a_t, b_t, 6.0f, 4.0f);

    // QRS duration: only a lengthening beyond the reference and beyond the
    // reference beat's width counts.
    const float a = ref[cycle_field::kQrs], b = cyc[cycle_field::kQrs];
    const float width = wa.refs.RefScoreThreshold;
    if (b > 1.25f * a && b > a + 0.024 && b > 1.25f * width && b > width + 0.024) {
        if (b > 1.6 * a && b > 1.6 * width)
            v.duration = 3;
        else if (b > 1.4 * a && b > 1.4 * width)
            v.duration = 2;
        else
            v.duration = 1;
    }
}

void ClassifyCyclesByRhythm() {
    WorkArea& wa = WA();
    const int16_t count = wa.cycles.CycleCount[1];
    const int16_t channels = wa.layout.ChannelsPerGroup;
    const int16_t mean = wa.cycles.MeanRrInterval;
    for (int16_t c = 1; c <= count; ++c) {
        uint8_t& status = wa.cycles.CycleStatus[1][c];
        if (status != 0) continue;

        // Place in the rhythm.
        const int16_t rr_before = wa.beatpass.CycleRrIntervals[1][c - 1];
        const int16_t rr_after = wa.beatpass.CycleRrIntervals[1][c];
        const bool both = rr_before != 0 && rr_after != 0;
        bool out_of_rhythm = false;
        if (both) {
            const float pair = RrRatio(static_cast<long long>(rr_before) + rr_after, mean);
            const float before = RrRatio(rr_before, mean), after = RrRatio(rr_after, mean);
            out_of_rhythm = (pair > 0.85 && pair < 1.3) || before < 0.8 || (before < 0.85 && after > 1.05) ||
                            (before < 0.9 && after > 1.1);
        }

        // Comparison in every lead of the group.
        int sum_count = 0, amplitude_count = 0, t_count = 0, duration_count = 0, strong = 0, deviating = 0;
        bool very_strong = false;
        CheckedArray<CycleVerdicts, 1, kLeadCount> verdicts;
        for (int j = 1; j <= channels; ++j) {
            const int16_t lead = wa.layout.LeadOrder[j];
            CycleVerdicts v;
            if (wa.lead_complexes.LeadMainPeak[lead][c] != 0 && wa.lead_complexes.LeadCycleClass[lead][c] < 4 &&
                wa.points.DelineationFailed[lead][c] == kDelineated)
                CompareCycleToReference(lead, c, v);
            verdicts[j] = v;
            auto graded = [](int16_t verdict) { return (verdict > 0 ? 1 : 0) + (verdict == 3 ? 1 : 0); };
            sum_count += graded(v.amplitude_sum);
            amplitude_count += graded(v.amplitude);
            t_count += graded(v.t_wave);
            duration_count += v.duration > 0 ? 1 : 0;
            const int form = v.amplitude_sum + v.amplitude;
            if (form >= 3 || (form > 0 && v.t_wave + v.duration > 0)) ++strong;
            if (v.amplitude_sum > 0 || v.amplitude > 0 || v.duration > 0) ++deviating;
            if (v.amplitude_sum == 3 || v.amplitude == 3 || v.duration == 3) very_strong = true;
        }

        // Ventricular kind.
        const int all = sum_count + amplitude_count + t_count + duration_count;
        bool ventricular;
        if (channels == 1) {
            ventricular = strong >= 1;
        } else if (!out_of_rhythm) {
            ventricular = (strong >= 2 || deviating >= 3) &&
                          (sum_count >= 3 || amplitude_count >= 3 || t_count + duration_count >= 3 || all >= 5);
        } else {
            ventricular = (strong >= 1 || deviating >= 2) &&
                          (sum_count >= 2 || amplitude_count >= 2 || (t_count >= 1 && duration_count >= 1) || all >= 4);
        }
        if (ventricular) {
            status = 4;
            wa.beatpass.VentricularEctopyCode = 1;
            continue;
        }

        // A very strong deviation short of that.
        if (!very_strong) continue;
        for (int j = 1; j <= channels; ++j) {
            const CycleVerdicts& v = verdicts[j];
            if (v.amplitude_sum >= 2 || v.amplitude >= 2 || v.duration >= 2)
                wa.lead_complexes.LeadCycleClass[wa.layout.LeadOrder[j]][c] = 3;
        }
        if (both && c > 1 && c < count && RrRatio(static_cast<long long>(rr_before) + rr_after, mean) < 1.2)
            status = wa.beatpass.VentricularEctopyCode == 1 ? 4 : 3;
    }
}

}  // namespace ecg
