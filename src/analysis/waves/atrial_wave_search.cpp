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

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "analysis/work_area.h"
#include "base/rounding.h"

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

// A wave whose peak stands within kGapTouch samples of a blanked stretch:
// the tail of a wave cut by the complex, its peak the blank's edge rather
// than the wave's apex.
inline constexpr int32_t kGapTouch = 3;

bool PeakAtBlankEdge(const AtrialWaveLists& w, int32_t j) {
    return (w.WaveGapBefore[j] > 0 && w.WavePeak[j] - w.WaveGapBefore[j] < kGapTouch) ||
           (w.WavePeak[j] < w.WaveGapAfter[j] && w.WaveGapAfter[j] - w.WavePeak[j] < kGapTouch);
}

// The shortest and the longest peak interval of a flutter wave's march
// (samples at 250 per second: 600 and 187 per minute), as the typical
// interval's mode reads them.
inline constexpr int32_t kShortestMarchInterval = 25;
inline constexpr int32_t kLongestMarchInterval = 80;
// The most spread of the middle half of a march's spans, a share of one
// step: flutter waves keep theirs within a few samples of 45.
inline constexpr double kMostQuartileSpread = 0.15;

// The most successive intervals summed into one span: a flutter conducted
// 3:1 disturbs every third wave.
inline constexpr int32_t kLongestSpan = 3;

// The step of the waves' march from apex to apex, in samples; 0 where the
// lead shows none.  The intervals counted lie between two waves of
// 1..count neither of whose peaks is a blank's edge, within the march's
// intervals.  Where a flutter conducted 3:1 leaves room for two or three
// waves between the complexes, one of them is the tail of the wave the
// complex hides, its peak at the blank's edge: its interval to the next
// wave falls short of the march by the part of the wave blanked (31 to 38
// samples for a march of 45), those intervals are as many as the ones
// between whole waves, and the mode of all intervals falls among them or
// between the two, an atrial rate of 360 to 410 per minute for waves at 330.
// A march holds its intervals within a few samples of one step.  Where the
// complex or the T wave pulls a wave's peak from its place once a cycle,
// the intervals around it alternate short and long (35, 55 and 46 for a
// march of 45 conducted 3:1) and the span of as many successive intervals
// as the cycle holds waves keeps its count of steps.  The step is the
// median of the spans of one, two or three successive intervals, the first
// whose middle half lies within kMostQuartileSpread of one step, over the
// count of intervals; the spans must be at least one to every second
// cycle.  Fibrillation waves scatter their intervals and spans alike, and
// their rate stays the mode's.
int32_t MarchStep(const AtrialWaveLists& w, int32_t count, int16_t cycles) {
    // Successive clean intervals; a run ends where an interval is left out.
    std::vector<int32_t> run_start;
    std::vector<int32_t> clean;
    bool previous_clean = false;
    for (int32_t j = 2; j <= count; ++j) {
        const int32_t interval = w.WavePeakInterval[j];
        const bool keep = !PeakAtBlankEdge(w, j) && !PeakAtBlankEdge(w, j - 1) &&
                          interval >= kShortestMarchInterval && interval <= kLongestMarchInterval;
        if (keep) {
            run_start.push_back(previous_clean ? run_start.back() : static_cast<int32_t>(clean.size()));
            clean.push_back(interval);
        }
        previous_clean = keep;
    }
    for (int32_t k = 1; k <= kLongestSpan; ++k) {
        std::vector<int32_t> spans;
        for (std::size_t i = 0; i < clean.size(); ++i) {
            const int32_t first = static_cast<int32_t>(i) - k + 1;
            if (first < run_start[i]) continue;
            int32_t span = 0;
            for (int32_t m = first; m <= static_cast<int32_t>(i); ++m) span += clean[m];
            spans.push_back(span);
        }
        if (spans.empty() || 2 * static_cast<int32_t>(spans.size()) < cycles) return 0;
        std::sort(spans.begin(), spans.end());
        const std::size_t n = spans.size();
        const int32_t median = spans[n / 2];
        if (spans[3 * n / 4] - spans[n / 4] <= kMostQuartileSpread * median / k) {
            return RoundHalfEven(static_cast<double>(median) / k);
        }
    }
    return 0;
}

// The peak interval the atrial rate is read from.  Where the lead's waves
// march from apex to apex, the step of their march.  Else the typical
// interval is one wave's: where the intervals cluster tightly, the first
// wave of the cluster's top; in a noisy lead the noise moves each
// wave's peak by a sample or more, so that one wave's interval is a sample
// or more from the period.  There the interval is the mean of the waves
// counted with the typical one, which averages the noise down.
int32_t AtrialRateInterval(int16_t group, int16_t lead, int32_t count) {
    const WorkArea& wa = WA();
    const AtrialWaveLists& w = wa.atrial_lists;
    const int32_t step = MarchStep(w, count, wa.cycles.CycleCount[group]);
    if (step > 0) return step;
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
        RecordAtrialResult(group, lead, typical, AtrialRateInterval(group, lead, count));
        return;
    }
    FindHalfRrAtrialWaves(group, lead);
}

}  // namespace ecg
