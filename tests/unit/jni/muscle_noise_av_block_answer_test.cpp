// An AV block needs P waves measured.  Under skeletal-muscle noise over the
// complexes the P wave searched before a single cycle is in some cycles a
// noise excursion in the T-P stretch, so that the cycles' PQ spreads while
// the averaged cycle keeps its P wave at one PQ; that spread is no change of
// the AV conduction and no sign of atria beating on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/pwave/migration_steps.h"
#include "analysis/work_area.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/edf_builder.h"
#include "support/edf_lead_layouts.h"
#include "support/muscle_noise_draws.h"
#include "support/process_state.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"
#include "support/synthetic_ecg.h"
#include "support/synthetic_edf.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class MuscleNoiseAvBlockAnswer : public DefaultTablesTest {};

const std::string kCompleteBlock = "АВ-блокада III степени";
const std::string kJunctional = "Ритм из АВ-соединения";

// The chest electrodes' share of a limb electrode's noise.
constexpr double kChestShare = 0.6;

// A draw under noise, the lines its answer must and must not hold, and its
// "cito".
struct NoisyLinesCase {
    NoisyDraw draw;
    std::vector<std::string> must, must_not;
    std::string cito;
};

// The answer to the case's draw holds its lines and "cito"; returned for
// the checks a test makes beside.
ordered_json ExpectNoisyLines(const NoisyLinesCase& c) {
    SCOPED_TRACE(c.draw.name);
    const ordered_json doc = AnswerUnderNoise(c.draw);
    const std::vector<std::string> lines = ConclusionLines(doc);
    ExpectLines(lines, c.must, c.must_not);
    EXPECT_EQ(doc["decision"]["cito"], c.cito) << Joined(lines);
    return doc;
}

// Sinus P waves every 0.70 s, every second one blocked: a 2:1 block, the
// ventricles at 43 per minute.
SyntheticEcgOptions TwoToOneBlock() {
    SyntheticEcgOptions o = SinusAt(7, 75);
    o.beats = AvConduction(0.70, {0.18, -0.18}, 14);
    return o;
}

// Complete AV block: sinus P waves every 0.8 s, a narrow escape rhythm at
// 40 per minute.
SyntheticEcgOptions CompleteBlockNarrowEscape() {
    SyntheticEcgOptions o = SinusAt(7, 75);
    SetAvDissociation(o, 0.8, 0.5, BeatKind::kEscape, 60.0 / 40, 0.9, 9.6);
    return o;
}

// The complete block with a narrow escape drawn at `sample_rate` samples
// per second.
SyntheticEcgOptions CompleteBlockNarrowEscapeAt(int sample_rate) {
    SyntheticEcgOptions o = CompleteBlockNarrowEscape();
    o.sample_rate = sample_rate;
    return o;
}

// Each noisy complete block reads the block and its junctional escape,
// urgent, at the level of the same draw without noise, and no undetermined
// rhythm, Mobitz or first-degree line.
template <std::size_t N>
void ExpectCompleteBlockKeptUrgent(const NoisyDraw (&cases)[N]) {
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json clean = AnswerUnderNoise({c.name, c.options, 0, kChestShare, 1});
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {kCompleteBlock, kJunctional}, {"Ритм не определён", "Мобитц", "АВ-блокада I степени"});
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "true") << Joined(lines);
    }
}

// Sinus P waves every 0.8 s, every second one blocked: a 2:1 block, the
// ventricles at 38 per minute.
SyntheticEcgOptions TwoToOneBlockAt75(int sample_rate) {
    SyntheticEcgOptions o = SinusAt(7, 75);
    o.sample_rate = sample_rate;
    o.beats = AvConduction(0.8, {0.18, -0.18}, 12);
    return o;
}

}  // namespace

// Sinus rhythm at 50 and 55 per minute under 0.25 and 0.3 mV per limb
// electrode (354 and 424 microvolts in lead I), and a 2:1 block under
// 0.2 mV: the P waves the averaged cycle holds at one PQ spread over the
// single cycles, and the spread was taken for a strongly varying PQ; with
// the humps the noise raises on the T waves voting for blocked P waves the
// rhythm read "-Ритм из АВ-соединения / -АВ-блокада III степени", level 7,
// urgent.  None reads a complete block or a junctional rhythm, nor anything
// urgent; the noise is named as it was.
TEST_F(MuscleNoiseAvBlockAnswer, PqSpreadUnderNoiseReadsNoCompleteBlock) {
    const NoisyDraw cases[] = {
        {"sinus 50, 354 uV, noise 3", SinusAt(7, 50), 354, kChestShare, 3},
        {"sinus 50, 424 uV, noise 1", SinusAt(7, 50), 424, kChestShare, 1},
        {"sinus 50, 424 uV, noise 3", SinusAt(7, 50), 424, kChestShare, 3},
        {"sinus 55, 424 uV, noise 3", SinusAt(7, 55), 424, kChestShare, 3},
        {"2:1 block, 283 uV, noise 1", TwoToOneBlock(), 283, kChestShare, 1},
        {"2:1 block, 283 uV, noise 3", TwoToOneBlock(), 283, kChestShare, 3},
    };
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        EXPECT_TRUE(MuscleNoiseOverComplexes());
        ExpectLines(ConclusionLines(doc), {kUnreadable}, {kCompleteBlock, kJunctional});
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Sinus rhythm at 43 per minute under 141 microvolts in lead I (0.1 mV per
// limb electrode), below the noise gate: the noise flattened the P waves of
// some cycles and raised a wave in the T-P stretch over them, which took
// their place 0.72 to 0.83 s before the QRS; the averaged PQ stood at 0.17 s,
// but those cycles set a strongly varying PQ and the answer read
// "-Ритм из АВ-соединения / -АВ-блокада III степени", level 7, urgent.  None
// reads a block or anything urgent; where the noise leaves the P waves of
// the single cycles readable the answer is that of the draw without noise
// (at 250/s the own P waves of all cycles but the two stand below the
// strong-P weight, and the rhythm is left unnamed).
TEST_F(MuscleNoiseAvBlockAnswer, LightNoiseOverSlowSinusRhythmReadsNoBlock) {
    struct Case {
        NoisyDraw draw;
        bool as_clean;
    };
    const auto at = [](int rate) {
        SyntheticEcgOptions o = SinusAt(7, 43);
        o.sample_rate = rate;
        return o;
    };
    const Case cases[] = {
        {{"sinus 43, 250/s, 141 uV, noise 1", at(250), 141, kChestShare, 1}, false},
        {{"sinus 43, 500/s, 141 uV, noise 1", at(500), 141, kChestShare, 1}, true},
        {{"sinus 43, 1000/s, 141 uV, noise 10", at(1000), 141, kChestShare, 10}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json clean = AnswerUnderNoise({c.draw.name, c.draw.options, 0, kChestShare, 1});
        const ordered_json doc = AnswerUnderNoise(c.draw);
        EXPECT_FALSE(MuscleNoiseOverComplexes());
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {}, {"АВ-блокада", kJunctional});
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
        if (!c.as_clean) continue;
        EXPECT_EQ(lines, ConclusionLines(clean));
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
    }
}

// Sinus rhythm at 43 per minute under 100 and 141 microvolts in lead I, below
// the noise gate: in some cycles the leads agreed on a noise excursion in the
// T-P stretch, no higher than the noise they carry together, or the cycle's
// P wave had been taken from such an excursion 0.75 to 0.85 s before the
// QRS; three of them counted as blocked P waves beside the cycles' own P
// waves at 0.16 s, and with regular intervals the rhythm gained
// "-АВ-блокада II степени (Мобитц II)", level 6.  Each answer is that of the
// same draw without noise.
TEST_F(MuscleNoiseAvBlockAnswer, NoiseWaveInTpStretchReadsNoMobitzBlock) {
    const auto at = [](int rate) {
        SyntheticEcgOptions o = SinusAt(7, 43);
        o.sample_rate = rate;
        return o;
    };
    const NoisyDraw cases[] = {
        {"sinus 43, 250/s, 100 uV, noise 4", at(250), 100, kChestShare, 4},
        {"sinus 43, 250/s, 141 uV, noise 3", at(250), 141, kChestShare, 3},
        {"sinus 43, 250/s, 141 uV, noise 4", at(250), 141, kChestShare, 4},
        {"sinus 43, 250/s, 141 uV, noise 9", at(250), 141, kChestShare, 9},
        {"sinus 43, 250/s, 141 uV, noise 14", at(250), 141, kChestShare, 14},
        {"sinus 43, 500/s, 141 uV, noise 2", at(500), 141, kChestShare, 2},
    };
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json clean = AnswerUnderNoise({c.name, c.options, 0, kChestShare, 1});
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {}, {"АВ-блокада"});
        EXPECT_EQ(lines, ConclusionLines(clean));
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]) << Joined(lines);
    }
}

// A complete block whose averaged cycle holds no P wave at one PQ keeps its
// reading under the same noise, urgent as without it.
TEST_F(MuscleNoiseAvBlockAnswer, CompleteBlockUnderNoiseKeepsItsReading) {
    const NoisyDraw cases[] = {
        {"narrow escape 40, clean", CompleteBlockNarrowEscape(), 0, kChestShare, 1},
        {"narrow escape 40, 283 uV, noise 3", CompleteBlockNarrowEscape(), 283, kChestShare, 3},
    };
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        ExpectLines(ConclusionLines(doc), {kCompleteBlock}, {});
        EXPECT_EQ(doc["decision"]["cito"], "true");
    }
}

// Sinus rhythm at 45 per minute under 283 microvolts in lead I (0.2 mV per
// limb electrode): in three cycles in a row the noise flattened the P wave
// and raised a wave in the T-P stretch over it, 0.59 to 0.79 s before the
// QRS; two of them no higher than the noise the leads carry together.  The
// three read a lengthening PQ, and with one blocked P wave counted the
// rhythm read "-Ритм из АВ-соединения / -АВ-блокада III степени", level 7,
// urgent.  The noisy draw reads no block and nothing urgent; the draw
// without noise, and a Wenckebach block whose PQ lengthens 0.16, 0.26,
// 0.32 s before each blocked P wave, read as they did.
TEST_F(MuscleNoiseAvBlockAnswer, NoiseWavesInTpStretchReadNoLengtheningPq) {
    const auto sinus45 = [] {
        SyntheticEcgOptions o = SinusAt(3, 45);
        o.sample_rate = 500;
        return o;
    };
    const auto wenckebach = [] {
        SyntheticEcgOptions o = SinusAt(7, 75);
        o.sample_rate = 500;
        o.beats = AvConduction(0.8, {0.16, 0.26, 0.32, -0.32}, 12);
        return o;
    };
    const NoisyLinesCase cases[] = {
        {{"sinus 45, 500/s, 283 uV, noise 2", sinus45(), 283, kChestShare, 2},
         {"Синусовый ритм"},
         {"АВ-блокада", kJunctional},
         "false"},
        {{"sinus 45, 500/s, clean", sinus45(), 0, kChestShare, 1},
         {"Синусовый ритм"},
         {"АВ-блокада", kJunctional},
         "false"},
        {{"Wenckebach 4:3, 500/s, clean", wenckebach(), 0, kChestShare, 1},
         {"АВ-блокада II степени (Мобитц I)"},
         {kCompleteBlock},
         "false"},
    };
    for (const NoisyLinesCase& c : cases) ExpectNoisyLines(c);
}

// Sinus rhythm at 45 per minute under 212 microvolts in lead I (0.15 mV per
// limb electrode): the noise flattened every cycle's P wave, and the only
// strong ones were two waves in the T-P stretch, just above the noise the
// leads carry together, taken 0.64 and 0.85 s before their QRS.  Their
// spread read a strongly varying PQ, and the rhythm read
// "-Ритм из АВ-соединения / -АВ-блокада III степени", level 7, urgent.
// With no cycle keeping a P wave of its own the P waves are not measured:
// no block and nothing urgent.  Complete blocks drawn without noise keep
// their reading.
TEST_F(MuscleNoiseAvBlockAnswer, EarlierWavesAloneReadNoVaryingPq) {
    SyntheticEcgOptions sinus45 = SinusAt(4, 45);
    sinus45.sample_rate = 500;
    SyntheticEcgOptions narrow = CompleteBlockNarrowEscape();
    narrow.sample_rate = 500;
    const NoisyLinesCase cases[] = {
        {{"sinus 45, 500/s, 212 uV, noise 2", sinus45, 212, kChestShare, 2},
         {"Синусовый ритм"},
         {"АВ-блокада", kJunctional},
         "false"},
        {{"narrow escape 40, 500/s, clean", narrow, 0, kChestShare, 1}, {kCompleteBlock}, {}, "true"},
        {{"wide escape 34, clean", CompleteBlockWideEscape(), 0, kChestShare, 1}, {kCompleteBlock}, {}, "true"},
    };
    for (const NoisyLinesCase& c : cases) ExpectNoisyLines(c);
}

