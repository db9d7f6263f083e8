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
#include "support/dissociation_recordings.h"
#include "support/fast_wide_rhythm_recordings.h"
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
        // A swing between the beats below the tremor's: the shorter
        // stretches' largest hump was the T wave's departure from its lead
        // vector, inverted in II, III and aVF, and none of their other
        // summits was read; the P wave beside it, farther from the QRS, was
        // passed over in the stretch to the leads' earliest ends as if
        // judged there, and the rhythm read as a wide-QRS tachycardia.
        {"LBBB 140, PQ 0.24, 0.05 mV, noise 23, heart 3, 500/s", Form::kLeftBlock, 3, 140, 0.24, 0.05, 23, 500},
        // The averaged stretch's P wave found, and the P wave fitted in the
        // odd or the even cycles, or a half of the recording, with the
        // whole average's hump at the whole average's apex read 0.55 to
        // 1.6 of the whole's: the part's own hump, a few samples aside or
        // of another width under the noise, reads within a quarter of it.
        // Taken for P waves of their own beside the complexes, the wide-QRS
        // tachycardia line, "cito", or the first-degree block lost.
        {"LBBB 140, PQ 0.24, 0.1 mV, noise 23, heart 7", Form::kLeftBlock, 7, 140, 0.24, 0.1, 23},
        {"LBBB 140, PQ 0.24, 0.1 mV, noise 5, heart 3, 500/s", Form::kLeftBlock, 3, 140, 0.24, 0.1, 5, 500},
        {"LBBB 140, PQ 0.24, 0.1 mV, noise 11, heart 27, 500/s", Form::kLeftBlock, 27, 140, 0.24, 0.1, 11, 500},
        {"LBBB 140, PQ 0.24, 0.1 mV, noise 11, heart 101, 1000/s", Form::kLeftBlock, 101, 140, 0.24, 0.1, 11, 1000},
        {"LBBB 140, PQ 0.24, 0.1 mV, noise 23, heart 103, 1000/s", Form::kLeftBlock, 103, 140, 0.24, 0.1, 23, 1000},
        // A tremor of 0.05 mV whose swing between the short stretches
        // between the beats reached a level of 1 in only four to six of
        // the twelve leads, read as none: a quarter of the cycles, its
        // hump 0.5 to 0.73 of the whole's, was not read again at its own
        // hump, ...
        {"LBBB 140, PQ 0.24, 0.05 mV, noise 23, heart 7, 500/s", Form::kLeftBlock, 7, 140, 0.24, 0.05, 23, 500},
        {"LBBB 140, PQ 0.24, 0.05 mV, noise 5, heart 102, 1000/s", Form::kLeftBlock, 102, 140, 0.24, 0.05, 5, 1000},
        // ... the single cycles' P waves, scattered by the noise, taken for
        // dissociated ones and the averaged stretch not searched at 130
        // per minute and more, ...
        {"LBBB 140, PQ 0.24, 0.05 mV, noise 11, heart 101, 500/s", Form::kLeftBlock, 101, 140, 0.24, 0.05, 11, 500},
        {"LBBB 140, PQ 0.24, 0.05 mV, noise 5, heart 27, 1000/s", Form::kLeftBlock, 27, 140, 0.24, 0.05, 5, 1000},
        // ... or a PQ read short of the clean draw's, the first-degree
        // block lost.
        {"LBBB 140, PQ 0.24, 0.05 mV, noise 5, heart 102, 500/s", Form::kLeftBlock, 102, 140, 0.24, 0.05, 5, 500},
        {"LBBB 140, PQ 0.24, 0.05 mV, noise 11, heart 7, 1000/s", Form::kLeftBlock, 7, 140, 0.24, 0.05, 11, 1000},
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

