// Classification of the atrial waves against the typical wave, the decision
// whether a lead shows regular atrial waves, and the result step.
//
// Each wave gets four grades (0 fails, 1 matches, 2 acceptable): left side
// (height and width), right side, core height and peak interval.  A wave
// whose grades all match is typical (class 1); one whose grades are all at
// least acceptable is near-typical (class 2).  A wave next to a blanked
// stretch may pass a side with an acceptable grade, since the blanking cut
// that side (a left side cut below the least graded height, where a wide
// blanked complex took in all but its top, only in the march of the
// waves); a wave rising from a blanked complex at the typical interval
// from both neighbours may pass a taller right side (less than twice the
// typical one) with an acceptable grade, since a T wave under it lengthens
// its fall.  Runs of classified waves are counted: a run of three or more
// counts at each further wave, a run of two only when it lies after the T
// wave and before the next complex, its second wave not rising into the
// complex where the blanking begins.
//
// The decision, first rule that applies (m = typical + near-typical waves):
//   reject without runs, or with m below 0.4 x the waves;
//   reject few typical waves in a slow rhythm (m at most 1.3 x cycles);
//   reject m at most the cycle count or a wave per 0.8 s;
//   accept an irregular rhythm with m - 4 at least twice the cycles;
//   regular rhythm: reject low waves of irregular span and width (waves
//     cut by the blanked complexes may show their regularity by their peak
//     interval instead), waves at two a beat that stand at the bounds
//     of wide complexes and whose peak intervals alternate (the
//     complexes' own edges), and waves at two a beat none of them typical
//     whose peak intervals alternate (a P wave and the fall into an
//     inverted T wave), then
//     accept unless quiet stretches appear between consecutive waves after
//     many T waves (1.9 x quiet pairs above the cycle count);
//   irregular rhythm: accept when some RR window holds more than two waves
//     whose sides match the typical wave.
#include "analysis/waves/atrial_waves.h"

#include <algorithm>
#include <cstdlib>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

bool Valid(int16_t v) { return v > kNoSample; }

struct Grades {
    int left = 0, right = 0, core = 0, interval = 0;
};

// Standard height-and-width grade of one side: 1 when height and width
// match the typical ones, 2 when the height matches only, else 0.
int SideGrade(int32_t height, int32_t typical_height, int32_t width, int32_t typical_width, bool half_by_division) {
    const float half_height = half_by_division ? static_cast<float>(static_cast<double>(typical_height) / 2)
                                               : static_cast<float>(typical_height) * 0.5f;
    if (std::abs(height - typical_height) < 15 && height - typical_height < typical_height &&
        typical_height - height < half_height) {
        const int32_t dw = std::abs(width - typical_width);
        return (dw < 15 && dw < static_cast<float>(typical_width) * 0.5f) ? 1 : 2;
    }
    return 0;
}

// Low-slow grade of one side: the height within +120 % / -60 % of the
// typical one.
bool LowSlowMatch(int32_t height, int32_t typical_height) {
    return height - typical_height < static_cast<long double>(typical_height) * 1.2 &&
           typical_height - height < static_cast<long double>(typical_height) * 0.6;
}

// |a - b| at most 12 samples and below 0.3 x the typical interval.
bool IntervalClose(int32_t typical, int32_t interval) {
    const int32_t d = std::abs(typical - interval);
    return d <= 12 && d < static_cast<long double>(typical) * 0.3;
}

// The wave's peak within 2 samples after the blanked stretch before it or
// before the one after it.
bool TouchesGap(const AtrialWaveLists& w, int32_t j) {
    return w.WavePeak[j] - w.WaveGapBefore[j] < 3 ||
           (w.WavePeak[j] < w.WaveGapAfter[j] && w.WaveGapAfter[j] - w.WavePeak[j] < 3);
}

