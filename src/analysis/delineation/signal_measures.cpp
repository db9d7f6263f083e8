// Signal measures of the delineation stages: where the signal between two
// points meets the isoline, the angle at a vertex, the width of the main QRS
// deflection, local extremes and the sharpness of an extreme.
//
// Angles are degrees of atan(signal difference / (2 x sample distance)):
// one sample counts as two signal units on the time axis.
#include <cmath>
#include <numbers>

#include "analysis/cycle_geometry.h"
#include "analysis/delineation/cycle_points.h"
#include "analysis/delineation/remembered_arctan.h"
#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

long double Degrees(long double quotient) { return RememberedArctan(quotient) * 180 / std::numbers::pi_v<long double>; }

}  // namespace

int32_t FindIsolineCrossing(int16_t lead, int16_t from, int16_t to) {
    const WorkArea& wa = WA();
    const CycleDelineationWork& w = wa.cycle_work;
    const auto& p = w.CyclePoints;
    const auto& amp = wa.stage_values.CyclePointAmplitudes;
    const int32_t pf = p[from], pt = p[to];
    const int af = amp[from], at = amp[to];
    if (at == af) return pf;
    if (pf == 0) return pt;
    if (pt == 0) return pf;
    // Two points at one position leave no sample between them.
    if (pf == pt) return pf;

    // Where the straight line through the two heights reaches 0.
    const int32_t fallback = AddInt32(
        pf, RoundHalfEven(static_cast<double>(af) / static_cast<double>(af - at) * static_cast<double>(pt - pf)));
    const int32_t d = pf < pt ? 1 : -1;
    const auto& s = wa.delin.DelineationSignal[lead];
    int32_t answer = 0;
    for (int32_t t = pf + d; t != pt; t += d) {
        if (s[t] <= kNoSample) {
            answer = 0;
            continue;
        }
        const int32_t u = HeightAboveIsoline(w, s, t);
        if (u > 0) break;
        answer = t;
    }
    return answer != 0 ? answer : NearestDelineationSample(lead, fallback);
}

void VertexAngle(int16_t lead, int16_t a, int16_t b, int16_t c) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.cycle_work;
    const auto& p = w.CyclePoints;
    if (a == b || b == c) return;
    const int32_t pa = p[a], pb = p[b], pc = p[c];
    if (!(pa < pb && pb < pc)) return;
    int32_t xa = pa, xc = pc;
    if (pb - pa >= 15) xa = NearestDelineationSample(lead, pa + 5);
    if (pc - pb >= 15) xc = NearestDelineationSample(lead, pc - 5);
    // A chord end moved onto or past the vertex leaves no chord to measure.
    if (xa >= pb || xc <= pb) return;
    const auto& s = wa.delin.DelineationSignal[lead];
    const float left = static_cast<float>(
        Degrees(static_cast<double>(s[pb] - s[xa]) / (2.0 * static_cast<double>(pb - xa))));
    const float right = static_cast<float>(
        Degrees(static_cast<double>(s[pb] - s[xc]) / (2.0 * static_cast<double>(xc - pb))));
    w.CycleParams[21] = right - left;
}

void WidthAtLevel(int16_t lead) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.cycle_work;
    const auto& p = w.CyclePoints;
    const auto& s = wa.sig.AnalysisSignal[lead];
    w.CycleParams[23] = 0.0f;
    const int32_t p9 = p[9], p11 = p[11];
    if (p9 == 0 && p11 == 0) return;
    int32_t peak = p9 > 0 ? p9 : p11;
    if (p9 > 0 && p11 > 0 && s[p11] > s[p9]) peak = p11;

    const int base = s[p[8]];
    const int16_t level = ToInt16(base + RoundHalfEven(static_cast<double>(Extended(0.4) * (s[peak] - base))));
    // An edge is the first sample, walking in from the QRS boundary, that
    // holds a value at least 10 above the boundary and at or above the level.
    auto edge = [&](int32_t x, int32_t step) {
        const int floor = s[x] + 10;
        while ((step > 0 ? x < peak : x > peak) && !(s[x] != kNoSample && s[x] >= floor && s[x] >= level)) x += step;
        return x;
    };
    const int32_t left = edge(p[6], +1);
    const int32_t right = edge(p[13], -1);
    w.CycleParams[23] = static_cast<float>(right - left + 1);
}

int32_t PosOfLocalMax(int16_t lead, int32_t pos) {
    const auto& s = WA().sig.AnalysisSignal[lead];
    int best = -1000;
    int32_t result = pos;
    for (int32_t t = pos - 3; t <= pos + 3; ++t) {
        if (s[t] > best) {
            best = s[t];
            result = t;
        }
    }
    return result;
}

int32_t PosOfLocalMin(int16_t lead, int32_t pos) {
    const auto& s = WA().sig.AnalysisSignal[lead];
    int best = 1000;
    int32_t result = pos;
    for (int32_t t = pos - 3; t <= pos + 3; ++t) {
        if (s[t] < best) {
            best = s[t];
            result = t;
        }
    }
    return result;
}

// Steps: polarity of the extreme against the samples 5 on either side; the
// extreme within 3 samples and the centre of a flat top; the side points
// where the flanks leave the top; the two 5-sample chord angles.
float MeasureSlopeAngle(int16_t lead, int32_t pos) {
    const WorkArea& wa = WA();
    const auto& s = wa.sig.AnalysisSignal[lead];
    const int32_t count = wa.time.SampleCount;
    // The measure reads 5 samples on either side of pos.
    if (pos == 0 || pos - 5 < 1 || pos + 5 > count) return 0.0f;
    const int m = s[pos] - RoundHalfEven(static_cast<double>(s[pos - 5] + s[pos + 5]) / 2.0) < 0 ? -1 : 1;

    float best = -32000.0f;
    int32_t o = 0;
    int n = 0;
    for (int32_t t = pos - 3; t <= pos + 3; ++t) {
        const float v = static_cast<float>(m * s[t]);
        if (v > best) {
            best = v;
            o = t;
            n = 1;
        } else if (v == best) {
            ++n;
        }
    }
    if (o == 0) return 0.0f;
    const int32_t c = o + RoundHalfEven(static_cast<double>(n - 1) / 2.0);

    int32_t g = 0, f = 0;
    const int d = m * (s[c - 1] - s[c + 1]);
    const bool left_steeper = d > 0 || (d == 0 && m * (s[c - 2] - s[c + 2]) > 0);
    if (left_steeper) {
        g = c - 2;
        f = c + 1;
    } else {
        g = c - 1;
        f = c + 2;
    }
    if (g <= 5 || f > count - 5) return 0.0f;
    const float left = static_cast<float>(Degrees(static_cast<long double>(s[g] - s[g - 5]) / 6));
    const float right = static_cast<float>(Degrees(static_cast<long double>(s[f + 5] - s[f]) / 6));
    return std::fabs(left - right);
}

}  // namespace ecg
