// Atrial fibrillation through a complete left bundle-branch block at random
// RR intervals down to 0.24 s (a fastest drawn rate of 250 per minute): each
// wide complex is one beat placed at its onset, so no interval of the
// answer's RR text or of its rates is shorter than two beats make.  The
// fibrillation and the block are read, neither urgent nor over a pathway,
// every RR interval of the answer is at least 0.2 s and every heart rate of
// "mainParameters" at most 300 per minute.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/fibrillation_block_recordings.h"
#include "support/notched_block_recordings.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class WideComplexBeatsAnswer : public DefaultTablesTest {};

const std::string kFibrillation = "-Фибрилляция предсердий (тахисистолическая форма)";
const std::string kLbbb = "-Полная блокада левой ножки пучка Гиса";

void ExpectOneBeatPerComplex(const ordered_json& doc, const std::string& block = kLbbb) {
    ExpectLines(ConclusionLines(doc), {kFibrillation, block},
                {kAccessoryPathway, kUnreadable, kUndetermined, "желудочковая тахикардия"});
    EXPECT_EQ(doc["commonRec"]["code"], "5");
    EXPECT_EQ(doc["decision"]["cito"], "false");
    for (long rr : RrNumbers(doc["rrIntervals"].get<std::string>())) EXPECT_GE(rr, 200) << doc["rrIntervals"];
    const std::string rates = doc["mainParameters"]["heartRate"]["value"];
    for (long rate : NumbersOf(rates, '-')) EXPECT_LE(rate, 300) << rates;
}

}  // namespace

// The generator's fibrillation (RR 0.24-0.60 s skewed to a mean of 130, 150
// or 170 per minute; the T wave rises straight out of the wide QRS).  After
// a short interval the onset walk of a complex ran back into the previous
// complex in several leads, its onset there lying before that lead's end of
// the previous complex and much further before the lead's main peak than
// its complexes begin: the beat list placed such a beat up to 14 samples
// early, an interval of 0.24 s read as 0.19 s.  Before: "(возможно
// проведение по дополнительному пути)" at a fastest 306-319 per minute,
// level 7, urgent, the block not named; a fastest rate of 312-349 per
// minute in "mainParameters"; a wide-QRS tachycardia at 130 per minute.
// The draws 150/17, 150/31, 170/1, 170/5, 170/12, 170/15, 170/16, 170/23
// and 170/31: the leads begin each complex at two distances from their main
// peaks (the slowly rising first deflection some 50 ms after the others),
// and the onset that agreed best with the others lay in the late set for
// one beat and in the early set, or back in the previous T wave, for the
// next: two beats 38-49 samples apart, an interval of 0.24 s read as
// 0.15-0.196 s.  Before: the pathway phrase at a fastest 278-319 per
// minute, level 7, urgent, the block not named, or a fastest 312-395 per
// minute in "mainParameters".
TEST_F(WideComplexBeatsAnswer, FastFibrillationWithLbbbClaimsNoPathway) {
    struct Draw {
        uint32_t seed;
        double mean_bpm;
    };
    const Draw draws[] = {{18, 130.0}, {1, 150.0},  {17, 150.0}, {31, 150.0}, {1, 170.0},  {5, 170.0},
                          {12, 170.0}, {15, 170.0}, {16, 170.0}, {23, 170.0}, {31, 170.0}};
    for (const Draw& d : draws) {
        SCOPED_TRACE("seed " + std::to_string(d.seed) + " at " + std::to_string(d.mean_bpm));
        ResetProcessState();
        ExpectOneBeatPerComplex(
            Answer(FastFibrillationWithBlock(BundleBranchBlock::kLeft, d.seed, d.mean_bpm, 0.24, 0.60), AllLeads()));
    }
}

// Draws of the same fibrillation whose beat list holds every interval at
// 0.24 s or more, but whose fused QRS onset of one beat the fusion took at
// the wide R's peak, 12 samples late, before an interval of 0.24 s: the RR
// text read 0.19 s there (before: "...,368,192,392,...").
TEST_F(WideComplexBeatsAnswer, FastFibrillationWithLbbbHasNoRrTextUnderTwoComplexes) {
    struct Draw {
        uint32_t seed;
        double mean_bpm;
    };
    const Draw draws[] = {{7, 150.0}, {13, 170.0}, {17, 170.0}};
    for (const Draw& d : draws) {
        SCOPED_TRACE("seed " + std::to_string(d.seed) + " at " + std::to_string(d.mean_bpm));
        ResetProcessState();
        ExpectOneBeatPerComplex(
            Answer(FastFibrillationWithBlock(BundleBranchBlock::kLeft, d.seed, d.mean_bpm, 0.24, 0.60), AllLeads()));
    }
}

