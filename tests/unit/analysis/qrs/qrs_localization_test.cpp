// QRS localization on the work lead over small hand-made complexes: the main
// peak and the bottom of the main fall exactly, the onset and end near the
// drawn ones, with and without an isoline line; the paths that the walks
// take on the shapes they were made for; empty windows and missing samples.
//
// A complex is drawn as straight segments between knots (position, level in
// signal units), flat before the first knot and after the last, rounded to
// whole units; the QRS starts at sample 100 unless a case says otherwise.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analysis_limits.h"
#include "analysis/qrs/qrs_localization.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int kO = 100;        // drawn QRS onset
constexpr int16_t kLead = 2;   // the lead and cycle whose isoline line is used
constexpr int16_t kCycle = 1;
constexpr int kDrawnLength = 400;

struct Knot {
    int x;
    double level;
};

// The nine results in their fixed order, P0 .. P8.
using Points = std::array<int32_t, 9>;

class QrsLocalization : public ProcessStateTest {
protected:
    // Draws the knots into the work lead over samples 1..kDrawnLength, on a
    // baseline that falls or rises by `drift` units per sample (0 at kO).
    static void Draw(const std::vector<Knot>& knots, double drift = 0.0) {
        OneLeadSignal& w = WA().sig.LeadWorkBuffer;
        for (int x = 1; x <= kDrawnLength; ++x) {
            double v;
            if (x <= knots.front().x) {
                v = knots.front().level;
            } else if (x >= knots.back().x) {
                v = knots.back().level;
            } else {
                std::size_t i = 0;
                while (knots[i + 1].x < x) ++i;
                v = knots[i].level + (knots[i + 1].level - knots[i].level) * (x - knots[i].x) /
                                         static_cast<double>(knots[i + 1].x - knots[i].x);
            }
            w[x] = static_cast<int16_t>(std::lround(v + drift * (x - kO)));
        }
    }
    static void SetLine(int32_t reference, int16_t length, float slope) {
        BeatPassTables& b = WA().beatpass;
        b.LeadIsolineReference[kLead][kCycle] = reference;
        b.LeadIsolineLength[kLead][kCycle] = length;
        b.LeadIsolineSlope[kLead][kCycle] = slope;
    }
    static void ClearLine() { SetLine(0, 0, -100.0f); }
    static Points Locate(int32_t start, int32_t end, int32_t fused = kO) {
        LocateQrsOnWorkLead(start, end, fused, kLead, kCycle);
        const QrsLocalizationResults& r = WA().qrs;
        return {r.WorkQrsPoint0, r.WorkQrsPoint1, r.WorkQrsPoint2, r.WorkQrsPoint3, r.WorkQrsPoint4,
                r.WorkQrsPoint5, r.WorkQrsPoint6, r.WorkQrsPoint7, r.WorkQrsPoint8};
    }
};

std::string Show(const Points& p) {
    std::string s;
    for (int32_t v : p) s += std::to_string(v) + " ";
    return s;
}

// ---------------------------------------------------------------------------
// Complexes with known onset, apex, bottom and end.

struct DrawnComplex {
    const char* name;
    std::vector<Knot> knots;
    double drift;  // baseline units per sample
    int onset, apex, bottom, end;
};

