// Light skeletal-muscle noise over a sinus tachycardia conducted with a
// bundle-branch block or a QRS delay of 0.12 s reads as the same draw
// without noise.  Between 100 and 150 per minute the P wave stands on the T
// wave of the complex before, and under a tremor of 0.05 to 0.1 mV per limb
// electrode (the chest electrodes at 0.6 of it) the single cycles' P waves
// are the noise's as often as the heart's: their PQs agreed on a swing
// 0.12 s before the QRS, spread over more than 0.04 s beside the P wave on
// the T wave, or gave lead II a P wave of the noise's form, and the rhythm
// was read as a wide-QRS tachycardia, urgent, or left undetermined.  The
// averaged stretch before the QRS holds the noise down and its P wave
// decides: the answer is the clean draw's, line for line, level and "cito".
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/muscle_noise_draws.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace bundle_branch_tremor {

class MuscleNoiseBundleBranchTachycardia : public DefaultTablesTest {};

// The chest electrodes' share of a limb electrode's noise.
constexpr double kChestShare = 0.6;

enum class Form { kLeftBlock, kRightBlock, kDelay };

// A sinus rhythm at `bpm` with the PQ `pq` s, drawn at 250 per second.
SyntheticEcgOptions SinusThrough(Form form, uint32_t heart, double bpm, double pq) {
    SyntheticEcgOptions o = form == Form::kLeftBlock    ? LeftBundleBranchBlock(heart)
                            : form == Form::kRightBlock ? RightBundleBranchBlock(heart)
                                                        : PlainRecording(heart);
    if (form == Form::kDelay) o.qrs_scale = 1.26;  // a QRS of 0.12 s
    o.heart_rate_bpm = bpm;
    o.pq_s = pq;
    o.sample_rate = 250;
    return o;
}

struct Case {
    const char* name;
    Form form;
    uint32_t heart;
    double bpm, pq, mv;
    uint32_t muscle_seed;
    int rate = 250;  // samples per second
};

TEST_F(MuscleNoiseBundleBranchTachycardia, LightTremorReadsAsWithout) {
    const Case cases[] = {
        // The P wave on the T wave found, the cycles' PQs spread by the noise.
        {"RBBB 120, PQ 0.24, 0.05 mV, noise 11", Form::kRightBlock, 102, 120, 0.24, 0.05, 11},
        // The cycles agreed on a swing 0.12 s before the QRS.
        {"RBBB 120, PQ 0.24, 0.05 mV, noise 23", Form::kRightBlock, 102, 120, 0.24, 0.05, 23},
        // Lead II's P wave of the single cycles two-phase, its negative part larger.
        {"LBBB 120, PQ 0.24, 0.05 mV, noise 11", Form::kLeftBlock, 102, 120, 0.24, 0.05, 11},
        // P waves before too few cycles taken for dissociated ones at 140.
        {"LBBB 140, PQ 0.16, 0.1 mV, noise 23", Form::kLeftBlock, 101, 140, 0.16, 0.1, 23},
        {"RBBB 150, PQ 0.24, 0.05 mV, noise 11", Form::kRightBlock, 102, 150, 0.24, 0.05, 11},
        {"delay 140, PQ 0.16, 0.05 mV, noise 11", Form::kDelay, 101, 140, 0.16, 0.05, 11},
        {"delay 150, PQ 0.32, 0.05 mV, noise 11", Form::kDelay, 103, 150, 0.32, 0.05, 11},
        // The averaged stretch's P wave found, and an interval a lead's main
        // peak ended early under the noise, its beat of another form, taken
        // for a capture that cleared the PQ: a wide-QRS tachycardia, "cito".
        {"RBBB 140, PQ 0.16, 0.1 mV, noise 11", Form::kRightBlock, 101, 140, 0.16, 0.1, 11},
        {"RBBB 150, PQ 0.16, 0.1 mV, noise 23", Form::kRightBlock, 101, 150, 0.16, 0.1, 23},
        // The fused onsets walked a few samples to the noise's excursions, a
        // third of the intervals left out of the averaged stretch: a
        // junctional rhythm, or the wide-QRS tachycardia line.
        {"delay 140, PQ 0.16, 0.1 mV, noise 11", Form::kDelay, 101, 140, 0.16, 0.1, 11},
        {"RBBB 140, PQ 0.16, 0.1 mV, noise 11, heart 103", Form::kRightBlock, 103, 140, 0.16, 0.1, 11},
        // A long PQ puts the P wave on the T wave's down-slope, beside the T
        // wave's own departure from its lead vector (inverted in II), which
        // the noise made the first residue's largest hump: left out of the
        // T wave's lead vector in the P wave's stead, the P wave passed into
        // that vector.  The residue kept a narrowed P wave, its onset some
        // 0.20 s before the QRS (the first-degree block lost) ...
        {"LBBB 140, PQ 0.24, 0.05 mV, noise 23, heart 7", Form::kLeftBlock, 7, 140, 0.24, 0.05, 23},
        {"LBBB 140, PQ 0.24, 0.1 mV, noise 5, heart 103", Form::kLeftBlock, 103, 140, 0.24, 0.1, 5},
        // ... or no P wave, and the wide-QRS tachycardia line, "cito".
        {"LBBB 140, PQ 0.24, 0.1 mV, noise 11, heart 7", Form::kLeftBlock, 7, 140, 0.24, 0.1, 11},
        {"LBBB 140, PQ 0.24, 0.05 mV, noise 23, heart 102", Form::kLeftBlock, 102, 140, 0.24, 0.05, 23},
        {"LBBB 140, PQ 0.24, 0.1 mV, noise 23, heart 27", Form::kLeftBlock, 27, 140, 0.24, 0.1, 23},
        // The single cycles' fused ends and onsets walked a few samples to
        // the noise's excursions, and the shortest stretch of the cycles
        // ended inside the P wave, which still rose at its earlier end: the
        // onset taken there read a PQ of 0.16-0.20 s, the first-degree
        // block lost.
        {"LBBB 140, PQ 0.24, 0.1 mV, noise 11, heart 3", Form::kLeftBlock, 3, 140, 0.24, 0.1, 11},
        {"LBBB 140, PQ 0.24, 0.05 mV, noise 5, heart 101", Form::kLeftBlock, 101, 140, 0.24, 0.05, 5},
        {"LBBB 140, PQ 0.24, 0.05 mV, noise 11, heart 102", Form::kLeftBlock, 102, 140, 0.24, 0.05, 11},
        {"LBBB 140, PQ 0.24, 0.05 mV, noise 11, heart 7, 500/s", Form::kLeftBlock, 7, 140, 0.24, 0.05, 11, 500},
        {"LBBB 140, PQ 0.24, 0.1 mV, noise 5, heart 102, 500/s", Form::kLeftBlock, 102, 140, 0.24, 0.1, 5, 500},
        {"LBBB 140, PQ 0.24, 0.1 mV, noise 5, heart 27, 1000/s", Form::kLeftBlock, 27, 140, 0.24, 0.1, 5, 1000},
        {"LBBB 140, PQ 0.24, 0.05 mV, noise 23, heart 101, 1000/s", Form::kLeftBlock, 101, 140, 0.24, 0.05, 23, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = SinusThrough(c.form, c.heart, c.bpm, c.pq);
        o.sample_rate = c.rate;
        const ordered_json clean = AnswerUnderNoise({c.name, o, 0, kChestShare, 1});
        const std::vector<std::string> clean_lines = ConclusionLines(clean);
        ASSERT_FALSE(clean_lines.empty());
        EXPECT_EQ(clean_lines.front().rfind("-Синусовый ритм", 0), 0u) << Joined(clean_lines);
        EXPECT_EQ(clean["decision"]["cito"], "false");
        const ordered_json doc = AnswerUnderNoise({c.name, o, LeadIUv(c.mv), kChestShare, c.muscle_seed});
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(lines, clean_lines) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]);
    }
}

