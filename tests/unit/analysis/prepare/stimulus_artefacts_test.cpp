// The artefact stage on drawn leads at the input rate: which spikes are
// bridged, and in which leads, on each side of every bound of the spike
// test (the widest spike, the share of the largest departure that every
// sample keeps, the entry step, the quiet before and after the spike, the
// samples around it), of the group quorum and of the dense train, and
// group by group in a recording of two groups; and the spikes left in the
// signal that make a train too dense to be a heart's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "analysis/prepare/lead_layout.h"
#include "analysis/prepare/spike_trains.h"
#include "analysis/prepare/stimulus_artefacts.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int kLength = 2000;  // samples of every drawn record
constexpr int kAt = 1001;      // first sample of the spike under test

// One lead as drawn: samples 1..kLength, index 0 unused.
using Drawn = std::vector<int16_t>;

class ArtefactStage : public ProcessStateTest {
protected:
    // A record of kLength samples at `rate` in `channels` leads per group
    // (layout `mode`), every lead flat at 0.
    void Record(int rate, uint8_t mode, int16_t channels) {
        WorkArea& wa = WA();
        wa.layout.LeadLayoutMode = mode;
        wa.layout.ChannelsPerGroup = channels;
        wa.time.InputSampleRate = static_cast<int16_t>(rate);
        wa.time.LoadedSampleCount = kLength;
        SetupLeadLayout();
        drawn_.assign(static_cast<std::size_t>(kMaxGroups * channels + 1), Drawn(kLength + 1, 0));
    }
    // Slot k (1..ChannelsPerGroup) of group g as drawn.
    Drawn& Lead(int g, int k) { return drawn_[static_cast<std::size_t>((g - 1) * WA().layout.ChannelsPerGroup + k)]; }
    // Adds the samples `heights` (signal units) from sample `at` in slot k of group g.
    void Add(int g, int k, int at, const std::vector<int>& heights) {
        for (std::size_t j = 0; j < heights.size(); ++j)
            Lead(g, k)[static_cast<std::size_t>(at) + j] = static_cast<int16_t>(Lead(g, k)[at + j] + heights[j]);
    }
    // Writes the drawn leads to the input signal at the record's rate and runs the stage.
    void Run() {
        Write();
        RemoveStimulusArtefacts();
    }
    // Writes the drawn leads to the input signal at the record's rate.
    void Write() {
        WorkArea& wa = WA();
        for (int16_t g = 1; g <= wa.layout.GroupCount; ++g)
            for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k)
                for (int s = 1; s <= kLength; ++s) Input()[LeadOfSlot(g, k)][s] = Lead(g, k)[static_cast<std::size_t>(s)];
    }
    // Slot k of group g as the stage left it.
    Drawn Left(int g, int k) {
        Drawn out(kLength + 1, 0);
        for (int s = 1; s <= kLength; ++s) out[static_cast<std::size_t>(s)] = Input()[LeadOfSlot(g, k)][s];
        return out;
    }
    static LeadSignals& Input() {
        WorkArea& wa = WA();
        if (wa.time.InputSampleRate == 1000) return wa.sig.InputSignal1000;
        if (wa.time.InputSampleRate == 500) return wa.sig.InputSignal500;
        return wa.sig.InputSignal250;
    }

private:
    std::vector<Drawn> drawn_;
};

// Samples from..to of a lead all 0: the flat line a spike on a flat lead is bridged by.
bool FlatOver(const Drawn& x, int from, int to) {
    for (int s = from; s <= to; ++s)
        if (x[static_cast<std::size_t>(s)] != 0) return false;
    return true;
}

