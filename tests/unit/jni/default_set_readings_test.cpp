// Single recordings of the synthetic generator against the default tables,
// sent as short requests: the statements their conclusion names (the
// comparisons of two recordings are in series_dynamics_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "jni/request_entry.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/process_state.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"
#include "support/synthetic_ecg.h"
#include "support/synthetic_edf.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

SyntheticEcgOptions Slow() { return SinusAt(34, 38); }

// Sinus tachycardia, a statement of class 2.
SyntheticEcgOptions Fast() { return SinusAt(37, 110); }

// A ventricular beat after every sinus beat.
SyntheticEcgOptions Bigeminy() {
    SyntheticEcgOptions o = PlainRecording(35);
    o.beats = WithVentricularBeats(0.90, 0.50, 1, 1, 40);
    return o;
}

// The anterior ST elevation at 75 per minute, its V2 P wave drawn two-phase
// as V1 and V2 often show it.
SyntheticEcgOptions AnteriorStElevationTwoPhaseV2P() {
    SyntheticEcgOptions o = AnteriorStElevation(32);
    o.heart_rate_bpm = 75;
    o.chest[1].p_form = PForm::kBiphasic;
    return o;
}

// Sinus rhythm at 96 per minute with the depressed PR segment and the
// diffuse ST elevation of pericarditis: PR 0.05 mV down and ST 0.2 mV up
// along the frontal axis of +60 degrees (II, III, aVF, I), PR 0.03 mV down
// and ST 0.2 mV up in V3..V6, ST 0.2 mV up in V2.
SyntheticEcgOptions PericarditisLike() {
    SyntheticEcgOptions o = PlainRecording(40);
    o.heart_rate_bpm = 96;
    o.frontal_axis_deg = 60.0;
    o.frontal.st = 0.20;
    o.frontal.pr = -0.05;
    for (int v = 1; v < 6; ++v) o.chest[v].st = 0.20;
    for (int v = 2; v < 6; ++v) o.chest[v].pr = -0.03;
    return o;
}

constexpr int kAvl = 5;
class DefaultSetReadings : public DefaultTablesTest {};

}  // namespace

// Axis -55 degrees with the frontal q deepened: qR in I and aVL, rS in II,
// III and aVF.  The R apex of aVL stands about 45 ms after the onset of its
// q wave.
TEST_F(DefaultSetReadings, AnteriorFascicularBlockIsNamed) {
    SyntheticEcgOptions o = PlainRecording(31);
    o.frontal_axis_deg = -55.0;
    o.frontal.q = -0.20;
    const ordered_json doc = Answer(o, AllLeads());
    const auto lines = ConclusionLines(doc);
    // The recording is what it is meant to be, as measured.
    const Tpar& m = WA().meas.Measurements;
    EXPECT_LE(m.Values[0][tpar::ecg_field::kAxis], -45.0f);
    EXPECT_GT(m.Values[kAvl][tpar::lead_field::kQ], 0.0f);
    EXPECT_GT(m.Values[kAvl][tpar::lead_field::kR], m.Values[kAvl][tpar::lead_field::kS]);
    for (int lead : {2, 3, 6})
        EXPECT_GT(m.Values[lead][tpar::lead_field::kS], m.Values[lead][tpar::lead_field::kR]) << lead;
    // The R-peak time of aVL as the tables read it: the q duration plus the
    // R's width at 40 % of its height.
    EXPECT_GE(m.Values[kAvl][tpar::lead_field::kQDuration] + m.Values[kAvl][tpar::lead_field::kIntrinsicoid], 0.045f);
    EXPECT_TRUE(Holds(lines, "-Блокада передней ветви левой ножки пучка Гиса")) << Joined(lines);
    EXPECT_EQ(doc["commonRec"]["code"], "2");
}

// Atrial flutter at 300 per minute, conducted 3:1, whose negative flutter
// waves stand on the ST segment of II, III and aVF and one of them before
// every QRS, where the P-wave search takes it for a P wave.  Three waves a
// beat are no sinus P wave: the rhythm reads as the flutter, and its waves
// are read as no ST elevation, no acute injury and no early-repolarisation
// pattern.
TEST_F(DefaultSetReadings, FlutterWavesOnTheStAreNoEarlyRepolarisationBesideInjury) {
    SyntheticEcgOptions o = PlainRecording(15);
    o.atrial.rhythm = AtrialRhythm::kFlutter;
    o.atrial.conduction = {3};
    o.atrial.flutter_mv[1] = -0.22;
    o.atrial.flutter_av_s = 0.15;
    const ordered_json doc = Answer(o, AllLeads());
    const auto lines = ConclusionLines(doc);
    EXPECT_TRUE(Holds(lines, "-Трепетание предсердий (правильная форма) с проведением 3:1")) << Joined(lines);
    for (const char* wrong : {"-Синусовый ритм", "повреждение", "подъём", "-Феномен ранней реполяризации желудочков"})
        EXPECT_FALSE(Holds(lines, wrong)) << wrong << Joined(lines);
    EXPECT_EQ(doc["decision"]["cito"], "false");
}

