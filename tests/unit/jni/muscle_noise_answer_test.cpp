// Skeletal-muscle noise is no rhythm and makes no urgent claim.  Its peaks,
// broadband and bursty, stand in each electrode's own signal at instants of
// their own: detected as complexes at 150 per minute or more, some measured
// wide, they are no complex that repeats from beat to beat as a heart's
// does, and the fast rhythm of wide complexes is not marked on them.  Twelve
// leads of such noise alone are refused or unreadable, never a rhythm.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/rhythm/beat_repetition.h"
#include "analysis/rhythm/rhythm_analysis.h"
#include "analysis/work_area.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/fast_wide_rhythm_recordings.h"
#include "support/muscle_noise_draws.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class MuscleNoiseAnswer : public DefaultTablesTest {};

// `o` at `sample_rate` samples per second.
SyntheticEcgOptions AtRate(SyntheticEcgOptions o, int sample_rate) {
    o.sample_rate = sample_rate;
    return o;
}

// Twelve leads of muscle noise alone at 500 samples per second, `uv`
// microvolts RMS in leads I and II, the chest electrodes at `chest_share` of
// a limb electrode's level, drawn from `seed`.
SyntheticEcgOptions MuscleNoiseAlone(double uv, double chest_share, uint32_t seed) {
    SyntheticEcgOptions o = PlainRecording(seed);
    o.max_beats = 0;
    o.sample_rate = 500;
    o.muscle_uv = uv;
    o.muscle_chest_share = chest_share;
    o.muscle_seed = seed;
    return o;
}

// What a reading of a rhythm names: any rhythm, a beat or a run told among
// the complexes, a rate.
std::vector<std::string> RhythmReadings() {
    return {"ритм", "Ритм", "Синусов", "Фибрилляция", "Трепетание", "Тахикарди", "тахикарди", "экстрасистол",
            "Эпизод", "ЧСС", kAccessoryPathway};
}

}  // namespace

// Twelve leads of muscle noise at 0.4 to 1.0 mV, no heart: refused (level 0)
// or unreadable (level 8), no rhythm, not urgent.  The draws of 0.6 and
// 0.8 mV detect peaks at 180 to 250 per minute, most of them measured 0.14
// to 0.20 s wide and within the spread the mark allows about their median:
// they were marked as a fast rhythm of wide complexes, which lets a refusal
// for too few normal complexes through; their lead vectors match the
// median one in far fewer than three beats in four.  With the chest
// electrodes as strong as the limb ones, 0.8 and 1.0 mV draws passed every
// refusal unmarked, their peaks of 1 mV and more past the unreadable gate,
// and were read as fibrillation with the pathway phrase (cito) or with a
// ventricular run: no beat's complex recurs in more than one peak in five.
TEST_F(MuscleNoiseAnswer, MuscleNoiseAloneIsRefusedOrUnreadable) {
    struct Case {
        double uv, chest_share;
        uint32_t seed;
    };
    const Case cases[] = {{400, 0.5, 1}, {600, 0.5, 12}, {800, 0.5, 7}, {800, 0.5, 12},
                          {600, 1.0, 12}, {800, 1.0, 4},  {1000, 0.5, 5}, {800, 1.0, 12},
                          {1000, 1.0, 6}, {1000, 1.0, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.uv) + " uV, chest " + std::to_string(c.chest_share) + ", seed " +
                     std::to_string(c.seed));
        ResetProcessState();
        const ordered_json doc = Answer(MuscleNoiseAlone(c.uv, c.chest_share, c.seed), AllLeads());
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {}, RhythmReadings());
        EXPECT_EQ(WA().beatresults.FastWideRhythm, 0);
        const std::string level = doc["commonRec"]["code"];
        EXPECT_TRUE(level == "0" || level == "8") << level << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// A sinus rhythm at 75 and 100 per minute and a left bundle-branch block at
// 75 per minute under muscle noise of 0.3 to 0.45 mV read the sinus rhythm:
// no fibrillation, no pathway phrase, not urgent.  The noise peaks detected
// between the beats split some RR intervals into shorter ones (down to
// 0.2 s, a fastest rate of 260 to 290 per minute) while the beats keep one
// interval; read as an irregularity they made a fibrillation of wide
// complexes at a fastest rate no conduction over the bundle branches gives.
TEST_F(MuscleNoiseAnswer, RhythmUnderMuscleNoiseMakesNoFibrillationOrPathway) {
    const NoisyDraw cases[] = {{"sinus 75, 450 uV, noise 2", SinusAt(22, 75), 450, 0.5, 2},
                               {"sinus 75, 450 uV, noise 7", SinusAt(27, 75), 450, 0.5, 7},
                               {"sinus 75, 450 uV, noise 10", SinusAt(30, 75), 450, 0.5, 10},
                               {"sinus 100, 450 uV, noise 2", SinusAt(22, 100), 450, 0.5, 2},
                               {"LBBB 75, 300 uV, noise 3", Lbbb75(3), 300, 0.5, 3},
                               {"LBBB 75, 450 uV, noise 8", Lbbb75(8), 450, 0.5, 8}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {"-Синусов"}, {"Фибрилляция", kAccessoryPathway, "Тахикардический ритм"});
        EXPECT_NE(doc["commonRec"]["code"], "7") << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// A sinus rhythm at 100 per minute under muscle noise of 0.35 to 0.45 mV
// makes no urgent claim and reads no width or interval the noise made.  The
// noise excursions on each side of a complex hold its onset and end walks
// past the complex (a clean draw measures the QRS 0.08 s, the noisy ones
// 0.12 to 0.15 s); where no P wave is found under the noise the wide
// complexes at 100 per minute were read as a tachycardia of wide complexes
// (cito).  Under such noise the whole ECG's QRS and QT are left unmeasured:
// no wide-complex line, no intraventricular delay, no long QT.
TEST_F(MuscleNoiseAnswer, SinusUnderMuscleNoiseMakesNoWideTachycardia) {
    struct Case {
        double uv;
        uint32_t seed;
    };
    const Case cases[] = {{350, 12}, {350, 24}, {400, 1}, {400, 4}, {400, 9},
                          {400, 19}, {450, 10}, {450, 11}, {450, 15}, {450, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.uv) + " uV, seed " + std::to_string(c.seed));
        ResetProcessState();
        SyntheticEcgOptions o = SinusAt(20 + c.seed, 100);
        o.muscle_uv = c.uv;
        o.muscle_seed = c.seed;
        const ordered_json doc = Answer(o, AllLeads());
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {},
                    {"Тахикардический ритм", "широкими комплексами", kAccessoryPathway, "Фибрилляция",
                     "внутрижелудочковой проводимости", "Удлинение интервала QT"});
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
        EXPECT_EQ(WA().beatresults.FastWideRhythm, 0);
    }
}

// A sinus rhythm at 150 per minute (PQ 0.13 s, a narrow QRS) under muscle
// noise of 0.28 to 0.64 mV, at 250 and 500 samples per second, makes no
// urgent claim: no tachycardia of wide complexes, no cito.  At this rate
// the stretch measured for the noise level, 0.2 s past one QRS end to
// 40 ms before the next onset, is 20 samples long in a clean lead, shorter
// than the extremum walk reads, and none where the noise widens the
// complexes: every lead read quiet, and the complexes, measured 0.13 to
// 0.20 s under the noise, were read wide, most of them also marked as a
// fast rhythm of wide complexes.  The leads now read noisy, and the beats'
// complex averaged from their apices holds half its energy within 24 ms
// (a ventricular tachycardia's spreads over 48 ms and more): the mark is
// not kept, and the width is left unmeasured.
TEST_F(MuscleNoiseAnswer, SinusTachycardiaUnderMuscleNoiseMakesNoWideTachycardia) {
    const auto sinus150 = [](uint32_t seed, int rate) {
        SyntheticEcgOptions o = SinusAt(40 + seed, 150);
        o.pq_s = 0.13;
        o.sample_rate = rate;
        return o;
    };
    const NoisyDraw cases[] = {{"283 uV, 500/s, noise 2", sinus150(2, 500), 283, 0.6, 2},
                               {"283 uV, 250/s, noise 3", sinus150(3, 250), 283, 0.6, 3},
                               {"283 uV, 250/s, noise 4", sinus150(4, 250), 283, 0.6, 4},
                               {"350 uV, 500/s, noise 1", sinus150(1, 500), 350, 0.6, 1},
                               {"350 uV, 250/s, noise 3", sinus150(3, 250), 350, 0.6, 3},
                               {"450 uV, 500/s, noise 3", sinus150(3, 500), 450, 0.6, 3},
                               {"450 uV, 250/s, noise 4", sinus150(4, 250), 450, 0.6, 4},
                               {"450 uV, 500/s, noise 4", sinus150(4, 500), 450, 0.6, 4},
                               {"550 uV, 250/s, noise 1", sinus150(1, 250), 550, 0.6, 1},
                               {"550 uV, 250/s, noise 2", sinus150(2, 250), 550, 0.6, 2},
                               {"636 uV, 250/s, noise 1", sinus150(1, 250), 636, 0.6, 1},
                               {"636 uV, 500/s, noise 3", sinus150(3, 500), 636, 0.6, 3}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {}, {"Тахикардический ритм", "широкими комплексами"});
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
        EXPECT_TRUE(MuscleNoiseOverComplexes());
        EXPECT_EQ(WA().beatresults.FastWideRhythm, 0);
    }
}

// A narrow flutter conducted 2:1 (waves at 280 to 320 per minute, a QRS of
// about 90 ms drawn) under a light tremor of 0.1 and 0.15 mV per limb
// electrode makes no wide-QRS reading.  Fewer than most leads read the
// noise's swing between the beats (at 150 per minute and more the stretch it
// is measured in is short or none), yet the onset and end walks of single
// beats stop at its excursions, their fused ends taking the flutter wave
// beside the complex: the beats measured 0.14 to 0.18 s, were marked as a
// fast rhythm of wide complexes, and the averaged cycle's QRS read 0.12 to
// 0.14 s: the wide-QRS tachycardia, urgent.  The complex averaged over the
// beats from their apices holds half its energy within 24 ms and reaches
// 60 ms, and the samples between the beats bend as the tremor's do: the mark
// is not kept and the width not read.
TEST_F(MuscleNoiseAnswer, NarrowFlutterUnderLightMuscleNoiseMakesNoWideTachycardia) {
    const auto flutter = [](double atrial, int rate, uint32_t seed) {
        SyntheticEcgOptions o = WithFlutter(PlainRecording(48 + seed), 2);
        o.atrial.flutter_rate_per_min = atrial;
        o.sample_rate = rate;
        return o;
    };
    const NoisyDraw cases[] = {{"flutter 300, 0.15 mV, 250/s, noise 2", flutter(300, 250, 2), LeadIUv(0.15), 0.6, 2},
                               {"flutter 320, 0.15 mV, 250/s, noise 3", flutter(320, 250, 3), LeadIUv(0.15), 0.6, 3},
                               {"flutter 320, 0.1 mV, 250/s, noise 2", flutter(320, 250, 2), LeadIUv(0.1), 0.6, 2},
                               {"flutter 280, 0.15 mV, 500/s, noise 3", flutter(280, 500, 3), LeadIUv(0.15), 0.6, 3}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {}, {"Тахикардический ритм", "широкими комплексами"});
        EXPECT_EQ(WA().beatresults.FastWideRhythm, 0);
        EXPECT_LT(std::stod(doc["mainParameters"]["qrs"]["value"].get<std::string>()), 0.12) << Joined(lines);
    }
}

// A narrow flutter conducted 2:1 (waves at 280 and 300 per minute) under a
// tremor of 0.15 mV per limb electrode reads the flutter, as the same draw
// without noise does, and no acute injury: not urgent.  The tremor lifted
// the atrial-wave search's thresholds over the flutter waves (no wave, no
// atrial rate), widened the fused complexes and outweighed the waves in
// each beat's comparison of the stretch before the QRS with its twin half
// an RR earlier, so that the rhythm read junctional or undetermined, and
// the flutter wave after each QRS, 1 to 2 mm over the stretch before it in
// II, III and aVF, read as an inferior ST elevation, urgent.  Averaged over
// the regular beats from the leads' main peaks the stretch before the QRS
// repeats its twin in most of the leads that show the waves.  In the last
// draw the flutter so read was then withheld as a regular wide rhythm with
// capture beats: the noise-widened complexes, and its swings taken for
// early beats of another form; the averaged complex is narrow.
TEST_F(MuscleNoiseAnswer, NarrowFlutterUnderLightMuscleNoiseReadsFlutterNotInjury) {
    const auto flutter = [](double atrial, uint32_t seed) {
        SyntheticEcgOptions o = WithFlutter(PlainRecording(seed), 2);
        o.atrial.flutter_rate_per_min = atrial;
        o.sample_rate = 250;
        return o;
    };
    const NoisyDraw cases[] = {{"flutter 280, seed 48, noise 1", flutter(280, 48), LeadIUv(0.15), 0.6, 1},
                               {"flutter 280, seed 51, noise 1", flutter(280, 51), LeadIUv(0.15), 0.6, 1},
                               {"flutter 300, seed 49, noise 1", flutter(300, 49), LeadIUv(0.15), 0.6, 1},
                               {"flutter 300, seed 51, noise 1", flutter(300, 51), LeadIUv(0.15), 0.6, 1},
                               {"flutter 320, seed 50, noise 2", flutter(320, 50), LeadIUv(0.15), 0.6, 2}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {"-Трепетание предсердий"},
                    {"Острое повреждение", "Подъём сегмента ST", "Ритм из АВ-соединения", "Ритм не определён"});
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
    }
}