// The M-shaped left bundle-branch block (two apexes 83 ms apart in I, V5
// and V6) at RR intervals of 0.24-0.60 s.  Seed 9: the beat list placed two
// pairs of beats 49 samples apart, their onsets tied between the leads
// that begin the complex 13 samples late and the others.  Before: "(возможно
// проведение по дополнительному пути)" at a fastest 306 per minute, level
// 7, urgent, the block not named.
TEST_F(WideComplexBeatsAnswer, FastFibrillationWithMShapedLbbbClaimsNoPathway) {
    for (uint32_t seed : {9u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ResetProcessState();
        PlacedBeats p = FibrillationWithMShapedLbbb(0.60, seed);
        p.rr_min_s = 0.24;
        ExpectOneBeatPerComplex(AnswerToEdf(PlacedBeatsEdf(p)));
    }
}

// The fused QRS onset of the T-wave stage takes its reference from the
// first leading lead, here V2, whose QS complex begins where its fall does,
// 12-15 samples after the leads that begin the complex; onsets more than 12
// samples before the reference count for nothing, so the fused onset moved
// to the QS onset after short intervals (M-shaped seed 7: cycles 2, 4 and
// 15 at 165, 377 and 1540 where the beat pass and the drawing have 154, 365
// and 1528).  The three cut cycles were taken as the typical form, the 19
// full-width ones as deviating wide complexes kept out of the average: QRS
// 0.13 s, V6 R 0.03 mV, no block form.  Before: "(возможно проведение по
// дополнительному пути)" (M-shaped seed 7), or the fibrillation withheld
// over P waves found in the QRS onsets and a wide-QRS tachycardia (M-shaped
// seed 36, the draw at 130 per minute, seed 26), level 7, urgent, the block
// not named.
TEST_F(WideComplexBeatsAnswer, FastFibrillationWithLbbbFusesOnsetsBeforeLateQsLead) {
    struct Draw {
        bool m_shaped;
        uint32_t seed;
        double mean_bpm;
    };
    const Draw draws[] = {{true, 7, 0.0}, {true, 36, 0.0}, {false, 26, 130.0}};
    for (const Draw& d : draws) {
        SCOPED_TRACE(std::string(d.m_shaped ? "M-shaped " : "") + "seed " + std::to_string(d.seed));
        ResetProcessState();
        if (d.m_shaped) {
            PlacedBeats p = FibrillationWithMShapedLbbb(0.60, d.seed);
            p.rr_min_s = 0.24;
            ExpectOneBeatPerComplex(AnswerToEdf(PlacedBeatsEdf(p)));
        } else {
            ExpectOneBeatPerComplex(Answer(
                FastFibrillationWithBlock(BundleBranchBlock::kLeft, d.seed, d.mean_bpm, 0.24, 0.60), AllLeads()));
        }
    }
}

// Draws at 130 per minute (a measured mean RR of 130-139 samples) whose P
// search found a "P" before nearly every wide complex, at a PQ that spread
// over 0.07-0.21 s from cycle to cycle: fibrillation waves caught at
// no steady distance from the complexes.  The ECG kept a PQ, so the
// irregular beats did not read as a fibrillation.  Before: a wide-QRS
// tachycardia ("желудочковая тахикардия не исключена"), level 7, urgent
// (seeds 13 and 30), or a sinus rhythm or wandering pacemaker with the
// block (seeds 20 and 36).
TEST_F(WideComplexBeatsAnswer, FastFibrillationWithLbbbReadsNoPqFromScatteredPWaves) {
    for (uint32_t seed : {13u, 20u, 30u, 36u}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " at 130");
        ResetProcessState();
        ExpectOneBeatPerComplex(
            Answer(FastFibrillationWithBlock(BundleBranchBlock::kLeft, seed, 130.0, 0.24, 0.60), AllLeads()));
    }
}

