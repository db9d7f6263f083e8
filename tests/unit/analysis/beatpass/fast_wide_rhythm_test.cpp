// The mark of a fast rhythm of wide complexes on hand-filled beat tables:
// its bounds of rate and width, the spread of widths about their median
// (or their lower quartile, for beats lengthened at the onset, and for
// fused ends that run on over the T wave),
// the complex repeating in the leads from beat to beat, and every lead group
// deciding; the muscle-noise gate over the recorded leads; and the
// complex averaged over the beats, whose width keeps a block's QRS and whose
// span drops the mark under muscle noise; the size spread of a
// disorganised ventricular wave's beats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/work_area.h"
#include "support/beat_tables.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int16_t kBeats = 40;
constexpr int16_t kFastRr = 60;     // samples: 250 per minute
constexpr int32_t kFirstOnset = 100;
constexpr int32_t kVtWidth = 40;    // samples: 0.16 s

// The group's beats every `rr` samples, beat c of width widths[c - 1]; in
// every lead a triangular deflection from the fused onset to the fused end
// whose apex departs heights[c - 1][k - 1] from the isoline.
void DrawGroup(int16_t group, int16_t rr, const std::vector<int32_t>& widths,
               const std::vector<std::vector<int16_t>>& heights) {
    WorkArea& wa = WA();
    SetRegularRhythm(group, kBeats, rr);
    for (int16_t c = 1; c <= kBeats; ++c) {
        const int32_t onset = kFirstOnset + rr * (c - 1);
        const int32_t width = widths[static_cast<std::size_t>(c - 1)];
        wa.beatpass.FusedQrsOnset[group][c] = onset;
        wa.beatpass.FusedQrsEnd[group][c] = onset + width;
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const int16_t lead = LeadOfSlot(group, k);
            const int height = heights[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(k - 1)];
            for (int32_t i = 0; i <= width; ++i) {
                const int32_t rise = i <= width / 2 ? i : width - i;
                wa.sig.AnalysisSignal[lead][onset + i] = static_cast<int16_t>(height * 2 * rise / width);
            }
        }
    }
}

// Each lead's own complex: of either sign and its own size.
std::vector<int16_t> OwnComplex(int channels) {
    std::vector<int16_t> h;
    for (int k = 1; k <= channels; ++k) h.push_back(static_cast<int16_t>((k % 2 == 1 ? 1 : -1) * (60 + 15 * k)));
    return h;
}

// The same complex in every beat.
std::vector<std::vector<int16_t>> Repeating(int channels) {
    return std::vector<std::vector<int16_t>>(kBeats, OwnComplex(channels));
}

// Deflections of a sign and a size drawn for each lead and beat on their own,
// as the peaks of noise stand.
std::vector<std::vector<int16_t>> Scattered(int channels) {
    std::vector<std::vector<int16_t>> out;
    uint32_t state = 12345;
    for (int c = 0; c < kBeats; ++c) {
        std::vector<int16_t> h;
        for (int k = 0; k < channels; ++k) {
            state = state * 1103515245u + 12345u;
            const int size = 40 + static_cast<int>((state >> 16) % 120);
            h.push_back(static_cast<int16_t>((state >> 30) % 2 == 0 ? size : -size));
        }
        out.push_back(h);
    }
    return out;
}

void ClearFusedPoints() {
    WorkArea& wa = WA();
    wa.beatpass.FusedQrsOnset.Fill(CheckedArray<int32_t, 1, kMaxCycles>{});
    wa.beatpass.FusedQrsEnd.Fill(CheckedArray<int32_t, 1, kMaxCycles>{});
    wa.beatresults.FastWideRhythm = 0;
}

// One group of twelve leads, as drawn, marked or not.
bool MarkedOneGroup(int16_t rr, const std::vector<int32_t>& widths, const std::vector<std::vector<int16_t>>& heights) {
    ResetBeatTables(12);
    ClearFusedPoints();
    DrawGroup(1, rr, widths, heights);
    MarkFastWideRhythm();
    return FastWideRhythm();
}

std::vector<int32_t> Widths(int32_t width) { return std::vector<int32_t>(kBeats, width); }

