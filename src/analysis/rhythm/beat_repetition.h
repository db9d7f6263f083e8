// How the beats of the record repeat their intervals, judged on the beats'
// own times rather than on one fiducial of them.
#pragma once

namespace ecg {

enum class BeatRepetition {
    kUneven,        // the intervals follow no one or two values: the beats are irregular
    kTwoIntervals,  // two values, each at least twice: a bigeminy's pairs, or beats missed at regular places
    kOneInterval,   // one value: a strictly regular rhythm
};

// The repetition that holds in every lead group: in each, the best of its
// recorded leads' main-peak intervals.  A group of fewer than five
// intervals, or whose every lead misses a peak, shows none.
BeatRepetition JudgeBeatRepetition();

}  // namespace ecg
