// "mainParameters": the rate, axis, interval and QT texts of the measurement
// record, the paced and verification forms, and the test-signal categories
// with their reference amplitudes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/phrase_table.h"
#include "results/json/json_answer.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;
using OJson = nlohmann::ordered_json;
namespace ef = tpar::ecg_field;
namespace ec = tpar::ecg_code;
namespace lf = tpar::lead_field;

namespace {

// Feeds BuildMainParameters by hand: Prepare fills row 0 of the measurement record, a test changes
// the few cells it is about, and Build returns the answer and stores the category in the fixture.
// A test that resets the process state must call Prepare again.
class MainParameters : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        Prepare();
    }
    // A normal ECG of 12 leads at 75 per minute.
    void Prepare() {
        LoadPhrases();
        WA().layout.ChannelsPerGroup = 12;
        // Differs from the 75 of the record, so a test can tell whether the build stored its own
        // rate here or left this one alone.
        WA().beatresults.HeartRate = 77;  // what the analysis left
        WA().mvalues.ReportedQtLimit = 0.42f;
        auto& r0 = Row0();
        r0[ef::kHeartRate] = 75;
        r0[ef::kLowestRate] = 70;
        r0[ef::kHighestRate] = 80;
        r0[ef::kAxis] = 45;
        r0[ef::kSokolow] = 25.3f;
        r0[ef::kPq] = 0.16f;
        r0[ef::kPDuration] = 0.1f;
        r0[ef::kQrs] = 0.09f;
        r0[ef::kQt] = 0.38f;
        r0[ef::kQtc] = 0.42f;
        M().EcgCodes[ec::kAxisClass] = 4;
    }
    static Tpar& M() { return WA().meas.Measurements; }
    static CheckedArray<float, 1, kTparFields>& Row0() { return M().Values[0]; }

    OJson Build(bool testSignal = false) { return BuildMainParameters(testSignal, category); }
    static std::string Value(const OJson& o, const char* member) { return o[member]["value"]; }

    // Starts at -1 so that a 0 seen after Build was written by the call.
    int32_t category = -1;
};

// The members a paced rhythm leaves empty; "p" is not among them, since it is still reported.
const char* const kIntervalMembers[] = {"electricAxis", "indSoc", "pq", "qrs", "qt", "qtd", "qtc", "qtc(F)", "sp"};

}  // namespace

TEST_F(MainParameters, WholeObjectInTheAnswersLayout) {
    const OJson o = Build();
    // The text is compared as a whole, so member order, units and spacing count too. At 75 per
    // minute a cycle lasts 60 / 75 = 0.8 s, and QTc(F) is 0.38 / cbrt(0.8) = 0.409, shown as 0.41.
    EXPECT_EQ(RenderAnswerText(o),
              "{ \"heartRate\" : { \"units\" : \"уд/мин\", \"value\" : \"75\", \"text\" : \"\" }, "
              "\"electricAxis\" : { \"units\" : \"°\", \"value\" : \"45\", \"text\" : \"нормальная\" }, "
              "\"indSoc\" : { \"units\" : \"\", \"value\" : \"25.3\" }, "
              "\"pq\" : { \"units\" : \"сек\", \"value\" : \"0.16\" }, "
              "\"p\" : { \"units\" : \"сек\", \"value\" : \"0.10\" }, "
              "\"qrs\" : { \"units\" : \"сек\", \"value\" : \"0.09\" }, "
              "\"qt\" : { \"units\" : \"сек\", \"value\" : \"0.38\" }, "
              "\"qtd\" : { \"units\" : \"сек\", \"value\" : \"0.42\" }, "
              "\"qtc\" : { \"units\" : \"сек\", \"value\" : \"0.42\" }, "
              "\"qtc(F)\" : { \"units\" : \"сек\", \"value\" : \"0.41\" }, "
              "\"sp\" : { \"units\" : \"\", \"value\" : \"-0\" } }");
    EXPECT_EQ(WA().beatresults.HeartRate, 75);
    EXPECT_EQ(category, 0);
}

