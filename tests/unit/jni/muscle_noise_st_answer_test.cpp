// A small acute injury read under light skeletal-muscle noise.  The ST
// deviation of a lead is read off its summary and averaged cycles, which
// hold the noise down; taking half the lead's noise value from it (0.2 to
// 0.4 mm under noise of 0.05 to 0.1 mV per limb electrode) left an inferior
// elevation of 1.2 mm at 0.8 to 1.05 mm, below the 1 mm of two contiguous
// leads, and the answer read the sinus rhythm alone, level 1.  Kept at its
// height, the elevation was read in some draws as early repolarisation: in
// a third of the cycles or more the noise falls a little right after the
// QRS end, which marked a J elevation there.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "records/tpar.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/muscle_noise_draws.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"
#include "support/synthetic_ecg.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class MuscleNoiseStAnswer : public DefaultTablesTest {};

const std::string kInferiorInjury = "-Острое повреждение миокарда с подъёмом сегмента ST  нижней обл.";

// Sinus rhythm at 75 per minute, the ST raised 0.12 mV at the J point in II,
// III and aVF, drawn at `sample_rate` samples per second.
SyntheticEcgOptions InferiorInjuryOf12(int sample_rate) {
    SyntheticEcgOptions o = PlainRecording(11);
    o.sample_rate = sample_rate;
    o.heart_rate_bpm = 75;
    o.lead_ii.st = 0.12;
    return o;
}

}  // namespace

// Under noise of 0.05 and 0.1 mV per limb electrode (71 and 141 microvolts
// in lead I, the chest electrodes at 0.6 of it) the injury keeps the answer
// of the same draw without noise: its lines, level 7 and "cito".  Three draws
// under 0.1 mV add a borderline QT line beside it (the T end walked on the
// noise), and keep the urgent reading.
TEST_F(MuscleNoiseStAnswer, LightNoiseKeepsTheInferiorInjury) {
    struct Case {
        int sample_rate;
        double uv;
        uint32_t muscle_seed;
        bool same_lines;  // every line as without noise (else: those lines among others)
    };
    const Case cases[] = {{250, 71, 1, true},   {500, 71, 2, true},    {1000, 71, 1, true},  {1000, 71, 2, true},
                          {250, 141, 1, true},  {250, 141, 2, true},   {500, 141, 2, true},  {1000, 141, 3, true},
                          {500, 141, 1, false}, {1000, 141, 1, false}, {1000, 141, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sample_rate) + " per second, " + std::to_string(static_cast<int>(c.uv)) + " uV, noise " +
                     std::to_string(c.muscle_seed));
        const ordered_json clean = AnswerUnderNoise({"clean", InferiorInjuryOf12(c.sample_rate), 0, 0.6, 1});
        const std::vector<std::string> clean_lines = ConclusionLines(clean);
        ASSERT_TRUE(Holds(clean_lines, kInferiorInjury)) << Joined(clean_lines);
        const ordered_json noisy =
            AnswerUnderNoise({"noisy", InferiorInjuryOf12(c.sample_rate), c.uv, 0.6, c.muscle_seed});
        const std::vector<std::string> lines = ConclusionLines(noisy);
        if (c.same_lines)
            EXPECT_EQ(lines, clean_lines) << Joined(lines);
        else
            ExpectLines(lines, clean_lines, {"НОРМА"});
        EXPECT_EQ(noisy["commonRec"]["code"], clean["commonRec"]["code"]);
        EXPECT_EQ(noisy["decision"]["cito"], "true");
    }
}

namespace {

const std::string kEarlyRepolarisation = "-Феномен ранней реполяризации желудочков";

// The early-repolarisation pattern of the default set (a J wave and a J
// elevation of 0.15-0.17 mV in II, III, aVF, V5 and V6, no S wave below the
// baseline before the J wave), drawn at `sample_rate` samples per second.
SyntheticEcgOptions EarlyRepolarisationAt(int sample_rate) {
    SyntheticEcgOptions o = WithEarlyRepolarisation(PlainRecording(11));
    o.sample_rate = sample_rate;
    return o;
}

}  // namespace

