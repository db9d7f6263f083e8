// Vertex candidates: a broken line laid along one side of the complex of one
// lead and cycle.  The walk starts at the main peak and moves sample by
// sample along the delineation signal, away from the peak, in direction dir
// (-1 towards the P wave, +1 towards the T wave).  It keeps a reference
// angle R, the course of the signal so far, and compares every step angle
// with it; a large enough change is a tentative turn, which is confirmed
// over the next steps, followed while it goes on (the turn history), and
// accepted.  The accepted turn's vertex is recorded with the chord from the
// previous vertex; a vertex on a short zigzag is merged into its neighbour.
//
// Angles are degrees of atan(difference of signal values / (2 x difference
// of samples)), taken along the walk; the quotient in double precision, the
// angle kept in single precision.  Chord and exit angles are stored against
// IsolineAngle, heights against the isoline line.
//
// Steps of a walk: 1 start (far end, reference angle, thresholds); 2 the
// walk pass; 3 the turn test; 4 confirmation; 5 tracking; 6 acceptance
// (vertex point, isoline point, extremum); 7 recording and resuming; 8
// merging; 9 the step to the next valued sample.
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "analysis/cycle_geometry.h"
#include "analysis/delineation/delineation.h"
#include "analysis/delineation/remembered_arctan.h"
#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr float kIsolineAngleTolerance = 13.0f;       // degrees
constexpr float kHalfIsolineTolerance = 6.5f;
constexpr int kHistoryLength = 10;                    // entries of a turn history
// A walk never takes more steps than this (each pass steps at least once and
// the vertices move outward, so an ordinary walk stays far below it).
constexpr long kStepLimit = 1000000;

// The walk's angle depends only on the integers (rise, run x direction):
// for small ones it is taken from a table filled on first use with the very
// value the extended-precision arctangent gives, so the walk's angles stay
// bit for bit those of the direct formula.  A slot holds the angle's bits
// plus one; 0 marks a slot not filled yet.
constexpr int kTableRise = 1024;  // |rise| up to this
constexpr int kTableRun = 32;     // 1 <= |run x direction| up to this
CheckedArray<CheckedArray<std::atomic<uint32_t>, -kTableRise, kTableRise>, -kTableRun, kTableRun> angle_table;

float DirectAngle(int32_t rise, int32_t run) {
    const double q = static_cast<double>(rise) / (2.0 * static_cast<double>(run));
    return static_cast<float>(RememberedArctan(static_cast<long double>(q)) * 180 / std::numbers::pi_v<long double>);
}

float WalkAngle(int32_t rise, int32_t run) {
    if (run == 0 || run < -kTableRun || run > kTableRun || rise < -kTableRise || rise > kTableRise)
        return DirectAngle(rise, run);
    std::atomic<uint32_t>& slot = angle_table[run][rise];
    uint32_t bits = slot.load(std::memory_order_relaxed);
    if (bits == 0) {
        bits = std::bit_cast<uint32_t>(DirectAngle(rise, run)) + 1;
        slot.store(bits, std::memory_order_relaxed);
    }
    return std::bit_cast<float>(bits - 1);
}

struct TurnEntry {
    int32_t pos = 0;
    float angle = 0.0f;   // step angle
    float change = 0.0f;  // angle change against the reference
};

class VertexWalk {
public:
    VertexWalk(int16_t lead, int16_t cycle, int16_t dir)
        : wa_(WA()), lead_(lead), cycle_(cycle), dir_(dir), s_(wa_.delin.DelineationSignal[lead]),
          w_(wa_.cycle_work), v_(wa_.vertex) {}

    void Run();

private:
    enum class Next { kPass, kTurnTest, kConfirm, kTrack, kAccept, kRecord, kEnd };

    int S(int32_t x) const { return s_[x]; }
    bool NoValue(int32_t x) const { return s_[x] == kNoSample; }

    float Angle(int32_t a, int32_t b) const { return WalkAngle(S(b) - S(a), (b - a) * dir_); }
    int32_t IsolineLevel(int32_t x) const { return RoundHalfEven(IsolineAt(w_, x)); }
    int16_t AgainstIsoline(float angle) const {
        return ToInt16(RoundHalfEven(static_cast<double>(angle) - static_cast<double>(w_.IsolineAngle)));
    }