// Complete and 2:1 AV blocks under 71 microvolts in lead I (0.05 mV per
// limb electrode).  The leads that show the P wave of a single cycle placed
// it within 0.02 s of the cycle's PQ, but the noise kept every cycle's P
// weight below the strong bound, so no two neighbouring cycles measured the
// PQ change of a complete block; and the unconducted P waves in the T-P
// stretch, in step with the P waves around them and above the noise of the
// few leads that carry them, were held against the noise summed over all
// twelve leads and taken for noise excursions.  The narrow-escape block
// read "-Ритм не определён / -Запись непригодна для анализа", level 3, not
// urgent; the wide-escape block stayed urgent but lost its block line; the
// 2:1 block read sinus bradycardia, level 3.  Each reads its block at the
// level and urgency of the draw without noise (the wide one line for line;
// the others' atrial rate is taken from strong P waves, which the noise
// leaves none of).  A junctional rhythm and a sinus bradycardia under the
// noise read as without it.
TEST_F(MuscleNoiseAvBlockAnswer, LightNoiseKeepsCompleteAndTwoToOneBlock) {
    struct Case {
        NoisyDraw draw;
        std::vector<std::string> must, must_not;
        bool line_for_line;
    };
    SyntheticEcgOptions narrow = CompleteBlockNarrowEscape();
    narrow.sample_rate = 500;
    SyntheticEcgOptions wide = CompleteBlockWideEscape();
    wide.seed = 7;
    wide.sample_rate = 250;
    SyntheticEcgOptions junctional = SinusAt(7, 45);
    junctional.sample_rate = 1000;
    junctional.beats.assign(8, BeatPlan{BeatKind::kAbsentP, 60.0 / 45});
    SyntheticEcgOptions sinus45 = SinusAt(7, 45);
    sinus45.sample_rate = 500;
    const Case cases[] = {
        {{"narrow escape 40, 500/s, 71 uV, noise 1", narrow, 71, kChestShare, 1}, {kCompleteBlock}, {}, false},
        {{"wide escape 34, 250/s, 71 uV, noise 3", wide, 71, kChestShare, 3}, {kCompleteBlock}, {}, true},
        {{"2:1 block, 500/s, 71 uV, noise 2", TwoToOneBlockAt75(500), 71, kChestShare, 2},
         {"АВ-блокада II степени"},
         {kCompleteBlock},
         false},
        {{"2:1 block, 1000/s, 71 uV, noise 3", TwoToOneBlockAt75(1000), 71, kChestShare, 3},
         {"АВ-блокада II степени"},
         {kCompleteBlock},
         false},
        {{"junctional 45, 1000/s, 71 uV, noise 3", junctional, 71, kChestShare, 3},
         {kJunctional},
         {"АВ-блокада"},
         true},
        {{"sinus 45, 500/s, 141 uV, noise 1", sinus45, 141, kChestShare, 1}, {"Синусовый ритм"}, {"АВ-блокада"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json clean = AnswerUnderNoise({c.draw.name, c.draw.options, 0, kChestShare, 1});
        const ordered_json doc = AnswerUnderNoise(c.draw);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, c.must, c.must_not);
        if (c.line_for_line) {
            EXPECT_EQ(lines, ConclusionLines(clean));
        }
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]) << Joined(lines);
    }
}

// A first-degree AV block (PQ 0.21 s) at 60 per minute at 1000 per second
// under 0.05 mV per limb electrode (71 microvolts in lead I): in five cycles
// the noise raised a hump on the T wave halfway between two P waves
// conducted at the PQ, the hump's heights summed over the leads no higher
// than the noise they carry together; counted as blocked P waves, three of
// them strong, they read "-АВ-блокада II степени (Мобитц II)", level 6.
// The answer is the clean draw's.  A complete block with a narrow escape
// rhythm, its dissociated P waves on the T waves at no PQ, keeps its urgent
// reading under the light noise.
TEST_F(MuscleNoiseAvBlockAnswer, NoiseHumpBetweenConductedPWavesReadsNoMobitzBlock) {
    const auto first_degree = [] {
        SyntheticEcgOptions o = SinusAt(27, 60);
        o.sample_rate = 1000;
        o.pq_s = 0.21;
        return o;
    };
    SyntheticEcgOptions narrow = CompleteBlockNarrowEscape();
    narrow.sample_rate = 1000;
    const NoisyLinesCase cases[] = {
        {{"PQ 0.21, 60, 1000/s, 71 uV, noise 1", first_degree(), LeadIUv(0.05), kChestShare, 1},
         {"АВ-блокада I степени"},
         {"Мобитц"},
         "false"},
        {{"narrow escape 40, 1000/s, 71 uV, noise 2", narrow, LeadIUv(0.05), kChestShare, 2}, {kCompleteBlock}, {}, "true"},
    };
    for (const NoisyLinesCase& c : cases) {
        const ordered_json doc = ExpectNoisyLines(c);
        SCOPED_TRACE(c.draw.name);
        const std::vector<std::string> lines = ConclusionLines(doc);
        const ordered_json clean = AnswerUnderNoise({c.draw.name, c.draw.options, 0, kChestShare, 1});
        EXPECT_EQ(lines, ConclusionLines(clean));
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
    }
}

// Complete AV blocks recorded through two leads, II and V5 or I and II, one
// without noise and others under 0.05 mV per limb electrode (71 microvolts
// in lead I).  Through fewer leads than the twelve the averaged cycle keeps
// the PQ of a P wave that stands at no fixed distance before the QRS; at
// above 0.20 s it read "-АВ-блокада I степени" beside
// "-АВ-блокада III степени" (or, where the noise left the block read as
// Mobitz II, beside that).  Through I and II the atrial rate of 75 per
// minute over the escape rate of 40 (a ratio of 1.9) read
// "-АВ-блокада II степени ... 2:1" beside the complete block, noise or not.
// An AV block is named by its highest degree: one block line, the complete
// block urgent as before.  A first-degree block and a 2:1 block through the
// same two leads keep their lines.
TEST_F(MuscleNoiseAvBlockAnswer, BlockThroughTwoLeadsReadsOneDegree) {
    struct Case {
        NoisyDraw draw;
        std::vector<int> leads;
        std::vector<std::string> must;
        std::string cito;  // not held where empty
    };
    const auto at = [](SyntheticEcgOptions o, int rate) {
        o.sample_rate = rate;
        return o;
    };
    SyntheticEcgOptions wide = CompleteBlockWideEscape();
    wide.seed = 7;
    SyntheticEcgOptions first_degree = SinusAt(7, 60);
    first_degree.pq_s = 0.22;
    const std::vector<int> ii_v5 = {2, 11}, i_ii = {1, 2};
    const Case cases[] = {
        {{"wide escape 34, 1000/s, clean", at(wide, 1000), 0, kChestShare, 1}, ii_v5, {kCompleteBlock}, "true"},
        {{"wide escape 34, 250/s, 71 uV, noise 1", at(wide, 250), 71, kChestShare, 1}, ii_v5, {kCompleteBlock}, "true"},
        {{"wide escape 34, 500/s, 71 uV, noise 2", at(wide, 500), 71, kChestShare, 2}, ii_v5, {kCompleteBlock}, "true"},
        {{"narrow escape 40, 1000/s, 71 uV, noise 4", at(CompleteBlockNarrowEscape(), 1000), 71, kChestShare, 4},
         ii_v5,
         {kCompleteBlock},
         "true"},
        {{"narrow escape 40, 250/s, 71 uV, noise 2", at(CompleteBlockNarrowEscape(), 250), 71, kChestShare, 2},
         ii_v5,
         {},
         ""},
        {{"narrow escape 40, 500/s, clean, I and II", at(CompleteBlockNarrowEscape(), 500), 0, kChestShare, 1},
         i_ii,
         {kCompleteBlock},
         "true"},
        {{"narrow escape 40, 1000/s, 71 uV, noise 1, I and II", at(CompleteBlockNarrowEscape(), 1000), 71, kChestShare,
          1},
         i_ii,
         {kCompleteBlock},
         "true"},
        {{"PQ 0.22, 60, 500/s, clean", at(first_degree, 500), 0, kChestShare, 1},
         ii_v5,
         {"АВ-блокада I степени"},
         "false"},
        {{"2:1 block, 500/s, clean, I and II", TwoToOneBlockAt75(500), 0, kChestShare, 1},
         i_ii,
         {"АВ-блокада II степени"},
         "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json doc = AnswerUnderNoiseStoredAs(c.draw, c.draw.uv, LeadGroups::kOne, c.leads);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, c.must, {});
        int block_lines = 0;
        for (const std::string& l : lines) block_lines += l.find("АВ-блокада") != std::string::npos;
        EXPECT_EQ(block_lines, 1) << Joined(lines);
        if (!c.cito.empty()) {
            EXPECT_EQ(doc["decision"]["cito"], c.cito) << Joined(lines);
        }
    }
}

// First-degree AV blocks (PQ 0.21 and 0.22 s) at 60, 75 and 90 per minute
// under 0.05 and 0.1 mV per limb electrode, read through all twelve leads
// and through I and II: the noise hid the foot of the P wave in the single
// cycles, whose P onset was taken on its rising edge, so that the PQ read
// 0.19 or 0.20 s where the draw without noise reads 0.22 or 0.23 s, and the
// "АВ-блокада I степени" line was lost.  The averaged cycles' P waves keep
// their left edge under the noise: each answer is that of the same draw
// without noise, line for line, level and "cito", its PQ within 0.01 s of
// that draw's; so is the answer to two of the draws stored in two lead
// groups of six.
TEST_F(MuscleNoiseAvBlockAnswer, LightNoiseKeepsFirstDegreeBlockAndItsPq) {
    struct Case {
        NoisyDraw draw;
        std::vector<int> leads;  // all twelve where empty
        LeadGroups groups = LeadGroups::kOne;
    };
    const auto first_degree = [](uint32_t seed, double bpm, int rate, double pq) {
        SyntheticEcgOptions o = SinusAt(seed, bpm);
        o.sample_rate = rate;
        o.pq_s = pq;
        return o;
    };
    const std::vector<int> i_ii = {1, 2};
    const Case cases[] = {
        {{"PQ 0.21, 60, 1000/s, 0.1 mV, noise 3", first_degree(7, 60, 1000, 0.21), LeadIUv(0.1), kChestShare, 3}, {}},
        {{"PQ 0.21, 60, 1000/s, 0.05 mV, noise 8", first_degree(3, 60, 1000, 0.21), LeadIUv(0.05), kChestShare, 8}, {}},
        {{"PQ 0.21, 60, 250/s, 0.05 mV, noise 6", first_degree(3, 60, 250, 0.21), LeadIUv(0.05), kChestShare, 6}, {}},
        {{"PQ 0.21, 75, 500/s, 0.1 mV, noise 8", first_degree(27, 75, 500, 0.21), LeadIUv(0.1), kChestShare, 8}, {}},
        {{"PQ 0.21, 90, 250/s, 0.1 mV, noise 9", first_degree(7, 90, 250, 0.21), LeadIUv(0.1), kChestShare, 9}, {}},
        {{"PQ 0.22, 75, 1000/s, 0.1 mV, noise 10", first_degree(7, 75, 1000, 0.22), LeadIUv(0.1), kChestShare, 10}, {}},
        {{"I+II, PQ 0.21, 60, 1000/s, 0.05 mV, noise 1", first_degree(27, 60, 1000, 0.21), LeadIUv(0.05),
          kChestShare, 1},
         i_ii},
        {{"I+II, PQ 0.21, 90, 500/s, 0.1 mV, noise 4", first_degree(3, 90, 500, 0.21), LeadIUv(0.1), kChestShare, 4},
         i_ii},
        {{"I+II, PQ 0.22, 60, 250/s, 0.1 mV, noise 1", first_degree(7, 60, 250, 0.22), LeadIUv(0.1), kChestShare, 1},
         i_ii},
        {{"two groups, PQ 0.21, 60, 1000/s, 0.1 mV, noise 3", first_degree(7, 60, 1000, 0.21), LeadIUv(0.1),
          kChestShare, 3},
         {},
         LeadGroups::kTwoOfSix},
        {{"two groups, PQ 0.22, 75, 1000/s, 0.1 mV, noise 10", first_degree(7, 75, 1000, 0.22), LeadIUv(0.1),
          kChestShare, 10},
         {},
         LeadGroups::kTwoOfSix},
    };
    const auto answer = [](const Case& c, double uv) {
        if (c.leads.empty() && c.groups == LeadGroups::kOne)
            return AnswerUnderNoise({c.draw.name, c.draw.options, uv, kChestShare, c.draw.muscle_seed});
        return AnswerUnderNoiseStoredAs(c.draw, uv, c.groups, c.leads);
    };
    const auto pq = [] { return WA().meas.Measurements.Values[0][tpar::ecg_field::kPq]; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json clean = answer(c, 0);
        const float clean_pq = pq();
        const std::vector<std::string> clean_lines = ConclusionLines(clean);
        ExpectLines(clean_lines, {"АВ-блокада I степени"}, {});
        const ordered_json doc = answer(c, c.draw.uv);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(lines, clean_lines) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]) << Joined(lines);
        EXPECT_NEAR(pq(), clean_pq, 0.0101) << Joined(lines);
    }
}

