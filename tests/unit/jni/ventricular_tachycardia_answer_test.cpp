// A regular wide-complex tachycardia whose complexes no P wave leads at a
// steady PQ reads as the wide-QRS tachycardia, urgent, with its own rate:
// P waves of an independent atrial rhythm that fall at random before its
// complexes, of changing form as they merge with the QRS and T waves, are
// no wandering atrial pacemaker, and a capture or a fusion beat among the
// complexes does not undo the reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/dissociation_recordings.h"
#include "support/edf_builder.h"
#include "support/edf_lead_layouts.h"
#include "support/fast_wide_rhythm_recordings.h"
#include "support/muscle_noise_draws.h"
#include "support/process_state.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"
#include "support/synthetic_edf.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class VentricularTachycardiaAnswer : public DefaultTablesTest {};

const std::string kWide = "-Тахикардический ритм с широкими комплексами QRS (желудочковая тахикардия не исключена) с ЧСС ";

// What such a tachycardia may not read: a supraventricular rhythm, a
// refusal or statement 124, or a finding of its complexes.
std::vector<std::string> NothingButTheWideRhythm() {
    std::vector<std::string> out = {"Миграция", "Синусов", "WPW", "Фибрилляция", "Трепетание", "АВ-соединения",
                                    "Наджелудочков", kUndetermined, kUnreadable, "Мало нормальных",
                                    "Трудно разобраться"};
    out.insert(out.end(), kComplexFindings.begin(), kComplexFindings.end());
    return out;
}

// The QRS duration of the answer's main parameters, seconds.
double AnswerQrs(const ordered_json& doc) { return std::stod(doc["mainParameters"]["qrs"]["value"].get<std::string>()); }

// Each case reads its lines at its level, urgent, with a QRS of at least
// `least_qrs` seconds.
void ExpectUrgentWideRhythm(std::span<const LinesCase> cases, double least_qrs) {
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["cito"], "true");
        EXPECT_GE(AnswerQrs(doc), least_qrs);
    }
}

// The main parameters' rate (one value, or the lowest, mean and highest):
// the mean within 4 % of `bpm`.
void ExpectTachycardiaRateNear(const ordered_json& doc, double bpm) {
    const std::vector<long> rates = NumbersOf(doc["mainParameters"]["heartRate"]["value"].get<std::string>(), '-');
    ASSERT_FALSE(rates.empty());
    const long mean = rates[rates.size() / 2];
    EXPECT_GE(mean, 0.96 * bpm);
    EXPECT_LE(mean, 1.04 * bpm);
}

// The answer to a tachycardia at `bpm` per minute with captures and
// fusions: the wide-QRS line alone, urgent, and the main parameters' rate
// (one value, or the lowest, mean and highest) the tachycardia's, within
// 4 %.
void ExpectCapturedTachycardia(const std::string& name, const SyntheticEcgOptions& o, double bpm) {
    SCOPED_TRACE(name);
    const LinesCase c{name.c_str(), o, AllLeads(), {kWide}, NothingButTheWideRhythm()};
    const ordered_json doc = AnswerWithLines(c);
    EXPECT_EQ(doc["commonRec"]["code"], "7");
    EXPECT_EQ(doc["decision"]["cito"], "true");
    EXPECT_GE(AnswerQrs(doc), 0.12);
    ExpectTachycardiaRateNear(doc, bpm);
}

}  // namespace

// Ventricular tachycardias with dissociated sinus P waves at 88 per minute:
// at 150 per minute, plain and with one capture and one fusion beat, and at
// 280 per minute.  The P waves that fall before some complexes, each merged
// differently with the QRS or T wave, were read as a wandering pacemaker
// ("-Миграция водителя ритма с ЧСС 150 уд/мин.", "... 280 ..."), with a
// conduction delay, an axis deviation and an ST elevation read off the
// complexes (acute injury: urgent for a wrong reason).  The tachycardias at
// 140 and 300 per minute and a ventricular flutter at 300 per minute read as
// they did.  A P wave drawn at the time of the first complex put a pause of
// one P-P interval after it (the drawn recording was no tachycardia of one
// interval and read fibrillation, level 5); drawn as the tachycardia it is,
// it reads the wide-QRS tachycardia.
TEST_F(VentricularTachycardiaAnswer, WanderingPWavesLeaveAFastWideRhythmAWideQrsTachycardia) {
    const LinesCase cases[] = {
        {"150 per minute, P at 88 per minute", DissociatedVentricularTachycardia(150, 88, 500, 0.3, 0.5), AllLeads(),
         {kWide}, NothingButTheWideRhythm(), "7"},
        {"150 per minute, a capture and a fusion beat, 500 per second",
         VentricularTachycardiaWithCaptureAndFusion(150, 88, 500, 3.0, 6.5), AllLeads(), {kWide},
         NothingButTheWideRhythm(), "7"},
        {"150 per minute, a capture and a fusion beat, 250 per second",
         VentricularTachycardiaWithCaptureAndFusion(150, 88, 250, 2.0, 5.5), AllLeads(), {kWide},
         NothingButTheWideRhythm(), "7"},
        {"280 per minute, P at 85 per minute", DissociatedVentricularTachycardia(280, 85, 500, 0.3, 0.5), AllLeads(),
         {kWide}, NothingButTheWideRhythm(), "7"},
        {"140 per minute, P at 88 per minute", DissociatedVentricularTachycardia(140, 88, 500, 0.1, 0.4), AllLeads(),
         {kWide}, NothingButTheWideRhythm(), "7"},
        {"300 per minute, P at 85 per minute", DissociatedVentricularTachycardia(300, 85, 500, 0.3, 0.5), AllLeads(),
         {kWide}, NothingButTheWideRhythm(), "7"},
        {"ventricular flutter at 300 per minute", VentricularFlutterAt(300, 500), AllLeads(), {kWide},
         NothingButTheWideRhythm(), "7"},
        {"140 per minute, the first P wave on the first complex",
         DissociatedVentricularTachycardia(140, 88, 500, 0.5, 0.5), AllLeads(), {kWide}, NothingButTheWideRhythm(),
         "7"},
        {"140 per minute at 250 per second, the first P wave on the first complex",
         DissociatedVentricularTachycardia(140, 88, 250, 0.5, 0.5), AllLeads(), {kWide}, NothingButTheWideRhythm(),
         "7"},
    };
    // The drawn complexes are about 0.16 s wide.
    ExpectUrgentWideRhythm(cases, 0.14);
}

