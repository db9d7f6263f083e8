// A small, narrow extra deflection between the end of the previous cycle's
// T wave and the P wave of a cycle, in one lead: a possible further atrial
// wave.  The first acceptable one is kept in ExtraWavePosition (its apex)
// and ExtraWaveHeight (its height above the mean of its feet, less the
// lead's noise level, signed: negative for a downward wave, or for a wave
// smaller than the noise).
//
// The search runs, sample by sample, from 5 samples after the previous T end
// to 140 samples before the cycle's P onset (its QRS onset when the group
// has no P onset), and at each position:
//   - the candidate test: a narrow peak or trough against the samples 5 on
//     either side, or, from 51 samples after the T end on, a wider one
//     against the samples 10 on either side (upward before downward);
//   - the apex: the extreme sample within 4 of the position;
//   - the feet: walking out from the apex past the samples within 3 units
//     of it, the first sample where the trace turns back towards the apex
//     or stays flat, at most 25 samples out;
//   - the acceptance: both feet found, each less than 35 units below the
//     apex, less than 40 samples apart, and a height beyond 8 units.
// A rejected candidate moves the search to 6 samples after its apex.
//
// Every read stays inside 1..SampleCount: a foot walk that reaches the
// start of the record finds no foot there.
#include <cstdint>

#include "analysis/rhythm/rhythm.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int32_t kStartAfterTEnd = 5;      // samples after the previous T end
constexpr int32_t kStopBeforePOnset = 140;  // samples before the P onset
constexpr int32_t kWideFromTEnd = 50;       // the wide test only further from the T end
constexpr int32_t kApexReach = 4;           // apex within this many samples of the position
constexpr int32_t kFootReach = 25;          // feet within this many samples of the apex
constexpr int32_t kFootRise = 35;           // a foot this far below the apex is too deep (units)
constexpr int32_t kMaxWidth = 40;           // feet this far apart: too wide (samples)
constexpr int32_t kMinHeight = 8;           // height beyond the noise, units
constexpr int32_t kResumeAfterApex = 6;

// Sign of a candidate at p: +1 a peak, -1 a trough, 0 none.
int CandidateSign(const OneLeadSignal& x, int32_t p, int32_t t_end) {
    const int32_t v = x[p];
    const int32_t n1 = x[p - 5], n2 = x[p + 5];
    if (v - n1 > 3 && v - n2 > 3 && 2 * v - n1 - n2 > 10) return 1;
    const bool wide = p > t_end + kWideFromTEnd;
    if (wide) {
        const int32_t w1 = x[p - 10], w2 = x[p + 10];
        if (v - w1 > 4 && v - w2 > 4 && 2 * v - w1 - w2 > 10) return 1;
    }
    if (v - n1 < -3 && v - n2 < -3 && 2 * v - n1 - n2 < -10) return -1;
    if (wide) {
        const int32_t w1 = x[p - 10], w2 = x[p + 10];
        if (v - w1 < -4 && v - w2 < -4 && 2 * v - w1 - w2 < -10) return -1;
    }
    return 0;
}

// Left foot of the wave at apex a (0 = not found).
int32_t LeftFoot(const OneLeadSignal& x, int32_t a, int s) {
    int32_t q = a;
    while (q > a - kFootReach && q - 1 >= 1 && s * (x[a] - x[q - 1]) <= 3) --q;
    while (q > a - kFootReach && q - 2 >= 1) {
        const int32_t d1 = s * (x[q] - x[q - 1]);
        if (d1 < -1 || (d1 <= 0 && s * (x[q] - x[q - 2]) <= 1)) return q;
        --q;
    }
    return 0;
}

// Right foot of the wave at apex a (0 = not found).
int32_t RightFoot(const OneLeadSignal& x, int32_t a, int s, int32_t samples) {
    int32_t q = a;
    while (q < samples && q < a + kFootReach && s * (x[a] - x[q + 1]) <= 3) ++q;
    while (q < samples - 2 && q < a + kFootReach) {
        const int32_t d1 = s * (x[q] - x[q + 1]);
        if (d1 < -1 || (d1 <= 0 && s * (x[q] - x[q + 2]) <= 1)) return q;
        ++q;
    }
    return 0;
}

}  // namespace

void FindTpPeak(int16_t group, int16_t cycle, int16_t lead) {
    WorkArea& wa = WA();
    const int32_t t_end = wa.twave.TEnd[group][cycle - 1];
    if (t_end <= 0) return;
    int32_t p_onset = wa.points.GroupPoint1[group][cycle];
    if (p_onset <= 0) p_onset = wa.points.CycleReference[group][cycle];
    if (p_onset <= 0) return;

    const OneLeadSignal& x = wa.sig.AnalysisSignal[lead];
    const int32_t samples = wa.time.SampleCount;
    const int32_t stop = p_onset - kStopBeforePOnset;
    int32_t p = t_end + kStartAfterTEnd;
    while (p < stop) {
        const int s = CandidateSign(x, p, t_end);
        if (s == 0) {
            ++p;
            continue;
        }
        int32_t a = p;
        for (int32_t i = p - kApexReach; i <= p + kApexReach; ++i)
            if (s * (x[i] - x[a]) > 0) a = i;

        const int32_t left = LeftFoot(x, a, s);
        const int32_t right = RightFoot(x, a, s, samples);
        if (left > 0 && right > 0 && s * (x[a] - x[left]) < kFootRise && s * (x[a] - x[right]) < kFootRise &&
            right - left < kMaxWidth) {
            const int32_t feet = RoundHalfEven((static_cast<double>(x[left]) + x[right]) / 2.0);
            const int32_t h = s * (x[a] - feet) - wa.noise.NoiseLevel[lead];
            if (h > kMinHeight || h < -kMinHeight) {
                wa.points.ExtraWavePosition[lead][cycle] = a;
                wa.points.ExtraWaveHeight[lead][cycle] = ToInt16(h);
                return;
            }
        }
        p = a + kResumeAfterApex;
    }
}

}  // namespace ecg