// A junctional rhythm at 45 per minute, no P wave at all, under 141 to 283
// microvolts in lead I (0.1 to 0.2 mV per limb electrode): with no P wave
// measured the PQ was taken from the extra waves the leads agreed on in the
// T-P stretch, noise excursions no higher than the noise of the leads that
// carry them, at 0.5 to 0.9 s before the QRS; so far from the QRS the PQ read
// "-АВ-блокада II степени (Мобитц II)", level 6 (once urgent), and nearer it
// "-АВ-блокада I степени".  Under 0.1 mV each answer is that of the draw
// without noise; under 0.15 and 0.2 mV none reads a block, nor anything
// urgent.
TEST_F(MuscleNoiseAvBlockAnswer, JunctionalRhythmUnderNoiseReadsNoBlock) {
    struct Case {
        int rate;
        double uv;
        uint32_t seed;
        bool as_clean;
    };
    const Case cases[] = {
        {250, 141, 3, true},   {500, 141, 5, true},   {1000, 141, 7, true},
        {250, 212, 1, false},  {500, 283, 5, false},  {1000, 283, 2, false},
    };
    for (const Case& c : cases) {
        SyntheticEcgOptions junctional = SinusAt(7, 45);
        junctional.sample_rate = c.rate;
        junctional.beats.assign(8, BeatPlan{BeatKind::kAbsentP, 60.0 / 45});
        const std::string name = "junctional 45, " + std::to_string(c.rate) + "/s, " +
                                 std::to_string(static_cast<int>(c.uv)) + " uV, noise " + std::to_string(c.seed);
        SCOPED_TRACE(name);
        const ordered_json clean = AnswerUnderNoise({"clean", junctional, 0, kChestShare, 1});
        const ordered_json doc = AnswerUnderNoise({"noisy", junctional, c.uv, kChestShare, c.seed});
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {}, {"АВ-блокада"});
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
        if (!c.as_clean) continue;
        EXPECT_EQ(lines, ConclusionLines(clean));
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
    }
}

// Complete blocks with a narrow escape rhythm at 40 per minute (atria at 75)
// under 0.05, 0.1 and 0.15 mV per limb electrode (71, 141 and 212
// microvolts in lead I).  The P wave before each QRS was placed at its PQ,
// stepping 0.56, 0.46, 0.37, 0.27 s from cycle to cycle, but by a few leads
// only and no higher than the noise they carry, so no cycle counted as
// showing its P wave and no PQ change was measured; the unconducted P waves
// in the T-P stretch, or the P wave taken 0.84 s before the last QRS, were
// taken for noise excursions or left uncounted.  The answers read
// "-Ритм не определён / -Запись непригодна для анализа", level 3,
// sinus bradycardia with a first-degree block, level 2, or a Mobitz II
// block, level 6, none urgent.  The cycles' P waves keep one atrial
// interval that walks through the RR intervals, which no noise excursions
// do: each answer reads the complete block, urgent at the level of the
// draw without noise.
TEST_F(MuscleNoiseAvBlockAnswer, NoisyCompleteBlockKeepsItsUrgentReading) {
    const auto at = CompleteBlockNarrowEscapeAt;
    const NoisyDraw cases[] = {
        {"narrow escape 40, 250/s, 71 uV, noise 3", at(250), 71, kChestShare, 3},
        {"narrow escape 40, 500/s, 71 uV, noise 2", at(500), 71, kChestShare, 2},
        {"narrow escape 40, 250/s, 141 uV, noise 1", at(250), 141, kChestShare, 1},
        {"narrow escape 40, 250/s, 141 uV, noise 5", at(250), 141, kChestShare, 5},
        {"narrow escape 40, 500/s, 141 uV, noise 4", at(500), 141, kChestShare, 4},
        {"narrow escape 40, 1000/s, 141 uV, noise 3", at(1000), 141, kChestShare, 3},
        {"narrow escape 40, 1000/s, 141 uV, noise 5", at(1000), 141, kChestShare, 5},
        {"narrow escape 40, 1000/s, 212 uV, noise 10", at(1000), 212, kChestShare, 10},
    };
    ExpectCompleteBlockKeptUrgent(cases);
}

// 2:1 AV blocks, sinus P waves every 2/3 s (90 per minute, the ventricles
// at 45) and every 0.7 s, under 71 and 141 microvolts in lead I (0.05 and
// 0.1 mV per limb electrode).  Every blocked P wave stands halfway between
// two conducted ones, in the T-P stretch, and in each single cycle the
// noise leaves it no higher than the noise of the leads that carry it: the
// P-wave vote found it in at most one lead per cycle and took it for a
// noise excursion, and the block read "-Синусовая брадикардия", level 3.
// Averaged over the cycles, each moved back by half its RR interval from
// its conducted P wave, the blocked P wave stands at the conducted P wave's
// height and lead vector: each answer reads the 2:1 block at the atrial
// rate, level and urgency of the draw without noise (in one draw the atrial
// waves the noise raised in the single cycles stood above the P waves, and
// with the block read the flutter rule took them for an irregular flutter
// at 263 per minute; in another, under 212 microvolts, the atrial interval
// was taken from waves the noise raised in single cycles, and the block read
// "(Мобитц II) (ЧПС 128 уд/мин.) 3:1").  Sinus rhythms at 45
// and 50 per minute (the T wave's end or downslope halfway between two P
// waves, of another lead vector than the P wave) read no block under up to
// 0.15 mV, nothing urgent.
TEST_F(MuscleNoiseAvBlockAnswer, TwoToOneBlockUnderNoiseKeepsItsBlockedPWaves) {
    struct Case {
        NoisyDraw draw;
        bool block;
    };
    const auto two_to_one = [](double pp_s, int waves, int rate, uint32_t seed = 7) {
        SyntheticEcgOptions o = SinusAt(seed, 75);
        o.sample_rate = rate;
        o.beats = AvConduction(pp_s, {0.18, -0.18}, waves);
        return o;
    };
    const auto sinus = [](double bpm, int rate) {
        SyntheticEcgOptions o = SinusAt(7, bpm);
        o.sample_rate = rate;
        return o;
    };
    const Case cases[] = {
        {{"2:1 at 90, 250/s, 71 uV, noise 1", two_to_one(2.0 / 3, 15, 250), 71, kChestShare, 1}, true},
        {{"2:1 at 90, 500/s, 71 uV, noise 2", two_to_one(2.0 / 3, 15, 500), 71, kChestShare, 2}, true},
        {{"2:1 at 90, 1000/s, 71 uV, noise 3", two_to_one(2.0 / 3, 15, 1000), 71, kChestShare, 3}, true},
        {{"2:1 at 90, 250/s, 141 uV, noise 4", two_to_one(2.0 / 3, 15, 250), 141, kChestShare, 4}, true},
        {{"2:1 at 90, 500/s, 141 uV, noise 5", two_to_one(2.0 / 3, 15, 500), 141, kChestShare, 5}, true},
        {{"2:1 at 90, 1000/s, 141 uV, noise 6", two_to_one(2.0 / 3, 15, 1000), 141, kChestShare, 6}, true},
        {{"2:1 at 86, 500/s, 141 uV, noise 2", two_to_one(0.70, 14, 500), 141, kChestShare, 2}, true},
        {{"2:1 at 86, 250/s, 71 uV, noise 9", two_to_one(0.70, 14, 250), 71, kChestShare, 9}, true},
        {{"2:1 at 90, seed 3, 500/s, 212 uV, noise 2", two_to_one(2.0 / 3, 15, 500, 3), 212, kChestShare, 2}, true},
        {{"sinus 50, 250/s, 212 uV, noise 4", sinus(50, 250), 212, kChestShare, 4}, false},
        {{"sinus 50, 500/s, 141 uV, noise 3", sinus(50, 500), 141, kChestShare, 3}, false},
        {{"sinus 45, 1000/s, 71 uV, noise 2", sinus(45, 1000), 71, kChestShare, 2}, false},
    };
    const auto atrial_rate = [] { return WA().meas.Measurements.Values[0][tpar::ecg_field::kAtrialRate]; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json clean = AnswerUnderNoise({c.draw.name, c.draw.options, 0, kChestShare, 1});
        const float clean_rate = atrial_rate();
        const ordered_json doc = AnswerUnderNoise(c.draw);
        const std::vector<std::string> lines = ConclusionLines(doc);
        if (c.block) {
            ExpectLines(lines, {"АВ-блокада II степени", ") 2:1"}, {"Синусовая брадикардия", "Мобитц", "Трепетание"});
            EXPECT_NEAR(atrial_rate(), clean_rate, 2.0f) << Joined(lines);
            EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        } else {
            ExpectLines(lines, {"Синусовый ритм"}, {"АВ-блокада"});
        }
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]) << Joined(lines);
    }
}

// The 2:1 block at an atrial rate of 90 stored in two lead groups of six,
// under 71 and 141 microvolts in lead I: each group of six leads carries
// half the noise of the twelve, and under 71 microvolts the blocked P waves,
// averaged over the cycles, were not looked for; the block read
// "-Синусовая брадикардия".  Each answer reads the 2:1 block as the draw
// without noise does.
TEST_F(MuscleNoiseAvBlockAnswer, TwoToOneBlockInTwoLeadGroupsUnderNoise) {
    const auto two_to_one = [](int rate) {
        SyntheticEcgOptions o = SinusAt(7, 75);
        o.sample_rate = rate;
        o.beats = AvConduction(2.0 / 3, {0.18, -0.18}, 15);
        return o;
    };
    const NoisyDraw cases[] = {
        {"two groups, 2:1 at 90, 500/s, 71 uV, noise 1", two_to_one(500), 71, kChestShare, 1},
        {"two groups, 2:1 at 90, 1000/s, 71 uV, noise 2", two_to_one(1000), 71, kChestShare, 2},
        {"two groups, 2:1 at 90, 250/s, 141 uV, noise 3", two_to_one(250), 141, kChestShare, 3},
    };
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json clean = AnswerUnderNoiseStoredAs(c, 0, LeadGroups::kTwoOfSix, {});
        const ordered_json doc = AnswerUnderNoiseStoredAs(c, c.uv, LeadGroups::kTwoOfSix, {});
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(ConclusionLines(clean), {"АВ-блокада II степени", ") 2:1"}, {});
        ExpectLines(lines, {"АВ-блокада II степени", ") 2:1"}, {"Синусовая брадикардия", "Мобитц"});
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]) << Joined(lines);
    }
}

// The same complete block under 0.05 to 0.15 mV per limb electrode where
// only two or three cycles place their P wave on the atrial lattice, the
// others a noise excursion elsewhere in the T-P stretch or none: so few
// positions on the lattice were taken for noise, and the answers read
// "-Ритм не определён / -Запись непригодна для анализа", level 3, not
// urgent.  The signal averaged at the lattice's points in the T-P stretches
// shows the P wave at each of them and nowhere between: each answer reads
// the complete block, urgent at the level of the draw without noise.
TEST_F(MuscleNoiseAvBlockAnswer, AveragedPWaveKeepsNoisyCompleteBlockUrgent) {
    const auto at = CompleteBlockNarrowEscapeAt;
    const NoisyDraw cases[] = {
        {"narrow escape 40, 250/s, 71 uV, noise 2", at(250), 71, kChestShare, 2},
        {"narrow escape 40, 500/s, 141 uV, noise 1", at(500), 141, kChestShare, 1},
        {"narrow escape 40, 250/s, 212 uV, noise 8", at(250), 212, kChestShare, 8},
        {"narrow escape 40, 250/s, 212 uV, noise 9", at(250), 212, kChestShare, 9},
        {"narrow escape 40, 1000/s, 212 uV, noise 2", at(1000), 212, kChestShare, 2},
        {"narrow escape 40, 1000/s, 212 uV, noise 6", at(1000), 212, kChestShare, 6},
    };
    ExpectCompleteBlockKeptUrgent(cases);
}

// The same complete block under 0.15 mV per limb electrode (212 microvolts
// in lead I) whose averaged P wave holds the atrial lattice: the waves in
// the T-P stretch that stand on it peak more than 0.06 s after its points,
// the P onsets, and were taken for noise excursions; with no blocked P wave
// counted the answers read "-Ритм не определён / -Запись непригодна для
// анализа", level 3, not urgent.  Each reads the complete block, urgent at
// the level of the draw without noise.
TEST_F(MuscleNoiseAvBlockAnswer, LatePeakOnAveragedLatticeCountsAsBlockedP) {
    const auto at = CompleteBlockNarrowEscapeAt;
    const NoisyDraw cases[] = {
        {"narrow escape 40, 250/s, 212 uV, noise 1", at(250), 212, kChestShare, 1},
        {"narrow escape 40, 500/s, 212 uV, noise 1", at(500), 212, kChestShare, 1},
        {"narrow escape 40, 500/s, 212 uV, noise 3", at(500), 212, kChestShare, 3},
        {"narrow escape 40, 1000/s, 212 uV, noise 9", at(1000), 212, kChestShare, 9},
    };
    ExpectCompleteBlockKeptUrgent(cases);
}

