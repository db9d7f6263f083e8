// QRS-end side: the S trough (point 12) and the QRS end (point 13) from the
// vertex candidates of the rightward walk; a further peak after the S
// trough makes the complex double-peaked (points 10 and 11).  This file
// holds the set-up and the walk to the end:
//   A. set-up: the walk's angle limits, the isoline reference at the onset;
//   B. the walk from the main peak down to the S trough or the end;
//   C. the S trough (point 12);
//   D. after the S trough, to the end or to a further peak;
//   E. a second peak after the S trough (points 10 and 11);
//   F. the end at a candidate; G. the end drifting up its last rise.
// The corrections after the walk are in qrs_end_corrections.cpp.
#include <cmath>
#include <cstdlib>

#include "analysis/delineation/cycle_points.h"
#include "analysis/delineation/delineation.h"
#include "analysis/delineation/qrs_end_walk.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {
namespace {

constexpr int kFastRate = 150;  // beats per minute from which the steep-rise shortcut is off
constexpr int kLevelEndHeight = 15;  // signal units from the isoline of a level last chord

}  // namespace

QrsEndWalk::QrsEndWalk(int16_t& cursor, int16_t lead, int16_t cycle)
    : wa_(WA()), w_(wa_.cycle_work), p_(w_.CyclePoints), code_(w_.CycleShapeCodes),
      d_(wa_.delin.DelineationSignal[lead]), as_(wa_.sig.AnalysisSignal[lead]), cursor_(cursor), lead_(lead),
      cycle_(cycle) {}

bool QrsEndWalk::Valued(int32_t x) const { return x >= 1 && x <= wa_.time.SampleCount && d_[x] != kNoSample; }

// Where the cycle's window closes inside the next complex, the signal
// after the S trough may run level along the isoline into it, with no T
// wave of its own to give further candidates.  True when candidate c, the
// last one, is that level stretch: the end lies at it.
bool QrsEndWalk::LevelToCloseOnNextComplex(int c) const {
    if (c != v_.N() || !WindowClosesOnNextComplex(lead_, cycle_)) return false;
    return std::abs(v_.ang(c)) < kEndShallowAngle && std::abs(v_.h(c)) < kLevelEndHeight;
}

void QrsEndWalk::Run() {
    // Step A.
    wa_.scratch.SearchParam1 = kEndShallowAngle;
    wa_.scratch.SearchParam2 = kEndSteepAngle;
    wa_.scratch.SearchParam3 = kEndMiddleAngle;
    w_.IsolineRefPos = p_[6];
    w_.IsolineRefLevel = d_[p_[6]] != kNoSample ? d_[p_[6]] : as_[p_[6]];
    h9_ = wa_.stage_values.CyclePointAmplitudes[9];
    wmin_ = wa_.stage_values.MinWaveHeight;
    e13_ = w_.ExpectedPoint13;
    c_ = 2;

    Next next = Next::kWalk;
    for (;;) {
        switch (next) {
            case Next::kWalk: next = Walk(); break;
            case Next::kTrough:
                // Step C: a deeper trough replaces an earlier point 12.
                if (!(p_[12] > 0 && d_[p_[12]] < d_[v_.pos(c_)])) {
                    SetPointFromCandidate(12, ToInt16(c_));
                    code_[4] = kEndAfterS;
                    code_[14] = 0;
                }
                next = Next::kAfterTrough;
                break;
            case Next::kAfterTrough: next = AfterTrough(); break;
            case Next::kSecondPeak: next = SecondPeak(); break;
            case Next::kEndAtCandidate: next = EndAtCandidate(); break;
            case Next::kEndDrift: next = EndDrift(); break;
            case Next::kCorrections:
                Corrections();
                next = Next::kDone;
                break;
            case Next::kFail:
                wa_.points.DelineationFailed[lead_][cycle_] = kDelineationFailedFlag;
                next = Next::kDone;
                break;
            case Next::kDone:
                cursor_ = ToInt16(c_);
                return;
        }
    }
}

