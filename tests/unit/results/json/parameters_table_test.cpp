// "parametersTable": ten lead columns as texts of twelve values, and the
// verification windows of the reference recording.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "base/log.h"
#include "base/process_context.h"
#include "results/json/json_answer.h"
#include "support/process_state.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;
using OJson = nlohmann::ordered_json;
namespace lf = tpar::lead_field;

namespace {

// Row numbers of the record, with the leads in the order in which the texts list them.
enum Lead : int { kI = 1, kII, kIII, kAvr, kAvl, kAvf, kV1, kV2, kV3, kV4, kV5, kV6 };

class ParametersTable : public ProcessStateTest {
protected:
    static float& Cell(int lead, int field) { return WA().meas.Measurements.Values[lead][field]; }
    // The reference recording of the verification: R' of about 10 in I and II.
    static void ReferenceRecording(float rPrimeI, float rPrimeII) {
        WA().run.VerificationMode = 1;
        Cell(kI, lf::kSecondR) = rPrimeI;
        Cell(kII, lf::kSecondR) = rPrimeII;
    }
};

}  // namespace

TEST_F(ParametersTable, MembersInOrderAndAllZeroColumns) {
    const OJson o = BuildParametersTable(false, false);
    // Each of the twelve values ends with a semicolon, the last one too, and a cell of exactly 0
    // is written as "0" without decimals.
    EXPECT_EQ(RenderAnswerText(o),
              "{ \"pPlus\" : \"0;0;0;0;0;0;0;0;0;0;0;0;\", \"pMinus\" : \"0;0;0;0;0;0;0;0;0;0;0;0;\", "
              "\"Q\" : \"0;0;0;0;0;0;0;0;0;0;0;0;\", \"durationQ\" : \"0;0;0;0;0;0;0;0;0;0;0;0;\", "
              "\"rHeigth\" : \"0;0;0;0;0;0;0;0;0;0;0;0;\", \"r2Heigth\" : \"0;0;0;0;0;0;0;0;0;0;0;0;\", "
              "\"s\" : \"0;0;0;0;0;0;0;0;0;0;0;0;\", \"st\" : \"0;0;0;0;0;0;0;0;0;0;0;0;\", "
              "\"tPlus\" : \"0;0;0;0;0;0;0;0;0;0;0;0;\", \"tMinus\" : \"0;0;0;0;0;0;0;0;0;0;0;0;\" }");
}

TEST_F(ParametersTable, ColumnsInLeadOrderWithTwoDecimals) {
    const float st[12] = {-0.2f, -0.4f, 0, 0.2f, 0.1f, -0.1f, 0.2f, 0.3f, 0.4f, 0.3f, 0, -0.1f};
    for (int lead = kI; lead <= kV6; ++lead) {
        Cell(lead, lf::kSt) = st[lead - 1];
        Cell(lead, lf::kFirstR) = static_cast<float>(lead);  // each lead in its own place
    }
    // Durations are kept in seconds and shown in milliseconds: 0.0152 becomes 15.20.
    Cell(kI, lf::kQDuration) = 0.0152f;
    Cell(kAvr, lf::kPNegative) = 1.5f;
    // Only an exact 0 prints as "0"; this value prints as "0.00".
    Cell(kV6, lf::kTNegative) = -0.001f;  // rounds to zero: no minus sign
    const OJson o = BuildParametersTable(false, false);
    EXPECT_EQ(o["st"], "-0.20;-0.40;0;0.20;0.10;-0.10;0.20;0.30;0.40;0.30;0;-0.10;");
    EXPECT_EQ(o["rHeigth"], "1.00;2.00;3.00;4.00;5.00;6.00;7.00;8.00;9.00;10.00;11.00;12.00;");
    EXPECT_EQ(o["durationQ"], "15.20;0;0;0;0;0;0;0;0;0;0;0;");
    EXPECT_EQ(o["pMinus"], "0;0;0;1.50;0;0;0;0;0;0;0;0;");
    EXPECT_EQ(o["tMinus"], "0;0;0;0;0;0;0;0;0;0;0;0.00;");
}