// A ventricular tachycardia at 160 and 200 per minute under the same noise
// keeps its reading: its complex averaged over the beats is wide (half its
// energy spread over 68 to 80 ms), and the fast rhythm of wide complexes
// stays marked.
TEST_F(MuscleNoiseAnswer, VentricularTachycardiaUnderMuscleNoiseStaysUrgent) {
    const NoisyDraw cases[] = {{"VT 160, 283 uV, noise 1", VentricularTachycardiaAt(160), 283, 0.6, 1},
                               {"VT 160, 450 uV, noise 1", VentricularTachycardiaAt(160), 450, 0.6, 1},
                               {"VT 200, 283 uV, noise 2", VentricularTachycardiaAt(200), 283, 0.6, 2},
                               {"VT 200, 450 uV, noise 1", VentricularTachycardiaAt(200), 450, 0.6, 1}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        EXPECT_EQ(doc["decision"]["cito"], "true") << Joined(ConclusionLines(doc));
        EXPECT_EQ(WA().beatresults.FastWideRhythm, 1);
        EXPECT_GE(AveragedComplexSpan(1), 12);
    }
}

// A monomorphic ventricular tachycardia at 140 and 160 per minute, with and
// without dissociated P waves, under a light tremor of 0.1 to 0.2 mV per
// limb electrode (the chest electrodes at 0.6 of it), at 250, 500 and 1000
// samples per second, reads as the same draw without noise: the wide-QRS
// tachycardia, level 7, urgent.  The onset of a complex is fused from a
// leading lead's onset; at 0.16 s the complex's onset lies more than 30
// samples before its apex in most leads, and the one leading lead left to
// give the onset was a lead whose complex the noise had found late, past
// the apex of the others (its fall, or a noise wave on it).  The beat's
// points were then found again from there in every lead, its main peaks
// some 50 ms late alike, so that one interval lengthened and the next
// shortened: the beats, strictly regular, were read as a fibrillation
// (level 5, not urgent, or with an injury, a scar or the pathway phrase).
// Where that late lead was the only leading lead whose onset lay within 30
// samples of its apex, the others rising slowly from an onset 31 to 33
// samples before theirs, its onset gave the reference all the same: one
// beat in all leads came out at its onset, 5 to 48 samples off its time,
// and the beats no longer repeated one interval.
TEST_F(MuscleNoiseAnswer, VentricularTachycardiaUnderLightMuscleNoiseReadsAsWithout) {
    const auto plain = [](double bpm, int rate, uint32_t seed) {
        return VentricularTachycardiaWithoutPWaves(bpm, rate, seed);
    };
    const auto dissociated = [](double bpm, int rate) {
        SyntheticEcgOptions o = VentricularTachycardiaAt(bpm);
        o.sample_rate = rate;
        return o;
    };
    const NoisyDraw cases[] = {
        {"VT 160, 0.1 mV, 250/s, noise 1", plain(160, 250, 7), LeadIUv(0.1), 0.6, 1},
        {"VT 160, 0.1 mV, 500/s, noise 1", plain(160, 500, 44), LeadIUv(0.1), 0.6, 1},
        {"VT 160, 0.1 mV, 1000/s, noise 2", plain(160, 1000, 7), LeadIUv(0.1), 0.6, 2},
        {"VT 160, 0.1 mV, 1000/s, noise 1", plain(160, 1000, 7), LeadIUv(0.1), 0.6, 1},
        {"VT 160, 0.1 mV, 1000/s, noise 3", plain(160, 1000, 44), LeadIUv(0.1), 0.6, 3},
        {"VT 160, 0.15 mV, 250/s, noise 3", plain(160, 250, 44), LeadIUv(0.15), 0.6, 3},
        {"VT 140, 0.2 mV, 500/s, noise 1", plain(140, 500, 7), LeadIUv(0.2), 0.6, 1},
        {"VT 140, 0.15 mV, 250/s, noise 2", plain(140, 250, 44), LeadIUv(0.15), 0.6, 2},
        {"VT 160 with P waves, 0.05 mV, 250/s, noise 1", dissociated(160, 250), LeadIUv(0.05), 0.6, 1},
        {"VT 160 with P waves, 0.1 mV, 250/s, noise 3", dissociated(160, 250), LeadIUv(0.1), 0.6, 3},
        {"VT 140 with P waves, 0.1 mV, 250/s, noise 3", dissociated(140, 250), LeadIUv(0.1), 0.6, 3},
        {"VT 160 with P waves, 0.15 mV, 500/s, noise 1", dissociated(160, 500), LeadIUv(0.15), 0.6, 1},
        {"VT 140 with P waves, 0.2 mV, 500/s, noise 1", dissociated(140, 500), LeadIUv(0.2), 0.6, 1},
        {"VT 140 with P waves, 0.2 mV, 1000/s, noise 2", dissociated(140, 1000), LeadIUv(0.2), 0.6, 2}};
    const std::string wide = "-Тахикардический ритм с широкими комплексами QRS (желудочковая тахикардия не исключена) с ЧСС ";
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json clean = AnswerUnderNoise(NoisyDraw{c.name, c.options, 0, c.chest_share, c.muscle_seed});
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(lines.size(), 1u) << Joined(lines);
        EXPECT_TRUE(!lines.empty() && lines.front().rfind(wide, 0) == 0) << Joined(lines);
        EXPECT_EQ(ConclusionLines(clean).size(), 1u);
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "true");
    }
}

// A monomorphic ventricular tachycardia at 140 per minute, without and with
// dissociated P waves, under a tremor of 0.1 to 0.2 mV per limb electrode
// reads as the same draw without noise: the wide-QRS tachycardia, level 7,
// urgent.  Before each complex the stretch averaged over the cycles showed
// a hump of the noise's own on the T wave before, under the averaged noise
// at that instant, or a third of the T waves' slight end hump showed in two
// thirds of the cycles, no higher than the noise of the leads; taken for a
// sinus P wave at a PQ of 0.12 to 0.19 s, they read a sinus tachycardia
// (level 4, not urgent, with an intraventricular conduction disturbance).
TEST_F(MuscleNoiseAnswer, VentricularTachycardiaAt140ReadsNoSinusPWaveOffTheTremor) {
    const auto plain = [](int rate, uint32_t heart) { return VentricularTachycardiaWithoutPWaves(140, rate, heart); };
    SyntheticEcgOptions dissociated = VentricularTachycardiaAt(140);
    dissociated.seed = 7;
    dissociated.sample_rate = 250;
    const NoisyDraw cases[] = {
        {"VT 140, 250/s, heart 21, 0.1 mV, noise 8", plain(250, 21), LeadIUv(0.1), 0.6, 8},
        {"VT 140, 1000/s, heart 7, 0.15 mV, noise 2", plain(1000, 7), LeadIUv(0.15), 0.6, 2},
        {"VT 140, 250/s, heart 27, 0.2 mV, noise 3", plain(250, 27), LeadIUv(0.2), 0.6, 3},
        {"VT 140 with P waves, 250/s, heart 7, 0.2 mV, noise 2", dissociated, LeadIUv(0.2), 0.6, 2}};
    const std::string wide = "-Тахикардический ритм с широкими комплексами QRS (желудочковая тахикардия не исключена) с ЧСС ";
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json clean = AnswerUnderNoise(NoisyDraw{c.name, c.options, 0, c.chest_share, c.muscle_seed});
        const std::vector<std::string> clean_lines = ConclusionLines(clean);
        ASSERT_EQ(clean_lines.size(), 1u) << Joined(clean_lines);
        EXPECT_EQ(clean_lines.front().rfind(wide, 0), 0u) << Joined(clean_lines);
        EXPECT_EQ(clean["decision"]["cito"], "true");
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(lines, clean_lines) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]) << Joined(lines);
    }
}

// A monomorphic ventricular tachycardia of a left bundle-branch form at 200
// per minute (a deep S in V1-V4, a broad R in I, II, V5 and V6), its sinus
// P waves at 75 or 90 per minute conducting none of the complexes, reads
// under a tremor of 0.05 and 0.1 mV per limb electrode (the chest
// electrodes at 0.6 of it), at 250, 500 and 1000 samples per second, as
// the same draw without noise, line for line, level and "cito": the
// wide-QRS tachycardia, level 7, urgent, no refusal for too few normal
// complexes and no lead judged too hard to read.  Under 0.2 mV it keeps
// the urgent reading.
TEST_F(MuscleNoiseAnswer, LeftBundleFormVentricularTachycardiaUnderLightMuscleNoiseReadsAsWithout) {
    struct Case {
        int rate;
        double p_bpm;
        uint32_t heart;
        double mv;
        uint32_t muscle_seed;
    };
    const Case cases[] = {{250, 75, 44, 0.05, 1},  {250, 90, 5, 0.1, 3},   {500, 75, 5, 0.1, 2},
                          {500, 90, 44, 0.05, 4},  {1000, 75, 44, 0.1, 1}, {1000, 90, 5, 0.1, 7},
                          {250, 90, 44, 0.2, 2},   {500, 90, 5, 0.2, 2},   {1000, 75, 5, 0.2, 1}};
    const std::string wide = "-Тахикардический ритм с широкими комплексами QRS (желудочковая тахикардия не исключена) с ЧСС ";
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.rate) + "/s, P at " + std::to_string(c.p_bpm) + ", heart " +
                                 std::to_string(c.heart) + ", " + std::to_string(c.mv) + " mV, noise " +
                                 std::to_string(c.muscle_seed);
        SCOPED_TRACE(name);
        SyntheticEcgOptions o = LeftBundleFormVentricularTachycardia(200, c.p_bpm, c.rate);
        o.seed = c.heart;
        const ordered_json clean = AnswerUnderNoise(NoisyDraw{name.c_str(), o, 0, 0.6, c.muscle_seed});
        const std::vector<std::string> clean_lines = ConclusionLines(clean);
        ASSERT_EQ(clean_lines.size(), 1u) << Joined(clean_lines);
        EXPECT_EQ(clean_lines.front().rfind(wide, 0), 0u) << Joined(clean_lines);
        EXPECT_EQ(clean["commonRec"]["code"], "7");
        EXPECT_EQ(clean["decision"]["cito"], "true");
        const ordered_json doc = AnswerUnderNoise(NoisyDraw{name.c_str(), o, LeadIUv(c.mv), 0.6, c.muscle_seed});
        const std::vector<std::string> lines = ConclusionLines(doc);
        if (c.mv <= 0.1) {
            EXPECT_EQ(lines, clean_lines) << Joined(lines);
        }
        EXPECT_TRUE(!lines.empty() && lines.front().rfind(wide, 0) == 0) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], clean["decision"]["cito"]) << Joined(lines);
    }
}

// A monomorphic ventricular tachycardia at 160 and 200 per minute under a
// tremor of 0.2 mV per limb electrode keeps the mark of a fast rhythm of
// wide complexes and its urgent reading.  The onset or end walk of a few
// beats stopped at a noise excursion inside the complex: one to three
// beats in twenty-odd measured 0.06 to 0.12 s against a median of 0.22 to
// 0.27 s, short of the nine wide widths in ten, and the tachycardia was
// refused for too few normal complexes or read unmarked.  Widths below half
// the median on beats whose samples scatter as the noise does are the
// noise's cut and are left out, the complex averaged over the beats being
// wide.
TEST_F(MuscleNoiseAnswer, VentricularTachycardiaWhoseBeatsTheNoiseCutsKeepsItsMark) {
    const NoisyDraw cases[] = {
        {"VT 160, 0.2 mV, 500/s, noise 2", VentricularTachycardiaWithoutPWaves(160, 500, 7), LeadIUv(0.2), 0.6, 2},
        {"VT 200, 0.2 mV, 250/s, noise 31", VentricularTachycardiaWithoutPWaves(200, 250, 7), LeadIUv(0.2), 0.6, 31},
        {"VT 200, 0.2 mV, 250/s, noise 18", VentricularTachycardiaWithoutPWaves(200, 250, 7), LeadIUv(0.2), 0.6, 18}};
    const std::string wide = "-Тахикардический ритм с широкими комплексами QRS (желудочковая тахикардия не исключена) с ЧСС ";
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(WA().beatresults.FastWideRhythm, 1);
        EXPECT_TRUE(!lines.empty() && lines.front().rfind(wide, 0) == 0) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], "7") << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "true");
    }
}

// A sinus rhythm at 75 and 100 per minute and a left bundle-branch block at
// 75 per minute under muscle noise of 0.3 to 0.45 mV read no run of a
// ventricular rhythm.  The noise peaks between the beats are detected as
// early complexes and the beats beside them, measured wide under the
// noise, taken for ventricular ones: three such cycles in a row were read
// as a run of non-sustained ventricular tachycardia (its fastest rate near
// 280 per minute), or (the block's own complexes) as an episode of a
// ventricular rhythm at 75 per minute, level 6.  Their cycles either keep
// the dominant complex or are small noise peaks of any direction; none
// shows a ventricular complex of its own.
TEST_F(MuscleNoiseAnswer, RhythmUnderMuscleNoiseMakesNoVentricularRun) {
    const NoisyDraw cases[] = {{"sinus 75, 420 uV, noise 7", SinusAt(7, 75), 420, 0.5, 7},
                               {"sinus 75, 450 uV, chest as limbs, noise 20", SinusAt(7, 75), 450, 1.0, 20},
                               {"sinus 75, 420 uV, chest as limbs, noise 23", SinusAt(27, 75), 420, 1.0, 23},
                               {"sinus 100, 450 uV, chest as limbs, noise 16", SinusAt(7, 100), 450, 1.0, 16},
                               {"sinus 100, 450 uV, chest as limbs, noise 1", SinusAt(27, 100), 450, 1.0, 1},
                               {"LBBB 75, 380 uV, noise 5", Lbbb75(27), 380, 0.5, 5},
                               {"LBBB 75, 450 uV, noise 10", Lbbb75(27), 450, 0.5, 10},
                               {"LBBB 75, 450 uV, noise 20", Lbbb75(7), 450, 0.5, 20},
                               {"LBBB 75, 300 uV, chest as limbs, noise 28", Lbbb75(7), 300, 1.0, 28},
                               {"LBBB 75, 420 uV, chest as limbs, noise 3", Lbbb75(27), 420, 1.0, 3}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {},
                    {"Эпизод желудочкового", "желудочковой тахикардии", "Фибрилляция", kAccessoryPathway,
                     "Тахикардический ритм"});
        const std::string level = doc["commonRec"]["code"];
        EXPECT_TRUE(level != "6" && level != "7") << level << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}

