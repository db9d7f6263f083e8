// One mains period is 10 samples at 500 per second.  The residual of a lead,
// r(x) = InputSignal500[x] - B[x] with B its moving average over one period,
// is the interference plus whatever of the ECG the average removed; the
// phase of a sample is its place in the period, 1..10.
#include "analysis/prepare/group_500hz.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "analysis/prepare/moving_average.h"
#include "analysis/prepare/typical_mean.h"
#include "analysis/work_area.h"
#include "base/checked_copy.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int kPeriod = 10;             // samples per 20 ms at 500 per second
constexpr int32_t kMarkMargin = 5;      // samples left free around spikes and complexes (pacemaker)
constexpr int32_t kRowLead = 25;        // with a pacemaker, rows kept this far ahead of the output
constexpr int kRows = 5;
constexpr long double kOscillationPerTenSeconds = 1000.0;

using PhaseValues = std::array<int32_t, kPeriod + 1>;  // index 1..10
using ResidualRow = std::array<int32_t, kPeriod>;

int32_t Residual(int lead, int32_t x) {
    const WorkArea& wa = WA();
    return wa.sig.InputSignal500[lead][x] - wa.sig.OneLeadBuffer[x];
}

// B[q] := the rounded mean of src[q - left .. q + right] for q = 5..n - 5;
// the positions before and after take the nearest mean.
void PeriodAverage(const OneLeadSignal& src, int32_t n, int left, int right) {
    OneLeadSignal& b = WA().sig.OneLeadBuffer;
    const int32_t first = 5, last = n - 5;
    if (last < first) {  // too short for one average: left as it is
        CopyCheckedRange(b, src, 1, n);
        return;
    }
    RoundedMovingAverage(src, b, n, first, last, left, right);
}

// The input of the average: with a pacemaker each group spike bridged
// by a straight line.
const OneLeadSignal& AverageInput(int16_t group, int lead, int32_t n) {
    WorkArea& wa = WA();
    const OneLeadSignal& in = wa.sig.InputSignal500[lead];
    const int spikes = wa.spikes.GroupSpikeCount[group];
    if (!wa.run.PacemakerMode || spikes == 0) return in;
    OneLeadSignal& x = wa.prep_work.BridgedInput500;
    CopyCheckedRange(x, in, 1, n);
    for (int j = 1; j <= spikes; ++j) {
        const int32_t a = 2 * wa.spikes.GroupSpikeStart[group][j];
        const int32_t b = 2 * wa.spikes.GroupSpikeEnd[group][j];
        if (b - a < 2) continue;
        const float slope = static_cast<float>(x[b] - x[a]) / static_cast<float>(b - a);
        for (int32_t i = a + 1; i <= b - 1; ++i)
            x[i] = ToInt16(x[a] + RoundHalfEven(static_cast<float>(i - a) * slope));
    }
    return x;
}

// The moving average B of the lead, averaged once more over 9 samples when
// the lead oscillates strongly.
void BuildMovingAverage(int16_t group, int lead, int32_t n) {
    WorkArea& wa = WA();
    PeriodAverage(AverageInput(group, lead, n), n, 4, 5);
    if (wa.spikes.LeadOscillation[lead] > kOscillationPerTenSeconds * wa.time.RecordLengthFactor) {
        OneLeadSignal& copy = wa.sig.GroupSignalCopy[lead];
        CopyCheckedRange(copy, wa.sig.OneLeadBuffer, 1, n);
        PeriodAverage(copy, n, 4, 4);
    }
}

// ---------------------------------------------------------------------------
// With a pacemaker: the whole lead less a running interference estimate.

struct PacedCursor {
    int32_t pos = 3;
    int cycle = 1;
    int spike = 1;
};

// Before each column: whole periods over the next pacing spike and the next
// QRS complex once the cursor has come near them; a cycle without a complex
// in this lead is passed over.
void SkipMarked(PacedCursor& cur, int16_t group, int lead, int32_t n) {
    const WorkArea& wa = WA();
    if (cur.spike <= wa.spikes.GroupSpikeCount[group] &&
        2 * wa.spikes.GroupSpikeStart[group][cur.spike] - kMarkMargin <= cur.pos) {
        while (2 * wa.spikes.GroupSpikeEnd[group][cur.spike] + kMarkMargin >= cur.pos && cur.pos < n - kPeriod)
            cur.pos += kPeriod;
        ++cur.spike;
    }
    const int cycles = wa.cycles.CycleCount[group];
    while (cur.cycle <= cycles && wa.lead_complexes.LeadQrsEnd[lead][cur.cycle] <= 0) ++cur.cycle;
    if (cur.cycle <= cycles && 2 * wa.lead_complexes.LeadQrsOnset[lead][cur.cycle] - kMarkMargin <= cur.pos) {
        while (2 * wa.lead_complexes.LeadQrsEnd[lead][cur.cycle] + kMarkMargin >= cur.pos && cur.pos < n - kPeriod)
            cur.pos += kPeriod;
        ++cur.cycle;
    }
}

