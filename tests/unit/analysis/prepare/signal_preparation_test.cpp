// Signal preparation: the copies into the work area, the layout check, the
// pacemaker decision, the test-recording checks, the rate reductions with
// the pacemaker pair rule, and the group stages that run for each rate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analysis_stages.h"
#include "analysis/prepare/signal_preparation.h"
#include "analysis/work_area.h"
#include "base/rounding.h"
#include "preparation_fixtures.h"
#include "service/processor.h"
#include "support/synthetic_ecg.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int16_t kSentinel = 7777;

SyntheticEcg Ecg(int rate, double seconds = 10.0) {
    SyntheticEcgOptions o;
    o.sample_rate = rate;
    o.duration_s = seconds;
    o.noise_uv = 4.0;
    return GenerateSyntheticEcg(o);
}

// A 250-per-second recording interpolated to 500: odd samples are the
// originals, even ones the rounded means of their neighbours.
Leads Interpolate(const Leads& at250) {
    Leads out;
    for (std::size_t l = 0; l < 12; ++l) {
        const auto& x = at250[l];
        auto& y = out[l];
        for (std::size_t k = 0; k < x.size(); ++k) {
            y.push_back(x[k]);
            const int next = k + 1 < x.size() ? x[k + 1] : x[k];
            y.push_back(PairMean(x[k], next));
        }
    }
    return out;
}

class Preparation : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        OneGroupOfTwelve();
    }
    TCGMProcessor proc;
    TPacientInfo& patient() { return *proc.CurrentPatient; }
};

// ---------------------------------------------------------------------------
// The pacemaker pair rule and the means.

TEST(PacedPairRule, Cases) {
    struct Row {
        int a, b, p;
        PairChoice choice;
    };
    const Row rows[] = {
        {100, 180, 100, PairChoice::Second},  // the sample farther from p: 180
        {60, 140, 100, PairChoice::Both},     // one below p, one above: both kept
        {101, 103, 100, PairChoice::Mean},    // differ by at most 3: the mean 102
        {100, 103, 0, PairChoice::Mean},
        {100, 104, 0, PairChoice::Second},    // 4 apart: no longer a mean
        {180, 100, 100, PairChoice::First},
        {140, 60, 100, PairChoice::Both},
        {80, 84, 100, PairChoice::First},     // both below p: the farther, 80
        {100, 110, 100, PairChoice::Second},  // a = p: no sign change, b is farther
        {110, 100, 100, PairChoice::First},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ChoosePacedPair(r.a, r.b, r.p), r.choice) << r.a << "," << r.b << " after " << r.p;
}

TEST(PacedPairRule, MeansRoundHalfToEven) {
    EXPECT_EQ(PairMean(101, 103), 102);
    EXPECT_EQ(PairMean(3, 4), 4);
    EXPECT_EQ(PairMean(4, 5), 4);
    EXPECT_EQ(PairMean(-3, -4), -4);
    EXPECT_EQ(PairMean(-4, -5), -4);
    EXPECT_EQ(PairMean(32767, 32767), 32767);
}

// The pair rule on real input: 1000 per second halved with and without a
// pacemaker.  Lead 1: 100, 180 after 100; lead 2: 60, 140 after 100; lead
// 3: 101, 103 after 100.
TEST_F(Preparation, ThousandHalvedWithThePairRule) {
    for (const bool paced : {false, true}) {
        OneGroupOfTwelve();
        Leads leads = SameInEveryLead(std::vector<int16_t>(4000, 0));
        leads[0][0] = 100, leads[0][1] = 100, leads[0][2] = 100, leads[0][3] = 180;
        leads[1][0] = 100, leads[1][1] = 100, leads[1][2] = 60, leads[1][3] = 140;
        leads[2][0] = 100, leads[2][1] = 100, leads[2][2] = 101, leads[2][3] = 103;
        FillPatient(patient(), leads, 1000);
        WA().run.PacemakerMode = paced ? 1 : 0;
        PrepareSignals(*proc.CurrentPatient, false, true, proc.TestSignalFlag, proc.DebugLog);
        const auto& s500 = WA().sig.InputSignal500;
        SCOPED_TRACE(paced ? "paced" : "not paced");
        EXPECT_EQ(s500[1][1], 100);
        EXPECT_EQ(s500[1][2], paced ? 180 : 140);
        EXPECT_EQ(s500[2][1], paced ? 60 : 100);
        EXPECT_EQ(s500[2][2], paced ? 140 : 100);
        EXPECT_EQ(s500[3][1], 100);
        EXPECT_EQ(s500[3][2], 102);
    }
}