// 29 beats of `most` samples and 11 of `rest`: the median is `most`, and
// three in four of the widths lie about it only where `rest` does.
std::vector<int32_t> WidthsWithEleven(int32_t most, int32_t rest) {
    std::vector<int32_t> w(kBeats, most);
    for (int c = 0; c < 11; ++c) w[static_cast<std::size_t>(3 * c + 1)] = rest;
    return w;
}

}  // namespace

// The rate bound (a mean RR of 115 samples, 130 per minute) and the wide
// bound (0.12 s, 30 samples, the median and nine widths in ten): a row on
// each side.
TEST(MarkFastWideRhythm, RateAndWidthBounds) {
    struct Case {
        const char* name;
        int16_t rr;
        int32_t width;
        bool marked;
    };
    const Case cases[] = {
        {"250 per minute, 0.16 s", kFastRr, kVtWidth, true},
        {"RR 115, 130 per minute", 115, kVtWidth, true},
        {"RR 116", 116, kVtWidth, false},
        {"QRS exactly 0.12 s", kFastRr, 30, true},
        {"QRS 29 samples", kFastRr, 29, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MarkedOneGroup(c.rr, Widths(c.width), Repeating(12)), c.marked);
    }
}

// Widths close to the median lie from a fifth below it to a half above it
// (5w >= 4m, 2w <= 3m); with eleven of forty outside, fewer than three in
// four are close and the detections are no one repeating complex.
TEST(MarkFastWideRhythm, WidthsCloseToTheirMedian) {
    struct Case {
        const char* name;
        int32_t most, rest;
        bool marked;
    };
    const Case cases[] = {
        {"eleven at 1.5 times the median", 40, 60, true},
        {"eleven just above 1.5 times the median", 40, 61, false},
        {"eleven at 0.8 times the median", 40, 32, true},
        {"eleven just below 0.8 times the median", 40, 31, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MarkedOneGroup(kFastRr, WidthsWithEleven(c.most, c.rest), Repeating(12)), c.marked);
    }
}

namespace {

// One group of twelve leads whose beats end every `rr` samples (the onsets
// move with the widths), beat c of width widths[c - 1], each lead's own
// complex a triangular deflection from the fused onset to the fused end;
// marked or not.
bool MarkedWithEndsKept(int16_t rr, const std::vector<int32_t>& widths) {
    ResetBeatTables(12);
    ClearFusedPoints();
    WorkArea& wa = WA();
    SetRegularRhythm(1, kBeats, rr);
    const std::vector<int16_t> heights = OwnComplex(12);
    for (int16_t c = 1; c <= kBeats; ++c) {
        const int32_t end = kFirstOnset + kVtWidth + rr * (c - 1);
        const int32_t width = widths[static_cast<std::size_t>(c - 1)];
        const int32_t onset = end - width;
        wa.beatpass.FusedQrsOnset[1][c] = onset;
        wa.beatpass.FusedQrsEnd[1][c] = end;
        for (int k = 1; k <= 12; ++k) {
            const int16_t lead = LeadOfSlot(1, k);
            const int height = heights[static_cast<std::size_t>(k - 1)];
            for (int32_t i = 0; i <= width; ++i) {
                const int32_t rise = i <= width / 2 ? i : width - i;
                wa.sig.AnalysisSignal[lead][onset + i] = static_cast<int16_t>(height * 2 * rise / width);
            }
        }
    }
    MarkFastWideRhythm();
    return FastWideRhythm();
}

}  // namespace

// A T wave fused onto the onset of most beats lengthens them at the onset
// alone: their ends keep the rhythm's interval, and the beats of the
// complex's own width stand more than a fifth below the lengthened median.
// The widths then count about their lower quartile: eleven of forty at 40
// samples among beats of 56 are one complex; beats of 61 (more than half
// above the lower quartile) are not.  The same widths lengthened at the end,
// the onsets keeping the interval, count about the median alone.
TEST(MarkFastWideRhythm, WidthsLengthenedAtTheOnsetCountAboutTheirLowerQuartile) {
    EXPECT_TRUE(MarkedWithEndsKept(kFastRr, WidthsWithEleven(56, 40)));
    EXPECT_FALSE(MarkedWithEndsKept(kFastRr, WidthsWithEleven(61, 40)));
    EXPECT_FALSE(MarkedOneGroup(kFastRr, WidthsWithEleven(56, 40), Repeating(12)));
}

