// Corrections at the end of the QRS-end side, after the walk has placed
// the QRS end:
//   H. pacing spikes that the walks took for waves of the complex (with a
//      pacemaker);
//   I. a late second peak in V1 to V3 read as the QRS end;
//   J. a late second peak read as part of the end;
//   K. the onset of a complex that came out too narrow;
//   L. the QRS end moved to the sharpest bend after a deep S wave.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "analysis/cycle_geometry.h"
#include "analysis/delineation/cycle_points.h"
#include "analysis/delineation/qrs_end_walk.h"
#include "analysis/delineation/remembered_arctan.h"
#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {
namespace {

constexpr uint8_t kPacingSpikeFound = 2;   // PacingSpikeFlag
constexpr int kQDepthOfSpike = 36;         // units below the onset: a Q trough this deep is a spike
constexpr int kBendWindow = 20;            // samples after point 12 searched for the sharpest bend
// Shape code 14 of a late second peak in V1 to V3 read as the end.
constexpr int16_t kLateEndAfterDip = 3;
constexpr int16_t kLateEndHigh = 4;
constexpr int16_t kLateEndLow = 5;
constexpr int16_t kLeadV1 = 7, kLeadV3 = 9;

long double Degrees(long double quotient) { return RememberedArctan(quotient) * 180 / std::numbers::pi_v<long double>; }

}  // namespace

void QrsEndWalk::Corrections() {
    if (wa_.run.PacemakerMode) PacingSpikes();
    if (LateSecondPeakInRightChest()) return;
    if (LateSecondPeakAsEnd()) {
        SharpestBend(p_[12] + kBendWindow);
        return;
    }
    if (NarrowComplex()) return;
    if (d_[p_[13]] - d_[p_[6]] < 45 || p_[12] == 0 || p_[13] - p_[12] < 20) return;
    SharpestBend(p_[12] + kBendWindow);
}

// Step H.  A pacing spike is narrow against the rest of the complex: at
// most wmax samples wide, and followed by a complex at least 1.8 times as
// long.
void QrsEndWalk::PacingSpikes() {
    uint8_t& flag = w_.PacingSpikeFlag;
    const int wmax = ((p_[10] < 1 || p_[13] - p_[10] < 21) && (p_[12] < 1 || p_[13] - p_[12] < 21) &&
                      p_[13] - p_[6] < 26)
                         ? 7
                         : 12;
    // A spike in place of a Q wave.
    if (p_[7] > 0) {
        const int dq = d_[p_[6]] - d_[p_[7]];
        int32_t k = p_[7] + 1;
        while (k < p_[9] && as_[k] < as_[p_[6]]) ++k;
        if (k >= p_[9]) k = p_[9];
        if (dq >= kQDepthOfSpike ||
            (dq >= 15 && dq <= 35 && d_[p_[9]] - d_[p_[6]] < dq && k - p_[6] < wmax &&
             Extended(1.8) * (k - p_[6]) < p_[13] - k)) {
            flag = kPacingSpikeFound;
            p_[7] = 0;
        }
    }
    const int32_t x = p_[7] >= 1 ? p_[7] : p_[6];
    // A spike taken for the first of two peaks.
    if (p_[9] >= 1 && p_[11] >= 1 && p_[13] - p_[10] > Extended(1.8) * (p_[10] - x) && p_[10] - x < wmax &&
        (d_[p_[9]] - d_[x] >= 16 || (d_[p_[9]] - d_[p_[10]] > 15 && d_[p_[11]] - d_[p_[10]] > 15))) {
        flag = kPacingSpikeFound;
        p_[9] = p_[11];
        p_[11] = p_[10] = p_[7] = 0;
        return;
    }
    // A spike taken for the main peak: the peak moves to where the trace
    // is back at the level before the spike.
    if (p_[9] > 0 && 2 * (p_[9] - x) < p_[13] - p_[9] && d_[p_[9]] - d_[x] > 15 &&
        (p_[9] - x <= wmax || flag != 0)) {
        int32_t k = p_[9] + 1;
        while (k < p_[13] && as_[k] > as_[x]) ++k;
        if (k >= p_[13]) k = p_[13];
        if (k - x < wmax && Extended(1.8) * (k - x) < p_[13] - k) {
            flag = kPacingSpikeFound;
            p_[9] = k;
        }
    }
}

// Height of point 11 above the isoline line, signal units.
int QrsEndWalk::PeakHeight11() const { return HeightAboveIsoline(w_, d_, p_[11]); }