// Ventricular tachycardias at 140 per minute whose T waves end before the
// next complex, with P waves at 73 and 78 per minute conducting none: a P
// wave stands clear of the T wave before one complex in three or so, always
// in the short stretch before the complex, so the P waves found there agree
// on a PQ of 0.07-0.13 s.  They were read as a sinus rhythm ("-Синусовый
// ритм с ЧСС 140 уд/мин. / -Синусовая тахикардия", with "-Феномен WPW" for
// the notched complexes whose first hump rises slowly, a conduction delay
// for the plain ones), level 5.  A conducted rhythm shows its P wave before
// nearly every complex.  With the first P wave on the first complex the
// notched tachycardia was drawn with a pause after it and read fibrillation
// with a bundle-branch block, level 5.
TEST_F(VentricularTachycardiaAnswer, PWavesBeforeSomeComplexesMakeNoSinusRhythm) {
    const LinesCase cases[] = {
        {"P at 78 per minute", DissociatedVentricularTachycardiaWithEarlyT(140, 78, 500, 0.3), AllLeads(), {kWide},
         NothingButTheWideRhythm(), "7"},
        {"P at 73 per minute", DissociatedVentricularTachycardiaWithEarlyT(140, 73.2, 500, 0.42), AllLeads(), {kWide},
         NothingButTheWideRhythm(), "7"},
        {"notched complexes, P at 73 per minute", NotchedVentricularTachycardiaWithEarlyT(140, 73.2, 500, 0.2),
         AllLeads(), {kWide}, NothingButTheWideRhythm(), "7"},
        {"notched complexes, P at 78 per minute", NotchedVentricularTachycardiaWithEarlyT(140, 78, 500, 0.56),
         AllLeads(), {kWide}, NothingButTheWideRhythm(), "7"},
        {"notched complexes, P at 73 per minute, the first P wave on the first complex",
         NotchedVentricularTachycardiaWithEarlyT(140, 73.2, 500, 0.5), AllLeads(), {kWide},
         NothingButTheWideRhythm(), "7"},
    };
    ExpectUrgentWideRhythm(cases, 0.12);
}

// A ventricular tachycardia of a left bundle-branch form at 220 per minute
// with P waves at 85 per minute: no averaged cycle can be made, and the
// single cycles' QRS walks stop where the downstroke of the broad R meets
// the T wave, so the QRS was measured 0.10 s for complexes drawn 0.16 s
// wide, and the rhythm read "-Ритм из АВ-соединения с ЧСС 220 уд/мин.", level
// 5, with an incomplete left bundle-branch block.  The complexes the beat
// pass fused over the leads are wide: the QRS is at least their width.  At
// 260 and 280 per minute (P waves at 75 per minute) the T wave of each
// complex stands before the next at one interval and was taken for a sinus P
// wave at a steady PQ: "-Синусовый ритм с ЧСС 280 уд/мин. / -Синусовая
// тахикардия", level 2.  At 200 and 140 per minute the same complexes keep
// their reading.
TEST_F(VentricularTachycardiaAnswer, WideComplexesMeasuredNarrowStayWide) {
    const LinesCase cases[] = {
        {"220 per minute", LeftBundleFormVentricularTachycardia(220, 85, 500), AllLeads(), {kWide},
         NothingButTheWideRhythm(), "7"},
        {"280 per minute", LeftBundleFormVentricularTachycardia(280, 75, 500), AllLeads(), {kWide},
         NothingButTheWideRhythm(), "7"},
        {"260 per minute", LeftBundleFormVentricularTachycardia(260, 75, 500), AllLeads(), {kWide},
         NothingButTheWideRhythm(), "7"},
        {"200 per minute", LeftBundleFormVentricularTachycardia(200, 85, 500), AllLeads(), {kWide},
         NothingButTheWideRhythm(), "7"},
        {"140 per minute", LeftBundleFormVentricularTachycardia(140, 75, 500), AllLeads(), {kWide},
         NothingButTheWideRhythm(), "7"},
    };
    ExpectUrgentWideRhythm(cases, 0.12);
}

// Ventricular tachycardias at 150-170 per minute with one capture (a normal
// complex a quarter of an interval early, the tachycardia keeping its time
// after it) and one fusion beat (a twentieth of an interval early), P waves
// at 80 per minute, of a normal and of a superior axis.  The two early
// beats split the intervals into three or four values, which the
// fibrillation decision took for an irregular ventricular response:
// "-Фибрилляция предсердий (тахисистолическая форма)" with a ventricular
// extrasystole, a conduction delay and an axis deviation, level 5 (the
// superior axis at 170 per minute, 250 per second; the normal one at 150
// per minute), level 8 at 160 per minute, 500 per second, or level 7 for an
// acute injury read off the complexes.  Between the early beats the
// intervals repeat one value: a regular rhythm with its captures, the
// wide-QRS tachycardia at the tachycardia's own rate.
TEST_F(VentricularTachycardiaAnswer, CaptureAndFusionBeatsMakeNoFibrillation) {
    struct Draw {
        double bpm;
        int sample_rate;
        bool superior_axis;
    };
    const Draw draws[] = {{150, 250, false}, {150, 500, false}, {150, 1000, false}, {160, 500, false},
                          {170, 500, false}, {170, 1000, false}, {180, 1000, false}, {150, 1000, true},
                          {160, 250, true},  {170, 250, true},  {190, 500, true}};
    for (const Draw& d : draws) {
        const std::string name = std::to_string(static_cast<int>(d.bpm)) + " per minute at " +
                                 std::to_string(d.sample_rate) + " per second" +
                                 (d.superior_axis ? ", superior axis" : "");
        ExpectCapturedTachycardia(
            name, VentricularTachycardiaWithEarlyCaptureAndFusion(d.bpm, 80, d.sample_rate, d.superior_axis), d.bpm);
    }
}

