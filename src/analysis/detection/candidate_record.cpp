// Recording of an accepted slope candidate: positions, amplitudes, the
// widths of the peak and the trough at 40 %, and the baseline-step marks.
#include <cstdlib>

#include "analysis/detection/slope_candidate.h"
#include "base/rounding.h"

namespace ecg::slope {
namespace {

// Baseline-step marks of LeadCycleClass.
constexpr uint8_t kClassBaselineStep = 5;
constexpr uint8_t kClassLargeBaselineStep = 4;
// A step larger than this (in the complex itself, widened by 40 samples on
// each side, or between consecutive complexes of a single lead) is examined.
constexpr int32_t kExaminedStep = 70;
constexpr int32_t kLargeStep = 100;
constexpr int32_t kWiden = 40;

// Width of the upward deflection at 40 % of the R height above the onset
// level.  Each crossing is the sample nearest to the level on its flank; on
// a tie the walk goes on toward the peak.
int16_t PeakWidth40(const ScanContext& cx, int32_t top, int32_t low, int32_t hr) {
    const Candidate& c = cx.c;
    const int32_t level = cx.x(c.a) + RoundHalfEven(0.4 * hr);
    int32_t s = (c.a < low && low < top) ? low + 1 : c.a + 1;
    while (s < top - 1 && cx.x(s) < level && cx.x(s + 1) - level <= level - cx.x(s)) ++s;
    int32_t r = low > top ? low - 1 : c.t - 1;
    while (r > top + 1 && cx.x(r) < level && cx.x(r - 1) - level <= level - cx.x(r)) --r;
    return ToInt16(r - s);
}

// Width of the downward deflection at 40 % of the S depth below the onset
// level.  Here a tie stops the walk.
int16_t TroughWidth40(const ScanContext& cx, int32_t top, int32_t low, int32_t hs) {
    const Candidate& c = cx.c;
    const int32_t level = cx.x(c.a) - RoundHalfEven(0.4 * hs);
    int32_t s = (c.a < top && top < low) ? top + 1 : c.a + 1;
    while (s < low - 1 && cx.x(s) > level && level - cx.x(s + 1) < cx.x(s) - level) ++s;
    int32_t r = low < top ? top - 1 : c.e - 1;
    while (r > low + 1 && cx.x(r) > level && level - cx.x(r - 1) < cx.x(r) - level) --r;
    return ToInt16(r - s);
}

// A single lead whose peak, trough and onset all moved by more than 100
// units since the previous complex sits on a moving baseline.
bool JumpsFromPreviousComplex(const ScanContext& cx, int lead, int32_t k) {
    const CandidateTables& t = WA().lead_complexes;
    auto moved = [&](const LeadCycleTable<int32_t>& tbl) {
        return std::abs(cx.x(tbl[lead][k]) - cx.x(tbl[lead][k - 1])) > kLargeStep;
    };
    return moved(t.LeadMainPeak) && moved(t.LeadPeakRightFoot) && moved(t.LeadQrsOnset);
}

void MarkBaselineStep(const ScanContext& cx, int lead, int32_t k) {
    const Candidate& c = cx.c;
    if (!(c.cls > 0 || std::abs(c.S) > kExaminedStep || (cx.SingleChannel() && JumpsFromPreviousComplex(cx, lead, k))))
        return;
    CandidateTables& t = WA().lead_complexes;
    if (c.cls > 0) t.LeadCycleClass[lead][k] = kClassBaselineStep;
    const int32_t n = WA().time.SampleCount;
    const int32_t a2 = c.a > kWiden + 2 ? c.a - kWiden : 2;
    const int32_t e2 = c.e < n - (kWiden + 2) ? c.e + kWiden : n - 2;
    const int32_t step = std::abs(cx.x(a2) - cx.x(e2));
    if (step > kLargeStep && step > Extended(0.5) * c.A) t.LeadCycleClass[lead][k] = kClassBaselineStep;
    if (step > kLargeStep && step > Extended(2.0) * c.A) t.LeadCycleClass[lead][k] = kClassLargeBaselineStep;
}

}  // namespace

void RecordCandidate(ScanContext& cx) {
    RScanState& st = cx.st;
    const Candidate& c = cx.c;
    const int32_t p = st.ScanPosition;
    // Every complex of one refill scan goes into the slot opened for it.
    st.CandidateCount = cx.mode == kScanRefill ? st.InsertIndex : st.CandidateCount + 1;
    const int32_t k = st.CandidateCount;
    const int lead = st.Lead;

    int32_t top = p;
    if (c.p1 > 0 && cx.x(c.p1) > cx.x(p)) top = c.p1;
    if (c.p2 > p && cx.x(c.p2) > cx.x(top)) top = c.p2;
    int32_t low = c.t;
    if (c.t1 > 0 && cx.x(c.t1) < cx.x(c.t)) low = c.t1;

    CandidateTables& t = WA().lead_complexes;
    const int16_t amplitude = ToInt16(cx.x(top) - cx.x(low));
    t.BeatAmplitude[lead][k] = amplitude;
    t.LeadMainPeak[lead][k] = top;
    t.LeadPeakRightFoot[lead][k] = (c.t1 > top && cx.x(c.t1) < cx.x(c.t)) ? c.t1 : c.t;
    t.LeadQrsOnset[lead][k] = c.a;
    t.LeadQrsEnd[lead][k] = c.e;
    t.BeatWidth[lead][k] = ToInt16(c.e - c.a);

    int32_t hr = cx.x(top) - cx.x(c.a);
    if (hr < 0) hr = 0;
    int32_t hs = amplitude - hr;
    if (hs < 0) hs = 0;
    t.BeatHR[lead][k] = ToInt16(hr);
    t.BeatHS[lead][k] = ToInt16(hs);
    t.LeadCycleClass[lead][k] = 0;
    t.BeatPeakWidth40[lead][k] = hr > 0 ? PeakWidth40(cx, top, low, hr) : int16_t{0};
    t.BeatTroughWidth40[lead][k] = hs > 0 ? TroughWidth40(cx, top, low, hs) : int16_t{0};
    WA().cycles.GroupBeatAmplitude[k] = c.N;

    if (k >= 2) MarkBaselineStep(cx, lead, k);
}

}  // namespace ecg::slope
