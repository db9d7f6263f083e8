// Steep-deflection scan: a QRS complex that the R-peak detection missed,
// looked for on one lead inside one window as a steep fall of the signal (a
// peak followed by a trough), with the left foot of its rise and the right
// end of its recovery.
//
// For every 5-sample fall of 8 to 650 units the scan
//   1. walks the peak left (never across the trough of the deflection
//      examined before) and refines peak and trough;
//   2. walks the trough right while the signal keeps falling, moving the
//      peak when a higher sample turns up on the way;
//   3. walks the left foot down the rise and the right end up the recovery;
//   4. measures the amplitude, the baseline step D across the complex (the
//      shape mark: 1 for a step down, 2 for a step up), the sharpness and the
//      width from the left foot to the trough;
//   5. accepts or drops the deflection against the reference amplitude and
//      width of the lead and its distance from the beat before the pause;
//   6. keeps the accepted deflection of largest amplitude as the candidate.
// W is the lead's copy in LeadWorkBuffer, T the window end SlopeScanEnd.
#include <algorithm>

#include "analysis/beatpass/missed_complex_scan.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

// A 5-sample fall of at least this many units opens a deflection ...
constexpr int kMinFall = 8;
// ... and one above this is a jump, skipped with the next 10 samples.
constexpr int kMaxFall = 650;

struct Deflection {
    int32_t p = 0;  // peak
    int32_t e = 0;  // trough
    int32_t L = 0;  // left foot
    int32_t R = 0;  // right end
};

class Scanner {
public:
    Scanner(int16_t mode, int16_t lead, int16_t cycle)
        : wa_(WA()), w_(WA().sig.LeadWorkBuffer), T_(WA().detect.SlopeScanEnd), mode_(mode), lead_(lead) {
        mp1_ = wa_.lead_complexes.LeadMainPeak[lead][cycle - 1];
        qe1_ = wa_.lead_complexes.LeadQrsEnd[lead][cycle - 1];
        rs_ = wa_.refs.RefBeatScore[lead];
        ref_ = wa_.scan.ScanRefAmplitude;
    }

    void Run() {
        int32_t& i = wa_.scan.ScanWindowStart;
        while (i < T_) {
            ++i;
            const int d = W(i) - W(i + 5);
            if (d < kMinFall) continue;
            if (d > kMaxFall) {
                i += 10;
                continue;
            }
            Deflection x;
            x.p = i;
            x.e = i + 5;
            Examine(x);
            i = x.e;
            last_trough_ = x.e;
        }
    }

private:
    int W(int32_t k) const { return w_[k]; }

    // The steps above for one deflection; x.e is left where the walks put it.
    void Examine(Deflection& x) {
        for (;;) {
            if (!WalkPeakLeft(x)) return;
            Refine(x);
            const TroughEnd end = WalkTroughRight(x);
            if (end == TroughEnd::Dropped) return;
            if (end == TroughEnd::Restart) continue;
            break;
        }
        Refine(x);
        WalkLeftFoot(x);
        WalkRightEnd(x);
        Judge(x);
    }

    // The peak moves left over higher samples, never onto or before the
    // trough of the deflection examined before; false when it comes within
    // 5 samples of the record start.
    bool WalkPeakLeft(Deflection& x) const {
        for (;;) {
            if (x.p < 5) return false;
            if (x.p - 1 > last_trough_ && W(x.p - 1) > W(x.p))
                x.p -= 1;
            else if (x.p - 2 > last_trough_ && W(x.p - 2) > W(x.p) + 1)
                x.p -= 2;
            else if (x.p - 3 > last_trough_ && W(x.p - 3) > W(x.p) + 5)
                x.p -= 3;
            else
                return true;
        }
    }

    // The last highest sample before the trough becomes the peak, the first
    // lowest sample after the peak the trough.
    void Refine(Deflection& x) const {
        for (int32_t k = x.p; k <= x.e - 1; ++k)
            if (W(k) >= W(x.p)) x.p = k;
        for (int32_t k = x.e; k >= x.p + 1; --k)
            if (W(k) <= W(x.e)) x.e = k;
    }

