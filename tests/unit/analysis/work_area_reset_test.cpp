// The per-ECG reset of the analysis work area.  Ordinary recordings of every
// kind are analysed; afterwards no sample array holds a value above the
// high-water mark the preparation raised (so clearing up to it is enough),
// and after the reset every part of the work area except the listed
// carry-overs equals, byte for byte, the work area of a fresh process.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/prepare/signal_preparation.h"
#include "analysis/run_interpretation.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "service/processor.h"
#include "support/process_state.h"
#include "support/synthetic_edf.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// One recording to analyse. The last two fields have defaults, so a case that names only its
// options is an unpaced recording with twelve channels.
struct Case {
    const char* name;
    SyntheticEcgOptions options;
    int channels = 12;
    // Kept apart from options.pacing: that one shapes the generated signal, while this one makes
    // Item() set "ivr" in the request. The paced case sets both.
    bool paced = false;
};

// The settings the cases vary, over a shared noise_uv of 8. Cases() overrides further fields on
// the returned copy, such as 60 for the noisy single lead.
SyntheticEcgOptions Options(int rate, double seconds, double hr, uint32_t seed) {
    SyntheticEcgOptions o;
    o.sample_rate = rate;
    o.duration_s = seconds;
    o.heart_rate_bpm = hr;
    o.noise_uv = 8.0;
    o.seed = seed;
    return o;
}

// The order matters to the reset test, which runs the cases one after another in the same work
// area. Long and short recordings alternate there: 1000 Hz for 10 s gives 10000 samples per
// channel, the next case 250 * 30 = 7500, and the one after it 250 * 10 = 2500, so leftovers of a
// longer recording would show up behind a shorter one.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back({"rate250_5s", Options(250, 5, 72, 1)});
    cases.push_back({"rate500_10s", Options(500, 10, 60, 2)});
    cases.push_back({"rate1000_10s", Options(1000, 10, 90, 3)});
    cases.push_back({"rate250_30s", Options(250, 30, 80, 4)});
    SyntheticEcgOptions single = Options(250, 10, 60, 5);
    single.noise_uv = 60.0;
    cases.push_back({"single_lead_noisy", single, 1});
    SyntheticEcgOptions af = Options(500, 10, 75, 6);
    af.atrial.rhythm = AtrialRhythm::kFibrillation;
    cases.push_back({"fibrillation", af});
    SyntheticEcgOptions paced = Options(500, 10, 70, 7);
    paced.pacing = true;
    paced.qrs_scale = 1.6;
    cases.push_back({"paced", paced, 12, true});
    return cases;
}

// Builds the request bytes for a case: synthetic signal, EDF, item document, then the edits made
// on the parsed JSON before it is written out again.
TByteArray Item(const Case& c) {
    EdfFile f = SyntheticEcgToEdf(GenerateSyntheticEcg(c.options));
    // Cutting the list keeps the leading signals, so channels = 1 leaves just the first one.
    f.signals.resize(static_cast<std::size_t>(c.channels));
    nlohmann::ordered_json item =
        nlohmann::ordered_json::parse(ItemDocument(BuildEdf(f), "07.06.2024 10:15:00", 1));
    item["debug"] = false;
    if (c.paced) item["ivr"] = "1";
    const std::string text = item.dump();
    return TByteArray(text.begin(), text.end());
}

// The whole analysis of one item, as the runner makes it.
void Analyse(const Case& c) {
    // The processor lives only for this call; the tests read what the analysis leaves behind
    // through WA(). Loading fills the patient that PrepareSignals() then works on, and
    // RunInterpretation() takes no arguments, so the three calls must stay in this order.
    TCGMProcessor proc;
    proc.DebugLog = false;
    LoadECGDataORVEX(proc, Item(c), *proc.CurrentPatient);
    PrepareSignals(*proc.CurrentPatient, false, true, proc.TestSignalFlag, proc.DebugLog);
    RunInterpretation();
}

