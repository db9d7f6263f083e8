// Form of a cycle against a reference form: the ST-T deflection against its
// chord, the nested grade scales, the lead counts of the morphology
// comparison with the averaged cycle and with a reference cycle, and the
// polarity vote in groups of 12, 6 and 4 leads; last the vote on a
// generated ventricular extrasystole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analysis_stages.h"
#include "analysis/ectopy/ectopy.h"
#include "analysis/ectopy/morphology_grades.h"
#include "base/phrase_table.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"
#include "unit/analysis/measurement/measurement_fixture.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// Points of a lead's cycle whose ST-T stretch runs from the QRS onset to
// 115 samples after it (lowest point after the peak at +15, expected QT 100).
constexpr int kExpectedQt = 100;

class CycleMorphology : public MeasurementRecordTest {
protected:
    void SetUp() override {
        MeasurementRecordTest::SetUp();
        Layout(12);
    }
    // The lead quorums of the channel count, the cycles of group 1.
    static void Layout(int16_t channels, std::vector<int16_t> order = {}) {
        Prepare(channels, order);
        WorkArea& wa = WA();
        const int i = channels == 12 ? 0 : channels == 6 ? 1 : 2;
        const int16_t q2[] = {1, 1, 0}, q4[] = {3, 2, 1}, q5[] = {4, 3, 2}, q6[] = {6, 3, 2};
        wa.params.LeadQuorum2 = q2[i];
        wa.params.LeadQuorum4 = q4[i];
        wa.params.LeadQuorum5 = q5[i];
        wa.params.LeadQuorum6 = q6[i];
        wa.qtnorms.ExpectedQtSamples = kExpectedQt;
        for (int g = 1; g <= wa.layout.GroupCount; ++g) wa.cycles.CycleCount[g] = 2;
    }
    static void PlaceCycle(int lead, int c, int32_t onset) {
        CandidateTables& complexes = WA().lead_complexes;
        complexes.LeadQrsOnset[lead][c] = onset;
        complexes.LeadMainPeak[lead][c] = onset + 8;
        complexes.LeadPeakRightFoot[lead][c] = onset + 15;
        complexes.LeadQrsEnd[lead][c] = onset + 20;
    }
    static void Plateau(int lead, int from, int to, int16_t level) {
        for (int i = from; i <= to; ++i) WA().sig.AnalysisSignal[lead][i] = level;
    }
};

// ---------------------------------------------------------------------------
// ST-T deflection.

