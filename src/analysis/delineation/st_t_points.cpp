// The T-wave extremes and the ST-T points of one lead and cycle, on the
// vertex candidates of the rightward walk after the QRS end:
//   1. the isoline line to the window end;
//   2. where the search for the ST-T extremes starts after the QRS end;
//   3. the highest and lowest candidates of the ST-T region;
//   4. none there: no T wave among the candidates;
//   5. the first of two extremes measured against the ST level, the weaker
//      one dropped;
//   6. first and second T wave, the T-wave polarity;
//   7. a first wave close to the QRS end that belongs to the ST segment;
//   8. the walk to the first T wave (points 14, 15);
//   9. the T apex (point 16) and, for a T wave of one sign, the walk to the
//      T end (point 18);
//  10. the second T wave (point 17) and the points after the T end (18 to
//      20): a. after an upright T wave, the T end at the candidate when it
//      does not dip below the isoline (or below the line to a closely
//      following QRS onset); b. the second T wave and the fall after it;
//      c. a rise right after point 18; d. point 19 after a rising part;
//      e. point 20 after a falling part; f. after the T end, the rising or
//      the falling part by the T-wave polarity;
//  11. consolidation of points 15, 18, 19 and 20;
//  12. the window end at the T-region end and the final isoline line;
//  13. the levels of points 9 to 20.
// An isoline to the next QRS onset or to the T-region end steeper than 1.5
// units per sample fails the lead and cycle.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/delineation/cycle_points.h"
#include "analysis/delineation/st_t_stage.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr double kSteepIsoline = 1.5;   // units per sample: steeper fails the lead and cycle
constexpr int kFastRr = 100;            // samples: a faster mean RR starts the ST search 10 after the QRS end
constexpr int kMidRr = 180;             // samples: up to here 13 after, else 17 after
constexpr int kWideQrs = 40;            // samples: a wider QRS starts the ST search 10 after its end
constexpr int kLastWalkCandidate = 17;  // the walk to the first T wave ends after this candidate
constexpr int kShortNextRr = 180;       // samples: a shorter RR tests the line to the next QRS onset

class PointPlacement {
public:
    PointPlacement(StTCycle& c, int16_t& cursor) : c_(c), v_(c.candidates), p_(c.points), cursor_(cursor) {}

    bool Run();

private:
    enum class Next { kSecondWave, kAfterEnd, kRiseAfterEnd, kFallAfterEnd, kPostT, kConsolidate, kFail };

    int a(int k) const { return v_.ang(k) * c_.polarity; }
    int32_t Refined(int k) const { return k <= kMaxVertexCandidates ? c_.wa.vertex.VertexIsolinePoint[k] : 0; }
    void SetFrom(int n, int k) { SetPointFromCandidate(ToInt16(n), ToInt16(k)); }
    void SetRefined(int n, int k) { SetPointFromRefinedCandidate(ToInt16(n), ToInt16(k)); }

    int32_t SearchStart() const;
    void FindExtremes(int32_t start);
    void ChooseWaves();
    void DropStWave();
    bool WalkToFirstWave();
    Next WalkToTEnd();
    Next SecondWave();
    Next AfterEnd();
    Next RiseAfterEnd();
    Next FallAfterEnd();
    void Consolidate();
    bool FinalIsoline();

    StTCycle& c_;
    const CandidateView& v_;
    CheckedArray<int32_t, 1, kCyclePoints>& p_;
    int16_t& cursor_;
    int high_ = 0, low_ = 0;
    int32_t high_dev_ = 0, low_dev_ = 0;
    int32_t st_ref_ = 0;
    int first_ = 0, second_ = 0;
    int32_t first_h_ = 0, second_h_ = 0;
    float first_rise_ = 0.0f;
    float prev_angle_ = 0.0f;
};

