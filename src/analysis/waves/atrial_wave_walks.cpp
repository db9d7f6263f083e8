// The two walks of the atrial-wave search over the blanked lead copy
// (OneLeadBuffer), and the extraction of the waves between troughs.
//
// A walk follows the signal from its start to the next turning point: the
// trough walk keeps the lowest point met, the peak walk the highest.  It
// takes a new point directly when the signal passes the one kept, or by a
// slope of more than 0.3 units per sample from it (so a point beyond a
// blanked stretch can still be taken when the signal fell across it), and it
// stops once the signal has turned back by 10 units, or 20 samples after the
// point kept when no new point came.  Blanked samples (NoSample) are never
// taken; the walk marks the last one it met.
#include "analysis/waves/atrial_waves.h"

#include <algorithm>

#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

bool Valid(int16_t v) { return v > kNoSample; }

// Slope of a walk from the point kept at `pos` to sample i, for a rise (or
// fall) of `rise` units, in double precision.
double WalkSlope(long long rise, int32_t i, int32_t pos) {
    return static_cast<double>(rise) / static_cast<double>(i - pos);
}

// 70 x the mean slope of a flank from the peak to its 80 % point:
// the quotient in double precision, rounded to single precision, clamped to
// -32000..32000, then rounded half to even.
int32_t FlankSlope(int32_t peak_value, int32_t point_value, int32_t distance) {
    const double q = static_cast<double>(peak_value - point_value) * 70.0 / static_cast<double>(distance);
    const float f = std::clamp(static_cast<float>(q), -32000.0f, 32000.0f);
    return RoundHalfEven(static_cast<double>(f));
}

}  // namespace

int32_t StepToNextTurn(int32_t start) {
    WorkArea& wa = WA();
    const OneLeadSignal& x = wa.sig.OneLeadBuffer;
    AtrialWaveLists& w = wa.atrial_lists;
    const int32_t n = wa.time.SampleCount;

    int32_t low = x[start];
    int32_t pos = start;
    int32_t i = start;
    int32_t aside = 0;
    int32_t aside_value = 0;
    w.TroughWalkGap = 0;
    while (i < n - 5) {
        if (Valid(x[i]) && x[i] >= low + 10) break;                                   // turned back up
        if (i - pos > 20 && i - aside > 15 && Valid(x[i]) && Valid(x[i + 1])) break;  // nothing new for long
        ++i;
        if (!Valid(x[i])) {
            w.TroughWalkGap = i;
            continue;
        }
        if (pos > w.TroughWalkGap && x[i] <= low) {  // a tie moves the trough forward
            pos = i;
            low = x[i];
            continue;
        }
        if (WalkSlope(low - x[i], i, pos) > 0.3) {
            pos = i;
            low = x[i];
            continue;
        }
        // A blanked stretch lies between the trough and i: a low point beyond
        // it keeps the walk going.
        if (pos < w.TroughWalkGap) {
            if ((aside > pos && x[i] <= aside_value) || (aside < pos && x[i] <= low)) {
                aside = i;
                aside_value = x[i];
            }
        }
    }
    return pos;
}

int32_t StepToNextTurnAlt(int32_t start) {
    WorkArea& wa = WA();
    const OneLeadSignal& x = wa.sig.OneLeadBuffer;
    AtrialWaveLists& w = wa.atrial_lists;
    const int32_t n = wa.time.SampleCount;

    int32_t high = x[start];
    int32_t pos = start;
    int32_t i = start;
    int32_t aside = 0;
    int32_t aside_value = 0;
    int32_t last_gap = 0;
    while (i < n - 5) {
        if (Valid(x[i]) && x[i] <= high - 10) break;
        if (i - pos > 20 && i - aside > 15 && Valid(x[i]) && Valid(x[i + 1])) break;
        ++i;
        if (!Valid(x[i])) {
            last_gap = i;
            continue;
        }
        if (w.PeakWalkGap < pos && x[i] > high) {
            pos = i;
            high = x[i];
            if (last_gap > 0) w.PeakWalkGap = last_gap;
            continue;
        }
        if (WalkSlope(x[i] - high, i, pos) > 0.3) {
            pos = i;
            high = x[i];
            if (last_gap > 0) w.PeakWalkGap = last_gap;
            continue;
        }
        if (w.PeakWalkGap > pos) {
            if ((aside > pos && x[i] > aside_value) || (aside < pos && x[i] > high)) {
                aside = i;
                aside_value = x[i];
            }
        }
    }
    return pos;
}

