// Spikes that a stimulator leaves in a recording not marked as paced, with
// no beat of their own: far narrower than any QRS complex, they are bridged
// before the beats are found and the ECG beneath is read; a train too dense
// to bridge refuses the ECG.  A paced recording keeps its spikes for the
// pacing-spike stage.
#include <gtest/gtest.h>

#include <array>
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

// Trains of spikes 10 to 12 ms wide, 80 to 120 ms apart, of 2 to 5 mV, at
// each input rate: rectangular, tapering (a sample of part height at the
// end, or a falling top), in nine leads of twelve, or turned over in the
// limb leads.  Each is bridged as the 8 ms ones are: the ECG beneath is
// read, sinus rhythm at level 1, no cito, nothing read off the spikes.
TEST_F(StimulusArtefactAnswers, SpikeTrainsUpToTwelveMillisecondsWideReadTheEcgBeneath) {
    struct Case {
        const char* name;
        int rate;
        double interval_s, uv;
        std::vector<double> profile;  // the spike's samples, shares of uv
        std::array<double, 12> leads{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    };
    const auto flat = [](int samples) { return std::vector<double>(static_cast<std::size_t>(samples), 1.0); };
    const auto falling = [](int samples, double last) {
        std::vector<double> p;
        for (int j = 0; j < samples; ++j) p.push_back(1.0 - (1.0 - last) * j / (samples - 1));
        return p;
    };
    const Case cases[] = {
        {"10 ms, 100 ms, 5 mV, 1000 per second", 1000, 0.10, 5000, flat(10)},
        {"12 ms, 80 ms, 2 mV, 1000 per second", 1000, 0.08, 2000, flat(12)},
        {"12 ms falling to 0.6, 120 ms, 3 mV, 1000 per second", 1000, 0.12, 3000, falling(12, 0.6)},
        {"10 ms, 120 ms, 4 mV, 500 per second", 500, 0.12, 4000, flat(5)},
        {"12 ms, 80 ms, 5 mV, 500 per second", 500, 0.08, 5000, flat(6)},
        {"12 ms falling to 0.6, 100 ms, 2 mV, 500 per second", 500, 0.10, 2000, falling(6, 0.6)},
        {"10 ms ending at 0.6, 100 ms, 3 mV, 250 per second", 250, 0.10, 3000, {1, 1, 0.6}},
        {"12 ms, 80 ms, 5 mV, 250 per second", 250, 0.08, 5000, flat(3)},
        {"12 ms, 100 ms, 4 mV, in nine leads", 500, 0.10, 4000, flat(6), {1, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1}},
        {"8 ms, 100 ms, 4 mV, 500 per second", 500, 0.10, 4000, flat(4)},
        {"8 ms, 120 ms, 2 mV, 1000 per second", 1000, 0.12, 2000, flat(8)},
        {"12 ms, 100 ms, 2 mV, turned over in the limb leads", 500, 0.10, 2000, flat(6),
         {-1, -1, -1, -1, -1, -1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions spiked = WithArtefacts(c.rate, c.interval_s, c.uv);
        spiked.artefact_profile = c.profile;
        spiked.artefact_lead_scale = c.leads;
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
        EXPECT_GE(WA().prep.ArtefactSpikeCount, static_cast<int>(0.8 * 9.95 / c.interval_s));
    }
}

// Trains 80 to 120 ms apart of spikes the bridging does not take: 10 ms at
// 250 per second with a quarter-height sample at both edges, or with a
// half-height last sample on the bound of the exit step, and 14 to 16 ms at
// each input rate.  They stand alike in every lead faster than any heart
// beats: the recording is refused with its reason, no rhythm is read off
// the spikes and nothing is urgent.
TEST_F(StimulusArtefactAnswers, SpikeTrainsLeftInTheSignalAreNotRead) {
    struct Case {
        const char* name;
        int rate;
        double interval_s, uv;
        std::vector<double> profile;  // the spike's samples, shares of uv
    };
    const auto flat = [](int samples) { return std::vector<double>(static_cast<std::size_t>(samples), 1.0); };
    const Case cases[] = {
        {"10 ms with quarter edges, 100 ms, 3 mV, 250 per second", 250, 0.10, 3000, {0.25, 1, 1, 0.25}},
        {"10 ms with quarter edges, 80 ms, 5 mV, 250 per second", 250, 0.08, 5000, {0.25, 1, 1, 0.25}},
        {"10 ms with quarter edges, 120 ms, 2 mV, 250 per second", 250, 0.12, 2000, {0.25, 1, 1, 0.25}},
        {"10 ms ending at half, 100 ms, 4 mV, 250 per second", 250, 0.10, 4000, {1, 1, 0.5}},
        {"10 ms ending at half, 120 ms, 2 mV, 250 per second", 250, 0.12, 2000, {1, 1, 0.5}},
        {"16 ms, 100 ms, 3 mV, 250 per second", 250, 0.10, 3000, flat(4)},
        {"14 ms, 100 ms, 3 mV, 500 per second", 500, 0.10, 3000, flat(7)},
        {"16 ms, 120 ms, 2 mV, 500 per second", 500, 0.12, 2000, flat(8)},
        {"14 ms, 80 ms, 5 mV, 1000 per second", 1000, 0.08, 5000, flat(14)},
        {"16 ms, 100 ms, 4 mV, 1000 per second", 1000, 0.10, 4000, flat(16)},
    };
    std::vector<std::string> read_off = kReadOffSpikes;
    read_off.insert(read_off.end(), {"ритм", "Ритм", "ЧСС"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions spiked = WithArtefacts(c.rate, c.interval_s, c.uv);
        spiked.artefact_profile = c.profile;
        ResetProcessState();
        const ordered_json doc = Answer(spiked, AllLeads());
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {"Мало нормальных комплексов"}, read_off);
        EXPECT_EQ(doc["commonRec"]["code"], "0");
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_EQ(WA().refusal.Refused.Check, RefusalCheck::kSpikeTrainLeftIn);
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
    SyntheticEcgOptions narrow = at1000, notched = PlainRecording(6);
    narrow.qrs_scale = 0.45;
    narrow.qrs_voltage = 3.0;
    SyntheticEcgOptions narrow500 = narrow, narrow250 = narrow;
    narrow500.sample_rate = 500;
    narrow250.sample_rate = 250;
    narrow500.qrs_voltage = narrow250.qrs_voltage = 4.0;
    notched.sample_rate = 1000;
    notched.lead_ii.notch = 0.5;
    for (WaveAmplitudes& v : notched.chest) v.notch = 0.4;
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
        {"a QRS of 43 ms and R of 4 mV, 1000 per second", narrow},
        {"a QRS of 43 ms and R of 5 mV, 500 per second", narrow500},
        {"a QRS of 43 ms and R of 5 mV, 250 per second", narrow250},
        {"notched complexes, 1000 per second", notched},
    };
    for (const auto& [name, options] : cases) {
        SCOPED_TRACE(name);
        ResetProcessState();
        Answer(options, AllLeads());
        EXPECT_EQ(WA().prep.ArtefactSpikeCount, 0);
        EXPECT_FALSE(WA().prep.ArtefactSpikesLeftIn);
        EXPECT_EQ(WA().prep.SpikesLeftInCount, 0);
        EXPECT_FALSE(WA().prep.SpikeTrainLeftIn);
    }
}

// Fast rhythms hold no train of spikes left in: ventricular tachycardia up
// to 300 per minute is not refused for one.
TEST_F(StimulusArtefactAnswers, FastRhythmsHoldNoSpikeTrain) {
    for (int rate : {150, 200, 250, 300}) {
        SCOPED_TRACE(rate);
        ResetProcessState();
        Answer(VentricularTachycardiaAt(rate), AllLeads());
        EXPECT_FALSE(WA().prep.SpikeTrainLeftIn);
        EXPECT_NE(WA().refusal.Refused.Check, RefusalCheck::kSpikeTrainLeftIn);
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
