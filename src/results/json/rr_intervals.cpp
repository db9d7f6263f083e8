// The RR text of one lead group: the position of the first fused QRS onset,
// then the interval from each onset to the next, all in milliseconds,
// separated by "," without blanks.  Onsets are samples at 250 per second, so
// a millisecond value is samples x 1000 / 250, which rounds exactly (x 4).
//
// A beat can stand in the list without a fused onset: when none of the
// group's leading leads gives a reference onset (with a left bundle-branch
// block the wide R of V5, V6 and aVL peaks more than 30 samples after its
// onset, and after a short interval the other leads' onsets lie inside the
// previous complex's fused end) the fusion leaves it at 0 and the T-wave
// stage excludes the beat.  Read as a position, 0 would put the beat before
// the first one: the text would show a negative interval and then one as
// long as the recording so far.  Such a beat stands where the beat list
// placed it instead, its own RR interval (CycleRrIntervals, onset of the
// previous beat to this one; for the first beat the stretch from the start
// of the record) after the position of the beat before it.
//
// A later beat that would stand at the position of the beat before it or
// earlier (no fused onset and no interval of the list into it, or fused
// onsets out of order) has no interval of its own: the text leaves it out,
// so that every interval it shows lies between two placed beats and none is
// zero or negative; the next beat's interval then runs from the beat before.
//
// A fused onset that the fusion took late in one beat (in the leads of a
// left bundle-branch block whose wide R begins late) or early in the next
// can put two beats closer than any two ventricular complexes stand, under
// 0.2 s, where the beat list holds them 0.2 s or more apart: such a beat
// too stands its own RR interval of the beat list after the beat before it.
#include <algorithm>
#include <string>
#include <utility>

#include "analysis/work_area.h"
#include "base/rounding.h"
#include "results/json/json_answer.h"

namespace ecg {
namespace {

inline constexpr double kMillisecondsPerSecond = 1000.0;
inline constexpr double kSamplesPerSecond = 250.0;
// Two beats' fused onsets closer than this are no interval of two
// complexes where the beat list holds them this far apart or more: 0.2 s.
inline constexpr int64_t kShortestRr = 50;

int32_t SamplesToMilliseconds(int64_t samples) {
    return RoundHalfEven(static_cast<double>(samples) * kMillisecondsPerSecond / kSamplesPerSecond);
}

}  // namespace

void FormatRRIntervals(const CheckedArray<int32_t, 1, kMaxCycles>& fusedOnsets,
                       const CheckedArray<int16_t, 0, kMaxCycles>& rrIntervals, int16_t cycleCount,
                       std::string& out) {
    std::string text;
    int64_t previous = 0;  // position of the cycle before, samples (0: the start of the record)
    for (int c = 1; c <= cycleCount; ++c) {
        int64_t position = fusedOnsets[c];
        const int16_t listed = rrIntervals[c - 1];
        if (position <= 0) position = previous + std::max<int16_t>(listed, 0);
        else if (c > 1 && position - previous < kShortestRr && listed >= kShortestRr) position = previous + listed;
        if (c > 1 && position <= previous) continue;
        // The first number is where the first cycle starts, the others are
        // the intervals that end at each later cycle.
        if (!text.empty()) text += ',';
        text += std::to_string(SamplesToMilliseconds(position - previous));
        previous = position;
    }
    out = std::move(text);
}

std::string GroupRrText(int16_t group) {
    const WorkArea& wa = WA();
    std::string text;
    FormatRRIntervals(wa.beatpass.FusedQrsOnset[group], wa.beatpass.CycleRrIntervals[group], wa.cycles.CycleCount[group],
                      text);
    return text;
}

}  // namespace ecg
