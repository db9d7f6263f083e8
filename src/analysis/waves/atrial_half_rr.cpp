// Atrial waves at half the RR interval.  In a fast rhythm (mean RR below
// 0.52 s) only two atrial waves fit into each RR interval, too few for the
// wave search.  This search looks, in every normal cycle but the last, for
// a wave right after the QRS end: a first extremum 7..20 samples after it
// and a second one of the opposite kind up to 30 samples after it.  When
// most cycles show such a wave of one polarity, each is confirmed by an
// extremum of the same kind half an RR interval later, followed by its
// opposite within 8 samples of the second extremum moved by half an RR.
//
// The lists hold one entry per cycle: WaveSpan the first extremum,
// WaveRightWidth the second, WaveGapAfter the polarity, WavePeakValue the
// level between them, WaveLeftHeight and WaveRightHeight the levels on the
// outer sides.
#include <cstdlib>

#include "analysis/waves/atrial_waves.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

// A peak (trough) at p: above (below) the samples 5 away on both sides by
// more than 1 unit.
bool PeakAt(const OneLeadSignal& x, int32_t p) { return x[p] > x[p - 5] + 1 && x[p] > x[p + 5] + 1; }
bool TroughAt(const OneLeadSignal& x, int32_t p) { return x[p] < x[p - 5] - 1 && x[p] < x[p + 5] - 1; }

// To the top of a rise, or the bottom of a fall, from p.
int32_t Climb(const OneLeadSignal& x, int32_t p) {
    while (x[p + 1] >= x[p]) ++p;
    return p;
}
int32_t Descend(const OneLeadSignal& x, int32_t p) {
    while (x[p + 1] <= x[p]) ++p;
    return p;
}

// The blanked stretches take the value before them (a blanked start the
// first valued sample).
void FillBlankedStretches(OneLeadSignal& x, int32_t samples) {
    if (x[1] == kNoSample) {
        int32_t s = 2;
        while (s < samples && x[s] == kNoSample) ++s;
        x[1] = x[s];
    }
    for (int32_t s = 2; s <= samples; ++s)
        if (x[s] == kNoSample) x[s] = x[s - 1];
}

void ClearCycleLists(AtrialWaveLists& w) {
    for (int32_t j = 1; j <= kMaxAtrialWaves; ++j) {
        for (AtrialWaveList* list :
             {&w.WavePeak, &w.WaveNextTrough, &w.WaveSpan, &w.WaveRightWidth, &w.WaveLeftWidth, &w.WavePeakInterval,
              &w.WaveGapAfter, &w.WaveGapBefore, &w.WavePeakValue, &w.WaveTroughValue, &w.WaveLeftHeight,
              &w.WaveRightHeight})
            (*list)[j] = 0;
        w.WaveLeftSlope[j] = kUnsetWaveMeasure;
        w.WaveRightSlope[j] = kUnsetWaveMeasure;
        w.WaveCoreHeight[j] = kUnsetWaveMeasure;
    }
}

// The wave after the QRS end qe of cycle c; returns its polarity (0: none).
int FindWaveAfterQrs(const OneLeadSignal& x, AtrialWaveLists& w, int32_t c, int32_t qe) {
    int32_t p = qe + 7;
    int32_t p1 = 0, p2 = 0;
    int polarity = 0;
    while (p <= qe + 20 && p1 == 0) {
        if (PeakAt(x, p)) {
            p = Climb(x, p);
            p1 = p;
            polarity = 1;
        }
        if (TroughAt(x, p)) {
            p = Descend(x, p);
            p1 = p;
            polarity = -1;
        }
        ++p;
    }
    if (p1 <= 9) return 0;
    p = p1 + 7;
    while (p <= qe + 30 && p2 == 0) {
        if (polarity == -1 && PeakAt(x, p)) {
            p = Climb(x, p);
            p2 = p;
        }
        if (polarity == 1 && TroughAt(x, p)) {
            p = Descend(x, p);
            p2 = p;
        }
        ++p;
    }
    if (p2 == 0) return 0;

    w.WaveGapAfter[c] = polarity;
    w.WaveSpan[c] = p1;
    w.WaveRightWidth[c] = p2;
    w.WavePeakValue[c] = x[p1] - x[p2];
    // The outer levels: 5 samples away, or 10 where the signal goes on away
    // from the extremum (and, on the left, stays after the QRS end).
    w.WaveLeftHeight[c] = x[p1] - x[p1 - 5];
    if (qe <= p1 - 10 && (polarity == 1 ? x[p1 - 10] < x[p1 - 5] : x[p1 - 10] > x[p1 - 5]))
        w.WaveLeftHeight[c] = x[p1] - x[p1 - 10];
    w.WaveRightHeight[c] = x[p2] - x[p2 + 5];
    if (p2 + 10 <= qe + 35 && (polarity == 1 ? x[p2 + 10] > x[p2 + 5] : x[p2 + 10] < x[p2 + 5]))
        w.WaveRightHeight[c] = x[p2] - x[p2 + 10];
    return polarity;
}

