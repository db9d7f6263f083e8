// Slope walk of one lead from the chosen T-wave apex (polarity P in
// WavePolarity) to the end of the wave, on the 5-sample grid of the
// delineation signal D:
//   1. the descent to the steepest point: 5-sample steps while each
//      difference is as steep as the steepest so far or steeper; a window end
//      or a missing value first means no end;
//   2. the flattening walk: at a flat position (the slope has turned, or its
//      remainder is a small share of the steepest step) near enough to the
//      baseline line the lead's end is set; the walk stops once the wave is
//      close to the baseline;
//   3. a further fall followed by a flat stretch moves the end 15 samples on
//      (the lead then carries no weight);
//   4. the tangent at the steepest point, on the analysis signal A, walked
//      to where it meets the baseline line;
//   5. a later end candidate where the slope after the end changes.
// The factors 0.2, 1.3, 1.6 (slightly above their decimals) and 1.4
// (slightly below) are doubles applied in extended precision.
#include <cstdlib>

#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int32_t kStep = 5;

// Remaining slope bound of the flattening walk: above `above`, the slope is
// flat when |S| / k < P x (dd - S).
struct FlatRow {
    int32_t above;
    double k;
};
constexpr FlatRow kFlatRows[] = {{-3, 1.6}, {-4, 1.5}, {-5, 1.4}, {-6, 1.3}};

}  // namespace

void ScanTWaveSlope(int16_t lead) {
    WorkArea& wa = WA();
    TWaveEndSearch& w = wa.tsearch;
    TWaveLeadScan& r = w.LeadScan[lead];
    const auto& d = wa.delin.DelineationSignal[lead];
    const auto& a = wa.sig.AnalysisSignal[lead];
    const int32_t pol = wa.scratch.WavePolarity;
    auto valued = [&](int32_t p) { return d[p] != kNoSample; };
    auto height = [&](int32_t p) -> int32_t {
        return d[p] - w.BaselineLevel -
               RoundHalfEven(static_cast<double>(p - w.BaselinePos) * static_cast<double>(w.BaselineSlope));
    };

    r.LeadTEnd = 0;
    r.LateTEnd = 0;
    r.SteepestStep = 0;
    r.TangentEnd = 0;
    int32_t steepest = 0;
    int32_t steepest_pos = 0;
    int32_t p = r.ApexPos;
    int32_t dd = 0;
    struct LeaveSteepest {
        float& out;
        int32_t& value;
        ~LeaveSteepest() { out = static_cast<float>(value); }
    } leave{wa.scratch.TempReal2, steepest};

    // Descent to the steepest point.
    bool flattened = false;
    while (p <= w.TSearchEnd - kStep && valued(p + kStep)) {
        dd = d[p + kStep] - d[p];
        if (dd * pol <= steepest * pol) {
            steepest = dd;
            steepest_pos = p;
            p += kStep;
        } else {
            flattened = true;
            break;
        }
    }
    if (!flattened) return;

    // Flattening walk.
    const int32_t big_s = steepest;
    const int32_t apex_height = r.ApexHeight;
    const long double apex_p = static_cast<long double>(apex_height) * pol;
    while (p <= w.TSearchEnd + kStep && valued(p)) {
        const int32_t s = dd * pol;
        bool flat = s >= 0;
        for (const FlatRow& row : kFlatRows)
            if (!flat && s > row.above &&
                static_cast<long double>(std::abs(big_s)) / row.k < static_cast<long double>(pol * (dd - big_s)))
                flat = true;
        if (flat) {
            const int32_t h = height(p);
            const int32_t hp = h * pol;
            if (std::abs(h) < std::abs(apex_height) && ((hp < 25 && hp < 0.2 * apex_p) || hp <= 9 || s >= -2))
                r.LeadTEnd = p;
            if (hp < 5 || (p > w.QtMinPos + 3 && ((hp < 10 && hp < 0.2 * apex_p) || (s > -3 && hp < 0.5 * apex_p))))
                break;
        }
        p += kStep;
        dd = d[p + kStep] - d[p];
    }
    if (r.LeadTEnd == 0) return;

    // Flat-tail extension: a further fall followed by a flat stretch.
    const int32_t e = r.LeadTEnd;
    if (e < w.NextOnsetLimit - 30 &&
        ((std::abs(d[e] - d[e + 10]) > 8 && std::abs(d[e + 10] - d[e + 25]) < 5) ||
         (std::abs(d[e] - d[e + 15]) > 10 && std::abs(d[e + 15] - d[e + 30]) < 5))) {
        r.LeadTEnd = e + 15;
        r.LateTEnd = r.LeadTEnd;
        return;
    }

    r.ApexToEndDrop = d[r.ApexPos] - d[r.LeadTEnd];
    r.SteepestStep = steepest;

    // Tangent at the steepest point against the baseline line.
    auto tangent = [&](int32_t q) {
        return static_cast<double>(a[steepest_pos]) + static_cast<double>(q - steepest_pos) * steepest / 5.0;
    };
    auto baseline = [&](int32_t q) {
        return static_cast<double>(q - w.BaselinePos) * static_cast<double>(w.BaselineSlope) + w.BaselineLevel;
    };
    r.TangentEnd = steepest_pos;
    for (int32_t q = steepest_pos; q <= r.LeadTEnd; ++q) {
        const double t = tangent(q);
        const double b = baseline(q);
        const bool wave_side = pol > 0 ? t > b : t < b;
        if (wave_side) {
            r.TangentEnd = q;
            continue;
        }
        const bool signal_beyond = pol > 0 ? a[q] - b > 5 : a[q] - b < -5;
        const bool tangent_near = pol > 0 ? t > b - 10 : t < b + 10;
        if (q < w.QtMinPos && signal_beyond && tangent_near) {
            r.TangentEnd = q;
            continue;
        }
        break;
    }

    // Later end where the slope after the end changes.
    if (r.LeadTEnd <= w.QtMaxPos && (r.LeadTEnd <= w.QtLimitPos || dd * pol < 1)) {
        if (r.LeadTEnd < w.TSearchEnd && r.LeadTEnd + 15 < w.NextOnsetLimit) {
            const int32_t fall = d[r.LeadTEnd] - d[r.LeadTEnd + 15];
            r.FurtherDrop = fall > 0 ? fall : 0;
        }
        p += kStep;
        const int32_t s0 = dd;
        int32_t prev = dd;
        dd = d[p + kStep] - d[p];
        while (!(r.LateTEnd != 0 || p > w.TSearchEnd + kStep || p > w.QtMaxPos)) {
            const bool steady = (std::abs(dd - prev) <= 2 && std::abs(dd) <= std::abs(s0) + 2) ||
                                (prev > 2 && dd > -2 && std::abs(dd) < std::abs(prev)) ||
                                (prev < -2 && dd < 2 && std::abs(dd) < std::abs(prev));
            if (!steady) {
                r.LateTEnd = p;
                break;
            }
            p += kStep;
            prev = dd;
            dd = d[p + kStep] - d[p];
        }
        if (r.LateTEnd < r.LeadTEnd) r.LateTEnd = r.LeadTEnd;
    } else {
        r.LateTEnd = r.LeadTEnd;
        r.FurtherDrop = 0;
    }
}

}  // namespace ecg
