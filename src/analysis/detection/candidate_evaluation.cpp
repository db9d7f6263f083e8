// Evaluation of a delineated slope candidate: which of its peaks and troughs
// count, its amplitude, baseline step, steepest drop, apex curvature and the
// activity around it, with adjustments of the onset and the peak.  Repeated
// while an adjustment asks for it.
#include <algorithm>
#include <cstdlib>

#include "analysis/detection/slope_candidate.h"

namespace ecg::slope {
namespace {

// The candidate's highest peak and lowest trough, and its amplitude.
void MeasureAmplitude(ScanContext& cx, int32_t& top, int32_t& low) {
    const int32_t p = cx.p();
    Candidate& c = cx.c;
    top = (c.p1 > 0 && cx.x(c.p1) > cx.x(p)) ? c.p1 : p;
    if (c.p2 > p && cx.x(c.p2) > cx.x(top)) top = c.p2;
    low = c.t;
    if (c.t1 > 0 && cx.x(c.t1) < cx.x(low)) low = c.t1;
    c.A = ToInt16(cx.x(top) - cx.x(low));
}

// A first peak that is too small and flat to belong to the complex
// is dropped; the onset moves to it.
void CheckFirstPeak(ScanContext& cx, int32_t top, bool& again) {
    Candidate& c = cx.c;
    if (!(c.p1 > 0 && c.t1 > c.p1 && c.p1 < top)) return;
    const int32_t B = cx.x(c.p1) - cx.x(c.t1);
    const float slope =
        c.t1 > c.a ? static_cast<float>(static_cast<long double>(B) / static_cast<long double>(c.t1 - c.a)) : 0.0f;
    if ((slope < Extended(2.0) && B < Extended(0.6) * c.A) || (slope < Extended(3.0) && B < Extended(0.5) * c.A)) {
        c.a = c.p1;
        c.p1 = 0;
        again = true;
    }
}

// The largest fall over 5 to 10 samples between peak and trough.
void MeasureSteepestDrop(ScanContext& cx, int32_t top, int32_t low) {
    Candidate& c = cx.c;
    const int32_t lo = std::min(top, low), hi = std::max(top, low);
    if (hi - lo <= 10) {
        c.D = c.A;
        return;
    }
    int32_t best = 0;
    for (int32_t s = lo; s <= hi - 5; ++s)
        for (int32_t r = s + 5; r <= std::min(s + 10, hi); ++r) best = std::max(best, cx.x(s) - cx.x(r));
    c.D = ToInt16(best);
}

// Baseline-step class 0 (none), 1 or 2 (large).
void ClassifyBaselineStep(ScanContext& cx) {
    Candidate& c = cx.c;
    const int32_t p = cx.p();
    c.S = ToInt16(cx.x(c.a) - cx.x(c.e));
    const long double S = c.S, A = c.A;
    c.cls = 0;
    if ((S > 80 && (2 * S > A || cx.x(p) - cx.x(c.a) < S)) || Extended(1.4) * S > A) {
        c.cls = S > Extended(0.8) * A ? 2 : 1;
    } else if (S < -100 || (S < -75 && S < -Extended(0.7) * A) || (S < -40 && S < -Extended(0.8) * A) ||
               S < -Extended(0.9) * A) {
        c.cls = 2;
    }
}

// The largest rise between peak and trough, as (start, top).
bool LargestRise(const ScanContext& cx, int32_t p, int32_t t, int32_t& start, int32_t& topOfRise) {
    bool found = false;
    int32_t bestRise = 0;
    int32_t n = p;
    while (n < t - 4) {
        if (cx.x(n + 1) > cx.x(n) && cx.x(n + 2) > cx.x(n + 1)) {
            int32_t r = n + 2;
            while (r < t - 2 && (cx.x(r + 1) > cx.x(r) || cx.x(r + 2) > cx.x(r))) ++r;
            if (!found || cx.x(r) - cx.x(n) > bestRise) {
                found = true;
                bestRise = cx.x(r) - cx.x(n);
                start = n;
                topOfRise = r;
            }
            n = r + 1;
        }
        n = n + 1;
    }
    return found && bestRise > 4;
}

// The largest fall before the peak; returns its lower end.
bool LargestFall(const ScanContext& cx, int32_t a, int32_t p, int32_t& lowerEnd) {
    bool found = false;
    int32_t bestFall = 0;
    int32_t n = p - 1;
    while (n > a + 2) {
        if (cx.x(n - 1) >= cx.x(n) && cx.x(n - 2) >= cx.x(n - 1)) {
            int32_t r = n - 2;
            while (r > a + 2 && (cx.x(r - 1) >= cx.x(r) || cx.x(r - 2) >= cx.x(r))) --r;
            if (!found || cx.x(r) - cx.x(n) > bestFall) {
                found = true;
                bestFall = cx.x(r) - cx.x(n);
                lowerEnd = n;
            }
            n = r - 1;
        }
        n = n - 1;
    }
    return found;
}

// Adjustments of a candidate on a baseline step (groups of fewer
// than six channels, outside the refill).
void AdjustStepCandidate(ScanContext& cx, bool& again) {
    Candidate& c = cx.c;
    int32_t& p = cx.p();
    const int32_t k = cx.k();
    if (!again && c.p1 > 0 && c.t1 > c.p1) {
        const bool prevOverlaps = k > 0 && cx.Previous().end >= c.p1;
        if (std::abs(cx.x(c.a) - cx.x(c.t1)) > std::abs(cx.x(c.t1) - cx.x(c.e)) ||
            cx.x(p) - cx.x(c.t1) > cx.x(c.p1) - cx.x(c.a) || prevOverlaps) {
            c.a = c.t1;
            c.p1 = 0;
            again = true;
        }
    }
    const int32_t rise = cx.x(p) - cx.x(c.a);
    if (c.S > 0 && rise < Extended(0.15) * c.A) {
        // A step downward whose main peak hardly rises above the onset.
        int32_t headroom;
        if (k > 0) {
            headroom = cx.x(cx.Previous().end) - cx.x(p);
        } else {
            const int32_t s0 = std::max(c.a - 100, 2);
            headroom = cx.x(s0) - cx.x(c.a);
        }
        if (c.A < headroom || rise < Extended(0.05) * c.A || c.e - c.a > 60) {
            int32_t start = 0, topOfRise = 0;
            if (LargestRise(cx, p, c.t, start, topOfRise) && !again) {
                c.a = start;
                p = topOfRise;
                again = true;
            }
        }
    } else if (c.S < 0 && p - c.a > 20) {
        // A step upward: the onset moves to the end of the largest fall
        // before the peak.
        int32_t lowerEnd = 0;
        if (LargestFall(cx, c.a, p, lowerEnd) && !again) {
            c.a = lowerEnd;
            again = true;
        }
    }
}

// Curvature at the apex of the larger side.
void MeasureCurvature(ScanContext& cx) {
    Candidate& c = cx.c;
    const int32_t p = cx.p();
    if (cx.x(p) - cx.x(c.a) > cx.x(c.e) - cx.x(c.t)) {
        c.C = static_cast<float>(2 * cx.x(p) - cx.x(std::max(c.a, p - 5)) - cx.x(std::min(c.t, p + 5)));
    } else {
        c.C = static_cast<float>(cx.x(std::max(p, c.t - 5)) + cx.x(std::min(c.e, c.t + 5)) - 2 * cx.x(c.t));
    }
}

// The summed prominence of the small peaks within 50 samples around
// the complex (the complex itself is not counted).
void MeasureSurroundActivity(ScanContext& cx) {
    Candidate& c = cx.c;
    const int32_t p = cx.p();
    const int32_t E = cx.E;
    int32_t s = std::max(c.a - 50, 3);
    if (cx.k() > 0 && cx.Previous().end + 2 > s) s = cx.Previous().end + 2;
    while (s < c.e + 50 && s < E - 5) {
        if (cx.x(s) - cx.x(s - 2) >= 2 && cx.x(s) - cx.x(s + 2) >= 2) {
            int32_t l = s - 2, r = s + 2;
            if (s < c.a) {
                while (l > 2 && cx.x(l - 1) < cx.x(l)) --l;
                while (r < p && cx.x(r + 1) < cx.x(r)) ++r;
            } else {
                while (l > c.e && cx.x(l - 1) < cx.x(l)) --l;
                while (r < c.e + 50 && r < E - 2 && cx.x(r + 1) < cx.x(r)) ++r;
            }
            c.N = ToInt16(c.N + (cx.x(s) - cx.x(l)) + (cx.x(s) - cx.x(r)));
            s = r + 1;
        }
        s = s + 1;
        if (c.a - 2 < s && s < c.e) s = c.e + 5;
    }
}

// A first peak no larger than the activity around the complex is
// noise; the onset moves to the first trough.
void CheckFirstPeakAgainstActivity(ScanContext& cx, bool& again) {
    Candidate& c = cx.c;
    if (!(c.p1 > 0 && c.t1 > 0)) return;
    const int32_t base = cx.x(c.p1) - cx.x(c.t1) > cx.x(c.p1) - cx.x(c.a) ? c.t1 : c.a;
    const int32_t height = cx.x(c.p1) - cx.x(base);
    const int32_t k = cx.k();
    if ((!again && 3 * height < c.N) ||
        (2 * height < c.N && k > 0 && cx.p() - cx.Previous().peak < WA().detect.MeanRegularRr)) {
        c.a = c.t1;
        c.p1 = 0;
        again = true;
    }
}

}  // namespace

void EvaluateCandidate(ScanContext& cx) {
    Candidate& c = cx.c;
    c.accept = false;
    // A trough right at the end of the range with hardly any descent.
    c.reject = c.t > cx.E - 25 && c.t - cx.p() < 5;
    if (c.reject) return;

    bool again = true;
    while (again && !c.reject) {
        again = false;
        int32_t top = 0, low = 0;
        MeasureAmplitude(cx, top, low);
        CheckFirstPeak(cx, top, again);
        MeasureSteepestDrop(cx, top, low);
        ClassifyBaselineStep(cx);
        if (WA().layout.ChannelsPerGroup < 6 && cx.mode != kScanRefill && c.cls > 0) AdjustStepCandidate(cx, again);
        MeasureCurvature(cx);
        c.N = 0;
        if (cx.SingleChannel() && cx.mode != kScanRefill) MeasureSurroundActivity(cx);
        // The peak lies inside the previous complex.
        if (cx.k() > 0 && cx.Previous().end >= cx.p()) c.reject = true;
        if (cx.SingleChannel()) CheckFirstPeakAgainstActivity(cx, again);
    }
}

}  // namespace ecg::slope