// The wave of cycle c found again half an RR later, before the next onset.
bool ConfirmedHalfRrLater(const OneLeadSignal& x, const AtrialWaveLists& w, int32_t c, int polarity, int32_t half,
                          int32_t limit) {
    const int32_t q = w.WaveSpan[c] + half;
    int32_t p = q - 7;
    int32_t r1 = 0;
    while (p <= q + 7 && p <= limit && r1 == 0) {
        if (polarity == 1 && PeakAt(x, p)) {
            p = Climb(x, p);
            r1 = p;
        }
        if (polarity == -1 && TroughAt(x, p)) {
            p = Descend(x, p);
            r1 = p;
        }
        ++p;
    }
    if (r1 == 0) return false;
    int32_t r2 = 0;
    while (p <= limit && r2 == 0) {
        // The opposite extremum, without the margin of 1 unit.
        if (polarity == -1 && x[p] > x[p - 5] && x[p] > x[p + 5]) {
            p = Climb(x, p);
            r2 = p;
        }
        if (polarity == 1 && x[p] < x[p - 5] && x[p] < x[p + 5]) {
            p = Descend(x, p);
            r2 = p;
        }
        ++p;
    }
    return r2 > 0 && std::abs(r2 - (w.WaveRightWidth[c] + half)) < 8;
}

}  // namespace

void FindHalfRrAtrialWaves(int16_t group, int16_t lead) {
    WorkArea& wa = WA();
    OneLeadSignal& x = wa.sig.OneLeadBuffer;
    AtrialWaveLists& w = wa.atrial_lists;
    const int16_t mean_rr = wa.cycles.MeanRrInterval;
    if (wa.layout.LeadLayoutMode == kOwnComplexLayoutMode || mean_rr >= kHalfRrMaxMeanRr) return;

    FillBlankedStretches(x, wa.time.SampleCount);
    const int32_t half = RoundHalfEven(static_cast<double>(mean_rr) / 2);
    ClearCycleLists(w);

    const int16_t cycles = wa.cycles.CycleCount[group];
    int32_t n_exam = 0, n_up = 0, n_down = 0;
    for (int32_t c = 1; c <= cycles - 1; ++c) {
        const int32_t qe = wa.lead_complexes.LeadQrsEnd[lead][c];
        if (wa.cycles.CycleStatus[group][c] != 0 || wa.lead_complexes.LeadMainPeak[lead][c] <= 0 || qe <= 0) continue;
        ++n_exam;
        const int polarity = FindWaveAfterQrs(x, w, c, qe);
        if (polarity == 1) ++n_up;
        if (polarity == -1) ++n_down;
    }

    // The main polarity; equal counts make it downward.
    const int main_polarity = n_up > n_down ? 1 : -1;
    // The level sum is kept in 32 bits: up to 299 cycles of waves above
    // 1.1 mV pass the 16-bit range, and the mean level is the same wherever
    // a 16-bit sum would have held it.
    int32_t n = 0, sum_left = 0, sum_level = 0;
    for (int32_t c = 1; c <= cycles - 1; ++c) {
        if (w.WaveGapAfter[c] != main_polarity) continue;
        ++n;
        sum_left += w.WaveLeftHeight[c];
        sum_level = AddInt32(sum_level, w.WavePeakValue[c]);
    }
    if (n < static_cast<long double>(cycles) * 0.5 || n < static_cast<long double>(n_exam) * 0.65) return;

    w.TypicalLeftHeight = std::abs(RoundHalfEven(static_cast<double>(sum_left) / n));
    const int32_t amp = std::abs(RoundHalfEven(static_cast<double>(sum_level) / n));
    if (amp < 4) return;

    int32_t n_conf = 0;
    for (int32_t c = 1; c <= cycles - 1; ++c) {
        if (w.WaveGapAfter[c] != main_polarity) continue;
        const int32_t limit = wa.lead_complexes.LeadQrsOnset[lead][c + 1] - 5;
        if (ConfirmedHalfRrLater(x, w, c, main_polarity, half, limit)) ++n_conf;
    }
    if (n_conf <= static_cast<long double>(n) * 0.6) return;

    if (w.TypicalLeftHeight < amp) w.TypicalLeftHeight = amp;
    w.TypicalPeakInterval = half;
    RecordAtrialResult(group, lead, n);
}

}  // namespace ecg
