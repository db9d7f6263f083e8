// Light skeletal-muscle noise reads no wide P wave into a normal one.  Under
// a tremor of 0.05 to 0.1 mV per limb electrode (the chest electrodes at 0.6
// of it) a single cycle's P onset and end are found in the noise's own
// swings, and only in the few cycles where the noise stretches the wave: the
// lead's P duration, the mean of those, read 0.12 to 0.18 s where the P wave
// is 0.08 s, and a left atrial enlargement was read.  The averaged cycle
// holds the noise down: its P, narrow at a fifth of its height, gives the
// lead's P duration.  A wide notched P stays wide under the same noise.
#include <gtest/gtest.h>

#include <cmath>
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

namespace {

class MuscleNoisePWave : public DefaultTablesTest {};

// The chest electrodes' share of a limb electrode's noise.
constexpr double kChestShare = 0.6;

const std::string kLeftAtrial = "-Признаки увеличения левого предсердия";

SyntheticEcgOptions AtRate(SyntheticEcgOptions o, int rate) {
    o.sample_rate = rate;
    return o;
}

// A sinus rhythm whose P waves are wide and notched in every drawn lead
// (two humps 48 ms apart, about 0.135 s): a left atrial enlargement.
SyntheticEcgOptions NotchedP(uint32_t seed, double bpm) {
    SyntheticEcgOptions o = SinusAt(seed, bpm);
    o.lead_i.p_form = o.lead_ii.p_form = PForm::kNotched;
    for (WaveAmplitudes& lead : o.chest) lead.p_form = PForm::kNotched;
    return o;
}

// A first-degree AV block: the P wave 0.28 s before the QRS.
SyntheticEcgOptions LongPq(uint32_t seed, double bpm) {
    SyntheticEcgOptions o = SinusAt(seed, bpm);
    o.pq_s = 0.28;
    return o;
}

struct Draw {
    const char* name;
    SyntheticEcgOptions options;
    double mv;
    uint32_t muscle_seed;
};

// The draw without noise reads no left atrial enlargement, and the noisy
// draw's answer is the clean one's, line for line, level and "cito".
void ExpectAnswerWithoutNoise(const Draw& d) {
    SCOPED_TRACE(d.name);
    const ordered_json clean = AnswerUnderNoise({d.name, d.options, 0, kChestShare, 1});
    const std::vector<std::string> clean_lines = ConclusionLines(clean);
    ExpectLines(clean_lines, {}, {kLeftAtrial});
    const ordered_json doc = AnswerUnderNoise({d.name, d.options, LeadIUv(d.mv), kChestShare, d.muscle_seed});
    const std::vector<std::string> lines = ConclusionLines(doc);
    EXPECT_EQ(lines, clean_lines) << Joined(lines);
    EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]);
    EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]);
}

}  // namespace

// Sinus rhythms at 60 to 90 per minute, whose P waves are 0.08 s without
// noise, under 0.1 mV per limb electrode: the answer is the clean draw's,
// line for line, level and "cito" (a left atrial enlargement was read, level
// 2).  A left bundle-branch block at 75 per minute under the same noise reads
// no left atrial enlargement either.
TEST_F(MuscleNoisePWave, NormalPUnderLightMuscleNoiseReadsAsWithout) {
    struct Case {
        Draw draw;
        bool whole_answer;  // the lines, level and "cito" as without noise
    };
    const Case cases[] = {
        {{"sinus 60, 250/s, noise 4", AtRate(SinusAt(7, 60), 250), 0.1, 4}, true},
        {{"sinus 75, 500/s, noise 3", AtRate(SinusAt(7, 75), 500), 0.1, 3}, true},
        {{"sinus 90, 500/s, noise 10", AtRate(SinusAt(7, 90), 500), 0.1, 10}, true},
        {{"sinus 60, 500/s, noise 3", AtRate(SinusAt(27, 60), 500), 0.1, 3}, true},
        {{"sinus 75, 250/s, noise 10", AtRate(SinusAt(27, 75), 250), 0.1, 10}, true},
        {{"LBBB 75, 1000/s, noise 10", AtRate(Lbbb75(7), 1000), 0.1, 10}, false},
        {{"LBBB 75, 500/s, noise 10", AtRate(Lbbb75(7), 500), 0.1, 10}, false},
        {{"LBBB 75, 250/s, noise 3", AtRate(Lbbb75(27), 250), 0.1, 3}, false}};
    for (const Case& c : cases) {
        const Draw& d = c.draw;
        SCOPED_TRACE(d.name);
        const ordered_json clean = AnswerUnderNoise({d.name, d.options, 0, kChestShare, 1});
        const std::vector<std::string> clean_lines = ConclusionLines(clean);
        ExpectLines(clean_lines, {}, {kLeftAtrial});
        const ordered_json doc = AnswerUnderNoise({d.name, d.options, LeadIUv(d.mv), kChestShare, d.muscle_seed});
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {}, {kLeftAtrial});
        if (!c.whole_answer) continue;
        EXPECT_EQ(lines, clean_lines) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]);
    }
}

