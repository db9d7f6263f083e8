// P waves that do not lead the QRS at one PQ make no sinus rhythm and no
// pre-excitation: a wide-QRS tachycardia whose atria beat on their own, or
// follow its complexes with retrograde P waves, reads as the wide-QRS
// tachycardia, urgent, with nothing read off its complexes.
// A sinus rhythm and a pre-excitation, whose P waves lead every QRS at one
// PQ, keep their reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/dissociation_recordings.h"
#include "support/fast_wide_rhythm_recordings.h"
#include "support/process_state.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

const std::string kWide = "-Тахикардический ритм с широкими комплексами QRS (желудочковая тахикардия не исключена) с ЧСС ";

class DissociatedPAnswer : public DefaultTablesTest {};

void ExpectLevel(const ordered_json& doc, const std::string& level) {
    EXPECT_EQ(doc["commonRec"]["code"], level);
    EXPECT_EQ(doc["decision"]["cito"], level == "7" ? "true" : "false");
}

// The level a case names, or, where it names none, any level but 7 and no
// cito.
void ExpectLevelOrNotUrgent(const ordered_json& doc, const char* level) {
    if (level != nullptr) {
        ExpectLevel(doc, level);
        return;
    }
    EXPECT_NE(doc["commonRec"]["code"], "7");
    EXPECT_EQ(doc["decision"]["cito"], "false");
}

// The lead groups of a recording as a case's name ends.
const char* LayoutName(LeadGroups groups) {
    switch (groups) {
        case LeadGroups::kTwoOfSix: return ", two lead groups of six";
        case LeadGroups::kThreeOfFour: return ", three lead groups of four";
        default: return "";
    }
}

// The answer to the case's recording stored in `groups`, from a fresh
// process state, its lines checked.
ordered_json AnswerStoredInLeadGroups(const LinesCase& c, LeadGroups groups) {
    ResetProcessState();
    ordered_json doc = AnswerToEdf(EdfInGroups(c.options, groups));
    ExpectLines(ConclusionLines(doc), c.must, c.must_not);
    return doc;
}

// A sinus tachycardia at `bpm` through a complete left or right
// bundle-branch block, its intervals spread by up to 2 % either way, with a
// ventricular extrasystole at three quarters of the interval in place of
// its 7th and 16th beats, 10 s at `rate` samples per second, the PQ
// 0.10 s at 150 per minute and faster.
SyntheticEcgOptions SinusTachycardiaWithBlockAndExtrasystoles(bool left, double bpm, int rate) {
    SyntheticEcgOptions o = left ? LeftBundleBranchBlock(70) : RightBundleBranchBlock(70);
    o.sample_rate = rate;
    if (bpm >= 150) o.pq_s = 0.10;
    const double rr = 60.0 / bpm;
    // Uniform draws from the generator's 32-bit output: the same intervals
    // with every standard library.
    std::mt19937 draw(static_cast<uint32_t>(bpm) + static_cast<uint32_t>(rate) + (left ? 0u : 1u));
    for (int k = 0; k < static_cast<int>(9.3 / rr); ++k) {
        BeatPlan b;
        b.rr_s = rr * (1.0 + 0.02 * (2.0 * static_cast<double>(draw()) / 4294967296.0 - 1.0));
        if (k == 6 || k == 15) {
            b.kind = BeatKind::kPvc;
            b.rr_s = 0.75 * rr;
        }
        o.beats.push_back(b);
    }
    return o;
}

// A sinus rhythm at `bpm` through the bundle-branch block of `o` whose
// every `every`-th beat is a supraventricular extrasystole (its own P wave,
// the normal complex) at `coupling` of the sinus interval, the beat after
// it at `pause` of it, from 0.5 s to 9.5 s.
SyntheticEcgOptions SinusWithSupraventricularExtrasystolesEvery(SyntheticEcgOptions o, double bpm, int every,
                                                                double coupling, double pause, int rate) {
    const double step = 60.0 / bpm;
    std::vector<BeatPlan> beats;
    bool after_early = false;
    for (double t = o.first_r_s; t < o.duration_s - 0.5;) {
        const int i = static_cast<int>(beats.size());
        const bool early = i > 0 && i % every == every - 1;
        BeatPlan b{early ? BeatKind::kPac : BeatKind::kNormal, (early ? coupling : after_early ? pause : 1.0) * step};
        if (i > 0) t += b.rr_s;
        beats.push_back(b);
        after_early = early;
    }
    o.beats = beats;
    o.heart_rate_bpm = bpm;
    o.sample_rate = rate;
    return o;
}

// A row's name: "140 per minute, PQ 0.30 s, 250 per second, seed 701".
std::string RateAndPqName(double bpm, double pq_s, int rate, uint32_t seed) {
    return std::to_string(static_cast<int>(bpm)) + " per minute, PQ " + std::to_string(pq_s).substr(0, 4) + " s, " +
           std::to_string(rate) + " per second, seed " + std::to_string(seed);
}

// A sinus rhythm at `bpm` per minute through a complete left (`left`) or
// right bundle-branch block, every P wave conducted at `pq_s`, drawn at
// `rate` samples per second.
SyntheticEcgOptions SinusThroughBlock(bool left, uint32_t seed, double bpm, double pq_s, int rate) {
    SyntheticEcgOptions o = left ? LeftBundleBranchBlock(seed) : RightBundleBranchBlock(seed);
    o.heart_rate_bpm = bpm;
    o.pq_s = pq_s;
    o.sample_rate = rate;
    return o;
}

}  // namespace

// A sinus tachycardia at 130-150 per minute through a complete bundle-branch
// block with two early ventricular extrasystoles: a P wave before every
// blocked complex at one PQ, the extrasystoles wide and of another form.
// They are no captures of a regular wide rhythm (a capture is narrower than
// its complexes): the sinus rhythm with its block and the extrasystoles,
// never the wide-QRS tachycardia, not urgent.
TEST_F(DissociatedPAnswer, SinusTachycardiaWithABlockAndVentricularExtrasystolesIsNoWideTachycardia) {
    const struct {
        const char* name;
        bool left;
        double bpm;
        int rate;
    } draws[] = {{"right bundle-branch block, 130 per minute, 250 per second", false, 130, 250},
                 {"left bundle-branch block, 130 per minute, 500 per second", true, 130, 500},
                 {"left bundle-branch block, 140 per minute, 500 per second", true, 140, 500},
                 {"right bundle-branch block, 150 per minute, 500 per second", false, 150, 500}};
    for (const auto& d : draws) {
        SCOPED_TRACE(d.name);
        const LinesCase c{d.name,
                          SinusTachycardiaWithBlockAndExtrasystoles(d.left, d.bpm, d.rate),
                          AllLeads(),
                          {"-Синусовый ритм с ЧСС ", "-Желудочковая экстрасистолия",
                           d.left ? "-Полная блокада левой ножки пучка Гиса" : "блокада правой ножки пучка Гиса"},
                          {"широкими комплексами", "Фибрилляция", kUndetermined}};
        const ordered_json doc = AnswerWithLines(c);
        ExpectLevelOrNotUrgent(doc, nullptr);
    }
}

// Ventricular tachycardia at 140 per minute with a QRS of 0.15-0.16 s and
// sinus P waves at 75 per minute conducting none of the complexes, at the
// three sample rates: the averaged P wave stands upright in I and II, but
// the P waves found before the complexes agree on no PQ (the PQ of the ECG
// is 0).  A rhythm whose P waves precede every QRS at a PQ changing from
// 0.06 to 0.16 s beat to beat at 120 per minute gives a PQ of the ECG with
// the PQ of the cycles spread over more than 0.04 s.  Neither is sinus.
TEST_F(DissociatedPAnswer, WideTachycardiaWithoutASteadyPqIsNotSinus) {
    std::vector<std::string> none = {"Синусов", "WPW", "Фибрилляция", "Трепетание", kUndetermined};
    none.insert(none.end(), kComplexFindings.begin(), kComplexFindings.end());
    const LinesCase cases[] = {
        {"ventricular tachycardia at 140 per minute, 250 per second", DissociatedTachycardia(9, 250, 140, 2.2, 0.65),
         AllLeads(), {kWide}, none, "7"},
        {"ventricular tachycardia at 140 per minute, 250 per second, another draw",
         DissociatedTachycardia(12, 250, 140, 2.2, 0.65), AllLeads(), {kWide}, none, "7"},
        {"ventricular tachycardia at 140 per minute, 500 per second", DissociatedTachycardia(16, 500, 140, 2.2, 0.25),
         AllLeads(), {kWide}, none, "7"},
        {"ventricular tachycardia at 140 per minute, 1000 per second", DissociatedTachycardia(19, 1000, 140, 2.1, 0.25),
         AllLeads(), {kWide}, none, "7"},
        {"P waves before every QRS at a changing PQ, 120 per minute", IsorhythmicDissociation(11, 120, 2.0), AllLeads(),
         {kWide}, none, "7"},
        {"P waves before every QRS at a changing PQ, 120 per minute, another draw", IsorhythmicDissociation(53, 120, 2.0),
         AllLeads(), {kWide}, none, "7"},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectLevel(AnswerWithLines(c), c.level);
    }
}

// Ventricular tachycardias at 120-140 per minute, of the generator's own
// complexes and of a left bundle-branch form, whose sinus P waves beat apart
// from them at half their rate or nearly at it, 250 per second.  At 120
// per minute the P waves standing clear before a few complexes agree on a
// short PQ (0.07-0.10 s) while most complexes show none.  At 130-140 per
// minute with P waves at 0.98 of the rate, averaged over all the cycles,
// the stretch before the QRS holds a P-shaped hump 0.21-0.30 s before it,
// the slowly drifting P waves with the T wave's own departure from its lead
// vector, which the odd and the even cycles, or the earlier and the later
// half, hold at another size.  Of a left bundle-branch form at 120 and
// 150 per minute with P waves at 0.98 of the rate the halves hold that
// hump at nearly one size (the P waves drift a fiftieth of the cycle from
// complex to complex, and each half spreads over much the same stretch),
// while the quarters of the recording hold it at sizes from none to 1.75
// times the whole average's.  Each read "-Синусовый ритм с ЧСС ... / -Синусовая тахикардия",
// level 4 or 5, no cito.  None is sinus: the wide-QRS tachycardia line,
// urgent, nothing read off its complexes.
TEST_F(DissociatedPAnswer, WideTachycardiaWithPWavesAtHalfOrNearlyItsRateIsNotSinus) {
    std::vector<std::string> none = {"Синусов", "WPW", "Фибрилляция", "Трепетание", kUndetermined};
    none.insert(none.end(), kComplexFindings.begin(), kComplexFindings.end());
    struct Draw {
        bool left_form;
        double bpm, p_share;  // the P waves' rate as a share of the complexes'
        uint32_t seed;
    };
    const Draw draws[] = {{false, 120, 0.90, 1}, {false, 120, 0.52, 4}, {true, 120, 0.52, 3},
                          {true, 120, 0.90, 2},  {false, 140, 0.98, 2}, {true, 130, 0.98, 1},
                          {true, 120, 0.98, 102}, {true, 150, 0.98, 104}};
    for (const Draw& d : draws) {
        const std::string name = std::string(d.left_form ? "left bundle-branch form, " : "") +
                                 std::to_string(static_cast<int>(d.bpm)) + " per minute, P waves at " +
                                 std::to_string(d.p_share).substr(0, 4) + " of the rate, seed " +
                                 std::to_string(d.seed);
        SyntheticEcgOptions o = d.left_form ? LeftBundleFormVentricularTachycardia(d.bpm, d.bpm * d.p_share, 250)
                                            : DissociatedVentricularTachycardia(d.bpm, d.bpm * d.p_share, 250, 0.3, 0.5);
        o.seed = d.seed;
        const LinesCase c = {name.c_str(), o, AllLeads(), {kWide}, none, "7"};
        SCOPED_TRACE(c.name);
        ExpectLevel(AnswerWithLines(c), c.level);
    }
}

