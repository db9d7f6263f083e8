/*
 * Rewrites chest slots of the options with scaled copies of one lead, V1 or V6, and can splice the
 * signals of a second recording into the EDF of a first under new labels.
 */
#include "support/other_chest_leads.h"

#include "support/edf_builder.h"
#include "support/synthetic_edf.h"

namespace ecg::test {

SyntheticEcgOptions AsRightSidedLeads(SyntheticEcgOptions o) {
    const WaveAmplitudes v1 = o.chest[0];
    const double scale[] = {0.8, 0.6, 0.5, 0.4};
    for (std::size_t k = 0; k < 4; ++k) {
        WaveAmplitudes& w = o.chest[2 + k];
        w = v1;
        w.r *= scale[k];
        w.s *= scale[k];
        w.t *= scale[k];
    }
    return o;
}

SyntheticEcgOptions AsPosteriorLeads(SyntheticEcgOptions o) {
    // A copy, not a reference: the last pass, k = 2, overwrites chest[5] itself.
    const WaveAmplitudes v6 = o.chest[5];
    const double scale[] = {0.7, 0.55, 0.45};
    for (std::size_t k = 0; k < 3; ++k) {
        WaveAmplitudes& w = o.chest[3 + k];
        w = v6;
        w.q = -0.1;
        w.r *= scale[k];
        w.t *= scale[k];
    }
    return o;
}

std::vector<uint8_t> EdfWithOtherPositions(const SyntheticEcgOptions& o, const SyntheticEcgOptions& other,
                                           std::size_t first, const std::vector<std::string>& labels) {
    EdfFile f = SyntheticEcgToEdf(GenerateSyntheticEcg(o));
    const EdfFile g = SyntheticEcgToEdf(GenerateSyntheticEcg(other));
    for (std::size_t k = 0; k < labels.size(); ++k) {
        f.signals[first + k] = g.signals[first + k];
        // The copied signal brings its own label along, so the new one is set after the copy.
        f.signals[first + k].label = labels[k];
    }
    return BuildEdf(f);
}

}  // namespace ecg::test