// Axis -43 degrees (read -42), just above the -45 of the block, with the same
// qR in aVL and rS in II, III and aVF: the block is only possible, and the
// main conclusion names the left axis deviation beside it.
TEST_F(DefaultSetReadings, PossibleFascicularBlockKeepsTheAxisDeviation) {
    SyntheticEcgOptions o = PlainRecording(31);
    o.frontal_axis_deg = -43.0;
    o.frontal.q = -0.20;
    const ordered_json doc = Answer(o, AllLeads());
    const Tpar& m = WA().meas.Measurements;
    EXPECT_GT(m.Values[0][tpar::ecg_field::kAxis], -45.0f);
    EXPECT_LE(m.Values[0][tpar::ecg_field::kAxis], -30.0f);
    EXPECT_GT(m.Values[kAvl][tpar::lead_field::kQ], 0.0f);
    EXPECT_GT(m.Values[kAvl][tpar::lead_field::kR], m.Values[kAvl][tpar::lead_field::kS]);
    for (int lead : {2, 3, 6})
        EXPECT_GT(m.Values[lead][tpar::lead_field::kS], m.Values[lead][tpar::lead_field::kR]) << lead;
    std::vector<std::string> main;
    for (const auto& [key, value] : doc["decision"]["abnormalities"].items())
        if (key.rfind("abnormality", 0) == 0) main.push_back(value.get<std::string>());
    EXPECT_TRUE(Holds(main, "-Отклонение электрической оси сердца влево")) << Joined(ConclusionLines(doc));
    EXPECT_FALSE(Holds(main, "Блокада передней ветви")) << Joined(ConclusionLines(doc));
    EXPECT_TRUE(Holds(ConclusionLines(doc), "Блокада передней ветви левой ножки пучка Гиса")) << Joined(ConclusionLines(doc));
}