// Below the tremor's swing between the beats the shorter stretches, whose
// largest hump was the T wave's departure from its lead vector, inverted in
// II, III and aVF, read none of their other summits: the P wave standing
// beside that hump, farther from the QRS, is read in the stretch to the
// leads' earliest ends, and the rhythm is the sinus tachycardia of the
// clean draw with its left bundle-branch block, not a wide-QRS
// tachycardia, "cito", with the first-degree block of the clean draw.
TEST_F(MuscleNoiseBundleBranchTachycardia, LongPqBelowTremorReadsSinusRhythm) {
    const Case cases[] = {
        {"0.05 mV, noise 5, heart 3, 1000/s", Form::kLeftBlock, 3, 140, 0.24, 0.05, 5, 1000},
        {"0.05 mV, noise 11, heart 27, 1000/s", Form::kLeftBlock, 27, 140, 0.24, 0.05, 11, 1000},
        {"0.05 mV, noise 11, heart 102, 1000/s", Form::kLeftBlock, 102, 140, 0.24, 0.05, 11, 1000},
        {"0.05 mV, noise 11, heart 103, 500/s", Form::kLeftBlock, 103, 140, 0.24, 0.05, 11, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = SinusThrough(c.form, c.heart, c.bpm, c.pq);
        o.sample_rate = c.rate;
        const ordered_json doc = AnswerUnderNoise({c.name, o, LeadIUv(c.mv), kChestShare, c.muscle_seed});
        const std::vector<std::string> lines = ConclusionLines(doc);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "-Синусовый ритм с ЧСС 140 уд/мин.") << Joined(lines);
        ExpectLines(lines, {"-Синусовая тахикардия", "-АВ-блокада I степени", "-Полная блокада левой ножки пучка Гиса"},
                    {"-Тахикардический ритм с широкими комплексами QRS"});
        EXPECT_EQ(doc["decision"]["cito"], "false");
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
        {"LBBB 120, PQ 0.16, two groups of six", Form::kLeftBlock, 102, 120, 0.16, 0, 1, LeadGroups::kTwoOfSix},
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
// complexes in V5.  Under a tremor the group of aVL, aVF, V5 and V6 sees
// the complex begin in two sets of leads (aVL at its first deflection, V5
// and V6 at their R's rise some 70 ms later): where the noise walked the
// onset of V5 or V6 back to the first deflection, the beat was placed at
// the early set's onset, its intervals read 0.07 s short and long, and the
// regular rhythm read as a sinus arrhythmia.  At 120 per minute the group
// of I, II, V1 and V2 places the complex's onset some 20 ms later than
// twelve leads do: the blanking of lead II leaves the first rise of the
// complex, and the atrial-wave search read the P wave and that rise, a
// pair 0.13 s apart in every cycle, as regular atrial waves, and a
// flutter was read beside the sinus rhythm.
TEST_F(MuscleNoiseBundleBranchTachycardia, LeftBlockAtRestingRatesReadsAsTwelveLeadsInThreeGroups) {
    struct RateCase {
        const char* name;
        uint32_t heart;
        double bpm, pq, mv;
        int rate;
        uint32_t muscle_seed = 11;
    };
    const RateCase cases[] = {
        {"60, PQ 0.16", 101, 60, 0.16, 0, 250},
        {"60, PQ 0.24", 102, 60, 0.24, 0, 250},
        {"100, PQ 0.16", 101, 100, 0.16, 0, 250},
        {"100, PQ 0.24", 102, 100, 0.24, 0, 250},
        {"120, PQ 0.16", 102, 120, 0.16, 0, 250},
        {"60, PQ 0.24, 0.05 mV, 1000 per second", 101, 60, 0.24, 0.05, 1000},
        // Read as a sinus arrhythmia: one beat in three to five placed at
        // the early set's onset.
        {"60, PQ 0.16, 0.1 mV", 101, 60, 0.16, 0.1, 250},
        {"75, PQ 0.16, 0.05 mV, 500 per second", 101, 75, 0.16, 0.05, 500},
        {"75, PQ 0.16, 0.1 mV, 500 per second, noise 5", 101, 75, 0.16, 0.1, 500, 5},
        {"75, PQ 0.24, 0.1 mV, 500 per second, noise 5", 101, 75, 0.24, 0.1, 500, 5},
        {"75, PQ 0.16, 0.1 mV, 1000 per second", 102, 75, 0.16, 0.1, 1000},
        {"100, PQ 0.16, 0.1 mV", 101, 100, 0.16, 0.1, 250},
        // V5 refused for too few normal complexes: the baseline step after
        // a beat was judged against the next beat's detected onset, up the
        // R wave's rise, before that beat was located again.
        {"60, PQ 0.24, 0.1 mV, 500 per second", 102, 60, 0.24, 0.1, 500},
        {"70, PQ 0.24, 0.1 mV, 500 per second", 102, 70, 0.24, 0.1, 500},
        {"80, PQ 0.16, 0.05 mV", 101, 80, 0.16, 0.05, 250},
        {"80, PQ 0.24, 0.1 mV", 102, 80, 0.24, 0.1, 250},
        {"100, PQ 0.16, 0.05 mV, 500 per second", 101, 100, 0.16, 0.05, 500},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = SinusThrough(Form::kLeftBlock, c.heart, c.bpm, c.pq);
        o.sample_rate = c.rate;
        const NoisyDraw draw{c.name, o, c.mv > 0 ? LeadIUv(c.mv) : 0, kChestShare, c.muscle_seed};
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

// A left bundle-branch block at 140 per minute with a PQ of 0.24 s, its P
// wave on the down-slope of the T wave before, under a tremor whose T-wave
// departure from its lead vector outweighs that P wave (the hump upright in
// II is the one left out of the T wave's lead vector).  Stored in two lead
// groups of six the averaged stretch of the groups holds the same P wave,
// and the answer is the twelve leads' under the same tremor.  In three
// groups of four the P wave is found as well: the rhythm reads sinus with
// its first-degree block and left bundle-branch block, not a wide-QRS
// tachycardia (the answer adds a supraventricular extrasystole line the
// twelve leads do not read).  Through two limb leads the P wave on the T
// wave is not sought (its stretch is read over twelve leads): the rhythm
// reads as a regular wide-complex tachycardia without a P wave of its own,
// with or without the tremor.
TEST_F(MuscleNoiseBundleBranchTachycardia, LongPqUnderTremorInLeadGroupsAndThroughTwoLeads) {
    enum class Reading { kAsTwelveLeads, kSinusWithItsBlocks, kAsWithoutTremor };
    struct StoredCase {
        const char* name;
        uint32_t heart;
        double mv;
        uint32_t muscle_seed;
        LeadGroups groups;
        std::vector<int> leads;  // 1 I .. 12 V6; empty: all twelve
        Reading reading;
        int rate = 250;  // samples per second
    };
    const StoredCase cases[] = {
        {"0.05 mV, noise 23, heart 7, two groups of six", 7, 0.05, 23, LeadGroups::kTwoOfSix, {},
         Reading::kAsTwelveLeads},
        {"0.05 mV, noise 23, heart 102, two groups of six", 102, 0.05, 23, LeadGroups::kTwoOfSix, {},
         Reading::kAsTwelveLeads},
        {"0.05 mV, noise 23, heart 7, three groups of four", 7, 0.05, 23, LeadGroups::kThreeOfFour, {},
         Reading::kSinusWithItsBlocks},
        {"0.05 mV, noise 23, heart 102, three groups of four", 102, 0.05, 23, LeadGroups::kThreeOfFour, {},
         Reading::kSinusWithItsBlocks},
        {"0.1 mV, noise 5, heart 103, three groups of four", 103, 0.1, 5, LeadGroups::kThreeOfFour, {},
         Reading::kSinusWithItsBlocks},
        {"0.05 mV, noise 23, heart 7, I and II", 7, 0.05, 23, LeadGroups::kOne, {1, 2}, Reading::kAsWithoutTremor},
        {"0.05 mV, noise 23, heart 7, II and III", 7, 0.05, 23, LeadGroups::kOne, {2, 3}, Reading::kAsWithoutTremor},
        {"0.1 mV, noise 11, heart 7, I and II", 7, 0.1, 11, LeadGroups::kOne, {1, 2}, Reading::kAsWithoutTremor},
        {"0.05 mV, noise 23, heart 102, II and III", 102, 0.05, 23, LeadGroups::kOne, {2, 3},
         Reading::kAsWithoutTremor},
        {"0.1 mV, noise 23, heart 27, I and II", 27, 0.1, 23, LeadGroups::kOne, {1, 2}, Reading::kAsWithoutTremor},
        // A tremor of 0.05 mV whose swing between the beats reaches a level
        // of 1 in a third of the twelve leads or more is a tremor in the
        // groups as in twelve leads.
        {"0.05 mV, noise 5, heart 102, 1000/s, two groups of six", 102, 0.05, 5, LeadGroups::kTwoOfSix, {},
         Reading::kAsTwelveLeads, 1000},
        {"0.05 mV, noise 11, heart 101, 1000/s, two groups of six", 101, 0.05, 11, LeadGroups::kTwoOfSix, {},
         Reading::kAsTwelveLeads, 1000},
        {"0.05 mV, noise 5, heart 102, 1000/s, three groups of four", 102, 0.05, 5, LeadGroups::kThreeOfFour, {},
         Reading::kSinusWithItsBlocks, 1000},
        {"0.05 mV, noise 11, heart 3, 1000/s, three groups of four", 3, 0.05, 11, LeadGroups::kThreeOfFour, {},
         Reading::kSinusWithItsBlocks, 1000},
        {"0.05 mV, noise 5, heart 102, 1000/s, I and II", 102, 0.05, 5, LeadGroups::kOne, {1, 2},
         Reading::kAsWithoutTremor, 1000},
        {"0.05 mV, noise 5, heart 101, 1000/s, II and III", 101, 0.05, 5, LeadGroups::kOne, {2, 3},
         Reading::kAsWithoutTremor, 1000},
    };
    const std::vector<std::string> sinus_with_blocks = {
        "-Синусовый ритм с ЧСС 140 уд/мин.", "-АВ-блокада I степени", "-Полная блокада левой ножки пучка Гиса"};
    const std::string wide_qrs = "-Тахикардический ритм с широкими комплексами QRS";
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = SinusThrough(Form::kLeftBlock, c.heart, 140, 0.24);
        o.sample_rate = c.rate;
        const NoisyDraw draw{c.name, o, LeadIUv(c.mv), kChestShare, c.muscle_seed};
        const ordered_json doc = AnswerUnderNoiseStoredAs(draw, draw.uv, c.groups, c.leads);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ASSERT_FALSE(lines.empty());
        if (c.reading == Reading::kAsWithoutTremor) {
            EXPECT_EQ(lines.front().rfind(wide_qrs, 0), 0u) << Joined(lines);
            const ordered_json clean = AnswerUnderNoiseStoredAs(draw, 0, c.groups, c.leads);
            EXPECT_EQ(lines, ConclusionLines(clean)) << Joined(lines);
            EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]);
            EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]);
            continue;
        }
        ExpectLines(lines, sinus_with_blocks, {wide_qrs});
        EXPECT_EQ(doc["decision"]["cito"], "false");
        if (c.reading == Reading::kAsTwelveLeads) {
            const ordered_json twelve = AnswerUnderNoise(draw);
            EXPECT_EQ(lines, ConclusionLines(twelve)) << Joined(lines);
            EXPECT_EQ(doc["commonRec"]["code"], twelve["commonRec"]["code"]);
        }
    }
}

