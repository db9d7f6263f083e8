// Search for further P-like waves in the RR interval of one lead and cycle,
// left of the delineated P wave towards the previous cycle's T wave.
//
// The delineated P wave is the reference wave (entry 1 of the wave list).
// Sweeps over the vertex candidates of the leftward walk then collect up to
// ten humps of the delineation signal: each sweep takes the highest
// candidate level as an apex and the lowest level after it as the wave's
// left foot.  The humps that look like P waves (wide enough, steep enough
// and high enough against the reference) are kept, and one conclusion is
// drawn:
//   - several waves of similar size: the P shape code (shape code 9) 2 to
//     5, with their mean height in PSearchResult;
//   - a small delineated P wave with a clearer wave further left: points 1
//     to 5 move to that wave;
//   - exactly two waves: the left one is a wave after the previous T wave
//     (its height goes to the previous cycle's Point19Level), an extra wave
//     of this cycle (ExtraWavePos, ExtraWaveAmp, shape code 1), or the P
//     wave itself.
// Every early end leaves the outputs not yet written as they are.
//
// Positions are samples at 250 per second; heights signal units of the
// delineation signal (the height of a wave after the previous T wave on the
// analysis signal); the previous cycle's T amplitudes millimetres.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/delineation/candidate_view.h"
#include "analysis/delineation/pwave_steps.h"
#include "analysis/delineation/st_t_stage.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int kMaxWaves = 10;
constexpr int kEarlyFirstQrs = 100;    // samples: a first cycle whose QRS starts earlier is not searched
constexpr int kLongRr = 250;           // samples
constexpr int kFarApex = 40;           // samples between P apex and QRS onset
constexpr int kCloseApexes = 25;       // samples: closer apexes of a higher left wave merge
constexpr int kApexReach = 16;         // samples: a higher level this close replaces the apex
constexpr int kFootDistance = 5;       // samples: a foot lies at least this far left of its apex
constexpr int kFootReach = 38;         // samples: how far left of an apex a foot is looked for
constexpr int kNearWindowStart = 15;   // samples from the window's left end
constexpr int kExtraWaveDistance = 60; // samples between the two apexes: farther is an extra wave

// Values of the P shape code (cycle_code::kPShape) that the search sets.
constexpr int16_t kExtraWave = 1;      // a second P-like wave, an extra wave of the cycle
constexpr int16_t kSeveralWaves = 2;   // several P-like waves of some height
constexpr int16_t kLargeWaves = 3;     // several tall waves, or tall beside an inverted P wave
constexpr int16_t kUnevenWaves = 4;    // tall waves of uneven height or width
constexpr int16_t kEvenWaves = 5;      // tall, wide waves of even height and width, or two close waves

// One wave of the list: apex, left and right ends, height and width.
struct Wave {
    int32_t apex = 0, left = 0, right = 0;
    int32_t height = 0, width = 0;
};

class PWaveSearch {
public:
    PWaveSearch(int16_t group, int16_t lead, int16_t cycle)
        : wa_(WA()), w_(wa_.cycle_work), p_(w_.CyclePoints), field_(w_.CycleParams), vx_(wa_.vertex),
          d_(wa_.delin.DelineationSignal[lead]), a_(wa_.sig.AnalysisSignal[lead]), wp_(wa_.scratch.WavePolarity),
          n_cand_(v_.N()), q_(p_[6]), swl_(w_.SavedWindowLeft), group_(group), lead_(lead), cycle_(cycle) {}