    bool Start();
    void SetThresholds();
    bool Step();
    Next Pass();
    Next NoTurn();
    Next TurnTest();
    bool Crossing() const;
    Next Confirm();
    Next Track();
    Next Accept();
    Next Record(int32_t vertex);
    void Merge(int32_t vertex);
    void MergeLast(int32_t vertex);
    void Fail() { wa_.points.DelineationFailed[lead_][cycle_] = kDelineationFailedFlag; }

    WorkArea& wa_;
    const int16_t lead_, cycle_, dir_;
    const OneLeadSignal& s_;
    const CycleDelineationWork& w_;
    VertexCandidates& v_;

    int32_t pos_ = 0, prev_ = 0;
    float a_ = 0.0f, r_ = 0.0f, d_ = 0.0f;  // step angle, reference angle, change
    int32_t last_vertex_ = 0;
    int32_t confirmation_start_ = 0;
    int32_t saved_pos_ = 0;
    // Pass values saved for a step back.
    int32_t back_prev_ = 0, back_pos_ = 0;
    float back_a_ = 0.0f, back_d_ = 0.0f;
    TurnEntry history_[kHistoryLength];
    int history_count_ = 0;
    bool run_out_ = false;
    int32_t pending_vertex_ = 0;
    // Results of the acceptance for the recording.
    int32_t isoline_point_ = 0, extremum_ = 0;
    int strongest_ = 0;  // index into history_
    float best_change_ = 0.0f;
    bool failed_ = false;
    long steps_ = 0;
};

void VertexWalk::SetThresholds() {
    int16_t& sp1 = wa_.scratch.SearchParam1;
    int16_t& sp2 = wa_.scratch.SearchParam2;
    if (std::fabs(r_) > 45.0f) {
        sp1 = 9;
        sp2 = 15;
    } else {
        sp1 = 6;
        sp2 = 13;
    }
    history_count_ = 0;
    back_d_ = 0.0f;
}

// Step 1.  False when the far end holds no data.
bool VertexWalk::Start() {
    for (auto* f : {&v_.VertexPosition, &v_.VertexIsolinePoint, &v_.VertexExtremum, &v_.VertexHeight}) f->Fill(0);
    for (auto* f : {&v_.VertexSegmentLength, &v_.VertexSegmentAngle, &v_.VertexExitAngle}) f->Fill(0);
    v_.VertexCount = 1;

    int32_t anchor = 0, far = 0;
    if (wa_.delineation_control.AveragedCycleMode == 0) {
        const CandidateTables& q = wa_.lead_complexes;
        anchor = q.LeadMainPeak[lead_][cycle_];
        if (dir_ > 0) {
            far = std::max(q.LeadPeakLeftFoot[lead_][cycle_], q.LeadQrsOnset[lead_][cycle_]);
            if (far >= anchor) {
                far = anchor - 2;
                while (far > 0 && NoValue(far)) --far;
            }
        } else {
            far = q.LeadPeakRightFoot[lead_][cycle_];
            if (far <= anchor) {
                far = anchor + 2;
                while (far < wa_.time.SampleCount && NoValue(far)) ++far;
            }
        }
    } else {
        anchor = wa_.qrs.WorkQrsPoint4;
        far = dir_ > 0 ? wa_.qrs.WorkQrsPoint1 : wa_.qrs.WorkQrsPoint5;
    }
    if (far == 0 || far == anchor) {
        // The window bound is tested first, so the search never reads before
        // the window (nor before sample 1).
        if (dir_ > 0) {
            far = anchor - 1;
            while (far >= w_.WindowLeft && NoValue(far)) --far;
        } else {
            far = anchor + 1;
            while (far <= w_.WindowRight && NoValue(far)) ++far;
        }
    }
    if (std::abs(S(far)) >= 32000) return false;
    r_ = Angle(far, anchor);
    a_ = r_;
    v_.VertexPosition[1] = far;
    last_vertex_ = far;
    pos_ = anchor;
    confirmation_start_ = anchor;
    SetThresholds();
    return true;
}

// Step 9: moves pos to the next valued sample; false when the walk has run
// out (the pending vertex is then the window bound).
bool VertexWalk::Step() {
    if (++steps_ > kStepLimit || pos_ < w_.WindowLeft || pos_ > w_.WindowRight) {
        run_out_ = true;
    } else {
        for (;;) {
            pos_ += dir_;
            if (pos_ < 1 || (pos_ > w_.WindowRight && pos_ > wa_.time.SampleCount)) {
                run_out_ = true;
                break;
            }
            if (!NoValue(pos_)) return true;
        }
    }
    pending_vertex_ = dir_ < 0 ? w_.WindowLeft : w_.WindowRight;
    return false;
}

