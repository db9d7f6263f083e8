// The fastest ventricular rhythms read on the beats the detection found:
// ventricular tachycardias at 230 to 300 per minute and a ventricular
// flutter, with and without dissociated P waves, of other forms and sizes,
// a polymorphic tachycardia whose complexes turn from beat to beat, at
// every sample rate, answer the wide-QRS tachycardia line, urgent, at the
// rate their beats make.  Ventricular fibrillation and asystole have no
// statement of their own: they read no rhythm, neither fibrillation of the
// atria nor a sinus rhythm, nor the wide-QRS tachycardia.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/edf_builder.h"
#include "support/edf_lead_layouts.h"
#include "support/fast_wide_rhythm_recordings.h"
#include "support/process_state.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"
#include "support/synthetic_edf.h"
#include "support/ventricular_arrhythmia_recordings.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class FastestVentricularRhythmAnswer : public DefaultTablesTest {};

const std::string kWide = "-Тахикардический ритм с широкими комплексами QRS (желудочковая тахикардия не исключена) с ЧСС ";

// What such a rhythm may not read beside its line: another rhythm, a
// refusal or a request for another recording, a finding of its complexes.
std::vector<std::string> NothingButTheWideRhythm() {
    std::vector<std::string> out = {"Синусов", "Фибрилляция", "Трепетание", "АВ-соединения", "Миграция",
                                    kUndetermined, kUnreadable, "Мало нормальных", "Трудно разобраться"};
    out.insert(out.end(), kComplexFindings.begin(), kComplexFindings.end());
    return out;
}

// The rate of the wide-QRS tachycardia line, per minute (0 without it).
long WideRhythmRate(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.rfind(kWide, 0) == 0) return std::stol(line.substr(kWide.size()));
    return 0;
}

// Every rate of the wide-QRS tachycardia line's text, "low - mean -
// fastest" or the one rate, per minute (none without the line).
std::vector<long> WideRhythmRates(const std::vector<std::string>& lines) {
    std::vector<long> rates;
    for (const std::string& line : lines) {
        if (line.rfind(kWide, 0) != 0) continue;
        std::size_t at = kWide.size();
        while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) {
            std::size_t used = 0;
            rates.push_back(std::stol(line.substr(at), &used));
            at += used;
            if (line.compare(at, 3, " - ") != 0) break;
            at += 3;
        }
    }
    return rates;
}

// The wide-QRS line's rate text of `doc`: its mean rate within `share` (6 %
// unless told) of the drawn `bpm`, no rate above 350 per minute.
void ExpectRatesOfTheDrawnRhythm(const ordered_json& doc, double bpm, double share = 0.06) {
    const std::vector<long> rates = WideRhythmRates(ConclusionLines(doc));
    if (rates.empty()) {
        ADD_FAILURE() << "no rate text";
        return;
    }
    const long mean = rates[rates.size() / 2];
    EXPECT_GE(mean, (1.0 - share) * bpm);
    EXPECT_LE(mean, (1.0 + share) * bpm);
    for (const long rate : rates) EXPECT_LE(rate, 350);
}

struct RhythmCase {
    const char* name;
    SyntheticEcgOptions options;
    double bpm;  // the drawn rate
};

SyntheticEcgOptions Drawn(SyntheticEcgOptions o, double noise_uv, uint32_t seed) {
    o.noise_uv = noise_uv;
    o.seed = seed;
    return o;
}

// The answer to `c` through all twelve leads, read as the fast wide rhythm's
// urgent line and nothing beside it: the mark set, level 7, cito.
ordered_json UrgentWideRhythmAnswer(const RhythmCase& c) {
    const ordered_json doc = AnswerWithLines({c.name, c.options, AllLeads(), {kWide}, NothingButTheWideRhythm()});
    EXPECT_EQ(WA().beatresults.FastWideRhythm, 1);
    EXPECT_EQ(doc["commonRec"]["code"], "7");
    EXPECT_EQ(doc["decision"]["cito"], "true");
    return doc;
}

// The tachycardia with complexes `voltage` times the drawn size.
SyntheticEcgOptions Sized(SyntheticEcgOptions o, double voltage) {
    o.qrs_voltage = voltage;
    return o;
}

// A ventricular tachycardia without P waves: complexes about 0.16 s wide.
SyntheticEcgOptions WithoutP(double bpm, int sample_rate) {
    SyntheticEcgOptions o = VentricularFlutterAt(bpm, sample_rate);
    o.pvc_qrs_scale = 2.1;
    return o;
}

// A polymorphic ventricular tachycardia at 240 per minute drawn at a
// sample rate, its complex turning once in so many beats.
struct PolymorphicCase {
    int sample_rate;
    double beats_per_turn;
    uint32_t seed;
    double bpm = 240;
};

// Each draw carries the fast-wide mark, runs to its end and reads the
// wide-QRS tachycardia line alone, urgent, at the drawn rate (within
// `share`, 6 % unless told).
template <std::size_t N>
void ExpectPolymorphicTachycardiaRead(const PolymorphicCase (&cases)[N], double share = 0.06) {
    for (const PolymorphicCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.bpm) + " per minute at " + std::to_string(c.sample_rate) +
                     " per second, a turn of " + std::to_string(c.beats_per_turn) + " beats, seed " +
                     std::to_string(c.seed));
        ResetProcessState();
        const ordered_json doc =
            AnswerToEdf(PolymorphicVentricularTachycardiaEdf(c.bpm, c.sample_rate, c.beats_per_turn, c.seed));
        ExpectLines(ConclusionLines(doc), {kWide}, NothingButTheWideRhythm());
        EXPECT_EQ(WA().beatresults.FastWideRhythm, 1);
        EXPECT_EQ(WA().run.AbortFlag, 0);
        EXPECT_EQ(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "true");
        ExpectRatesOfTheDrawnRhythm(doc, c.bpm, share);
    }
}

}  // namespace

// At 250 per minute and more the T wave of each complex runs into the next
// one, and the QRS onset fused over the leads lands on the complex in some
// beats and on the end of the wave before it in others: the largest
// departure from the value there turns its sign from beat to beat, and the
// complexes were told apart as if no one complex repeated.  A tachycardia
// at 250 per minute at 500 per second with P waves at 90 per minute was
// refused ("Мало нормальных комплексов, ЭКГ не подлежит анализу"), one of a
// left bundle-branch form at 300 per minute at 250 per second "Трудно
// разобраться с отв.V1", level 0.  The whole wave of an RR repeats from beat
// to beat; the others read as they did.  Of the left bundle-branch form at
// 300 per minute the end walk crossed the T wave to the next complex's
// onset in runs of beats and stopped anywhere short of it in the others,
// down to a few samples past the onset (widths of 0.01 to 0.10 s among
// those of 0.20 s): fewer than nine widths in ten were wide, no fast-wide
// mark was set, and such draws were refused ("Трудно разобраться с отв.V2",
// P at 79, seed 64) or read as fibrillation over an accessory pathway ("...
// с ЧСС 150 - 299 - 306 уд/мин.", P at 90, seed 62).  The complex averaged
// over the beats spreads its energy as a wide one does, and the rhythm
// reads the wide-QRS tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, FastVentricularTachycardiaReadsTheWideQrsLineAtItsRate) {
    const RhythmCase cases[] = {
        {"250 per minute at 500 per second, P at 90",
         Drawn(DissociatedVentricularTachycardia(250, 90, 500, 0.2, 0.45), 10, 5), 250},
        {"300 per minute of a left bundle-branch form at 250 per second, P at 90",
         Drawn(LeftBundleFormVentricularTachycardia(300, 90, 250), 10, 36), 300},
        {"300 per minute of a left bundle-branch form at 250 per second, P at 79, seed 64",
         Drawn(LeftBundleFormVentricularTachycardia(300, 79, 250), 10, 64), 300},
        {"300 per minute of a left bundle-branch form at 250 per second, P at 90, seed 62",
         Drawn(LeftBundleFormVentricularTachycardia(300, 90, 250), 10, 62), 300},
        {"230 per minute at 1000 per second, P at 90",
         Drawn(DissociatedVentricularTachycardia(230, 90, 1000, 0.2, 0.45), 10, 5), 230},
        {"250 per minute at 1000 per second, complexes of 0.6 times the size, P at 90",
         Drawn(Sized(DissociatedVentricularTachycardia(250, 90, 1000, 0.19, 0.40), 0.6), 10, 57), 250},
        {"280 per minute at 250 per second, without P", Drawn(WithoutP(280, 250), 10, 5), 280},
        {"230 per minute at 500 per second, without P", Drawn(WithoutP(230, 500), 10, 5), 230},
        {"ventricular flutter at 285 per minute at 1000 per second", Drawn(VentricularFlutterAt(285, 1000), 10, 5),
         285},
    };
    for (const RhythmCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = UrgentWideRhythmAnswer(c);
        EXPECT_EQ(WA().run.AbortFlag, 0);
        const long rate = WideRhythmRate(ConclusionLines(doc));
        EXPECT_GE(rate, 0.94 * c.bpm);
        EXPECT_LE(rate, 1.06 * c.bpm);
        EXPECT_LE(rate, 350);
    }
}