Grades GradeWave(int32_t j, int32_t count, bool low_slow) {
    const AtrialWaveLists& w = WA().atrial_lists;
    const int32_t lh = w.WaveLeftHeight[j], rh = w.WaveRightHeight[j];
    const int32_t tlh = w.TypicalLeftHeight, trh = w.TypicalRightHeight;
    const bool gap_before = w.WaveGapBefore[j] > 0;
    // The right side next to a blanked stretch is acceptable when the next
    // peak does not stand higher.
    const bool cut_right =
        w.WaveGapAfter[j] > 0 && j < count && w.WavePeakValue[j + 1] < w.WavePeakValue[j] + 5;
    const int32_t tpi = w.TypicalPeakInterval, pi = w.WavePeakInterval[j];
    // The wave keeps the march of the waves: its peak follows the one before
    // and precedes the next one at the typical interval.
    const bool in_march = j > 1 && j < count && IntervalClose(tpi, pi) &&
                          IntervalClose(tpi, w.WavePeakInterval[j + 1]) && std::abs(pi - w.WavePeakInterval[j + 1]) <= 12;
    Grades g;
    if (low_slow) {
        g.left = LowSlowMatch(lh, tlh) ? 1 : (gap_before ? 2 : 0);
        g.right = LowSlowMatch(rh, trh) ? 1 : (cut_right ? 2 : 0);
    } else {
        if (lh >= 7) {
            g.left = SideGrade(lh, tlh, w.WaveLeftWidth[j], w.TypicalLeftWidth, false);
            if (g.left == 0 && gap_before) g.left = 2;
        } else if (gap_before && in_march) {
            // The blanked complex before the wave took in all but the top
            // of its left side: the wave keeps the march of the waves, and
            // the side the blanking cut is acceptable.
            g.left = 2;
        }
        if (rh >= 7) {
            g.right = SideGrade(rh, trh, w.WaveRightWidth[j], w.TypicalRightWidth, true);
            if (g.right == 0 && cut_right) g.right = 2;
            // A wave that rises from a blanked complex in the march of the
            // waves may ride on the T wave, whose fall lengthens its right
            // side: taller than the typical one, but less than twice it, is
            // acceptable.
            if (g.right == 0 && gap_before && in_march && rh > trh && rh - trh < trh) g.right = 2;
        }
    }

    const int32_t ch = w.WaveCoreHeight[j];
    if (ch == kUnsetWaveMeasure)
        g.core = 2;
    else if (std::abs(ch - w.TypicalCoreHeight) <= 5 ||
             std::abs(ch - w.TypicalCoreHeight) < static_cast<long double>(w.TypicalCoreHeight) / 2)
        g.core = 1;

    if (in_march)
        g.interval = 1;
    else if (j == 1 || IntervalClose(tpi, pi) || TouchesGap(w, j - 1) || TouchesGap(w, j))
        g.interval = 2;
    return g;
}

// Wave j's apex is the last sample before a blanked complex: the signal
// still rises where the blanking begins.  Where the lead's QRS onset is
// placed up the first deflection of the complex (a group whose leads see
// the complex begin late), the rise left before the blanking is cut into a
// wave of its own, a P-wave interval after the P wave.
bool RisesIntoBlankedComplex(int32_t j) {
    const WorkArea& wa = WA();
    const AtrialWaveLists& w = wa.atrial_lists;
    const int32_t apex = w.WavePeak[j];
    return w.WaveGapAfter[j] > 0 && apex < wa.time.SampleCount && wa.sig.OneLeadBuffer[apex + 1] == kNoSample;
}

// A run of two classified waves j-1, j counts when it lies after the T
// wave of a cycle and before the next complex of the lead, its second wave
// not rising into that complex: such a pair is the P wave and the start of
// the complex, one wave in the stretch between T wave and complex.
bool PairAfterTWave(int16_t group, int16_t lead, int32_t j) {
    const WorkArea& wa = WA();
    const AtrialWaveLists& w = wa.atrial_lists;
    const int16_t cycles = wa.cycles.CycleCount[group];
    if (RisesIntoBlankedComplex(j)) return false;
    for (int32_t c = 1; c <= cycles - 1; ++c) {
        const int32_t a = wa.lead_complexes.LeadMainPeak[lead][c];
        const int32_t b = wa.lead_complexes.LeadMainPeak[lead][c + 1];
        if (a <= 0 || b <= 0) continue;
        if (w.WavePeak[j] < a) return false;
        if (w.WavePeak[j] < b && a + wa.qtnorms.ExpectedQtSamples < w.WavePeak[j - 1]) return true;
    }
    return false;
}

// A peak interval within this share of the typical one keeps the march of
// the waves.
inline constexpr double kCutWaveIntervalShare = 0.1;

