// Exact ties against decimal constants.  The analysis compares in long
// double against the double nearest each decimal, widened: 0.7 x 20 lies just
// below 14, 1.7 x 100 just below 170, 1.13 x 100 just below 113, 0.8 x 100
// just above 80, 1.2 x 100 just below 120, 0.7 x 110 just below 77, and
// 0.04 just above 4 / 100.  Each case drives the routine that makes the
// comparison with a hand-made input sitting on the tie, and one beside it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/detection/detection_internal.h"
#include "analysis/detection/slope_candidate.h"
#include "analysis/prepare/extremum_walker.h"
#include "analysis/prepare/group_signal.h"
#include "analysis/prepare/lead_layout.h"
#include "analysis/work_area.h"
#include "support/beat_tables.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// ---- group signal: a lone one-sample spike is replaced by the mean of its
// four neighbours when both its steps exceed 0.7 x the other.

// Lead I alone, flat at 100 but for the samples given from position 998.
int SmoothedAt1000(const std::vector<int16_t>& from998) {
    WorkArea& wa = WA();
    wa.run = RunFlags{};
    wa.layout.LeadLayoutMode = kLayoutOneGroup;
    wa.layout.ChannelsPerGroup = 1;
    wa.time.SampleCount = 2500;
    SetupLeadLayout();
    SetupAnalysisParameters();
    wa.sig.InputSignal250.Fill(int16_t{100});
    wa.sig.SmoothedSignal.Fill(int16_t{100});
    for (std::size_t k = 0; k < from998.size(); ++k) wa.sig.InputSignal250[1][998 + static_cast<int>(k)] = from998[k];
    BuildGroupSignal(1);
    return wa.sig.AnalysisSignal[1][1000];
}

// ---- cycle list: a complex that lead A alone sees opens a cycle in a gap
// longer than 1.7 mean intervals.

// Four leads in one group; lead 1 has every peak, the others miss `orphan`.
// Returns the number of cycles built.
int CyclesWithOrphan(const std::vector<int32_t>& peaks, int32_t orphan) {
    std::vector<std::vector<int32_t>> per_lead(4);
    for (int lead = 1; lead <= 4; ++lead)
        for (int32_t p : peaks)
            if (p != orphan || lead == 1) per_lead[static_cast<std::size_t>(lead - 1)].push_back(p);
    SetFourLeadCandidates(per_lead);
    WorkArea& wa = WA();
    RScanState state;
    state.Pass = 1;
    detection::BuildCycleList(state, 1, 3);
    EXPECT_EQ(wa.cycles.MeanRrInterval, 100);
    return wa.cycles.CycleCount[1];
}

// ---- slope candidate decision against the previous complex of lead 1.

enum class Outcome { kRejected, kRecorded, kReplaced };

struct SlopeInput {
    int16_t channels;
    int32_t p, t, a, e;   // peak, trough, onset, end of the candidate
    int16_t A, S;         // amplitude and baseline step
    int32_t prev_peak, prev_end;
    int16_t prev_amplitude, prev_width;
    int32_t peak_before_previous;
    int16_t mean_regular_rr;
};

Outcome Decide(const SlopeInput& in) {
    ResetBeatTables(in.channels);
    WorkArea& wa = WA();
    wa.sig.LeadWorkBuffer.Fill(int16_t{0});
    wa.detect.MeanRegularRr = in.mean_regular_rr;
    CandidateTables& t = wa.lead_complexes;
    t.LeadMainPeak[1][1] = in.peak_before_previous;
    t.LeadMainPeak[1][2] = in.prev_peak;
    t.LeadPeakRightFoot[1][2] = in.prev_peak + 5;
    t.LeadQrsOnset[1][2] = in.prev_peak - 10;
    t.LeadQrsEnd[1][2] = in.prev_end;
    t.BeatAmplitude[1][2] = in.prev_amplitude;
    t.BeatWidth[1][2] = in.prev_width;
    t.LeadCandidateCount[1] = 2;
    RScanState st;
    st.Pass = 1;
    st.Lead = 1;
    st.ScanPosition = in.p;
    st.CandidateCount = 2;
    slope::ScanContext cx{st, kScanDetect, 5000, {}};
    cx.c.t = in.t;
    cx.c.a = in.a;
    cx.c.e = in.e;
    cx.c.A = in.A;
    cx.c.S = in.S;
    cx.c.C = 70.0f;  // sharp apex: no bluntness test applies
    slope::DecideCandidate(cx);
    if (cx.c.reject) return Outcome::kRejected;
    return st.CandidateCount == 1 ? Outcome::kReplaced : Outcome::kRecorded;
}

// Several leads: a candidate 10 samples after the previous complex's end
// and 40 after its peak is the larger one (replaces) only above 1.13 x.
SlopeInput CloseToPrevious(int16_t A) { return {4, 120, 130, 110, 135, A, 0, 80, 100, 100, 10, 0, 0}; }