    void Run();

private:
    int D(int32_t x) const { return d_[x]; }
    int A(int32_t x) const { return a_[x]; }
    int32_t Pos(int k) const { return v_.pos(k); }
    int Ang(int k) const { return v_.ang(k); }
    int Len(int k) const { return v_.len(k); }
    int32_t Peak(int k) const { return k > kMaxVertexCandidates ? 0 : vx_.VertexExtremum[k]; }
    int32_t Refined(int k) const { return k > kMaxVertexCandidates ? 0 : vx_.VertexIsolinePoint[k]; }
    // Candidate k lies at or left of x (through its extremum or its vertex).
    bool Reaches(int k, int32_t x) const { return (Peak(k) != 0 && Peak(k) <= x) || Pos(k) <= x; }
    // Candidate k lies left of x.
    bool Passes(int k, int32_t x) const { return (Peak(k) != 0 && Peak(k) < x) || Pos(k) < x; }
    // The first candidate from 2 on that reaches (passes) x; N + 1 when none.
    int FirstReaching(int32_t x) const {
        int k = 2;
        while (k <= n_cand_ && !Reaches(k, x)) ++k;
        return k;
    }
    int FirstPassing(int32_t x) const {
        int k = 2;
        while (k <= n_cand_ && !Passes(k, x)) ++k;
        return k;
    }
    bool PreviousFailed() const { return wa_.points.DelineationFailed[lead_][cycle_ - 1] != kDelineated; }
    static float Quotient(long long num, long long den) {
        return static_cast<float>(static_cast<double>(num) / static_cast<double>(den));
    }
    // The mean of two heights with a tenth added before rounding, in
    // extended precision.
    static int32_t MeanHeight(long long d1, long long d2) {
        return RoundHalfEven(static_cast<double>((static_cast<long double>(d1 + d2) + Extended(0.1)) / 2));
    }

    bool Searched() const;
    void PreviousTAmplitude();
    bool ReferenceWave();
    void ReferenceApex();
    void Sweeps(int k);
    bool Sweep(int& k);
    void Evaluate();
    bool ChooseStrongest();
    void KeepTest();
    void ReplaceByFirstKept();
    bool TwoWaves();
    bool FollowsPreviousT(int b, int32_t x, int32_t onset, int32_t end, int32_t span, float slope, int32_t dist);
    void ShapeCode();
    void SetPoints(int32_t onset, int32_t apex, int32_t end, int32_t height, int32_t duration);

    WorkArea& wa_;
    CycleDelineationWork& w_;
    CheckedArray<int32_t, 1, kCyclePoints>& p_;
    CheckedArray<float, 1, kCycleMeasures>& field_;
    const VertexCandidates& vx_;
    const OneLeadSignal& d_;
    const OneLeadSignal& a_;
    int16_t& wp_;
    const CandidateView v_;
    const int n_cand_;
    const int32_t q_;
    const int32_t swl_;
    const int16_t group_, lead_, cycle_;

    float prev_t_ = 0.0f;  // signed T amplitude of the previous cycle, mm
    // Wave list: entry 0 holds only the right-hand anchor (left end) of entry 1.
    CheckedArray<Wave, 0, kMaxWaves> wave_{};
    int n_ = 0;
    CheckedArray<int, 0, kMaxWaves> sel_{};  // selection list, slots 1..m
    int m_ = 0;
    int32_t ref_height_ = 0;
    float ref_slope_ = 0.0f;
    int32_t window_ = 0;
    float max_h_ = 0.0f;
    float avg_height_ = 0.0f;
    int32_t avg_width_ = 0;
};

void PWaveSearch::Run() {
    if (!Searched()) return;
    PreviousTAmplitude();
    if (!ReferenceWave()) return;
    // Start of the search: left of the reference wave, or at the QRS onset
    // when an upright apex stands far from it (the first wave found then
    // takes the place of the reference).
    int32_t x = wave_[1].left;
    n_ = 1;
    if (wp_ > 0 && q_ - wave_[1].apex > kFarApex) {
        n_ = 0;
        wave_[0].left = q_;
        x = q_;
    }
    const int k = FirstPassing(x);
    if (k > n_cand_) return;
    Sweeps(k);
    Evaluate();
    if (m_ <= 1 || !ChooseStrongest()) return;
    KeepTest();
    ReplaceByFirstKept();
    if (m_ <= 1) return;
    long long height_sum = 0, width_sum = 0;
    for (int j = 1; j <= m_; ++j) {
        height_sum += wave_[sel_[j]].height;
        width_sum += wave_[sel_[j]].width;
    }
    avg_height_ = static_cast<float>(height_sum) / static_cast<float>(m_);
    avg_width_ = RoundHalfEven(static_cast<double>(width_sum) / m_);
    if (m_ == 2 && TwoWaves()) return;
    ShapeCode();
}

// A first cycle whose QRS starts within the first 100 samples, and a cycle
// after a failed one with a short RR interval, are not searched.
bool PWaveSearch::Searched() const {
    if (cycle_ == 1 && q_ < kEarlyFirstQrs) return false;
    if (cycle_ > 1 && PreviousFailed()) {
        const int16_t rr = wa_.beatpass.CycleRrIntervals[group_][cycle_ - 1];
        if (static_cast<long double>(rr) < Extended(1.1) * wa_.cycles.MeanRrInterval && rr < kLongRr) return false;
    }
    return true;
}