// Draws at 250 and 1000 samples per second with the complex drawn 2.0-2.3
// times its width (RR 0.24-0.55 s, a mean of 170 per minute): the beat list
// placed pairs of beats exactly 50 samples apart at the analysis rate, an
// interval of 0.24 s read as 0.20 s or less around the onsets the leads do
// not share.  Before: "(возможно проведение по дополнительному пути)" at a
// fastest rate above 300 per minute, level 7, urgent, the block not named.
TEST_F(WideComplexBeatsAnswer, FastFibrillationWithBroadLbbbClaimsNoPathway) {
    struct Draw {
        uint32_t seed;
        int sample_rate;
        double qrs_scale;
    };
    const Draw draws[] = {{2, 1000, 2.3}, {24, 1000, 2.0}, {32, 250, 2.0}};
    for (const Draw& d : draws) {
        SCOPED_TRACE("seed " + std::to_string(d.seed) + " at " + std::to_string(d.sample_rate) + "/s");
        ResetProcessState();
        SyntheticEcgOptions o = FastFibrillationWithBlock(BundleBranchBlock::kLeft, d.seed, 170.0, 0.24, 0.55);
        o.sample_rate = d.sample_rate;
        o.qrs_scale = d.qrs_scale;
        ExpectOneBeatPerComplex(Answer(o, AllLeads()));
    }
}

// The same fibrillation at a mean of 170 and 200 per minute stored in three
// groups of four, whose third group holds aVL, aVF, V5 and V6.  The step
// mark of the detection, read over the complex widened by 0.16 s, catches
// the large discordant T wave of the beat before in V5 and V6 after the
// shorter intervals only: at 52-70 % of the beats, short of the three in
// four that tell the rhythm's own waves, so the two leads' marks set apart
// nearly every beat of the group (18 of 27).  Before: V5's averaged cycle
// flat, "Трудно разобраться с отв.V5", or too few normal beats left
// ("Мало нормальных комплексов"), no reading.  The draws recorded in one
// group read as they did.
TEST_F(WideComplexBeatsAnswer, FastFibrillationWithLbbbInGroupsOfFourKeepsItsBeats) {
    struct Draw {
        uint32_t seed;
        double mean_bpm;
        int sample_rate;
        LeadGroups groups;
    };
    const Draw draws[] = {
        {7, 170.0, 250, LeadGroups::kThreeOfFour}, {4, 200.0, 250, LeadGroups::kThreeOfFour},
        {8, 200.0, 500, LeadGroups::kThreeOfFour}, {7, 170.0, 250, LeadGroups::kOne},
        {8, 200.0, 500, LeadGroups::kOne},
    };
    for (const Draw& d : draws) {
        SCOPED_TRACE("seed " + std::to_string(d.seed) + " at " + std::to_string(d.mean_bpm) + ", " +
                     std::to_string(d.sample_rate) + "/s, " +
                     (d.groups == LeadGroups::kOne ? "one group" : "three groups of four"));
        ResetProcessState();
        SyntheticEcgOptions o = FastFibrillationWithBlock(BundleBranchBlock::kLeft, d.seed, d.mean_bpm, 0.24, 0.55);
        o.sample_rate = d.sample_rate;
        ExpectOneBeatPerComplex(AnswerToEdf(EdfInGroups(o, d.groups)));
    }
}

// The same fibrillation stored in three groups of four, in a group of I, II,
// V1 and V2 whose QS leads V1 and V2 begin their complexes at no steady
// distance from their peaks: two beats placed under 0.2 s apart are placed
// again from the main peaks of the leads of a steady lead-in, and of those
// only the leads that hold both complexes.  Where lead I held the earlier
// complex but not the later one (seed 5 at 200 per minute: I's broad R
// peaks 12 samples after II's), the earlier beat stood at I's point, the
// later one at II's, 47 samples apart, and the pair kept its onsets 39
// samples apart, an interval of 0.24 s read as 0.156 s.  Before: a fastest
// 385 per minute in "mainParameters" and "...,528,156,444,..." in the RR
// text, or "(возможно проведение по дополнительному пути)" at a fastest
// 300-349 per minute, level 7, urgent, the block not named.
TEST_F(WideComplexBeatsAnswer, FastFibrillationWithLbbbInGroupsOfFourPlacesPairsFromSharedPeaks) {
    struct Draw {
        uint32_t seed;
        double mean_bpm;
        int sample_rate;
    };
    const Draw draws[] = {{5, 200.0, 250},  {6, 170.0, 250},  {7, 150.0, 500},
                          {2, 170.0, 500},  {10, 150.0, 1000}, {11, 200.0, 1000}};
    for (const Draw& d : draws) {
        SCOPED_TRACE("seed " + std::to_string(d.seed) + " at " + std::to_string(d.mean_bpm) + ", " +
                     std::to_string(d.sample_rate) + "/s");
        ResetProcessState();
        SyntheticEcgOptions o = FastFibrillationWithBlock(BundleBranchBlock::kLeft, d.seed, d.mean_bpm, 0.24, 0.55);
        o.sample_rate = d.sample_rate;
        ExpectOneBeatPerComplex(AnswerToEdf(EdfInGroups(o, LeadGroups::kThreeOfFour)));
    }
}