// A tachycardia of a left bundle-branch form at 250 and 280 per minute: the
// T wave of each complex runs into the next one and covers the slurred
// edges of the complex, and the averaged cycle measures a QRS of 0.11 s
// for the 0.16 s drawn, while the beats carry the fast-wide mark.  Such
// draws read "Ритм не определён" beside a nonspecific ST-T change (level
// 2, no cito), a sinus rhythm at 280 per minute, or an ST depression; under
// the mark a QRS of 0.10 s or more is the wide one the beats show, and the
// rhythm reads the wide-QRS tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, LeftBundleFormTachycardiaWithItsQrsCutShortReadsTheWideQrsLine) {
    const RhythmCase cases[] = {
        {"250 per minute at 1000 per second, P at 60, seed 5",
         Drawn(LeftBundleFormVentricularTachycardia(250, 60, 1000), 10, 5), 250},
        {"250 per minute at 1000 per second, P at 75, seed 1",
         Drawn(LeftBundleFormVentricularTachycardia(250, 75, 1000), 10, 1), 250},
        {"250 per minute at 1000 per second, P at 90, seed 13",
         Drawn(LeftBundleFormVentricularTachycardia(250, 90, 1000), 10, 13), 250},
        {"250 per minute at 1000 per second, P at 110, seed 5",
         Drawn(LeftBundleFormVentricularTachycardia(250, 110, 1000), 10, 5), 250},
        {"250 per minute at 500 per second, P at 60, seed 1",
         Drawn(LeftBundleFormVentricularTachycardia(250, 60, 500), 10, 1), 250},
        {"250 per minute at 250 per second, P at 60, seed 5",
         Drawn(LeftBundleFormVentricularTachycardia(250, 60, 250), 10, 5), 250},
        {"280 per minute at 1000 per second, P at 60, seed 17",
         Drawn(LeftBundleFormVentricularTachycardia(280, 60, 1000), 10, 17), 280},
        {"280 per minute at 250 per second, P at 60, seed 13",
         Drawn(LeftBundleFormVentricularTachycardia(280, 60, 250), 10, 13), 280},
    };
    for (const RhythmCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = UrgentWideRhythmAnswer(c);
        ExpectRatesOfTheDrawnRhythm(doc, c.bpm);
    }
}

// The same tachycardia of a left bundle-branch form whose averaged cycle
// measures a QRS cut short below 0.12 s: its tall R wave in V1 over the
// deep S waves of V5 and V6 met the voltage signs of right ventricular
// hypertrophy, and "Гипертрофия правого желудочка" stood beside the
// wide-QRS tachycardia line.  Nothing is read off the complexes of that
// rhythm, whatever width its averaged cycle measures.
TEST_F(FastestVentricularRhythmAnswer, LeftBundleFormTachycardiaCutShortReadsNoFindingOfItsComplexes) {
    const RhythmCase cases[] = {
        {"280 per minute at 1000 per second, P at 75, seed 7",
         Drawn(LeftBundleFormVentricularTachycardia(280, 75, 1000), 10, 7), 280},
        {"250 per minute at 500 per second, P at 110, seed 13",
         Drawn(LeftBundleFormVentricularTachycardia(250, 110, 500), 10, 13), 250},
        {"280 per minute at 500 per second, P at 90, seed 36",
         Drawn(LeftBundleFormVentricularTachycardia(280, 90, 500), 10, 36), 280},
    };
    std::vector<std::string> must_not = NothingButTheWideRhythm();
    must_not.insert(must_not.end(), {"реполяризации", "остроконечные", "ветви"});
    for (const RhythmCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines({c.name, c.options, AllLeads(), {kWide}, must_not});
        EXPECT_EQ(WA().beatresults.FastWideRhythm, 1);
        EXPECT_EQ(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "true");
        ExpectRatesOfTheDrawnRhythm(doc, c.bpm);
    }
}

// Ventricular fibrillation (an undulation of 4 to 7 per second wandering in
// size and form) and asystole under 10 microvolts of noise, at every sample
// rate: no rhythm is read, neither fibrillation of the atria, a sinus
// rhythm nor the wide-QRS tachycardia, and the fibrillation's waves are no
// fast rhythm of wide repeating complexes.
TEST_F(FastestVentricularRhythmAnswer, VentricularFibrillationAndAsystoleReadNoRhythm) {
    for (const int rate : {250, 500, 1000}) {
        const std::vector<std::pair<std::string, std::vector<uint8_t>>> recordings = {
            {"fibrillation, seed 1", VentricularFibrillationEdf(rate, 1)},
            {"fibrillation, seed 2", VentricularFibrillationEdf(rate, 2)},
            {"asystole", AsystoleEdf(rate, 10)},
        };
        for (const auto& [name, edf] : recordings) {
            SCOPED_TRACE(name + " at " + std::to_string(rate) + " per second");
            ResetProcessState();
            const ordered_json doc = AnswerToEdf(edf);
            EXPECT_EQ(WA().beatresults.FastWideRhythm, 0);
            ExpectLines(ConclusionLines(doc), {}, {"Фибрилляция", "Трепетание", "Синусов", kWide, "ритм с ЧСС"});
            EXPECT_EQ(doc["decision"]["cito"], "false");
        }
    }
}

// Ventricular fibrillation recorded through two leads: in a lead or two the
// undulation's peaks look alike in form, and such draws carried the
// fast-wide mark, their beats at no one interval; where a lead was found to
// lead the delineation they read "-Фибрилляция предсердий
// (тахисистолическая форма)".  The undulation swells and fades: its peaks
// spread in size as no conducted complex does, and the recording reads no
// rhythm.  Through I and II at 1000 per second (seed 9) the undulations
// aligned at a step of 0.23 s over the six limb leads, four of them derived
// from I and II, at none over I and II themselves: the beats were taken to
// keep one interval and read "-Фибрилляция предсердий (тахисистолическая
// форма)".  A fibrillation of the atria conducted with a right bundle-branch
// block at 150 to 180 per minute through the same leads keeps its line.
TEST_F(FastestVentricularRhythmAnswer, VentricularFibrillationThroughTwoLeadsReadsNoRhythm) {
    struct TwoLeadCase {
        const char* name;
        int sample_rate;
        uint32_t seed;
        std::vector<int> leads;
    };
    const TwoLeadCase cases[] = {
        {"V1 and V5 at 250 per second, seed 11", 250, 11, {7, 11}},
        {"V1 and V5 at 500 per second, seed 1", 500, 1, {7, 11}},
        {"II and V5 at 500 per second, seed 1", 500, 1, {2, 11}},
        {"II and V5 at 500 per second, seed 5", 500, 5, {2, 11}},
        {"I and II at 1000 per second, seed 9", 1000, 9, {1, 2}},
    };
    for (const TwoLeadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EdfFile f = VentricularFibrillationFile(c.sample_rate, c.seed);
        KeepLeads(f, c.leads);
        ResetProcessState();
        const ordered_json doc = AnswerToEdf(BuildEdf(f));
        ExpectLines(ConclusionLines(doc), {}, {"Фибрилляция", "Трепетание", "Синусов", kWide, "ритм с ЧСС"});
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
    struct ControlCase {
        const char* name;
        double rr_mean_s;
        int sample_rate;
        std::vector<int> leads;
    };
    const ControlCase controls[] = {
        {"at 180 per minute through II and V5 at 250 per second", 0.33, 250, {2, 11}},
        {"at 150 per minute through V1 and V5 at 500 per second", 0.4, 500, {7, 11}},
    };
    for (const ControlCase& c : controls) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = WithFibrillation(RightBundleBranchBlock(1), c.rr_mean_s, 0.2 * c.rr_mean_s);
        o.sample_rate = c.sample_rate;
        ResetProcessState();
        const ordered_json doc = AnswerToEdf(EdfOfLeads(o, c.leads));
        ExpectLines(ConclusionLines(doc), {"-Фибрилляция предсердий"}, {kUndetermined, "Мало нормальных"});
    }
}

// A ventricular fibrillation through leads I and II at 1000 per second,
// the other limb leads derived from them: the best alignment of the waves
// about its detected peaks kept one step of 0.72 s (83 per minute), no
// interval of a fast rhythm, and so its peaks were taken for beats keeping
// one interval, which led the delineation where no lead's normal cycles
// did.  It read "-Фибрилляция предсердий (тахисистолическая форма)"
// with polytopic ventricular extrasystoles.  It reads no rhythm.
TEST_F(FastestVentricularRhythmAnswer, VentricularFibrillationThroughLimbLeadsKeepsNoSlowStep) {
    EdfFile f = VentricularFibrillationFile(1000, 2);
    KeepLeads(f, {1, 2});
    ResetProcessState();
    const ordered_json doc = AnswerToEdf(BuildEdf(f));
    ExpectLines(ConclusionLines(doc), {}, {"Фибрилляция", "Трепетание", "Синусов", kWide, "ритм с ЧСС"});
    EXPECT_EQ(doc["decision"]["cito"], "false");
}

// A fast rhythm of wide repeating complexes whose mean rate is above 300
// per minute is a heart's (a ventricular flutter, the fastest ventricular
// tachycardias), not noise read as complexes: the quality rows of a mean
// rate no heart reaches do not hold under the mark.  Such rhythms ended at
// level 8, the recording to be repeated, and no line; they answer the
// wide-QRS tachycardia line, urgent, at the rate the beats make, and no
// rate of its text is above 350 per minute (on the flutter's wave the
// detected point moves from beat to beat: a flutter at 320 per minute at
// 1000 per second read 300 - 320 - 357).
TEST_F(FastestVentricularRhythmAnswer, RhythmAbove300PerMinuteReadsTheWideQrsLine) {
    const RhythmCase cases[] = {
        {"ventricular flutter at 320 per minute at 250 per second", Drawn(VentricularFlutterAt(320, 250), 10, 11), 320},
        {"ventricular flutter at 320 per minute at 500 per second", Drawn(VentricularFlutterAt(320, 500), 10, 7), 320},
        {"ventricular flutter at 320 per minute at 1000 per second", Drawn(VentricularFlutterAt(320, 1000), 10, 7), 320},
        {"ventricular flutter at 350 per minute at 500 per second", Drawn(VentricularFlutterAt(350, 500), 10, 7), 350},
        {"320 per minute at 1000 per second, P at 90",
         Drawn(DissociatedVentricularTachycardia(320, 90, 1000, 0.2, 0.45), 10, 5), 320},
    };
    for (const RhythmCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = UrgentWideRhythmAnswer(c);
        EXPECT_GT(WA().meas.Measurements.Values[0][tpar::ecg_field::kHeartRate], 300.0f);
        ExpectRatesOfTheDrawnRhythm(doc, c.bpm);
    }
}

