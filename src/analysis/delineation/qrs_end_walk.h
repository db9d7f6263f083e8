// The QRS-end side of one lead and cycle, shared by its two files: the walk
// over the candidates of the rightward walk to the S trough and the QRS end
// (qrs_end_side.cpp), and the corrections after it (qrs_end_corrections.cpp).
//
// Steps:
//   A. set-up: the walk's angle limits, the isoline reference at the onset;
//   B. the walk from the main peak down to the S trough or the end;
//   C. the S trough (point 12);
//   D. after the S trough, to the end or to a further peak;
//   E. a second peak after the S trough (points 10 and 11);
//   F. the end at a candidate; G. the end drifting up its last rise;
//   H. pacing spikes taken for waves of the complex (with a pacemaker);
//   I. a late second peak in V1 to V3 read as the end;
//   J. a late second peak read as part of the end;
//   K. the onset of a complex that came out too narrow;
//   L. the QRS end at the sharpest bend after a deep S wave.
// Candidate 1 is the main peak's left foot, candidate 2 the first turn at
// the main peak; a chord angle is positive where the signal rises going
// right.
#pragma once

#include <cstdint>

#include "analysis/delineation/candidate_view.h"
#include "analysis/work_area.h"

namespace ecg {

class QrsEndWalk {
public:
    QrsEndWalk(int16_t& cursor, int16_t lead, int16_t cycle);

    void Run();

private:
    enum class Next { kWalk, kTrough, kAfterTrough, kSecondPeak, kEndAtCandidate, kEndDrift, kCorrections,
                      kFail, kDone };

    // Steps B to G.
    Next Walk();
    Next WalkMarks();
    Next AfterTrough();
    Next EndFromAfterTrough();
    Next SecondPeak();
    Next EndAtCandidate();
    Next EndDrift();
    // Steps H to L.
    void Corrections();
    void PacingSpikes();
    bool LateSecondPeakInRightChest();
    bool LateSecondPeakAsEnd();
    bool NarrowComplex();
    void SharpestBend(int32_t window_end);
    int PeakHeight11() const;

    bool Valued(int32_t x) const;
    bool LevelToCloseOnNextComplex(int c) const;

    WorkArea& wa_;
    CycleDelineationWork& w_;
    CheckedArray<int32_t, 1, kCyclePoints>& p_;
    CheckedArray<int16_t, 1, kCycleShapeCodes>& code_;
    const OneLeadSignal& d_;
    const OneLeadSignal& as_;
    const CandidateView v_;
    int16_t& cursor_;
    const int16_t lead_, cycle_;
    int c_ = 2;
    int h9_ = 0;     // height of the main peak from the onset side
    int wmin_ = 0;   // smallest wave height
    int32_t e13_ = 0;
    int32_t end_ = 0;  // end candidate handed to the drift
};

// Angle limits of the end side, degrees (the third below the second).
inline constexpr int kEndShallowAngle = 22;
inline constexpr int kEndSteepAngle = 35;
inline constexpr int kEndMiddleAngle = 27;

// Shape codes of the end side.
inline constexpr int16_t kEndExtraWave = 2;    // code 2
inline constexpr int16_t kEndNotch = 6;        // code 6
inline constexpr int16_t kEndTwoPeaks = 5;     // code 3
inline constexpr int16_t kEndLatePeak = 2;     // code 3: a late second peak read as part of the end
inline constexpr int16_t kEndWithoutS = 1;     // code 4
inline constexpr int16_t kEndAfterS = 3;       // code 4
inline constexpr int16_t kEndSlur = 2;         // code 14

}  // namespace ecg