// The same in lead groups of six and of four: each group's leads averaged
// over its own cycles, the tremor read over the twelve leads as one
// recording.
TEST_F(MuscleNoiseBundleBranchTachycardia, LightTremorReadsAsWithoutInLeadGroups) {
    const Case c = {"RBBB 120, PQ 0.24, 0.05 mV, noise 11", Form::kRightBlock, 102, 120, 0.24, 0.05, 11};
    const NoisyDraw draw{c.name, SinusThrough(c.form, c.heart, c.bpm, c.pq), LeadIUv(c.mv), kChestShare, c.muscle_seed};
    for (const LeadGroups groups : {LeadGroups::kTwoOfSix, LeadGroups::kThreeOfFour}) {
        SCOPED_TRACE(groups == LeadGroups::kTwoOfSix ? "two groups of six" : "three groups of four");
        const ordered_json clean = AnswerUnderNoiseStoredAs(draw, 0, groups, {});
        const std::vector<std::string> clean_lines = ConclusionLines(clean);
        ExpectLines(clean_lines, {"-Синусовый ритм с ЧСС 120 уд/мин.", "-АВ-блокада I степени"}, {});
        const ordered_json doc = AnswerUnderNoiseStoredAs(draw, draw.uv, groups, {});
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(lines, clean_lines) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]);
    }
}
// A sinus tachycardia conducted with a bundle-branch block reads the same
// stored in lead groups as in twelve leads: its P wave on the T wave
// before is found in the averaged stretch of the groups.  Stored in groups,
// each case read the wide-QRS tachycardia line, "cito": in a group of the
// chest leads V3..V6 the left block's T waves stepped across the
// detection's widened window at every beat and set all its beats apart; a
// group whose leads see the left block's complex as one broad R found its
// fused end in too few beats to average; the limb leads alone measured the
// complex longer than the chest leads, and the stretch of the groups ended
// short of the P wave.
TEST_F(MuscleNoiseBundleBranchTachycardia, ReadsAsTwelveLeadsInLeadGroups) {
    struct GroupedCase {
        const char* name;
        Form form;
        uint32_t heart;
        double bpm, pq, mv;
        uint32_t muscle_seed;
        LeadGroups groups;
    };
    const GroupedCase cases[] = {
        {"LBBB 140, PQ 0.16, two groups of six", Form::kLeftBlock, 101, 140, 0.16, 0, 1, LeadGroups::kTwoOfSix},
        {"LBBB 140, PQ 0.16, three groups of four", Form::kLeftBlock, 101, 140, 0.16, 0, 1, LeadGroups::kThreeOfFour},
        {"LBBB 150, PQ 0.16, three groups of four", Form::kLeftBlock, 101, 150, 0.16, 0, 1, LeadGroups::kThreeOfFour},
        {"LBBB 150, PQ 0.24, two groups of six", Form::kLeftBlock, 102, 150, 0.24, 0, 1, LeadGroups::kTwoOfSix},
        {"LBBB 150, PQ 0.24, three groups of four", Form::kLeftBlock, 102, 150, 0.24, 0, 1, LeadGroups::kThreeOfFour},
        {"RBBB 150, PQ 0.16, three groups of four", Form::kRightBlock, 101, 150, 0.16, 0, 1, LeadGroups::kThreeOfFour},
        // Under a light tremor the fused onsets of the group of I, II, III
        // and V1..V3 walked a few samples to the noise's excursions, and a
        // third of its intervals were left out of the averaged stretch.
        {"RBBB 140, PQ 0.16, 0.1 mV, noise 11, two groups of six", Form::kRightBlock, 101, 140, 0.16, 0.1, 11,
         LeadGroups::kTwoOfSix},
    };
    for (const GroupedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const NoisyDraw draw{c.name, SinusThrough(c.form, c.heart, c.bpm, c.pq), c.mv > 0 ? LeadIUv(c.mv) : 0,
                             kChestShare, c.muscle_seed};
        const ordered_json twelve = AnswerUnderNoise(draw);
        const std::vector<std::string> twelve_lines = ConclusionLines(twelve);
        ASSERT_FALSE(twelve_lines.empty());
        EXPECT_EQ(twelve_lines.front().rfind("-Синусовый ритм", 0), 0u) << Joined(twelve_lines);
        EXPECT_EQ(twelve["decision"]["cito"], "false");
        const ordered_json doc = AnswerUnderNoiseStoredAs(draw, draw.uv, c.groups, {});
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(lines, twelve_lines) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], twelve["commonRec"]["code"]);
        EXPECT_EQ(doc["decision"]["cito"], twelve["decision"]["cito"]);
    }
}