TEST_F(CycleMorphology, SegmentDeflectionOfTheStretch) {
    struct Case {
        std::string name;
        int16_t first, second;  // plateaus at 130..150 and 170..190
        uint8_t lead_class = 0;
        bool qrs_end = true;
        int16_t expected;
    };
    const std::vector<Case> cases = {
        {"biphasic +40 / -20: peak to peak", 40, -20, 0, true, 60},
        {"+40 / -10: the smaller phase below 30 %", 40, -10, 0, true, 40},
        {"+10 / -40: the negative phase", 10, -40, 0, true, -40},
        {"a single positive phase", 25, 0, 0, true, 25},
        {"a single negative phase", 0, -35, 0, true, -35},
        {"flat on the chord measures 1", 0, 0, 0, true, 1},
        {"lead class 4", 40, -20, 4, true, 0},
        {"lead class 5", 40, -20, 5, true, 0},
        {"lead class 3 is measured", 40, -20, 3, true, 60},
        {"no QRS end", 40, -20, 0, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Layout(12);
        WA().cycles.CycleCount[1] = 1;
        PlaceCycle(1, 1, 100);
        WA().lead_complexes.LeadCycleClass[1][1] = k.lead_class;
        if (!k.qrs_end) WA().lead_complexes.LeadQrsEnd[1][1] = 0;
        Plateau(1, 130, 150, k.first);
        Plateau(1, 170, 190, k.second);
        WA().mvalues.SegmentDeflectionValue = 99;
        EXPECT_EQ(SegmentDeflection(1, 1, 1), k.expected);
        EXPECT_EQ(WA().mvalues.SegmentDeflectionValue, k.expected);
    }
}

TEST_F(CycleMorphology, SegmentDeflectionStretchEnds) {
    // A wave at 170..190 lies past the next cycle's QRS onset at 160: the
    // stretch stops there and sees only the +30 plateau.
    PlaceCycle(1, 1, 100);
    PlaceCycle(1, 2, 160);
    Plateau(1, 130, 145, 30);
    Plateau(1, 165, 190, 80);
    EXPECT_EQ(SegmentDeflection(1, 1, 1), 30);
    // As the last cycle the stretch runs to the expected T end.
    WA().cycles.CycleCount[1] = 1;
    EXPECT_EQ(SegmentDeflection(1, 1, 1), 80);
    // The record's end cuts it short: the chord then climbs to the wave's
    // level at sample 180 (one unit per sample), and the quiet stretch
    // before the wave lies up to 62 below it (the rise of 15 on the wave is
    // below 30 % of that).
    WA().time.SampleCount = 180;
    EXPECT_EQ(SegmentDeflection(1, 1, 1), -62);
    // Without a QRS onset the chord starts at the QRS end.
    WA().time.SampleCount = 2500;
    WA().lead_complexes.LeadQrsOnset[1][1] = 0;
    Plateau(1, 100, 119, -50);
    EXPECT_EQ(SegmentDeflection(1, 1, 1), 80);
}

// ---------------------------------------------------------------------------
// Grade scales.

TEST(MorphologyGrades, AmplitudeScale) {
    struct Case {
        float a, r;
        int16_t grade;
    };
    const std::vector<Case> cases = {
        {10.0f, 10.0f, 0},
        {14.5f, 10.0f, 1},   // above 1.3 r and 4 mm more
        {14.0f, 10.0f, 0},   // 4 mm more is not above 4
        {18.5f, 10.0f, 2},   // above 1.6 r and 8 mm more
        {9.0f, 4.0f, 2},     // above 2 r with 5 mm more
        {25.0f, 10.0f, 3},   // above 2 r and 12 mm more
        {3.0f, 1.0f, 0},     // three times r, but only 2 mm more: the upper grades are not reached
        {5.5f, 10.0f, -1},   // below r / 1.4 by more than 4 mm
        {6.0f, 10.0f, 0},    // 4 mm less
        {4.5f, 10.0f, -1},   // below r / 2, but only 5.5 mm less
        {1.5f, 10.0f, -2},   // below r / 2 by more than 8 mm
        {1.0f, 5.5f, -2},    // below r / 3, 4.5 mm less
        {3.0f, 20.0f, -3},   // below r / 3 by more than 12 mm
        // 28 / 1.4 with the extended constant lies just above 20.
        {20.0f, 28.0f, -1},
    };
    for (const Case& k : cases)
        EXPECT_EQ(AmplitudeGrade(k.a, k.r), k.grade) << "a " << k.a << ", r " << k.r;
}

TEST(MorphologyGrades, DurationScale) {
    struct Case {
        float a, r;
        int16_t grade;
    };
    const std::vector<Case> cases = {
        {0.10f, 0.10f, 0},
        {0.14f, 0.10f, 1},
        {0.17f, 0.10f, 2},
        {0.24f, 0.10f, 3},
        {0.065f, 0.03f, 2},  // above 2 r, 0.035 s more
        {0.05f, 0.016f, 0},  // a reference below 0.02 s grades no lengthening
        {0.06f, 0.02f, 0},   // nor one of 0.02 s held in single precision, just below the extended 0.02
        {0.06f, 0.10f, -1},
        {0.04f, 0.10f, -2},
        {0.02f, 0.10f, -3},
        {0.09f, 0.10f, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(DurationGrade(k.a, k.r), k.grade) << "a " << k.a << ", r " << k.r;
}

TEST(MorphologyGrades, TWaveScale) {
    struct Case {
        int16_t tr, x, grade;
    };
    const std::vector<Case> cases = {
        {20, -40, -1},   // turned over, |D| = 60 is not above 110
        {20, -100, -2},  // turned over, |D| = 120
        {-20, 40, -1},
        {-20, 100, -2},
        {11, -31, -1},   // just past both levels
        {10, -31, 0},    // a reference of 10 is not upright enough; |D| = 41
        {100, 30, -1},   // shrank by 70
        {30, 100, 1},    // grew by 70
        {20, 70, 0},     // changed by 50
        {5, -100, 1},    // |D| = 105 above 60, the cycle's deflection the larger
    };
    for (const Case& k : cases) EXPECT_EQ(TWaveGrade(k.tr, k.x), k.grade) << "tr " << k.tr << ", x " << k.x;
}

// ---------------------------------------------------------------------------
// Morphology comparison.

// One lead of the comparison: the cycle's R, S and intrinsicoid time and
// the deflection of its ST-T stretch.
struct LeadForm {
    float r = 10.0f, s = 5.0f, intrinsicoid = 0.04f;
    int16_t deflection = 30;
    bool failed = false;
    uint8_t lead_class = 0;
};

struct Counts {
    int16_t total, deviating, similar;
    bool operator==(const Counts&) const = default;
};

class MorphologyComparison : public CycleMorphology {
protected:
    // Cycle 1 of each lead takes the given form; the averaged cycle's row
    // has R 10, S 5, intrinsicoid 0.04 s and T+ 3 mm (deflection 30); cycle
    // 2 is the same as that row.
    static void Set(const std::vector<LeadForm>& forms) {
        WorkArea& wa = WA();
        for (int lead = 1; lead <= 12; ++lead) {
            auto& row = wa.meas.Measurements.Values[lead];
            row[7] = 10.0f;
            row[10] = 5.0f;
            row[23] = 0.04f;
            row[13] = 3.0f;
            auto& ref = wa.points.CycleMeasures[lead][2];
            ref[7] = 10.0f;
            ref[10] = 5.0f;
            ref[23] = 0.04f;
        }
        for (std::size_t i = 0; i < forms.size(); ++i) {
            const int lead = static_cast<int>(i) + 1;
            const LeadForm& f = forms[i];
            PlaceCycle(lead, 1, 100);
            PlaceCycle(lead, 2, 400);
            Plateau(lead, 130, 200, f.deflection);
            auto& m = wa.points.CycleMeasures[lead][1];
            m[7] = f.r;
            m[10] = f.s;
            m[23] = f.intrinsicoid;
            wa.points.DelineationFailed[lead][1] = f.failed ? 1 : 0;
            wa.lead_complexes.LeadCycleClass[lead][1] = f.lead_class;
        }
    }
    static Counts Compare(int16_t reference) {
        Counts c{-1, -1, -1};
        CompareCycleMorphology(1, 1, reference, c.total, c.deviating, c.similar);
        return c;
    }
};

std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << "{total " << c.total << ", deviating " << c.deviating << ", similar " << c.similar << "}";
}

TEST_F(MorphologyComparison, LeadCountsAgainstTheAveragedCycle) {
    struct Case {
        std::string name;
        LeadForm form;
        Counts expected;  // one lead of the group differs, the 11 others are alike
    };
    const std::vector<Case> cases = {
        {"alike", {}, {0, 0, 12}},
        {"R larger, one point", {14.5f}, {1, 0, 12}},
        {"R and S larger, two points: neither", {14.5f, 9.5f}, {2, 0, 11}},
        {"R, S and T one point each: deviates", {14.5f, 9.5f, 0.04f, 100}, {3, 1, 11}},
        {"R two points", {18.5f}, {2, 1, 11}},
        {"intrinsicoid time three points", {10.0f, 5.0f, 0.13f}, {3, 1, 11}},
        {"T turned over", {10.0f, 5.0f, 0.04f, -40}, {1, 0, 12}},
        {"T turned over strongly", {10.0f, 5.0f, 0.04f, -90}, {2, 1, 11}},
        {"flat ST-T is measured (1)", {10.0f, 5.0f, 0.04f, 0}, {0, 0, 12}},
        {"a failed lead is not counted", {30.0f, 5.0f, 0.04f, 30, true}, {0, 0, 11}},
        {"a lead of class 4 has no deflection and is not counted", {30.0f, 5.0f, 0.04f, 30, false, 4}, {0, 0, 11}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Layout(12);
        std::vector<LeadForm> forms(12);
        forms[4] = k.form;
        Set(forms);
        EXPECT_EQ(Compare(0), k.expected);
    }
}

TEST_F(MorphologyComparison, LeadCountsAgainstAReferenceCycle) {
    std::vector<LeadForm> forms(12);
    forms[0] = {10.0f, 5.0f, 0.13f};       // no time grade against a cycle
    forms[1] = {18.5f};                    // R two points
    forms[2] = {10.0f, 5.0f, 0.04f, 100};  // T grew by 70 against its reference 30
    Set(forms);
    WorkArea& wa = WA();
    for (int lead = 1; lead <= 12; ++lead) wa.mvalues.ReferenceDeflection[lead] = 30;
    EXPECT_EQ(Compare(2), (Counts{3, 1, 11}));
    // A lead whose reference deflection is 0 is not counted, nor one whose
    // reference cycle failed.
    wa.mvalues.ReferenceDeflection[2] = 0;
    wa.points.DelineationFailed[4][2] = 1;
    EXPECT_EQ(Compare(2), (Counts{1, 0, 10}));
    // The reference values come from the reference cycle: an R of 18.5 mm
    // there makes lead 2 alike, one of 30 mm makes lead 5 two points smaller.
    wa.mvalues.ReferenceDeflection[2] = 30;
    wa.points.CycleMeasures[2][2][7] = 18.5f;
    wa.points.CycleMeasures[5][2][7] = 30.0f;
    EXPECT_EQ(Compare(2), (Counts{3, 1, 10}));
}

// ---------------------------------------------------------------------------
// Polarity vote.

// Kinds of lead for the vote, as CompareCycleToReference grades them
// against R 10, S 5, T+ 3 mm and a QRS of 0.08 s:
enum class Kind {
    kAlike,     // no grade
    kStrong,    // R 30: sum and amplitude grade 3, deviates
    kMild,      // R 12.5, S 7.5, T+ 6: sum grade 1 and T grade 1, deviates
    kWide,      // QRS 0.16 s: duration grade 3 only, does not deviate
    kNoPeak,    // no main peak: cannot be compared
    kStep,      // lead class 4: cannot be compared
    kFlat,      // no QRS amplitude: cannot be compared
};

class PolarityVote : public CycleMorphology {
protected:
    static void Set(int group, const std::vector<Kind>& kinds) {
        WorkArea& wa = WA();
        wa.refs.RefScoreThreshold = 0.08f;
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            const int16_t lead = LeadOfSlot(group, static_cast<int>(k) + 1);
            auto& ref = wa.points.CycleMeasures[lead][0];
            ref[7] = 10.0f;
            ref[10] = 5.0f;
            ref[13] = 3.0f;
            ref[28] = 0.08f;
            auto& m = wa.points.CycleMeasures[lead][1];
            m = ref;
            wa.lead_complexes.LeadMainPeak[lead][1] = 108;
            wa.lead_complexes.LeadCycleClass[lead][1] = 0;
            switch (kinds[k]) {
                case Kind::kAlike: break;
                case Kind::kStrong: m[7] = 30.0f; break;
                case Kind::kMild:
                    m[7] = 12.5f;
                    m[10] = 7.5f;
                    m[13] = 6.0f;
                    break;
                case Kind::kWide: m[28] = 0.16f; break;
                case Kind::kNoPeak: wa.lead_complexes.LeadMainPeak[lead][1] = 0; break;
                case Kind::kStep: wa.lead_complexes.LeadCycleClass[lead][1] = 4; break;
                case Kind::kFlat:
                    m[7] = 0.0f;
                    m[10] = 0.0f;
                    break;
            }
        }
    }
};

struct VoteCase {
    std::string name;
    std::vector<Kind> kinds;  // slot order of the group
    int16_t expected;
};

using K = Kind;
constexpr K A = K::kAlike, S = K::kStrong, M = K::kMild, W = K::kWide, N = K::kNoPeak;

TEST_F(PolarityVote, TwelveLeads) {
    const std::vector<VoteCase> cases = {
        {"all alike", {A, A, A, A, A, A, A, A, A, A, A, A}, 1},
        {"every limb lead and one chest lead deviate", {S, S, S, S, S, S, S, A, A, A, A, A}, 1},
        {"one chest lead missing, the limb leads deviate", {S, S, S, S, S, S, N, A, A, A, A, A}, 1},
        {"two chest and three limb leads deviate", {S, S, S, A, A, A, S, S, A, A, A, A}, 0},
        {"two chest leads and one limb lead: too few", {S, A, A, A, A, A, S, S, A, A, A, A}, 1},
        {"the same with two wide leads", {S, W, W, A, A, A, S, S, A, A, A, A}, 0},
        {"two missing chest leads count with three deviating limb leads", {S, S, S, A, A, A, N, N, A, A, A, A}, 0},
        {"two chest leads with six leads missing", {N, N, N, N, N, N, S, S, A, A, A, A}, 0},
        {"two chest leads with five leads missing", {N, N, N, N, N, A, S, S, A, A, A, A}, 1},
        {"lead class 4 and flat leads cannot be compared", {K::kStep, K::kFlat, N, N, N, N, S, S, A, A, A, A}, 0},
        // Three mild chest leads: K = 3 > 4.8 - 0 fails, Nw = 0.
        {"three mild chest leads", {A, A, A, A, A, A, M, M, M, A, A, A}, 1},
    };
    for (const VoteCase& k : cases) {
        SCOPED_TRACE(k.name);
        Layout(12);
        Set(1, k.kinds);
        EXPECT_EQ(CountLeadPolarities(1, 1), k.expected);
    }
}

TEST_F(PolarityVote, SixLeads) {
    // Group 1 holds I, II, III, V1, V2, V3.
    const std::vector<int16_t> order = {1, 2, 3, 7, 8, 9, 4, 5, 6, 10, 11, 12};
    const std::vector<VoteCase> cases = {
        {"one chest and two limb leads", {S, S, A, S, A, A}, 0},
        {"one chest and one limb lead", {S, A, A, S, A, A}, 1},
        {"one chest and one limb lead, two leads missing", {S, N, N, S, A, A}, 0},
        {"one chest and one limb lead, one lead missing", {S, N, A, S, A, A}, 1},
        {"three limb leads, no chest lead", {S, S, S, A, A, A}, 1},
    };
    for (const VoteCase& k : cases) {
        SCOPED_TRACE(k.name);
        Layout(6, order);
        Set(1, k.kinds);
        EXPECT_EQ(CountLeadPolarities(1, 1), k.expected);
    }
}

TEST_F(PolarityVote, FourLeads) {
    const std::vector<VoteCase> cases = {
        {"a strong lead and a missing one", {S, N, A, A}, 0},
        {"a strong lead alone has grade points enough", {S, A, A, A}, 0},
        {"a mild lead alone", {M, A, A, A}, 1},
        {"a mild lead and a missing one", {M, N, A, A}, 0},
        {"a mild lead and a flat one", {M, K::kFlat, A, A}, 0},
        {"a wide lead does not deviate", {W, N, A, A}, 1},
        {"all alike", {A, A, A, A}, 1},
    };
    for (const VoteCase& k : cases) {
        SCOPED_TRACE(k.name);
        Layout(4);
        Set(2, k.kinds);  // group 2: aVL, aVF, V1, V2
        EXPECT_EQ(CountLeadPolarities(2, 1), k.expected);
    }
}

// ---------------------------------------------------------------------------
// A generated ventricular extrasystole: QRS about 145 ms, discordant T, no P
// wave, coupling 0.6 of the RR and a full compensatory pause.

class GeneratedExtrasystole : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
};

TEST_F(GeneratedExtrasystole, FormDeviatesAndStaysVentricular) {
    SyntheticEcgOptions o;
    std::vector<BeatPlan> beats(12, BeatPlan{});
    beats[6] = {BeatKind::kPvc, 0.48};
    beats[7].rr_s = 1.12;
    o.beats = beats;
    LoadIntoWorkArea(GenerateSyntheticEcg(o));
    WorkArea& wa = WA();
    wa.patient.PatientAge = 40;
    PrepareGroupBeats();
    ASSERT_EQ(wa.run.AbortFlag, 0);
    ProcessCycleTWaves();
    DelineateCycles();
    ASSERT_EQ(wa.run.AbortFlag, 0);
    ASSERT_EQ(wa.cycles.CycleCount[1], 12);
    ASSERT_EQ(wa.cycles.CycleStatus[1][7], 4);

    EXPECT_EQ(CountLeadPolarities(1, 7), 0);
    for (int c : {3, 5, 9}) EXPECT_EQ(CountLeadPolarities(1, c), 1) << "cycle " << c;
    for (int c = 1; c <= 12; ++c)
        if (wa.cycles.CycleStatus[1][c] == 4)
            wa.final_stage.CycleFormMatch[1][c] = CountLeadPolarities(1, static_cast<int16_t>(c));
    CheckPrematurity();
    EXPECT_EQ(wa.cycles.CycleStatus[1][7], 4);
    EXPECT_EQ(wa.beatpass.VentricularEctopyCode, 2);
}

}  // namespace