// A ventricular flutter at 320 per minute at 500 per second, whose fused
// end crossed the wave into the next complex in one beat in two (fused
// widths of 0.25 to 0.32 s, the median 0.28 s against an interval of
// 0.19 s): a fused width that spans more than one complex is no duration,
// and the duration of the averaged cycles, 0.09 s, stood as a narrow QRS
// under the mark: "-Ритм из АВ-соединения с ЧСС 321 уд/мин." beside right
// ventricular hypertrophy, level 3, no cito.  The width of the complex
// averaged over the beats from their apex raises the duration measured;
// one left unmeasured (a flutter at 350 per minute) stays so and reads the
// line as it did.
TEST_F(FastestVentricularRhythmAnswer, FlutterWhoseFusedWidthsSpanTwoComplexesReadsTheWideQrsLine) {
    const RhythmCase cases[] = {
        {"ventricular flutter at 320 per minute at 500 per second, seed 73",
         Drawn(VentricularFlutterAt(320, 500), 10, 73), 320},
        {"ventricular flutter at 350 per minute at 500 per second, seed 44",
         Drawn(VentricularFlutterAt(350, 500), 10, 44), 350},
    };
    for (const RhythmCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = UrgentWideRhythmAnswer(c);
        ExpectRatesOfTheDrawnRhythm(doc, c.bpm);
    }
}

// On a ventricular flutter's sine-like wave, and on the fastest ventricular
// tachycardias at 310 and 320 per minute, the detected point slides along
// the wave and a beat may take its neighbour's main peak (two peaks a few
// samples apart, then an interval of two steps): the RRs look irregular,
// the complexes repeat no one interval on their peaks as found, and such
// draws read "-Фибрилляция предсердий (тахисистолическая форма) (возможно
// проведение по дополнительному пути)", at a fastest 405-484 per minute.
// Counted once each, the complexes keep one interval: the rhythm is the
// wide-QRS tachycardia, urgent, with no fibrillation, no blocked wave or
// sinoatrial block off a complex the detection missed, and no rate of its
// text above 350 per minute.
TEST_F(FastestVentricularRhythmAnswer, FlutterAndFastestTachycardiaOnAShiftingPointReadNoFibrillation) {
    const RhythmCase cases[] = {
        {"ventricular flutter at 320 per minute at 250 per second, seed 5",
         Drawn(VentricularFlutterAt(320, 250), 10, 5), 320},
        {"ventricular flutter at 350 per minute at 250 per second, seed 7",
         Drawn(VentricularFlutterAt(350, 250), 10, 7), 350},
        {"ventricular flutter at 320 per minute at 500 per second, seed 5",
         Drawn(VentricularFlutterAt(320, 500), 10, 5), 320},
        {"ventricular flutter at 350 per minute at 500 per second, seed 5",
         Drawn(VentricularFlutterAt(350, 500), 10, 5), 350},
        {"ventricular flutter at 320 per minute at 1000 per second, seed 11",
         Drawn(VentricularFlutterAt(320, 1000), 10, 11), 320},
        {"ventricular flutter at 350 per minute at 1000 per second, seed 5",
         Drawn(VentricularFlutterAt(350, 1000), 10, 5), 350},
        {"310 per minute at 250 per second, P at 90, seed 7",
         Drawn(DissociatedVentricularTachycardia(310, 90, 250, 0.2, 0.45), 10, 7), 310},
        {"320 per minute at 500 per second, P at 90, seed 7",
         Drawn(DissociatedVentricularTachycardia(320, 90, 500, 0.2, 0.45), 10, 7), 320},
        {"310 per minute at 1000 per second, P at 90, seed 11",
         Drawn(DissociatedVentricularTachycardia(310, 90, 1000, 0.2, 0.45), 10, 11), 310},
        {"320 per minute at 250 per second, without P, seed 7", Drawn(WithoutP(320, 250), 10, 7), 320},
        {"310 per minute at 500 per second, without P, seed 7", VentricularTachycardiaWithoutPWaves(310, 500, 7), 310},
        {"320 per minute at 1000 per second, P at 90, seed 7",
         Drawn(DissociatedVentricularTachycardia(320, 90, 1000, 0.2, 0.45), 10, 7), 320},
    };
    std::vector<std::string> must_not = NothingButTheWideRhythm();
    must_not.insert(must_not.end(), {kAccessoryPathway, "Синоатриальная", "Блокированные"});
    for (const RhythmCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines({c.name, c.options, AllLeads(), {kWide}, must_not});
        EXPECT_EQ(WA().beatresults.FastWideRhythm, 1);
        EXPECT_EQ(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "true");
        ExpectRatesOfTheDrawnRhythm(doc, c.bpm);
    }
}

// A ventricular flutter at 340 and 350 per minute at 250 per second: on
// its sine-like wave one beat's main peak stands on the next complex and
// the beat after it finds its peak a few samples before that one, on the
// complex before (peaks in the order 547, 528).  No wave of a later beat
// aligned with the earlier one beyond a quarter of a step, the aligned
// waves showed no interval, and with one interval in two spanning a
// complex on the peaks as found no step showed there either: such draws
// read "-Фибрилляция предсердий (тахисистолическая форма)" with ventricular
// extrasystoles, level 6, no cito, or with a conduction over an accessory
// pathway at 246 - 339 - 395 per minute.  The beat found again is passed
// over, the waves keep one interval, and the rhythm reads the wide-QRS
// tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, FlutterWhoseBeatFindsAnEarlierPeakReadsTheWideQrsLine) {
    const RhythmCase cases[] = {
        {"ventricular flutter at 350 per minute at 250 per second, seed 3",
         Drawn(VentricularFlutterAt(350, 250), 10, 3), 350},
        {"ventricular flutter at 340 per minute at 250 per second, seed 6",
         Drawn(VentricularFlutterAt(340, 250), 10, 6), 340},
    };
    std::vector<std::string> must_not = NothingButTheWideRhythm();
    must_not.push_back(kAccessoryPathway);
    for (const RhythmCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines({c.name, c.options, AllLeads(), {kWide}, must_not});
        EXPECT_EQ(WA().beatresults.FastWideRhythm, 1);
        EXPECT_EQ(WA().beatresults.FastWideKeepsOneInterval, 1);
        EXPECT_EQ(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "true");
        ExpectRatesOfTheDrawnRhythm(doc, c.bpm);
    }
}

// A ventricular tachycardia at 300 per minute at 1000 per second with P
// waves at 75 per minute: a P wave or the T wave before that runs into a
// complex moves its onset some 40 ms, the beat after it is classed early
// and the interval it ends left out, so that the rate of the normal beats'
// intervals read the longer ones beside it: the line at 275 per minute.
// The beats' main peaks keep one interval, and the line reads its rate.
TEST_F(FastestVentricularRhythmAnswer, TachycardiaWhoseOnsetsMoveReadsTheRateOfItsPeaks) {
    const RhythmCase c{"300 per minute at 1000 per second, P at 75, seed 2",
                       Drawn(DissociatedVentricularTachycardia(300, 75, 1000, 0.3, 0.5), 10, 2), 300};
    const ordered_json doc = UrgentWideRhythmAnswer(c);
    const long rate = WideRhythmRate(ConclusionLines(doc));
    EXPECT_GE(rate, 0.98 * c.bpm);
    EXPECT_LE(rate, 1.02 * c.bpm);
}

// On a ventricular flutter's wave, and on the fastest tachycardias whose
// waves leave no isoelectric line, the fused onset lands anywhere along the
// wave, up to half a cycle from where it landed in the beat before; matched
// within a quarter of an RR such pairs showed one another's wave at a
// cosine of 0.3 to 0.65 only, and these draws carried no fast-wide mark:
// refused ("Трудно разобраться с отв.V4 / II / AVR", "Мало нормальных
// комплексов"), level 8 with no line, or the wide-QRS line with a fastest
// rate of 366 per minute.  Matched within half an RR, the wave repeats and
// the rhythm reads the wide-QRS tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, WaveWithoutIsoelectricLineRepeatsWhereverItsOnsetLands) {
    const RhythmCase cases[] = {
        {"ventricular flutter at 300 per minute at 250 per second, seed 5",
         Drawn(VentricularFlutterAt(300, 250), 10, 5), 300},
        {"ventricular flutter at 320 per minute at 250 per second, seed 1",
         Drawn(VentricularFlutterAt(320, 250), 10, 1), 320},
        {"ventricular flutter at 350 per minute at 1000 per second, seed 1",
         Drawn(VentricularFlutterAt(350, 1000), 10, 1), 350},
        {"320 per minute at 250 per second, without P, seed 1", Drawn(WithoutP(320, 250), 10, 1), 320},
        {"320 per minute at 500 per second, without P, seed 1", Drawn(WithoutP(320, 500), 10, 1), 320},
        {"320 per minute at 500 per second, without P, seed 5", Drawn(WithoutP(320, 500), 10, 5), 320},
        {"320 per minute at 1000 per second, without P, seed 7", Drawn(WithoutP(320, 1000), 10, 7), 320},
        {"320 per minute at 250 per second, P at 90, seed 7",
         Drawn(DissociatedVentricularTachycardia(320, 90, 250, 0.2, 0.45), 10, 7), 320},
    };
    for (const RhythmCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = UrgentWideRhythmAnswer(c);
        EXPECT_EQ(WA().run.AbortFlag, 0);
        ExpectRatesOfTheDrawnRhythm(doc, c.bpm);
    }
}

// A polymorphic ventricular tachycardia at 180 and 200 per minute turning
// once in 8 beats: its two axes differ in size, and as the complex passes
// the null of the larger one a beat matches the wave of the beat before it
// at a cosine of 0.46 to 0.52; where a beat between two is left unmeasured
// the pair has turned twice as far (0.22 to 0.36).  A quarter of the pairs
// or more fell below 0.5, no fast-wide mark was set, and such draws were
// refused ("Мало нормальных комплексов", "Трудно разобраться с отв.AVF",
// or silently).  The beats keep one step (three in four intervals within a
// quarter of their median, a complex missed now and then), and their
// neighbouring pairs match at 0.45 or more: the rhythm reads the wide-QRS
// tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaAt180To200ReadsTheWideQrsLine) {
    const PolymorphicCase cases[] = {{250, 8, 1, 200}, {250, 8, 3, 200}, {250, 8, 5, 200},
                                     {500, 8, 5, 200}, {500, 8, 2, 180}, {1000, 8, 3, 200}};
    ExpectPolymorphicTachycardiaRead(cases);
}