// The same complete block where the averaged P wave finds the atrial
// lattice: the block was not read at all, and the shortest P-P interval,
// one between a P wave and a noise excursion, gave an atrial rate of 38 or
// 39 per minute for atria at 75 where it was.  The interval of the lattice
// gives the rate of the atria.
TEST_F(MuscleNoiseAvBlockAnswer, NoisyCompleteBlockReadsAtrialRateOfLattice) {
    const auto at = CompleteBlockNarrowEscapeAt;
    const NoisyDraw cases[] = {
        {"narrow escape 40, 250/s, 71 uV, noise 2", at(250), 71, kChestShare, 2},
        {"narrow escape 40, 500/s, 141 uV, noise 1", at(500), 141, kChestShare, 1},
        {"narrow escape 40, 250/s, 212 uV, noise 9", at(250), 212, kChestShare, 9},
        {"narrow escape 40, 1000/s, 212 uV, noise 2", at(1000), 212, kChestShare, 2},
    };
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {kCompleteBlock}, {});
        const float rate = WA().meas.Measurements.Values[0][tpar::ecg_field::kAtrialRate];
        EXPECT_GE(rate, 72.0f) << Joined(lines);
        EXPECT_LE(rate, 78.0f) << Joined(lines);
    }
}

// Slow regular rhythms under 0.15 and 0.2 mV per limb electrode (212 and
// 283 microvolts in lead I) whose cycles took their P wave from a wave
// before it.  A junctional rhythm at 45 per minute, no P wave at all: with
// no P wave at one PQ in the averaged cycle, the noise excursions taken in
// the T-P stretch of neighbouring cycles, no higher than the noise of the
// group's leads, stood 0.53 to 0.79 s before their QRS, and their spread
// read a strongly varying PQ.  2:1 blocks (P waves every 0.7 and 0.8 s): the
// noise flattened the conducted P wave of some cycles, whose P wave was
// taken from the unconducted one halfway between two conducted ones, above
// the noise; beside the averaged PQ of 0.17 s, or, where it was not yet
// measured, beside each other, those waves read a strongly varying PQ.  Each
// read "-Ритм из АВ-соединения / -АВ-блокада III степени", level 7,
// urgent.  None reads a complete block or anything urgent; the 2:1 block at
// 86 per minute reads its block as without noise.
TEST_F(MuscleNoiseAvBlockAnswer, WavesTakenBeforeCyclesReadNoUrgentBlock) {
    SyntheticEcgOptions junctional = SinusAt(3, 45);
    junctional.sample_rate = 250;
    junctional.beats.assign(8, BeatPlan{BeatKind::kAbsentP, 60.0 / 45});
    const auto two_to_one = [](double pp_s, int waves, int rate, uint32_t seed) {
        SyntheticEcgOptions o = SinusAt(seed, 75);
        o.sample_rate = rate;
        o.beats = AvConduction(pp_s, {0.18, -0.18}, waves);
        return o;
    };
    const NoisyLinesCase cases[] = {
        {{"junctional 45, seed 3, 250/s, 283 uV, noise 3", junctional, 283, kChestShare, 3},
         {kJunctional},
         {"АВ-блокада"},
         "false"},
        {{"2:1 at 86, 500/s, 212 uV, noise 2", two_to_one(0.70, 14, 500, 7), 212, kChestShare, 2},
         {"АВ-блокада II степени", ") 2:1"},
         {kCompleteBlock, kJunctional, "Мобитц"},
         "false"},
        {{"2:1 at 75, seed 3, 1000/s, 212 uV, noise 2", two_to_one(0.8, 12, 1000, 3), 212, kChestShare, 2},
         {},
         {kCompleteBlock, kJunctional},
         "false"},
    };
    for (const NoisyLinesCase& c : cases) ExpectNoisyLines(c);
}

// The complete block with a narrow escape at 40 per minute under 0.15 and
// 0.2 mV per limb electrode where one or two cycles keep a P wave of their
// own: the others took theirs from waves before them, unconducted P waves
// or noise excursions, and the own positions alone gave the averaged P
// wave no lattice; the answers read "-Ритм не определён / -Запись
// непригодна для анализа", level 3, not urgent.  Those waves propose
// lattices to the P wave averaged at their points, which finds the atrial
// one: each answer reads the complete block, urgent at the level of the
// draw without noise.
TEST_F(MuscleNoiseAvBlockAnswer, WavesBeforeCyclesProposeLatticeOfNoisyCompleteBlock) {
    const auto at = CompleteBlockNarrowEscapeAt;
    const NoisyDraw cases[] = {
        {"narrow escape 40, 250/s, 283 uV, noise 2", at(250), 283, kChestShare, 2},
        {"narrow escape 40, 500/s, 283 uV, noise 1", at(500), 283, kChestShare, 1},
        {"narrow escape 40, 1000/s, 212 uV, noise 1", at(1000), 212, kChestShare, 1},
    };
    ExpectCompleteBlockKeptUrgent(cases);
}

// The same complete block under 0.15 mV per limb electrode where three of
// the four cycles that keep a P wave of their own lie on a lattice of
// 1.0 s, one that the P wave averaged at its points does not hold: taken
// for the atrial lattice it showed no walk of the PQ through the RR
// intervals, and the answer read "-Ритм не определён / -Запись непригодна
// для анализа", level 3.  The lattice the averaged P wave holds, at 0.8 s,
// takes its place: the answer reads the complete block, urgent at the level
// of the draw without noise.
TEST_F(MuscleNoiseAvBlockAnswer, LatticeTheAveragedPWaveHoldsReplacesSinglePositions) {
    const NoisyDraw cases[] = {
        {"narrow escape 40, 250/s, 212 uV, noise 2", CompleteBlockNarrowEscapeAt(250), 212, kChestShare, 2},
    };
    ExpectCompleteBlockKeptUrgent(cases);
}

// The same complete block under 0.15 and 0.2 mV per limb electrode whose
// averaged P wave holds the atrial lattice and whose PQ walks through the
// RR intervals, but where the noise hides the P wave in every T-P stretch:
// with no wave there taken for it, no blocked P wave was counted, and the
// answers read "-Ритм не определён / -Запись непригодна для анализа",
// level 3, not urgent.  The lattice's points in the T-P stretches count as
// the blocked P waves: each answer reads the complete block, urgent at the
// level of the draw without noise.  A fibrillation at 40 per minute under
// 0.2 mV, whose fibrillation waves give an averaged P wave a dissociated
// lattice too (over RR intervals that vary), still reads the fibrillation
// and no block, nothing urgent.
TEST_F(MuscleNoiseAvBlockAnswer, DissociatedLatticePointsCountAsBlockedPWaves) {
    const auto at = CompleteBlockNarrowEscapeAt;
    const NoisyDraw blocks[] = {
        {"narrow escape 40, 250/s, 212 uV, noise 6", at(250), 212, kChestShare, 6},
        {"narrow escape 40, 500/s, 212 uV, noise 2", at(500), 212, kChestShare, 2},
        {"narrow escape 40, 500/s, 212 uV, noise 9", at(500), 212, kChestShare, 9},
        {"narrow escape 40, 1000/s, 283 uV, noise 7", at(1000), 283, kChestShare, 7},
    };
    ExpectCompleteBlockKeptUrgent(blocks);
    SyntheticEcgOptions fibrillation = WithFibrillation(SinusAt(3, 40), 1.5, 0.3);
    fibrillation.sample_rate = 250;
    ExpectNoisyLines({{"fibrillation 40, seed 3, 250/s, 283 uV, noise 4", fibrillation, 283, kChestShare, 4},
                      {"Фибрилляция предсердий"},
                      {kCompleteBlock, kJunctional},
                      "false"});
}

// A junctional rhythm at 45 per minute, no P wave at all, under 0.05 mV per
// limb electrode (71 microvolts in lead I): the noise raised humps at the
// end of the T waves of most cycles, no higher than the noise of the leads
// together.  Taken for P waves, from 1.07 to 1.12 s before the next QRS,
// they gave the ECG a PQ of that length, "-АВ-блокада I степени", and,
// with no P wave beside them to stand in step with, they counted as blocked
// P waves: "-АВ-блокада II степени (Мобитц II)", level 6.  Each answer is
// that of the draw without noise.
TEST_F(MuscleNoiseAvBlockAnswer, NoiseHumpsOfJunctionalRhythmReadNoBlock) {
    const auto junctional = [](int rate) {
        SyntheticEcgOptions o = SinusAt(7, 45);
        o.sample_rate = rate;
        o.beats.assign(8, BeatPlan{BeatKind::kAbsentP, 60.0 / 45});
        return o;
    };
    const NoisyDraw cases[] = {
        {"junctional 45, 500/s, 71 uV, noise 1", junctional(500), 71, kChestShare, 1},
        {"junctional 45, 500/s, 71 uV, noise 5", junctional(500), 71, kChestShare, 5},
        {"junctional 45, 1000/s, 71 uV, noise 4", junctional(1000), 71, kChestShare, 4},
    };
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json clean = AnswerUnderNoise({c.name, c.options, 0, kChestShare, 1});
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {kJunctional}, {"АВ-блокада"});
        EXPECT_EQ(lines, ConclusionLines(clean));
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]) << Joined(lines);
    }
}

// The complete block with a narrow escape at 40 per minute under 0.05 to
// 0.2 mV per limb electrode, atria at 75.  The blocked P waves in the T-P
// stretches, at no PQ, gave the ECG a PQ of their mean distance to the QRS
// (0.85 to 1.0 s): the atrial lattice was not looked for and the atrial
// rate read off the shortest P-P interval, 37 to 38 per minute, or 160.
// Where a noise excursion stood at a point of the lattice at two thirds of
// the atrial interval, that lattice held one position more than the atrial
// one, and, its P waves standing at every third point only, the answer read
// "-Ритм не определён", level 3.  Each reads the complete block, urgent, at
// the atrial rate of the lattice the averaged P wave holds.
TEST_F(MuscleNoiseAvBlockAnswer, NoisyCompleteBlockReadsAtrialRateOfItsLattice) {
    const auto at = CompleteBlockNarrowEscapeAt;
    const NoisyDraw cases[] = {
        {"narrow escape 40, 250/s, 71 uV, noise 7", at(250), 71, kChestShare, 7},
        {"narrow escape 40, 250/s, 212 uV, noise 5", at(250), 212, kChestShare, 5},
        {"narrow escape 40, 250/s, 212 uV, noise 7", at(250), 212, kChestShare, 7},
        {"narrow escape 40, 1000/s, 283 uV, noise 3", at(1000), 283, kChestShare, 3},
    };
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {kCompleteBlock}, {"Мобитц", "АВ-блокада I степени"});
        EXPECT_EQ(doc["decision"]["cito"], "true") << Joined(lines);
        const float rate = WA().meas.Measurements.Values[0][tpar::ecg_field::kAtrialRate];
        EXPECT_GE(rate, 72.0f) << Joined(lines);
        EXPECT_LE(rate, 78.0f) << Joined(lines);
    }
}

// Complete blocks with atria at 75 per minute, drawn without noise and
// under 0.05 mV per limb electrode (71 microvolts in lead I).  The escape
// rhythm at 34 or 40 per minute leaves one P wave before each QRS standing
// apart from the next one by two atrial intervals, or three, the P waves
// between them hidden in the QRS and T waves: the shortest P-P interval,
// two atrial intervals, read "(ЧПС  38 уд/мин. )".  Under the noise the
// lattice the single P positions found, its P waves walking through the RR
// intervals, held the atrial interval but gave way to that P-P interval.
// Each reads its atria at 75 per minute.
TEST_F(MuscleNoiseAvBlockAnswer, CompleteBlockReadsAtrialRateOfItsPWaves) {
    SyntheticEcgOptions wide = CompleteBlockWideEscape();
    wide.seed = 7;
    const auto wide_at = [&](int rate) {
        SyntheticEcgOptions o = wide;
        o.sample_rate = rate;
        return o;
    };
    const auto narrow_at = CompleteBlockNarrowEscapeAt;
    const NoisyDraw cases[] = {
        {"wide escape 34, 250/s, clean", wide_at(250), 0, kChestShare, 1},
        {"narrow escape 40, 1000/s, clean", narrow_at(1000), 0, kChestShare, 1},
        {"wide escape 34, 1000/s, 71 uV, noise 7", wide_at(1000), 71, kChestShare, 7},
        {"narrow escape 40, 250/s, 71 uV, noise 1", narrow_at(250), 71, kChestShare, 1},
    };
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {kCompleteBlock, "(ЧПС  75 уд/мин. )"}, {});
        EXPECT_EQ(doc["decision"]["cito"], "true") << Joined(lines);
    }
}

