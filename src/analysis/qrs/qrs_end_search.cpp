// QRS end search on the work lead: from the bottom of the main fall right to
// the QRS end, extended over every further deflection deep enough to belong
// to the complex.
//
// P0 .. P8 are WorkQrsPoint0 .. WorkQrsPoint8; the bottom is P5 as the search
// starts.  The steps:
//   1. climb from the bottom while the signal rises and stays below the
//      isoline + 30 (longer reaches only when the main fall is more than twice
//      the rise from the onset to the apex); the end is the top of the climb,
//      or the bottom itself when the climb gained less than 5;
//   2. a short climb on over small steps; when nothing climbed, the search
//      goes on from the later fall's apex, if there is one after the bottom;
//   3. a further descent after the top: a sample 2 to 4 past the top's
//      shoulder more than 2 below it;
//   4. the descent walk and its test: a deep or long enough descent moves the
//      end to its bottom (the old end kept in P6); a rejected one ends the
//      search;
//   5. the climb after the descent: a climb of more than 10 moves the end to
//      its top (the old end kept in P7), and step 3 follows again.
// Without an isoline line the climbs compare with 32000 and the descent walk
// with -32000, so only their sample tests and bounds stop them.
#include "analysis/qrs/qrs_walks.h"

namespace ecg {
namespace {

float Isoline() { return WA().scratch.IsolineLevel; }
bool Above(int32_t sample, float level) { return static_cast<float>(sample) > level; }
bool Below(int32_t sample, float level) { return static_cast<float>(sample) < level; }

// Climb from the bottom towards the isoline + 30.
void ClimbFromBottom(const QrsScan& scan, int32_t& p) {
    const QrsLocalizationResults& r = WA().qrs;
    const int32_t end = scan.end;
    const int32_t bottom = r.WorkQrsPoint5;
    const bool main_fall_dominates = !(2 * (W(r.WorkQrsPoint4) - W(r.WorkQrsPoint0)) >=
                                       W(r.WorkQrsPoint4) - W(bottom));
    for (;;) {
        EvaluateIsolineLevel(scan, p, 30.0f, 32000.0f);
        const float iso = Isoline();
        if (p + 1 > end || Above(W(p + 1), iso)) return;
        if (p == bottom && (W(p + 1) > W(p) || W(p + 2) > W(p)) && (W(p + 3) > W(p) + 3 || W(p + 4) > W(p) + 4)) {
            p += 1;
            continue;
        }
        if (W(p + 1) > W(p) + 2) { p += 1; continue; }
        if (p + 2 > end || Above(W(p + 2), iso)) return;
        if (W(p + 2) > W(p) + 5) { p += 2; continue; }
        if (p + 4 > end || Above(W(p + 4), iso - 30.0f)) return;
        if (W(p + 3) > W(p) + 5) { p += 3; continue; }
        if (p + 5 > end || Above(W(p + 5), iso)) return;
        if (W(p + 4) > W(p) + 5) { p += 4; continue; }
        if (p + 6 > end || Above(W(p + 5), iso)) return;
        if (W(p + 5) > W(p) + 7) { p += 5; continue; }
        if (p + 11 > end || Above(W(p + 10), iso)) return;
        if (W(p + 10) > W(p) + 10 && W(p + 10) > W(p + 5) + 7) { p += 5; continue; }
        if (W(p + 7) > W(p + 3) + 5) { p += 3; continue; }
        if (p + 16 > end || Above(W(p + 15), iso)) return;
        if (W(p + 15) > W(p) + 17 && W(p + 15) > W(p + 10) + 13) { p += 10; continue; }
        if (!main_fall_dominates) return;
        if (p + 20 > end || Above(W(p + 20), iso)) return;
        if (W(p + 20) > W(p) + 17 && W(p + 20) > W(p + 15) + 15) { p += 10; continue; }
        if (p + 25 > end || Above(W(p + 25), iso)) return;
        if (W(p + 25) > W(p) + 17 && W(p + 25) > W(p + 20) + 15) { p += 10; continue; }
        return;
    }
}

enum class ClimbOn { kEndSearch, kStopped };

// Short climb on over small steps.  No isoline evaluation.
ClimbOn ClimbOnShortly(const QrsScan& scan, int32_t& p) {
    const int32_t end = scan.end;
    const int32_t p8 = WA().qrs.WorkQrsPoint8;
    for (;;) {
        if (p + 2 > end || p > p8 + 10) return ClimbOn::kEndSearch;
        if (W(p + 1) > W(p)) { p += 1; continue; }
        if (W(p + 2) > W(p) + 1) { p += 2; continue; }
        if (W(p + 2) < W(p) - 4 && W(p + 2) < W(p + 1)) return ClimbOn::kStopped;
        if (p + 5 > end) return ClimbOn::kStopped;
        if (W(p + 3) > W(p) + 2) { p += 3; continue; }
        if (W(p + 4) > W(p) + 3) { p += 4; continue; }
        if (W(p + 5) > W(p) + 3) { p += 5; continue; }
        return ClimbOn::kStopped;
    }
}

// A further descent after the top p: past the last of p .. p + 4 that stays
// within 2 of the top (or lies at the window end), a sample 2 to 4 further
// more than 2 below the top.
bool FurtherDescentFollows(const QrsScan& scan, int32_t p) {
    const int32_t end = scan.end;
    int32_t k = p;
    for (int32_t m = p; m <= p + 4; ++m)
        if (m >= end || W(m) > W(p) - 2) k = m;
    for (int32_t m = k + 2; m <= k + 4; ++m) {
        if (m >= end) return false;
        if (W(m) < W(p) - 2) return true;
    }
    return false;
}

// Descent walk from the top P8.  IsolineLevel is the value the last climb
// left (isoline + 30, or 32000), or -32000 when the line is missing.
void WalkDescent(const QrsScan& scan, int32_t& p) {
    const QrsLocalizationResults& r = WA().qrs;
    const int32_t end = scan.end;
    const int32_t top = r.WorkQrsPoint8;
    const int32_t onset_level = W(r.WorkQrsPoint0);
    const float iso = Isoline();
    for (;;) {
        if (p + 2 > end) return;
        if (p > top + 12 && Below(W(p), iso)) return;
        if (W(p + 1) <= W(p) - 1) { p += 1; continue; }
        if (W(p + 2) <= W(p) - 2) { p += 2; continue; }
        if (p + 5 > end) return;
        if (W(p + 3) <= W(p) - 3) { p += 3; continue; }
        if (W(p + 4) <= W(p) - 4) { p += 4; continue; }
        if (W(p + 6) <= W(p) - 5) { p += 4; continue; }
        if (p + 11 > end || Below(W(p + 10), iso - 10.0f) || W(p + 10) < onset_level - 10) return;
        if (W(p + 10) < W(p) - 10 || W(p + 10) < W(p + 5) - 7) { p += 5; continue; }
        if (W(p + 7) < W(p + 3) - 5) { p += 3; continue; }
        if (p + 16 > end || Below(W(p + 15), iso - 10.0f) || W(p + 15) < onset_level - 10) return;
        if (W(p + 15) < W(p) - 20 || W(p + 15) < W(p + 10) - 20) { p += 10; continue; }
        return;
    }
}

// The descent from P8 to p is too small to belong to the complex: under 10
// when it spans fewer than 2 samples or ends fewer than 4 after the bottom;
// under 3 at all; or, spanning fewer than 5 samples and under 20 deep, when
// the signal rises at every step from p + 2 to p + 15 that lies before the
// window end.
bool DescentRejected(const QrsScan& scan, int32_t p, int32_t bottom) {
    const int32_t top = WA().qrs.WorkQrsPoint8;
    const int32_t d = W(top) - W(p);
    if ((p - bottom < 4 || p - top < 2) && d < 10) return true;
    if (d < 3) return true;
    if (p - top < 5 && d < 20) {
        for (int32_t m = p + 3; m <= p + 15; ++m)
            if (m < scan.end && W(m - 1) >= W(m)) return false;
        return true;
    }
    return false;
}

// Climb after an accepted descent towards the isoline + 30.
void ClimbAfterDescent(const QrsScan& scan, int32_t& p) {
    const int32_t end = scan.end;
    for (;;) {
        EvaluateIsolineLevel(scan, p, 30.0f, 32000.0f);
        const float iso = Isoline();
        if (p + 1 > end || Above(W(p + 1), iso)) return;
        if (W(p + 1) > W(p) + 2) { p += 1; continue; }
        if (p + 2 > end || Above(W(p + 2), iso)) return;
        if (W(p + 2) > W(p) + 5) { p += 2; continue; }
        if (p + 4 > end || Above(W(p + 4), iso)) return;
        if (W(p + 3) > W(p) + 5) { p += 3; continue; }
        if (p + 5 > end || Above(W(p + 5), iso)) return;
        if (W(p + 4) > W(p) + 5) { p += 4; continue; }
        if (p + 6 > end || Above(W(p + 5), iso)) return;
        if (W(p + 5) > W(p) + 7) { p += 5; continue; }
        if (p + 11 > end || Above(W(p + 10), iso)) return;
        if (W(p + 10) > W(p) + 10 && W(p + 10) > W(p + 5) + 7) { p += 5; continue; }
        if (W(p + 7) > W(p + 3) + 5) { p += 3; continue; }
        if (p + 16 > end || Above(W(p + 15), iso)) return;
        if (W(p + 15) > W(p) + 20 && W(p + 15) > W(p + 10) + 20) { p += 10; continue; }
        return;
    }
}

}  // namespace

void SearchQrsEnd(QrsScan& scan) {
    QrsLocalizationResults& r = WA().qrs;
    const int32_t bottom = r.WorkQrsPoint5;
    int32_t p = bottom;

    ClimbFromBottom(scan, p);
    r.WorkQrsPoint8 = W(p) - W(bottom) < 5 ? bottom : p;

    if (ClimbOnShortly(scan, p) == ClimbOn::kEndSearch) return;
    if (p == bottom) {
        if (p >= scan.later_apex) return;
        p = scan.later_apex;
    }

    while (FurtherDescentFollows(scan, p)) {
        r.WorkQrsPoint8 = p;
        if (IsolineLineMissing(scan)) WA().scratch.IsolineLevel = -32000.0f;
        WalkDescent(scan, p);
        if (DescentRejected(scan, p, bottom)) {
            const int32_t before = r.WorkQrsPoint7 == 0 ? r.WorkQrsPoint5 : r.WorkQrsPoint7;
            r.WorkQrsPoint8 = W(p) > W(before) + 5 ? p : before;
            return;
        }
        r.WorkQrsPoint6 = r.WorkQrsPoint8;
        r.WorkQrsPoint8 = p;

        ClimbAfterDescent(scan, p);
        if (W(p) - W(r.WorkQrsPoint8) <= 10) return;
        r.WorkQrsPoint7 = r.WorkQrsPoint8;
        r.WorkQrsPoint8 = p;
    }
}

}  // namespace ecg