    enum class TroughEnd { Done, Dropped, Restart };

    // The trough walk has reached the window end: the deflection stands when
    // it is at least 5 samples long.
    TroughEnd AtWindowEnd(const Deflection& x) const {
        return x.e - x.p >= 5 ? TroughEnd::Done : TroughEnd::Dropped;
    }

    // A higher sample among the next `span` samples after the trough moves
    // the peak there and the trough `span` + 1 samples on; the deflection is
    // then examined again.  Without one the trough moves `step` samples.
    bool MovePeakAhead(Deflection& x, int span, int step) const {
        for (int32_t k = x.e; k <= x.e + span - 1; ++k) {
            if (W(k) > W(x.p)) {
                x.p = k;
                x.e += span;
                return true;
            }
        }
        x.e += step;
        return false;
    }

    TroughEnd WalkTroughRight(Deflection& x) const {
        for (;;) {
            const int32_t e = x.e;
            if (e > T_ - 5) return AtWindowEnd(x);
            if (W(e + 1) < W(e)) { x.e = e + 1; continue; }
            if (W(e + 2) < W(e) - 1) { x.e = e + 2; continue; }
            if (W(e + 3) < W(e) - 5) { x.e = e + 3; continue; }
            if (e > T_ - 7) return AtWindowEnd(x);
            if (W(e + 5) < W(e) - 6) { x.e = e + 5; continue; }
            if (W(e + 7) < W(e) - 10) { x.e = e + 5; continue; }
            if (e > T_ - 11) return AtWindowEnd(x);
            if (W(e + 5) > W(x.p)) return TroughEnd::Done;
            if (W(e + 10) < W(e) - 10 && W(e + 10) < W(e + 5) - 7) {
                if (MovePeakAhead(x, 10, 5)) return TroughEnd::Restart;
                continue;
            }
            if (e > T_ - 16) return AtWindowEnd(x);
            if (W(e + 10) > W(x.p)) return TroughEnd::Done;
            if ((W(e + 15) < W(e) - 15 && (W(e + 15) < W(e + 10) - 10 || W(e + 15) < W(e + 5) - 20)) ||
                (W(e + 15) < W(e) - 5 && W(e + 15) < W(e + 10) - 20)) {
                if (MovePeakAhead(x, 15, 10)) return TroughEnd::Restart;
                continue;
            }
            return TroughEnd::Done;
        }
    }

    // The left foot walks down the rise while the signal keeps falling to
    // the left.
    void WalkLeftFoot(Deflection& x) const {
        int32_t& L = x.L;
        L = x.p;
        for (;;) {
            if (L <= 2) return;
            if (W(L - 1) < W(L) - 2) { L -= 1; continue; }
            if (W(L - 2) < W(L) - 3) { L -= 2; continue; }
            if (L <= 5) return;
            if (W(L - 3) < W(L) - 6) { L -= 3; continue; }
            if (W(L - 5) < W(L) - 7) { L -= 5; continue; }
            if (L <= 15) return;
            if (W(L - 10) < W(L) - 10 && W(L - 10) < W(L - 5) - 7) { L -= 5; continue; }
            if (W(L - 15) < W(L) - 15 && (W(L - 15) < W(L - 10) - 10 || W(L - 15) < W(L - 5) - 20)) {
                L -= 10;
                continue;
            }
            if (W(L - 15) < W(L) - 5 && (W(L - 15) < W(L - 10) - 20 || W(L - 15) < W(L - 5) - 12)) {
                L -= 10;
                continue;
            }
            return;
        }
    }

