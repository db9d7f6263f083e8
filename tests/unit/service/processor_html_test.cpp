// The conclusion HTML in its two halves as the request processor gives
// them: the measurements header alone, and the body alone, which empties
// channel 0 as the envelope's payload does.  The expected texts are written
// out from the fixed fragments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "records/base64.h"
#include "records/tpar.h"
#include "results/html/conclusion_html.h"
#include "service/processor.h"
#include "service/processor_utilities.h"
#include "support/html_fragments.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test::html;
namespace field = tpar::ecg_field;
namespace code = tpar::ecg_code;

namespace {

void Put(int channel, const std::vector<std::string>& lines) {
    for (const std::string& l : lines) ConclWriteLn(channel, l);
}

class ProcessorHtml : public ecg::test::ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
        Tpar& m = WA().meas.Measurements;
        auto& row0 = m.Values[0];
        row0[field::kHeartRate] = 64.6f;
        row0[field::kPq] = 0.2f;
        row0[field::kPDuration] = 0.11f;
        row0[field::kQrs] = 0.13f;
        row0[field::kQt] = 0.41f;
        row0[field::kAxis] = -40;
        m.EcgCodes[code::kAxisClass] = 6;
        Put(ONEECG, {"", "1", "-Блокада ", "", "0", "QRS > 0.12 с"});
        Put(TAKTECG, {"3", "1", "-Находка", "9", "15", "СРОЧНО отправьте ЭКГ врачу-функционалисту"});
    }
    TCGMProcessor proc;
};

const std::string kHeader = kHeaderStart + "ЧСС= </font>" + V("65") + B(" уд/мин ") + B("PQ=") + V("0.200") +
                            B("с ") + B("P=") + V("0.110") + B("с ") + B("QRS=") + V("0.130") + B("с ") +
                            B("QT=") + V("0.410") + B("с ") + "</div>" + "<div>" + B("Эл.ось ") + V("-40") +
                            B("°-") + V("откл.влево") + "</font></div>";
const std::string kConclusionLines = Blue("-Блокада ") + Plain("QRS > 0.12 с");
const std::string kRecommendation =
    kHeading + Red("СРОЧНО отправьте ЭКГ врачу-функционалисту") + Blue("-Находка");

TEST_F(ProcessorHtml, HeaderAloneLeavesTheChannels) {
    EXPECT_EQ(MainParamsHtml(proc), kHeader);
    EXPECT_EQ(MainParamsHtml(proc), kHeader);
    EXPECT_EQ(TextResultHtml(proc), kBodyStart + kConclusionLines + kRecommendation + kBodyEnd);
}

TEST_F(ProcessorHtml, BodyAloneEmptiesChannelZero) {
    EXPECT_EQ(TextResultHtml(proc), kBodyStart + kConclusionLines + kRecommendation + kBodyEnd);
    EXPECT_EQ(ecg::test::ConclusionChannel0(), std::vector<std::string>{});
    // Channel 2 stays: a second body holds the recommendation alone.
    EXPECT_EQ(TextResultHtml(proc), kBodyStart + kRecommendation + kBodyEnd);
}

TEST_F(ProcessorHtml, TheTwoHalvesMakeThePayload) {
    const std::string header = MainParamsHtml(proc);
    const std::string body = TextResultHtml(proc);
    ecg::test::ResetProcessState();
    SetUp();
    EXPECT_EQ(TEncDecHelper::DecodeToString(ComposeConclusionHtml(0)), header + body);
}

}  // namespace