// The same tachycardia of a superior axis at 150 per minute, its small
// noise drawn from several seeds, at 250 and 500 per second.  In lead I the
// return of the S wave left after the blanked complex and the rise from the
// inverted T wave into the next complex made two waves a beat, which the
// atrial-wave search measured at 273-319 per minute: "-Трепетание
// предсердий (неправильная форма) (ЧПС 300 уд/мин. )" with polytopic
// ventricular extrasystoles, a conduction delay and a left axis deviation,
// level 5; or the upright T wave in II, aVF and V4-V6 a tenth of a second
// before the next complex was taken for a P wave: "-Синусовый ритм с ЧСС
// 124 - 150 - 179 уд/мин. / -Синусовая тахикардия" with supraventricular
// extrasystoles and an inferior scar, level 4.  The captures show the
// atria dissociated: no atrial rhythm leads the complexes.
TEST_F(VentricularTachycardiaAnswer, CaptureAndFusionBeatsOfASuperiorAxisReadNoAtrialRhythm) {
    struct Draw {
        int sample_rate;
        uint32_t seed;
    };
    const Draw draws[] = {{250, 44}, {250, 45}, {250, 46}, {500, 44}, {500, 45}, {500, 46}};
    for (const Draw& d : draws) {
        SyntheticEcgOptions o = VentricularTachycardiaWithEarlyCaptureAndFusion(150, 80, d.sample_rate, true);
        o.seed = d.seed;
        ExpectCapturedTachycardia(
            std::to_string(d.sample_rate) + " per second, seed " + std::to_string(d.seed), o, 150);
    }
}

// Tachycardias at 150 per minute whose captures come a fifth of an
// interval early, their fusions seven hundredths: of a left bundle-branch
// form with a superior axis, two captures and two fusions among the
// complexes, and of the plain form, a capture followed at its time by a
// fusion.  A capture conducted over the bundle branches points in the
// leads as the complexes of a left bundle-branch form do (a lead vector
// cosine of 0.74 to 0.92 with theirs) while it is narrow, and a fusion may
// point so too: such early beats were taken for beats of the rhythm's own
// form.  The fusion right after a capture ends the interval the capture
// lengthened, which was taken for an irregular one.  Both read
// "-Фибрилляция предсердий (тахисистолическая форма)" with ventricular
// extrasystoles and a conduction delay, level 5, no cito.
TEST_F(VentricularTachycardiaAnswer, CapturesPointingAsTheComplexesDoMakeNoFibrillation) {
    using TC = TachycardiaComplexes;
    constexpr double kCapture = 0.2, kFusion = 0.07;
    const std::vector<TachycardiaEarlyBeat> two_and_two = {
        {1.8, BeatKind::kNormal, kCapture}, {3.9, BeatKind::kAberrant, kFusion},
        {6.0, BeatKind::kNormal, kCapture}, {8.0, BeatKind::kAberrant, kFusion}};
    const std::vector<TachycardiaEarlyBeat> capture_then_fusion = {{3.5, BeatKind::kNormal, kCapture},
                                                                   {3.5, BeatKind::kAberrant, kFusion}};
    struct Draw {
        const char* name;
        double bpm, p_bpm;
        int sample_rate;
        TC complexes;
        const std::vector<TachycardiaEarlyBeat>& early_beats;
    };
    const Draw draws[] = {
        {"left bundle-branch form, superior axis, 500 per second", 150, 60, 500, TC::kLeftBundleSuperiorAxis,
         two_and_two},
        {"capture then fusion, 500 per second", 150, 80, 500, TC::kPlain, capture_then_fusion},
    };
    for (const Draw& d : draws)
        ExpectCapturedTachycardia(
            d.name, VentricularTachycardiaWithEarlyBeats(d.bpm, d.p_bpm, d.sample_rate, d.complexes, d.early_beats),
            d.bpm);
}

// Tachycardias of a left bundle-branch form drawn at 1000 per second with
// captures a fifth of an interval early: at 170 per minute two captures and
// a fusion between them, at 150 per minute with a superior axis two
// captures and two fusions.  The capture's P wave runs into its complex in
// V1-V3, whose onsets stand on it, and the fused onset, the second earliest
// of the leads', with them: the narrow capture measured 0.14 to 0.19 s,
// as wide as the ventricular complexes, and pointing as they do it was
// taken for a beat of their form.  Both read "-Фибрилляция предсердий
// (тахисистолическая форма)" with ventricular extrasystoles and a conduction
// delay, level 5, no cito.  The other leads measure the capture narrow.
TEST_F(VentricularTachycardiaAnswer, CapturesWhoseOnsetStandsOnTheirPWaveMakeNoFibrillation) {
    using TC = TachycardiaComplexes;
    constexpr double kCapture = 0.2, kFusion = 0.07;
    const std::vector<TachycardiaEarlyBeat> two_captures = {
        {2.2, BeatKind::kNormal, kCapture}, {5.0, BeatKind::kAberrant, kFusion}, {7.4, BeatKind::kNormal, kCapture}};
    const std::vector<TachycardiaEarlyBeat> two_and_two = {
        {1.8, BeatKind::kNormal, kCapture}, {3.9, BeatKind::kAberrant, kFusion},
        {6.0, BeatKind::kNormal, kCapture}, {8.0, BeatKind::kAberrant, kFusion}};
    struct Draw {
        const char* name;
        double bpm, p_bpm;
        TC complexes;
        const std::vector<TachycardiaEarlyBeat>& early_beats;
    };
    const Draw draws[] = {
        {"left bundle-branch form at 170 per minute, two captures", 170, 60, TC::kLeftBundle, two_captures},
        {"left bundle-branch form, superior axis, at 150 per minute, two captures and two fusions", 150, 100,
         TC::kLeftBundleSuperiorAxis, two_and_two},
    };
    for (const Draw& d : draws)
        ExpectCapturedTachycardia(
            d.name, VentricularTachycardiaWithEarlyBeats(d.bpm, d.p_bpm, 1000, d.complexes, d.early_beats), d.bpm);
}