// The previous cycle's T amplitude, signed by the part of a two-humped T
// wave that lies next to this cycle.
void PWaveSearch::PreviousTAmplitude() {
    prev_t_ = 0.0f;
    if (cycle_ <= 1 || PreviousFailed()) return;
    const auto& prev = wa_.points.CycleMeasures[lead_][cycle_ - 1];
    const float up = prev[13], down = prev[14];
    const int16_t code = wa_.points.TWavePolarity[lead_][cycle_];
    if (code == 0)
        prev_t_ = up > down ? up : -down;
    else if (code > 0)
        prev_t_ = -down;
    else
        prev_t_ = up;
}

// Entry 1 from the delineated P wave: apex, ends, height and width, and
// the reference height, slope and search window.  False when no candidate
// lies left of the wave.
bool PWaveSearch::ReferenceWave() {
    ReferenceApex();
    Wave& ref = wave_[1];
    int32_t& anchor = wave_[0].left;
    // Right end: the lowest candidate between the QRS onset and a distant apex.
    if (q_ - ref.apex > kFarApex) {
        for (int k = FirstReaching(q_); k <= n_cand_ && !Reaches(k, ref.apex); ++k)
            if (D(Pos(k)) <= D(anchor)) anchor = Pos(k);
    }
    ref.right = anchor;
    // Left end: walked over the candidates up to 30 samples further left
    // while they go down (or stay within 1 unit).
    int k = FirstPassing(ref.left);
    if (k > n_cand_) return false;
    const int32_t start = ref.left;
    for (; k <= n_cand_ && !Passes(k, start - 30); ++k) {
        if (D(Pos(k)) < D(ref.left))
            ref.left = Pos(k);
        else if (D(Pos(k)) > D(ref.left) + 1)
            break;
    }
    const int d1 = D(ref.apex) - D(ref.left);
    const int d2 = D(ref.apex) - D(ref.right);
    ref.height = (wp_ < 0 || q_ - ref.apex < 10) ? std::max(d1, d2) : MeanHeight(d1, d2);
    ref.width = ref.right - ref.left;
    ref_height_ = ref.height;
    ref_slope_ = ref.width > 0 ? Quotient(ref.height, ref.width) : 0.0f;
    window_ = std::max(ref.width + 15, 35);
    if (window_ > 55) window_ = ref.width + 5;
    return true;
}

// Apex and anchors of the reference: the apex of an upright P wave; for an
// inverted one the high end after its trough, the earlier phase, or the
// highest sample up to 20 samples left of its onset.
void PWaveSearch::ReferenceApex() {
    Wave& ref = wave_[1];
    int32_t& anchor = wave_[0].left;
    const int32_t p1 = p_[1], p3 = p_[3], p4 = p_[4], p5 = p_[5];
    if (wp_ > 0) {
        ref.apex = p4;
        anchor = p5 > 0 ? p5 : q_;
        ref.left = p3 > 0 ? p3 : p1;
        return;
    }
    if (p5 > p4 && q_ - p5 >= 10 && q_ - p4 >= 25) {
        const int end_rise = D(p5) - D(q_);
        const int depth = p3 == 0 ? D(p1) - D(p4) : D(p3) - D(p4);
        if (end_rise >= 3 && 2 * end_rise > depth) {
            ref.apex = p5;
            anchor = q_;
            ref.left = p4;
            return;
        }
    }
    if (p3 > 0) {
        ref.apex = p3;
        anchor = p4;
        ref.left = p1;
        return;
    }
    // Scans leftwards, not reaching the last candidate; on equal values the
    // right-hand sample stays.
    const int32_t far = Pos(n_cand_);
    ref.apex = p1;
    for (int32_t x = p1 - 1; x >= p1 - 20 && x > far && x >= 1; --x)
        if (D(x) > D(ref.apex)) ref.apex = x;
    anchor = p4;
    ref.left = ref.apex;
    for (int32_t x = ref.apex - 1; x >= ref.apex - 20 && x > far && x >= 1; --x)
        if (D(x) != kNoSample && D(x) < D(ref.left)) ref.left = x;
}

