// Delineation of a slope candidate: from the steep downward slope where the
// scan stopped, climb to the peak before it, follow the descent to its
// trough, find the onset (left foot) and the end (right foot), and recognise
// a first peak before the main peak or a second peak after it.
//
// Every walk repeats a list of cases in order: the first case whose
// condition holds moves the position by its fixed step and the walk starts
// over; a walk ends when a case says stop, when no case applies, or when its
// loop condition fails (tested before every step).  The order of the cases
// and their step lengths decide where small ripples are crossed and where a
// real turn of the signal stops the walk.
#include "analysis/detection/slope_candidate.h"

namespace ecg::slope {
namespace {

// Peak climb, p to the left, never below the end of the last
// evaluated candidate.
void ClimbToPeak(ScanContext& cx) {
    int32_t& p = cx.p();
    const int32_t b = cx.c.b;
    while (p >= 5 && p > b) {
        if (cx.x(p - 1) > cx.x(p)) { p -= 1; continue; }
        if (p - 3 <= b) break;
        if (cx.x(p - 2) > cx.x(p) + 1) { p -= 2; continue; }
        if (cx.x(p - 3) > cx.x(p) + 5) { p -= 3; continue; }
        break;
    }
}

// Descent walk, t to the right.
void WalkDescent(ScanContext& cx) {
    int32_t& t = cx.c.t;
    const int32_t E = cx.E;
    while (t < E - 5) {
        if (cx.x(t + 1) < cx.x(t)) { t += 1; continue; }
        if (cx.x(t + 2) < cx.x(t) - 1) { t += 2; continue; }
        if (cx.x(t + 3) < cx.x(t) - 5) { t += 3; continue; }
        if (t >= E - 7) break;
        if (cx.x(t + 5) < cx.x(t) - 6) { t += 5; continue; }
        if (cx.x(t + 7) < cx.x(t) - 10) { t += 5; continue; }  // five, not seven
        break;
    }
}

// The peak becomes the last sample holding the maximum over p..t-1,
// the trough the first sample holding the minimum over p+1..t.
void SettleApexAndTrough(ScanContext& cx) {
    int32_t& p = cx.p();
    int32_t& t = cx.c.t;
    const int32_t first = p, last = t - 1;
    for (int32_t n = first; n <= last; ++n)
        if (cx.x(n) >= cx.x(p)) p = n;
    const int32_t from = t, to = p + 1;
    for (int32_t n = from; n >= to; --n)
        if (cx.x(n) <= cx.x(t)) t = n;
}

// End walk, e to the right, along a rise out of the trough.
void WalkEnd(ScanContext& cx) {
    int32_t& e = cx.c.e;
    while (e <= cx.E - 5) {
        if (cx.x(e + 1) > cx.x(e) + 2) { e += 1; continue; }
        if (cx.x(e + 2) > cx.x(e) + 3) { e += 2; continue; }
        if (cx.x(e + 3) > cx.x(e) + 5) { e += 3; continue; }
        break;
    }
}

// The onset walks never enter the previous complex, unless the onset is
// still within 10 samples of the peak.
bool StopsAtPreviousComplex(ScanContext& cx) {
    return cx.PreviousAvailable() && cx.Previous().end >= cx.c.a && cx.c.a < cx.p() - 10;
}

// Onset walk, a to the left, down the rising flank.  The long look-backs
// (17 to 25 samples) do not follow a descent below the level of the end minus 15.
void WalkOnset(ScanContext& cx) {
    int32_t& a = cx.c.a;
    const int32_t xe = cx.x(cx.c.e);
    while (a >= 6) {
        if (StopsAtPreviousComplex(cx)) break;
        const int32_t xa = cx.x(a);
        if (cx.x(a - 1) < xa - 2) { a -= 1; continue; }
        if (cx.x(a - 2) < xa - 3) { a -= 2; continue; }
        if (cx.x(a - 3) < xa - 6) { a -= 3; continue; }
        if (cx.x(a - 5) < xa - 7) { a -= 5; continue; }
        if (a >= 11 && cx.x(a - 10) < xa - 10 && cx.x(a - 10) < cx.x(a - 5) - 7) { a -= 5; continue; }
        if (a >= 16 && cx.x(a - 15) < xa - 15 &&
            (cx.x(a - 15) < cx.x(a - 10) - 10 || cx.x(a - 15) < cx.x(a - 5) - 20)) { a -= 10; continue; }
        if (a >= 16 && cx.x(a - 15) < xa - 5 &&
            (cx.x(a - 15) < cx.x(a - 10) - 10 || cx.x(a - 15) < cx.x(a - 5) - 12)) { a -= 10; continue; }
        if (a >= 18 && cx.x(a - 17) < xa - 10 && cx.x(a - 17) < cx.x(a - 12) - 10 && cx.x(a - 17) > xe - 15) {
            a -= 17; continue;
        }
        if (a >= 21 && cx.x(a - 20) < xa - 10 && cx.x(a - 20) < cx.x(a - 15) - 10 && cx.x(a - 20) > xe - 15) {
            a -= 15; continue;
        }
        if (a >= 23 && cx.x(a - 22) < xa - 10 && cx.x(a - 22) < cx.x(a - 17) - 10 && cx.x(a - 22) > xe - 15) {
            a -= 17; continue;
        }
        if (a >= 26 && cx.x(a - 25) < xa - 10 && cx.x(a - 25) < cx.x(a - 20) - 15 && cx.x(a - 25) > xe - 15) {
            a -= 20; continue;
        }
        break;
    }
}

// First-peak climb: a to the left, up an earlier rise.
void ClimbFirstPeak(ScanContext& cx) {
    int32_t& a = cx.c.a;
    while (a >= 7) {
        if (StopsAtPreviousComplex(cx)) break;
        const int32_t xa = cx.x(a);
        if (cx.x(a - 1) >= xa + 2) { a -= 1; continue; }
        if (cx.x(a - 2) >= xa + 4) { a -= 2; continue; }
        if (a >= 8 && cx.x(a - 3) >= xa + 6) { a -= 3; continue; }
        if (a >= 9 && cx.x(a - 4) >= xa + 8) { a -= 4; continue; }
        if (a >= 10 && cx.x(a - 5) >= xa + 8) { a -= 5; continue; }
        break;
    }
}

// Whether an earlier peak, reached by a steep flank, lies before
// the onset.  On success p1 and t1 are set and a stands on the first peak.
bool FindFirstPeak(ScanContext& cx) {
    Candidate& c = cx.c;
    int32_t& a = c.a;
    const int32_t w = a;
    ClimbFirstPeak(cx);
    if (cx.x(a) - cx.x(w) < 8 || w - a < 2) a = w;
    if (a >= w || a <= 10) return false;
    // A gentle earlier rise: the onset stays on its top.
    if (cx.x(a - 2) >= cx.x(a) - 10 && cx.x(a - 5) >= cx.x(a) - 20 && cx.x(a - 10) >= cx.x(a) - 35) return false;
    int32_t best = a - 9;
    for (int32_t n = a - 8; n <= a; ++n)
        if (cx.x(n) > cx.x(best)) best = n;
    a = best;
    c.p1 = a;
    c.t1 = w;
    return true;
}

// Onset phase; repeated once more when a first peak is found, so
// that the onset walk then finds the foot of the first peak.
void FindOnset(ScanContext& cx) {
    Candidate& c = cx.c;
    const int32_t p = cx.p();
    for (;;) {
        WalkOnset(cx);
        const int32_t rise = cx.x(p) - cx.x(c.a);
        if (rise < 7 || p - c.a < 2) c.a = p;  // no rising flank
        // The first-peak search runs only in the beat pass, and only once.
        if (!(c.a < p && cx.st.Pass != 0 && c.p1 == 0)) return;
        if (!FindFirstPeak(cx)) return;
    }
}

// Whether a bump follows the trough.
bool BumpFollows(const ScanContext& cx, int32_t t) {
    const int32_t x0 = cx.x(t), x5 = cx.x(t + 5), x10 = cx.x(t + 10), x15 = cx.x(t + 15);
    if ((x15 < x0 - 15 && (x15 < x10 - 10 || x15 < x5 - 20)) || (x15 < x0 - 5 && x15 < x10 - 20)) return true;
    return t < cx.E - 25 && x15 < x0 && (x15 < cx.x(t + 20) - 20 || x15 < cx.x(t + 25) - 20);
}

enum class WalkStep { kMoved, kStop };

// Once a bump follows: a higher or steeper bump takes over
// the candidate; a steep fall past it carries the trough on.
WalkStep FollowBump(ScanContext& cx) {
    int32_t& p = cx.p();
    Candidate& c = cx.c;
    int32_t& t = c.t;
    int32_t v = t;
    for (int32_t n = t + 1; n <= t + 14; ++n)
        if (cx.x(n) > cx.x(v)) v = n;
    int32_t w = t + 15;
    for (int32_t n = v + 1; n <= v + 10; ++n)
        if (cx.x(n) < cx.x(w)) w = n;
    const int32_t rise = cx.x(p) - cx.x(c.a), fall = cx.x(p) - cx.x(t);
    const int16_t A = ToInt16(rise > fall ? rise : fall);
    const int32_t B = cx.x(v) - cx.x(w);
    if (cx.x(p) < cx.x(v) || (B > Extended(1.5) * A && Extended(1.5) * (v - p) > A)) {
        p = v;
        t += 15;
        c.restart = true;
        return WalkStep::kMoved;
    }
    if (static_cast<long double>(cx.x(p) - cx.x(t + 10)) / static_cast<long double>(t + 10 - p) > Extended(2.0)) {
        t += 10;
        return WalkStep::kMoved;
    }
    return WalkStep::kStop;
}

// Trough walk, t to the right, down the rest of the complex.
void WalkTrough(ScanContext& cx) {
    int32_t& p = cx.p();
    Candidate& c = cx.c;
    int32_t& t = c.t;
    const int32_t E = cx.E;
    while (t <= E - 5) {
        if (cx.x(t + 1) < cx.x(t)) { t += 1; continue; }
        if (cx.x(t + 2) < cx.x(t) - 1) { t += 2; continue; }
        if (cx.x(t + 3) < cx.x(t) - 5) { t += 3; continue; }
        if (t > E - 7) break;
        if (cx.PreviousAvailable() && p - cx.Previous().peak < 65 && t - c.a >= 30) break;
        if (cx.x(t + 5) < cx.x(t) - 6) { t += 5; continue; }
        if (cx.x(t + 7) < cx.x(t) - 10) { t += 5; continue; }
        if (t <= E - 11 && cx.x(t + 5) <= cx.x(p) && cx.x(t + 10) < cx.x(t) - 10 && cx.x(t + 10) < cx.x(t + 5) - 7) {
            // A sample above the peak within the next 10 moves the candidate.
            int32_t higher = 0;
            for (int32_t n = t; n <= t + 9; ++n)
                if (cx.x(n) > cx.x(p)) { higher = n; break; }
            if (higher > 0) {
                p = higher;
                t += 10;
                c.restart = true;
            } else {
                t += 5;
            }
            continue;
        }
        if (t > E - 16) break;
        if (cx.x(t + 5) > cx.x(p) || cx.x(t + 10) > cx.x(p)) break;
        if (!BumpFollows(cx, t)) break;
        if (FollowBump(cx) == WalkStep::kStop) break;
    }
}

// End walk, extended: besides the rise out of the trough, the last cases
// follow a slow rise when the end still lies far below the onset level.
void WalkEndExtended(ScanContext& cx) {
    const int32_t p = cx.p();
    Candidate& c = cx.c;
    int32_t& e = c.e;
    const int32_t E = cx.E;
    const int32_t xa = cx.x(c.a);
    while (e <= E - 5) {
        const int32_t xe = cx.x(e);
        if (cx.x(e + 1) > xe + 2) { e += 1; continue; }
        if (cx.x(e + 2) > xe + 3) { e += 2; continue; }
        if (cx.x(e + 3) > xe + 5) { e += 3; continue; }
        if (e > E - 6) break;
        if (cx.x(e + 5) > xa + 10) break;
        if (cx.x(e + 5) > xe + 6) { e += 5; continue; }
        if (e > E - 16) break;
        if (cx.x(e + 10) > xa) break;
        if (cx.x(e + 10) > xe + 10 && cx.x(e + 10) > cx.x(e + 5) + 7) { e += 5; continue; }
        if (cx.x(e + 15) > xa) break;
        if (cx.x(e + 15) > xe + 15 && (cx.x(e + 15) > cx.x(e + 10) + 10 || cx.x(e + 15) > cx.x(e + 5) + 20)) {
            e += 10; continue;
        }
        if (cx.x(e + 15) > xe + 5 && (cx.x(e + 15) > cx.x(e + 10) + 20 || cx.x(e + 15) > cx.x(e + 5) + 12)) {
            e += 10; continue;
        }
        c.A = ToInt16(cx.x(p) - cx.x(c.t));
        c.S = ToInt16(xa - xe);
        if (!(c.S > Extended(0.8) * c.A && e <= E - 26)) break;
        if (cx.x(e + 20) <= xe + 15) break;
        if (cx.x(e + 20) <= cx.x(e + 15) + 20 && cx.x(e + 25) <= cx.x(e + 15) + 25) break;
        e += 15;
    }
}

// Tail phase: trough, end, and a second peak after the end; repeated
// while a second peak is taken up.
void FindTail(ScanContext& cx) {
    int32_t& p = cx.p();
    Candidate& c = cx.c;
    for (;;) {
        WalkTrough(cx);
        c.e = c.t;
        if (c.t > cx.E - 25) return;  // no end extension near the end of the range
        WalkEndExtended(cx);
        if (c.p2 > 0) return;
        const int32_t depth = cx.x(p) - cx.x(c.t);
        if (c.e - c.a > 50 && cx.x(c.e) - cx.x(c.a) < depth) {
            // A long, shallow end comes back to the first sample that reaches
            // the onset level.
            while (c.e > c.t && cx.x(c.e - 1) > cx.x(c.a)) c.e -= 1;
            return;
        }
        const int32_t xe = cx.x(c.e);
        // Nothing falls steeply after the end: the end is no second peak.
        if (cx.x(c.e + 2) >= xe - 18 && cx.x(c.e + 5) >= xe - 20 && cx.x(c.e + 10) >= xe - 30) return;
        // The end is a second peak.  A higher one that falls more steeply
        // takes over the candidate.
        if (c.e - p >= 16 && cx.x(p) < xe && (xe - cx.x(c.e + 5) > depth || xe - cx.x(c.e + 10) > depth)) {
            p = c.e;
            c.t = c.e + 1;
            c.restart = true;
        }
        if (c.restart) return;
        if (cx.x(p) - cx.x(c.a) < 4) {
            // The main peak hardly rose above its onset: the second peak
            // takes its place.
            c.a = p;
            p = c.e;
            c.t = c.e + 1;
        } else {
            // The main peak becomes the first peak, the trough between the
            // first trough, and the walk goes on down the second peak.
            c.p1 = p;
            c.t1 = c.t;
            c.p2 = c.e;
            c.t = c.e + 1;
        }
    }
}

// Every restart moves the candidate on to a later peak and trough; the
// bound only keeps a pathological signal from restarting without end.
constexpr int kMaxDelineationRuns = 100;

}  // namespace

void DelineateCandidate(ScanContext& cx) {
    Candidate& c = cx.c;
    int runs = 0;
    do {
        c.restart = false;
        c.p1 = 0;
        c.t1 = 0;
        c.p2 = 0;
        ClimbToPeak(cx);
        WalkDescent(cx);
        SettleApexAndTrough(cx);
        c.a = cx.p();
        c.e = c.t;
        WalkEnd(cx);
        FindOnset(cx);
        FindTail(cx);
    } while (c.restart && ++runs < kMaxDelineationRuns);
}

}  // namespace ecg::slope