const std::vector<DrawnComplex>& DrawnComplexes() {
    static const std::vector<DrawnComplex> cases = {
        {"qRs", {{kO, 0}, {kO + 4, -10}, {kO + 10, 150}, {kO + 18, -40}, {kO + 26, 0}}, 0.0,
         kO, kO + 10, kO + 18, kO + 26},
        // The main fall begins with the complex: the apex is the onset.
        {"QS", {{kO, 0}, {kO + 12, -120}, {kO + 24, 0}}, 0.0, kO, kO, kO + 12, kO + 24},
        {"RSR'", {{kO, 0}, {kO + 8, 120}, {kO + 14, -30}, {kO + 20, 60}, {kO + 26, 0}}, 0.0,
         kO, kO + 8, kO + 14, kO + 26},
        // A steep first rise to a shoulder, a 20-unit notch, then the R wave.
        {"notched upstroke", {{kO, 0}, {kO + 2, 100}, {kO + 4, 100}, {kO + 8, 80}, {kO + 14, 200},
                              {kO + 22, -30}, {kO + 30, 0}}, 0.0,
         kO, kO + 14, kO + 22, kO + 30},
        // A low, slow wave that runs straight into the R wave.
        {"early separate wave", {{kO - 22, 0}, {kO - 4, 12}, {kO, 0}, {kO + 10, 150}, {kO + 18, -40},
                                 {kO + 26, 0}}, 0.0,
         kO, kO + 10, kO + 18, kO + 26},
        // A wave 20 high that ends at the onset, 20 samples wide.
        {"earlier wave", {{kO - 20, 0}, {kO - 8, 20}, {kO, 0}, {kO + 10, 150}, {kO + 18, -40},
                          {kO + 26, 0}}, 0.0,
         kO, kO + 10, kO + 18, kO + 26},
        {"descending baseline", {{kO, 0}, {kO + 4, -10}, {kO + 10, 150}, {kO + 18, -40}, {kO + 26, 0}}, -0.5,
         kO, kO + 10, kO + 18, kO + 26},
    };
    return cases;
}

TEST_F(QrsLocalization, DrawnComplexesWithAndWithoutIsolineLine) {
    for (const DrawnComplex& c : DrawnComplexes()) {
        for (bool line : {true, false}) {
            for (int32_t fused : {kO, 0}) {
                ResetProcessState();
                Draw(c.knots, c.drift);
                // The line of a flat stretch ending 5 before the QRS, with the
                // baseline's own slope.
                if (line)
                    SetLine(kO - 5, 20, static_cast<float>(c.drift));
                else
                    ClearLine();
                const Points p = Locate(kO - 10, kO + 40, fused);
                SCOPED_TRACE(std::string(c.name) + (line ? " with line" : " without line") +
                             " fused " + std::to_string(fused) + ": " + Show(p));
                EXPECT_EQ(p[4], c.apex);
                EXPECT_EQ(p[5], c.bottom);
                EXPECT_LE(std::abs(p[0] - c.onset), 3);
                EXPECT_LE(std::abs(p[8] - c.end), 4);
                EXPECT_EQ(WA().scratch.TempSum,
                          WA().sig.LeadWorkBuffer[c.apex] - WA().sig.LeadWorkBuffer[c.bottom]);
            }
        }
    }
}