bool PointPlacement::Run() {
    CycleDelineationWork& w = c_.work;
    // Step 1.
    w.IsolineRefLevel = c_.delineation[w.IsolineRefPos];
    w.WindowRightLevel = c_.delineation[w.WindowRight];
    c_.SetIsoline(w.WindowRight, w.WindowRightLevel);
    // Steps 2 to 4.
    FindExtremes(SearchStart());
    Next next = Next::kConsolidate;
    if (high_ != 0 || low_ != 0) {
        const int16_t entry = cursor_;
        ChooseWaves();
        prev_angle_ = static_cast<float>(v_.ang(entry) * c_.polarity);
        const int32_t f = v_.pos(first_);
        first_rise_ = static_cast<float>(RoundHalfEven(ChordAngle(
            static_cast<double>(c_.delineation[f] - c_.delineation[p_[13]]), 2.0 * static_cast<double>(f - p_[13]))));
        DropStWave();
        if (WalkToFirstWave()) {
            // Step 9: the T apex.
            SetFrom(16, cursor_);
            next = second_ >= 1 ? Next::kSecondWave : WalkToTEnd();
        }
    }
    while (next != Next::kConsolidate) {
        switch (next) {
            case Next::kSecondWave: next = SecondWave(); break;
            case Next::kAfterEnd: next = AfterEnd(); break;
            case Next::kRiseAfterEnd: next = RiseAfterEnd(); break;
            case Next::kFallAfterEnd: next = FallAfterEnd(); break;
            case Next::kPostT:
                // Step 10f.
                if (c_.polarity >= 0) {
                    next = Next::kRiseAfterEnd;
                } else {
                    SetFrom(19, cursor_);
                    next = Next::kFallAfterEnd;
                }
                break;
            case Next::kFail: return false;
            case Next::kConsolidate: break;
        }
    }
    Consolidate();
    if (!FinalIsoline()) return false;
    // Step 13.
    for (int n = 9; n <= kCyclePoints; ++n) c_.levels[n] = c_.PointLevel(n, true);
    return true;
}

// Step 2.
int32_t PointPlacement::SearchStart() const {
    const WorkArea& wa = c_.wa;
    const int32_t p13 = p_[13];
    if (wa.cycles.MeanRrInterval < kFastRr || p13 - p_[6] >= kWideQrs) return p13 + 10;
    int32_t start = p13 + (wa.cycles.MeanRrInterval < kMidRr ? 13 : 17);
    if (c_.cycle > 0 && std::abs(wa.twave.QtSamples[c_.group][c_.cycle] - wa.twave.TypicalQt) <= 10) {
        const int16_t span = ToInt16(wa.twave.TEnd[c_.group][c_.cycle] - p13);
        const int32_t q = RoundHalfEven(static_cast<double>(span) / 4);
        const int32_t e13 = c_.work.ExpectedPoint13;
        start = std::max(start, (e13 >= 1 && p13 > e13 ? e13 : p13) + q);
    }
    return start;
}

// Step 3: ties go to the later candidate.
void PointPlacement::FindExtremes(int32_t start) {
    for (int k = cursor_ + 1; k <= v_.N(); ++k) {
        const int32_t pos = v_.pos(k);
        if (!(start < pos && pos < c_.work.WindowRight - 5)) continue;
        const int32_t v = c_.Height(pos);
        // Close to the start only an extreme reached from its own side counts.
        if (pos < start + 15 && ((v > 0 && v_.ang(k - 1) < 0) || (v < 0 && v_.ang(k - 1) > 0))) continue;
        if (v >= high_dev_) {
            high_dev_ = v;
            high_ = k;
        }
        if (v <= low_dev_) {
            low_dev_ = v;
            low_ = k;
        }
    }
}

