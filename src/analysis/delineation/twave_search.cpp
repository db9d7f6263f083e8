// The T-wave search of one lead and cycle: the start of the T wave (point
// 15), a point of the ST segment (14), a two-part T wave read from its
// second part, and an extra wave on the T wave (the T hump: its position,
// left end and height).  Its rules, each applied or passed over, in order; a
// later one overwrites the hump an earlier one wrote:
//   1. two apexes close together: the smaller one is the hump;
//   2. a sharp upward apex between two bends of the broken line;
//   3. the rising limb walked back from the apex towards the QRS end; a limb
//      reaching down to the QRS end gives point 14, or the second part of a
//      two-part T wave;
//   4. otherwise the T onset at the largest bend of that limb, with a notch
//      or a bend pair there, bends further up the limb, and point 14 at the
//      extreme of the ST segment;
//   5. at a fast rate, a P wave riding on the T wave half an RR interval
//      after the P apex;
//   6. a sharp wave after the T apex (on the analysis signal);
//   7. otherwise a second wave on the falling limb.
// The search never fails.  Its walks skip missing samples and stop at the
// edges of the lead's samples.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "analysis/delineation/remembered_arctan.h"
#include "analysis/delineation/st_t_stage.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int kFastRate = 110;      // beats per minute above which a P wave may ride on the T wave
constexpr int kCloseApexes = 10;    // samples: two T apexes this close make one hump
constexpr int kShortRr = 120;       // samples: a shorter RR may put the next P wave on the T wave

class TWaveSearch {
public:
    explicit TWaveSearch(StTCycle& c)
        : c_(c),
          w_(c.work),
          p_(c.points),
          levels_(c.levels),
          delineation_(c.delineation),
          analysis_(c.analysis),
          v_(c.candidates),
          vx_(c.wa.vertex),
          n_(c.candidates.N()),
          last_(c.wa.time.SampleCount) {}

    void Run();

private:
    bool Valid(int32_t s) const { return s >= 1 && s <= last_ && delineation_[s] != kNoSample; }
    // The sample d (else e, then further left) before x; `bounded` stops the
    // further walk at point 13.
    int32_t Back(int32_t x, int d, int e, bool bounded) const {
        int32_t s = std::max<int32_t>(x - d, 1);
        if (delineation_[s] != kNoSample) return s;
        s = std::max<int32_t>(x - e, 1);
        while (s > (bounded ? p_[13] : 1) && delineation_[s] == kNoSample) --s;
        return s;
    }
    int32_t Fwd(int32_t x, int d, int e) const {
        int32_t s = std::min<int32_t>(x + d, last_);
        if (delineation_[s] != kNoSample) return s;
        s = std::min<int32_t>(x + e, last_);
        while (s < last_ && delineation_[s] == kNoSample) ++s;
        return s;
    }
    // Chord angle on the delineation signal against the isoline.
    float Ang(int32_t p, int32_t q) const {
        if (p == q) return 0.0f;
        const double quotient =
            static_cast<double>(delineation_[q] - delineation_[p]) / (2.0 * static_cast<double>(q - p));
        return static_cast<float>(RememberedArctan(static_cast<long double>(quotient)) * 180 / std::numbers::pi_v<long double> -
                                  static_cast<long double>(w_.IsolineAngle));
    }
    // A sharp upward apex on the analysis signal near s; s moves to the
    // highest sample within 2.
    bool SharpApex(int32_t& s) const {
        const int32_t s0 = s;
        for (int32_t t = s0 - 2; t <= s0 + 2; ++t)
            if (analysis_[t] > analysis_[s]) s = t;
        return analysis_[s] - analysis_[s - 5] >= 2 && analysis_[s] - analysis_[s + 5] >= 2 &&
               2 * analysis_[s] - analysis_[s - 5] - analysis_[s + 5] >= 8;
    }
    void Hump(int32_t pos, long long height) {
        w_.CycleTHumpPosition = pos;
        w_.CycleTHumpHeight = SaturateInt16(height);
    }
    int C(int k) const { return v_.pos(k); }
    int A(int k) const { return v_.ang(k); }

    void CloseApexes();
    void SharpApexHump();
    void RisingLimb();
    void LimbToQrsEnd();
    void LargestBend(int32_t x);
    void BendPair(int32_t x, int wp);
    void PWaveOnT();
    bool SharpWave();
    void FallingLimb();