// The waves of the typical span, where a wave that a blanked stretch cuts
// (its trough walk crossed a complex, so its span is none of its own) counts
// by its peak interval instead: within a tenth of the typical one.  Where a
// flutter conducted 2:1 puts two waves in every RR interval, each of them
// borders a complex and none has a span of its own, while their peaks
// follow one another at one interval; the P and T waves of a sinus rhythm
// alternate a shorter and a longer interval.
int32_t WavesAtTypicalSpacing(int32_t count) {
    const AtrialWaveLists& w = WA().atrial_lists;
    const double reach = kCutWaveIntervalShare * w.TypicalPeakInterval;
    int32_t k = 0;
    for (int32_t j = 1; j <= count; ++j) {
        if (w.WaveGapBefore[j] > 0 || w.WaveGapAfter[j] > 0) {
            const int32_t interval = w.WavePeakInterval[j];
            if (interval > 0 && std::abs(interval - w.TypicalPeakInterval) <= reach) ++k;
        } else {
            const int32_t d = std::abs(w.WaveSpan[j] - w.TypicalWaveSpan);
            if (w.WaveSpan[j] > 0 && d < 20 && d < static_cast<long double>(w.TypicalWaveSpan) / 3) ++k;
        }
    }
    return k;
}

// Regular rhythm, low waves: enough waves of the typical span, or else of
// the typical right width, or else at the typical spacing with the waves
// cut by the blanked complexes counted by their peak interval.
bool SpansRegular(int32_t count, int16_t cycles) {
    const AtrialWaveLists& w = WA().atrial_lists;
    const long double needed = static_cast<long double>(cycles) * 1.35;
    auto near = [&](const AtrialWaveList& list, int32_t typical) {
        int32_t k = 0;
        for (int32_t j = 1; j <= count; ++j) {
            const int32_t d = std::abs(list[j] - typical);
            if (list[j] > 0 && d < 20 && d < static_cast<long double>(typical) / 3) ++k;
        }
        return k;
    };
    if (near(w.WaveSpan, w.TypicalWaveSpan) >= needed) return true;
    if (near(w.WaveRightWidth, w.TypicalRightWidth) >= needed) return true;
    return WavesAtTypicalSpacing(count) >= needed;
}

// Quiet stretches: between consecutive waves j, j+1 that follow a complex of
// the group's leading lead within the expected QT (the first of them on the
// T wave), a stretch of 30 samples whose 5-sample steps all stay within the
// noise level + 2.  Returns the number of such pairs.
int32_t CountQuietPairs(int16_t group, int16_t lead, int32_t count) {
    const WorkArea& wa = WA();
    const AtrialWaveLists& w = wa.atrial_lists;
    const OneLeadSignal& x = wa.sig.OneLeadBuffer;
    const int16_t cycles = wa.cycles.CycleCount[group];
    const int32_t h = wa.ranking.LeadOrderByHS0[group][1];
    const int32_t quiet = wa.noise.NoiseLevel[lead] + 2;
    const int32_t qt = wa.qtnorms.ExpectedQtSamples;
    int32_t q = 0;
    if (h == 0) return 0;
    for (int32_t j = 1; j <= count - 1; ++j) {
        for (int32_t c = 1; c <= cycles - 1; ++c) {
            const int32_t apex = wa.lead_complexes.LeadMainPeak[h][c];
            if (!(apex < w.WavePeak[j] && w.WavePeak[j] < apex + qt - 5 && j + 2 <= count &&
                  wa.lead_complexes.LeadMainPeak[h][c + 1] < w.WavePeak[j + 2]))
                continue;
            // From 80 % down the right flank of wave j ...
            const long double right = x[w.WavePeak[j]] - static_cast<long double>(w.WaveRightHeight[j]) * 0.8;
            int32_t s = w.WavePeak[j] + 10;
            while (s < w.WavePeak[j + 1] - 25 && !(Valid(x[s]) && x[s] <= right)) ++s;
            // ... to 80 % down the left flank of wave j+1.
            const long double left =
                x[w.WavePeak[j + 1]] - static_cast<long double>(w.WaveLeftHeight[j + 1]) * 0.8;
            int32_t e = w.WavePeak[j + 1] - 10;
            while (s + 25 < e && !(Valid(x[e]) && x[e] <= left)) --e;
            for (; s <= e - 30; ++s) {
                bool flat = true;
                for (int32_t t = s; t < s + 30 && flat; t += 5) flat = std::abs(x[t] - x[t + 5]) < quiet;
                if (flat) {
                    ++q;
                    break;
                }
            }
        }
    }
    return q;
}