// Steps 5 and 6.
void PointPlacement::ChooseWaves() {
    const int32_t e18 = c_.work.ExpectedPoint18;
    const int32_t p13 = p_[13];
    bool dropped_late = false;
    if (high_ >= 1 && low_ >= 1) {
        bool high_adjusted = false, low_adjusted = false;
        if (high_ < low_) {
            if (e18 >= 1 && v_.pos(low_) > e18 + 10) {
                low_ = 0;
                dropped_late = true;
            } else {
                const int32_t hp = v_.pos(high_);
                const int32_t s =
                    c_.NearestValued(p13 + RoundHalfEven(static_cast<double>(Extended(0.4) * (hp - p13))));
                st_ref_ = c_.Height(s);
                if (c_.delineation[hp - 5] > c_.delineation[hp] || high_dev_ - st_ref_ < 3) {
                    high_dev_ -= st_ref_;
                    high_adjusted = true;
                }
            }
        } else {
            if (e18 >= 1 && v_.pos(high_) > e18 + 10) {
                high_ = 0;
                dropped_late = true;
            } else {
                const int32_t lp = v_.pos(low_);
                const int32_t s =
                    c_.NearestValued(p13 + RoundHalfEven(static_cast<double>(Extended(0.4) * (lp - p13))));
                st_ref_ = c_.Height(s);
                if (c_.delineation[lp - 5] < c_.delineation[lp] || st_ref_ - low_dev_ < 4) {
                    low_dev_ -= st_ref_;
                    low_adjusted = true;
                }
            }
        }
        if (!dropped_late) {
            // The weaker of the two is dropped.
            if (-2 * low_dev_ < high_dev_ && low_dev_ > -4)
                low_ = 0;
            else if (-low_dev_ < high_dev_ && low_dev_ > -3)
                low_ = 0;
            if (-low_dev_ > 2 * high_dev_ && high_dev_ < 3)
                high_ = 0;
            else if (-low_dev_ > high_dev_ && high_dev_ < 2)
                high_ = 0;
            if (high_adjusted) high_dev_ += st_ref_;
            if (low_adjusted) low_dev_ += st_ref_;
        }
    }
    // Step 6.
    if (high_ == 0) {
        first_ = low_;
    } else if (low_ == 0) {
        first_ = high_;
    } else if (high_ < low_) {
        first_ = high_;
        second_ = low_;
        first_h_ = high_dev_ - st_ref_;
        second_h_ = -low_dev_;
    } else {
        first_ = low_;
        second_ = high_;
        first_h_ = st_ref_ - low_dev_;
        second_h_ = high_dev_;
    }
    c_.polarity = high_ == first_ ? int16_t{1} : int16_t{-1};
}

// Step 7: a first wave close to the QRS end may be a part of the ST segment;
// the second wave then becomes the T wave, of the other sign.
void PointPlacement::DropStWave() {
    const int32_t f = v_.pos(first_);
    const int32_t dist = f - p_[13];
    if (second_ < 1 || dist > 35) return;
    const int wp = c_.polarity;
    const int a1 = a(first_ - 1);
    const int len1 = v_.len(first_ - 1);
    const int32_t gap = v_.pos(second_) - f;
    if (wp < 0 && dist >= 30 && first_rise_ <= -3) return;
    const bool suspect = a1 < 5 || (a1 < 9 && len1 >= 15) || (a1 < 9 && dist < gap) ||
                         (a1 < 14 && len1 >= 15 && first_h_ < second_h_ / Extended(1.3)) ||
                         Extended(0.4) * gap > dist ||
                         (wp * first_rise_ < 5 && gap >= 35 && second_ - first_ >= 4);
    if (!suspect) return;
    const bool stays = first_ > 2 && v_.pos(first_ - 2) >= p_[13] && gap < dist && a(first_ - 1) >= 5 &&
                       !(a(first_ - 2) <= 25 && (v_.ang(first_ - 1) - v_.ang(first_ - 2)) * wp <= 2);
    if (stays) return;
    first_ = second_;
    second_ = 0;
    c_.polarity = ToInt16(-c_.polarity);
}

// Step 8: false when the walk leaves the list or passes its last candidate
// without reaching the first T wave.
bool PointPlacement::WalkToFirstWave() {
    for (;;) {
        ++cursor_;
        if (cursor_ > kLastWalkCandidate || v_.pos(cursor_) == 0) return false;
        const int c = cursor_;
        if (c == first_) {
            if (p_[15] == 0) p_[15] = v_.pos(c - 1);
            return true;
        }
        if (c == first_ - 1) {
            if (a(c) > prev_angle_ && a(c - 1) < a(c)) p_[15] = v_.pos(c);
            if (p_[15] == 0 && a(c) < prev_angle_ && a(c - 1) > a(c)) p_[14] = v_.pos(c);
            cursor_ = ToInt16(c + 1);
            return v_.pos(cursor_) != 0;
        }
        if (c == first_ - 2 && a(c) > 40) {
            const int r1 = (v_.ang(c) - v_.ang(c - 1)) * c_.polarity;
            const int r2 = (v_.ang(c + 1) - v_.ang(c)) * c_.polarity;
            if (r1 > r2 || r1 > 10) {
                p_[15] = v_.pos(c);
                cursor_ = ToInt16(c + 2);
                return v_.pos(cursor_) != 0;
            }
        }
        // A chord falling against the T wave marks a bend of the ST segment;
        // a clearly steeper one the start of the T wave.
        if (a(c) <= 0) {
            SetFrom(14, c);
        } else if (a(c) > a(c - 1) + 10 && a(c) > 6) {
            const int len = v_.len(c);
            if (len > 10 || (len == 10 && a(c) > a(c - 1) + 20) || (len >= 5 && a(c) > a(c - 1) + 30) ||
                a(c + 1) > a(c - 1) + 15)
                p_[15] = v_.pos(c);
        }
        prev_angle_ = static_cast<float>(a(c));
    }
}

