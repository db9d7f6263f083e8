// A flutter conducted 2:1 through a bundle-branch block reads as the flutter
// with its block, nothing urgent; a ventricular tachycardia at the same
// rates, its P waves dissociated or conducted back to the atria, keeps the
// wide-QRS tachycardia line, urgent.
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
#include "support/process_state.h"
#include "support/reading_cases.h"
#include "support/regular_rhythm_recordings.h"
#include "support/request_answers.h"

using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class FlutterThroughBlockAnswer : public DefaultTablesTest {};

// A ventricular tachycardia of a superior axis, its complexes negative in
// II, III and aVF: the terminal S wave's return is a fast rise at the end of
// the complex, and an upright T wave follows it.
SyntheticEcgOptions DissociatedTachycardiaOfSuperiorAxis(double rate, int sample_rate) {
    SyntheticEcgOptions o = DissociatedVentricularTachycardia(rate, 80, sample_rate, 0.3, 0.5);
    o.pvc.i = {0, 0, 0.90, -0.20, -0.30};
    o.pvc.ii = {0, 0, 0.20, -1.20, 0.40};
    o.seed = 45;
    return o;
}

// A ventricular tachycardia of a right bundle-branch form, its complexes
// 0.16 s wide, from `seed`: a qR in V1 and V2 and a deep S in I and V4-V6
// (`q_r`), or an rsR' in V1 and V2 with an upright complex and a negative
// T wave in II; sinus P waves at `p_bpm` per minute that conduct none of the
// complexes, or none (0).
SyntheticEcgOptions RightBundleFormTachycardiaOfSeed(bool q_r, double rate, int sample_rate, uint32_t seed,
                                                     double p_bpm) {
    SyntheticEcgOptions o = p_bpm > 0
                                ? DissociatedVentricularTachycardia(rate, p_bpm, sample_rate, 0.1 + 0.03 * (seed % 10), 0.5)
                                : VentricularTachycardiaWithoutPWaves(rate, sample_rate, seed);
    o.seed = seed;
    if (q_r) {
        o.pvc.i = {0, 0, 0.20, -0.80, 0.30};
        o.pvc.ii = {0, 0, 1.00, -0.40, -0.30};
        o.pvc.chest = {{{0, -0.20, 1.30, 0.0, -0.40},
                        {0, -0.15, 1.10, -0.20, -0.35},
                        {0, 0, 0.80, -0.60, 0.10},
                        {0, 0, 0.60, -0.90, 0.25},
                        {0, 0, 0.40, -1.10, 0.30},
                        {0, 0, 0.30, -1.10, 0.30}}};
    } else {
        o.pvc.i = {0, 0, 0.30, -0.60, 0.25};
        o.pvc.ii = {0, 0, 1.10, -0.30, -0.35};
        o.pvc.chest = {{{0, 0, 0.25, -0.30, -0.35},
                        {0, 0, 0.30, -0.50, -0.30},
                        {0, 0, 0.60, -0.70, 0.20},
                        {0, 0, 0.70, -0.90, 0.25},
                        {0, 0, 0.50, -1.00, 0.30},
                        {0, 0, 0.35, -0.90, 0.30}}};
        o.pvc.chest[0].r2 = 1.10;
        o.pvc.chest[1].r2 = 0.90;
    }
    return o;
}

const std::string kWideTachycardia =
    "-Тахикардический ритм с широкими комплексами QRS (желудочковая тахикардия не исключена) с ЧСС ";

}  // namespace