void PWaveSearch::Sweeps(int k) {
    while (Sweep(k) && n_ < kMaxWaves && k <= n_cand_) {
    }
}

// One sweep from candidate k: at most one wave.  False when it found none
// (the search then ends).
bool PWaveSearch::Sweep(int& k) {
    int best = -32000, lowest = 32000, apex_angle = 0;
    int32_t apex = 0, foot = 0;
    for (; k <= n_cand_; ++k) {
        if (foot != 0 && Pos(k) < wave_[n_].left - window_) break;
        // The candidate's sample: its extremum, its vertex at a change of
        // direction, its isoline point, or its vertex next to a level chord.
        const long long turn = static_cast<long long>(Ang(k - 1)) * Ang(k);
        int32_t s = 0;
        if (Peak(k) > 0)
            s = Peak(k);
        else if (turn < 0)
            s = Pos(k);
        else if (Refined(k) > 0)
            s = Refined(k);
        else if (turn == 0)
            s = Pos(k);
        else
            continue;
        const int level = D(s) - w_.IsolineRefLevel;
        if (apex == 0 || (level > best && (apex - s < kApexReach || foot == 0)) ||
            (level == best && apex - s < kApexReach && Ang(k) < 0)) {
            apex = s;
            best = level;
            foot = 0;
            apex_angle = Ang(k);
        } else if (apex > 0 && level < best && apex - s >= kFootDistance && Ang(k) >= 0 && level < lowest) {
            foot = s;
            lowest = level;
        }
    }
    if (apex == 0) return false;
    if (foot != 0) {
        // The next sweep starts at the first candidate left of the foot.
        while (k > 2 && Pos(k - 1) < foot) --k;
    } else if (apex_angle >= 0) {
        return false;
    } else if (apex - swl_ < kFootReach) {
        // The candidates ran out on a falling chord: the foot is the
        // window's left end, or the lowest sample 5 to 37 samples left of
        // the apex.
        foot = swl_;
    } else {
        foot = apex - kFootDistance;
        int low = D(foot) == kNoSample ? 32767 : D(foot);
        for (int32_t x = apex - kFootDistance - 1; x > apex - kFootReach && x >= 1; --x)
            if (D(x) != kNoSample && D(x) < low) {
                low = D(x);
                foot = x;
            }
    }
    ++n_;
    Wave& wv = wave_[n_];
    wv.apex = apex;
    wv.left = foot;
    if (wave_[n_ - 1].left - apex <= 20) {
        wv.right = wave_[n_ - 1].left;
    } else {
        // Along the wave's falling side to the right, from the first
        // candidate at least 5 samples right of the apex, while the chords
        // still rise towards the apex and stay within 25 samples of it.
        int j = n_cand_;
        while (j > 1 && Pos(j) < apex + 5) --j;
        do {
            wv.right = Pos(j);
            --j;
        } while (!(j < 1 || Pos(j) - apex > 25 || Ang(j) <= 3));
    }
    wv.height = MeanHeight(D(apex) - D(wv.left), D(apex) - D(wv.right));
    // A higher wave close left of the one before takes its place.
    if (n_ > 1) {
        Wave& before = wave_[n_ - 1];
        if (before.apex - wv.apex < kCloseApexes && before.height + 2 < wv.height) {
            before.height = wv.height;
            before.apex = wv.apex;
            before.left = wv.left;
            --n_;
        }
    }
    wave_[n_].width = wave_[n_].right - wave_[n_].left;
    return true;
}