void FillRow(ResidualRow& row, PacedCursor& cur, int16_t group, int lead, int32_t n, int32_t store_below) {
    for (int col = 0; col < kPeriod; ++col) {
        SkipMarked(cur, group, lead, n);
        if (cur.pos < store_below) row[static_cast<std::size_t>(col)] = Residual(lead, cur.pos);
        ++cur.pos;
    }
}

void RemovePacedInterference(int16_t group, int lead, int32_t n) {
    WorkArea& wa = WA();
    OneLeadSignal& out = wa.sig.GroupSignalCopy[lead];
    std::array<ResidualRow, kRows> rows{};  // rows the first filling cannot reach stay 0
    PacedCursor cur;
    for (ResidualRow& row : rows) FillRow(row, cur, group, lead, n, n);

    std::array<int32_t, kPeriod> templ{};
    std::size_t next_row = 0;
    for (int32_t o = 3; o <= n - 3; ++o) {
        bool refilled = false;
        if (cur.pos - kRowLead < o) {
            FillRow(rows[next_row], cur, group, lead, n, n - 2);
            next_row = (next_row + 1) % kRows;
            refilled = true;
        }
        if (o == 3 || refilled) {
            for (std::size_t col = 0; col < kPeriod; ++col) {
                std::array<int32_t, kRows> column{};
                for (std::size_t r = 0; r < kRows; ++r) column[r] = rows[r][col];
                templ[col] = MeanOfThreeMostTypical(column);
            }
        }
        out[o] = ToInt16(wa.sig.InputSignal500[lead][o] - templ[static_cast<std::size_t>((o - 3) % kPeriod)]);
    }
    const OneLeadSignal& b = wa.sig.OneLeadBuffer;
    for (int32_t q = 1; q <= std::min<int32_t>(2, n); ++q) out[q] = b[q];
    for (int32_t q = std::max<int32_t>(n - 2, 1); q <= n; ++q) out[q] = b[q];
}

// ---------------------------------------------------------------------------
// Without a pacemaker: the moving average, and inside each QRS complex the
// raw signal less the interference estimated beside it.

// The complex of one cycle as the correction adjusts it (250-per-second
// positions), with the neighbours' bounds at that moment.
struct Complex {
    int c = 0;
    bool last = false;
    int32_t on = 0, en = 0;
    int32_t prev_en = 0;  // end of the previous cycle (0 for the first)
    int32_t next_on = 0;  // onset of the next cycle (0 for the last)
};

struct Templates {
    PhaseValues left{}, right{};
    bool has_left = false, has_right = false;
    int32_t pre = 0, post = 0;  // references, 250 per second
    int32_t dl = 0;             // scatter before the complex
    int32_t d = 0;              // scatter on both sides
    int32_t span = 0;
};

// Onset and end moved to the group's consensus where
// they stray from it.
void AlignToAnchors(Complex& x, int cycles) {
    const CycleList& cl = WA().cycles;
    if (x.c > 1 && cl.CycleOnsetAnchor[x.c] > 0) {
        const int32_t r = cl.CycleOnsetAnchor[x.c];
        const int32_t gap = x.on - x.prev_en;
        if ((gap < 17 && x.on < r) || x.on < r - 10 || (gap > 30 && x.on > r + 3) || (gap <= 30 && x.on > r))
            x.on = r;
    }
    if (x.c < cycles && cl.CycleEndAnchor[x.c] > 0) {
        const int32_t r = cl.CycleEndAnchor[x.c];
        if ((x.next_on - x.en < 17 && x.en > r) || x.en > r + 10 || x.en < r - 5) x.en = r;
    }
}