// A ventricular tachycardia at 150 per minute conducted back to the atria
// one to one: a retrograde P wave inverted in II, III and aVF stands after
// every complex at one RP (0.16 or 0.22 s from the R apex), and so at one
// interval before the next complex, at 250, 500 and 1000 samples per
// second.  Such P waves make no sinus or atrial rhythm: the wide-QRS
// tachycardia line, urgent, nothing read off its complexes.  In other
// draws at 150 per minute the stretch before the QRS, averaged over the
// cycles, dips below the baseline in II, III and aVF nearer the QRS (the
// retrograde P wave) while the T wave's departure from its own lead
// vector leaves an upright hump on the upright T wave farther from it;
// that hump was taken for a sinus P wave ("-Синусовый ритм с ЧСС 150
// уд/мин. / -Синусовая тахикардия", level 2 or 5, no cito), and so was,
// at 250 per second, an upright hump 0.13 s before the QRS that the
// earlier and the later half of the recording hold at sizes a quarter
// apart.
TEST_F(DissociatedPAnswer, RetrogradePWavesMakeNoSinusRhythm) {
    std::vector<std::string> none = {"Синусов", "предсерд", "АВ-соединения", "WPW", "Трепетание", kUndetermined};
    none.insert(none.end(), kComplexFindings.begin(), kComplexFindings.end());
    const LinesCase cases[] = {
        {"RP 0.16 s, 250 per second", RetrogradeConductedTachycardia(32, 250, 150, 0.16), AllLeads(), {kWide}, none,
         "7"},
        {"RP 0.16 s, 500 per second", RetrogradeConductedTachycardia(33, 500, 150, 0.16), AllLeads(), {kWide}, none,
         "7"},
        {"RP 0.22 s, 500 per second", RetrogradeConductedTachycardia(33, 500, 150, 0.22), AllLeads(), {kWide}, none,
         "7"},
        {"RP 0.22 s, 1000 per second", RetrogradeConductedTachycardia(35, 1000, 150, 0.22), AllLeads(), {kWide},
         none, "7"},
        {"RP 0.16 s, 500 per second, seed 821", RetrogradeConductedTachycardia(821, 500, 150, 0.16), AllLeads(),
         {kWide}, none, "7"},
        {"RP 0.22 s, 500 per second, seed 9", RetrogradeConductedTachycardia(9, 500, 150, 0.22), AllLeads(), {kWide},
         none, "7"},
        {"RP 0.16 s, 250 per second, seed 7", RetrogradeConductedTachycardia(7, 250, 150, 0.16), AllLeads(), {kWide},
         none, "7"},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectLevel(AnswerWithLines(c), c.level);
    }
}

// The same tachycardia at 150 per minute, RP 0.16 s, in other draws: the
// averaged cycle finds the retrograde P wave, inverted in two inferior
// leads, 0.14-0.15 s before the next complex, and only 0.05-0.11 s after
// the end of its own complex of 0.15-0.21 s.  It is the P wave of the
// complex before, no low-atrial rhythm: the wide-QRS tachycardia line at
// the rate of the complexes, urgent, and no injury read off the P wave on
// the ST segment.
TEST_F(DissociatedPAnswer, RetrogradePWaveCloserAfterTheComplexThanBeforeTheNextIsNoAtrialRhythm) {
    std::vector<std::string> none = {"Синусов", "предсерд", "АВ-соединения", "WPW", "Трепетание", kUndetermined};
    none.insert(none.end(), kComplexFindings.begin(), kComplexFindings.end());
    struct Draw {
        uint32_t seed;
        int rate;
    };
    const Draw draws[] = {{283, 250}, {284, 250}, {286, 250}, {281, 500}, {294, 500}, {291, 1000}};
    for (const Draw& d : draws) {
        const std::string name = "seed " + std::to_string(d.seed) + ", " + std::to_string(d.rate) + " per second";
        const LinesCase c = {name.c_str(), RetrogradeConductedTachycardia(d.seed, d.rate, 150, 0.16), AllLeads(),
                             {kWide + "150 уд/мин."}, none, "7"};
        SCOPED_TRACE(c.name);
        ExpectLevel(AnswerWithLines(c), c.level);
    }
}

// P waves that lead every QRS at one PQ keep their reading: a sinus
// tachycardia through a left bundle-branch block at 120 and 150 per minute
// (its P wave at the end of the T wave), a pre-excitation at 70 per minute,
// a normal sinus rhythm and a first-degree AV block.  The ventricular
// tachycardias at 130 and 170 per minute read as before.
TEST_F(DissociatedPAnswer, PWavesAtASteadyPqKeepTheirReading) {
    SyntheticEcgOptions first_degree = PlainRecording();
    first_degree.pq_s = 0.30;
    const std::vector<std::string> no_wide = {"широкими комплексами", kUndetermined};
    const LinesCase cases[] = {
        {"sinus tachycardia, left bundle-branch block, 120 per minute", RegularLbbbTachycardia(120), AllLeads(),
         {"-Синусовый ритм с ЧСС ", "-Синусовая тахикардия", "-Полная блокада левой ножки пучка Гиса"}, no_wide, "5"},
        {"sinus tachycardia, left bundle-branch block, 150 per minute", RegularLbbbTachycardia(150), AllLeads(),
         {"-Синусовый ритм с ЧСС ", "-Синусовая тахикардия", "-Полная блокада левой ножки пучка Гиса"}, no_wide, "5"},
        {"pre-excitation at 70 per minute", PreExcitationPatternAt(70), AllLeads(),
         {"-Синусовый ритм с ЧСС  70", "-Феномен WPW"}, no_wide},
        {"normal sinus rhythm", PlainRecording(), AllLeads(), {"-Синусовый ритм с ЧСС  72"}, no_wide, "1"},
        {"first-degree AV block", first_degree, AllLeads(), {"-Синусовый ритм с ЧСС  72", "-АВ-блокада I степени"},
         no_wide, "2"},
        {"ventricular tachycardia at 130 per minute", VentricularTachycardiaAt(130), AllLeads(), {kWide},
         {"Синусов", "WPW"}, "7"},
        {"ventricular tachycardia at 170 per minute", VentricularTachycardiaAt(170), AllLeads(), {kWide},
         {"Синусов", "WPW"}, "7"},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        if (c.level != nullptr) ExpectLevel(doc, c.level);
    }
}

// A sinus tachycardia at 100-105 per minute through a complete left
// bundle-branch block with a first-degree AV block (PQ 0.26-0.28 s): each
// P wave stands on the end of the T wave before, upright in II, III and aVF
// and inverted there in I, where the T wave is inverted.  The P wave of I
// that the averaged cycle finds is the end of that T wave; II and III deny
// it (I = II - III).  Each reads the sinus rhythm with its block, never the
// wide-QRS tachycardia, not urgent (the PQ measured from the P onset found
// on the T wave comes out shorter than drawn, 0.20-0.23 s).  Drawn at 100
// per minute, the wide complexes' peaks placed a sample early or late from
// beat to beat give some draws a mean RR of 151 samples (99 per minute):
// those read "-Ритм не определён" beside the block (PQ 0.28-0.32 s), the
// P wave of I left negative and, at 0.32 s, no P wave found on the T wave.
// Where III's P wave stands on the T wave's end as well it measures nearly
// as large as that of II (1.0 mm beside 1.27 mm), so that II and III alone
// no longer deny the negative P wave of I: "-Ритм не определён", or the
// wide-QRS tachycardia line, urgent; aVF, upright and far smaller than II,
// denies it.
TEST_F(DissociatedPAnswer, SinusTachycardiaWithABlockAndALongPqIsNoWideTachycardia) {
    struct Draw {
        uint32_t seed;
        double bpm, pq_s;
        int rate;
    };
    const Draw draws[] = {{11, 100, 0.28, 250}, {12, 100, 0.28, 500}, {13, 100, 0.28, 1000},
                          {17, 105, 0.26, 250}, {16, 105, 0.26, 500}, {16, 105, 0.26, 1000},
                          {108, 100, 0.32, 250},  {110, 100, 0.28, 500}, {105, 100, 0.32, 1000},
                          {107, 100, 0.28, 250},  {108, 100, 0.28, 250}};
    for (const Draw& d : draws) {
        SyntheticEcgOptions o = LeftBundleBranchBlock(d.seed);
        o.heart_rate_bpm = d.bpm;
        o.pq_s = d.pq_s;
        o.sample_rate = d.rate;
        const std::string name = RateAndPqName(d.bpm, d.pq_s, d.rate, d.seed);
        const LinesCase c = {name.c_str(), o, AllLeads(),
                             {"-Синусовый ритм с ЧСС ", "-Полная блокада левой ножки пучка Гиса"},
                             {"широкими комплексами", kUndetermined}, "5"};
        SCOPED_TRACE(c.name);
        ExpectLevel(AnswerWithLines(c), c.level);
    }
}

// A sinus tachycardia at 110-120 per minute through a complete left
// bundle-branch block whose P wave stands on the T wave before at one PQ of
// 0.20-0.24 s: the single cycles find it a little earlier or later on the
// T wave's slope, their PQs spread over more than 0.04 s as dissociated P
// waves do, yet the stretch averaged over every part of the cycles shows one
// P wave before each QRS.  Each reads the sinus rhythm with its block (and
// the first-degree AV block at 0.24 s), never the wide-QRS tachycardia, not
// urgent.
TEST_F(DissociatedPAnswer, SinusTachycardiaWithABlockAndTheCyclePqSpreadOnTheTWaveIsNoWideTachycardia) {
    struct Draw {
        uint32_t seed;
        double bpm, pq_s;
        int rate;
        bool first_degree;
    };
    const Draw draws[] = {{103, 110, 0.24, 250, true}, {104, 110, 0.24, 1000, true}, {101, 120, 0.20, 1000, false}};
    for (const Draw& d : draws) {
        SyntheticEcgOptions o = LeftBundleBranchBlock(d.seed);
        o.heart_rate_bpm = d.bpm;
        o.pq_s = d.pq_s;
        o.sample_rate = d.rate;
        const std::string name = RateAndPqName(d.bpm, d.pq_s, d.rate, d.seed);
        std::vector<std::string> must = {"-Синусовый ритм с ЧСС ", "-Полная блокада левой ножки пучка Гиса"};
        std::vector<std::string> must_not = {"широкими комплексами", kUndetermined};
        (d.first_degree ? must : must_not).push_back("-АВ-блокада I степени");
        const LinesCase c = {name.c_str(), o, AllLeads(), must, must_not, "5"};
        SCOPED_TRACE(c.name);
        ExpectLevel(AnswerWithLines(c), c.level);
    }
}

// A sinus tachycardia at 120 per minute through a complete left or right
// bundle-branch block at a PQ of 0.17-0.18 s: each P wave stands on the end
// of the T wave before, upright in II and aVF, and the averaged cycle
// measures the T wave's end as a negative P wave in I and in III alike.
// With II and aVF upright, I and III cannot both hold a negative P wave
// (I + III = II): the one of I is no P wave.  Each reads the sinus rhythm
// with its block, never the wide-QRS tachycardia.
TEST_F(DissociatedPAnswer, SinusTachycardiaWhosePWaveEndsTheTWaveOfIAndIIIIsNoWideTachycardia) {
    struct Draw {
        bool left;
        double pq_s;
        int rate;
        uint32_t seed;
    };
    const Draw draws[] = {{true, 0.18, 250, 704}, {true, 0.18, 500, 705}, {false, 0.17, 1000, 29}};
    for (const Draw& d : draws) {
        SyntheticEcgOptions o = d.left ? LeftBundleBranchBlock(d.seed) : RightBundleBranchBlock(d.seed);
        o.heart_rate_bpm = 120;
        o.pq_s = d.pq_s;
        o.sample_rate = d.rate;
        const std::string name = std::string(d.left ? "left" : "right") + " bundle-branch block, PQ " +
                                 std::to_string(d.pq_s).substr(0, 4) + " s, " + std::to_string(d.rate) +
                                 " per second, seed " + std::to_string(d.seed);
        const LinesCase c = {name.c_str(), o, AllLeads(),
                             {"-Синусовый ритм с ЧСС ", d.left ? "-Полная блокада левой ножки пучка Гиса"
                                                               : "блокада правой ножки пучка Гиса"},
                             {"широкими комплексами", kUndetermined}};
        SCOPED_TRACE(c.name);
        ExpectLevelOrNotUrgent(AnswerWithLines(c), c.level);
    }
}

// A sinus tachycardia at 130 and 140 per minute through a complete left
// bundle-branch block with a first-degree AV block (PQ 0.28-0.32 s): each P
// wave starts where the complex before ends and stands on its ST segment,
// before the T wave's apex.  The fused end of every complex runs over that
// P wave, and so do the median and lower-quartile widths; the leads' own
// ends stop short of it.  Each reads the sinus rhythm with its block and a
// long PQ, never the wide-QRS tachycardia, not urgent.
TEST_F(DissociatedPAnswer, SinusTachycardiaWhosePWaveFollowsRightOnTheComplexIsNoWideTachycardia) {
    struct Draw {
        double bpm, pq_s;
        int rate;
        uint32_t seed;
    };
    const Draw draws[] = {{140, 0.28, 250, 761}, {130, 0.32, 500, 762}, {140, 0.30, 250, 763}};
    for (const Draw& d : draws) {
        SyntheticEcgOptions o = LeftBundleBranchBlock(d.seed);
        o.heart_rate_bpm = d.bpm;
        o.pq_s = d.pq_s;
        o.sample_rate = d.rate;
        const std::string name = RateAndPqName(d.bpm, d.pq_s, d.rate, d.seed);
        const LinesCase c = {name.c_str(), o, AllLeads(),
                             {"-Синусовый ритм с ЧСС ", "-АВ-блокада I степени",
                              "-Полная блокада левой ножки пучка Гиса"},
                             {"широкими комплексами", kUndetermined}, "5"};
        SCOPED_TRACE(c.name);
        ExpectLevel(AnswerWithLines(c), c.level);
    }
}

