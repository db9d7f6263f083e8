// What light skeletal-muscle noise over the complexes leaves unmeasured is
// never read as its normal value.  Under a tremor of 0.15 to 0.2 mV per limb
// electrode (the chest electrodes at 0.6 of it) the whole ECG's QRS duration
// and QT may be left unmeasured (MuscleNoiseOverComplexes); the answer then
// asks for another recording beside what was read (statement 124), is not
// "НОРМА" and stands above level 2, and no statement is made that needs the
// unmeasured QRS width to tell it from a bundle-branch block's own changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/work_area.h"
#include "records/tpar.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/edf_builder.h"
#include "support/edf_lead_layouts.h"
#include "support/muscle_noise_draws.h"
#include "support/reading_cases.h"
#include "support/process_state.h"
#include "support/request_answers.h"
#include "support/synthetic_edf.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class MuscleNoiseMeasures : public DefaultTablesTest {};

// The chest electrodes' share of a limb electrode's noise.
constexpr double kChestShare = 0.6;
// Seconds: a QRS duration under light noise within this of the clean
// draw's reads as the same (rounded to 0.01 s, a little over 0.02 s apart).
constexpr float kQrsAsClean = 0.0201f;

// `o` at `rate` samples per second.
SyntheticEcgOptions AtRate(SyntheticEcgOptions o, int rate) {
    o.sample_rate = rate;
    return o;
}

SyntheticEcgOptions Rbbb75(uint32_t seed) {
    SyntheticEcgOptions o = RightBundleBranchBlock(seed);
    o.heart_rate_bpm = 75;
    return o;
}

// Left ventricular hypertrophy by voltage: S in V1 of 1.6 mV, R in V5 of 2.4 mV.
SyntheticEcgOptions VoltageHypertrophy(uint32_t seed) {
    SyntheticEcgOptions o = PlainRecording(seed);
    o.chest[0].s = -1.6;
    o.chest[4].r = 2.4;
    return o;
}

// Sinus rhythm at 60 per minute whose T waves stand late: a QT and QTc of
// 0.56 s.
SyntheticEcgOptions LongQt60(uint32_t seed) {
    SyntheticEcgOptions o = SinusAt(seed, 60);
    o.t_delay_s = 0.17;
    return o;
}

// Sinus rhythm at 75 per minute whose 6th beat is a ventricular
// extrasystole 0.5 s after the beat before, followed by a pause of 1.1 s.
SyntheticEcgOptions IsolatedVentricularExtrasystole(uint32_t seed) {
    SyntheticEcgOptions o = SinusAt(seed, 75);
    for (int k = 1; k <= 13; ++k) {
        const bool extra = k == 6;
        o.beats.push_back(BeatPlan{extra ? BeatKind::kPvc : BeatKind::kNormal, extra ? 0.5 : k == 7 ? 1.1 : 0.8});
    }
    return o;
}

float WholeEcgValue(int field) { return WA().meas.Measurements.Values[0][field]; }

// The answer asks for another recording: statement 124 among the re-recording
// advice, no "НОРМА", a level above the normal ones.
void ExpectAskedForAnotherRecording(const ordered_json& doc, const std::vector<std::string>& lines) {
    const std::string advice = doc["decision"]["regRec"]["code"];
    EXPECT_NE(advice.find("124"), std::string::npos) << advice << Joined(lines);
    EXPECT_EQ(doc.dump().find("НОРМА"), std::string::npos) << Joined(lines);
    EXPECT_GT(std::stoi(doc["commonRec"]["code"].get<std::string>()), 2) << Joined(lines);
}

// A light-noise draw below the gate of noise over the complexes answers as
// its clean draw, line for line, level and "cito", and so do its QT and QTc.
void ExpectAnswerAndQtAsClean(const NoisyDraw& c) {
    SCOPED_TRACE(c.name);
    const ordered_json clean = AnswerUnderNoise({c.name, c.options, 0, kChestShare, 1});
    const std::vector<std::string> clean_lines = ConclusionLines(clean);
    const float clean_qt = WholeEcgValue(tpar::ecg_field::kQt);
    const float clean_qtc = WholeEcgValue(tpar::ecg_field::kQtc);
    const ordered_json doc = AnswerUnderNoise(c);
    const std::vector<std::string> lines = ConclusionLines(doc);
    EXPECT_FALSE(MuscleNoiseOverComplexes());
    EXPECT_EQ(lines, clean_lines) << Joined(lines);
    EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
    EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]);
    EXPECT_GT(clean_qt, 0.0f);
    EXPECT_FLOAT_EQ(WholeEcgValue(tpar::ecg_field::kQt), clean_qt);
    EXPECT_FLOAT_EQ(WholeEcgValue(tpar::ecg_field::kQtc), clean_qtc);
}

}  // namespace

// Complete left and right bundle-branch blocks at 75 per minute under
// 0.15 and 0.2 mV per limb electrode.  With the QRS duration left
// unmeasured the block was not named and its own changes were read as
// disease: the left block as an anteroseptal scar and negative T waves of
// the high lateral wall (level 4, 0.2 mV adding left ventricular
// hypertrophy), the right one as right ventricular hypertrophy.  Where the
// width is measured the block is named as in the clean draw.
TEST_F(MuscleNoiseMeasures, BlockUnderMuscleNoiseIsNotReadAsScarOrHypertrophy) {
    struct Case {
        const char* name;
        SyntheticEcgOptions options;
        double mv;
        uint32_t muscle_seed;
        const char* block;
    };
    const char* left = "-Полная блокада левой ножки пучка Гиса";
    const char* right = "-Полная блокада правой ножки пучка Гиса";
    const Case cases[] = {{"LBBB 500/s, 0.15 mV, noise 10", AtRate(Lbbb75(7), 500), 0.15, 10, left},
                          {"LBBB 500/s, 0.2 mV, noise 10", AtRate(Lbbb75(7), 500), 0.2, 10, left},
                          {"LBBB 250/s, 0.15 mV, noise 4", AtRate(Lbbb75(27), 250), 0.15, 4, left},
                          {"LBBB 1000/s, 0.2 mV, noise 5", AtRate(Lbbb75(3), 1000), 0.2, 5, left},
                          {"RBBB 500/s, 0.15 mV, noise 10", AtRate(Rbbb75(7), 500), 0.15, 10, right},
                          {"RBBB 250/s, 0.2 mV, noise 6", AtRate(Rbbb75(27), 250), 0.2, 6, right},
                          {"RBBB 1000/s, 0.15 mV, noise 7", AtRate(Rbbb75(3), 1000), 0.15, 7, right}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> clean = ConclusionLines(AnswerUnderNoise({c.name, c.options, 0, kChestShare, 1}));
        ExpectLines(clean, {c.block}, {});
        const ordered_json doc = AnswerUnderNoise({c.name, c.options, LeadIUv(c.mv), kChestShare, c.muscle_seed});
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {}, {"Рубцовые", "Гипертрофия", "Отрицательные зубцы Т"});
        EXPECT_EQ(doc["decision"]["cito"], "false");
        if (WholeEcgValue(tpar::ecg_field::kQrs) > 0.0f)
            ExpectLines(lines, {c.block}, {});
        else
            ExpectAskedForAnotherRecording(doc, lines);
    }
}

// A QTc of 0.56 s under 0.15 and 0.2 mV per limb electrode: where the QT is
// left unmeasured the answer read "-Синусовый ритм с ЧСС 60 уд/мин.", level 1,
// "НОРМА".  Where it is measured the long QT is read as in the clean draw.
// Under 0.2 mV the averaged cycle's T end was sought near the early T end
// most noisy cycles confirm, and its T peak dropped as too late: the
// averaged QT read 0.40 to 0.48 s, the QT was left unmeasured and the answer
// asked for another recording, level 3, no "cito" ("late averaged T").  A
// leading lead aligning the cycles on its QRS onset under that noise laid
// them over one another up to 7 samples apart: the averaged QRS kept 0.3 to
// 0.6 of the cycles' size and no averaged QT was read ("onset aligned").
TEST_F(MuscleNoiseMeasures, LongQtLeftUnmeasuredUnderMuscleNoiseIsNoNorm) {
    struct Case {
        const char* name;
        SyntheticEcgOptions options;
        double mv;
        uint32_t muscle_seed;
    };
    const Case cases[] = {{"500/s, 0.15 mV, noise 10", AtRate(LongQt60(7), 500), 0.15, 10},
                          {"500/s, 0.2 mV, noise 10", AtRate(LongQt60(7), 500), 0.2, 10},
                          {"250/s, 0.15 mV, noise 3", AtRate(LongQt60(27), 250), 0.15, 3},
                          {"1000/s, 0.2 mV, noise 8", AtRate(LongQt60(3), 1000), 0.2, 8}};
    const std::vector<std::string> long_qt = {"-Удлинение интервала QT до 0,50 с и более"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json clean = AnswerUnderNoise({c.name, c.options, 0, kChestShare, 1});
        ExpectLines(ConclusionLines(clean), long_qt, {});
        const ordered_json doc = AnswerUnderNoise({c.name, c.options, LeadIUv(c.mv), kChestShare, c.muscle_seed});
        const std::vector<std::string> lines = ConclusionLines(doc);
        if (WholeEcgValue(tpar::ecg_field::kQt) > 0.0f)
            ExpectLines(lines, long_qt, {});
        else
            ExpectAskedForAnotherRecording(doc, lines);
    }
}