// The exact points of the drawn complexes with the line, the paths the walks
// take on them, and waves before the R wave that stay in the complex.
TEST_F(QrsLocalization, DrawnComplexPaths) {
    auto drawn = [](const char* name) {
        for (const DrawnComplex& c : DrawnComplexes())
            if (std::string(c.name) == name) return c.knots;
        return std::vector<Knot>{};
    };
    const std::vector<Knot> rs = {{kO, 0}, {kO + 10, 150}, {kO + 18, -40}, {kO + 26, 0}};
    auto before_rs = [&rs](std::vector<Knot> wave) {
        wave.insert(wave.end(), rs.begin() + 1, rs.end());
        return wave;
    };
    struct Row {
        const char* name;
        std::vector<Knot> knots;
        Points expected;
    };
    const Row rows[] = {
        // The left-flank walk stops at the q bottom, the walk over the q wave
        // reaches the baseline.
        {"qRs", drawn("qRs"), {kO, kO + 4, 0, 0, kO + 10, kO + 18, 0, 0, kO + 26}},
        // The foot test: the walk cannot descend, P0 = P1 = P4.
        {"QS", drawn("QS"), {kO, kO, 0, 0, kO, kO + 12, 0, 0, kO + 24}},
        // The climb from S stops 30 above the line; R' is a further descent
        // from its top (P6) that ends on the baseline.
        {"RSR'", drawn("RSR'"), {kO, kO, 0, 0, kO + 8, kO + 14, kO + 20, 0, kO + 26}},
        // The trace-back records the shoulder's apex (the nearest of the
        // equal highest samples) and the notch trough 20 below it.
        {"notched upstroke", drawn("notched upstroke"), {kO, kO, kO + 4, kO + 8, kO + 14, kO + 22, 0, 0, kO + 30}},
        // The onset search stops at the apex of the low wave (too flat for the
        // refinement walk); the final check of an early separate wave drops
        // it: the onset is the old foot, the foot is cleared.
        {"early separate wave", drawn("early separate wave"), {kO, 0, 0, 0, kO + 10, kO + 18, 0, 0, kO + 26}},
        // The same wave rising over 22 samples, not under 20, and less than 3
        // times its fall's span: it stays, the onset at its apex.
        {"early wave rising over 22 samples", before_rs({{kO - 26, 0}, {kO - 4, 12}, {kO, 0}}),
         {kO - 4, kO, 0, 0, kO + 10, kO + 18, 0, 0, kO + 26}},
        // The refinement walk takes the onset into the wave (onset 92, foot
        // 100); the final check of an early separate wave before the foot
        // drops it again (a fall of 20, under 35 % of the main fall and under
        // 50): the onset is the old foot, the foot is cleared.  The check of
        // an earlier wave taken in by the onset search is not reached.
        {"earlier wave", drawn("earlier wave"), {kO, 0, 0, 0, kO + 10, kO + 18, 0, 0, kO + 26}},
        // The same wave 60 high stays: onset and foot at its start, its apex
        // in P2 and the trough before the R wave in P3.
        {"earlier wave 60 high", before_rs({{kO - 20, 0}, {kO - 8, 60}, {kO, 0}}),
         {kO - 20, kO - 20, kO - 8, kO, kO + 10, kO + 18, 0, 0, kO + 26}},
    };
    for (const Row& row : rows) {
        ResetProcessState();
        Draw(row.knots);
        SetLine(kO - 5, 20, 0.0f);
        const Points p = Locate(kO - 30, kO + 40);
        EXPECT_EQ(p, row.expected) << row.name << ": " << Show(p);
    }
}

// ---------------------------------------------------------------------------
// The main scan's choice of the main fall.

TEST_F(QrsLocalization, MainFallChoice) {
    struct Row {
        const char* name;
        std::vector<Knot> knots;
        int apex, bottom;
    };
    const Row rows[] = {
        {"single upright spike", {{kO, 0}, {kO + 3, 100}, {kO + 6, 0}}, kO + 3, kO + 6},
        {"two equal falls: the first stays",
         {{kO, 0}, {kO + 5, 100}, {kO + 15, 0}, {kO + 25, 0}, {kO + 30, 100}, {kO + 40, 0}}, kO + 5, kO + 15},
        {"equal fall narrower by more than 1.1 and higher replaces",
         {{kO, 0}, {kO + 5, 100}, {kO + 15, 0}, {kO + 25, 5}, {kO + 30, 105}, {kO + 38, 5}}, kO + 30, kO + 38},
        {"equal fall narrower but not higher stays second",
         {{kO, 0}, {kO + 5, 100}, {kO + 15, 0}, {kO + 25, 0}, {kO + 30, 100}, {kO + 38, 0}}, kO + 5, kO + 15},
        {"a fall 1.5 times larger replaces though wider",
         {{kO, 0}, {kO + 3, 60}, {kO + 9, 0}, {kO + 15, 0}, {kO + 18, 100}, {kO + 30, 0}}, kO + 18, kO + 30},
        {"a fall exactly 1.5 times larger and wider does not",
         {{kO, 0}, {kO + 3, 60}, {kO + 9, 0}, {kO + 15, 0}, {kO + 18, 90}, {kO + 30, 0}}, kO + 3, kO + 9},
    };
    for (const Row& row : rows) {
        ResetProcessState();
        Draw(row.knots);
        SetLine(kO - 5, 20, 0.0f);
        const Points p = Locate(kO - 10, kO + 50);
        EXPECT_EQ(p[4], row.apex) << row.name << ": " << Show(p);
        EXPECT_EQ(p[5], row.bottom) << row.name << ": " << Show(p);
    }
}