// Under noise of 0.15 and 0.2 mV per limb electrode (212 and 283 microvolts
// in lead I) the tremor puts a small peak at the QRS end of II, III and aVF
// in a third of the cycles or more, where the trace climbs from the S wave
// to the raised ST segment; read as a J notch in all three leads, it made
// the injury an early-repolarisation pattern, level 3 and no "cito".  The
// averaged cycle shows the S wave below the baseline before that peak: the
// injury keeps its line, the level of the same draw without noise and
// "cito", and no early repolarisation is read beside it.  In the fourth
// draw from the end II and III kept the smaller of their averaged cycle's
// and summary's ST elevations (0.9 of 0.9 and 1.15 mm, 0.9 of 0.9 and 1.05
// mm), below the 1 mm of two contiguous leads, and the answer read the
// sinus rhythm alone: under broadband noise a lead keeps the mean of the
// two.  In the third draw from the end the J window stood no higher than the ST segment over
// the three, but the J peaks stood 35 microvolts over it on average, which
// left each lead to its cycles' marks, and all three read the notch: the
// window means decide the group alone.  In the last two
// draws the averaged S wave of two of the three leads is 0.3 mm or less,
// and II, III and aVF heard together show no J wave.  In the last one the
// noise moved II's trough into the complex, and its J window of some 0.1 mV
// over the ST segment alone made the group's mean a J wave: a lead's J
// window that high leaves each lead to its own reading.
TEST_F(MuscleNoiseStAnswer, ModerateNoiseKeepsTheInferiorInjury) {
    struct Case {
        int sample_rate;
        double uv;
        uint32_t muscle_seed;
    };
    const Case cases[] = {{250, 212, 1},  {250, 212, 4},  {250, 283, 3},  {500, 212, 3},  {500, 283, 1},
                          {500, 283, 2},  {1000, 212, 2}, {1000, 212, 3}, {1000, 212, 4}, {1000, 283, 2},
                          {500, 283, 5},  {250, 283, 9},  {250, 283, 19}, {1000, 212, 11},
                          {250, 283, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sample_rate) + " per second, " + std::to_string(static_cast<int>(c.uv)) + " uV, noise " +
                     std::to_string(c.muscle_seed));
        const ordered_json clean = AnswerUnderNoise({"clean", InferiorInjuryOf12(c.sample_rate), 0, 0.6, 1});
        ASSERT_TRUE(Holds(ConclusionLines(clean), kInferiorInjury)) << Joined(ConclusionLines(clean));
        const ordered_json noisy =
            AnswerUnderNoise({"noisy", InferiorInjuryOf12(c.sample_rate), c.uv, 0.6, c.muscle_seed});
        ExpectLines(ConclusionLines(noisy), {kInferiorInjury}, {kEarlyRepolarisation, "НОРМА"});
        EXPECT_EQ(noisy["commonRec"]["code"], clean["commonRec"]["code"]);
        EXPECT_EQ(noisy["decision"]["cito"], "true");
    }
}

