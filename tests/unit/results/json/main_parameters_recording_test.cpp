// "mainParameters" of a generated recording: a clean 250-per-second
// recording raises the stepped-test-signal flag, and only a verification
// request turns it into a test-signal category.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "base/log.h"
#include "base/phrase_table.h"
#include "base/process_context.h"
#include "results/json/json_answer.h"
#include "service/analysis_runner.h"
#include "service/processor.h"
#include "support/process_state.h"
#include "support/synthetic_edf.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;
using OJson = nlohmann::ordered_json;
namespace ef = tpar::ecg_field;
namespace lf = tpar::lead_field;

namespace {

// A noise-free recording at 60 per minute, 250 samples per second, its P
// wave the two-phase form of about 0.11 s.
std::string CleanItem(bool verification) {
    SyntheticEcgOptions o;
    o.sample_rate = 250;
    o.heart_rate_bpm = 60;
    o.lead_i.p_form = o.lead_ii.p_form = PForm::kBiphasic;
    for (auto& chest : o.chest) chest.p_form = PForm::kBiphasic;
    const SyntheticEcg ecg = GenerateSyntheticEcg(o);
    auto item = nlohmann::json::parse(ItemDocument(BuildEdf(SyntheticEcgToEdf(ecg)), "07.06.2024 10:15:00", 1));
    // Without verification the member is absent from the item rather than present and false.
    if (verification) item["Poverka"] = true;
    return item.dump();
}

// Runs one generated recording through the same three steps in either mode: load into the
// processor, analyse, build the answer. The answer is returned, while the measurements stay in the
// work area and the flag and category stay in proc, so a test reads those after Analyse.
class MainParametersOfARecording : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        BaseProcess().MainLog = std::make_unique<TMyLog>();
        LoadPhrases();
    }
    OJson Analyse(bool verification) {
        const std::string item = CleanItem(verification);
        LoadECGDataORVEX(proc, TByteArray(item.begin(), item.end()), *proc.CurrentPatient);
        RunAnalysis(proc);
        // Has to follow RunAnalysis, which leaves the measurements this call works from; the
        // category comes back through NormCategory.
        return BuildMainParameters(proc.TestSignalFlag, proc.NormCategory);
    }
    // Declared before proc, so the directory is created first and proc is destroyed before it.
    ScopedWorkDir dir;
    TCGMProcessor proc;
};

}  // namespace

TEST_F(MainParametersOfARecording, CleanRecordingInVerificationModeIsCategory17) {
    const OJson o = Analyse(/*verification=*/true);
    const auto& r0 = WA().meas.Measurements.Values[0];
    ASSERT_TRUE(proc.TestSignalFlag);
    ASSERT_GT(r0[ef::kPDuration], 0.1f) << "P " << r0[ef::kPDuration];
    ASSERT_LT(r0[ef::kPDuration], 0.13f) << "P " << r0[ef::kPDuration];
    EXPECT_EQ(proc.NormCategory, 17) << "P " << r0[ef::kPDuration] << " rate " << r0[ef::kHeartRate];
    // The measured P lies between 0.1 and 0.13 s; the text is the fixed reference of category 17,
    // with three decimals instead of two.
    EXPECT_EQ(o["p"]["value"], "0.125");
    EXPECT_EQ(o["qt"]["value"], "0.41");
    EXPECT_EQ(WA().meas.Measurements.Values[1][lf::kFirstR], 8.3f);  // the reference amplitudes
    EXPECT_EQ(WA().beatresults.HeartRate, 60);
}

TEST_F(MainParametersOfARecording, CleanRecordingOfAPatientKeepsItsMeasurements) {
    const OJson o = Analyse(/*verification=*/false);
    ASSERT_TRUE(proc.TestSignalFlag);
    EXPECT_EQ(proc.NormCategory, 0);
    const auto& r0 = WA().meas.Measurements.Values[0];
    EXPECT_EQ(o["p"]["value"], AnswerNumberText(r0[ef::kPDuration], 2));
    EXPECT_EQ(o["heartRate"]["value"], "60");
    EXPECT_NE(WA().meas.Measurements.Values[1][lf::kFirstR], 8.3f);
}