// A recording of fewer than twelve leads (each signal under its own label;
// the import places them in the order of the file) is read for its rhythm
// alone: its rate, rhythm, ectopy, pauses and AV conduction, one line saying
// so, and no statement that needs particular leads.
TEST_F(DefaultSetReadings, FewerLeadsAreReadForTheRhythmAlone) {
    using Case = LinesCase;
    // Walls, the ST segment, Q waves, bundle branches and fascicles, chambers,
    // the axis, T waves, QT, voltage, pre-excitation.
    const std::vector<std::string> lead_findings = {" обл.", "ST", "Рубцовые", "ножки", "Гипертрофия", "увеличения",
                                                    "Отклонение", "зубцы Т", "QT", "вольтаж", "WPW"};
    const auto plus = [&](std::vector<std::string> more) {
        more.insert(more.end(), lead_findings.begin(), lead_findings.end());
        return more;
    };
    const Case cases[] = {
        {"V2 of an anterior ST elevation", AnteriorStElevation(32), {8}, {"-Синусовый ритм", kLimited},
         plus({"Острое повреждение"})},
        {"V1 to V3 of an anterior ST elevation", AnteriorStElevation(32), {7, 8, 9}, {kLimited},
         plus({"Острое повреждение"})},
        {"V1 of a left bundle-branch block", LeftBundleBranchBlock(33), {7}, {kLimited}, plus({"Рубцовые"})},
        {"II at 38 per minute", Slow(), {2}, {"-Синусовый ритм с ЧСС  38", "-Синусовая брадикардия", kLimited},
         lead_findings},
        {"II of a ventricular bigeminy", Bigeminy(), {2}, {"-Желудочковая экстрасистолия (бигеминия)", kLimited},
         plus({"АВ-блокада III"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
    // The same slow rhythm in twelve leads: the bradycardia without the line.
    ResetProcessState();
    const auto lines = ConclusionLines(Answer(Slow(), AllLeads()));
    EXPECT_TRUE(Holds(lines, "-Синусовая брадикардия")) << Joined(lines);
    EXPECT_FALSE(Holds(lines, kLimited)) << Joined(lines);
}

// A recording of fewer than twelve leads never reads normal: with nothing of
// the first abnormal class in its rhythm statements, its level is 8 and the
// common advice a recording of all twelve leads, and no member of the
// answer says "Норма" (the short comment holds the codes of its
// statements).  A rhythm statement of its own class keeps that level, the
// first abnormal class 2 as much as any above it: the sinus tachycardia at
// 110 per minute, class 2; the sinus bradycardia below 40 per minute,
// class 3.
TEST_F(DefaultSetReadings, FewerLeadsNeverReadNormal) {
    struct Case {
        const char* name;
        SyntheticEcgOptions options;
        std::vector<int> leads;
        const char* level;
        const char* advice;
        std::string names;
    };
    const char* const kReRecording = "Рекомендация по доснятию ";
    const Case cases[] = {
        {"V2 of an anterior ST elevation", AnteriorStElevation(32), {8}, "8", kReRecording, "-Синусовый ритм"},
        {"V1 to V3 of an anterior ST elevation", AnteriorStElevation(32), {7, 8, 9}, "8", kReRecording, kLimited},
        {"II and V1 of an anterior ST elevation", AnteriorStElevation(32), {2, 7}, "8", kReRecording,
         "-Синусовый ритм"},
        {"aVL of a left bundle-branch block", LeftBundleBranchBlock(33), {kAvl}, "8", kReRecording, kLimited},
        {"II at 110 per minute", Fast(), {2}, "2", "Не существенные изменения. Обращения к врачу не требуется ",
         "-Синусовая тахикардия"},
        {"I to aVF at 110 per minute", Fast(), {1, 2, 3, 4, 5, 6}, "2",
         "Не существенные изменения. Обращения к врачу не требуется ", "-Синусовая тахикардия"},
        {"II at 38 per minute", Slow(), {2}, "3",
         "Не существенная патология. При наличии жалоб обратиться к врачу", "-Синусовая брадикардия"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        const ordered_json doc = Answer(c.options, c.leads);
        const auto lines = ConclusionLines(doc);
        EXPECT_TRUE(Holds(lines, c.names)) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["commonRec"]["text"], c.advice);
        EXPECT_EQ(doc["decision"]["deliveryRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["cito"], "false");
        const std::string text = doc.dump();
        EXPECT_EQ(text.find("Норма"), std::string::npos) << text.substr(0, 400);
        EXPECT_EQ(text.find("НОРМА"), std::string::npos);
        EXPECT_EQ(text.find("Вариант нормы"), std::string::npos);
    }
    // Twelve leads of a normal recording still read normal.
    ResetProcessState();
    const ordered_json normal = Answer(PlainRecording(36), AllLeads());
    EXPECT_EQ(normal["commonRec"]["code"], "1");
    EXPECT_NE(normal.value("shortComment", std::string()).find("НОРМА"), std::string::npos);
}

// Every answer that is not refused names the rhythm: where no rhythm
// statement stands, the rhythm not determined, which names no finding and
// leaves the level as the other statements give it.  The short comment holds
// the codes of the statements written.
TEST_F(DefaultSetReadings, EveryAnswerNamesTheRhythm) {
    using Case = LinesCase;
    const Case cases[] = {
        // Lead II's P wave reads two-phase over the depressed PR segment, its
        // positive part the larger (I and aVF upright): sinus rhythm.
        {"twelve leads of a pericarditis-like recording", PericarditisLike(), AllLeads(),
         {"-Синусовый ритм с ЧСС  96", "-Острое повреждение миокарда с подъёмом сегмента ST"}, {kUndetermined}, "7",
         "СР,ОКС ST"},
        // The one lead's P wave is two-phase: sinus rhythm is named without
        // lead II from an upright one only.
        {"V2 of an anterior ST elevation, two-phase P", AnteriorStElevationTwoPhaseV2P(), {8},
         {kUndetermined, kLimited}, {"Синусовый ритм", "Острое повреждение"}, "8", "РИТМ НЕОПР"},
        {"V2 of an anterior ST elevation, upright P", AnteriorStElevation(32), {8}, {"-Синусовый ритм", kLimited},
         {kUndetermined}, "8", "СР"},
        {"twelve leads of an anterior ST elevation, two-phase P in V2", AnteriorStElevationTwoPhaseV2P(), AllLeads(),
         {"-Синусовый ритм", "-Острое повреждение миокарда с подъёмом сегмента ST"}, {kUndetermined}, "7",
         "СР,ОКС ST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["deliveryRec"]["code"], c.level);
        ASSERT_TRUE(doc.contains("shortComment")) << doc.dump().substr(0, 400);
        EXPECT_EQ(doc["shortComment"], c.short_comment);
    }
}

namespace {

// Sinus rhythm whose P wave the interatrial block widens to about 0.15 s with
// a late negative part in II, III and aVF (+0.18/-0.07 mV in II), upright in I.
SyntheticEcgOptions InteratrialBlock() {
    SyntheticEcgOptions o = PlainRecording(41);
    o.heart_rate_bpm = 80;
    o.lead_i.p = 0.06;
    o.lead_ii.p = 0.18;
    o.lead_ii.p_form = PForm::kLateNegative;
    return o;
}

// Sinus rhythm at 88 per minute with the PR segment depressed 0.08 mV along
// the P axis and no ST change.
SyntheticEcgOptions DepressedPrSegment() {
    SyntheticEcgOptions o = PlainRecording(45);
    o.heart_rate_bpm = 88;
    o.frontal_axis_deg = 60.0;
    o.frontal.pr = -0.08;
    return o;
}

// The anterior fascicular block (axis -55 degrees, qR in aVL) whose atrial
// repolarisation of 0.03 mV makes lead II's P wave two-phase (+1.6/-0.4 mm).
SyntheticEcgOptions FascicularBlockTwoPhaseIIP() {
    SyntheticEcgOptions o = PlainRecording(31);
    o.frontal_axis_deg = -55.0;
    o.frontal.q = -0.20;
    o.frontal.pr = -0.03;
    return o;
}

// An atrial rhythm from the left: P negative in I, aVL, V5 and V6, upright in
// II, III and aVF.
SyntheticEcgOptions LeftAtrialRhythm() {
    SyntheticEcgOptions o = PlainRecording(43);
    o.lead_i.p = -0.06;
    o.lead_ii.p = 0.10;
    o.chest[4].p = -0.05;
    o.chest[5].p = -0.05;
    return o;
}

// A normal recording at an axis of about +45 degrees (aVL and III of a
// QRS of their own), read with the arm electrodes exchanged.
SyntheticEcgOptions BeforeArmElectrodesExchanged() {
    SyntheticEcgOptions o = PlainRecording(42);
    o.lead_i = {0.10, -0.04, 0.90, -0.10, 0.25};
    o.lead_ii = {0.13, -0.05, 1.30, -0.15, 0.35};
    return o;
}

const std::string kSinus = "-Синусовый ритм";

struct SinusCase {
    const char* name;
    SyntheticEcgOptions options;
    std::vector<std::string> must, must_not;
    const char* level;
};

}  // namespace

// A P wave of II measured two-phase with its positive part the larger, the P
// wave of I or aVF upright, is a sinus P wave: the interatrial block, the
// depressed PR segment and the fascicular block read sinus rhythm with their
// rate.  The P wave the negative part lengthens names the left atrium, as
// the P duration always did (level 2).
TEST_F(DefaultSetReadings, TwoPhaseIIPWithTheLargerPositivePartIsSinus) {
    const SinusCase cases[] = {
        {"interatrial block", InteratrialBlock(), {"-Синусовый ритм с ЧСС  80"}, {kUndetermined}, "2"},
        {"PR segment depressed 0.08 mV", DepressedPrSegment(), {"-Синусовый ритм с ЧСС  88"}, {kUndetermined}, "2"},
        {"anterior fascicular block", FascicularBlockTwoPhaseIIP(),
         {"-Синусовый ритм с ЧСС  72", "-Блокада передней ветви левой ножки пучка Гиса"}, {kUndetermined}, "2"},
    };
    for (const SinusCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        const ordered_json doc = Answer(c.options, AllLeads());
        const Tpar& m = WA().meas.Measurements;
        // Lead II's P wave is two-phase as measured, its positive part the larger.
        EXPECT_EQ(m.LeadCodes[2][tpar::lead_code::kPPhase], 4);
        EXPECT_GT(m.Values[2][tpar::lead_field::kPPositive], m.Values[2][tpar::lead_field::kPNegative]);
        EXPECT_GT(m.Values[2][tpar::lead_field::kPNegative], 0.0f);
        ExpectLines(ConclusionLines(doc), c.must, c.must_not);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// A P wave negative in I is no sinus P wave, however upright in II, III and
// aVF: the rhythm is not determined (of class 1: the level is what the other
// statements give).
TEST_F(DefaultSetReadings, PNegativeInIIsNoSinusRhythm) {
    ResetProcessState();
    const ordered_json doc = Answer(LeftAtrialRhythm(), AllLeads());
    const Tpar& m = WA().meas.Measurements;
    EXPECT_EQ(m.LeadCodes[1][tpar::lead_code::kPPhase], 3);
    for (int lead : {2, 3, 6}) EXPECT_EQ(m.LeadCodes[lead][tpar::lead_code::kPPhase], 2) << lead;
    ExpectLines(ConclusionLines(doc), {kUndetermined}, {"Синусов", "Вариант нормы"});
    EXPECT_EQ(doc["commonRec"]["code"], "1");
    EXPECT_EQ(doc["decision"]["cito"], "false");
}

// The arm electrodes exchanged (P and QRS negative in I): statement 64 is
// written and is the answer's reason, a repeated recording (level 8, the
// advice to repeat it), with no sinus rhythm and no axis deviation read from
// the exchanged leads.
TEST_F(DefaultSetReadings, ExchangedArmElectrodesAskForAnotherRecording) {
    ResetProcessState();
    const ordered_json doc = AnswerToEdf(EdfWithArmElectrodesExchanged(BeforeArmElectrodesExchanged()));
    const Tpar& m = WA().meas.Measurements;
    EXPECT_EQ(m.LeadCodes[1][tpar::lead_code::kPPhase], 3);
    EXPECT_GT(m.Values[1][tpar::lead_field::kS], m.Values[1][tpar::lead_field::kR]);
    ExpectLines(ConclusionLines(doc), {kUndetermined}, {"Синусов", "Отклонение электрической оси"});
    EXPECT_EQ(doc["decision"]["regRec"]["text"], "Перепутаны электроды на руках");
    EXPECT_EQ(doc["commonRec"]["code"], "8");
    EXPECT_EQ(doc["commonRec"]["text"], "Рекомендация по доснятию ");
    EXPECT_EQ(doc["decision"]["regRec"]["code"], "64");
    EXPECT_EQ(doc["decision"]["deliveryRec"]["code"], "8");
    EXPECT_EQ(doc["decision"]["cito"], "false");
}

// Controls: a normal sinus rhythm keeps its answer, also with a P wave of
// 0.05 mV in I, with noise and with baseline wander.
TEST_F(DefaultSetReadings, NormalSinusRhythmKeepsItsAnswer) {
    SyntheticEcgOptions low_p = PlainRecording(44);
    low_p.lead_i.p = 0.05;
    SyntheticEcgOptions noisy = PlainRecording(46);
    noisy.noise_uv = 25.0;
    SyntheticEcgOptions wander = PlainRecording(47);
    wander.wander_uv = 300.0;
    const SinusCase cases[] = {
        {"plain", PlainRecording(11), {"-Синусовый ритм с ЧСС  72"}, {}, "1"},
        {"P of 0.05 mV in I", low_p, {"-Синусовый ритм с ЧСС  72"}, {}, "1"},
        {"noise of 25 microvolts", noisy, {"-Синусовый ритм с ЧСС  72"}, {}, "1"},
        {"baseline wander of 0.3 mV", wander, {"-Синусовый ритм с ЧСС  72"}, {}, "1"},
    };
    for (const SinusCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        const ordered_json doc = Answer(c.options, AllLeads());
        const auto lines = ConclusionLines(doc);
        EXPECT_EQ(lines, std::vector<std::string>{c.must.front() + " уд/мин."}) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_EQ(doc["decision"]["regRec"]["code"], "");
    }
}

namespace {

SyntheticEcgOptions AtRate(SyntheticEcgOptions o, double bpm) {
    o.heart_rate_bpm = bpm;
    return o;
}

}  // namespace

// A wide-QRS rhythm that no atrial rhythm drives: the tachycardia is named
// as a wide-QRS tachycardia and urgent by itself, and beside it, as beside
// the wide escape rhythm of complete AV block, nothing is read off the
// ventricular complexes.  A wide QRS after sinus P waves, fibrillation with
// a fast response and an injury in sinus rhythm keep their readings.
TEST_F(DefaultSetReadings, VentricularRhythmIsNamedAndNothingIsReadOffItsComplexes) {
    using Case = LinesCase;
    const auto plus = [](std::vector<std::string> more) {
        more.insert(more.end(), kComplexFindings.begin(), kComplexFindings.end());
        return more;
    };
    const char* const kVentricular = "-Желудочковый ритм";
    const Case cases[] = {
        {"ventricular tachycardia at 170 per minute, AV dissociation", VentricularTachycardia(), AllLeads(),
         {"-Тахикардический ритм с широкими комплексами QRS (желудочковая тахикардия не исключена) с ЧСС"},
         plus({kUndetermined, "Синусов", kVentricular}), "7"},
        {"complete AV block, wide escape at 34 per minute", CompleteBlockWideEscape(), AllLeads(),
         {"-Желудочковый ритм (идиовентрикулярный) с ЧСС", "-АВ-блокада III степени"},
         plus({kUndetermined, "тахикардия"}), "7"},
        {"sinus rhythm at 110 per minute, left bundle-branch block", AtRate(LeftBundleBranchBlock(46), 110), AllLeads(),
         {"-Синусовый ритм", "-Синусовая тахикардия", "-Полная блокада левой ножки пучка Гиса"},
         {kVentricular, kUndetermined}, "5"},
        {"atrial fibrillation at about 180 per minute", FibrillationAt180(), AllLeads(),
         {"-Фибрилляция предсердий (тахисистолическая форма)"}, {kVentricular, kUndetermined}, "5"},
        {"anterior ST elevation in sinus rhythm", AnteriorStElevation(32), AllLeads(),
         {"-Синусовый ритм", "-Острое повреждение миокарда с подъёмом сегмента ST"}, {kVentricular, kUndetermined},
         "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["cito"], std::string(c.level) == "7" ? "true" : "false");
    }
}

// Twelve leads of Gaussian noise (the electrodes off, no ECG): the analysis
// takes the noise peaks for complexes at a ventricular rate no heart
// reaches, fastest above 300 per minute, and finds no P waves.  The answer
// reads no rhythm and no finding: it asks for the recording to be repeated
// (level 8, the re-recording advice), and nothing is urgent.
TEST_F(DefaultSetReadings, NoiseIsReadAsUnreadable) {
    for (uint32_t seed : {11u, 12u, 13u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SyntheticEcgOptions o = PlainRecording(seed);
        o.max_beats = 0;
        o.noise_uv = 300;
        ResetProcessState();
        const ordered_json doc = Answer(o, AllLeads());
        EXPECT_GT(WA().meas.Measurements.Values[0][tpar::ecg_field::kHighestRate], 300.0f);
        EXPECT_EQ(ConclusionLines(doc), std::vector<std::string>{}) << Joined(ConclusionLines(doc));
        EXPECT_EQ(doc["commonRec"]["code"], "8");
        EXPECT_EQ(doc["commonRec"]["text"], "Рекомендация по доснятию ");
        EXPECT_EQ(doc["decision"]["regRec"]["code"], "124");
        EXPECT_EQ(doc["decision"]["regRec"]["text"], "Снимите ЭКГ повторно: запись непригодна для анализа");
        EXPECT_EQ(doc["decision"]["cito"], "false");
        const std::string text = doc.dump();
        EXPECT_EQ(text.find("Вариант нормы"), std::string::npos);
    }
}

// Recordings of a heart keep their reading beside the unreadable one:
// atrial fibrillation with a fast ventricular response, at about 180 and
// about 215 per minute (its shortest RR of 0.24 s well within what AV
// conduction passes), and a normal sinus rhythm under noise or a baseline
// wander.
TEST_F(DefaultSetReadings, FastFibrillationAndDisturbedSinusRhythmKeepTheirReading) {
    const SyntheticEcgOptions af180 = WithFibrillation(PlainRecording(41), 60.0 / 180, 0.03);
    SyntheticEcgOptions af215 = PlainRecording(42);
    af215.atrial.rhythm = AtrialRhythm::kFibrillation;
    af215.rr_s = {0.25, 0.31, 0.26, 0.30, 0.24, 0.32, 0.27, 0.29};
    SyntheticEcgOptions noisy = PlainRecording(43);
    noisy.noise_uv = 40;
    SyntheticEcgOptions wander = PlainRecording(44);
    wander.wander_uv = 200;
    const std::vector<std::string> unread = {"непригодна"};
    const LinesCase cases[] = {
        {"fibrillation at 180 per minute", af180, AllLeads(), {"-Фибрилляция предсердий (тахисистолическая форма)"},
         {"Синусовый", kUndetermined}, "5"},
        {"fibrillation at 215 per minute", af215, AllLeads(), {"-Фибрилляция предсердий (тахисистолическая форма)"},
         {"Синусовый", kUndetermined}, "5"},
        {"sinus rhythm under noise of 40 uV", noisy, AllLeads(), {"-Синусовый ритм с ЧСС  72"}, {kUndetermined}, "1"},
        {"sinus rhythm over a wander of 0.2 mV", wander, AllLeads(), {"-Синусовый ритм с ЧСС  72"}, {kUndetermined}, "1"},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["regRec"]["code"], "");
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_LE(WA().meas.Measurements.Values[0][tpar::ecg_field::kHighestRate], 300.0f);
    }
}

namespace {

// Acute pericarditis at 96 per minute: the PR segment depressed along the P
// axis of +60 degrees (0.09 mV in II, 0.05 mV in V3..V6), a diffuse ST
// elevation of 0.08-0.16 mV in the limb leads (0.16 mV in II, 0.08 mV in I)
// and of 0.12 mV in V2..V6, with an upward slope, and the reciprocal ST
// depression in aVR.  The atrial repolarisation cuts under the end of the P
// wave in I, II and aVF alike: each is measured two-phase, its positive part
// the larger.  `p_axis_deg` turns the P wave (and its PR segment).
SyntheticEcgOptions AcutePericarditis(double p_axis_deg = 60.0) {
    SyntheticEcgOptions o = PlainRecording(40);
    o.heart_rate_bpm = 96;
    o.frontal_axis_deg = 60.0;
    o.frontal_p_axis_deg = p_axis_deg;
    o.frontal.st = 0.16;
    o.frontal.st_slope = 0.5;
    o.frontal.pr = -0.09;
    for (int v = 1; v < 6; ++v) {
        o.chest[v].st = 0.12;
        o.chest[v].st_slope = 0.5;
    }
    for (int v = 2; v < 6; ++v) o.chest[v].pr = -0.05;
    return o;
}

constexpr int kLeadAvf = 6;
const std::string kInjury = "-Острое повреждение миокарда с подъёмом сегмента ST";

}  // namespace

// A PR segment depressed in every lead leaves the sinus P wave sinus: the P
// wave two-phase in I, II and aVF with its positive part the larger reads
// sinus rhythm beside the injury (urgent, level 7).  Turned to +120 degrees
// the P wave is negative in I, and the same pattern reads no sinus rhythm.
TEST_F(DefaultSetReadings, PericarditisWithTwoPhasePInTheLimbLeadsIsSinus) {
    ResetProcessState();
    const ordered_json doc = Answer(AcutePericarditis(), AllLeads());
    const Tpar& m = WA().meas.Measurements;
    for (int lead : {1, 2, kLeadAvf}) {
        SCOPED_TRACE("lead " + std::to_string(lead));
        EXPECT_EQ(m.LeadCodes[lead][tpar::lead_code::kPPhase], 4);
        EXPECT_GT(m.Values[lead][tpar::lead_field::kPPositive], m.Values[lead][tpar::lead_field::kPNegative]);
        EXPECT_GT(m.Values[lead][tpar::lead_field::kPNegative], 0.0f);
    }
    EXPECT_LT(m.Values[4][tpar::lead_field::kSt], 0.0f);
    ExpectLines(ConclusionLines(doc), {"-Синусовый ритм с ЧСС  96", kInjury}, {kUndetermined});
    EXPECT_EQ(doc["commonRec"]["code"], "7");
    EXPECT_EQ(doc["decision"]["cito"], "true");

    ResetProcessState();
    const ordered_json turned = Answer(AcutePericarditis(120.0), AllLeads());
    EXPECT_EQ(WA().meas.Measurements.LeadCodes[1][tpar::lead_code::kPPhase], 3);
    ExpectLines(ConclusionLines(turned), {kUndetermined, kInjury}, {"Синусов"});
    EXPECT_EQ(turned["commonRec"]["code"], "7");
    EXPECT_EQ(turned["decision"]["cito"], "true");
}

namespace {

// Sinus rhythm whose RR intervals follow the breath: 0.70..1.00 s, 0.48..0.66
// s, and 0.92..1.06 s at about 60 per minute.
SyntheticEcgOptions WithRr(uint32_t seed, std::vector<double> rr_s) {
    SyntheticEcgOptions o = PlainRecording(seed);
    o.rr_s = std::move(rr_s);
    return o;
}

}  // namespace

// Sinus arrhythmia is an RR (P-P) variation of 0.12 s or more.  A regular
// sinus tachycardia with a left bundle-branch block, whose beat marks on the
// wide notched complexes move by some 20 ms (a rate spread above 15 % at
// these rates, as little as 0.07-0.08 s of RR), reads no sinus arrhythmia; a
// variation of 0.13 s at 60 per minute (a rate spread of 14 %) reads one, as
// the wide respiratory variations do.
TEST_F(DefaultSetReadings, SinusArrhythmiaWantsAnRrVariationOfTwelveHundredths) {
    const char* const kArrhythmia = "-Синусовая аритмия";
    const char* const kLbbb = "-Полная блокада левой ножки пучка Гиса";
    struct Case {
        const char* name;
        SyntheticEcgOptions options;
        std::vector<std::string> must, must_not;
        const char* level;
        bool varies;  // an RR variation of 0.12 s or more
    };
    const Case cases[] = {
        {"left bundle-branch block at 120 per minute", RegularLbbbTachycardia(120),
         {"-Синусовый ритм с ЧСС ", "-Синусовая тахикардия", kLbbb}, {kArrhythmia, kUndetermined}, "5", false},
        {"left bundle-branch block at 150 per minute", RegularLbbbTachycardia(150),
         {"-Синусовый ритм с ЧСС ", "-Синусовая тахикардия", kLbbb}, {kArrhythmia, kUndetermined}, "5", false},
        {"RR 0.92..1.06 s", WithRr(49, {0.94, 0.98, 1.02, 1.06, 1.02, 0.98, 0.94, 0.92}),
         {"-Синусовая аритмия с ЧСС  57 -  61 -  65"}, {kSinus, kUndetermined}, "1", true},
        {"RR 0.70..1.00 s", WithRr(48, {0.80, 0.88, 0.96, 1.00, 0.96, 0.88, 0.80, 0.74, 0.70, 0.74}),
         {"-Синусовая аритмия с ЧСС  60 -  70 -  86"}, {kSinus, kUndetermined}, "1", true},
        {"RR 0.48..0.66 s", WithRr(49, {0.50, 0.56, 0.62, 0.66, 0.62, 0.56, 0.50, 0.48, 0.50}),
         {"-Синусовая аритмия с ЧСС  91 - 106 - 125", "-Синусовая тахикардия"}, {kSinus, kUndetermined}, "2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        const ordered_json doc = Answer(c.options, AllLeads());
        const Tpar& m = WA().meas.Measurements;
        ASSERT_GT(m.Values[0][tpar::ecg_field::kLowestRate], 0.0f);
        EXPECT_EQ(RrVariation(m) >= 0.12f, c.varies) << RrVariation(m);
        // The regular rhythms are the ones a rate ratio of 1.15 took for an arrhythmia.
        if (!c.varies) {
            EXPECT_GE(m.Values[0][tpar::ecg_field::kHighestRate], 1.15f * m.Values[0][tpar::ecg_field::kLowestRate]);
        }
        ExpectLines(ConclusionLines(doc), c.must, c.must_not);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// A wide-QRS tachycardia is named by what the analysis measures, wide
// complexes at a fast rate, and not by a mechanism it has not seen: a
// ventricular tachycardia reads urgent by itself with nothing read off the
// complexes, while a flutter at 2:1 through a right bundle-branch block,
// whose flutter wave shows between the complexes, reads flutter with the
// block, not urgent.
// A paced rhythm sent without the pacemaker flag, its stimuli found before
// every complex, is the paced ECG it is.  A narrow flutter,
// fibrillation through a bundle-branch block and a sinus tachycardia with
// one keep their reading; the escape of complete AV block keeps its name.
TEST_F(DefaultSetReadings, WideQrsTachycardiaIsNamedByWhatIsMeasured) {
    const std::string kWide = "-Тахикардический ритм с широкими комплексами QRS (желудочковая тахикардия не исключена) с ЧСС ";
    std::vector<std::string> no_mechanism = {"Желудочковый ритм", "(желудочковая тахикардия)", "идиовентрикуляр",
                                             kUndetermined, "Синусов", "Трепетание", "Фибрилляция"};
    no_mechanism.insert(no_mechanism.end(), kComplexFindings.begin(), kComplexFindings.end());
    const std::vector<std::string> no_wide = {"широкими комплексами", "Желудочковый ритм", kUndetermined};
    const LinesCase cases[] = {
        {"flutter 2:1 at 150 per minute, right bundle-branch block", FlutterTwoToOneWithRbbb(), AllLeads(),
         {"-Трепетание предсердий (правильная форма) с проведением 2:1", "блокада правой ножки пучка Гиса"}, no_wide,
         "5"},
        {"ventricular pacing at 105 per minute, no pacemaker flag", VentricularPacingAt105(), AllLeads(),
         {"Ритм электрокардиостимулятора"}, no_wide, "0"},
        {"ventricular tachycardia at 130 per minute", VentricularTachycardiaAt(130), AllLeads(), {kWide}, no_mechanism,
         "7", "ШИР QRS"},
        {"ventricular tachycardia at 170 per minute", VentricularTachycardiaAt(170), AllLeads(), {kWide}, no_mechanism,
         "7", "ШИР QRS"},
        {"flutter 2:1 at 150 per minute, narrow QRS", FlutterTwoToOne(), AllLeads(), {"-Трепетание предсердий"}, no_wide},
        {"fibrillation through a left bundle-branch block at 120 per minute", FibrillationWithLbbbAt120(), AllLeads(),
         {"-Фибрилляция предсердий (тахисистолическая форма)"}, no_wide},
        {"complete AV block, wide escape", CompleteBlockWideEscape(), AllLeads(),
         {"-Желудочковый ритм (идиовентрикулярный) с ЧСС", "-АВ-блокада III степени"},
         {"широкими комплексами", "не исключена", kUndetermined}, "7"},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        if (c.level != nullptr) {
            EXPECT_EQ(doc["commonRec"]["code"], c.level);
            EXPECT_EQ(doc["decision"]["cito"], std::string(c.level) == "7" ? "true" : "false");
        }
        // The short comment opens with the code of the rhythm.
        if (c.short_comment != nullptr) {
            EXPECT_EQ(doc["shortComment"].get<std::string>().rfind(c.short_comment, 0), 0u) << doc["shortComment"];
        }
    }
}

// Gaussian noise of 200, 300 and 400 microvolts on twelve leads, five draws
// each, is never read as a rhythm: the analysis refuses it (level 0) or the
// answer asks for another recording (statement 124, level 8) with no line
// of a finding.  The averaged peaks of one draw of 300 microvolts measure a
// QRS of 0.17 s and a QT of 0.24 s; no lead of any draw holds an R wave of
// 1 mV, the complex that the gate wants beside a fastest rate above 300.
TEST_F(DefaultSetReadings, NoiseIsNeverReadAsARhythm) {
    for (double uv : {200.0, 300.0, 400.0})
        for (uint32_t seed = 11; seed <= 15; ++seed) {
            SCOPED_TRACE(std::to_string(uv) + " uV, seed " + std::to_string(seed));
            ResetProcessState();
            const ordered_json doc = Answer(NoiseOnly(seed, uv), AllLeads());
            const auto lines = ConclusionLines(doc);
            EXPECT_FALSE(Holds(lines, "ритм")) << Joined(lines);
            EXPECT_FALSE(Holds(lines, "Фибрилляция")) << Joined(lines);
            const std::string level = doc["commonRec"]["code"];
            EXPECT_TRUE(level == "0" || level == "8") << level;
            if (level == "8") {
                EXPECT_EQ(lines, std::vector<std::string>{}) << Joined(lines);
                EXPECT_EQ(doc["decision"]["regRec"]["code"], "124");
                EXPECT_GT(WA().meas.Measurements.Values[0][tpar::ecg_field::kHighestRate], 300.0f);
                EXPECT_LT(LargestR(WA().meas.Measurements), 10.0f);
            }
            EXPECT_EQ(doc["decision"]["cito"], "false");
        }
}

// Ventricular ectopy in sinus rhythm with one pair of complexes 0.19 s
// apart: its complexes are measured (a QRS of 0.07-0.08 s, a QT of 0.34 s,
// an R wave of 1.2 mV or more), so it is read as it stands, on twelve leads and on lead II alone, and
// nothing asks for another recording.  Lead II alone measures the pair as
// a fastest rate above 300 per minute; the twelve leads measure 300.
TEST_F(DefaultSetReadings, OneShortPairOfComplexesIsReadWhereTheComplexesAreMeasured) {
    const std::vector<std::string> must = {"-Синусовый ритм", "-Желудочковая экстрасистолия",
                                           "-Эпизод желудочкового ритма (пробежка неустойчивой желудочковой тахикардии)"};
    const LinesCase cases[] = {
        {"twelve leads", VentricularEctopyWithOneShortPair(), AllLeads(), must, {kUnreadable, kUndetermined}, "6"},
        {"lead II alone", VentricularEctopyWithOneShortPair(), {2}, must, {kUnreadable, kUndetermined}, "6"},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        const Tpar& m = WA().meas.Measurements;
        EXPECT_GE(m.Values[0][tpar::ecg_field::kHighestRate], c.leads.size() == 1 ? 301.0f : 300.0f);
        EXPECT_GT(m.Values[0][tpar::ecg_field::kQrs], 0.0f);
        EXPECT_GT(m.Values[0][tpar::ecg_field::kQt], 0.0f);
        EXPECT_GE(LargestR(m), 10.0f);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["regRec"]["code"], "");
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Pre-excited atrial fibrillation (a wide QRS, a fastest rate above 300 per
// minute, an R wave of 1.6 mV) reads fibrillation, urgent, with possible
// conduction over an accessory pathway.  Fibrillation with a left
// bundle-branch block at about 120 per minute (fastest below 150) and a
// narrow one at 190 per minute keep their reading and level 5.  Each holds
// an R wave of 1 mV or more, a complex the unreadable gate sees.
TEST_F(DefaultSetReadings, PreexcitedFibrillationIsUrgent) {
    const char* const kFibrillation = "-Фибрилляция предсердий (тахисистолическая форма)";
    const LinesCase cases[] = {
        {"pre-excited fibrillation", PreexcitedFibrillation(), AllLeads(), {kFibrillation, kAccessoryPathway},
         {kUnreadable, kUndetermined, "Синусов"}, "7"},
        {"fibrillation with a left bundle-branch block at 120 per minute",
         WithFibrillation(LeftBundleBranchBlock(48), 0.5, 0.09), AllLeads(),
         {kFibrillation, "-Полная блокада левой ножки пучка Гиса"}, {kAccessoryPathway, kUnreadable}, "5"},
        {"narrow fibrillation at 190 per minute", WithFibrillation(PlainRecording(49), 60.0 / 190, 0.03), AllLeads(),
         {kFibrillation}, {kAccessoryPathway, kUnreadable}, "5"},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_GE(LargestR(WA().meas.Measurements), 10.0f);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["regRec"]["code"], "");
        EXPECT_EQ(doc["decision"]["cito"], std::string(c.level) == "7" ? "true" : "false");
    }
}

// Atrial fibrillation with a complete left bundle-branch block, its RR
// drawn uniformly within 0.135 s of the mean, recorded in lead groups.
// After a short interval the wide complex follows the previous one closely:
// in these draws the beat list placed a beat at the onset of the complex
// before it (a fastest rate of 375 to 5000 per minute, the recording then
// read as unreadable), or the fusion left a beat without an onset (an RR
// text with a negative interval followed by one as long as the record so
// far: the wide R of V5, V6 and aVL peaks too late after its onset to give
// the fusion a reference, and the beat now stands at its own RR interval).
// Every interval of both RR texts is positive; in two groups of six leads
// (mean about 143 per minute) the fastest rate is one a heart reaches and
// the answer reads the fibrillation.  Three groups of four leads are
// refused further on; their RR texts are still in time order.
TEST_F(DefaultSetReadings, FastFibrillationWithLeftBundleBranchBlockKeepsItsBeatsInTimeOrder) {
    struct Case {
        LeadGroups groups;
        uint32_t seed;
        double mean_rr_s;
        bool read;  // the answer reads the rhythm
    };
    const Case cases[] = {
        {LeadGroups::kTwoOfSix, 10, 0.42, true},     {LeadGroups::kTwoOfSix, 51, 0.42, true},
        {LeadGroups::kTwoOfSix, 165, 0.42, true},    {LeadGroups::kTwoOfSix, 210, 0.42, true},
        {LeadGroups::kTwoOfSix, 92, 0.42, true},     {LeadGroups::kThreeOfFour, 27, 0.465, false},
        {LeadGroups::kThreeOfFour, 105, 0.44, false}, {LeadGroups::kThreeOfFour, 183, 0.44, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("seed " + std::to_string(k.seed));
        SyntheticEcgOptions o = LeftBundleBranchBlock(k.seed);
        o.atrial.rhythm = AtrialRhythm::kFibrillation;
        o.atrial.fibrillation_rr_mean_s = k.mean_rr_s;
        o.atrial.fibrillation_rr_spread_s = 0.135;
        ResetProcessState();
        const ordered_json doc = AnswerToEdf(EdfInGroups(o, k.groups));
        for (const char* member : {"rrIntervals", "rrIntervals2"}) {
            const std::vector<long> rr = RrNumbers(doc[member].get<std::string>());
            EXPECT_GT(rr.size(), 15u) << member;
            for (long v : rr) EXPECT_GT(v, 0) << member << ": " << doc[member];
        }
        if (!k.read) continue;
        EXPECT_LE(WA().meas.Measurements.Values[0][tpar::ecg_field::kHighestRate], 300.0f);
        ExpectLines(ConclusionLines(doc), {"-Фибрилляция предсердий", "-Полная блокада левой ножки пучка Гиса"},
                    {"непригодна", kUndetermined});
        EXPECT_EQ(doc["decision"]["regRec"]["code"], "");
    }
}