// The same injury in the sinus rhythm of other hearts under noise of 0.15
// and 0.2 mV per limb electrode, drawn at 250 per second.  II leads the
// alignment on its Q troughs; in one or two cycles the walk down a complex
// the noise split into a small first hump and the R took the S trough, 7
// to 9 samples after the R peak, for the trough between them.  Laid over
// the others on that trough those cycles came 17 to 18 samples late,
// beyond what the realignment of the whole QRS reaches: in the first draw
// II's averaged QRS split into two humps of half the size, its isoline
// stood on the first, and the ST read -0.2 mm against the summary's +1.1
// mm.  The answers lost the injury (level 3, no "cito").  Started where
// their R peaks lie as the other cycles', the averaged cycle keeps the
// elevation: the injury, the level of the same draw without noise and
// "cito".  In the last three draws (two at 500 per second) the averaged
// cycle of II kept a residual dip of the tremor before the QRS, which read
// as an inverted P without an onset, and the cycle failed as a whole: II
// had no averaged J measures, the inferior group was left to each lead's
// cycles' marks, all three read the J notch, and the injury became an
// early-repolarisation pattern, level 3 and no "cito".  Under such noise
// the averaged cycle keeps its complex and ST-T without a P, and the
// answer its injury and "cito".
TEST_F(MuscleNoiseStAnswer, NoiseKeepsTheInjuryWhereACycleTakesItsSTroughForItsQ) {
    struct Case {
        int sample_rate;
        uint32_t heart_seed;
        double mv;  // per limb electrode
        uint32_t muscle_seed;
    };
    const Case cases[] = {{250, 44, 0.2, 4},  {250, 49, 0.2, 2}, {250, 3, 0.15, 4},
                          {500, 44, 0.2, 3},  {250, 23, 0.15, 3}, {500, 14, 0.2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sample_rate) + " per second, heart " + std::to_string(c.heart_seed) + ", " +
                     std::to_string(c.mv) + " mV, noise " + std::to_string(c.muscle_seed));
        SyntheticEcgOptions o = SinusAt(c.heart_seed, 75);
        o.lead_ii.st = 0.12;
        o.sample_rate = c.sample_rate;
        const ordered_json clean = AnswerUnderNoise({"clean", o, 0, 0.6, c.muscle_seed});
        ASSERT_TRUE(Holds(ConclusionLines(clean), kInferiorInjury)) << Joined(ConclusionLines(clean));
        const ordered_json noisy = AnswerUnderNoise({"noisy", o, LeadIUv(c.mv), 0.6, c.muscle_seed});
        ExpectLines(ConclusionLines(noisy), {kInferiorInjury}, {kEarlyRepolarisation, "НОРМА"});
        EXPECT_EQ(noisy["commonRec"]["code"], clean["commonRec"]["code"]);
        EXPECT_EQ(noisy["decision"]["cito"], "true");
    }
}