// A run of three ventricular complexes among sinus beats and single
// ventricular extrasystoles keeps its reading under muscle noise of 0.3 to
// 0.45 mV: its cycles show one complex unlike the sinus one and larger.
TEST_F(MuscleNoiseAnswer, VentricularRunUnderMuscleNoiseIsRead) {
    struct Case {
        double uv;
        uint32_t seed;
    };
    const Case cases[] = {{300, 1}, {300, 7}, {380, 2}, {380, 4}, {450, 7}, {450, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.uv) + " uV, seed " + std::to_string(c.seed));
        ResetProcessState();
        SyntheticEcgOptions o = VentricularEctopyWithOneShortPair();
        o.muscle_uv = c.uv;
        o.muscle_seed = c.seed;
        const ordered_json doc = Answer(o, AllLeads());
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {"-Эпизод желудочкового ритма (пробежка неустойчивой желудочковой тахикардии)"}, {});
        EXPECT_EQ(doc["commonRec"]["code"], "6") << Joined(lines);
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}

// A sinus rhythm at 75 and 100 per minute and a left bundle-branch block at
// 75 per minute under muscle noise of 0.4 to 0.45 mV read the sinus rhythm,
// not a fibrillation (level 5).  One noise peak detected between two beats
// splits one interval; the onset of the beat after it moves by some tens of
// milliseconds under the noise, so that the group's intervals no longer
// show the beats keeping one step around the extra detection, and the
// P waves lost in the noise were scored as a fibrillation.  The beats' main
// peaks keep their step in most leads (the two parts of the split interval
// sum to it within a sample or two).
TEST_F(MuscleNoiseAnswer, RegularRhythmUnderMuscleNoiseIsNoFibrillation) {
    const NoisyDraw cases[] = {{"sinus 75, 450 uV, noise 26", SinusAt(27, 75), 450, 0.5, 26},
                               {"sinus 100, 400 uV, noise 16", SinusAt(7, 100), 400, 0.5, 16},
                               {"sinus 100, 450 uV, noise 3", SinusAt(7, 100), 450, 0.5, 3},
                               {"sinus 100, 400 uV, chest as limbs, noise 21", SinusAt(7, 100), 400, 1.0, 21},
                               {"sinus 100, 450 uV, noise 18", SinusAt(27, 100), 450, 0.5, 18},
                               {"LBBB 75, 450 uV, noise 22", Lbbb75(7), 450, 0.5, 22},
                               {"LBBB 75, 400 uV, chest as limbs, noise 1", Lbbb75(27), 400, 1.0, 1}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {"-Синусов"}, {"Фибрилляция", "Ритм не определён"});
        // No fibrillation's advice (5); a left bundle-branch block named
        // under the noise gives its own advice of the same grade.
        if (!Holds(lines, "-Полная блокада левой ножки пучка Гиса")) {
            EXPECT_NE(doc["commonRec"]["code"], "5") << Joined(lines);
        }
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Atrial fibrillation under muscle noise of 0.3 to 0.45 mV stays a
// fibrillation: its beats keep no step among the noise peaks detected
// between them, on the group's intervals or on any lead's main peaks.
TEST_F(MuscleNoiseAnswer, FibrillationUnderMuscleNoiseIsRead) {
    struct Case {
        double uv, chest_share;
        uint32_t rhythm_seed, muscle_seed;
    };
    const Case cases[] = {{300, 0.5, 7, 1}, {350, 1.0, 7, 9}, {400, 0.5, 27, 3}, {450, 0.5, 27, 2}, {450, 1.0, 7, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.uv) + " uV, chest " + std::to_string(c.chest_share) + ", seeds " +
                     std::to_string(c.rhythm_seed) + "/" + std::to_string(c.muscle_seed));
        ResetProcessState();
        SyntheticEcgOptions o = WithFibrillation(SinusAt(c.rhythm_seed, 90), 0.65, 0.25);
        o.muscle_uv = c.uv;
        o.muscle_chest_share = c.chest_share;
        o.muscle_seed = c.muscle_seed;
        const ordered_json doc = Answer(o, AllLeads());
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {"-Фибрилляция предсердий"}, {"Синусов"});
    }
}