// Without a line the bottom walk compares with 600 and stops on a slow tail
// below that level; against a line far below it walks the tail down.
TEST_F(QrsLocalization, BottomWalkWithoutLineStopsBelow600) {
    Draw({{kO - 20, -200}, {kO - 2, -200}, {kO, 900}, {kO + 10, 900}, {kO + 16, 560}, {kO + 36, 540},
          {kO + 44, 900}});
    SetLine(kO - 5, 10, 0.0f);
    const Points with_line = Locate(kO + 2, kO + 50);
    ClearLine();
    const Points without_line = Locate(kO + 2, kO + 50);
    EXPECT_EQ(without_line[5], kO + 16) << Show(without_line);
    EXPECT_GT(with_line[5], kO + 30) << Show(with_line);
    EXPECT_EQ(with_line[4], without_line[4]);
}

// ---------------------------------------------------------------------------
// Onset search paths.

TEST_F(QrsLocalization, OnsetSearchEdgeCases) {
    struct Row {
        const char* name;
        std::vector<Knot> knots;
        int p0, p1, p2, p3;
    };
    const Row rows[] = {
        // A trough 20 below the shoulder: kept (the drawn row above); 10 below:
        // no separate wave, both cleared.
        {"notch trough 10 deep",
         {{kO, 0}, {kO + 2, 100}, {kO + 4, 100}, {kO + 8, 90}, {kO + 14, 200}, {kO + 22, -30}, {kO + 30, 0}},
         kO, kO, 0, 0},
        // A q wave 3 deep is no deflection worth taking: the onset is the foot.
        {"preceding deflection lower than 4",
         {{kO, 0}, {kO + 3, -3}, {kO + 10, 150}, {kO + 18, -40}, {kO + 26, 0}}, kO + 3, kO + 3, 0, 0},
        // A slow start rising 1 per sample is skipped: the foot moves right.
        {"slow flat start of the main peak",
         {{kO, 0}, {kO + 6, 6}, {kO + 14, 150}, {kO + 22, -40}, {kO + 30, 0}}, kO + 6, kO + 6, 0, 0},
    };
    for (const Row& row : rows) {
        ResetProcessState();
        Draw(row.knots);
        SetLine(kO - 5, 20, 0.0f);
        const Points p = Locate(kO - 10, kO + 40);
        EXPECT_EQ(p[0], row.p0) << row.name << ": " << Show(p);
        EXPECT_EQ(p[1], row.p1) << row.name << ": " << Show(p);
        EXPECT_EQ(p[2], row.p2) << row.name << ": " << Show(p);
        EXPECT_EQ(p[3], row.p3) << row.name << ": " << Show(p);
    }
}