// A QTc of 0.56 s at 60 per minute under 0.15 and 0.2 mV per limb electrode,
// over draws where the noise gate holds: the long QT is read urgent as in the
// same draw without noise, at its own QTc.  The QT was left unmeasured here,
// and where it was measured the early mean RR, shortened by noise excursions
// taken for beats, raised the QTc to 0.59 and more.  Where the T end most
// single cycles confirmed was one the noise brought early, the averaged
// cycle ended before the T wave did and no lead's T wave was measured.
// Where even the latest T end of a cycle came 0.02 s short, the averaged
// cycle still lost the T wave's tail, and the QT the single cycles read
// stood 0.07 to 0.09 s early (0.47 to 0.49 s): the QT was left unmeasured,
// "-Синусовый ритм с ЧСС 60 уд/мин.", no "cito".
TEST_F(MuscleNoiseMeasures, LongQtUnderMuscleNoiseIsReadUrgentAsWithoutNoise) {
    struct Case {
        const char* name;
        SyntheticEcgOptions options;
        double mv;
        uint32_t muscle_seed;
    };
    const Case cases[] = {{"500/s, 0.15 mV, noise 10", AtRate(LongQt60(7), 500), 0.15, 10},
                          {"500/s, 0.2 mV, noise 4", AtRate(LongQt60(7), 500), 0.2, 4},
                          {"500/s, 0.2 mV, noise 10", AtRate(LongQt60(7), 500), 0.2, 10},
                          {"250/s, 0.15 mV, noise 4", AtRate(LongQt60(27), 250), 0.15, 4},
                          {"250/s, 0.15 mV, noise 10", AtRate(LongQt60(27), 250), 0.15, 10},
                          {"1000/s, 0.15 mV, noise 10", AtRate(LongQt60(3), 1000), 0.15, 10},
                          {"1000/s, 0.2 mV, noise 10", AtRate(LongQt60(3), 1000), 0.2, 10},
                          {"1000/s, 0.2 mV, noise 6, early T ends", AtRate(LongQt60(21), 1000), 0.2, 6},
                          {"250/s, 0.2 mV, noise 1, T tail cut", AtRate(LongQt60(7), 250), 0.2, 1},
                          {"250/s, 0.2 mV, noise 9, T tail cut", AtRate(LongQt60(21), 250), 0.2, 9},
                          {"500/s, 0.2 mV, noise 6, T tail cut", AtRate(LongQt60(3), 500), 0.2, 6},
                          {"1000/s, 0.2 mV, noise 4, T tail cut", AtRate(LongQt60(3), 1000), 0.2, 4},
                          {"250/s, 0.2 mV, noise 22, late averaged T", AtRate(LongQt60(103), 250), 0.2, 22},
                          {"500/s, 0.2 mV, noise 55, late averaged T", AtRate(LongQt60(104), 500), 0.2, 55},
                          {"1000/s, 0.2 mV, noise 22, late averaged T", AtRate(LongQt60(7), 1000), 0.2, 22},
                          {"250/s, 0.2 mV, noise 22, onset aligned", AtRate(LongQt60(3), 250), 0.2, 22}};
    const std::vector<std::string> long_qt = {"-Удлинение интервала QT",
                                              "-Удлинение интервала QT до 0,50 с и более"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json clean = AnswerUnderNoise({c.name, c.options, 0, kChestShare, 1});
        ExpectLines(ConclusionLines(clean), long_qt, {});
        EXPECT_EQ(clean["decision"]["cito"], "true");
        const float clean_qtc = WholeEcgValue(tpar::ecg_field::kQtc);
        const ordered_json doc = AnswerUnderNoise({c.name, c.options, LeadIUv(c.mv), kChestShare, c.muscle_seed});
        EXPECT_TRUE(MuscleNoiseOverComplexes());
        ExpectLines(ConclusionLines(doc), long_qt, {});
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]);
        EXPECT_NEAR(WholeEcgValue(tpar::ecg_field::kQtc), clean_qtc, 0.015f);
    }
}

