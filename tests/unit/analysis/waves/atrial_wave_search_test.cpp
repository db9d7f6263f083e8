// The atrial-wave search on hand-made wave lists and hand-drawn leads: the
// histogram mode, the walks and the wave extraction, the classification and
// decision, and the apex scan at the start of the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/waves/atrial_waves.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

namespace ecg::test {
namespace {

// ---------------------------------------------------------------------------
// Histogram mode.

class AtrialHistogramMode : public ProcessStateTest {
protected:
    struct Wave {
        int32_t value, span;
        int32_t gap_before = 0, gap_after = 0;
        int32_t peak = 1000;
    };
    // Puts the waves into the lists (values in WaveLeftHeight); returns
    // their number.
    int16_t Put(const std::vector<Wave>& waves) {
        AtrialWaveLists& w = WA().atrial_lists;
        int16_t n = 0;
        for (const Wave& v : waves) {
            ++n;
            w.WaveLeftHeight[n] = v.value;
            w.WaveSpan[n] = v.span;
            w.WaveGapBefore[n] = v.gap_before;
            w.WaveGapAfter[n] = v.gap_after;
            w.WavePeak[n] = v.peak;
        }
        return n;
    }
    int16_t Mode(const std::vector<Wave>& waves, int16_t kind, int16_t tol_to = 5) {
        const int16_t n = Put(waves);
        return HistogramMode(WA().atrial_lists.WaveLeftHeight, kind, 1, tol_to, 50, 90, n);
    }
};

// Span range 50..90: a wave of span 47 takes part only next to a blanked
// stretch, one of 45 never; the range is exclusive at both ends.
TEST_F(AtrialHistogramMode, SpanFilter) {
    struct Case {
        const char* name;
        int32_t span, gap;
        int16_t mode;
    };
    for (const Case& k : {Case{"47 with gap mark", 47, 900, 1}, Case{"47 without", 47, 0, 0},
                          Case{"45 with gap mark", 45, 900, 0}, Case{"50 without", 50, 0, 0},
                          Case{"51", 51, 0, 1}, Case{"90", 90, 0, 0}, Case{"89", 89, 0, 1}}) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        EXPECT_EQ(Mode({{10, 60}, {12, k.span, k.gap, 0}}, kModeCoreHeight), k.mode);
    }
}

// The most neighbours win, ties go to the lowest index, the tolerance grows
// only until a neighbour is found, and no pair within the largest tolerance
// gives 0.  Values of 0 or below never take part.
TEST_F(AtrialHistogramMode, MostNeighboursLowestIndexGrowingTolerance) {
    EXPECT_EQ(Mode({{10, 60}, {30, 60}, {31, 60}, {32, 60}}, kModeCoreHeight), 3);
    EXPECT_EQ(Mode({{10, 60}, {11, 60}, {30, 60}, {31, 60}}, kModeCoreHeight), 1);
    EXPECT_EQ(Mode({{10, 60}, {16, 60}}, kModeCoreHeight, 6), 0);
    EXPECT_EQ(Mode({{10, 60}, {16, 60}}, kModeCoreHeight, 7), 1);
    // The first tolerance with a neighbour decides: 20 and 22 pair at
    // tolerance 3 before the closer-packed 40, 43, 46 would at 4.
    EXPECT_EQ(Mode({{40, 60}, {43, 60}, {46, 60}, {20, 60}, {22, 60}}, kModeCoreHeight), 4);
    EXPECT_EQ(Mode({{0, 60}, {0, 60}, {-100, 60}, {-100, 60}}, kModeCoreHeight), 0);
}

// Long lists of many close and equal values, some of them 0 or below,
// against the mode counted pair by pair at every tolerance from the first.
TEST_F(AtrialHistogramMode, EqualsPairwiseCountOnLongLists) {
    std::mt19937 rng(49);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        ResetProcessState();
        const int n = 1 + static_cast<int>(rng() % 400);
        const int spread = 1 + static_cast<int>(rng() % 300);
        std::vector<Wave> waves;
        for (int k = 0; k < n; ++k) waves.push_back({static_cast<int32_t>(rng() % spread) - 3, 60});
        const auto from = static_cast<int16_t>(static_cast<int>(rng() % 5) - 1);
        const auto to = static_cast<int16_t>(from + static_cast<int>(rng() % 12) - 1);
        const int16_t count = Put(waves);

        int16_t expected = 0;
        int best_count = 0;
        for (int tol = from; expected == 0 && tol <= to; ++tol)
            for (int i = 1; i <= n; ++i) {
                const int32_t v = waves[static_cast<std::size_t>(i - 1)].value;
                if (v <= 0) continue;
                int neighbours = 0;
                for (int m = 1; m <= n; ++m) {
                    const int32_t u = waves[static_cast<std::size_t>(m - 1)].value;
                    if (m != i && u > 0 && std::abs(v - u) < tol) ++neighbours;
                }
                if (neighbours > best_count) {
                    expected = static_cast<int16_t>(i);
                    best_count = neighbours;
                }
            }
        EXPECT_EQ(HistogramMode(WA().atrial_lists.WaveLeftHeight, kModeCoreHeight, from, to, 50, 90, count),
                  expected);
    }
}