// Step B.
QrsEndWalk::Next QrsEndWalk::Walk() {
    const int n = v_.N();
    ++c_;
    if (c_ > n) return Next::kFail;
    const int c = c_;
    auto ang = [&](int k) { return v_.ang(k); };
    auto len = [&](int k) { return v_.len(k); };
    auto h = [&](int k) { return v_.h(k); };
    auto pos = [&](int k) { return v_.pos(k); };
    // The signal rises steeply to the right of c: a trough, unless shallow
    // and followed by a long chord.
    bool shallow_long = false;
    if (ang(c) > kEndSteepAngle) {
        if (!(h(c) > -6 && len(c) > 10)) return Next::kTrough;
        shallow_long = true;
    }
    // The descent goes on.
    if (!shallow_long && ang(c) < -kEndShallowAngle && len(c) <= 10) return WalkMarks();
    if (ang(c) < -kEndSteepAngle && h(c) > wmin_) return WalkMarks();
    if (c + 1 > n) return Next::kTrough;
    if (pos(c + 1) > e13_ + 7) return Next::kEndAtCandidate;
    if (ang(c) > kEndShallowAngle && !(h(c) > -6 && len(c) > 10)) return Next::kTrough;

    // A steep rise after c, unless shallow and long, is a trough.
    if (!(ang(c) < 17 || (h(c) > -10 && len(c) > 8))) return Next::kTrough;
    // Does a clear wave follow inside the expected complex?  If not, the
    // end is at c.
    auto clear_wave = [&](int k, bool tall_fall) {
        return (ang(k) > kEndMiddleAngle && h(c) < -10) || (ang(k) > kEndShallowAngle && h(c) < -15) ||
               (ang(k) < -kEndMiddleAngle && h(c) > 30) || (tall_fall && ang(k) < -kEndShallowAngle && h(c) > 40);
    };
    if (c + 2 > n || pos(c + 2) > e13_ + 7) return Next::kEndAtCandidate;
    if (!(std::abs(ang(c + 1)) > kEndSteepAngle || clear_wave(c + 1, true))) {
        if (c + 3 > n || pos(c + 3) > e13_ + 7) return Next::kEndAtCandidate;
        if (!(std::abs(ang(c + 2)) > kEndSteepAngle || clear_wave(c + 2, false)) &&
            (ang(c + 2) >= -kEndShallowAngle || h(c) < 41))
            return Next::kEndAtCandidate;
    }
    // A clear wave follows: a rise after c is a trough.
    if (ang(c) >= 1) return Next::kTrough;
    // A small turn inside the descent.
    if (len(c - 1) > 2 && len(c) > 2 && ang(c - 1) < ang(c) && ang(c + 1) < ang(c)) {
        code_[6] = kEndNotch;
        if (h9_ < 10 && p_[11] == 0 && p_[12] == 0) code_[2] = kEndExtraWave;
    }
    if (ang(c - 1) < ang(c) && ang(c + 1) < ang(c - 1) - 10 && h(c) > 30) code_[6] = kEndNotch;
    return Next::kWalk;
}

// Step B, on the descent: marks of extra waves, notches and a slur, then
// the next candidate.
QrsEndWalk::Next QrsEndWalk::WalkMarks() {
    const int n = v_.N();
    const int c = c_;
    auto ang = [&](int k) { return v_.ang(k); };
    auto len = [&](int k) { return v_.len(k); };
    auto h = [&](int k) { return v_.h(k); };
    if (len(c) > 2 && len(c) < 10 && h9_ < 10 && h(c) > -60 && h(c) < -15 && p_[11] == 0 && p_[12] == 0 &&
        ang(c) < ang(c - 1) - 20)
        code_[2] = kEndExtraWave;
    if (h(c) > 40 && ang(c) < ang(c - 1) - 35 && len(c - 1) > 2 && ang(c) < -45) code_[6] = kEndNotch;
    if (code_[14] <= 1 && ang(c) > ang(c - 1) + 35 && len(c) >= 2 && ang(c) >= -44 && h(c) <= 19) {
        code_[14] = kEndSlur;
        return Next::kWalk;
    }
    if (ang(c) <= ang(c - 1) + 15 && ang(c) <= ang(c - 2) + 25) return Next::kWalk;
    if (c + 2 <= n) {
        if (ang(c) <= ang(c + 1) + 5 && ang(c) <= ang(c + 2) + 15) return Next::kWalk;
        if (len(c) > 2 && h(c) > 17) code_[6] = kEndNotch;
    }
    return Next::kWalk;
}