// Several leads, near the previous complex but not close: a step |S| above
// 0.7 x |A| rejects.
SlopeInput MostlyStep(int16_t A, int16_t S) { return {4, 150, 160, 140, 165, A, S, 80, 100, 100, 10, 0, 0}; }

// One lead: a candidate d samples after the complex before the previous
// one, with a mean regular RR of 100; inside 0.9 RR < d < 1.2 RR the small
// previous complex is replaced.
SlopeInput OneIntervalAfter(int32_t d) { return {1, 300, 310, 290, 315, 50, 0, 240, 260, 20, 10, 300 - d, 100}; }

// ---- group mean RR: an interval below 0.8 G with the one after it above
// 1.05 G is a premature beat and its pause, both left out.
int MeanRrWith(int16_t second, int16_t third) {
    ResetBeatTables(1);
    SetRegularRhythm(1, 6, 100);
    WA().beatpass.CycleRrIntervals[1][2] = second;
    WA().beatpass.CycleRrIntervals[1][3] = third;
    ComputeGroupMeanRr(1);
    return WA().beatpass.GroupMeanRrInterval[1];
}

// ---- extremum walker: at least one kept swing per 25 samples, as
// (kept + 1) / (to - from) >= 0.04.  Three kept one-sample spikes of 10 (a
// fourth of 20 is the largest, dropped) from sample 1 to `to`.
int SwingOfThreeSpikes(int32_t to) {
    OneLeadSignal& x = WA().sig.AnalysisSignal[5];
    x.Fill(int16_t{0});
    x[21] = 10;
    x[41] = 10;
    x[61] = 10;
    x[81] = 20;
    WA().detect.ExtremaSwing = 999;
    WalkExtrema(1, to, 5, 1);
    return WA().detect.ExtremaSwing;
}

}  // namespace

TEST(DecimalConstantTies, DecideAsTheDoubleNearestTheDecimal) {
    struct Case {
        const char* what;
        std::function<int()> run;
        int expected;
    };
    const auto decide = [](SlopeInput in) { return [in] { return static_cast<int>(Decide(in)); }; };
    const int rejected = static_cast<int>(Outcome::kRejected);
    const int recorded = static_cast<int>(Outcome::kRecorded);
    const int replaced = static_cast<int>(Outcome::kReplaced);
    // 500..770 and 940..1300 every 90 samples, one gap of 170 (or 169):
    // mean RR 100.
    const std::vector<int32_t> gap170 = {500, 590, 680, 770, 855, 940, 1030, 1120, 1210, 1300};
    const std::vector<int32_t> gap169 = {500, 590, 680, 770, 855, 939, 1030, 1120, 1210, 1300};
    const Case cases[] = {
        // 14 > 0.7 x 20: a spike with steps 14 and 20 is repaired to the mean
        // of its neighbours (97), not smoothed (100).
        {"spike 14/20", [] { return SmoothedAt1000({100, 100, 114, 94, 94}); }, 97},
        {"spike 13/20", [] { return SmoothedAt1000({100, 100, 113, 93, 93}); }, 100},
        // 170 > 1.7 x 100: the gap is long enough for lead A's lone complex.
        {"gap of 170", [&] { return CyclesWithOrphan(gap170, 855); }, 10},
        {"gap of 169", [&] { return CyclesWithOrphan(gap169, 855); }, 9},
        // 113 > 1.13 x 100: the close candidate replaces the previous one.
        {"A 113 against 100", decide(CloseToPrevious(113)), replaced},
        {"A 112 against 100", decide(CloseToPrevious(112)), rejected},
        // 80 < 0.8 x 100: a premature interval of 80, and its pause of 110,
        // are left out of the mean.
        {"interval 80 before 110", [] { return MeanRrWith(80, 110); }, 100},
        {"interval 81 before 110", [] { return MeanRrWith(81, 110); }, 98},
        // 120 is not below 1.2 x 100 (with the long double nearest 1.2 the
        // product would lie just above 120); 90 is not above 0.9 x 100.
        {"d 120 against RR 100", decide(OneIntervalAfter(120)), recorded},
        {"d 119 against RR 100", decide(OneIntervalAfter(119)), replaced},
        {"d 90 against RR 100", decide(OneIntervalAfter(90)), recorded},
        {"d 91 against RR 100", decide(OneIntervalAfter(91)), replaced},
        // 77 > 0.7 x 110: the candidate is mostly step.
        {"S 77 against A 110", decide(MostlyStep(110, 77)), rejected},
        {"S 76 against A 110", decide(MostlyStep(110, 76)), recorded},
        // 4 / 100 < 0.04: one kept swing per 25 samples exactly is too few.
        {"4 swings per 100 samples", [] { return SwingOfThreeSpikes(101); }, 0},
        {"4 swings per 99 samples", [] { return SwingOfThreeSpikes(100); }, 10},
    };
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}
