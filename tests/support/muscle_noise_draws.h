// Drawn rhythms under skeletal-muscle noise and their answers: the noise of
// a draw is given beside the rhythm, so that one rhythm is answered under
// several noise levels and seeds.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/default_set_recordings.h"
#include "support/synthetic_ecg.h"

namespace ecg::test {

// A drawn rhythm under muscle noise of `uv` microvolts RMS in leads I and
// II, the chest electrodes at `chest_share` of a limb electrode's level,
// the noise drawn from `muscle_seed`.
struct NoisyDraw {
    const char* name;
    SyntheticEcgOptions options;
    double uv, chest_share;
    uint32_t muscle_seed;
};

// The RMS in lead I, microvolts, of muscle noise of `mv` millivolts RMS at
// each limb electrode (lead I the difference of two electrodes whose noise
// is drawn apart).
inline double LeadIUv(double mv) { return mv * 1000.0 * std::sqrt(2.0); }

// The answer to the twelve leads of the draw, the process state reset first.
nlohmann::ordered_json AnswerUnderNoise(const NoisyDraw& draw);

// The answer to the draw under `uv` microvolts (in place of its own) stored
// in `groups`, and through the leads `leads` alone (1 I .. 12 V6) where
// that is not empty, the process state reset first.
nlohmann::ordered_json AnswerUnderNoiseStoredAs(const NoisyDraw& draw, double uv, LeadGroups groups,
                                                const std::vector<int>& leads);

// Expects the draw's answer to read the lines, level and "cito" of the same
// draw without noise.
void ExpectAnswerOfTheCleanDraw(const NoisyDraw& draw);

// A left bundle-branch block at 75 per minute.
SyntheticEcgOptions Lbbb75(uint32_t seed);

// A sinus rhythm whose RR intervals follow the breath (`rr_s`, seconds,
// repeated over the recording).
SyntheticEcgOptions WithRr(uint32_t seed, std::vector<double> rr_s);

// A sinus rhythm at 75 per minute whose 4th and 8th beats are atrial
// extrasystoles `coupling_s` after the beat before, each followed by 0.9 s.
SyntheticEcgOptions AtrialExtrasystoles(uint32_t seed, double coupling_s);

// A sinus rhythm at 75 per minute with two ventricular extrasystoles
// interpolated halfway between two sinus beats (0.4 s on each side).
SyntheticEcgOptions InterpolatedVentricularExtrasystoles(uint32_t seed);

}  // namespace ecg::test