// Kind filters.  The interval mode takes values within Low..High
// inclusive; the span mode leaves out every wave next to a blanked stretch;
// the right-hand measures leave out a wave whose following blanked stretch
// begins less than 0.7 typical spans (here 35 samples, formed in extended
// precision: just below 35) after its peak or whose preceding one ends less
// than 10 samples before it; the left-hand measures the mirror image.
TEST_F(AtrialHistogramMode, KindFilters) {
    struct IntervalCase {
        int32_t value;
        int16_t mode;
    };
    for (const IntervalCase& k : {IntervalCase{50, 1}, IntervalCase{90, 1}, IntervalCase{49, 0}, IntervalCase{91, 0}}) {
        ResetProcessState();
        EXPECT_EQ(Mode({{k.value, 60}, {k.value, 60}}, kModePeakInterval), k.mode) << k.value;
    }

    struct SideCase {
        const char* name;
        int16_t kind;
        int32_t gap_before, gap_after;
        bool kept;
    };
    const std::vector<SideCase> cases = {
        {"span, gap after", kModeSpan, 0, 1100, false},
        {"right width, gap 34 after", kModeRightWidth, 0, 1034, false},
        {"right width, gap 35 after", kModeRightWidth, 0, 1035, true},
        {"right height, gap 9 before", kModeRightHeight, 991, 0, false},
        {"right height, gap 10 before", kModeRightHeight, 990, 0, true},
        {"left width, gap 34 before", kModeLeftWidth, 966, 0, false},
        {"left width, gap 35 before", kModeLeftWidth, 965, 0, true},
        {"left height, gap 9 after", kModeLeftHeight, 0, 1009, false},
        {"left height, gap 10 after", kModeLeftHeight, 0, 1010, true},
    };
    for (const SideCase& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        WA().atrial_lists.TypicalWaveSpan = 50;
        // 12 has two neighbours within tolerance 2 when kept; else 11 and
        // 13 pair at tolerance 3.
        EXPECT_EQ(Mode({{11, 60}, {13, 60}, {12, 60, k.gap_before, k.gap_after}}, k.kind), k.kept ? 3 : 1);
    }
}

// ---------------------------------------------------------------------------
// Walks and extraction.

class AtrialWaveExtraction : public ProcessStateTest {
protected:
    // Draws ramps from sample 1 (value 0): to each target by `step` units a
    // sample; a target of kNoSample draws `step` blanked samples instead.
    // The last value holds to the record end.
    void Draw(const std::vector<std::pair<int, int>>& segments, int samples) {
        WorkArea& wa = WA();
        wa.time.SampleCount = samples;
        OneLeadSignal& x = wa.sig.OneLeadBuffer;
        int s = 1;
        int v = 0;
        x[s] = 0;
        for (const auto& [target, step] : segments) {
            if (target == kNoSample) {
                for (int i = 0; i < step; ++i) x[++s] = kNoSample;
                continue;
            }
            while (v != target && s < samples) {
                v += v < target ? std::min(step, target - v) : -std::min(step, v - target);
                x[++s] = static_cast<int16_t>(v);
            }
        }
        while (s < samples) x[++s] = static_cast<int16_t>(v);
    }
    // A triangle of `period` samples and `height` units up to the record end.
    std::vector<std::pair<int, int>> Triangle(int waves, int height, int period) {
        std::vector<std::pair<int, int>> t;
        const int step = 2 * height / period;
        for (int i = 0; i < waves; ++i) {
            t.push_back({height, step});
            t.push_back({0, step});
        }
        return t;
    }
};