// The controls: the early-repolarisation pattern, clean and under the same
// noise (its averaged cycles' S waves of 0 to 0.03 mV among them), is read
// as that pattern alone, no injury and no "cito".  The noise smoothing
// leaves the J wave a hump of 20 to 50 microvolts over the ST segment, which
// the QRS-end walk takes for no second peak and the single cycles' tremor
// hides: in the 11th to 17th draws one or two of II, III and aVF marked no
// notch, and their J elevation of 1 to 1.6 mm read as an acute inferior
// injury, level 7 and "cito".  The averaged cycle shows the hump.  In the
// 16th and 17th draws one lead's averaged cycle showed none either: over II,
// III and aVF together the J window stands above the ST segment, and all
// three read the notch.  In the 18th to 21st draws the left leg's tremor,
// which II, III and aVF share, left their J window no higher than their ST
// segment over the three, none of them read the notch, and their J elevation
// read as an acute inferior injury beside the pattern of V5 and V6: the
// lateral chest leads, raised 1.5 mm with the J wave standing over their ST
// segment, show it for the inferior leads as well.  In the last two draws
// the group showed the J wave, but the averaged cycle of II (of III and aVF
// in the other) showed a small S of 0.4 to 0.5 mm before it, which cleared
// that lead's notch; V5 and V6 show the J wave there too.
TEST_F(MuscleNoiseStAnswer, ModerateNoiseKeepsTheEarlyRepolarisation) {
    struct Case {
        int sample_rate;
        double uv;
        uint32_t muscle_seed;
    };
    const Case cases[] = {{250, 0, 1},    {500, 0, 1},    {1000, 0, 1},   {250, 283, 1},   {250, 283, 3},
                          {500, 212, 3},  {500, 283, 4},  {1000, 283, 2}, {250, 212, 5},   {500, 212, 5},
                          {1000, 212, 10}, {250, 283, 6}, {500, 283, 8},  {1000, 283, 7},  {1000, 283, 10},
                          {1000, 212, 2},  {500, 212, 14}, {250, 212, 19}, {250, 283, 19},  {500, 283, 15},
                          {1000, 283, 8},  {250, 283, 7},  {500, 283, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sample_rate) + " per second, " + std::to_string(static_cast<int>(c.uv)) + " uV, noise " +
                     std::to_string(c.muscle_seed));
        const ordered_json doc =
            AnswerUnderNoise({"early repolarisation", EarlyRepolarisationAt(c.sample_rate), c.uv, 0.6, c.muscle_seed});
        ExpectLines(ConclusionLines(doc), {kEarlyRepolarisation}, {kInferiorInjury, "Подъём сегмента ST"});
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Under noise of 0.05 and 0.1 mV per limb electrode the early-repolarisation
// pattern keeps the answer of the same draw without noise: its lines, level
// and no "cito".  The noise smoothing flattens the J wave of III, 40
// microvolts over the ST segment, into a hump of 20: in the fifth to tenth
// draws III marked no notch, and the answer added an acute inferior injury,
// level 7 and "cito".  In the ninth and tenth the single cycles of one or
// two of II, III and aVF marked the notch in too few cycles, and their
// averaged cycles showed no J hump of their own: II, III and aVF heard
// together show the J wave (the J window stands above the ST segment over
// the three), and all three read the notch.  In the last draw the J window,
// 16 to 32 ms after the trough, stood some 2 microvolts above the ST 48 to
// 80 ms after it, which still held the J wave's fall, and the group showed
// no J wave; the J wave's crest, 16 to 40 ms after the trough, stands well
// above the ST 64 to 100 ms after it.
TEST_F(MuscleNoiseStAnswer, LightNoiseKeepsTheEarlyRepolarisation) {
    struct Case {
        int sample_rate;
        double uv;
        uint32_t muscle_seed;
    };
    const Case cases[] = {{250, 71, 1},  {1000, 141, 1}, {250, 71, 2},   {500, 71, 4},  {1000, 71, 3},
                          {250, 141, 5}, {500, 141, 7},  {1000, 141, 6}, {500, 141, 8}, {1000, 141, 2},
                          {500, 141, 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sample_rate) + " per second, " + std::to_string(static_cast<int>(c.uv)) + " uV, noise " +
                     std::to_string(c.muscle_seed));
        const ordered_json clean = AnswerUnderNoise({"clean", EarlyRepolarisationAt(c.sample_rate), 0, 0.6, 1});
        const std::vector<std::string> clean_lines = ConclusionLines(clean);
        ASSERT_TRUE(Holds(clean_lines, kEarlyRepolarisation)) << Joined(clean_lines);
        const ordered_json noisy =
            AnswerUnderNoise({"noisy", EarlyRepolarisationAt(c.sample_rate), c.uv, 0.6, c.muscle_seed});
        EXPECT_EQ(ConclusionLines(noisy), clean_lines) << Joined(ConclusionLines(noisy));
        EXPECT_EQ(noisy["commonRec"]["code"], clean["commonRec"]["code"]);
        EXPECT_EQ(noisy["decision"]["cito"], "false");
    }
}

namespace {

// The inferior injury drawn without S waves: the R wave runs down into the
// raised ST segment.
SyntheticEcgOptions InferiorInjuryWithoutSAt(int sample_rate) {
    SyntheticEcgOptions o = InferiorInjuryOf12(sample_rate);
    o.lead_i.s = 0;
    o.lead_ii.s = 0;
    return o;
}

}  // namespace

