// Pacing found in a recording not marked as paced, on hand-set work areas:
// the QRS onsets of the load-time detection and the bridged spikes listed
// in each lead group (samples at 250 per second).  A stimulus leads every
// complex at one delay (the first complex may lie too near the record's
// start for its stimulus to be in it), at least three complexes are led,
// and every group shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/prepare/lead_layout.h"
#include "analysis/prepare/unflagged_pacing.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// One group's complexes and the spikes bridged in it.
struct GroupDraw {
    std::vector<int32_t> onsets;  // QRS onsets, samples
    std::vector<int32_t> spikes;  // first samples of the spikes, in time order
};

class UnflaggedPacing : public ProcessStateTest {
protected:
    // A record of the given groups: one group of twelve leads, or two of six.
    static bool Paced(const std::vector<GroupDraw>& groups) {
        ResetProcessState();
        WorkArea& wa = WA();
        wa.layout.LeadLayoutMode = groups.size() == 1 ? kLayoutOneGroup : kLayoutByChannelCount;
        wa.layout.ChannelsPerGroup = groups.size() == 1 ? 12 : 6;
        wa.time.InputSampleRate = 500;
        SetupLeadLayout();
        EXPECT_EQ(wa.layout.GroupCount, static_cast<int16_t>(groups.size()));
        for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
            const GroupDraw& d = groups[static_cast<std::size_t>(g - 1)];
            wa.cycles.CycleCount[g] = static_cast<int16_t>(d.onsets.size());
            for (int16_t c = 1; c <= wa.cycles.CycleCount[g]; ++c)
                for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k)
                    wa.lead_complexes.LeadQrsOnset[LeadOfSlot(g, k)][c] = d.onsets[static_cast<std::size_t>(c - 1)];
            wa.prep.ArtefactSpikesListed[g] = static_cast<int16_t>(d.spikes.size());
            for (std::size_t j = 0; j < d.spikes.size(); ++j)
                wa.prep.ArtefactSpikeAt[g][static_cast<int>(j) + 1] = d.spikes[j];
        }
        FindPacingWithoutFlag();
        return wa.prep.PacingWithoutFlag;
    }
};

// Complexes every 200 samples from `first`, `count` of them, each led by a
// spike `delays[j % size]` samples before it where its onset lies past
// `unled_before`.
GroupDraw Led(int32_t first, int count, const std::vector<int32_t>& delays, int32_t unled_before = 0) {
    GroupDraw d;
    for (int j = 0; j < count; ++j) {
        const int32_t q = first + 200 * j;
        d.onsets.push_back(q);
        if (q >= unled_before) d.spikes.push_back(q - delays[static_cast<std::size_t>(j) % delays.size()]);
    }
    return d;
}

TEST_F(UnflaggedPacing, AStimulusLeadsEveryComplexAtOneDelayInEveryGroup) {
    struct Case {
        std::string name;
        std::vector<GroupDraw> groups;
        bool paced;
    };
    // 0.35 s is 88 samples (rounded), 30 ms is 8.
    const GroupDraw train = {{100, 300, 500, 700, 800}, {40, 170, 300, 430, 560, 690}};
    const Case cases[] = {
        {"six complexes led at 40 ms", {Led(100, 6, {10})}, true},
        {"the first complex at 0.24 s unled", {Led(60, 6, {10}, 100)}, true},
        {"the first complex at 0.36 s unled", {Led(90, 6, {10}, 100)}, false},
        {"delays spread by 32 ms", {Led(100, 6, {10, 18})}, true},
        {"delays spread by 36 ms", {Led(100, 6, {10, 19})}, false},
        {"delays spread by 56 ms", {Led(100, 6, {10, 24})}, false},
        {"two of three complexes led", {Led(60, 3, {10}, 100)}, false},
        {"three of four complexes led", {Led(60, 4, {10}, 100)}, true},
        {"two groups led", {Led(100, 6, {10}), Led(100, 6, {12})}, true},
        {"the first of two groups led", {Led(100, 6, {10}), train}, false},
        {"the last of two groups led", {train, Led(100, 6, {10})}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Paced(c.groups), c.paced);
    }
}

}  // namespace