TEST_F(AtrialWaveExtraction, LeadBlankedFromSample30OnHasNoResult) {
    WorkArea& wa = WA();
    wa.time.SampleCount = 1000;
    wa.cycles.CycleCount[1] = 5;
    wa.cycles.MeanRrInterval = 100;  // the half-RR search would fill the buffer
    for (int s = 1; s <= 1000; ++s) wa.sig.OneLeadBuffer[s] = s < 30 ? 5 : kNoSample;
    EXPECT_EQ(ExtractAtrialWaves(), -1);
    FindAtrialWaves(1, 2, 250);
    EXPECT_EQ(wa.sig.OneLeadBuffer[500], kNoSample);
    EXPECT_EQ(wa.atrial.AtrialAmplitudeSum, 0);
}

// A record of at most 10 s keeps at most 60 waves.
TEST_F(AtrialWaveExtraction, ShortRecordKeepsSixtyWaves) {
    for (int samples : {2500, 2501}) {
        ResetProcessState();
        Draw(Triangle(130, 20, 20), samples);
        const int32_t k = ExtractAtrialWaves();
        if (samples <= 2500)
            EXPECT_EQ(k, 60);
        else
            EXPECT_GT(k, 100);
        EXPECT_EQ(WA().atrial_lists.WavePeakInterval[2], 20);
        EXPECT_EQ(WA().atrial_lists.WaveLeftHeight[2], 20);
    }
}

// A peak at most 4 samples after the blanked stretch crossed before it,
// with a left height of at most 4, is no wave: the search goes on from its
// trough under the same number.  A left height of 5 is a wave.
TEST_F(AtrialWaveExtraction, SmallRiseBehindABlankedStretchIsDropped) {
    for (int rise : {4, 5}) {
        SCOPED_TRACE("rise " + std::to_string(rise));
        ResetProcessState();
        // Waves of 25 up and down to the trough at 301 (value 0), a gap at
        // 302..341, then a rise to `rise` at 344, a fall to -10 and further
        // waves.
        std::vector<std::pair<int, int>> seg;
        for (int i = 0; i < 6; ++i) {
            seg.push_back({25, 1});
            seg.push_back({0, 1});
        }
        seg.push_back({kNoSample, 40});
        seg.push_back({rise - 2, 30});
        seg.push_back({rise, 1});
        seg.push_back({-10, 1});
        for (int i = 0; i < 8; ++i) {
            seg.push_back({25, 1});
            seg.push_back({-10, 1});
        }
        Draw(seg, 1000);
        const int32_t k = ExtractAtrialWaves();
        const AtrialWaveLists& w = WA().atrial_lists;
        int32_t small = 0;
        for (int32_t j = 1; j <= k; ++j)
            if (w.WaveGapBefore[j] > 0 && w.WavePeak[j] - w.WaveGapBefore[j] <= 4) small = j;
        if (rise <= 4) {
            EXPECT_EQ(small, 0);
        } else {
            ASSERT_GT(small, 0);
            EXPECT_EQ(w.WavePeak[small], 344);
            EXPECT_EQ(w.WaveLeftHeight[small], 5);
        }
    }
}

// ---------------------------------------------------------------------------
// Classification and decision on hand-made wave lists.

class AtrialWaveDecision : public ProcessStateTest {
protected:
    static constexpr int kLead = 2;
    static constexpr int kCycles = 10;
    // `count` alike waves 50 samples apart (heights 20, widths 10, core 10),
    // typical values equal to theirs; ten cycles whose complexes lie 200
    // samples apart between them; a regular rhythm of mean RR 200.
    void Waves(int32_t count) {
        WorkArea& wa = WA();
        wa.time.SampleCount = 3000;
        wa.time.RecordLengthFactor = 1.2f;
        wa.cycles.CycleCount[1] = kCycles;
        wa.cycles.MeanRrInterval = 200;
        wa.layout.ChannelsPerGroup = 2;
        wa.ranking.LeadOrderByHS0[1][1] = 3;
        wa.ranking.LeadOrderByHS0[1][2] = kLead;
        for (int c = 1; c <= kCycles; ++c) {
            wa.lead_complexes.LeadMainPeak[kLead][c] = 200 * c + 5;
            wa.lead_complexes.LeadMainPeak[3][c] = 200 * c + 5;
        }
        AtrialWaveLists& w = wa.atrial_lists;
        for (int32_t j = 1; j <= count; ++j) {
            w.WavePeak[j] = 100 + 50 * j;
            w.WavePeakInterval[j] = j > 1 ? 50 : 0;
            w.WaveSpan[j] = 50;
            w.WaveLeftHeight[j] = w.WaveRightHeight[j] = 20;
            w.WaveLeftWidth[j] = w.WaveRightWidth[j] = 10;
            w.WaveCoreHeight[j] = 10;
            w.WavePeakValue[j] = 20;
        }
        w.TypicalPeakInterval = w.TypicalWaveSpan = 50;
        w.TypicalLeftHeight = w.TypicalRightHeight = 20;
        w.TypicalLeftWidth = w.TypicalRightWidth = 10;
        w.TypicalCoreHeight = 10;
    }
    bool Decide(int32_t count, int32_t* typical = nullptr) {
        int32_t t = 0;
        const bool accepted = ClassifyAtrialWaves(1, kLead, count, t);
        if (typical) *typical = t;
        return accepted;
    }
};