// Tachycardias of a left bundle-branch form with a superior axis at 150
// per minute with two captures only 0.15 of an interval early and two
// fusions.  The capture starts on the T wave of the complex before it, its
// P wave runs into it, and half of the leads or more take their onsets on
// either: the fused width and the median of the leads' widths came out
// within four fifths of the ventricular complexes', and pointing as they
// do the capture was taken for a beat of their form (no capture found):
// "-Фибрилляция предсердий (тахисистолическая форма)" with ventricular
// extrasystoles, level 5, no cito.  The narrowest quarter of the leads
// measures the capture narrow.
TEST_F(VentricularTachycardiaAnswer, CapturesOnTheTWaveBeforeThemMakeNoFibrillation) {
    const std::vector<TachycardiaEarlyBeat> two_and_two = {
        {1.8, BeatKind::kNormal, 0.15}, {3.9, BeatKind::kAberrant, 0.07},
        {6.0, BeatKind::kNormal, 0.15}, {8.0, BeatKind::kAberrant, 0.07}};
    struct Draw {
        const char* name;
        double p_bpm;
        int sample_rate;
        uint32_t seed;
    };
    const Draw draws[] = {
        {"P waves at 80 per minute, 500 per second, seed 44", 80, 500, 44},
        {"P waves at 60 per minute, 250 per second, seed 45", 60, 250, 45},
    };
    for (const Draw& d : draws) {
        SyntheticEcgOptions o = VentricularTachycardiaWithEarlyBeats(
            150, d.p_bpm, d.sample_rate, TachycardiaComplexes::kLeftBundleSuperiorAxis, two_and_two);
        o.seed = d.seed;
        ExpectCapturedTachycardia(d.name, o, 150);
    }
}

// A tachycardia of a superior axis at 150 per minute, drawn at 250 per
// second from seed 45, with two captures a fifth of an interval early and
// two fusions seven hundredths early, P waves at 115 per minute.  The P
// wave or the T wave before that runs into a complex draws the onsets of
// I, aVL and V1-V3 back by 50 to 100 ms, and the group's beats, placed at
// the onset that agrees best with the others, stand now on it, now on the
// complex (intervals of 78 to 123 samples for 100 drawn); with the
// captures' early intervals no one step showed, and with the T waves
// running into the next complexes no cycle of a lead was delineated to
// lead the others: refused ("Мало нормальных комплексов, ЭКГ не подлежит
// анализу"), level 0.  Between the early beats the main peaks keep one
// interval: the wide-QRS tachycardia, urgent.
TEST_F(VentricularTachycardiaAnswer, CapturesAmongBeatsWhoseOnsetsMoveLeaveNoRefusal) {
    const std::vector<TachycardiaEarlyBeat> two_and_two = {
        {1.8, BeatKind::kNormal, 0.2}, {3.9, BeatKind::kAberrant, 0.07},
        {6.0, BeatKind::kNormal, 0.2}, {8.0, BeatKind::kAberrant, 0.07}};
    SyntheticEcgOptions o =
        VentricularTachycardiaWithEarlyBeats(150, 115, 250, TachycardiaComplexes::kSuperiorAxis, two_and_two);
    o.seed = 45;
    ExpectCapturedTachycardia("superior axis at 150 per minute, 250 per second", o, 150);
}

namespace {

// The tachycardia drawn with complexes `voltage` times the drawn size under
// `noise_uv` of noise from `seed`.
SyntheticEcgOptions SmallUnderNoise(SyntheticEcgOptions o, double voltage, double noise_uv, uint32_t seed) {
    o.qrs_voltage = voltage;
    o.noise_uv = noise_uv;
    o.seed = seed;
    return o;
}

}  // namespace

// A run of alike wide complexes at 130 per minute or faster is a fast wide
// rhythm.  Tachycardias at 132 to 144 per minute with complexes half the
// drawn size, of a left bundle-branch form or notched, at every sample
// rate, read no rhythm ("-Ритм не определён") or an AV-junctional rhythm
// with supraventricular extrasystoles and low voltage, level 5, or were
// refused ("Трудно разобраться с отв.AVR", "Мало нормальных комплексов"):
// the mark then needed 150 per minute.  They read the wide-QRS tachycardia,
// urgent.
TEST_F(VentricularTachycardiaAnswer, SmallWideComplexesAt130To145PerMinuteReadTheWideQrsLine) {
    const LinesCase cases[] = {
        {"left bundle-branch form at 132 per minute at 250 per second",
         SmallUnderNoise(LeftBundleFormVentricularTachycardia(132, 71, 250), 0.5, 10, 101), AllLeads(), {kWide},
         NothingButTheWideRhythm(), "7"},
        {"notched at 132 per minute at 1000 per second",
         SmallUnderNoise(NotchedVentricularTachycardiaWithEarlyT(132, 89, 1000, 0.15), 0.5, 10, 109), AllLeads(),
         {kWide}, NothingButTheWideRhythm(), "7"},
        {"left bundle-branch form at 138 per minute at 250 per second",
         SmallUnderNoise(LeftBundleFormVentricularTachycardia(138, 83, 250), 0.5, 10, 113), AllLeads(), {kWide},
         NothingButTheWideRhythm(), "7"},
        {"left bundle-branch form at 138 per minute at 1000 per second, 30 microvolts of noise",
         SmallUnderNoise(LeftBundleFormVentricularTachycardia(138, 92, 1000), 0.5, 30, 122), AllLeads(), {kWide},
         NothingButTheWideRhythm(), "7"},
        {"left bundle-branch form at 144 per minute at 250 per second, 30 microvolts of noise",
         SmallUnderNoise(LeftBundleFormVentricularTachycardia(144, 71, 250), 0.5, 30, 126), AllLeads(), {kWide},
         NothingButTheWideRhythm(), "7"},
        {"left bundle-branch form at 144 per minute at 500 per second",
         SmallUnderNoise(LeftBundleFormVentricularTachycardia(144, 74, 500), 0.5, 10, 129), AllLeads(), {kWide},
         NothingButTheWideRhythm(), "7"},
    };
    ExpectUrgentWideRhythm(cases, 0.12);
}