namespace {

// One group of twelve leads beating every `rr` samples, the same complex
// kVtWidth wide in every beat, beat c's fused end `widths[c - 1]` after
// its onset (the end walk stopping anywhere along the T wave); marked or
// not.
bool MarkedWithEndsOverTheTWave(int16_t rr, const std::vector<int32_t>& widths) {
    ResetBeatTables(12);
    ClearFusedPoints();
    DrawGroup(1, rr, Widths(kVtWidth), Repeating(12));
    WorkArea& wa = WA();
    for (int16_t c = 1; c <= kBeats; ++c)
        wa.beatpass.FusedQrsEnd[1][c] = wa.beatpass.FusedQrsOnset[1][c] + widths[static_cast<std::size_t>(c - 1)];
    MarkFastWideRhythm();
    return FastWideRhythm();
}

// The five widths in turn over the beats.
std::vector<int32_t> WidthsInTurn(const std::vector<int32_t>& five) {
    std::vector<int32_t> w;
    for (int16_t c = 0; c < kBeats; ++c) w.push_back(five[static_cast<std::size_t>(c % 5)]);
    return w;
}

}  // namespace

// Fused ends that run on over the T wave stop anywhere along it: widths
// from the complex's own 40 samples to 96 at an interval of 100 (150 per
// minute), no fifth-below band about their median (72) holding three in
// four.  The wave repeats from beat to beat, the narrowest width is at most
// half the interval: marked.  Not where the narrowest is above the half (52
// samples: a T wave shorter than the complex), nor at an interval of 70.
TEST(MarkFastWideRhythm, WidthsOfEndsRunOverTheTWave) {
    struct Case {
        const char* name;
        int16_t rr;
        std::vector<int32_t> widths;
        bool marked;
    };
    const Case cases[] = {
        {"interval 100, 40 to 96", 100, {40, 56, 72, 88, 96}, true},
        {"interval 100, 52 and 96", 100, {52, 52, 96, 96, 96}, false},
        {"interval 70, 40 to 96", 70, {40, 56, 72, 88, 96}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MarkedWithEndsOverTheTWave(c.rr, WidthsInTurn(c.widths)), c.marked);
    }
}

// A complex that turns its axis once in ten beats (each lead's deflection
// a cos + b sin of the beat's phase) is marked with three in four of its
// widths and their median 0.12 s or more, however they spread: once a turn
// it comes to a form whose edges stand near the baseline of every lead and
// measures short.  Widths of one beat in three short, or a median short,
// are not marked; nor is one complex repeating with one beat in five short
// (its widths keep the test of nine in ten).  Where the ends of a fifth of
// the beats or more reach the next onset (the T wave running into the next
// complex), three in four 0.10 s or more and the median 0.12 s or more
// mark it: one beat in three at 0.11 s is marked there, at 0.09 s not.
TEST(MarkFastWideRhythm, TurningComplexWidths) {
    const auto turning = [] {
        std::vector<std::vector<int16_t>> out;
        for (int c = 0; c < kBeats; ++c) {
            const double phase = 2.0 * 3.14159265358979 * c / 10.0;
            std::vector<int16_t> h;
            for (int k = 1; k <= 12; ++k) {
                const double a = (k % 2 == 1 ? 1 : -1) * (60 + 15 * k), b = 40 + 12 * k;
                h.push_back(static_cast<int16_t>(a * std::cos(phase) + b * std::sin(phase)));
            }
            out.push_back(h);
        }
        return out;
    };
    // Beat c (from 1) `short_width` wide where c is a multiple of `every`,
    // else spreading from 32 to 61 samples.
    const auto spread = [](int every, int32_t short_width) {
        std::vector<int32_t> w;
        for (int c = 1; c <= kBeats; ++c) w.push_back(c % every == 0 ? short_width : 32 + (7 * c) % 30);
        return w;
    };
    // Beat c (from 1) `short_width` wide after every multiple of 3, `reach`
    // wide after the next beat (a third of the beats), 40 samples else.
    const auto thirds = [](int32_t short_width, int32_t reach) {
        std::vector<int32_t> w;
        for (int c = 1; c <= kBeats; ++c) w.push_back(c % 3 == 0 ? short_width : c % 3 == 1 ? reach : 40);
        return w;
    };
    struct Case {
        const char* name;
        bool turns;
        std::vector<int32_t> widths;
        bool marked;
    };
    const Case cases[] = {
        {"turning, one beat in three at 0.11 s, a third reaching the next onset", true, thirds(28, kFastRr), true},
        {"turning, one beat in three at 0.09 s, a third reaching the next onset", true, thirds(22, kFastRr), false},
        {"turning, one beat in three at 0.11 s, a third ending short of it", true, thirds(28, kFastRr - 4), false},
        {"turning, one beat in five at 0.11 s", true, spread(5, 28), true},
        {"turning, one beat in four at 0.10 s", true, spread(4, 26), true},
        {"turning, one beat in three at 0.11 s", true, spread(3, 28), false},
        {"turning, median 0.11 s", true, Widths(28), false},
        {"one complex, one beat in five at 0.11 s", false, spread(5, 28), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MarkedOneGroup(kFastRr, c.widths, c.turns ? turning() : Repeating(12)), c.marked);
    }
}