// A Wenckebach block, 4:3 (the PQ lengthening 0.16, 0.26, 0.32 s before each
// blocked P wave), atria at 75 and 60 per minute, under 0.05 and 0.1 mV per
// limb electrode (71 and 141 microvolts in lead I).  The leads still placed
// each cycle's P wave at its PQ, but the noise allowance of every lead left
// the P weight of most cycles below the strong bound, so no three cycles in
// a row read the lengthening PQ: the blocked P waves alone read
// "-АВ-блокада II степени (Мобитц II)", level 6, or the P-wave scoring, taking
// the weak P waves for missing ones, "-Фибрилляция предсердий
// (брадисистолическая форма)", level 5.  Each answer is that of the draw
// without noise: the Mobitz type I block, level 4.
TEST_F(MuscleNoiseAvBlockAnswer, LightNoiseKeepsWenckebachReading) {
    const auto wenckebach = [](double pp_s, int waves, int rate) {
        SyntheticEcgOptions o = SinusAt(7, 75);
        o.sample_rate = rate;
        o.beats = AvConduction(pp_s, {0.16, 0.26, 0.32, -0.32}, waves);
        return o;
    };
    const NoisyDraw cases[] = {
        {"Wenckebach 4:3 at 75, 500/s, 71 uV, noise 8", wenckebach(0.8, 12, 500), 71, kChestShare, 8},
        {"Wenckebach 4:3 at 60, 250/s, 71 uV, noise 3", wenckebach(1.0, 10, 250), 71, kChestShare, 3},
        {"Wenckebach 4:3 at 75, 500/s, 141 uV, noise 2", wenckebach(0.8, 12, 500), 141, kChestShare, 2},
        {"Wenckebach 4:3 at 60, 500/s, 141 uV, noise 2", wenckebach(1.0, 10, 500), 141, kChestShare, 2},
    };
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json clean = AnswerUnderNoise({c.name, c.options, 0, kChestShare, 1});
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {"АВ-блокада II степени (Мобитц I)"}, {"Фибрилляция"});
        EXPECT_EQ(lines, ConclusionLines(clean));
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]) << Joined(lines);
    }
}

// A Wenckebach block, 4:3 (the PQ lengthening 0.16, 0.26, 0.32 s before each
// blocked P wave) and 5:4, atria at 75 and 90 per minute, under 0.1 to
// 0.2 mV per limb electrode (141 to 283 microvolts in lead I).  The noise
// drowns the P waves of the single cycles, the PQ course is lost, and the
// scoring read the grouped beats as "-Фибрилляция предсердий", level 5; in
// some draws a noise peak detected inside a group or a pause splits an
// interval, or a wave standing in each pause is detected as a beat.  The
// beats still repeat their groups, each closed by a pause shorter than two
// of its intervals, and the averaged P wave stands upright in II: no
// fibrillation is read, nor anything urgent.  A fibrillation under the same
// noise keeps its reading.
TEST_F(MuscleNoiseAvBlockAnswer, NoisyWenckebachGroupsReadNoFibrillation) {
    const auto wenckebach = [](double pp_s, int waves, uint32_t seed, int rate) {
        SyntheticEcgOptions o = SinusAt(seed, 75);
        o.sample_rate = rate;
        o.beats = AvConduction(pp_s, {0.16, 0.26, 0.32, -0.32}, waves);
        return o;
    };
    const auto five_to_four = [](double pp_s, uint32_t seed, int rate) {
        SyntheticEcgOptions o = SinusAt(seed, 75);
        o.sample_rate = rate;
        o.beats = AvConduction(pp_s, {0.16, 0.24, 0.28, 0.30, -0.30}, 15);
        return o;
    };
    const auto fibrillation = [](uint32_t seed, int rate) {
        SyntheticEcgOptions o = WithFibrillation(SinusAt(seed, 90), 0.65, 0.25);
        o.sample_rate = rate;
        return o;
    };
    const std::string af = "Фибрилляция предсердий";
    const NoisyLinesCase cases[] = {
        {{"Wenckebach at 75, 250/s, 212 uV, noise 2", wenckebach(0.8, 12, 7, 250), LeadIUv(0.15), kChestShare, 2},
         {},
         {af},
         "false"},
        {{"Wenckebach at 75, 250/s, 283 uV, noise 4, extra detections", wenckebach(0.8, 12, 7, 250), LeadIUv(0.2),
          kChestShare, 4},
         {},
         {af},
         "false"},
        {{"Wenckebach at 75, 500/s, 212 uV, noise 2", wenckebach(0.8, 12, 3, 500), LeadIUv(0.15), kChestShare, 2},
         {},
         {af},
         "false"},
        {{"Wenckebach at 90, 1000/s, 283 uV, noise 1, extra detection", wenckebach(0.667, 14, 7, 1000),
          LeadIUv(0.2), kChestShare, 1},
         {},
         {af},
         "false"},
        {{"Wenckebach 5:4 at 90, 500/s, 141 uV, noise 1", five_to_four(0.667, 7, 500), LeadIUv(0.1), kChestShare, 1},
         {},
         {af},
         "false"},
        {{"Wenckebach 5:4 at 75, 1000/s, 212 uV, noise 2, a wave in each pause detected",
          five_to_four(0.8, 3, 1000), LeadIUv(0.15), kChestShare, 2},
         {},
         {af},
         "false"},
        {{"fibrillation, 250/s, 283 uV, noise 1", fibrillation(7, 250), LeadIUv(0.2), kChestShare, 1}, {af}, {}, "false"},
        {{"fibrillation, 500/s, 71 uV, noise 2", fibrillation(3, 500), LeadIUv(0.05), kChestShare, 2}, {af}, {}, "false"},
    };
    for (const NoisyLinesCase& c : cases) ExpectNoisyLines(c);
}

// Wenckebach blocks, 4:3, 3:2 and 5:4 (the PQ lengthening by ever less
// before each blocked P wave), atria at 75 and 90 per minute, under 0.1 to
// 0.2 mV per limb electrode (141 to 283 microvolts in lead I).  The noise
// drowns the PQ course of the single cycles, and the dropped beat alone
// read "-АВ-блокада II степени (Мобитц II)", level 6.  The beats still
// repeat alike groups whose conducted intervals shorten towards a pause
// short of two of them: each reads the Mobitz type I block at the level and
// urgency of the draw without noise.  A block that drops a P wave at one PQ
// (its pause two conducted intervals), clean and under the same noise,
// keeps its Mobitz type II reading, and a 2:1 block its own line.
TEST_F(MuscleNoiseAvBlockAnswer, NoisyWenckebachGroupsReadMobitzOne) {
    struct Case {
        NoisyDraw draw;
        std::string must, must_not;
    };
    const auto conduction = [](double pp_s, const std::vector<double>& pq, uint32_t seed) {
        SyntheticEcgOptions o = SinusAt(seed, 75);
        o.sample_rate = 250;
        o.beats = AvConduction(pp_s, pq, pp_s > 0.7 ? 13 : 15);
        return o;
    };
    const std::vector<double> four_to_three = {0.16, 0.26, 0.32, -0.32}, three_to_two = {0.16, 0.26, -0.26},
                              five_to_four = {0.16, 0.24, 0.28, 0.30, -0.30};
    const std::vector<double> one_pq = {0.16, 0.16, 0.16, -0.16}, one_pq_3_2 = {0.18, 0.18, -0.18},
                              two_to_one = {0.2, -0.2};
    const std::string mobitz1 = "АВ-блокада II степени (Мобитц I)", mobitz2 = "АВ-блокада II степени (Мобитц II)";
    const Case cases[] = {
        {{"Wenckebach 4:3 at 75, 212 uV, noise 1", conduction(0.8, four_to_three, 3), LeadIUv(0.15), kChestShare, 1},
         mobitz1, "Мобитц II"},
        {{"Wenckebach 3:2 at 90, 283 uV, noise 1", conduction(0.667, three_to_two, 3), LeadIUv(0.2), kChestShare, 1},
         mobitz1, "Мобитц II"},
        {{"Wenckebach 5:4 at 90, 141 uV, noise 1", conduction(0.667, five_to_four, 3), LeadIUv(0.1), kChestShare, 1},
         mobitz1, "Мобитц II"},
        {{"Wenckebach 5:4 at 75, 212 uV, noise 2", conduction(0.8, five_to_four, 7), LeadIUv(0.15), kChestShare, 2},
         mobitz1, "Мобитц II"},
        {{"one PQ 4:3 at 75, clean", conduction(0.8, one_pq, 3), 0, kChestShare, 1}, mobitz2, "Мобитц I)"},
        {{"one PQ 4:3 at 90, 283 uV, noise 1", conduction(0.667, one_pq, 3), LeadIUv(0.2), kChestShare, 1}, mobitz2,
         "Мобитц I)"},
        {{"one PQ 3:2 at 75, 212 uV, noise 2", conduction(0.8, one_pq_3_2, 3), LeadIUv(0.15), kChestShare, 2},
         mobitz2, "Мобитц I)"},
        {{"2:1 at 75, 212 uV, noise 1", conduction(0.8, two_to_one, 3), LeadIUv(0.15), kChestShare, 1},
         "АВ-блокада II степени (ЧПС  75", "Мобитц"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json clean = AnswerUnderNoise({c.draw.name, c.draw.options, 0, kChestShare, 1});
        const ordered_json doc = AnswerUnderNoise(c.draw);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {c.must}, {c.must_not});
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]) << Joined(lines);
    }
}

// Complete blocks with atria at 75 per minute under 0.05 mV per limb
// electrode (71 microvolts in lead I), where the noise reaches the
// broadband level in only two to seven of the twelve leads.  The noise
// flattened the P waves of the single cycles below the strong weight and
// took the spread of their PQ, but with so few leads noisy the atrial
// lattice was not looked for: the answers read "-Ритм не определён" or a
// Mobitz II block at a PQ of 1.1 s and 38 per minute, the narrow escape
// not urgent; and at 1000 per second the atrial-wave search of the single
// cycles counted the P waves and the noise between them as a flutter at
// 278 per minute, level 5, which the lattice, once found, left standing.
// The lattice is looked for wherever a lead carries the noise; the P wave
// averaged at its points, standing at none of the quarter points between
// them, leaves no flutter.  Each reads
// its block and escape rhythm, at the level and urgency of the draw
// without noise and its atria at 75 per minute.
TEST_F(MuscleNoiseAvBlockAnswer, CompleteBlockUnderNoiseOfFewLeadsKeepsItsLattice) {
    struct Case {
        NoisyDraw draw;
        std::string escape;
    };
    const std::string idioventricular = "Желудочковый ритм (идиовентрикулярный)";
    const auto wide_at = [](int rate, uint32_t seed) {
        SyntheticEcgOptions o = CompleteBlockWideEscape();
        o.seed = seed;
        o.sample_rate = rate;
        return o;
    };
    const auto narrow_at = CompleteBlockNarrowEscapeAt;
    const Case cases[] = {
        {{"wide escape 34, seed 7, 500/s, 71 uV, noise 3", wide_at(500, 7), 71, kChestShare, 3}, idioventricular},
        {{"wide escape 34, seed 45, 250/s, 71 uV, noise 2", wide_at(250, 45), 71, kChestShare, 2}, idioventricular},
        {{"narrow escape 40, 500/s, 71 uV, noise 8", narrow_at(500), 71, kChestShare, 8}, kJunctional},
        {{"narrow escape 40, 1000/s, 71 uV, noise 1", narrow_at(1000), 71, kChestShare, 1}, kJunctional},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json clean = AnswerUnderNoise({c.draw.name, c.draw.options, 0, kChestShare, 1});
        const ordered_json doc = AnswerUnderNoise(c.draw);
        const float rate = WA().meas.Measurements.Values[0][tpar::ecg_field::kAtrialRate];
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {kCompleteBlock, c.escape}, {"Ритм не определён", "Мобитц", "Трепетание"});
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]) << Joined(lines);
        EXPECT_GE(rate, 72.0f) << Joined(lines);
        EXPECT_LE(rate, 78.0f) << Joined(lines);
    }
}

// The complete block with a narrow escape at 40 per minute under 0.1 mV per
// limb electrode (141 microvolts in lead I) whose averaged cycle took the
// dissociated P waves in the T-P stretch for a P wave 1.3 s before the QRS:
// a PQ that leads no complex, but one, so that the atrial lattice was not
// looked for and the answer read "-Ритм не определён / -Запись непригодна
// для анализа", level 3, not urgent.  Such a PQ counts as none: the answer
// reads the complete block, urgent at the level of the draw without noise.
TEST_F(MuscleNoiseAvBlockAnswer, AveragedPqLeadingNoComplexLeavesLatticeSearched) {
    const NoisyDraw cases[] = {
        {"narrow escape 40, 250/s, 141 uV, noise 4", CompleteBlockNarrowEscapeAt(250), 141, kChestShare, 4},
    };
    ExpectCompleteBlockKeptUrgent(cases);
}