// Extraction: from the first trough, each wave is the next peak and the
// trough after it.  Per wave:
//   the peak walk (from the trough, or from just past the blanked stretch the
//   trough walk ended in), the left height and the left 80 % point, the
//   trough walk after the peak, the drop of a small rise right behind a
//   blanked stretch, the right 80 % point, the 25-sample core window and the
//   span.  Extraction ends at 1800 waves, at 60 waves in a record of at most
//   10 s, or when the trough lies in the last 60 samples.
int32_t ExtractAtrialWaves() {
    WorkArea& wa = WA();
    const OneLeadSignal& x = wa.sig.OneLeadBuffer;
    AtrialWaveLists& w = wa.atrial_lists;
    const int32_t samples = wa.time.SampleCount;

    // First trough: from the first valued sample after sample 30.
    int32_t s = kAtrialSearchStart;
    while (!Valid(x[s]) && s < samples - 100) ++s;
    w.CurrentTrough = StepToNextTurn(s);
    w.CurrentTroughValue = x[w.CurrentTrough];
    if (!Valid(x[w.CurrentTrough])) return -1;

    int32_t k = 0;
    for (int32_t n = 1;;) {
        // Peak.
        w.PeakWalkGap = 0;
        if (w.TroughWalkGap < w.CurrentTrough) {
            w.WavePeak[n] = StepToNextTurnAlt(w.CurrentTrough);
        } else {
            w.WavePeak[n] = StepToNextTurnAlt(w.TroughWalkGap + 1);
            w.PeakWalkGap = w.TroughWalkGap;
        }
        const int32_t peak = w.WavePeak[n];
        w.WavePeakValue[n] = x[peak];
        if (!Valid(x[peak])) return -1;
        const int32_t peak_value = w.WavePeakValue[n];
        if (n > 1) w.WavePeakInterval[n] = peak - w.WavePeak[n - 1];
        w.WaveGapBefore[n] = w.PeakWalkGap;
        w.WaveLeftHeight[n] = peak_value - w.CurrentTroughValue;

        // Left 80 % point.
        const long double left_drop = static_cast<long double>(w.WaveLeftHeight[n]) * 0.8;
        int32_t i = peak - 1;
        while (!(Valid(x[i]) && (i <= w.CurrentTrough || peak_value - x[i] >= left_drop))) --i;
        w.WaveLeftWidth[n] = peak - i;
        w.WaveLeftSlope[n] = FlankSlope(peak_value, x[i], peak - i);

        // Trough after the peak.
        w.TroughWalkGap = 0;
        if (w.PeakWalkGap < peak) {
            w.WaveNextTrough[n] = StepToNextTurn(peak);
        } else {
            w.WaveNextTrough[n] = StepToNextTurn(w.PeakWalkGap + 1);
            w.TroughWalkGap = w.PeakWalkGap;
        }
        const int32_t trough = w.WaveNextTrough[n];
        w.WaveTroughValue[n] = x[trough];
        w.WaveRightHeight[n] = peak_value - w.WaveTroughValue[n];

        // A small rise right behind a blanked stretch is no wave: go on from
        // its trough under the same number.
        if (peak - w.PeakWalkGap <= 4 && w.WaveLeftHeight[n] <= 4) {
            w.CurrentTrough = trough;
            w.CurrentTroughValue = w.WaveTroughValue[n];
            continue;
        }
        w.WaveGapAfter[n] = w.TroughWalkGap;

        // Right 80 % point.
        const long double right_drop = static_cast<long double>(w.WaveRightHeight[n]) * 0.8;
        i = peak + 1;
        while (!(Valid(x[i]) && (i >= trough || peak_value - x[i] >= right_drop))) ++i;
        w.WaveRightWidth[n] = i - peak;
        w.WaveRightSlope[n] = FlankSlope(peak_value, x[i], i - peak);

        // Core window: grown around the peak towards the higher neighbour
        // until it spans 25 samples; the core height is the peak above the
        // window's higher end.
        int32_t a = peak;
        int32_t b = peak;
        bool whole = true;
        while (b - a < 25) {
            if (a > w.CurrentTrough && Valid(x[a - 1]) && Valid(x[b + 1]) && x[a - 1] >= x[b + 1]) {
                --a;
            } else if (b < trough && Valid(x[b + 1]) && Valid(x[a - 1]) && x[b + 1] >= x[a - 1]) {
                ++b;
            } else {
                whole = false;
                break;
            }
        }
        if (whole) w.WaveCoreHeight[n] = x[peak] - std::max<int32_t>(x[a], x[b]);

        w.WaveSpan[n] = trough - w.CurrentTrough;

        k = n;
        if (n >= kMaxAtrialWaves || (n >= kMaxWavesShortRecord && samples <= kTenSeconds) || trough > samples - 60)
            break;
        w.CurrentTrough = trough;
        w.CurrentTroughValue = w.WaveTroughValue[n];
        ++n;
    }
    return k;
}

}  // namespace ecg
