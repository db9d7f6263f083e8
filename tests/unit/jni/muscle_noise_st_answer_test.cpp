// A small acute injury read under light skeletal-muscle noise.  The ST
// deviation of a lead is read off its summary and averaged cycles, which
// hold the noise down; taking half the lead's noise value from it (0.2 to
// 0.4 mm under noise of 0.05 to 0.1 mV per limb electrode) left an inferior
// elevation of 1.2 mm at 0.8 to 1.05 mm, below the 1 mm of two contiguous
// leads, and the answer read the sinus rhythm alone, level 1.  Kept at its
// height, the elevation was read in some draws as early repolarisation: in
// a third of the cycles or more the noise falls a little right after the
// QRS end, which marked a J elevation there.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/muscle_noise_draws.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"

using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class MuscleNoiseStAnswer : public DefaultTablesTest {};

const std::string kInferiorInjury = "-Острое повреждение миокарда с подъёмом сегмента ST  нижней обл.";

// Sinus rhythm at 75 per minute, the ST raised 0.12 mV at the J point in II,
// III and aVF, drawn at `sample_rate` samples per second.
SyntheticEcgOptions InferiorInjuryOf12(int sample_rate) {
    SyntheticEcgOptions o = PlainRecording(11);
    o.sample_rate = sample_rate;
    o.heart_rate_bpm = 75;
    o.lead_ii.st = 0.12;
    return o;
}

}  // namespace

// Under noise of 0.05 and 0.1 mV per limb electrode (71 and 141 microvolts
// in lead I, the chest electrodes at 0.6 of it) the injury keeps the answer
// of the same draw without noise: its lines, level 7 and "cito".  Three draws
// under 0.1 mV add a borderline QT line beside it (the T end walked on the
// noise), and keep the urgent reading.
TEST_F(MuscleNoiseStAnswer, LightNoiseKeepsTheInferiorInjury) {
    struct Case {
        int sample_rate;
        double uv;
        uint32_t muscle_seed;
        bool same_lines;  // every line as without noise (else: those lines among others)
    };
    const Case cases[] = {{250, 71, 1, true},   {500, 71, 2, true},    {1000, 71, 1, true},  {1000, 71, 2, true},
                          {250, 141, 1, true},  {250, 141, 2, true},   {500, 141, 2, true},  {1000, 141, 3, true},
                          {500, 141, 1, false}, {1000, 141, 1, false}, {1000, 141, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sample_rate) + " per second, " + std::to_string(static_cast<int>(c.uv)) + " uV, noise " +
                     std::to_string(c.muscle_seed));
        const ordered_json clean = AnswerUnderNoise({"clean", InferiorInjuryOf12(c.sample_rate), 0, 0.6, 1});
        const std::vector<std::string> clean_lines = ConclusionLines(clean);
        ASSERT_TRUE(Holds(clean_lines, kInferiorInjury)) << Joined(clean_lines);
        const ordered_json noisy =
            AnswerUnderNoise({"noisy", InferiorInjuryOf12(c.sample_rate), c.uv, 0.6, c.muscle_seed});
        const std::vector<std::string> lines = ConclusionLines(noisy);
        if (c.same_lines)
            EXPECT_EQ(lines, clean_lines) << Joined(lines);
        else
            ExpectLines(lines, clean_lines, {"НОРМА"});
        EXPECT_EQ(noisy["commonRec"]["code"], clean["commonRec"]["code"]);
        EXPECT_EQ(noisy["decision"]["cito"], "true");
    }
}
