// Beat outlier tests: amplitude outliers against the group mean RR (lead
// class 4 and the lead quorum), width and amplitude outliers against the
// overall mean, the re-check of non-normal beats, and the swing tests of
// single-lead groups.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/beatpass/beat_pass.h"
#include "analysis/work_area.h"
#include "support/beat_tables.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class BeatOutliers : public ProcessStateTest {
protected:
    // A group of `channels` leads with six beats 200 samples apart, every
    // complex and reference of amplitude `reference`.
    static void Setup(int16_t channels, int16_t reference) {
        ResetBeatTables(channels);
        SetRegularRhythm(1, 6, 200);
        BeatShape shape;
        shape.amplitude = reference;
        for (int16_t lead = 1; lead <= channels; ++lead) {
            SetReferences(lead, shape);
            for (int16_t c = 1; c <= 6; ++c) SetBeat(lead, c, shape);
        }
    }
};

}  // namespace

TEST_F(BeatOutliers, AmplitudeOutlierMarksTheLeadClass) {
    struct Case {
        const char* name;
        int16_t reference, amplitude;
        int16_t before, after;  // intervals around beat 3
        int16_t spike;
        int expected_class;
    };
    const Case cases[] = {
        {"reference 40 is never tested", 40, 401, 200, 200, 0, 0},
        {"reference 40 ignores a spike", 40, 40, 200, 200, 1, 0},
        {"above 10 x", 41, 411, 200, 200, 0, 4},
        {"10 x exactly", 41, 410, 200, 200, 0, 0},
        {"9 x squeezed (0.85 x mean)", 50, 450, 80, 90, 0, 4},
        {"9 x in its place", 50, 450, 200, 210, 0, 0},
        {"9 x next to no interval", 50, 450, 0, 400, 0, 4},
        {"step artefact", 50, 50, 200, 200, 1, 4},
    };
    for (const Case& k : cases) {
        ResetProcessState();
        Setup(1, k.reference);
        WorkArea& wa = WA();
        wa.lead_complexes.BeatAmplitude[1][3] = k.amplitude;
        wa.beatpass.CycleRrIntervals[1][2] = k.before;
        wa.beatpass.CycleRrIntervals[1][3] = k.after;
        wa.noise.CycleJumpAmplitude[1][3] = k.spike;
        MarkAmplitudeOutliers(1);
        EXPECT_EQ(wa.lead_complexes.LeadCycleClass[1][3], k.expected_class) << k.name;
        // A single lead is its own quorum.
        EXPECT_EQ(wa.cycles.CycleStatus[1][3], k.expected_class == 4 ? 3 : 0) << k.name;
    }
}

TEST_F(BeatOutliers, LeadQuorumExcludesTheBeat) {
    struct Case {
        int outliers;  // leads of class 4 (set by this test)
        int shaped;    // leads of class 5 (left by the detection)
        bool excluded;
    };
    // Twelve leads: quorum 3 for classes 1..4, 6 for class 5 and above.
    for (const Case& k : {Case{3, 0, true}, Case{2, 0, false}, Case{0, 6, true}, Case{0, 5, false},
                          Case{2, 5, false}}) {
        ResetProcessState();
        Setup(12, 100);
        WorkArea& wa = WA();
        for (int lead = 1; lead <= k.outliers; ++lead) wa.lead_complexes.BeatAmplitude[lead][4] = 1001;
        for (int lead = 12; lead > 12 - k.shaped; --lead) wa.lead_complexes.LeadCycleClass[lead][4] = 5;
        MarkAmplitudeOutliers(1);
        EXPECT_EQ(wa.cycles.CycleStatus[1][4], k.excluded ? 3 : 0) << k.outliers << " " << k.shaped;
    }
}

TEST_F(BeatOutliers, WidthAndAmplitudeOutliersExcludeOnlySqueezedBeats) {
    struct Case {
        const char* name;
        int16_t width_reference, width, amplitude;
        int16_t before;  // interval before beat 3 (after it: 200)
        bool excluded;
    };
    const Case cases[] = {
        {"wide, squeezed", 10, 81, 100, 30, true},
        {"wide, in its place", 10, 81, 100, 200, false},
        {"8 x exactly", 10, 80, 100, 30, false},
        {"no reference width: width not tested", 0, 500, 100, 30, false},
        {"no reference width: amplitude still tested", 0, 24, 801, 30, true},
    };
    for (const Case& k : cases) {
        ResetProcessState();
        Setup(3, 100);
        WorkArea& wa = WA();
        for (int lead = 1; lead <= 3; ++lead) wa.refs.RefBeatScore[lead] = k.width_reference;
        wa.lead_complexes.BeatWidth[2][3] = k.width;
        wa.lead_complexes.BeatAmplitude[2][3] = k.amplitude;
        wa.beatpass.CycleRrIntervals[1][2] = k.before;
        MarkWidthAndAmplitudeOutliers(1);
        EXPECT_EQ(wa.cycles.CycleStatus[1][3], k.excluded ? 3 : 0) << k.name;
    }
}