// Step 2.
VertexWalk::Next VertexWalk::Pass() {
    prev_ = pos_;
    if (!Step()) return Record(pending_vertex_);
    a_ = Angle(prev_, pos_);
    d_ = a_ - r_;
    const int32_t vertex = v_.VertexPosition[v_.VertexCount];
    if (std::abs(prev_ - vertex) == 1 && std::abs(S(prev_) - S(vertex)) <= 2) return NoTurn();
    const int16_t sp1 = wa_.scratch.SearchParam1;
    if (std::fabs(d_) > sp1) {
        if (dir_ == -1 && sp1 < 8 && d_ * back_d_ > 0.0f) {
            prev_ = back_prev_;
            a_ = back_a_;
            d_ = back_d_;
            pos_ = back_pos_;
        }
        return TurnTest();
    }
    // A notch on the steep descent of a tall wave, walking left.
    if (dir_ == -1 && r_ < -80.0f && d_ > 0.0f && S(vertex) - S(prev_) > 50 && S(prev_) - IsolineLevel(prev_) >= 40) {
        if (d_ > 5.0f) return TurnTest();
        int32_t q = prev_ + 3;
        while (NoValue(q)) ++q;
        if (a_ - Angle(q, prev_) > 3.5f) return TurnTest();
    }
    return NoTurn();
}

// No turn (end of a pass of step 2): the reference angle moves half-way
// towards the chord from the last vertex, and the pass is saved for a step
// back.
VertexWalk::Next VertexWalk::NoTurn() {
    r_ = (Angle(last_vertex_, pos_) + r_) / 2.0f;
    back_prev_ = prev_;
    back_a_ = a_;
    back_d_ = d_;
    back_pos_ = pos_;
    return Next::kPass;
}

bool VertexWalk::Crossing() const {
    if (v_.VertexCount <= 1) return false;
    const int32_t before = v_.VertexPosition[v_.VertexCount - 1];
    const int32_t onset = wa_.lead_complexes.LeadQrsOnset[lead_][cycle_];
    const int32_t end = wa_.lead_complexes.LeadQrsEnd[lead_][cycle_];
    if (dir_ == -1 && pos_ <= onset && before > onset) return true;
    if (dir_ == +1 && pos_ >= end && before < end) return true;
    return false;
}

// Step 3: prev is the tentative vertex.
VertexWalk::Next VertexWalk::TurnTest() {
    wa_.scratch.WavePolarity = SignOf(d_);
    history_[0] = {prev_, a_, d_};
    history_count_ = 1;
    saved_pos_ = pos_;
    const float ad = std::fabs(d_), ar = std::fabs(r_);
    const int32_t span = std::abs(pos_ - prev_);
    const int32_t from_confirmation = std::abs(confirmation_start_ - prev_);
    const int32_t onset = wa_.lead_complexes.LeadQrsOnset[lead_][cycle_];
    const int32_t end = wa_.lead_complexes.LeadQrsEnd[lead_][cycle_];
    const bool at_once = r_ < -80.0f || ad > 80.0f || (ad > 30.0f && span > 1) ||
                         (ad > wa_.scratch.SearchParam2 && ar <= 70.0f && span > 2 && from_confirmation > 2) ||
                         Crossing() ||
                         ((pos_ < onset || pos_ > end) && ad > 10.5f && ar <= 45.0f &&
                          static_cast<float>(SignOf(r_)) * a_ < 10.5f && span > 2 && from_confirmation > 2);
    return at_once ? Accept() : Confirm();
}

// Step 4.
VertexWalk::Next VertexWalk::Confirm() {
    confirmation_start_ = prev_;
    prev_ = pos_;
    if (!Step()) return Record(pending_vertex_);
    if (static_cast<float>(SignOf(r_)) * a_ > std::fabs(r_)) r_ = a_;
    a_ = Angle(confirmation_start_, pos_);
    d_ = a_ - r_;
    const int16_t polarity = wa_.scratch.WavePolarity;
    const float x = polarity * d_;
    const int16_t sp1 = wa_.scratch.SearchParam1, sp2 = wa_.scratch.SearchParam2;
    if (x > sp1 - 2) return Track();
    if (x >= 0.0f) return NoTurn();
    if (x < -sp2) {
        // The turn restarts the other way.
        history_[0] = {prev_, a_, d_};
        history_count_ = 1;
        saved_pos_ = pos_;
        wa_.scratch.WavePolarity = SignOf(d_);
        return Track();
    }
    a_ = Angle(prev_, pos_);
    d_ = a_ - r_;
    if (std::fabs(d_) > sp1) return TurnTest();
    confirmation_start_ = pos_;
    const float previous_angle = a_;
    if (!Step()) return Record(pending_vertex_);
    a_ = Angle(confirmation_start_, pos_);
    d_ = a_ - previous_angle;
    pos_ = wa_.scratch.WavePolarity * d_ < 0.0f ? prev_ : confirmation_start_;
    return NoTurn();
}