// Ventricular fibrillation whose undulations match their neighbours at
// cosines of 0.45 to 0.66 in most pairs, as a turning complex's do, at
// intervals that spread from 0.15 to 0.67 s about a median of 0.40 s (500
// per second, seed 9): no step is kept, no fast-wide mark is set, and the
// recording reads no rhythm, neither the wide-QRS tachycardia nor
// fibrillation of the atria.
TEST_F(FastestVentricularRhythmAnswer, FibrillationUndulationsAlikeToTheirNeighboursKeepNoStep) {
    for (const auto& [rate, seed] : {std::pair{500, 9u}, std::pair{250, 9u}, std::pair{1000, 9u}}) {
        SCOPED_TRACE(std::to_string(rate) + " per second, seed " + std::to_string(seed));
        ResetProcessState();
        const ordered_json doc = AnswerToEdf(VentricularFibrillationEdf(rate, seed));
        EXPECT_EQ(WA().beatresults.FastWideRhythm, 0);
        ExpectLines(ConclusionLines(doc), {}, {"Фибрилляция", "Трепетание", "Синусов", kWide, "ритм с ЧСС"});
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// A polymorphic ventricular tachycardia at 240 per minute whose complexes
// turn their axis once in 8 to 12 beats: each complex is alike to its
// neighbours, none to one median complex, and each lead's peak moves within
// the complex from lobe to lobe.  Few beats were classed normal, the
// regular intervals between them gave a mean RR of 63 to 129 samples, and
// such draws were refused ("Мало нормальных комплексов", "Трудно
// разобраться с отв.II", or silently for too few normal beats) or read as
// atrial fibrillation conducted over an accessory pathway at 119 to 238
// per minute.  The complex turning from beat to beat at a median interval
// of 130 per minute or faster carries the fast-wide mark, its waves matched
// at their best alignment keep one interval, the rhythm's rate is that
// interval's (the normal beats' intervals read 117 to 179 per minute), and
// the rhythm reads the wide-QRS tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaReadsTheWideQrsLineAtItsRate) {
    const PolymorphicCase cases[] = {{250, 9, 3},  {250, 11, 2},  {250, 12, 3},  {500, 10, 4}, {500, 11, 3},
                                     {500, 12, 2}, {1000, 8, 1}, {1000, 10, 4}, {1000, 12, 2}};
    ExpectPolymorphicTachycardiaRead(cases);
}

// A polymorphic ventricular tachycardia at 240 per minute where, as the
// complex turns through a lead's null, a beat takes the main peak of the
// complex after it and no beat is found on its own: the waves of the beats
// on either side, two steps apart, match at their best alignment some
// samples off their time (an interval of 140 samples for the 125 of two
// steps), each half fell outside the class of the rhythm's step, and with
// one such span in four intervals the steps failed the class test.  Such
// draws read "-Фибрилляция предсердий (тахисистолическая форма)", some
// with a conduction over an accessory pathway, at 134 to 197 per minute.
// A span whose halves fall outside the class is left out of the test; the
// rhythm reads the wide-QRS tachycardia line, urgent, at its rate, with no
// fibrillation.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaMissingAComplexReadsNoFibrillation) {
    const PolymorphicCase cases[] = {{500, 10, 3}, {1000, 9, 2}, {1000, 10, 1}, {1000, 10, 3}};
    ExpectPolymorphicTachycardiaRead(cases);
}

// A polymorphic ventricular tachycardia at 240 per minute whose beats were
// all, or all but one or two, classed ventricular against one another: the
// delineation found no normal cycle to lead it and the ECG was refused
// ("Мало нормальных комплексов").  Under the fast-wide mark, with the
// complexes keeping one interval on their waves, those beats are the
// rhythm and lead the delineation; the rhythm reads the wide-QRS
// tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaWithoutNormalBeatsLeadsOnItsOwnBeats) {
    const PolymorphicCase cases[] = {{250, 10, 1}, {250, 12, 1}, {500, 8, 2},
                                     {500, 11, 4}, {1000, 11, 1}, {1000, 12, 4}};
    ExpectPolymorphicTachycardiaRead(cases);
}

// A polymorphic ventricular tachycardia at 310 per minute, its complexes
// filling the interval: the detection finds about one complex in two, and
// the intervals between the beats' waves at their best alignment are one
// step (48 or 49 samples) as often as two or three (97, 145), some turned
// waves aligned a third of a step late (65, 114, 162).  Their median stood
// between one step and two, the spans of two counted as one complex each,
// no step was kept, and such draws were refused ("Мало нормальных
// комплексов, ЭКГ не подлежит анализу", the undulating sizes taken for a
// fibrillation of the ventricles), read as atrial fibrillation over an
// accessory pathway, or refused for a flat averaged cycle ("Трудно
// разобраться с отв.V5").  Counted off the lower quartile of the
// intervals, a one-step interval, the intervals between waves that match as
// one complex lie at whole numbers of steps and the waves keep the step:
// the rhythm reads the wide-QRS tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaAt310FoundOneComplexInTwoKeepsItsStep) {
    const PolymorphicCase cases[] = {{250, 11, 10, 310}, {250, 13, 7, 310}, {250, 14, 8, 310},
                                     {500, 11, 10, 310}, {500, 13, 8, 310}, {1000, 13, 6, 310}};
    ExpectPolymorphicTachycardiaRead(cases);
}

namespace {

// The recording's twelve signals stored in two lead groups of six, or
// through two leads (all twelve where `leads` is empty).
struct StoredAs {
    const char* name;
    LeadGroups groups;
    std::vector<int> leads;
};

const StoredAs kTwoGroupsOfSix{"two lead groups of six", LeadGroups::kTwoOfSix, {}};
const StoredAs kThreeGroupsOfFour{"three lead groups of four", LeadGroups::kThreeOfFour, {}};
const StoredAs kThroughIAndII{"I and II", LeadGroups::kOne, {1, 2}};
const StoredAs kThroughIIAndV1{"II and V1", LeadGroups::kOne, {2, 7}};
const StoredAs kThroughV1AndV5{"V1 and V5", LeadGroups::kOne, {7, 11}};
const StoredAs kThroughIIAndV5{"II and V5", LeadGroups::kOne, {2, 11}};

// `f` stored as `s`, read from a fresh process state: the wide-QRS line
// alone beside the line of a recording of fewer leads (on the chest leads
// not read through I and II, on the rhythm alone through other pairs),
// urgent, at the drawn rate, under the fast-wide mark.
// `also_absent`: lines that may not stand beside it either.
void ExpectWideRhythmStoredAs(EdfFile f, const StoredAs& s, double bpm,
                              const std::vector<std::string>& also_absent = {}) {
    SCOPED_TRACE(s.name);
    RecordInGroups(f, s.groups);
    if (!s.leads.empty()) KeepLeads(f, s.leads);
    ResetProcessState();
    const ordered_json doc = AnswerToEdf(BuildEdf(f));
    std::vector<std::string> must = {kWide};
    if (!s.leads.empty()) must.push_back(s.leads == std::vector<int>{1, 2} ? kWithoutChestLeads : kLimited);
    std::vector<std::string> absent = NothingButTheWideRhythm();
    absent.insert(absent.end(), also_absent.begin(), also_absent.end());
    ExpectLines(ConclusionLines(doc), must, absent);
    EXPECT_EQ(WA().beatresults.FastWideRhythm, 1);
    EXPECT_EQ(WA().run.AbortFlag, 0);
    EXPECT_EQ(doc["commonRec"]["code"], "7");
    EXPECT_EQ(doc["decision"]["cito"], "true");
    ExpectRatesOfTheDrawnRhythm(doc, bpm);
}

// A tachycardia drawn as `options` at `bpm` and stored as `stored`.
struct StoredRhythmCase {
    const char* name;
    SyntheticEcgOptions options;
    double bpm;
    const StoredAs* stored;
};

// A polymorphic tachycardia at 240 per minute drawn as `draw` and stored as
// `stored`.
struct PolymorphicStored {
    PolymorphicCase draw;
    StoredAs stored;
};

// Each case read as ExpectWideRhythmStoredAs asks, at 240 per minute.
void ExpectPolymorphicWideRhythmStored(const std::vector<PolymorphicStored>& cases,
                                       const std::vector<std::string>& also_absent = {}) {
    for (const PolymorphicStored& c : cases) {
        SCOPED_TRACE(std::to_string(c.draw.sample_rate) + " per second, a turn of " +
                     std::to_string(c.draw.beats_per_turn) + " beats, seed " + std::to_string(c.draw.seed));
        ExpectWideRhythmStoredAs(
            PolymorphicVentricularTachycardiaFile(240, c.draw.sample_rate, c.draw.beats_per_turn, c.draw.seed),
            c.stored, 240, also_absent);
    }
}

}  // namespace

