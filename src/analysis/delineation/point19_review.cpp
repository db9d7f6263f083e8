// Late waves at point 19.  The ST-T step records the height of a wave late
// in the cycle, after the T wave (Point19Level).  A lead whose typical
// cycles carry such a wave of much the same height (within half the mean)
// has regular point-19 waves; in a lead without them, each wave is examined
// as the next cycle's P wave, a further atrial-like wave, or a reason to
// doubt the next P wave.
#include <cmath>
#include <cstdlib>

#include "analysis/delineation/delineation.h"
#include "analysis/delineation/typical_cycles.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int32_t kFarBeforeNextCycle = 80;  // samples
constexpr int32_t kPWaveReach = 200;         // samples before the next QRS onset
constexpr int16_t kReviewHeight = 4;         // signal units
constexpr int16_t kTallWave = 10;            // signal units
constexpr int16_t kPWaveHeight = 5;          // signal units

// Point-19 statistics of one lead: the mean height m of its waves and, over
// the cycles but the last, N cycles of which A carry a wave within half of m.
struct Heights {
    bool any = false;
    int32_t m = 0;
    int n = 0, a = 0;
};

Heights Statistics(int16_t g, int16_t lead, bool typical_only) {
    const WorkArea& wa = WA();
    const int16_t count = wa.cycles.CycleCount[g];
    auto counts = [&](int16_t c) {
        return wa.cycles.CycleStatus[g][c] == 0 && wa.points.DelineationFailed[lead][c] == kDelineated &&
               (!typical_only || wa.averaging.AtypicalCycle[g][c] == 0);
    };
    Heights h;
    int32_t sum = 0;
    int with_wave = 0;
    for (int16_t c = 1; c <= count; ++c) {
        const int16_t level = wa.points.Point19Level[lead][c];
        if (!counts(c) || level == 0) continue;
        sum += level;
        ++with_wave;
    }
    if (with_wave == 0) return h;
    h.any = true;
    h.m = RoundHalfEven(static_cast<double>(sum) / with_wave);
    for (int16_t c = 1; c <= count - 1; ++c) {
        if (!counts(c)) continue;
        ++h.n;
        const int16_t level = wa.points.Point19Level[lead][c];
        if (level != 0 && std::abs(h.m - level) < h.m / 2.0) ++h.a;
    }
    return h;
}

template <typename F>
void ForEachLead(F f) {
    const WorkArea& wa = WA();
    const int16_t k = wa.layout.ChannelsPerGroup;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g)
        for (int j = (g - 1) * k + 1; j <= g * k; ++j) f(g, wa.layout.LeadOrder[j]);
}

void ReviewCycle(int16_t lead, int16_t c) {
    DelineationTables& t = WA().points;
    const int16_t h = t.Point19Level[lead][c];
    const auto& next = t.LeadCyclePoints[lead][c + 1];
    auto& measures = t.CycleMeasures[lead][c + 1];
    auto& codes = t.LeadCycleShapeCodes[lead][c + 1];
    const int32_t p19 = t.LeadCyclePoints[lead][c][19];
    const int32_t d1 = next[1] - p19, d6 = next[6] - p19;

    const bool far = (next[1] > 0 && d1 > kFarBeforeNextCycle) ||
                     (h > Extended(30) * measures[cycle_field::kPPositive] && codes[cycle_code::kPPhase] < 5 &&
                      next[6] > 0 && d6 > kFarBeforeNextCycle);
    if (!far) {
        const uint8_t doubt = h > kTallWave ? 3 : 2;
        if (codes[cycle_code::kPShape] < doubt) codes[cycle_code::kPShape] = doubt;
    } else if (measures[cycle_field::kP] < 0.4 && h > kPWaveHeight && d6 < kPWaveReach) {
        // The wave is the next cycle's P wave.
        measures[cycle_field::kPPositive] = h / 10.0f;
        measures[cycle_field::kPNegative] = 0.0f;
        measures[cycle_field::kP] = measures[cycle_field::kPPositive];
        measures[cycle_field::kPq] = static_cast<float>(d6 / 250.0);
        measures[cycle_field::kPDuration] = 0.0f;
    } else {
        codes[cycle_code::kPShape] = 1;
        t.ExtraWavePosition[lead][c + 1] = p19;
        t.ExtraWaveHeight[lead][c + 1] = h;
    }
}

}  // namespace

void SetRegularPoint19Flag() {
    uint8_t& flag = WA().point19.RegularPoint19Waves;
    flag = 0;
    ForEachLead([&](int16_t g, int16_t lead) {
        const Heights h = Statistics(g, lead, true);
        if (h.any && h.m > 3 && h.a > Extended(0.6) * h.n) flag = 1;
    });
}

void ReviewPoint19Waves() {
    ForEachLead([](int16_t g, int16_t lead) {
        const WorkArea& wa = WA();
        const Heights h = Statistics(g, lead, false);
        if (!h.any) return;
        const bool irregular = h.a < Extended(0.3) * h.n || (h.a < Extended(0.5) * h.n && h.m > 7) ||
                               (h.a < Extended(0.6) * h.n && wa.point19.RegularPoint19Waves == 0);
        if (!irregular) return;
        for (int16_t c = 1; c <= wa.cycles.CycleCount[g] - 1 && c < kMaxCycles; ++c) {
            if (wa.cycles.CycleStatus[g][c] != 0 || wa.points.DelineationFailed[lead][c] != kDelineated ||
                wa.points.Point19Level[lead][c] <= kReviewHeight)
                continue;
            ReviewCycle(lead, c);
        }
    });
}

}  // namespace ecg