// ---------------------------------------------------------------------------
// Rates.

// 1000 per second is halved, reported as 500 with half the count, and goes
// through the 500-per-second processing: the prepared signal runs to the
// 500-per-second count.
TEST_F(Preparation, ThousandIsProcessedAsFiveHundred) {
    const SyntheticEcg ecg = Ecg(1000);
    FillPatient(patient(), ecg.leads, 1000);
    WA().sig.GroupSignalCopy.Fill(kSentinel);
    PrepareSignals(*proc.CurrentPatient, false, true, proc.TestSignalFlag, proc.DebugLog);
    const WorkArea& wa = WA();
    ASSERT_EQ(wa.run.AbortFlag, 0);
    EXPECT_EQ(wa.time.InputSampleRate, 500);
    EXPECT_EQ(wa.time.LoadedSampleCount, 5000);
    EXPECT_EQ(wa.time.SampleCount, 2500);
    for (int lead = 1; lead <= 12; ++lead) {
        const auto& x = ecg.leads[static_cast<std::size_t>(lead - 1)];
        for (int r = 1; r <= 5000; r += 37)
            ASSERT_EQ(wa.sig.InputSignal500[lead][r],
                      PairMean(x[static_cast<std::size_t>(2 * r - 2)], x[static_cast<std::size_t>(2 * r - 1)]));
        // Positions past the 250-per-second record hold the 500-per-second
        // form, which only the 500-per-second processing writes.
        for (int n = 2501; n <= 5000; ++n) ASSERT_NE(wa.sig.GroupSignalCopy[lead][n], kSentinel) << n;
        EXPECT_EQ(wa.sig.GroupSignalCopy[lead][5001], kSentinel);
        EXPECT_EQ((*patient().PreparedSignal)[lead][4000], wa.sig.GroupSignalCopy[lead][4000]);
    }
}

// An odd number of 1000-per-second samples loses its last one; only
// complete pairs of pairs reach 250 per second.
TEST_F(Preparation, OddThousandCountDropsTheLastSample) {
    SyntheticEcg ecg = Ecg(1000, 5.0);
    for (auto& lead : ecg.leads) lead.push_back(4321);
    FillPatient(patient(), ecg.leads, 1000);
    patient().SignalSeconds = 6;
    WA().sig.InputSignal500.Fill(kSentinel);
    PrepareSignals(*proc.CurrentPatient, false, true, proc.TestSignalFlag, proc.DebugLog);
    const WorkArea& wa = WA();
    EXPECT_EQ(wa.time.LoadedSampleCount, 2500);
    EXPECT_EQ(wa.time.SampleCount, 1250);
    EXPECT_EQ(wa.sig.InputSignal500[1][2501], kSentinel);
}

// The analysis never reads past what the import stored, however long the
// recording says it is.
TEST_F(Preparation, LoadedCountNeverPassesTheImportedSamples) {
    const SyntheticEcg ecg = Ecg(500);
    FillPatient(patient(), ecg.leads, 500);
    patient().SignalSeconds = 100;  // 50000 samples announced, 5000 stored
    PrepareSignals(*proc.CurrentPatient, false, true, proc.TestSignalFlag, proc.DebugLog);
    EXPECT_EQ(WA().time.LoadedSampleCount, 5000);
    EXPECT_EQ(WA().time.SampleCount, 2500);
}

// ---------------------------------------------------------------------------
// Interpolated 500-per-second input.