// Fast rhythms of wide complexes recorded in two lead groups of six, whose
// beats each group finds and marks on its own leads, and through two leads
// (I and II with the other limb leads derived, or II, V1 and V5 in pairs):
// a ventricular tachycardia at 170 and 200 per minute and a ventricular
// flutter at 285 per minute carry the fast-wide mark in every group and
// read the wide-QRS tachycardia line, urgent, at their rate, beside the
// line of a recording of fewer leads.
TEST_F(FastestVentricularRhythmAnswer, MonomorphicRhythmsInLeadGroupsAndTwoLeadsReadTheWideQrsLine) {
    struct Case {
        const char* name;
        SyntheticEcgOptions options;
        double bpm;
        std::vector<StoredAs> stored;
    };
    const Case cases[] = {
        {"170 per minute, P at 78", VentricularTachycardiaAt(170), 170,
         {kTwoGroupsOfSix, kThroughIAndII, kThroughIIAndV1, kThroughV1AndV5, kThroughIIAndV5}},
        {"200 per minute at 250 per second, without P", VentricularTachycardiaWithoutPWaves(200, 250, 5), 200,
         {kTwoGroupsOfSix, kThroughIIAndV1, kThroughV1AndV5, kThroughIIAndV5}},
        {"ventricular flutter at 285 per minute at 1000 per second", Drawn(VentricularFlutterAt(285, 1000), 10, 5),
         285, {kTwoGroupsOfSix, kThroughIAndII, kThroughV1AndV5, kThroughIIAndV5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EdfFile f = SyntheticEcgToEdf(GenerateSyntheticEcg(c.options));
        for (const StoredAs& s : c.stored) ExpectWideRhythmStoredAs(f, s, c.bpm);
    }
}

// Ventricular tachycardias at 230 to 280 per minute recorded in two lead
// groups of six (I, II, III, V1-V3 and aVR, aVL, aVF, V4-V6), of a left
// bundle-branch form and with dissociated P waves.  The second group's
// leads see the left bundle-branch form's complex as one broad monophasic
// R whose slurred edges the T waves running into them cover, and measured
// its 0.16 s at 0.10 to 0.12 s (25 to 30 samples, two in three below 30);
// in the first group the end of one beat in two landed on the next
// complex, whose onset was then not fused, and fewer than half the beats
// were measured.  No fast-wide mark was set: such draws read "-Ритм не
// определён" beside an incomplete left bundle-branch block, atrial
// fibrillation, or were refused ("Трудно разобраться с отв.V1", "Мало
// нормальных комплексов").  A group's complex counts as wide at 0.10 s
// where another group shows it 0.12 s wide, and a beat whose onset the end
// before it covered is no beat left unmeasured; the rhythm reads the
// wide-QRS tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, FastTachycardiaCutShortInALeadGroupReadsTheWideQrsLine) {
    const auto left_bundle = [](double bpm, double p_bpm, int sample_rate, uint32_t seed) {
        SyntheticEcgOptions o = LeftBundleFormVentricularTachycardia(bpm, p_bpm, sample_rate);
        o.seed = seed;
        return o;
    };
    const auto dissociated = [](double bpm, int sample_rate, uint32_t seed) {
        SyntheticEcgOptions o = DissociatedVentricularTachycardia(bpm, 79, sample_rate, 0.1, 0.5);
        o.seed = seed;
        return o;
    };
    const RhythmCase cases[] = {
        {"left bundle-branch form at 230 per minute at 250 per second, P at 79", left_bundle(230, 79, 250, 44), 230},
        {"left bundle-branch form at 280 per minute at 1000 per second, P at 66", left_bundle(280, 66, 1000, 91),
         280},
        {"left bundle-branch form at 250 per minute at 500 per second, P at 79", left_bundle(250, 79, 500, 44), 250},
        {"left bundle-branch form at 250 per minute at 1000 per second, P at 66", left_bundle(250, 66, 1000, 91),
         250},
        {"250 per minute at 250 per second, P at 79", dissociated(250, 250, 44), 250},
    };
    for (const RhythmCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectWideRhythmStoredAs(SyntheticEcgToEdf(GenerateSyntheticEcg(c.options)), kTwoGroupsOfSix, c.bpm);
    }
}

// Ventricular tachycardias at 300 per minute recorded in two lead groups of
// six, with dissociated P waves or of a left bundle-branch form: the T wave
// of each complex of 0.16 s runs into the next one 0.2 s after its onset,
// with no baseline between them.  In the first group
// the fused end of some beats stopped where the T wave starts (widths of
// 0.13 to 0.15 s), of others at the next complex's onset, across the T
// wave (0.20 to 0.27 s, the median among them): fewer than three in four
// widths stood within a fifth below the median, and no fast-wide mark was
// set.  Such draws were refused ("Мало нормальных комплексов в отведении
// V5", "Трудно разобраться с отв.V1").  A median width of one interval or
// more is a lengthened one and the widths are taken about their lower
// quartile; the rhythm reads the wide-QRS tachycardia line, urgent, at its
// rate.
TEST_F(FastestVentricularRhythmAnswer, TachycardiaAt300WhoseWidthsCrossTheTWaveReadsTheWideQrsLine) {
    const auto dissociated = [](int sample_rate, uint32_t seed) {
        SyntheticEcgOptions o = DissociatedVentricularTachycardia(300, 65 + seed % 30, sample_rate,
                                                                  0.1 + 0.1 * (seed % 4), 0.5);
        o.seed = seed;
        return o;
    };
    const auto left_bundle = [](int sample_rate, uint32_t seed) {
        SyntheticEcgOptions o = LeftBundleFormVentricularTachycardia(300, 65 + seed % 30, sample_rate);
        o.seed = seed;
        return o;
    };
    const RhythmCase cases[] = {
        {"at 250 per second, P at 78, seed 73", dissociated(250, 73), 300},
        {"at 500 per second, P at 66, seed 91", dissociated(500, 91), 300},
        {"left bundle-branch form at 250 per second, P at 66, seed 91", left_bundle(250, 91), 300},
    };
    for (const RhythmCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectWideRhythmStoredAs(SyntheticEcgToEdf(GenerateSyntheticEcg(c.options)), kTwoGroupsOfSix, c.bpm);
    }
}

// Ventricular tachycardias at 230 to 300 per minute, of a left
// bundle-branch form or a superior axis, in twelve leads and in two lead
// groups of six, where the fused end of one beat in two or more crossed the
// T wave and stopped at the next complex's onset (0.25 to 0.32 s at 230 per
// minute, 0.20 to 0.27 s at 300), and the others stopped at the T wave
// (0.10 to 0.20 s): the widths stood in two runs, of which the band about
// their lower quartile took only the shorter, and no fast-wide mark was set.
// Such draws were refused ("Мало нормальных комплексов, ЭКГ не подлежит
// анализу", "Мало нормальных комплексов в отведении V2") or read atrial
// fibrillation over an accessory pathway.  No complex outlasts the interval
// between beats: a width of one interval or more is a lengthened one and
// counts with the band; the rhythm reads the wide-QRS tachycardia line,
// urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, TachycardiaWhoseEndsCrossIntoTheNextComplexReadsTheWideQrsLine) {
    const StoredAs kTwelveLeads{"twelve leads", LeadGroups::kOne, {}};
    const auto left_bundle = [](double bpm, int sample_rate, uint32_t seed) {
        SyntheticEcgOptions o =
            DissociatedVentricularTachycardia(bpm, 65 + seed % 30, sample_rate, 0.1 + 0.1 * (seed % 4), 0.5);
        o.seed = seed;
        o.pvc = LeftBundleFormVentricularTachycardia(bpm, 60, sample_rate).pvc;
        return o;
    };
    const auto left_bundle_without_p = [](double bpm, int sample_rate, uint32_t seed) {
        SyntheticEcgOptions o = VentricularTachycardiaWithoutPWaves(bpm, sample_rate, seed);
        o.pvc = LeftBundleFormVentricularTachycardia(bpm, 60, sample_rate).pvc;
        return o;
    };
    const auto superior_without_p = [](double bpm, int sample_rate, uint32_t seed) {
        SyntheticEcgOptions o = VentricularTachycardiaWithoutPWaves(bpm, sample_rate, seed);
        o.pvc.i = {0, 0, 0.90, -0.20, -0.30};
        o.pvc.ii = {0, 0, 0.20, -1.20, 0.40};
        return o;
    };
    const StoredRhythmCase cases[] = {
        {"superior axis at 230 per minute at 250 per second, without P, seed 73", superior_without_p(230, 250, 73),
         230, &kTwelveLeads},
        {"left bundle-branch form at 250 per minute at 1000 per second, P at 78, seed 73", left_bundle(250, 1000, 73),
         250, &kTwelveLeads},
        {"left bundle-branch form at 300 per minute at 250 per second, P at 78, seed 73", left_bundle(300, 250, 73),
         300, &kTwoGroupsOfSix},
        {"left bundle-branch form at 300 per minute at 250 per second, without P, seed 91",
         left_bundle_without_p(300, 250, 91), 300, &kTwoGroupsOfSix},
    };
    for (const StoredRhythmCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectWideRhythmStoredAs(SyntheticEcgToEdf(GenerateSyntheticEcg(c.options)), *c.stored, c.bpm);
    }
}

// Ventricular tachycardias at 300 per minute at 1000 per second recorded
// in two lead groups of six, of a superior axis without P waves and of a
// left bundle-branch form with dissociated P waves: the first group
// measures the complex wide, while in the second (aVR, aVL, aVF, V4-V6) the
// end walk stopped short of the T wave in some runs of beats (0.08 to
// 0.13 s) and crossed it to the next complex's onset in others (0.13 to
// 0.24 s): the widths were neither wide nor those of one complex cut
// short, and no fast-wide mark was set.  Such draws were refused ("Мало
// нормальных комплексов в отведении II", "Трудно разобраться с отв.V2").
// The lead vectors of both runs show the one complex, a third of the
// beats or more took the next complex's onset, 0.12 s wide or more: the
// group counts as the wide complex the first shows, and the rhythm reads
// the wide-QRS tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, TachycardiaOfWidthsAlternatingInALeadGroupReadsTheWideQrsLine) {
    SyntheticEcgOptions superior = VentricularTachycardiaWithoutPWaves(300, 1000, 44);
    superior.pvc.i = {0, 0, 0.90, -0.20, -0.30};
    superior.pvc.ii = {0, 0, 0.20, -1.20, 0.40};
    SyntheticEcgOptions left_bundle = DissociatedVentricularTachycardia(300, 79, 1000, 0.1, 0.5);
    left_bundle.seed = 44;
    left_bundle.pvc = LeftBundleFormVentricularTachycardia(300, 60, 1000).pvc;
    const RhythmCase cases[] = {
        {"superior axis without P, seed 44", superior, 300},
        {"left bundle-branch form, P at 79, seed 44", left_bundle, 300},
    };
    for (const RhythmCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectWideRhythmStoredAs(SyntheticEcgToEdf(GenerateSyntheticEcg(c.options)), kTwoGroupsOfSix, c.bpm);
    }
}

