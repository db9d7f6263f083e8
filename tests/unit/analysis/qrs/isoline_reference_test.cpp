// Isoline reference of a lead and cycle on hand-made signals: the walk from
// the fused onset leftwards reads only the samples of its 5-sample grid, so
// each case is written as the list of its step rises (rightmost step first).
// Runs and their replacement rules, the second pass, the one-step run, the
// window from the mean RR, the skipped lead-cycles, and the walk over
// NoSample samples of the delineation signal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/qrs/qrs_geometry.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "support/beat_tables.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int16_t kLead = 1;
constexpr int16_t kCycle = 2;
constexpr int32_t kPreviousPeak = 100;
constexpr int32_t kPeak = 300;
constexpr int32_t kFusedOnset = 290;   // the walk starts at 288
constexpr int32_t kFirstStep = kFusedOnset - 2;
constexpr int16_t kMeanRr = 200;       // left limit 100 + 80 = 180: 22 steps, 288 .. 183
constexpr int32_t kKeptReference = 99; // reference that a skipped lead keeps

// Grid position of step i (0 = the rightmost).
constexpr int32_t StepAt(int i) { return kFirstStep - 5 * i; }

class IsolineReference : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        ResetBeatTables(1);
        WorkArea& wa = WA();
        wa.cycles.CycleCount[1] = 3;
        wa.cycles.MeanRrInterval = kMeanRr;
        wa.lead_complexes.LeadMainPeak[kLead][kCycle - 1] = kPreviousPeak;
        wa.lead_complexes.LeadMainPeak[kLead][kCycle] = kPeak;
        wa.beatpass.FusedQrsOnset[1][kCycle] = kFusedOnset;
        wa.beatpass.LeadIsolineReference[kLead][kCycle] = kKeptReference;
        wa.beatpass.LeadIsolineLength[kLead][kCycle] = 35;
        Slope(0.0f);
    }
    void Slope(float s) { WA().beatpass.LeadIsolineSlope[kLead][kCycle - 1] = s; }

    // The grid samples from the rises of the steps (the leftmost grid sample
    // is 500), on the analysis signal.
    void Steps(const std::vector<int>& rises) {
        auto& w = WA().sig.AnalysisSignal[kLead];
        const int n = static_cast<int>(rises.size());
        int v = 500;
        w[StepAt(n)] = static_cast<int16_t>(v);
        for (int i = n - 1; i >= 0; --i) {
            v += rises[static_cast<std::size_t>(i)];
            w[StepAt(i)] = static_cast<int16_t>(v);
        }
    }
    int32_t Reference() const { return WA().beatpass.LeadIsolineReference[kLead][kCycle]; }
    int16_t Length() const { return WA().beatpass.LeadIsolineLength[kLead][kCycle]; }
};

std::vector<int> Repeat(int rise, int n) { return std::vector<int>(static_cast<std::size_t>(n), rise); }
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct RunCase {
    std::string name;
    float slope;
    std::vector<int> rises;  // 22 steps
    int32_t reference;
    int16_t length;
};

}  // namespace

TEST_F(IsolineReference, RunsAndTheirReplacement) {
    const std::vector<RunCase> cases = {
        {"one flat run over the whole window", 0.0f, Repeat(0, 22), StepAt(0), 110},
        // A flat step rises by 5 x slope within the tolerance: with slope 0.2
        // a rise of 1 per step.
        {"a run following the drift", 0.2f, Repeat(1, 22), StepAt(0), 110},
        {"a longer run farther left wins", 0.0f, Join({Repeat(0, 3), {9}, Repeat(0, 18)}), StepAt(4), 90},
        {"one step longer is not enough", 0.0f, Join({Repeat(0, 3), {9}, Repeat(0, 4), Repeat(9, 14)}), StepAt(0), 15},
        {"two steps longer replaces", 0.0f, Join({Repeat(0, 3), {9}, Repeat(0, 5), Repeat(9, 13)}), StepAt(4), 25},
        // A best run of one step keeps its reference with length 0.
        {"one-step run", 0.0f, Join({{9, 0}, Repeat(9, 20)}), StepAt(1), 0},
        {"two-step run", 0.0f, Join({{9, 0, 0}, Repeat(9, 19)}), StepAt(1), 10},
        {"nothing flat", 0.0f, Repeat(9, 22), 0, 0},
        // A first-pass best shorter than 3 steps: the second pass (tolerance
        // 2) decides alone and takes the rises of 1 as flat.
        {"second pass decides", 0.0f, Join({{0, 0, 9}, Repeat(1, 5), Repeat(9, 14)}), StepAt(3), 25},
        // A first-pass best of 3 steps is final, though the second pass would
        // find a longer run.
        {"first pass of three steps is final", 0.0f, Join({{0, 0, 0, 9}, Repeat(1, 8), Repeat(9, 10)}), StepAt(0), 15},
        // Second pass with slope 0.2: a run of 5 flat steps (slope 0), then a
        // run one step shorter rising 2, 0, 2, 0 (slope 0.2, the drift itself)
        // replaces it; a third run of 5 steps with slope 0 does not replace
        // that one.
        {"a run one step shorter with the drift's slope replaces", 0.2f,
         Join({Repeat(0, 5), {9}, {2, 0, 2, 0}, {9}, Repeat(0, 5), {9, -9, 9, -9, 9, -9}}), StepAt(6), 20},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_EQ(c.rises.size(), 22u);
        Slope(c.slope);
        Steps(c.rises);
        ChooseIsolineReference(0, 1, kCycle);
        EXPECT_EQ(Reference(), c.reference);
        EXPECT_EQ(Length(), c.length);
    }
}