// A sinus tachycardia at 130 and 140 per minute through a complete right
// bundle-branch block with a first-degree AV block (PQ 0.30-0.32 s): each P
// wave, upright in the inferior leads, starts where the complex before ends,
// and the ST level read there is the P wave's rise.  Each reads the sinus
// rhythm with its block, no acute injury, not urgent.  Stored in three lead
// groups of four, the complexes' fused ends may stop at the P wave's own
// summit, short of the T wave's slope beyond it, which leaves II only a
// shallow dip between the two: the P wave is still the one before every
// complex, and its ST level is not read as raised.
TEST_F(DissociatedPAnswer, SinusTachycardiaWhosePWaveStandsOnTheStSegmentReadsNoAcuteInjury) {
    struct Draw {
        double bpm, pq_s;
        int rate;
        uint32_t seed;
        LeadGroups groups = LeadGroups::kOne;
    };
    constexpr LeadGroups kThree = LeadGroups::kThreeOfFour;
    const Draw draws[] = {{140, 0.30, 250, 701}, {140, 0.32, 250, 700},         {130, 0.30, 250, 700},
                          {130, 0.32, 500, 701}, {130, 0.32, 500, 101, kThree}, {130, 0.32, 500, 104, kThree}};
    for (const Draw& d : draws) {
        SyntheticEcgOptions o = RightBundleBranchBlock(d.seed);
        o.heart_rate_bpm = d.bpm;
        o.pq_s = d.pq_s;
        o.sample_rate = d.rate;
        const std::string name = RateAndPqName(d.bpm, d.pq_s, d.rate, d.seed) + LayoutName(d.groups);
        const LinesCase c = {name.c_str(), o, AllLeads(),
                             {"-Синусовый ритм с ЧСС ", "-Полная блокада правой ножки пучка Гиса"},
                             {"Острое повреждение", "широкими комплексами", kUndetermined}};
        SCOPED_TRACE(c.name);
        ExpectLevelOrNotUrgent(
            d.groups == LeadGroups::kOne ? AnswerWithLines(c) : AnswerStoredInLeadGroups(c, d.groups), nullptr);
    }
}

// A sinus tachycardia at 110 and 120 per minute through a complete left or
// right bundle-branch block with a first-degree AV block (PQ 0.24-0.32 s):
// each P wave stands on the T wave before, where the T end found runs over
// it and no single cycle shows a P wave of its own.  The stretch before the
// QRS, averaged over the cycles and cleared of the T wave's lead vector,
// holds it: upright in II and in I or aVF at one PQ.  Each reads the sinus
// rhythm with its block, never the wide-QRS tachycardia, not urgent.  Beside
// them, ventricular tachycardias of a superior axis with dissociated P
// waves, ones conducted back to the atria (retrograde P waves inverted in
// II, III and aVF at one RP; at 130 per minute the stretch before the QRS
// is that inverted wave, and what the T wave's lead vector leaves of it is
// no P wave) keep the wide-QRS tachycardia line, urgent, while a flutter
// at 2:1 through a right bundle-branch block reads flutter with the block,
// not urgent.  The same holds of such draws
// and tachycardias stored in two lead groups of six or three of four, each
// group's leads averaged over its own cycles.
TEST_F(DissociatedPAnswer, PWaveOnTheTWaveBeforeEveryComplexMakesASinusRhythm) {
    const std::string kLbbb = "-Полная блокада левой ножки пучка Гиса";
    const std::string kRbbb = "блокада правой ножки пучка Гиса";
    struct Draw {
        bool left;
        double bpm, pq_s;
        int rate;
        uint32_t seed;
        LeadGroups groups = LeadGroups::kOne;
    };
    constexpr LeadGroups kTwo = LeadGroups::kTwoOfSix;
    constexpr LeadGroups kThree = LeadGroups::kThreeOfFour;
    const Draw draws[] = {{true, 110, 0.28, 250, 101},  {true, 110, 0.32, 500, 102},  {true, 120, 0.24, 1000, 103},
                          {true, 120, 0.28, 250, 104},  {false, 110, 0.24, 500, 109}, {false, 110, 0.28, 250, 110},
                          {false, 110, 0.32, 1000, 111}, {false, 120, 0.24, 250, 112},
                          {true, 110, 0.28, 250, 101, kTwo},   {true, 110, 0.32, 500, 102, kTwo},
                          {true, 120, 0.24, 1000, 103, kTwo},  {true, 120, 0.28, 250, 104, kTwo},
                          {false, 110, 0.28, 250, 110, kTwo},  {false, 110, 0.32, 1000, 111, kTwo},
                          {false, 120, 0.24, 250, 112, kTwo},  {false, 110, 0.24, 500, 109, kThree},
                          {false, 110, 0.32, 1000, 111, kThree}, {false, 120, 0.24, 250, 112, kThree},
                          {false, 120, 0.30, 250, 273}};
    std::vector<std::string> names;
    std::vector<LinesCase> cases;
    std::vector<LeadGroups> stored;
    for (const Draw& d : draws)
        names.push_back(std::string(d.left ? "left" : "right") + " bundle-branch block, " +
                        std::to_string(static_cast<int>(d.bpm)) + " per minute, PQ " +
                        std::to_string(d.pq_s).substr(0, 4) + " s, " + std::to_string(d.rate) + " per second" +
                        LayoutName(d.groups));
    for (std::size_t i = 0; i < std::size(draws); ++i) {
        const Draw& d = draws[i];
        const SyntheticEcgOptions o = SinusThroughBlock(d.left, d.seed, d.bpm, d.pq_s, d.rate);
        cases.push_back({names[i].c_str(), o, AllLeads(),
                         {"-Синусовый ритм с ЧСС ", d.left ? kLbbb : kRbbb},
                         {"широкими комплексами", kUndetermined}});
        stored.push_back(d.groups);
    }
    std::vector<std::string> none = {"Синусов", "предсерд", "WPW", kUndetermined};
    none.insert(none.end(), kComplexFindings.begin(), kComplexFindings.end());
    const char* const superior[] = {"superior-axis ventricular tachycardia, dissociated P waves, 250 per second",
                                    "superior-axis ventricular tachycardia, dissociated P waves, 500 per second",
                                    "superior-axis ventricular tachycardia, dissociated P waves, 1000 per second"};
    const int rates[] = {250, 500, 1000};
    for (std::size_t i = 0; i < std::size(rates); ++i) {
        SyntheticEcgOptions o = DissociatedVentricularTachycardia(150, 80, rates[i], 0.3, 0.5);
        o.pvc.i = {0, 0, 0.90, -0.20, -0.30};
        o.pvc.ii = {0, 0, 0.20, -1.20, 0.40};
        o.seed = 45;
        cases.push_back({superior[i], o, AllLeads(), {kWide}, none, "7"});
    }
    cases.push_back({"retrograde P waves, RP 0.22 s", RetrogradeConductedTachycardia(33, 500, 150, 0.22), AllLeads(),
                     {kWide}, none, "7"});
    cases.push_back({"retrograde P waves, RP 0.22 s, 130 per minute",
                     RetrogradeConductedTachycardia(42, 250, 130, 0.22), AllLeads(), {kWide}, none, "7"});
    cases.push_back({"flutter at 2:1 through a right bundle-branch block", FlutterTwoToOneWithRbbb(), AllLeads(),
                     {"-Трепетание предсердий", kRbbb}, {kWide, "Синусов", kUndetermined}});
    stored.resize(cases.size(), LeadGroups::kOne);
    // The ventricular tachycardias stored in two lead groups of six, and
    // those of a superior axis in three of four (there the retrograde ones
    // read too few normal complexes to analyse).
    const std::size_t one_group = cases.size();
    for (const LeadGroups groups : {kTwo, kThree})
        for (std::size_t i = one_group - 6; i + (groups == kTwo ? 1 : 3) < one_group; ++i) {
            cases.push_back(cases[i]);
            stored.push_back(groups);
        }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const LinesCase& c = cases[i];
        SCOPED_TRACE(std::string(c.name) + (i < one_group ? "" : LayoutName(stored[i])));
        const ordered_json doc =
            stored[i] == LeadGroups::kOne ? AnswerWithLines(c) : AnswerStoredInLeadGroups(c, stored[i]);
        ExpectLevelOrNotUrgent(doc, c.level);
    }
}

// A sinus tachycardia at 130-150 per minute through a complete left or right
// bundle-branch block at a PQ of 0.14-0.32 s: at such rates the T wave of
// each complex runs up to the next P wave, and the P wave stands on its
// down-slope or on its apex.  No single cycle shows a P wave of its own, or
// lead II shows one of a height below any phase (0.1 mm) while the averaged
// stretch before the QRS holds the P wave clearly, or the humps at the end
// of the T waves give a PQ without any P wave, or the cycles agree on a PQ
// (0.08 or 0.15 s) whose P wave II does not show; with the longer PQs the
// P wave stands next to the complex before, whose tail leaves the largest
// residue of the stretch; at 140-150 per minute with a PQ of 0.18-0.26 s
// the P wave follows right on the complex before, whose end found runs over
// it in some cycles (in half of them and more at 0.26 s).  With a left
// bundle-branch block the fused end of one complex may stop early while
// its interval, spread a few samples, ends early by chance: that beat is
// no narrower in its leads and no capture.  At 140 per minute through a
// left bundle-branch block a PQ of 0.24 s puts the P wave on the summit of
// the T wave before, beside the larger hump that T wave leaves, and one of
// 0.32 s starts it under the complex before, its summit just inside the
// stretch.  At 150 per minute through a left bundle-branch block a PQ of
// 0.12 s puts the P wave's apex 0.06 s (15 samples at 250 per second)
// before the QRS, on the T wave's down-slope: the averaged stretch holds it
// as a narrow hump upright in II and aVF, which was passed over as too near
// the QRS for a PQ of 0.12 s, and the draw read the wide-QRS tachycardia,
// urgent.  At 150 per minute a PQ of 0.32 s starts the P wave under the
// complex before, its summit at the very end of the stretch to the leads'
// earliest ends: II climbs to it from the T wave's down-slope and falls
// again under the complex, aVF only holds its level there, and the summit
// within three samples of the end was taken for the complex's tail; so too
// at 140 per minute stored in two lead groups of six or three of four.
// Each reads the
// sinus rhythm with its block, never the wide-QRS tachycardia, not urgent.  Ventricular
// tachycardias at 140-150 per minute whose averaged stretch leaves a narrow
// hump 0.06-0.14 s before the QRS keep the wide-QRS line: retrograde P
// waves inverted in II, III and aVF, a superior axis whose hump is inverted
// in I, notched complexes with early T waves.
TEST_F(DissociatedPAnswer, SinusTachycardiaWithABlockAt130To150PerMinuteIsNoWideTachycardia) {
    const std::string kLbbb = "-Полная блокада левой ножки пучка Гиса";
    const std::string kRbbb = "блокада правой ножки пучка Гиса";
    struct Draw {
        bool left;
        double bpm, pq_s;
        int rate;
        uint32_t seed;
        LeadGroups groups = LeadGroups::kOne;
    };
    constexpr LeadGroups kTwo = LeadGroups::kTwoOfSix;
    constexpr LeadGroups kThree = LeadGroups::kThreeOfFour;
    const Draw draws[] = {{true, 140, 0.14, 250, 225},  {true, 140, 0.14, 500, 226},   {true, 150, 0.14, 250, 237},
                          {true, 150, 0.14, 500, 238},  {false, 140, 0.14, 250, 273}, {false, 140, 0.14, 1000, 275},
                          {false, 150, 0.14, 250, 285}, {true, 130, 0.18, 250, 216},  {true, 130, 0.18, 500, 217},
                          {false, 130, 0.18, 250, 264}, {false, 130, 0.22, 250, 267}, {true, 140, 0.14, 1000, 227},
                          {false, 130, 0.14, 250, 261}, {true, 150, 0.18, 250, 249},  {true, 130, 0.26, 250, 225},
                          {false, 130, 0.26, 500, 286}, {false, 140, 0.22, 500, 298}, {false, 150, 0.22, 250, 312},
                          {true, 140, 0.18, 250, 734},  {true, 140, 0.22, 500, 738},  {false, 140, 0.18, 1000, 796},
                          {false, 150, 0.18, 250, 809}, {true, 140, 0.26, 500, 741},  {true, 140, 0.26, 250, 893},
                          {true, 150, 0.14, 250, 935},  {true, 140, 0.32, 250, 500},  {true, 140, 0.24, 500, 7},
                          {true, 150, 0.12, 250, 101},  {true, 150, 0.12, 500, 103},  {true, 150, 0.12, 1000, 107},
                          {true, 150, 0.32, 250, 101},  {true, 150, 0.32, 500, 104},  {true, 150, 0.32, 1000, 108},
                          {true, 140, 0.32, 250, 103, kTwo},   {true, 140, 0.32, 250, 103, kThree},
                          {true, 140, 0.32, 1000, 101, kTwo},  {false, 140, 0.32, 250, 104, kThree},
                          {false, 150, 0.32, 500, 103, kThree}};
    std::vector<std::string> names;
    for (const Draw& d : draws)
        names.push_back(std::string(d.left ? "left" : "right") + " bundle-branch block, " +
                        std::to_string(static_cast<int>(d.bpm)) + " per minute, PQ " +
                        std::to_string(d.pq_s).substr(0, 4) + " s, " + std::to_string(d.rate) + " per second" +
                        LayoutName(d.groups));
    std::vector<LinesCase> cases;
    std::vector<LeadGroups> stored;
    for (std::size_t i = 0; i < std::size(draws); ++i) {
        const Draw& d = draws[i];
        const SyntheticEcgOptions o = SinusThroughBlock(d.left, d.seed, d.bpm, d.pq_s, d.rate);
        cases.push_back({names[i].c_str(), o, AllLeads(), {"-Синусовый ритм с ЧСС ", d.left ? kLbbb : kRbbb},
                         {"широкими комплексами", kUndetermined}});
        stored.push_back(d.groups);
    }
    std::vector<std::string> none = {"Синусов", "предсерд", "WPW", kUndetermined};
    none.insert(none.end(), kComplexFindings.begin(), kComplexFindings.end());
    SyntheticEcgOptions superior = DissociatedVentricularTachycardia(150, 70, 1000, 0.3, 0.5);
    superior.pvc.i = {0, 0, 0.90, -0.20, -0.30};
    superior.pvc.ii = {0, 0, 0.20, -1.20, 0.40};
    superior.seed = 509;
    SyntheticEcgOptions notched = NotchedVentricularTachycardiaWithEarlyT(150, 90, 500, 0.3);
    notched.seed = 600;
    cases.push_back({"retrograde P waves, RP 0.22 s, 140 per minute, 250 per second",
                     RetrogradeConductedTachycardia(564, 250, 140, 0.22), AllLeads(), {kWide}, none, "7"});
    cases.push_back({"retrograde P waves, RP 0.22 s, 140 per minute, 1000 per second",
                     RetrogradeConductedTachycardia(580, 1000, 140, 0.22), AllLeads(), {kWide}, none, "7"});
    cases.push_back({"superior-axis ventricular tachycardia, 150 per minute, P waves at 70 per minute", superior,
                     AllLeads(), {kWide}, none, "7"});
    cases.push_back({"notched ventricular tachycardia with early T waves, 150 per minute", notched, AllLeads(),
                     {kWide}, {"Синусов", kUndetermined}, "7"});
    stored.resize(cases.size(), LeadGroups::kOne);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const LinesCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const ordered_json doc =
            stored[i] == LeadGroups::kOne ? AnswerWithLines(c) : AnswerStoredInLeadGroups(c, stored[i]);
        ExpectLevelOrNotUrgent(doc, c.level);
    }
    // A flutter at 260 per minute conducted 2:1 through a complete left
    // bundle-branch block, the wave starting 0.22 s before the R apex: the
    // residue of the stretch rises steadily from the QRS onset to the
    // sawtooth's apex, no P wave standing clear of the PR segment.
    SyntheticEcgOptions flutter = WithFlutter(LeftBundleBranchBlock(502), 2);
    flutter.atrial.flutter_rate_per_min = 260;
    flutter.atrial.flutter_av_s = 0.22;
    AnswerWithLines({"flutter at 2:1 through a left bundle-branch block, 260 per minute", flutter, AllLeads(), {},
                     {"Синусов", kUndetermined}});
}

