// The age of the answer comes from the birth year as the patient field
// writes it, all four digits: a patient born a hundred years before the
// recording is read with an adult's rate limits, never a child's.  The
// recordings are made on 7 June 2024.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/request_answers.h"
#include "support/synthetic_ecg.h"
#include "support/synthetic_edf.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

// A sinus recording at `rate` per minute of a patient of the given field.
ordered_json Answer(const std::string& patient_field, double rate) {
    SyntheticEcgOptions o = PlainRecording(41);
    o.heart_rate_bpm = rate;
    SyntheticEdfOptions edf;
    edf.patient = patient_field;
    const std::string answer =
        ShortAnswer(ItemDocument(BuildEdf(SyntheticEcgToEdf(GenerateSyntheticEcg(o), edf)), "07.06.2024 10:15:00", 1));
    return answer.empty() ? ordered_json() : ordered_json::parse(answer);
}

class BirthYearAge : public DefaultTablesTest {};

}  // namespace

// Each patient answers as the control born in 1974 (lines, level, cito),
// with the age of the full birth year.  At 120 per minute the control reads
// a sinus tachycardia (level 2); at 60 per minute a sinus rhythm no child's
// limit calls slow.
TEST_F(BirthYearAge, ABirthAHundredYearsBackGivesAnAdultsReading) {
    const char* const kControl = "X M 15-JUN-1974 X";
    struct Case {
        const char* field;
        const char* age;
    } cases[] = {
        {"X M 15-JUN-1922 X", "101"},
        {"IVANOV IVAN_M_15.06.1920_", "103"},
        {"X M 01-JAN-1900 X", "124"},
    };
    for (const double rate : {120.0, 60.0}) {
        SCOPED_TRACE(rate);
        const ordered_json control = Answer(kControl, rate);
        ASSERT_TRUE(control.contains("decision")) << control.dump().substr(0, 400);
        EXPECT_EQ(control["anamnesis"]["age"], "49");
        const std::vector<std::string> control_lines = ConclusionLines(control);
        if (rate == 120.0) {
            EXPECT_TRUE(Holds(control_lines, "-Синусовая тахикардия")) << Joined(control_lines);
            EXPECT_EQ(control["commonRec"]["code"], "2");
        } else {
            EXPECT_FALSE(Holds(control_lines, "брадикардия")) << Joined(control_lines);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.field);
            const ordered_json doc = Answer(c.field, rate);
            ASSERT_TRUE(doc.contains("decision")) << doc.dump().substr(0, 400);
            EXPECT_EQ(doc["anamnesis"]["age"], c.age);
            EXPECT_EQ(ConclusionLines(doc), control_lines) << Joined(ConclusionLines(doc));
            EXPECT_EQ(doc["commonRec"], control["commonRec"]);
            EXPECT_EQ(doc["decision"]["cito"], control["decision"]["cito"]);
        }
    }
}

// A birth date more than 125 years before the recording is a slip of the
// year: no birth date is taken, and the answer is that of a field that
// names none (the sex is kept).
TEST_F(BirthYearAge, ABirthMoreThan125YearsBackGivesNoBirthDate) {
    const ordered_json none = Answer("X M X X", 120.0);
    const ordered_json doc = Answer("X M 06-JUN-1899 X", 120.0);
    ASSERT_TRUE(doc.contains("decision")) << doc.dump().substr(0, 400);
    EXPECT_EQ(doc["anamnesis"], none["anamnesis"]);
    EXPECT_EQ(ConclusionLines(doc), ConclusionLines(none));
    EXPECT_EQ(doc["commonRec"], none["commonRec"]);
    const std::string log = ReadFile(dir_.path() / "log" / "vuzodarovaza.log");
    EXPECT_NE(log.find("EDF patient field: the birth date lies more than 125 years before the recording date; no "
                       "birth date taken"),
              std::string::npos);
    // A day later the patient is 125 and the date is taken.
    EXPECT_EQ(Answer("X M 07-JUN-1899 X", 120.0)["anamnesis"]["age"], "125");
}