TEST_F(IsolineReference, WindowFromTheMeanRr) {
    Steps(Repeat(0, 24));
    // Left limit 0.4 x RR after the previous peak: 100 + 100 = 200, steps
    // 288 .. 203.
    WA().cycles.MeanRrInterval = 250;
    ChooseIsolineReference(0, 1, kCycle);
    EXPECT_EQ(Length(), 18 * 5);

    // A long RR: no later than 0.25 x RR before this peak, 300 - 125 = 175
    // (0.4 x RR after the previous peak would be 300): steps 288 .. 178.
    WA().cycles.MeanRrInterval = 500;
    ChooseIsolineReference(0, 1, kCycle);
    EXPECT_EQ(Length(), 23 * 5);
    EXPECT_EQ(Reference(), StepAt(0));
}

TEST_F(IsolineReference, SkippedLeadCyclesGetLengthZeroAndKeepTheirReference) {
    struct SkipCase {
        std::string name;
        void (*arrange)();
        int16_t cycle = kCycle;
    };
    const std::vector<SkipCase> cases = {
        {"excluded cycle", [] { WA().cycles.CycleStatus[1][kCycle] = 3; }},
        {"no drift from the previous beat", [] { WA().beatpass.LeadIsolineSlope[kLead][kCycle - 1] = -100.0f; }},
        {"no main peak", [] { WA().lead_complexes.LeadMainPeak[kLead][kCycle] = 0; }},
        {"no previous main peak", [] { WA().lead_complexes.LeadMainPeak[kLead][kCycle - 1] = 0; }},
        // Mean RR 40: the window ends 10 samples before the peak, within 18.
        {"window too close to the peak", [] {
             WA().cycles.MeanRrInterval = 40;
             WA().lead_complexes.LeadMainPeak[kLead][kCycle - 1] = 280;
         }},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Steps(Repeat(0, 22));
        c.arrange();
        ChooseIsolineReference(0, 1, kCycle);
        EXPECT_EQ(Reference(), kKeptReference);
        EXPECT_EQ(Length(), 0);
    }
}

TEST_F(IsolineReference, FirstCycleAndCycleWithoutFusedOnset) {
    // Cycle 1 never gets an isoline.
    WorkArea& wa = WA();
    wa.beatpass.FusedQrsOnset[1][1] = 90;
    wa.beatpass.LeadIsolineLength[kLead][1] = 35;
    ChooseIsolineReference(0, 1, 1);
    EXPECT_EQ(wa.beatpass.LeadIsolineLength[kLead][1], 0);

    // No fused onset: the routine returns before it touches any lead.
    Steps(Repeat(0, 22));
    wa.beatpass.FusedQrsOnset[1][kCycle] = 0;
    ChooseIsolineReference(0, 1, kCycle);
    EXPECT_EQ(Reference(), kKeptReference);
    EXPECT_EQ(Length(), 35);
}

TEST_F(IsolineReference, DelineationSignalSkipsNoSampleAndStopsAtIt) {
    // The delineation signal holds values every 5 samples and NoSample
    // between them.  The walk starts 2 before the fused onset (288), steps
    // left over NoSample to 286, and stops at the first step whose left
    // sample is NoSample.
    LeadSignals& source = WA().sig.SmoothedSignal;  // any spare signal array
    auto& s = source[kLead];
    for (int32_t x = 1; x <= 400; ++x) s[x] = kNoSample;
    for (int32_t x = 286; x >= 196; x -= 5) s[x] = 40;  // 286, 281, ..., 196
    ChooseIsolineReferenceOnSignal(source, 150, 1, kCycle);
    // Steps 286 .. 201 (18 steps): the step at 196 would read 191 (NoSample).
    EXPECT_EQ(Reference(), 286);
    EXPECT_EQ(Length(), 18 * 5);

    // The previous T-wave end is the left limit.
    ChooseIsolineReferenceOnSignal(source, 250, 1, kCycle);
    EXPECT_EQ(Length(), 8 * 5);  // 286 .. 251

    // A T-wave end of 0 (none) searches nothing.
    ChooseIsolineReferenceOnSignal(source, 0, 1, kCycle);
    EXPECT_EQ(Length(), 0);
    EXPECT_EQ(Reference(), 286);
}

TEST_F(IsolineReference, AnalysisSignalSearchIsModeZeroOnly) {
    EXPECT_THROW(ChooseIsolineReference(1, 1, kCycle), RangeError);
}

TEST_F(IsolineReference, WalkStopsBeforeTheFirstSample) {
    // A flat stretch from the record start and a fused onset at 25: the walk
    // reads 23, 18, 13, 8 and their left neighbours; the step at 3 would read
    // sample -2 and is not taken, whatever left limit of 1..4 the previous
    // T-wave end gives.
    WA().beatpass.FusedQrsOnset[1][kCycle] = 25;
    LeadSignals& source = WA().sig.SmoothedSignal;
    for (int32_t x = 1; x <= 400; ++x) source[kLead][x] = 40;
    for (int32_t left_limit = 1; left_limit <= 4; ++left_limit) {
        SCOPED_TRACE(left_limit);
        ASSERT_NO_THROW(ChooseIsolineReferenceOnSignal(source, left_limit, 1, kCycle));
        EXPECT_EQ(Reference(), 23);
        EXPECT_EQ(Length(), 4 * 5);
    }
    // Over NoSample at the start the walk stops at the limit, never below sample 1.
    for (int32_t x = 1; x <= 23; ++x) source[kLead][x] = kNoSample;
    ASSERT_NO_THROW(ChooseIsolineReferenceOnSignal(source, 2, 1, kCycle));
    EXPECT_EQ(Length(), 0);
}