// Step 5.
VertexWalk::Next VertexWalk::Track() {
    history_count_ = 1;
    pos_ = saved_pos_;
    a_ = history_[0].angle;
    const float polarity = wa_.scratch.WavePolarity;
    for (;;) {
        prev_ = pos_;
        const float previous_angle = a_;
        if (!Step()) return Accept();
        a_ = Angle(prev_, pos_);
        d_ = a_ - previous_angle;
        const float x = polarity * d_;
        if (x < 0.0f || (x < 5.0f && std::abs(pos_ - history_[0].pos) > 2) ||
            (std::abs(pos_ - prev_) >= 6 && x < polarity * history_[0].change / 2.0f) ||
            history_count_ == kHistoryLength)
            return Accept();
        history_[history_count_++] = {prev_, a_, d_};
        saved_pos_ = pos_;
        if (Crossing() || std::abs(prev_ - history_[0].pos) > 10) return Accept();
    }
}

// Step 6.
VertexWalk::Next VertexWalk::Accept() {
    const int16_t polarity = SignOf(history_[0].change);
    wa_.scratch.WavePolarity = polarity;
    strongest_ = 0;
    for (int n = 1; n < history_count_; ++n)
        if (polarity * history_[n].change > polarity * history_[strongest_].change) strongest_ = n;
    int32_t vertex = history_[strongest_].pos;
    best_change_ = history_[strongest_].change;
    isoline_point_ = 0;
    extremum_ = 0;
    if (std::fabs(r_) > 60.0f && std::fabs(best_change_) <= 50.0f) return Record(history_[0].pos);

    const float iso = w_.IsolineAngle;
    const int last = history_count_ - 1;
    if (std::fabs(history_[last].angle - iso) <= kIsolineAngleTolerance) {
        for (int n = last; n >= 0 && std::fabs(history_[n].angle - iso) < kHalfIsolineTolerance; --n)
            isoline_point_ = history_[n].pos;
    } else if (std::fabs(r_ - iso) <= kIsolineAngleTolerance) {
        isoline_point_ = history_[0].pos;
        for (int n = 0; n <= last && std::fabs(history_[n].angle - iso) < kHalfIsolineTolerance; ++n)
            isoline_point_ = history_[n].pos;
    }
    if (history_[last].angle * r_ < 0.0f) {
        // The walk went over a peak (R > 0) or into a trough.
        int best = -1;
        for (int n = 0; n <= last; ++n) {
            const int v = S(history_[n].pos);
            if (r_ > 0.0f ? (v > -32000 && (best < 0 || v > S(history_[best].pos)))
                          : (v < 1000 && (best < 0 || v < S(history_[best].pos))))
                best = n;
        }
        if (best >= 0) extremum_ = history_[best].pos;
    }
    if (extremum_ > 0 && std::fabs(best_change_) <= 50.0f) vertex = extremum_;
    return Record(vertex);
}

