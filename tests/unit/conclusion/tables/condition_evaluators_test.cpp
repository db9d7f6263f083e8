// The condition evaluators: the shared relation test, the coded properties,
// the two-value operations, the inter-lead rows with rules of their own, the
// phrase prerequisites and the lead availability of both banks.
#include "conclusion/tables/condition_evaluators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/tables/fixed_rows.h"
#include "support/process_state.h"
#include "support/tpar_builder.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// The value is neither 0 nor 1, so a result that was left alone can be told apart from one that
// was set to false.
constexpr uint8_t kUnset = 0xAA;  // a result byte no evaluator writes

// Fills the condition tables and the two measurement records directly, then calls one evaluator at
// a time. An evaluator gets its row through a pointer in Ptr() and not as an argument, and answers
// through a result byte passed by reference. A test therefore sets the row and its pointer first
// and gives the byte a known value before the call.
class ConditionEvaluators : public ProcessStateTest {
protected:
    // The builder writes into the live record, so the values outlast the temporary object. They
    // also stay for the following cases until something overwrites them.
    static TparBuilder Current() { return TparBuilder(WA().meas.Measurements); }
    static TparBuilder Earlier() { return TparBuilder(WA().meas.PreviousMeasurements); }
    static LoadedDecisionTables& T() { return CA().tables; }
    static CurrentConditionRows& Ptr() { return CA().ecg.current; }
};