// A Wenckebach block, 3:2: sinus P waves every 0.8 s, every third one
// blocked, the PQ lengthening from 0.16 s to 0.28 or 0.32 s over the two
// beats conducted between.  No three cycles in a row read the lengthening
// PQ, and the two PQs of each pair, 0.12 to 0.16 s apart, read a strongly
// varying PQ: with the irregular ventricular rhythm at 50 per minute and
// the blocked P waves counted, the rhythm read
// "-Ритм из АВ-соединения / -АВ-блокада III степени", level 7, urgent,
// without noise and under 71 microvolts in lead I.  The pairs whose PQ
// lengthens before a pause, the P wave after the pause two P-P intervals
// on and conducted at the short PQ again, read the Mobitz type I block,
// not urgent; a 3:2 block at a fixed PQ keeps its Mobitz type II reading.
TEST_F(MuscleNoiseAvBlockAnswer, ThreeToTwoWenckebachReadsNoCompleteBlock) {
    const auto three_to_two = [](std::vector<double> pq, int rate) {
        SyntheticEcgOptions o = SinusAt(7, 75);
        o.sample_rate = rate;
        o.beats = AvConduction(0.8, pq, 12);
        return o;
    };
    const std::string mobitz1 = "АВ-блокада II степени (Мобитц I)";
    const NoisyLinesCase cases[] = {
        {{"Wenckebach 3:2, PQ 0.16 to 0.28, 250/s, clean", three_to_two({0.16, 0.28, -0.28}, 250), 0, kChestShare,
          1},
         {mobitz1},
         {kCompleteBlock, kJunctional},
         "false"},
        {{"Wenckebach 3:2, PQ 0.16 to 0.32, 500/s, clean", three_to_two({0.16, 0.32, -0.32}, 500), 0, kChestShare,
          1},
         {mobitz1},
         {kCompleteBlock, kJunctional},
         "false"},
        {{"Wenckebach 3:2, PQ 0.16 to 0.28, 500/s, 71 uV, noise 2", three_to_two({0.16, 0.28, -0.28}, 500), 71,
          kChestShare, 2},
         {mobitz1},
         {kCompleteBlock, kJunctional},
         "false"},
        {{"Mobitz II 3:2, PQ 0.18, 250/s, clean", three_to_two({0.18, 0.18, -0.18}, 250), 0, kChestShare, 1},
         {"АВ-блокада II степени (Мобитц II)"},
         {mobitz1, kCompleteBlock},
         "false"},
    };
    for (const NoisyLinesCase& c : cases) ExpectNoisyLines(c);
}

// Complete blocks whose escape RR interval spans a simple fraction of
// atrial intervals: 5:3 (atria at 75 per minute, escape at 45) and 9:4
// (atria at 90, escape at 40).  The dissociated P waves return to one
// distance before every third or fourth QRS, and the averaged cycle held a
// P wave there, 0.29 or 0.57 s before the QRS.  Beside that averaged PQ
// the atrial lattice was not looked for, and with the noise keeping the P
// waves of most other cycles below the strong weight the rhythm read sinus
// with "-АВ-блокада II степени (Мобитц II)", level 6, or with
// "-АВ-блокада I степени", level 2, not urgent, under 0.05 and 0.1 mV per
// limb electrode (71 and 141 microvolts in lead I).  An averaged PQ of
// 0.4 s or more, or one that fewer than half the cycles' own P waves stand
// at, settles no conduction and leaves the lattice looked for: each reads
// its block and escape rhythm, urgent at the level of the draw without
// noise.
TEST_F(MuscleNoiseAvBlockAnswer, EscapeAtSimpleFractionOfAtrialRateKeepsCompleteBlock) {
    struct Case {
        NoisyDraw draw;
        std::string escape;
    };
    const auto block = [](SyntheticEcgOptions o, double pp_s, BeatKind escape, double rr_s) {
        o.sample_rate = 250;
        SetAvDissociation(o, pp_s, 0.5, escape, rr_s, 0.9, 9.6);
        return o;
    };
    const std::string idioventricular = "Желудочковый ритм (идиовентрикулярный)";
    const SyntheticEcgOptions five_to_three = block(SinusAt(8, 75), 0.8, BeatKind::kEscape, 60.0 / 45);
    const SyntheticEcgOptions nine_to_four = block(SinusAt(9, 75), 60.0 / 90, BeatKind::kEscape, 60.0 / 40);
    const SyntheticEcgOptions wide = block(CompleteBlockWideEscape(), 0.8, BeatKind::kPvc, 60.0 / 45);
    const Case cases[] = {
        {{"5:3, narrow escape 45, 71 uV, noise 10", five_to_three, LeadIUv(0.05), kChestShare, 10}, kJunctional},
        {{"5:3, narrow escape 45, 141 uV, noise 10", five_to_three, LeadIUv(0.1), kChestShare, 10}, kJunctional},
        {{"9:4, narrow escape 40, 71 uV, noise 17", nine_to_four, LeadIUv(0.05), kChestShare, 17}, kJunctional},
        {{"5:3, wide escape 45, 71 uV, noise 10", wide, LeadIUv(0.05), kChestShare, 10}, idioventricular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json clean = AnswerUnderNoise({c.draw.name, c.draw.options, 0, kChestShare, 1});
        const ordered_json doc = AnswerUnderNoise(c.draw);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {kCompleteBlock, c.escape}, {"Синусовый ритм", "Мобитц", "АВ-блокада I степени"});
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "true") << Joined(lines);
        EXPECT_EQ(clean["decision"]["cito"], "true") << Joined(ConclusionLines(clean));
    }
}

// A complete block (atria at 75 per minute, a narrow escape at 40) under
// 0.15 mV per limb electrode (212 microvolts in lead I): three of the four
// cycles' own P waves lie on a lattice whose P waves walk through the RR
// intervals, but positions within 0.024 s of their points fitted it 4
// samples long, and the P wave averaged at its points, missing the far
// ones, did not hold it; no point of the lattice was counted as a blocked
// P wave, and the answer read "-Ритм не определён / -Запись непригодна для
// анализа", level 3, not urgent.  Refitted by the averaged P wave, the
// lattice keeps the block urgent at the level of the draw without noise.
TEST_F(MuscleNoiseAvBlockAnswer, WalkingLatticeRefittedByAveragedPWaveKeepsBlock) {
    const NoisyDraw cases[] = {
        {"narrow escape 40, 250/s, 212 uV, noise 3", CompleteBlockNarrowEscapeAt(250), LeadIUv(0.15), kChestShare, 3},
    };
    ExpectCompleteBlockKeptUrgent(cases);
}

// Complete blocks with atria at 75 per minute over an escape rhythm at 40:
// the RR interval of 1.5 s falls 0.1 s short of two atrial intervals, so
// that the cycles' P waves walk towards their QRS by 0.1 s a cycle, a step
// the spread of the PQ reads as varying but not strongly.  Without noise
// the atrial lattice was not looked for, and the answers read
// "-Ритм не определён", level 1 or 4, not urgent.  Under 0.1 mV per limb
// electrode (141 microvolts in lead I) the lattice was found, but the noise
// had moved the first QRS onset 0.05 s early, and that cycle's PQ stepped
// by 0.03 s only: the walk was not taken, and the answer read
// "-Ритм не определён", not urgent.  The lattice is looked for with the
// noise or without it, and its PQ steps are taken over the mean RR
// interval: each reads the block and its escape rhythm, urgent at the
// level of the draw without noise.
TEST_F(MuscleNoiseAvBlockAnswer, PqWalkingByATenthOfASecondReadsCompleteBlock) {
    struct Case {
        NoisyDraw draw;
        std::string escape;
    };
    const auto narrow = [](uint32_t seed, int rate) {
        SyntheticEcgOptions o = SinusAt(seed, 75);
        o.sample_rate = rate;
        SetAvDissociation(o, 0.8, 0.5, BeatKind::kEscape, 1.5, 0.9, 9.6);
        return o;
    };
    const auto wide = [](uint32_t seed, int rate) {
        SyntheticEcgOptions o = CompleteBlockWideEscape();
        o.seed = seed;
        o.sample_rate = rate;
        SetAvDissociation(o, 0.8, 0.5, BeatKind::kPvc, 1.5, 0.9, 9.6);
        return o;
    };
    const std::string idioventricular = "Желудочковый ритм (идиовентрикулярный)";
    const Case cases[] = {
        {{"narrow escape 40, seed 104, 250/s, clean", narrow(104, 250), 0, kChestShare, 1}, kJunctional},
        {{"wide escape 40, seed 102, 250/s, clean", wide(102, 250), 0, kChestShare, 1}, idioventricular},
        {{"wide escape 40, seed 104, 500/s, 141 uV, noise 2", wide(104, 500), LeadIUv(0.1), kChestShare, 2},
         idioventricular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json clean = AnswerUnderNoise({c.draw.name, c.draw.options, 0, kChestShare, 1});
        const ordered_json doc = AnswerUnderNoise(c.draw);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {kCompleteBlock, c.escape}, {"Ритм не определён", "Мобитц"});
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "true") << Joined(lines);
    }
}

// A first-degree AV block, PQ 0.42 s, at 50 per minute under 0.1 mV per
// limb electrode (141 microvolts in lead I): the noise kept the cycles'
// P waves below the strong weight, and with the averaged PQ of 0.4 s or
// more the averaged P wave was tried on lattices of its own; one of two
// thirds of the RR interval meets the T-P stretches only at the conducted P
// waves, every other cycle, its other points falling in the QRS and the T
// wave, and the averaged P wave stood there.  Taken for atria at 75 per
// minute beating on their own, it read "-Ритм из АВ-соединения /
// -АВ-блокада III степени", level 7, urgent.  Points that meet the T-P
// stretches at one distance from the QRS are P waves conducted at one PQ:
// each answer reads the first-degree block, nothing urgent.
TEST_F(MuscleNoiseAvBlockAnswer, LatticeMeetingTpStretchesAtOnePqReadsNoCompleteBlock) {
    const auto first_degree = [](uint32_t seed) {
        SyntheticEcgOptions o = SinusAt(seed, 50);
        o.sample_rate = 250;
        o.pq_s = 0.42;
        return o;
    };
    const NoisyLinesCase cases[] = {
        {{"PQ 0.42 at 50, seed 103, 141 uV, noise 2", first_degree(103), LeadIUv(0.1), kChestShare, 2},
         {"АВ-блокада I степени"},
         {kCompleteBlock, kJunctional},
         "false"},
        {{"PQ 0.42 at 50, seed 105, 141 uV, noise 2", first_degree(105), LeadIUv(0.1), kChestShare, 2},
         {"АВ-блокада I степени"},
         {kCompleteBlock, kJunctional},
         "false"},
    };
    for (const NoisyLinesCase& c : cases) ExpectNoisyLines(c);
}

// A first-degree AV block, PQ 0.42 s, at 50 per minute: every cycle's own
// P wave stands 0.42 s before its QRS, so that the lattice of the single
// positions has the RR interval for its interval; but the averaged PQ of
// 0.4 s or more left the lattice looked for, and with the P wave averaged
// at those points not standing above the noise, the single positions gave
// way to a lattice of two thirds of the RR interval that the averaged P
// wave held, meeting the conducted P waves every second cycle.  Without
// noise that set a strongly varying PQ beside the first-degree block;
// under 0.1 and 0.15 mV per limb electrode (141 and 212 microvolts in lead
// I) it read "-Ритм из АВ-соединения / -АВ-блокада III степени", level 7,
// urgent.  A lattice of single positions whose interval fills the RR
// interval a whole number of times is P waves conducted at one PQ: each
// reads the first-degree block as the draw without noise does, and no
// varying PQ.
TEST_F(MuscleNoiseAvBlockAnswer, SinglePositionsAtRrIntervalReadOnePq) {
    const auto first_degree = [](uint32_t seed, int rate) {
        SyntheticEcgOptions o = SinusAt(seed, 50);
        o.sample_rate = rate;
        o.pq_s = 0.42;
        return o;
    };
    const NoisyDraw cases[] = {
        {"PQ 0.42 at 50, seed 104, 250/s, clean", first_degree(104, 250), 0, kChestShare, 1},
        {"PQ 0.42 at 50, seed 105, 500/s, 212 uV, noise 41", first_degree(105, 500), LeadIUv(0.15), kChestShare, 41},
        {"PQ 0.42 at 50, seed 101, 1000/s, 141 uV, noise 22", first_degree(101, 1000), LeadIUv(0.1), kChestShare,
         22},
    };
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json clean = AnswerUnderNoise({c.name, c.options, 0, kChestShare, 1});
        const ordered_json doc = AnswerUnderNoise(c);
        EXPECT_NE(WA().migration.MigrationState, kPqVariesStrongly);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {"АВ-блокада I степени"}, {kCompleteBlock, kJunctional});
        EXPECT_EQ(lines, ConclusionLines(clean));
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
    }
}

