// A 2:1 AV block at an atrial rate of 100 to 130 per minute, the ventricles
// at 50 to 65: the blocked P wave stands on the T wave of the complex
// before, where the single cycles show no hump of it, and the averaged
// cycles read it apart from the T wave's lead vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "records/tpar.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/muscle_noise_draws.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"
#include "support/synthetic_ecg.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class TwoToOneBlockAnswer : public DefaultTablesTest {};

const std::string kSecondDegree = "-АВ-блокада II степени";
const std::string kFirstDegree = "АВ-блокада I степени";
const std::string kInferiorInjury = "-Острое повреждение миокарда с подъёмом сегмента ST  нижней обл.";

// Sinus P waves at `atria` per minute, every second one blocked, each
// conducted one `pq_ms` before its complex; the ST raised `st_mv` at the J
// point in II, III and aVF.
SyntheticEcgOptions TwoToOne(int atria, int pq_ms, int sample_rate, uint32_t seed, double st_mv) {
    SyntheticEcgOptions o = SinusAt(seed, atria);
    o.sample_rate = sample_rate;
    const double pp = 60.0 / atria;
    o.beats = AvConduction(pp, {pq_ms / 1000.0, -pq_ms / 1000.0}, static_cast<int>(10.0 / pp) + 2);
    o.lead_ii.st = st_mv;
    return o;
}

}  // namespace

// Each of these read "-Синусовый ритм" alone or beside "-АВ-блокада I
// степени" (the PQ from 0.20 s), with no atrial rate: the blocked P wave on
// the T wave's down-slope raised no hump in any single cycle, and at 55 per
// minute and faster only strong humps vote for a block.  Each reads the
// second-degree block 2:1 at its atrial rate (within 3 per minute), no
// first-degree block; under an inferior ST elevation of 1.2 to 2 mm the
// acute injury stays, urgent.
TEST_F(TwoToOneBlockAnswer, BlockedPWaveOnTheTWaveReadsTheBlock) {
    struct Case {
        int atria, pq_ms, sample_rate;
        uint32_t seed;
        double st_mv;
    };
    const Case cases[] = {
        {100, 240, 250, 1, 0},     {110, 160, 500, 2, 0},  {110, 240, 1000, 3, 0},   {120, 200, 250, 4, 0},
        {120, 160, 1000, 1, 0},    {130, 160, 500, 3, 0},  {130, 240, 250, 2, 0},    {110, 200, 500, 1, 0.16},
        {100, 240, 1000, 2, 0.12}, {130, 160, 1000, 4, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.atria) + " per minute, PQ " + std::to_string(c.pq_ms) + " ms, " +
                     std::to_string(c.sample_rate) + " per second, heart " + std::to_string(c.seed) + ", ST " +
                     std::to_string(c.st_mv) + " mV");
        const ordered_json doc =
            AnswerUnderNoise({"2:1 block", TwoToOne(c.atria, c.pq_ms, c.sample_rate, c.seed, c.st_mv), 0, 0.6, 1});
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {kSecondDegree, "2:1"}, {kFirstDegree, "Мобитц"});
        const float atrial_rate = WA().meas.Measurements.Values[0][tpar::ecg_field::kAtrialRate];
        EXPECT_LE(std::fabs(atrial_rate - static_cast<float>(c.atria)), 3.0f) << Joined(lines);
        if (c.st_mv > 0) {
            ExpectLines(lines, {kInferiorInjury}, {});
            EXPECT_EQ(doc["decision"]["cito"], "true") << Joined(lines);
        }
    }
}

// Sinus rhythm at 55 to 69 per minute, and a first-degree block at the same
// rates, whose averaged cycles hold no P wave halfway: no second-degree
// block, no atrial rate of its own.
TEST_F(TwoToOneBlockAnswer, SinusRhythmReadsNoSecondDegreeBlock) {
    struct Case {
        int rate, sample_rate;
        uint32_t seed;
        double pq_s;  // 0: the default PQ
    };
    const Case cases[] = {{55, 250, 1, 0},    {60, 500, 2, 0},    {65, 1000, 3, 0},   {69, 500, 1, 0},
                          {55, 500, 3, 0.28}, {60, 250, 1, 0.32}, {65, 1000, 2, 0.24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " per minute, " + std::to_string(c.sample_rate) + " per second, PQ " +
                     std::to_string(c.pq_s));
        SyntheticEcgOptions o = SinusAt(c.seed, c.rate);
        o.sample_rate = c.sample_rate;
        o.pq_s = c.pq_s;
        const ordered_json doc = AnswerUnderNoise({"sinus", o, 0, 0.6, 1});
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {"-Синусовый ритм"}, {kSecondDegree, "2:1"});
        EXPECT_EQ(WA().meas.Measurements.Values[0][tpar::ecg_field::kAtrialRate], 0.0f) << Joined(lines);
    }
}