// Narrow sinus draws under the same noise: the T end walk stops a few
// samples late, so their QT reads 0.01 to 0.03 s longer than without noise;
// no lengthened QT is read from that, and nothing urgent.  Under 0.4 mV
// noise peaks kept among the beats split some intervals: the QTc taken over
// their mean read 0.50 s, urgent, where the heart rate read was 75.  Under
// 0.3 mV at 90 per minute the cycles laid over one another for the averaged
// cycle wandered with the noise: its QT read 0.41 to 0.43 s in most leads
// alike where the clean draw's is 0.35 s, a QTc of 0.50 to 0.52 s, urgent.
TEST_F(MuscleNoiseMeasures, NormalQtUnderMuscleNoiseIsNotReadLong) {
    const NoisyDraw cases[] = {
        {"sinus 75, 500/s, 0.2 mV, noise 4", AtRate(SinusAt(7, 75), 500), LeadIUv(0.2), kChestShare, 4},
        {"sinus 75, 500/s, 0.2 mV, noise 10", AtRate(SinusAt(7, 75), 500), LeadIUv(0.2), kChestShare, 10},
        {"sinus 60, 250/s, 0.2 mV, noise 10", AtRate(SinusAt(27, 60), 250), LeadIUv(0.2), kChestShare, 10},
        {"sinus 60, 250/s, 0.15 mV, noise 4", AtRate(SinusAt(27, 60), 250), LeadIUv(0.15), kChestShare, 4},
        {"sinus 75, 250/s, 0.4 mV, noise 34", AtRate(SinusAt(93, 75), 250), LeadIUv(0.4), kChestShare, 34},
        {"sinus 75, 500/s, 0.4 mV, noise 16", AtRate(SinusAt(86, 75), 500), LeadIUv(0.4), kChestShare, 16},
        {"sinus 90, 250/s, 0.3 mV, noise 2", AtRate(SinusAt(105, 90), 250), LeadIUv(0.3), kChestShare, 2},
        {"sinus 90, 500/s, 0.3 mV, noise 2", AtRate(SinusAt(27, 90), 500), LeadIUv(0.3), kChestShare, 2}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        EXPECT_TRUE(MuscleNoiseOverComplexes());
        ExpectLines(ConclusionLines(doc), {"-Синусовый ритм"}, {"интервала QT"});
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// A sinus rhythm at 90 per minute (a QT of 0.35 s, a QTc of 0.43 s without
// noise) under 0.5 mV per limb electrode, the inter-beat swing of most leads
// 110 to 190 microvolts.  The T end walks stopped 0.05 to 0.07 s late and
// the QT read 0.40 to 0.42 s, a QTc of 0.50 to 0.52 s over the heart's own
// interval: kept as one no noise explains, it read "-Удлинение интервала QT
// до 0,50 с и более", level 7, "cito".  Under such a swing the QT less
// 0.04 s must reach that QTc: the QT is left unmeasured, another recording
// is asked for, nothing urgent.  A long QT (T waves 0.17 and 0.12 s late, a
// QTc of 0.59 and 0.61 s under the same noise) at 60 and 90 per minute keeps
// its line and "cito".  So too stored in two groups of six or three of
// four (the long QT at 90 per minute read 0.47 to 0.48 s there), and through
// II and V1 alone, whose rhythm-only reading reads no QT at all.
TEST_F(MuscleNoiseMeasures, NormalQtUnderHeavyMuscleNoiseIsNotReadLong) {
    const auto draw = [](uint32_t seed, double bpm, int rate, double t_delay_s) {
        SyntheticEcgOptions o = AtRate(SinusAt(seed, bpm), rate);
        o.t_delay_s = t_delay_s;
        return o;
    };
    struct Case {
        NoisyDraw draw;
        bool long_qt;
        LeadGroups groups = LeadGroups::kOne;
        std::vector<int> leads = {};
    };
    constexpr LeadGroups kTwo = LeadGroups::kTwoOfSix;
    constexpr LeadGroups kThree = LeadGroups::kThreeOfFour;
    const Case cases[] = {
        {{"sinus 90, 500/s, seed 201, noise 450", draw(201, 90, 500, 0), LeadIUv(0.5), kChestShare, 450}, false},
        {{"sinus 90, 500/s, seed 202, noise 480", draw(202, 90, 500, 0), LeadIUv(0.5), kChestShare, 480}, false},
        {{"sinus 90, 250/s, seed 202, noise 390", draw(202, 90, 250, 0), LeadIUv(0.5), kChestShare, 390}, false},
        {{"sinus 90, 250/s, seed 203, noise 420", draw(203, 90, 250, 0), LeadIUv(0.5), kChestShare, 420}, false},
        {{"sinus 90, 1000/s, seed 201, noise 370", draw(201, 90, 1000, 0), LeadIUv(0.5), kChestShare, 370}, false},
        {{"sinus 90, 1000/s, seed 203, noise 490", draw(203, 90, 1000, 0), LeadIUv(0.5), kChestShare, 490}, false},
        {{"long QT 60, 500/s, seed 201, noise 10", draw(201, 60, 500, 0.17), LeadIUv(0.45), kChestShare, 10}, true},
        {{"long QT 90, 500/s, seed 201, noise 450", draw(201, 90, 500, 0.12), LeadIUv(0.5), kChestShare, 450}, true},
        {{"two groups of six, sinus 90, 500/s, seed 201, noise 450", draw(201, 90, 500, 0), LeadIUv(0.5),
          kChestShare, 450},
         false,
         kTwo},
        {{"two groups of six, sinus 90, 1000/s, seed 203, noise 490", draw(203, 90, 1000, 0), LeadIUv(0.5),
          kChestShare, 490},
         false,
         kTwo},
        {{"two groups of six, long QT 90, 500/s, seed 201, noise 450", draw(201, 90, 500, 0.12), LeadIUv(0.5),
          kChestShare, 450},
         true,
         kTwo},
        {{"three groups of four, long QT 90, 500/s, seed 201, noise 450", draw(201, 90, 500, 0.12), LeadIUv(0.5),
          kChestShare, 450},
         true,
         kThree},
        {{"II and V1, sinus 90, 500/s, seed 201, noise 450", draw(201, 90, 500, 0), LeadIUv(0.5), kChestShare, 450},
         false,
         LeadGroups::kOne,
         {2, 7}}};
    const std::string long_qt = "-Удлинение интервала QT до 0,50 с и более";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json clean = AnswerUnderNoiseStoredAs(c.draw, 0, c.groups, c.leads);
        ExpectLines(ConclusionLines(clean), c.long_qt ? std::vector<std::string>{long_qt} : std::vector<std::string>{},
                    c.long_qt ? std::vector<std::string>{} : std::vector<std::string>{"интервала QT"});
        const ordered_json doc = AnswerUnderNoiseStoredAs(c.draw, c.draw.uv, c.groups, c.leads);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_TRUE(MuscleNoiseOverComplexes());
        if (c.long_qt) {
            ExpectLines(lines, {long_qt}, {});
            EXPECT_EQ(doc["decision"]["cito"], "true") << Joined(lines);
        } else {
            ExpectLines(lines, {}, {"интервала QT"});
            EXPECT_EQ(WholeEcgValue(tpar::ecg_field::kQt), 0.0f) << Joined(lines);
            EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
            ExpectAskedForAnotherRecording(doc, lines);
        }
    }
}

// Sinus rhythms at 120 and 150 per minute (PQ 0.13 s, a narrow QRS) under
// 0.2 to 0.45 mV per limb electrode, at 250, 500 and 1000 samples per
// second.  The T wave at 150 per minute ends where the next P wave begins,
// 0.33 to 0.34 s after the QRS onset; without the noise the PQ cuts the QT
// back to 0.26 s, a QTc of 0.41 s.  Under the noise the PQ was lost, the QT
// read 0.33 to 0.36 s (0.50 s once), and by Bazett's correction over 0.4 s
// its QTc of 0.50 to 0.57 s passed for one no noise explains: the answers
// read "-Удлинение интервала QT", level 5.  Faster than 100 per minute no
// QTc holds the QT measured under the noise: no QT line, nothing urgent,
// another recording asked for.  The draws without noise measure their QT
// and read no lengthened one.
TEST_F(MuscleNoiseMeasures, NormalQtOfFastSinusRhythmUnderMuscleNoiseIsNotReadLong) {
    const auto sinus = [](uint32_t seed, double bpm, int rate) {
        SyntheticEcgOptions o = AtRate(SinusAt(seed, bpm), rate);
        o.pq_s = 0.13;
        return o;
    };
    const NoisyDraw cases[] = {
        {"sinus 150, 250/s, 0.2 mV, seed 1", sinus(1, 150, 250), LeadIUv(0.2), kChestShare, 1},
        {"sinus 150, 250/s, 0.45 mV, seed 11", sinus(11, 150, 250), LeadIUv(0.45), kChestShare, 11},
        {"sinus 150, 500/s, 0.3 mV, seed 12", sinus(12, 150, 500), LeadIUv(0.3), kChestShare, 12},
        {"sinus 150, 500/s, 0.45 mV, seed 1", sinus(1, 150, 500), LeadIUv(0.45), kChestShare, 1},
        {"sinus 150, 1000/s, 0.35 mV, seed 3", sinus(3, 150, 1000), LeadIUv(0.35), kChestShare, 3},
        {"sinus 150, 1000/s, 0.45 mV, seed 10", sinus(10, 150, 1000), LeadIUv(0.45), kChestShare, 10},
        {"sinus 120, 250/s, 0.35 mV, seed 7", sinus(7, 120, 250), LeadIUv(0.35), kChestShare, 7},
        {"sinus 120, 500/s, 0.45 mV, seed 1", sinus(1, 120, 500), LeadIUv(0.45), kChestShare, 1}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json clean = AnswerUnderNoise({c.name, c.options, 0, kChestShare, 1});
        ExpectLines(ConclusionLines(clean), {"-Синусовый ритм"}, {"интервала QT"});
        EXPECT_GT(WholeEcgValue(tpar::ecg_field::kQt), 0.0f);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_TRUE(MuscleNoiseOverComplexes());
        ExpectLines(lines, {}, {"интервала QT"});
        EXPECT_EQ(WholeEcgValue(tpar::ecg_field::kQt), 0.0f) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
        ExpectAskedForAnotherRecording(doc, lines);
    }
}

// A low-voltage sinus rhythm at 72 per minute (complexes at 0.4 of their
// size: no R wave of 1 mV in any lead) under 0.15 and 0.2 mV per limb
// electrode.  The QRS duration and QT left unmeasured under the noise, with
// no R wave of 1 mV, read as the averaged cycle of noise peaks: the
// recording was unreadable, level 8, and no line stood, not even the
// rhythm.  The complexes repeat among the beats: the rhythm and the low
// voltage of the clean draw are read, and another recording asked for.
// Under 0.1 mV, below that gate, the QRS duration is measured as in the
// clean draw and the answer asks for no other recording: the rhythm, the
// low voltage, level and "cito" are the clean draw's.  The limb leads' low
// voltage of heart 64, whose II stands at the 5 mm border, is read from the
// R and S heights alone and may go either way under the tremor.
TEST_F(MuscleNoiseMeasures, LowVoltageHeartUnderMuscleNoiseIsRead) {
    struct Case {
        int rate;
        double mv;
        uint32_t muscle_seed;
        uint32_t heart_seed = 14;
        bool noise_over_complexes = true;
    };
    const Case cases[] = {{250, 0.15, 1}, {250, 0.15, 2}, {250, 0.2, 1},  {250, 0.2, 2},  {500, 0.15, 1},
                          {500, 0.2, 1},  {1000, 0.15, 1}, {1000, 0.2, 1}, {1000, 0.2, 2},
                          {250, 0.1, 1, 64, false}, {500, 0.1, 1, 64, false}, {1000, 0.1, 1, 14, false}};
    const std::string chest_low_voltage = "-Низкий вольтаж QRS в грудных отведениях";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + "/s, " + std::to_string(c.mv) + " mV, noise " +
                     std::to_string(c.muscle_seed) + ", heart " + std::to_string(c.heart_seed));
        SyntheticEcgOptions o = AtRate(PlainRecording(c.heart_seed), c.rate);
        o.qrs_voltage = 0.4;
        const ordered_json clean_doc = AnswerUnderNoise({"clean", o, 0, kChestShare, 1});
        const std::vector<std::string> clean = ConclusionLines(clean_doc);
        const float clean_qrs = WholeEcgValue(tpar::ecg_field::kQrs);
        ExpectLines(clean, {"-Синусовый ритм", chest_low_voltage}, {});
        const ordered_json doc = AnswerUnderNoise({"noisy", o, LeadIUv(c.mv), kChestShare, c.muscle_seed});
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(MuscleNoiseOverComplexes(), c.noise_over_complexes);
        ExpectLines(lines, {"-Синусов", chest_low_voltage}, {});
        EXPECT_EQ(doc["decision"]["cito"], "false");
        if (c.noise_over_complexes) {
            EXPECT_EQ(WholeEcgValue(tpar::ecg_field::kQrs), 0.0f);
            ExpectAskedForAnotherRecording(doc, lines);
            EXPECT_EQ(doc["commonRec"]["code"], "3") << Joined(lines);
            continue;
        }
        EXPECT_GT(clean_qrs, 0.0f);
        EXPECT_NEAR(WholeEcgValue(tpar::ecg_field::kQrs), clean_qrs, kQrsAsClean);
        EXPECT_EQ(doc["decision"]["regRec"]["code"].get<std::string>().find("124"), std::string::npos);
        EXPECT_EQ(doc["commonRec"]["code"], clean_doc["commonRec"]["code"]) << Joined(lines);
        const auto without_limb_voltage = [](std::vector<std::string> v) {
            std::erase(v, std::string("-Низкий вольтаж QRS в отведениях от конечностей"));
            return v;
        };
        EXPECT_EQ(without_limb_voltage(lines), without_limb_voltage(clean)) << Joined(lines);
    }
}