// Compares the stored bytes, padding included, which is stricter than ==: 0.0f and -0.0f differ
// here, while two NaNs with the same bits are equal. A pointer inside T would be compared by
// address, not by what it points to.
template <typename T>
bool SameBytes(const T& a, const T& b) {
    return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(T)) == 0;
}

// The first sample above `mark` that is not 0, or 0 when there is none.
int32_t FirstValueAbove(const OneLeadSignal& lead, int32_t mark) {
    // The sample at the mark itself may hold a value, so the search begins one past it. With a
    // mark of 0 or more the first index tried is at least 1, which keeps 0 free to mean "none".
    for (int32_t i = mark + 1; i <= kMaxSamples; ++i)
        if (lead[i] != 0) return i;
    return 0;
}

class WorkAreaReset : public ProcessStateTest {
protected:
    // The phrases are loaded after the base set-up; the first test repeats that order after each
    // ResetProcessState().
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
};

TEST_F(WorkAreaReset, NoSampleArrayHoldsAValueAboveTheHighWaterMark) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Analyse(c);
        const WorkArea& wa = WA();
        const int32_t mark = wa.extent.HighWater;
        // A mark left at 0 would mean the analysis never raised it; it has to lie beyond the
        // averaged cycle as well as the recording's own samples.
        ASSERT_GT(mark, wa.time.AveragedCycleEnd);
        // Pointers avoid copying the large arrays, and the names identify the failing one in the
        // message.
        const std::vector<std::pair<const char*, const LeadSignals*>> arrays = {
            {"InputSignal1000", &wa.sig.InputSignal1000}, {"InputSignal500", &wa.sig.InputSignal500},
            {"InputSignal250", &wa.sig.InputSignal250},   {"SmoothedSignal", &wa.sig.SmoothedSignal},
            {"AnalysisSignal", &wa.sig.AnalysisSignal},   {"GroupSignalCopy", &wa.sig.GroupSignalCopy},
            {"DelineationSignal", &wa.delin.DelineationSignal}};
        for (const auto& [name, leads] : arrays)
            for (int lead = 1; lead <= kLeadCount; ++lead)
                EXPECT_EQ(FirstValueAbove((*leads)[lead], mark), 0) << name << " lead " << lead << " mark " << mark;
        EXPECT_EQ(FirstValueAbove(wa.sig.LeadWorkBuffer, mark), 0);
        EXPECT_EQ(FirstValueAbove(wa.sig.OneLeadBuffer, mark), 0);
        EXPECT_EQ(FirstValueAbove(wa.prep_work.BridgedInput500, mark), 0);
        // Starts the next case from a reset state, so its mark and samples come from one recording
        // alone.
        ResetProcessState();
        LoadPhrases();
    }
}