namespace {

// A ventricular tachycardia at `bpm` per minute of a superior axis (a tall R
// in I, a deep S in II, III and aVF), without captures, drawn at
// `sample_rate` per second with the small noise of `seed`; with
// `dissociated_p` sinus P waves at 80 per minute conduct none of its
// complexes.
SyntheticEcgOptions SuperiorAxisTachycardia(double bpm, int sample_rate, bool dissociated_p, uint32_t seed) {
    SyntheticEcgOptions o = dissociated_p ? DissociatedVentricularTachycardia(bpm, 80, sample_rate, 0.3, 0.5)
                                          : VentricularTachycardiaWithoutPWaves(bpm, sample_rate, seed);
    o.pvc.i = {0, 0, 0.90, -0.20, -0.30};
    o.pvc.ii = {0, 0, 0.20, -1.20, 0.40};
    o.seed = seed;
    return o;
}

}  // namespace

// Ventricular tachycardias of a superior axis at 150 per minute without
// captures, with and without dissociated P waves, at every sample rate and
// from several noise seeds.  The atrial-wave search found waves in lead I
// alone, two a beat (the S wave's return after the blanked complex running
// down into the inverted T wave, and the rise from that T wave into the
// next complex), at 273-341 per minute: "-Трепетание предсердий" (regular
// with 2:1 conduction or irregular), level 5; or, with the upright T wave
// of II, aVF and V4-V6 a tenth of a second before the next complex taken
// for a P wave at a PQ of 0.08 s, "-Синусовый ритм с ЧСС 150", level 4.
// Flutter waves stand along the inferior axis and show in II, III, aVL,
// aVF, V1 or V2; such tachycardias read the wide-QRS tachycardia, urgent.
TEST_F(VentricularTachycardiaAnswer, SuperiorAxisTachycardiaWavesInLeadIAloneReadNoAtrialRhythm) {
    struct Draw {
        int sample_rate;
        bool dissociated_p;
        uint32_t seed;
    };
    const Draw draws[] = {{250, false, 44}, {250, false, 45}, {250, false, 46}, {500, false, 44},
                          {500, false, 45}, {500, false, 46}, {1000, false, 44}, {1000, false, 45},
                          {1000, false, 46}, {250, true, 44},  {250, true, 45},  {500, true, 44},
                          {500, true, 45},  {500, true, 46},  {1000, true, 44}, {1000, true, 46}};
    std::vector<std::string> names;
    for (const Draw& d : draws)
        names.push_back(std::to_string(d.sample_rate) + " per second, seed " + std::to_string(d.seed) +
                        (d.dissociated_p ? ", dissociated P waves" : ""));
    std::vector<LinesCase> cases;
    for (std::size_t i = 0; i < std::size(draws); ++i)
        cases.push_back({names[i].c_str(),
                         SuperiorAxisTachycardia(150, draws[i].sample_rate, draws[i].dissociated_p, draws[i].seed),
                         AllLeads(), {kWide}, NothingButTheWideRhythm(), "7"});
    ExpectUrgentWideRhythm(cases, 0.12);
}

namespace {

// A recording stored in two lead groups of six, or through two leads.
struct StoredAs {
    const char* name;
    LeadGroups groups;
    std::vector<int> leads;  // all twelve where empty
};

const StoredAs kTwoGroupsOfSix{"two lead groups of six", LeadGroups::kTwoOfSix, {}};
const StoredAs kLeadsIAndII{"I and II", LeadGroups::kOne, {1, 2}};
const StoredAs kLeadsIIAndV5{"II and V5", LeadGroups::kOne, {2, 11}};

// The answer to `o` stored as `s`, from a fresh process state.
ordered_json AnswerStoredAs(const SyntheticEcgOptions& o, const StoredAs& s) {
    ResetProcessState();
    EdfFile f = SyntheticEcgToEdf(GenerateSyntheticEcg(o));
    RecordInGroups(f, s.groups);
    if (!s.leads.empty()) KeepLeads(f, s.leads);
    return AnswerToEdf(BuildEdf(f));
}

// The line a recording of fewer leads adds: on the chest leads not read
// (I and II), or on the rhythm alone.
std::string FewerLeadsLine(const StoredAs& s) {
    if (s.leads.empty()) return "";
    return s.leads == std::vector<int>{1, 2} ? kWithoutChestLeads : kLimited;
}

// The tachycardia at `bpm` per minute stored as `s` reads the wide-QRS line
// and the line of its leads, nothing else of `must_not`, urgent, at its
// rate (the main parameters' mean within 4 %).
void ExpectWideRhythmStoredAs(const std::string& name, const SyntheticEcgOptions& o, const StoredAs& s, double bpm,
                              const std::vector<std::string>& must_not) {
    SCOPED_TRACE(name + ", " + s.name);
    const ordered_json doc = AnswerStoredAs(o, s);
    std::vector<std::string> must = {kWide};
    if (!s.leads.empty()) must.push_back(FewerLeadsLine(s));
    ExpectLines(ConclusionLines(doc), must, must_not);
    EXPECT_EQ(doc["commonRec"]["code"], "7");
    EXPECT_EQ(doc["decision"]["cito"], "true");
    ExpectTachycardiaRateNear(doc, bpm);
}

}  // namespace

// The tachycardias of a superior axis at 150 per minute recorded through I
// and II alone, the other limb leads derived from them: the atrial-wave
// search found the waves of lead I, two a beat, and none in II, III, aVL or
// aVF, where flutter waves show; their results were cleared on twelve leads
// only, and such draws read "-Трепетание предсердий (правильная форма)
// (ЧПС 341 уд/мин. ) с ЧСС 150 уд/мин." or the same with a conduction of
// 2:1 at 319-326 per minute, beside a left axis deviation, level 5, not
// urgent.  The leads a recording holds tell as far as they go: the wide-QRS
// tachycardia, urgent, and the line on the chest leads not read.  The same
// tachycardias in two lead groups of six (twelve leads) read as they do
// on one group.
TEST_F(VentricularTachycardiaAnswer, SuperiorAxisTachycardiaThroughIAndIIReadsNoAtrialRhythm) {
    struct Draw {
        int sample_rate;
        bool dissociated_p;
        uint32_t seed;
    };
    const Draw draws[] = {{250, false, 44}, {250, false, 45}, {250, false, 46}, {500, false, 44},
                          {500, false, 45}, {500, false, 46}, {1000, false, 44}, {1000, false, 45},
                          {1000, false, 46}, {250, true, 44},  {250, true, 45},  {500, true, 44},
                          {500, true, 45},  {500, true, 46},  {1000, true, 44}, {1000, true, 46}};
    for (const Draw& d : draws) {
        const std::string name = std::to_string(d.sample_rate) + " per second, seed " + std::to_string(d.seed) +
                                 (d.dissociated_p ? ", dissociated P waves" : "");
        const SyntheticEcgOptions o = SuperiorAxisTachycardia(150, d.sample_rate, d.dissociated_p, d.seed);
        for (const StoredAs& s : {kLeadsIAndII, kTwoGroupsOfSix})
            ExpectWideRhythmStoredAs(name, o, s, 150, NothingButTheWideRhythm());
    }
}

