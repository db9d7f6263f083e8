// Spikes that a stimulator leaves in a recording not marked as paced, with
// no beat of their own: far narrower than any QRS complex, they are bridged
// before the beats are found and the ECG beneath is read; a train too dense
// to bridge refuses the ECG.  A paced recording keeps its spikes for the
// pacing-spike stage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "jni/request_entry.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"
#include "support/synthetic_edf.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

// A normal ECG at 72 per minute with a train of spikes two samples wide.
SyntheticEcgOptions WithArtefacts(int rate, double interval_s, double uv) {
    SyntheticEcgOptions o = PlainRecording(1);
    o.sample_rate = rate;
    o.artefact_interval_s = interval_s;
    o.artefact_uv = uv;
    return o;
}

// What the spikes were read as before they were bridged.
const std::vector<std::string> kReadOffSpikes = {"Фибрилляция", "экстрасистол", "Эпизод", "повреждение",
                                                 "тахикард",    "АВ-соединения", "Ритм не определён"};

class StimulusArtefactAnswers : public DefaultTablesTest {};

// Trains every 100 to 300 ms of 1 or 4 mV, at each input rate, read as the
// ECG beneath: the lines it has without them, sinus rhythm at level 1, no
// cito, every RR interval that of the beats (0.83 s).
TEST_F(StimulusArtefactAnswers, SpikeTrainsOverANormalEcgReadTheEcgBeneath) {
    struct Case {
        const char* name;
        int rate;
        double interval_s, uv;
    };
    const Case cases[] = {
        {"150 ms, 4 mV", 500, 0.15, 4000},  {"150 ms, 1 mV", 500, 0.15, 1000},
        {"100 ms, 4 mV", 500, 0.10, 4000},  {"300 ms, 1 mV", 500, 0.30, 1000},
        {"200 ms, 4 mV, 250 per second", 250, 0.20, 4000},
        {"150 ms, 1 mV, 1000 per second", 1000, 0.15, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SyntheticEcgOptions spiked = WithArtefacts(c.rate, c.interval_s, c.uv);
        SyntheticEcgOptions plain = spiked;
        plain.artefact_uv = 0;
        ResetProcessState();
        const std::vector<std::string> beneath = ConclusionLines(Answer(plain, AllLeads()));
        ResetProcessState();
        const ordered_json doc = Answer(spiked, AllLeads());
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(lines, beneath) << Joined(lines);
        ExpectLines(lines, {"-Синусовый ритм с ЧСС "}, kReadOffSpikes);
        EXPECT_EQ(doc["commonRec"]["code"], "1");
        EXPECT_EQ(doc["decision"]["cito"], "false");
        for (long rr : RrNumbers(doc["rrIntervals"].get<std::string>())) {
            EXPECT_GE(rr, 780);
            EXPECT_LE(rr, 880);
        }
        // Nearly every spike of the train is bridged (one on a QRS slope may stay).
        EXPECT_GE(WA().prep.ArtefactSpikeCount, static_cast<int>(0.9 * 9.95 / c.interval_s));
    }
}

// Ordinary recordings hold no artefact: nothing is bridged in a normal ECG
// at each input rate, in wide, fast, ectopic or elevated complexes, in
// fibrillation or in noise.
TEST_F(StimulusArtefactAnswers, OrdinaryRecordingsHaveNothingBridged) {
    SyntheticEcgOptions noise = PlainRecording(12);
    noise.max_beats = 0;
    noise.noise_uv = 300;
    SyntheticEcgOptions at250 = PlainRecording(2), at1000 = PlainRecording(3);
    at250.sample_rate = 250;
    at1000.sample_rate = 1000;
    const std::pair<const char*, SyntheticEcgOptions> cases[] = {
        {"normal, 500 per second", PlainRecording(1)},
        {"normal, 250 per second", at250},
        {"normal, 1000 per second", at1000},
        {"left bundle-branch block", LeftBundleBranchBlock(3)},
        {"right bundle-branch block", RightBundleBranchBlock(4)},
        {"anterior ST elevation", AnteriorStElevation(5)},
        {"fibrillation with a left bundle-branch block", FibrillationWithLbbbAt120()},
        {"ventricular tachycardia at 170 per minute", VentricularTachycardiaAt(170)},
        {"pre-excited fibrillation", PreexcitedFibrillation()},
        {"ventricular ectopy with one short pair", VentricularEctopyWithOneShortPair()},
        {"noise of 300 uV", noise},
    };
    for (const auto& [name, options] : cases) {
        SCOPED_TRACE(name);
        ResetProcessState();
        Answer(options, AllLeads());
        EXPECT_EQ(WA().prep.ArtefactSpikeCount, 0);
        EXPECT_FALSE(WA().prep.ArtefactSpikesLeftIn);
    }
}

// A paced ECG sent without the pacemaker flag has its spikes, one before
// each complex, found by the artefact stage: it is analysed as paced, the
// paced refusal.  With the flag the spikes stay for the pacing-spike stage:
// the answer is the paced refusal, and with a train of artefacts beside
// them (more spikes than a pacemaker gives) a refusal all the same.
TEST_F(StimulusArtefactAnswers, PacedEcgsKeepTheirReadings) {
    ResetProcessState();
    const ordered_json unflagged = Answer(VentricularPacingAt105(), AllLeads());
    ExpectLines(ConclusionLines(unflagged), {"Ритм электрокардиостимулятора"}, {"Синусов", "широкими"});
    EXPECT_EQ(unflagged["commonRec"]["code"], "0");
    EXPECT_EQ(unflagged["decision"]["cito"], "false");
    EXPECT_TRUE(WA().run.PacemakerMode);

    for (double artefact_uv : {0.0, 2000.0}) {
        SCOPED_TRACE(artefact_uv);
        SyntheticEcgOptions o = VentricularPacingAt105();
        o.artefact_interval_s = 0.15;
        o.artefact_uv = artefact_uv;
        ordered_json item = ordered_json::parse(ItemDocument(EdfOfLeads(o, AllLeads()), "07.06.2024 10:15:00", 1));
        item["ivr"] = "1";
        ResetProcessState();
        const ordered_json doc = ordered_json::parse(ShortAnswer(item.dump()));
        const std::vector<std::string> lines = ConclusionLines(doc);
        if (artefact_uv == 0) {
            ExpectLines(lines, {"Ритм электрокардиостимулятора"}, {"Синусов", "широкими"});
        } else {
            ExpectLines(lines, {}, {"ритм с", "Синусов", "широкими"});
        }
        EXPECT_EQ(doc["commonRec"]["code"], "0");
        EXPECT_EQ(WA().prep.ArtefactSpikeCount, 0);
    }
}

// Spikes every 20 ms at 250 per second would leave two samples of every
// five a straight line: the ECG is refused, with no rhythm read.
TEST_F(StimulusArtefactAnswers, ATrainTooDenseToBridgeIsRefused) {
    ResetProcessState();
    const ordered_json doc = Answer(WithArtefacts(250, 0.02, 4000), AllLeads());
    const std::vector<std::string> lines = ConclusionLines(doc);
    ExpectLines(lines, {"Мало нормальных комплексов"}, {"ритм", "Ритм"});
    EXPECT_EQ(doc["commonRec"]["code"], "0");
    EXPECT_EQ(doc["decision"]["cito"], "false");
    EXPECT_TRUE(WA().prep.ArtefactSpikesLeftIn);
    EXPECT_EQ(WA().refusal.Refused.Check, RefusalCheck::kDenseArtefacts);
}

}  // namespace
