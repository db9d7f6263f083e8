/*
 * Builds a recording by drawing one short beat with the generator and pasting a window of it at
 * random intervals. PlaceBeats first cuts the window around the QRS onset, then draws all window
 * starts, then copies, since a copy's end depends on the start after it. FibrillationWithBlock
 * supplies settings for it, and PlacedBeatsEdf turns the result into a file.
 */
#include "support/placed_beat_recordings.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

#include "support/default_set_recordings.h"
#include "support/edf_builder.h"
#include "support/synthetic_edf.h"

namespace ecg::test {
namespace {

// A uniform draw in [lo, hi] from the generator's 32-bit output (the same
// numbers with every standard library).
double Uniform(std::mt19937& rng, double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(rng()) / 4294967295.0);
}

}  // namespace

SyntheticEcg PlaceBeats(const PlacedBeats& p) {
    SyntheticEcgOptions one = p.beat;
    one.duration_s = 2.0;
    one.first_r_s = 0.8;
    one.atrial.rhythm = AtrialRhythm::kSinus;
    one.beats = {BeatPlan{BeatKind::kAbsentP, 0.8}};
    const SyntheticEcg source = GenerateSyntheticEcg(one);
    if (source.beats.empty()) throw std::runtime_error("the beat does not fit its recording");
    const int rate = source.sample_rate;
    // QRS onsets count from 1: at 500 samples per second an onset of 380 with a lead-in of 0.06 s
    // gives from = 350, which is index 349.
    const int from = source.beats.front().qrs_onset - static_cast<int>(std::lround(p.lead_in_s * rate));
    const int length = static_cast<int>(std::lround(p.window_s * rate));
    if (from < 1 || from - 1 + length > source.sample_count()) throw std::runtime_error("the window leaves the beat's recording");

    SyntheticEcg out;
    out.sample_rate = rate;
    const int count = static_cast<int>(std::lround(p.duration_s * rate));
    for (auto& lead : out.leads) lead.assign(static_cast<std::size_t>(count), 0);

    // Window starts: the first 0.3 s in, then one drawn RR after another
    // while a whole window fits.
    std::mt19937 rng(p.seed);
    std::vector<int> starts;
    // t stays unrounded so that rounding errors do not add up; the drawn intervals must be
    // positive for the loop to end.
    for (double t = 0.3; t * rate + length <= count; t += Uniform(rng, p.rr_min_s, p.rr_max_s))
        starts.push_back(static_cast<int>(std::lround(t * rate)));
    for (std::size_t k = 0; k < starts.size(); ++k) {
        // At 500 samples per second a window of 0.70 s is 350 samples; a next start 165 samples on
        // (0.33 s) cuts it there, while an interval beyond 0.70 s leaves zeros between the copies.
        const int end = k + 1 < starts.size() ? std::min(starts[k] + length, starts[k + 1]) : starts[k] + length;
        for (std::size_t lead = 0; lead < 12; ++lead)
            for (int i = starts[k]; i < end; ++i)
                out.leads[lead][static_cast<std::size_t>(i)] =
                    source.leads[lead][static_cast<std::size_t>(from - 1 + (i - starts[k]))];
        BeatAnnotation b;
        b.qrs_onset = starts[k] + 1 + static_cast<int>(std::lround(p.lead_in_s * rate));
        out.beats.push_back(b);
    }
    return out;
}

std::vector<uint8_t> PlacedBeatsEdf(const PlacedBeats& p) { return BuildEdf(SyntheticEcgToEdf(PlaceBeats(p))); }

PlacedBeats FibrillationWithBlock(bool left, double rr_min_s, double rr_max_s, uint32_t seed) {
    PlacedBeats p;
    p.beat = left ? LeftBundleBranchBlock(seed) : RightBundleBranchBlock(seed);
    p.rr_min_s = rr_min_s;
    p.rr_max_s = rr_max_s;
    p.seed = seed;
    return p;
}

}  // namespace ecg::test