// First-degree AV blocks, PQ 0.42 s, at 45 and 50 per minute under 0.2 mV
// per limb electrode (283 microvolts in lead I), where the noise left the
// averaged cycle no P wave at one PQ and few cycles one of their own: the
// P wave averaged at the points of lattices of 0.48 s (two fifths of two
// RR intervals), 0.81 s (two thirds of two) and 0.99 s (three quarters of
// three) stood there, the conducted P waves every second or third cycle
// and the noise at the other points, and it read
// "-Ритм из АВ-соединения / -АВ-блокада III степени", level 7, urgent.
// The P waves at the distance those points recur at stand before every
// cycle, the lattice passes by some: P waves conducted at one PQ, no
// atria beating on their own.  None reads a complete block or anything
// urgent.
TEST_F(MuscleNoiseAvBlockAnswer, LatticeMeetingOnePqEveryFewCyclesReadsNoCompleteBlock) {
    const auto first_degree = [](uint32_t seed, double bpm) {
        SyntheticEcgOptions o = SinusAt(seed, bpm);
        o.sample_rate = 250;
        o.pq_s = 0.42;
        return o;
    };
    const NoisyLinesCase cases[] = {
        {{"PQ 0.42 at 50, seed 104, 283 uV, noise 55", first_degree(104, 50), LeadIUv(0.2), kChestShare, 55},
         {},
         {kCompleteBlock, kJunctional},
         "false"},
        {{"PQ 0.42 at 50, seed 102, 283 uV, noise 23", first_degree(102, 50), LeadIUv(0.2), kChestShare, 23},
         {},
         {kCompleteBlock, kJunctional},
         "false"},
        {{"PQ 0.42 at 45, seed 102, 283 uV, noise 15", first_degree(102, 45), LeadIUv(0.2), kChestShare, 15},
         {},
         {kCompleteBlock, kJunctional},
         "false"},
    };
    for (const NoisyLinesCase& c : cases) ExpectNoisyLines(c);
}

namespace {

// Sinus P waves at `atria` per minute over 9.4 s, conducted at `pq` s in
// turn with `pattern` (a negative PQ: the P wave blocked), narrow complexes
// or those of a right bundle-branch block, drawn at `sample_rate` (the heart
// drawn from seed 7 plus the rate's remainder by 7), the ST raised
// `inferior_st` mV at the J point in II, III and aVF.
SyntheticEcgOptions ConductedAtRatio(int atria, std::vector<double> pattern, bool wide, int sample_rate,
                                     double inferior_st = 0) {
    const uint32_t seed = 7 + static_cast<uint32_t>(sample_rate % 7);
    SyntheticEcgOptions o = wide ? RightBundleBranchBlock(seed) : SinusAt(seed, 75);
    o.sample_rate = sample_rate;
    o.lead_ii.st = inferior_st;
    const double pp = 60.0 / atria;
    o.beats = AvConduction(pp, pattern, static_cast<int>(9.4 / pp));
    return o;
}

// A Mobitz type 2 block conducting `conducted` P waves of every
// `conducted` + 1 at one PQ.
SyntheticEcgOptions MobitzTwoAt(int conducted, int atria, double pq, bool wide, int sample_rate) {
    std::vector<double> pattern(static_cast<std::size_t>(conducted), pq);
    pattern.push_back(-pq);
    return ConductedAtRatio(atria, pattern, wide, sample_rate);
}

// The atrial rate of the last answer, per minute.
float AtrialRateRead() { return WA().meas.Measurements.Values[0][tpar::ecg_field::kAtrialRate]; }

// The answer holds one AV-block line, and that line holds `part`.
void ExpectOneBlockLine(const std::vector<std::string>& lines, const std::string& part) {
    int block_lines = 0;
    for (const std::string& l : lines) block_lines += l.find("АВ-блокада") != std::string::npos;
    EXPECT_EQ(block_lines, 1) << Joined(lines);
    ExpectLines(lines, {part}, {});
}

}  // namespace

// Mobitz type 2 blocks conducted 3:2 without noise, atria at 80, 90 and 100
// per minute, PQ 0.16 to 0.28 s: the complexes come in pairs, each pause
// two conducted intervals long with the blocked P wave in it, one atrial
// interval after the P wave before it.  The pause is 4/3 of the mean RR
// interval, below the long-cycle bound, and the P-wave vote of slow rhythms
// found too few blocked P waves at a ventricular rate of 53 to 67 per
// minute: the answers read "-АВ-блокада I степени" (PQ 0.22 s and more),
// level 2 or 3, or no block at all.  Pauses of twice the interval before
// them, holding a P wave in step with the P waves around them at one PQ,
// read the Mobitz type 2 block at the drawn atrial rate; at atria of 100
// per minute and a PQ of 0.22 s or more the P wave of the first complex of
// each pair stands on the T wave before it, unfound, and is taken at the
// PQ of the P waves around it.  A Wenckebach
// block conducted 3:2 (PQ 0.16 then 0.30 s, the pause short of two
// intervals) keeps its Mobitz type 1 reading, and an atrial bigeminy whose
// pause is twice its coupling interval, no P wave in the pause, reads no
// AV block.
TEST_F(MuscleNoiseAvBlockAnswer, ThreeToTwoBlockReadsMobitzTwoFromItsPauses) {
    struct Case {
        const char* name;
        SyntheticEcgOptions options;
        int atria;  // 0: no Mobitz type 2 block drawn
    };
    SyntheticEcgOptions wenckebach = SinusAt(7, 75);
    wenckebach.beats = AvConduction(0.75, {0.16, 0.30, -0.30}, 12);
    SyntheticEcgOptions bigeminy = SinusAt(7, 75);
    for (int k = 0; k < 12; ++k)
        bigeminy.beats.push_back(BeatPlan{k % 2 ? BeatKind::kPac : BeatKind::kNormal, k % 2 ? 0.5 : 1.0});
    const Case cases[] = {
        {"3:2 at 80, PQ 0.16, 250/s", MobitzTwoAt(2, 80, 0.16, false, 250), 80},
        {"3:2 at 80, PQ 0.22, wide, 500/s", MobitzTwoAt(2, 80, 0.22, true, 500), 80},
        {"3:2 at 80, PQ 0.28, 500/s", MobitzTwoAt(2, 80, 0.28, false, 500), 80},
        {"3:2 at 90, PQ 0.22, 500/s", MobitzTwoAt(2, 90, 0.22, false, 500), 90},
        {"3:2 at 100, PQ 0.16, 250/s", MobitzTwoAt(2, 100, 0.16, false, 250), 100},
        {"3:2 at 100, PQ 0.22, 500/s", MobitzTwoAt(2, 100, 0.22, false, 500), 100},
        {"3:2 at 100, PQ 0.28, 250/s", MobitzTwoAt(2, 100, 0.28, false, 250), 100},
        {"Wenckebach 3:2, 500/s", wenckebach, 0},
        {"atrial bigeminy 0.5 / 1.0 s, 500/s", bigeminy, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise({c.name, c.options, 0, kChestShare, 1});
        const std::vector<std::string> lines = ConclusionLines(doc);
        if (c.atria == 0) {
            ExpectLines(lines, {}, {"Мобитц II", kCompleteBlock});
            continue;
        }
        ExpectOneBlockLine(lines, "АВ-блокада II степени (Мобитц II)");
        EXPECT_NEAR(AtrialRateRead(), c.atria, 2.0f) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], "6") << Joined(lines);
    }
    const ordered_json doc = AnswerUnderNoise({"Wenckebach", wenckebach, 0, kChestShare, 1});
    ExpectLines(ConclusionLines(doc), {"Мобитц I)"}, {});
}