// A sinus tachycardia at 130-150 per minute through a complete left or right
// bundle-branch block, read whole or stored in two lead groups of six or
// three of four.  At 130-140 per minute with a PQ of 0.12-0.20 s the single
// cycles show the P wave standing on the T wave before in fewer than two in
// three of them, at one PQ: the cycles' PQ was cleared as that of
// dissociated P waves, and the averaged stretch before the QRS, which holds
// the P wave before every part of the cycles, was searched only on a T wave
// inverted in the inferior leads.  Stored in lead groups, a group of leads
// that all carry a terminal wave (aVL, aVF and V4-V6 of a right
// bundle-branch block at 140-150 per minute, PQ 0.24-0.28 s) ends its
// complexes later, by their leads' earliest ends, than the group holding I,
// II and V1, and cut every group's stretch short of the P wave standing
// right after the complex before; the broad R of a left bundle-branch block
// in V3-V6 runs into its T wave and leaves most cycles of that group
// without a fused end (150 per minute, PQ 0.32 s), so that too few of its
// cycles counted as regular; and there, each group aligned on its own QRS
// onsets, the P wave's summit in II stands a sample or two past the
// stretch's earlier end and aVF, of another group, a sample or two off it,
// so that no summit at that end was read.  Each read the wide-QRS tachycardia, urgent;
// each reads the sinus rhythm with its block, not urgent.  Superior-axis
// ventricular tachycardias at 150 per minute with dissociated P waves, and
// one conducted back to the atria, stored so, keep the wide-QRS line,
// urgent.  At 130-150 per minute, PQ 0.12-0.20 s, the limb leads' group may
// find a P onset in few of its cycles (fewer than one in three), where the
// T wave ends: measured over those few, II (and I) kept a small negative P
// wave of their own beside the upright one the averaged stretch holds
// before every QRS, read as no sinus P wave (the wide-QRS tachycardia, or,
// of a right block at 150 per minute, a flutter 2:1); the limb lead takes
// the stretch's P wave (the last eight draws).
TEST_F(DissociatedPAnswer, SinusTachycardiaWithABlockReadWholeOrInLeadGroupsIsNoWideTachycardia) {
    const std::string kLbbb = "-Полная блокада левой ножки пучка Гиса";
    const std::string kRbbb = "блокада правой ножки пучка Гиса";
    constexpr LeadGroups kOne = LeadGroups::kOne;
    constexpr LeadGroups kTwo = LeadGroups::kTwoOfSix;
    constexpr LeadGroups kThree = LeadGroups::kThreeOfFour;
    const struct {
        bool left;
        double bpm, pq_s;
        int rate;
        uint32_t seed;
        LeadGroups groups;
    } draws[] = {{true, 130, 0.20, 1000, 106, kOne},   {true, 130, 0.20, 250, 109, kOne},
                 {false, 130, 0.14, 250, 101, kOne},   {true, 150, 0.12, 250, 101, kTwo},
                 {false, 130, 0.14, 500, 101, kTwo},   {false, 150, 0.24, 500, 101, kTwo},
                 {false, 140, 0.28, 250, 105, kTwo},   {true, 150, 0.32, 1000, 109, kThree},
                 {false, 130, 0.16, 250, 106, kThree}, {true, 140, 0.14, 250, 101, kThree},
                 {true, 150, 0.32, 250, 101, kTwo},    {true, 150, 0.32, 250, 103, kThree},
                 {true, 130, 0.16, 250, 102, kTwo},    {true, 130, 0.20, 250, 102, kTwo},
                 {true, 130, 0.16, 500, 103, kTwo},    {true, 150, 0.12, 500, 102, kTwo},
                 {true, 150, 0.16, 250, 102, kTwo},    {true, 130, 0.20, 1000, 102, kOne},
                 {false, 150, 0.12, 1000, 103, kTwo},  {false, 150, 0.12, 1000, 103, kThree}};
    std::vector<std::string> names;
    for (const auto& d : draws)
        names.push_back(std::string(d.left ? "left" : "right") + " bundle-branch block, " +
                        RateAndPqName(d.bpm, d.pq_s, d.rate, d.seed) + LayoutName(d.groups));
    std::vector<LinesCase> cases;
    std::vector<LeadGroups> stored;
    for (std::size_t i = 0; i < std::size(draws); ++i) {
        const auto& d = draws[i];
        const SyntheticEcgOptions o = SinusThroughBlock(d.left, d.seed, d.bpm, d.pq_s, d.rate);
        cases.push_back({names[i].c_str(), o, AllLeads(), {"-Синусовый ритм с ЧСС ", d.left ? kLbbb : kRbbb},
                         {"широкими комплексами", "Трепетание", kUndetermined}});
        stored.push_back(d.groups);
    }
    const struct {
        const char* name;
        int rate;
        double p_bpm, first_p_s;
        uint32_t seed;
        LeadGroups groups;
    } tachycardias[] = {
        {"superior-axis ventricular tachycardia, P waves at 70 per minute, 250 per second", 250, 70, 0.3, 5, kTwo},
        {"superior-axis ventricular tachycardia, P waves at 90 per minute, 500 per second", 500, 90, 0.5, 7, kTwo},
        {"superior-axis ventricular tachycardia, P waves at 110 per minute, 1000 per second", 1000, 110, 0.7, 9, kTwo},
        {"superior-axis ventricular tachycardia, P waves at 110 per minute, 250 per second", 250, 110, 0.5, 3, kThree},
        {"superior-axis ventricular tachycardia, P waves at 70 per minute, 500 per second", 500, 70, 0.3, 2, kThree},
        {"superior-axis ventricular tachycardia, P waves at 90 per minute, 1000 per second", 1000, 90, 0.1, 2, kThree}};
    std::vector<std::string> none = {"Синусов", "предсерд", "WPW", kUndetermined};
    for (const auto& t : tachycardias) {
        SyntheticEcgOptions o = DissociatedVentricularTachycardia(150, t.p_bpm, t.rate, t.first_p_s, 0.5);
        o.pvc.i = {0, 0, 0.90, -0.20, -0.30};
        o.pvc.ii = {0, 0, 0.20, -1.20, 0.40};
        o.seed = t.seed;
        cases.push_back({t.name, o, AllLeads(), {kWide}, none, "7"});
        stored.push_back(t.groups);
    }
    cases.push_back({"retrograde P waves, RP 0.22 s, 150 per minute",
                     RetrogradeConductedTachycardia(33, 500, 150, 0.22), AllLeads(), {kWide}, none, "7"});
    stored.push_back(kTwo);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const LinesCase& c = cases[i];
        SCOPED_TRACE(std::string(c.name) + (i < std::size(draws) ? "" : LayoutName(stored[i])));
        const ordered_json doc = stored[i] == kOne ? AnswerWithLines(c) : AnswerStoredInLeadGroups(c, stored[i]);
        ExpectLevelOrNotUrgent(doc, c.level);
    }
}

