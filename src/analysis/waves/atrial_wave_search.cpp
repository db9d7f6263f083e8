// The wave search of one lead: extraction of the waves, their typical
// values by histogram mode, and the merging of small waves into their
// neighbours; then the classification and decision, or the half-RR search.
//
// The typical values, in this order (tolerances and the span range of the
// histogram mode):
//
//   typical value   list               kind  tolerance  span range  no mode
//   peak interval   WavePeakInterval   4     5..12      25..80      reject
//   wave span       WaveSpan           1     10..15     30..90      the peak interval
//   right width     WaveRightWidth     2     10..15     30..90      reject
//   left width      WaveLeftWidth      3     10..15     30..90      reject
//   left height     WaveLeftHeight     5     5..15      30..90      reject
//   right height    WaveRightHeight    6     5..15      30..80      reject
//   left slope      WaveLeftSlope      7     5..15      30..90      reject (value unused)
//   right slope     WaveRightSlope     8     5..15      30..90      reject (value unused)
//   core height     WaveCoreHeight     9     1..5       30..90      reject
//
// Between them the lead is rejected for waves slower than 200 a minute, too
// small above the noise, or too asymmetric.
#include "analysis/waves/atrial_waves.h"

#include <cstdlib>

#include "analysis/work_area.h"

namespace ecg {
namespace {

// NoiseLevel from which the atrial rate is read from the mean interval.
inline constexpr int16_t kNoisyAtrialLead = 1;

// The typical value of `list` by histogram mode over waves 1..count, or
// false when the list has no mode.
bool ModeOf(const AtrialWaveList& list, int16_t kind, int16_t tol_from, int16_t tol_to, int16_t low, int16_t high,
            int32_t count, int32_t& typical) {
    const int16_t at = HistogramMode(list, kind, tol_from, tol_to, low, high, ToInt16(count));
    if (at == 0) return false;
    typical = list[at];
    return true;
}

// Too small a typical height: below 4 units, or (outside a series with
// earlier atrial findings) less than 3 units above the lead's noise.
bool HeightTooSmall(int32_t height, int16_t noise, uint8_t history) {
    return height < 4 || (height - noise < 3 && history == 0);
}

// Typical values of the wave lists with their rejection tests.
bool FindTypicalValues(int16_t lead, int16_t sample_rate, int32_t count) {
    WorkArea& wa = WA();
    AtrialWaveLists& w = wa.atrial_lists;
    const int16_t noise = wa.noise.NoiseLevel[lead];
    const uint8_t history = wa.patient.SeriesAtrialHistory;

    if (!ModeOf(w.WavePeakInterval, kModePeakInterval, 5, 12, 25, 80, count, w.TypicalPeakInterval)) return false;
    // Slower than 200 waves a minute (75 samples at 250 per second).
    if (w.TypicalPeakInterval == 0 ||
        w.TypicalPeakInterval > static_cast<long double>(sample_rate) * 60 / 200)
        return false;
    if (!ModeOf(w.WaveSpan, kModeSpan, 10, 15, 30, 90, count, w.TypicalWaveSpan))
        w.TypicalWaveSpan = w.TypicalPeakInterval;
    if (!ModeOf(w.WaveRightWidth, kModeRightWidth, 10, 15, 30, 90, count, w.TypicalRightWidth)) return false;
    if (!ModeOf(w.WaveLeftWidth, kModeLeftWidth, 10, 15, 30, 90, count, w.TypicalLeftWidth)) return false;
    if (!ModeOf(w.WaveLeftHeight, kModeLeftHeight, 5, 15, 30, 90, count, w.TypicalLeftHeight)) return false;
    const int32_t tlh = w.TypicalLeftHeight;
    if (HeightTooSmall(tlh, noise, history)) return false;
    if (!ModeOf(w.WaveRightHeight, kModeRightHeight, 5, 15, 30, 80, count, w.TypicalRightHeight)) return false;
    const int32_t trh = w.TypicalRightHeight;
    if (HeightTooSmall(trh, noise, history)) return false;

    // Symmetry of the typical wave.
    const int32_t d = std::abs(tlh - trh);
    if (history == 0 && (d > tlh || d > static_cast<long double>(trh) * 0.75)) return false;
    if (d > static_cast<long double>(tlh) * 1.15 || d > static_cast<long double>(trh) * 1.15) return false;
    // Low waves: accepted only in an irregular or slow rhythm, and only when
    // the wave fills its interval.
    if (tlh < 7 && trh < 7 && wa.beatresults.RrIrregular == 0 && history == 0 &&
        (wa.cycles.MeanRrInterval < 270 || (tlh < 5 && trh < 5)))
        return false;
    if (tlh < 10 && trh < 10 && history == 0 && std::abs(w.TypicalWaveSpan - w.TypicalPeakInterval) >= 10)
        return false;

    int32_t unused = 0;
    if (!ModeOf(w.WaveLeftSlope, kModeLeftSlope, 5, 15, 30, 90, count, unused)) return false;
    if (!ModeOf(w.WaveRightSlope, kModeRightSlope, 5, 15, 30, 90, count, unused)) return false;
    if (!ModeOf(w.WaveCoreHeight, kModeCoreHeight, 1, 5, 30, 90, count, w.TypicalCoreHeight)) return false;
    return true;
}

// Moves entries from+1..count of the fifteen measured lists down one place
// (WaveClass stays).
void RemoveWave(int32_t at, int32_t count) {
    AtrialWaveLists& w = WA().atrial_lists;
    AtrialWaveList* lists[] = {&w.WavePeak,       &w.WaveNextTrough,  &w.WaveSpan,        &w.WaveRightWidth,
                               &w.WaveLeftWidth,  &w.WavePeakInterval, &w.WaveGapAfter,   &w.WaveGapBefore,
                               &w.WavePeakValue,  &w.WaveTroughValue, &w.WaveLeftHeight,  &w.WaveRightHeight,
                               &w.WaveLeftSlope,  &w.WaveRightSlope,  &w.WaveCoreHeight};
    for (AtrialWaveList* list : lists)
        for (int32_t j = at; j < count; ++j) (*list)[j] = (*list)[j + 1];
}

// Merges every wave lower than half the typical heights on both sides and
// shorter than the typical interval less 5 into the wave after it: that
// wave's left width, span and peak interval grow by the merged wave's.
// Returns the number merged; `count` shrinks by as many.
int32_t MergeSmallWaves(int32_t& count) {
    AtrialWaveLists& w = WA().atrial_lists;
    const float half_left = static_cast<float>(w.TypicalLeftHeight) * 0.5f;
    const float half_right = static_cast<float>(w.TypicalRightHeight) * 0.5f;
    int32_t merged = 0;
    for (int32_t j = 1; j <= count - 1; ++j) {
        if (w.WaveLeftHeight[j] < half_left && w.WaveRightHeight[j] < half_right &&
            w.WaveSpan[j] < w.TypicalPeakInterval - 5) {
            ++merged;
            w.WaveLeftWidth[j + 1] += w.WaveLeftWidth[j];
            w.WaveSpan[j + 1] += w.WaveSpan[j];
            w.WavePeakInterval[j + 1] += w.WavePeakInterval[j];
            RemoveWave(j, count);
            --count;
        }
    }
    return merged;
}

// The peak interval the atrial rate is read from.  The typical interval is
// one wave's: where the intervals cluster tightly, the first wave of the
// cluster's top; in a noisy lead the noise moves each wave's peak by a
// sample or more, so that one wave's interval is a sample or more from the
// period.  There the interval is the mean of the waves counted with the
// typical one, which averages the noise down.
int32_t AtrialRateInterval(int16_t lead, int32_t count) {
    const WorkArea& wa = WA();
    const AtrialWaveLists& w = wa.atrial_lists;
    if (wa.noise.NoiseLevel[lead] < kNoisyAtrialLead) return w.TypicalPeakInterval;
    const int32_t mean = HistogramModeNeighbourMean(w.WavePeakInterval, kModePeakInterval, 5, 12, 25, 80,
                                                    ToInt16(count), w.TypicalPeakInterval);
    return mean > 0 ? mean : w.TypicalPeakInterval;
}

}  // namespace

bool SetTypicalAtrialWaves(int16_t group, int16_t lead, int16_t sample_rate, int32_t& count) {
    WorkArea& wa = WA();
    const int16_t cycles = wa.cycles.CycleCount[group];
    for (;;) {
        // Count test: too few waves for the cycles and the record length.
        if (count < static_cast<long double>(cycles) * 1.5 &&
            count < static_cast<long double>(wa.time.SampleCount) / 100)
            return false;
        if (!FindTypicalValues(lead, sample_rate, count)) return false;
        if (MergeSmallWaves(count) == 0) return true;
    }
}

void FindAtrialWaves(int16_t group, int16_t lead, int16_t sample_rate) {
    AtrialWaveLists& w = WA().atrial_lists;
    for (int32_t j = 1; j <= kMaxAtrialWaves; ++j) {
        for (AtrialWaveList* list :
             {&w.WavePeak, &w.WaveNextTrough, &w.WaveSpan, &w.WaveRightWidth, &w.WaveLeftWidth, &w.WavePeakInterval,
              &w.WaveGapAfter, &w.WaveGapBefore, &w.WavePeakValue, &w.WaveTroughValue, &w.WaveLeftHeight,
              &w.WaveRightHeight, &w.WaveClass})
            (*list)[j] = 0;
        w.WaveLeftSlope[j] = kUnsetWaveMeasure;
        w.WaveRightSlope[j] = kUnsetWaveMeasure;
        w.WaveCoreHeight[j] = kUnsetWaveMeasure;
    }

    int32_t count = ExtractAtrialWaves();
    if (count < 0) return;  // a turn on a blanked sample: no result at all

    int32_t typical = 0;
    if (SetTypicalAtrialWaves(group, lead, sample_rate, count) && ClassifyAtrialWaves(group, lead, count, typical)) {
        RecordAtrialResult(group, lead, typical, AtrialRateInterval(lead, count));
        return;
    }
    FindHalfRrAtrialWaves(group, lead);
}

}  // namespace ecg