// The same 3:2 block stored in two lead groups of six and through leads I
// and II alone: each group's own cycles hold the pauses of two conducted
// intervals and the wave in step within them.
TEST_F(MuscleNoiseAvBlockAnswer, ThreeToTwoBlockReadsMobitzTwoInLeadGroupsAndTwoLeads) {
    const NoisyDraw draw{"3:2 at 80, PQ 0.16, 250/s", MobitzTwoAt(2, 80, 0.16, false, 250), 0, kChestShare, 1};
    struct Case {
        const char* name;
        LeadGroups groups;
        std::vector<int> leads;
    };
    const Case cases[] = {{"two groups of six", LeadGroups::kTwoOfSix, {}}, {"I and II", LeadGroups::kOne, {1, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = ConclusionLines(AnswerUnderNoiseStoredAs(draw, 0, c.groups, c.leads));
        ExpectOneBlockLine(lines, "АВ-блокада II степени (Мобитц II)");
        EXPECT_NEAR(AtrialRateRead(), 80, 2.0f) << Joined(lines);
    }
}

// Mobitz type 2 blocks conducted 4:3 (atria at 80, 90 and 100 per minute)
// under 0.05 and 0.1 mV per limb electrode (71 and 141 microvolts in lead
// I): the block was read, but its atrial interval was taken from the waves
// the noise raised before the P waves of single cycles, and the atrial rate
// read 87 to 122 per minute.  The last conducted interval and the pause of
// two intervals after it span three atrial intervals: each answer reads the
// block at the drawn atrial rate.
TEST_F(MuscleNoiseAvBlockAnswer, FourToThreeBlockUnderNoiseKeepsItsAtrialRate) {
    struct Case {
        NoisyDraw draw;
        int atria;
    };
    const Case cases[] = {
        {{"4:3 at 80, PQ 0.22, 250/s, 71 uV", MobitzTwoAt(3, 80, 0.22, false, 250), LeadIUv(0.05), 0.6, 458}, 80},
        {{"4:3 at 80, PQ 0.28, 250/s, 141 uV", MobitzTwoAt(3, 80, 0.28, false, 250), LeadIUv(0.1), 0.6, 470}, 80},
        {{"4:3 at 90, PQ 0.16, 1000/s, 71 uV", MobitzTwoAt(3, 90, 0.16, false, 1000), LeadIUv(0.05), 0.6, 490}, 90},
        {{"4:3 at 100, PQ 0.16, 500/s, 71 uV", MobitzTwoAt(3, 100, 0.16, false, 500), LeadIUv(0.05), 0.6, 543}, 100},
        {{"4:3 at 100, PQ 0.16, wide, 250/s, 141 uV", MobitzTwoAt(3, 100, 0.16, true, 250), LeadIUv(0.1), 0.6, 557},
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json doc = AnswerUnderNoise(c.draw);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectOneBlockLine(lines, "АВ-блокада II степени (Мобитц II)");
        EXPECT_NEAR(AtrialRateRead(), c.atria, 2.0f) << Joined(lines);
    }
}

// 2:1 AV blocks (atria at 90 and 100 per minute, PQ 0.28 and 0.22 s) under
// 0.05 mV per limb electrode (71 microvolts in lead I): the blocked P waves,
// on the end of the T wave halfway between the conducted ones, were counted
// by the P-wave vote and the rhythm read a Mobitz type 2 block, but no P
// wave stood above the strong weight and the atrial interval was the
// shortest P-P interval, that of the conducted P waves: the answers read
// "(Мобитц II) (ЧПС  45 уд/мин. )" or 51, the ventricular rate.  The humps
// in step with the P waves around them give the atrial interval: each
// answer reads the 2:1 block at the drawn atrial rate.
TEST_F(MuscleNoiseAvBlockAnswer, TwoToOneBlockUnderNoiseReadsItsAtrialRate) {
    struct Case {
        NoisyDraw draw;
        int atria;
    };
    const auto two_to_one = [](int atria, double pq, bool wide, int rate, double st = 0) {
        return ConductedAtRatio(atria, {pq, -pq}, wide, rate, st);
    };
    const Case cases[] = {
        {{"2:1 at 90, PQ 0.28, 1000/s", two_to_one(90, 0.28, false, 1000), LeadIUv(0.05), 0.6, 94}, 90},
        {{"2:1 at 90, PQ 0.28, 500/s, inferior ST", two_to_one(90, 0.28, false, 500, 0.12), LeadIUv(0.05), 0.6, 96},
         90},
        {{"2:1 at 90, PQ 0.28, wide, 1000/s, inferior ST", two_to_one(90, 0.28, true, 1000, 0.12), LeadIUv(0.05), 0.6,
          106},
         90},
        {{"2:1 at 100, PQ 0.22, 1000/s", two_to_one(100, 0.22, false, 1000), LeadIUv(0.05), 0.6, 130}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json doc = AnswerUnderNoise(c.draw);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectOneBlockLine(lines, ") 2:1");
        ExpectLines(lines, {"АВ-блокада II степени"}, {"Мобитц"});
        EXPECT_NEAR(AtrialRateRead(), c.atria, 3.0f) << Joined(lines);
    }
}

// Complete blocks with atria at 100 per minute over an escape rhythm at
// 40: the RR interval of 1.5 s spans two and a half atrial intervals, so
// that the dissociated P waves stand at two distances before the QRS in
// turn, 0.28 and 0.57 s, and the averaged cycle holds a P wave at the
// first.  Half the cycles' own P waves stood there, and the averaged PQ
// was taken for the conduction: the atrial lattice was not looked for, and
// under 0.05 and 0.1 mV per limb electrode (71 and 141 microvolts in lead
// I) the answers read "-Ритм не определён / -АВ-блокада I степени", level
// 3 or 4, not urgent.  A PQ that no more than half the cycles' own P waves
// stand at settles no conduction: each reads the block and its escape
// rhythm, urgent at the level of the draw without noise.
TEST_F(MuscleNoiseAvBlockAnswer, EscapeAtTwoAndAHalfAtrialIntervalsKeepsCompleteBlock) {
    struct Case {
        NoisyDraw draw;
        std::string escape;
    };
    const auto block = [](uint32_t seed, bool wide, int rate) {
        SyntheticEcgOptions o = wide ? CompleteBlockWideEscape() : SinusAt(seed, 75);
        o.seed = seed;
        o.sample_rate = rate;
        SetAvDissociation(o, 0.6, 0.5, wide ? BeatKind::kPvc : BeatKind::kEscape, 1.5, 0.9, 9.6);
        return o;
    };
    const std::string idioventricular = "Желудочковый ритм (идиовентрикулярный)";
    const Case cases[] = {
        {{"narrow escape 40, seed 62, 250/s, 71 uV, noise 2", block(62, false, 250), LeadIUv(0.05), kChestShare, 2},
         kJunctional},
        {{"narrow escape 40, seed 63, 500/s, 71 uV, noise 3", block(63, false, 500), LeadIUv(0.05), kChestShare, 3},
         kJunctional},
        {{"wide escape 40, seed 61, 250/s, 71 uV, noise 1", block(61, true, 250), LeadIUv(0.05), kChestShare, 1},
         idioventricular},
        {{"wide escape 40, seed 62, 500/s, 141 uV, noise 2", block(62, true, 500), LeadIUv(0.1), kChestShare, 2},
         idioventricular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json clean = AnswerUnderNoise({c.draw.name, c.draw.options, 0, kChestShare, 1});
        const ordered_json doc = AnswerUnderNoise(c.draw);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {kCompleteBlock, c.escape}, {"Ритм не определён", "Мобитц", "АВ-блокада I степени"});
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "true") << Joined(lines);
    }
}

// Sinus rhythm at 50 to 60 per minute, and at 150 (PQ 0.13 s, a narrow
// QRS), drawn at 1000 samples per second under 0.2 to 0.45 mV per limb
// electrode: the noise hides the P waves of the single cycles and stands
// over the complexes.  The rhythm is named as far as the beats allow, or
// the recording is asked again; none reads an AV block of the third
// degree or a tachycardia of wide complexes, and none is urgent.
TEST_F(MuscleNoiseAvBlockAnswer, HeavyNoiseAtThousandPerSecondReadsNoUrgentBlockOrTachycardia) {
    const auto sinus = [](uint32_t seed, double bpm) {
        SyntheticEcgOptions o = SinusAt(seed, bpm);
        if (bpm > 100) o.pq_s = 0.13;
        o.sample_rate = 1000;
        return o;
    };
    const NoisyDraw cases[] = {
        {"sinus 50, seed 46, 495 uV, noise 6", sinus(46, 50), LeadIUv(0.35), kChestShare, 6},
        {"sinus 55, seed 41, 636 uV, noise 1", sinus(41, 55), LeadIUv(0.45), kChestShare, 1},
        {"sinus 60, seed 41, 354 uV, noise 1", sinus(41, 60), LeadIUv(0.25), kChestShare, 1},
        {"sinus 150, seed 42, 424 uV, noise 2", sinus(42, 150), LeadIUv(0.3), kChestShare, 2},
        {"sinus 150, seed 43, 283 uV, noise 3", sinus(43, 150), LeadIUv(0.2), kChestShare, 3},
    };
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_TRUE(MuscleNoiseOverComplexes());
        ExpectLines(lines, {}, {kCompleteBlock, "Тахикардический ритм", "широкими комплексами"});
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
        EXPECT_EQ(WA().beatresults.FastWideRhythm, 0);
    }
}

// Sinus rhythms at 90 per minute drawn at 1000 samples per second under
// 0.5 mV per limb electrode (707 microvolts in lead I), and at 105 per
// minute (PQ 0.13 s) at 250 per second under 0.4 mV: the noise peaks
// detected between the beats shortened the heart's interval joined over
// them (to 0.49 s for the first), and the last interval, ending at a
// detection set aside at the record's end, stood above 1.4 times it; the
// hump on the T wave before that detection was taken for a blocked P
// wave, and the answers read "-АВ-блокада II степени (Мобитц II)" at 273
// and 208 per minute, level 6.  No P wave was measured in the first (no
// PQ of the ECG); the second's PQ of 0.10 s came from the noise.  An
// interval that ends at a detection set aside under such noise is no
// pause of the heart, and where no P wave is measured no wave is left
// unconducted: the rhythm is named as far as the beats allow and another
// recording is asked for, no block, nothing urgent.  The first draw stored
// in three lead groups of four and through II and V1 reads no block either;
// a Mobitz type 2 block conducted 4:3 under 0.1 mV, its P waves measured,
// keeps its line.
TEST_F(MuscleNoiseAvBlockAnswer, HeavyNoiseWithoutMeasuredPWavesReadsNoMobitzBlock) {
    const auto sinus = [](uint32_t seed, double bpm, int rate) {
        SyntheticEcgOptions o = SinusAt(seed, bpm);
        if (bpm > 100) o.pq_s = 0.13;
        o.sample_rate = rate;
        return o;
    };
    const NoisyDraw cases[] = {
        {"sinus 90, seed 204, 1000/s, 707 uV, noise 345", sinus(204, 90, 1000), LeadIUv(0.5), kChestShare, 345},
        {"sinus 105, seed 202, 250/s, 566 uV, noise 5", sinus(202, 105, 250), LeadIUv(0.4), kChestShare, 5}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_TRUE(MuscleNoiseOverComplexes());
        EXPECT_EQ(WA().final_stage.RhythmFlags[tpar::rhythm_flag::kMobitz2], 0);
        ExpectLines(lines, {kUnreadable}, {"АВ-блокада"});
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
        const std::string advice = doc["decision"]["regRec"]["code"];
        EXPECT_NE(advice.find("124"), std::string::npos) << advice << Joined(lines);
    }
    struct Stored {
        const char* name;
        LeadGroups groups;
        std::vector<int> leads;
    };
    const Stored stored[] = {{"three groups of four", LeadGroups::kThreeOfFour, {}},
                             {"II and V1", LeadGroups::kOne, {2, 7}}};
    for (const Stored& c : stored) {
        SCOPED_TRACE(c.name);
        const ordered_json as_stored = AnswerUnderNoiseStoredAs(cases[0], LeadIUv(0.5), c.groups, c.leads);
        ExpectLines(ConclusionLines(as_stored), {}, {"АВ-блокада"});
        EXPECT_EQ(as_stored["decision"]["cito"], "false");
    }
    const NoisyDraw mobitz{"4:3 at 90, PQ 0.16, 1000/s, 141 uV", MobitzTwoAt(3, 90, 0.16, false, 1000), LeadIUv(0.1),
                           kChestShare, 490};
    ExpectOneBlockLine(ConclusionLines(AnswerUnderNoise(mobitz)), "АВ-блокада II степени (Мобитц II)");
}

// Sinus rhythms at 50 per minute under 0.3 and 0.35 mV per limb electrode
// (424 and 495 microvolts in lead I), at 250, 500 and 1000 samples per
// second.  No cycle kept a strong P wave, and the PQ was taken from the
// waves in the T-P stretch and the humps on the T waves, noise excursions
// that stood 0.70 to 0.84 s before the QRS, on the end of the T wave of the
// beat before: the answers read "-АВ-блокада I степени", level 3.  Such a
// PQ, over 0.5 s and half the RR interval, is no P wave conducted under the
// noise: no AV block is read, nothing urgent, and another recording is
// asked for.  The draws without noise read the sinus rhythm and no block.
TEST_F(MuscleNoiseAvBlockAnswer, NoiseWavesOnTheTWaveReadNoFirstDegreeBlock) {
    const auto sinus50 = [](uint32_t seed, int rate) {
        SyntheticEcgOptions o = SinusAt(seed, 50);
        o.sample_rate = rate;
        return o;
    };
    const NoisyDraw cases[] = {
        {"sinus 50, 250/s, 0.3 mV, seed 12", sinus50(12, 250), LeadIUv(0.3), kChestShare, 12},
        {"sinus 50, 250/s, 0.35 mV, seed 8", sinus50(8, 250), LeadIUv(0.35), kChestShare, 8},
        {"sinus 50, 500/s, 0.3 mV, seed 11", sinus50(11, 500), LeadIUv(0.3), kChestShare, 11},
        {"sinus 50, 1000/s, 0.35 mV, seed 4", sinus50(4, 1000), LeadIUv(0.35), kChestShare, 4},
        {"sinus 50, 1000/s, 0.35 mV, seed 12", sinus50(12, 1000), LeadIUv(0.35), kChestShare, 12},
    };
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json clean = AnswerUnderNoise({c.name, c.options, 0, kChestShare, 1});
        ExpectLines(ConclusionLines(clean), {"-Синусовый ритм"}, {"АВ-блокада"});
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_TRUE(MuscleNoiseOverComplexes());
        ExpectLines(lines, {}, {"АВ-блокада", kJunctional});
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
        const std::string advice = doc["decision"]["regRec"]["code"];
        EXPECT_NE(advice.find("124"), std::string::npos) << advice << Joined(lines);
    }
}

// Sinus rhythms at 110 and 130 per minute, narrow complexes, PQ 0.13 to
// 0.18 s, under 0.2 and 0.3 mV per limb electrode (283 and 424 microvolts
// in lead I).  The single cycles read the PQ near the drawn one, but lead
// II's own P wave drowned in the noise, and the stretch before the QRS
// averaged over the cycles was searched for a P wave on the T wave: its
// largest hump, a noise excursion on the T wave or right after the complex
// before no higher than the noise the average keeps there, took the
// cycles' place at 0.21 to 0.40 s, and the answers read
// "-АВ-блокада I степени".  Such a hump takes the cycles' PQ over only
// where it stands above that noise: none reads a block, each keeps its
// sinus rhythm, nothing urgent.  A first-degree block drawn at PQ 0.30 s
// under the same noise, its P wave standing on the T wave above it, keeps
// its line.
TEST_F(MuscleNoiseAvBlockAnswer, NoiseHumpInAveragedStretchReadsNoFirstDegreeBlock) {
    // Three hearts: the default limb leads, a vertical frontal axis, and a
    // horizontal one of lower voltage.
    const auto heart = [](int kind, double bpm, int rate, double pq) {
        SyntheticEcgOptions o = SinusAt(kind == 0 ? 3 : kind == 1 ? 7 : 11, bpm);
        if (kind == 1) {
            o.frontal_axis_deg = 70;
            o.frontal_p_axis_deg = 55;
        } else if (kind == 2) {
            o.frontal_axis_deg = 10;
            o.frontal_p_axis_deg = 45;
            o.qrs_voltage = 0.8;
        }
        o.sample_rate = rate;
        o.pq_s = pq;
        return o;
    };
    const std::string first_degree = "АВ-блокада I степени";
    const NoisyLinesCase cases[] = {
        {{"110, PQ 0.16, 250/s, 0.3 mV, noise 117", heart(0, 110, 250, 0.16), LeadIUv(0.3), kChestShare, 117},
         {"Синусовый ритм"},
         {"АВ-блокада"},
         "false"},
        {{"110, PQ 0.14, vertical, 250/s, 0.3 mV, noise 128", heart(1, 110, 250, 0.14), LeadIUv(0.3), kChestShare,
          128},
         {"Синусовый ритм"},
         {"АВ-блокада"},
         "false"},
        {{"110, PQ 0.14, vertical, 1000/s, 0.3 mV, noise 124", heart(1, 110, 1000, 0.14), LeadIUv(0.3), kChestShare,
          124},
         {"Синусовый ритм"},
         {"АВ-блокада"},
         "false"},
        {{"110, PQ 0.18, horizontal, 250/s, 0.3 mV, noise 137", heart(2, 110, 250, 0.18), LeadIUv(0.3), kChestShare,
          137},
         {"Синусовый ритм"},
         {"АВ-блокада"},
         "false"},
        {{"130, PQ 0.13, 500/s, 0.3 mV, noise 135", heart(0, 130, 500, 0.13), LeadIUv(0.3), kChestShare, 135},
         {"Синусовый ритм"},
         {"АВ-блокада"},
         "false"},
        {{"130, PQ 0.15, horizontal, 250/s, 0.2 mV, noise 158", heart(2, 130, 250, 0.15), LeadIUv(0.2), kChestShare,
          158},
         {"Синусовый ритм"},
         {"АВ-блокада"},
         "false"},
        {{"130, PQ 0.30, vertical, 1000/s, 0.3 mV, noise 142", heart(1, 130, 1000, 0.30), LeadIUv(0.3), kChestShare,
          142},
         {"Синусовый ритм", first_degree},
         {},
         "false"},
    };
    for (const NoisyLinesCase& c : cases) {
        ExpectNoisyLines(c);
        EXPECT_TRUE(MuscleNoiseOverComplexes()) << c.draw.name;
    }
}