    StTCycle& c_;
    CycleDelineationWork& w_;
    CheckedArray<int32_t, 1, kCyclePoints>& p_;
    CheckedArray<int32_t, 1, kCyclePoints>& levels_;
    const OneLeadSignal& delineation_;
    const OneLeadSignal& analysis_;
    const CandidateView& v_;
    const VertexCandidates& vx_;
    const int n_;
    const int32_t last_;
    int32_t d16_ = 0;
};

void TWaveSearch::Run() {
    CloseApexes();
    SharpApexHump();
    RisingLimb();
    PWaveOnT();
    if (!SharpWave()) FallingLimb();
}

// Step 1.
void TWaveSearch::CloseApexes() {
    if (!(p_[16] > 0 && p_[17] - p_[16] <= kCloseApexes)) return;
    if (std::abs(levels_[16]) < std::abs(levels_[17]))
        Hump(p_[16], std::abs(levels_[16]));
    else
        Hump(p_[17], std::abs(levels_[17]));
}

// Step 2: an upward apex, sharp on the analysis signal, standing between a
// bend of the broken line on its left and one on its right.
void TWaveSearch::SharpApexHump() {
    const int wp = c_.polarity;
    int32_t s = 0;
    if (wp > 0 && p_[16] > 0)
        s = p_[16];
    else if (wp < 0 && p_[17] > 0)
        s = p_[17];
    else
        return;
    if (!SharpApex(s)) return;
    int k = 0;
    for (int i = 1; i <= n_; ++i)
        if (std::abs(vx_.VertexExtremum[i] - s) < 3) k = i;
    if (k == 0)
        for (int i = 1; i <= n_; ++i)
            if (std::abs(C(i) - s) < 3) k = i;
    if (k == 0) return;
    int j = 0;
    for (int i = k - 1; i >= 2; --i)
        if (A(i) - A(i - 1) > 10 && A(i - 1) < 30) {
            j = i;
            break;
        }
    if (j == 0 || s - C(j) > 15) return;
    int m = 0;
    for (int i = k + 1; i <= n_; ++i)
        if (A(i) - A(i - 1) > 10 && A(i) > -30) {
            m = i;
            break;
        }
    if (m == 0 && k < n_) return;
    const int32_t left = C(j);
    const int32_t right = k == n_ ? p_[20] : C(m);
    if (right - left > 20) return;
    const int hl = analysis_[s] - analysis_[left];
    const int hr = analysis_[s] - analysis_[right];
    if (hl > hr && right == w_.WindowRight) return;
    const int32_t h = RoundHalfEven(static_cast<double>(hl + hr) / 2);
    const float slope =
        right == left ? 0.0f : static_cast<float>(static_cast<double>(h) / static_cast<double>(right - left));
    const int32_t from_end = left - p_[13];
    if (!((h >= 8 && slope >= 0.5) || (from_end >= 100 && (h >= 6 || slope >= 0.35)))) return;
    const int wr = analysis_[w_.WindowRight];
    if (!(slope >= 1 || from_end >= 100 || std::abs(wr - analysis_[right]) >= 10 ||
          (std::abs(wr - analysis_[left]) >= 10 && std::abs(wr - analysis_[left]) >= h)))
        return;
    Hump(s, h);
    w_.CycleTHumpEnd = left;
    if (left <= p_[17] && p_[17] <= right) p_[17] = 0;
    if (left <= p_[16] && p_[16] <= right) p_[16] = left;
}

// Step 3: walk back from the T apex along the rising limb in steps of about
// 5 samples while the limb keeps its steepness.
void TWaveSearch::RisingLimb() {
    const int wp = c_.polarity;
    p_[14] = 0;
    p_[15] = 0;
    d16_ = ToInt16(p_[16] - p_[13]);
    int32_t x = p_[16];
    int32_t y = Back(x, 5, 2, true);
    int g_best = delineation_[x] - delineation_[y];
    x = y;
    for (;;) {
        y = Back(x, 5, 2, true);
        if (y < p_[13] || y >= x) break;
        const int g = delineation_[x] - delineation_[y];
        if (wp * (g - g_best) >= -1) {
            if (wp * g > g_best) g_best = g;
            x = y;
            continue;
        }
        if (x < p_[13] + 10 || wp * (g - g_best) < -2) break;
        const int32_t z = Back(x, 10, 7, true);
        const int32_t f = Fwd(x, 10, 7);
        const int g10 = delineation_[x] - delineation_[z];
        const int gf = delineation_[f] - delineation_[x];
        if (wp * (g10 - gf) >= -1 && z < x) {
            x = z;
            if (wp * g10 > g_best) g_best = g10;
            continue;
        }
        break;
    }
    if (x - p_[13] > 10)
        LargestBend(x);
    else
        LimbToQrsEnd();
}