// The same turning complex in one group of four recorded leads or fewer
// is marked with half its widths and their median 0.12 s or more: so few
// leads see its edges near their baseline over much of the turn.  Widths
// of one beat in three or of every other beat short are marked in four
// leads, not with 21 beats of 40 short or a median short, nor with one
// beat in three short in five leads.
TEST(MarkFastWideRhythm, TurningComplexWidthsInFewLeads) {
    const auto turning_in = [](int channels) {
        std::vector<std::vector<int16_t>> out;
        for (int c = 0; c < kBeats; ++c) {
            const double phase = 2.0 * 3.14159265358979 * c / 10.0;
            std::vector<int16_t> h;
            for (int k = 1; k <= channels; ++k) {
                const double a = (k % 2 == 1 ? 1 : -1) * (60 + 15 * k), b = 40 + 12 * k;
                h.push_back(static_cast<int16_t>(a * std::cos(phase) + b * std::sin(phase)));
            }
            out.push_back(h);
        }
        return out;
    };
    // Beat c (from 1) 28 samples wide (0.11 s) where `short_beat` holds,
    // else spreading from 32 to 61 samples.
    const auto widths = [](const auto& short_beat) {
        std::vector<int32_t> w;
        for (int c = 1; c <= kBeats; ++c) w.push_back(short_beat(c) ? 28 : 32 + (7 * c) % 30);
        return w;
    };
    struct Case {
        const char* name;
        int16_t channels;
        std::vector<int32_t> widths;
        bool marked;
    };
    const Case cases[] = {
        {"four leads, one beat in three at 0.11 s", 4, widths([](int c) { return c % 3 == 0; }), true},
        {"four leads, every other beat at 0.11 s", 4, widths([](int c) { return c % 2 == 0; }), true},
        {"two leads, every other beat at 0.11 s", 2, widths([](int c) { return c % 2 == 0; }), true},
        {"four leads, 21 beats of 40 at 0.11 s", 4, widths([](int c) { return c % 2 == 0 || c == 1; }), false},
        {"four leads, median 0.11 s", 4, Widths(28), false},
        {"five leads, one beat in three at 0.11 s", 5, widths([](int c) { return c % 3 == 0; }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBeatTables(c.channels);
        ClearFusedPoints();
        DrawGroup(1, kFastRr, c.widths, turning_in(c.channels));
        MarkFastWideRhythm();
        EXPECT_EQ(FastWideRhythm(), c.marked);
    }
}

// The beats of a disorganised ventricular wave swell and fade: the largest
// tenth of the beats' sizes (the lengths of their lead vectors) 1.6 times
// the smallest tenth or more.  Forty beats, half of them `ratio` times the
// size of the others, in a group of two leads and in one of twelve: a row on
// each side of the bound; with all but nine beats left unmeasured too few
// beats tell.
TEST(BeatSizesSpreadAsAnUndulation, LargestTenthAgainstSmallestTenth) {
    const auto swelling = [](int channels, double ratio) {
        std::vector<std::vector<int16_t>> out;
        for (int c = 0; c < kBeats; ++c) {
            std::vector<int16_t> h = OwnComplex(channels);
            if (c % 2 == 1)
                for (int16_t& x : h) x = static_cast<int16_t>(std::lround(x * ratio));
            out.push_back(h);
        }
        return out;
    };
    struct Case {
        const char* name;
        int16_t channels;
        double ratio;
        int16_t measured;  // beats given fused points, from the first
        bool spread;
    };
    const Case cases[] = {
        {"two leads, alike sizes", 2, 1.0, kBeats, false},
        {"two leads, half the beats 1.5 times the others", 2, 1.5, kBeats, false},
        {"two leads, half the beats 1.7 times the others", 2, 1.7, kBeats, true},
        {"twelve leads, half the beats 1.5 times the others", 12, 1.5, kBeats, false},
        {"twelve leads, half the beats 1.7 times the others", 12, 1.7, kBeats, true},
        {"two leads, 1.7 times, nine beats measured", 2, 1.7, 9, false},
        {"two leads, 1.7 times, ten beats measured", 2, 1.7, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBeatTables(c.channels);
        ClearFusedPoints();
        DrawGroup(1, kFastRr, Widths(kVtWidth), swelling(c.channels, c.ratio));
        for (int16_t b = static_cast<int16_t>(c.measured + 1); b <= kBeats; ++b) {
            WA().beatpass.FusedQrsOnset[1][b] = 0;
            WA().beatpass.FusedQrsEnd[1][b] = 0;
        }
        EXPECT_EQ(BeatSizesSpreadAsAnUndulation(1), c.spread);
    }
}

// The complex repeats where three beats in four or more have a lead vector
// within a cosine of 0.7 of the median one: a row on each side of the share,
// and of the cosine (a beat with one lead of twelve of the other sign,
// cosine 5/6, is the complex; with two, 2/3, it is not).  Detections of
// noise, every lead's deflection of a sign and size of its own, are not
// marked however regular and wide.
TEST(MarkFastWideRhythm, OneComplexRepeatsInTheLeads) {
    // Equal sizes: flipping k leads of twelve gives a cosine of (12 - 2k) / 12.
    const std::vector<int16_t> alike = {100, -100, 100, -100, 100, -100, 100, -100, 100, -100, 100, -100};
    auto with_flipped = [&](int beats, int leads) {
        std::vector<std::vector<int16_t>> h(kBeats, alike);
        for (int c = 0; c < beats; ++c)
            for (int k = 0; k < leads; ++k) h[static_cast<std::size_t>(2 * c)][static_cast<std::size_t>(k)] *= -1;
        return h;
    };
    struct Case {
        const char* name;
        std::vector<std::vector<int16_t>> heights;
        bool marked;
    };
    const Case cases[] = {
        {"every beat alike", Repeating(12), true},
        {"ten beats of forty inverted", with_flipped(10, 12), true},
        {"eleven beats of forty inverted", with_flipped(11, 12), false},
        {"fifteen beats with one lead inverted", with_flipped(15, 1), true},
        {"fifteen beats with two leads inverted", with_flipped(15, 2), false},
        {"scattered deflections", Scattered(12), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MarkedOneGroup(kFastRr, Widths(kVtWidth), c.heights), c.marked);
    }
}

// Every lead group decides: a recording in two groups of four leads is
// marked only where both show the fast repeating wide complex, whichever
// group holds the noise.
TEST(MarkFastWideRhythm, EveryGroupDecides) {
    struct Case {
        const char* name;
        bool first_noise, second_noise;
        bool marked;
    };
    const Case cases[] = {
        {"both groups a tachycardia", false, false, true},
        {"noise in the first group", true, false, false},
        {"noise in the second group", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBeatTablesThreeGroups();
        WA().layout.GroupCount = 2;
        ClearFusedPoints();
        DrawGroup(1, kFastRr, Widths(kVtWidth), c.first_noise ? Scattered(4) : Repeating(4));
        DrawGroup(2, kFastRr, Widths(kVtWidth), c.second_noise ? Scattered(4) : Repeating(4));
        MarkFastWideRhythm();
        EXPECT_EQ(FastWideRhythm(), c.marked);
    }
}

// No complex repeats among the beats where, for no beat, one beat in three
// (itself counted) shows its complex: a row on each side of the bound (13
// and 14 beats of forty alike), a bigeminy of two complexes, scattered
// deflections, and every lead group deciding.
TEST(MarkRepeatingComplex, OneBeatInThreeShowsOneComplex) {
    // Beats 1..`alike` show one complex, the others the scattered deflections.
    auto with_alike = [](int alike) {
        std::vector<std::vector<int16_t>> h = Scattered(12);
        for (int c = 0; c < alike; ++c) h[static_cast<std::size_t>(c)] = OwnComplex(12);
        return h;
    };
    std::vector<std::vector<int16_t>> bigeminy = Repeating(12);
    for (int c = 1; c < kBeats; c += 2)
        for (int16_t& v : bigeminy[static_cast<std::size_t>(c)]) v = static_cast<int16_t>(-v / 2);
    struct Case {
        const char* name;
        std::vector<std::vector<int16_t>> heights;
        uint8_t none;
    };
    const Case cases[] = {
        {"every beat alike", Repeating(12), 0},
        {"a bigeminy", bigeminy, 0},
        {"fourteen beats of forty alike", with_alike(14), 0},
        {"thirteen beats of forty alike", with_alike(13), 1},
        {"scattered deflections", Scattered(12), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBeatTables(12);
        ClearFusedPoints();
        DrawGroup(1, kFastRr, Widths(kVtWidth), c.heights);
        MarkRepeatingComplex();
        EXPECT_EQ(WA().beatresults.NoRepeatingComplex, c.none);
    }
    // Two groups of four leads: marked only where neither shows a complex.
    for (const bool second_noise : {false, true}) {
        SCOPED_TRACE(second_noise ? "noise in both groups" : "noise in the first group");
        ResetBeatTablesThreeGroups();
        WA().layout.GroupCount = 2;
        ClearFusedPoints();
        DrawGroup(1, kFastRr, Widths(kVtWidth), Scattered(4));
        DrawGroup(2, kFastRr, Widths(kVtWidth), second_noise ? Scattered(4) : Repeating(4));
        MarkRepeatingComplex();
        EXPECT_EQ(WA().beatresults.NoRepeatingComplex, second_noise ? 1 : 0);
    }
}

// Muscle noise over the complexes stands in more than half of the recorded
// leads: the six limb leads of twelve, or one lead of two, are not enough.
using MuscleNoiseOverComplexesTest = ProcessStateTest;

TEST_F(MuscleNoiseOverComplexesTest, MoreThanHalfTheLeadsAreNoisy) {
    struct Case {
        const char* name;
        int leads, noisy;
        bool noise;
    };
    const Case cases[] = {
        {"7 of 12 leads", 12, 7, true},
        {"6 of 12 leads", 12, 6, false},
        {"2 of 2 leads", 2, 2, true},
        {"1 of 2 leads", 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        WorkArea& wa = WA();
        wa.layout.LeadCount = static_cast<uint8_t>(c.leads);
        for (int i = 1; i <= c.leads; ++i) {
            wa.layout.LeadOrder[i] = static_cast<int16_t>(i);
            wa.noise.NoiseLevel[i] = static_cast<int16_t>(i <= c.noisy ? 6 : 5);
        }
        EXPECT_EQ(MuscleNoiseOverComplexes(), c.noise);
    }
}
// The group's beats every `rr` samples, each a biphasic complex of `width`
// samples in every lead: `width` / 2 samples up, the rest as far down (the
// sign turned in every other lead), so that the averaged stretch about it
// keeps a mean of 0 and its energy stands over the complex alone.
void DrawBiphasicGroup(int16_t group, int16_t rr, int32_t width) {
    WorkArea& wa = WA();
    SetRegularRhythm(group, kBeats, rr);
    for (int16_t c = 1; c <= kBeats; ++c) {
        const int32_t onset = kFirstOnset + rr * (c - 1);
        wa.beatpass.FusedQrsOnset[group][c] = onset;
        wa.beatpass.FusedQrsEnd[group][c] = onset + width - 1;
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const int16_t height = static_cast<int16_t>(k % 2 == 1 ? 80 : -80);
            for (int32_t i = 0; i < width; ++i)
                wa.sig.AnalysisSignal[LeadOfSlot(group, k)][onset + i] = i < width / 2 ? height : -height;
        }
    }
}

// A zigzag of 1 unit about zero (bends of 4) between the complexes drawn by
// DrawBiphasicGroup.
void DrawTremorBetweenBeats(int16_t group, int16_t rr, int32_t width) {
    WorkArea& wa = WA();
    for (int16_t c = 1; c < kBeats; ++c) {
        const int32_t onset = kFirstOnset + rr * (c - 1);
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k)
            for (int32_t i = onset + width; i < onset + rr; ++i)
                wa.sig.AnalysisSignal[LeadOfSlot(group, k)][i] = static_cast<int16_t>(i % 2 == 0 ? 1 : -1);
    }
}

// The averaged complex is wide from 22 samples (88 ms) in every lead group:
// a row on each side of the bound with one group of twelve leads and with a
// group of two, and two groups of four where only one is wide.
TEST(AveragedComplexesWide, EveryGroupFrom22Samples) {
    struct Case {
        const char* name;
        int groups;
        int16_t channels;
        int32_t first_width, second_width;
        bool wide;
    };
    const Case cases[] = {
        {"twelve leads, 22 samples", 1, 12, 22, 0, true},
        {"twelve leads, 21 samples", 1, 12, 21, 0, false},
        {"two leads, 22 samples", 1, 2, 22, 0, true},
        {"two leads, 21 samples", 1, 2, 21, 0, false},
        {"two groups, both 22 samples", 2, 4, 22, 22, true},
        {"two groups, the second 21 samples", 2, 4, 22, 21, false},
        {"two groups, the first 21 samples", 2, 4, 21, 22, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.groups == 1) {
            ResetBeatTables(c.channels);
        } else {
            ResetBeatTablesThreeGroups();
            WA().layout.GroupCount = 2;
        }
        ClearFusedPoints();
        DrawBiphasicGroup(1, 200, c.first_width);
        if (c.groups == 2) DrawBiphasicGroup(2, 200, c.second_width);
        EXPECT_EQ(AveragedComplexWidth(1), c.first_width);
        EXPECT_EQ(AveragedComplexesWide(), c.wide);
    }
}
// Under muscle noise over the complexes the mark is dropped where a group's
// averaged complex holds half its energy within 8 samples of its apex (a
// narrow complex the noise widened beat by beat) and kept from 9: a row on
// each side with twelve leads and with two, one narrow group of two
// clearing it, and a narrow complex without the noise keeping it.  A
// lighter tremor between the beats (samples bending by 4 there, the leads'
// swing under the noisy level) drops it where the averaged complex is
// narrow by its extent too (14 samples), and keeps it at span 9.
TEST(ReviewFastWideRhythmOnAveragedComplexes, NarrowAveragedComplexUnderNoiseDropsTheMark) {
    struct Case {
        const char* name;
        int groups;
        int16_t channels;
        int32_t first_width, second_width;  // spans 7 (14 samples), 8 (16) and 9 (17)
        bool noise, tremor, kept;
    };
    const Case cases[] = {
        {"twelve leads, span 7, tremor between the beats", 1, 12, 14, 0, false, true, false},
        {"twelve leads, span 9, tremor between the beats", 1, 12, 17, 0, false, true, true},
        {"twelve leads, span 9", 1, 12, 17, 0, true, false, true},
        {"twelve leads, span 8", 1, 12, 16, 0, true, false, false},
        {"two leads, span 9", 1, 2, 17, 0, true, false, true},
        {"two leads, span 8", 1, 2, 16, 0, true, false, false},
        {"two groups, the second span 8", 2, 4, 17, 16, true, false, false},
        {"two groups, both span 9", 2, 4, 17, 17, true, false, true},
        {"twelve leads, span 8, no noise", 1, 12, 16, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.groups == 1) {
            ResetBeatTables(c.channels);
        } else {
            ResetBeatTablesThreeGroups();
            WA().layout.GroupCount = 2;
        }
        ClearFusedPoints();
        WorkArea& wa = WA();
        for (int i = 1; i <= wa.layout.LeadCount; ++i)
            wa.noise.NoiseLevel[wa.layout.LeadOrder[i]] = static_cast<int16_t>(c.noise ? 6 : 5);
        DrawBiphasicGroup(1, kFastRr, c.first_width);
        if (c.groups == 2) DrawBiphasicGroup(2, kFastRr, c.second_width);
        if (c.tremor) DrawTremorBetweenBeats(1, kFastRr, c.first_width);
        wa.beatresults.FastWideRhythm = 1;
        ReviewFastWideRhythmOnAveragedComplexes();
        EXPECT_EQ(FastWideRhythm(), c.kept);
    }
}
