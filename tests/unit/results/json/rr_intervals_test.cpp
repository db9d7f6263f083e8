// The RR text of a lead group: the first onset's position, then the
// intervals, in milliseconds, joined by ",".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/checked.h"
#include "results/json/json_answer.h"

using namespace ecg;

namespace {

CheckedArray<int32_t, 1, kMaxCycles> Onsets(const std::vector<int32_t>& samples) {
    CheckedArray<int32_t, 1, kMaxCycles> onsets;
    for (std::size_t i = 0; i < samples.size(); ++i) onsets[static_cast<long long>(i) + 1] = samples[i];
    return onsets;
}

// The group's RR table: element 0 the stretch before cycle 1, element c the
// interval from cycle c to cycle c + 1.
CheckedArray<int16_t, 0, kMaxCycles> Intervals(const std::vector<int16_t>& samples) {
    CheckedArray<int16_t, 0, kMaxCycles> rr;
    for (std::size_t i = 0; i < samples.size(); ++i) rr[static_cast<long long>(i)] = samples[i];
    return rr;
}

const CheckedArray<int16_t, 0, kMaxCycles> kNoIntervals{};

}  // namespace

TEST(RrIntervals, FirstPositionThenIntervalsInMilliseconds) {
    struct Case {
        const char* name;
        std::vector<int32_t> onsets;  // fused QRS onsets, samples at 250 per second
        int16_t count;
        std::string expected;
    } cases[] = {
        {"three cycles", {174, 366, 558}, 3, "696,768,768"},
        {"one cycle", {174}, 1, "696"},
        {"count below the filled onsets", {174, 366, 558}, 2, "696,768"},
        {"no cycles", {174, 366}, 0, ""},
        {"negative count", {174}, -1, ""},
        {"onset at sample 0 and a shorter interval", {0, 250, 450}, 3, "0,1000,800"},
    };
    for (const auto& c : cases) {
        std::string text = "stale";
        FormatRRIntervals(Onsets(c.onsets), kNoIntervals, c.count, text);
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST(RrIntervals, FullGroupAndCountBeyondTheCycleTable) {
    std::vector<int32_t> samples;
    for (int c = 1; c <= kMaxCycles; ++c) samples.push_back(100 * c);
    const auto onsets = Onsets(samples);
    std::string text;
    FormatRRIntervals(onsets, kNoIntervals, static_cast<int16_t>(kMaxCycles), text);
    std::string expected = "400";
    for (int c = 2; c <= kMaxCycles; ++c) expected += ",400";
    EXPECT_EQ(text, expected);

    // A count past the table is a range error; the target keeps its text.
    text = "kept";
    EXPECT_THROW(FormatRRIntervals(onsets, kNoIntervals, static_cast<int16_t>(kMaxCycles + 1), text), RangeError);
    EXPECT_EQ(text, "kept");
}

// A beat that the fusion left without an onset (0) stands its own RR
// interval after the beat before it; a first beat without one stands the
// stretch before it from the start of the record.  Beats with an onset keep
// their onset, so the intervals around the missing one still add up to the
// distance of their fused onsets.  A later beat that would stand at the
// position of the beat before it or earlier (no interval to place it by,
// fused onsets out of order or equal) is left out of the text: no interval
// shown is zero or negative.
TEST(RrIntervals, ABeatWithoutAFusedOnsetStandsItsOwnIntervalAfterTheBeatBefore) {
    struct Case {
        const char* name;
        std::vector<int32_t> onsets;  // fused QRS onsets, samples; 0 = none
        std::vector<int16_t> rr;      // the group's RR table from element 0, samples
        std::string expected;
    } cases[] = {
        {"a middle beat after a short interval", {647, 0, 794, 935}, {640, 60, 94, 120}, "2588,240,348,564"},
        {"two missing beats in a row", {400, 0, 0, 700}, {395, 100, 110, 95}, "1600,400,440,360"},
        {"the first beat", {0, 300, 420}, {110, 190, 120}, "440,760,480"},
        {"the last beat", {300, 420, 0}, {290, 120, 130}, "1200,480,520"},
        {"every onset present: the table is not read", {300, 420, 560}, {1, 1, 1}, "1200,480,560"},
        {"no interval into the missing beat: left out", {300, 0, 560}, {290, 0, 140}, "1200,1040"},
        {"fused onsets out of order: the later one left out", {300, 420, 410, 560}, {290, 120, 40, 150}, "1200,480,560"},
        {"the same onset twice", {300, 300, 560}, {290, 0, 260}, "1200,1040"},
    };
    for (const auto& c : cases) {
        std::string text;
        FormatRRIntervals(Onsets(c.onsets), Intervals(c.rr), static_cast<int16_t>(c.onsets.size()), text);
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

// Fused onsets of two beats closer than 0.2 s (50 samples) where the beat
// list holds the two beats 0.2 s or more apart: the fusion took one onset
// late or the next one early, and the later beat stands its own RR interval
// of the beat list after the beat before it.  Where the beat list holds them
// as close, or the fused onsets lie 0.2 s apart, the fused onsets stand.
TEST(RrIntervals, FusedOnsetsCloserThanTheBeatListHoldsStandTheListedInterval) {
    struct Case {
        const char* name;
        std::vector<int32_t> onsets;  // fused QRS onsets, samples
        std::vector<int16_t> rr;      // the group's RR table from element 0, samples
        std::string expected;
    } cases[] = {
        {"a late onset before a short interval", {400, 512, 560, 660}, {390, 110, 62, 100}, "1600,448,248,344"},
        {"the beat list as close", {400, 512, 560}, {390, 110, 48}, "1600,448,192"},
        {"the fused onsets 0.2 s apart", {400, 450}, {390, 62}, "1600,200"},
    };
    for (const auto& c : cases) {
        std::string text;
        FormatRRIntervals(Onsets(c.onsets), Intervals(c.rr), static_cast<int16_t>(c.onsets.size()), text);
        EXPECT_EQ(text, c.expected) << c.name;
    }
}
