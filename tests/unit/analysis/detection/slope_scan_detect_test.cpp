// The slope scan on hand-drawn work leads: trigger rules, the merge of two
// close candidates, survey and refill modes, table limits; and the survey
// reference rules of the R-peak detection.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "analysis/detection/r_peak_detection.h"
#include "analysis/detection/slope_scan.h"
#include "analysis/work_area.h"

using namespace ecg;

namespace {

constexpr int kLead = 2;

// Piecewise-linear work lead through (position, value) knots; flat before
// the first knot and after the last.
struct Knot {
    int pos;
    int value;
};

void DrawWorkLead(const std::vector<Knot>& knots, int samples = 2000) {
    WorkArea& wa = WA();
    wa.sig.LeadWorkBuffer.Fill(int16_t{0});
    for (int n = 1; n <= samples + 250; ++n) {
        int v = knots.front().value;
        if (n >= knots.back().pos) v = knots.back().value;
        for (std::size_t i = 0; i + 1 < knots.size(); ++i) {
            const Knot& a = knots[i];
            const Knot& b = knots[i + 1];
            if (n >= a.pos && n <= b.pos) {
                v = a.value + (b.value - a.value) * (n - a.pos) / (b.pos - a.pos);
                break;
            }
        }
        wa.sig.LeadWorkBuffer[n] = static_cast<int16_t>(v);
    }
    wa.time.SampleCount = samples;
    wa.detect.SlopeScanEnd = samples - 4;
}

struct ScanSetup {
    int16_t channels = 1;
    int32_t reference = 0;
    int16_t regular_rr = 0;
    uint8_t pass = 0;
};

RScanState Scan(uint8_t mode, const ScanSetup& s, int32_t start = 0, int16_t count = 0) {
    WorkArea& wa = WA();
    wa.layout.ChannelsPerGroup = s.channels;
    wa.refs.LeadReferenceAmplitude[kLead] = s.reference;
    wa.detect.MeanRegularRr = s.regular_rr;
    for (int i = 0; i <= kMaxCycles; ++i) {
        wa.lead_complexes.LeadMainPeak[kLead][i] = 0;
        wa.lead_complexes.LeadQrsOnset[kLead][i] = 0;
        wa.lead_complexes.LeadQrsEnd[kLead][i] = 0;
        wa.lead_complexes.LeadPeakRightFoot[kLead][i] = 0;
        wa.lead_complexes.BeatAmplitude[kLead][i] = 0;
        wa.lead_complexes.BeatWidth[kLead][i] = 0;
    }
    RScanState st;
    st.Pass = s.pass;
    st.Lead = kLead;
    ScanSlopeCandidates(st, mode, start, count);
    return st;
}

int32_t Peak(int k) { return WA().lead_complexes.LeadMainPeak[kLead][k]; }
int32_t Onset(int k) { return WA().lead_complexes.LeadQrsOnset[kLead][k]; }

// A narrow triangular complex: rises over 6 samples, falls over `fall`.
std::vector<Knot> Complex(int apex, int height, int fall = 6) {
    return {{apex - 6, 0}, {apex, height}, {apex + fall, 0}};
}

std::vector<Knot> Train(int first, int rr, int count, int height, int fall = 6) {
    std::vector<Knot> k{{1, 0}};
    for (int i = 0; i < count; ++i) {
        const int apex = first + i * rr;
        for (const Knot& c : Complex(apex, height, fall)) k.push_back(c);
    }
    return k;
}

}  // namespace

TEST(SlopeScan, FlatLeadGivesNoCandidate) {
    DrawWorkLead({{1, 0}, {2000, 0}});
    EXPECT_EQ(Scan(kScanDetect, {}).CandidateCount, 0);
    // A slope that never drops 4 units in 5 samples: a ramp of 0.6 per sample.
    DrawWorkLead({{1, 600}, {1000, 0}});
    EXPECT_EQ(Scan(kScanDetect, {}).CandidateCount, 0);
}