// The onset choice against the isoline line.  An earlier steep fall whose
// apex lies nearer the line than the left foot is the onset; one whose apex
// stands more than 15 above the line hands over to a steep rise before it, and
// the refinement walk takes the onset down to that rise's foot; without an
// earlier fall an onset on a raised shelf moves to the apex of the steep rise
// that lifted it, and the refinement walk on to its foot.  The plain choice
// would leave the onset at the left foot (P1) in each row.  (The slow
// recovery after the S wave leaves the end at the bottom of the main fall.)
TEST_F(QrsLocalization, OnsetChoiceAgainstTheIsoline) {
    struct Row {
        const char* name;
        std::vector<Knot> knots;
        Points expected;
    };
    const Row rows[] = {
        // Baseline to 60 below it over 3 samples, 6 flat samples, then the R
        // wave: the foot stays on the low flat, the fall's apex (on the line)
        // is the onset.
        {"earlier fall from the line",
         {{kO - 9, 0}, {kO - 6, -60}, {kO, -60}, {kO + 10, 150}, {kO + 18, -40}, {kO + 60, 0}},
         {kO - 9, kO, 0, 0, kO + 10, kO + 18, 0, 0, kO + 18}},
        // A spike 35 high (up over 2 samples, 3 samples level, down over 2)
        // to a flat 30 below the line: its apex is farther from the line
        // than the foot, and its steep rise takes the onset to the spike's
        // foot, the spike's top (P2) and the old foot (P3) recorded.
        {"rise before an earlier fall",
         {{kO - 13, 0}, {kO - 11, 35}, {kO - 8, 35}, {kO - 6, -30}, {kO, -30}, {kO + 10, 150}, {kO + 18, -40},
          {kO + 60, 0}},
         {kO - 13, kO - 13, kO - 8, kO, kO + 10, kO + 18, 0, 0, kO + 18}},
        // A steep step of 60 over 3 samples, a 20-sample shelf, then the R
        // wave: the onset on the shelf moves to the step's foot.
        {"elevated onset over a steep rise",
         {{kO - 23, 0}, {kO - 20, 60}, {kO, 60}, {kO + 8, 200}, {kO + 16, -10}, {kO + 40, 0}},
         {kO - 23, kO - 23, kO - 20, kO, kO + 8, kO + 16, 0, 0, kO + 16}},
    };
    for (const Row& row : rows) {
        ResetProcessState();
        Draw(row.knots);
        SetLine(kO - 40, 10, 0.0f);
        const Points p = Locate(kO - 30, kO + 40);
        EXPECT_EQ(p, row.expected) << row.name << ": " << Show(p);
    }
}

// An earlier wave that the refinement walk took into the complex, its fall
// about as large as its rise: dropped when its rise stays under 50 units (and
// under 35 % of the main fall), the onset moving to its trough before the R
// wave; at 50 it stays.
TEST_F(QrsLocalization, EarlierWaveDroppedUnderFiftyUnits) {
    const std::vector<Knot> rs = {{kO + 10, 150}, {kO + 18, -40}, {kO + 26, 0}};
    struct Row {
        double height;
        Points expected;
    };
    const Row rows[] = {
        {40.0, {kO, 0, 0, 0, kO + 10, kO + 18, 0, 0, kO + 26}},
        {49.0, {kO, 0, 0, 0, kO + 10, kO + 18, 0, 0, kO + 26}},
        {50.0, {kO - 20, kO - 20, kO - 8, kO, kO + 10, kO + 18, 0, 0, kO + 26}},
    };
    for (const Row& row : rows) {
        ResetProcessState();
        std::vector<Knot> knots = {{kO - 20, 0}, {kO - 8, row.height}, {kO, 0}};
        knots.insert(knots.end(), rs.begin(), rs.end());
        Draw(knots);
        SetLine(kO - 40, 10, 0.0f);
        const Points p = Locate(kO - 30, kO + 40);
        EXPECT_EQ(p, row.expected) << "height " << row.height << ": " << Show(p);
    }
}

// An onset on a raised shelf after a steep step.  Only a missing line lets the
// final check move the onset back to the foot of the steep rise; the averaged
// cycle's flat line (slope 0, length 5) on the shelf does not.
TEST_F(QrsLocalization, SteepRiseToEndLevelOnlyWithoutLine) {
    Draw({{kO - 10, 0}, {kO - 7, 60}, {kO, 60}, {kO + 8, 200}, {kO + 16, -10}, {kO + 22, 0}});
    ClearLine();
    const Points missing = Locate(kO - 20, kO + 40);
    EXPECT_EQ(missing[0], kO - 10) << Show(missing);
    EXPECT_EQ(missing[1], kO - 10) << Show(missing);

    SetLine(kO - 3, 5, 0.0f);
    const Points flat = Locate(kO - 20, kO + 40);
    EXPECT_EQ(flat[0], kO) << Show(flat);
}

