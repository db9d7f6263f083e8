// The refusals for too few normal complexes that a fast rhythm of wide
// complexes goes through: the PQ procedure's refusal of a recording with no
// P wave whose one lead group has most of its cycles set apart.  Pre-excited
// fibrillation recorded on lead II alone sets more than half its cycles
// apart and shows no P wave; read on its beats, it is fibrillation
// conducted over the pathway, urgent.
#include <gtest/gtest.h>

#include <cstdint>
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

// Lead II alone, 250 samples per second: most of its cycles set apart and
// no P wave, which the PQ procedure refuses ("Мало нормальных комплексов")
// unless the rhythm is marked.  With 10 microvolts of noise the draw of
// seed 700 keeps a trace of P weight (no refusal is weighed); without noise
// it sets 20 of its 34 cycles apart with no P weight at all, and the draw
// of seed 704 under 10 microvolts 18 of 33: both pass the refusal only by
// the mark.
TEST_F(FastWideRhythmRefusalsAnswer, PreexcitedFibrillationOnOneLeadPassesThePqRefusal) {
    struct Draw {
        const char* name;
        uint32_t seed;
        int noise_uv;
    };
    const Draw draws[] = {
        {"seed 700, 10 uV", 700, 10},
        {"seed 700, no noise", 700, 0},
        {"seed 704, 10 uV", 704, 10},
    };
    for (const Draw& d : draws) {
        SCOPED_TRACE(d.name);
        SyntheticEcgOptions o = PreexcitedFibrillationAtRandom(d.seed, 250);
        o.noise_uv = d.noise_uv;
        const LinesCase c{"pre-excited fibrillation on lead II", o, {2},
                          {"-Фибрилляция предсердий", kAccessoryPathway}, {"Мало нормальных", kUnreadable}, "7"};
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(WA().beatresults.FastWideRhythm, 1);
        EXPECT_EQ(WA().run.AbortFlag, 0);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["cito"], "true");
    }
}