// Control: the wide notched P of a left atrial enlargement at 60 to 90 per
// minute keeps its line under the same noise.
TEST_F(MuscleNoisePWave, NotchedPUnderLightMuscleNoiseKeepsLeftAtrialEnlargement) {
    const Draw cases[] = {{"notched 60, 500/s, 0.1 mV, noise 3", AtRate(NotchedP(7, 60), 500), 0.1, 3},
                          {"notched 75, 250/s, 0.1 mV, noise 4", AtRate(NotchedP(27, 75), 250), 0.1, 4},
                          {"notched 90, 1000/s, 0.1 mV, noise 3", AtRate(NotchedP(7, 90), 1000), 0.1, 3},
                          {"notched 75, 1000/s, 0.1 mV, noise 10", AtRate(NotchedP(7, 75), 1000), 0.1, 10},
                          {"notched 60, 1000/s, 0.05 mV, noise 4", AtRate(NotchedP(27, 60), 1000), 0.05, 4}};
    for (const Draw& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectLines(ConclusionLines(AnswerUnderNoise({c.name, c.options, 0, kChestShare, 1})), {kLeftAtrial}, {});
        const ordered_json doc = AnswerUnderNoise({c.name, c.options, LeadIUv(c.mv), kChestShare, c.muscle_seed});
        ExpectLines(ConclusionLines(doc), {kLeftAtrial}, {});
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// A first-degree AV block (PQ 0.28 s) at 60 and 75 per minute under 0.1 mV
// per limb electrode: the averaged P's width was sought no farther than
// 0.21 s before the QRS, short of a P wave that stands 0.28 s before it, so
// that the leads kept the P duration of their few noise-stretched single
// cycles, 0.12 s and more, and a left atrial enlargement was read.  Sinus
// rhythm at 45 per minute at 1000 per second under 0.05 mV: lead II's
// averaged cycle, rebuilt from its similar cycles, took in a noise swing and
// read a P of 0.12 s, nearer the single cycles' stretched mean (0.106 s)
// than the 0.08 s the lead held, and replaced it.  Each answer is the
// clean draw's, line for line, level and "cito".
TEST_F(MuscleNoisePWave, NormalPOfLongPqOrRebuiltCycleUnderLightNoiseReadsAsWithout) {
    const Draw cases[] = {
        {"PQ 0.28, 60, 250/s, noise 2", AtRate(LongPq(3, 60), 250), 0.1, 2},
        {"PQ 0.28, 60, 500/s, noise 3", AtRate(LongPq(7, 60), 500), 0.1, 3},
        {"PQ 0.28, 75, 500/s, noise 4", AtRate(LongPq(27, 75), 500), 0.1, 4},
        {"PQ 0.28, 75, 250/s, noise 1", AtRate(LongPq(3, 75), 250), 0.1, 1},
        {"sinus 45, 1000/s, 0.05 mV, noise 1", AtRate(SinusAt(11, 45), 1000), 0.05, 1},
    };
    for (const Draw& d : cases) ExpectAnswerWithoutNoise(d);
}

// Sinus rhythms at 40 to 90 per minute under 0.1 mV per limb electrode: in
// lead I or II, whose averaged P is narrower than 0.1 s at a fifth of its
// height, the few single cycles the noise stretched gave a P duration of
// 0.12 to 0.15 s (at 250 per second just 0.12 s in II), and that lead, the
// tallest P, stood for the P duration of the ECG: a left atrial enlargement
// was read.  Each answer is the clean draw's, line for line, level and
// "cito".
TEST_F(MuscleNoisePWave, NarrowAveragedPStandsForNoWidePOfTheEcg) {
    const Draw cases[] = {
        {"sinus 40, 500/s, noise 3", AtRate(SinusAt(7, 40), 500), 0.1, 3},
        {"sinus 45, 1000/s, noise 3", AtRate(SinusAt(12, 45), 1000), 0.1, 3},
        {"sinus 50, 500/s, noise 3", AtRate(SinusAt(3, 50), 500), 0.1, 3},
        {"sinus 75, 1000/s, noise 3", AtRate(SinusAt(12, 75), 1000), 0.1, 3},
        {"sinus 75, 250/s, noise 4", AtRate(SinusAt(7, 75), 250), 0.1, 4},
        {"sinus 90, 1000/s, noise 4", AtRate(SinusAt(9, 90), 1000), 0.1, 4},
    };
    for (const Draw& d : cases) ExpectAnswerWithoutNoise(d);
}

// Sinus tachycardia at 150 per minute (PQ 0.17 s, narrow complexes), whose
// P wave stands on the T wave before: no single cycle shows it, and the
// averaged stretch between the complexes gives the PQ.  Under 0.05 and 0.1
// mV per limb electrode the cycles read the T wave's slope or a noise hump
// instead, at 0.06 to 0.28 s: their spread stood beside the stretch's PQ as
// a varying PQ, and no rhythm was named ("-Ритм не определён"), or a noise
// hump gave lead II a P phase of its own, the stretch was not searched and
// the rhythm read junctional with a long QTc (level 5).  Each answer is the
// clean draw's, line for line, level and "cito".
TEST_F(MuscleNoisePWave, SinusTachycardiaWithPOnTWaveUnderLightNoiseReadsAsWithout) {
    const Draw cases[] = {
        {"sinus 150, 250/s, 0.05 mV, noise 4", AtRate(SinusAt(44, 150), 250), 0.05, 4},
        {"sinus 150, 500/s, 0.05 mV, noise 1", AtRate(SinusAt(3, 150), 500), 0.05, 1},
        {"sinus 150, 500/s, 0.05 mV, noise 2", AtRate(SinusAt(7, 150), 500), 0.05, 2},
        {"sinus 150, 1000/s, 0.1 mV, noise 3", AtRate(SinusAt(27, 150), 1000), 0.1, 3},
        {"sinus 150, 500/s, 0.05 mV, noise 6", AtRate(SinusAt(11, 150), 500), 0.05, 6},
        {"sinus 150, 500/s, 0.1 mV, noise 7", AtRate(SinusAt(14, 150), 500), 0.1, 7},
    };
    for (const Draw& d : cases) ExpectAnswerWithoutNoise(d);
}

namespace {

// Left ventricular hypertrophy at 72 per minute: S of V1 1.6 mV, R of V5
// 2.4 mV, sinus P waves of 0.1 to 0.15 mV.
SyntheticEcgOptions LeftVentricularHypertrophy(uint32_t seed, int rate) {
    SyntheticEcgOptions o = PlainRecording(seed);
    o.chest[0].s = -1.6;
    o.chest[4].r = 2.4;
    o.sample_rate = rate;
    return o;
}

}  // namespace

// Under 0.1 mV per limb electrode every cycle's P wave stands within the
// noise the leads carry together, and the noise's humps move single onsets:
// two cycles of eleven read their PQ 0.04 s short, beyond the second
// extremes' reach, and their spread stood as a varying PQ, so that no
// rhythm was named ("-Ритм не определён") and another recording was asked
// for (at 43 per minute the rhythm left unnamed read level 1).  Each answer is the clean draw's, line for line, level and "cito".
TEST_F(MuscleNoisePWave, PWavesWithinTheNoiseReadNoVaryingPq) {
    const Draw cases[] = {
        {"LVH, 1000/s, noise 7", LeftVentricularHypertrophy(14, 1000), 0.1, 7},
        {"LVH, 250/s, noise 9", LeftVentricularHypertrophy(27, 250), 0.1, 9},
        {"sinus 43, 250/s, noise 33", AtRate(SinusAt(7, 43), 250), 0.1, 33},
    };
    for (const Draw& d : cases) ExpectAnswerWithoutNoise(d);
}