// A sinus tachycardia at 130-150 per minute through a complete left or
// right bundle-branch block, stored in three groups of four leads, under a
// tremor of 0.05 or 0.1 mV at each limb electrode.  In a group of a few
// leads the fused end of some complexes runs on over the T wave and the P
// wave after it: the beat pass sets those complexes apart as deviating, a
// third of the group's cycles and more, and with the cycles whose interval
// the noise moved, too few were left regular to average.  The P wave on the
// T wave before was not sought and the rhythm read as the wide-QRS
// tachycardia, urgent.  Deviating complexes that stand on time and whose
// fused end ran on join the averaged stretch: the rhythm reads sinus with
// its block, not urgent.  In V3-V6 of a left block under the tremor the
// beat pass sets apart complexes of the usual width too, while the other
// groups keep the same beats: they join as well.  Clean, through a right
// block at 130 or 150 per minute, the complexes set apart in I, II, III
// and aVR have a fused end that ran on, and they and the cycles after them
// join without the tremor.  At 130 per minute through a right block with a
// PQ of 0.32 s, clean too, the P wave starts right after the complex
// before, on its ST segment, upright in II, III and aVF, and the T wave's
// down-slope runs higher than it out of the stretch to the complexes'
// fused ends: the P wave was taken on that slope at a PQ of 0.19-0.20 s,
// and the ST level, read on the real P wave's rise, was an acute inferior
// injury, urgent.  The P wave is its own summit beyond that slope: no
// injury is read, also where the limb leads' group measures the mean RR a
// sample longer than the others (116 samples, 129 per minute), the onsets
// of its first and last complexes a sample or two apart from theirs.  A
// ventricular tachycardia at 150 per minute conducted back to the atria
// (its P waves inverted in II, III and aVF), a complex of the same width
// set apart among its beats, and one with dissociated P waves of a
// superior axis, stored so under the same tremor, keep the wide-QRS line,
// urgent.
TEST_F(MuscleNoiseBundleBranchTachycardia, DeviatingComplexesOnTimeInThreeGroupsReadSinusRhythm) {
    struct BlockCase {
        const char* name;
        Form form;
        uint32_t heart;
        double bpm, pq, mv;
        uint32_t muscle_seed;
        int rate;
    };
    const BlockCase cases[] = {
        {"LBBB 130, PQ 0.16, 0.05 mV, noise 23, 250/s", Form::kLeftBlock, 103, 130, 0.16, 0.05, 23, 250},
        {"LBBB 140, PQ 0.20, 0.1 mV, noise 23, 500/s", Form::kLeftBlock, 103, 140, 0.20, 0.1, 23, 500},
        {"LBBB 140, PQ 0.24, 0.1 mV, noise 5, 1000/s", Form::kLeftBlock, 101, 140, 0.24, 0.1, 5, 1000},
        {"LBBB 150, PQ 0.12, 0.05 mV, noise 5, 500/s", Form::kLeftBlock, 101, 150, 0.12, 0.05, 5, 500},
        {"LBBB 150, PQ 0.32, 0.1 mV, noise 5, 1000/s", Form::kLeftBlock, 101, 150, 0.32, 0.1, 5, 1000},
        {"RBBB 130, PQ 0.32, 0.1 mV, noise 23, 500/s", Form::kRightBlock, 103, 130, 0.32, 0.1, 23, 500},
        {"RBBB 150, PQ 0.12, 0.05 mV, noise 5, 500/s", Form::kRightBlock, 101, 150, 0.12, 0.05, 5, 500},
        {"RBBB 150, PQ 0.24, 0.05 mV, noise 23, 250/s", Form::kRightBlock, 103, 150, 0.24, 0.05, 23, 250},
        {"RBBB 130, PQ 0.32, clean, 250/s", Form::kRightBlock, 102, 130, 0.32, 0.0, 11, 250},
        {"RBBB 130, PQ 0.32, 0.05 mV, noise 5, 250/s", Form::kRightBlock, 101, 130, 0.32, 0.05, 5, 250},
        {"RBBB 130, PQ 0.32, clean, 500/s", Form::kRightBlock, 102, 130, 0.32, 0.0, 11, 500},
        {"RBBB 130, PQ 0.32, 0.05 mV, noise 11, 1000/s", Form::kRightBlock, 102, 130, 0.32, 0.05, 11, 1000},
        {"LBBB 130, PQ 0.20, 0.1 mV, noise 5, 1000/s", Form::kLeftBlock, 101, 130, 0.20, 0.1, 5, 1000},
        {"LBBB 140, PQ 0.16, 0.1 mV, noise 5, 500/s", Form::kLeftBlock, 101, 140, 0.16, 0.1, 5, 500},
        {"LBBB 150, PQ 0.24, 0.1 mV, noise 11, 500/s", Form::kLeftBlock, 102, 150, 0.24, 0.1, 11, 500},
        {"RBBB 130, PQ 0.32, clean, 500/s, heart 103", Form::kRightBlock, 103, 130, 0.32, 0.0, 23, 500},
        {"RBBB 150, PQ 0.24, clean, 250/s, heart 101", Form::kRightBlock, 101, 150, 0.24, 0.0, 5, 250},
        {"RBBB 130, PQ 0.32, 0.05 mV, noise 23, 500/s", Form::kRightBlock, 103, 130, 0.32, 0.05, 23, 500},
        {"RBBB 130, PQ 0.32, 0.05 mV, noise 5, 1000/s", Form::kRightBlock, 101, 130, 0.32, 0.05, 5, 1000},
        {"LBBB 150, PQ 0.32, clean, 250/s, heart 101", Form::kLeftBlock, 101, 150, 0.32, 0.0, 5, 250},
        {"LBBB 150, PQ 0.32, clean, 1000/s, heart 101", Form::kLeftBlock, 101, 150, 0.32, 0.0, 5, 1000},
        {"LBBB 150, PQ 0.32, 0.05 mV, noise 23, 250/s", Form::kLeftBlock, 103, 150, 0.32, 0.05, 23, 250},
        {"LBBB 140, PQ 0.32, 0.05 mV, noise 11, 500/s", Form::kLeftBlock, 102, 140, 0.32, 0.05, 11, 500},
    };
    const std::string wide_qrs = "-Тахикардический ритм с широкими комплексами QRS";
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = SinusThrough(c.form, c.heart, c.bpm, c.pq);
        o.sample_rate = c.rate;
        const NoisyDraw draw{c.name, o, LeadIUv(c.mv), kChestShare, c.muscle_seed};
        const ordered_json doc = AnswerUnderNoiseStoredAs(draw, draw.uv, LeadGroups::kThreeOfFour, {});
        const std::vector<std::string> lines = ConclusionLines(doc);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().rfind("-Синусовый ритм с ЧСС", 0), 0u) << Joined(lines);
        ExpectLines(lines,
                    {c.form == Form::kLeftBlock ? "-Полная блокада левой ножки пучка Гиса"
                                                : "-Полная блокада правой ножки пучка Гиса"},
                    {wide_qrs, "Острое повреждение"});
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
    SyntheticEcgOptions superior = DissociatedVentricularTachycardia(150, 70, 250, 0.3, 0.5);
    superior.pvc.i = {0, 0, 0.90, -0.20, -0.30};
    superior.pvc.ii = {0, 0, 0.20, -1.20, 0.40};
    superior.seed = 720;
    const NoisyDraw tachycardias[] = {
        {"retrograde P waves, RP 0.16 s, 150 per minute, 250/s", RetrogradeConductedTachycardia(564, 250, 150, 0.16),
         LeadIUv(0.05), kChestShare, 11},
        {"superior-axis ventricular tachycardia, P waves at 70 per minute, 250/s", superior, LeadIUv(0.05),
         kChestShare, 11},
    };
    for (const NoisyDraw& draw : tachycardias) {
        SCOPED_TRACE(draw.name);
        const ordered_json doc = AnswerUnderNoiseStoredAs(draw, draw.uv, LeadGroups::kThreeOfFour, {});
        const std::vector<std::string> lines = ConclusionLines(doc);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().rfind(wide_qrs, 0), 0u) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "true");
    }
}