// The same fibrillation in three groups of four, where one of a group's
// late leads (the slowly rising first deflection) misses a complex: the
// onset that agreed best with the remaining leads lay in the early set and
// the beat stood 10-17 samples before its place, an interval of 0.256 s
// read as 0.2 s and the next one that much long.  Before: "(возможно
// проведение по дополнительному пути)" at a fastest 278-312 per minute,
// level 7, urgent, the block not named; or a fastest 341 per minute in
// "mainParameters".
TEST_F(WideComplexBeatsAnswer, FastFibrillationWithLbbbInGroupsOfFourPlacesBeatsALeadMissesFromItsPeaks) {
    struct Draw {
        uint32_t seed;
        double mean_bpm;
        double shortest_s;
        int sample_rate;
    };
    const Draw draws[] = {{20, 150.0, 0.24, 250},
                          {18, 170.0, 0.24, 250},
                          {15, 200.0, 0.24, 250},
                          {20, 150.0, 0.24, 1000},
                          {10, 170.0, 0.30, 1000}};
    for (const Draw& d : draws) {
        SCOPED_TRACE("seed " + std::to_string(d.seed) + " at " + std::to_string(d.mean_bpm) + ", shortest " +
                     std::to_string(d.shortest_s) + " s, " + std::to_string(d.sample_rate) + "/s");
        ResetProcessState();
        SyntheticEcgOptions o =
            FastFibrillationWithBlock(BundleBranchBlock::kLeft, d.seed, d.mean_bpm, d.shortest_s, 0.55);
        o.sample_rate = d.sample_rate;
        ExpectOneBeatPerComplex(AnswerToEdf(EdfInGroups(o, LeadGroups::kThreeOfFour)));
    }
}

// A fibrillation with a right block stored in three groups of four: the
// leading leads place the rSR' complexes at different extremes, the merge
// opens two cycles for one beat, and the search of each lead around them
// takes the same complex twice.  A beat set apart from the normal ones
// whose main peaks, in most leads of the group, are those of the beat
// before it is removed after the fusion.  Before: the duplicate stayed as
// an excluded beat, its interval of 4-188 ms in the RR text
// ("...,236,4,540,...") and a fastest 326-1500 per minute in
// "mainParameters".
TEST_F(WideComplexBeatsAnswer, FastFibrillationWithRbbbInGroupsOfFourKeepsNoRepeatedBeat) {
    struct Draw {
        uint32_t seed;
        double mean_bpm;
        double shortest_s;
        int sample_rate;
    };
    const Draw draws[] = {{1, 130.0, 0.24, 250},  {18, 130.0, 0.24, 250},  {5, 150.0, 0.24, 500},
                          {14, 170.0, 0.24, 500}, {10, 150.0, 0.24, 1000}, {19, 150.0, 0.24, 1000},
                          {10, 150.0, 0.30, 250}, {4, 150.0, 0.30, 500}};
    for (const Draw& d : draws) {
        SCOPED_TRACE("seed " + std::to_string(d.seed) + " at " + std::to_string(d.mean_bpm) + ", shortest " +
                     std::to_string(d.shortest_s) + ", " + std::to_string(d.sample_rate) + "/s");
        ResetProcessState();
        SyntheticEcgOptions o =
            FastFibrillationWithBlock(BundleBranchBlock::kRight, d.seed, d.mean_bpm, d.shortest_s, 0.55);
        o.sample_rate = d.sample_rate;
        const ordered_json doc = AnswerToEdf(EdfInGroups(o, LeadGroups::kThreeOfFour));
        ExpectLines(ConclusionLines(doc), {kFibrillation, "-Полная блокада правой ножки пучка Гиса"},
                    {kAccessoryPathway, kUnreadable, kUndetermined, "желудочковая тахикардия"});
        EXPECT_EQ(doc["commonRec"]["code"], "5");
        EXPECT_EQ(doc["decision"]["cito"], "false");
        for (long rr : RrNumbers(doc["rrIntervals"].get<std::string>())) EXPECT_GE(rr, 200) << doc["rrIntervals"];
        const std::string rates = doc["mainParameters"]["heartRate"]["value"];
        for (long rate : NumbersOf(rates, '-')) EXPECT_LE(rate, 300) << rates;
    }
}

