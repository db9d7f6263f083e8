// A fast rhythm of wide complexes is read on the beats the detection found:
// a ventricular tachycardia at 250 per minute, whose T waves run into the
// next complex so that the main leads keep too few delineated cycles and
// the averaged cycle of V5 comes out flat, is answered as a wide-QRS
// tachycardia, urgent, with nothing read off its complexes, and so are the
// tachycardias of 235-250 per minute whose widths some fused P or T waves
// lengthen, and pre-excited fibrillation at random intervals.  A sinus
// tachycardia with a left bundle-branch block at 150 per minute and
// fibrillation with a right bundle-branch block at 170 per minute keep their
// readings; noise is not marked, and keeps its refusal or its request for
// another recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/fast_wide_rhythm_recordings.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class FastWideRhythmAnswer : public DefaultTablesTest {};

const std::string kWide = "-Тахикардический ритм с широкими комплексами QRS (желудочковая тахикардия не исключена) с ЧСС ";

std::vector<std::string> NothingButTheRhythm() {
    std::vector<std::string> out = {"Синусов", "Фибрилляция", "Трепетание", kUndetermined, kUnreadable,
                                    "Мало нормальных", "Трудно разобраться"};
    out.insert(out.end(), kComplexFindings.begin(), kComplexFindings.end());
    return out;
}

// What neither a wide-QRS tachycardia nor pre-excited fibrillation may read
// beside its rhythm: a premature beat or ventricular run told among its
// complexes, an atrial enlargement, a migration, or any finding of the
// complexes.
std::vector<std::string> NoBeatOrComplexFindings() {
    std::vector<std::string> out = {"экстрасистолия", "Эпизод", "увеличения", "Миграция", kUndetermined,
                                    kUnreadable, "Мало нормальных", "Трудно разобраться", "Синусов"};
    out.insert(out.end(), kComplexFindings.begin(), kComplexFindings.end());
    return out;
}

// The recording as drawn, with its noise and the seed of its noise.
SyntheticEcgOptions Drawn(SyntheticEcgOptions o, double noise_uv, uint32_t seed) {
    o.noise_uv = noise_uv;
    o.seed = seed;
    return o;
}

}  // namespace

// Ventricular tachycardias with dissociated sinus P waves at 85 per minute:
// the one at 250 per minute drawn at 250 samples per second was refused
// ("Мало нормальных комплексов в отведении V5", then "Трудно разобраться с
// отв.V5"); those at 200 and 220 per minute are read as they were.
TEST_F(FastWideRhythmAnswer, FastVentricularTachycardiaIsReadAsAWideQrsTachycardia) {
    const LinesCase cases[] = {
        {"250 per minute", DissociatedVentricularTachycardia(250, 85, 250, 0.21, 0.62), AllLeads(), {kWide},
         NothingButTheRhythm(), "7"},
        {"220 per minute", DissociatedVentricularTachycardia(220, 85, 500, 0.45, 0.62), AllLeads(), {kWide},
         NothingButTheRhythm(), "7"},
        {"200 per minute", DissociatedVentricularTachycardia(200, 85, 500, 0.45, 0.62), AllLeads(), {kWide},
         NothingButTheRhythm(), "7"},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(WA().beatresults.FastWideRhythm, 1);
        EXPECT_EQ(WA().run.AbortFlag, 0);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["cito"], "true");
        EXPECT_EQ(doc["shortComment"].get<std::string>().rfind("ШИР QRS", 0), 0u) << doc["shortComment"];
    }
}