// Step 3, the limb reaching down to the QRS end.
void TWaveSearch::LimbToQrsEnd() {
    const int wp = c_.polarity;
    const int32_t u = c_.NearestValued(p_[13] + RoundHalfEven(0.5 * d16_));
    const int32_t v = c_.NearestValued(p_[13] + 5);
    if (u - v < 3 || u >= p_[16] - 5) return;
    const int32_t z = Back(p_[16], 5, 3, true);
    if (z - u < 3) return;
    const float turn = static_cast<float>(wp) * (Ang(v, u) - Ang(u, z));
    if (turn < 6) return;
    if (p_[17] == 0 && (turn < 9 || (turn < 12 && Ang(u, z) > 15))) return;
    int32_t c = c_.NearestValued(p_[13] + RoundHalfEven(static_cast<double>(Extended(0.75) * d16_)) - 5);
    if (c <= p_[13]) c = Fwd(p_[13], 5, 3);
    const int32_t e = Fwd(c, 5, 3);
    const float beta = Ang(c, e);
    const int32_t span = p_[16] - p_[13];
    if (p_[17] > 0 && -levels_[17] * wp > levels_[16] * wp &&
        ((std::fabs(beta) < 20 && span <= 30) || (std::fabs(beta) < 30 && span <= 25))) {
        // The first part is a small forerunner of the T wave.
        p_[14] = p_[16];
        levels_[14] = levels_[16];
        p_[16] = p_[17];
        levels_[16] = levels_[17];
        p_[17] = 0;
        levels_[17] = 0;
        c_.polarity = ToInt16(-c_.polarity);
    } else if (wp * beta < 30) {
        p_[14] = c;
    }
}