// Ventricular tachycardias of a left bundle-branch form with dissociated P
// waves recorded in lead groups, at 230 per minute in two groups of six and
// at 250 per minute with a superior axis in three groups of four.  In one
// group the end walk of some beats crossed the T wave and stopped at the
// next complex's onset (0.18 to 0.27 s), while the others stopped at the T
// wave's start (0.16 to 0.18 s; 0.10 to 0.12 s where the group's leads see
// the complex cut short): the median lay among the latter, the longest
// crossing widths past the band a half above it, fewer than three in four
// widths within it, and no fast-wide mark was set.  Such draws read a
// junctional rhythm beside an incomplete left bundle-branch block, or were
// refused ("Мало нормальных комплексов в отведении V2").  A width that took
// the next complex's onset is lengthened by the whole T wave and counts
// with the band; the rhythm reads the wide-QRS tachycardia line, urgent,
// at its rate.
TEST_F(FastestVentricularRhythmAnswer, TachycardiaWhoseCrossingEndsPassTheBandAboutTheMedianReadsTheWideQrsLine) {
    const auto drawn = [](double bpm, int sample_rate, TachycardiaComplexes complexes, uint32_t seed) {
        return Drawn(VentricularTachycardiaWithEarlyBeats(bpm, 90, sample_rate, complexes, {}), 10, seed);
    };
    const StoredRhythmCase cases[] = {
        {"left bundle-branch form at 230 per minute at 1000 per second, P at 90, seed 91",
         drawn(230, 1000, TachycardiaComplexes::kLeftBundle, 91), 230, &kTwoGroupsOfSix},
        {"left bundle-branch form of a superior axis at 250 per minute at 250 per second, P at 90, seed 91",
         drawn(250, 250, TachycardiaComplexes::kLeftBundleSuperiorAxis, 91), 250, &kThreeGroupsOfFour},
    };
    for (const StoredRhythmCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectWideRhythmStoredAs(SyntheticEcgToEdf(GenerateSyntheticEcg(c.options)), *c.stored, c.bpm);
    }
}

// Ventricular tachycardias at 250 and 280 per minute recorded in three
// lead groups of four, with dissociated P waves, of the generator's own
// complexes, a superior axis and a left bundle-branch form.  One group
// measured the complex wide and carried the mark, while in another the end
// walk stopped wherever the complex's edges came near the baseline of its
// four leads: 0.10 to 0.12 s in some beats, 0.14 to 0.17 s in others and
// 0.19 to 0.22 s in others, no band about the median holding three in four
// of them (in a left bundle-branch form, fewer than nine in ten of them
// 0.10 s or more either).  No fast-wide mark was set:
// such draws were refused ("Трудно разобраться с отв.AVF", "Мало нормальных
// комплексов в отведении V2") or read atrial fibrillation over an accessory
// pathway.  In a group of four leads or fewer one repeating complex whose
// widths and their median are 0.10 s or more in three beats in four counts
// as the wide complex another group shows; the rhythm reads the wide-QRS
// tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, TachycardiaOfSpreadWidthsInAGroupOfFourLeadsReadsTheWideQrsLine) {
    const auto drawn = [](double bpm, TachycardiaComplexes complexes, uint32_t seed) {
        return Drawn(VentricularTachycardiaWithEarlyBeats(bpm, 90, 250, complexes, {}), 10, seed);
    };
    const RhythmCase cases[] = {
        {"250 per minute, seed 5", drawn(250, TachycardiaComplexes::kPlain, 5), 250},
        {"superior axis at 250 per minute, seed 5", drawn(250, TachycardiaComplexes::kSuperiorAxis, 5), 250},
        {"left bundle-branch form at 280 per minute, seed 36", drawn(280, TachycardiaComplexes::kLeftBundle, 36), 280},
    };
    for (const RhythmCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectWideRhythmStoredAs(SyntheticEcgToEdf(GenerateSyntheticEcg(c.options)), kThreeGroupsOfFour, c.bpm);
    }
}

// A ventricular flutter at 350 per minute recorded in two lead groups of
// six.  In the first group lead I's main peak of one beat in two stood on
// the next complex, found again for the beat after it, while lead II's
// peaks kept the flutter's step: the waves of neighbouring beats, aligned
// about lead I's peaks, measured one interval of two steps and one of a
// quarter step, and the beats kept no one interval on their waves (nor on
// their peaks, the second group's leads missing some).  Such draws read
// "-Фибрилляция предсердий (тахисистолическая форма)" over an accessory
// pathway, at a fastest rate of 441 to 1071 per minute.  The waves are
// aligned about the peaks of the group's lead whose peaks stand apart
// from beat to beat; the rhythm reads the wide-QRS tachycardia line,
// urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, FlutterAt350InLeadGroupsReadsTheWideQrsLine) {
    struct Case {
        int sample_rate;
        uint32_t seed;
    };
    const Case cases[] = {{250, 44}, {500, 44}, {1000, 73}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sample_rate) + " per second, seed " + std::to_string(c.seed));
        ExpectWideRhythmStoredAs(SyntheticEcgToEdf(GenerateSyntheticEcg(
                                     Drawn(VentricularFlutterAt(350, c.sample_rate), 10, c.seed))),
                                 kTwoGroupsOfSix, 350, {kAccessoryPathway});
    }
}

// Ventricular tachycardias at 280 and 300 per minute, with and without
// dissociated P waves, in twelve leads and in two lead groups of six: the
// rate text of the wide-QRS line stopped at 350 per minute, but the heart
// rate of "mainParameters" ("low-mean-high"), read from the rhythm
// analysis, kept the shortest interval of the beat list, where the
// detected point moved along the wave or one complex was detected twice,
// and read 395 to 469 per minute at its top.  Every rate of both stops at
// 350 per minute; the mean stays the drawn rate.
TEST_F(FastestVentricularRhythmAnswer, HeartRateOfTheAnswerStopsAt350) {
    struct Case {
        const char* name;
        SyntheticEcgOptions options;
        double bpm;
        LeadGroups groups;
    };
    const auto dissociated = [](double bpm, int sample_rate, double p_bpm, double first_p_s, uint32_t seed) {
        SyntheticEcgOptions o = DissociatedVentricularTachycardia(bpm, p_bpm, sample_rate, first_p_s, 0.5);
        o.seed = seed;
        return o;
    };
    const Case cases[] = {
        {"280 per minute at 1000 per second, P at 66", dissociated(280, 1000, 66, 0.4, 91), 280, LeadGroups::kOne},
        {"280 per minute at 250 per second, without P", VentricularTachycardiaWithoutPWaves(280, 250, 44), 280,
         LeadGroups::kOne},
        {"300 per minute at 250 per second, P at 66, two lead groups", dissociated(300, 250, 66, 0.4, 91), 300,
         LeadGroups::kTwoOfSix},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        const ordered_json doc = AnswerToEdf(EdfInGroups(c.options, c.groups));
        ExpectLines(ConclusionLines(doc), {kWide}, NothingButTheWideRhythm());
        EXPECT_EQ(WA().beatresults.FastWideRhythm, 1);
        ExpectRatesOfTheDrawnRhythm(doc, c.bpm);
        const std::vector<long> rates = NumbersOf(doc["mainParameters"]["heartRate"]["value"].get<std::string>(), '-');
        ASSERT_FALSE(rates.empty());
        for (const long rate : rates) EXPECT_LE(rate, 350) << doc["mainParameters"]["heartRate"];
        EXPECT_GE(rates[rates.size() / 2], 0.94 * c.bpm);
        EXPECT_LE(rates[rates.size() / 2], 1.06 * c.bpm);
    }
}

// A polymorphic ventricular tachycardia at 240 per minute through two
// leads: I and II (the other limb leads derived) at 250 and 1000 per
// second, where the beats were all or nearly all classed ventricular
// against one another and the one group's own beats lead the delineation,
// and II and V5 at 500 per second.  The complex turning from beat to beat
// carries the fast-wide mark and the rhythm reads the wide-QRS tachycardia
// line, urgent, at its rate, beside the line of a recording of fewer
// leads.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaThroughTwoLeadsReadsTheWideQrsLine) {
    ExpectPolymorphicWideRhythmStored(
        {{{250, 9, 3}, kThroughIAndII}, {{1000, 9, 2}, kThroughIAndII}, {{500, 10, 4}, kThroughIIAndV5}});
}

// A polymorphic ventricular tachycardia at 240 per minute whose complexes,
// changing their form as they turn, were measured from 0.11 to 0.29 s wide:
// fewer than nine in ten of the widths were 0.12 s or more, or fewer than
// three in four lay within a fifth below their median, and the fast-wide
// mark was not set.  Such draws were refused ("Мало нормальных
// комплексов", "Трудно разобраться с отв.AVF", with no line for too few
// normal beats, or for no cycle to find the P wave in) or read as atrial
// fibrillation with a conduction over an accessory pathway.  A turning
// complex's widths count as wide where three in four are 0.12 s or more,
// however they spread; the rhythm reads the wide-QRS tachycardia line,
// urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaOfSpreadWidthsReadsTheWideQrsLine) {
    const PolymorphicCase cases[] = {{250, 10, 3}, {250, 10, 4}, {500, 9, 3},
                                     {500, 10, 2}, {1000, 10, 2}, {1000, 11, 4}};
    ExpectPolymorphicTachycardiaRead(cases);
}

// A polymorphic ventricular tachycardia at 240 per minute turning once in 8
// beats: where the complex turns through the null of most leads, the waves
// of neighbouring beats match at a cosine of 0.6 only, and their best
// alignment stands some samples off their time (an interval of 75 samples
// among steps of 63), one interval in four.  The steps failed the class
// test, the beats, classed ventricular, could not lead the delineation,
// and the ECG was refused ("Мало нормальных комплексов").  An interval
// outside the class between waves that match below 0.7 is left out of the
// test (at most one in three); the rhythm reads the wide-QRS tachycardia
// line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaTurningThroughTheNullReadsTheWideQrsLine) {
    const PolymorphicCase cases[] = {{250, 8, 1}, {500, 8, 1}};
    ExpectPolymorphicTachycardiaRead(cases);
}

// A polymorphic ventricular tachycardia at 240 per minute turning once in 8
// beats at 1000 per second, where the main peaks of two beats whose onsets
// stand 51 samples apart lie within a few samples of each other: the
// earlier wave moved up to half an interval reached the later wave itself
// and matched it at a cosine of 1, the two beats were taken for one
// complex, and with a beat missed every fourth beat the steps failed the
// class test; no lead led the delineation and the ECG was refused ("Мало
// нормальных комплексов").  Beats whose onsets stand half an interval apart
// or more are matched off the later wave; the rhythm reads the wide-QRS
// tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaWithPeaksCloseTogetherReadsTheWideQrsLine) {
    const PolymorphicCase cases[] = {{1000, 8, 4}};
    ExpectPolymorphicTachycardiaRead(cases);
}