// A left bundle-branch block at a resting or moderately fast sinus rate
// reads the same stored in three groups of four leads as in twelve leads.
// In the group of aVL, aVF, V5 and V6 the block's large discordant T wave
// stands at the end of the detection's widened window at every beat, and
// V5 and V6 were marked with a baseline step at nearly every beat: the two
// leads set every beat of the group apart and the recording was refused
// with an empty answer, or, the beats kept, V5 and V6 were left without a
// delineated cycle and the recording was refused for too few normal
// complexes in V5.
TEST_F(MuscleNoiseBundleBranchTachycardia, LeftBlockAtRestingRatesReadsAsTwelveLeadsInThreeGroups) {
    struct RateCase {
        const char* name;
        uint32_t heart;
        double bpm, pq, mv;
        int rate;
    };
    const RateCase cases[] = {
        {"60, PQ 0.16", 101, 60, 0.16, 0, 250},
        {"60, PQ 0.24", 102, 60, 0.24, 0, 250},
        {"100, PQ 0.16", 101, 100, 0.16, 0, 250},
        {"100, PQ 0.24", 102, 100, 0.24, 0, 250},
        {"120, PQ 0.16", 102, 120, 0.16, 0, 250},
        {"60, PQ 0.24, 0.05 mV, 1000 per second", 101, 60, 0.24, 0.05, 1000},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = SinusThrough(Form::kLeftBlock, c.heart, c.bpm, c.pq);
        o.sample_rate = c.rate;
        const NoisyDraw draw{c.name, o, c.mv > 0 ? LeadIUv(c.mv) : 0, kChestShare, 11};
        const ordered_json twelve = AnswerUnderNoise(draw);
        const std::vector<std::string> twelve_lines = ConclusionLines(twelve);
        ExpectLines(twelve_lines, {"-Синусовый ритм", "-Полная блокада левой ножки пучка Гиса"}, {});
        const ordered_json doc = AnswerUnderNoiseStoredAs(draw, draw.uv, LeadGroups::kThreeOfFour, {});
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(lines, twelve_lines) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], twelve["commonRec"]["code"]);
        EXPECT_EQ(doc["decision"]["cito"], twelve["decision"]["cito"]);
    }
}
}  // namespace bundle_branch_tremor