// The left template: the interference of the up to 4 periods before the
// complex.
void LeftTemplate(int lead, const Complex& x, Templates& t) {
    const bool first = x.c == 1;
    t.pre = ((first && x.on - 5 > 20) || (!first && x.on - x.prev_en > 30)) ? x.on - 5 : x.on - 2;
    int periods = 0;
    for (int k = 4; k >= 1 && periods == 0; --k) {
        const int32_t room = 5 * k;
        if ((first && t.pre > room) || (!first && x.prev_en < t.pre - room)) periods = k;
    }
    if (periods == 0) return;
    t.has_left = true;
    for (int k = 1; k <= kPeriod; ++k) {
        long long s = 0;
        for (int n = 1; n <= periods; ++n) s += Residual(lead, 2 * t.pre - n * kPeriod + k);
        t.left[k] = RoundHalfEven(static_cast<double>(s) / periods);
    }
    for (int k = 1; k <= kPeriod; ++k)
        for (int n = 1; n <= periods; ++n) {
            const int32_t p = 2 * t.pre - n * kPeriod + k;
            if (first || p > 2 * x.prev_en) t.dl = AddInt32(t.dl, std::abs(Residual(lead, p) - t.left[k]));
        }
    t.d = t.dl;
}

// The right template: the interference of the up to 4 periods after the
// complex, its reference a whole number of periods after the left one.
void RightTemplate(int lead, const Complex& x, int32_t n, Templates& t) {
    const long double half = n / Extended(2.0);
    t.post = ((x.last && x.en < half - 25) || (!x.last && x.next_on - 5 > x.en + 25)) ? x.en + 5 : x.en + 2;
    while ((t.post - t.pre) % 5 != 0) ++t.post;
    int periods = 0;
    if (!x.last && x.next_on > t.post + 25)
        periods = 4;
    else if ((x.last && t.post < half - 20) || (!x.last && x.next_on > t.post + 20))
        periods = 3;
    else if ((x.last && t.post < half - 15) || (!x.last && x.next_on > t.post + 15))
        periods = 2;
    else if (!x.last && x.next_on > t.post + 10)
        periods = 1;
    if (periods == 0) return;
    t.has_right = true;
    for (int k = 1; k <= kPeriod; ++k) {
        long long s = 0;
        for (int m = 1; m <= periods; ++m) s += Residual(lead, 2 * t.post + (m - 1) * kPeriod + k);
        t.right[k] = RoundHalfEven(static_cast<double>(s) / periods);
    }
    for (int k = 1; k <= kPeriod; ++k)
        for (int m = 1; m <= periods; ++m)
            t.d = AddInt32(t.d, std::abs(Residual(lead, 2 * t.post + (m - 1) * kPeriod + k) - t.right[k]));
}

// A missing template takes the other's values (doubling the scatter); the
// lead's width limit and the span of the templates.
void CompleteTemplates(int lead, Templates& t) {
    if (t.has_left != t.has_right) {
        if (t.has_left)
            t.right = t.left;
        else
            t.left = t.right;
        t.d = MulInt32(2, t.d);
    }
    if (!t.has_left && !t.has_right) return;
    t.span = EstimateSpan(t.left, t.right, WA().noise.LeadWidthLimit[lead]);
}

// The window narrowing, left end: the window start moves inward while the moving average
// stays near its anchor, re-anchoring where it turns back.
int32_t NarrowStart(const Templates& t, int32_t s0, int32_t mid) {
    const OneLeadSignal& b = WA().sig.OneLeadBuffer;
    int32_t j = s0, x = s0 + 1;
    int32_t a = b[x] - b[j];
    int dir = a > 0 ? 1 : -1;
    auto quiet = [&] {
        const long double m = std::abs(a);
        return m < Extended(0.3) * t.dl || (m < Extended(10.0) && m < Extended(0.4) * t.span);
    };
    while (x < mid && quiet()) {
        ++x;
        const int32_t step = b[x] - b[x - 1];
        if (step * dir < 0 && (std::abs(a) < 5 || std::abs(a) < Extended(0.2) * t.dl)) {
            j = x - 1;
            dir = step > 0 ? 1 : -1;
        }
        a = b[x] - b[j];
    }
    return j;
}