// The tachycardias with a capture and a fusion beat in two lead groups of
// six and through II and V5: the intervals between the early beats repeat
// one value in a lead of every group, and the rhythm reads the wide-QRS
// tachycardia, urgent, at its rate, with no atrial rhythm.
TEST_F(VentricularTachycardiaAnswer, CaptureAndFusionBeatsInLeadGroupsAndTwoLeadsMakeNoFibrillation) {
    struct Draw {
        double bpm;
        int sample_rate;
        bool superior_axis;
    };
    const Draw draws[] = {{150, 500, false}, {170, 250, true}, {150, 500, true}};
    for (const Draw& d : draws) {
        const std::string name = std::to_string(static_cast<int>(d.bpm)) + " per minute at " +
                                 std::to_string(d.sample_rate) + " per second" +
                                 (d.superior_axis ? ", superior axis" : "");
        const SyntheticEcgOptions o = VentricularTachycardiaWithEarlyCaptureAndFusion(d.bpm, 80, d.sample_rate,
                                                                                     d.superior_axis);
        for (const StoredAs& s : {kTwoGroupsOfSix, kLeadsIIAndV5})
            ExpectWideRhythmStoredAs(name, o, s, d.bpm, NothingButTheWideRhythm());
    }
}

namespace {

// A ventricular tachycardia at `bpm` per minute of a superior axis (as
// above) with sinus P waves at `p_bpm` per minute, the first at
// `first_p_s`, that conduct none of its complexes.
SyntheticEcgOptions SuperiorAxisTachycardiaWithPAt(double bpm, int sample_rate, double p_bpm, double first_p_s) {
    SyntheticEcgOptions o = DissociatedVentricularTachycardia(bpm, p_bpm, sample_rate, first_p_s, 0.5);
    o.pvc.i = {0, 0, 0.90, -0.20, -0.30};
    o.pvc.ii = {0, 0, 0.20, -1.20, 0.40};
    o.seed = 44;
    return o;
}

// A sinus tachycardia at `bpm` per minute through a complete left
// bundle-branch block, PQ `pq_s`, drawn at `sample_rate` per second.
SyntheticEcgOptions LeftBundleSinusTachycardia(double bpm, double pq_s, int sample_rate) {
    SyntheticEcgOptions o = LeftBundleBranchBlock(static_cast<uint32_t>(31 + sample_rate));
    o.heart_rate_bpm = bpm;
    o.pq_s = pq_s;
    o.sample_rate = sample_rate;
    return o;
}

}  // namespace