// Step 4: the T onset at the largest bend of the rising limb below x.
void TWaveSearch::LargestBend(int32_t x) {
    const int wp = c_.polarity;
    const int32_t e = Fwd(x, 5, 3);
    float right = Ang(x, e);
    int32_t f = Back(x, 5, 3, false);
    float left = Ang(f, x);
    int32_t best = x;
    float tb = static_cast<float>(wp) * (right - left);
    for (;;) {
        if (wp * left < 2) break;
        if (f >= x) break;
        x = f;
        if (x <= p_[13] + 5 || x - p_[13] < d16_ / 4.0L) break;
        right = left;
        f = Back(x, 5, 3, false);
        left = Ang(f, x);
        const float t = static_cast<float>(wp) * (right - left);
        if (t > tb || (t > tb / 2 && wp * right > 20)) {
            best = x;
            if (t > tb) tb = t;
        }
        if (!(t > 1 || wp * left > 15)) break;
    }
    p_[15] = best;
    if (p_[15] <= p_[13]) {
        p_[15] = 0;
        return;
    }
    const int32_t d15 = p_[15] - p_[13];
    if (d15 < 15) {
        // A short ST segment sloping away from the T wave: its bend is point
        // 14, and the T onset moves right to where the signal is back on the
        // T wave's side of the QRS-end level.
        if (wp * Ang(p_[13], p_[15]) < 0) {
            p_[14] = p_[15];
            int32_t q = p_[15] + 5;
            while (q < last_ && (delineation_[q] == kNoSample ||
                                 (q < p_[16] - 10 && wp * (delineation_[q] - delineation_[p_[13]]) < 0)))
                ++q;
            p_[15] = q;
        }
        return;
    }
    if (wp * left < 0 && wp * right > 10 && wp * tb > 20) {
        // A notch where the limb starts.
        int32_t u = Back(x, 5, 5, false);
        const int32_t v = Back(u, 5, 5, false);
        if (wp * (delineation_[v] - delineation_[u]) > 0) u = v;
        if (wp * (delineation_[u] - delineation_[x]) >= 5) Hump(x, delineation_[x] - delineation_[u]);
        BendPair(x, wp);
    }
    // Bends further up the rising limb.
    if (p_[16] - p_[13] > 30 && wp * tb > 15 && n_ - 1 >= 4) {
        for (int i = 4; i <= n_ - 1; ++i) {
            if (!(p_[13] < C(i) && C(i) < p_[16] && C(i - 2) > p_[13] && wp * (A(i - 2) - A(i - 3)) > 10 &&
                  wp * (A(i - 1) - A(i - 2)) < -15))
                continue;
            if (p_[16] - p_[15] <= 10 && std::abs(delineation_[p_[16]] - delineation_[p_[15]]) < 25) {
                Hump(p_[15], std::abs(delineation_[p_[16]] - delineation_[p_[15]]));
                w_.CycleTHumpEnd = p_[15];
            } else {
                Hump(C(i - 1), std::abs(delineation_[C(i - 1)] - delineation_[C(i - 2)]));
                w_.CycleTHumpEnd = C(i - 2);
            }
        }
    }
    // Point 14 at the extreme of the ST segment on the T wave's side; one
    // standing clearly above the T onset is a hump instead.
    int ext = wp > 0 ? -32000 : 32000;
    int32_t p = 0;
    for (int32_t t = p_[13] + 5; t <= p_[15] - 6; ++t)
        if (Valid(t) && wp * (delineation_[t] - ext) > 0) {
            ext = delineation_[t];
            p = t;
        }
    const int over = wp * (ext - delineation_[p_[15]]);
    if (p > 0 && over > 0) {
        if (over > 5 && static_cast<double>(over) / static_cast<double>(p_[15] - p) > 0.5)
            Hump(p, ext - delineation_[p_[15]]);
        else
            p_[14] = p;
    } else {
        p_[14] = c_.NearestValued(p_[13] + RoundHalfEven(static_cast<double>(d15) / 2));
    }
}

// Step 4: a falling then rising pair of bends of the broken line where the
// walk ended.
void TWaveSearch::BendPair(int32_t x, int wp) {
    int k = 0;
    for (int i = 4; i <= n_; ++i)
        if (C(i) >= x && C(i - 1) < x && C(i - 2) > p_[13]) k = i;
    if (k == 0) return;
    int j = k - 1;
    int da = A(j) - A(j - 1);
    while (j > 2 && C(j - 2) > p_[13] && wp * da > wp * (A(j - 1) - A(j - 2))) {
        --j;
        da = A(j) - A(j - 1);
    }
    // The second bend needs a chord before it.
    if (j < 3) return;
    int i = j - 1;
    int db = A(i) - A(i - 1);
    while (i > 2 && C(i - 2) > p_[13] && wp * db < wp * (A(i - 1) - A(i - 2))) {
        --i;
        db = A(i) - A(i - 1);
    }
    if (!(wp * da < -10 && wp * db > 10 && x - C(j) <= 20)) return;
    const int h =
        std::max(std::abs(delineation_[C(j)] - delineation_[C(i)]), std::abs(delineation_[C(j)] - delineation_[C(k)]));
    Hump(C(j), h);
    w_.CycleTHumpEnd = C(i);
}

// Step 5.
void TWaveSearch::PWaveOnT() {
    const WorkArea& wa = c_.wa;
    const bool p4 = p_[4] > 0 && levels_[4] > 4;
    if (!(wa.beatresults.HeartRate > kFastRate && std::abs(w_.CycleTHumpHeight) < 5 &&
          (p4 || (p_[3] > 0 && levels_[3] > 4))))
        return;
    const int32_t e = (p4 ? p_[4] : p_[3]) + RoundHalfEven(0.5 * wa.cycles.MeanRrInterval);
    int32_t best = 0, found = 0;
    int h = 0;
    for (int32_t t = p_[13]; t <= p_[15] - 5; ++t) {
        if (!Valid(t)) continue;
        const int hl = delineation_[t] - delineation_[c_.NearestValued(t - 8)];
        const int hr = delineation_[t] - delineation_[c_.NearestValued(t + 10)];
        if (hl > 4 && hr > 4 && std::abs(t - e) < 10) {
            best = t;
            h = std::min(hl, hr);
        } else if (best > 0 && t - best <= 15 && hr - hl > 3) {
            found = t;
        }
    }
    if (found > 0) Hump(best, h);
}

