// Atrial fibrillation through a complete bundle-branch block at 110 to 170
// per minute, drawn without ST elevation, reads the fibrillation and its
// block and no ST elevation: where the short QT of the fast rate lets the T
// wave rise straight out of the wide QRS, the level the T wave reaches just
// after the QRS end is no ST level, nor, where the T wave begins inside the
// QRS and peaks just after it, the level at the QRS end.  An ST elevation drawn into the
// complexes keeps its acute injury, in sinus rhythm and in the fast
// fibrillation with a block alike, and a fast fibrillation with a narrow QRS
// keeps its reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "records/tpar.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/fibrillation_block_recordings.h"
#include "support/reading_cases.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

const std::string kFibrillation = "-Фибрилляция предсердий (тахисистолическая форма)";
const std::string kRbbb = "-Полная блокада правой ножки пучка Гиса";
const std::string kLbbb = "-Полная блокада левой ножки пучка Гиса";
const std::string kInjury = "-Острое повреждение миокарда с подъёмом сегмента ST";
const std::string kStElevation = "-Подъём сегмента ST";

class FibrillationBlockStAnswer : public DefaultTablesTest {};

void ExpectLevel(const ordered_json& doc, const char* level) {
    EXPECT_EQ(doc["commonRec"]["code"], level);
    EXPECT_EQ(doc["decision"]["cito"], std::string(level) == "7" ? "true" : "false");
}

}  // namespace

// Each draw's RR intervals run from `shortest` to `longest` seconds about a
// mean rate.  Right bundle-branch block: the two draws at 170 per minute
// (read 170 and 181) and the one at 140 (read 165) read acute lateral
// injury, urgent, while the T wave's rise out of the QRS was taken for the
// ST level; 110 per minute, and the left bundle-branch block at 170 and
// 110, are read alike.  The ST of I, aVL and V4-V6 stays below 0.1 mV.
TEST_F(FibrillationBlockStAnswer, FastFibrillationWithABlockReadsNoStElevation) {
    struct Case {
        const char* name;
        BundleBranchBlock block;
        uint32_t seed;
        double bpm, shortest, longest;
    };
    const Case cases[] = {
        {"right block at 170 per minute", BundleBranchBlock::kRight, 40, 170, 0.26, 0.55},
        {"right block at 170 per minute, another draw", BundleBranchBlock::kRight, 2, 170, 0.26, 0.55},
        {"right block at 140 per minute", BundleBranchBlock::kRight, 9, 140, 0.30, 0.65},
        {"right block at 110 per minute", BundleBranchBlock::kRight, 1, 110, 0.38, 0.80},
        {"left block at 170 per minute", BundleBranchBlock::kLeft, 3, 170, 0.26, 0.55},
        {"left block at 110 per minute", BundleBranchBlock::kLeft, 2, 110, 0.38, 0.80},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string& block = k.block == BundleBranchBlock::kRight ? kRbbb : kLbbb;
        const LinesCase c{k.name,
                          FastFibrillationWithBlock(k.block, k.seed, k.bpm, k.shortest, k.longest),
                          AllLeads(),
                          {kFibrillation, block},
                          {kInjury, kStElevation, kUndetermined, kUnreadable}};
        const ordered_json doc = AnswerWithLines(c);
        ExpectLevel(doc, "5");
        const Tpar& m = WA().meas.Measurements;
        for (int lead : {1, 5, 10, 11, 12}) EXPECT_LT(m.Values[lead][tpar::lead_field::kSt], 1.0f) << lead;
    }
}

// An ST elevation drawn at the J point is read as acute injury, urgent: the
// anterior and the inferior one in sinus rhythm, and the anterior one in
// the fibrillation through a right bundle-branch block at 170 per minute.
// A fibrillation at 215 per minute with a narrow QRS reads the fibrillation
// and no injury.
// The T waves of the right bundle-branch block at 170 per minute drawn 10
// and 20 ms earlier still (T apex about 0.11-0.12 s after the R apex at an
// RR of 0.26 s): they begin inside the QRS and peak just after its end,
// where the signal stands 1-3 mm above the isoline in the averaged cycle
// and in most single cycles.  Each draw read acute lateral injury, urgent.
TEST_F(FibrillationBlockStAnswer, TWavesBegunInsideTheQrsReadNoStElevation) {
    struct Case {
        const char* name;
        uint32_t seed;
        double t_delay_s;
    };
    const Case cases[] = {
        {"T waves 10 ms earlier", 17, -0.05},
        {"T waves 10 ms earlier, another draw", 23, -0.05},
        {"T waves 10 ms earlier, a third draw", 35, -0.05},
        {"T waves 20 ms earlier", 0, -0.06},
        {"T waves 20 ms earlier, another draw", 9, -0.06},
        {"T waves 20 ms earlier, a third draw", 20, -0.06},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SyntheticEcgOptions o = FastFibrillationWithBlock(BundleBranchBlock::kRight, k.seed, 170, 0.26, 0.55);
        o.t_delay_s = k.t_delay_s;
        const LinesCase c{k.name, o, AllLeads(), {kFibrillation, kRbbb},
                          {kInjury, kStElevation, kUndetermined, kUnreadable}};
        ExpectLevel(AnswerWithLines(c), "5");
    }
}

TEST_F(FibrillationBlockStAnswer, DrawnStElevationKeepsItsInjury) {
    SyntheticEcgOptions anterior_in_fibrillation =
        FastFibrillationWithBlock(BundleBranchBlock::kRight, 2, 170, 0.26, 0.55);
    for (int v = 0; v < 4; ++v) {
        anterior_in_fibrillation.chest[v].st = 0.30;
        anterior_in_fibrillation.chest[v].t = 0.60;
    }
    SyntheticEcgOptions narrow215 = PlainRecording(42);
    narrow215.atrial.rhythm = AtrialRhythm::kFibrillation;
    narrow215.rr_s = {0.25, 0.31, 0.26, 0.30, 0.24, 0.32, 0.27, 0.29};
    struct Case {
        LinesCase lines;
        const char* level;
    };
    const Case cases[] = {
        {{"anterior elevation in sinus rhythm", AnteriorStElevation(), AllLeads(), {kInjury + "  обширн. передн."}, {}},
         "7"},
        {{"inferior elevation in sinus rhythm", InferiorStElevation(), AllLeads(), {kInjury + "  нижней обл."}, {}},
         "7"},
        {{"anterior elevation in fibrillation with a right block", anterior_in_fibrillation, AllLeads(),
          {kFibrillation, kRbbb, kInjury}, {}},
         "7"},
        {{"narrow fibrillation at 215 per minute", narrow215, AllLeads(), {kFibrillation},
          {kInjury, kStElevation, kUndetermined, kUnreadable}},
         "5"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines.name);
        ExpectLevel(AnswerWithLines(k.lines), k.level);
    }
}