// The same fibrillation with a right block stored in three groups of four,
// in a group of I, II, V1 and V2: II places its complex at its R, V1 its
// rSR' at the S after the R', 41-43 samples (at 250 per second) after II's
// mark though the two complexes share most of their span.  Beyond the
// tolerance of one beat, the merge of the leading leads opened a cycle at
// each mark, every cycle holding the complexes of two of the four leads:
// the repeated-beat removal, which needs more than half the leads, kept
// both.  Before: "(возможно проведение по дополнительному пути)" at a
// fastest 294-1364 per minute, level 7, urgent, the block not named; or an
// interval of 4-152 ms in the RR text ("...,416,4,308,...") and a fastest
// 250-15000 per minute in "mainParameters".
TEST_F(WideComplexBeatsAnswer, FastFibrillationWithRbbbInGroupsOfFourOpensOneCyclePerComplex) {
    struct Draw {
        uint32_t seed;
        double mean_bpm;
        double shortest_s;
        int sample_rate;
    };
    const Draw draws[] = {{13, 170.0, 0.24, 250}, {11, 130.0, 0.30, 250},  {3, 150.0, 0.30, 250},
                          {10, 150.0, 0.24, 500}, {12, 170.0, 0.24, 500},  {6, 150.0, 0.24, 500},
                          {17, 150.0, 0.30, 500}, {6, 170.0, 0.24, 1000},  {8, 200.0, 0.24, 1000},
                          {20, 170.0, 0.30, 1000}};
    for (const Draw& d : draws) {
        SCOPED_TRACE("seed " + std::to_string(d.seed) + " at " + std::to_string(d.mean_bpm) + ", shortest " +
                     std::to_string(d.shortest_s) + ", " + std::to_string(d.sample_rate) + "/s");
        ResetProcessState();
        SyntheticEcgOptions o =
            FastFibrillationWithBlock(BundleBranchBlock::kRight, d.seed, d.mean_bpm, d.shortest_s, 0.55);
        o.sample_rate = d.sample_rate;
        ExpectOneBeatPerComplex(AnswerToEdf(EdfInGroups(o, LeadGroups::kThreeOfFour)),
                                "-Полная блокада правой ножки пучка Гиса");
    }
}

// The fibrillation with a left block at 130 and 150 per minute (RR
// 0.30-0.55 s) in three groups of four, a group of aVL, aVF, V5 and V6: at
// 130 per minute and faster the step marks of the discordant T waves keep
// most cycles of V5 and V6 out of the delineation, and with the group's
// wide cycles set apart those undelineated cycles, whose measures are all
// zero, still stood among the candidates of V6's representative values and
// outnumbered its delineated ones: V6 took a QRS of 0 and an R-peak time of
// 0 and the block's lateral criteria failed.  The representative value of
// a lead is taken from its delineated cycles.  Before: "-Неспецифическое
// нарушение внутрижелудочковой проводимости" in place of the block.
TEST_F(WideComplexBeatsAnswer, FastFibrillationWithLbbbInGroupsOfFourMeasuresV6OnItsDelineatedCycles) {
    struct Draw {
        uint32_t seed;
        double mean_bpm;
    };
    const Draw draws[] = {{14, 130.0}, {1, 150.0}};
    for (const Draw& d : draws) {
        SCOPED_TRACE("seed " + std::to_string(d.seed) + " at " + std::to_string(d.mean_bpm));
        ResetProcessState();
        SyntheticEcgOptions o = FastFibrillationWithBlock(BundleBranchBlock::kLeft, d.seed, d.mean_bpm, 0.30, 0.55);
        o.sample_rate = 500;
        const ordered_json doc = AnswerToEdf(EdfInGroups(o, LeadGroups::kThreeOfFour));
        ExpectOneBeatPerComplex(doc);
        ExpectLines(ConclusionLines(doc), {}, {"-Неспецифическое нарушение внутрижелудочковой проводимости"});
    }
}

