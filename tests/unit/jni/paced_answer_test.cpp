// A paced ECG answers the paced line, flagged or not, alone or as the last
// item of a list after another paced ECG: the paced answer depends on the
// ECG's own signal, never on the mark's presence, on its place in a list or
// on the ECG before it.  A paced complex whose limb-lead axis leaves aVR
// nearly flat names no lead as unclear.  An ECG that is not paced, sent
// after a paced one, reads as when it is sent alone.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"
#include "support/synthetic_edf.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

const std::vector<std::string> kPacedAnswer = {"Ритм электрокардиостимулятора, автоматическое заключение не сформировано"};

// The same pacing from the right ventricle's apex with a left axis: an
// upright complex in I, a QS in II of nearly its size, so that aVR, minus
// their mean, holds a complex below 0.1 mV.
SyntheticEcgOptions PacingWithFlatAvr(double bpm, int rate) {
    SyntheticEcgOptions o = VentricularPacing(bpm, rate);
    o.pvc.i = WaveAmplitudes{.r = 0.8, .s = -0.1, .t = -0.3};
    o.pvc.ii = WaveAmplitudes{.r = -0.85, .t = 0.3};
    return o;
}

std::string ItemOf(const SyntheticEcgOptions& o, bool flagged, int id, const char* when = "07.06.2024 10:15:00") {
    ordered_json item = ordered_json::parse(ItemDocument(EdfOfLeads(o, AllLeads()), when, id));
    if (flagged) item["ivr"] = "1";
    return item.dump();
}

// An earlier ECG of a week before.
std::string EarlierItemOf(const SyntheticEcgOptions& o, bool flagged) {
    return ItemOf(o, flagged, 1, "31.05.2024 09:00:00");
}

void ExpectPacedAnswer(const ordered_json& doc) {
    EXPECT_EQ(ConclusionLines(doc), kPacedAnswer) << Joined(ConclusionLines(doc));
    EXPECT_EQ(doc["commonRec"]["code"], "0");
    EXPECT_EQ(doc["decision"]["cito"], "false");
}

class PacedAnswers : public DefaultTablesTest {};

}  // namespace

// Ventricular pacing at 60 to 80 per minute, at 250, 500 and 1000 per
// second, with a flat aVR and without: the paced line alone, level 0, no
// cito, with the mark and without it.
TEST_F(PacedAnswers, VentricularPacingAnswersThePacedLineFlaggedOrNot) {
    const std::pair<const char*, SyntheticEcgOptions> cases[] = {
        {"60 per minute, 250 per second", VentricularPacing(60, 250)},
        {"80 per minute, 500 per second", VentricularPacing(80, 500)},
        {"70 per minute, 1000 per second", VentricularPacing(70, 1000)},
        {"flat aVR, 60 per minute, 250 per second", PacingWithFlatAvr(60, 250)},
        {"flat aVR, 70 per minute, 500 per second", PacingWithFlatAvr(70, 500)},
        {"flat aVR, 80 per minute, 500 per second", PacingWithFlatAvr(80, 500)},
        {"flat aVR, 75 per minute, 1000 per second", PacingWithFlatAvr(75, 1000)},
    };
    for (const auto& [name, o] : cases) {
        for (bool flagged : {false, true}) {
            SCOPED_TRACE(testing::Message() << name << (flagged ? ", marked" : ", not marked"));
            ResetProcessState();
            ExpectPacedAnswer(ordered_json::parse(ShortAnswer(ItemOf(o, flagged, 1))));
        }
    }
}

// The last item of a list, paced and marked or not, after a paced ECG marked
// or not: the paced line alone, as when it is sent alone.
TEST_F(PacedAnswers, PacedEcgAfterAPacedOneAnswersAsAlone) {
    const std::pair<const char*, SyntheticEcgOptions> cases[] = {
        {"70 per minute, 500 per second", VentricularPacing(70, 500)},
        {"60 per minute, 250 per second", VentricularPacing(60, 250)},
        {"80 per minute, 1000 per second", VentricularPacing(80, 1000)},
        {"flat aVR, 70 per minute, 500 per second", PacingWithFlatAvr(70, 500)},
    };
    for (const auto& [name, o] : cases) {
        const std::string earlier_marked = EarlierItemOf(VentricularPacing(70, o.sample_rate, 2000.0, 5), true);
        const std::string earlier_unmarked = EarlierItemOf(VentricularPacing(70, o.sample_rate, 2000.0, 5), false);
        for (bool earlier_flagged : {false, true}) {
            for (bool flagged : {false, true}) {
                SCOPED_TRACE(testing::Message() << name << (flagged ? ", marked" : ", not marked")
                                                << (earlier_flagged ? ", after a marked" : ", after an unmarked"));
                ResetProcessState();
                ExpectPacedAnswer(ordered_json::parse(
                    ListAnswer({earlier_flagged ? earlier_marked : earlier_unmarked, ItemOf(o, flagged, 2)})));
            }
        }
    }
}

// An ECG that is not paced (a normal one, a complete left bundle-branch
// block) after a paced ECG, marked or not: the lines, level and cito of the
// ECG sent alone.
TEST_F(PacedAnswers, EcgNotPacedAfterAPacedOneReadsAsAlone) {
    const std::pair<const char*, SyntheticEcgOptions> cases[] = {
        {"normal", PlainRecording()},
        {"left bundle-branch block", LeftBundleBranchBlock()},
    };
    for (const auto& [name, o] : cases) {
        ResetProcessState();
        const ordered_json alone = ordered_json::parse(ListAnswer({ItemOf(o, false, 2)}));
        for (bool earlier_flagged : {false, true}) {
            SCOPED_TRACE(testing::Message() << name << (earlier_flagged ? ", after a marked" : ", after an unmarked"));
            ResetProcessState();
            const ordered_json doc = ordered_json::parse(
                ListAnswer({EarlierItemOf(VentricularPacing(70, o.sample_rate, 2000.0, 5), earlier_flagged), ItemOf(o, false, 2)}));
            EXPECT_EQ(ConclusionLines(doc), ConclusionLines(alone)) << Joined(ConclusionLines(doc));
            EXPECT_EQ(doc["commonRec"], alone["commonRec"]);
            EXPECT_EQ(doc["decision"]["cito"], alone["decision"]["cito"]);
        }
    }
}
