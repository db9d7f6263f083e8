// A paced ECG sent without the pacemaker flag: its stimuli stand at one
// delay before every QRS complex (a ventricular one, or an atrial and a
// ventricular one), and it is answered as the same ECG sent with the flag,
// one log line saying that pacing was found.  A stimulator's train that runs
// through the beats at its own pace keeps the reading of the ECG beneath.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"
#include "support/synthetic_edf.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

constexpr const char* kFoundLine = "pacing spikes lead every QRS complex of an ECG not marked as paced: analysed as paced";
constexpr const char* kPacedLine = "Ритм электрокардиостимулятора";

// Dual-chamber pacing at `bpm`: an atrial spike before every P wave and a
// ventricular one 0.15 s later before the wide complex it starts.
SyntheticEcgOptions DualChamberPacing(double bpm, int rate) {
    SyntheticEcgOptions o = LeftBundleBranchBlock(62);
    o.sample_rate = rate;
    o.heart_rate_bpm = bpm;
    o.pq_s = 0.15;
    o.pacing = true;
    o.atrial_pacing_lead_s = 0.01;
    return o;
}

std::string ItemOf(const SyntheticEcgOptions& o, bool flagged, int id = 1) {
    ordered_json item = ordered_json::parse(ItemDocument(EdfOfLeads(o, AllLeads()), "07.06.2024 10:15:00", id));
    if (flagged) item["ivr"] = "1";
    return item.dump();
}

// The members of two answers that differ, or that one of them lacks.
std::vector<std::string> DifferingMembers(const ordered_json& a, const ordered_json& b) {
    std::vector<std::string> names;
    for (const auto& [key, value] : a.items())
        if (!b.contains(key) || b[key] != value) names.push_back(key);
    for (const auto& [key, value] : b.items())
        if (!a.contains(key)) names.push_back(key);
    return names;
}

class UnflaggedPacingAnswers : public DefaultTablesTest {
protected:
    std::filesystem::path LogFile() const { return dir_.path() / "log" / "vuzodarovaza.log"; }
    // Log lines that hold `text`.
    int LogLinesWith(const std::string& text) const {
        std::ifstream in(LogFile());
        int n = 0;
        for (std::string line; std::getline(in, line);)
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    // The answer to the item sent alone, from a fresh process state and log.
    ordered_json ShortOf(const SyntheticEcgOptions& o, bool flagged) {
        ResetProcessState();
        std::filesystem::remove(LogFile());
        return ordered_json::parse(ShortAnswer(ItemOf(o, flagged)));
    }
};

}  // namespace

// Without the flag each paced ECG answers as with it: the same lines (the
// paced refusal), level and cito, in a short and in a list request, and its
// log says once that pacing was found; with the flag nothing is found.
TEST_F(UnflaggedPacingAnswers, PacedEcgsWithoutTheFlagAnswerAsFlagged) {
    const std::pair<const char*, SyntheticEcgOptions> cases[] = {
        {"VVI at 70, 2 mV spikes, 500 per second", VentricularPacing(70, 500, 2000)},
        {"VVI at 70, 0.5 mV spikes, 1000 per second", VentricularPacing(70, 1000, 500)},
        {"VVI at 105, 0.5 mV spikes, 250 per second", VentricularPacing(105, 250, 500)},
        {"DDD at 110, 500 per second", DualChamberPacing(110, 500)},
        {"DDD at 110, 1000 per second", DualChamberPacing(110, 1000)},
    };
    for (const auto& [name, o] : cases) {
        SCOPED_TRACE(name);
        const ordered_json flagged = ShortOf(o, true);
        EXPECT_EQ(LogLinesWith(kFoundLine), 0);
        EXPECT_FALSE(WA().prep.PacingWithoutFlag);
        const std::vector<std::string> lines = ConclusionLines(flagged);
        ExpectLines(lines, {kPacedLine}, {"Синусов", "широкими", "Трудно"});
        EXPECT_EQ(flagged["commonRec"]["code"], "0");

        const ordered_json unflagged = ShortOf(o, false);
        EXPECT_EQ(ConclusionLines(unflagged), lines) << Joined(ConclusionLines(unflagged));
        EXPECT_EQ(unflagged["commonRec"], flagged["commonRec"]);
        EXPECT_EQ(unflagged["decision"]["cito"], flagged["decision"]["cito"]);
        EXPECT_EQ(DifferingMembers(unflagged, flagged), std::vector<std::string>{});
        EXPECT_EQ(LogLinesWith(kFoundLine), 1);

        // In a list, alone and after a normal ECG of a week before.
        const std::string earlier = ItemDocument(EdfOfLeads(PlainRecording(), AllLeads()), "01.06.2024 09:00:00", 1);
        for (bool after_normal : {false, true}) {
            SCOPED_TRACE(after_normal ? "after a normal ECG" : "alone in a list");
            std::vector<std::string> flagged_items = {ItemOf(o, true, 2)}, unflagged_items = {ItemOf(o, false, 2)};
            if (after_normal) {
                flagged_items.insert(flagged_items.begin(), earlier);
                unflagged_items.insert(unflagged_items.begin(), earlier);
            }
            ResetProcessState();
            const ordered_json list_flagged = ordered_json::parse(ListAnswer(flagged_items));
            ResetProcessState();
            const ordered_json list_unflagged = ordered_json::parse(ListAnswer(unflagged_items));
            EXPECT_EQ(DifferingMembers(list_unflagged, list_flagged), std::vector<std::string>{});
        }
    }
}

// Spikes that do not lead the complexes keep the reading of the ECG beneath:
// a stimulator's train over a normal ECG at 72 per minute (RR 0.833 s),
// several to a beat or one to a beat at a period of its own, and a paced
// rhythm whose spikes stand before every other complex only.
TEST_F(UnflaggedPacingAnswers, SpikesThatDoNotLeadEveryComplexKeepTheirReading) {
    const auto train = [](double bpm, double interval_s, double first_s) {
        SyntheticEcgOptions o = PlainRecording(1);
        o.sample_rate = 500;
        o.heart_rate_bpm = bpm;
        o.artefact_interval_s = interval_s;
        o.artefact_first_s = first_s;
        o.artefact_uv = 2000;
        return o;
    };
    const std::pair<const char*, SyntheticEcgOptions> cases[] = {
        {"every 0.15 s", train(72, 0.15, 0.05)},
        {"every 0.30 s", train(72, 0.30, 0.05)},
        {"every 0.80 s", train(72, 0.80, 0.05)},
        {"every 0.90 s", train(72, 0.90, 0.05)},
        // At 60 per minute the R apexes stand at 0.5 s + k s: a spike 60 ms
        // before every other one.
        {"before every other complex", train(60, 2.0, 0.44)},
    };
    for (const auto& [name, spiked] : cases) {
        SCOPED_TRACE(name);
        SyntheticEcgOptions plain = spiked;
        plain.artefact_uv = 0;
        const std::vector<std::string> beneath = ConclusionLines(ShortOf(plain, false));
        const ordered_json doc = ShortOf(spiked, false);
        EXPECT_GT(WA().prep.ArtefactSpikeCount, 0);
        EXPECT_FALSE(WA().prep.PacingWithoutFlag);
        EXPECT_EQ(ConclusionLines(doc), beneath) << Joined(ConclusionLines(doc));
        ExpectLines(ConclusionLines(doc), {"-Синусовый ритм с ЧСС "}, {kPacedLine});
        EXPECT_EQ(LogLinesWith(kFoundLine), 0);
    }
}