// One spike in every lead of a group of twelve on a flat record: bridged
// where it passes the spike test, left as it is where it does not.  The
// widest spike is 12 ms (3, 6 and 12 samples at 250, 500 and 1000 per
// second); every sample departs from the line by a third of the largest
// departure or more; the spike is entered by a step of at least half of
// 0.3 mV and of half its largest departure.
TEST_F(ArtefactStage, ASpikeIsBridgedOnlyWithinTheBoundsOfTheSpikeTest) {
    struct Case {
        const char* name;
        int rate;
        std::vector<int> spike;  // signal units
        bool bridged;
    };
    const std::vector<int> r3(3, 200), r4(4, 200), r6(6, 200), r7(7, 200), r12(12, 200), r13(13, 200);
    const Case cases[] = {
        {"12 ms at 250 per second", 250, r3, true},
        {"16 ms at 250 per second", 250, r4, false},
        {"12 ms at 500 per second", 500, r6, true},
        {"14 ms at 500 per second", 500, r7, false},
        {"12 ms at 1000 per second", 1000, r12, true},
        {"13 ms at 1000 per second", 1000, r13, false},
        {"a sample sagging to a third", 500, {300, 100, 300}, true},
        {"a sample sagging below a third", 500, {300, 99, 300}, false},
        {"a tapering sample at 0.4", 500, {250, 250, 100, 150}, true},
        {"entered by a step of 0.15 mV", 500, {15, 30, 15}, true},
        {"entered by a step of 0.25 mV", 500, {25, 45, 25}, true},
        {"entered by a step of 0.14 mV", 500, {14, 30, 14}, false},
        {"0.29 mV high", 500, {29, 29}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        Record(c.rate, kLayoutOneGroup, 12);
        for (int k = 1; k <= 12; ++k) Add(1, k, kAt, c.spike);
        Run();
        const int end = kAt + static_cast<int>(c.spike.size()) - 1;
        for (int k = 1; k <= 12; ++k) EXPECT_EQ(FlatOver(Left(1, k), kAt, end), c.bridged) << k;
        EXPECT_EQ(WA().prep.ArtefactSpikeCount, c.bridged ? 1 : 0);
        EXPECT_FALSE(WA().prep.ArtefactSpikesLeftIn);
    }
}

// The signal around a spike must be quiet on both sides: no one-sample
// step within 8 ms before its first sample or after its last above a
// quarter of its height.  A spike followed by a steep QRS slope (a notch
// at the onset of a complex) stays in the signal.
TEST_F(ArtefactStage, TheSignalIsQuietBeforeAndAfterABridgedSpike) {
    struct Case {
        const char* name;
        int first_step;  // sample of the first step of the slope, from the spike's first sample
        int step;        // rise per sample, signal units
        bool bridged;
    };
    // A spike of 2 samples of 200 at 500 per second; the slope rises for
    // ten samples and stays up.  8 ms after the spike is 4 samples.
    const Case cases[] = {
        {"a slope of 51 a sample right after", 3, 51, false},
        {"a slope of 50 a sample right after", 3, 50, true},
        {"a slope of 200 a sample 4 samples after", 6, 200, false},
        {"a slope of 200 a sample 5 samples after", 7, 200, true},
        {"a slope of 51 a sample ending right before", -10, 51, false},
        {"a slope of 200 a sample ending 4 samples before", -13, 200, false},
        {"a slope of 200 a sample ending 5 samples before", -14, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        Record(500, kLayoutOneGroup, 12);
        for (int k = 1; k <= 12; ++k) {
            Add(1, k, kAt, {200, 200});
            std::vector<int> slope;
            for (int s = kAt + c.first_step; s <= kLength; ++s) slope.push_back(c.step * std::min(10, s - kAt - c.first_step + 1));
            Add(1, k, kAt + c.first_step, slope);
        }
        const Drawn before = Lead(1, 1);
        Run();
        for (int k = 1; k <= 12; ++k) {
            const Drawn left = Left(1, k);
            const int base = c.first_step < 0 ? 10 * c.step : 0;
            EXPECT_EQ(left[kAt] == base && left[kAt + 1] == base, c.bridged) << k;
            if (!c.bridged) {
                EXPECT_EQ(left, before) << k;
            }
        }
    }
}

// The samples around a spike, before its first and after its last, are
// within half its largest departure of each other: a spike that ends on a
// QRS slope is bridged, a step to a new level is not a spike.
TEST_F(ArtefactStage, TheSamplesAroundABridgedSpikeAreWithinHalfItsHeight) {
    struct Case {
        const char* name;
        int level;  // signal units after the spike
        bool bridged;
    };
    // Spikes of 300 over two samples at 500 per second: the line to a
    // level of 128 leaves departures of 257 and 215.
    const Case cases[] = {{"128 apart", 128, true}, {"129 apart", 129, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        Record(500, kLayoutOneGroup, 12);
        for (int k = 1; k <= 12; ++k) {
            Add(1, k, kAt, {300, 300});
            Add(1, k, kAt + 2, std::vector<int>(static_cast<std::size_t>(kLength - kAt - 1), c.level));
        }
        const Drawn drawn = Lead(1, 1);
        Run();
        for (int k = 1; k <= 12; ++k) {
            const Drawn left = Left(1, k);
            if (c.bridged) {
                EXPECT_EQ(left[kAt], 43) << k;
                EXPECT_EQ(left[kAt + 1], 85) << k;
            } else {
                EXPECT_EQ(left, drawn) << k;
            }
        }
    }
}

// An artefact is a spike that more than half of the group's leads hold: 7
// of 12 leads bridge it in all twelve, 6 of 12 nowhere; in a group of two
// leads both must hold it.
TEST_F(ArtefactStage, MoreThanHalfOfTheGroupsLeadsHoldAnArtefact) {
    struct Case {
        const char* name;
        int16_t channels;
        int with_spike;
        bool bridged;
    };
    const Case cases[] = {
        {"7 of 12 leads", 12, 7, true},
        {"6 of 12 leads", 12, 6, false},
        {"2 of 2 leads", 2, 2, true},
        {"1 of 2 leads", 2, 1, false},
        {"2 of 3 leads", 3, 2, true},
        {"1 of 3 leads", 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        Record(500, kLayoutOneGroup, c.channels);
        for (int k = 1; k <= c.with_spike; ++k) Add(1, k, kAt, {200, 200});
        // A broad wave under the spike in every lead shows the bridge in
        // the leads without it too.
        for (int k = 1; k <= c.channels; ++k) Add(1, k, kAt - 5, {2, 4, 6, 8, 10, 16, 16, 10, 8, 6, 4});
        std::vector<Drawn> drawn;
        for (int k = 1; k <= c.channels; ++k) drawn.push_back(Lead(1, k));
        Run();
        for (int k = 1; k <= c.channels; ++k) {
            const Drawn left = Left(1, k);
            if (c.bridged) {
                EXPECT_EQ(left[kAt], 10) << k;
                EXPECT_EQ(left[kAt + 1], 10) << k;
            } else {
                EXPECT_EQ(left, drawn[static_cast<std::size_t>(k - 1)]) << k;
            }
        }
        EXPECT_EQ(WA().prep.ArtefactSpikeCount, c.bridged ? 1 : 0);
    }
}

// A train whose lines would take more than a quarter of the record is left
// in the signal (the recording is then refused); a quarter or less is
// bridged.
TEST_F(ArtefactStage, ATrainOverAQuarterOfTheRecordIsLeftIn) {
    struct Case {
        const char* name;
        int width, every, count;  // samples, samples, spikes
        bool left_in;
    };
    const Case cases[] = {
        {"a quarter", 2, 7, 250, false},
        {"25.1 %", 2, 7, 251, true},
        {"30 %", 3, 9, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        Record(500, kLayoutOneGroup, 12);
        for (int j = 0; j < c.count; ++j)
            for (int k = 1; k <= 12; ++k) Add(1, k, 20 + j * c.every, std::vector<int>(static_cast<std::size_t>(c.width), 200));
        const Drawn drawn = Lead(1, 1);
        Run();
        EXPECT_EQ(WA().prep.ArtefactSpikesLeftIn, c.left_in);
        EXPECT_EQ(WA().prep.ArtefactSpikeCount, c.left_in ? 0 : c.count);
        EXPECT_EQ(Left(1, 1) == drawn, c.left_in);
    }
}

// Each group of a recording of two groups of six leads is bridged at its
// own spikes only: a spike of group 1 leaves group 2's wave at the same
// samples as it is.
TEST_F(ArtefactStage, EachGroupIsBridgedAtItsOwnSpikes) {
    Record(500, kLayoutByChannelCount, 6);
    ASSERT_EQ(WA().layout.GroupCount, 2);
    for (int k = 1; k <= 6; ++k) {
        Add(1, k, kAt, {200, 200});
        Add(2, k, kAt - 5, {20, 40, 60, 80, 100, 100, 100, 80, 60, 40, 20});
        Add(2, k, kAt + 200, {-200, -200});
    }
    const Drawn wave = Lead(2, 1);
    Run();
    EXPECT_EQ(WA().prep.ArtefactSpikeCount, 2);
    for (int k = 1; k <= 6; ++k) {
        EXPECT_TRUE(FlatOver(Left(1, k), kAt, kAt + 1)) << k;
        EXPECT_TRUE(FlatOver(Left(2, k), kAt + 200, kAt + 201)) << k;
        const Drawn left = Left(2, k);
        for (int s = kAt - 5; s <= kAt + 5; ++s) EXPECT_EQ(left[static_cast<std::size_t>(s)], wave[static_cast<std::size_t>(s)]) << k;
    }
}

// The spikes left in the signal (none bridged) at 500 per second over 4 s
// (2000 samples): a train of them is one that stands faster than 300 per
// minute (more than 20 spikes) in more than half of a group's leads, each
// spike on a quiet signal on both sides and its ends within half its height
// of each other.
TEST_F(ArtefactStage, ATrainLeftInStandsFasterThan300PerMinuteInMostLeads) {
    // The shapes drawn every `every` samples, one after another in turn,
    // each held to the next.
    const std::vector<int> spike = {200, 200, 0};
    // The tip of a steep QRS: a quiet line before it, its S wave right after.
    const std::vector<int> tip = {200, 200, 0, -60, -120, -60, 0};
    // A spike landing 120 above where it left (its largest departure from
    // the line of its ends is 160), and one back down.
    const std::vector<int> up = {200, 200, 120}, down = {-80, -80, 0};
    struct Case {
        const char* name;
        int16_t channels;
        int with_train;  // leads 1..with_train hold it
        int every, count;
        std::vector<std::vector<int>> shapes;
        bool train;
    };
    const Case cases[] = {
        {"330 per minute", 12, 12, 91, 22, {spike}, true},
        {"300 per minute", 12, 12, 100, 20, {spike}, false},
        {"330 per minute in 7 of 12 leads", 12, 7, 91, 22, {spike}, true},
        {"330 per minute in 6 of 12 leads", 12, 6, 91, 22, {spike}, false},
        {"330 per minute in 2 of 2 leads", 2, 2, 91, 22, {spike}, true},
        {"330 per minute in 1 of 2 leads", 2, 1, 91, 22, {spike}, false},
        {"QRS tips at 330 per minute", 12, 12, 91, 22, {tip}, false},
        {"spikes whose ends stand three quarters of their height apart", 12, 12, 91, 22, {up, down}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        Record(500, kLayoutOneGroup, c.channels);
        for (int j = 0; j < c.count; ++j) {
            const std::vector<int>& shape = c.shapes[static_cast<std::size_t>(j) % c.shapes.size()];
            std::vector<int> held(static_cast<std::size_t>(c.every), shape.back());
            std::copy(shape.begin(), shape.end(), held.begin());
            if (j + 1 == c.count) held.resize(shape.size());
            for (int k = 1; k <= c.with_train; ++k) Add(1, k, 20 + j * c.every, held);
        }
        Write();
        FindSpikeTrainsLeftIn();
        EXPECT_EQ(WA().prep.SpikeTrainLeftIn, c.train);
    }
}

}  // namespace