TEST_F(WorkAreaReset, ResetGivesAFreshProcessesWorkAreaBesideTheCarriedValues) {
    // Created once and never analysed, so it serves as the reference for every case.
    const auto fresh = std::make_unique<WorkArea>();
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Each case after the one before, as in a process that answers
        // request after request.
        Analyse(c);
        WorkArea& wa = WA();
        // Makes sure the analysis really found cycles; otherwise the comparisons after the reset
        // would prove little.
        ASSERT_GT(wa.cycles.CycleCount[1], 0);
        // Carried values of the same request.
        wa.meas.PreviousMeasurements.Values[0][1] = 0.75f;
        // The marker values are written after the analysis, so it cannot overwrite them, and they
        // are not 0, so a reset that cleared them would be noticed.
        wa.earlier.PreviousEcgNumber = 41;
        wa.patient.CarriedDiagnosisCode1 = 12;
        // Copies, not references: wa is the very object being reset, and a reference would compare
        // it with itself.
        const LeadLayoutState layout = wa.layout;
        const RunFlags run = wa.run;

        ResetWorkAreaForEcg();

        EXPECT_EQ(wa.extent.HighWater, 0);
        // The parts are compared one by one because the carried ones would make a comparison of
        // the whole work area fail, and so that a failure names its part. For sig, delin and
        // prep_work this covers the full arrays, including samples above the old mark.
        EXPECT_TRUE(SameBytes(wa.sig, fresh->sig));
        EXPECT_TRUE(SameBytes(wa.delin, fresh->delin));
        EXPECT_TRUE(SameBytes(wa.prep_work, fresh->prep_work));
        EXPECT_TRUE(SameBytes(wa.time, fresh->time));
        EXPECT_TRUE(SameBytes(wa.params, fresh->params));
        EXPECT_TRUE(SameBytes(wa.spikes, fresh->spikes));
        EXPECT_TRUE(SameBytes(wa.lead_complexes, fresh->lead_complexes));
        EXPECT_TRUE(SameBytes(wa.refs, fresh->refs));
        EXPECT_TRUE(SameBytes(wa.ranking, fresh->ranking));
        EXPECT_TRUE(SameBytes(wa.cycles, fresh->cycles));
        EXPECT_TRUE(SameBytes(wa.detect, fresh->detect));
        EXPECT_TRUE(SameBytes(wa.beatpass, fresh->beatpass));
        EXPECT_TRUE(SameBytes(wa.beatresults, fresh->beatresults));
        EXPECT_TRUE(SameBytes(wa.scan, fresh->scan));
        EXPECT_TRUE(SameBytes(wa.prep, fresh->prep));
        EXPECT_TRUE(SameBytes(wa.noise, fresh->noise));
        EXPECT_TRUE(SameBytes(wa.qrs, fresh->qrs));
        EXPECT_TRUE(SameBytes(wa.scratch, fresh->scratch));
        EXPECT_TRUE(SameBytes(wa.qtnorms, fresh->qtnorms));
        EXPECT_TRUE(SameBytes(wa.twave, fresh->twave));
        EXPECT_TRUE(SameBytes(wa.atrial, fresh->atrial));
        EXPECT_TRUE(SameBytes(wa.tsearch, fresh->tsearch));
        EXPECT_TRUE(SameBytes(wa.atrial_lists, fresh->atrial_lists));
        EXPECT_TRUE(SameBytes(wa.points, fresh->points));
        EXPECT_TRUE(SameBytes(wa.selection, fresh->selection));
        EXPECT_TRUE(SameBytes(wa.delineation_control, fresh->delineation_control));
        EXPECT_TRUE(SameBytes(wa.cycle_work, fresh->cycle_work));
        EXPECT_TRUE(SameBytes(wa.vertex, fresh->vertex));
        EXPECT_TRUE(SameBytes(wa.averaging, fresh->averaging));
        EXPECT_TRUE(SameBytes(wa.point19, fresh->point19));
        EXPECT_TRUE(SameBytes(wa.stage_values, fresh->stage_values));
        EXPECT_TRUE(SameBytes(wa.final_stage, fresh->final_stage));
        EXPECT_TRUE(SameBytes(wa.rhythm, fresh->rhythm));
        EXPECT_TRUE(SameBytes(wa.rhythm_ctx, fresh->rhythm_ctx));
        EXPECT_TRUE(SameBytes(wa.mvalues, fresh->mvalues));
        EXPECT_TRUE(SameBytes(wa.pwave, fresh->pwave));
        EXPECT_TRUE(SameBytes(wa.migration, fresh->migration));
        // What is carried on purpose stays.
        EXPECT_EQ(wa.meas.PreviousMeasurements.Values[0][1], 0.75f);
        EXPECT_EQ(wa.earlier.PreviousEcgNumber, 41);
        EXPECT_EQ(wa.patient.CarriedDiagnosisCode1, 12);
        // These two are held against their state just before the reset, not against the fresh work
        // area.
        EXPECT_TRUE(SameBytes(wa.layout, layout));
        EXPECT_TRUE(SameBytes(wa.run, run));
    }
}

}  // namespace