// Step I.  True when the stage ends here.
bool QrsEndWalk::LateSecondPeakInRightChest() {
    if (lead_ < kLeadV1 || lead_ > kLeadV3 || p_[12] != 0 || p_[11] <= 0 || p_[13] - p_[11] <= 5) return false;
    const int n = v_.N();
    const int v = PeakHeight11();
    // Down the steep fall after point 11.
    auto steep = [&]() {
        return (c_ < n && v_.ang(c_) <= -11) || (c_ + 1 < n && v_.ang(c_) <= -6 && v_.ang(c_ + 1) <= -11 && v_.len(c_) <= 5);
    };
    while (steep() && v_.h(c_ + 1) >= -4) ++c_;
    const int32_t dist = v_.pos(c_) - p_[11];
    if (!(v > 19 && dist != 0 && static_cast<long double>(v) / dist < Extended(2.1))) return false;
    while (steep()) ++c_;
    const int32_t t = v_.pos(c_) - p_[11];
    if (t <= 13) return false;
    p_[13] = p_[11];
    p_[11] = 0;
    code_[14] = v_.h(c_) < -5 && t > 30 ? kLateEndAfterDip : v_.h(c_) < 11 ? kLateEndLow : kLateEndHigh;
    return true;
}

// Step J.  True when the late peak was read as part of the end.
bool QrsEndWalk::LateSecondPeakAsEnd() {
    if (p_[11] == 0) return false;
    const bool short_rr = wa_.cycles.MeanRrInterval < 140;
    if (!(p_[13] - p_[9] > (short_rr ? 48 : 60) && p_[11] - p_[9] > (short_rr ? 36 : 40))) return false;
    if (!(static_cast<long double>(PeakHeight11()) / (p_[11] - p_[9]) < Extended(5.0))) return false;
    code_[3] = kEndLatePeak;
    code_[4] = kEndAfterS;
    p_[12] = p_[10];
    p_[10] = 0;
    p_[11] = 0;
    return true;
}

// Step K.  True when the stage ends here.
bool QrsEndWalk::NarrowComplex() {
    const int32_t anchor = w_.CycleAnchor;
    if (!(p_[13] - p_[6] < 21 && anchor != 0 && e13_ != 0 && p_[13] - p_[6] <= (e13_ - anchor) - 15)) return false;
    const int i1 = p_[11] >= 1 && d_[p_[11]] > d_[p_[9]] ? 11 : 9;
    int i2 = p_[12] >= 1 && d_[p_[13]] > d_[p_[12]] ? 12 : 13;
    if (p_[10] > 0 && d_[p_[10]] < d_[p_[i2]]) i2 = 10;
    if (!(d_[p_[i1]] - d_[p_[i2]] < 31 && p_[6] > anchor + 10)) return false;
    // A small complex read too narrow: its onset goes back to the anchor,
    // and P-wave points it now overlaps are withdrawn.
    p_[6] = NearestDelineationSample(lead_, anchor);
    p_[8] = 0;
    if (p_[6] < w_.IsolineRefPos) {
        w_.IsolineRefPos = p_[6];
        w_.IsolineRefLevel = d_[p_[6]];
    }
    if (p_[6] <= p_[5]) p_[5] = 0;
    for (int k = 1; k <= 4; ++k) {
        if (p_[k] >= p_[6] - 10) {
            p_[k] = 0;
            w_.CycleParams[2] = 0.0f;
        }
    }
    return true;
}

// Step L: the QRS end at the sharpest bend between the sample nearest the
// onset level after point 12 and the window end.
void QrsEndWalk::SharpestBend(int32_t window_end) {
    const int32_t e = std::min(window_end, wa_.time.SampleCount);
    const int onset_level = d_[p_[6]];
    long double b = d_[p_[13]] - onset_level;
    int32_t m = p_[13];
    for (int32_t s = p_[12]; s <= e; ++s) {
        if (!Valued(s)) continue;
        const int off = std::abs(d_[s] - onset_level);
        if (off < b) {
            m = s;
            b = off;
        }
    }
    long double best = 0;
    int32_t j = 0;
    for (int32_t s = m; s <= e; ++s) {
        if (!Valued(s)) continue;
        const int32_t a = d_[s - 2] == kNoSample ? s - 3 : s - 2;
        const int32_t z = d_[s + 2] == kNoSample ? s + 3 : s + 2;
        if (a < 1) continue;  // no chord before the first sample
        const long double bend = Degrees(static_cast<long double>(d_[s] - d_[a]) / (2 * (s - a))) -
                                 Degrees(static_cast<long double>(d_[z] - d_[s]) / (2 * (z - s)));
        if (bend > best) {
            j = s;
            best = bend;
        }
    }
    if (j > 0) p_[13] = j;
    if (p_[13] == p_[12]) {
        p_[12] = 0;
        code_[4] = kEndWithoutS;
    }
}

}  // namespace ecg