// A low-voltage sinus rhythm at 72 per minute (complexes at 0.4 of their
// size) under 0.05 and 0.1 mV per limb electrode answers as the clean draw:
// lines, level, "cito", and its QRS duration within 0.02 s.  The R and S
// peaks of the averaged cycle, smoothed against the tremor, stood a fifth
// low when the duration chose its leads by their swing (above 5 mm): one
// chest lead or none was left, and the duration, every lead measuring
// 0.06 to 0.08 s, went unmeasured; the answer asked for another recording,
// level 3.  The duration is read on the peaks' heights restored.
TEST_F(MuscleNoiseMeasures, LowVoltageQrsUnderLightMuscleNoiseIsMeasuredAsClean) {
    struct Case {
        int rate;
        double mv;
        uint32_t heart_seed, muscle_seed;
    };
    const Case cases[] = {{250, 0.1, 14, 3}, {250, 0.05, 64, 3}, {250, 0.05, 7, 2}, {500, 0.05, 7, 3},
                          {500, 0.1, 14, 4}, {1000, 0.1, 64, 1}, {1000, 0.1, 27, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + "/s, " + std::to_string(c.mv) + " mV, noise " +
                     std::to_string(c.muscle_seed) + ", heart " + std::to_string(c.heart_seed));
        SyntheticEcgOptions o = AtRate(PlainRecording(c.heart_seed), c.rate);
        o.qrs_voltage = 0.4;
        const ordered_json clean = AnswerUnderNoise({"clean", o, 0, kChestShare, 1});
        const float clean_qrs = WholeEcgValue(tpar::ecg_field::kQrs);
        const ordered_json doc = AnswerUnderNoise({"noisy", o, LeadIUv(c.mv), kChestShare, c.muscle_seed});
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_GT(clean_qrs, 0.0f);
        EXPECT_NEAR(WholeEcgValue(tpar::ecg_field::kQrs), clean_qrs, kQrsAsClean);
        EXPECT_EQ(lines, ConclusionLines(clean)) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]);
    }
}

// Light muscle noise, 0.05 and 0.1 mV per limb electrode, over normal QTs:
// the answer is the clean draw's, line for line, level and "cito".  The T
// end of a single noisy cycle followed the noise's swing on the T wave's
// tail past the tangent's crossing, 1 to 3 samples late in every lead: the
// QT read 0.01 to 0.02 s long, a QTc of 0.43 as 0.45, and the answer added
// a lengthened QT (level 5), a borderline one (level 3) or, beside a left
// bundle-branch block, a lengthened QT of its own.
TEST_F(MuscleNoiseMeasures, NormalQtUnderLightMuscleNoiseReadsAsWithoutNoise) {
    const NoisyDraw cases[] = {
        {"sinus 75, 250/s, 0.1 mV, noise 3", AtRate(SinusAt(7, 75), 250), LeadIUv(0.1), kChestShare, 3},
        {"sinus 75, 500/s, 0.1 mV, noise 10", AtRate(SinusAt(7, 75), 500), LeadIUv(0.1), kChestShare, 10},
        {"sinus 90, 250/s, 0.1 mV, noise 4", AtRate(SinusAt(7, 90), 250), LeadIUv(0.1), kChestShare, 4},
        {"sinus 90, 500/s, 0.1 mV, noise 4", AtRate(SinusAt(27, 90), 500), LeadIUv(0.1), kChestShare, 4},
        {"sinus 90, 1000/s, 0.05 mV, noise 3", AtRate(SinusAt(27, 90), 1000), LeadIUv(0.05), kChestShare, 3},
        {"sinus 90, 1000/s, 0.1 mV, noise 10", AtRate(SinusAt(7, 90), 1000), LeadIUv(0.1), kChestShare, 10},
        {"LBBB 250/s, 0.05 mV, noise 4", AtRate(Lbbb75(7), 250), LeadIUv(0.05), kChestShare, 4},
        {"LBBB 1000/s, 0.1 mV, noise 4", AtRate(Lbbb75(27), 1000), LeadIUv(0.1), kChestShare, 4},
        {"isolated VPB 500/s, 0.05 mV, noise 3", AtRate(IsolatedVentricularExtrasystole(7), 500), LeadIUv(0.05),
         kChestShare, 3},
        {"isolated VPB 1000/s, 0.1 mV, noise 3", AtRate(IsolatedVentricularExtrasystole(7), 1000), LeadIUv(0.1),
         kChestShare, 3}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json clean = AnswerUnderNoise({c.name, c.options, 0, kChestShare, 1});
        const std::vector<std::string> clean_lines = ConclusionLines(clean);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(lines, clean_lines) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]);
    }
}