TEST(SlopeScan, DetectsEveryComplexOfATrainAtItsApex) {
    DrawWorkLead(Train(100, 200, 9, 150));
    const RScanState st = Scan(kScanDetect, {});
    ASSERT_EQ(st.CandidateCount, 9);
    for (int k = 1; k <= 9; ++k) {
        EXPECT_EQ(Peak(k), 100 + (k - 1) * 200);
        EXPECT_EQ(Onset(k), 100 + (k - 1) * 200 - 6);
        EXPECT_EQ(WA().lead_complexes.BeatAmplitude[kLead][k], 150);
        EXPECT_EQ(WA().lead_complexes.BeatHR[kLead][k], 150);
        EXPECT_EQ(WA().lead_complexes.BeatHS[kLead][k], 0);
    }
}

// Trigger rule: a 5-sample drop of at least 4 starts a candidate; 12 in a
// multi-lead group outside the refill.
struct TriggerRow {
    int fall_per_5;  // drop of the descent over 5 samples
    int16_t channels;
    int expected;
};

class SlopeScanTrigger : public ::testing::TestWithParam<TriggerRow> {};

TEST_P(SlopeScanTrigger, DropThresholdByChannelCount) {
    const TriggerRow& r = GetParam();
    // Steep rise of 120 to sample 200, then a descent that drops exactly
    // fall_per_5 units over every 5 samples.
    WorkArea& wa = WA();
    DrawWorkLead({{1, 0}, {2000, 0}});
    for (int n = 194; n <= 200; ++n) wa.sig.LeadWorkBuffer[n] = static_cast<int16_t>(20 * (n - 194));
    for (int k = 0; 120 - r.fall_per_5 * k / 5 > 0; ++k)
        wa.sig.LeadWorkBuffer[200 + k] = static_cast<int16_t>(120 - r.fall_per_5 * k / 5);
    ScanSetup s;
    s.channels = r.channels;
    EXPECT_EQ(Scan(kScanDetect, s).CandidateCount, r.expected);
}

INSTANTIATE_TEST_SUITE_P(Drops, SlopeScanTrigger,
                         ::testing::Values(TriggerRow{3, 1, 0}, TriggerRow{4, 1, 1}, TriggerRow{10, 1, 1},
                                           TriggerRow{10, 2, 0}, TriggerRow{12, 2, 1}, TriggerRow{12, 12, 1},
                                           TriggerRow{11, 12, 0}));

TEST(SlopeScan, ArtefactJumpIsPassedOverWithTheNextTenPositions) {
    // A jump of more than 650 units within 5 samples is no complex: the scan
    // passes over it and the next 10 positions, and finds the complex that
    // rises right after it.  A jump of 650 is delineated as a candidate; the
    // complex becomes part of that baseline-step candidate, which is rejected.
    for (const auto& [step, expected] : {std::pair{651, 1}, std::pair{650, 0}}) {
        DrawWorkLead({{1, 0}, {100, 0}, {101, -step}, {103, -step}, {108, -step + 90}, {116, -step},
                      {2000, -step}});
        const RScanState st = Scan(kScanDetect, {});
        ASSERT_EQ(st.CandidateCount, expected) << "step " << step;
        if (expected == 1) {
            EXPECT_EQ(Peak(1), 108);
        }
    }
}

TEST(SlopeScan, CloseCandidatesOfASingleLeadMerge) {
    // A first peak at 100 falling to a shelf, a second one 18 samples later.
    // The larger one survives and keeps the earlier onset; a smaller second
    // one is rejected.
    struct Row {
        int second_height;
        int32_t peak, onset;
    };
    for (const Row r : {Row{100, 118, 92}, Row{50, 100, 92}}) {
        DrawWorkLead({{1, 0}, {92, 0}, {100, 60}, {105, -40}, {110, -40}, {118, r.second_height},
                      {124, -20}, {130, 0}});
        const RScanState st = Scan(kScanDetect, {});
        ASSERT_EQ(st.CandidateCount, 1) << r.second_height;
        EXPECT_EQ(Peak(1), r.peak);
        EXPECT_EQ(Onset(1), r.onset);
    }
    // In a multi-lead group the larger one replaces the close previous
    // complex with its own onset.
    DrawWorkLead({{1, 0}, {92, 0}, {100, 60}, {105, -40}, {110, -40}, {118, 100}, {124, -20}, {130, 0}});
    ScanSetup multi;
    multi.channels = 2;
    ASSERT_EQ(Scan(kScanDetect, multi).CandidateCount, 1);
    EXPECT_EQ(Peak(1), 118);
    EXPECT_EQ(Onset(1), 110);
}