TEST_F(MainParameters, HeartRateTextAndRange) {
    // The text joins lowest, rate and highest and drops a bound that equals the rate or is 0: 60,
    // 60, 75 becomes "60-75". With rhythm class 0 the bounds are ignored even when they are set.
    struct Case {
        const char* name;
        int16_t rhythmClass;
        float lowest, rate, highest;
        const char* want;
    } cases[] = {
        {"no rhythm class: the rate alone", 0, 60, 72, 75, "72"},
        {"three different rates", 2, 60, 72, 75, "60-72-75"},
        {"lowest equal to the rate", 2, 60, 60, 75, "60-75"},
        {"highest equal to the rate", 2, 60, 72, 72, "60-72"},
        {"all equal", 2, 72, 72, 72, "72"},
        {"rounded to whole beats", 0, 0, 71.6f, 0, "72"},
        // Cleared bounds (0) are no rates: never "0-163-0".
        {"lowest and highest cleared: the rate alone", 12, 0, 163, 0, "163"},
        {"lowest cleared", 2, 0, 72, 75, "72-75"},
        {"highest cleared", 2, 60, 72, 0, "60-72"},
    };
    for (const auto& c : cases) {
        M().EcgCodes[ec::kRhythmClass] = c.rhythmClass;
        Row0()[ef::kLowestRate] = c.lowest;
        Row0()[ef::kHeartRate] = c.rate;
        Row0()[ef::kHighestRate] = c.highest;
        const OJson o = Build();
        EXPECT_EQ(Value(o, "heartRate"), c.want) << c.name;
        EXPECT_EQ(o["heartRate"]["text"], "") << c.name;
    }
}

TEST_F(MainParameters, PacedRhythmGivesTheRateAlone) {
    for (int code : {ec::kDiagnosis1, ec::kDiagnosis2}) {
        // Without the reset, code 21 would still stand in kDiagnosis1 on the second pass, which
        // would then no longer show that kDiagnosis2 alone is enough.
        ResetProcessState();
        Prepare();
        M().EcgCodes[code] = 21;
        M().EcgCodes[ec::kRhythmClass] = 2;
        Row0()[ef::kLowestRate] = 60;
        Row0()[ef::kHeartRate] = 72;
        Row0()[ef::kHighestRate] = 75;
        const OJson o = Build();
        // The range is still written out in full; what a paced rhythm drops are the interval, axis
        // and index members checked next.
        EXPECT_EQ(Value(o, "heartRate"), "60-72-75") << code;
        for (const char* member : kIntervalMembers) EXPECT_EQ(Value(o, member), "") << code << " " << member;
        EXPECT_EQ(o["electricAxis"]["text"], "") << code;
        EXPECT_EQ(Value(o, "p"), "0.10") << code;            // P is still reported
        EXPECT_EQ(WA().beatresults.HeartRate, 77) << code;  // not set for a paced rhythm
    }
}

TEST_F(MainParameters, QrsJustAboveATenthReadsATenth) {
    // Plain rounding would turn 0.108 into 0.11, yet the text stays at 0.10 for it and for 0.1106;
    // the switch to 0.11 lies between 0.1106 and 0.1108. A QRS of 0 reads "0.00", not an empty
    // text.
    struct Case {
        float qrs;
        const char* want;
    } cases[] = {{0.1f, "0.10"}, {0.1007f, "0.10"}, {0.108f, "0.10"}, {0.1106f, "0.10"},
                 {0.1108f, "0.11"}, {0.12f, "0.12"}, {0, "0.00"}};
    for (const auto& c : cases) {
        Row0()[ef::kQrs] = c.qrs;
        EXPECT_EQ(Value(Build(), "qrs"), c.want) << c.qrs;
    }
}