// Step 7.
VertexWalk::Next VertexWalk::Record(int32_t vertex) {
    if (S(vertex) <= -32000) vertex = NearestDelineationSample(lead_, vertex);
    const int16_t c = v_.VertexCount;
    last_vertex_ = v_.VertexExtremum[c] > 0 ? v_.VertexExtremum[c] : v_.VertexPosition[c];
    if (vertex == last_vertex_) {
        if (w_.WindowLeft < vertex && vertex < w_.WindowRight) {
            failed_ = true;
            return Next::kEnd;
        }
        vertex += 4 * dir_;
        if (pos_ < 1 || pos_ > wa_.time.AveragedCycleEnd) {
            failed_ = true;
            return Next::kEnd;
        }
        vertex = NearestDelineationSample(lead_, vertex);
        if (vertex == last_vertex_) {
            failed_ = true;
            return Next::kEnd;
        }
    }
    v_.VertexSegmentLength[c] = ToInt16(std::abs(vertex - last_vertex_));
    v_.VertexSegmentAngle[c] = AgainstIsoline(Angle(last_vertex_, vertex));
    v_.VertexHeight[c] = SubInt32(S(v_.VertexPosition[c]), IsolineLevel(v_.VertexPosition[c]));
    Merge(vertex);

    if (run_out_ || v_.VertexCount == kMaxVertexCandidates) return Next::kEnd;
    const int16_t n = ++v_.VertexCount;
    const TurnEntry& last = history_[history_count_ > 0 ? history_count_ - 1 : 0];
    v_.VertexPosition[n] = vertex;
    v_.VertexIsolinePoint[n] = isoline_point_;
    v_.VertexExtremum[n] = extremum_;
    v_.VertexExitAngle[n] = AgainstIsoline(last.angle);

    const TurnEntry& strongest = history_[strongest_];
    if (std::fabs(best_change_) > 40.0f && (strongest.pos - vertex) * dir_ > 0) {
        a_ = r_ = strongest.angle;
        pos_ = last_vertex_ = strongest.pos;
        if (v_.VertexIsolinePoint[n] > 0 && (v_.VertexIsolinePoint[n] - pos_) * dir_ > 0) v_.VertexIsolinePoint[n] = 0;
        if (v_.VertexExtremum[n] > 0 && (v_.VertexExtremum[n] - pos_) * dir_ > 0) v_.VertexExtremum[n] = 0;
        if (!Step()) return Next::kEnd;
    } else {
        a_ = r_ = last.angle;
        pos_ = saved_pos_;
        last_vertex_ = last.pos;
    }
    SetThresholds();
    return Next::kPass;
}

// The merge of step 8: candidate VertexCount is merged into the one before
// it.
void VertexWalk::MergeLast(int32_t vertex) {
    const int16_t c = v_.VertexCount;
    v_.VertexSegmentLength[c - 1] = ToInt16(v_.VertexSegmentLength[c - 1] + v_.VertexSegmentLength[c]);
    v_.VertexSegmentAngle[c - 1] = AgainstIsoline(Angle(v_.VertexPosition[c - 1], vertex));
    v_.VertexCount = c - 1;
}

// Step 8: a candidate on a short zigzag is dropped.
void VertexWalk::Merge(int32_t vertex) {
    const int16_t c = v_.VertexCount;
    if (c <= 2) return;
    auto& sa = v_.VertexSegmentAngle;
    auto& sl = v_.VertexSegmentLength;
    auto close_chords = [&]() {
        const int16_t k = v_.VertexCount;
        return std::abs(sa[k - 1] - sa[k]) <= 5 && sl[k - 1] < 5;
    };
    if (sl[c - 1] >= 3) {
        if (close_chords()) MergeLast(vertex);
        return;
    }
    const int d1 = sa[c - 2] - sa[c - 1], d2 = sa[c - 1] - sa[c], d3 = sa[c - 2] - sa[c];
    const int step = std::abs(S(v_.VertexPosition[c]) - S(v_.VertexPosition[c - 1]));
    if (d1 * d2 > 0) return;
    if (std::abs(sa[c - 2]) > 60 || std::abs(d3) > 25) {
        if (sl[c - 1] >= 2) return;
        if (2 * std::abs(sa[c - 2]) < std::abs(sa[c - 1]) && std::abs(sa[c - 1]) > 2 * std::abs(sa[c])) return;
        if (sa[c - 2] * sa[c - 1] < 0 && step >= 2) return;
    } else {
        if ((std::abs(d1) > 30 || std::abs(d2) > 30) && step > 3) return;
        if ((std::abs(d1) > 20 || std::abs(d2) > 20) && step > 5) return;
    }
    MergeLast(vertex);
    if (close_chords()) MergeLast(vertex);
}

void VertexWalk::Run() {
    if (!Start()) {
        Fail();
        return;
    }
    Next next = Next::kPass;
    while (next == Next::kPass) next = Pass();
    if (failed_) Fail();
}

}  // namespace

int16_t SignOf(float x) { return x == 0.0f ? int16_t{0} : x > 0.0f ? int16_t{1} : int16_t{-1}; }

void FindVertexCandidates(int16_t lead, int16_t cycle, int16_t dir) { VertexWalk(lead, cycle, dir).Run(); }

}  // namespace ecg