TEST(SlopeScan, SurveyStopsAfterFifteenComplexes) {
    DrawWorkLead(Train(100, 100, 18, 150));
    RScanState st = Scan(kScanSurvey, {});
    EXPECT_EQ(st.CandidateCount, 15);
    EXPECT_EQ(st.ScanPosition, Peak(15));  // returns at once, at the peak of the 15th
    // On a short record it returns earlier: 100 samples before the end.
    DrawWorkLead(Train(100, 100, 18, 150), 820);
    st = Scan(kScanSurvey, {});
    EXPECT_EQ(st.CandidateCount, 7);  // the complex at 800 lies past 820 - 4 - 100
}

TEST(SlopeScan, TablesHoldAtMostThreeHundredCandidates) {
    // 320 complexes 50 samples apart (closer ones count as one complex).
    DrawWorkLead(Train(50, 50, 320, 150), 16100);
    const RScanState st = Scan(kScanDetect, {});
    EXPECT_EQ(st.CandidateCount, kMaxCycles);
    EXPECT_EQ(Peak(300), 50 + 299 * 50);
    EXPECT_GT(st.ScanPosition, 320 * 50);  // the scan still ran to its end
}

TEST(SlopeScan, TroughAtTheEndOfTheRangeIsNotRecorded) {
    // A complex whose short descent ends within the last 25 samples of the
    // range is rejected; the same complex earlier is recorded.
    for (const auto& [apex, expected] : {std::pair{1970, 0}, std::pair{1940, 1}}) {
        DrawWorkLead({{1, 0}, {apex - 6, 0}, {apex, 150}, {apex + 3, 0}, {2000, 0}});
        EXPECT_EQ(Scan(kScanDetect, {}).CandidateCount, expected) << apex;
    }
}

TEST(SlopeScan, RefillRecordsIntoTheOpenedSlotWithTheLocalTrigger) {
    // Mode 2 with a four-lead group: a small complex (5-sample drop 5) counts
    // only within 20 samples of the cycle's position.
    WorkArea& wa = WA();
    DrawWorkLead({{1, 0}, {495, 0}, {500, 25}, {525, 0}, {2000, 0}});
    wa.detect.SlopeScanEnd = 620;
    ScanSetup s;
    s.channels = 4;
    RScanState st;
    auto refill = [&](int32_t cycle_pos) {
        wa.cycles.CyclePosition[3] = cycle_pos;
        wa.layout.ChannelsPerGroup = 4;
        wa.refs.LeadReferenceAmplitude[kLead] = 0;
        for (int i = 0; i <= kMaxCycles; ++i) wa.lead_complexes.LeadMainPeak[kLead][i] = 0;
        st = RScanState{};
        st.Lead = kLead;
        st.InsertIndex = 3;
        st.RefillCycle = 3;
        ScanSlopeCandidates(st, kScanRefill, 480, 2);
        return st.CandidateCount;
    };
    EXPECT_EQ(refill(505), 3);  // recorded into slot 3
    EXPECT_EQ(Peak(3), 500);
    EXPECT_EQ(refill(560), 2);  // too far from the cycle: nothing recorded
    EXPECT_EQ(Peak(3), 0);
}

// ---------------------------------------------------------------------------
// Survey references of the R-peak detection.

struct ReferenceRow {
    std::vector<int32_t> amplitudes;
    int32_t ref_beat, lead_reference;
};