// An atrial tachycardia at 150 per minute through a complete right or left
// bundle-branch block, its P waves of another form than the sinus one
// (peaked and upright in II and aVF, or larger in I than in II) at a PQ of
// 0.18 s: each stands on the T wave before, near the complex before, where
// the tail of that complex leaves the largest residue of the averaged
// stretch.  The P wave is found short of that tail: no wide-QRS
// tachycardia, not urgent, the block read.
TEST_F(DissociatedPAnswer, AtrialTachycardiaWithABlockAt150PerMinuteIsNoWideTachycardia) {
    SyntheticEcgOptions right = RightBundleBranchBlock(402);
    right.lead_i.p = 0.03;
    right.lead_ii.p = 0.12;
    right.lead_i.p_form = right.lead_ii.p_form = PForm::kPeaked;
    for (WaveAmplitudes& v : right.chest) {
        v.p = 0.05;
        v.p_form = PForm::kPeaked;
    }
    SyntheticEcgOptions left = LeftBundleBranchBlock(393);
    left.lead_i.p = 0.10;
    left.lead_ii.p = 0.06;
    for (WaveAmplitudes& v : left.chest) v.p = -0.04;
    for (SyntheticEcgOptions* o : {&right, &left}) {
        o->heart_rate_bpm = 150;
        o->pq_s = 0.18;
    }
    const LinesCase cases[] = {
        {"peaked P waves, right bundle-branch block", right, AllLeads(), {"блокада правой ножки пучка Гиса"},
         {"широкими комплексами", kUndetermined}},
        {"P waves larger in I than in II, left bundle-branch block", left, AllLeads(),
         {"-Полная блокада левой ножки пучка Гиса"}, {"широкими комплексами", kUndetermined}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        ExpectLevelOrNotUrgent(doc, nullptr);
    }
}

// An atrial tachycardia at 150 per minute through a complete right
// bundle-branch block, its peaked P waves upright in II at a PQ of 0.15-0.16
// s: each stands on the down-slope of the T wave before, which leaves the
// largest hump of the averaged stretch, inverted in II.  The P wave is the
// hump of its own nearer the QRS: no wide-QRS tachycardia, not urgent, the
// block read.  A ventricular tachycardia at that rate conducted back to the
// atria (retrograde P waves inverted in II, III and aVF) keeps the wide-QRS
// tachycardia line, urgent.
TEST_F(DissociatedPAnswer, AtrialTachycardiaWhosePWaveStandsOnTheTWaveDownSlopeIsNoWideTachycardia) {
    const struct {
        double pq_s;
        int rate;
        uint32_t seed;
    } draws[] = {{0.16, 250, 410}, {0.15, 250, 420}, {0.16, 500, 421}};
    for (const auto& d : draws) {
        SyntheticEcgOptions o = RightBundleBranchBlock(d.seed);
        o.lead_i.p = 0.03;
        o.lead_ii.p = 0.12;
        o.lead_i.p_form = o.lead_ii.p_form = PForm::kPeaked;
        for (WaveAmplitudes& v : o.chest) {
            v.p = 0.05;
            v.p_form = PForm::kPeaked;
        }
        o.heart_rate_bpm = 150;
        o.pq_s = d.pq_s;
        o.sample_rate = d.rate;
        const std::string name = "PQ " + std::to_string(d.pq_s).substr(0, 4) + " s, " + std::to_string(d.rate) +
                                 " per second, seed " + std::to_string(d.seed);
        const LinesCase c = {name.c_str(), o, AllLeads(), {"блокада правой ножки пучка Гиса"},
                             {"широкими комплексами", kUndetermined}};
        SCOPED_TRACE(c.name);
        ExpectLevelOrNotUrgent(AnswerWithLines(c), nullptr);
    }
    const LinesCase retrograde = {"retrograde P waves, RP 0.20 s, 150 per minute",
                                  RetrogradeConductedTachycardia(71, 250, 150, 0.20), AllLeads(), {kWide},
                                  {"Синусов", "предсерд"}, "7"};
    SCOPED_TRACE(retrograde.name);
    ExpectLevelOrNotUrgent(AnswerWithLines(retrograde), retrograde.level);
}

// A sinus rhythm at 120 and 140 per minute through a complete bundle-branch
// block with a supraventricular extrasystole every second, third or fourth
// beat, coupled at 0.62-0.74 of the sinus interval, the beat after it at
// 1.15-1.25 of it.  The extrasystole's P wave and those of the sinus beats
// at the basic interval stand on the T wave before and are seldom found,
// so that fewer than two in three cycles show one; the beats after the
// pauses show theirs at one PQ.  Each draw read "-Фибрилляция предсердий";
// it reads the sinus rhythm, its extrasystoles and its block.
TEST_F(DissociatedPAnswer, SinusRhythmWithFrequentSupraventricularExtrasystolesThroughABlockIsNoFibrillation) {
    const struct {
        const char* name;
        bool left;
        double bpm;
        int every;
        double coupling, pause;
        int rate;
        uint32_t seed;
    } draws[] = {{"right block, 140 per minute, every third beat, 250 per second", false, 140, 3, 0.68, 1.15, 250, 11},
                 {"right block, 140 per minute, every fourth beat, 500 per second", false, 140, 4, 0.62, 1.25, 500, 11},
                 {"left block, 120 per minute, bigeminy, 500 per second", true, 120, 2, 0.62, 1.15, 500, 12},
                 {"left block, 140 per minute, every third beat, 250 per second", true, 140, 3, 0.74, 1.25, 250, 12}};
    for (const auto& d : draws) {
        SCOPED_TRACE(d.name);
        const SyntheticEcgOptions block = d.left ? LeftBundleBranchBlock(d.seed) : RightBundleBranchBlock(d.seed);
        const LinesCase c{d.name,
                          SinusWithSupraventricularExtrasystolesEvery(block, d.bpm, d.every, d.coupling, d.pause,
                                                                      d.rate),
                          AllLeads(),
                          {"-Синусовый ритм с ЧСС ", "-Наджелудочковая экстрасистолия",
                           d.left ? "-Полная блокада левой ножки пучка Гиса" : "блокада правой ножки пучка Гиса"},
                          {"Фибрилляция", "широкими комплексами", kUndetermined}};
        const ordered_json doc = AnswerWithLines(c);
        ExpectLevelOrNotUrgent(doc, nullptr);
    }
}

// A sinus tachycardia of narrow complexes at 140 to 160 per minute with a
// PQ of 0.12 to 0.14 s: each P wave stands on the down-slope of the T wave
// before, the T end found runs over it and no cycle shows a P wave of its
// own.  The stretch before the QRS, averaged over the cycles and cleared of
// the T wave's lead vector, holds it upright in II at one PQ: the sinus
// rhythm, never a rhythm of the AV junction.  Beside them, narrow complexes
// at 150 per minute without P waves, and ones at 130 per minute with a
// retrograde P wave inverted in II 0.08 s before the QRS, keep the junctional
// rhythm.
TEST_F(DissociatedPAnswer, NarrowSinusTachycardiaWithItsPWaveOnTheTWaveIsSinus) {
    const std::string kSinus = "-Синусовый ритм с ЧСС ";
    const std::string kJunctional = "-Ритм из АВ-соединения с ЧСС ";
    const auto sinus = [](uint32_t seed, double bpm, double pq_s, int rate) {
        SyntheticEcgOptions o = SinusAt(seed, bpm);
        o.pq_s = pq_s;
        o.sample_rate = rate;
        return o;
    };
    SyntheticEcgOptions without_p = sinus(3, 150, 0.13, 250);
    SyntheticEcgOptions retrograde = sinus(7, 130, 0.08, 500);
    without_p.lead_i.p = without_p.lead_ii.p = 0.0;
    for (WaveAmplitudes& v : without_p.chest) v.p = 0.0;
    retrograde.lead_i.p = 0.02;
    retrograde.lead_ii.p = -0.15;
    for (WaveAmplitudes& v : retrograde.chest) v.p = -0.04;
    const LinesCase cases[] = {
        {"150 per minute, PQ 0.13 s, 250 per second", sinus(41, 150, 0.13, 250), AllLeads(), {kSinus}, {kJunctional}},
        {"150 per minute, PQ 0.13 s, 500 per second", sinus(41, 150, 0.13, 500), AllLeads(), {kSinus}, {kJunctional}},
        {"140 per minute, PQ 0.14 s, 250 per second", sinus(5, 140, 0.14, 250), AllLeads(), {kSinus}, {kJunctional}},
        {"160 per minute, PQ 0.12 s, 500 per second", sinus(9, 160, 0.12, 500), AllLeads(), {kSinus}, {kJunctional}},
        {"no P waves, 150 per minute", without_p, AllLeads(), {kJunctional}, {"Синусов"}},
        {"retrograde P waves, 130 per minute", retrograde, AllLeads(), {kJunctional}, {"Синусов", "предсерд"}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerWithLines(c);
    }
}

// A sinus tachycardia at 100 to 140 per minute with a nonspecific
// intraventricular delay (the complexes drawn 0.12 s wide, measured some
// 0.11 s: no wide complexes) and a first-degree AV block (PQ 0.24-0.32 s):
// each P wave stands on the T wave before, and no cycle shows it in II.
// The stretch before the QRS, averaged over the cycles and cleared of the
// T wave's lead vector, holds it upright in II at one PQ: the sinus rhythm
// with its block, never a rhythm of the AV junction, also where the P wave
// stands on the T wave's summit (140 per minute, PQ 0.24 s) or the narrow
// complexes' T wave (120 per minute, PQ 0.28 s) and turns the lead vector
// found for it.  At 140 per minute with a PQ of 0.32 s the P wave starts
// where the complex before ends and the ST level read there is its rise:
// no acute injury, not urgent.  Beside them, the same complexes at 110 per
// minute without P waves keep the junctional rhythm.
TEST_F(DissociatedPAnswer, SinusTachycardiaWithADelayAndItsPWaveOnTheTWaveIsSinusWithItsBlock) {
    const std::string kJunctional = "-Ритм из АВ-соединения с ЧСС ";
    constexpr double kDelay = 1.26;  // the complexes 0.12 s wide
    struct Draw {
        double bpm, pq_s;
        int rate;
        uint32_t seed;
        double qrs_scale = kDelay;
    };
    const auto delayed = [](uint32_t seed, double bpm, double pq_s, int rate, double qrs_scale) {
        SyntheticEcgOptions o = PlainRecording(seed);
        o.qrs_scale = qrs_scale;
        o.heart_rate_bpm = bpm;
        o.pq_s = pq_s;
        o.sample_rate = rate;
        return o;
    };
    const Draw draws[] = {{100, 0.32, 250, 900}, {120, 0.24, 250, 901}, {120, 0.32, 500, 902},
                          {140, 0.32, 250, 900}, {140, 0.32, 1000, 901}, {140, 0.24, 250, 900},
                          {120, 0.28, 250, 900, 1.0}};
    for (const Draw& d : draws) {
        const std::string name =
            RateAndPqName(d.bpm, d.pq_s, d.rate, d.seed) + (d.qrs_scale == kDelay ? "" : ", narrow complexes");
        const LinesCase c = {name.c_str(), delayed(d.seed, d.bpm, d.pq_s, d.rate, d.qrs_scale), AllLeads(),
                             {"-Синусовый ритм с ЧСС ", "-АВ-блокада I степени"},
                             {kJunctional, "Острое повреждение", "широкими комплексами", kUndetermined}};
        SCOPED_TRACE(c.name);
        ExpectLevelOrNotUrgent(AnswerWithLines(c), nullptr);
    }
    SyntheticEcgOptions without_p = delayed(903, 110, 0.24, 250, kDelay);
    without_p.lead_i.p = without_p.lead_ii.p = 0.0;
    for (WaveAmplitudes& v : without_p.chest) v.p = 0.0;
    const LinesCase control = {"no P waves, 110 per minute", without_p, AllLeads(), {kJunctional},
                               {"Синусов", "предсерд"}};
    SCOPED_TRACE(control.name);
    AnswerWithLines(control);
}

// The same sinus tachycardia with complexes drawn wider (measured 0.11 to
// 0.13 s) and a first-degree AV block.  At 120 per minute the P wave stands
// on the summit of the wide complex's later T wave (PQ 0.24 s, complexes of
// 0.12 s: no wide-complex tachycardia; PQ 0.28 s, complexes of 0.11 s: no
// rhythm of the AV junction).  At 140 per minute with a PQ of 0.32 s the
// P wave starts under the end of the complex before and stands where the
// ST level is read: no acute injury, and the PQ is the long one.  Each
// reads the sinus rhythm with its block, not urgent.
TEST_F(DissociatedPAnswer, SinusTachycardiaWithAWideDelayAndALongPqIsSinusWithItsBlock) {
    struct Draw {
        double qrs_scale, bpm, pq_s;
        uint32_t seed;
    };
    const Draw draws[] = {{1.7, 120, 0.24, 644}, {1.5, 120, 0.28, 648}, {1.7, 140, 0.32, 672}};
    for (const Draw& d : draws) {
        SyntheticEcgOptions o = PlainRecording(d.seed);
        o.qrs_scale = d.qrs_scale;
        o.heart_rate_bpm = d.bpm;
        o.pq_s = d.pq_s;
        o.sample_rate = 250;
        const std::string name = RateAndPqName(d.bpm, d.pq_s, 250, d.seed) + ", complexes x" +
                                 std::to_string(d.qrs_scale).substr(0, 3);
        const LinesCase c = {name.c_str(), o, AllLeads(), {"-Синусовый ритм с ЧСС ", "-АВ-блокада I степени"},
                             {"Ритм из АВ-соединения", "Острое повреждение", "широкими комплексами", kUndetermined}};
        SCOPED_TRACE(c.name);
        ExpectLevelOrNotUrgent(AnswerWithLines(c), nullptr);
    }
}

// A sinus tachycardia at 140-150 per minute, narrow or through a complete
// left or right bundle-branch block, whose T wave is inverted in II, III
// and aVF and upright in I (-0.2 mV in II, 0.1 mV in I): each upright P
// wave stands on the inverted T wave before, and the stretch there is
// inverted in the inferior leads.  A cycle here and there shows a P wave
// where the T wave returns to the baseline, too few to lead the complexes;
// the averaged stretch holds the P wave at one PQ, II falling from its apex
// to the QRS.  Each reads the sinus rhythm (with its first-degree AV block
// at a PQ of 0.24 s), no wide-QRS tachycardia, no rhythm of the AV
// junction, not urgent.  Ventricular tachycardias whose T wave is inverted
// in the inferior leads keep the wide-QRS line, urgent: one conducted back
// to the atria at 130 per minute (retrograde P waves inverted in II, III
// and aVF, RP 0.22 s), one of a left bundle-branch form whose P waves beat
// at 0.98 of its rate.
TEST_F(DissociatedPAnswer, SinusTachycardiaWithItsPWaveOnAnInferiorlyInvertedTWaveIsSinus) {
    enum class Form { kNarrow, kLeft, kRight };
    struct Draw {
        Form form;
        double bpm, pq_s;
        uint32_t seed;
    };
    const Draw draws[] = {{Form::kLeft, 150, 0.16, 101},  {Form::kLeft, 140, 0.24, 102},
                          {Form::kRight, 150, 0.20, 102}, {Form::kRight, 150, 0.24, 103},
                          {Form::kNarrow, 140, 0.24, 101}};
    for (const Draw& d : draws) {
        SyntheticEcgOptions o = d.form == Form::kLeft    ? LeftBundleBranchBlock(d.seed)
                                : d.form == Form::kRight ? RightBundleBranchBlock(d.seed)
                                                         : PlainRecording(d.seed);
        o.sample_rate = 250;
        o.heart_rate_bpm = d.bpm;
        o.pq_s = d.pq_s;
        o.lead_i.t = 0.1;
        o.lead_ii.t = -0.2;
        const char* form = d.form == Form::kLeft    ? "left bundle-branch block, "
                           : d.form == Form::kRight ? "right bundle-branch block, "
                                                    : "narrow complexes, ";
        const std::string name = form + RateAndPqName(d.bpm, d.pq_s, o.sample_rate, d.seed);
        std::vector<std::string> must = {"-Синусов"};
        if (d.form == Form::kLeft) must.push_back("-Полная блокада левой ножки пучка Гиса");
        if (d.form == Form::kRight) must.push_back("-Полная блокада правой ножки пучка Гиса");
        if (d.pq_s > 0.21) must.push_back("-АВ-блокада I степени");
        const LinesCase c = {name.c_str(), o, AllLeads(), must,
                             {"широкими комплексами", "Ритм из АВ-соединения", "Острое повреждение", kUndetermined}};
        SCOPED_TRACE(c.name);
        ExpectLevelOrNotUrgent(AnswerWithLines(c), nullptr);
    }
    std::vector<std::string> none = {"Синусов", "предсерд", kUndetermined};
    const LinesCase controls[] = {
        {"retrograde P waves, RP 0.22 s, 130 per minute", RetrogradeConductedTachycardia(41, 250, 130, 0.22),
         AllLeads(), {kWide}, none, "7"},
        {"left bundle-branch form, P waves at 0.98 of the rate, 150 per minute",
         LeftBundleFormVentricularTachycardia(150, 147, 250), AllLeads(), {kWide}, none, "7"},
    };
    for (const LinesCase& c : controls) {
        SCOPED_TRACE(c.name);
        ExpectLevel(AnswerWithLines(c), c.level);
    }
}

// A sinus tachycardia at 120-150 per minute, narrow, with complexes of
// 0.12 s or through a complete bundle-branch block, whose T wave is
// inverted in II, III and aVF and upright in I (-0.2 mV in II, 0.1 mV in
// I), each upright P wave on the T wave before at one PQ.  At 140-150 per
// minute the single cycles take the T wave's climb back to the baseline for
// a small upright P wave at a PQ of 0.07-0.08 s, with no down-stroke of its
// own before the QRS; at 120 per minute the P wave on that climb measures
// negative in II of wide complexes, and on the down-slope of I's T wave
// negative in I of narrow ones, where the other limb leads deny it.  Each
// reads "-Ритм не определён", the wide-QRS tachycardia line (urgent) or
// the low atrial rhythm before.  Each reads the sinus rhythm (with its
// first-degree AV block at a PQ of 0.24 s), no wide-QRS tachycardia, no
// rhythm of the AV junction, not urgent.  Ventricular tachycardias keep the
// wide-QRS line, urgent: retrograde P waves inverted in II, III and aVF at
// an RP of 0.12-0.16 s, and a left bundle-branch form whose P waves beat at
// 0.9 of its rate.
TEST_F(DissociatedPAnswer, SinusTachycardiaWithItsPWaveOnTheClimbOfAnInferiorlyInvertedTWaveIsSinus) {
    enum class Form { kNarrow, kDelay, kLeft, kRight };
    struct Draw {
        Form form;
        double bpm, pq_s;
        uint32_t seed;
    };
    const Draw draws[] = {{Form::kRight, 150, 0.16, 101}, {Form::kDelay, 150, 0.20, 101},
                          {Form::kRight, 140, 0.24, 102}, {Form::kLeft, 120, 0.24, 101},
                          {Form::kRight, 120, 0.20, 101}, {Form::kNarrow, 120, 0.20, 101},
                          {Form::kDelay, 120, 0.20, 101}};
    for (const Draw& d : draws) {
        SyntheticEcgOptions o = d.form == Form::kLeft    ? LeftBundleBranchBlock(d.seed)
                                : d.form == Form::kRight ? RightBundleBranchBlock(d.seed)
                                                         : PlainRecording(d.seed);
        if (d.form == Form::kDelay) o.qrs_scale = 1.26;
        o.sample_rate = 250;
        o.heart_rate_bpm = d.bpm;
        o.pq_s = d.pq_s;
        o.lead_i.t = 0.1;
        o.lead_ii.t = -0.2;
        const char* form = d.form == Form::kLeft    ? "left bundle-branch block, "
                           : d.form == Form::kRight ? "right bundle-branch block, "
                           : d.form == Form::kDelay ? "complexes of 0.12 s, "
                                                    : "narrow complexes, ";
        const std::string name = form + RateAndPqName(d.bpm, d.pq_s, o.sample_rate, d.seed);
        std::vector<std::string> must = {"-Синусов"};
        if (d.form == Form::kLeft) must.push_back("-Полная блокада левой ножки пучка Гиса");
        if (d.form == Form::kRight) must.push_back("-Полная блокада правой ножки пучка Гиса");
        if (d.pq_s > 0.21) must.push_back("-АВ-блокада I степени");
        const LinesCase c = {name.c_str(), o, AllLeads(), must,
                             {"широкими комплексами", "Ритм из АВ-соединения", "Острое повреждение", kUndetermined}};
        SCOPED_TRACE(c.name);
        ExpectLevelOrNotUrgent(AnswerWithLines(c), nullptr);
    }
    std::vector<std::string> none = {"Синусов", "предсерд", kUndetermined};
    const LinesCase controls[] = {
        {"retrograde P waves, RP 0.12 s, 150 per minute", RetrogradeConductedTachycardia(41, 250, 150, 0.12),
         AllLeads(), {kWide}, none, "7"},
        {"retrograde P waves, RP 0.16 s, 170 per minute", RetrogradeConductedTachycardia(42, 250, 170, 0.16),
         AllLeads(), {kWide}, none, "7"},
        {"left bundle-branch form, P waves at 0.9 of the rate, 130 per minute",
         LeftBundleFormVentricularTachycardia(130, 117, 250), AllLeads(), {kWide}, none, "7"},
    };
    for (const LinesCase& c : controls) {
        SCOPED_TRACE(c.name);
        ExpectLevel(AnswerWithLines(c), c.level);
    }
}

// A sinus tachycardia at 110-140 per minute through a complete left or
// right bundle-branch block with a first-degree AV block (PQ 0.24-0.32 s):
// each P wave, 0.15 mV in II and 0.06 mV in V1, stands on the T wave before.
// Its height is measured against the T wave under it: no T-wave limb is
// counted into it (the tall T wave of a left bundle-branch block in V1-V2
// and III) and no late R' of the complex before is taken for it (V1-V2 of a
// right bundle-branch block).  Each reads the sinus rhythm with its block
// and no atrial enlargement.  A P wave of 0.33 mV in II reads right-atrial
// enlargement on the T wave as at a normal PQ of 0.16 s.
TEST_F(DissociatedPAnswer, PWaveOnTheTWaveIsMeasuredAgainstTheTWaveUnderIt) {
    const std::string kRae = "увеличения правого предсердия";
    const std::string kLbbb = "-Полная блокада левой ножки пучка Гиса";
    const std::string kRbbb = "-Полная блокада правой ножки пучка Гиса";
    struct Draw {
        bool left;
        double bpm, pq_s;
        double p_scale;  // the P wave's amplitude in every lead times this
        uint32_t seed;
    };
    const Draw draws[] = {{true, 110, 0.32, 1.0, 500},  {true, 120, 0.28, 1.0, 501},  {true, 130, 0.24, 1.0, 500},
                          {false, 120, 0.32, 1.0, 500}, {false, 130, 0.28, 1.0, 501}, {false, 140, 0.32, 1.0, 502},
                          {true, 120, 0.28, 2.2, 500},  {true, 75, 0.16, 2.2, 500},   {false, 75, 0.16, 2.2, 500}};
    for (const Draw& d : draws) {
        SyntheticEcgOptions o = d.left ? LeftBundleBranchBlock(d.seed) : RightBundleBranchBlock(d.seed);
        o.sample_rate = 250;
        o.heart_rate_bpm = d.bpm;
        o.pq_s = d.pq_s;
        o.lead_i.p *= d.p_scale;
        o.lead_ii.p *= d.p_scale;
        for (WaveAmplitudes& v : o.chest) v.p *= d.p_scale;
        const bool tall = d.p_scale > 1.0;
        const std::string name = std::string(d.left ? "left" : "right") + " bundle-branch block, " +
                                 RateAndPqName(d.bpm, d.pq_s, o.sample_rate, d.seed) + (tall ? ", tall P wave" : "");
        std::vector<std::string> must = {"-Синусов", d.left ? kLbbb : kRbbb};
        std::vector<std::string> must_not = {"широкими комплексами", kUndetermined};
        if (tall) must.push_back(kRae);
        else must_not.insert(must_not.end(), {kRae, "увеличения левого предсердия"});
        const LinesCase c = {name.c_str(), o, AllLeads(), must, must_not};
        SCOPED_TRACE(c.name);
        ExpectLevelOrNotUrgent(AnswerWithLines(c), nullptr);
    }
}

// A sinus tachycardia at 130-140 per minute through a complete right
// bundle-branch block with a first-degree AV block (PQ 0.28-0.32 s): each P
// wave starts under the late R' of the complex before, which runs on past
// that complex's end found, and the residue of the averaged stretch falls
// steadily from the R' apex to the QRS with no hump of the P wave's own.
// Cleared of the R''s lead vector too, the stretch shows the P wave, upright
// in II and aVF, at the drawn PQ: the sinus rhythm with its block and its
// PQ, never the wide-QRS tachycardia from the R' tail.  Ventricular
// tachycardias keep the wide-QRS line, urgent: dissociated P waves at
// 140 per minute, retrograde P waves inverted in II, III and aVF at
// 150 per minute, and at 140 per minute, RP 0.22 s, where the retrograde
// P wave stands under the end of the complex before and the tail of that
// complex outweighs the residue: cleared of the tail's lead vector, the
// stretch keeps a hump of 0.016 mV in II whose fitted heights (0.08 mV in
// I, 0.035 mV in II, -0.04 mV in III) follow the T wave's down-slope under
// it, no P wave ("-Синусовый ритм", level 5, before); so also stored in
// two lead groups of six and three of four.
TEST_F(DissociatedPAnswer, PWaveUnderTheTailOfALateRWaveGivesTheSinusRhythmAndItsPq) {
    const std::string kRbbb = "-Полная блокада правой ножки пучка Гиса";
    const std::string kFirstDegree = "-АВ-блокада I степени";
    struct Draw {
        double bpm, pq_s;
        uint32_t seed;
    };
    const Draw draws[] = {{130, 0.32, 500}, {140, 0.28, 501}, {130, 0.32, 502}};
    for (const Draw& d : draws) {
        SyntheticEcgOptions o = RightBundleBranchBlock(d.seed);
        o.sample_rate = 250;
        o.heart_rate_bpm = d.bpm;
        o.pq_s = d.pq_s;
        const std::string name = RateAndPqName(d.bpm, d.pq_s, o.sample_rate, d.seed);
        const LinesCase c = {name.c_str(), o, AllLeads(), {"-Синусовый ритм с ЧСС ", kRbbb, kFirstDegree},
                             {"широкими комплексами", kUndetermined}};
        SCOPED_TRACE(c.name);
        ExpectLevelOrNotUrgent(AnswerWithLines(c), nullptr);
        EXPECT_NEAR(WA().meas.Measurements.Values[0][tpar::ecg_field::kPq], d.pq_s, 0.02);
    }
    std::vector<std::string> none = {"Синусов", "предсерд", "WPW", kUndetermined};
    none.insert(none.end(), kComplexFindings.begin(), kComplexFindings.end());
    const LinesCase controls[] = {
        {"dissociated P waves, 140 per minute", DissociatedTachycardia(41, 250, 140, 2.2, 0.65), AllLeads(), {kWide},
         none, "7"},
        {"retrograde P waves, RP 0.22 s, 150 per minute", RetrogradeConductedTachycardia(42, 250, 150, 0.22),
         AllLeads(), {kWide}, none, "7"},
        {"retrograde P waves, RP 0.22 s, 140 per minute", RetrogradeConductedTachycardia(6, 250, 140, 0.22),
         AllLeads(), {kWide}, none, "7"},
    };
    for (const LinesCase& c : controls) {
        SCOPED_TRACE(c.name);
        ExpectLevel(AnswerWithLines(c), c.level);
    }
    for (const LeadGroups groups : {LeadGroups::kTwoOfSix, LeadGroups::kThreeOfFour}) {
        const LinesCase& c = controls[2];
        SCOPED_TRACE(std::string(c.name) + LayoutName(groups));
        ExpectLevel(AnswerStoredInLeadGroups(c, groups), c.level);
    }
}

// A sinus tachycardia at 130 per minute through a complete left
// bundle-branch block with a PQ of 0.14-0.16 s: the P wave starts on the
// down-slope of the T wave before, the T end found runs into it, and each
// cycle's P onset, sought from about that T end on, is found there, late:
// the cycles' PQ read 0.09-0.11 s, and with the wide complexes "-Феномен
// WPW", level 5.  Averaged over the cycles the stretch before the QRS
// shows the P wave and its onset: the sinus rhythm with its block at a PQ
// within a few hundredths of the drawn one, no pre-excitation, not urgent.
// A pre-excitation at 130 per minute (PQ 0.10 s, a delta wave) keeps its
// reading.
TEST_F(DissociatedPAnswer, PWaveStartingOnTheTWaveOfALeftBundleBranchBlockIsNoPreexcitation) {
    const std::string kLbbb = "-Полная блокада левой ножки пучка Гиса";
    struct Draw {
        double pq_s;
        uint32_t seed;
    };
    const Draw draws[] = {{0.14, 101}, {0.15, 103}, {0.16, 103}};
    for (const Draw& d : draws) {
        SyntheticEcgOptions o = LeftBundleBranchBlock(d.seed);
        o.sample_rate = 250;
        o.heart_rate_bpm = 130;
        o.pq_s = d.pq_s;
        const std::string name = RateAndPqName(130, d.pq_s, o.sample_rate, d.seed);
        const LinesCase c = {name.c_str(), o, AllLeads(), {"-Синусовый ритм с ЧСС ", kLbbb},
                             {"WPW", "широкими комплексами", kUndetermined}};
        SCOPED_TRACE(c.name);
        ExpectLevelOrNotUrgent(AnswerWithLines(c), nullptr);
        EXPECT_NEAR(WA().meas.Measurements.Values[0][tpar::ecg_field::kPq], d.pq_s, 0.025);
    }
    SyntheticEcgOptions preexcited = PreExcitationPatternAt(130);
    preexcited.sample_rate = 250;
    const LinesCase c = {"pre-excitation, 130 per minute", preexcited, AllLeads(), {"-Феномен WPW"},
                         {"широкими комплексами"}};
    SCOPED_TRACE(c.name);
    ExpectLevelOrNotUrgent(AnswerWithLines(c), nullptr);
}

// Ventricular tachycardias at 120 to 180 per minute, of the generator's own
// complexes and of a left bundle-branch form, whose sinus P waves beat on
// their own at half, 0.6 or three quarters of the complexes' rate, and ones
// conducted back to the atria (retrograde P waves inverted in II, III and
// aVF at one RP of 0.12-0.16 s), at 250, 500 and 1000 samples per second.
// At half the rate a P wave stands before every other complex at one
// interval and the complexes between show none: the P waves lead no
// complex.  Each reads the wide-QRS tachycardia line, urgent, with nothing
// read off its complexes and no sinus or atrial rhythm.  Of a superior axis
// at 130 per minute with P waves at 0.6 of the rate, three P waves in every
// five complexes, the odd and the even cycles and each half and quarter of
// the recording held the same places alike, and the hump the P waves left
// on the T wave's down-slope in the averaged stretch, 0.17 s before the
// QRS, stood in each of them: "-Синусовый ритм с ЧСС 130 уд/мин. /
// -Синусовая тахикардия", level 4, no cito.  The cycles of every fifth
// complex hold one place of the P waves each, and the hump measures 0.6 to
// 1.4 times the whole average's there.  A left bundle-branch form at 160
// per minute with P waves at half the rate, 500 per second, read the same
// off a hump the odd and the even cycles held alike (the T wave's own
// departure from its lead vector with the P waves spread about it), which
// the cycles of every fifth complex hold at 0.7 to 1.1 times its size.
TEST_F(DissociatedPAnswer, VentricularTachycardiaKeepsItsReadingBesideDissociatedOrRetrogradePWaves) {
    std::vector<std::string> none = {"Синусов", "предсерд", "WPW", kUndetermined};
    none.insert(none.end(), kComplexFindings.begin(), kComplexFindings.end());
    enum class Atria { kPlainForm, kLeftForm, kSuperiorAxis, kRetrograde };
    struct Draw {
        Atria atria;
        double bpm;
        double p_share_or_rp;  // the P waves' rate as a share of the complexes', or the RP, seconds
        int rate;
        uint32_t seed;
    };
    const Draw draws[] = {{Atria::kPlainForm, 120, 0.50, 250, 1},   {Atria::kLeftForm, 120, 0.50, 500, 2},
                          {Atria::kPlainForm, 160, 0.50, 1000, 1},  {Atria::kLeftForm, 160, 0.50, 250, 1},
                          {Atria::kPlainForm, 140, 0.60, 500, 2},   {Atria::kLeftForm, 180, 0.60, 1000, 1},
                          {Atria::kPlainForm, 180, 0.75, 250, 2},   {Atria::kLeftForm, 140, 0.75, 500, 1},
                          {Atria::kLeftForm, 120, 0.75, 1000, 2},   {Atria::kRetrograde, 120, 0.16, 250, 101},
                          {Atria::kRetrograde, 160, 0.12, 500, 102}, {Atria::kRetrograde, 180, 0.16, 1000, 101},
                          {Atria::kLeftForm, 160, 0.50, 500, 4},    {Atria::kSuperiorAxis, 130, 0.60, 250, 1},
                          {Atria::kSuperiorAxis, 130, 0.60, 250, 2}, {Atria::kSuperiorAxis, 130, 0.60, 250, 8}};
    for (const Draw& d : draws) {
        SyntheticEcgOptions o;
        std::string name;
        if (d.atria == Atria::kRetrograde) {
            o = RetrogradeConductedTachycardia(d.seed, d.rate, d.bpm, d.p_share_or_rp);
            name = "retrograde P waves, RP " + std::to_string(d.p_share_or_rp).substr(0, 4) + " s, ";
        } else {
            const bool left = d.atria == Atria::kLeftForm;
            o = left ? LeftBundleFormVentricularTachycardia(d.bpm, d.bpm * d.p_share_or_rp, d.rate)
                     : DissociatedVentricularTachycardia(d.bpm, d.bpm * d.p_share_or_rp, d.rate, 0.3, 0.5);
            if (d.atria == Atria::kSuperiorAxis) {
                // A tall R in I, a deep S in II, III and aVF.
                o.pvc.i = {0, 0, 0.90, -0.20, -0.30};
                o.pvc.ii = {0, 0, 0.20, -1.20, 0.40};
            }
            o.seed = d.seed;
            name = std::string(left ? "left bundle-branch form, " : "") +
                   (d.atria == Atria::kSuperiorAxis ? "superior axis, " : "") + "P waves at " +
                   std::to_string(d.p_share_or_rp).substr(0, 4) + " of the rate, ";
        }
        name += std::to_string(static_cast<int>(d.bpm)) + " per minute, " + std::to_string(d.rate) +
                " per second, seed " + std::to_string(d.seed);
        const LinesCase c = {name.c_str(), o, AllLeads(), {kWide}, none, "7"};
        SCOPED_TRACE(c.name);
        ExpectLevel(AnswerWithLines(c), c.level);
    }
}

// A ventricular tachycardia at 150 per minute of a superior axis (a tall R
// in I, a deep S in II, III and aVF) beside P waves of their own at 60 to
// 110 per minute, at 250, 500 and 1000 samples per second.  Before most
// complexes the single cycles took the T end before them for a P onset, and
// before others a dissociated P wave that happened to stand there: the
// cycles' PQs ran from 0.06 to 0.14 s, at most half of them within 0.01 s
// of the ECG's PQ (0.08-0.12 s), and the averaged stretch before the QRS
// showed no P wave.  In others the cycles' P onsets stood clear of the T
// ends, at PQs as scattered about one of 0.14 s that no averaged stretch
// showed either.  That PQ stood, its P wave upright in II and nil in I:
// "-Синусовый ритм с ЧСС 150 уд/мин." (or a sinus arrhythmia), level 4 or
// 5, no cito.  Each reads the wide-QRS tachycardia line, urgent, with no
// sinus or atrial rhythm.  Beside them the same family's draws that read
// so already, stored in two lead groups of six or three of four and read
// through leads I and II, keep that line; a sinus tachycardia at 150 per
// minute through a left bundle-branch block (its P wave at the end of the
// T wave, the cycles' PQs within 0.035 s of one another) and one at 135 per
// minute with a short PQ (the cycles' P onsets at the T ends, most of them
// at one PQ) keep the sinus rhythm with the block, not urgent.
TEST_F(DissociatedPAnswer, SuperiorAxisTachycardiaWithScatteredCyclePqsIsNotSinus) {
    std::vector<std::string> none = {"Синусов", "предсерд", "WPW", kUndetermined};
    none.insert(none.end(), kComplexFindings.begin(), kComplexFindings.end());
    struct Draw {
        double p_bpm, first_p_s;
        int rate;
        uint32_t seed;
        LeadGroups groups = LeadGroups::kOne;
        bool leads_i_and_ii = false;
    };
    const Draw draws[] = {{70, 0.3, 250, 1},
                          {110, 0.2, 250, 1},
                          {110, 0.3, 250, 1},
                          {60, 0.1, 500, 7},
                          {80, 0.2, 500, 7},
                          {100, 0.3, 500, 4},
                          {90, 0.3, 1000, 6},
                          {90, 0.7, 1000, 7},
                          {110, 0.2, 500, 2},
                          {80, 0.1, 500, 7},
                          {70, 0.2, 250, 1},
                          {70, 0.3, 250, 1, LeadGroups::kTwoOfSix},
                          {110, 0.3, 500, 1, LeadGroups::kThreeOfFour},
                          {70, 0.3, 250, 1, LeadGroups::kOne, true},
                          {110, 0.3, 250, 1, LeadGroups::kOne, true}};
    for (const Draw& d : draws) {
        SyntheticEcgOptions o = DissociatedVentricularTachycardia(150, d.p_bpm, d.rate, d.first_p_s, 0.5);
        o.pvc.i = {0, 0, 0.90, -0.20, -0.30};
        o.pvc.ii = {0, 0, 0.20, -1.20, 0.40};
        o.seed = d.seed;
        const std::string name = "P waves at " + std::to_string(static_cast<int>(d.p_bpm)) + " per minute from " +
                                 std::to_string(d.first_p_s).substr(0, 3) + " s, " + std::to_string(d.rate) +
                                 " per second, seed " + std::to_string(d.seed) + LayoutName(d.groups) +
                                 (d.leads_i_and_ii ? ", leads I and II" : "");
        const LinesCase c = {name.c_str(), o, d.leads_i_and_ii ? std::vector<int>{1, 2} : AllLeads(), {kWide}, none,
                             "7"};
        SCOPED_TRACE(c.name);
        ExpectLevel(d.groups == LeadGroups::kOne ? AnswerWithLines(c) : AnswerStoredInLeadGroups(c, d.groups),
                    c.level);
    }
    const std::string kLbbb = "-Полная блокада левой ножки пучка Гиса";
    SyntheticEcgOptions short_pq = LeftBundleBranchBlock(11);
    short_pq.sample_rate = 1000;
    short_pq.heart_rate_bpm = 135;
    short_pq.pq_s = 0.12;
    const LinesCase sinus[] = {
        {"sinus tachycardia, left bundle-branch block, 150 per minute", RegularLbbbTachycardia(150), AllLeads(),
         {"-Синусовый ритм с ЧСС ", kLbbb}, {"широкими комплексами", kUndetermined}},
        {"sinus tachycardia, left bundle-branch block, 135 per minute, PQ 0.12 s", short_pq, AllLeads(),
         {"-Синусовый ритм с ЧСС ", kLbbb}, {"широкими комплексами", "WPW", kUndetermined}}};
    for (const LinesCase& c : sinus) {
        SCOPED_TRACE(c.name);
        ExpectLevelOrNotUrgent(AnswerWithLines(c), nullptr);
    }
}

// Ventricular tachycardias of a left bundle-branch form at 200 to 220 per
// minute beside sinus P waves at 80 to 100 per minute, stored in three
// lead groups of four, at 250, 500 and 1000 samples per second.  The group
// of the limb leads placed its cycles' P onsets at the end of the T wave
// before each complex, at one PQ of some 0.08 s at the regular rate, while
// the other groups found a P onset in hardly any cycle and the averaged
// stretch showed no P wave: that PQ stood and read "-Синусовый ритм с ЧСС
// 200 уд/мин. / -Синусовая тахикардия / ...", level 4 to 6, no cito.  Each
// reads the wide-QRS tachycardia line, urgent, with no sinus or atrial
// rhythm.
TEST_F(DissociatedPAnswer, WideTachycardiaWhosePOnsetsOneLeadGroupAloneFindsIsNotSinus) {
    std::vector<std::string> none = {"Синусов", "предсерд", "WPW", kUndetermined};
    none.insert(none.end(), kComplexFindings.begin(), kComplexFindings.end());
    struct Draw {
        double bpm, p_bpm;
        int rate;
        uint32_t seed;
    };
    const Draw draws[] = {{200, 90, 500, 790}, {210, 100, 500, 1}, {220, 90, 250, 2}, {220, 80, 1000, 1}};
    for (const Draw& d : draws) {
        SyntheticEcgOptions o = LeftBundleFormVentricularTachycardia(d.bpm, d.p_bpm, d.rate);
        o.seed = d.seed;
        const std::string name = std::to_string(static_cast<int>(d.bpm)) + " per minute, P waves at " +
                                 std::to_string(static_cast<int>(d.p_bpm)) + ", " + std::to_string(d.rate) +
                                 " per second, seed " + std::to_string(d.seed) +
                                 LayoutName(LeadGroups::kThreeOfFour);
        const LinesCase c = {name.c_str(), o, AllLeads(), {kWide}, none, "7"};
        SCOPED_TRACE(c.name);
        ExpectLevel(AnswerStoredInLeadGroups(c, LeadGroups::kThreeOfFour), c.level);
    }
}

// A sinus tachycardia at 100 to 150 per minute through a complete left or
// right bundle-branch block, or with complexes drawn 0.115-0.12 s wide
// (measured 0.09-0.10 s), at PQs of 0.12 to 0.32 s and 250, 500 and 1000
// samples per second: an upright P wave before every QRS at one PQ, on the
// T wave before at the faster rates and longer PQs.  Each reads the sinus
// rhythm with its block, never the wide-QRS tachycardia, a rhythm of the AV
// junction, an undetermined rhythm or a pre-excitation, not urgent.
TEST_F(DissociatedPAnswer, SinusTachycardiaThroughABlockOrADelayAtOneSteadyPqIsSinus) {
    enum class Form { kLeft, kRight, kDelay115, kDelay120 };
    struct Draw {
        Form form;
        double bpm, pq_s;
        int rate;
        uint32_t seed;
    };
    const Draw draws[] = {{Form::kLeft, 100, 0.20, 1000, 201},    {Form::kLeft, 135, 0.24, 500, 202},
                          {Form::kLeft, 150, 0.24, 500, 201},     {Form::kRight, 150, 0.12, 250, 201},
                          {Form::kRight, 120, 0.24, 1000, 202},   {Form::kRight, 100, 0.32, 500, 202},
                          {Form::kDelay115, 135, 0.16, 500, 201}, {Form::kDelay115, 120, 0.32, 1000, 201},
                          {Form::kDelay120, 150, 0.20, 250, 202}};
    for (const Draw& d : draws) {
        SyntheticEcgOptions o = d.form == Form::kLeft    ? LeftBundleBranchBlock(d.seed)
                                : d.form == Form::kRight ? RightBundleBranchBlock(d.seed)
                                                         : PlainRecording(d.seed);
        if (d.form == Form::kDelay115) o.qrs_scale = 1.21;
        if (d.form == Form::kDelay120) o.qrs_scale = 1.26;
        o.heart_rate_bpm = d.bpm;
        o.pq_s = d.pq_s;
        o.sample_rate = d.rate;
        const char* form = d.form == Form::kLeft    ? "left bundle-branch block, "
                           : d.form == Form::kRight ? "right bundle-branch block, "
                           : d.form == Form::kDelay115 ? "complexes of 0.115 s, "
                                                       : "complexes of 0.12 s, ";
        const std::string name = form + RateAndPqName(d.bpm, d.pq_s, d.rate, d.seed);
        std::vector<std::string> must = {"-Синусовый ритм с ЧСС "};
        if (d.form == Form::kLeft) must.push_back("-Полная блокада левой ножки пучка Гиса");
        if (d.form == Form::kRight) must.push_back("-Полная блокада правой ножки пучка Гиса");
        const LinesCase c = {name.c_str(), o, AllLeads(), must,
                             {"широкими комплексами", "Ритм из АВ-соединения", "WPW", kUndetermined}};
        SCOPED_TRACE(c.name);
        ExpectLevelOrNotUrgent(AnswerWithLines(c), nullptr);
    }
}

// A sinus rhythm at 70-135 per minute through a complete left bundle-branch
// block drawn with a PQ of 0.12 s: without a Q wave the QRS starts on the
// slow foot of the wide R wave, which leaves the baseline some 10 ms before
// the drawn onset, and the small P wave's foot is found a little late, so
// the PQ reads 0.10-0.11 s.  In III the notched complex leaves a small wave
// at its end, in aVL its first hump stands on the up-stroke: two leads with
// the mark of a wave by the QRS, and with the short PQ "-Феномен WPW" was
// read in place of the block.  A small wave at the QRS end is no wave
// before it: the rhythm reads sinus with its block, no pre-excitation, not
// urgent.  A pre-excitation (PQ 0.10 s, a delta wave in most leads) keeps
// its reading at the same rates.
TEST_F(DissociatedPAnswer, LeftBundleBranchBlockWithAShortPqIsNoPreexcitation) {
    const std::string kLbbb = "-Полная блокада левой ножки пучка Гиса";
    struct Draw {
        double bpm;
        int rate;
        uint32_t seed;
    };
    const Draw draws[] = {{70, 500, 11},  {100, 250, 11}, {100, 1000, 46}, {120, 500, 11},
                          {120, 250, 46}, {135, 1000, 11}, {135, 500, 46}};
    for (const Draw& d : draws) {
        SyntheticEcgOptions o = LeftBundleBranchBlock(d.seed);
        o.sample_rate = d.rate;
        o.heart_rate_bpm = d.bpm;
        o.pq_s = 0.12;
        const std::string name = RateAndPqName(d.bpm, o.pq_s, d.rate, d.seed);
        const LinesCase c = {name.c_str(), o, AllLeads(), {"-Синусовый ритм с ЧСС ", kLbbb},
                             {"WPW", "широкими комплексами", kUndetermined}};
        SCOPED_TRACE(c.name);
        ExpectLevelOrNotUrgent(AnswerWithLines(c), nullptr);
        const Tpar& m = WA().meas.Measurements;
        const float pq = m.Values[0][tpar::ecg_field::kPq];
        EXPECT_GE(pq, 0.095f);
        EXPECT_LT(pq, 0.12f);
        int marked = 0;
        for (int lead = 1; lead <= 12; ++lead)
            if (m.LeadCodes[lead][tpar::lead_code::kPreExcitation] == 2) ++marked;
        EXPECT_LT(marked, 2);
    }
    for (const double bpm : {70.0, 100.0, 135.0}) {
        const LinesCase c = {"pre-excitation", PreExcitationPatternAt(bpm), AllLeads(), {"-Феномен WPW"},
                             {"широкими комплексами"}};
        SCOPED_TRACE(std::to_string(static_cast<int>(bpm)) + " per minute");
        ExpectLevelOrNotUrgent(AnswerWithLines(c), nullptr);
    }
}

// A sinus tachycardia at 150 per minute through a complete left
// bundle-branch block, drawn without noise, every P wave conducted at one
// PQ of 0.16-0.20 s: each P wave stands on the summit of the T wave
// before, and the complex before ends under its rise.  Averaged over the
// cycles, the stretch from the complexes' fused ends to the next QRS is
// short and its earlier half is the P wave alone: with that hump left out
// no T wave remains to clear the stretch of, and none of its humps is
// judged there.  The stretch from the complexes' earliest lead ends, which
// holds the T wave too, shows the P wave upright in II and aVF: the sinus
// rhythm with its block at the drawn PQ, never the wide-QRS tachycardia,
// not urgent.  Ventricular tachycardias at 150 per minute keep their
// reading: the left bundle-branch form with dissociated P waves at 0.6 of
// its rate, and retrograde P waves at one RP of 0.16 s.
TEST_F(DissociatedPAnswer, PWaveOnTheTWaveSummitAt150PerMinuteGivesTheSinusRhythmAndItsPq) {
    const std::string kLbbb = "-Полная блокада левой ножки пучка Гиса";
    struct Draw {
        double pq_s;
        int rate;
        uint32_t seed;
    };
    const Draw draws[] = {{0.16, 250, 600}, {0.16, 500, 700}, {0.16, 1000, 600}, {0.18, 250, 700},
                          {0.14, 250, 700}, {0.15, 500, 600}, {0.18, 1000, 600}};
    for (const Draw& d : draws) {
        SyntheticEcgOptions o = LeftBundleBranchBlock(d.seed);
        o.noise_uv = 0.0;
        o.sample_rate = d.rate;
        o.heart_rate_bpm = 150;
        o.pq_s = d.pq_s;
        const std::string name = RateAndPqName(150, d.pq_s, d.rate, d.seed);
        const LinesCase c = {name.c_str(), o, AllLeads(), {"-Синусовый ритм с ЧСС ", kLbbb},
                             {"широкими комплексами", "WPW", kUndetermined}};
        SCOPED_TRACE(c.name);
        ExpectLevelOrNotUrgent(AnswerWithLines(c), nullptr);
        EXPECT_NEAR(WA().meas.Measurements.Values[0][tpar::ecg_field::kPq], d.pq_s, 0.03);
    }
    std::vector<std::string> none = {"Синусов", "предсерд", "WPW", kUndetermined};
    none.insert(none.end(), kComplexFindings.begin(), kComplexFindings.end());
    const LinesCase controls[] = {
        {"left bundle-branch form, P waves at 0.60 of the rate, 150 per minute",
         LeftBundleFormVentricularTachycardia(150, 90, 250), AllLeads(), {kWide}, none, "7"},
        {"retrograde P waves, RP 0.16 s, 150 per minute", RetrogradeConductedTachycardia(43, 250, 150, 0.16),
         AllLeads(), {kWide}, none, "7"},
    };
    for (const LinesCase& c : controls) {
        SCOPED_TRACE(c.name);
        ExpectLevel(AnswerWithLines(c), c.level);
    }
}

// A sinus tachycardia at 150 per minute through a complete left
// bundle-branch block, drawn without noise, every P wave conducted at one
// PQ of 0.24 or 0.28 s, at 250 and 500 samples per second: each P wave
// stands on the T wave before, and the single cycles read the T wave's
// down-slope at some 0.10 s for the P wave.  That wave is the T wave's own
// lead vector and its PQ is cleared; the averaged stretch before the QRS
// then shows the P wave well before it, upright in II, at a PQ of 0.22 s
// (drawn 0.24 s) or 0.26 s (drawn 0.28 s).  Each reads the sinus rhythm
// with its block and the first-degree AV block, never the wide-QRS
// tachycardia, not urgent.  Ventricular tachycardias keep their reading:
// one with early T waves at 130 per minute whose cycles' wave is its T
// wave at 0.18 s, where the stretch shows that same wave again, the left
// bundle-branch form at 150 per minute with dissociated P waves at 0.6 of
// its rate, and retrograde P waves at one RP of 0.20 s.
TEST_F(DissociatedPAnswer, SinusTachycardiaWhoseTWaveTheCyclesTakeForThePWaveIsSinusWithItsAvBlock) {
    const std::string kLbbb = "-Полная блокада левой ножки пучка Гиса";
    struct Draw {
        double pq_s;
        int rate;
        uint32_t seed;
    };
    const Draw draws[] = {{0.24, 250, 600}, {0.24, 250, 701}, {0.24, 500, 600}, {0.28, 250, 600}, {0.28, 250, 701}};
    for (const Draw& d : draws) {
        SyntheticEcgOptions o = LeftBundleBranchBlock(d.seed);
        o.noise_uv = 0.0;
        o.sample_rate = d.rate;
        o.heart_rate_bpm = 150;
        o.pq_s = d.pq_s;
        const std::string name = RateAndPqName(150, d.pq_s, d.rate, d.seed);
        const LinesCase c = {name.c_str(), o, AllLeads(), {"-Синусовый ритм с ЧСС ", kLbbb, "АВ-блокада I степени"},
                             {"широкими комплексами", "WPW", kUndetermined}};
        SCOPED_TRACE(c.name);
        ExpectLevelOrNotUrgent(AnswerWithLines(c), nullptr);
        EXPECT_NEAR(WA().meas.Measurements.Values[0][tpar::ecg_field::kPq], d.pq_s - 0.02, 0.015);
    }
    std::vector<std::string> none = {"Синусов", "предсерд", "WPW", kUndetermined};
    none.insert(none.end(), kComplexFindings.begin(), kComplexFindings.end());
    const LinesCase controls[] = {
        {"early T waves, P waves at 0.60 of the rate, 130 per minute",
         DissociatedVentricularTachycardiaWithEarlyT(130, 78, 500, 0.3), AllLeads(), {kWide}, none, "7"},
        {"left bundle-branch form, P waves at 0.60 of the rate, 150 per minute",
         LeftBundleFormVentricularTachycardia(150, 90, 500), AllLeads(), {kWide}, none, "7"},
        {"retrograde P waves, RP 0.20 s, 150 per minute", RetrogradeConductedTachycardia(101, 250, 150, 0.20),
         AllLeads(), {kWide}, none, "7"},
    };
    for (const LinesCase& c : controls) {
        SCOPED_TRACE(c.name);
        ExpectLevel(AnswerWithLines(c), c.level);
    }
}