// A sinus tachycardia at 130 per minute through a complete right
// bundle-branch block with a PQ of 0.32 s, stored in one group of twelve
// leads or in two groups of six, under a tremor at each limb electrode.
// The P wave starts right after the complex before, on its ST segment, and
// the T wave's down-slope runs in from the stretch to the complexes' fused
// ends: where the noise leaves a wiggle of II just past that stretch's end,
// outreached by the slope nearer the QRS, a hump at a PQ of 0.08 s was
// taken and the ST level, read on the real P wave's rise, was an acute
// inferior injury, urgent, or no P wave was found and the complexes read as
// the wide-QRS tachycardia; so too where the limb leads' group measured the
// mean RR a sample longer than the chest leads' (116 samples).  The P wave
// is its own summit beyond that slope: the rhythm reads sinus with its
// first-degree block and the block, not urgent.
TEST_F(MuscleNoiseBundleBranchTachycardia, PWaveOnTheStSegmentInOneOrTwoGroupsReadsSinusRhythm) {
    struct StCase {
        const char* name;
        LeadGroups groups;
        uint32_t heart;
        double mv;
        uint32_t muscle_seed;
        int rate;
    };
    const StCase cases[] = {
        {"one group, 0.1 mV, noise 5, 250/s", LeadGroups::kOne, 101, 0.1, 5, 250},
        {"two groups, 0.05 mV, noise 5, 500/s", LeadGroups::kTwoOfSix, 101, 0.05, 5, 500},
        {"two groups, 0.1 mV, noise 11, 500/s", LeadGroups::kTwoOfSix, 102, 0.1, 11, 500},
    };
    for (const StCase& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = SinusThrough(Form::kRightBlock, c.heart, 130, 0.32);
        o.sample_rate = c.rate;
        const NoisyDraw draw{c.name, o, LeadIUv(c.mv), kChestShare, c.muscle_seed};
        const ordered_json doc = AnswerUnderNoiseStoredAs(draw, draw.uv, c.groups, {});
        const std::vector<std::string> lines = ConclusionLines(doc);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().rfind("-Синусовый ритм с ЧСС", 0), 0u) << Joined(lines);
        ExpectLines(lines, {"-АВ-блокада I степени", "-Полная блокада правой ножки пучка Гиса"},
                    {"Острое повреждение", "-Тахикардический ритм с широкими комплексами QRS"});
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// A ventricular tachycardia of a superior axis at 130 per minute with
// dissociated P waves at 0.55 to 0.6 of its rate, under a tremor of 0.05 mV
// at each limb electrode, stays the wide-QRS tachycardia it reads without
// the tremor.  Its averaged stretch shows a hump before the complexes that
// the odd and the even cycles and the halves of the recording hold alike;
// the quarters, judged under so light a tremor, each hold another.
TEST_F(MuscleNoiseBundleBranchTachycardia, DissociatedPWavesUnderLightTremorKeepTheWideQrsLine) {
    struct VtCase {
        const char* name;
        double share;
        int rate;
        uint32_t muscle_seed;
    };
    const VtCase cases[] = {
        {"P at 0.55, 500/s, noise 23", 0.55, 500, 23},
        {"P at 0.6, 500/s, noise 11", 0.6, 500, 11},
        {"P at 0.6, 500/s, noise 23", 0.6, 500, 23},
        {"P at 0.6, 1000/s, noise 23", 0.6, 1000, 23},
    };
    const std::string wide_qrs = "-Тахикардический ритм с широкими комплексами QRS";
    for (const VtCase& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = DissociatedVentricularTachycardia(130, 130 * c.share, c.rate, 0.3, 0.5);
        o.pvc.i = {0, 0, 0.90, -0.20, -0.30};
        o.pvc.ii = {0, 0, 0.20, -1.20, 0.40};
        for (const double mv : {0.0, 0.05}) {
            const ordered_json doc = AnswerUnderNoise({c.name, o, mv > 0 ? LeadIUv(mv) : 0, kChestShare, c.muscle_seed});
            const std::vector<std::string> lines = ConclusionLines(doc);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front().rfind(wide_qrs, 0), 0u) << mv << " mV: " << Joined(lines);
            EXPECT_EQ(doc["decision"]["cito"], "true");
        }
    }
}