TEST_F(ConditionEvaluators, CompareWithToleranceByRelation) {
    struct Case {
        int relation;
        float value, threshold, tolerance;
        uint8_t expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The value is compared with threshold + tolerance: 1 is less, 2 equal, 3 greater, 4 and 5
    // greater or equal. With threshold 1.0 and tolerance 0.25 the limit is 1.25, so a value of
    // 1.25 fails relation 3 and passes relation 4, while 1.2 fails relation 5.
    const Case cases[] = {
        // 0.9f + 0.1f is exactly 1.0f in single precision.
        {2, 1.0f, 0.9f, 0.1f, 1},
        {1, 1.0f, 0.9f, 0.1f, 0},
        {4, 1.0f, 0.9f, 0.1f, 1},
        {5, 1.0f, 0.9f, 0.1f, 1},
        {3, 1.0f, 0.9f, 0.1f, 0},
        {1, 0.5f, 1.0f, 0.0f, 1},
        {3, 1.5f, 1.0f, 0.25f, 1},
        {3, 1.25f, 1.0f, 0.25f, 0},
        {4, 1.25f, 1.0f, 0.25f, 1},
        {5, 1.2f, 1.0f, 0.25f, 0},
        // Relations outside 1..5 leave the byte as it was.
        {0, 1.0f, 0.0f, 0.0f, kUnset},
        {6, 1.0f, 0.0f, 0.0f, kUnset},
        {-1, 1.0f, 0.0f, 0.0f, kUnset},
        // NaN compares false with every relation.
        {1, nan, 1.0f, 0.0f, 0},
        {2, nan, 1.0f, 0.0f, 0},
        {3, nan, 1.0f, 0.0f, 0},
        {4, nan, 1.0f, 0.0f, 0},
        {5, 1.0f, nan, 0.0f, 0},
    };
    for (const Case& c : cases) {
        // Set anew for each case; otherwise a relation that writes nothing would show the result
        // of the case before it.
        uint8_t result = kUnset;
        CompareWithTolerance(result, c.relation, 31, c.value, c.threshold, c.tolerance);
        EXPECT_EQ(result, c.expected) << "relation " << c.relation << " value " << c.value << " threshold "
                                      << c.threshold << " + " << c.tolerance;
    }
}

// Usl1 rows: (property, values, sense, group) against codes of the record.
TEST_F(ConditionEvaluators, CodeConditionAddressing) {
    Current()
        .LeadCode(kLeadI, 5, 1)    // per-lead code 5 of lead I is 1: value 7 also matches it
        .LeadCode(kLeadII, 5, 7)
        .LeadCode(kLeadV1, 3, 2)
        .EcgCode(4, 30)             // diagnosis codes
        .EcgCode(5, 21)
        .EcgCode(2, 6)              // property 17
        .EcgCode(34, 2);            // property 49
    // The earlier record gets other codes at the same places, so reading the wrong record changes
    // the result.
    Earlier().EcgCode(5, 40).LeadCode(kLeadV1, 3, 1);
    // These two codes lie outside both records. They are tested along with codes 4 and 5 on the
    // current ECG and left out for the earlier one.
    WA().patient.CarriedDiagnosisCode1 = 11;
    WA().patient.CarriedDiagnosisCode2 = 12;

    struct Case {
        const char* what;
        int property;
        std::vector<int> values;
        int sense;
        int group;
        int16_t lead;
        uint8_t expected;
    };
    // From 17 on, the property cases here read the whole-ECG code numbered 15 lower: 17 is code 2
    // and 49 is code 34. Properties 19 and 20 would be codes 4 and 5, but either one tests both.
    // Group 15 selects the earlier ECG, while 14 still means the current one. The match of value 7
    // with code 1 works one way only: value 1 does not match code 7.
    const Case cases[] = {
        {"property 5 value 7 matches code 1", 5, {7}, 1, 1, kLeadI, 1},
        {"property 5 value 7 matches code 7", 5, {7}, 1, 1, kLeadII, 1},
        {"property 5 value 1 does not match code 7", 5, {1}, 1, 1, kLeadII, 0},
        {"lead 0 reads lead I", 5, {1}, 1, 1, 0, 1},
        {"lead 0 reads lead I, not V1", 3, {2}, 1, 1, 0, 0},
        {"per-lead code of V1", 3, {1, 2}, 1, 1, kLeadV1, 1},
        {"earlier ECG per-lead code", 3, {1}, 1, 15, kLeadV1, 1},
        {"earlier ECG not the current", 3, {2}, 1, 15, kLeadV1, 0},
        {"property 19 tests code 4", 19, {30}, 1, 1, 0, 1},
        {"property 19 tests code 5", 19, {21}, 1, 1, 0, 1},
        {"property 20 tests code 4 and 5", 20, {21}, 1, 1, kLeadV6, 1},
        {"property 19 tests the carried code 1", 19, {11}, 1, 1, 0, 1},
        {"property 20 tests the carried code 2", 20, {12}, 1, 14, 0, 1},
        {"earlier ECG: no carried codes", 19, {11, 12}, 1, 15, 0, 0},
        {"earlier ECG: its own code 5", 19, {40}, 1, 15, 0, 1},
        {"property 17 is code 2", 17, {5, 6}, 1, 1, 0, 1},
        {"property 49 is code 34", 49, {2}, 1, 1, 0, 1},
        {"sense 2: holds when nothing matches", 17, {5}, 2, 1, 0, 1},
        {"sense 2: fails when one matches", 17, {5, 6}, 2, 1, 0, 0},
        {"sense 3 is a choice like 1", 17, {6}, 3, 1, 0, 1},
        {"list ends at the first value below 1", 17, {5, 0, 6}, 1, 1, 0, 0},
        {"empty list matches nothing", 17, {}, 1, 1, 0, 0},
        {"empty list with sense 2 holds", 17, {}, 2, 1, 0, 1},
        {"value 0 never matches a code 0", 18, {0}, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Usl1& row = T().CodeConditions[7];
        // The whole row is cleared because the value lists differ in length, and a value left over
        // from a longer list would still be compared.
        row = Usl1{};
        row.Number = 7;
        row.Property = c.property;
        row.Sense = c.sense;
        row.Group = c.group;
        // Values start at index 1. The list ends at the first entry below 1, so {5, 0, 6} never
        // reaches 6 and a value of 0 cannot match a code that is 0.
        for (std::size_t i = 0; i < c.values.size(); ++i) row.Values[static_cast<long long>(i) + 1] = c.values[i];
        Ptr().CodeConditionPtr = 7;
        uint8_t result = kUnset;
        EvalCodeCondition(result, c.lead);
        EXPECT_EQ(result, c.expected) << c.what;
    }
}

// Property 50 is the beat pass's mark of a fast rhythm of alike wide
// complexes, no code of the record: 2 on the current ECG that bears it, 1
// otherwise and on the earlier ECG.
TEST_F(ConditionEvaluators, CodeConditionReadsTheFastWideRhythmMark) {
    struct Case {
        const char* what;
        bool marked;
        int32_t value;
        int32_t group;
        uint8_t expected;
    };
    // The property yields 2 or 1 and never 0, so a row can ask for either answer: value 1 holds
    // exactly where value 2 fails.
    const Case cases[] = {
        {"marked", true, 2, 1, 1},           {"marked, not-marked value", true, 1, 1, 0},
        {"not marked", false, 2, 1, 0},      {"not marked, not-marked value", false, 1, 1, 1},
        {"earlier ECG never marked", true, 2, 15, 0},
    };
    for (const Case& c : cases) {
        Usl1& row = T().CodeConditions[7];
        row = Usl1{};
        row.Number = 7;
        row.Property = 50;
        row.Sense = 1;
        row.Group = c.group;
        row.Values[1] = c.value;
        Ptr().CodeConditionPtr = 7;
        // The mark is written for each case, also when it is 0, because the state is not reset
        // inside the loop.
        WA().beatresults.FastWideRhythm = c.marked ? 1 : 0;
        uint8_t result = kUnset;
        EvalCodeCondition(result, 0);
        EXPECT_EQ(result, c.expected) << c.what;
    }
}

// The property of a heart's complexes under muscle noise: 2 where most
// leads carry the noise, some complex repeats among the beats and the
// fast-wide mark is not set; an earlier ECG reads 1.
TEST_F(ConditionEvaluators, CodeConditionReadsTheComplexesUnderNoise) {
    struct Case {
        const char* what;
        int16_t noise;
        uint8_t no_repeating, fast_wide;
        int32_t value, group;
        uint8_t expected;
        int16_t leads = 3, noisy = 3;  // recorded leads, and how many of them carry the noise
    };
    // Level 6 counts as noise and level 5 does not. More than half of the recorded leads must
    // carry it: three of four give 2, while two of four are only half and give 1. A set
    // NoRepeatingComplex or FastWideRhythm brings the answer back to 1 even with full noise.
    const Case cases[] = {
        {"noisy, repeating", 6, 0, 0, 2, 1, 1},          {"noisy, repeating, value 1", 6, 0, 0, 1, 1, 0},
        {"quiet", 5, 0, 0, 2, 1, 0},                     {"quiet, value 1", 5, 0, 0, 1, 1, 1},
        {"noise peaks", 6, 1, 0, 2, 1, 0},               {"fast-wide mark", 6, 0, 1, 2, 1, 0},
        {"earlier ECG", 6, 0, 0, 2, 15, 0},              {"earlier ECG, value 1", 6, 0, 0, 1, 15, 1},
        {"last group of this ECG", 6, 0, 0, 2, 14, 1},
        {"three of four leads noisy", 6, 0, 0, 2, 1, 1, 4, 3},
        {"two of four leads noisy", 6, 0, 0, 2, 1, 0, 4, 2},
        {"two of four leads noisy, value 1", 6, 0, 0, 1, 1, 1, 4, 2},
    };
    for (const Case& c : cases) {
        WorkArea& wa = WA();
        // The lead count is the base for "most leads", so it changes together with the noise
        // levels. Leads up to `noisy` get the level of the case, the rest get 0.
        wa.layout.LeadCount = static_cast<uint8_t>(c.leads);
        for (int16_t i = 1; i <= c.leads; ++i) {
            wa.layout.LeadOrder[i] = i;
            wa.noise.NoiseLevel[i] = i <= c.noisy ? c.noise : int16_t{0};
        }
        wa.beatresults.NoRepeatingComplex = c.no_repeating;
        wa.beatresults.FastWideRhythm = c.fast_wide;
        Usl1& row = T().CodeConditions[7];
        row = Usl1{};
        row.Number = 7;
        row.Property = kPropertyComplexesUnderNoise;
        row.Sense = 1;
        row.Group = c.group;
        row.Values[1] = c.value;
        Ptr().CodeConditionPtr = 7;
        uint8_t result = kUnset;
        EvalCodeCondition(result, 0);
        EXPECT_EQ(result, c.expected) << c.what;
    }
}

TEST_F(ConditionEvaluators, CodeConditionRefusesIndicesOutsideTheRecord) {
    Usl1& row = T().CodeConditions[1];
    row.Values[1] = 1;
    Ptr().CodeConditionPtr = 1;
    uint8_t result = 0;
    // Just below the first property, just above the last one, and negative: each must be refused
    // before it is used as an index into the record.
    for (int property : {0, kLastCodedProperty + 1, -3}) {
        row.Property = property;
        EXPECT_THROW(EvalCodeCondition(result, 1), RangeError) << "property " << property;
    }
    row.Property = 5;
    // Leads run from 0 to 12. Lead 0 is accepted in the tests above, so the first refused values
    // are 13 and -1.
    EXPECT_THROW(EvalCodeCondition(result, 13), RangeError);
    EXPECT_THROW(EvalCodeCondition(result, -1), RangeError);
    // Rows count from 1, so a pointer of 0 names no row and is refused as well.
    Ptr().CodeConditionPtr = 0;
    EXPECT_THROW(EvalCodeCondition(result, 1), RangeError);
}

TEST_F(ConditionEvaluators, ThresholdConditionReadsTheRecordOfItsGroup) {
    Current().Ecg(31, 90.0f).Lead(kLeadV2, 12, 0.2f);
    Earlier().Ecg(31, 50.0f);
    Usl2& row = T().ThresholdConditions[3];
    row.Param = 31;
    row.Relation = 3;
    row.Threshold = 80.0f;
    row.Tolerance = 5.0f;
    Ptr().ThresholdConditionPtr = 3;
    uint8_t result = kUnset;
    EvalThresholdCondition(result, 0);
    // The limit is 80 + 5 = 85. The current rate of 90 is above it; with group 15 the same row
    // reads 50 from the earlier ECG and fails.
    EXPECT_EQ(result, 1);
    row.Group = 15;
    EvalThresholdCondition(result, 0);
    EXPECT_EQ(result, 0);
    // Relation 5 on a single value is >=.
    row.Group = 1;
    row.Param = 12;
    row.Relation = 5;
    row.Threshold = 0.1f;
    row.Tolerance = 0.1f;
    // The value equals the limit, 0.1 + 0.1 = 0.2, so the row holds only because relation 5 lets
    // equality through.
    EvalThresholdCondition(result, kLeadV2);
    EXPECT_EQ(result, 1);
    row.Param = 47;
    // A column outside the record and a lead outside the record are refused separately; the other
    // index is valid in each check.
    EXPECT_THROW(EvalThresholdCondition(result, kLeadV2), RangeError);
    row.Param = 12;
    EXPECT_THROW(EvalThresholdCondition(result, 13), RangeError);
}

// Usl3 and Usl9 share the operation table: (operation, relation, A, B,
// threshold, tolerance) -> result.
struct TwoValueCase {
    const char* what;
    int operation;
    int relation;
    float a, b, threshold, tolerance;
    uint8_t expected;
};

const TwoValueCase kTwoValueCases[] = {
    {"op 1 rel 1: B exceeds A by more than t", 1, 1, 0.10f, 0.13f, 0.02f, 0.0f, 1},
    {"op 1 rel 1: B - A equal t is not more", 1, 1, 0.5f, 1.0f, 0.5f, 0.0f, 0},
    {"op 1 rel 1: A above B", 1, 1, 0.2f, 0.1f, 0.02f, 0.0f, 0},
    {"op 1 rel 1 with tolerance", 1, 1, 0.10f, 0.13f, 0.02f, 0.02f, 0},
    {"op 1 rel 2: B - A equal t", 1, 2, 0.5f, 1.0f, 0.5f, 0.0f, 1},
    {"op 1 rel 3: A exceeds B by more than t", 1, 3, 3.0f, 1.0f, 1.5f, 0.0f, 1},
    {"op 1 rel 3: B above A", 1, 3, 1.0f, 3.0f, 1.5f, 0.0f, 0},
    {"op 1 rel 4: A - B equal t", 1, 4, 3.0f, 1.5f, 1.5f, 0.0f, 1},
    {"op 1 rel 5: |A - B| with B above", 1, 5, 1.0f, 3.0f, 2.0f, 0.0f, 1},
    {"op 1 rel 5: |A - B| with A above", 1, 5, 3.0f, 1.0f, 2.0f, 0.0f, 1},
    {"op 1 rel 5: too close", 1, 5, 3.0f, 1.5f, 2.0f, 0.0f, 0},
    {"op 2: A - B / t > 0", 2, 3, 2.5f, 4.0f, 2.0f, 0.0f, 1},
    {"op 2: A - B / t < tolerance", 2, 1, 2.5f, 4.0f, 2.0f, 0.25f, 0},
    {"op 2: A - B / t <= tolerance", 2, 2, 2.5f, 4.0f, 2.0f, 0.5f, 1},
    {"op 2 with coefficient 0 is false", 2, 1, 2.5f, 4.0f, 0.0f, 0.0f, 0},
    {"op 3: A + B > t", 3, 3, 2.0f, 1.5f, 3.0f, 0.0f, 1},
    {"op 3: A + B >= t + tol", 3, 4, 2.0f, 1.5f, 3.0f, 0.5f, 1},
    {"op 3: A + B < t", 3, 1, 2.0f, 1.5f, 3.0f, 0.0f, 0},
    {"op 4: A - B x t >= 0", 4, 4, 3.0f, 1.5f, 2.0f, 0.0f, 1},
    {"op 4: A - B x t > 0", 4, 3, 3.0f, 1.5f, 2.0f, 0.0f, 0},
    {"op 4: A - B x t < tol", 4, 1, 3.0f, 1.5f, 2.0f, 0.5f, 1},
    {"other op: 0 against t", 7, 1, 3.0f, 1.5f, 0.5f, 0.0f, 1},
    {"other op: 0 against t, greater", 0, 3, 3.0f, 1.5f, 0.5f, 0.0f, 0},
};

TEST_F(ConditionEvaluators, ArithmeticConditionOperations) {
    for (const TwoValueCase& c : kTwoValueCases) {
        SCOPED_TRACE(c.what);
        // In lead V3, group 1; the earlier ECG holds other values.
        Current().Lead(kLeadV3, 28, c.a).Lead(kLeadV3, 29, c.b);
        // A and B are swapped in the earlier record, so reading it by mistake turns the result
        // round in the cases that depend on direction.
        Earlier().Lead(kLeadV3, 28, c.b).Lead(kLeadV3, 29, c.a);
        Usl3& row = T().ArithmeticConditions[150];
        row = Usl3{};
        row.Number = 150;
        // Group 2 still reads the current record.
        row.Group = 2;
        row.Params[1] = 28;
        row.Params[2] = 29;
        row.Operation = c.operation;
        row.Relation = c.relation;
        row.Threshold = c.threshold;
        row.Tolerance = c.tolerance;
        Ptr().ArithmeticConditionPtr = 150;
        uint8_t result = kUnset;
        EvalArithmeticCondition(result, kLeadV3);
        EXPECT_EQ(result, c.expected);
    }
    // A relation outside 1..5 leaves the byte.
    T().ArithmeticConditions[150].Operation = 3;
    // Row 150 keeps the columns of the last case. The operation is a valid one, so the unknown
    // relation is the sole reason why the byte stays as it was.
    T().ArithmeticConditions[150].Relation = 9;
    uint8_t result = kUnset;
    EvalArithmeticCondition(result, kLeadV3);
    EXPECT_EQ(result, kUnset);
}

TEST_F(ConditionEvaluators, ArithmeticConditionOfTheEarlierEcg) {
    Current().Ecg(25, 0.12f).Ecg(28, 0.08f);
    Earlier().Ecg(25, 0.20f).Ecg(28, 0.08f);
    Usl3& row = T().ArithmeticConditions[1];
    // A is column 28 and B is column 25. The current ECG gives 0.12 - 0.08 = 0.04, which is not
    // above 0.1; the earlier one gives 0.20 - 0.08 = 0.12, which is.
    row.Params[1] = 28;
    row.Params[2] = 25;
    row.Operation = 1;
    row.Relation = 1;  // PQ exceeds QRS by more than 0.1
    row.Threshold = 0.1f;
    Ptr().ArithmeticConditionPtr = 1;
    uint8_t result = kUnset;
    EvalArithmeticCondition(result, 0);
    EXPECT_EQ(result, 0);
    row.Group = 15;
    EvalArithmeticCondition(result, 0);
    EXPECT_EQ(result, 1);
}

TEST_F(ConditionEvaluators, DynamicsConditionComparesCurrentWithEarlier) {
    for (const TwoValueCase& c : kTwoValueCases) {
        SCOPED_TRACE(c.what);
        // Column 14 of the current record holds a value that fits none of the cases. It is there
        // to catch an evaluator that takes B from the current ECG.
        Current().Lead(kLeadAVF, 13, c.a).Lead(kLeadAVF, 14, -99.0f);
        Earlier().Lead(kLeadAVF, 13, c.b).Lead(kLeadAVF, 14, c.b);
        Usl9& row = T().ComparisonConditions[120];
        row = Usl9{};
        row.Number = 120;
        row.Group = 15;  // not used: A always current, B always earlier
        row.Param = 13;
        // Even operations name column 14 and odd ones leave 0, so both ways of finding B run
        // through the shared table. The earlier record holds the same B in both columns, hence one
        // expected result serves either way.
        row.PreviousParam = (c.operation % 2 == 0) ? 14 : 0;  // 0: the same column
        row.Operation = c.operation;
        row.Relation = c.relation;
        row.Threshold = c.threshold;
        row.Tolerance = c.tolerance;
        Ptr().ComparisonConditionPtr = 120;
        uint8_t result = kUnset;
        EvalDynamicsCondition(result, kLeadAVF);
        EXPECT_EQ(result, c.expected);
    }
}

// Runs rows that compare a value of one lead with a value of another. Row() rebuilds a row from
// scratch and points the evaluator at it, so changes a test made to the previous row are gone
// after the next Row() call; the measurements stay.
class InterLeadRows : public ConditionEvaluators {
protected:
    // Row `number`: R of V5 (row 11) minus R of V1 (row 7) >= threshold.
    static Usl4& Row(int number, float threshold) {
        Usl4& row = T().InterLeadConditions[number];
        row = Usl4{};
        row.Number = number;
        row.Params[1] = 5;
        row.Params[2] = 5;
        row.Operation = 1;
        row.Relation = 4;
        row.Threshold = threshold;
        row.Leads[1] = kLeadV5;
        row.Leads[2] = kLeadV1;
        Ptr().InterLeadConditionPtr = static_cast<int16_t>(number);
        // Returned by reference so that a test can change single fields after the pointer is set;
        // Eval() then sees the change without another call of Row().
        return row;
    }
    static uint8_t Eval() {
        uint8_t result = kUnset;
        EvalInterLeadCondition(result);
        return result;
    }
};

TEST_F(InterLeadRows, PlainDifferenceAndTheLargeQRule) {
    Current().Lead(kLeadV5, 5, 12.0f).Lead(kLeadV1, 5, 3.0f);
    // 12 - 3 = 9, which meets a threshold of 9.0 and misses 9.5. The later steps keep 9.5, so the
    // row can hold only if the R of V1 is counted as 0.
    Row(1, 9.0f);
    EXPECT_EQ(Eval(), 1);
    Row(1, 9.5f);
    EXPECT_EQ(Eval(), 0);
    // V1 with Q above 1 and R' below 1: its R counts 0, 12 - 0 >= 9.5.
    Current().Lead(kLeadV1, 4, 1.5f).Lead(kLeadV1, 6, 0.5f);
    EXPECT_EQ(Eval(), 1);
    // Not with R' of 1.0, nor for Q of exactly 1.0.
    Current().Lead(kLeadV1, 6, 1.0f);
    EXPECT_EQ(Eval(), 0);
    Current().Lead(kLeadV1, 6, 0.5f).Lead(kLeadV1, 4, 1.0f);
    EXPECT_EQ(Eval(), 0);
    // The rule applies only to operation 1 with both columns 5.
    Current().Lead(kLeadV1, 4, 1.5f);
    Usl4& row = Row(1, 9.5f);
    // V1 still has the Q of 1.5 and the R' of 0.5 that would zero its R. With column 7 as the
    // second value the rule stays out, and 12 - 3 = 9 fails against 9.5 again.
    row.Params[2] = 7;
    Current().Lead(kLeadV1, 7, 3.0f);
    EXPECT_EQ(Eval(), 0);
    // Both values zeroed: 0 - 0 >= 0 with V5 also under the rule.
    Current().Lead(kLeadV5, 4, 2.0f).Lead(kLeadV5, 6, 0.0f);
    Row(1, 0.0f);
    EXPECT_EQ(Eval(), 1);
    // This is the check that V5 is zeroed too. If its 12 still counted, the difference would be
    // far above 0.01 and the row would hold.
    Row(1, 0.01f);
    EXPECT_EQ(Eval(), 0);
}

TEST_F(InterLeadRows, RowsWithRulesOfTheirOwn) {
    Current().Lead(kLeadV5, 5, 12.0f).Lead(kLeadV1, 5, 3.0f);  // difference 9
    // Field 45 of each lead equals its lead number, so the sum shows which leads a row has added.
    for (int lead = 1; lead <= 12; ++lead) Current().Lead(lead, 45, static_cast<float>(lead));
    struct Case {
        int number;
        float threshold;
        uint8_t v1_44;
        uint8_t expected;
    };
    // The base difference is 9. Each row that adds leads is tried at its exact sum, where >=
    // holds, and 0.5 above it, where it fails. The neighbours 100, 111, 125 and 129 pin down where
    // the special ranges end.
    const Case cases[] = {
        // 101..110 widen the threshold by 2 while code row 44 holds.
        {105, 8.0f, 0, 1},
        {105, 8.0f, 1, 0},   // 9 >= 10 fails
        {105, 7.0f, 1, 1},   // 9 >= 9
        {101, 7.5f, 1, 0},
        {110, 7.5f, 1, 0},
        {100, 7.5f, 1, 1},   // outside the widened rows
        {111, 7.5f, 1, 1},
        // 126 and 127 add field 45 of V6 (12): 21.
        {126, 21.0f, 0, 1},
        {127, 21.5f, 0, 0},
        // 42 adds field 45 of V2..V6: 8 + 9 + 10 + 11 + 12 = 50, so 59.
        {42, 59.0f, 0, 1},
        {42, 59.5f, 0, 0},
        // 128 adds field 45 of III..V6: 3 + .. + 12 = 75, so 84.
        {128, 84.0f, 0, 1},
        {128, 84.5f, 0, 0},
        {125, 9.5f, 0, 0},
        {129, 9.5f, 0, 0},
    };
    for (const Case& c : cases) {
        // Written for each case, because a flag left set by one case would widen the threshold in
        // the next.
        CA().ecg.findings.FindingFlags.V1[44] = c.v1_44;
        Row(c.number, c.threshold);
        EXPECT_EQ(Eval(), c.expected) << "row " << c.number << " threshold " << c.threshold << " V1[44] "
                                      << int(c.v1_44);
    }
}

TEST_F(InterLeadRows, WideningAppliesToTheZeroThresholdOfTheProductForm) {
    // Operation 4: A - B x t against 0, widened to 2 by row 44.
    Current().Lead(kLeadV5, 5, 7.0f).Lead(kLeadV1, 5, 2.0f);
    // In operation 4 the threshold is the factor for B, so widening must raise the zero on the
    // other side and leave the factor alone.
    Usl4& row = Row(102, 2.0f);
    row.Operation = 4;
    row.Relation = 4;  // 7 - 2 x 2 = 3 >= 0
    EXPECT_EQ(Eval(), 1);
    // A count of 2 must widen the limit by the same 2 as a plain 1 does, and not twice.
    CA().ecg.findings.FindingFlags.V1[44] = 2;  // a lead count, true
    EXPECT_EQ(Eval(), 1);                        // 3 >= 2
    row.Threshold = 2.5f;                        // 7 - 5 = 2 >= 2
    EXPECT_EQ(Eval(), 1);
    row.Threshold = 3.0f;                        // 7 - 6 = 1 >= 2 fails
    EXPECT_EQ(Eval(), 0);
}

TEST_F(InterLeadRows, LeadsOutsideTheRecordAreRefused) {
    Usl4& row = Row(1, 0.0f);
    // Only the second lead is out of range, so each of the two leads needs a check of its own.
    row.Leads[2] = 13;
    uint8_t result = 0;
    EXPECT_THROW(EvalInterLeadCondition(result), RangeError);
    // Lead 0 has a row in the record, so it is a valid index here although it stands for no single
    // lead.
    row.Leads[2] = 0;  // the whole-ECG row is allowed
    EXPECT_NO_THROW(EvalInterLeadCondition(result));
}

TEST_F(ConditionEvaluators, PhrasePrerequisites) {
    Sled& f = CA().ecg.findings.FindingFlags;
    // The number in the name of a flag array is the prerequisite kind that reads it: kind 1 reads
    // V1, kind 10 reads V10. V7 holds a statement status and not a truth value, so there 1 means
    // absent and 2 already counts as established.
    f.V1[3] = 1;
    f.V2[460] = 2;
    f.V5[1020] = 1;
    f.V7[10] = 2;  // possible: established
    f.V7[11] = 1;  // absent: not established
    f.V9[1] = 1;
    f.V10[75] = 1;
    struct Prereq {
        int kind, row, state;
    };
    struct Case {
        const char* what;
        std::vector<Prereq> prereqs;
        uint8_t expected;
    };
    // State 0 asks that the row holds, 1 that it does not, and a different state switches the test
    // off. The prerequisites are joined by "and", so a single failure gives 0 and an empty list
    // gives 1. A slot of kind 0 is skipped and does not end the list: in the last case the slot
    // after it decides.
    const Case cases[] = {
        {"no prerequisite", {}, 1},
        {"holds and must hold", {{1, 3, 0}}, 1},
        {"holds and must not", {{1, 3, 1}}, 0},
        {"lead count counts as holding", {{2, 460, 0}}, 1},
        {"false and must hold", {{1, 4, 0}}, 0},
        {"false and must not", {{3, 1, 1}}, 1},
        {"other state: not tested", {{1, 4, 2}, {1, 3, 5}}, 1},
        {"statement status 2 is established", {{7, 10, 0}}, 1},
        {"statement status 1 is not", {{7, 11, 0}}, 0},
        {"kinds 5, 9, 10", {{5, 1020, 0}, {9, 1, 0}, {10, 75, 0}}, 1},
        {"kind 6 false", {{6, 110, 0}}, 0},
        {"kind 8 is false", {{8, 1, 0}}, 0},
        {"kind 8 false and must not hold", {{8, 1, 1}}, 1},
        {"kind 0 skips the slot", {{0, 0, 0}, {1, 3, 0}}, 1},
        {"the third decides", {{1, 3, 0}, {0, 0, 0}, {4, 1, 0}}, 0},
    };
    // Both phrases of a record run through the same cases, which shows that each reads its own set
    // of prerequisites.
    for (int phrase : {1, 2}) {
        for (const Case& c : cases) {
            Usl8& row = T().PhraseRecords[50];
            row = Usl8{};
            row.Number = 50;
            for (std::size_t i = 0; i < c.prereqs.size(); ++i) {
                const auto k = static_cast<long long>(i) + 1;
                row.PrereqKinds[phrase][k] = c.prereqs[i].kind;
                row.PrereqRows[phrase][k] = c.prereqs[i].row;
                row.PrereqStates[phrase][k] = c.prereqs[i].state;
            }
            // The other phrase's prerequisites would fail.
            row.PrereqKinds[3 - phrase][1] = 1;
            row.PrereqRows[3 - phrase][1] = 4;
            Ptr().PhraseRecordPtr = 50;
            uint8_t result = kUnset;
            EvalPhrase(phrase, result);
            EXPECT_EQ(result, c.expected) << c.what << ", phrase " << phrase;
        }
    }
    uint8_t result = 0;
    // A record has two phrases, so 3 is refused.
    EXPECT_THROW(EvalPhrase(3, result), RangeError);
    T().PhraseRecords[50].PrereqKinds[1][1] = 7;
    // Row 128 lies outside the table of kind 7. The kind is valid, so the row itself is what gets
    // refused.
    T().PhraseRecords[50].PrereqRows[1][1] = 128;
    EXPECT_THROW(EvalPhrase(1, result), RangeError);
}

TEST_F(ConditionEvaluators, LeadAvailabilityInBothBanks) {
    LeadLayoutState& layout = WA().layout;
    // With a count of 3, slots 1 to 3 of the lead order are in use. Slot 4 is filled to show that
    // lead 2 is not found there.
    layout.LeadCount = 3;
    layout.LeadOrder[1] = 1;
    layout.LeadOrder[2] = 7;
    layout.LeadOrder[3] = 12;
    layout.LeadOrder[4] = 2;  // beyond the lead count
    WA().earlier.PreviousLeadPresent[1] = 1;
    WA().earlier.PreviousLeadPresent[2] = 1;
    WA().earlier.PreviousLeadPresent[12] = 1;
    struct Case {
        int16_t lead;
        int16_t single_bank, dynamics_bank;
    };
    // In the single bank a lead has to be among the current leads {1, 7, 12}. In the dynamics bank
    // it also has to be present in the earlier ECG, which has {1, 2, 12}, so 1 and 12 are left.
    const Case cases[] = {
        {0, 0, 0},   // the whole ECG is never a lead
        {1, 1, 1},
        {7, 1, 0},   // present now, not in the earlier ECG
        {12, 1, 1},
        {2, 0, 0},   // only in the earlier ECG, and past the lead count
        {5, 0, 0},
    };
    for (const Case& c : cases) {
        // The bank is not an argument but a shared setting that is read at the time of the call,
        // so it is set before each of the two checks.
        CA().ecg.findings.DynamicsBank = 0;
        EXPECT_EQ(IsLeadAvailable(1, c.lead), c.single_bank) << "lead " << c.lead;
        CA().ecg.findings.DynamicsBank = 1;
        EXPECT_EQ(IsLeadAvailable(5, c.lead), c.dynamics_bank) << "lead " << c.lead;
    }
}

}  // namespace
