// A list item whose EDF patient field names no sex and no birth date ("X":
// fewer than two parts, so the import writes neither) is read with the sex
// and age it has when sent alone, whatever sex and birth date the item
// before it named.  Its own conclusion, measurements and anamnesis equal,
// byte for byte, the answer to the same item sent alone; only the
// comparison with the earlier ECG may differ.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/default_tables_test.h"
#include "support/request_answers.h"
#include "support/synthetic_ecg.h"
#include "support/synthetic_edf.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

// A sinus recording at 50 per minute: a sinus bradycardia for a child, a
// normal variant for an adult.
std::string Item(const std::string& patient_field, const char* date, int id) {
    SyntheticEcgOptions o;
    o.sample_rate = 500;
    o.heart_rate_bpm = 50;
    o.noise_uv = 5.0;
    o.seed = 7;
    SyntheticEdfOptions edf;
    edf.patient = patient_field;
    return ItemDocument(BuildEdf(SyntheticEcgToEdf(GenerateSyntheticEcg(o), edf)), date, id);
}

// The parts of an answer that speak of the reported ECG alone: its
// anamnesis, measurements, conclusion and codes.  Left out: the comparison
// with the earlier ECG and what it may raise ("commonRec", the dynamics
// objects, the earlier ECG's RR intervals) and the stored snapshot, which
// holds the list positions.
constexpr const char* kOwnParts[] = {"anamnesis",       "mainParameters", "parametersTable", "decision",
                                     "abnormalityCodes", "EKCodes",        "rohmineCodes",    "rrIntervals",
                                     "rrIntervals2",    "shortComment"};

class ListItemPatientField : public DefaultTablesTest {
protected:
    // Lines of the request log that hold `part`.
    std::size_t LoggedLines(const std::string& part) const {
        const std::string log = ReadFile(dir_.path() / "log" / "vuzodarovaza.log");
        std::size_t n = 0;
        for (std::size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
        return n;
    }
};

}  // namespace

TEST_F(ListItemPatientField, AnItemThatNamesNoSexOrBirthDateAnswersAsAlone) {
    const std::string reported = Item("X", "07.06.2024 10:15:00", 2);
    const std::string alone = ShortAnswer(reported);
    ASSERT_FALSE(alone.empty());
    const ordered_json own = ordered_json::parse(alone);
    // Alone: no sex given (read as a woman's) and the birth date of none
    // given, 1 January 2000.
    EXPECT_EQ(own["anamnesis"]["gender"], "0");
    EXPECT_EQ(own["anamnesis"]["age"], "24");

    struct Case {
        const char* name;
        const char* earlier_field;  // the patient field of the item before
    } cases[] = {
        {"after a girl of 12", "X F 15-JAN-2012 X"},
        {"after a man of 94", "X M 15-MAR-1930 X"},
        // Born in the year whose last two digits are those of no birth date.
        {"after a man born in 1900", "X M 15-MAR-1900 X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answer = ListAnswer({Item(c.earlier_field, "01.06.2024 09:00:00", 1), reported});
        ASSERT_FALSE(answer.empty());
        const ordered_json doc = ordered_json::parse(answer);
        ASSERT_TRUE(doc.contains("dynamicDecision")) << answer;  // compared with the item before
        for (const char* part : kOwnParts) {
            SCOPED_TRACE(part);
            ASSERT_EQ(doc.contains(part), own.contains(part));
            if (own.contains(part)) {
                EXPECT_EQ(doc[part].dump(), own[part].dump());
            }
        }
    }
}

// A patient field that is not the EDF+ form, whose birth date is no date or
// lies after the recording, or that holds no part at all: the ECG is
// analysed, alone and as a list's reported item, as with the field "X",
// which names neither sex nor birth date (a sex "F" is read as none is), and
// a part not taken is named in one log line.  A field in the form with a
// birth date before the recording keeps its sex and age.
TEST_F(ListItemPatientField, AFieldWhoseSexOrBirthDateIsNotTakenAnswersAsOneThatNamesNeither) {
    const char* const kRecorded = "07.06.2024 10:15:00";
    const std::string earlier = Item("X M 15-MAR-1930 X", "01.06.2024 09:00:00", 1);
    const std::string bare = Item("X", kRecorded, 2);
    const std::string bare_alone = ShortAnswer(bare);
    const std::string bare_listed = ListAnswer({earlier, bare});
    ASSERT_FALSE(bare_alone.empty());
    ASSERT_TRUE(ordered_json::parse(bare_listed).contains("dynamicDecision")) << bare_listed;

    struct Case {
        const char* field;
        const char* logged;  // the end of the log line; nullptr for none
    } cases[] = {
        {"Ivanova Maria 2012", "; no sex and no birth date taken"},
        {"X F 31-FEB-2012 X", "the birth date is no date; no birth date taken"},
        {"X F 15-JAN-2030 X", "the birth date lies after the recording date; no birth date taken"},
        {"", nullptr},
        {"_", nullptr},
    };
    const std::string kLine = "EDF patient field";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string item = Item(c.field, kRecorded, 2);
        const std::size_t lines = LoggedLines(kLine);
        const std::size_t named = c.logged ? LoggedLines(c.logged) : 0;
        EXPECT_EQ(ShortAnswer(item), bare_alone);
        EXPECT_EQ(LoggedLines(kLine), lines + (c.logged ? 1 : 0));
        if (c.logged) {
            EXPECT_EQ(LoggedLines(c.logged), named + 1);
        }
        EXPECT_EQ(ListAnswer({earlier, item}), bare_listed);
        if (c.logged) {
            EXPECT_GT(LoggedLines(c.logged), named + 1);
        }
    }

    // The control: a girl born in 2012.
    const std::string girl = Item("X F 15-JAN-2012 X", kRecorded, 2);
    const std::string girl_alone = ShortAnswer(girl);
    ASSERT_FALSE(girl_alone.empty());
    const ordered_json alone = ordered_json::parse(girl_alone);
    EXPECT_EQ(alone["anamnesis"]["gender"], "0");
    EXPECT_EQ(alone["anamnesis"]["age"], "12");
    const ordered_json listed = ordered_json::parse(ListAnswer({earlier, girl}));
    EXPECT_EQ(listed["anamnesis"], alone["anamnesis"]);
    EXPECT_NE(listed.dump(), ordered_json::parse(bare_listed).dump());
}