TEST_F(BeatOutliers, NonNormalBeatsOfSeveralLeadsLoseTheirLeadClasses) {
    Setup(4, 100);
    WorkArea& wa = WA();
    wa.cycles.CycleStatus[1][2] = 3;
    wa.cycles.CycleStatus[1][5] = 4;
    for (int lead = 1; lead <= 4; ++lead) {
        wa.lead_complexes.LeadCycleClass[lead][2] = 4;
        wa.lead_complexes.LeadCycleClass[lead][5] = 5;
        wa.lead_complexes.LeadCycleClass[lead][3] = 4;  // a normal beat keeps its class
    }
    RecheckNonNormalBeats(1);
    for (int lead = 1; lead <= 4; ++lead) {
        EXPECT_EQ(wa.lead_complexes.LeadCycleClass[lead][2], 0) << lead;
        EXPECT_EQ(wa.lead_complexes.LeadCycleClass[lead][5], 0) << lead;
        EXPECT_EQ(wa.lead_complexes.LeadCycleClass[lead][3], 4) << lead;
    }
    EXPECT_EQ(wa.cycles.CycleStatus[1][2], 3);
    EXPECT_EQ(wa.cycles.CycleStatus[1][5], 4);
}

namespace {

// A single lead whose work buffer rises from 0 to `level` over the 40
// samples after the QRS onset of beat 3 (onset at 290, main peak at 300) and
// stays there: a swing of `level` around beats 2..4 and a baseline slope of
// level / 100 units per sample between the onsets of beats 3 and 4.
// With `flat_baseline` the signal falls back to 0 after sample 330: the
// same swing without a baseline slope.
void SwingAroundBeatThree(int16_t level, bool flat_baseline = false) {
    WorkArea& wa = WA();
    wa.detect.SlopeScanEnd = wa.time.SampleCount - 4;
    auto& w = wa.sig.LeadWorkBuffer;
    for (int i = 1; i <= wa.time.SampleCount; ++i)
        w[i] = static_cast<int16_t>(i <= 290 ? 0 : i >= 330 ? (flat_baseline && i > 330 ? 0 : level)
                                                              : level * (i - 290) / 40);
}

}  // namespace

TEST_F(BeatOutliers, SingleLeadBeatSwingingOverASteepBaselineIsExcluded) {
    struct Case {
        uint8_t status;
        int16_t level;
        bool excluded;
        bool flat_baseline = false;
    };
    // Status 4 only; a swing above 250 and above 3 x the reference (60), and
    // a slope above 0.8 units per sample (level / 100).
    for (const Case& k : {Case{4, 300, true}, Case{4, 250, false}, Case{3, 300, false}, Case{4, 300, false, true}}) {
        ResetProcessState();
        Setup(1, 60);
        WorkArea& wa = WA();
        wa.cycles.CycleStatus[1][3] = k.status;
        SwingAroundBeatThree(k.level, k.flat_baseline);
        RecheckNonNormalBeats(1);
        EXPECT_EQ(wa.cycles.CycleStatus[1][3], k.excluded ? 3 : k.status) << k.level;
        EXPECT_EQ(wa.lead_complexes.LeadCycleClass[1][3], k.excluded ? 5 : 0) << k.level;
    }
}

TEST_F(BeatOutliers, SingleLeadRhythmCodeOfASwingingBeatIsCleared) {
    for (const auto& [level, cleared] : {std::pair{int16_t{300}, true}, std::pair{int16_t{200}, false}}) {
        ResetProcessState();
        Setup(1, 60);
        WorkArea& wa = WA();
        wa.beatpass.CycleRhythmCode[1][3] = 6;
        wa.beatpass.CycleRhythmCode[1][6] = 8;  // far from the swing
        SwingAroundBeatThree(level);
        CheckSingleLeadRhythmCodes(1);
        EXPECT_EQ(wa.beatpass.CycleRhythmCode[1][3], cleared ? 0 : 6) << level;
        EXPECT_EQ(wa.lead_complexes.LeadCycleClass[1][3], cleared ? 5 : 0) << level;
        EXPECT_EQ(wa.beatpass.CycleRhythmCode[1][6], 8) << level;
        EXPECT_EQ(wa.cycles.CycleStatus[1][3], 0) << level;
    }
}