// A polymorphic ventricular tachycardia at 260 per minute turning once in 8
// or 10 beats, at every sample rate: the T wave of each complex runs into
// the next one, the fused end of one beat in two crosses it and takes the
// next complex's onset, and the beat after it is left without a fused
// onset.  The measured beats stood two steps apart, the complex turned
// twice as far between them: their waves matched at cosines of 0.4 to
// 0.7, below 0.5 in more than one pair in four, and with hardly three
// neighbouring beats measured in a row no pair two apart was left to weigh
// the neighbours against.  No fast-wide mark was set, and such draws were
// refused ("Мало нормальных комплексов", "Трудно разобраться с отв.II /
// AVR / AVF / V5").  The beat whose onset the end before it took shows its
// wave from that onset, a neighbour of both beats beside it; the rhythm
// reads the wide-QRS tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaWhoseEndsTakeTheNextOnsetReadsTheWideQrsLine) {
    const PolymorphicCase cases[] = {{250, 8, 5, 260},  {250, 10, 8, 260},  {500, 8, 4, 260},
                                     {500, 10, 4, 260}, {1000, 8, 4, 260}, {1000, 10, 4, 260}};
    ExpectPolymorphicTachycardiaRead(cases);
}

// A polymorphic ventricular tachycardia at 280 and 300 per minute turning
// once in 8, 10 or 12 beats, at every sample rate.  The end walk of many
// beats crosses the T wave to the next complex's onset, and the beats
// whose walks stop at the complex itself measure it 0.10 to 0.12 s at the
// forms of the turn whose edges stand near the baseline, a quarter of the
// widths and more: fewer than three in four were 0.12 s wide, no fast-wide
// mark was set, and such draws were refused ("Мало нормальных комплексов",
// "Трудно разобраться с отв.AVF / V2") or read as atrial fibrillation
// ("-Фибрилляция предсердий (тахисистолическая форма) с ЧСС 109 - 194 -
// 288 уд/мин.").  Where the ends of a fifth of the beats or more reach the
// next onset, three in four of the widths 0.10 s or more and their median
// 0.12 s or more, the turning complex carries the mark; the rhythm reads
// the wide-QRS tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaAt300MeasuredShortAtItsTurnReadsTheWideQrsLine) {
    const PolymorphicCase cases[] = {{250, 8, 1, 300},   {250, 10, 1, 300},  {250, 12, 3, 300},
                                     {500, 8, 2, 300},   {500, 10, 2, 300},  {500, 12, 6, 300},
                                     {1000, 8, 3, 300},  {1000, 10, 4, 300}, {1000, 12, 1, 300},
                                     {250, 10, 2, 280},  {500, 8, 7, 280},   {1000, 12, 3, 280}};
    ExpectPolymorphicTachycardiaRead(cases);
}

// A polymorphic ventricular tachycardia at 240 to 260 per minute turning
// once in 8 beats, at every sample rate: the complex passes through the
// null of both leading leads of the detection every fourth beat, and the
// beat there was seen by two or three other leads only.  The gaps of two
// steps drew the mean interval of the merged cycles up (78 to 84 samples
// for steps of 63), no gap was 1.7 mean intervals long, and the complex
// there opened no cycle: one beat in four was missing.  Such draws were
// refused ("Мало нормальных комплексов", "Трудно разобраться с отв.V4 /
// V6"), read "-Фибрилляция предсердий (тахисистолическая форма) с ЧСС 227
// уд/мин." (250 per minute at 500 per second, seed 5), or read the
// wide-QRS line at 234 and 242 per minute for 250 and 260.  Where the
// merged cycles keep a fast step, a complex another lead sees too in the
// middle of a gap of two steps opens its cycle, and the waves aligned
// into and out of the beat at the null may both stand some samples off
// (an interval of 76 samples, then 52, among steps of 63); the rhythm
// reads the wide-QRS tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaMissedAtTheLeadingLeadsNullReadsTheWideQrsLine) {
    const PolymorphicCase cases[] = {{250, 8, 4, 240},  {250, 8, 5, 240},  {500, 8, 4, 250}, {500, 8, 5, 250},
                                     {1000, 8, 5, 250}, {1000, 8, 2, 260}, {1000, 8, 5, 260}};
    ExpectPolymorphicTachycardiaRead(cases);
}

// A polymorphic ventricular tachycardia at 300 per minute turning once in
// 8 or 12 beats, at 500 and 1000 per second, whose detection misses every
// second or third complex as it turns: the beats it found stand 80 samples
// apart as a median, and the cycle averaged about the beats standing apart
// from both neighbours repeats at the rhythm's own step (43 to 49 samples)
// before its apex.  The turning complexes were taken for a sawtooth of
// flutter waves beside a narrow complex, the leads that measure them whole
// left out and the fused width not taken: the QRS came out 0.09 s, and the
// recording, marked a fast rhythm of wide complexes, read "-Ритм из
// АВ-соединения с ЧСС 288 - 300 уд/мин." with ventricular extrasystoles
// and a run of ventricular tachycardia, level 6.  A marked rhythm whose
// complexes turn from beat to beat tells no sawtooth beside them; it reads
// the wide-QRS tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaAt300MissingComplexesTellsNoSawtooth) {
    const PolymorphicCase cases[] = {{500, 8, 4, 300}, {1000, 12, 4, 300}, {1000, 12, 6, 300}};
    ExpectPolymorphicTachycardiaRead(cases);
}

// A polymorphic ventricular tachycardia at 300 and 310 per minute turning
// once in 12 or 13 beats, whose complex stays near the null of most of the
// twelve leads over three beats: the detection misses all three, and the
// waves of the beats on either side stand four steps apart (216 samples
// among steps of 50).  The beats carried the fast-wide mark, but a span of
// four steps broke the interval their waves keep, no beat was left to lead
// the delineation, and the ECG was refused ("Мало нормальных комплексов,
// ЭКГ не подлежит анализу").  Beats under the mark keep their interval
// across such a span; the rhythm reads the wide-QRS tachycardia line,
// urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaMissingThreeComplexesInARowReadsTheWideQrsLine) {
    const PolymorphicCase cases[] = {{250, 12, 2, 300}, {500, 12, 9, 310}, {1000, 13, 9, 310}};
    ExpectPolymorphicTachycardiaRead(cases);
}

// A sinus tachycardia at 190 per minute whose complexes, stretched to
// about 0.12 s, repeat from beat to beat, and whose widths, P waves fused
// onto some complexes, spread as a turning complex's may: each beat
// matches its neighbour about as well as the beat two before it, by chance
// a little better.  Only a complex alike to no one median complex has the
// widths of a turning one; this rhythm is not marked, reads no wide-QRS
// tachycardia line and is not urgent.
TEST_F(FastestVentricularRhythmAnswer, SteadyComplexOfSpreadWidthsIsNoTurningComplex) {
    struct Case {
        int sample_rate;
        uint32_t seed;
    };
    const Case cases[] = {{250, 1}, {250, 5}, {500, 1}, {500, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sample_rate) + " per second, seed " + std::to_string(c.seed));
        ResetProcessState();
        SyntheticEcgOptions o = SinusAt(c.seed, 190);
        o.sample_rate = c.sample_rate;
        o.qrs_scale = 1.45;
        const ordered_json doc = Answer(o, AllLeads());
        EXPECT_EQ(WA().beatresults.FastWideRhythm, 0);
        ExpectLines(ConclusionLines(doc), {}, {kWide});
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// A polymorphic ventricular tachycardia at 240 per minute recorded in two
// lead groups of six, each group finding and measuring its beats on its
// own leads.  Once a turn the complex comes to a form whose first and last
// parts stand near the baseline of every lead of a group: one beat in eight
// to four measured 0.10 to 0.12 s there, and the widths of the changing
// complex spread from 0.10 to 0.34 s, so that no group held nine wide
// widths in ten about one median and no fast-wide mark was set: such draws
// were refused ("Трудно разобраться", "Мало нормальных комплексов") or read
// as atrial fibrillation.
// The complex turning from beat to beat, three in four of its widths and
// their median wide, carries the mark in each group; the rhythm reads the
// wide-QRS tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaInTwoLeadGroupsReadsTheWideQrsLine) {
    const PolymorphicCase cases[] = {{500, 12, 2}, {1000, 10, 1}, {1000, 10, 3}, {1000, 10, 4}};
    for (const PolymorphicCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.sample_rate) + " per second, a turn of " + std::to_string(c.beats_per_turn) +
                     " beats, seed " + std::to_string(c.seed));
        ExpectWideRhythmStoredAs(PolymorphicVentricularTachycardiaFile(240, c.sample_rate, c.beats_per_turn, c.seed),
                                 kTwoGroupsOfSix, 240);
    }
}

// A polymorphic ventricular tachycardia at 240 per minute in two lead
// groups of six and through two leads, where a group's detection missed a
// complex now and then as it turned through the group's null: the long RR
// over it was taken for a blocked P wave, and beside the wide-QRS line
// stood "-Синоатриальная блокада II степени", "-АВ-блокада II степени
// (Мобитц II)" or "-Блокированные предсердные экстрасистолы".  Where the
// turning complexes keep one interval on their waves, a long RR is a
// complex the detection missed: the rhythm reads the wide-QRS tachycardia
// line, urgent, at its rate, and no block.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaMissingComplexesReadsNoBlock) {
    ExpectPolymorphicWideRhythmStored({{{1000, 12, 2}, kTwoGroupsOfSix},
                                       {{500, 10, 3}, kTwoGroupsOfSix},
                                       {{500, 12, 2}, kThroughIAndII},
                                       {{1000, 10, 4}, kThroughIAndII},
                                       {{1000, 10, 3}, kThroughIIAndV5},
                                       {{500, 10, 4}, kThroughV1AndV5}},
                                      {"блокада", "Блокированные"});
}