// The fibrillation with a left block at 200 per minute (RR 0.24-0.55 s) in
// one group of twelve leads at 500 per second: two beats placed 48 samples
// apart, the earlier at the late set's onset, the later at the early set's,
// were placed again from the main peaks, where the middle of the leads'
// points fell in the late set for the one beat and in the early set for the
// other, 50 samples apart, while eight of the eleven leads of a steady
// lead-in held their peaks 59 samples apart.  Before: "...,524,192,296,..."
// in the RR text, an interval of 0.24 s read as 0.192 s.
TEST_F(WideComplexBeatsAnswer, FastFibrillationWithLbbbInTwelveLeadsPlacesAPairAtItsPeaksInterval) {
    ResetProcessState();
    SyntheticEcgOptions o = FastFibrillationWithBlock(BundleBranchBlock::kLeft, 4, 200.0, 0.24, 0.55);
    o.sample_rate = 500;
    const ordered_json doc = AnswerToEdf(EdfInGroups(o, LeadGroups::kOne));
    ExpectOneBeatPerComplex(doc);
}

namespace {

// The fastest rate the drawn beats make: 60 s over the shortest RR interval
// between two R apices drawn inside the recording.
double DrawnFastestRate(const SyntheticEcgOptions& o) {
    double shortest = 0.0, t = o.first_r_s;
    const double last = o.duration_s - o.end_margin_s;
    for (std::size_t i = 0; t < last; ++i) {
        const double rr = o.rr_s[i % o.rr_s.size()];
        if (t + rr < last && (shortest == 0.0 || rr < shortest)) shortest = rr;
        t += rr;
    }
    return 60.0 / shortest;
}

// The numbers of the rate text "с ЧСС low - mean - high уд/мин." of the
// fibrillation line.
std::vector<long> RateTextNumbers(const ordered_json& doc) {
    for (const std::string& line : ConclusionLines(doc)) {
        const std::size_t from = line.find("ЧСС");
        if (line.rfind(kFibrillation, 0) != 0 || from == std::string::npos) continue;
        const std::size_t begin = from + std::string("ЧСС").size();
        return NumbersOf(line.substr(begin, line.find("уд/мин", begin) - begin), '-');
    }
    return {};
}

}  // namespace

// The fibrillation with a block (RR 0.24-0.55 s) in one group of twelve
// leads and in three groups of four: before the slow upstroke of the wide
// complex the onset walk of some leads runs on into the fibrillation waves,
// 40 ms early, and the consensus onset of one beat of a close pair falls
// among them while the other's does not, though every lead holds the two
// main peaks at the drawn interval.  The fastest rate of the rate text
// reads the interval the complexes make on their main peaks, within 5 % of
// the fastest rate of the drawn beats.  Before:
// "с ЧСС 106 - 155 - 288 уд/мин." over drawn beats no closer than 0.248 s
// (242 per minute), or 283-294 per minute over 246-250.
TEST_F(WideComplexBeatsAnswer, FastFibrillationWithBlockReadsItsFastestRateOnTheComplexes) {
    struct Draw {
        BundleBranchBlock block;
        uint32_t seed;
        double mean_bpm;
        int sample_rate;
        LeadGroups groups;
    };
    const Draw draws[] = {{BundleBranchBlock::kLeft, 11, 170.0, 500, LeadGroups::kOne},
                          {BundleBranchBlock::kLeft, 18, 200.0, 1000, LeadGroups::kOne},
                          {BundleBranchBlock::kRight, 2, 150.0, 250, LeadGroups::kThreeOfFour},
                          {BundleBranchBlock::kRight, 12, 150.0, 500, LeadGroups::kThreeOfFour},
                          {BundleBranchBlock::kRight, 5, 150.0, 1000, LeadGroups::kThreeOfFour}};
    for (const Draw& d : draws) {
        const bool left = d.block == BundleBranchBlock::kLeft;
        SCOPED_TRACE(std::string(left ? "left" : "right") + " block, seed " + std::to_string(d.seed) + " at " +
                     std::to_string(d.mean_bpm) + ", " + std::to_string(d.sample_rate) + "/s");
        ResetProcessState();
        SyntheticEcgOptions o = FastFibrillationWithBlock(d.block, d.seed, d.mean_bpm, 0.24, 0.55);
        o.sample_rate = d.sample_rate;
        const ordered_json doc = AnswerToEdf(EdfInGroups(o, d.groups));
        ExpectOneBeatPerComplex(doc, left ? kLbbb : "-Полная блокада правой ножки пучка Гиса");
        const std::vector<long> rates = RateTextNumbers(doc);
        ASSERT_EQ(rates.size(), 3u) << Joined(ConclusionLines(doc));
        EXPECT_LE(static_cast<double>(rates[2]), 1.05 * DrawnFastestRate(o)) << Joined(ConclusionLines(doc));
    }
}