// Left ventricular hypertrophy at 72 per minute at 250 per second under
// 0.1 mV per limb electrode, below the gate of muscle noise over the
// complexes: two cycles took their P waves from waves in the T-P stretch,
// 0.46 and 0.48 s before the QRS, and no rhythm was named.  (A sinus rhythm
// at 43 per minute under the same noise, whose P waves all stood within the
// noise, read "-Ритм не определён" alone, level 1, "НОРМА", as if nothing
// were amiss; it now reads its sinus rhythm.)  The rhythm left unnamed
// under noise over the P waves is no finding: another recording is asked
// for beside it, nothing urgent is read.  The same draw without noise keeps
// its sinus rhythm, and asks for nothing.
TEST_F(MuscleNoiseMeasures, RhythmLeftUnnamedUnderLightNoiseAsksForAnotherRecording) {
    const NoisyDraw cases[] = {
        {"LVH 72, 250/s, 0.1 mV, noise 13", AtRate(VoltageHypertrophy(14), 250), LeadIUv(0.1), kChestShare, 13}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json clean = AnswerUnderNoise({c.name, c.options, 0, kChestShare, 1});
        const std::vector<std::string> clean_lines = ConclusionLines(clean);
        ExpectLines(clean_lines, {"-Синусов"}, {kUndetermined, kUnreadable});
        EXPECT_EQ(clean["decision"]["regRec"]["code"].get<std::string>().find("124"), std::string::npos);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_FALSE(MuscleNoiseOverComplexes());
        ExpectLines(lines, {kUndetermined}, {"АВ-блокада", "Тахикарди"});
        ExpectAskedForAnotherRecording(doc, lines);
        EXPECT_EQ(doc["commonRec"]["code"], "3") << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// A left bundle-branch block at 75 per minute, a first-degree AV block (PQ
// 0.24 s) at 75 and a sinus rhythm at 43 per minute, drawn at 250 per
// second under 0.1 mV per limb electrode (141 microvolts in lead I), below
// the gate of muscle noise over the complexes.  In two cycles the noise
// flattened the P wave and raised a wave in the T-P stretch that took its
// place 0.5 to 0.85 s before the QRS, one of them or both no higher than
// the noise the leads carry together; weighed above half the strong
// cycles' P weights, the two stood beyond the second extremes of the
// cycles' PQ, and the PQ range (0.15 to 0.50 s for the left block, 0.17 to
// 0.85 s at 43 per minute) read a varying PQ: no sinus rhythm was named,
// and the answers read "-Ритм не определён" (beside the first-degree block)
// and asked for another recording.  A wave within the noise reads no PQ of
// its own, and one left the second extremes leave out: each answer is that
// of the same draw without noise, line for line, level and "cito", no PQ
// range recorded.  The left block under the same noise of another heart,
// and stored in two lead groups of six and three of four, keeps its sinus
// rhythm.
TEST_F(MuscleNoiseMeasures, NoiseWavesInTpStretchReadNoVaryingPqUnderLightNoise) {
    SyntheticEcgOptions first_degree = AtRate(SinusAt(3, 75), 250);
    first_degree.pq_s = 0.24;
    const NoisyDraw as_clean[] = {
        {"LBBB 75, seed 3, 250/s, 141 uV, noise 1", AtRate(Lbbb75(3), 250), LeadIUv(0.1), kChestShare, 1},
        {"PQ 0.24 at 75, seed 3, 250/s, 141 uV, noise 1", first_degree, LeadIUv(0.1), kChestShare, 1},
        {"sinus 43, 250/s, 141 uV, noise 1", AtRate(SinusAt(7, 43), 250), 141, kChestShare, 1},
        {"sinus 43, 250/s, 141 uV, noise 13", AtRate(SinusAt(7, 43), 250), 141, kChestShare, 13}};
    for (const NoisyDraw& c : as_clean) {
        SCOPED_TRACE(c.name);
        ExpectAnswerOfTheCleanDraw(c);
        EXPECT_FALSE(MuscleNoiseOverComplexes());
        EXPECT_EQ(WholeEcgValue(tpar::ecg_field::kLargestPq), 0.0f);
        ExpectLines(ConclusionLines(AnswerUnderNoise(c)), {"-Синусов"}, {kUndetermined});
    }
    const std::string left = "-Полная блокада левой ножки пучка Гиса";
    const NoisyDraw lbbb{"LBBB 75, seed 3, 250/s", AtRate(Lbbb75(3), 250), 0, kChestShare, 1};
    struct Stored {
        const char* name;
        NoisyDraw draw;
        LeadGroups groups;
    };
    const Stored kept[] = {
        {"seed 27, twelve leads", {"LBBB 75, seed 27", AtRate(Lbbb75(27), 250), 0, kChestShare, 1}, LeadGroups::kOne},
        {"seed 3, two groups of six", lbbb, LeadGroups::kTwoOfSix},
        {"seed 3, three groups of four", lbbb, LeadGroups::kThreeOfFour}};
    for (const Stored& c : kept) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoiseStoredAs(c.draw, LeadIUv(0.1), c.groups, {});
        ExpectLines(ConclusionLines(doc), {"-Синусовый ритм", left}, {kUndetermined, kUnreadable});
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Light muscle noise, 0.1 mV per limb electrode, over sinus rhythms whose
// QTc stands at 0.39 and 0.43 s: the answer is the clean draw's, line for
// line, level and "cito", and so are its QT and QTc.  The noise moves each
// lead's QRS onset of a single cycle a few samples either way; the group's
// onset took the earliest of them (the lead that later leads confirm, then
// the second-earliest onset of the leading leads), 2 to 3 samples early, and
// every lead's QT ran from it or from its own earlier onset: the QT read
// 0.01 to 0.02 s long, a QTc of 0.43 as 0.45 with a lengthened QT (level 5).
TEST_F(MuscleNoiseMeasures, QtUnderLightMuscleNoiseRunsFromTheCleanQrsOnset) {
    const NoisyDraw cases[] = {
        {"sinus 90, 250/s, 0.1 mV, noise 10", AtRate(SinusAt(7, 90), 250), LeadIUv(0.1), kChestShare, 10},
        {"sinus 90, 500/s, 0.1 mV, noise 3", AtRate(SinusAt(7, 90), 500), LeadIUv(0.1), kChestShare, 3},
        {"sinus 90, 1000/s, 0.1 mV, noise 4", AtRate(SinusAt(7, 90), 1000), LeadIUv(0.1), kChestShare, 4},
        {"sinus 60, 500/s, 0.1 mV, noise 10", AtRate(SinusAt(7, 60), 500), LeadIUv(0.1), kChestShare, 10}};
    for (const NoisyDraw& c : cases) ExpectAnswerAndQtAsClean(c);
}

// The light-noise draws above whose readings the noise tests of a lead, a
// lead group and the whole ECG keep as without noise (the QT's onset, the
// hump on the T wave between conducted P waves), stored in two lead groups
// of six and through two leads (I and II, the other limb leads derived from
// them; II and V5): each answer is the same recording's without noise, line
// for line, level and "cito", and in the two groups its QT and QTc too.
TEST_F(MuscleNoiseMeasures, LightNoiseInLeadGroupsAndTwoLeadsReadsAsWithoutNoise) {
    struct Layout {
        const char* name;
        LeadGroups groups;
        std::vector<int> leads;  // all twelve where empty
    };
    const Layout two_groups{"two lead groups of six", LeadGroups::kTwoOfSix, {}};
    const Layout i_ii{"I and II", LeadGroups::kOne, {1, 2}};
    const Layout ii_v5{"II and V5", LeadGroups::kOne, {2, 11}};
    SyntheticEcgOptions first_degree = AtRate(SinusAt(27, 60), 1000);
    first_degree.pq_s = 0.21;
    struct Case {
        NoisyDraw draw;
        Layout layout;
    };
    const Case cases[] = {
        {{"sinus 90, 500/s, 0.1 mV, noise 3", AtRate(SinusAt(7, 90), 500), LeadIUv(0.1), kChestShare, 3}, two_groups},
        {{"sinus 90, 500/s, 0.1 mV, noise 3", AtRate(SinusAt(7, 90), 500), LeadIUv(0.1), kChestShare, 3}, i_ii},
        {{"sinus 90, 500/s, 0.1 mV, noise 3", AtRate(SinusAt(7, 90), 500), LeadIUv(0.1), kChestShare, 3}, ii_v5},
        {{"PQ 0.21, 60, 1000/s, 0.05 mV, noise 1", first_degree, LeadIUv(0.05), kChestShare, 1}, two_groups},
        {{"PQ 0.21, 60, 1000/s, 0.05 mV, noise 1", first_degree, LeadIUv(0.05), kChestShare, 1}, ii_v5},
    };
    const auto answer = [](const NoisyDraw& d, const Layout& l, double uv) {
        return AnswerUnderNoiseStoredAs(d, uv, l.groups, l.leads);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.draw.name) + ", " + c.layout.name);
        const ordered_json clean = answer(c.draw, c.layout, 0);
        const float clean_qt = WholeEcgValue(tpar::ecg_field::kQt);
        const float clean_qtc = WholeEcgValue(tpar::ecg_field::kQtc);
        const ordered_json doc = answer(c.draw, c.layout, c.draw.uv);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(lines, ConclusionLines(clean)) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]);
        if (c.layout.leads.empty()) {
            EXPECT_FLOAT_EQ(WholeEcgValue(tpar::ecg_field::kQt), clean_qt);
            EXPECT_FLOAT_EQ(WholeEcgValue(tpar::ecg_field::kQtc), clean_qtc);
        }
    }
}