// ---------------------------------------------------------------------------
// End search paths.

TEST_F(QrsLocalization, EndSearchEdgeCases) {
    struct Row {
        const char* name;
        std::vector<Knot> knots;
        int32_t end;
        Points expected;
    };
    const Row rows[] = {
        // No rise after the bottom: the end is the bottom itself.
        {"flat after the bottom", {{kO, 0}, {kO + 8, 100}, {kO + 16, -50}}, kO + 40,
         {kO, kO, 0, 0, kO + 8, kO + 16, 0, 0, kO + 16}},
        // Nothing climbs after the bottom; a later fall begins at the end of
        // the shelf: the search goes on from its apex and takes its descent
        // (P6 the apex).
        {"later fall after a shelf", {{kO, 0}, {kO + 8, 100}, {kO + 14, 0}, {kO + 30, 0}, {kO + 34, -40}},
         kO + 40, {kO, kO, 0, 0, kO + 8, kO + 14, kO + 30, 0, kO + 34}},
        // A shorter shelf: the later fall's apex walk climbs back over it
        // onto the main peak, so no later fall lies beyond the bottom and the
        // end stays there.
        {"later fall after a short shelf", {{kO, 0}, {kO + 8, 100}, {kO + 14, 0}, {kO + 20, 0}, {kO + 24, -40}},
         kO + 40, {kO, kO, 0, 0, kO + 8, kO + 14, 0, 0, kO + 14}},
        // After the climb from S a further descent of 30 (P6 its top) and a
        // climb of 30 after it (P7 the descent's bottom).
        {"further descent and climb",
         {{kO, 0}, {kO + 4, -10}, {kO + 10, 150}, {kO + 18, -40}, {kO + 24, 0}, {kO + 32, -30}, {kO + 40, 0}},
         kO + 50, {kO, kO + 4, 0, 0, kO + 10, kO + 18, kO + 24, kO + 32, kO + 40}},
        // A dip of 20 over 4 samples lies within the climb's longer reaches:
        // the climb from S crosses it.
        {"shallow dip crossed by the climb",
         {{kO, 0}, {kO + 4, -10}, {kO + 10, 150}, {kO + 18, -40}, {kO + 24, 0}, {kO + 28, -20}, {kO + 32, 0}},
         kO + 40, {kO, kO + 4, 0, 0, kO + 10, kO + 18, 0, 0, kO + 32}},
    };
    for (const Row& row : rows) {
        ResetProcessState();
        Draw(row.knots);
        SetLine(kO - 5, 20, 0.0f);
        const Points p = Locate(kO - 10, row.end);
        EXPECT_EQ(p, row.expected) << row.name << ": " << Show(p);
    }
}

// The climbs stop 30 above the line; without a line they compare with 32000
// and climb on into a raised segment.
TEST_F(QrsLocalization, ClimbFromBottomStopsThirtyAboveTheLine) {
    Draw({{kO, 0}, {kO + 8, 200}, {kO + 16, -40}, {kO + 26, 60}});
    SetLine(kO - 5, 20, 0.0f);
    const Points with_line = Locate(kO - 10, kO + 40);
    ClearLine();
    const Points without_line = Locate(kO - 10, kO + 40);
    EXPECT_EQ(with_line[8], kO + 23) << Show(with_line);  // last sample not above 30
    EXPECT_EQ(without_line[8], kO + 26) << Show(without_line);
}