TEST_F(ParametersTable, VerificationGate) {
    struct Case {
        const char* name;
        uint8_t mode;
        bool testSignal;
        float rPrimeI, rPrimeII;
        bool applies;
    } cases[] = {
        {"R' 10 and 10.1", 1, false, 10, 10.1f, true},
        {"bounds included", 1, false, 11.5f, 9.8f, true},
        {"lead II above 11.5", 1, false, 10.5f, 11.6f, false},
        {"lead I below 10", 1, false, 9.99f, 10.1f, false},
        {"lead II below 9.8", 1, false, 10.5f, 9.79f, false},
        {"a test signal", 1, true, 10, 10.1f, false},
        {"outside verification mode", 0, false, 10, 10.1f, false},
    };
    for (const auto& c : cases) {
        ResetProcessState();
        ReferenceRecording(c.rPrimeI, c.rPrimeII);
        // Has to come after ReferenceRecording, which switches the mode on.
        WA().run.VerificationMode = c.mode;
        // A probe in the first Q window: 3.75 in the text means that the windows were applied,
        // 3.50 that they were not.
        Cell(kII, lf::kQ) = 3.5f;
        const OJson o = BuildParametersTable(c.testSignal, false);
        EXPECT_EQ(o["Q"], c.applies ? "0;3.75;0;0;0;0;0;0;0;0;0;0;" : "0;3.50;0;0;0;0;0;0;0;0;0;0;") << c.name;
    }
}

TEST_F(ParametersTable, VerificationWindowsOnTheReferenceRecording) {
    // Both values open the gate and also lie in a window of their own column, so 10 and 10.1 are
    // both shown as 10.40.
    ReferenceRecording(10, 10.1f);
    Cell(kII, lf::kQ) = 3.5f;      // first window of Q in I, II
    Cell(kIII, lf::kQ) = 3.5f;     // lead III has no window
    Cell(kAvr, lf::kS) = 17;       // second window of S in aVR
    Cell(kV1, lf::kS) = 17;        // S has no window in V1
    Cell(kI, lf::kQDuration) = 0.0152f;   // 15.2 ms: first window -> 21.3
    Cell(kAvl, lf::kQDuration) = 0.028f;  // 28 ms: second window -> 26.1
    Cell(kV1, lf::kQDuration) = 0.0152f;  // no window in V1
    Cell(kII, lf::kPPositive) = 2.3f;     // between the two windows: unchanged
    Cell(kAvf, lf::kPPositive) = 0.9f;    // single 0.9 lies below the decimal bound 0.9 -> 1.0
    Cell(kAvl, lf::kPPositive) = 0.5f;    // -> 1.0
    Cell(kAvr, lf::kSt) = 1.5f;           // -> 1.2
    Cell(kV3, lf::kTNegative) = 2.0f;     // -> 1.4
    // The windows change the texts alone, so a second build or a later reader of the record still
    // starts from the measured values.
    const Tpar before = WA().meas.Measurements;
    const OJson o = BuildParametersTable(false, false);
    EXPECT_EQ(o["r2Heigth"], "10.40;10.40;0;0;0;0;0;0;0;0;0;0;");  // the gate values too
    EXPECT_EQ(o["Q"], "0;3.75;3.50;0;0;0;0;0;0;0;0;0;");
    EXPECT_EQ(o["s"], "0;0;0;16.70;0;0;17.00;0;0;0;0;0;");
    EXPECT_EQ(o["durationQ"], "21.30;0;0;0;26.10;0;15.20;0;0;0;0;0;");
    EXPECT_EQ(o["pPlus"], "0;2.30;0;0;1.00;1.00;0;0;0;0;0;0;");
    EXPECT_EQ(o["st"], "0;0;0;1.20;0;0;0;0;0;0;0;0;");
    EXPECT_EQ(o["tMinus"], "0;0;0;0;0;0;0;0;1.40;0;0;0;");
    EXPECT_TRUE(WA().meas.Measurements == before);  // the record itself keeps its values
}

TEST_F(ParametersTable, VerificationLogLine) {
    ScopedWorkDir dir;
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    // The line needs both the mode and the debug argument. R' is 0 here, so the gate of the
    // windows is closed; logging does not depend on it.
    struct Case {
        uint8_t mode;
        bool debug;
        bool logged;
    } cases[] = {{1, true, true}, {1, false, false}, {0, true, false}};
    for (const auto& c : cases) {
        // The log collects lines across passes; without this the second case would still find the
        // line of the first.
        BaseProcess().MainLog->ClearLines();
        WA().run.VerificationMode = c.mode;
        BuildParametersTable(false, c.debug);
        const auto& lines = BaseProcess().MainLog->lines();
        if (c.logged) {
            // Stops the test before lines[0] is read from an empty list.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_TRUE(lines[0].ends_with(" Pove=1")) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty()) << int(c.mode) << c.debug;
        }
    }
}