// Alike waves in a regular rhythm are classified (the first and last
// near-typical: their interval is judged on one side) and accepted.
TEST_F(AtrialWaveDecision, RegularWavesAreAccepted) {
    Waves(40);
    int32_t typical = 0;
    EXPECT_TRUE(Decide(40, &typical));
    EXPECT_EQ(typical, 38);
    const AtrialWaveLists& w = WA().atrial_lists;
    EXPECT_EQ(w.WaveClass[1], 2);
    EXPECT_EQ(w.WaveClass[2], 1);
    EXPECT_EQ(w.WaveClass[40], 2);
}

// A wave with blanked stretches on both sides, or with a height of 0, stays
// unclassified and breaks the runs; with every third wave so, only pairs
// remain, and pairs count only after a T wave: without runs the lead is
// rejected however many waves are typical.
TEST_F(AtrialWaveDecision, WithoutRunsTheLeadIsRejected) {
    struct Case {
        const char* name;
        bool gaps;
    };
    for (const Case& k : {Case{"blanked on both sides", true}, Case{"no height", false}}) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Waves(40);
        AtrialWaveLists& w = WA().atrial_lists;
        for (int32_t j = 3; j <= 40; j += 3) {
            if (k.gaps) {
                w.WaveGapBefore[j] = w.WavePeak[j] - 20;
                w.WaveGapAfter[j] = w.WavePeak[j] + 20;
            } else {
                w.WaveLeftHeight[j] = 0;
            }
        }
        WA().qtnorms.ExpectedQtSamples = 300;  // no pair lies after a T wave
        EXPECT_FALSE(Decide(40));
        EXPECT_EQ(w.WaveClass[3], 0);
        EXPECT_NE(w.WaveClass[4], 0);

        // Pairs after the T wave do count.
        WA().qtnorms.ExpectedQtSamples = 0;
        EXPECT_TRUE(Decide(40));
    }
}

// Irregular rhythm: with at least twice the cycles + 4 classified waves the
// lead is accepted at once; with fewer, an RR window with more than two
// waves whose sides match decides.  In the own-complex layout the windows
// use only the lead's own complexes.
TEST_F(AtrialWaveDecision, IrregularRhythmRules) {
    Waves(40);
    WA().beatresults.RrIrregular = 1;
    EXPECT_TRUE(Decide(24));  // 24 - 4 = 2 x 10

    // 23 waves: the window rule.  Every wave's sides match: accepted.
    EXPECT_TRUE(Decide(23));
    // No main peaks of the lead's own: the group's strongest lead gives the
    // windows, except in the own-complex layout.
    for (int c = 1; c <= kCycles; ++c) WA().lead_complexes.LeadMainPeak[kLead][c] = 0;
    EXPECT_TRUE(Decide(23));
    WA().layout.LeadLayoutMode = kOwnComplexLayoutMode;
    EXPECT_FALSE(Decide(23));
}

// Regular rhythm, low waves: too few waves of the typical span and right
// width (1.35 x the cycles) reject the lead.
TEST_F(AtrialWaveDecision, LowWavesOfIrregularSpanAreRejected) {
    Waves(40);
    AtrialWaveLists& w = WA().atrial_lists;
    w.TypicalLeftHeight = 19;
    EXPECT_TRUE(Decide(40));
    for (int32_t j = 1; j <= 40; ++j)
        if (j % 3 != 0) w.WaveSpan[j] = w.WaveRightWidth[j] = 80;
    EXPECT_FALSE(Decide(40));
    w.TypicalLeftHeight = 20;
    EXPECT_TRUE(Decide(40));
}