// Ventricular tachycardias at 235 to 250 per minute with sinus P waves at 85
// or 90 per minute, at 250 and 500 samples per second, noise of 5 and
// 15 microvolts, and pre-excited fibrillation at random RR intervals of 0.18
// to 0.29 s: read on the beats the detection found, urgent, with nothing but
// the rhythm.  A dissociated P wave or the preceding T wave fused onto the
// edge of some complexes spreads their widths (0.16 s, some 0.25 s) past a
// fifth about the median: such a tachycardia was refused for too few normal
// complexes ("Мало нормальных комплексов" in V5, or for no cycle to find the
// P wave in).  Others were read with supraventricular or ventricular
// extrasystoles told among the complexes, and pre-excited fibrillation with
// ventricular extrasystoles and runs, a non-specific conduction delay,
// non-specific ST-T changes and a long QT.  In a tachycardia at 230 per
// minute under 40 microvolts of noise the strongest lead missed one complex
// and its refill scan took a wave of noise just before it; the end of that
// wave, ahead of the complex's onset, was taken for the reference QRS end,
// the beat's QRS was fused 36 ms wide and its peaks moved half a beat
// early: read as fibrillation with the accessory-pathway phrase
// ("... с ЧСС 172 - 230 - 349 уд/мин.").
TEST_F(FastWideRhythmAnswer, FastWideRhythmVariantsReadTheRhythmAlone) {
    const std::vector<std::string> fibrillation = {"-Фибрилляция предсердий", kAccessoryPathway};
    const LinesCase cases[] = {
        {"250 per minute, P at 85, refused for the P-wave cycles",
         Drawn(DissociatedVentricularTachycardia(250, 85, 500, 0.4, 0.5), 5, 107), AllLeads(), {kWide},
         NoBeatOrComplexFindings(), "7"},
        {"250 per minute, P at 90, refused for the P-wave cycles",
         Drawn(DissociatedVentricularTachycardia(250, 90, 500, 0.1, 0.3), 5, 107), AllLeads(), {kWide},
         NoBeatOrComplexFindings(), "7"},
        {"241 per minute, P at 85, 15 uV, refused for V5",
         Drawn(DissociatedVentricularTachycardia(241, 85, 500, 0.8, 0.4), 15, 107), AllLeads(), {kWide},
         NoBeatOrComplexFindings(), "7"},
        {"235 per minute, P at 85, supraventricular extrasystoles",
         Drawn(DissociatedVentricularTachycardia(235, 85, 500, 0.70, 0.38), 5, 102), AllLeads(), {kWide},
         NoBeatOrComplexFindings(), "7"},
        {"250 per minute at 250 per second, P at 85, ventricular trigeminy",
         Drawn(DissociatedVentricularTachycardia(250, 85, 250, 0.79, 0.36), 5, 111), AllLeads(), {kWide},
         NoBeatOrComplexFindings(), "7"},
        {"248 per minute at 250 per second, P at 85, 15 uV, supraventricular extrasystoles",
         Drawn(DissociatedVentricularTachycardia(248, 85, 250, 0.41, 0.10), 15, 314), AllLeads(), {kWide},
         NoBeatOrComplexFindings(), "7"},
        {"230 per minute at 250 per second, P at 85, 40 uV, seed 7, fibrillation",
         Drawn(DissociatedVentricularTachycardia(230, 85, 250, 0.3, 0.5), 40, 7), AllLeads(), {kWide},
         NoBeatOrComplexFindings(), "7"},
        {"230 per minute at 250 per second, P at 85, 40 uV, seed 8",
         Drawn(DissociatedVentricularTachycardia(230, 85, 250, 0.3, 0.5), 40, 8), AllLeads(), {kWide},
         NoBeatOrComplexFindings(), "7"},
        {"pre-excited fibrillation, seed 500", PreexcitedFibrillationAtRandom(500, 500), AllLeads(), fibrillation,
         NoBeatOrComplexFindings(), "7"},
        {"pre-excited fibrillation, seed 501", PreexcitedFibrillationAtRandom(501, 250), AllLeads(), fibrillation,
         NoBeatOrComplexFindings(), "7"},
        {"pre-excited fibrillation, seed 502", PreexcitedFibrillationAtRandom(502, 500), AllLeads(), fibrillation,
         NoBeatOrComplexFindings(), "7"},
        {"pre-excited fibrillation, seed 503", PreexcitedFibrillationAtRandom(503, 250), AllLeads(), fibrillation,
         NoBeatOrComplexFindings(), "7"},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(WA().run.AbortFlag, 0);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
        EXPECT_EQ(doc["decision"]["cito"], "true");
    }
}

