// Decision on an evaluated slope candidate: a fixed sequence of tests that
// tells a QRS complex from P and T waves, noise, baseline steps and the tail
// of the previous complex.  The outcome is reject, accept, or replace (the
// candidate is recorded over the previous one).  Several tests exist only for
// the single-channel layout, where no other lead can correct the detection.
//
// Each block runs only while neither reject nor accept is set at its start;
// within a block every listed test is made.  A candidate that is not
// rejected at the end is recorded, accepted or not.
#include <cstdlib>

#include "analysis/detection/slope_candidate.h"

namespace ecg::slope {
namespace {

bool Open(const Candidate& c) { return !c.reject && !c.accept; }

// The candidate takes the place of the previous one.
void Replace(ScanContext& cx) {
    cx.st.CandidateCount -= 1;
    cx.c.accept = true;
}

// Values every block reads.
struct Facts {
    int32_t p, t, a, e;
    int32_t rise;    // x[p] - x[a]
    int32_t tail;    // x[e] - x[t]
    long double A, S, D, C, N;
    long double Ref;  // LeadReferenceAmplitude of the lead
    int32_t RR;       // MeanRegularRr
    bool single;      // single-channel layout
    bool refill;      // mode 2
};

Facts Gather(ScanContext& cx) {
    const Candidate& c = cx.c;
    Facts f{};
    f.p = cx.p();
    f.t = c.t;
    f.a = c.a;
    f.e = c.e;
    f.rise = cx.x(f.p) - cx.x(f.a);
    f.tail = cx.x(f.e) - cx.x(f.t);
    f.A = c.A;
    f.S = c.S;
    f.D = c.D;
    f.C = c.C;
    f.N = c.N;
    f.Ref = WA().refs.LeadReferenceAmplitude[cx.st.Lead];
    f.RR = WA().detect.MeanRegularRr;
    f.single = cx.SingleChannel();
    f.refill = cx.mode == kScanRefill;
    return f;
}

// Two candidates within 30 samples of a single lead are one
// complex; the larger survives and keeps the earlier onset.
void MergeWithPrevious(ScanContext& cx, const Facts& f) {
    Candidate& c = cx.c;
    if (!(f.single && cx.k() > 0)) return;
    const PreviousCandidate prev = cx.Previous();
    if (!(f.p - prev.peak <= 30 && f.t - f.p < 20)) return;
    if (prev.amplitude < f.A) {
        c.a = prev.onset;
        Replace(cx);
    } else {
        c.reject = true;
    }
}

// Shape and the lead's reference amplitude.
void CheckShapeAndReference(ScanContext& cx, const Facts& f) {
    Candidate& c = cx.c;
    // A descent of fewer than 4 samples.  The shape test looks 5
    // samples before the peak; a peak closer to the start of the record has
    // no such sample and skips that test.
    if (f.t - f.p < 4) {
        if (c.cls > 0) c.reject = true;
        if (f.p - 5 >= 1 && cx.x(f.p - 5) - cx.x(f.p - 2) > f.A / 2 && cx.x(f.p + 5) - cx.x(f.p + 7) > f.A / 2)
            c.reject = true;
    }
    // Small against the lead's reference amplitude.
    const long double A = f.A, Ref = f.Ref;
    if ((A < Ref / Extended(1.4) && A < 15) || (A < Ref / Extended(1.6) && A < 18) ||
        (A < Ref / Extended(2.0) && A < 25) || (A < Ref / Extended(1.6) && A < 26 && !f.single) ||
        (A < Ref / Extended(1.85) && A < 50 && !f.single) ||
        (A < Ref / Extended(1.85) && A < 50 && 3 * A < f.N && f.single))
        c.reject = true;
    // A step candidate of a single lead whose rise or fall is small.
    if (c.cls > 0 && !f.refill && f.single && (f.rise < Extended(0.1) * A || f.tail < Extended(0.15) * A)) {
        if (c.cls == 2 && f.rise < Extended(0.1) * A && f.tail < Extended(0.15) * A) c.reject = true;
        if (f.rise < Extended(0.6) * f.S && f.tail < Extended(0.6) * f.S) c.reject = true;
        if (f.rise < f.S && f.tail < f.S && f.e - f.a > 60) c.reject = true;
    }
}

// Against the previous candidate, single lead outside the refill.
void CheckAgainstPreviousSingle(ScanContext& cx, const Facts& f, const PreviousCandidate& prev) {
    Candidate& c = cx.c;
    if (f.refill || !f.single) return;
    const long double A = f.A, S = f.S;
    if (f.rise < Extended(0.1) * A && cx.x(prev.onset) - cx.x(f.a) > A) c.reject = true;
    if (c.cls == 2 && std::abs(c.S) > f.Ref && A < 25) c.reject = true;
    if (3 * A < f.N && A < 15) c.reject = true;
    if (4 * (A - S) < f.N && A - S < 18) c.reject = true;
}

bool FarFromPrevious(const Facts& f, const PreviousCandidate& prev) {
    return f.a - prev.end >= 60 && f.p - prev.peak >= 88;
}

// A wide complex that repeats the previous one.  A candidate that begins
// before the previous complex has ended, its apex within 30 samples (120 ms)
// of the previous apex, repeats nothing: it is the second hump of the same
// complex (the M-shaped R of a bundle-branch block, two apexes 60 to 90 ms
// apart split at the notch between them), and no ventricle conducts twice
// within one QRS.  It is judged as any candidate close to the previous
// complex: one of the two stays.
bool SecondHumpOfPrevious(const Facts& f, const PreviousCandidate& prev) {
    return f.a < prev.end && f.p - prev.peak < 30;
}

void AcceptRepeatedWideComplex(ScanContext& cx, const Facts& f, const PreviousCandidate& prev) {
    Candidate& c = cx.c;
    if (!(f.t - f.a > 30 && prev.trough - prev.onset > 30 && !FarFromPrevious(f, prev))) return;
    if (SecondHumpOfPrevious(f, prev)) return;
    if (std::abs(cx.x(prev.peak) - cx.x(f.p)) < 20 && std::abs(cx.x(prev.trough) - cx.x(f.t)) < 20 && f.A > 50 &&
        f.C > 20)
        c.accept = true;
}

// A candidate that overlaps the previous complex.  The scan then
// resumes after the last flat stretch of the descent instead of after the
// trough.
void RejectOverlap(ScanContext& cx, const Facts& f, const PreviousCandidate& prev) {
    Candidate& c = cx.c;
    if (!(prev.end + 2 >= f.a)) return;
    if (!(c.cls > 0 || (f.t - f.p > 30 && prev.trough - prev.peak < f.t - f.p) || f.t - f.a > 50 ||
          (f.t - f.p >= 20 && f.p - f.a > 25)))
        return;
    const int32_t last = f.t - 5;
    for (int32_t n = f.p; n <= last; ++n)
        if (cx.x(n) - cx.x(n + 5) < 2 && n + 5 > c.q) c.t = n + 5;
    c.reject = true;
}

// Close to the previous complex, or a large candidate near
// its trough: the larger one (by 13 %) wins.
void ReplaceOrRejectClose(ScanContext& cx, const Facts& f, const PreviousCandidate& prev) {
    Candidate& c = cx.c;
    if (Open(c) && f.a - prev.end < 35 && f.p - prev.peak < 50 && c.cls == 0) {
        if (f.A > Extended(1.13) * prev.amplitude) Replace(cx); else c.reject = true;
    }
    if (Open(c) && f.A > 120 && f.t - prev.trough < 40) {
        if (f.A > Extended(1.13) * prev.amplitude) Replace(cx); else c.reject = true;
    }
}

// A wide premature ventricular complex of a single lead: a fall about as deep
// as the previous complex and steep, its trough at least 360 ms after the
// previous trough.  Coming early, it starts on the end of the previous T wave,
// whose slope the onset walk follows back, so it is wide and near the
// previous complex; a T wave is shallower or falls more slowly.  Without the
// other leads nothing else would find it, and its own T wave would be taken
// for the beat.
constexpr long double kEctopicDepthShare = 1.3;    // previous amplitude over the least ectopic amplitude
constexpr int16_t kMinEctopicDrop = 40;            // steepest 5-to-10-sample drop, signal units
constexpr int32_t kMinEctopicTroughDistance = 90;  // samples (360 ms)

bool WidePrematureVentricularComplex(const ScanContext& cx, const Facts& f, const PreviousCandidate& prev) {
    return f.single && cx.c.cls == 0 && f.D >= kMinEctopicDrop && f.A >= prev.amplitude / kEctopicDepthShare &&
           f.t - prev.trough >= kMinEctopicTroughDistance;
}

// A candidate near the previous complex.
void DecideNearPrevious(ScanContext& cx, const Facts& f, const PreviousCandidate& prev) {
    Candidate& c = cx.c;
    const long double A = f.A;
    const int32_t width = f.t - f.a;
    if (WidePrematureVentricularComplex(cx, f, prev)) {
        c.accept = true;
        return;
    }
    // Too small or too wide, unless steep or sharp.
    if (!((f.D >= 65 && A >= prev.amplitude / Extended(1.4)) || f.C >= 65 ||
          (f.C >= 45 && Extended(1.5) * prev.width >= width))) {
        if (A < prev.amplitude / Extended(1.4)) c.reject = true;
        if (width > 38 && A < 200) c.reject = true;
        if (width > 30 && A < 200 && f.a - prev.end < 50) c.reject = true;
        if (!f.refill && f.single) {
            if (width > 25 && width > Extended(1.4) * prev.width && prev.amplitude > A) c.reject = true;
            if (width > 20 && width > Extended(1.4) * prev.width && prev.amplitude > A && prev.activity > 2 * A)
                c.reject = true;
        }
    }
    // A small single-lead candidate on a step.
    if (f.single && width > 15 && A < 40 && std::abs(f.S) > Extended(0.5) * std::abs(A)) {
        if (width > 20) c.reject = true;
        else if (std::abs(f.S) > Extended(0.8) * std::abs(A)) c.reject = true;
        else if (f.p - prev.peak < 60) c.reject = true;
    }
    // One regular interval after the candidate before the previous:
    // the previous one is suspect.
    if (Open(c) && f.single && f.RR > 0 && cx.k() >= 2) {
        const int32_t d = f.p - cx.PeakBeforePrevious();
        if (Extended(0.9) * f.RR < d && d < Extended(1.2) * f.RR) {
            if (2 * prev.amplitude < prev.activity || (prev.amplitude < A && prev.amplitude < 26)) Replace(cx);
        }
    }
    // Clearly a complex.
    if (Open(c) && ((Extended(1.5) * prev.width > width && c.cls == 0) || A > 160 || f.D > 120)) c.accept = true;
    // Blunt and wide, or mostly step.
    if (Open(c)) {
        if (f.D < 65 && f.C < 65 && f.single) {
            if (width > 30 && A < 100) c.reject = true;
            if (width > 27 && A < 40) c.reject = true;
            if (width > 24 && A < 35) c.reject = true;
        }
        if (std::abs(f.S) > Extended(0.7) * std::abs(A)) c.reject = true;
    }
    // What is left replaces a very close previous complex.
    if (Open(c)) {
        if (f.p - prev.peak < 50) Replace(cx); else c.accept = true;
    }
}

// Slope test of a single lead, far from the previous complex.
void SlopeTest(ScanContext& cx, const Facts& f, const PreviousCandidate& prev) {
    Candidate& c = cx.c;
    if (!f.single) return;
    if (f.A < 15 && f.rise < 15) c.reject = true;
    const int32_t E = cx.E;
    int32_t pos;
    float s1, s2;
    int32_t c1, c2;
    auto slope = [](long double num, int32_t den) {
        return static_cast<float>(num / static_cast<long double>(den));
    };
    if (f.rise > cx.x(f.a) - cx.x(f.t)) {
        // The rising side is the larger.
        pos = f.p;
        s1 = f.p > f.a ? slope(f.rise, f.p - f.a) : 0.0f;
        s2 = f.t > f.p ? slope(f.A, f.t - f.p) : 0.0f;
        c1 = f.a > 5 ? cx.x(f.a - 5) + cx.x(f.a + 5) - 2 * cx.x(f.a) : 0;
        c2 = f.t < E - 5 ? cx.x(f.t - 5) + cx.x(f.t + 5) - 2 * cx.x(f.t) : 0;
    } else {
        pos = f.t;
        s1 = f.t > f.p ? slope(f.A, f.t - f.p) : 0.0f;
        s2 = f.e > f.t ? slope(cx.x(f.a) - cx.x(f.t), f.e - f.t) : 0.0f;
        c1 = f.p > 5 ? cx.x(f.p - 5) + cx.x(f.p + 5) - 2 * cx.x(f.p) : 0;
        c2 = f.e < E - 5 ? cx.x(f.e - 5) + cx.x(f.e + 5) - 2 * cx.x(f.e) : 0;
    }
    const int16_t k1 = ToInt16(c1), k2 = ToInt16(c2);
    const int32_t sincePrevious = pos - prev.peak;
    if (!(sincePrevious <= 100 && (f.RR <= 0 || sincePrevious <= f.RR - 20))) {
        if ((s1 > Extended(2.3) || s2 > Extended(2.3)) && (std::abs(k1) > 13 || std::abs(k2) > 13)) c.accept = true;
    }
}

// The onset leaves a flat lead-in.
void RefineOnset(ScanContext& cx, const Facts& f, const PreviousCandidate& prev) {
    Candidate& c = cx.c;
    const int32_t p = f.p;
    if (!(f.t - c.a > 30 || Extended(1.5) * prev.width < f.t - c.a)) return;
    while (c.a < p - 4 && std::abs(cx.x(c.a + 1) - cx.x(c.a)) < 2) c.a += 1;
    while (c.a < p - 5 && std::abs(cx.x(c.a + 2) - cx.x(c.a)) < 4) c.a += 2;
}

// Final checks against the previous complex.
void FinalChecks(ScanContext& cx, const Facts& f, const PreviousCandidate& prev) {
    Candidate& c = cx.c;
    const long double A = f.A;
    const int32_t since = f.p - prev.peak;
    const int32_t width = f.t - c.a;
    if (since < 100 && c.cls == 2) c.reject = true;
    if (since < 100 && Extended(1.5) * prev.width < width &&
        ((width > 38 && A < 200) || (width > 25 && A < prev.amplitude / Extended(1.3))))
        c.reject = true;
    if (since < 125 && 2 * prev.width < width && width > 50 && A < 100 && A < prev.amplitude / Extended(1.3))
        c.reject = true;
    if (f.single && since < 100 &&
        (prev.amplitude / Extended(3.0) > A || (prev.amplitude / Extended(3.0) > f.D && c.cls > 0)))
        c.reject = true;
}

}  // namespace

void DecideCandidate(ScanContext& cx) {
    Candidate& c = cx.c;
    if (!Open(c)) return;
    const Facts f = Gather(cx);

    MergeWithPrevious(cx, f);
    if (Open(c)) CheckShapeAndReference(cx, f);
    // The remaining blocks compare with the previous candidate.
    if (!cx.PreviousAvailable()) return;
    const PreviousCandidate prev = cx.Previous();
    if (Open(c)) CheckAgainstPreviousSingle(cx, f, prev);
    if (Open(c)) AcceptRepeatedWideComplex(cx, f, prev);
    if (Open(c)) RejectOverlap(cx, f, prev);
    if (Open(c)) ReplaceOrRejectClose(cx, f, prev);
    // Wide and blunt, close to the previous complex.
    if (Open(c) && c.C < 50 && f.t - f.a > 65 && f.p - prev.peak < 70) c.reject = true;
    if (Open(c) && !FarFromPrevious(f, prev)) DecideNearPrevious(cx, f, prev);
    if (Open(c)) SlopeTest(cx, f, prev);
    if (Open(c)) RefineOnset(cx, f, prev);
    if (Open(c)) FinalChecks(cx, f, prev);
}

}  // namespace ecg::slope