TEST(SurveyReferences, SecondAndThirdLargestAmplitude) {
    const std::vector<ReferenceRow> rows = {
        {{200, 150, 20}, 150, 150},  // 20 < 30 and 5 x 20 < 150: raised to the second
        {{200, 150, 40}, 150, 40},
        {{20, 150, 200}, 150, 150},
        {{200, 150}, 150, 150},      // the missing third counts as 0
        {{200}, 0, 0},
        {{}, 0, 0},
        {{100, 100, 100, 25}, 100, 100},  // equal values fill the top three
        {{100, 29, 29, 140}, 100, 29},    // 5 x 29 >= 100 keeps the third
    };
    for (const ReferenceRow& r : rows) {
        TopThree t;
        for (int32_t v : r.amplitudes) t.Add(v);
        const SurveyReferences refs = ReferencesFromSurvey(t);
        EXPECT_EQ(refs.RefBeatAmplitude, r.ref_beat);
        EXPECT_EQ(refs.LeadReferenceAmplitude, r.lead_reference);
    }
}

TEST(SurveyReferences, RegularRrLimit) {
    const std::vector<std::pair<int16_t, int16_t>> rows = {
        {100, 90}, {95, 90}, {94, 89}, {80, 76}, {10, 10}, {0, 0}, {300, 90}};
    for (const auto& [mean, limit] : rows) EXPECT_EQ(RegularRrLimitFor(mean), limit) << mean;
}

TEST(SlopeScan, TallDeflectionAtTheStartOfTheRecordDoesNotReadBeforeIt) {
    // The record starts on a tall deflection that falls steeply to sample 7
    // and then declines slowly: the peak climb ends at sample 4 and the
    // trough lies 3 samples after it.  The short-descent shape test has no
    // sample 5 before such a peak; the candidate is judged without it (and
    // rejected as a baseline step) instead of failing the scan.
    WorkArea& wa = WA();
    DrawWorkLead({{1, 0}, {2000, 0}});
    const int16_t start[] = {300, 300, 300, 300, 167, 33, -100};
    for (int n = 1; n <= 7; ++n) wa.sig.LeadWorkBuffer[n] = start[n - 1];
    for (int n = 8; n <= 40; ++n) wa.sig.LeadWorkBuffer[n] = static_cast<int16_t>(-50 - (n - 8));
    for (int n = 41; n <= 2000; ++n) wa.sig.LeadWorkBuffer[n] = -82;
    RScanState st;
    EXPECT_NO_THROW(st = Scan(kScanDetect, {}));
    EXPECT_EQ(st.CandidateCount, 0);
}

// A single lead as aVR shows a ventricular bigeminy: a narrow negative sinus
// complex and its negative T wave, then, on the end of that T wave, a wide
// ectopic complex as deep as the sinus one, falling steeply, and its
// positive T wave.  The onset walk follows the T wave's return back, so the
// ectopic complex is wide and near the sinus complex; it is still recorded,
// at its own fall, and its T wave is not.  A fall half as deep stays
// rejected as too wide.
TEST(SlopeScan, WidePrematureComplexOfASingleLeadIsRecordedAtItsFall) {
    struct Row {
        int depth;
        int expected_count;
    };
    const Row rows[] = {{92, 2}, {46, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.depth);
        DrawWorkLead({{92, 0},
                      {100, 0},
                      {108, -90},
                      {115, 0},
                      {150, -40},
                      {176, 0},
                      {180, -r.depth / 9},
                      {190, -r.depth * 2 / 3},
                      {202, -r.depth},
                      {215, 0},
                      {255, 36},
                      {280, 0}},
                     400);
        const RScanState st = Scan(kScanDetect, {1, 0, 0, 1});
        ASSERT_EQ(st.CandidateCount, r.expected_count);
        EXPECT_EQ(Peak(1), 100);
        if (r.expected_count == 2) {
            EXPECT_EQ(Peak(2), 176);
        }
    }
}