// Heights of the waves checked against the previous T wave and the
// reference; the P-like waves go to the selection list.
void PWaveSearch::Evaluate() {
    m_ = 0;
    if (n_ < 2) return;
    for (int i = 1; i <= n_; ++i) {
        Wave& wv = wave_[i];
        if (i == n_) {
            const int32_t left = wv.left;
            const Wave& right_wave = wave_[n_ - 1];
            if (left - swl_ < kNearWindowStart && cycle_ > 1) {
                if (prev_t_ < -1 && left > 10 && D(left - 5) < D(left) - 1 && D(left - 5) - 1 > D(left - 10))
                    wv.height = 0;  // the rise out of an inverted T wave
                else if (prev_t_ > 1 && 10.0f * prev_t_ > static_cast<float>(3 * wv.height) &&
                         D(right_wave.left) + 2 < D(left))
                    wv.height = D(wv.apex) - D(right_wave.left);  // on the fall of an upright T wave
                else if (D(wv.apex) - D(left) <= 2)
                    wv.height = 0;
            } else if (D(right_wave.left) > D(left)) {
                wv.height = D(wv.apex) - D(right_wave.left);
            }
        }
        if (wv.height > 30 && wv.height > 4 * ref_height_) wv.height = 0;
        const float slope = wv.width > 0 ? Quotient(wv.height, wv.width) : 0.0f;
        bool selected = false;
        if (wp_ > 0 && p_[1] <= wv.apex && wv.apex <= p_[4]) {
            selected = true;
        } else {
            const bool steep = static_cast<long double>(slope) >= Extended(0.1) ||
                               (i == 1 && static_cast<long double>(slope) > Extended(0.45) * ref_slope_);
            const bool high = static_cast<double>(wv.height) > ref_height_ / 1.5 ||
                              (static_cast<double>(wv.height) > ref_height_ / 2.0 && wv.height > 5 &&
                               slope > ref_slope_ / 2.0f);
            selected = wv.width > 10 && steep && high;
        }
        if (selected) sel_[++m_] = i;
    }
}

// The strongest selected wave.  In the first cycle a strongest wave above
// 35 units that is not the first slot is dropped and the strongest sought
// again.  False when no more than one slot remains.
bool PWaveSearch::ChooseStrongest() {
    for (;;) {
        max_h_ = 0.0f;
        int slot = 0;
        for (int j = 1; j <= m_ - 1; ++j)
            if (static_cast<float>(wave_[sel_[j]].height) > max_h_) {
                max_h_ = static_cast<float>(wave_[sel_[j]].height);
                slot = j;
            }
        // The last wave counts only when it stands clear of the previous T end.
        const Wave& last = wave_[sel_[m_]];
        if (cycle_ > 1 && last.apex - wa_.twave.TEnd[group_][cycle_ - 1] > 40 &&
            static_cast<float>(last.height) > max_h_) {
            max_h_ = static_cast<float>(last.height);
            slot = m_;
        }
        if (!(cycle_ == 1 && max_h_ > 35 && slot > 1)) break;
        for (int j = slot; j < m_; ++j) sel_[j] = sel_[j + 1];
        --m_;
        if (m_ <= 1) return false;
    }
    if (static_cast<float>(3 * ref_height_) < max_h_) ref_height_ = RoundHalfEven(max_h_);
    return true;
}

void PWaveSearch::KeepTest() {
    int kept = 0;
    for (int j = 1; j <= m_; ++j) {
        const Wave& wv = wave_[sel_[j]];
        const float s = wv.width != 0 ? Quotient(wv.height, wv.width) : 0.0f;
        const auto h = static_cast<float>(wv.height);
        const bool keep = wv.height > 5 || h > max_h_ / 1.5f || (wv.height >= ref_height_ && s >= ref_slope_) ||
                          (wv.height > 2 && static_cast<long double>(s) > Extended(0.12) && h > max_h_ / 3.0f);
        if (keep) sel_[++kept] = sel_[j];
    }
    m_ = kept;
}

// A small delineated P wave gives way to a clearer first kept wave at
// least 25 samples further left; the search goes on.
void PWaveSearch::ReplaceByFirstKept() {
    if (m_ < 1) return;
    const int i = sel_[1];
    const Wave& wv = wave_[i];
    if (i > 1 && wv.apex + 25 < p_[4] && field_[cycle_field::kP] < 4.0f &&
        3.0f * field_[cycle_field::kP] < static_cast<float>(wv.height))
        SetPoints(wv.left, wv.apex, 0, wv.height, wv.width);
}

// Points 1 to 5 and the P measures moved to another wave: an upright P wave
// of one phase (no point 5 when its end is not known).
void PWaveSearch::SetPoints(int32_t onset, int32_t apex, int32_t end, int32_t height, int32_t duration) {
    p_[1] = onset;
    p_[2] = 0;
    p_[3] = 0;
    p_[4] = apex;
    p_[5] = end;
    wp_ = 1;
    field_[cycle_field::kPPositive] = static_cast<float>(height);
    field_[cycle_field::kPNegative] = 0.0f;
    field_[cycle_field::kP] = field_[cycle_field::kPPositive];
    field_[cycle_field::kPDuration] = static_cast<float>(duration);
    field_[cycle_field::kPq] = static_cast<float>(q_ - p_[1]);
}

