// Recordings that hold the six limb leads (recorded, or derived from I and
// II once the beats are found on the leads recorded) and only some of
// V1..V6, against the default tables: they read what their leads show, never
// a statement off a chest lead they lack, never the norm, and one line names
// the chest leads not read.  Chest
// leads at other positions than V1..V6 (V4R, V3R..V6R, V7..V9) are left out
// and read as leads not recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/other_chest_leads.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

const std::string kInjury = "-Острое повреждение миокарда с подъёмом сегмента ST";
const std::string kInferior = "нижней обл.";
// Walls that need chest leads.
const std::vector<std::string> kChestWalls = {"передн", "боков", "перегор", "верхушечн"};
const std::string kWithoutV4 = "Заключение сформировано без отведения V4 (менее 12 отведений)";
const std::string kWithoutV3V6 = "Заключение сформировано без отведений V3-V6 (менее 12 отведений)";
const std::string kWithoutV4V6 = "Заключение сформировано без отведений V4-V6 (менее 12 отведений)";

// Acute inferior injury: the ST raised at the J point in II (0.18 mV), III
// (0.27 mV) and aVF (0.225 mV), depressed in I (-0.09 mV) and aVL (-0.18
// mV), the reciprocal depression of an inferior injury.
SyntheticEcgOptions InferiorInjury() {
    SyntheticEcgOptions o = PlainRecording(11);
    o.lead_i.st = -0.09;
    o.lead_ii.st = 0.18;
    o.lead_ii.t = 0.45;
    return o;
}

// Left ventricular hypertrophy by voltage: S in V1 of 1.6 mV and R in V5 of
// 2.4 mV (a Sokolow-Lyon index of 40 mm).
SyntheticEcgOptions LeftVentricularHypertrophy() {
    SyntheticEcgOptions o = PlainRecording(12);
    o.chest[0].s = -1.6;
    o.chest[4].r = 2.4;
    return o;
}

// The recording's twelve signals with V4R in the slot of V4.
std::vector<uint8_t> WithV4R(const SyntheticEcgOptions& o) {
    SyntheticEcgOptions right = AsRightSidedLeads(o);
    return EdfWithOtherPositions(o, right, 9, {"ECG V4R"});
}

// Anterior injury: the ST raised at the J point in V1 (0.17 mV), V2 (0.26
// mV) and V3 (0.24 mV), `times` as high, over complexes of the usual size:
// V2 and V3 at the threshold of a man past 40, each elevation discordant to
// the S wave and, at 1.0 times, below a quarter of its lead's QRS.
SyntheticEcgOptions AnteriorInjury(double times) {
    SyntheticEcgOptions o = PlainRecording(11);
    const double st[] = {0.17, 0.26, 0.24};
    for (int v = 0; v < 3; ++v) {
        o.chest[v].st = st[v] * times;
        o.chest[v].t = 0.60;
    }
    return o;
}

std::vector<uint8_t> WithV3RToV6R(const SyntheticEcgOptions& o) {
    return EdfWithOtherPositions(o, AsRightSidedLeads(o), 8, {"ECG V3R", "ECG V4R", "ECG V5R", "ECG V6R"});
}

std::vector<uint8_t> WithV7ToV9(const SyntheticEcgOptions& o) {
    return EdfWithOtherPositions(o, AsPosteriorLeads(o), 9, {"ECG V7", "ECG V8", "ECG V9"});
}

struct FileCase {
    const char* name;
    std::vector<uint8_t> edf;
    std::string line;  // the line on the chest leads not read
};

class LimbLeadsAnswer : public DefaultTablesTest {};

}  // namespace

// An acute inferior injury recorded with V4R in V4's slot, with V3R..V6R in
// V3..V6's, with V7..V9 in V4..V6's, as the six limb leads alone, as I and
// II alone and as I, II, V1 and V2: every one reads the injury of the
// inferior wall, urgent
// (level 7, cito), names no wall that needs a chest lead, and says which
// chest leads were not read.  The twelve leads read the same injury.
TEST_F(LimbLeadsAnswer, InferiorInjuryIsReadWhicheverChestLeadsAreMissing) {
    const SyntheticEcgOptions o = InferiorInjury();
    const std::vector<std::string> twelve = ConclusionLines(Answer(o, AllLeads()));
    ASSERT_TRUE(Holds(twelve, kInjury) && Holds(twelve, kInferior)) << Joined(twelve);
    const FileCase cases[] = {
        {"V4R in V4's slot", WithV4R(o), kWithoutV4},
        {"V3R-V6R in V3-V6's slots", WithV3RToV6R(o), kWithoutV3V6},
        {"V7-V9 in V4-V6's slots", WithV7ToV9(o), kWithoutV4V6},
        {"the six limb leads", EdfOfLeads(o, {1, 2, 3, 4, 5, 6}), kWithoutChestLeads},
        {"I and II", EdfOfLeads(o, {1, 2}), kWithoutChestLeads},
        {"I, II, V1 and V2", EdfOfLeads(o, {1, 2, 7, 8}), kWithoutV3V6},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerToEdf(c.edf);
        const std::vector<std::string> lines = ConclusionLines(doc);
        std::string injury;
        for (const std::string& l : lines)
            if (l.find(kInjury) != std::string::npos) injury = l;
        EXPECT_NE(injury.find(kInferior), std::string::npos) << Joined(lines);
        for (const std::string& wall : kChestWalls) EXPECT_EQ(injury.find(wall), std::string::npos) << Joined(lines);
        ExpectLines(lines, {c.line}, {kLimited, "Норма"});
        EXPECT_EQ(doc["commonRec"]["code"], "7") << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "true") << Joined(lines);
    }
}

