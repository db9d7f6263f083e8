// A wide complex whose R wave has two apexes (the M-shaped R of a left
// bundle-branch block, the apexes 83 ms apart with a deep notch between
// them) is one beat: the leading lead's scan may split it at the notch, and
// the second hump, which begins before the first has ended, is never taken
// for a repeated complex.  Atrial fibrillation through such a block reads the
// fibrillation and the block, not urgent, every RR interval of the answer one
// that the recording holds (none below 0.25 s) and every heart rate of
// "mainParameters" one of its intervals (none above 300 per minute).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/notched_block_recordings.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class MShapedBlockAnswer : public DefaultTablesTest {};

// Draws whose leading lead splits some complex at its notch: RR intervals
// of 0.33-0.47 s (a mean of about 150 per minute) and 0.33-0.60 s (about
// 135 per minute).  Seeds 13, 20 and 28 at 0.47 s leave no P wave in any
// lead's averaged cycle and no baseline swing between the beats: there the
// fibrillation rests on the irregularity of the beats alone, whose RR
// intervals stay above 70 % of the longest.
struct Draw {
    double rr_max_s;
    uint32_t seed;
};
constexpr Draw kDraws[] = {{0.47, 2},  {0.47, 7},  {0.47, 10}, {0.47, 12}, {0.47, 13}, {0.47, 14},
                           {0.47, 20}, {0.47, 28}, {0.60, 12}, {0.60, 14}, {0.60, 17}, {0.60, 19}};

}  // namespace

TEST_F(MShapedBlockAnswer, FibrillationWithMShapedLbbbHasOneBeatPerComplex) {
    for (const Draw& d : kDraws) {
        SCOPED_TRACE("seed " + std::to_string(d.seed) + ", RR to " + std::to_string(d.rr_max_s));
        ResetProcessState();
        const PlacedBeats p = FibrillationWithMShapedLbbb(d.rr_max_s, d.seed);
        const ordered_json doc = AnswerToEdf(PlacedBeatsEdf(p));
        ExpectLines(ConclusionLines(doc), {"-Фибрилляция предсердий", "-Полная блокада левой ножки пучка Гиса"},
                    {kAccessoryPathway, kUnreadable, kUndetermined, "желудочковая тахикардия"});
        EXPECT_EQ(doc["commonRec"]["code"], "5");
        EXPECT_EQ(doc["decision"]["cito"], "false");
        const std::vector<long> rr = RrNumbers(doc["rrIntervals"].get<std::string>());
        EXPECT_EQ(rr.size() + 1, PlaceBeats(p).beats.size()) << doc["rrIntervals"];
        // The drawn intervals, give or take 80 ms of onset placement.
        for (long v : rr) {
            EXPECT_GE(v, 250) << doc["rrIntervals"];
            EXPECT_LE(v, 1000 * d.rr_max_s + 80) << doc["rrIntervals"];
        }
        const std::string rates = doc["mainParameters"]["heartRate"]["value"];
        for (long rate : NumbersOf(rates, '-')) EXPECT_LE(rate, 200) << rates;
    }
}