// A polymorphic ventricular tachycardia at 240 per minute in two lead
// groups of six and through two leads, where a group's detection misses
// the complex each time it turns through the null of the group's leads,
// one complex in three or four, at times two in a row.  The waves on
// either side of a missed complex have turned by two or three beats from
// one another, and their best alignment stands some samples off their time
// (139 to 144 samples for the 125 of two steps at 250 per second, 203 for
// the 188 of three): the halves of such spans fell outside the class of
// the step and were left out more than one interval in three, and a span
// of three steps ended the test at once.  Such draws read "-Фибрилляция
// предсердий (тахисистолическая форма)", some with a conduction over an
// accessory pathway, or were refused ("Мало нормальных комплексов").  A
// span within a third of a step of its whole number of steps counts as
// those steps where the one-step intervals keep the class; the rhythm
// reads the wide-QRS tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaMissingComplexesAtTheNullReadsTheWideQrsLine) {
    ExpectPolymorphicWideRhythmStored({{{250, 10, 1}, kTwoGroupsOfSix},
                                       {{250, 12, 3}, kTwoGroupsOfSix},
                                       {{500, 10, 4}, kTwoGroupsOfSix},
                                       {{500, 11, 4}, kTwoGroupsOfSix},
                                       {{1000, 9, 2}, kTwoGroupsOfSix},
                                       {{1000, 12, 4}, kTwoGroupsOfSix},
                                       {{250, 12, 3}, kThroughIAndII},
                                       {{1000, 12, 2}, kThroughIIAndV5},
                                       {{500, 12, 2}, kThroughIIAndV5},
                                       {{250, 11, 2}, kThroughV1AndV5},
                                       {{1000, 12, 4}, kThroughV1AndV5}});
}

// A polymorphic ventricular tachycardia at 240 per minute recorded in
// three lead groups of four and through two leads (I and II, II and V1,
// V1 and V5, II and V5).  In a group of two to four recorded leads the
// turning complex's edges stay near the baseline of the group's leads over
// much of the turn: a quarter to a half of the beats measured 0.09 to
// 0.12 s about a median of 0.14 to 0.16 s, fewer than three widths in four
// were wide, and no fast-wide mark was set.  Such draws were refused
// ("Мало нормальных комплексов", "Трудно разобраться с отв.AVR / V4") or
// read as atrial fibrillation or "-Ритм не определён".  In so few leads
// half the widths and their median wide, the turning complex carries the
// mark; the rhythm reads the wide-QRS tachycardia line, urgent, at its
// rate.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaMeasuredShortInFewLeadsReadsTheWideQrsLine) {
    ExpectPolymorphicWideRhythmStored({{{250, 9, 3}, kThreeGroupsOfFour},
                                       {{500, 12, 2}, kThreeGroupsOfFour},
                                       {{1000, 10, 1}, kThreeGroupsOfFour},
                                       {{1000, 11, 1}, kThreeGroupsOfFour},
                                       {{500, 10, 3}, kThroughIAndII},
                                       {{1000, 11, 1}, kThroughIAndII},
                                       {{250, 9, 3}, kThroughIIAndV1},
                                       {{1000, 9, 2}, kThroughIIAndV1},
                                       {{1000, 12, 4}, kThroughIIAndV1},
                                       {{1000, 10, 1}, kThroughV1AndV5},
                                       {{500, 11, 4}, kThroughV1AndV5},
                                       {{250, 12, 3}, kThroughIIAndV5},
                                       {{1000, 11, 1}, kThroughIIAndV5}});
}

// A polymorphic ventricular tachycardia at 240 per minute turning once in 8
// beats, recorded in three lead groups of four and through two leads (I
// and II, II and V5): a group's detection misses the complex each time it
// turns through the group's null, one complex in four, and the waves on
// either side align some samples late (141 or 142 samples for the 126 of
// two steps).  The halves of these spans, 70 or 71 samples, were as many
// as the one-step intervals of 63, the median step fell among the halves,
// and the one-step intervals lay outside its class: such draws read atrial
// fibrillation or were refused ("Мало нормальных комплексов").  Where the
// median step fails, the median of the one-step intervals, three in four
// of them within half a class width of it, is the step; the rhythm reads
// the wide-QRS tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaMissingEveryFourthComplexReadsTheWideQrsLine) {
    ExpectPolymorphicWideRhythmStored({{{1000, 8, 1}, kThreeGroupsOfFour},
                                       {{500, 8, 2}, kThroughIAndII},
                                       {{1000, 8, 4}, kThroughIAndII},
                                       {{1000, 8, 1}, kThroughIIAndV5},
                                       {{500, 8, 2}, kThroughIIAndV5},
                                       {{250, 8, 1}, kThroughIIAndV5}});
}

// A polymorphic ventricular tachycardia at 250 to 300 per minute turning
// once in 8 beats at 250 per second: the strongest lead of the detection
// (II) measures its complex 1 to 2 mV in most beats and 0.04 to 0.22 mV in
// the beats that pass its null, and its reference beat, taken among its
// narrower beats, was one of those (0.16 mV).  The leading lead's small
// reference refused the recording before any beat was fused ("Мало
// нормальных комплексов, ЭКГ не подлежит анализу").  Where the beats come
// at 130 per minute or faster and three in four of the lead's beats reach
// the limit, the small reference is the complex at the null; the rhythm
// reads the wide-QRS tachycardia line, urgent, at its rate.  Ventricular
// fibrillation through II and V5 whose reference in V5 is as small stays
// refused, and reads no rhythm.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaWithASmallReferenceAtTheNullReadsTheWideQrsLine) {
    const PolymorphicCase cases[] = {{250, 8, 3, 250}, {250, 8, 4, 260}, {250, 8, 3, 300}, {250, 8, 1, 250}};
    ExpectPolymorphicTachycardiaRead(cases);

    EdfFile f = VentricularFibrillationFile(250, 8);
    KeepLeads(f, {2, 11});
    ResetProcessState();
    const ordered_json doc = AnswerToEdf(BuildEdf(f));
    EXPECT_EQ(WA().run.AbortFlag, 1);
    EXPECT_EQ(doc["commonRec"]["code"], "0");
    ExpectLines(ConclusionLines(doc), {"Мало нормальных"}, {"Фибрилляция", "Трепетание", "Синусов", kWide, "ритм с ЧСС"});
    EXPECT_EQ(doc["decision"]["cito"], "false");
}

// A polymorphic ventricular tachycardia at 250 per minute turning once in 8
// beats at 250 per second (seed 5): every fourth complex passes the null of
// both leading leads of the detection, and the leads that see it find it at
// lobes of their own, two of them within the tolerance of any one, one
// short of the quorum.  The merged cycles kept their step of 60 samples,
// but those complexes opened no cycle: one beat in four was missing, the
// intervals kept no one step, and the recording was refused ("Мало
// нормальных комплексов, ЭКГ не подлежит анализу").  In a group of all
// twelve leads a complex one lead short of the quorum sees in the middle of
// a gap of two fast steps opens its cycle; the rhythm reads the wide-QRS
// tachycardia line, urgent, at its rate.  The same draw at 500 per second
// and the draw of seed 1 keep their reading.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaSeenShortOfTheQuorumAtTheNullReadsTheWideQrsLine) {
    const PolymorphicCase cases[] = {{250, 8, 5, 250}, {500, 8, 5, 250}, {250, 8, 1, 250}};
    ExpectPolymorphicTachycardiaRead(cases);
}

// A polymorphic ventricular tachycardia at 240 per minute, 1000 per second,
// a turn of 8 beats, stored in three lead groups of four.  The intervals
// that entered the final mean RR were all intervals the beat pass left
// unmeasured (0, a complex without its onset): the mean came out 0, the
// heart rate's 15000 / 0 ran out of the 32-bit range, and the request was
// answered with the processing-error refusal document in place of a
// reading.  An unmeasured interval spans no time and enters no mean: the
// rhythm reads the wide-QRS tachycardia line, urgent, at its rate.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaWithUnmeasuredIntervalsIsReadNotRefused) {
    ExpectPolymorphicWideRhythmStored({{{1000, 8, 3}, kThreeGroupsOfFour}});
}

// A polymorphic ventricular tachycardia at 300 per minute turning once in 8
// beats at 250 and 1000 per second: the detection misses one complex in
// three and its point moves along the turning complex, so that the
// intervals between the beats found run from 31 to 129 samples about a
// median of 63 to 65 for a step of 50, and no step was kept: no fast-wide
// mark was set and such draws were refused ("Трудно разобраться с
// отв.AVF").  The waves at their best alignment keep the step of 50, shorter
// than the beats' median interval; the rhythm reads the wide-QRS
// tachycardia line, urgent, at its rate.  A ventricular fibrillation at 500
// per second (seed 9) whose waves align at a step longer than its beats'
// median interval still reads no rhythm.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaAt300KeepingNoStepOnItsBeatsReadsTheWideQrsLine) {
    const PolymorphicCase cases[] = {{250, 8, 2, 300}, {250, 8, 4, 300}, {1000, 8, 4, 300}};
    ExpectPolymorphicTachycardiaRead(cases);

    ResetProcessState();
    const ordered_json doc = AnswerToEdf(VentricularFibrillationEdf(500, 9));
    EXPECT_EQ(WA().beatresults.FastWideRhythm, 0);
    ExpectLines(ConclusionLines(doc), {}, {"Фибрилляция", "Трепетание", "Синусов", kWide, "ритм с ЧСС"});
    EXPECT_EQ(doc["decision"]["cito"], "false");
}

// A polymorphic ventricular tachycardia at 255 to 310 per minute whose
// detection misses the complexes near the null of the leads as it turns:
// the waves on either side of a missed complex have turned by two beats or
// more, and their best alignment stands some samples late even where each
// part of the span falls in the class of the step (116 samples for the
// 100 of two steps at 300 per minute, 216 for the 200 of four).  Summed
// with the one-step intervals, the spans drew the mean step up by a
// twentieth: "... с ЧСС 278 уд/мин." for a tachycardia at 300, 259 at
// 270, 242 at 255, 288 at 310.  The rate is the one-step intervals' in the
// class, the waves of neighbouring beats; the rhythm reads the wide-QRS
// tachycardia line, urgent, at its rate within 4 %.
TEST_F(FastestVentricularRhythmAnswer, PolymorphicTachycardiaMissingComplexesReadsTheRateOfItsNeighbouringBeats) {
    const PolymorphicCase cases[] = {{250, 10, 4, 300}, {500, 9, 5, 300},  {250, 9, 1, 270},
                                     {1000, 8, 1, 255}, {500, 12, 8, 310}, {1000, 11, 9, 310}};
    ExpectPolymorphicTachycardiaRead(cases, 0.04);
}