// Regular rhythm, low waves each of which borders a blanked complex (two
// waves to an RR interval, as a flutter conducted 2:1 puts them): their
// spans and right widths are cut, so each counts by its peak interval, within
// a tenth of the typical one.  Peaks 50 samples apart are accepted; peaks
// alternating 44 and 56 samples apart, as the T and P waves of a sinus
// rhythm stand, are not, nor are waves of irregular span that no complex
// cuts.
TEST_F(AtrialWaveDecision, LowWavesCutByTheComplexesCountByTheirPeakInterval) {
    struct Case {
        const char* name;
        int32_t shorter, longer;  // alternating peak intervals
        bool cut;
        bool accepted;
    };
    const Case cases[] = {
        {"cut, 50 apart", 50, 50, true, true},
        {"cut, 45 and 55 apart", 45, 55, true, true},
        {"cut, 44 and 56 apart", 44, 56, true, false},
        {"not cut, 50 apart", 50, 50, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Waves(40);
        AtrialWaveLists& w = WA().atrial_lists;
        w.TypicalLeftHeight = 19;
        for (int32_t j = 1; j <= 40; ++j) {
            // Odd waves follow a complex, even ones precede the next.
            if (k.cut) (j % 2 == 1 ? w.WaveGapBefore[j] : w.WaveGapAfter[j]) = w.WavePeak[j] + (j % 2 == 1 ? -15 : 15);
            w.WaveSpan[j] = j % 2 == 1 ? 25 : 75;
            w.WaveRightWidth[j] = j % 2 == 1 ? 2 : 30;
            if (j > 1) w.WavePeakInterval[j] = j % 2 == 1 ? k.longer : k.shorter;
        }
        EXPECT_EQ(Decide(40), k.accepted);
    }
}

// A flutter conducted 2:1 whose complexes the beat pass measured wide (the
// flutter wave's fast limb fused onto their onset): the stretch blanked for
// each complex takes in all but the top of the left side of the wave rising
// from it, a left height of 5 where the typical wave's is 20.  A wave so cut
// that keeps the march of the waves (its peak 50 samples after the one
// before and before the next) has an acceptable left side, and the waves
// make runs; one out of the march (peaks 36 and 64 samples apart), or a wave
// as low that no blanked stretch cut, stays unclassified, and without runs
// the lead is rejected.
TEST_F(AtrialWaveDecision, WaveRisingFromABlankedComplexKeepsItsCutLeftSide) {
    struct Case {
        const char* name;
        int32_t before, after;  // peak intervals before and after each cut wave
        bool cut;
        bool accepted;
    };
    const Case cases[] = {
        {"cut, in the march", 50, 50, true, true},
        {"cut, 36 and 64 apart", 64, 36, true, false},
        {"not cut, in the march", 50, 50, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Waves(40);
        AtrialWaveLists& w = WA().atrial_lists;
        WA().qtnorms.ExpectedQtSamples = 300;  // no pair lies after a T wave
        for (int32_t j = 1; j <= 40; j += 2) {
            w.WaveLeftHeight[j] = 5;
            if (k.cut) w.WaveGapBefore[j] = w.WavePeak[j] - 15;
            if (j > 1) w.WavePeakInterval[j] = k.before;
            if (j < 40) w.WavePeakInterval[j + 1] = k.after;
        }
        EXPECT_EQ(Decide(40), k.accepted);
        EXPECT_EQ(w.WaveClass[21] != 0, k.accepted);
    }
}

// ---------------------------------------------------------------------------
// Apex scan.

// An apex near the record start whose left foot search runs down to sample
// 2 over a steady rise: the foot test reads nothing before sample 1 (no
// range error) and the wave has no left foot.
class AtrialApexScan : public ProcessStateTest {};

TEST_F(AtrialApexScan, FootSearchAtTheRecordStartReadsNoSampleBeforeTheFirst) {
    WorkArea& wa = WA();
    wa.time.SampleCount = 200;
    wa.cycles.CycleCount[1] = 2;
    wa.scratch.WavePolarity = 1;
    OneLeadSignal& x = wa.sig.OneLeadBuffer;
    x[1] = -28;
    for (int s = 2; s <= 25; ++s) x[s] = static_cast<int16_t>(s - 30);
    x[26] = 10;
    for (int s = 27; s <= 34; ++s) x[s] = 0;
    for (int s = 35; s <= 200; ++s) x[s] = -10;
    EXPECT_NO_THROW(EstimateAtrialRate(1, 2));
    EXPECT_EQ(wa.atrial_lists.WavePeak[1], 0);
}

}  // namespace
}  // namespace ecg::test