// The main peak of cycle c for the RR windows: the lead's own, or (except in
// the own-complex layout) that of the first lead of the group that has one.
int32_t WindowPeak(int16_t group, int16_t lead, int32_t c, bool own_only) {
    const WorkArea& wa = WA();
    const int32_t own = wa.lead_complexes.LeadMainPeak[lead][c];
    if (own != 0 || own_only) return own;
    for (int32_t l = 1; l <= wa.layout.ChannelsPerGroup; ++l) {
        const int32_t m = wa.ranking.LeadOrderByHS0[group][l];
        if (m > 0 && wa.lead_complexes.LeadMainPeak[m][c] > 0) return wa.lead_complexes.LeadMainPeak[m][c];
    }
    return 0;
}

// One side of a wave passes the window test: cut by a blanked stretch, or
// height and width near the typical ones.
bool SidePasses(bool gap, int32_t height, int32_t typical_height, int32_t width, int32_t typical_width) {
    return gap || (std::abs(height - typical_height) < 15 && height - typical_height < typical_height &&
                   typical_height - height < static_cast<long double>(typical_height) / 2 &&
                   std::abs(width - typical_width) < 15);
}

// Irregular rhythm: some RR window holds more than two waves whose sides
// pass.
bool SomeWindowRegular(int16_t group, int16_t lead, int32_t count) {
    const WorkArea& wa = WA();
    const AtrialWaveLists& w = wa.atrial_lists;
    const bool own_only = wa.layout.LeadLayoutMode == kOwnComplexLayoutMode;
    const int16_t cycles = wa.cycles.CycleCount[group];
    for (int32_t c = 1; c <= cycles - 1; ++c) {
        const int32_t a = WindowPeak(group, lead, c, own_only);
        const int32_t b = WindowPeak(group, lead, c + 1, own_only);
        if (a <= 0 || b <= 0) continue;
        int32_t passing = 0;
        for (int32_t u = 1; u <= count; ++u) {
            if (!(a < w.WavePeak[u] && w.WavePeak[u] < b)) continue;
            if (SidePasses(w.WaveGapBefore[u] > 0, w.WaveLeftHeight[u], w.TypicalLeftHeight, w.WaveLeftWidth[u],
                           w.TypicalLeftWidth) &&
                SidePasses(w.WaveGapAfter[u] > 0, w.WaveRightHeight[u], w.TypicalRightHeight, w.WaveRightWidth[u],
                           w.TypicalRightWidth))
                ++passing;
        }
        if (passing > 2) return true;
    }
    return false;
}

// The mean step between successive peak intervals, a share of the typical
// interval, above which waves at two a beat alternate.
constexpr double kAlternationShare = 0.08;

// The steps between the peak intervals of successive classified waves:
// their sum, and the number of pairs of such waves.
struct IntervalSteps {
    int32_t sum = 0;
    int32_t pairs = 0;
};

IntervalSteps ClassifiedIntervalSteps(int32_t count) {
    const AtrialWaveLists& w = WA().atrial_lists;
    IntervalSteps s;
    for (int32_t j = 1; j < count; ++j) {
        const int32_t a = w.WavePeakInterval[j];
        const int32_t b = w.WavePeakInterval[j + 1];
        if (w.WaveClass[j] == 0 || w.WaveClass[j + 1] == 0 || a <= 0 || b <= 0) continue;
        s.sum += std::abs(b - a);
        ++s.pairs;
    }
    return s;
}

// Whether the steps stay within kAlternationShare of the typical interval
// on the mean: the waves follow one another at one interval.
bool AtOneInterval(const IntervalSteps& s) {
    return s.sum <= static_cast<long double>(s.pairs) * WA().atrial_lists.TypicalPeakInterval * kAlternationShare;
}