TEST_F(MainParameters, AxisByClassAndLayout) {
    // Value and name are decided apart: class 8 has a name only, class 0 a value only, and three
    // channels per group suppress both. The measured axis is 45 in each row, so the name follows
    // the class and not the angle.
    struct Case {
        const char* name;
        int16_t channels, axisClass;
        const char* value;
        const char* text;
    } cases[] = {
        {"class 8: the name without a value", 12, 8, "", "SI-SII-SIII"},
        {"class 0: the value without a name", 12, 0, "45", ""},
        {"class 1", 12, 1, "45", "резко вправо"},
        {"class 5: the name trimmed", 6, 5, "45", "горизонтальн"},
        {"three leads per group: neither", 3, 4, "", ""},
    };
    for (const auto& c : cases) {
        WA().layout.ChannelsPerGroup = c.channels;
        M().EcgCodes[ec::kAxisClass] = c.axisClass;
        const OJson o = Build();
        EXPECT_EQ(Value(o, "electricAxis"), c.value) << c.name;
        EXPECT_EQ(o["electricAxis"]["text"], c.text) << c.name;
        EXPECT_EQ(Value(o, "indSoc"), "25.3") << c.name;  // the Sokolow index in every layout
    }
}

TEST_F(MainParameters, RateZeroLeavesTheQtValuesEmptyAndTheHeartRateAlone) {
    // The three rate-dependent QT values need the cycle length 60 / rate, which does not exist
    // here, so they come out empty while the plain QT stays. The zero is not stored as the heart
    // rate either.
    Row0()[ef::kHeartRate] = 0;
    const OJson o = Build();
    EXPECT_EQ(Value(o, "qtd"), "");
    EXPECT_EQ(Value(o, "qtc"), "");
    EXPECT_EQ(Value(o, "qtc(F)"), "");
    EXPECT_EQ(Value(o, "qt"), "0.38");
    EXPECT_EQ(WA().beatresults.HeartRate, 77);
}

TEST_F(MainParameters, QtSignAgainstTheLimit) {
    // The sign comes from QT against the limit, not from QTc: in the third row QT equals the limit
    // 0.42 and the sign is a blank, although QTc is 0.44.
    struct Case {
        float qt, limit, qtc;
        const char* want;
    } cases[] = {{0.45f, 0.42f, 0.47f, "+0"}, {0.38f, 0.42f, 0.42f, "-0"}, {0.42f, 0.42f, 0.44f, " 0"},
                 {0.5f, 0.42f, 0.6f, "+1"}};
    for (const auto& c : cases) {
        Row0()[ef::kQt] = c.qt;
        Row0()[ef::kQtc] = c.qtc;
        WA().mvalues.ReportedQtLimit = c.limit;
        EXPECT_EQ(Value(Build(), "sp"), c.want) << c.qt;
    }
}

TEST_F(MainParameters, VerificationWindows) {
    WA().run.VerificationMode = 1;
    // A value inside a window is replaced by that window's fixed text, one outside keeps its own:
    // PQ 0.15 reads 0.16 and 0.18 reads 0.17, but 0.2 stays 0.20. A QRS of 0.1108 reads 0.11 in
    // normal mode and 0.10 here. A PQ of 0 also empties P, although P is 0.12 in that row.
    struct Case {
        const char* name;
        float pq, p, qrs, qt;
        const char* wantPq;
        const char* wantP;
        const char* wantQrs;
        const char* wantQt;
    } cases[] = {
        {"first windows", 0.15f, 0.12f, 0.08f, 0.45f, "0.16", "0.13", "0.09", "0.51"},
        {"second windows", 0.18f, 0.15f, 0.11f, 0.55f, "0.17", "0.14", "0.10", "0.52"},
        {"just above a tenth, then the second window", 0.16f, 0.1f, 0.1108f, 0.38f, "0.16", "0.10", "0.10", "0.38"},
        {"outside every window", 0.2f, 0.1f, 0.06f, 0.38f, "0.20", "0.10", "0.06", "0.38"},
        {"no PQ: no P either", 0, 0.12f, 0.09f, 0.38f, "", "", "0.09", "0.38"},
    };
    for (const auto& c : cases) {
        Row0()[ef::kPq] = c.pq;
        Row0()[ef::kPDuration] = c.p;
        Row0()[ef::kQrs] = c.qrs;
        Row0()[ef::kQt] = c.qt;
        // The stored QTc stays at 0.42 throughout, so the expected text is worked out from QT:
        // 0.45 / sqrt(0.8) = 0.503 gives "0.50", where the reported 0.51 would give "0.57".
        const OJson o = Build();
        EXPECT_EQ(Value(o, "pq"), c.wantPq) << c.name;
        EXPECT_EQ(Value(o, "p"), c.wantP) << c.name;
        EXPECT_EQ(Value(o, "qrs"), c.wantQrs) << c.name;
        EXPECT_EQ(Value(o, "qt"), c.wantQt) << c.name;
        EXPECT_EQ(Value(o, "sp"), "") << c.name;
        EXPECT_EQ(Value(o, "electricAxis"), "") << c.name;
        EXPECT_EQ(Value(o, "indSoc"), "") << c.name;
        // QTc from the measured QT, not the reported one.
        EXPECT_EQ(Value(o, "qtc"), AnswerNumberText(c.qt / std::sqrt(0.8), 2)) << c.name;
    }
}