// Light muscle noise, 0.05 mV per limb electrode, over sinus rhythms at 90
// and 100 per minute whose QTc stands at 0.43 and 0.44 s: the answer is the
// clean draw's, line for line, level and "cito", and so are its QT and QTc.
// The chest electrodes carry 0.6 of the limb electrodes' noise, below the
// level of broadband noise, while the limb leads reach it.  The QT of a
// chest lead ran from the earliest of its own single-cycle QRS onset and the
// group's anchor, both moved early by the noise (the anchor by the noisy limb
// leads): the chest leads read their QT 2 to 4 samples long, the average of
// the leads dropped the limb leads below it, and the QT read 0.36 or 0.37 s,
// a QTc of 0.45 with a lengthened QT (level 5).
TEST_F(MuscleNoiseMeasures, QtOfLeadsBelowBroadbandNoiseRunsFromTheCleanQrsOnset) {
    const NoisyDraw cases[] = {
        {"sinus 90, 1000/s, 0.05 mV, noise 3", AtRate(SinusAt(7, 90), 1000), LeadIUv(0.05), kChestShare, 3},
        {"sinus 90, 1000/s, 0.05 mV, noise 4", AtRate(SinusAt(27, 90), 1000), LeadIUv(0.05), kChestShare, 4},
        {"sinus 90, 1000/s, 0.05 mV, noise 4, heart 3", AtRate(SinusAt(3, 90), 1000), LeadIUv(0.05), kChestShare, 4},
        {"sinus 100, 1000/s, 0.05 mV, noise 5", AtRate(SinusAt(7, 100), 1000), LeadIUv(0.05), kChestShare, 5},
        {"sinus 100, 1000/s, 0.05 mV, noise 1", AtRate(SinusAt(27, 100), 1000), LeadIUv(0.05), kChestShare, 1},
        {"sinus 100, 500/s, 0.05 mV, noise 4", AtRate(SinusAt(3, 100), 500), LeadIUv(0.05), kChestShare, 4},
        {"sinus 100, 500/s, 0.05 mV, noise 6", AtRate(SinusAt(12, 100), 500), LeadIUv(0.05), kChestShare, 6}};
    for (const NoisyDraw& c : cases) ExpectAnswerAndQtAsClean(c);
}

// Left ventricular hypertrophy by voltage (S in V1 of 1.6 mV, R in V5 of
// 2.4 mV) under 0.05 and 0.1 mV per limb electrode: the answer is the clean
// draw's, line for line, level and "cito".  The tremor fills the residual
// beside each complex that measures mains interference, so that nearly every
// complex keeps its smoothed form and every R and S wave read from it stood a
// fifth low: the hypertrophy went unread (level 3 to 1).  At 0.1 mV and 250/s
// the estimates beside the complexes of V1 and V5 spread by more than the
// smoothing's own residual would, yet far less than the scatter before them.
TEST_F(MuscleNoiseMeasures, LightMuscleNoiseLowersNoQrsAmplitude) {
    SyntheticEcgOptions lvh = PlainRecording(12);
    lvh.chest[0].s = -1.6;
    lvh.chest[4].r = 2.4;
    const NoisyDraw cases[] = {
        {"250/s, 0.05 mV, noise 1", AtRate(lvh, 250), LeadIUv(0.05), kChestShare, 1},
        {"250/s, 0.1 mV, noise 2", AtRate(lvh, 250), LeadIUv(0.1), kChestShare, 2},
        {"500/s, 0.05 mV, noise 2", AtRate(lvh, 500), LeadIUv(0.05), kChestShare, 2},
        {"500/s, 0.1 mV, noise 1", AtRate(lvh, 500), LeadIUv(0.1), kChestShare, 1},
        {"250/s, 0.1 mV, noise 1", AtRate(lvh, 250), LeadIUv(0.1), kChestShare, 1},
        {"250/s, 0.1 mV, noise 4", AtRate(lvh, 250), LeadIUv(0.1), kChestShare, 4}};
    const ordered_json clean250 = AnswerUnderNoise({"clean 250/s", AtRate(lvh, 250), 0, kChestShare, 1});
    const ordered_json clean500 = AnswerUnderNoise({"clean 500/s", AtRate(lvh, 500), 0, kChestShare, 1});
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json& clean = c.options.sample_rate == 250 ? clean250 : clean500;
        const std::vector<std::string> clean_lines = ConclusionLines(clean);
        ExpectLines(clean_lines, {"-Синусовый ритм", "-Гипертрофия левого желудочка"}, {});
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(lines, clean_lines) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]);
    }
}

// The same hypertrophy under 0.05 mV per limb electrode at 500 and 1000/s,
// the chest electrodes at 0.6 of it: the tremor between the chest leads'
// complexes stays under the level of broadband noise while most of their
// complexes keep the smoothed form that lowers the R and S peaks by a fifth.
// V1's S and V5's R stood low (Sokolow 33 mm in place of 40) and the
// hypertrophy went unread ("НОРМА", level 3 to 1); they regain their height
// as the limb leads' do, the tremor being the one the limb leads carry.
TEST_F(MuscleNoiseMeasures, LightTremorOfTheChestLeadsLowersNoQrsAmplitude) {
    struct Case {
        uint32_t heart;
        int rate;
        uint32_t muscle_seed;
    };
    const Case cases[] = {{101, 500, 22}, {104, 500, 11}, {105, 1000, 33}};
    for (const Case& c : cases) {
        SyntheticEcgOptions lvh = AtRate(PlainRecording(c.heart), c.rate);
        lvh.chest[0].s = -1.6;
        lvh.chest[4].r = 2.4;
        const NoisyDraw draw{"lvh", lvh, LeadIUv(0.05), kChestShare, c.muscle_seed};
        SCOPED_TRACE(testing::Message() << "heart " << c.heart << ", " << c.rate << "/s, noise " << c.muscle_seed);
        const ordered_json clean = AnswerUnderNoise({"clean", lvh, 0, kChestShare, 1});
        const std::vector<std::string> clean_lines = ConclusionLines(clean);
        ExpectLines(clean_lines, {"-Синусовый ритм", "-Гипертрофия левого желудочка"}, {});
        const ordered_json doc = AnswerUnderNoise(draw);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(lines, clean_lines) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]);
    }
}

// A low-voltage draw (QRS at 0.4 of its size: every chest lead under 1 mV,
// the limb leads just over 0.5 mV in II) under 0.1 mV per limb electrode
// reads as the clean one: no low limb-lead voltage is added.  The limb
// leads' complexes were left smoothed without their R waves regaining their
// height where the estimates beside them spread by more than 15 units.
// Where the tremor leaves the QRS duration unmeasured, another recording is
// asked for beside the clean draw's lines.
TEST_F(MuscleNoiseMeasures, LightMuscleNoiseAddsNoLowLimbLeadVoltage) {
    SyntheticEcgOptions low = PlainRecording(14);
    low.qrs_voltage = 0.4;
    const NoisyDraw cases[] = {
        {"250/s, 0.1 mV, noise 3", AtRate(low, 250), LeadIUv(0.1), kChestShare, 3},
        {"500/s, 0.1 mV, noise 1", AtRate(low, 500), LeadIUv(0.1), kChestShare, 1}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json clean = AnswerUnderNoise({"clean", c.options, 0, kChestShare, 1});
        const std::vector<std::string> clean_lines = ConclusionLines(clean);
        ExpectLines(clean_lines, {"-Низкий вольтаж QRS в грудных отведениях"},
                    {"-Низкий вольтаж QRS в отведениях от конечностей"});
        const ordered_json doc = AnswerUnderNoise(c);
        std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]);
        if (WholeEcgValue(tpar::ecg_field::kQrs) == 0.0f) {
            // The width the tremor left unmeasured asks for another recording.
            ExpectAskedForAnotherRecording(doc, lines);
            ExpectLines(lines, {kUnreadable}, {});
            std::erase_if(lines, [](const std::string& l) { return l.find(kUnreadable) != std::string::npos; });
        } else {
            EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        }
        EXPECT_EQ(lines, clean_lines) << Joined(lines);
    }
}


// The largest "R plus Q or S" of the limb leads of the last answer, mm.
float LargestLimbLeadQrs() {
    float largest = 0.0f;
    for (int lead = 1; lead <= 6; ++lead)
        largest = std::max(largest, WA().meas.Measurements.Values[lead][tpar::lead_field::kRPlusQOrS]);
    return largest;
}

