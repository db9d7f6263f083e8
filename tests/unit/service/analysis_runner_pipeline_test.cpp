#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/datetime.h"
#include "base/log.h"
#include "base/phrase_table.h"
#include "base/process_context.h"
#include "base/text_encoding.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/inference.h"
#include "service/analysis_runner.h"
#include "service/processor.h"
#include "support/synthetic_edf.h"
#include "support/temp_dir.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

TByteArray Bytes(const std::string& s) { return TByteArray(s.begin(), s.end()); }

std::string Item(double rate, uint32_t seed, int id, bool flat = false, bool verification = false) {
    SyntheticEcgOptions o;
    o.heart_rate_bpm = rate;
    o.noise_uv = 8.0;
    o.seed = seed;
    SyntheticEcg ecg = GenerateSyntheticEcg(o);
    if (flat)
        for (auto& lead : ecg.leads)
            for (std::size_t i = 0; i < lead.size(); ++i) lead[i] = static_cast<int16_t>(i % 3);  // no beats
    auto item = nlohmann::json::parse(ItemDocument(BuildEdf(SyntheticEcgToEdf(ecg)), "07.06.2024 10:15:00", id));
    if (verification) item["Poverka"] = true;
    return item.dump();
}

class RunnerPipeline : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        BaseProcess().MainLog = std::make_unique<TMyLog>();
        LoadPhrases();
    }
    // Loads the current item and, when given, the earlier one.
    void Load(const std::string& current, const std::string* earlier = nullptr) {
        LoadECGDataORVEX(proc, Bytes(current), *proc.CurrentPatient);
        if (earlier) LoadPreviousECGData(proc, Bytes(*earlier), *proc.PreviousPatient);
    }
    ScopedWorkDir dir;
    TCGMProcessor proc;
};

}  // namespace

TEST_F(RunnerPipeline, WithoutAnEarlierEcgTheComparisonModeIsZero) {
    CA().carried.DynamicsMode = 2;  // as a comparison of an earlier request left it
    Load(Item(72, 1, 1));
    RunAnalysis(proc);
    EXPECT_EQ(CA().carried.DynamicsMode, 0);
    EXPECT_EQ(WA().run.AbortFlag, 0);
    EXPECT_EQ(WA().run.EcgNumber, 1);
}

TEST_F(RunnerPipeline, AnalysedEarlierEcgSetsTheComparisonAndItsLeads) {
    const std::string earlier = Item(64, 2, 5);
    Load(Item(72, 1, 1), &earlier);
    WA().earlier.PreviousLeadPresent[13] = 1;  // left by an earlier comparison
    RunAnalysis(proc);
    EXPECT_EQ(CA().carried.DynamicsMode, 2);
    EXPECT_EQ(WA().earlier.PreviousLeadCount, 12);
    for (int lead = 1; lead <= 12; ++lead) EXPECT_EQ(WA().earlier.PreviousLeadPresent[lead], 1) << lead;
    EXPECT_EQ(WA().earlier.PreviousLeadPresent[13], 0);
    EXPECT_EQ(WA().meas.Measurements.EcgNumber, 1);
}

TEST_F(RunnerPipeline, CarriedDiagnosisCodes) {
    struct Case {
        const char* name;
        int16_t p1, p2, day_count;
        int days_before;  // the earlier ECG's recording, days before the current one
        int16_t want1, want2;
    } cases[] = {
        {"code 7, day count 10, 20 days", 7, 0, 10, 20, 7, 0},
        {"code 7, day count 10, 3 days", 7, 0, 10, 3, 12, 0},
        {"code 7, day count 30, 20 days: no 7 or 12", 7, 0, 30, 20, 0, 0},
        {"codes 3 and 15", 3, 15, 0, 10, 3, 15},
    };
    const std::string earlier = Item(64, 2, 5);
    for (const auto& c : cases) {
        Load(Item(72, 1, 1), &earlier);
        const TDateTime now = proc.CurrentPatient->GetEcgDateTime();
        proc.PreviousPatient->SetEcgDateTime(now - c.days_before);
        Ishod& rec = proc.PreviousPatient->AnalysisPatientRecord;
        rec.Set16(Ishod::kDiagnosisCode1, c.p1);
        rec.Set16(Ishod::kDiagnosisCode2, c.p2);
        rec.Set16(Ishod::kDayCount, c.day_count);
        RunAnalysis(proc);
        ASSERT_EQ(CA().carried.DynamicsMode, 2) << c.name;
        EXPECT_EQ(WA().patient.CarriedDiagnosisCode1, c.want1) << c.name;
        EXPECT_EQ(WA().patient.CarriedDiagnosisCode2, c.want2) << c.name;
    }
}

TEST_F(RunnerPipeline, RefusedEarlierEcgDropsTheComparison) {
    const std::string earlier = Item(64, 2, 5, /*flat=*/true);
    Load(Item(72, 1, 1), &earlier);
    // Tables in force, so that the current ECG is concluded rather than
    // refused for want of tables.
    CA().tables.TablesInForce = 1;
    RunAnalysis(proc);
    EXPECT_EQ(CA().carried.DynamicsMode, 0);
    // Channel 0 was emptied after the refusal: it starts with the current
    // ECG's true mark.
    const auto& lines = TConclLogger::GetInstance().Lines(ONEECG);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "1");
    for (const auto& l : lines) EXPECT_NE(l, "Отказ");
}

