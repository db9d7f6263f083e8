// Two humps in one P wave.  Heights are taken above the chord from the P
// onset (point 1) to the P end (point 5) on the analysis signal; a hump
// counts when it stands above the chord by more than 5 units (9 for the
// later one) and by more than half the P height.  The earlier hump is found
// scanning forward from the onset, the later one scanning back from the end;
// the wave is double when the two lie more than 8 samples apart.
#include "analysis/cycle_geometry.h"
#include "analysis/delineation/cycle_points.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int16_t kDoublePWave = 5;  // value of shape code 7
constexpr int32_t kMinHumpDistance = 8;

}  // namespace

void MarkDoublePWave(int16_t lead) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.cycle_work;
    const auto& p = w.CyclePoints;
    const auto& s = wa.sig.AnalysisSignal[lead];
    const int32_t p1 = p[1], p4 = p[4], p5 = p[5];
    if (p1 >= p5) return;
    const float k = ChordSlope(s[p5] - s[p1], p5 - p1);
    auto h = [&](int32_t x) { return s[x] - RoundHalfEven(LineAt(p1, s[p1], k, x)); };
    const float half = w.CycleParams[1] / 2.0f;
    auto tall = [&](int32_t q, int above) { return h(q) > above && static_cast<float>(h(q)) > half; };

    // The earlier hump: a peak followed by more than two lower samples, or
    // a shoulder that flattens before a later steeper rise.
    float best = -32000.0f;
    int32_t q = 0, q1 = 0;
    int c = 0;
    for (int32_t t = p1 + 3; t < p5 - 3 && q1 == 0; ++t) {
        if (s[t] > best) {
            best = s[t];
            q = t;
            c = 0;
            continue;
        }
        ++c;
        if (c > 2 && q > 0) {
            if (tall(q, 5) && (s[t] < s[q] || s[t - 1] < s[q] || (c > 3 && s[t + 4] - s[t] > 3))) q1 = q;
        } else if (p1 + 5 <= q) {
            const int e = s[q + 4] - s[q];
            if (e <= 1 && e + 4 <= s[q] - s[q - 5]) {
                bool rise = false;
                for (int32_t r = q + 4; r <= p4 - 1 && !rise; ++r) rise = s[r + 4] - s[r] >= e + 3;
                if (rise && tall(q, 5)) q1 = q;
            }
        }
    }
    if (q1 == 0) return;

    // The later hump, scanning back from the end.
    best = -32000.0f;
    q = 0;
    c = 0;
    int32_t q2 = 0;
    for (int32_t t = p5 - 3; t > q1 + 3 && q2 == 0; --t) {
        if (s[t] > best) {
            best = s[t];
            q = t;
            c = 0;
            continue;
        }
        ++c;
        if (c > 2 && q > 0 && tall(q, 9) && (s[t] < s[q] || s[t + 2] < s[q] || c > 3)) q2 = q;
    }
    if (q2 > 0 && q2 - q1 > kMinHumpDistance) w.CycleShapeCodes[7] = kDoublePWave;
}

}  // namespace ecg