// The same low-voltage heart under 0.1 mV per limb electrode at 250/s,
// stored as twelve leads, in two lead groups of six and in three of four.
// Over half of lead II's complexes the estimates beside them spread by 31
// to 42 units, past the bound of a disturbing wave, while the residuals
// scatter by three to seven times that on both sides: those complexes keep
// their smoothed form as the others do, yet the lead went uncounted, its R
// wave stood a fifth low (4.1 to 4.4 mm for 5.5 and 4.9) and a low limb-lead
// voltage could be added.  The largest limb-lead value now stands within
// the row's margin of the clean draw's; for heart 3 the jitter of the
// averaged cycles and a small S wave lost under the tremor leave it up to
// 0.7 mm low.
TEST_F(MuscleNoiseMeasures, LightTremorLeavesLimbLeadComplexesTheirHeight) {
    struct Case {
        uint32_t heart;
        uint32_t muscle_seed;
        LeadGroups groups;
        float margin;  // mm
    };
    const Case cases[] = {
        {3, 1, LeadGroups::kOne, 0.7f},         {3, 1, LeadGroups::kTwoOfSix, 0.7f},
        {3, 1, LeadGroups::kThreeOfFour, 0.7f}, {7, 1, LeadGroups::kOne, 0.3f},
        {7, 1, LeadGroups::kTwoOfSix, 0.3f},    {7, 1, LeadGroups::kThreeOfFour, 0.3f}};
    for (const Case& c : cases) {
        SyntheticEcgOptions low = AtRate(PlainRecording(c.heart), 250);
        low.qrs_voltage = 0.4;
        const NoisyDraw draw{"low voltage", low, LeadIUv(0.1), kChestShare, c.muscle_seed};
        SCOPED_TRACE(testing::Message() << "heart " << c.heart << ", noise " << c.muscle_seed << ", groups "
                                        << static_cast<int>(c.groups));
        AnswerUnderNoiseStoredAs(draw, 0, c.groups, {});
        const float clean = LargestLimbLeadQrs();
        AnswerUnderNoiseStoredAs(draw, draw.uv, c.groups, {});
        EXPECT_NEAR(LargestLimbLeadQrs(), clean, c.margin);
    }
}

// The steps that read the measures under the noise (the cycles aligned on
// their whole QRS and the averaged T end held late, the peak heights of
// leads under a lighter share of the tremor, the regular beats among noise
// peaks) run per lead group and over the ECG's leads: a QTc of 0.56 under
// 0.2 mV keeps its urgent line, and LVH under 0.05 mV the clean draw's
// lines, stored in two lead groups of six and in three of four; a plain
// sinus rhythm under 0.3 mV reads nothing urgent in any layout, through two
// leads too.
TEST_F(MuscleNoiseMeasures, NoiseStepsReadAlikeInLeadGroupsAndTwoLeads) {
    struct Layout {
        const char* name;
        LeadGroups groups;
        std::vector<int> leads;  // all twelve where empty
    };
    const Layout two_groups{"two lead groups of six", LeadGroups::kTwoOfSix, {}};
    const Layout three_groups{"three lead groups of four", LeadGroups::kThreeOfFour, {}};
    const Layout i_ii{"I and II", LeadGroups::kOne, {1, 2}};
    const Layout ii_v5{"II and V5", LeadGroups::kOne, {2, 11}};
    SyntheticEcgOptions lvh = AtRate(PlainRecording(101), 500);
    lvh.chest[0].s = -1.6;
    lvh.chest[4].r = 2.4;
    const NoisyDraw long_qt{"QTc 0.56, 250/s, 0.2 mV, noise 22", AtRate(LongQt60(103), 250), LeadIUv(0.2), kChestShare,
                            22};
    const NoisyDraw hypertrophy{"LVH, 500/s, 0.05 mV, noise 22", lvh, LeadIUv(0.05), kChestShare, 22};
    const NoisyDraw sinus{"sinus 90, 250/s, 0.3 mV, noise 2", AtRate(SinusAt(105, 90), 250), LeadIUv(0.3), kChestShare,
                          2};
    const std::vector<std::string> long_qt_line = {"-Удлинение интервала QT до 0,50 с и более"};
    for (const Layout& l : {two_groups, three_groups}) {
        SCOPED_TRACE(l.name);
        const ordered_json qt = AnswerUnderNoiseStoredAs(long_qt, long_qt.uv, l.groups, l.leads);
        ExpectLines(ConclusionLines(qt), long_qt_line, {});
        EXPECT_EQ(qt["decision"]["cito"], "true");
        const ordered_json clean = AnswerUnderNoiseStoredAs(hypertrophy, 0, l.groups, l.leads);
        const std::vector<std::string> clean_lines = ConclusionLines(clean);
        ExpectLines(clean_lines, {"-Гипертрофия левого желудочка"}, {});
        const ordered_json doc = AnswerUnderNoiseStoredAs(hypertrophy, hypertrophy.uv, l.groups, l.leads);
        EXPECT_EQ(ConclusionLines(doc), clean_lines) << Joined(ConclusionLines(doc));
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]);
    }
    for (const Layout& l : {two_groups, three_groups, i_ii, ii_v5}) {
        SCOPED_TRACE(l.name);
        const ordered_json doc = AnswerUnderNoiseStoredAs(sinus, sinus.uv, l.groups, l.leads);
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(ConclusionLines(doc));
        EXPECT_NE(doc["commonRec"]["code"], "7");
    }
}

// A QTc of 0.56 s at 60 per minute under 0.15 and 0.2 mV per limb electrode
// recorded through fewer leads: I and II (the other limb leads derived from
// them), II and V5, the six limb leads, and I, II, III and aVR in the first
// of three lead groups of four.  Muscle noise stands over most of the leads
// the recording holds, the noise widens the complexes to 0.10 s and more,
// and the QRS duration (and in some draws the QT) is left unmeasured: the
// recording is asked for again beside what was read, as through twelve
// leads.  Most of the twelve leads, counted as seven, were
// never noisy through fewer than seven: nothing was asked for, and through
// I and II a draw read "-Ритм не определён" at level 2.  The same
// recordings without noise ask for nothing.
TEST_F(MuscleNoiseMeasures, MeasureUnmeasuredThroughFewerLeadsAsksForAnotherRecording) {
    struct Layout {
        const char* name;
        LeadGroups groups;
        std::vector<int> leads;
    };
    const Layout i_ii{"I and II", LeadGroups::kOne, {1, 2}};
    const Layout ii_v5{"II and V5", LeadGroups::kOne, {2, 11}};
    const Layout limb{"six limb leads", LeadGroups::kOne, {1, 2, 3, 4, 5, 6}};
    const Layout four{"I, II, III, aVR of three groups of four", LeadGroups::kThreeOfFour, {1, 2, 3, 4}};
    struct Case {
        Layout layout;
        uint32_t heart;
        double mv;
        uint32_t muscle_seed;
    };
    const Case cases[] = {{i_ii, 103, 0.2, 22},  {i_ii, 103, 0.15, 22}, {ii_v5, 103, 0.2, 22}, {ii_v5, 105, 0.15, 22},
                          {limb, 101, 0.2, 11},  {limb, 105, 0.15, 22}, {four, 103, 0.2, 22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout.name << ", heart " << c.heart << ", " << c.mv << " mV, noise "
                                        << c.muscle_seed);
        const NoisyDraw draw{"QTc 0.56, 250/s", AtRate(LongQt60(c.heart), 250), LeadIUv(c.mv), kChestShare,
                             c.muscle_seed};
        const ordered_json doc = AnswerUnderNoiseStoredAs(draw, draw.uv, c.layout.groups, c.layout.leads);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_TRUE(MuscleNoiseOverComplexes());
        EXPECT_EQ(WholeEcgValue(tpar::ecg_field::kQrs), 0.0f);
        ExpectAskedForAnotherRecording(doc, lines);
    }
    for (const Layout& l : {i_ii, ii_v5, limb, four}) {
        SCOPED_TRACE(l.name);
        const NoisyDraw draw{"QTc 0.56, 250/s", AtRate(LongQt60(103), 250), 0, kChestShare, 1};
        const ordered_json clean = AnswerUnderNoiseStoredAs(draw, 0, l.groups, l.leads);
        const std::vector<std::string> lines = ConclusionLines(clean);
        EXPECT_GT(WholeEcgValue(tpar::ecg_field::kQrs), 0.0f);
        EXPECT_EQ(clean["decision"]["regRec"]["code"].get<std::string>().find("124"), std::string::npos);
        ExpectLines(lines, {"-Синусовый ритм"}, {kUnreadable});
    }
}