// The walks read nothing beyond End + 3: whatever lies there, a window that
// cuts the complex gives the same points.
TEST_F(QrsLocalization, NothingBeyondTheWindowEndIsRead) {
    const std::vector<Knot> complex = {{kO, 0},       {kO + 4, -10},  {kO + 10, 150}, {kO + 18, -40},
                                       {kO + 24, 0},  {kO + 32, -30}, {kO + 40, 0}};
    for (int32_t end = kO + 16; end <= kO + 45; ++end) {
        ResetProcessState();
        Draw(complex);
        SetLine(kO - 5, 20, 0.0f);
        const Points clean = Locate(kO - 10, end);
        OneLeadSignal& w = WA().sig.LeadWorkBuffer;
        for (int x = end + 4; x <= kDrawnLength; ++x) w[x] = static_cast<int16_t>((x % 3 == 0) ? 700 : -700);
        EXPECT_EQ(Locate(kO - 10, end), clean) << "end " << end;
    }
}

// ---------------------------------------------------------------------------
// Shared state and empty windows.

TEST_F(QrsLocalization, SharedStateLeftByTheCall) {
    Draw({{kO, 0}, {kO + 4, -10}, {kO + 10, 150}, {kO + 18, -40}, {kO + 26, 0}});
    OneLeadSignal& w = WA().sig.LeadWorkBuffer;
    const int16_t around[5] = {1, 2, 3, 4, 6};
    for (int i = 0; i < 5; ++i) w[kO - 7 + i] = around[i];
    SetLine(kO - 5, 20, 0.0f);
    Locate(kO - 10, kO + 40);
    const AnalysisScratch& s = WA().scratch;
    EXPECT_EQ(s.TempReal2, 16.0f / 5.0f);  // the five samples around the reference, in single precision
    EXPECT_EQ(s.TempSum, 190);
    EXPECT_EQ(s.SearchParam1, 2);
    EXPECT_EQ(s.SearchParam2, 4);
    EXPECT_EQ(s.SearchParam3, 8);
    EXPECT_EQ(s.SearchParam4, 5);

    // A reference at sample 2 is no line: base level 0.
    SetLine(2, 20, 0.0f);
    Locate(kO - 10, kO + 40);
    EXPECT_EQ(s.TempReal2, 0.0f);
}

TEST_F(QrsLocalization, WindowWithoutFallGivesNineZeros) {
    struct Row {
        const char* name;
        std::vector<Knot> knots;
        int32_t start, end;
    };
    const Row rows[] = {
        {"too short (End - Start = 5)", {{kO, 0}, {kO + 4, -10}, {kO + 10, 150}, {kO + 18, -40}, {kO + 26, 0}},
         kO + 7, kO + 12},
        {"flat", {{kO, 0}, {kO + 1, 0}}, kO - 10, kO + 40},
        {"steadily rising", {{kO - 10, 0}, {kO + 60, 300}}, kO - 10, kO + 40},
        {"steps of at most 5", {{kO, 0}, {kO + 2, 5}, {kO + 4, 0}, {kO + 6, 5}, {kO + 8, 0}}, kO - 10, kO + 40},
    };
    for (const Row& row : rows) {
        // A complex found first: the empty window must clear its results.
        ResetProcessState();
        Draw({{kO, 0}, {kO + 4, -10}, {kO + 10, 150}, {kO + 18, -40}, {kO + 26, 0}});
        SetLine(kO - 5, 20, 0.0f);
        Locate(kO - 10, kO + 40);
        ASSERT_NE(WA().qrs.WorkQrsPoint4, 0);

        Draw(row.knots);
        EXPECT_EQ(Locate(row.start, row.end), Points{}) << row.name;
        EXPECT_EQ(WA().scratch.TempSum, 0) << row.name;
    }
}

// ---------------------------------------------------------------------------
// Missing samples.