// Step D.
QrsEndWalk::Next QrsEndWalk::AfterTrough() {
    const int n = v_.N();
    for (;;) {
        ++c_;
        if (c_ >= n) return LevelToCloseOnNextComplex(c_) ? EndFromAfterTrough() : Next::kFail;
        const int c = c_;
        auto ang = [&](int k) { return v_.ang(k); };
        auto len = [&](int k) { return v_.len(k); };
        auto h = [&](int k) { return v_.h(k); };
        auto pos = [&](int k) { return v_.pos(k); };
        const int rate = wa_.beatresults.HeartRate;

        // A steep rise after c goes to the rise test; other chords to the
        // tests of the shape after c.
        bool rise_test = false;
        if (ang(c) > 2 * kEndMiddleAngle && rate < kFastRate) {
            rise_test = true;
        } else {
            bool d4 = true;
            if (ang(c) > kEndSteepAngle && !(v_.ta(c) <= kEndSteepAngle || (h(c) > -31 && len(c) > 4))) {
                rise_test = true;
                d4 = false;
            }
            if (d4) {
                if (ang(c) > 20 &&
                    static_cast<long double>(ang(c - 1) - ang(c)) < Extended(1.35) * ang(c) &&
                    std::abs(ang(c + 1)) <= ang(c) - 8 && pos(c + 1) - p_[6] < 50 && len(c) < 5)
                    rise_test = true;
                else if (!(pos(c + 1) >= e13_ + 5 || ang(c) <= kEndSteepAngle || (h(c) > -11 && len(c) > 4)))
                    rise_test = true;
            }
        }
        if (rise_test) {
            // The rise test: the rise is the end only when it leads out of the
            // expected complex and well above the onset.
            if (c + 1 > n) return EndFromAfterTrough();
            if (pos(c + 1) < e13_ + 15 || d_[pos(c + 1)] < d_[p_[6]] + 50) continue;
            return EndFromAfterTrough();
        }
        // The shape tests.  The signal falls steeply after c: a further peak.
        if (ang(c) < -kEndSteepAngle) return Next::kSecondPeak;
        if (c + 1 > n || pos(c + 1) > e13_ + 7) return EndFromAfterTrough();
        bool d9 = ang(c) < -kEndShallowAngle;
        if (!d9) {
            // A level or slowly changing chord near the expected end.
            if (c + 2 > n || pos(c + 2) > e13_ + 7) return EndFromAfterTrough();
            if (std::abs(ang(c + 1)) < kEndSteepAngle && len(c) + len(c + 1) > 14) return EndFromAfterTrough();
            if (c + 3 > n || pos(c + 3) > e13_ + 7) {
                const bool level_end =
                    (std::abs(ang(c)) < kEndShallowAngle && std::abs(h(c) - h(c + 1)) < 5 && h(c) > -10 &&
                     ang(c + 1) > -kEndShallowAngle) ||
                    (std::abs(ang(c)) < kEndShallowAngle && std::abs(h(c)) < 15) ||
                    (ang(c) < kEndMiddleAngle && ang(c - 1) - ang(c) > 15 && h(c) > -5 && h(c) < 15) ||
                    (ang(c) < kEndSteepAngle && ang(c - 1) - ang(c) > 30 && h(c) > -5 && h(c) < 15);
                if (level_end) return EndFromAfterTrough();
            }
            if (rate > kFastRate - 1 && ang(c) < 65 && ang(c - 1) - ang(c) > 15 && h(c) > -20)
                return EndFromAfterTrough();
            if (ang(c) >= 1) continue;
            d9 = true;
        }
        // A falling chord: a short one from above the isoline is a further
        // peak.
        if (len(c) < 16 && h(c) > 5) return Next::kSecondPeak;
        if (h(c) < -10 && ang(c + 1) > kEndSteepAngle) {
            code_[6] = kEndNotch;
            return Next::kWalk;
        }
        return EndFromAfterTrough();
    }
}