// Without an S wave the averaged cycle has no S to clear the J notch that
// the tremor marks in a third of the cycles or more, where the trace meets
// the raised ST segment: in these draws all of II, III and aVF read the
// notch, and the injury became an early-repolarisation pattern, no "cito".
// The averaged cycle's trace climbs on past the point a J hump would stand
// at: the injury keeps its line, the level of the same draw without noise
// and "cito" (under 0.1 mV its lines too), and no early repolarisation is
// read beside it.  In the eighth to 13th draws no lead's averaged cycle,
// taken alone, climbed on past its J peak by more than the noise left in it
// allows, and the cycles' marks made the notch in all three; over II, III
// and aVF together the trace just after the trough stands below the ST
// segment after it.  In the five after them the cycles' marks (in four to
// seven of twelve cycles) made the notch in all three again, the averaged cycles
// neither climbing on past their J peaks nor dipping after the trough far
// enough to overrule them: over the three together the J window stands
// less than 3 microvolts above the ST segment and the J peaks less than 20
// microvolts over it, which shows no J wave.  In the last four all three
// read the notch again: in the first two the J window, 16 to 32 ms after
// the trough, stood 5 to 7 microvolts above the ST 48 to 80 ms after it
// over the three, which showed a J wave; in the other two it stood no
// higher than the ST, but the J peaks stood 22 to 25 microvolts over it
// (the highest of several noisy samples stands that high over a flat
// segment), which left each lead to its cycles' marks.  The window means,
// over the crest of a J wave 16 to 40 ms after the trough and over the ST
// segment 64 to 100 ms after it, past the wave's fall, decide alone.  In
// the last two (0.2 mV per limb electrode) III's J window alone stood 10
// to 15 microvolts above its ST segment, II's and aVF's -2 to 4.3, and
// raised the mean of the three to a J wave: the middle one of the three
// decides with the mean.
TEST_F(MuscleNoiseStAnswer, NoiseKeepsTheInferiorInjuryWithoutSWaves) {
    struct Case {
        int sample_rate;
        double uv;
        uint32_t muscle_seed;
    };
    const Case cases[] = {{250, 141, 21}, {250, 212, 12}, {500, 212, 8},   {1000, 212, 20}, {250, 283, 1},
                          {500, 283, 1},  {1000, 283, 3}, {250, 212, 2},   {500, 212, 14},  {1000, 212, 5},
                          {250, 283, 6},  {500, 283, 17}, {1000, 283, 14}, {500, 212, 3},   {500, 212, 16},
                          {250, 212, 20}, {1000, 283, 1}, {1000, 283, 8},  {500, 141, 1},   {500, 283, 4},
                          {250, 212, 13}, {250, 283, 10}, {250, LeadIUv(0.2), 8}, {500, LeadIUv(0.2), 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sample_rate) + " per second, " + std::to_string(static_cast<int>(c.uv)) + " uV, noise " +
                     std::to_string(c.muscle_seed));
        const ordered_json clean = AnswerUnderNoise({"clean", InferiorInjuryWithoutSAt(c.sample_rate), 0, 0.6, 1});
        const std::vector<std::string> clean_lines = ConclusionLines(clean);
        ASSERT_TRUE(Holds(clean_lines, kInferiorInjury)) << Joined(clean_lines);
        const ordered_json noisy =
            AnswerUnderNoise({"noisy", InferiorInjuryWithoutSAt(c.sample_rate), c.uv, 0.6, c.muscle_seed});
        const std::vector<std::string> lines = ConclusionLines(noisy);
        if (c.uv <= 141)
            EXPECT_EQ(lines, clean_lines) << Joined(lines);
        else
            ExpectLines(lines, {kInferiorInjury}, {kEarlyRepolarisation, "НОРМА"});
        EXPECT_EQ(noisy["commonRec"]["code"], clean["commonRec"]["code"]);
        EXPECT_EQ(noisy["decision"]["cito"], "true");
    }
}

namespace {

// A 2:1 AV block: P waves at `atria` per minute from 0.5 s, an escape
// rhythm at half that rate from 0.9 s, so that every second P wave is
// blocked and begins right after the complex, on its ST segment; the ST
// raised `st` mV at the J point in II, III and aVF.  250 per second.
SyntheticEcgOptions TwoToOneBlockWithPOnSt(int atria, uint32_t seed, double st) {
    SyntheticEcgOptions o = SinusAt(seed, atria);
    SetAvDissociation(o, 60.0 / atria, 0.5, BeatKind::kEscape, 120.0 / atria, 0.9, 9.6);
    o.lead_ii.st = st;
    o.sample_rate = 250;
    return o;
}

}  // namespace