// The window narrowing, right end: the mirror image.
int32_t NarrowEnd(const Templates& t, int32_t e0, int32_t mid) {
    const OneLeadSignal& b = WA().sig.OneLeadBuffer;
    int32_t j = e0, x = e0 - 1;
    int32_t a = b[x] - b[j];
    int dir = a > 0 ? 1 : -1;
    auto quiet = [&] {
        const long double m = std::abs(a);
        return m < Extended(0.3) * t.dl || (m < Extended(10.0) && m < Extended(0.4) * t.span);
    };
    while (x > mid && quiet()) {
        --x;
        const int32_t step = b[x] - b[x + 1];
        if (step * dir < 0 && (std::abs(a) < 5 || std::abs(a) < Extended(0.2) * t.dl)) {
            j = x + 1;
            dir = step > 0 ? 1 : -1;
        }
        a = b[x] - b[j];
    }
    return j;
}

int32_t Round45(int32_t width) { return RoundHalfEven(static_cast<double>(Extended(0.45) * width)); }

// The raw signal minus the interpolated interference
// over the complex's window, when its surroundings are quiet enough.
void CorrectComplex(int lead, const Complex& x, const Templates& t) {
    if (t.d > 140 || t.dl > 120 || t.span > 70 || (t.span > 24 && t.d > 50 && t.dl > 24)) return;
    if ((!t.has_left && !t.has_right) || x.on <= 1) return;
    int32_t s0 = 2 * (x.on - 1) - 1;
    int32_t e0 = 2 * x.en;
    if (t.span > 15 || t.d > 70 || t.dl > 40) {
        s0 = NarrowStart(t, s0, s0 + Round45(e0 - s0));
        e0 = NarrowEnd(t, e0, e0 - Round45(e0 - s0));
    }
    s0 = std::max<int32_t>(s0, 1);
    WorkArea& wa = WA();
    const int32_t from = 2 * t.pre, to = 2 * t.post;
    const double length = to - from;
    for (int32_t p = s0; p <= e0; ++p) {
        int k = static_cast<int>(((p - from) % kPeriod + kPeriod) % kPeriod);
        if (k == 0) k = kPeriod;
        const int32_t corr = RoundHalfEven(static_cast<double>(t.left[k]) * (to - p) / length +
                                           static_cast<double>(t.right[k]) * (p - from) / length);
        wa.sig.GroupSignalCopy[lead][p] = ToInt16(wa.sig.InputSignal500[lead][p] - corr);
    }
}

void CorrectQrsComplexes(int16_t group, int lead, int32_t n) {
    WorkArea& wa = WA();
    CandidateTables& t = wa.lead_complexes;
    OneLeadSignal& out = wa.sig.GroupSignalCopy[lead];
    CopyCheckedRange(out, wa.sig.OneLeadBuffer, 1, n);

    const int cycles = wa.cycles.CycleCount[group];
    CheckedArray<int32_t, 1, kMaxCycles> saved_on, saved_en;
    for (int c = 1; c <= cycles; ++c) {
        saved_on[c] = t.LeadQrsOnset[lead][c];
        saved_en[c] = t.LeadQrsEnd[lead][c];
    }
    for (int c = 1; c <= cycles; ++c) {
        Complex x;
        x.c = c;
        x.last = c == cycles;
        x.on = t.LeadQrsOnset[lead][c];
        x.en = t.LeadQrsEnd[lead][c];
        if (x.on <= 0 || x.en <= 0) continue;
        x.prev_en = c > 1 ? t.LeadQrsEnd[lead][c - 1] : 0;
        x.next_on = c < cycles ? t.LeadQrsOnset[lead][c + 1] : 0;
        AlignToAnchors(x, cycles);
        t.LeadQrsOnset[lead][c] = x.on;
        t.LeadQrsEnd[lead][c] = x.en;
        if (x.on > t.LeadMainPeak[lead][c] || x.en < t.LeadMainPeak[lead][c]) t.LeadMainPeak[lead][c] = 0;

        Templates tp;
        LeftTemplate(lead, x, tp);
        RightTemplate(lead, x, n, tp);
        CompleteTemplates(lead, tp);
        CorrectComplex(lead, x, tp);
    }
    for (int c = 1; c <= cycles; ++c) {
        t.LeadQrsOnset[lead][c] = saved_on[c];
        t.LeadQrsEnd[lead][c] = saved_en[c];
    }
}

}  // namespace

void ProcessGroup500Hz(int16_t group) {
    WorkArea& wa = WA();
    const int32_t n = wa.time.LoadedSampleCount;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int lead = LeadOfSlot(group, k);
        BuildMovingAverage(group, lead, n);
        if (wa.run.PacemakerMode)
            RemovePacedInterference(group, lead, n);
        else
            CorrectQrsComplexes(group, lead, n);
    }
}

}  // namespace ecg