// Exactly two kept waves: the left one (b) measured from its own onset and
// end on the candidates.  True when the search ends here, false when the
// shape code of the kept waves follows.
bool PWaveSearch::TwoWaves() {
    const int a = sel_[1], b = sel_[2];
    const int32_t x = wave_[b].apex;
    const int32_t dist = wave_[a].apex - x;
    int k = 2;
    while (k < n_cand_ && !Reaches(k, x)) ++k;
    // Onset: walked left from the apex over chords that keep falling to the
    // left, to the first level or long chord.
    int32_t onset = 0;
    for (int c = k;;) {
        if (c == n_cand_) {
            onset = ((Pos(c) - swl_ <= 15 && Ang(c) < 0) || Ang(c) <= -5) ? swl_ : Pos(c);
            break;
        }
        ++c;
        if (Ang(c - 1) > Ang(c)) continue;
        if (c < n_cand_ && Len(c) <= 10 && Ang(c + 1) < Ang(c - 1)) continue;
        if (x - Pos(c) < 20 && Ang(c) < 0 && Len(c) <= 15) continue;
        if (Ang(c) > -5) {
            onset = Pos(c);
            break;
        }
        if (Ang(c) <= -7) continue;
        if (Len(c) > 10 || Ang(c) - Ang(c - 1) > 15) {
            onset = Pos(c);
            break;
        }
    }
    // End: walked right from the apex over chords that keep rising towards
    // it, to the first level or long chord; the walk ends at candidate 2
    // at the latest (candidate 1 lies right of the QRS).
    int32_t end = 0;
    for (int j = k - 1;;) {
        if (wave_[a].apex - 1 <= Pos(j)) {
            end = Pos(j + 1);
            break;
        }
        --j;
        if (j < 2) {
            end = Pos(j + 1);
            break;
        }
        if (Ang(j + 1) < Ang(j)) continue;
        if (wave_[a].apex - 1 < Pos(j) && Len(j) <= 10 && Ang(j - 1) > Ang(j + 1)) continue;
        if (Ang(j) < 4) {
            end = Pos(j + 1);
            break;
        }
        if (Ang(j) >= 7) continue;
        if (Len(j) > 10 && Ang(j + 1) - Ang(j) > 15) {
            end = Pos(j + 1);
            break;
        }
    }
    // Height on the analysis signal, from the end alone when the onset lies
    // on the fall from the window's left end.
    int32_t& hb = wave_[b].height;
    if (onset - swl_ < kNearWindowStart && A(onset) > A(end))
        hb = A(x) - A(end);
    else
        hb = A(x) -
             RoundHalfEven(static_cast<double>((static_cast<long double>(A(end) + A(onset)) + Extended(0.1)) / 2));
    if (end <= onset) return true;
    const int32_t span = end - onset;
    const float slope = Quotient(hb, span);
    const auto ls = static_cast<long double>(slope);
    if ((dist > 110 && ls < Extended(0.15)) || ls < Extended(0.07)) return true;
    if (cycle_ > 1 && FollowsPreviousT(b, x, onset, end, span, slope, dist)) {
        wa_.points.Point19Level[lead_][cycle_ - 1] = SaturateInt16(hb);
        return true;
    }
    // Replacement of the P wave, or a second P-like wave.
    const int16_t noise = wa_.noise.NoiseLevel[lead_];
    if (!(hb >= 6 || (hb >= 4 && wa_.layout.ChannelsPerGroup == 1 && wave_[b].width >= 20))) return false;
    if (!(dist > 42 && hb > 2 * noise)) return false;
    const Wave& right_wave = wave_[a];
    if ((right_wave.height < 4 || (3 * right_wave.height < hb && right_wave.width > 20)) && span >= 10 && span < 42 && p_[4] > x + 25) {
        SetPoints(onset, x, end, hb, span);
        return true;
    }
    if (dist <= kExtraWaveDistance) {
        w_.CycleShapeCodes[cycle_code::kPShape] = kEvenWaves;
        w_.PSearchResult = avg_height_;
    } else {
        w_.ExtraWavePos = x;
        w_.ExtraWaveAmp = SaturateInt16(hb);
        w_.CycleShapeCodes[cycle_code::kPShape] = kExtraWave;
    }
    return true;
}