// Step 9: from the apex of a T wave of one sign down to its end.
PointPlacement::Next PointPlacement::WalkToTEnd() {
    const int wp = c_.polarity;
    for (;;) {
        ++cursor_;
        if (cursor_ > v_.N() || v_.pos(cursor_) == 0) {
            p_[18] = c_.work.WindowRight;
            return Next::kConsolidate;
        }
        const int c = cursor_;
        enum class Test { kBend, kDescent } test = Test::kBend;
        if (a(c) <= -20)
            test = Test::kDescent;
        else if (std::abs(v_.h(c)) >= 10)
            test = (c < v_.N() && std::abs(v_.h(c + 1)) < 20 && v_.len(c) > 20) ? Test::kBend : Test::kDescent;
        bool end = false;
        if (test == Test::kBend) {
            // A sharp turn after a large drop ends the T wave.
            if ((v_.ang(c) - v_.ang(c - 1)) * wp > 35 && (v_.h(c - 1) - v_.h(c)) * wp > 40)
                end = true;
            else if ((v_.ang(c) - v_.ang(c - 2)) * wp > 35 && (v_.h(c - 2) - v_.h(c)) * wp > 40)
                end = true;
        }
        if (!end) {
            if (a(c) < -6) continue;
            if (a(c) < -3 && v_.len(c) <= 20) continue;
        }
        // The end, unless a steep fall follows at some height.
        if (c + 1 <= v_.N() && a(c + 1) < -11 && (v_.h(c) > 7 || v_.h(c + 1) > 7)) {
            cursor_ = ToInt16(c + 2);
            continue;
        }
        SetRefined(18, c);
        return Next::kAfterEnd;
    }
}

// Step 10a and 10b.
PointPlacement::Next PointPlacement::SecondWave() {
    const WorkArea& wa = c_.wa;
    CycleDelineationWork& w = c_.work;
    cursor_ = ToInt16(second_);
    if (c_.polarity > 0 && v_.h(cursor_) > -2) {
        SetRefined(18, cursor_);
        return Next::kAfterEnd;
    }
    if (c_.cycle > 0 && c_.cycle < wa.cycles.CycleCount[c_.group] &&
        wa.beatpass.CycleRrIntervals[c_.group][c_.cycle] < kShortNextRr) {
        const int32_t next6 = wa.points.LeadCyclePoints[c_.lead][c_.cycle + 1][6];
        const int32_t e = next6 >= 1 ? next6 : c_.NearestValued(wa.beatpass.FusedQrsOnset[c_.group][c_.cycle + 1]);
        w.WindowRightLevel = c_.delineation[e];
        const double slope2 = e == w.IsolineRefPos ? 0.0
                                                   : static_cast<double>(c_.delineation[e] - w.IsolineRefLevel) /
                                                         static_cast<double>(e - w.IsolineRefPos);
        if (std::fabs(slope2) > kSteepIsoline) return Next::kFail;
        const int32_t pos = v_.pos(cursor_);
        if (c_.polarity > 0 &&
            RoundHalfEven(c_.delineation[pos] -
                          (static_cast<double>(pos - w.IsolineRefPos) * slope2 + w.IsolineRefLevel)) > -2) {
            SetRefined(18, cursor_);
            return Next::kAfterEnd;
        }
    }
    // Step 10b: the second T wave and the fall after it.
    SetFrom(17, cursor_);
    for (;;) {
        ++cursor_;
        if (cursor_ > v_.N() || v_.pos(cursor_) == 0) {
            const int32_t r = Refined(cursor_ - 1);
            p_[18] = (r > p_[17] && std::abs(v_.ang(cursor_ - 1)) < 10) ? r : w.WindowRight;
            return Next::kConsolidate;
        }
        if (a(cursor_) > -6) continue;
        if (c_.polarity > 0) {
            SetFrom(19, cursor_);
            return Next::kFallAfterEnd;
        }
        SetRefined(18, cursor_);
        return Next::kRiseAfterEnd;
    }
}