// Step 6: a sharp peak or trough between the T apex and the T end, standing
// out of its surroundings on the analysis signal.  True when one is taken.
bool TWaveSearch::SharpWave() {
    const int noise = c_.wa.noise.NoiseLevel[c_.lead];
    const auto& a = analysis_;
    int32_t i = p_[16] - 2;
    while (i < p_[18] + 2) {
        const int up = a[i] - a[i - 5], down = a[i] - a[i + 5], sharp = 2 * a[i] - a[i - 5] - a[i + 5];
        int kind = 0;
        if (up > 2 * noise + 3 && down > 2 * noise + 3 && sharp > 4 * noise + 10)
            kind = 1;
        else if (up < -3 - 2 * noise && down < -3 - 2 * noise && sharp < -10 - 4 * noise)
            kind = -1;
        if (kind == 0) {
            ++i;
            continue;
        }
        int32_t p = i;
        for (int32_t t = i - 4; t <= i + 4; ++t)
            if (kind * (a[t] - a[p]) > 0) p = t;
        // Feet on either side.
        int32_t u = p;
        while (u > p - 5 && kind * (a[p] - a[u - 1]) <= 3) --u;
        int32_t m = 0;
        for (; u >= p_[16] - 2 && u > 5; --u)
            if (kind * (a[u] - a[u - 1]) <= 0 && kind * (a[u] - a[u - 2]) <= 0 && kind * (a[u] - a[u - 5]) <= 2) {
                m = u;
                break;
            }
        u = p;
        while (u < last_ && u < p + 5 && kind * (a[p] - a[u + 1]) <= 3) ++u;
        int32_t r = 0;
        for (; u < last_ - 5 && u < p + 50; ++u)
            if (kind * (a[u] - a[u + 1]) <= 0 && kind * (a[u] - a[u + 2]) <= 0 && kind * (a[u] - a[u + 5]) <= 2) {
                r = u;
                break;
            }
        bool accepted = !(m == 0 || r == 0 || r - m > 30 || kind * (a[p] - a[m]) >= 35 || kind * (a[p] - a[r]) >= 35 ||
                          (r - m > 20 && kind * (a[r] - a[m]) >= 14));
        if (accepted) {
            if (m < p_[16]) {
                accepted = r - m <= 25 && kind * (a[p] - a[m]) > 2 * noise + 5 && kind * (a[p] - a[r]) > 2 * noise + 5;
            } else if (p < p_[18] + 5) {
                // The signal must not come back towards the apex after the
                // right foot.
                accepted = r + 15 < last_ &&
                           !((kind * (a[p] - a[r + 10]) < 5 && kind * (a[r + 10] - a[r]) > 5) ||
                             (kind * (a[p] - a[r + 15]) < 5 && kind * (a[r + 15] - a[r]) > 5));
            }
        }
        if (accepted) {
            Hump(p, a[p] - RoundHalfEven(static_cast<double>(a[m] + a[r]) / 2));
            w_.CycleTHumpEnd = m;
            return true;
        }
        i = p + 11;
    }
    return false;
}

