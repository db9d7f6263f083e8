// Final onset checks of the QRS localization, after the end search: a wave
// that the onset search joined to the complex is dropped again when its size
// and shape say it stands apart.
//
// P0 .. P8 are WorkQrsPoint0 .. WorkQrsPoint8; M is the main fall (P4 to P5)
// and D the height of the onset over the QRS end.  The checks, in order:
//   1. without an isoline line, an onset well above the end level moves to
//      the foot of a steep rise whose foot lies nearer the end level;
//   2. an early separate wave before the left foot (a bump under 35 % of the
//      main fall and under 50 units, rising more than 40 % of its fall over
//      at least 18 samples) is no part of the QRS: the onset goes back to the
//      foot and the foot is cleared;
//   3. an earlier wave recorded by the onset search, of about the height of
//      its own fall, small against the main fall and far from the end, is
//      dropped: the onset becomes its trough and P1 .. P3 are cleared.
#include "analysis/qrs/qrs_walks.h"

namespace ecg {
namespace {

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// Walk m left from its start while the signal still falls towards m (a
// sample one or two back is lower, or three and four back are), at most down
// to `floor` (exclusive) and never below sample 3.
int32_t WalkDownBeforeWave(int32_t m, int32_t floor) {
    while (m > floor && m > 2 &&
           (W(m - 1) < W(m) || W(m - 2) < W(m) || (m > 4 && W(m - 3) < W(m) && W(m - 4) < W(m) - 1)))
        m -= 1;
    return m;
}

}  // namespace

void CheckQrsOnset(QrsScan& scan) {
    AnalysisScratch& s = WA().scratch;
    QrsLocalizationResults& r = WA().qrs;
    int32_t& p0 = r.WorkQrsPoint0;
    int32_t& p1 = r.WorkQrsPoint1;
    int32_t& p2 = r.WorkQrsPoint2;
    int32_t& p3 = r.WorkQrsPoint3;
    const int32_t p4 = r.WorkQrsPoint4;
    const int32_t p8 = r.WorkQrsPoint8;

    if (IsolineLineMissing(scan)) s.IsolineLevel = -32000.0f;
    const int32_t main_fall = W(p4) - W(r.WorkQrsPoint5);
    int32_t d = W(p0) - W(p8);

    // Steep rise to the end level (no isoline line).
    if (s.IsolineLevel == -32000.0f && (d > 30 || static_cast<float>(s.TempSum) * 0.5f < static_cast<float>(d))) {
        for (const QrsRise* rise : {&scan.last_rise, &scan.previous_rise}) {
            if (rise->foot > 0 && p1 - 25 < rise->foot && p0 > rise->apex && rise->apex > rise->foot &&
                SteepRise(*rise) && Abs(W(rise->foot) - W(p8)) < d) {
                p0 = rise->foot;
                p1 = rise->foot;
                d = W(p0) - W(p8);
            }
        }
    }

    // Early separate wave before the foot.
    if (p0 + 4 <= p1 && p4 - p0 > 12 && d > 5 && Abs(W(p1) - W(p8)) < Abs(W(p0) - W(p8))) {
        const int32_t m = WalkDownBeforeWave(p0 - 2, p0 - 25);
        const int32_t rise = W(p0) - W(m);
        const int32_t fall = W(p0) - W(p1);
        if (p1 - m >= 18 && static_cast<long double>(rise) > static_cast<long double>(0.4) * fall &&
            (3 * (p1 - p0) > p0 - m || p0 - m < 20) &&
            static_cast<long double>(fall) < static_cast<long double>(0.35) * main_fall && fall < 50) {
            p0 = p1;
            p1 = 0;
            d = W(p0) - W(p8);
        }
    }

    // Earlier wave taken in by the onset search.
    if (p0 + 3 < p2 && p3 - p0 > 10 && p8 - p3 >= 20) {
        int32_t m = p1 > p0 ? p1 : p0;
        if (d > 0 && 2 * (p3 - p2) > p2 - p0) m = WalkDownBeforeWave(m, p0 - 20);
        const int32_t rise = W(p2) - W(m);
        const int32_t fall = W(p2) - W(p3);
        if (p3 - m >= 18 && 0.5f * static_cast<float>(fall) < static_cast<float>(rise) &&
            0.5f * static_cast<float>(rise) < static_cast<float>(fall) &&
            static_cast<long double>(rise) < static_cast<long double>(0.35) * main_fall && rise < 50) {
            p0 = p3;
            p1 = 0;
            p2 = 0;
            p3 = 0;
        }
    }
}

}  // namespace ecg