// A -32000 sample takes part as a very low value: in a low trace it becomes
// the bottom of the main fall.
TEST_F(QrsLocalization, MissingSampleIsAVeryLowValue) {
    Draw({{kO, 0}, {kO + 4, -10}, {kO + 10, 150}, {kO + 18, -40}, {kO + 26, 0}});
    WA().sig.LeadWorkBuffer[kO + 30] = kNoSample;
    SetLine(kO - 5, 20, 0.0f);
    const Points p = Locate(kO - 10, kO + 40);
    EXPECT_EQ(p[5], kO + 30) << Show(p);
    EXPECT_EQ(WA().scratch.TempSum, WA().sig.LeadWorkBuffer[p[4]] - kNoSample);
}

// Next to a sample above 767 the 16-bit height of a rise from it overflows:
// the run-time range error that the request's guard turns into the error
// result, never a crash.
TEST_F(QrsLocalization, MissingSampleBelowAHighSampleIsARangeError) {
    // The missing sample is the foot of the R wave's rise.
    Draw({{kO, 0}, {kO + 10, 800}, {kO + 18, -40}, {kO + 26, 0}});
    WA().sig.LeadWorkBuffer[kO] = kNoSample;
    SetLine(kO - 5, 20, 0.0f);
    EXPECT_THROW(Locate(kO - 10, kO + 40), RangeError);

    // The same complex 767 high completes.
    Draw({{kO, 0}, {kO + 10, 767}, {kO + 18, -40}, {kO + 26, 0}});
    WA().sig.LeadWorkBuffer[kO] = kNoSample;
    EXPECT_NO_THROW(Locate(kO - 10, kO + 40));
}

// Complexes of the synthetic ECG (Gaussian waves; lead II with a small q
// wave, V2 with a deep S, V5 with a tall R), each located in a window from 10
// before the generator's QRS onset to 10 after its end, with a flat line
// ending 5 before the onset and without a line.  The apex is the drawn R
// apex and the bottom the lowest sample after it.  The generator marks the
// onset where the Gaussian tails begin; the left-flank walk stops where the
// signal comes within 7 of the line, 4 or 5 samples later, and the end lies
// up to 2 samples before the generator's.
TEST_F(QrsLocalization, SyntheticComplexes) {
    SyntheticEcgOptions o;
    o.lead_in_noise_uv = 0;
    const SyntheticEcg ecg = GenerateSyntheticEcg(o);
    ASSERT_GE(ecg.beats.size(), 10u);
    OneLeadSignal& w = WA().sig.LeadWorkBuffer;
    for (int lead_index : {kLeadII, kLeadV2, kLeadV5}) {
        const auto& samples = ecg.leads[lead_index];
        for (std::size_t i = 0; i < samples.size(); ++i) w[static_cast<long long>(i) + 1] = samples[i];
        for (const BeatAnnotation& b : ecg.beats) {
            int lowest = b.r_peak;
            for (int x = b.r_peak; x <= b.qrs_end; ++x)
                if (w[x] < w[lowest]) lowest = x;
            Points first{};
            for (bool line : {true, false}) {
                if (line)
                    SetLine(b.qrs_onset - 5, 10, 0.0f);
                else
                    ClearLine();
                const Points p = Locate(b.qrs_onset - 10, b.qrs_end + 10, b.qrs_onset);
                SCOPED_TRACE("lead index " + std::to_string(lead_index) + " R " + std::to_string(b.r_peak) +
                             (line ? " with line: " : " without line: ") + Show(p));
                EXPECT_EQ(p[4], b.r_peak);
                EXPECT_EQ(p[5], lowest);
                EXPECT_GE(p[0], b.qrs_onset);
                EXPECT_LE(p[0], b.qrs_onset + 5);
                EXPECT_GE(p[8], b.qrs_end - 4);
                EXPECT_LE(p[8], b.qrs_end);
                if (line)
                    first = p;
                else
                    EXPECT_EQ(p, first);  // a flat baseline: the line changes nothing
            }
        }
    }
}

}  // namespace