// Step 10c: a rise right after point 18 leads to a wave after the T wave.
PointPlacement::Next PointPlacement::AfterEnd() {
    const int c = cursor_;
    if (a(c) > 3) return Next::kPostT;
    cursor_ = ToInt16(c + 1);
    if (cursor_ <= v_.N() && v_.pos(cursor_) > 0 && v_.pos(cursor_) <= p_[18] + 20 && a(cursor_) > 2)
        return Next::kPostT;
    return Next::kConsolidate;
}

// Step 10d: point 19 after a rising part (angles as they rise, not in the
// sense of the T wave).
PointPlacement::Next PointPlacement::RiseAfterEnd() {
    for (;;) {
        ++cursor_;
        if (cursor_ > v_.N() || v_.pos(cursor_) == 0) {
            const int32_t r = Refined(cursor_ - 1);
            p_[20] = (r > p_[18] && v_.ang(cursor_ - 1) < 10) ? r : c_.NearestValued(c_.work.WindowRight);
            return Next::kConsolidate;
        }
        if (v_.ang(cursor_) <= 3) break;
    }
    if (v_.pos(cursor_) > p_[18] + 30) return Next::kConsolidate;
    if (v_.ang(cursor_) < -2) {
        SetFrom(19, cursor_);
        return Next::kFallAfterEnd;
    }
    SetRefined(19, cursor_);
    if (cursor_ < v_.N() && v_.ang(cursor_ + 1) < -2) return Next::kFallAfterEnd;
    return Next::kConsolidate;
}

// Step 10e: point 20 after a falling part.
PointPlacement::Next PointPlacement::FallAfterEnd() {
    for (;;) {
        ++cursor_;
        if (cursor_ > v_.N() || v_.pos(cursor_) == 0) {
            const int32_t r = Refined(cursor_ - 1);
            p_[20] = (r > p_[19] && v_.ang(cursor_ - 1) > -10) ? r : c_.NearestValued(c_.work.WindowRight);
            return Next::kConsolidate;
        }
        if (v_.pos(cursor_) > p_[19] + 30 || v_.ang(cursor_) >= -3) {
            SetRefined(20, cursor_);
            return Next::kConsolidate;
        }
    }
}

// Step 11.
void PointPlacement::Consolidate() {
    const WorkArea& wa = c_.wa;
    const auto& d = c_.delineation;
    if (p_[18] == 0) p_[18] = c_.NearestValued(c_.work.WindowRight);
    if (p_[18] < p_[17]) p_[18] = p_[17];
    if (p_[20] == 0) p_[20] = p_[19] >= 1 ? p_[19] : p_[18];
    p_[20] = std::max({p_[20], p_[18], p_[19]});
    if (p_[19] < p_[18] + 3 || p_[19] > p_[20] - 3) p_[19] = 0;
    if (p_[15] <= p_[13]) p_[15] = 0;
    if (p_[19] == 0 && p_[18] < p_[20] && std::abs(d[p_[20]] - d[p_[18]]) < 20) {
        // One of the two ends stands for both: the one nearer the level of
        // the T onset or of the QRS onset, point 18 when the next complex
        // comes close.
        bool to18 = false;
        if (c_.group > 0 && c_.cycle < wa.cycles.CycleCount[c_.group] &&
            wa.cycles.CycleStatus[c_.group][c_.cycle + 1] == 0 &&
            wa.lead_complexes.LeadQrsOnset[c_.lead][c_.cycle + 1] - 70 < p_[20])
            to18 = true;
        else if (p_[15] > 0 && std::abs(d[p_[15]] - d[p_[18]]) < std::abs(d[p_[15]] - d[p_[20]]))
            to18 = true;
        else if (std::abs(d[p_[6]] - d[p_[18]]) < std::abs(d[p_[6]] - d[p_[20]]))
            to18 = true;
        if (to18)
            p_[20] = p_[18];
        else
            p_[18] = p_[20];
    }
}

// Step 12.
bool PointPlacement::FinalIsoline() {
    CycleDelineationWork& w = c_.work;
    w.WindowRight = c_.NearestValued(p_[20]);
    w.WindowRightLevel = c_.delineation[w.WindowRight];
    if (p_[8] < p_[6]) p_[8] = p_[6];
    if (p_[7] > 0 && p_[7] < p_[8]) p_[8] = p_[7];
    c_.SetIsoline(w.WindowRight, w.WindowRightLevel);
    return !(std::fabs(w.IsolineSlope) > kSteepIsoline);
}

}  // namespace

bool PlaceStTPoints(StTCycle& c, int16_t& cursor) { return PointPlacement(c, cursor).Run(); }

}  // namespace ecg