// Noise gives beats of every width and is never marked; the wide-complex
// rhythms read today keep their readings, not urgent.
TEST_F(FastWideRhythmAnswer, OtherRecordingsKeepTheirAnswers) {
    struct Case {
        const char* name;
        SyntheticEcgOptions options;
        std::vector<std::string> levels;  // the levels the answer may have
        bool noise = false;
    };
    std::vector<Case> cases = {
        {"sinus tachycardia with a left bundle-branch block at 150 per minute", RegularLbbbTachycardia(150), {"5"}},
        {"fibrillation with a right bundle-branch block at 170 per minute",
         WithFibrillation(RightBundleBranchBlock(52), 60.0 / 170, 0.06), {"5"}},
    };
    for (uint32_t seed = 11; seed <= 15; ++seed) {
        SyntheticEcgOptions o = PlainRecording(seed);
        o.max_beats = 0;
        o.noise_uv = 400;
        cases.push_back({"noise of 400 microvolts", o, {"0", "8"}, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(c.options.seed));
        ResetProcessState();
        const ordered_json doc = Answer(c.options, AllLeads());
        if (c.noise) {
            EXPECT_EQ(WA().beatresults.FastWideRhythm, 0);
        }
        const std::string level = doc["commonRec"]["code"];
        EXPECT_NE(std::find(c.levels.begin(), c.levels.end(), level), c.levels.end()) << level;
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_FALSE(Holds(ConclusionLines(doc), kWide)) << Joined(ConclusionLines(doc));
    }
}

// Pre-excited fibrillation at random RR intervals of 0.18 to 0.29 s (the
// fastest 333 per minute): the onset walk of a complex stops on its delta
// slur now early, now late, and the consensus onsets of two beats stood 36
// to 42 samples apart where their main peaks keep the 45 to 49 the complexes
// make.  The rate text read the shortest of those intervals: "... с ЧСС 123
// - 261 - 357 уд/мин." (250 per second, seed 500), "120 - 243 - 417"
// (seed 504), "132 - 243 - 375" (500 per second, seed 507), and the heart
// rate of "mainParameters" as much.  An interval under 0.2 s on the onsets
// is read on the main peaks where most leads agree on it: no rate stands
// above the fastest the drawn intervals make, and the fibrillation keeps
// its pathway phrase, urgent.
TEST_F(FastWideRhythmAnswer, PreexcitedFibrillationReadsNoRateItsBeatsDoNotMake) {
    struct Draw {
        uint32_t seed;
        int sample_rate;
    };
    const Draw draws[] = {{500, 250}, {504, 250}, {507, 500}};
    for (const Draw& d : draws) {
        SCOPED_TRACE("seed " + std::to_string(d.seed) + " at " + std::to_string(d.sample_rate) + " per second");
        const SyntheticEcgOptions o = PreexcitedFibrillationAtRandom(d.seed, d.sample_rate);
        // The fastest rate two drawn beats make, a sample of the analysis
        // rate (4 ms) given to the interval.
        const double shortest_s = *std::min_element(o.rr_s.begin(), o.rr_s.end());
        const double fastest = 60.0 / (shortest_s - 0.004);
        ResetProcessState();
        const ordered_json doc = Answer(o, AllLeads());
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {"-Фибрилляция предсердий", kAccessoryPathway}, NoBeatOrComplexFindings());
        EXPECT_EQ(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "true");
        for (const std::string& line : lines) {
            const std::size_t at = line.find("с ЧСС ");
            if (at == std::string::npos) continue;
            for (const long rate : NumbersOf(line.substr(at + std::string("с ЧСС ").size()), '-'))
                EXPECT_LE(rate, fastest) << line;
        }
        for (const long rate : NumbersOf(doc["mainParameters"]["heartRate"]["value"].get<std::string>(), '-'))
            EXPECT_LE(rate, fastest) << doc["mainParameters"]["heartRate"];
    }
}