// Step 7: the falling limb walked from the apex in steps of 5 samples; a
// break in its fall is a second wave on it.
void TWaveSearch::FallingLimb() {
    const WorkArea& wa = c_.wa;
    const int wp = c_.polarity;
    const int noise = wa.noise.NoiseLevel[c_.lead];
    int32_t x = p_[16];
    int sigma = wp;
    int32_t end = p_[20];
    if (p_[17] > 0) {
        if (-levels_[17] * wp > levels_[16] * wp) {
            sigma = -wp;
            x = p_[17];
        } else {
            end = p_[17];
        }
    }
    const int32_t start = x;
    int32_t t = Fwd(x, 5, 5);
    int g = delineation_[t] - delineation_[x];
    int32_t b = 0;
    for (;;) {
        const int32_t next = Fwd(x, 5, 5);
        if (next <= x) return;
        x = next;
        if (x >= end - 5) return;
        t = Fwd(x, 5, 5);
        const int g2 = delineation_[t] - delineation_[x];
        if ((sigma * (g2 - g) >= 3 && sigma * g2 > -5) || (sigma * (g2 - g) >= 10 && sigma * g2 > -10)) {
            b = x;
            break;
        }
        g = g2;
    }
    const int32_t brk = x;
    // The second wave's apex, and the troughs on either side of it.
    int32_t v = Fwd(b, 5, 5);
    int ext = delineation_[v];
    for (int32_t s = v; s <= end - 6; ++s)
        if (Valid(s) && sigma * (delineation_[s] - ext) > 0) {
            ext = delineation_[s];
            v = s;
        }
    int lo = delineation_[b];
    int h1 = sigma * (ext - delineation_[b]);
    const int32_t b0 = b;
    for (int32_t s = b0 - 5; s <= v - 1; ++s)
        if (Valid(s) && sigma * (delineation_[s] - lo) < 0) {
            lo = delineation_[s];
            b = s;
            h1 = sigma * (ext - delineation_[s]);
        }
    int lo2 = delineation_[v];
    int h2 = 0;
    for (int32_t s = v; s <= v + 15 && s <= end; ++s)
        if (Valid(s) && sigma * (delineation_[s] - lo2) < 0) {
            lo2 = delineation_[s];
            h2 = sigma * (ext - delineation_[s]);
        }
    const int32_t h = RoundHalfEven(static_cast<double>(h1 + h2) / 2);
    bool counts = false;
    if (noise <= h && v - b <= 30) {
        int32_t q = start;
        counts = sigma * (delineation_[b] - delineation_[end]) >= 10 ||
                 (h > 5 && std::abs(delineation_[start] - delineation_[v]) <= 20) ||
                 (h > 2 && std::abs(delineation_[v] - delineation_[end]) >= 8) ||
                 (sigma > 0 && delineation_[start] - delineation_[b] <= 40 && SharpApex(q));
    }
    if (counts) {
        if (sigma > 0) {
            w_.CycleTHumpEnd = b;
            Hump(v, h);
        } else {
            w_.CycleTHumpEnd = b - 10 > start ? b - 10 : start;
            Hump(b, h);
        }
        // At a short RR the hump may be the next P wave, half an RR after
        // the P apex: the hump is then taken at the T apex.
        const bool p3 = levels_[3] > levels_[4];
        const int32_t pp = p3 ? p_[3] : p_[4];
        const int32_t pa = p3 ? levels_[3] : levels_[4];
        if (sigma > 0 && pp > 0 && c_.cycle > 0 && c_.cycle < wa.cycles.CycleCount[c_.group] &&
            wa.beatpass.CycleRrIntervals[c_.group][c_.cycle] < kShortRr) {
            const int32_t half = RoundHalfEven(static_cast<double>(wa.beatpass.CycleRrIntervals[c_.group][c_.cycle]) / 2);
            const int32_t d0 = std::abs(start - pp - half);
            if (d0 < 10 && std::abs(w_.CycleTHumpPosition - pp - half) > d0) {
                w_.CycleTHumpEnd = p_[13] < start - 10 ? start - 10 : start - 5;
                Hump(start, std::min<int32_t>(delineation_[start] - delineation_[b], pa));
            }
        }
        if (b - 20 < p_[17] && p_[17] <= b + 20) p_[17] = 0;
        return;
    }
    // Not a wave of its own: a limb that goes on falling after the break
    // and still stands well above the end marks the apex as the hump.
    if (sigma * (delineation_[brk] - delineation_[end]) <= 10) return;
    x = b;
    t = Fwd(x, 5, 5);
    g = delineation_[t] - delineation_[x];
    for (;;) {
        const int32_t next = Fwd(x, 5, 5);
        if (next <= x) return;
        x = next;
        if (x > end - 5) return;
        t = Fwd(x, 5, 5);
        const int g2 = delineation_[t] - delineation_[x];
        if (sigma * (g2 - g) > 0) {
            g = g2;
            continue;
        }
        const int above = sigma * (delineation_[x] - delineation_[end]);
        if (sigma * (g2 - g) >= -1 ? above >= 12 : above > 8) w_.CycleTHumpPosition = p_[16];
        return;
    }
}

}  // namespace

void FindTWave(StTCycle& c) { TWaveSearch(c).Run(); }

}  // namespace ecg