// The end at candidate c_ after the S trough.  In the second pass a deep
// steep wave still inside the expected complex withdraws it.
QrsEndWalk::Next QrsEndWalk::EndFromAfterTrough() {
    const int n = v_.N();
    const int c = c_;
    if (wa_.delineation_control.DelineationRound == 2) {
        for (int j = c + 1; j + 1 <= n && v_.pos(j + 1) <= e13_ + 3; ++j) {
            if (std::abs(v_.ang(j)) > 20 && v_.h(j) < -20) {
                if (v_.ang(c) < 0 && v_.h(c) > 0) return Next::kSecondPeak;
                code_[6] = kEndNotch;
                return Next::kAfterTrough;
            }
        }
    }
    end_ = v_.pos(c);
    return Next::kEndDrift;
}

// Step E.
QrsEndWalk::Next QrsEndWalk::SecondPeak() {
    code_[14] = 0;
    const int32_t at_c = d_[v_.pos(c_)];
    if (code_[3] == kEndTwoPeaks) {
        // The onset side already found two peaks.
        if (h9_ < 10 && d_[p_[6]] - 60 < d_[p_[11]] && d_[p_[11]] < d_[p_[6]] - 10 && p_[11] - p_[10] > 2) {
            code_[2] = kEndExtraWave;
            return Next::kWalk;
        }
        if (at_c < d_[p_[11]] && d_[p_[9]] < d_[p_[11]]) {
            if (d_[p_[12]] <= -5) {
                code_[6] = kEndNotch;
            } else {
                if (d_[p_[12]] < d_[p_[10]]) p_[10] = p_[12];
                p_[12] = 0;
                code_[6] = kEndNotch;
            }
            return Next::kWalk;
        }
        code_[6] = kEndNotch;
        SetPointFromCandidate(11, ToInt16(c_));
        if (d_[p_[12]] <= d_[p_[10]]) p_[10] = p_[12];
        p_[12] = 0;
        return Next::kWalk;
    }
    if (v_.pos(c_) - p_[9] < 4 && at_c - d_[p_[12]] < 10) {
        // A notch, not a peak.
        code_[6] = kEndNotch;
        p_[12] = 0;
    } else {
        code_[3] = kEndTwoPeaks;
        p_[10] = p_[12];
        p_[12] = 0;
        SetPointFromCandidate(11, ToInt16(c_));
    }
    return Next::kWalk;
}

// Step F.
QrsEndWalk::Next QrsEndWalk::EndAtCandidate() {
    const int n = v_.N();
    const int c = c_;
    auto ang = [&](int k) { return v_.ang(k); };
    auto len = [&](int k) { return v_.len(k); };
    code_[4] = kEndWithoutS;
    p_[13] = v_.pos(c);
    if (c + 2 < n) {
        // A slur or notch at the end of the descent.
        if (ang(c) > ang(c - 1) + 20 && len(c) > 2 && ang(c) > -35 && ang(c) < -7 && code_[14] < 2 &&
            ang(c) < ang(c + 1) && len(c) < 16)
            code_[14] = kEndSlur;
        if (code_[14] < 2 && ang(c) > 5 && len(c) < 6 && ang(c + 1) < 0) code_[14] = kEndSlur;
    }
    return Next::kCorrections;
}

// Step G: the end climbs its last rise while it stays below the onset
// level.
QrsEndWalk::Next QrsEndWalk::EndDrift() {
    p_[13] = end_;
    const int32_t onset_level = d_[p_[6]];
    for (;;) {
        const int32_t x = p_[13];
        if (!Valued(x + 1) || d_[x + 1] <= d_[x] + 2) break;
        if (onset_level < d_[x + 1] && Valued(x + 2) && Valued(x + 3)) break;
        ++p_[13];
    }
    return Next::kCorrections;
}

void DelineateQrsEndSide(int16_t& cursor, int16_t lead, int16_t cycle) {
    if (RunDelineationStepReplacement(DelineationStep::kQrsEndSide, 0, lead, cycle)) return;
    QrsEndWalk(cursor, lead, cycle).Run();
}

}  // namespace ecg
