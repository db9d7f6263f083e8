// The refusals for too few normal complexes that a fast rhythm of wide
// complexes goes through: the PQ procedure's refusal of a recording with no
// P wave whose one lead group has most of its cycles set apart.  Pre-excited
// fibrillation recorded on lead II alone sets more than half its cycles
// apart and shows no P wave; read on its beats, it is fibrillation
// conducted over the pathway, urgent.  The final stage's refusal of a flat
// averaged cycle: a ventricular tachycardia of an rsR' form, whose fused
// ends run on over its T waves, passes it as well.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/fast_wide_rhythm_recordings.h"
#include "support/reading_cases.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class FastWideRhythmRefusalsAnswer : public DefaultTablesTest {};

// A ventricular tachycardia at `rate` per minute whose complexes (about
// 0.16 s) end on a tall terminal R' in V1-V3 (an rsR' form, R' 1.4 mV in
// V1, 1.2 mV in V2) that falls straight into a negative T wave, drawn from
// `seed`; sinus P waves at `p_bpm` per minute that conduct none of the
// complexes, or none (0).
SyntheticEcgOptions TachycardiaWithTallTerminalRPrime(double rate, int sample_rate, uint32_t seed, double p_bpm) {
    SyntheticEcgOptions o = p_bpm > 0 ? DissociatedVentricularTachycardia(rate, p_bpm, sample_rate,
                                                                          0.1 + 0.03 * (seed % 10), 0.5)
                                      : VentricularTachycardiaWithoutPWaves(rate, sample_rate, seed);
    o.seed = seed;
    o.pvc.i = {0, 0, 0.30, -0.60, 0.25};
    o.pvc.ii = {0, 0, 1.10, -0.30, -0.35};
    o.pvc.chest = {{{0, 0, 0.15, -0.25, -0.40},
                    {0, 0, 0.20, -0.40, -0.35},
                    {0, 0, 0.60, -0.70, 0.20},
                    {0, 0, 0.70, -0.90, 0.25},
                    {0, 0, 0.50, -1.00, 0.30},
                    {0, 0, 0.35, -0.90, 0.30}}};
    o.pvc.chest[0].r2 = 1.40;
    o.pvc.chest[1].r2 = 1.20;
    o.pvc.chest[2].r2 = 0.50;
    return o;
}

}  // namespace

// Lead II alone, 250 samples per second: most of its cycles set apart and
// no P wave, which the PQ procedure refuses ("Мало нормальных комплексов")
// unless the rhythm is marked.  With 10 microvolts of noise the draw of
// seed 700 keeps a trace of P weight (no refusal is weighed); without noise
// it sets 20 of its 34 cycles apart with no P weight at all, and the draw
// of seed 704 under 10 microvolts 18 of 33: both pass the refusal only by
// the mark.
TEST_F(FastWideRhythmRefusalsAnswer, PreexcitedFibrillationOnOneLeadPassesThePqRefusal) {
    struct Draw {
        const char* name;
        uint32_t seed;
        int noise_uv;
    };
    const Draw draws[] = {
        {"seed 700, 10 uV", 700, 10},
        {"seed 700, no noise", 700, 0},
        {"seed 704, 10 uV", 704, 10},
    };
    for (const Draw& d : draws) {
        SCOPED_TRACE(d.name);
        SyntheticEcgOptions o = PreexcitedFibrillationAtRandom(d.seed, 250);
        o.noise_uv = d.noise_uv;
        const LinesCase c{"pre-excited fibrillation on lead II", o, {2},
                          {"-Фибрилляция предсердий", kAccessoryPathway}, {"Мало нормальных", kUnreadable}, "7"};
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(WA().beatresults.FastWideRhythm, 1);
        EXPECT_EQ(WA().run.AbortFlag, 0);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["cito"], "true");
    }
}

// A ventricular tachycardia of an rsR' form at 150 and 220 per minute, with
// dissociated P waves or none.  The end walk finds no isoelectric point
// after the terminal R' and stops anywhere along the T wave, up to the next
// complex's onset: the fused widths run from 0.16 s to nearly one interval
// and no band about their median or lower quartile held three in four of
// them, so the rhythm went unmarked, and the flat averaged cycle of aVR
// ("Трудно разобраться с отв.AVR") or the P-wave search's want of cycles
// ("Мало нормальных комплексов") refused the recording.  The wave of one RR
// repeats from beat to beat: marked, each reads the wide-QRS tachycardia
// line, level 7, urgent.
TEST_F(FastWideRhythmRefusalsAnswer, RsrFormTachycardiaWhoseEndsRunOverTheTWavePassesTheRefusals) {
    struct Draw {
        double rate;
        int sample_rate;
        uint32_t seed;
        double p_bpm;
    };
    const Draw draws[] = {
        {150, 250, 29, 74}, {150, 500, 73, 0}, {150, 1000, 73, 93}, {220, 1000, 88, 0}};
    for (const Draw& d : draws) {
        const std::string name = std::to_string(static_cast<int>(d.rate)) + " per minute, " +
                                 std::to_string(d.sample_rate) + " per second, seed " + std::to_string(d.seed) +
                                 ", P waves at " + std::to_string(static_cast<int>(d.p_bpm)) + " per minute";
        SCOPED_TRACE(name);
        const LinesCase c{name.c_str(),
                          TachycardiaWithTallTerminalRPrime(d.rate, d.sample_rate, d.seed, d.p_bpm),
                          AllLeads(),
                          {"-Тахикардический ритм с широкими комплексами QRS (желудочковая тахикардия не исключена)"},
                          {"Трудно разобраться", "Мало нормальных", "Синусов", kUnreadable},
                          "7"};
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(WA().beatresults.FastWideRhythm, 1);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["cito"], "true");
    }
}