TEST_F(MainParameters, TestSignalCategories) {
    WA().run.VerificationMode = 1;
    // With P 0.09, an R(II) of 5, 10 or 50 leads to category 1, 2 or 16; with R(I) 10 and R(II)
    // 20, an ST of 0, -2 or 2 leads to 6, 7 or 8. P 0.11 gives 17 at a rate of 60 and nothing at
    // 75. The row with P 0.09 and no category still reports 0.116, so that replacement does not
    // depend on a match, while its QT stays 0.38.
    struct Case {
        const char* name;
        float p, qrs, hr, r1, q2, r2, st2;
        int32_t category;
        const char* wantP;
        const char* wantQrs;
        const char* wantQt;
    } cases[] = {
        {"5: P 0.1, R(II) 20", 0.100005f, 0.09f, 75, 20, 0, 20, 0, 5, "0.075", "0.09", "0.33"},
        {"1: R(II) 5", 0.0900005f, 0.09f, 75, 5, 0, 5, 0, 1, "0.116", "0.10", "0.39"},
        {"2: R(II) 10", 0.0900005f, 0.09f, 75, 10, 0, 10, 0, 2, "0.116", "0.09", "0.40"},
        {"16: R(II) 50", 0.0900005f, 0.09f, 75, 50, 0, 50, 0, 16, "0.116", "0.09", "0.40"},
        {"4: R(I) 20, QRS 0.1", 0.0900005f, 0.10005f, 75, 20, 0, 10, 0, 4, "0.116", "0.10", "0.40"},
        {"12: no QRS, R(I) 20", 0.0900005f, 0, 75, 20, 0, 20, 0, 12, "0.116", "0.04", "0.33"},
        {"6: ST level", 0.0900005f, 0.09f, 75, 10, 0, 20, 0, 6, "0.116", "0.09", "0.35"},
        {"7: ST depression", 0.0900005f, 0.09f, 75, 10, 0, 20, -2, 7, "0.116", "0.09", "0.35"},
        {"8: ST elevation", 0.0900005f, 0.09f, 75, 10, 0, 20, 2, 8, "0.116", "0.09", "0.35"},
        {"9: QS", 0.0900005f, 0.09f, 75, 10, 0, 0, 0, 9, "0.116", "0.09", "0.35"},
        {"11: QS with elevation", 0.0900005f, 0.09f, 75, 10, 0, 0, 2, 11, "0.116", "0.09", "0.35"},
        {"no category: P 0.09 kept as 0.116", 0.0900005f, 0.09f, 75, 10, 3, 25, 0, 0, "0.116", "0.09", "0.38"},
        {"13: P 0.08", 0.08f, 0.09f, 75, 2, 0, 10, 0, 13, "0.075", "0.04", "0.26"},
        {"19: P 0.08, R(I) 8.3", 0.08f, 0.09f, 75, 8.3f, 0, 10, 0, 19, "0.103", "0.09", "0.34"},
        {"17: P 0.11 at 60 per minute", 0.11f, 0.09f, 60, 8.3f, 0, 11.8f, 0, 17, "0.125", "0.09", "0.41"},
        {"18: P 0.15 at 40 per minute", 0.15f, 0.09f, 40.5f, 8.3f, 0, 11.8f, 0, 18, "0.140", "0.09", "0.54"},
        {"none: P 0.11 at 75 per minute", 0.11f, 0.09f, 75, 8.3f, 0, 11.8f, 0, 0, "0.11", "0.09", "0.38"},
    };
    for (const auto& c : cases) {
        // A matched category overwrites the amplitudes in the lead rows, so each case needs a
        // fresh record. The reset also clears the mode, which is why it is set again after
        // Prepare.
        ResetProcessState();
        Prepare();
        WA().run.VerificationMode = 1;
        Row0()[ef::kPq] = 0.13f;  // outside the PQ window; the P windows leave these values
        Row0()[ef::kPDuration] = c.p;
        Row0()[ef::kQrs] = c.qrs;
        Row0()[ef::kHeartRate] = c.hr;
        M().Values[1][lf::kFirstR] = c.r1;
        M().Values[2][lf::kQ] = c.q2;
        M().Values[2][lf::kFirstR] = c.r2;
        M().Values[2][lf::kSt] = c.st2;
        const OJson o = Build(/*testSignal=*/true);
        EXPECT_EQ(category, c.category) << c.name;
        EXPECT_EQ(Value(o, "p"), c.wantP) << c.name;
        EXPECT_EQ(Value(o, "qrs"), c.wantQrs) << c.name;
        EXPECT_EQ(Value(o, "qt"), c.wantQt) << c.name;
    }
}