// A sinus tachycardia at 140 per minute (PQ 0.165 s) through a complete left
// or right bundle-branch block under muscle noise of 0.15 or 0.2 mV at each
// limb electrode: the fused QRS onsets walked up to 0.07 s from beat to
// beat with the noise's excursions, too few intervals stayed regular to
// average the stretch before the QRS, or the P wave on the T wave before
// was smeared into humps that differed between the parts of the cycles.
// With no P wave found, the fast wide complexes read the wide-QRS
// tachycardia line, urgent.  The cycles placed on their complexes show the
// P wave three to six times above the noise their average keeps: the
// answer is the clean draw's, line for line, level and "cito".  A
// ventricular tachycardia under the same noise, without P waves or with
// dissociated ones (at 78 per minute, or at 90 beside a left bundle-branch
// form at 150), shows humps no larger than that noise there, and keeps its
// wide-QRS line, urgent (the first two read a sinus rhythm before).
TEST_F(MuscleNoiseBundleBranchTachycardia, HeavierTremorReadsSinusRhythmOnCyclesPlacedOnTheirComplexes) {
    const Case cases[] = {
        {"LBBB 140, 0.2 mV, noise 4, heart 44", Form::kLeftBlock, 44, 140, 0, 0.2, 4},
        {"LBBB 140, 0.2 mV, noise 6, heart 11", Form::kLeftBlock, 11, 140, 0, 0.2, 6},
        {"LBBB 140, 0.2 mV, noise 5, heart 5, 500/s", Form::kLeftBlock, 5, 140, 0, 0.2, 5, 500},
        {"LBBB 140, 0.2 mV, noise 3, heart 27, 1000/s", Form::kLeftBlock, 27, 140, 0, 0.2, 3, 1000},
        {"RBBB 140, 0.15 mV, noise 4, heart 44", Form::kRightBlock, 44, 140, 0, 0.15, 4},
        {"RBBB 140, 0.2 mV, noise 1, heart 3, 500/s", Form::kRightBlock, 3, 140, 0, 0.2, 1, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = SinusThrough(c.form, c.heart, c.bpm, c.pq);
        o.sample_rate = c.rate;
        const ordered_json clean = AnswerUnderNoise({c.name, o, 0, kChestShare, c.muscle_seed});
        const std::vector<std::string> clean_lines = ConclusionLines(clean);
        ASSERT_FALSE(clean_lines.empty());
        EXPECT_EQ(clean_lines.front(), "-Синусовый ритм с ЧСС 140 уд/мин.") << Joined(clean_lines);
        const ordered_json doc = AnswerUnderNoise({c.name, o, LeadIUv(c.mv), kChestShare, c.muscle_seed});
        const std::vector<std::string> lines = ConclusionLines(doc);
        // Beside the clean draw's lines the noise may ask for another
        // recording (the QT it leaves unmeasured).
        std::vector<std::string> read = lines;
        std::erase(read, "-Запись непригодна для анализа, повторите регистрацию ЭКГ");
        EXPECT_EQ(read, clean_lines) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]);
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
    // The tachycardias' hearts drawn from `heart`.
    const auto drawn = [](SyntheticEcgOptions o, uint32_t heart) {
        o.seed = heart;
        o.sample_rate = 250;
        return o;
    };
    const NoisyDraw tachycardias[] = {
        {"P waves at 78 per minute, 0.2 mV, noise 2, heart 7", drawn(VentricularTachycardiaAt(140), 7), LeadIUv(0.2),
         kChestShare, 2},
        {"no P waves, 0.2 mV, noise 3, heart 27", VentricularTachycardiaWithoutPWaves(140, 250, 27), LeadIUv(0.2),
         kChestShare, 3},
        {"P waves at 78 per minute, 0.2 mV, noise 5, heart 5", drawn(VentricularTachycardiaAt(140), 5), LeadIUv(0.2),
         kChestShare, 5},
        {"left bundle-branch form at 150, P waves at 90 per minute, 0.2 mV, noise 2, heart 7",
         drawn(LeftBundleFormVentricularTachycardia(150, 90, 250), 7), LeadIUv(0.2), kChestShare, 2},
    };
    const std::string wide_qrs = "-Тахикардический ритм с широкими комплексами QRS";
    for (const NoisyDraw& draw : tachycardias) {
        SCOPED_TRACE(draw.name);
        const ordered_json doc = AnswerUnderNoise(draw);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().rfind(wide_qrs, 0), 0u) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "true");
    }
}
}  // namespace bundle_branch_tremor
