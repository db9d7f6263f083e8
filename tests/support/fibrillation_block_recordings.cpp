/*
 * Draws seeded RR intervals with a chosen mean and builds generator options from them: the block
 * shape comes first, then the atrial rhythm, the intervals and an earlier T wave are laid over it.
 */
#include "support/fibrillation_block_recordings.h"

#include <cmath>
#include <random>

#include "support/default_set_recordings.h"

namespace ecg::test {

std::vector<double> SkewedRrIntervals(uint32_t seed, double shortest_s, double longest_s, double mean_s,
                                      int count) {
    // x^k for x uniform in [0, 1) has the mean 1 / (k + 1): the exponent
    // that puts the mean of the intervals at mean_s.
    const double share = (mean_s - shortest_s) / (longest_s - shortest_s);
    // For 0.25 to 0.75 s with a mean of 0.35 s, share is 0.2 and k is 4; the mean must lie above
    // shortest_s and not beyond longest_s.
    const double k = 1.0 / share - 1.0;
    std::mt19937 draw(seed);
    std::vector<double> rr;
    for (int i = 0; i < count; ++i) {
        const double x = static_cast<double>(draw()) / 4294967296.0;
        rr.push_back(shortest_s + (longest_s - shortest_s) * std::pow(x, k));
    }
    return rr;
}

SyntheticEcgOptions FastFibrillationWithBlock(BundleBranchBlock block, uint32_t seed, double mean_bpm,
                                              double shortest_s, double longest_s) {
    SyntheticEcgOptions o =
        block == BundleBranchBlock::kRight ? RightBundleBranchBlock(seed) : LeftBundleBranchBlock(seed);
    o.atrial.rhythm = AtrialRhythm::kFibrillation;
    o.rr_s = SkewedRrIntervals(seed, shortest_s, longest_s, 60.0 / mean_bpm, 40);
    o.t_delay_s = -0.04;
    return o;
}

SyntheticEcgOptions InferiorStElevation(uint32_t seed) {
    SyntheticEcgOptions o = PlainRecording(seed);
    o.lead_i.st = -0.05;
    o.lead_ii.st = 0.25;
    o.lead_ii.t = 0.50;
    return o;
}

}  // namespace ecg::test
