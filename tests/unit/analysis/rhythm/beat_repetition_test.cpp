// The repetition of the beat intervals on hand-set main peaks, and the
// fibrillation flag it withholds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/rhythm/beat_repetition.h"
#include "analysis/rhythm/rhythm_analysis.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// One group of the given leads (slot order); each lead's main peaks of the
// group's beats at the given positions, the first lead's series setting the
// cycle count.
void Peaks(const std::vector<std::vector<int>>& leads) {
    WorkArea& wa = WA();
    wa.layout.GroupCount = 1;
    wa.layout.ChannelsPerGroup = static_cast<int16_t>(leads.size());
    wa.layout.LeadCount = static_cast<uint8_t>(leads.size());
    wa.cycles.CycleCount[1] = static_cast<int16_t>(leads.front().size());
    int slot = 0;
    for (const std::vector<int>& peaks : leads) {
        ++slot;
        const int16_t lead = static_cast<int16_t>(slot);
        wa.layout.LeadOrder[slot] = lead;
        int c = 0;
        for (int p : peaks) wa.lead_complexes.LeadMainPeak[lead][++c] = p;
    }
}

// Positions from 100 on, one after each interval.
std::vector<int> At(const std::vector<int>& intervals) {
    std::vector<int> p = {100};
    for (int rr : intervals) p.push_back(p.back() + rr);
    return p;
}

std::vector<int> Repeat(const std::vector<int>& pattern, int times) {
    std::vector<int> out;
    for (int k = 0; k < times; ++k) out.insert(out.end(), pattern.begin(), pattern.end());
    return out;
}

class BeatRepetitionTest : public ProcessStateTest {};

}  // namespace

TEST_F(BeatRepetitionTest, IntervalClassesOfTheSteadiestLead) {
    using R = BeatRepetition;
    struct Case {
        const char* name;
        std::vector<std::vector<int>> leads;
        R expected;
    };
    // Uniform-looking fibrillation intervals, 0.52 to 0.98 s.
    const std::vector<int> uneven = {200, 130, 245, 170, 220, 150, 190, 235, 140, 210};
    const Case cases[] = {
        {"constant, a sample of jitter", {At({100, 101, 99, 100, 100, 101, 99, 100})}, R::kOneInterval},
        {"spread by 6 samples at 100 (the class width)", {At({100, 106, 103, 100, 104, 106})}, R::kOneInterval},
        {"spread by 7 samples at 100", {At({100, 107, 103, 100, 104, 105})}, R::kUneven},
        {"spread by 6 % at 200 (12 samples)", {At({200, 212, 206, 200, 204, 212})}, R::kOneInterval},
        // At 200 per minute 6 % is 4 samples: the least width of 6 holds a
        // jitter of two samples either way in one class.
        {"spread by 6 samples at 75 (the least width)", {At({75, 81, 77, 75, 81, 78})}, R::kOneInterval},
        {"spread by 7 samples at 75", {At({75, 82, 77, 75, 82, 78})}, R::kTwoIntervals},
        // The onset fiducial a flutter wave moves: 114 then 86 in the first
        // lead, the second lead's peaks steady.
        {"one lead moved, the other steady",
         {At({100, 100, 114, 86, 100, 106, 94, 100}), At({100, 100, 100, 100, 100, 100, 100, 100})},
         R::kOneInterval},
        {"the steady lead first, the moved one last",
         {At({100, 100, 100, 100, 100, 100, 100, 100}), At({100, 100, 114, 86, 100, 106, 94, 100})},
         R::kOneInterval},
        {"the steady lead between two moved ones",
         {At({100, 114, 86, 100, 100, 106, 94, 100}), At({100, 100, 100, 100, 100, 100, 100, 100}),
          At({100, 100, 114, 86, 100, 106, 94, 100})},
         R::kOneInterval},
        {"both leads moved", {At({100, 100, 114, 86, 100, 100}), At({100, 106, 94, 100, 114, 86})}, R::kUneven},
        {"bigeminy: coupling and pause in turn", {At(Repeat({125, 325}, 5))}, R::kTwoIntervals},
        {"beats missed at regular places", {At({214, 430, 213, 429, 215, 428, 215})}, R::kTwoIntervals},
        {"one premature beat: a class of one", {At({200, 200, 200, 130, 270, 200, 200})}, R::kUneven},
        // A bigeminy at 80 per minute whose ectopic beat is found now at its
        // QRS, now at its T wave: each pair of intervals sums to the sinus
        // beats' interval, from the first interval or from the second.
        {"ectopic beats found at two points", {At({174, 201, 174, 201, 176, 199, 96, 279, 174, 201, 95, 280})},
         R::kTwoIntervals},
        {"ectopic beats found at two points, from the second interval",
         {At({260, 96, 279, 174, 201, 174, 201, 176, 199, 96, 279})}, R::kTwoIntervals},
        {"pairs summing to values 7 % apart", {At({174, 201, 174, 201, 176, 199, 96, 279, 174, 227, 95, 280})},
         R::kUneven},
        {"ectopic beats found at their T wave, halfway between the sinus beats",
         {At({109, 266, 188, 187, 112, 263, 110, 265, 188, 186, 189})}, R::kTwoIntervals},
        {"four pairs only", {At({174, 201, 96, 279, 174, 201, 95, 280, 150})}, R::kUneven},
        // Fibrillation whose pairs from the second interval sum to 361-380
        // samples by chance: a longer interval comes first in two of them.
        {"fibrillation, pair sums in one class", {At({216, 126, 235, 135, 230, 218, 143, 233, 147, 157, 217})},
         R::kUneven},
        {"three classes", {At({200, 200, 130, 130, 270, 270})}, R::kUneven},
        {"fibrillation", {At(uneven)}, R::kUneven},
        {"four intervals only", {At({200, 200, 200, 200})}, R::kUneven},
        {"five intervals", {At({200, 200, 200, 200, 200})}, R::kOneInterval},
        // A lead that misses a peak gives no series: the other lead decides.
        {"a peak missed in one lead", {{100, 300, 0, 700, 900, 1100, 1300}, At(Repeat({200}, 6))}, R::kOneInterval},
        {"a peak missed in the last lead", {At(Repeat({200}, 6)), {100, 300, 0, 700, 900, 1100, 1300}},
         R::kOneInterval},
        {"a peak missed in every lead", {{100, 300, 0, 700, 900, 1100, 1300}}, R::kUneven},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        Peaks(c.leads);
        EXPECT_EQ(JudgeBeatRepetition(), c.expected);
    }
    // Every group must repeat: a regular group beside an uneven one is uneven.
    ResetProcessState();
    WorkArea& wa = WA();
    wa.layout.GroupCount = 2;
    wa.layout.ChannelsPerGroup = 1;
    wa.layout.LeadOrder[1] = 1;
    wa.layout.LeadOrder[2] = 2;
    wa.cycles.CycleCount[1] = 9;
    wa.cycles.CycleCount[2] = 11;
    int c = 0;
    for (int p : At(Repeat({200}, 8))) wa.lead_complexes.LeadMainPeak[1][++c] = p;
    c = 0;
    for (int p : At(uneven)) wa.lead_complexes.LeadMainPeak[2][++c] = p;
    EXPECT_EQ(JudgeBeatRepetition(), BeatRepetition::kUneven);
    c = 0;
    for (int p : At(Repeat({150}, 10))) wa.lead_complexes.LeadMainPeak[2][++c] = p;
    EXPECT_EQ(JudgeBeatRepetition(), BeatRepetition::kOneInterval);
}