// Ventricular tachycardias at 130-155 per minute whose T wave runs up to
// the next complex, with P waves at 70-95 per minute conducting none of
// them.  The cycles' P search took the limb of the T wave before each QRS
// for a P wave in two in three of the cycles or more, at 0.08-0.12 s
// (superior axis: the upright T wave of II, III, aVF and V4-V6 at 150-155
// per minute) or 0.15-0.17 s (T waves ended early, 130-135 per minute), one
// place since the RR is one: "-Синусовый ритм с ЧСС 150 уд/мин. /
// -Синусовая тахикардия" (or "-Синусовая аритмия"), level 4 or 5.  Averaged
// over the cycles, the stretch there is the T wave's lead vector alone.
// Sinus tachycardias through a left bundle-branch block that carry the
// same mark, whose P waves stand apart from the T wave in lead vector, keep
// their sinus rhythm.
TEST_F(VentricularTachycardiaAnswer, TWaveBeforeTheNextComplexIsNoPWave) {
    const LinesCase cases[] = {
        {"superior axis, 150 per minute, P at 95 per minute, 250 per second",
         SuperiorAxisTachycardiaWithPAt(150, 250, 95, 0.3), AllLeads(), {kWide}, NothingButTheWideRhythm(), "7"},
        {"superior axis, 155 per minute, P at 70 per minute, 250 per second",
         SuperiorAxisTachycardiaWithPAt(155, 250, 70, 0.45), AllLeads(), {kWide}, NothingButTheWideRhythm(), "7"},
        {"superior axis, 155 per minute, P at 70 per minute, 500 per second",
         SuperiorAxisTachycardiaWithPAt(155, 500, 70, 0.1), AllLeads(), {kWide}, NothingButTheWideRhythm(), "7"},
        {"superior axis, 155 per minute, P at 70 per minute from 0.45 s, 500 per second",
         SuperiorAxisTachycardiaWithPAt(155, 500, 70, 0.45), AllLeads(), {kWide}, NothingButTheWideRhythm(), "7"},
        {"superior axis, 155 per minute, P at 80 per minute, 500 per second",
         SuperiorAxisTachycardiaWithPAt(155, 500, 80, 0.1), AllLeads(), {kWide}, NothingButTheWideRhythm(), "7"},
        {"T waves ended early, 130 per minute, P at 73 per minute, 500 per second",
         DissociatedVentricularTachycardiaWithEarlyT(130, 73, 500, 0.3), AllLeads(), {kWide},
         NothingButTheWideRhythm(), "7"},
        {"T waves ended early, 135 per minute, P at 73 per minute, 250 per second",
         DissociatedVentricularTachycardiaWithEarlyT(135, 73, 250, 0.3), AllLeads(), {kWide},
         NothingButTheWideRhythm(), "7"},
    };
    ExpectUrgentWideRhythm(cases, 0.12);
    // Stored in two lead groups of six, where the T wave's test does not
    // run (one group of twelve leads only), the same tachycardias read the
    // wide-QRS line as well.
    const std::pair<const LinesCase*, double> in_groups[] = {{&cases[0], 150}, {&cases[2], 155}, {&cases[6], 135}};
    for (const auto& [c, bpm] : in_groups)
        ExpectWideRhythmStoredAs(c->name, c->options, kTwoGroupsOfSix, bpm, NothingButTheWideRhythm());
    const std::vector<std::string> no_wide = {"широкими комплексами", kUndetermined};
    const LinesCase sinus[] = {
        {"sinus tachycardia at 130 per minute, PQ 0.14 s, 250 per second", LeftBundleSinusTachycardia(130, 0.14, 250),
         AllLeads(), {"-Синусовый ритм с ЧСС ", "-Полная блокада левой ножки пучка Гиса"}, no_wide, "5"},
        {"sinus tachycardia at 130 per minute, PQ 0.14 s, 500 per second", LeftBundleSinusTachycardia(130, 0.14, 500),
         AllLeads(), {"-Синусовый ритм с ЧСС ", "-Полная блокада левой ножки пучка Гиса"}, no_wide, "5"},
        {"sinus tachycardia at 150 per minute", RegularLbbbTachycardia(150), AllLeads(),
         {"-Синусовый ритм с ЧСС ", "-Полная блокада левой ножки пучка Гиса"}, no_wide, "5"},
    };
    for (const LinesCase& c : sinus) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

namespace {

const StoredAs kOneGroupOfTwelve{"one lead group of twelve", LeadGroups::kOne, {}};

// A ventricular tachycardia at `bpm` per minute (QRS about 0.16 s) with
// sinus P waves at `p_bpm` per minute from `first_p_s` that conduct none of
// its complexes, drawn at `sample_rate` per second with the small noise of
// `seed`.
SyntheticEcgOptions DissociatedTachycardiaOfSeed(double bpm, double p_bpm, int sample_rate, double first_p_s,
                                                 uint32_t seed) {
    SyntheticEcgOptions o = DissociatedVentricularTachycardia(bpm, p_bpm, sample_rate, first_p_s, 0.5);
    o.seed = seed;
    return o;
}

}  // namespace

// Ventricular tachycardias whose T wave runs into the next complex, so that
// the fused QRS onset of most beats lands on the T wave's descent, 60 to
// 80 ms before the complex, and that of the others on the complex itself:
// the widths of the beats stand at two values, the lengthened one the
// median, and the beats of the complex's own width fell more than a fifth
// below it.  Such draws carried no fast-wide mark, and were refused ("Мало
// нормальных комплексов, ЭКГ не подлежит анализу" with no cycle left to
// search for a P wave in, or "Трудно разобраться с отв.V6"), level 0, no
// rhythm line: a superior-axis tachycardia at 160 per minute with
// dissociated P waves at 70 per minute, a tachycardia conducted back to the
// atria at 155 per minute, and one at 250 per minute in two lead groups of
// six.  Each reads the wide-QRS tachycardia, urgent, at its rate.
TEST_F(VentricularTachycardiaAnswer, BeatsLengthenedByTheTWaveBeforeThemKeepTheFastWideReading) {
    struct Row {
        const char* name;
        SyntheticEcgOptions options;
        StoredAs stored;
        double bpm;
    };
    const Row rows[] = {
        {"superior axis, 160 per minute, P at 70 per minute, 500 per second",
         SuperiorAxisTachycardiaWithPAt(160, 500, 70, 0.1), kOneGroupOfTwelve, 160},
        {"retrograde P waves, 155 per minute, RP 0.16 s, 1000 per second",
         RetrogradeConductedTachycardia(73, 1000, 155, 0.16), kOneGroupOfTwelve, 155},
        {"250 per minute without P waves, 250 per second", VentricularTachycardiaWithoutPWaves(250, 250, 44),
         kTwoGroupsOfSix, 250},
    };
    for (const Row& r : rows) ExpectWideRhythmStoredAs(r.name, r.options, r.stored, r.bpm, NothingButTheWideRhythm());
}

// Ventricular tachycardias at 280 per minute in two lead groups of six
// whose complexes of 0.16 s fill nearly all of each RR: no cycle of the
// second group's leads (aVR, aVL, aVF, V4-V6) is delineated, no lead of it
// can lead the delineation, and the draws were refused ("Мало нормальных
// комплексов, ЭКГ не подлежит анализу", level 0, no rhythm line), with and
// without dissociated P waves, of a normal and a superior axis, at every
// sample rate, though every group carries the fast-wide mark and its beats
// keep one interval.  They read the wide-QRS tachycardia, urgent, at their
// rate.
TEST_F(VentricularTachycardiaAnswer, FastWideRhythmInLeadGroupsNeedsNoLeadingLeadInEveryGroup) {
    struct Row {
        const char* name;
        SyntheticEcgOptions options;
    };
    const Row rows[] = {
        {"without P waves, 250 per second", VentricularTachycardiaWithoutPWaves(280, 250, 73)},
        {"P at 78 per minute, 500 per second", DissociatedTachycardiaOfSeed(280, 78, 500, 0.2, 73)},
        {"P at 79 per minute, 1000 per second", DissociatedTachycardiaOfSeed(280, 79, 1000, 0.1, 44)},
        {"superior axis without P waves, 1000 per second", SuperiorAxisTachycardia(280, 1000, false, 44)},
    };
    for (const Row& r : rows)
        ExpectWideRhythmStoredAs(r.name, r.options, kTwoGroupsOfSix, 280, NothingButTheWideRhythm());
}

namespace {

// A ventricular tachycardia at `bpm` per minute of a right bundle-branch
// form: a terminal R' in V1 (1.1 mV) and V2 (0.9 mV) that runs on late into
// a negative T wave there, a broad S in I and V4-V6, and an upright T wave
// in I, II and V3-V6, drawn at `sample_rate` per second with the small noise
// of `seed`; with `p_bpm` above 0 sinus P waves at that rate, the first at
// `first_p_s`, conduct none of its complexes.
SyntheticEcgOptions RsrTachycardiaWithUprightT(double bpm, int sample_rate, uint32_t seed, double p_bpm,
                                               double first_p_s) {
    SyntheticEcgOptions o = p_bpm > 0 ? DissociatedVentricularTachycardia(bpm, p_bpm, sample_rate, first_p_s, 0.5)
                                      : VentricularTachycardiaWithoutPWaves(bpm, sample_rate, seed);
    o.seed = seed;
    o.pvc.i = {0, 0, 0.30, -0.60, 0.30};
    o.pvc.ii = {0, 0, 1.10, -0.30, 0.35};
    o.pvc.chest = {{{0, 0, 0.25, -0.30, -0.35},
                    {0, 0, 0.30, -0.50, -0.30},
                    {0, 0, 0.60, -0.70, 0.20},
                    {0, 0, 0.70, -0.90, 0.30},
                    {0, 0, 0.50, -1.00, 0.35},
                    {0, 0, 0.35, -0.90, 0.30}}};
    o.pvc.chest[0].r2 = 1.10;
    o.pvc.chest[1].r2 = 0.90;
    return o;
}

}  // namespace

// Ventricular tachycardias of a right bundle-branch form at 150 and 180 per
// minute whose R' in V1 and V2 ends well after the end found.  The averaged
// stretch before each QRS then starts on that R' and the T wave stands
// alone between its end and the next onset, one hump upright in I, II and
// V4-V6: the T wave's lead vector read from the stretch's earlier half was
// the R''s, the T wave was left whole in the residue and taken for a P wave
// (at 150 per minute a hump rising over 20 samples, a PQ of 0.18 s), or the
// cycles' own PQ of 0.07-0.10 s on it was kept, or it was never tested:
// where some end walk ran far along the T wave the shortest stretch came to
// 8-15 samples, and in another draw 13 of 28 intervals kept one interval
// (not half).  Each read "-Синусовый ритм с ЧСС 150 (180)", a sinus
// tachycardia with a right bundle-branch block, not urgent.  Read past the
// R''s end the stretch is the T wave's own lead vector: each reads the
// wide-QRS tachycardia, urgent.
TEST_F(VentricularTachycardiaAnswer, RsrTachycardiaWhoseTWaveStandsAloneBeforeTheNextComplexIsNoSinusRhythm) {
    struct Draw {
        double bpm;
        int sample_rate;
        uint32_t seed;
        double p_bpm, first_p_s;
    };
    const Draw draws[] = {{150, 500, 11, 0, 0}, {180, 250, 45, 0, 0},     {180, 500, 88, 0, 0},
                          {180, 250, 29, 0, 0}, {180, 250, 45, 85, 0.25}, {180, 250, 104, 0, 0}};
    std::vector<std::string> names;
    for (const Draw& d : draws)
        names.push_back(std::to_string(static_cast<int>(d.bpm)) + " per minute, " + std::to_string(d.sample_rate) +
                        " per second, seed " + std::to_string(d.seed) +
                        (d.p_bpm > 0 ? ", P waves at " + std::to_string(static_cast<int>(d.p_bpm)) + " per minute"
                                     : ""));
    std::vector<LinesCase> cases;
    for (std::size_t i = 0; i < std::size(draws); ++i) {
        const Draw& d = draws[i];
        cases.push_back({names[i].c_str(),
                         RsrTachycardiaWithUprightT(d.bpm, d.sample_rate, d.seed, d.p_bpm, d.first_p_s), AllLeads(),
                         {kWide}, NothingButTheWideRhythm(), "7"});
    }
    ExpectUrgentWideRhythm(cases, 0.12);
}

// Ventricular tachycardias at 150 per minute stored in lead groups, with
// P waves at 90 per minute (seed 740) or a retrograde P wave 0.16 or 0.22 s
// after each complex, clean or under a light tremor (0.05 mV at each limb
// electrode), at 250 to 1000 samples per second.  In the group holding I,
// II and III the onset walks of the leading leads ran back over the
// preceding T wave in most beats, no reference onset was found and only 1
// to 7 beats in 23 were measured; that group failed the widths of a wide
// complex while the other groups measured every beat 0.16 to 0.18 s wide,
// and the tachycardia, its intervals read beat by beat, read as atrial
// fibrillation ("-Фибрилляция предсердий (тахисистолическая форма) с ЧСС
// 101 - 151 - 211 уд/мин." and the like), urgent or not.  A group that
// measures too few onsets leaves the widths to the other groups: each
// reads the wide-QRS tachycardia, urgent, at its rate.
TEST_F(VentricularTachycardiaAnswer, GroupWithoutFusedOnsetsLeavesTheWideRhythmToTheOtherGroups) {
    struct Draw {
        const char* name;
        SyntheticEcgOptions options;
        LeadGroups groups;
        double mv;
    };
    SyntheticEcgOptions plain250 = DissociatedVentricularTachycardia(150, 90, 250, 0.3, 0.5);
    plain250.seed = 740;
    SyntheticEcgOptions plain1000 = DissociatedVentricularTachycardia(150, 90, 1000, 0.3, 0.5);
    plain1000.seed = 740;
    const Draw draws[] = {
        {"P waves at 90, 250 per second, tremor, two groups of six", plain250, LeadGroups::kTwoOfSix, 0.05},
        {"retrograde P 0.22 s, 500 per second, tremor, two groups of six",
         RetrogradeConductedTachycardia(33, 500, 150, 0.22), LeadGroups::kTwoOfSix, 0.05},
        {"retrograde P 0.16 s, 250 per second, clean, three groups of four",
         RetrogradeConductedTachycardia(33, 250, 150, 0.16), LeadGroups::kThreeOfFour, 0},
        {"retrograde P 0.22 s, 500 per second, clean, three groups of four",
         RetrogradeConductedTachycardia(564, 500, 150, 0.22), LeadGroups::kThreeOfFour, 0},
        {"P waves at 90, 1000 per second, tremor, three groups of four", plain1000, LeadGroups::kThreeOfFour, 0.05}};
    for (const Draw& d : draws) {
        SCOPED_TRACE(d.name);
        const NoisyDraw draw{d.name, d.options, d.mv > 0 ? LeadIUv(d.mv) : 0, 0.6, 11};
        const ordered_json doc = AnswerUnderNoiseStoredAs(draw, draw.uv, d.groups, {});
        ExpectLines(ConclusionLines(doc), {kWide}, NothingButTheWideRhythm());
        EXPECT_EQ(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "true");
        ExpectTachycardiaRateNear(doc, 150);
    }
}