// Whether wave b, starting close after the previous cycle's T end, is a
// wave of that T wave rather than of this cycle.  May lower b's height by
// the lead's noise on the way.
bool PWaveSearch::FollowsPreviousT(int b, int32_t x, int32_t onset, int32_t end, int32_t span, float slope,
                                   int32_t dist) {
    const auto& prev = wa_.points.LeadCyclePoints[lead_][cycle_ - 1];
    const int32_t t18 = prev[18], t19 = prev[19], t20 = prev[20];
    if (t19 > 0 && t19 < onset) return false;
    const int32_t ref = t18 > 0 ? t18 : (t20 > 0 ? t20 : swl_);
    const int32_t gap = onset - ref;
    if (gap > 20) return false;
    const auto ls = static_cast<long double>(slope);
    int32_t& hb = wave_[b].height;
    if (ls < Extended(0.2) && slope < 0.5f * ref_slope_) return true;
    const bool tall_t = (prev_t_ > 2 && 10.0f * prev_t_ > static_cast<float>(hb)) ||
                        (prev_t_ < -1 && static_cast<float>(2 * hb) < -10.0f * prev_t_ && gap <= 5) ||
                        PreviousFailed();
    if (!tall_t) return false;
    const bool close_flat = gap < 15 && ls < Extended(0.5);
    const bool long_flat = ls < Extended(0.25) && span > 45;
    if (!(ls < Extended(0.2) || close_flat || long_flat)) return false;
    if (ls < Extended(0.2) || ls < Extended(0.6) * ref_slope_) return true;
    if (close_flat || long_flat) {
        if (span > 45) return true;
        if (span > 40 && span > Extended(1.3) * wave_[1].width) return true;
        if (dist >= 60 && span >= 40 && gap <= 10 && ls < Extended(0.25)) return true;
        hb = A(x) - A(end) - wa_.noise.NoiseLevel[lead_];
        if (D(end) + 5 < D(onset)) return false;
        if (x - ref <= 25 || (dist > 60 && x - ref <= 30) || (dist > 75 && x - ref <= 35)) return true;
    }
    const Wave& w1 = wave_[1];
    const Wave& w2 = wave_[2];
    return w1.width > 20 && w1.height > 10 && ls < Extended(0.6) && span > Extended(1.4) * w1.width &&
           (span >= 60 || ls < Extended(0.35) || w1.height > 1.5 * w2.height || w2.height > 1.5 * w1.height);
}

// Shape code 9 from the kept waves: 2 several waves of some height, 3
// large waves, 4 large waves of uneven size or width, 5 large and wide
// waves of even size and width.
void PWaveSearch::ShapeCode() {
    int16_t& code = w_.CycleShapeCodes[cycle_code::kPShape];
    const float h = avg_height_;
    if (h >= 4 || (h > 3 && m_ > 2) || (h > 2 && m_ > 3)) {
        code = kSeveralWaves;
        w_.PSearchResult = h;
    }
    if (h >= 7 && (m_ >= 3 || wp_ < 0)) code = kLargeWaves;
    if (h > 15) {
        code = kLargeWaves;
        for (int j = 1; j <= m_; ++j) {
            const Wave& wv = wave_[sel_[j]];
            if (std::abs(avg_width_ - wv.width) >= 20 ||
                std::fabs(h - static_cast<float>(wv.height)) / h > 0.5f) {
                code = kUnevenWaves;
                return;
            }
        }
    }
    if ((h > 15 && avg_width_ > 25) || (h > 20 && wave_[sel_[2]].width >= 35)) {
        for (int j = 1; j <= m_; ++j) {
            const Wave& wv = wave_[sel_[j]];
            const long double spread =
                std::fabs(static_cast<long double>(h) - wv.height) / static_cast<long double>(h);
            if (std::abs(avg_width_ - wv.width) >= 10 || spread > Extended(0.35)) return;
        }
        code = kEvenWaves;
    }
}

}  // namespace

void FindPWaves(int16_t group, int16_t lead, int16_t cycle) { PWaveSearch(group, lead, cycle).Run(); }

}  // namespace ecg
