/*
 * Answers drawn rhythms under muscle noise and builds rhythms for such draws. A NoisyDraw keeps
 * its noise settings beside the options, and the answer functions lay them over a copy of the
 * options, so one draw can be answered again at another level. The clean-draw check relies on
 * this, answering the same draw twice and comparing the results.
 */
#include "support/muscle_noise_draws.h"

#include <utility>

#include <gtest/gtest.h>

#include "support/default_set_recordings.h"
#include "support/edf_builder.h"
#include "support/edf_lead_layouts.h"
#include "support/process_state.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"
#include "support/synthetic_edf.h"

namespace ecg::test {

nlohmann::ordered_json AnswerUnderNoise(const NoisyDraw& draw) {
    // State kept from an earlier answer in the same process must not reach this one.
    ResetProcessState();
    SyntheticEcgOptions o = draw.options;
    o.muscle_uv = draw.uv;
    o.muscle_chest_share = draw.chest_share;
    o.muscle_seed = draw.muscle_seed;
    return Answer(o, AllLeads());
}

void ExpectAnswerOfTheCleanDraw(const NoisyDraw& draw) {
    NoisyDraw clean = draw;
    // The seeds and the chest share stay as they were, so the two draws differ in noise level
    // alone.
    clean.uv = 0;
    const nlohmann::ordered_json reference = AnswerUnderNoise(clean);
    const nlohmann::ordered_json doc = AnswerUnderNoise(draw);
    EXPECT_EQ(ConclusionLines(doc), ConclusionLines(reference)) << Joined(ConclusionLines(doc));
    EXPECT_EQ(doc["commonRec"]["code"], reference["commonRec"]["code"]);
    EXPECT_EQ(doc["decision"]["cito"], reference["decision"]["cito"]);
}

nlohmann::ordered_json AnswerUnderNoiseStoredAs(const NoisyDraw& draw, double uv, LeadGroups groups,
                                                const std::vector<int>& leads) {
    ResetProcessState();
    SyntheticEcgOptions o = draw.options;
    o.muscle_uv = uv;
    o.muscle_chest_share = draw.chest_share;
    o.muscle_seed = draw.muscle_seed;
    EdfFile f = SyntheticEcgToEdf(GenerateSyntheticEcg(o));
    RecordInGroups(f, groups);
    if (!leads.empty()) KeepLeads(f, leads);
    return AnswerToEdf(BuildEdf(f));
}

SyntheticEcgOptions Lbbb75(uint32_t seed) {
    SyntheticEcgOptions o = LeftBundleBranchBlock(seed);
    o.heart_rate_bpm = 75;
    return o;
}

SyntheticEcgOptions WithRr(uint32_t seed, std::vector<double> rr_s) {
    SyntheticEcgOptions o = PlainRecording(seed);
    o.rr_s = std::move(rr_s);
    return o;
}

SyntheticEcgOptions AtrialExtrasystoles(uint32_t seed, double coupling_s) {
    SyntheticEcgOptions o = PlainRecording(seed);
    for (int k = 1; k <= 13; ++k) {
        const bool early = k == 4 || k == 8;
        const bool after = k == 5 || k == 9;
        // With a coupling of 0.5 s, beats 3 to 5 span 0.5 + 0.9 = 1.4 s, less than two sinus
        // intervals of 0.8 s, so the pause is not fully compensatory.
        o.beats.push_back(BeatPlan{early ? BeatKind::kPac : BeatKind::kNormal, early ? coupling_s : after ? 0.9 : 0.8});
    }
    return o;
}

SyntheticEcgOptions InterpolatedVentricularExtrasystoles(uint32_t seed) {
    SyntheticEcgOptions o = PlainRecording(seed);
    for (int k = 1; k <= 13; ++k) {
        const bool extra = k == 4 || k == 8;
        const bool after = k == 5 || k == 9;
        // The 0.4 s on each side add up to one sinus interval of 0.8 s, so the sinus beats keep
        // their timing around the extra one.
        o.beats.push_back(
            BeatPlan{extra ? BeatKind::kInterpolatedPvc : BeatKind::kNormal, extra || after ? 0.4 : 0.8});
    }
    return o;
}

}  // namespace ecg::test