// Flutter at 260 to 300 per minute conducted 2:1 (130 to 150 per minute)
// through a complete left or right bundle-branch block, the wave starting
// 0.12 to 0.28 s before the R apex.  The wide complex and its ST segment
// hide every other flutter wave, so the atrial-wave search found one wave a
// beat, no flutter; the fast rhythm of wide complexes read
// "-Тахикардический ритм с широкими комплексами QRS (желудочковая
// тахикардия не исключена)", level 7, urgent.  The wave between the
// complexes is the flutter's negative sawtooth in II, III and aVF: a fast
// rise, a slow fall.  Each reads the flutter 2:1 with its block.  Where
// the T wave of the complex before falls into the stretch, or the complex
// ends late enough to take in the fast limb, the sawtooth's slow fall is
// measured after its limb.
TEST_F(FlutterThroughBlockAnswer, FlutterTwoToOneThroughABundleBranchBlockReadsFlutter) {
    struct Case {
        bool left;
        double rate;
        int sample_rate;
        uint32_t seed;
        double av_s;
    };
    const Case cases[] = {
        {true, 260, 250, 11, 0.24},  {true, 260, 500, 48, 0.28},   {true, 260, 1000, 11, 0.20},
        {true, 280, 250, 48, 0.12},  {true, 280, 500, 11, 0.24},   {true, 280, 1000, 11, 0.28},
        {true, 300, 250, 11, 0.28},  {true, 300, 500, 48, 0.20},   {true, 300, 1000, 48, 0.24},
        {false, 260, 500, 48, 0.28}, {false, 260, 1000, 48, 0.28},
        // The T wave's fall before the fast limb is steeper than the slow
        // fall after it in III, or the limb merges with the complex's end.
        {true, 260, 250, 11, 0.20},  {true, 260, 500, 11, 0.18},   {true, 280, 250, 33, 0.16},
        {false, 260, 250, 21, 0.16},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.left ? "left" : "right") + " bundle-branch block, " +
                                 std::to_string(static_cast<int>(c.rate)) + " per minute, " +
                                 std::to_string(c.sample_rate) + " per second, seed " + std::to_string(c.seed) +
                                 ", wave " + std::to_string(c.av_s).substr(0, 4) + " s before the R apex";
        SCOPED_TRACE(name);
        SyntheticEcgOptions o =
            WithScaledFlutter(c.left ? LeftBundleBranchBlock(c.seed) : RightBundleBranchBlock(c.seed), 2, 1.0, c.av_s);
        o.atrial.flutter_rate_per_min = c.rate;
        o.sample_rate = c.sample_rate;
        const LinesCase lines{name.c_str(),
                              o,
                              AllLeads(),
                              {"-Трепетание предсердий (правильная форма) с проведением 2:1",
                               c.left ? "-Полная блокада левой ножки пучка Гиса" : "блокада правой ножки пучка Гиса"},
                              {kWideTachycardia, "Синусов", kUndetermined, "повреждение"}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_NE(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Flutter at 300 per minute, its waves 0.3 mV in II, conducted 2:1 through
// a complete left bundle-branch block, the wave starting 0.26 to 0.27 s
// before the R apex: the fast limb of the wave rises at the end of the
// complex, inside its bounds, and the stretch between the complexes shows
// only the slow fall.  Each reads the flutter 2:1 with its block.
TEST_F(FlutterThroughBlockAnswer, FlutterWhoseFastLimbEndsTheComplexReadsFlutter) {
    struct Case {
        int sample_rate;
        uint32_t seed;
        double av_s;
    };
    const Case cases[] = {{250, 48, 0.27}, {500, 11, 0.26}, {1000, 11, 0.26}};
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.sample_rate) + " per second, seed " + std::to_string(c.seed) +
                                 ", wave " + std::to_string(c.av_s).substr(0, 4) + " s before the R apex";
        SCOPED_TRACE(name);
        SyntheticEcgOptions o = WithScaledFlutter(LeftBundleBranchBlock(c.seed), 2, 1.5, c.av_s);
        o.atrial.flutter_rate_per_min = 300;
        o.sample_rate = c.sample_rate;
        const LinesCase lines{name.c_str(),
                              o,
                              AllLeads(),
                              {"-Трепетание предсердий (правильная форма) с проведением 2:1",
                               "-Полная блокада левой ножки пучка Гиса"},
                              {kWideTachycardia, "Синусов", kUndetermined, "повреждение"}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_NE(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Flutter at 280 to 300 per minute conducted 2:1 through a complete left
// bundle-branch block, its waves 0.3 mV in V5 and V6 of II's polarity and
// starting 0.14 to 0.16 s before the R apex: the slow fall of the wave
// after each complex carries the trace on down from the R wave there, and
// the QRS end was placed in it (a QRS of up to 0.19 s, with a Q wave of
// 0.5 mm in V6 in the cycles measured so): no left bundle-branch block was
// named, "-Неспецифическое нарушение
// внутрижелудочковой проводимости" instead.  The complex ends at the knee
// of its downstroke: each reads the flutter 2:1 with its block, its QRS
// below 0.17 s.
TEST_F(FlutterThroughBlockAnswer, FlutterWhoseSlowFallFollowsTheComplexReadsTheBlock) {
    struct Case {
        double rate;
        int sample_rate;
        double av_s;
    };
    const Case cases[] = {{280, 250, 0.16}, {300, 250, 0.14}, {300, 500, 0.14}};
    for (const Case& c : cases) {
        const std::string name = std::to_string(static_cast<int>(c.rate)) + " per minute, " +
                                 std::to_string(c.sample_rate) + " per second, wave " +
                                 std::to_string(c.av_s).substr(0, 4) + " s before the R apex";
        SCOPED_TRACE(name);
        SyntheticEcgOptions o = LeftBundleBranchBlock(11);
        o.atrial.flutter_mv = {0.05, -0.25, 0.15, 0.10, 0.0, -0.05, -0.30, -0.30};
        o = WithScaledFlutter(o, 2, 1.0, c.av_s);
        o.atrial.flutter_rate_per_min = c.rate;
        o.sample_rate = c.sample_rate;
        const LinesCase lines{name.c_str(),
                              o,
                              AllLeads(),
                              {"-Трепетание предсердий (правильная форма) с проведением 2:1",
                               "-Полная блокада левой ножки пучка Гиса"},
                              {kWideTachycardia, "Неспецифическое", "Синусов", kUndetermined}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_LT(std::stod(doc["mainParameters"]["qrs"]["value"].get<std::string>()), 0.17);
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Ventricular tachycardias at 130 to 170 per minute, their complexes
// 0.16 s wide: with P waves conducted back to the atria (inverted in II,
// III and aVF, 0.22 s after each complex) or dissociated sinus P waves.
// The wave between the complexes rises and falls at slopes of one order:
// no flutter, the wide-QRS tachycardia line, urgent.
TEST_F(FlutterThroughBlockAnswer, VentricularTachycardiaKeepsTheWideQrsLine) {
    const LinesCase cases[] = {
        {"retrograde P waves, 150 per minute", RetrogradeConductedTachycardia(33, 500, 150, 0.22), AllLeads(),
         {kWideTachycardia}, {"Трепетание", "Синусов"}, "7"},
        {"retrograde P waves, 130 per minute", RetrogradeConductedTachycardia(42, 250, 130, 0.22), AllLeads(),
         {kWideTachycardia}, {"Трепетание", "Синусов"}, "7"},
        {"dissociated P waves, 140 per minute", DissociatedVentricularTachycardia(140, 80, 500, 0.3, 0.5), AllLeads(),
         {kWideTachycardia}, {"Трепетание", "Синусов"}, "7"},
        {"dissociated P waves, 170 per minute", DissociatedVentricularTachycardia(170, 80, 1000, 0.3, 0.5),
         AllLeads(), {kWideTachycardia}, {"Трепетание", "Синусов"}, "7"},
        {"dissociated P waves, superior axis, 155 per minute", DissociatedTachycardiaOfSuperiorAxis(155, 500), AllLeads(),
         {kWideTachycardia}, {"Трепетание", "Синусов"}, "7"},
        {"dissociated P waves, superior axis, 125 per minute", DissociatedTachycardiaOfSuperiorAxis(125, 250), AllLeads(),
         {kWideTachycardia}, {"Трепетание", "Синусов"}, "7"},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["cito"], "true");
    }
}

// Sinus tachycardia at 160 to 170 per minute through a complete left
// bundle-branch block, its PQ 0.24 to 0.26 s: the S wave's return at the
// end of each complex in III runs on into the T wave with the P wave on it,
// rising far above the return's steepest part.  No flutter is read.
TEST_F(FlutterThroughBlockAnswer, SinusTachycardiaThroughALeftBundleBranchBlockReadsNoFlutter) {
    struct Case {
        double rate;
        double pq_s;
        int sample_rate;
        uint32_t seed;
    };
    const Case cases[] = {{170, 0.24, 500, 11}, {170, 0.24, 250, 29}, {162, 0.26, 250, 29}};
    for (const Case& c : cases) {
        const std::string name = std::to_string(static_cast<int>(c.rate)) + " per minute, PQ " +
                                 std::to_string(c.pq_s).substr(0, 4) + " s, " + std::to_string(c.sample_rate) +
                                 " per second, seed " + std::to_string(c.seed);
        SCOPED_TRACE(name);
        SyntheticEcgOptions o = LeftBundleBranchBlock(c.seed);
        o.heart_rate_bpm = c.rate;
        o.pq_s = c.pq_s;
        o.sample_rate = c.sample_rate;
        AnswerWithLines({name.c_str(), o, AllLeads(), {}, {"Трепетание"}});
    }
}

// Ventricular tachycardias of a right bundle-branch form at 145 to 150 per
// minute, without P waves or with dissociated ones.  The atrial-wave search
// of one lead (V2 of the qR form, II of the rsR' form) found two waves a
// beat, half an RR apart, at a flutter rate of twice the heart rate: the
// foot of each complex's upstroke and the J point of its end, what the
// blanking of the lead's own complex leaves inside the fused one.  The
// rhythm read "-Трепетание предсердий (правильная форма) с проведением
// 2:1", level 5, nothing urgent.  No wave stands clear of the complexes:
// the wide-QRS tachycardia line, urgent.
TEST_F(FlutterThroughBlockAnswer, RightBundleFormTachycardiaWhoseComplexEdgesRepeatReadsNoFlutter) {
    struct Case {
        bool q_r;
        double rate;
        int sample_rate;
        uint32_t seed;
        double p_bpm;
    };
    const Case cases[] = {
        {true, 145, 250, 60, 0},   {true, 145, 500, 61, 95},   {true, 145, 1000, 70, 0},
        {false, 150, 250, 74, 0},  {false, 150, 1000, 80, 70}, {false, 145, 1000, 68, 95},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.q_r ? "qR" : "rsR'") + " form, " +
                                 std::to_string(static_cast<int>(c.rate)) + " per minute, " +
                                 std::to_string(c.sample_rate) + " per second, seed " + std::to_string(c.seed) +
                                 ", P waves at " + std::to_string(static_cast<int>(c.p_bpm)) + " per minute";
        SCOPED_TRACE(name);
        const LinesCase lines{name.c_str(),
                              RightBundleFormTachycardiaOfSeed(c.q_r, c.rate, c.sample_rate, c.seed, c.p_bpm),
                              AllLeads(),
                              {kWideTachycardia},
                              {"Трепетание", "Синусов"},
                              "7"};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_EQ(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "true");
    }
}

// Sinus tachycardia at 140 to 150 per minute through a complete right
// bundle-branch block, its PQ 0.14 s.  The atrial-wave search found two
// waves a beat in III alone, the end of each complex and the T wave with
// the P wave on it, 0.07 to 0.14 mV high, at twice the heart rate; the
// rhythm read "-Трепетание предсердий (правильная форма) с проведением
// 2:1".  The averaged P wave stands upright in I, II and aVF at one PQ:
// the sinus rhythm with its block.
TEST_F(FlutterThroughBlockAnswer, SinusTachycardiaThroughARightBundleBranchBlockReadsNoFlutter) {
    struct Case {
        double rate;
        int sample_rate;
        uint32_t seed;
    };
    const Case cases[] = {{140, 250, 11}, {150, 500, 29}, {150, 1000, 11}};
    for (const Case& c : cases) {
        const std::string name = std::to_string(static_cast<int>(c.rate)) + " per minute, " +
                                 std::to_string(c.sample_rate) + " per second, seed " + std::to_string(c.seed);
        SCOPED_TRACE(name);
        SyntheticEcgOptions o = RightBundleBranchBlock(c.seed);
        o.heart_rate_bpm = c.rate;
        o.pq_s = 0.14;
        o.sample_rate = c.sample_rate;
        AnswerWithLines({name.c_str(),
                         o,
                         AllLeads(),
                         {"-Синусовый ритм", "блокада правой ножки пучка Гиса"},
                         {"Трепетание", kWideTachycardia}});
    }
}

// Flutter at 280 and 300 per minute conducted 2:1 through a complete right
// or left bundle-branch block at 250 per second, under muscle noise of 0.1
// to 0.2 mV per limb electrode.  The noise moves each complex's fused onset
// by up to 30 ms, so that most cycles fell out of the averaged stretch and
// the rest smeared the flutter wave's fast limb, while the noise left in
// the average fell as steeply as the slow limb; and the main peaks of the
// broad complexes, moved as far, spread the strictly regular intervals over
// two classes, a noise peak detected between two complexes splitting one
// of them.  No flutter was read: "-Тахикардический ритм с широкими
// комплексами QRS (желудочковая тахикардия не исключена)", level 7,
// urgent.  The cycles placed on their own complexes keep the sawtooth and
// the one interval: each reads the flutter with its block, nothing urgent,
// and under 0.1 mV the noiseless draw's level and lines.  A ventricular
// tachycardia under the same noise keeps its urgent line.
TEST_F(FlutterThroughBlockAnswer, FlutterTwoToOneThroughABlockUnderMuscleNoiseReadsFlutter) {
    struct Case {
        bool left;
        double rate;
        uint32_t seed;
        double mv;
        uint32_t muscle_seed;
    };
    const Case cases[] = {
        {false, 280, 11, 0.10, 3}, {false, 300, 48, 0.10, 3}, {true, 280, 48, 0.10, 3},
        {true, 300, 11, 0.15, 3},  {false, 280, 11, 0.20, 3}, {true, 280, 11, 0.20, 7},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.left ? "left" : "right") + " bundle-branch block, " +
                                 std::to_string(static_cast<int>(c.rate)) + " per minute, seed " +
                                 std::to_string(c.seed) + ", " + std::to_string(c.mv).substr(0, 4) + " mV, noise " +
                                 std::to_string(c.muscle_seed);
        SCOPED_TRACE(name);
        SyntheticEcgOptions o =
            WithScaledFlutter(c.left ? LeftBundleBranchBlock(c.seed) : RightBundleBranchBlock(c.seed), 2, 1.0, 0.24);
        o.atrial.flutter_rate_per_min = c.rate;
        o.sample_rate = 250;
        const ordered_json doc = AnswerUnderNoise({name.c_str(), o, LeadIUv(c.mv), 0.6, c.muscle_seed});
        ExpectLines(ConclusionLines(doc),
                    {"-Трепетание предсердий (правильная форма) с проведением 2:1",
                     c.left ? "-Полная блокада левой ножки пучка Гиса" : "блокада правой ножки пучка Гиса"},
                    {kWideTachycardia});
        EXPECT_EQ(doc["decision"]["cito"], "false");
        if (c.mv > 0.1) continue;
        const ordered_json clean = AnswerUnderNoise({name.c_str(), o, 0, 0.6, c.muscle_seed});
        EXPECT_EQ(doc["commonRec"]["code"], clean["commonRec"]["code"]);
        EXPECT_EQ(ConclusionLines(doc).size(), ConclusionLines(clean).size()) << Joined(ConclusionLines(doc));
    }
    const NoisyDraw tachycardias[] = {
        {"retrograde P waves, 150 per minute, 0.2 mV", RetrogradeConductedTachycardia(33, 250, 150, 0.22),
         LeadIUv(0.2), 0.6, 3},
        {"dissociated P waves, 140 per minute, 0.15 mV", DissociatedVentricularTachycardia(140, 80, 250, 0.3, 0.5),
         LeadIUv(0.15), 0.6, 7},
    };
    for (const NoisyDraw& d : tachycardias) {
        SCOPED_TRACE(d.name);
        const ordered_json doc = AnswerUnderNoise(d);
        ExpectLines(ConclusionLines(doc), {kWideTachycardia}, {"Трепетание"});
        EXPECT_EQ(doc["decision"]["cito"], "true");
    }
}

// Flutter at 240 per minute conducted 2:1 (120 per minute) through a
// complete left or right bundle-branch block or a narrow QRS, its waves 0.2
// to 0.4 mV in II, a wave starting 0.3 to 0.95 of the flutter interval
// before the R apex, the T wave as drawn or up to 0.09 s earlier (a QT of
// 0.26 to 0.30 s).  The sawtooth between the complexes was searched only
// from half a flutter rate of 125 per minute: the blocks read
// "-Тахикардический ритм с широкими комплексами QRS (желудочковая
// тахикардия не исключена)" or the flutter wave before each complex as a
// sinus P wave, and with the tallest waves the wave after the complex as
// "-Острое повреждение миокарда с подъёмом сегмента ST", level 7, urgent
// (a narrow QRS of 0.10 s the wide-QRS line as well).  Each reads the
// flutter 2:1, the blocks with their block, nothing urgent.
TEST_F(FlutterThroughBlockAnswer, FlutterTwoToOneAt240PerMinuteReadsFlutter) {
    enum class Complex { kNarrow, kRight, kLeft };
    struct Case {
        Complex complex;
        double scale, av_share, t_delay_s;
        int sample_rate;
        uint32_t seed;
    };
    const Case cases[] = {
        // Read before as the wide-QRS tachycardia.
        {Complex::kLeft, 1.0, 0.30, 0.0, 250, 11},
        {Complex::kLeft, 1.0, 0.60, 0.0, 500, 31},
        {Complex::kLeft, 1.5, 0.95, -0.06, 250, 31},
        {Complex::kLeft, 2.0, 0.30, 0.0, 1000, 31},
        {Complex::kRight, 1.0, 0.80, -0.06, 250, 11},
        {Complex::kRight, 1.5, 0.60, -0.09, 500, 31},
        {Complex::kRight, 1.5, 0.95, 0.0, 250, 31},
        {Complex::kNarrow, 2.0, 0.80, -0.09, 500, 31},
        // Read before as an acute injury.
        {Complex::kRight, 1.5, 0.60, -0.06, 250, 31},
        {Complex::kRight, 2.0, 0.60, -0.09, 1000, 11},
        {Complex::kNarrow, 2.0, 0.60, -0.09, 500, 11},
        {Complex::kNarrow, 2.0, 0.80, -0.09, 1000, 11},
    };
    const double rate = 240;
    for (const Case& c : cases) {
        const char* form = c.complex == Complex::kLeft ? "left block" : c.complex == Complex::kRight ? "right block"
                                                                                                     : "narrow";
        const std::string name = std::string(form) + ", waves x" + std::to_string(c.scale).substr(0, 3) +
                                 ", wave " + std::to_string(c.av_share).substr(0, 4) + " of the interval, T " +
                                 std::to_string(c.t_delay_s).substr(0, 5) + " s, " + std::to_string(c.sample_rate) +
                                 " per second, seed " + std::to_string(c.seed);
        SCOPED_TRACE(name);
        const SyntheticEcgOptions heart = c.complex == Complex::kLeft    ? LeftBundleBranchBlock(c.seed)
                                          : c.complex == Complex::kRight ? RightBundleBranchBlock(c.seed)
                                                                         : PlainRecording(c.seed);
        SyntheticEcgOptions o = WithScaledFlutter(heart, 2, c.scale, c.av_share * 60.0 / rate);
        o.atrial.flutter_rate_per_min = rate;
        o.sample_rate = c.sample_rate;
        o.t_delay_s = c.t_delay_s;
        std::vector<std::string> must = {"-Трепетание предсердий (правильная форма) с проведением 2:1"};
        if (c.complex == Complex::kLeft) must.push_back("-Полная блокада левой ножки пучка Гиса");
        if (c.complex == Complex::kRight) must.push_back("блокада правой ножки пучка Гиса");
        const LinesCase lines{name.c_str(), o, AllLeads(), must,
                              {kWideTachycardia, "Синусов", "АВ-соединения", kUndetermined, "повреждение", "подъём"}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_NE(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_EQ(doc["mainParameters"]["heartRate"]["value"], "120");
    }
}

// Sinus tachycardia at 118 and 122 per minute through a complete left or
// right bundle-branch block, its PQ 0.18 or 0.24 s, its T wave upright or
// inverted in the inferior leads: the stretch between the complexes, T wave
// and P wave, rises and falls at slopes of one order.  No flutter is read.
TEST_F(FlutterThroughBlockAnswer, SinusTachycardiaAt120ThroughABlockReadsNoFlutter) {
    struct Case {
        bool left;
        double rate, pq_s;
        bool inverted_t;
        int sample_rate;
        uint32_t seed;
    };
    const Case cases[] = {
        {true, 118, 0.18, false, 250, 11}, {true, 122, 0.24, false, 500, 29}, {true, 122, 0.18, true, 1000, 46},
        {false, 118, 0.24, false, 500, 46}, {false, 122, 0.18, false, 250, 29}, {false, 118, 0.18, true, 1000, 11},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.left ? "left" : "right") + " block, " +
                                 std::to_string(static_cast<int>(c.rate)) + " per minute, PQ " +
                                 std::to_string(c.pq_s).substr(0, 4) + " s" + (c.inverted_t ? ", inferior T inverted" : "") +
                                 ", " + std::to_string(c.sample_rate) + " per second, seed " + std::to_string(c.seed);
        SCOPED_TRACE(name);
        SyntheticEcgOptions o = c.left ? LeftBundleBranchBlock(c.seed) : RightBundleBranchBlock(c.seed);
        o.heart_rate_bpm = c.rate;
        o.pq_s = c.pq_s;
        o.sample_rate = c.sample_rate;
        if (c.inverted_t) {
            o.lead_ii.t = -0.30;
            o.lead_i.t = 0.10;
        }
        AnswerWithLines({name.c_str(), o, AllLeads(), {"-Синусов"}, {"Трепетание", kWideTachycardia}});
    }
}

// Sinus tachycardia at 140 to 150 per minute through a complete right
// bundle-branch block, PQ 0.32 s, the recording stored in three lead groups
// of four (I, II, III, aVR; aVL, aVF, V1, V2; V3..V6), and one stored in one
// group: the P wave on the T wave is measured low in I (0.03 to 0.28 mm),
// so that the sinus P wave did not outweigh the small waves the atrial-wave
// search measured in III alone, and the rhythm read "-Трепетание
// предсердий (правильная форма)" where the same draw in one group reads the
// sinus rhythm (at 1000 per second this came about in one group as well).
// Each reads the sinus rhythm with its block, no flutter, as in one group.
TEST_F(FlutterThroughBlockAnswer, SinusTachycardiaThroughABlockInLeadGroupsReadsNoFlutter) {
    struct Case {
        bool left;
        double rate, pq_s;
        int sample_rate;
        uint32_t seed;
        LeadGroups groups;
    };
    constexpr LeadGroups kFour = LeadGroups::kThreeOfFour;
    const Case cases[] = {
        {false, 150, 0.32, 250, 101, kFour}, {false, 145, 0.32, 500, 29, kFour},
        {false, 140, 0.32, 1000, 11, kFour}, {false, 145, 0.32, 1000, 29, LeadGroups::kOne},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.left ? "left" : "right") + " block, " +
                                 std::to_string(static_cast<int>(c.rate)) + " per minute, PQ " +
                                 std::to_string(c.pq_s).substr(0, 4) + " s, " + std::to_string(c.sample_rate) +
                                 " per second, seed " + std::to_string(c.seed) +
                                 (c.groups == kFour ? ", three lead groups of four" : ", one group");
        SCOPED_TRACE(name);
        SyntheticEcgOptions o = c.left ? LeftBundleBranchBlock(c.seed) : RightBundleBranchBlock(c.seed);
        o.heart_rate_bpm = c.rate;
        o.pq_s = c.pq_s;
        o.sample_rate = c.sample_rate;
        for (const LeadGroups groups : {c.groups, LeadGroups::kOne}) {
            ResetProcessState();
            const ordered_json doc = AnswerToEdf(EdfInGroups(o, groups));
            ExpectLines(ConclusionLines(doc),
                        {"-Синусовый ритм",
                         c.left ? "-Полная блокада левой ножки пучка Гиса" : "блокада правой ножки пучка Гиса"},
                        {"Трепетание", kWideTachycardia});
            EXPECT_EQ(doc["decision"]["cito"], "false");
        }
    }
}

// Flutter at 260 to 300 per minute conducted 2:1 or 3:1 through a complete
// left or right bundle-branch block, stored in three lead groups of four:
// a P wave low in I beside the waves of one lead makes no sinus rhythm of
// it.  Each reads the flutter.
TEST_F(FlutterThroughBlockAnswer, FlutterThroughABlockInLeadGroupsReadsFlutter) {
    struct Case {
        bool left;
        int ratio;
        double rate, av_s;
        int sample_rate;
        uint32_t seed;
    };
    const Case cases[] = {
        {true, 2, 280, 0.24, 500, 11},  {false, 2, 300, 0.24, 250, 48},
        {true, 2, 260, 0.20, 1000, 11}, {false, 2, 260, 0.28, 500, 48},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.left ? "left" : "right") + " block, " + std::to_string(c.ratio) +
                                 ":1, " + std::to_string(static_cast<int>(c.rate)) + " per minute, " +
                                 std::to_string(c.sample_rate) + " per second, seed " + std::to_string(c.seed);
        SCOPED_TRACE(name);
        SyntheticEcgOptions o = WithScaledFlutter(c.left ? LeftBundleBranchBlock(c.seed) : RightBundleBranchBlock(c.seed),
                                                  c.ratio, 1.0, c.av_s);
        o.atrial.flutter_rate_per_min = c.rate;
        o.sample_rate = c.sample_rate;
        ResetProcessState();
        const ordered_json doc = AnswerToEdf(EdfInGroups(o, LeadGroups::kThreeOfFour));
        ExpectLines(ConclusionLines(doc), {"-Трепетание предсердий"}, {"Синусов"});
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}