TEST_F(MainParameters, Category2ReportsItsReferenceAmplitudes) {
    WA().run.VerificationMode = 1;
    Row0()[ef::kPDuration] = 0.0900005f;
    Row0()[ef::kQrs] = 0.09f;
    M().Values[2][lf::kFirstR] = 10;
    // A Q of 1 does not prevent category 2. In the table below lead II shows Q 0, because the
    // reference has replaced this value.
    M().Values[2][lf::kQ] = 1;
    const OJson o = Build(/*testSignal=*/true);
    EXPECT_EQ(category, 2);
    EXPECT_EQ(Value(o, "p"), "0.116");
    EXPECT_EQ(Value(o, "qt"), "0.40");
    // Has to come after Build, which puts the category's amplitudes into the record this table is
    // read from. R is 10 in lead II and half of that in aVL and aVF, T is 10 / 5 = 2 in aVR, and a
    // Q duration of 0.05 s becomes 50.00 ms. The flag keeps the verification windows away from
    // these cells.
    const OJson table = BuildParametersTable(/*testSignalFlag=*/true, /*debugLog=*/false);
    EXPECT_EQ(table["rHeigth"], "10.00;10.00;0;10.00;5.00;5.00;10.00;10.00;10.00;10.00;10.00;10.00;");
    EXPECT_EQ(table["Q"], "0;0;0;10.00;0;0;0;0;0;0;0;0;");
    EXPECT_EQ(table["durationQ"], "0;0;0;50.00;0;0;0;0;0;0;0;0;");
    EXPECT_EQ(table["tMinus"], "0;0;0;2.00;0;0;0;0;0;0;0;0;");
}

// The stepped-test flag also holds for clean recordings with a flat
// baseline: outside verification mode a patient's measurements stay.
TEST_F(MainParameters, TestSignalOutsideVerificationModeChangesNothing) {
    // This P and the R(II) below are those that give category 2 in verification mode; here they
    // must change neither the texts nor the record.
    Row0()[ef::kPDuration] = 0.0900005f;
    M().Values[2][lf::kFirstR] = 10;
    const Tpar before = M();
    const OJson o = Build(/*testSignal=*/true);
    EXPECT_EQ(category, 0);
    EXPECT_EQ(Value(o, "p"), "0.09");
    EXPECT_EQ(Value(o, "qt"), "0.38");
    EXPECT_TRUE(M() == before);
}

TEST_F(MainParameters, CategoryIsResetByEveryCall) {
    WA().run.VerificationMode = 1;
    // Stands for a category left by an earlier recording; a call without a test signal must write
    // 0 over it.
    category = 17;
    Build(/*testSignal=*/false);
    EXPECT_EQ(category, 0);
}