    // The right end walks up the recovery until it passes the level of the
    // left foot.
    void WalkRightEnd(Deflection& x) const {
        const int left = W(x.L);
        int32_t& R = x.R;
        R = x.e;
        for (;;) {
            if (R > T_ - 5 || W(R) > left + 10) return;
            if (W(R + 1) > W(R) + 2) { R += 1; continue; }
            if (W(R + 2) > W(R) + 3) { R += 2; continue; }
            if (W(R + 3) > W(R) + 5) { R += 3; continue; }
            if (R > T_ - 6 || W(R + 5) > left + 10) return;
            if (W(R + 5) > W(R) + 6) { R += 5; continue; }
            if (R > T_ - 16 || W(R + 10) > left) return;
            if (W(R + 10) > W(R) + 10 && W(R + 10) > W(R + 5) + 7) { R += 5; continue; }
            if (W(R + 15) > left) return;
            if (W(R + 15) > W(R) + 15 && (W(R + 15) > W(R + 10) + 10 || W(R + 15) > W(R + 5) + 20)) {
                R += 10;
                continue;
            }
            if (W(R + 15) > W(R) + 5 && (W(R + 15) > W(R + 10) + 20 || W(R + 15) > W(R + 5) + 12)) {
                R += 10;
                continue;
            }
            return;
        }
    }

    // The fall of the deflection: peak to trough for a short one, else the
    // largest drop over 5 to 10 samples inside it (at least 0).
    int Amplitude(const Deflection& x) const {
        if (x.e - x.p <= 10) return W(x.p) - W(x.e);
        int amp = 0;
        for (int32_t k = x.p; k <= x.e - 10; ++k)
            for (int32_t j = k + 5; j <= k + 10; ++j) amp = std::max(amp, W(k) - W(j));
        return amp;
    }

    // 1: the baseline steps down across the complex; 2: it steps up.
    static int ShapeMark(int amp, int16_t D, int rise) {
        int mark = 0;
        if (D > 80 && (2 * D > amp || rise < D)) mark = 1;
        if (static_cast<float>(amp) < 1.25f * static_cast<float>(D)) mark = 1;
        if (D < -100 || (D < -40 && D < -amp)) mark = 2;
        return mark;
    }

    // How sharply the peak and the trough stand out over 10 samples either
    // side.
    int Sharpness(const Deflection& x) const {
        const int32_t a = std::max(x.p - 10, x.L), b = std::min(x.p + 10, x.e);
        const int32_t a2 = std::max(x.e - 10, x.p), b2 = std::min(x.e + 10, x.R);
        return ToInt16(std::max((W(x.p) - W(a)) + (W(x.p) - W(b)), (W(a2) - W(x.e)) + (W(b2) - W(x.e))));
    }

    // refAmp / divisor in extended precision.
    long double RefShare(double divisor) const { return static_cast<long double>(ref_) / divisor; }

    bool Accepted(const Deflection& x, int amp, int mark, int v) const {
        const int32_t p = x.p, e = x.e, L = x.L;
        const int32_t width = e - L;
        const long double from_beat = static_cast<long double>(p) - mp1_;
        const long double from_end = static_cast<long double>(L) - qe1_;
        if (e - p < 4) {
            if (mark != 0) return false;
            // A narrow deflection whose peak lies within 5 samples of the
            // record start has no sample 5 before it to compare: dropped.
            if (p < 6) return false;
            if (W(p - 5) - W(p - 2) > amp / 2.0 && W(p + 5) - W(p + 7) > amp / 2.0) return false;
        }
        if (!((amp >= RefShare(1.6) || amp >= 26) && (amp >= RefShare(1.85) || amp >= 50 || mode_ == kScanTargeted || v >= 45)))
            return false;
        if (from_beat < 50 && mark == 0) return false;
        if (amp > ref_) return true;
        if (from_beat < 125 && mark != 0) return false;
        if (mode_ == kScanPause && from_beat < 100 && static_cast<float>(width) > 1.5f * static_cast<float>(rs_)) {
            if ((width > 38 && amp < 200) || (width > 25 && amp < RefShare(1.3) && v < 60)) return false;
        }
        if (from_end < 40 || from_beat < 70) {
            if (amp < RefShare(1.3) || (width > 38 && amp < 200)) return false;
        }
        if (from_end >= 55 && from_beat >= 81) {
            return !(from_beat < 125 && width > 2LL * rs_ && width > 50 && amp < 100 && amp < RefShare(1.3) && v < 70);
        }
        return !((amp < RefShare(1.3) && v < 60) || (width > 38 && amp < 200 && v < 70));
    }