// Waves at two a beat between wide complexes that are the complexes' own
// edges.  In a fast rhythm of wide complexes (the beat pass's mark: 130 per
// minute or more, a fused QRS of 0.12 s or more) what the blanking leaves of
// a complex's start (the foot of its upstroke, where the lead's own complex
// starts after the fused onset) and of its end (a terminal R' or S wave, the
// J point, where the lead's own complex ends before the fused end) stands
// half an RR apart, at the interval of a flutter conducted 2:1.  Flutter
// waves go on at their own interval whatever the complexes do: of the two
// waves a beat one at the least stands in the stretch between the
// complexes, while the edges of a complex stand at its bounds.  Where fewer
// than half the cycles hold a classified wave whose apex stands more than
// kEdgeMargin samples outside every fused complex, the waves are the
// complexes' edges (a flutter conducted so that its waves meet the
// complexes' bounds is left to the sawtooth of the stretch between them,
// flutter_through_block.cpp).  The edges of a complex stand its width apart
// and the rest of the RR after, so that their peak intervals alternate.
// Waves that follow one another at one interval (the steps between the
// peak intervals of successive classified waves within kAlternationShare
// of the typical interval on the mean, a pair to every second cycle at the
// least) march as flutter waves do, even where the wave between the
// complexes stays unclassified in half the cycles (a complex fused with
// the wave on its tail leaves the signal high after it, and the next wave
// rises too little from there to match the typical one): they are no
// edges.
inline constexpr int32_t kWidestNarrowQrs = 30;     // samples (0.12 s)
inline constexpr int32_t kEdgeMargin = 4;           // samples (16 ms)
inline constexpr double kTwoABeatTolerance = 0.15;  // of the mean RR

bool EdgesOfWideComplexes(int16_t group, int32_t count) {
    const WorkArea& wa = WA();
    const AtrialWaveLists& w = wa.atrial_lists;
    const int16_t cycles = wa.cycles.CycleCount[group];
    const int16_t mean_rr = wa.cycles.MeanRrInterval;
    if (wa.beatresults.FastWideRhythm == 0 || mean_rr <= 0 || cycles <= 0) return false;
    if (std::abs(2 * w.TypicalPeakInterval - mean_rr) > static_cast<long double>(mean_rr) * kTwoABeatTolerance)
        return false;
    if (MedianFusedQrsWidth(group) < kWidestNarrowQrs) return false;
    const IntervalSteps steps = ClassifiedIntervalSteps(count);
    if (2 * steps.pairs >= cycles && AtOneInterval(steps)) return false;
    int32_t clear = 0;
    for (int32_t j = 1; j <= count; ++j) {
        if (w.WaveClass[j] == 0) continue;
        const int32_t apex = w.WavePeak[j];
        bool outside = true;
        for (int16_t c = 1; c <= cycles && outside; ++c) {
            const int32_t onset = wa.beatpass.FusedQrsOnset[group][c];
            const int32_t end = wa.beatpass.FusedQrsEnd[group][c];
            if (onset > 0 && end >= onset) outside = apex < onset - kEdgeMargin || apex > end + kEdgeMargin;
        }
        if (outside) ++clear;
    }
    return 2 * clear < cycles;
}

// Waves at two a beat of which none is typical and whose peak intervals
// alternate.  In a sinus tachycardia whose T waves are inverted the wave
// search cuts each RR interval into two waves: the P wave, rising from the
// trough of the T wave and cut by the next complex, and the stretch from
// the J point falling into the T wave, its rise cut by the complex before.
// They stand at about twice the heart rate, where a flutter conducted 2:1
// puts its waves, but they are no sawtooth: one rises tall and falls short,
// the other the other way round, so that each matches the typical wave only
// in part and none is typical, and their peaks alternate a shorter and a
// longer interval (the P wave to the J point, the J point to the next P
// wave).  A flutter's waves follow one another at one interval: the mean
// step between successive peak intervals stays within kAlternationShare of
// the typical interval.
bool AlternatingUntypicalPair(int32_t count, int32_t typical) {
    const WorkArea& wa = WA();
    const AtrialWaveLists& w = wa.atrial_lists;
    const int16_t mean_rr = wa.cycles.MeanRrInterval;
    if (typical > 0 || mean_rr <= 0 || w.TypicalPeakInterval <= 0) return false;
    if (std::abs(2 * w.TypicalPeakInterval - mean_rr) > static_cast<long double>(mean_rr) * kTwoABeatTolerance)
        return false;
    const IntervalSteps steps = ClassifiedIntervalSteps(count);
    return steps.pairs > 0 && !AtOneInterval(steps);
}

}  // namespace

