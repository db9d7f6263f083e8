// Mean RR of a lead group from its regular intervals.
//
// The mean on entry, G, is the yardstick of every ratio test.  Left out are
// intervals that touch an excluded or deviating complex, a premature
// interval together with the compensatory pause after it, an early interval
// followed by a pause, and long pauses.  The first walk takes only intervals
// between normal complexes; when it finds none, a second walk also takes
// intervals next to complexes of status 1 and 2.
#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr uint8_t kHighestCountedStatus = 2;  // statuses above never border a counted interval
constexpr int kLongPauseSamples = 300;        // 1.2 s: a longer interval above 1.3 G is a pause

struct MeanInput {
    int32_t sum = 0;
    int16_t count = 0;
};

// One walk over the intervals RR[1 .. CycleCount - 1].  In the strict walk
// both complexes of an interval must be normal.
MeanInput WalkIntervals(int16_t group, bool strict) {
    const WorkArea& wa = WA();
    const int last = wa.cycles.CycleCount[group] - 1;
    const auto& status = wa.cycles.CycleStatus[group];
    const auto& rr = wa.beatpass.CycleRrIntervals[group];
    const long double g = wa.beatpass.GroupMeanRrInterval[group];
    MeanInput in;
    int j = 1;
    while (j <= last) {
        const uint8_t s1 = status[j], s2 = status[j + 1];
        if (s1 > kHighestCountedStatus || s2 > kHighestCountedStatus || (strict && (s1 > 0 || s2 > 0)) || rr[j] == 0) {
            ++j;
            continue;
        }
        const int cur = rr[j], next = rr[j + 1];
        // A premature interval with its compensatory pause (or at the end).
        if (cur < Extended(0.8) * g && (j == last || cur + next < Extended(1.4) * g || next > Extended(1.05) * g)) {
            j += 2;
            continue;
        }
        // An early interval followed by a pause.
        if (cur < Extended(0.9) * g && next > Extended(1.15) * g) {
            j += 2;
            continue;
        }
        if (cur > Extended(1.3) * g && cur > kLongPauseSamples) {
            ++j;
            continue;
        }
        in.sum = AddInt32(in.sum, cur);
        in.count = ToInt16(in.count + 1);
        ++j;
    }
    return in;
}

}  // namespace

void ComputeGroupMeanRr(int16_t group) {
    MeanInput in = WalkIntervals(group, true);
    if (in.count == 0) in = WalkIntervals(group, false);
    if (in.count > 1)
        WA().beatpass.GroupMeanRrInterval[group] =
            ToInt16(RoundHalfEven(static_cast<double>(static_cast<long double>(in.sum) / in.count)));
}

}  // namespace ecg