TEST_F(Preparation, InterpolatedFiveHundredGivesBackTheOriginalSamples) {
    CapturedLog log;
    const SyntheticEcg ecg = Ecg(250);
    FillPatient(patient(), Interpolate(ecg.leads), 500);
    WA().run.VerificationMode = 1;
    proc.TestSignalFlag = true;
    PrepareSignals(*proc.CurrentPatient, false, true, proc.TestSignalFlag, proc.DebugLog);
    const WorkArea& wa = WA();
    EXPECT_TRUE(wa.prep.InterpolatedInput);
    EXPECT_EQ(wa.run.VerificationMode, 0);
    EXPECT_FALSE(proc.TestSignalFlag);
    EXPECT_TRUE(log.Has("Roh=true"));
    EXPECT_TRUE(log.Has("filter fineshed"));
    ASSERT_EQ(wa.time.SampleCount, 2500);
    for (int lead = 1; lead <= 12; ++lead)
        for (int r = 1; r <= 2500; ++r)
            ASSERT_EQ(wa.sig.InputSignal250[lead][r], ecg.leads[static_cast<std::size_t>(lead - 1)][r - 1]);
}

// Only the 500-per-second recording of a 250 / 500 / 250 sequence can be
// taken as interpolated; an ordinary 500-per-second recording is not.
TEST_F(Preparation, InterpolationTestRunsForEveryRecording) {
    const SyntheticEcg at250 = Ecg(250);
    const Leads interpolated = Interpolate(at250.leads);
    const SyntheticEcg at500 = Ecg(500);
    struct Step {
        const Leads* leads;
        int rate;
        bool expected;
    };
    for (const Step& s : {Step{&at250.leads, 250, false}, Step{&interpolated, 500, true},
                          Step{&at250.leads, 250, false}, Step{&at500.leads, 500, false}}) {
        OneGroupOfTwelve();
        FillPatient(patient(), *s.leads, s.rate);
        PrepareSignals(*proc.CurrentPatient, false, true, proc.TestSignalFlag, proc.DebugLog);
        EXPECT_EQ(WA().prep.InterpolatedInput, s.expected) << s.rate;
    }
}

// A 500-per-second recording too short for the test is not taken as
// interpolated (the test would read samples the import never wrote).
TEST_F(Preparation, RecordTooShortForTheInterpolationTest) {
    FillPatient(patient(), SameInEveryLead(std::vector<int16_t>(60, 0)), 500);
    PrepareSignals(*proc.CurrentPatient, false, true, proc.TestSignalFlag, proc.DebugLog);
    EXPECT_FALSE(WA().prep.InterpolatedInput);
}

// ---------------------------------------------------------------------------
// Stepped test signal (250 per second only).

TEST_F(Preparation, SteppedTestSignal) {
    struct Row {
        int equal_pairs;
        int rate;
        bool flag;
    };
    for (const Row& r : {Row{190, 250, false}, Row{191, 250, true}, Row{399, 250, true}, Row{400, 250, false},
                         Row{300, 500, false}}) {
        OneGroupOfTwelve();
        SyntheticEcg ecg = Ecg(r.rate);
        // Lead I: the first r.equal_pairs neighbour pairs equal, the others
        // different.
        auto& lead_i = ecg.leads[kLeadI];
        for (int i = 0; i < 500; ++i) lead_i[static_cast<std::size_t>(i)] = static_cast<int16_t>(i <= r.equal_pairs ? 0 : i);
        FillPatient(patient(), ecg.leads, r.rate);
        proc.TestSignalFlag = false;
        PrepareSignals(*proc.CurrentPatient, false, true, proc.TestSignalFlag, proc.DebugLog);
        EXPECT_EQ(proc.TestSignalFlag, r.flag) << r.equal_pairs << " pairs at " << r.rate;
    }
    // A recording that fails the test leaves the flag as it was.
    OneGroupOfTwelve();
    FillPatient(patient(), Ecg(250).leads, 250);
    proc.TestSignalFlag = true;
    PrepareSignals(*proc.CurrentPatient, false, true, proc.TestSignalFlag, proc.DebugLog);
    EXPECT_TRUE(proc.TestSignalFlag);
}

// ---------------------------------------------------------------------------
// Layout check, pacemaker decision, applyFilters, earlier ECG.