// The anterior injury of V1..V3 at 1.0 and 1.8 times, recorded with V7..V9
// in V4..V6's slots and with V3R..V6R in V3..V6's (V1 and V2 left): the
// leads recorded show the elevation in two contiguous leads, and the chest
// leads not recorded (which the voltage of a hypertrophy would need) take
// nothing from it: the injury of the anteroseptal wall, urgent (level 7,
// cito), as with V4R in V4's slot and true V5, V6.
TEST_F(LimbLeadsAnswer, AnteriorInjuryIsReadWhicheverChestLeadsAreMissing) {
    const std::string anteroseptal = "передне-перегород. обл.";
    for (const double times : {1.0, 1.8}) {
        const SyntheticEcgOptions o = AnteriorInjury(times);
        const FileCase cases[] = {
            {"V4R in V4's slot", WithV4R(o), kWithoutV4},
            {"V7-V9 in V4-V6's slots", WithV7ToV9(o), kWithoutV4V6},
            {"V3R-V6R in V3-V6's slots", WithV3RToV6R(o), kWithoutV3V6},
        };
        for (const FileCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << times << " times");
            const ordered_json doc = AnswerToEdf(c.edf);
            const std::vector<std::string> lines = ConclusionLines(doc);
            std::string injury;
            for (const std::string& l : lines)
                if (l.find(kInjury) != std::string::npos) injury = l;
            EXPECT_NE(injury.find(anteroseptal), std::string::npos) << Joined(lines);
            ExpectLines(lines, {"-Синусовый ритм", c.line}, {kLimited, "Норма", "Гипертрофия"});
            EXPECT_EQ(doc["commonRec"]["code"], "7") << Joined(lines);
            EXPECT_EQ(doc["decision"]["cito"], "true") << Joined(lines);
        }
    }
}

// A normal ECG as I and II, as I, II, V1 and V2, as the six limb leads and
// with V4R in V4's slot: never normal, nothing read off a lead it lacks, level 8 (record all twelve
// leads), the rhythm and the line on the chest leads not read alone.
TEST_F(LimbLeadsAnswer, NormalRecordingOfTheLimbLeadsNeverReadsNormal) {
    const SyntheticEcgOptions o = PlainRecording();
    const FileCase cases[] = {
        {"I and II", EdfOfLeads(o, {1, 2}), kWithoutChestLeads},
        {"I, II, V1 and V2", EdfOfLeads(o, {1, 2, 7, 8}), kWithoutV3V6},
        {"the six limb leads", EdfOfLeads(o, {1, 2, 3, 4, 5, 6}), kWithoutChestLeads},
        {"V4R in V4's slot", WithV4R(o), kWithoutV4},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerToEdf(c.edf);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(doc.dump().find("НОРМА"), std::string::npos) << Joined(lines);
        ExpectLines(lines, {"-Синусовый ритм", c.line}, kComplexFindings);
        EXPECT_EQ(lines.size(), 2u) << Joined(lines);
        EXPECT_EQ(doc["commonRec"]["code"], "8") << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
    }
}

// A left ventricular hypertrophy by chest-lead voltage recorded with V3R..V6R
// in V3..V6's slots: the Sokolow index needs V5 and V6, so neither the
// hypertrophy nor any voltage is read, and the recording is not normal.
TEST_F(LimbLeadsAnswer, ChestVoltageIsNotReadWithoutItsLeads) {
    const ordered_json doc = AnswerToEdf(WithV3RToV6R(LeftVentricularHypertrophy()));
    const std::vector<std::string> lines = ConclusionLines(doc);
    EXPECT_EQ(doc.dump().find("НОРМА"), std::string::npos) << Joined(lines);
    ExpectLines(lines, {kWithoutV3V6}, {"Гипертрофия", "вольтаж", kLimited});
    EXPECT_EQ(doc["commonRec"]["code"], "8") << Joined(lines);
}
