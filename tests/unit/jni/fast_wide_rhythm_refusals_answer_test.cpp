// The refusals for too few normal complexes that a fast rhythm of wide
// complexes goes through: the PQ procedure's refusal of a recording with no
// P wave whose one lead group has most of its cycles set apart.  Pre-excited
// fibrillation recorded on lead II alone sets more than half its cycles
// apart and shows no P wave; read on its beats, it is fibrillation
// conducted over the pathway, urgent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/fast_wide_rhythm_recordings.h"
#include "support/reading_cases.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class FastWideRhythmRefusalsAnswer : public DefaultTablesTest {};

}  // namespace

// Lead II alone, 250 samples per second, 10 microvolts of noise: 21 of its
// 36 cycles set apart and no P wave, which the PQ procedure refuses
// ("Мало нормальных комплексов") unless the rhythm is marked.
TEST_F(FastWideRhythmRefusalsAnswer, PreexcitedFibrillationOnOneLeadPassesThePqRefusal) {
    SyntheticEcgOptions o = PreexcitedFibrillationAtRandom(700, 250);
    o.noise_uv = 10;
    const LinesCase c{"pre-excited fibrillation on lead II", o, {2},
                      {"-Фибрилляция предсердий", kAccessoryPathway}, {"Мало нормальных", kUnreadable}, "7"};
    const ordered_json doc = AnswerWithLines(c);
    EXPECT_EQ(WA().beatresults.FastWideRhythm, 1);
    EXPECT_EQ(WA().run.AbortFlag, 0);
    EXPECT_EQ(doc["commonRec"]["code"], c.level);
    EXPECT_EQ(doc["decision"]["cito"], "true");
}