bool ClassifyAtrialWaves(int16_t group, int16_t lead, int32_t count, int32_t& typical_count) {
    WorkArea& wa = WA();
    AtrialWaveLists& w = wa.atrial_lists;
    const int16_t cycles = wa.cycles.CycleCount[group];
    const int16_t mean_rr = wa.cycles.MeanRrInterval;
    const bool irregular = wa.beatresults.RrIrregular != 0;

    const bool low_slow = mean_rr >= 270 && w.TypicalLeftHeight < 10 && w.TypicalRightHeight < 10 &&
                          w.TypicalWaveSpan >= 51 && w.TypicalWaveSpan <= 99 && w.TypicalPeakInterval >= 51 &&
                          w.TypicalPeakInterval <= 99;

    int32_t n_typ = 0, n_near = 0, n_run = 0;
    for (int32_t j = 1; j <= count; ++j) {
        w.WaveClass[j] = 0;
        // Waves with blanked stretches on both sides, or without height, stay
        // unclassified.
        if (!((w.WaveGapBefore[j] == 0 || w.WaveGapAfter[j] == 0) && w.WaveLeftHeight[j] > 0 &&
              w.WaveRightHeight[j] > 0))
            continue;
        const Grades g = GradeWave(j, count, low_slow);
        if (g.left == 1 && g.right == 1 && g.interval == 1 && g.core != 0) {
            w.WaveClass[j] = 1;
            ++n_typ;
        } else if (g.left != 0 && g.right != 0 && g.interval != 0 && g.core != 0) {
            w.WaveClass[j] = 2;
            ++n_near;
        }
        if (j >= 3 && w.WaveClass[j] != 0 && w.WaveClass[j - 1] != 0) {
            if (w.WaveClass[j - 2] == 0) {
                if (PairAfterTWave(group, lead, j)) ++n_run;
            } else {
                ++n_run;
            }
        }
    }
    typical_count = n_typ;

    const int32_t m = n_typ + n_near;
    if (n_run == 0 || m < static_cast<long double>(count) * 0.4) return false;
    if (n_typ < static_cast<long double>(cycles) * 0.4 && mean_rr > 125 &&
        m <= static_cast<long double>(cycles) * 1.3)
        return false;
    if (m <= cycles || m <= static_cast<long double>(wa.time.SampleCount) / 200) return false;
    if (irregular && m - 4 >= 2 * cycles) return true;
    if (!irregular) {
        if ((w.TypicalLeftHeight < 20 || w.TypicalRightHeight < 20) && !SpansRegular(count, cycles)) return false;
        if (EdgesOfWideComplexes(group, count)) return false;
        if (AlternatingUntypicalPair(count, n_typ)) return false;
        return static_cast<long double>(CountQuietPairs(group, lead, count)) * 1.9 <= cycles;
    }
    return SomeWindowRegular(group, lead, count);
}

void RecordAtrialResult(int16_t group, int16_t lead, int32_t base_count, int32_t rate_interval) {
    WorkArea& wa = WA();
    AtrialWaveLists& w = wa.atrial_lists;
    AtrialWaveResults& r = wa.atrial;
    // Few typical waves (no more than the cycles, fewer than 5 per 10 s of
    // record): a third of the height.
    if (base_count <= wa.cycles.CycleCount[group] &&
        base_count < static_cast<long double>(wa.time.RecordLengthFactor) * 5)
        w.TypicalLeftHeight = RoundHalfEven(static_cast<double>(w.TypicalLeftHeight) / 3);
    r.AtrialAmplitudeSum = ToInt16(r.AtrialAmplitudeSum + w.TypicalLeftHeight);
    r.AtrialWaveAmplitude[lead] = ToInt16(w.TypicalLeftHeight);
    if (r.AtrialAmplitudeMax < w.TypicalLeftHeight) {
        r.AtrialAmplitudeMax = ToInt16(w.TypicalLeftHeight);
        r.AtrialRate = ToInt16(RoundHalfEven(15000.0 / rate_interval));
    }
}

void RecordAtrialResult(int16_t group, int16_t lead, int32_t base_count) {
    RecordAtrialResult(group, lead, base_count, WA().atrial_lists.TypicalPeakInterval);
}

}  // namespace ecg