// A QTc of 0.56 s at 60 per minute under 0.1 mV per limb electrode recorded
// through fewer leads: the limb leads alone carry 50 to 80 microvolts of
// inter-beat swing and the noise stands over most of the leads the
// recording holds, where the quieter chest leads of twelve keep it below
// most.  The averaged cycles read the narrow complex and the T end as in
// the clean draw: the QRS duration is measured within 0.02 s of the clean
// draw's, and the answer is the clean draw's, line for line, level and
// "cito", asking for no other recording.  The QRS duration was left
// unmeasured there.
TEST_F(MuscleNoiseMeasures, LightNoiseThroughFewerLeadsKeepsQrsAndQtOfAveragedCycles) {
    struct Case {
        const char* name;
        LeadGroups groups;
        std::vector<int> leads;
        uint32_t heart, muscle_seed;
    };
    const Case cases[] = {{"I and II", LeadGroups::kOne, {1, 2}, 103, 11},
                          {"six limb leads", LeadGroups::kOne, {1, 2, 3, 4, 5, 6}, 101, 22},
                          {"I, II, III, aVR", LeadGroups::kOne, {1, 2, 3, 4}, 105, 22},
                          {"I, II, III, aVR of three groups of four", LeadGroups::kThreeOfFour, {1, 2, 3, 4}, 101, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", heart " << c.heart << ", noise " << c.muscle_seed);
        const NoisyDraw draw{"QTc 0.56, 250/s", AtRate(LongQt60(c.heart), 250), LeadIUv(0.1), kChestShare,
                             c.muscle_seed};
        const ordered_json clean = AnswerUnderNoiseStoredAs(draw, 0, c.groups, c.leads);
        const float clean_qrs = WholeEcgValue(tpar::ecg_field::kQrs);
        const ordered_json doc = AnswerUnderNoiseStoredAs(draw, draw.uv, c.groups, c.leads);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_TRUE(MuscleNoiseOverComplexes());
        EXPECT_GT(clean_qrs, 0.0f);
        EXPECT_NEAR(WholeEcgValue(tpar::ecg_field::kQrs), clean_qrs, kQrsAsClean);
        EXPECT_GE(WholeEcgValue(tpar::ecg_field::kQtc), 0.5f);
        EXPECT_EQ(lines, ConclusionLines(clean)) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]);
        EXPECT_EQ(doc["decision"]["regRec"]["code"].get<std::string>().find("124"), std::string::npos);
    }
}

namespace {

// Sinus rhythm at 75 per minute, the ST raised `mv` at the J point in II,
// III and aVF (an inferior injury) or in V1 to V4 (anterior).
SyntheticEcgOptions InferiorSt(uint32_t seed, double mv) {
    SyntheticEcgOptions o = SinusAt(seed, 75);
    o.lead_ii.st = mv;
    return o;
}

SyntheticEcgOptions AnteriorSt(uint32_t seed, double mv) {
    SyntheticEcgOptions o = SinusAt(seed, 75);
    for (int v = 0; v < 4; ++v) o.chest[static_cast<std::size_t>(v)].st = mv;
    return o;
}


}  // namespace

// Light muscle noise, 0.05 and 0.1 mV per limb electrode, over hearts whose
// measures the averaged cycles read: an inferior injury of 1.2 and 1.5 mm
// (urgent), an anterior ST elevation of 1.0 and 1.5 mm (short of an
// injury's), a right bundle-branch block and a voltage hypertrophy, at 250,
// 500 and 1000 per second.  Each answer is the same draw's without noise,
// line for line, level and "cito".
TEST_F(MuscleNoiseMeasures, LightTremorOverStBlockAndVoltageReadsAsWithout) {
    const NoisyDraw cases[] = {
        {"inferior 1.2 mm, 250/s, 0.1 mV, noise 12", AtRate(InferiorSt(27, 0.12), 250), LeadIUv(0.1), kChestShare, 12},
        {"inferior 1.2 mm, 1000/s, 0.1 mV, noise 23", AtRate(InferiorSt(3, 0.12), 1000), LeadIUv(0.1), kChestShare, 23},
        {"inferior 1.5 mm, 500/s, 0.1 mV, noise 2", AtRate(InferiorSt(7, 0.15), 500), LeadIUv(0.1), kChestShare, 2},
        {"inferior 1.5 mm, 250/s, 0.05 mV, noise 21", AtRate(InferiorSt(3, 0.15), 250), LeadIUv(0.05), kChestShare, 21},
        {"anterior 1.0 mm, 1000/s, 0.1 mV, noise 11", AtRate(AnteriorSt(27, 0.10), 1000), LeadIUv(0.1), kChestShare, 11},
        {"anterior 1.0 mm, 500/s, 0.1 mV, noise 22", AtRate(AnteriorSt(3, 0.10), 500), LeadIUv(0.1), kChestShare, 22},
        {"anterior 1.5 mm, 250/s, 0.1 mV, noise 3", AtRate(AnteriorSt(7, 0.15), 250), LeadIUv(0.1), kChestShare, 3},
        {"RBBB, 250/s, 0.1 mV, noise 13", AtRate(Rbbb75(27), 250), LeadIUv(0.1), kChestShare, 13},
        {"RBBB, 1000/s, 0.1 mV, noise 21", AtRate(Rbbb75(3), 1000), LeadIUv(0.1), kChestShare, 21},
        {"LVH, 1000/s, 0.1 mV, noise 12", AtRate(VoltageHypertrophy(27), 1000), LeadIUv(0.1), kChestShare, 12},
        {"LVH, 500/s, 0.1 mV, noise 23", AtRate(VoltageHypertrophy(3), 500), LeadIUv(0.1), kChestShare, 23}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectAnswerOfTheCleanDraw(c);
    }
}

// Under 0.15 and 0.2 mV per limb electrode an urgent reading of the clean
// draw (a QTc of 0.56 s, an inferior injury of 1.2 and 1.5 mm) keeps its
// line and "cito", and a heart read without urgency (a voltage hypertrophy,
// a right bundle-branch block, an isolated ventricular extrasystole, an
// anterior ST elevation of 1.5 mm) gains none.  Where the tremor leaves the
// QRS duration unmeasured another recording is asked for beside what was
// read, and no normal level is given.
TEST_F(MuscleNoiseMeasures, ModerateTremorNeitherLosesNorAddsUrgency) {
    struct Case {
        NoisyDraw draw;
        const char* urgent_line;  // the clean draw's urgent line, or none
    };
    const char* long_qt = "-Удлинение интервала QT до 0,50 с и более";
    const char* inferior = "-Острое повреждение миокарда с подъёмом сегмента ST  нижней обл.";
    const Case cases[] = {
        {{"QTc 0.56, 250/s, 0.2 mV, noise 12", AtRate(LongQt60(27), 250), LeadIUv(0.2), kChestShare, 12}, long_qt},
        {{"QTc 0.56, 500/s, 0.15 mV, noise 21", AtRate(LongQt60(3), 500), LeadIUv(0.15), kChestShare, 21}, long_qt},
        {{"QTc 0.56, 1000/s, 0.2 mV, noise 3", AtRate(LongQt60(7), 1000), LeadIUv(0.2), kChestShare, 3}, long_qt},
        {{"inferior 1.2 mm, 250/s, 0.2 mV, noise 1", AtRate(InferiorSt(7, 0.12), 250), LeadIUv(0.2), kChestShare, 1},
         inferior},
        {{"inferior 1.2 mm, 1000/s, 0.15 mV, noise 13", AtRate(InferiorSt(27, 0.12), 1000), LeadIUv(0.15), kChestShare,
          13},
         inferior},
        {{"inferior 1.5 mm, 500/s, 0.2 mV, noise 22", AtRate(InferiorSt(3, 0.15), 500), LeadIUv(0.2), kChestShare, 22},
         inferior},
        {{"LVH, 250/s, 0.2 mV, noise 1", AtRate(VoltageHypertrophy(7), 250), LeadIUv(0.2), kChestShare, 1}, nullptr},
        {{"RBBB, 1000/s, 0.2 mV, noise 12", AtRate(Rbbb75(27), 1000), LeadIUv(0.2), kChestShare, 12}, nullptr},
        {{"isolated VPB, 500/s, 0.2 mV, noise 23", AtRate(IsolatedVentricularExtrasystole(3), 500), LeadIUv(0.2),
          kChestShare, 23},
         nullptr},
        {{"anterior 1.5 mm, 250/s, 0.2 mV, noise 22", AtRate(AnteriorSt(3, 0.15), 250), LeadIUv(0.2), kChestShare, 22},
         nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json clean = AnswerUnderNoise({c.draw.name, c.draw.options, 0, kChestShare, 1});
        const std::vector<std::string> clean_lines = ConclusionLines(clean);
        EXPECT_EQ(clean["decision"]["cito"], c.urgent_line ? "true" : "false") << Joined(clean_lines);
        if (c.urgent_line) ExpectLines(clean_lines, {c.urgent_line}, {});
        const ordered_json doc = AnswerUnderNoise(c.draw);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]) << Joined(lines);
        if (c.urgent_line) ExpectLines(lines, {c.urgent_line}, {});
        if (WholeEcgValue(tpar::ecg_field::kQrs) == 0.0f) ExpectAskedForAnotherRecording(doc, lines);
    }
}