// The complexes' own interval on one lead's main peaks, at a mean RR of 100
// samples: a peak up to a quarter of it (25 samples) after the one before
// is that complex's again; an interval of one and a half to two and a half
// steps spans a complex whose peak no beat found, at most one interval in
// four; five steps or more, not counting the spanned ones, must repeat.
TEST_F(BeatRepetitionTest, OneIntervalOnTheDistinctPeaksOfTheComplexes) {
    struct Case {
        const char* name;
        std::vector<int> intervals;
        bool regular;
    };
    const Case cases[] = {
        {"a complex's peak found again 25 samples on", {100, 100, 25, 75, 100, 100, 100}, true},
        {"another peak 26 samples on", {100, 100, 26, 74, 100, 100, 100}, false},
        {"two spanned intervals in eight", {100, 200, 100, 100, 200, 100, 100, 100}, true},
        {"three spanned intervals in eleven", {100, 200, 100, 200, 100, 100, 200, 100, 100, 100, 100}, false},
        {"three spanned intervals in twelve", {100, 200, 100, 200, 100, 100, 200, 100, 100, 100, 100, 100}, true},
        {"five intervals", {100, 100, 100, 100, 100}, true},
        {"four intervals", {100, 100, 100, 100}, false},
        {"five intervals, one of them spanned", {100, 100, 200, 100, 100}, false},
        {"six intervals, one of them spanned", {100, 100, 200, 100, 100, 100}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        Peaks({At(c.intervals)});
        WA().cycles.MeanRrInterval = 100;
        EXPECT_EQ(OneIntervalOnDistinctPeaks(), c.regular);
    }
}

// The flags that follow a fibrillation result (mean RR 150 samples, a fast
// rhythm) on beats that repeat or not: atrial waves of 8 units at 250 per
// minute give fibrillation, none at all give it at this rate.  Beats that
// repeat one interval turn the first into a regular flutter and clear the
// second; beats that repeat two intervals clear it on one or two leads only.
// A regular chain among extra detections steps at one interval from the
// record's first detection to its last and holds half the detections or
// more: six beats at 150 samples among six other detections make one, among
// seven (a fibrillation's intervals, a short stretch of them regular) none.
TEST_F(BeatRepetitionTest, ARegularChainAmongExtrasHoldsHalfTheDetections) {
    struct Case {
        const char* name;
        std::vector<int> intervals;
        std::size_t chain;  // detections on the chain, 0: none
    };
    const Case cases[] = {
        {"six of twelve detections", {150, 150, 150, 30, 30, 35, 25, 30, 50, 50, 50}, 6},
        {"six of thirteen detections", {150, 150, 150, 30, 30, 35, 25, 30, 40, 50, 30, 30}, 0},
        {"every detection on it", {150, 150, 150, 150, 150, 150}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RegularChainAmongExtras(c.intervals).size(), c.chain);
    }
}

TEST_F(BeatRepetitionTest, FibrillationOnlyBetweenUnevenBeats) {
    const std::vector<int> regular = At(Repeat({150}, 12));
    const std::vector<int> pairs = At(Repeat({110, 190}, 6));
    const std::vector<int> uneven = At({150, 110, 190, 130, 170, 150, 100, 200, 140, 160, 120, 180});
    struct Case {
        const char* name;
        int leads;
        std::vector<int> peaks;
        bool waves;
        std::vector<int> set, clear;
    };
    const Case cases[] = {
        {"waves, twelve leads, one interval", 12, regular, true, {12}, {9}},
        {"waves, twelve leads, uneven", 12, uneven, true, {9}, {12}},
        {"no waves, twelve leads, one interval", 12, regular, false, {}, {9, 12}},
        {"no waves, twelve leads, two intervals", 12, pairs, false, {9}, {}},
        {"no waves, three leads, two intervals", 3, pairs, false, {9}, {}},
        {"no waves, two leads, two intervals", 2, pairs, false, {}, {9}},
        {"no waves, one lead, two intervals", 1, pairs, false, {}, {9}},
        {"no waves, two leads, uneven", 2, uneven, false, {9}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        Peaks(std::vector<std::vector<int>>(static_cast<std::size_t>(c.leads), c.peaks));
        WorkArea& wa = WA();
        wa.time.RecordLengthFactor = 1.0f;
        wa.patient.PatientAge = 40;
        wa.cycles.MeanRrInterval = 150;
        wa.beatresults.NormalMeanRrInterval = 150;
        wa.rhythm_ctx.ci0 = 10;
        wa.pwave.wespq = 1.0f;
        if (c.waves) {
            wa.atrial.AtrialAmplitudeSum = 5;
            wa.atrial.AtrialAmplitudeMax = 8;
            wa.atrial.AtrialRate = 250;
        }
        SetFlagsFromScoring(PWaveScore{1.0f, 0.0f, 1, 0, 0}, true, 0);
        for (int f : c.set) EXPECT_EQ(wa.final_stage.RhythmFlags[f], 1) << "flag " << f;
        for (int f : c.clear) EXPECT_EQ(wa.final_stage.RhythmFlags[f], 0) << "flag " << f;
    }
}

// Fibrillation flagged from the arrhythmia mark with a narrow PQ spread
// (mean RR 150 samples), on beats that repeat one interval: the flag is
// withdrawn, and a regular flutter is named only where the atrial waves
// measured run faster than 200 per minute.  Slower waves are an atrial
// tachycardia's, and waves measured without a rate (a sinus rhythm's P
// waves) are no flutter.
TEST_F(BeatRepetitionTest, RegularFlutterOnlyFromWavesAtAFlutterRate) {
    using namespace tpar::rhythm_flag;
    struct Case {
        const char* name;
        int sum, rate;  // the atrial waves' summed amplitude and rate per minute
        uint8_t flutter;
    };
    const Case cases[] = {
        {"waves at 250 per minute", 5, 250, 1},
        {"waves at 201 per minute", 5, 201, 1},
        {"waves at 200 per minute", 5, 200, 0},
        {"waves at 150 per minute", 5, 150, 0},
        {"waves without a rate", 5, 0, 0},
        {"waves of a summed amplitude 2 at 250 per minute", 2, 250, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        Peaks(std::vector<std::vector<int>>(12, At(Repeat({150}, 12))));
        WorkArea& wa = WA();
        wa.time.RecordLengthFactor = 1.0f;
        wa.patient.PatientAge = 40;
        wa.cycles.MeanRrInterval = 150;
        wa.beatresults.NormalMeanRrInterval = 150;
        wa.rhythm_ctx.ci0 = 10;
        wa.rhythm.ArrhythmiaMark = 1;
        wa.pwave.wespq = 0.3f;
        wa.atrial.AtrialAmplitudeSum = c.sum;
        wa.atrial.AtrialAmplitudeMax = 8;
        wa.atrial.AtrialRate = c.rate;
        SetFlagsFromScoring(PWaveScore{}, false, 0);
        EXPECT_EQ(wa.final_stage.RhythmFlags[kFibrillation], 0);
        EXPECT_EQ(wa.final_stage.RhythmFlags[kFlutterRegular], c.flutter);
    }
}