// The RR text of the earlier ECG is that of this analysis's earlier ECG, or
// empty: never the text that an analysis before it left in the processor.
TEST_F(RunnerPipeline, EarlierRrTextIsOnlyThatOfThisAnalysis) {
    struct Case {
        const char* name;
        bool earlier;
        bool flat;
        bool text;
    } cases[] = {
        {"no earlier ECG", false, false, false},
        {"refused earlier ECG", true, true, false},
        {"analysed earlier ECG", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        SetUp();
        TCGMProcessor fresh;
        const std::string earlier = Item(64, 2, 5, c.flat);
        LoadECGDataORVEX(fresh, Bytes(Item(72, 1, 1)), *fresh.CurrentPatient);
        if (c.earlier) LoadPreviousECGData(fresh, Bytes(earlier), *fresh.PreviousPatient);
        fresh.RrIntervalsPrevious = "700,700,700";  // left by an analysis before
        RunAnalysis(fresh);
        EXPECT_EQ(fresh.RrIntervalsPrevious.empty(), !c.text) << fresh.RrIntervalsPrevious;
        EXPECT_NE(fresh.RrIntervalsPrevious, "700,700,700");
    }
}

TEST_F(RunnerPipeline, RefusedCurrentEcgInVerificationMode) {
    WA().meas.PreviousMeasurements.Values[0][5] = 3.0f;
    WA().meas.PreviousMeasurements.EcgCodes[2] = 9;
    Load(Item(72, 1, 1, /*flat=*/true, /*verification=*/true));
    RunAnalysis(proc);
    ASSERT_EQ(WA().run.AbortFlag, 1);
    for (const Tpar* t : {&WA().meas.Measurements, &WA().meas.PreviousMeasurements}) {
        for (int r = 0; r <= 12; ++r)
            for (int f = 1; f <= 46; ++f) EXPECT_EQ(t->Values[r][f], 0.0f);
        for (int c = 1; c <= 34; ++c) EXPECT_EQ(t->EcgCodes[c], 0);
    }
    EXPECT_EQ(WA().patient.CorePatientRecord.GetText(Ishod::kCommentText, Ishod::kCommentTextCapacity), "отказ");
    EXPECT_EQ(proc.CurrentPatient->GetCommentText(), "ОТКАЗ");
    const auto& lines = TConclLogger::GetInstance().Lines(ONEECG);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Отказ"), lines.end());
}

// Each ECG's interpretation starts from a fresh conclusion state: what an
// earlier ECG left in the conclusion result and the findings is gone, for
// an accepted and a refused ECG, with and without an earlier ECG; the loaded
// tables and the series counts stay.
TEST_F(RunnerPipeline, EveryEcgStartsFromAFreshConclusionState) {
    struct Case {
        const char* name;
        bool flat;           // the current ECG is refused
        bool with_earlier;   // an earlier ECG is compared
    } cases[] = {
        {"accepted", false, false},
        {"refused", true, false},
        {"accepted after an earlier ECG", false, true},
    };
    const std::string earlier = Item(64, 2, 5);
    for (const auto& c : cases) {
        ResetProcessState();
        BaseProcess().MainLog = std::make_unique<TMyLog>();
        LoadPhrases();
        Load(Item(72, 1, 1, c.flat), c.with_earlier ? &earlier : nullptr);
        ConclusionArea& ca = CA();
        ca.ecg.result.CoreConclusion.Level = 5;
        ca.ecg.result.CoreConclusion.Codes.Fill(uint8_t{7});
        ca.ecg.result.CategorySeverity.Fill(uint8_t{6});
        ca.ecg.result.CurrentStatementResults.Status[41] = 4;
        ca.ecg.statements.StatementLocalisation[13][2] = 1;
        ca.ecg.ledger.LedgerCount = 3;
        ca.ecg.rules.RuleStackDepth = 2;
        ca.tables.TableRowCounts[7] = 127;
        ca.carried.SeriesStatementCounts.stat_zakl[1] = 2;
        RunAnalysis(proc);
        EXPECT_EQ(WA().run.AbortFlag, c.flat ? 1 : 0) << c.name;
        EXPECT_EQ(ca.ecg.result.CoreConclusion, Zaklu{}) << c.name;
        for (int k = 1; k <= kStatementCategories; ++k) EXPECT_EQ(ca.ecg.result.CategorySeverity[k], 0) << c.name;
        EXPECT_EQ(ca.ecg.result.CurrentStatementResults, din_{}) << c.name;
        EXPECT_EQ(ca.ecg.statements.StatementLocalisation[13][2], 0) << c.name;
        EXPECT_EQ(ca.ecg.ledger.LedgerCount, 0) << c.name;
        EXPECT_EQ(ca.ecg.rules.RuleStackDepth, 0) << c.name;
        EXPECT_EQ(ca.tables.TableRowCounts[7], 127) << c.name;
        EXPECT_EQ(ca.carried.SeriesStatementCounts.stat_zakl[1], 2) << c.name;
        EXPECT_EQ(proc.CurrentPatient->ConclusionCodes, Zaklu{}) << c.name;
    }
}

namespace {

struct FixedNow {
    explicit FixedNow(TDateTime t) { SetNowForTesting([t] { return t; }); }
    ~FixedNow() { SetNowForTesting(nullptr); }
};

}  // namespace

// The short form on the current ECG alone: the carried codes cleared, the
// recording moved into the current year, the age as the difference of the
// years, the interpretation, and the conclusion only for an ECG that was
// not refused.
TEST_F(RunnerPipeline, ShortFormInterpretsTheCurrentEcgAlone) {
    struct Case {
        const char* name;
        bool flat;  // refused: no beats
    } cases[] = {{"accepted", false}, {"refused", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();  // also lets the clock run free again
        FixedNow now(EncodeDate(2030, 3, 10));
        BaseProcess().MainLog = std::make_unique<TMyLog>();
        LoadPhrases();
        CA().tables.TablesInForce = 1;
        Load(Item(72, 1, 1, c.flat));  // recorded 7 June 2024
        TPacientInfo& patient = *proc.CurrentPatient;
        patient.SetBirthYear(1950);
        patient.BirthMonth = 12;  // the birthday is still ahead in June
        patient.BirthDay = 15;
        WA().patient.CarriedDiagnosisCode1 = 7;
        WA().patient.CarriedDiagnosisCode2 = 15;
        WA().cycles.CycleCount[1] = 0;

        RunAnalysisShort(proc);

        EXPECT_EQ(WA().patient.CarriedDiagnosisCode1, 0);
        EXPECT_EQ(WA().patient.CarriedDiagnosisCode2, 0);
        EXPECT_EQ(patient.EcgDateTime.Year, 30);
        EXPECT_EQ(patient.EcgDateTime.Month, 6);
        EXPECT_EQ(patient.EcgDateTime.Day, 7);
        EXPECT_EQ(WA().patient.PatientAge, 80);  // 2030 - 1950, no birthday correction
        const std::string codes = Cp1251FieldToString(ConclusionCodeListField());
        if (c.flat) {
            EXPECT_EQ(WA().run.AbortFlag, 1);
            EXPECT_EQ(codes, "");  // no conclusion
            EXPECT_EQ(CA().ecg.result.CoreConclusion, Zaklu{});
        } else {
            EXPECT_EQ(WA().run.AbortFlag, 0);
            EXPECT_GT(WA().cycles.CycleCount[1], 0);  // interpreted
            EXPECT_NE(codes, "");                     // concluded
        }
    }
}

// An earlier ECG whose rules overflow the rule stack has no conclusion to
// compare with: the current ECG, whose rules do not overflow, is concluded
// alone, with no comparison heading.  Rule 1 holds for a heart rate below
// 68 per minute and then nests itself: it overflows for the earlier ECG at
// 64 per minute only.
TEST_F(RunnerPipeline, EarlierEcgOverflowingTheRuleStackIsComparedWithNothing) {
    LoadedDecisionTables& t = CA().tables;
    Usl2& slow = t.ThresholdConditions[1];
    slow.Number = 1;
    slow.Group = 1;
    slow.Param = tpar::ecg_field::kHeartRate;
    slow.Relation = 1;  // below
    slow.Threshold = 68;
    t.TableRowCounts[2] = 1;
    Usl5& rule = t.CompositeRules[1];
    rule.Number = 1;
    rule.Combination = 1;  // every term
    rule.LeadMode = 1;
    rule.TermKinds[1] = 2, rule.TermRows[1] = 1;
    rule.TermKinds[2] = 5, rule.TermRows[2] = 1;
    t.TableRowCounts[5] = 1;
    t.RuleList.Entries[1] = -5;
    t.RuleList.Entries[2] = 1;
    t.TablesInForce = 1;

    const std::string earlier = Item(64, 2, 5);
    Load(Item(72, 1, 1), &earlier);
    RunAnalysis(proc);
    ASSERT_EQ(WA().run.AbortFlag, 0);
    EXPECT_EQ(CA().carried.DynamicsMode, 0);
    EXPECT_EQ(CA().ecg.rules.StackOverflowed, 0) << "the current ECG's rules do not overflow";
    EXPECT_EQ(CA().ecg.result.ComparisonRan, 0);
    const auto& lines = TConclLogger::GetInstance().Lines(ONEECG);
    for (const auto& l : lines) EXPECT_EQ(l.find("По сравнению"), std::string::npos) << l;
    EXPECT_NE(std::find(lines.begin(), lines.end(), " Норма "), lines.end());
    int logged = 0;
    for (const std::string& line : BaseProcess().MainLog->lines())
        if (line.find("nest deeper than the rule stack") != std::string::npos) ++logged;
    EXPECT_EQ(logged, 1);
}