TEST_F(Preparation, LayoutNamingALeadOutside1To12IsRefusedBeforeAnyReduction) {
    for (const int16_t bad : {int16_t{13}, int16_t{0}, int16_t{-1}}) {
        CapturedLog log;
        OneGroupOfTwelve();
        WA().layout.LeadLayoutMode = 5;  // one group in the order as loaded
        for (int slot = 1; slot <= 12; ++slot) WA().layout.LeadOrder[slot] = static_cast<int16_t>(slot);
        WA().layout.LeadOrder[7] = bad;
        FillPatient(patient(), Ecg(1000).leads, 1000);
        WA().sig.InputSignal500.Fill(kSentinel);
        RaiseSampleHighWater(kMaxSamples);  // written by hand, as an earlier ECG would
        patient().PreparedSignal->Fill(kSentinel);
        PrepareSignals(*proc.CurrentPatient, false, true, proc.TestSignalFlag, proc.DebugLog);
        EXPECT_EQ(WA().run.AbortFlag, 1);
        EXPECT_TRUE(log.Has(" Не верен Notv "));
        EXPECT_FALSE(log.Has("filter fineshed"));
        // The ECG starts from a fresh work area, and no reduction wrote the
        // 500-per-second form.
        EXPECT_EQ(WA().sig.InputSignal500[1][1], 0);
        EXPECT_EQ(WA().sig.InputSignal500[1][100], 0);
        EXPECT_EQ((*patient().PreparedSignal)[1][1], kSentinel);
        EXPECT_EQ(WA().time.InputSampleRate, 1000);
    }
}

TEST_F(Preparation, PacemakerFromTheDiagnosisCodes) {
    struct Row {
        int16_t code1, code2;
        uint8_t before, after;
    };
    for (const Row& r : {Row{0, 0, 0, 0}, Row{21, 0, 0, 1}, Row{0, 21, 0, 1}, Row{5, 7, 1, 1}}) {
        OneGroupOfTwelve();
        FillPatient(patient(), Ecg(250).leads, 250);
        patient().AnalysisPatientRecord.Set16(Ishod::kDiagnosisCode1, r.code1);
        patient().AnalysisPatientRecord.Set16(Ishod::kDiagnosisCode2, r.code2);
        WA().run.PacemakerMode = r.before;
        PrepareSignals(*proc.CurrentPatient, false, false, proc.TestSignalFlag, proc.DebugLog);
        EXPECT_EQ(WA().run.PacemakerMode, r.after) << r.code1 << "/" << r.code2;
    }
}

// Without filters only the copies, the layout and the decisions run.
TEST_F(Preparation, WithoutFiltersNothingIsReduced) {
    CapturedLog log;
    const SyntheticEcg ecg = Ecg(1000);
    FillPatient(patient(), ecg.leads, 1000);
    WA().sig.InputSignal500.Fill(kSentinel);
    patient().PreparedSignal->Fill(kSentinel);
    PrepareSignals(*proc.CurrentPatient, false, false, proc.TestSignalFlag, proc.DebugLog);
    const WorkArea& wa = WA();
    EXPECT_EQ(wa.time.InputSampleRate, 1000);
    EXPECT_EQ(wa.time.LoadedSampleCount, 10000);
    EXPECT_EQ(wa.time.SampleCount, 2500);
    EXPECT_EQ(wa.sig.InputSignal1000[2][500], ecg.leads[kLeadII][499]);
    EXPECT_EQ(wa.sig.InputSignal500[1][1], kSentinel);
    EXPECT_EQ((*patient().PreparedSignal)[1][1], kSentinel);
    EXPECT_TRUE(log.Has("filter fineshed"));
}

TEST_F(Preparation, EarlierEcgGoesIntoTheAnalysisSignal) {
    TPacientInfo& earlier = *proc.PreviousPatient;
    const SyntheticEcg ecg = Ecg(500);
    FillPatient(earlier, ecg.leads, 500);
    earlier.EcgId = 42;
    earlier.SetEcgDateTime(45000.5);
    earlier.AnalysisPatientRecord.Set16(Ishod::kSystolic, 135);
    PrepareSignals(*proc.PreviousPatient, true, false, proc.TestSignalFlag, proc.DebugLog);
    const WorkArea& wa = WA();
    EXPECT_EQ(wa.earlier.PreviousEcgNumber, 42);
    EXPECT_DOUBLE_EQ(wa.earlier.PreviousEcgDate, earlier.GetEcgDateTime());
    EXPECT_EQ(wa.patient.CorePatientRecord.Get16(Ishod::kSystolic), 135);
    EXPECT_EQ(wa.prep.CurrentLeadSetup, earlier.LeadLayout);
    EXPECT_EQ(wa.sig.AnalysisSignal[3][1234], ecg.leads[kLeadIII][1233]);
    EXPECT_EQ(wa.sig.InputSignal500[3][1234], ecg.leads[kLeadIII][1233]);
}