// The blocked P wave of a 2:1 block at 90 per minute, in II 1.3 mm high,
// begins a sample or so after the QRS end: the ST level of II, read on its
// rise, stood at 1.4 mm without noise, and under noise of 0.1 to 0.2 mV per
// limb electrode aVF's rose with it to 1 mm; two contiguous leads raised
// read "-Острое повреждение миокарда с подъёмом сегмента ST  нижней обл.",
// level 7 and "cito".  Read over the conducted P wave half an RR interval
// later, on the same phase of the same wave, the P wave cancels: no lead's
// ST stands raised half a millimetre, with or without the noise, and the
// answer reads the block without an injury, no "cito".  A true inferior
// elevation of 1.2 mm under the same block keeps its injury, its level and
// "cito" (the first row drawn without noise).
TEST_F(MuscleNoiseStAnswer, BlockedPWaveOnTheSegmentReadsNoInjury) {
    struct Case {
        int atria;
        uint32_t seed;
        double st, uv;
        uint32_t muscle_seed;
    };
    const Case cases[] = {{90, 7, 0, 0, 1},  {90, 7, 0, LeadIUv(0.15), 60}, {90, 8, 0, LeadIUv(0.1), 60},
                          {90, 7, 0.12, 0, 1}, {90, 7, 0.12, LeadIUv(0.15), 60}, {80, 8, 0.12, LeadIUv(0.2), 61}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.atria) + " per minute, heart " + std::to_string(c.seed) + ", ST " +
                     std::to_string(c.st) + " mV, " + std::to_string(static_cast<int>(c.uv)) + " uV, noise " +
                     std::to_string(c.muscle_seed));
        const ordered_json doc =
            AnswerUnderNoise({"2:1 block", TwoToOneBlockWithPOnSt(c.atria, c.seed, c.st), c.uv, 0.6, c.muscle_seed});
        const std::vector<std::string> lines = ConclusionLines(doc);
        if (c.st > 0) {
            ExpectLines(lines, {kInferiorInjury}, {"НОРМА"});
            EXPECT_EQ(doc["commonRec"]["code"], "7");
            EXPECT_EQ(doc["decision"]["cito"], "true");
            continue;
        }
        ExpectLines(lines, {"-АВ-блокада II степени"}, {kInferiorInjury, "Подъём сегмента ST"});
        EXPECT_EQ(doc["decision"]["cito"], "false");
        for (const int lead : {2, 3, 6})  // II, III and aVF
            EXPECT_LT(WA().meas.Measurements.Values[lead][tpar::lead_field::kSt], 0.5f) << "lead " << lead;
    }
}

namespace {

// Sinus rhythm at 60 per minute, the T wave 0.17 s late (QTc 0.56 s), deep
// S waves in V2 and V3 and no ST deviation.
SyntheticEcgOptions LongQtAt60(uint32_t seed, int sample_rate) {
    SyntheticEcgOptions o = SinusAt(seed, 60);
    o.t_delay_s = 0.17;
    o.sample_rate = sample_rate;
    return o;
}

}  // namespace

// In V2 and V3 the averaged cycle reads the ST 0.3 mm below the summary
// without noise; under 0.1 mV per limb electrode both went deeper, and the
// mean of the two, -0.5 mm in both leads, read an anteroseptal ST
// depression beside the long QT.  Each answer is the clean draw's, line for
// line, level and "cito".
TEST_F(MuscleNoiseStAnswer, LightNoiseReadsNoAnteroseptalDepressionUnderDeepS) {
    struct Case {
        uint32_t seed;
        int sample_rate;
        uint32_t muscle_seed;
    };
    const Case cases[] = {{5, 250, 5}, {44, 1000, 4}, {44, 250, 9}, {3, 1000, 13}, {5, 1000, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE("heart " + std::to_string(c.seed) + ", " + std::to_string(c.sample_rate) + " per second, noise " +
                     std::to_string(c.muscle_seed));
        const ordered_json clean = AnswerUnderNoise({"clean", LongQtAt60(c.seed, c.sample_rate), 0, 0.6, 1});
        const std::vector<std::string> clean_lines = ConclusionLines(clean);
        ExpectLines(clean_lines, {"-Удлинение интервала QT"}, {"Депрессия сегмента ST"});
        const ordered_json noisy =
            AnswerUnderNoise({"noisy", LongQtAt60(c.seed, c.sample_rate), LeadIUv(0.1), 0.6, c.muscle_seed});
        const std::vector<std::string> lines = ConclusionLines(noisy);
        EXPECT_EQ(lines, clean_lines) << Joined(lines);
        EXPECT_EQ(noisy["commonRec"]["code"], clean["commonRec"]["code"]);
        EXPECT_EQ(noisy["decision"]["cito"], clean["decision"]["cito"]);
    }
}