    void Judge(const Deflection& x) {
        const int amp = Amplitude(x);
        const int16_t D = ToInt16(W(x.L) - W(x.R));
        const int mark = ShapeMark(amp, D, W(x.p) - W(x.L));
        const int v = Sharpness(x);
        if (!Accepted(x, amp, mark, v)) return;
        if (amp > wa_.scan.CandAmplitude[lead_]) Keep(x, amp);
    }

    // Width of the rise at 40 % of its height above the left foot.
    int16_t UpperWidth(const Deflection& x, int height) const {
        const int level = W(x.L) + RoundHalfEven(static_cast<double>(0.4 * static_cast<long double>(height)));
        int32_t left = x.L + 1;
        while (left < x.p - 1 && !(W(left) >= level || level - W(left) <= W(left + 1) - level)) ++left;
        int32_t right = x.e - 1;
        while (right > x.p + 1 && !(W(right) >= level || level - W(right) <= W(right - 1) - level)) --right;
        return ToInt16(right - left);
    }

    // Width of the fall at 40 % of the recovery height below the left foot.
    int16_t LowerWidth(const Deflection& x, int height) const {
        const int level = W(x.L) - RoundHalfEven(static_cast<double>(0.4 * static_cast<long double>(height)));
        int32_t left = x.p + 1;
        while (left < x.e - 1 && !(W(left) <= level || W(left) - level <= level - W(left + 1))) ++left;
        int32_t right = x.R - 1;
        while (right > x.e + 1 && !(W(right) <= level || W(right) - level <= level - W(right - 1))) --right;
        return ToInt16(right - left);
    }

    void Keep(const Deflection& x, int amp) {
        MissedComplexScan& s = wa_.scan;
        s.CandAmplitude[lead_] = ToInt16(amp);
        s.CandMainPeak[lead_] = x.p;
        s.CandRightFoot[lead_] = x.e;
        s.CandQrsEnd[lead_] = x.R;
        s.CandQrsOnset[lead_] = x.L;
        s.CandQrsWidth[lead_] = ToInt16(x.R - x.L);
        s.CandHR[lead_] = ToInt16(W(x.p) - W(x.L));
        s.CandHS[lead_] = ToInt16(W(x.R) - W(x.e));
        if (s.CandHR[lead_] > 0) s.CandUpperWidth[lead_] = UpperWidth(x, s.CandHR[lead_]);
        if (s.CandHS[lead_] > 0) s.CandLowerWidth[lead_] = LowerWidth(x, s.CandHS[lead_]);
    }

    WorkArea& wa_;
    const OneLeadSignal& w_;
    const int32_t T_;
    const int16_t mode_;
    const int16_t lead_;
    int32_t mp1_ = 0, qe1_ = 0, rs_ = 0;
    int ref_ = 0;
    int32_t last_trough_ = 0;
};

}  // namespace

void ClearScanCandidate(int16_t lead) {
    MissedComplexScan& s = WA().scan;
    s.CandMainPeak[lead] = 0;
    s.CandQrsOnset[lead] = 0;
    s.CandRightFoot[lead] = 0;
    s.CandQrsEnd[lead] = 0;
    s.CandAmplitude[lead] = 0;
    s.CandQrsWidth[lead] = 0;
    s.CandHR[lead] = 0;
    s.CandHS[lead] = 0;
    s.CandUpperWidth[lead] = 0;
    s.CandLowerWidth[lead] = 0;
}

void ScanSteepDeflections(int16_t mode, int16_t lead, int16_t cycle) {
    Scanner(mode, lead, cycle).Run();
}

}  // namespace ecg