// A sinus rhythm at 60 to 90 per minute under muscle noise of 0.4 and
// 0.45 mV per limb electrode (the chest electrodes at 0.6 of it), at 250
// samples per second, reads no fibrillation; fibrillations under 0.2 to
// 0.45 mV keep it.  The noise peaks detected between the beats were as
// many as the beats or nearly (detections at 100 to 150 per minute over a
// rhythm of 60 to 90), so that the interval at three quarters of the sorted
// series was a split part and no chain of the beats was found at it, and
// the peaks, taken for ventricular extrasystoles, were no noise peaks by
// their class: the lost P waves were scored as a fibrillation.  The beats
// step at one of the series' intervals or sums among peaks smaller than
// they are; the rhythm is named as far as the beats allow, or another
// recording is asked for.
TEST_F(MuscleNoiseAnswer, RegularBeatsAmongAsManyNoisePeaksAreNoFibrillation) {
    const auto sinus = [](uint32_t seed, double bpm) {
        SyntheticEcgOptions o = SinusAt(seed, bpm);
        o.sample_rate = 250;
        return o;
    };
    const auto fibrillation = [](uint32_t seed) {
        SyntheticEcgOptions o = WithFibrillation(SinusAt(seed, 90), 0.65, 0.25);
        o.sample_rate = 250;
        return o;
    };
    struct Case {
        NoisyDraw draw;
        bool fibrillation;
    };
    const Case cases[] = {
        {{"sinus 90, 0.4 mV, seed 61", sinus(61, 90), LeadIUv(0.4), 0.6, 161}, false},
        {{"sinus 60, 0.45 mV, seed 62", sinus(62, 60), LeadIUv(0.45), 0.6, 162}, false},
        {{"sinus 75, 0.45 mV, seed 79", sinus(79, 75), LeadIUv(0.45), 0.6, 179}, false},
        {{"sinus 75, 0.4 mV, seed 98", sinus(98, 75), LeadIUv(0.4), 0.6, 198}, false},
        {{"sinus 75, 0.4 mV, seed 104", sinus(104, 75), LeadIUv(0.4), 0.6, 204}, false},
        {{"AF, 0.2 mV, seed 62", fibrillation(62), LeadIUv(0.2), 0.6, 162}, true},
        {{"AF, 0.3 mV, seed 76", fibrillation(76), LeadIUv(0.3), 0.6, 176}, true},
        {{"AF, 0.45 mV, seed 72", fibrillation(72), LeadIUv(0.45), 0.6, 172}, true},
        {{"AF, 0.45 mV, seed 81", fibrillation(81), LeadIUv(0.45), 0.6, 181}, true},
        {{"AF, 0.45 mV, seed 90", fibrillation(90), LeadIUv(0.45), 0.6, 190}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json doc = AnswerUnderNoise(c.draw);
        const std::vector<std::string> lines = ConclusionLines(doc);
        if (c.fibrillation) {
            ExpectLines(lines, {"-Фибрилляция предсердий"}, {"Синусов"});
            continue;
        }
        ExpectLines(lines, {}, {"Фибрилляция", "Трепетание", kAccessoryPathway});
        const std::string advice = doc["decision"]["regRec"]["code"];
        EXPECT_TRUE(Holds(lines, "-Синусов") || advice.find("124") != std::string::npos) << advice << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}

// A sinus rhythm at 150 per minute under muscle noise of 0.38 and 0.45 mV
// per limb electrode (the chest electrodes at 0.6 of it), at 250 and 500
// samples per second, reads no fibrillation; fibrillations at about 140 per
// minute under the same noise keep it.  The noise peaks split a few
// intervals, and the beats' chain among them was not found: on the leads'
// main peaks a complex detected twice left the lead no series at all, and
// at the record's edges a beat went undetected beside a noise peak (0.6 s
// before the first beat detected, or 1.6 steps after the last), so that no
// chain started or ended within one step of the series' edges.  The lost
// P waves were scored as a fibrillation, "-Фибрилляция предсердий
// (тахисистолическая форма)", level 5.  The beats keep their step among
// the peaks: the rhythm is named as far as the beats allow, or another
// recording is asked for.
TEST_F(MuscleNoiseAnswer, SinusTachycardiaAmongNoisePeaksIsNoFibrillation) {
    const auto sinus = [](uint32_t seed, int sample_rate) {
        SyntheticEcgOptions o = SinusAt(seed, 150);
        o.sample_rate = sample_rate;
        return o;
    };
    const auto fibrillation = [](uint32_t seed) {
        SyntheticEcgOptions o = WithFibrillation(SinusAt(seed, 140), 0.43, 0.15);
        o.sample_rate = 250;
        return o;
    };
    struct Case {
        NoisyDraw draw;
        bool fibrillation;
    };
    const Case cases[] = {
        {{"250/s, 0.45 mV, seed 202, a complex detected twice", sinus(202, 250), LeadIUv(0.45), 0.6, 450}, false},
        {{"250/s, 0.45 mV, seed 202, noise 464", sinus(202, 250), LeadIUv(0.45), 0.6, 464}, false},
        {{"500/s, 0.38 mV, seed 201, a peak after the last beat", sinus(201, 500), LeadIUv(0.38), 0.6, 457}, false},
        {{"500/s, 0.45 mV, seed 201, a peak before the first beat", sinus(201, 500), LeadIUv(0.45), 0.6, 471},
         false},
        {{"500/s, 0.45 mV, seed 202, noise 457", sinus(202, 500), LeadIUv(0.45), 0.6, 457}, false},
        {{"AF, 0.38 mV, seed 63", fibrillation(63), LeadIUv(0.38), 0.6, 163}, true},
        {{"AF, 0.45 mV, seed 65", fibrillation(65), LeadIUv(0.45), 0.6, 165}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json doc = AnswerUnderNoise(c.draw);
        const std::vector<std::string> lines = ConclusionLines(doc);
        if (c.fibrillation) {
            ExpectLines(lines, {"-Фибрилляция предсердий"}, {"Синусов"});
            continue;
        }
        ExpectLines(lines, {}, {"Фибрилляция", "Трепетание", "Эпизод", kAccessoryPathway});
        EXPECT_NE(doc["commonRec"]["code"], "5") << Joined(lines);
        const std::string advice = doc["decision"]["regRec"]["code"];
        EXPECT_TRUE(Holds(lines, "-Синусов") || advice.find("124") != std::string::npos) << advice << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
        EXPECT_TRUE(MuscleNoiseOverComplexes());
        EXPECT_TRUE(RegularBeatsAmongExtraDetections());
    }
}

// A sinus rhythm at 120 to 150 per minute (a narrow QRS) under muscle noise
// of 0.3 to 0.45 mV per limb electrode (the chest electrodes at 0.6 of it),
// at 250, 500 and 1000 samples per second, reads no flutter.  The noise
// held the onset and end walks of single beats past the complexes (a fused
// width of 0.14 to 0.19 s), and the stretch between those spans, averaged
// over the beats, rose fast at the S wave's return and fell over the T
// wave in II, III and aVF: the sawtooth of a flutter conducted 2:1 through
// a bundle-branch block, "-Трепетание предсердий (правильная форма) с
// проведением 2:1", level 5.  The complex averaged over the recording is
// narrow (56 to 60 ms at a tenth of its peak energy), and the stretch
// before the QRS, averaged over the beats, repeats half an RR earlier in no
// lead (the P wave there, the ST segment and the T wave before it): no
// flutter wave stands evenly, and the rhythm is named as far as the beats
// allow, or another recording is asked for.
TEST_F(MuscleNoiseAnswer, SinusTachycardiaWidenedByMuscleNoiseIsNoFlutterThroughABlock) {
    const auto sinus = [](uint32_t seed, double bpm, int sample_rate) {
        return AtRate(SinusAt(seed, bpm), sample_rate);
    };
    const NoisyDraw cases[] = {
        {"120, 250/s, 0.45 mV, seed 201", sinus(201, 120, 250), LeadIUv(0.45), 0.6, 367},
        {"120, 1000/s, 0.45 mV, seed 203", sinus(203, 120, 1000), LeadIUv(0.45), 0.6, 367},
        {"135, 250/s, 0.45 mV, seed 203", sinus(203, 135, 250), LeadIUv(0.45), 0.6, 447},
        {"135, 500/s, 0.3 mV, seed 204", sinus(204, 135, 500), LeadIUv(0.3), 0.6, 454},
        {"135, 1000/s, 0.38 mV, seed 204", sinus(204, 135, 1000), LeadIUv(0.38), 0.6, 426},
        {"150, 1000/s, 0.45 mV, seed 201", sinus(201, 150, 1000), LeadIUv(0.45), 0.6, 499}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {}, {"Трепетание", "Фибрилляция", "Эпизод", kAccessoryPathway});
        EXPECT_NE(doc["commonRec"]["code"], "5") << Joined(lines);
        const std::string advice = doc["decision"]["regRec"]["code"];
        EXPECT_TRUE(Holds(lines, "-Синусов") || advice.find("124") != std::string::npos) << advice << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
        EXPECT_TRUE(MuscleNoiseOverComplexes() || TremorBetweenBeats());
        EXPECT_FALSE(AveragedComplexesWide());
        EXPECT_EQ(LeadsWhoseAveragedStretchRepeatsHalfAnRrEarlier(), 0);
    }
}

// A sinus rhythm at 75 and 100 per minute and a left bundle-branch block at
// 75 per minute under muscle noise of 0.35 to 0.45 mV read the sinus rhythm
// and no ventricular extrasystole.  The noise peaks detected between the
// beats were taken for ventricular extrasystoles (interpolated ones among
// beats that keep their step), and beats measured wide under the noise for
// ventricular ones; neither shows a ventricular complex of its own: the
// peaks are small beside the dominant complex, the beats keep it.
TEST_F(MuscleNoiseAnswer, RhythmUnderMuscleNoiseMakesNoVentricularExtrasystole) {
    const NoisyDraw cases[] = {{"sinus 75, 350 uV, noise 28", SinusAt(27, 75), 350, 0.5, 28},
                               {"sinus 75, 450 uV, noise 6", SinusAt(27, 75), 450, 0.5, 6},
                               {"sinus 75, 400 uV, chest as limbs, noise 25", SinusAt(27, 75), 400, 1.0, 25},
                               {"sinus 100, 350 uV, noise 13", SinusAt(27, 100), 350, 0.5, 13},
                               {"sinus 100, 400 uV, chest as limbs, noise 12", SinusAt(27, 100), 400, 1.0, 12},
                               {"sinus 100, 400 uV, noise 23", SinusAt(7, 100), 400, 0.5, 23},
                               {"LBBB 75, 350 uV, noise 23", Lbbb75(27), 350, 0.5, 23},
                               {"LBBB 75, 350 uV, chest as limbs, noise 13", Lbbb75(27), 350, 1.0, 13},
                               {"LBBB 75, 450 uV, chest as limbs, noise 16", Lbbb75(27), 450, 1.0, 16}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {"-Синусов"}, {"Желудочковая экстрасистолия", "Фибрилляция", "Ритм не определён"});
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}

// A sinus rhythm at 75 and 100 per minute and a left bundle-branch block at
// 75 per minute under muscle noise of 0.3 to 0.4 mV read the sinus rhythm,
// not "Ритм не определён".  The averaged cycle keeps the upright P wave and
// a PQ of 0.14 to 0.17 s; the P waves searched before single complexes are
// noise excursions in some cycles, up to 0.6 s before the QRS, and the
// spread of those cycles' PQ (0.06 to 0.48 s) was read as a PQ that varies,
// which no sinus rule allows.
TEST_F(MuscleNoiseAnswer, SinusPUnderMuscleNoiseKeepsItsPq) {
    const NoisyDraw cases[] = {{"sinus 75, 300 uV, noise 4", SinusAt(7, 75), 300, 0.5, 4},
                               {"sinus 75, 300 uV, noise 18", SinusAt(7, 75), 300, 0.5, 18},
                               {"sinus 75, 300 uV, noise 22", SinusAt(7, 75), 300, 0.5, 22},
                               {"sinus 75, 300 uV, noise 27", SinusAt(7, 75), 300, 0.5, 27},
                               {"sinus 100, 300 uV, noise 17", SinusAt(27, 100), 300, 0.5, 17},
                               {"sinus 100, 400 uV, noise 26", SinusAt(27, 100), 400, 0.5, 26},
                               {"sinus 100, 400 uV, chest as limbs, noise 8", SinusAt(27, 100), 400, 1.0, 8},
                               {"LBBB 75, 350 uV, noise 16", Lbbb75(27), 350, 0.5, 16}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        // The noise moves the QRS onsets a little: some draws read the rhythm
        // as a sinus arrhythmia.
        ExpectLines(lines, {"-Синусов"}, {"Ритм не определён", "Фибрилляция"});
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}

// Under 0.3 to 0.45 mV of noise the P waves of single cycles drown: the
// characteristic cycles agreed on no P, the weak evidence left the ECG
// without a PQ and these draws read "Ритм не определён".  The leads'
// representative values still hold the P wave at one PQ and II shows it
// upright: the sinus rhythm is read.  The left bundle-branch block stays
// wide in the averaged cycle under this noise and keeps its QRS duration:
// its answer may reach the level of the same block without noise (5).
TEST_F(MuscleNoiseAnswer, SinusUnderMuscleNoiseIsReadFromTheLeadsCommonPq) {
    const NoisyDraw cases[] = {{"sinus 75, 400 uV, chest as limbs, noise 9", SinusAt(7, 75), 400, 1.0, 9},
                               {"sinus 75, 350 uV, noise 3", SinusAt(27, 75), 350, 0.5, 3},
                               {"sinus 75, 450 uV, chest as limbs, noise 22", SinusAt(27, 75), 450, 1.0, 22},
                               {"sinus 75, 350 uV, noise 20", SinusAt(7, 75), 350, 0.5, 20},
                               {"sinus 100, 300 uV, chest as limbs, noise 24", SinusAt(7, 100), 300, 1.0, 24},
                               {"sinus 100, 350 uV, noise 15", SinusAt(27, 100), 350, 0.5, 15},
                               {"sinus 100, 400 uV, chest as limbs, noise 10", SinusAt(7, 100), 400, 1.0, 10},
                               {"LBBB 75, 450 uV, noise 5", Lbbb75(27), 450, 0.5, 5},
                               {"LBBB 75, 450 uV, chest as limbs, noise 1", Lbbb75(7), 450, 1.0, 1},
                               {"LBBB 75, 350 uV, chest as limbs, noise 12", Lbbb75(7), 350, 1.0, 12}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {"-Синусовый ритм"}, {"Ритм не определён", "Фибрилляция", "Трепетание", kAccessoryPathway});
        const bool block = std::string(c.name).starts_with("LBBB");
        const std::string level = doc["commonRec"]["code"];
        EXPECT_LT(std::stoi(level), block ? 6 : 5) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}

// A first-degree AV block (PQ 0.28 s) under the same noise: the leads'
// common PQ is the long one, so the block is read beside the sinus rhythm
// (these draws read "Ритм не определён" alone before).
TEST_F(MuscleNoiseAnswer, FirstDegreeBlockUnderMuscleNoiseIsReadFromTheLeadsCommonPq) {
    auto long_pq = [](uint32_t seed) {
        SyntheticEcgOptions o = SinusAt(seed, 75);
        o.pq_s = 0.28;
        return o;
    };
    const NoisyDraw cases[] = {{"PQ 0.28, 300 uV, noise 12", long_pq(7), 300, 0.5, 12},
                               {"PQ 0.28, 300 uV, noise 20", long_pq(7), 300, 0.5, 20},
                               {"PQ 0.28, 450 uV, noise 28", long_pq(27), 450, 0.5, 28},
                               {"PQ 0.28, 450 uV, noise 12", long_pq(7), 450, 0.5, 12}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {"-Синусовый ритм", "-АВ-блокада I степени"}, {"Ритм не определён", "Фибрилляция"});
        const std::string level = doc["commonRec"]["code"];
        EXPECT_LT(std::stoi(level), 5) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}

// A regular rhythm without P waves under the same noise: the leads'
// representative values place a "PQ" on the noise, alike across most
// leads, but II shows no upright P wave: no sinus rhythm is read.
TEST_F(MuscleNoiseAnswer, RhythmWithoutPWavesUnderMuscleNoiseIsNoSinusRhythm) {
    auto without_p = [](uint32_t seed) {
        SyntheticEcgOptions o = SinusAt(seed, 75);
        o.lead_i.p = 0;
        o.lead_ii.p = 0;
        for (WaveAmplitudes& chest : o.chest) chest.p = 0;
        return o;
    };
    const NoisyDraw cases[] = {{"no P, 400 uV, noise 8", without_p(27), 400, 0.5, 8},
                               {"no P, 450 uV, noise 27", without_p(27), 450, 0.5, 27},
                               {"no P, 350 uV, noise 3", without_p(7), 350, 0.5, 3},
                               {"no P, 400 uV, chest as limbs, noise 10", without_p(7), 400, 1.0, 10}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {}, {"Синусов", "Фибрилляция", kAccessoryPathway});
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

namespace {

// A sinus rhythm with frequent ventricular extrasystoles, a pair and a run.
SyntheticEcgOptions FrequentVentricularEctopy(uint32_t seed) {
    SyntheticEcgOptions o = VentricularEctopyWithOneShortPair();
    o.seed = seed;
    return o;
}

}  // namespace

// An irregular sinus rhythm under muscle noise of 0.3 to 0.45 mV: a sinus
// arrhythmia, atrial extrasystoles, frequent ventricular ectopy.  The P
// waves of single cycles drown and the P-wave scoring took them for missing
// or changed in most cycles: with the beats irregular, these draws read
// "-Фибрилляция предсердий".  The leads' representative values show the P
// wave upright in II at one PQ in three leads in four or more: no
// fibrillation is read.
TEST_F(MuscleNoiseAnswer, IrregularSinusRhythmUnderMuscleNoiseIsNoFibrillation) {
    const std::vector<double> breath = {0.72, 0.76, 0.80, 0.84, 0.88, 0.84, 0.80, 0.76};
    auto BreathingSinus = [&](uint32_t seed) { return WithRr(seed, breath); };
    const NoisyDraw cases[] = {
        {"breathing sinus, 300 uV, noise 14", BreathingSinus(7), 300, 0.5, 14},
        {"breathing sinus, 300 uV, chest as limbs, noise 1", BreathingSinus(7), 300, 1.0, 1},
        {"breathing sinus, 400 uV, chest as limbs, noise 10", BreathingSinus(7), 400, 1.0, 10},
        {"breathing sinus, 300 uV, noise 26", BreathingSinus(7), 300, 0.5, 26},
        {"atrial extrasystoles, 300 uV, noise 6", AtrialExtrasystoles(7, 0.5), 300, 0.5, 6},
        {"atrial extrasystoles, 450 uV, noise 15", AtrialExtrasystoles(7, 0.5), 450, 0.5, 15},
        {"atrial extrasystoles, 400 uV, chest as limbs, noise 7", AtrialExtrasystoles(7, 0.5), 400, 1.0, 7},
        {"atrial extrasystoles, 400 uV, noise 16", AtrialExtrasystoles(7, 0.5), 400, 0.5, 16},
        {"ventricular ectopy, 350 uV, noise 26", FrequentVentricularEctopy(27), 350, 0.5, 26},
        {"ventricular ectopy, 300 uV, chest as limbs, noise 8", FrequentVentricularEctopy(7), 300, 1.0, 8},
        {"ventricular ectopy, 450 uV, noise 16", FrequentVentricularEctopy(7), 450, 0.5, 16},
        {"ventricular ectopy, 400 uV, chest as limbs, noise 24", FrequentVentricularEctopy(27), 400, 1.0, 24}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {"-Синусов"}, {"Фибрилляция", "Трепетание", kAccessoryPathway});
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}

// Atrial fibrillation under the same noise whose leads' representative
// values place a "PQ" on the noise alike in more than half of the leads,
// II upright there: fewer than three leads in four agree, and the
// fibrillation is read (eight of these draws read no fibrillation where
// more than half of the leads were taken for P waves leading the beats).
TEST_F(MuscleNoiseAnswer, FibrillationWhoseLeadsHalfAgreeOnAPqIsRead) {
    auto fibrillation = [](uint32_t seed) { return WithFibrillation(SinusAt(seed, 90), 0.65, 0.25); };
    const NoisyDraw cases[] = {{"AF, 300 uV, noise 6", fibrillation(7), 300, 0.5, 6},
                               {"AF, 350 uV, noise 19", fibrillation(7), 350, 0.5, 19},
                               {"AF, 400 uV, noise 2", fibrillation(7), 400, 0.5, 2},
                               {"AF, 450 uV, noise 8", fibrillation(7), 450, 0.5, 8},
                               {"AF, 450 uV, noise 22", fibrillation(7), 450, 0.5, 22},
                               {"AF, 300 uV, chest as limbs, noise 10", fibrillation(7), 300, 1.0, 10},
                               {"AF, 300 uV, chest as limbs, noise 19", fibrillation(7), 300, 1.0, 19},
                               {"AF, 350 uV, chest as limbs, noise 1", fibrillation(7), 350, 1.0, 1},
                               {"AF, 400 uV, chest as limbs, noise 1", fibrillation(7), 400, 1.0, 1},
                               {"AF, 400 uV, chest as limbs, noise 29", fibrillation(7), 400, 1.0, 29}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        ExpectLines(ConclusionLines(doc), {"-Фибрилляция предсердий"}, {"Синусов"});
    }
}

// A noise peak between two beats unlike the dominant complex and half its
// size or more passed as a ventricular complex of its own: these draws read
// "-Желудочковая экстрасистолия (интерполированные)" (sinus 75, sinus 100,
// LBBB 75 under 0.35 to 0.45 mV).  A single extrasystole under the noise is
// as large as a beat's complex (0.9 of the dominant one's size or more; the
// noise peaks measure 0.5 to 0.9 of it): none is read.
TEST_F(MuscleNoiseAnswer, NoisePeakSmallerThanABeatIsNoVentricularExtrasystole) {
    const NoisyDraw cases[] = {{"sinus 75, 450 uV, chest as limbs, noise 20", SinusAt(27, 75), 450, 1.0, 20},
                               {"sinus 75, 400 uV, chest as limbs, noise 10", SinusAt(7, 75), 400, 1.0, 10},
                               {"sinus 75, 350 uV, noise 8", SinusAt(7, 75), 350, 0.5, 8},
                               {"sinus 75, 450 uV, noise 5", SinusAt(27, 75), 450, 0.5, 5},
                               {"sinus 100, 450 uV, noise 2", SinusAt(7, 100), 450, 0.5, 2},
                               {"sinus 100, 450 uV, chest as limbs, noise 7", SinusAt(27, 100), 450, 1.0, 7},
                               {"sinus 100, 350 uV, noise 22", SinusAt(7, 100), 350, 0.5, 22},
                               {"sinus 100, 350 uV, chest as limbs, noise 7", SinusAt(27, 100), 350, 1.0, 7},
                               {"LBBB 75, 450 uV, chest as limbs, noise 13", Lbbb75(27), 450, 1.0, 13}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {}, {"Желудочковая экстрасистолия", "Эпизод", "Фибрилляция", kAccessoryPathway});
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}

// A noise peak detected right beside a beat measured wide under muscle
// noise of 0.4 and 0.45 mV per limb electrode (250 samples per second, the
// chest electrodes at 0.6 of it): both cycles were taken for ventricular
// ones, and the peak, judged as one of a pair, passed at half the dominant
// complex's size (0.5 to 0.6 of it) where a single extrasystole needs
// nine tenths: these draws read "-Желудочковая экстрасистолия
// (интерполированные)".  The beat keeps the dominant complex and is told
// first; the peak beside it is single and small: no ventricular line.
TEST_F(MuscleNoiseAnswer, NoisePeakBesideAWideMeasuredBeatIsNoVentricularExtrasystole) {
    const auto sinus = [](uint32_t seed, double bpm) {
        SyntheticEcgOptions o = SinusAt(seed, bpm);
        o.sample_rate = 250;
        return o;
    };
    const NoisyDraw cases[] = {{"sinus 90, 0.45 mV, seed 72", sinus(72, 90), LeadIUv(0.45), 0.6, 172},
                               {"sinus 75, 0.4 mV, seed 98", sinus(98, 75), LeadIUv(0.4), 0.6, 198},
                               {"sinus 90, 0.45 mV, seed 102", sinus(102, 90), LeadIUv(0.45), 0.6, 202},
                               {"sinus 90, 0.45 mV, seed 105", sinus(105, 90), LeadIUv(0.45), 0.6, 205}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {}, {"Желудочковая экстрасистолия", "Эпизод", "Фибрилляция"});
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}

// Interpolated ventricular extrasystoles under the same noise, their
// complexes 1.0 to 1.5 of the dominant one's size, keep their line.
TEST_F(MuscleNoiseAnswer, InterpolatedVentricularExtrasystolesUnderMuscleNoiseAreRead) {
    const NoisyDraw cases[] = {
        {"interpolated, 400 uV, noise 17", InterpolatedVentricularExtrasystoles(27), 400, 0.5, 17},
        {"interpolated, 300 uV, chest as limbs, noise 16", InterpolatedVentricularExtrasystoles(27), 300, 1.0, 16},
        {"interpolated, 350 uV, noise 18", InterpolatedVentricularExtrasystoles(7), 350, 0.5, 18},
        {"interpolated, 300 uV, chest as limbs, noise 22", InterpolatedVentricularExtrasystoles(7), 300, 1.0, 22}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        ExpectLines(ConclusionLines(doc), {"-Желудочковая экстрасистолия"}, {"Фибрилляция"});
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}

// A sinus rhythm at 60 to 90 per minute under muscle noise of 0.4 and
// 0.45 mV per limb electrode (the chest electrodes at 0.6 of it) makes no
// urgent claim, no long QT, no ventricular run and no extrasystole.  The
// noise peaks detected between the beats split the heart's intervals (down
// to 0.2 s): with them the mean RR read the heart's QT of 0.41 s as a QTc
// of 0.50 s, so that the QT was kept under the noise and read as urgent;
// where the peaks took the normal status, the heart's own beats, measured
// wide, passed for ventricular ones against the peaks' median complex, and
// made a run at 208 per minute; single peaks, and beats the noise deformed,
// were read as extrasystoles, and a heart's interval no peak split as a
// pause with a blocked atrial extrasystole.  The beats repeat one complex
// (their lead vectors alike in half the beats and more), the peaks none.
TEST_F(MuscleNoiseAnswer, HeavyMuscleNoiseOverSinusMakesNoLongQtRunOrExtrasystole) {
    const auto sinus = [](uint32_t seed, double bpm, int sample_rate) {
        return AtRate(SinusAt(seed, bpm), sample_rate);
    };
    const NoisyDraw cases[] = {
        {"sinus 60, 1000/s, 0.4 mV, seed 201", sinus(201, 60, 1000), LeadIUv(0.40), 0.6, 261},
        {"sinus 60, 250/s, 0.4 mV, seed 202", sinus(202, 60, 250), LeadIUv(0.40), 0.6, 262},
        {"sinus 90, 250/s, 0.45 mV, seed 202", sinus(202, 90, 250), LeadIUv(0.45), 0.6, 292},
        {"sinus 60, 500/s, 0.45 mV, seed 201", sinus(201, 60, 500), LeadIUv(0.45), 0.6, 261},
        {"sinus 75, 500/s, 0.45 mV, seed 201", sinus(201, 75, 500), LeadIUv(0.45), 0.6, 276},
        {"sinus 90, 1000/s, 0.45 mV, seed 202", sinus(202, 90, 1000), LeadIUv(0.45), 0.6, 292}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {},
                    {"Удлинение интервала QT", "экстрасистол", "Эпизод", "желудочковой тахикардии", "Фибрилляция"});
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
        EXPECT_EQ(doc["decision"]["regRec"]["code"], "124");
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}

// A sinus rhythm at 120 per minute under muscle noise of 0.38 and 0.45 mV
// per limb electrode (the chest electrodes at 0.6 of it), stored in one
// group, in two groups of six leads or in three of four.  The complexes the
// noise widens leave the stretch between them shorter than the noise walk
// in most cycles; the level read over the few long ones took most leads for
// quiet, so that the beats were judged as under no noise: beats measured
// wide with the noise peaks beside them made a ventricular run at 185 to
// 250 per minute, and the P waves the noise hid read as a fibrillation.
// A lead that reads quiet so is read over the stretches nearer the QRS
// end, as at faster rates; a sinus rhythm at the same rate without noise
// keeps its quiet leads and its reading.
TEST_F(MuscleNoiseAnswer, HeavyMuscleNoiseOverSinusAt120MakesNoRunOrFibrillation) {
    const auto sinus = [](uint32_t seed) { return AtRate(SinusAt(seed, 120), 250); };
    struct Case {
        NoisyDraw draw;
        LeadGroups groups;
    };
    const Case cases[] = {
        {{"0.38 mV, seed 203, noise 388", sinus(203), LeadIUv(0.38), 0.6, 388}, LeadGroups::kOne},
        {{"0.38 mV, seed 204, noise 409", sinus(204), LeadIUv(0.38), 0.6, 409}, LeadGroups::kOne},
        {{"0.45 mV, seed 202, noise 374", sinus(202), LeadIUv(0.45), 0.6, 374}, LeadGroups::kOne},
        {{"0.45 mV, seed 202, noise 381", sinus(202), LeadIUv(0.45), 0.6, 381}, LeadGroups::kOne},
        {{"0.45 mV, seed 202, noise 395", sinus(202), LeadIUv(0.45), 0.6, 395}, LeadGroups::kOne},
        {{"0.45 mV, seed 203, noise 395", sinus(203), LeadIUv(0.45), 0.6, 395}, LeadGroups::kOne},
        {{"two groups of six, 0.38 mV, seed 203, noise 388", sinus(203), LeadIUv(0.38), 0.6, 388},
         LeadGroups::kTwoOfSix},
        {{"two groups of six, 0.45 mV, seed 203, noise 395", sinus(203), LeadIUv(0.45), 0.6, 395},
         LeadGroups::kTwoOfSix},
        {{"three groups of four, 0.45 mV, seed 202, noise 381", sinus(202), LeadIUv(0.45), 0.6, 381},
         LeadGroups::kThreeOfFour}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json doc = AnswerUnderNoiseStoredAs(c.draw, c.draw.uv, c.groups, {});
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {},
                    {"Эпизод", "желудочковой тахикардии", "Тахикардический ритм", "Фибрилляция", "Трепетание"});
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
        EXPECT_EQ(doc["decision"]["regRec"]["code"], "124");
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
    const int sample_rates[] = {250, 500, 1000};
    for (int rate : sample_rates) {
        SCOPED_TRACE(rate);
        SyntheticEcgOptions o = sinus(202);
        o.sample_rate = rate;
        const NoisyDraw clean{"clean", o, 0, 0.6, 1};
        const std::vector<std::string> lines = ConclusionLines(AnswerUnderNoise(clean));
        ExpectLines(lines, {"-Синусовый ритм с ЧСС 120 уд/мин.", "-Синусовая тахикардия"},
                    {"Эпизод", "Фибрилляция", "экстрасистол", "повторите регистрацию"});
        EXPECT_FALSE(MuscleNoiseOverComplexes());
    }
}

// A sinus rhythm at 90, 135 and 150 per minute under muscle noise of 0.4 to
// 0.5 mV per limb electrode (the chest electrodes at 0.6 of it).  Beats and
// noise peaks taken for ventricular cycles stood three and more in a row,
// and the cycles among them whose complex the noise left without a lead
// vector (no fused QRS onset, or no end after it) were counted as
// ventricular complexes of their own: with one or two such cycles the run
// passed as a ventricular episode, "-Эпизод желудочкового ритма" at 200 to
// 280 per minute, level 6.  A cycle without a lead vector shows no complex
// to tell and counts as none: no run is read.  The same draws stored in two
// groups of six or three of four, and the clean draw, read no run either.
TEST_F(MuscleNoiseAnswer, HeavyMuscleNoiseOverSinusAt135MakesNoVentricularRun) {
    const auto sinus = [](uint32_t seed, double bpm, int rate) { return AtRate(SinusAt(seed, bpm), rate); };
    struct Case {
        NoisyDraw draw;
        LeadGroups groups;
    };
    const Case cases[] = {
        {{"135, 500/s, 0.45 mV, seed 201, noise 450", sinus(201, 135, 500), LeadIUv(0.45), 0.6, 450},
         LeadGroups::kOne},
        {{"135, 500/s, 0.45 mV, seed 202, noise 360", sinus(202, 135, 500), LeadIUv(0.45), 0.6, 360},
         LeadGroups::kOne},
        {{"135, 250/s, 0.45 mV, seed 202, noise 305", sinus(202, 135, 250), LeadIUv(0.45), 0.6, 305},
         LeadGroups::kOne},
        {{"135, 500/s, 0.5 mV, seed 201, noise 385", sinus(201, 135, 500), LeadIUv(0.5), 0.6, 385},
         LeadGroups::kOne},
        {{"135, 500/s, 0.5 mV, seed 202, noise 465", sinus(202, 135, 500), LeadIUv(0.5), 0.6, 465},
         LeadGroups::kOne},
        {{"150, 500/s, 0.5 mV, seed 203, noise 465", sinus(203, 150, 500), LeadIUv(0.5), 0.6, 465},
         LeadGroups::kOne},
        {{"90, 250/s, 0.4 mV, seed 203, noise 345", sinus(203, 90, 250), LeadIUv(0.4), 0.6, 345}, LeadGroups::kOne},
        {{"two groups of six, 135, 500/s, 0.45 mV, seed 201, noise 450", sinus(201, 135, 500), LeadIUv(0.45), 0.6,
          450},
         LeadGroups::kTwoOfSix},
        {{"three groups of four, 135, 500/s, 0.45 mV, seed 202, noise 360", sinus(202, 135, 500), LeadIUv(0.45),
          0.6, 360},
         LeadGroups::kThreeOfFour}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json clean = AnswerUnderNoiseStoredAs(c.draw, 0, c.groups, {});
        ExpectLines(ConclusionLines(clean), {"-Синусовый ритм"}, {"Эпизод", "экстрасистол"});
        const ordered_json doc = AnswerUnderNoiseStoredAs(c.draw, c.draw.uv, c.groups, {});
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {}, {"Эпизод", "желудочковой тахикардии"});
        EXPECT_NE(doc["commonRec"]["code"], "6") << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}

namespace {

// A right bundle-branch block at 75 per minute.
SyntheticEcgOptions Rbbb75(uint32_t seed) {
    SyntheticEcgOptions o = RightBundleBranchBlock(seed);
    o.heart_rate_bpm = 75;
    return o;
}

// What a bundle-branch block's own QRS and T changes read as where its
// width is not measured.
std::vector<std::string> ReadingsOfAnUnnamedBlock() {
    return {"Рубцов", "Гипертрофия", "внутрижелудочковой проводимости"};
}

}  // namespace

// A complete left or right bundle-branch block at 75 per minute under
// muscle noise of 0.15 to 0.2 mV per limb electrode (283 to 212 uV in I and
// II, the chest electrodes at 0.6 of it).  Measured over single beats its
// QRS reads 0.16 to 0.19 s, a narrow one under the same noise 0.09 to
// 0.12 s; the measure was left unmeasured for both, the block went unnamed.
// Averaged over the recording the block's complex measures 0.10 to 0.13 s
// at a tenth of its peak energy, a narrow one 52 to 64 ms: the block keeps
// its width and is named as on the same draw without noise, and nothing
// its QRS and T changes would read as is read beside it.
TEST_F(MuscleNoiseAnswer, BundleBranchBlockUnderLightMuscleNoiseIsNamed) {
    const std::string left = "-Полная блокада левой ножки пучка Гиса";
    const std::string right = "-Полная блокада правой ножки пучка Гиса";
    struct Case {
        NoisyDraw draw;
        std::string block;
    };
    const Case cases[] = {{{"LBBB, 250/s, 212 uV, noise 10", AtRate(Lbbb75(7), 250), 212, 0.6, 10}, left},
                          {{"LBBB, 250/s, 283 uV, noise 13", AtRate(Lbbb75(27), 250), 283, 0.6, 13}, left},
                          {{"LBBB, 500/s, 212 uV, noise 10", AtRate(Lbbb75(7), 500), 212, 0.6, 10}, left},
                          {{"LBBB, 500/s, 283 uV, noise 30", AtRate(Lbbb75(27), 500), 283, 0.6, 30}, left},
                          {{"LBBB, 1000/s, 212 uV, noise 30", AtRate(Lbbb75(27), 1000), 212, 0.6, 30}, left},
                          {{"LBBB, 1000/s, 283 uV, noise 13", AtRate(Lbbb75(10), 1000), 283, 0.6, 13}, left},
                          {{"RBBB, 250/s, 212 uV, noise 10", AtRate(Rbbb75(7), 250), 212, 0.6, 10}, right},
                          {{"RBBB, 250/s, 283 uV, noise 30", AtRate(Rbbb75(27), 250), 283, 0.6, 30}, right},
                          {{"RBBB, 500/s, 212 uV, noise 30", AtRate(Rbbb75(27), 500), 212, 0.6, 30}, right},
                          {{"RBBB, 500/s, 283 uV, noise 13", AtRate(Rbbb75(10), 500), 283, 0.6, 13}, right},
                          {{"RBBB, 1000/s, 212 uV, noise 10", AtRate(Rbbb75(7), 1000), 212, 0.6, 10}, right},
                          {{"RBBB, 1000/s, 283 uV, noise 13", AtRate(Rbbb75(10), 1000), 283, 0.6, 13}, right}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        NoisyDraw clean = c.draw;
        clean.uv = 0;
        const ordered_json reference = AnswerUnderNoise(clean);
        ExpectLines(ConclusionLines(reference), {c.block}, ReadingsOfAnUnnamedBlock());
        const ordered_json doc = AnswerUnderNoise(c.draw);
        EXPECT_TRUE(MuscleNoiseOverComplexes());
        ExpectLines(ConclusionLines(doc), {"-Синусовый ритм", c.block}, ReadingsOfAnUnnamedBlock());
        EXPECT_EQ(doc["decision"]["cito"], reference["decision"]["cito"]);
    }
}

namespace {

// A left bundle-branch block at `bpm` per minute with a PQ of `pq_s`, at
// `rate` samples per second.
SyntheticEcgOptions LbbbAt(uint32_t seed, double bpm, double pq_s, int rate) {
    SyntheticEcgOptions o = LeftBundleBranchBlock(seed);
    o.heart_rate_bpm = bpm;
    o.pq_s = pq_s;
    o.sample_rate = rate;
    return o;
}

// The lines, level and "cito" of `doc` are those of `reference`.
void ExpectSameAnswer(const ordered_json& doc, const ordered_json& reference) {
    EXPECT_EQ(ConclusionLines(doc), ConclusionLines(reference)) << Joined(ConclusionLines(doc));
    EXPECT_EQ(doc["commonRec"]["code"], reference["commonRec"]["code"]);
    EXPECT_EQ(doc["decision"]["cito"], reference["decision"]["cito"]);
}

}  // namespace

// A sinus rhythm with a narrow QRS or a right bundle-branch block at 60 to
// 80 per minute under muscle noise of 0.05 and 0.1 mV per limb electrode
// (the chest electrodes at 0.6 of it), stored in three lead groups of four.
// Each group reads the PQ of every beat from its own leads: a P wave the
// noise raised out of line in one beat (0.46 s before a QRS whose PQ is
// 0.24 s) stood in the readings of two or three groups, so that the second
// extremes of the cycles' PQ, which leave one outlying cycle out, spread by
// more than 0.04 s and were recorded as a varying PQ.  No sinus rhythm was
// named at a varying PQ, and under the noise over the P waves the answer
// read "rhythm not determined" and asked for the recording again.  One
// reading per group is left out at each end of the range: the answer is
// that of the same draw without noise, as the noisy draw in one group and
// the clean draw in three groups read it.
TEST_F(MuscleNoiseAnswer, SinusInThreeGroupsOfFourUnderLightNoiseKeepsItsSteadyPq) {
    const auto at = [](SyntheticEcgOptions o, double bpm, double pq_s, int rate) {
        o.heart_rate_bpm = bpm;
        o.pq_s = pq_s;
        o.sample_rate = rate;
        return o;
    };
    const NoisyDraw cases[] = {
        {"narrow, 70/min, PQ 0.16, 250/s, 0.05 mV, seed 27, noise 440", at(PlainRecording(27), 70, 0.16, 250),
         LeadIUv(0.05), 0.6, 440},
        {"narrow, 60/min, PQ 0.24, 250/s, 0.1 mV, seed 7, noise 230", at(PlainRecording(7), 60, 0.24, 250),
         LeadIUv(0.1), 0.6, 230},
        {"narrow, 70/min, PQ 0.16, 1000/s, 0.1 mV, seed 3, noise 200", at(PlainRecording(3), 70, 0.16, 1000),
         LeadIUv(0.1), 0.6, 200},
        {"RBBB, 70/min, PQ 0.24, 500/s, 0.1 mV, seed 7, noise 240", at(RightBundleBranchBlock(7), 70, 0.24, 500),
         LeadIUv(0.1), 0.6, 240},
        {"RBBB, 80/min, PQ 0.24, 500/s, 0.1 mV, seed 3, noise 210", at(RightBundleBranchBlock(3), 80, 0.24, 500),
         LeadIUv(0.1), 0.6, 210}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json clean = AnswerUnderNoiseStoredAs(c, 0, LeadGroups::kOne, {});
        ExpectLines(ConclusionLines(clean), {"-Синусовый ритм"}, {"Ритм не определён", "повторите регистрацию"});
        ExpectSameAnswer(AnswerUnderNoiseStoredAs(c, c.uv, LeadGroups::kThreeOfFour, {}), clean);
        ExpectSameAnswer(AnswerUnderNoiseStoredAs(c, c.uv, LeadGroups::kOne, {}), clean);
        ExpectSameAnswer(AnswerUnderNoiseStoredAs(c, 0, LeadGroups::kThreeOfFour, {}), clean);
    }
}

// A left bundle-branch block at 60 to 100 per minute under muscle noise of
// 0.05 and 0.1 mV per limb electrode (the chest electrodes at 0.6 of it),
// stored in three lead groups of four.  In the group of aVL, aVF, V5 and V6
// the detection read the broad notched R of V5 or V6 beat by beat either as
// a narrow r with a deep S or as the whole R, the same size: against a
// reference of the first reading every beat of the second changed in that
// one lead by a grade 3 in both heights and a widening, and was taken for a
// ventricular complex although it came on time and the other three leads
// read it unchanged.  With half the group's beats so set apart the ECG was
// refused (too few normal complexes, or V6 unclear), read as a rhythm not
// determined, as a wide-complex tachycardia with its urgent mark, as an
// unnamed conduction disturbance or with a supraventricular extrasystole,
// and a first-degree block was lost.  A change in one lead alone of a
// regularly timed complex of a group of four makes it no ventricular
// complex: the answer is that of the same draw without noise, as the noisy
// draw stored in one group reads it.  Controls: the clean draws in
// three groups of four, and ventricular extrasystoles in three groups of
// four, premature (interpolated) or in a run, keep their readings.
TEST_F(MuscleNoiseAnswer, LeftBundleBranchBlockInThreeGroupsOfFourUnderLightNoiseReadsAsInOne) {
    const NoisyDraw cases[] = {
        {"60/min, PQ 0.16, 500/s, 0.05 mV, seed 7, noise 230", LbbbAt(7, 60, 0.16, 500), LeadIUv(0.05), 0.6, 230},
        {"60/min, PQ 0.24, 500/s, 0.1 mV, seed 27, noise 430", LbbbAt(27, 60, 0.24, 500), LeadIUv(0.1), 0.6, 430},
        {"60/min, PQ 0.24, 1000/s, 0.1 mV, seed 3, noise 190", LbbbAt(3, 60, 0.24, 1000), LeadIUv(0.1), 0.6, 190},
        {"70/min, PQ 0.24, 250/s, 0.1 mV, seed 3, noise 200", LbbbAt(3, 70, 0.24, 250), LeadIUv(0.1), 0.6, 200},
        {"100/min, PQ 0.24, 250/s, 0.1 mV, seed 3, noise 230", LbbbAt(3, 100, 0.24, 250), LeadIUv(0.1), 0.6, 230},
        {"100/min, PQ 0.16, 1000/s, 0.1 mV, seed 27, noise 470", LbbbAt(27, 100, 0.16, 1000), LeadIUv(0.1), 0.6,
         470}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json clean = AnswerUnderNoiseStoredAs(c, 0, LeadGroups::kOne, {});
        ExpectLines(ConclusionLines(clean), {"-Синусовый ритм", "-Полная блокада левой ножки пучка Гиса"}, {});
        ExpectSameAnswer(AnswerUnderNoiseStoredAs(c, c.uv, LeadGroups::kThreeOfFour, {}), clean);
        ExpectSameAnswer(AnswerUnderNoiseStoredAs(c, c.uv, LeadGroups::kOne, {}), clean);
        ExpectSameAnswer(AnswerUnderNoiseStoredAs(c, 0, LeadGroups::kThreeOfFour, {}), clean);
    }
    const NoisyDraw pvc[] = {
        {"interpolated ventricular extrasystoles, seed 27", InterpolatedVentricularExtrasystoles(27), 0, 0.6, 1},
        {"interpolated ventricular extrasystoles, seed 7", InterpolatedVentricularExtrasystoles(7), 0, 0.6, 1},
        {"ventricular ectopy with a run", VentricularEctopyWithOneShortPair(), 0, 0.6, 1}};
    for (const NoisyDraw& c : pvc) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoiseStoredAs(c, 0, LeadGroups::kThreeOfFour, {});
        ExpectLines(ConclusionLines(doc), {"Желудочковая экстрасистолия"}, {});
    }
}

// A bundle-branch block at 100 per minute, PQ 0.20 and 0.24 s, under muscle
// noise of 0.1 mV per limb electrode (the chest electrodes at 0.6 of it),
// stored in three lead groups of four or two of six.  Each group seeks the
// P waves before its cycles in its own leads: the group of I, II, V1 and
// V2 finds them before 13 of 16 cycles, while the group of III, aVR, V3
// and V4, whose P waves the tremor drowns, finds them before 4 or 5.
// Counted over all the groups' cycles fewer than two in three had a P
// wave, as where the P waves of an independent atrial rhythm stand clear
// before a complex only now and then: the PQ was cleared and the rhythm
// read as the wide-QRS tachycardia, urgent, the first-degree block lost.
// One group that finds the P waves before two in three of its cycles shows
// them leading the complexes: the answer is that of the same draw without
// noise.  Controls: the clean draws stored in the same groups, the noisy
// draws stored in one group (a sinus rhythm, the block at PQ 0.24 s alone),
// and a clean draw at PQ 0.16 s, which gains no block.
TEST_F(MuscleNoiseAnswer, BundleBranchBlockAt100InLeadGroupsUnderLightNoiseKeepsItsPWaves) {
    struct Case {
        NoisyDraw draw;
        LeadGroups groups;
        bool block;
    };
    const auto rbbb = [](uint32_t seed, int rate) {
        SyntheticEcgOptions o = RightBundleBranchBlock(seed);
        o.heart_rate_bpm = 100;
        o.pq_s = 0.24;
        o.sample_rate = rate;
        return o;
    };
    const Case cases[] = {
        {{"LBBB, PQ 0.24, 250/s, seed 7, noise 270", LbbbAt(7, 100, 0.24, 250), LeadIUv(0.1), 0.6, 270},
         LeadGroups::kThreeOfFour, true},
        {{"LBBB, PQ 0.24, 500/s, seed 27, noise 470", LbbbAt(27, 100, 0.24, 500), LeadIUv(0.1), 0.6, 470},
         LeadGroups::kThreeOfFour, true},
        {{"LBBB, PQ 0.24, 1000/s, seed 3, noise 230", LbbbAt(3, 100, 0.24, 1000), LeadIUv(0.1), 0.6, 230},
         LeadGroups::kThreeOfFour, true},
        {{"LBBB, PQ 0.20, 500/s, seed 7, noise 270", LbbbAt(7, 100, 0.20, 500), LeadIUv(0.1), 0.6, 270},
         LeadGroups::kThreeOfFour, false},
        {{"RBBB, PQ 0.24, 500/s, seed 3, noise 230", rbbb(3, 500), LeadIUv(0.1), 0.6, 230}, LeadGroups::kTwoOfSix,
         true},
        {{"LBBB, PQ 0.16, 500/s, seed 3, no noise", LbbbAt(3, 100, 0.16, 500), 0, 0.6, 230},
         LeadGroups::kThreeOfFour, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json clean = AnswerUnderNoiseStoredAs(c.draw, 0, LeadGroups::kOne, {});
        const std::vector<std::string> block = {"-АВ-блокада I степени"};
        ExpectLines(ConclusionLines(clean), {"-Синусовый ритм"}, {"Тахикардический ритм с широкими комплексами"});
        ExpectLines(ConclusionLines(clean), c.block ? block : std::vector<std::string>{},
                    c.block ? std::vector<std::string>{} : block);
        ExpectSameAnswer(AnswerUnderNoiseStoredAs(c.draw, c.draw.uv, c.groups, {}), clean);
        ExpectSameAnswer(AnswerUnderNoiseStoredAs(c.draw, 0, c.groups, {}), clean);
        const ordered_json one = AnswerUnderNoiseStoredAs(c.draw, c.draw.uv, LeadGroups::kOne, {});
        ExpectLines(ConclusionLines(one), {"-Синусовый ритм"}, {"Тахикардический ритм с широкими комплексами"});
        ExpectLines(ConclusionLines(one), c.block ? block : std::vector<std::string>{},
                    c.block ? std::vector<std::string>{} : block);
    }
}

// A bundle-branch block under muscle noise of 0.05 and 0.1 mV per limb
// electrode (the chest electrodes at 0.6 of it), stored in three lead
// groups of four.  Only three leads carry a characteristic P, fewer than
// the six wanted, so that the halving of the chosen leads drops none, and
// each reads its PQ against the onsets of its own group: at PQ 0.24 s and
// 100 per minute 0.202 s in I and 0.217 s in II beside 0.188 s in V5, or
// 0.196 s in II beside 0.210 and 0.214 s in aVF and V6 of another group.
// Their weighted means, 0.204 and 0.205 s, lost the first-degree block
// that the draw stored in one group reads (at 0.21-0.22 s), and so did a
// right bundle-branch block at PQ 0.18 s that one group reads at 0.21 s.
// The lone short PQ, more than 0.01 s below the next, is left out: the
// answer is that of the noisy draw stored in one group.  Control: a left
// bundle-branch block at PQ 0.20 s, read 0.18 s in one group and 0.20 s in
// two groups of six, where all six wanted leads carry a P, gains no block.
TEST_F(MuscleNoiseAnswer, BundleBranchBlockInThreeGroupsOfFourUnderLightNoiseLeavesOutALoneShortPq) {
    struct Case {
        NoisyDraw draw;
        LeadGroups groups;
        bool block;
    };
    SyntheticEcgOptions rbbb = RightBundleBranchBlock(27);
    rbbb.heart_rate_bpm = 60;
    rbbb.pq_s = 0.18;
    rbbb.sample_rate = 1000;
    const Case cases[] = {
        {{"LBBB, 100/min, PQ 0.24, 500/s, 0.1 mV, seed 3, noise 230", LbbbAt(3, 100, 0.24, 500), LeadIUv(0.1), 0.6,
          230},
         LeadGroups::kThreeOfFour, true},
        {{"LBBB, 100/min, PQ 0.24, 500/s, 0.1 mV, seed 7, noise 270", LbbbAt(7, 100, 0.24, 500), LeadIUv(0.1), 0.6,
          270},
         LeadGroups::kThreeOfFour, true},
        {{"RBBB, 60/min, PQ 0.18, 1000/s, 0.1 mV, seed 27, noise 430", rbbb, LeadIUv(0.1), 0.6, 430},
         LeadGroups::kThreeOfFour, true},
        {{"LBBB, 60/min, PQ 0.20, 1000/s, 0.05 mV, seed 27, noise 430", LbbbAt(27, 60, 0.20, 1000), LeadIUv(0.05),
          0.6, 430},
         LeadGroups::kTwoOfSix, false}};
    const std::vector<std::string> block = {"-АВ-блокада I степени"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json one = AnswerUnderNoiseStoredAs(c.draw, c.draw.uv, LeadGroups::kOne, {});
        ExpectLines(ConclusionLines(one), c.block ? block : std::vector<std::string>{},
                    c.block ? std::vector<std::string>{} : block);
        ExpectSameAnswer(AnswerUnderNoiseStoredAs(c.draw, c.draw.uv, c.groups, {}), one);
    }
}

// A left bundle-branch block at 100 per minute with a long PQ (0.30 s, one
// draw 0.24 s) under muscle noise of 0.05 and 0.1 mV per limb electrode (the
// chest electrodes at 0.6 of it), stored in three lead groups of four.  No
// single cycle shows the P wave, which stands on the T wave before: it is
// found in the stretch before the QRS averaged over each group's regular
// cycles.  In V5 and V6 the noise moves the end of the detection's window
// on the broad R, so that its step mark is read at two in three of the
// beats instead of every one; the beats both leads mark were set apart, and
// the group of V3 to V6 kept 2 or 3 regular cycles of 16, too few to
// average: with no P wave and no PQ the rhythm read as the wide-QRS
// tachycardia, urgent, the first-degree block lost.  On time, such beats
// join the regular ones under the tremor: the answer is that of the same
// draw without noise stored in one group, the noisy draw stored in one
// group reading it too.
TEST_F(MuscleNoiseAnswer, LeftBundleBranchBlockWithLongPqInThreeGroupsOfFourUnderLightNoiseKeepsItsPWave) {
    const NoisyDraw cases[] = {
        {"PQ 0.30, 250/s, 0.1 mV, seed 7, noise 270", LbbbAt(7, 100, 0.30, 250), LeadIUv(0.1), 0.6, 270},
        {"PQ 0.30, 500/s, 0.1 mV, seed 3, noise 230", LbbbAt(3, 100, 0.30, 500), LeadIUv(0.1), 0.6, 230},
        {"PQ 0.30, 500/s, 0.1 mV, seed 7, noise 270", LbbbAt(7, 100, 0.30, 500), LeadIUv(0.1), 0.6, 270},
        {"PQ 0.30, 500/s, 0.1 mV, seed 27, noise 470", LbbbAt(27, 100, 0.30, 500), LeadIUv(0.1), 0.6, 470},
        {"PQ 0.30, 1000/s, 0.1 mV, seed 3, noise 230", LbbbAt(3, 100, 0.30, 1000), LeadIUv(0.1), 0.6, 230},
        {"PQ 0.30, 1000/s, 0.1 mV, seed 27, noise 470", LbbbAt(27, 100, 0.30, 1000), LeadIUv(0.1), 0.6, 470},
        {"PQ 0.24, 250/s, 0.1 mV, seed 27, noise 470", LbbbAt(27, 100, 0.24, 250), LeadIUv(0.1), 0.6, 470}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json clean = AnswerUnderNoiseStoredAs(c, 0, LeadGroups::kOne, {});
        ExpectLines(ConclusionLines(clean), {"-Синусовый ритм", "-АВ-блокада I степени", "-Полная блокада левой ножки"},
                    {"Тахикардический ритм с широкими комплексами"});
        EXPECT_EQ(clean["decision"]["cito"], "false");
        const ordered_json three = AnswerUnderNoiseStoredAs(c, c.uv, LeadGroups::kThreeOfFour, {});
        ExpectSameAnswer(three, clean);
        EXPECT_NE(three["mainParameters"]["pq"]["value"], "");
        ExpectSameAnswer(AnswerUnderNoiseStoredAs(c, c.uv, LeadGroups::kOne, {}), clean);
    }
}

// A right bundle-branch block at 75 per minute under muscle noise of 0.1 mV
// per limb electrode (LeadIUv: 141 uV in I and II, the chest electrodes
// at 0.6 of it).  Its P waves are low throughout (0.1 to 1 mm, summed over the twelve
// leads below 5 mm), and the tremor raised atrial waves of 0.05 to 0.12 mV
// at 250 to 310 per minute in III, the lead of the smallest P wave, or in
// III and V2: read as a possible flutter beside the sinus rhythm, level 5.
// The averaged P wave stands upright in I, II and aVF, which carry none of
// those waves: the answer is that of the same draw without noise.
TEST_F(MuscleNoiseAnswer, RightBundleBranchBlockUnderLightMuscleNoiseGainsNoFlutter) {
    const NoisyDraw cases[] = {{"RBBB, 250/s, 141 uV, noise 5", AtRate(Rbbb75(11), 250), LeadIUv(0.1), 0.6, 5},
                               {"RBBB, 500/s, 141 uV, noise 6", AtRate(Rbbb75(11), 500), LeadIUv(0.1), 0.6, 6},
                               {"RBBB, 1000/s, 141 uV, noise 1", AtRate(Rbbb75(11), 1000), LeadIUv(0.1), 0.6, 1}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectAnswerOfTheCleanDraw(c);
    }
}

// A sinus rhythm with a narrow QRS or a right bundle-branch block at 80 and
// 100 per minute under muscle noise of 0.1 mV per limb electrode (the chest
// electrodes at 0.6 of it), stored in three lead groups of four.  The limb
// group's leads cover a third of the record, and its atrial-wave search
// measured the tremor's waves (0.05 to 0.16 mV, at 263 to 441 per minute)
// in one or two of II, III and aVF, none in the chest leads: read as a
// regular flutter, level 5, the PQ and a first-degree block lost, or as a
// possible flutter beside the sinus rhythm.  The averaged P wave stands
// upright in II and aVF at the PQ, with no negative part in I: the rhythm
// is the P wave's, as in the same draw without noise, with its first-degree
// block where that reads one.  Controls: a flutter conducted 2:1, 3:1 or
// 4:1, stored in the same groups under the same noise, reads the flutter.
TEST_F(MuscleNoiseAnswer, SinusInThreeGroupsOfFourUnderLightNoiseGainsNoFlutter) {
    const auto at = [](SyntheticEcgOptions o, double bpm, double pq_s, int rate) {
        o.heart_rate_bpm = bpm;
        o.pq_s = pq_s;
        o.sample_rate = rate;
        return o;
    };
    const NoisyDraw cases[] = {
        {"narrow, 100/min, PQ 0.16, 250/s, seed 7, noise 270", at(PlainRecording(7), 100, 0.16, 250), LeadIUv(0.1),
         0.6, 270},
        {"RBBB, 80/min, PQ 0.24, 1000/s, seed 27, noise 450", at(RightBundleBranchBlock(27), 80, 0.24, 1000),
         LeadIUv(0.1), 0.6, 450},
        {"narrow, 80/min, PQ 0.30, 1000/s, seed 3, noise 210", at(PlainRecording(3), 80, 0.30, 1000), LeadIUv(0.1),
         0.6, 210},
        {"narrow, 100/min, PQ 0.24, 1000/s, seed 27, noise 470", at(PlainRecording(27), 100, 0.24, 1000),
         LeadIUv(0.1), 0.6, 470}};
    const std::string block = "-АВ-блокада I степени";
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> clean = ConclusionLines(AnswerUnderNoiseStoredAs(c, 0, LeadGroups::kOne, {}));
        ASSERT_FALSE(clean.empty());
        ExpectLines(clean, {"-Синусовый ритм"}, {"Трепетание"});
        const ordered_json three = AnswerUnderNoiseStoredAs(c, c.uv, LeadGroups::kThreeOfFour, {});
        const std::vector<std::string> lines = ConclusionLines(three);
        ASSERT_FALSE(lines.empty()) << Joined(lines);
        EXPECT_EQ(lines.front(), clean.front()) << Joined(lines);
        ExpectLines(lines, {}, {"Трепетание"});
        ExpectLines(lines, Holds(clean, block) ? std::vector<std::string>{block} : std::vector<std::string>{},
                    Holds(clean, block) ? std::vector<std::string>{} : std::vector<std::string>{block});
        EXPECT_NE(three["mainParameters"]["pq"]["value"], "");
        EXPECT_EQ(three["decision"]["cito"], "false");
    }
    const NoisyDraw flutter[] = {
        {"flutter 2:1, 250/s, seed 7, noise 172", AtRate(WithFlutter(PlainRecording(7), 2), 250), LeadIUv(0.1), 0.6,
         172},
        {"flutter 3:1, 1000/s, seed 27, noise 373", AtRate(WithFlutter(PlainRecording(27), 3), 1000), LeadIUv(0.1),
         0.6, 373},
        {"flutter 4:1, 500/s, seed 3, noise 134", AtRate(WithFlutter(PlainRecording(3), 4), 500), LeadIUv(0.1), 0.6,
         134}};
    for (const NoisyDraw& c : flutter) {
        SCOPED_TRACE(c.name);
        const ordered_json three = AnswerUnderNoiseStoredAs(c, c.uv, LeadGroups::kThreeOfFour, {});
        ExpectLines(ConclusionLines(three), {"Трепетание предсердий"}, {"-Синусовый ритм"});
    }
}

// A left bundle-branch block under 0.2 mV of muscle noise: the tremor of
// single beats dips before the R onset of lead I and reads as a Q of 0.4 to
// 2 mm where the averaged cycle has none; their medoid or mean (0.6 to
// 0.8 mm) kept the wide QRS from naming the block, and it read as a
// nonspecific intraventricular conduction delay.
TEST_F(MuscleNoiseAnswer, LeftBundleBranchBlockUnderMuscleNoiseGainsNoQWave) {
    const std::string left = "-Полная блокада левой ножки пучка Гиса";
    const NoisyDraw cases[] = {{"LBBB, 250/s, 283 uV, noise 10, seed 7", AtRate(Lbbb75(7), 250), 283, 0.6, 10},
                               {"LBBB, 250/s, 283 uV, noise 10, seed 27", AtRate(Lbbb75(27), 250), 283, 0.6, 10}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        NoisyDraw clean = c;
        clean.uv = 0;
        const ordered_json reference = AnswerUnderNoise(clean);
        ExpectLines(ConclusionLines(reference), {left}, ReadingsOfAnUnnamedBlock());
        const ordered_json doc = AnswerUnderNoise(c);
        EXPECT_TRUE(MuscleNoiseOverComplexes());
        ExpectLines(ConclusionLines(doc), {"-Синусовый ритм", left}, ReadingsOfAnUnnamedBlock());
        EXPECT_EQ(doc["decision"]["cito"], reference["decision"]["cito"]);
    }
}

// A narrow sinus rhythm at 75 per minute under the same noise: its complex
// averaged over the recording is narrow, its QRS stays unmeasured (another
// recording is asked for) and no wide complex or block is read.
TEST_F(MuscleNoiseAnswer, NarrowRhythmUnderLightMuscleNoiseGainsNoBlock) {
    const NoisyDraw cases[] = {{"sinus, 250/s, 212 uV, noise 10", AtRate(SinusAt(7, 75), 250), 212, 0.6, 10},
                               {"sinus, 250/s, 283 uV, noise 30", AtRate(SinusAt(27, 75), 250), 283, 0.6, 30},
                               {"sinus, 500/s, 283 uV, noise 10", AtRate(SinusAt(7, 75), 500), 283, 0.6, 10},
                               {"sinus, 1000/s, 212 uV, noise 30", AtRate(SinusAt(27, 75), 1000), 212, 0.6, 30},
                               {"sinus, 1000/s, 283 uV, noise 13", AtRate(SinusAt(10, 75), 1000), 283, 0.6, 13}};
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        EXPECT_TRUE(MuscleNoiseOverComplexes());
        EXPECT_FALSE(AveragedComplexesWide());
        ExpectLines(ConclusionLines(doc), {"-Запись непригодна для анализа"},
                    {"ножки пучка Гиса", "внутрижелудочковой проводимости", "широкими комплексами"});
        EXPECT_EQ(WA().meas.Measurements.Values[0][tpar::ecg_field::kQrs], 0.0f);
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

namespace {

// A sinus rhythm at `bpm` per minute drawn at `sample_rate` samples per
// second, the ST raised `st` mV at the J point in II, III and aVF.
SyntheticEcgOptions SinusWithInferiorSt(uint32_t seed, double bpm, int sample_rate, double st) {
    SyntheticEcgOptions o = SinusAt(seed, bpm);
    o.sample_rate = sample_rate;
    o.lead_ii.st = st;
    return o;
}

}  // namespace

// A sinus rhythm at 105 to 150 per minute under muscle noise of 0.45 and
// 0.5 mV per limb electrode (the chest electrodes at 0.6 of it) reads no
// acute injury and is not urgent, as the same draw without noise.  The
// lead's averaged cycle rested on three to eight of twenty-odd cycles and
// its ST stood 1.8 to 4.6 mm in II and aVF (V2 to V4 in the anterior
// draws) where the summary's stood -0.2 to 0.95 mm, 2.5 to 9 times the
// noise left in the average apart; their mean raised two contiguous leads
// 1 mm or more: "-Острое повреждение миокарда с подъёмом сегмента ST",
// level 7 and "cito".  Such leads keep the smaller of the two; the rhythm is
// read as far as the beats allow and another recording is asked for (the
// 150 per minute draw keeps its second-degree block line, no longer
// urgent).  In draws at 90 to 150 per minute, 250 to 1000 per second, under
// 0.4 to 0.5 mV, the two measures stood within that noise of each other
// and their mean raised II and aVF (or III and aVF) 1 to 1.3 mm, read as
// the same injury, though the single cycles' ST scattered 0.55 to 1.2 mm
// about their medoid: the mean stood 2.9 to 6.2 times that scatter over the
// root of the cycle count clear of the baseline, and those leads keep the
// smaller measure too (the same draws stored in three groups of four or two
// of six read no injury either way).  An inferior injury of 1.2 and 1.5 mm
// under 0.2 mV, its two measures within that noise (up to 2.1 times it in
// II), keeps its line, level 7 and "cito", stored in one group, two groups
// of six or three of four.
TEST_F(MuscleNoiseAnswer, HeavyMuscleNoiseOverSinusMakesNoAcuteInjury) {
    const std::string injury = "-Острое повреждение миокарда с подъёмом сегмента ST";
    struct Case {
        NoisyDraw draw;
        LeadGroups groups;
        bool injured;
    };
    const auto sinus = [](uint32_t seed, double bpm, int rate) { return SinusWithInferiorSt(seed, bpm, rate, 0); };
    const Case cases[] = {
        {{"120, 500/s, 0.45 mV, seed 202", sinus(202, 120, 500), LeadIUv(0.45), 0.6, 381}, LeadGroups::kOne, false},
        {{"135, 500/s, 0.45 mV, seed 202", sinus(202, 135, 500), LeadIUv(0.45), 0.6, 440}, LeadGroups::kOne, false},
        {{"135, 500/s, 0.5 mV, seed 203", sinus(203, 135, 500), LeadIUv(0.5), 0.6, 440}, LeadGroups::kOne, false},
        {{"150, 500/s, 0.45 mV, seed 203", sinus(203, 150, 500), LeadIUv(0.45), 0.6, 457}, LeadGroups::kOne, false},
        {{"120, 250/s, 0.5 mV, seed 204", sinus(204, 120, 250), LeadIUv(0.5), 0.6, 388}, LeadGroups::kOne, false},
        {{"105, 250/s, 0.45 mV, seed 201", sinus(201, 105, 250), LeadIUv(0.45), 0.6, 364}, LeadGroups::kOne, false},
        {{"135, 500/s, 0.5 mV, seed 201", sinus(201, 135, 500), LeadIUv(0.5), 0.6, 405}, LeadGroups::kOne, false},
        {{"105, 250/s, 0.45 mV, seed 201", sinus(201, 105, 250), LeadIUv(0.45), 0.6, 329}, LeadGroups::kOne, false},
        {{"105, 250/s, 0.45 mV, seed 204", sinus(204, 105, 250), LeadIUv(0.45), 0.6, 329}, LeadGroups::kOne, false},
        {{"105, 1000/s, 0.5 mV, seed 204", sinus(204, 105, 1000), LeadIUv(0.5), 0.6, 364}, LeadGroups::kOne, false},
        {{"150, 250/s, 0.4 mV, seed 204", sinus(204, 150, 250), LeadIUv(0.4), 0.6, 492}, LeadGroups::kOne, false},
        {{"90, 1000/s, 0.4 mV, seed 201", sinus(201, 90, 1000), LeadIUv(0.4), 0.6, 450}, LeadGroups::kOne, false},
        {{"120, 500/s, 0.5 mV, seed 201", sinus(201, 120, 500), LeadIUv(0.5), 0.6, 402}, LeadGroups::kOne, false},
        {{"105, 250/s, 0.45 mV, seed 204", sinus(204, 105, 250), LeadIUv(0.45), 0.6, 329}, LeadGroups::kThreeOfFour,
         false},
        {{"105, 1000/s, 0.5 mV, seed 204", sinus(204, 105, 1000), LeadIUv(0.5), 0.6, 364}, LeadGroups::kTwoOfSix, false},
        {{"120, 500/s, 0.45 mV, seed 202", sinus(202, 120, 500), LeadIUv(0.45), 0.6, 381}, LeadGroups::kTwoOfSix, false},
        {{"135, 500/s, 0.5 mV, seed 203", sinus(203, 135, 500), LeadIUv(0.5), 0.6, 440}, LeadGroups::kThreeOfFour,
         false},
        {{"injury 1.2 mm, 100, 1000/s, 0.2 mV", SinusWithInferiorSt(27, 100, 1000, 0.12), LeadIUv(0.2), 0.6, 273},
         LeadGroups::kOne, true},
        {{"injury 1.2 mm, 100, 250/s, 0.2 mV", SinusWithInferiorSt(3, 100, 250, 0.12), LeadIUv(0.2), 0.6, 31},
         LeadGroups::kOne, true},
        {{"injury 1.5 mm, 75, 250/s, 0.2 mV", SinusWithInferiorSt(7, 75, 250, 0.15), LeadIUv(0.2), 0.6, 73},
         LeadGroups::kOne, true},
        {{"injury 1.2 mm, 100, 1000/s, 0.2 mV", SinusWithInferiorSt(27, 100, 1000, 0.12), LeadIUv(0.2), 0.6, 273},
         LeadGroups::kTwoOfSix, true},
        {{"injury 1.5 mm, 75, 250/s, 0.2 mV", SinusWithInferiorSt(7, 75, 250, 0.15), LeadIUv(0.2), 0.6, 73},
         LeadGroups::kThreeOfFour, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.draw.name) + ", noise " + std::to_string(c.draw.muscle_seed) + ", groups " +
                     std::to_string(static_cast<int>(c.groups)));
        const ordered_json clean = AnswerUnderNoiseStoredAs(c.draw, 0, c.groups, {});
        EXPECT_EQ(Holds(ConclusionLines(clean), injury), c.injured) << Joined(ConclusionLines(clean));
        EXPECT_EQ(clean["decision"]["cito"], c.injured ? "true" : "false");
        const ordered_json doc = AnswerUnderNoiseStoredAs(c.draw, c.draw.uv, c.groups, {});
        const std::vector<std::string> lines = ConclusionLines(doc);
        if (c.injured) {
            ExpectLines(lines, {injury}, {});
            EXPECT_EQ(doc["commonRec"]["code"], "7") << Joined(lines);
            EXPECT_EQ(doc["decision"]["cito"], "true");
            continue;
        }
        ExpectLines(lines, {}, {injury, "АВ-блокада III", "Подъём сегмента ST"});
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
        EXPECT_EQ(doc["decision"]["regRec"]["code"], "124");
        EXPECT_TRUE(MuscleNoiseOverComplexes());
    }
}

// A sinus rhythm at 105 per minute at 250 per second under muscle noise of
// 0.45 mV per limb electrode (the chest electrodes at 0.6 of it, noise seed
// 329): noise peaks split most sinus intervals of 143 samples into parts of
// 48 to 92, their median of 77 samples fell among the steps of a fast
// rhythm, and a noise peak one or two other leads saw in the middle of two
// sinus intervals opened a cycle of its own: the draws were refused (level
// 0, no line).  The parts spread far wider than the steps of a fast rhythm,
// which stand within a tenth of each other; the rhythm is read as far as
// the beats allow and another recording is asked for, stored in one group,
// two groups of six or three of four, as at 500 per second.
TEST_F(MuscleNoiseAnswer, HeavyMuscleNoiseSplittingSinusIntervalsKeepsNoFastStep) {
    for (const uint32_t seed : {201u, 204u})
        for (const int rate : {250, 500})
            for (const LeadGroups groups : {LeadGroups::kOne, LeadGroups::kTwoOfSix, LeadGroups::kThreeOfFour}) {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(rate) + " per second, groups " +
                             std::to_string(static_cast<int>(groups)));
                const NoisyDraw draw{"sinus 105", SinusWithInferiorSt(seed, 105, rate, 0), LeadIUv(0.45), 0.6, 329};
                const ordered_json doc = AnswerUnderNoiseStoredAs(draw, draw.uv, groups, {});
                const std::vector<std::string> lines = ConclusionLines(doc);
                EXPECT_NE(doc["commonRec"]["code"], "0") << Joined(lines);
                ExpectLines(lines, {"Запись непригодна для анализа"}, {"Мало нормальных", "ЭКГ не подлежит анализу"});
                EXPECT_EQ(doc["decision"]["regRec"]["code"], "124");
                EXPECT_TRUE(MuscleNoiseOverComplexes());
            }
}

namespace {

// A sinus rhythm at `bpm` drawn from `seed` at `rate` samples per second
// with a PQ of `pq` seconds; where `axis` is not 0 the QRS and P axes are
// `axis` and `p_axis` degrees, and where `qrs_voltage` is not 0 the QRS is
// scaled by it.
SyntheticEcgOptions SinusDrawn(uint32_t seed, double bpm, int rate, double pq, double axis, double p_axis,
                               double qrs_voltage) {
    SyntheticEcgOptions o = AtRate(SinusAt(seed, bpm), rate);
    o.pq_s = pq;
    if (axis != 0) {
        o.frontal_axis_deg = axis;
        o.frontal_p_axis_deg = p_axis;
    }
    if (qrs_voltage != 0) o.qrs_voltage = qrs_voltage;
    return o;
}

}  // namespace

// Sinus rhythms at 60 and 90 per minute under muscle noise of 0.4 and
// 0.5 mV per limb electrode (the chest electrodes at 0.6 of it): noise peaks
// found between the complexes split the sinus intervals, and so few beats
// were left normal that the recording was refused by a check that writes no
// line of its own (level 0, no line: the answer did not say why).  The
// refusal says that the complexes found cannot be read, and reads no rhythm.
TEST_F(MuscleNoiseAnswer, SinusRefusedUnderHeavyMuscleNoiseSaysWhy) {
    const NoisyDraw cases[] = {
        {"sinus 60, axis 10, 250/s, 0.4 mV", SinusDrawn(11, 60, 250, 0.18, 10, 45, 0.8), LeadIUv(0.4), 0.6, 87},
        {"sinus 90, axis 70, 500/s, 0.5 mV", SinusDrawn(7, 90, 500, 0.14, 70, 55, 0), LeadIUv(0.5), 0.6, 106},
    };
    for (const NoisyDraw& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerUnderNoise(c);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(doc["commonRec"]["code"], "0") << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["text"], "Отказ ");
        EXPECT_EQ(lines, std::vector<std::string>{"Мало нормальных комплексов, ЭКГ не подлежит анализу"})
            << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Sinus rhythms at 60 to 110 per minute (narrow QRS, PQ 0.14 to 0.18 s)
// under muscle noise of 0.3 to 0.5 mV per limb electrode (the chest
// electrodes at 0.6 of it) read the sinus rhythm at its rate and ask for
// another recording: nothing urgent, no refusal.  The noise peaks found
// between the complexes, narrow and small beside the complexes the noise
// widens, gathered at the narrow end of each lead's list of beats, where
// the lead's reference beat is chosen; chosen as the reference of several
// leads, a peak set every beat of the heart apart as a deviating complex of
// ventricular kind, and too few normal beats were left (level 0, "Мало
// нормальных комплексов").  The heart's beats step at one interval from the
// first detection to the last with the peaks between them left out; the
// reference is one of those beats, and they stay normal.
TEST_F(MuscleNoiseAnswer, SinusUnderHeavyMuscleNoiseKeepsItsBeatsNormal) {
    struct Case {
        NoisyDraw draw;
        long bpm;
    };
    const Case cases[] = {
        {{"sinus 60, 250/s, 0.3 mV", SinusDrawn(3, 60, 250, 0.16, 0, 0, 0), LeadIUv(0.3), 0.6, 65}, 60},
        {{"sinus 60, 500/s, 0.3 mV", SinusDrawn(3, 60, 500, 0.16, 0, 0, 0), LeadIUv(0.3), 0.6, 67}, 60},
        {{"sinus 60, axis 70, 1000/s, 0.4 mV", SinusDrawn(7, 60, 1000, 0.14, 70, 55, 0), LeadIUv(0.4), 0.6, 71}, 60},
        {{"sinus 75, axis 70, 250/s, 0.4 mV", SinusDrawn(7, 75, 250, 0.14, 70, 55, 0), LeadIUv(0.4), 0.6, 89}, 75},
        {{"sinus 75, 1000/s, 0.4 mV", SinusDrawn(3, 75, 1000, 0.16, 0, 0, 0), LeadIUv(0.4), 0.6, 79}, 75},
        {{"sinus 75, axis 10, 500/s, 0.4 mV", SinusDrawn(11, 75, 500, 0.18, 10, 45, 0.8), LeadIUv(0.4), 0.6, 96}, 75},
        {{"sinus 90, 250/s, 0.4 mV", SinusDrawn(3, 90, 250, 0.16, 0, 0, 0), LeadIUv(0.4), 0.6, 95}, 90},
        {{"sinus 90, axis 10, 500/s, 0.4 mV", SinusDrawn(11, 90, 500, 0.18, 10, 45, 0.8), LeadIUv(0.4), 0.6, 118},
         90},
        {{"sinus 110, 1000/s, 0.5 mV", SinusDrawn(3, 110, 1000, 0.16, 0, 0, 0), LeadIUv(0.5), 0.6, 112}, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const ordered_json doc = AnswerUnderNoise(c.draw);
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {"-Синусовый ритм с ЧСС "},
                    {"Мало нормальных", "Тахикардический ритм", "АВ-блокада", "Фибрилляция", "Эпизод",
                     "экстрасистол"});
        const std::string level = doc["commonRec"]["code"];
        EXPECT_TRUE(level != "0" && level != "1" && level != "2") << level << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
        EXPECT_EQ(doc["decision"]["regRec"]["code"], "124");
        const std::string rate = doc["mainParameters"]["heartRate"]["value"];
        EXPECT_NEAR(std::stol(rate), c.bpm, 0.05 * c.bpm) << rate;
        // The beats drawn in the 10 s record, nearly all of them kept normal.
        int normal = 0;
        for (int cycle = 1; cycle <= WA().cycles.CycleCount[1]; ++cycle)
            if (WA().cycles.CycleStatus[1][cycle] == kStatusNormal) ++normal;
        EXPECT_GE(4 * normal, 3 * (c.bpm / 6)) << normal;
    }
}