// ---------------------------------------------------------------------------
// Mains filtering runs only for a paced patient.

TEST_F(Preparation, MainsFilterOnlyWithAPacemaker) {
    SyntheticEcgOptions o;
    o.sample_rate = 250;
    o.mains_uv = 200.0;
    const SyntheticEcg ecg = GenerateSyntheticEcg(o);
    for (const bool paced : {false, true}) {
        OneGroupOfTwelve();
        FillPatient(patient(), ecg.leads, 250);
        WA().run.PacemakerMode = paced ? 1 : 0;
        WA().sig.SmoothedSignal.Fill(kSentinel);
        PrepareSignals(*proc.CurrentPatient, false, true, proc.TestSignalFlag, proc.DebugLog);
        const auto& smoothed = WA().sig.SmoothedSignal[kLeadV6 + 1];
        if (!paced) {
            EXPECT_EQ(smoothed[100], kSentinel);
            continue;
        }
        // The 20-unit mains wave is gone from the quiet stretch before the
        // first P wave (samples 3..50 of V6, a flat baseline).
        for (int n = 10; n <= 50; ++n) EXPECT_NEAR(smoothed[n], 0, 3) << n;
    }
}

// ---------------------------------------------------------------------------
// Grouped layouts: every group is prepared, and the beat pass finds every
// beat in every group.

TEST_F(Preparation, TwoAndThreeGroups) {
    struct Row {
        uint8_t mode;
        int16_t channels;
        int groups;
        int rate;
        bool paced;
    };
    for (const Row r : {Row{0, 6, 2, 500, false}, Row{2, 4, 3, 250, true}, Row{2, 4, 3, 1000, false}}) {
        SCOPED_TRACE(testing::Message() << r.groups << " groups at " << r.rate);
        SyntheticEcgOptions o;
        o.sample_rate = r.rate;
        o.noise_uv = 4.0;
        o.pacing = r.paced;
        o.pacing_width_s = 0.008;
        o.qrs_scale = r.paced ? 1.5 : 1.0;
        const SyntheticEcg ecg = GenerateSyntheticEcg(o);
        OneGroupOfTwelve();
        WA().layout.LeadLayoutMode = r.mode;
        WA().run.PacemakerMode = r.paced ? 1 : 0;
        FillPatient(patient(), ecg.leads, r.rate);
        patient().LeadLayout.GroupLeadCount = r.channels;
        PrepareSignals(*proc.CurrentPatient, false, true, proc.TestSignalFlag, proc.DebugLog);
        ASSERT_EQ(WA().run.AbortFlag, 0);
        ASSERT_EQ(WA().layout.GroupCount, r.groups);
        PrepareGroupBeats();
        ASSERT_EQ(WA().run.AbortFlag, 0);
        for (int16_t g = 1; g <= r.groups; ++g) {
            EXPECT_EQ(WA().cycles.CycleCount[g], static_cast<int>(ecg.beats.size())) << "group " << g;
            if (r.paced) {
                EXPECT_EQ(WA().spikes.GroupSpikeCount[g], static_cast<int>(ecg.beats.size())) << "group " << g;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// A record without samples ends.

TEST_F(Preparation, EmptyPacedRecordEnds) {
    for (const int rate : {500, 250, 1000}) {
        OneGroupOfTwelve();
        FillPatient(patient(), SameInEveryLead({}), rate);
        patient().SignalSeconds = 0;
        WA().run.PacemakerMode = 1;
        PrepareSignals(*proc.CurrentPatient, false, true, proc.TestSignalFlag, proc.DebugLog);
        EXPECT_EQ(WA().time.SampleCount, 0);
        EXPECT_EQ(WA().run.AbortFlag, 1) << rate;
    }
}

}  // namespace
