// How the beats of the record repeat their intervals, judged on the beats'
// own times rather than on one fiducial of them.
#pragma once

namespace ecg {

enum class BeatRepetition {
    kUneven,        // the intervals follow no one or two values: the beats are irregular
    kTwoIntervals,  // two values, each at least twice: a bigeminy's pairs, or beats missed at regular places;
                    // or successive pairs of one sum, the first no longer than the second
    kOneInterval,   // one value: a strictly regular rhythm
};

// The repetition that holds in every lead group: in each, the best of its
// recorded leads' main-peak intervals.  A group of fewer than five
// intervals, or whose every lead misses a peak, shows none.
BeatRepetition JudgeBeatRepetition();

// Irregularity shown on the beats themselves: every lead group gives at
// least one lead's series of five intervals or more, and the repetition
// judged on them is uneven.  A group without such a series shows nothing,
// and so the beats are not shown uneven.
bool UnevenBeatsShown();

}  // namespace ecg
