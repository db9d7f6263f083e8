#include "support/two_lead_recordings.h"

#include <cmath>
#include <vector>

#include "support/default_set_recordings.h"
#include "support/edf_builder.h"
#include "support/synthetic_edf.h"

namespace ecg::test {

SyntheticEcgOptions RightAxisWithTwoEarlyBeats(BeatKind kind) {
    SyntheticEcgOptions o = PlainRecording(11);
    o.frontal_axis_deg = 157.0;
    const bool ventricular = kind == BeatKind::kPvc;
    std::vector<BeatPlan> beats(14, BeatPlan{});
    for (std::size_t early : {4u, 9u}) {
        beats[early] = BeatPlan{kind, ventricular ? 0.50 : 0.52};
        beats[early + 1].rr_s = ventricular ? 1.10 : 0.95;
    }
    o.beats = beats;
    return o;
}

std::vector<uint8_t> TwoLeadsWithMotionBumps(const SyntheticEcgOptions& o, int lead,
                                             const std::vector<MotionBump>& bumps) {
    constexpr double kPi = 3.14159265358979323846;
    SyntheticEcg ecg = GenerateSyntheticEcg(o);
    std::vector<int16_t>& x = ecg.leads.at(static_cast<std::size_t>(lead));
    const int rate = ecg.sample_rate;
    for (const MotionBump& b : bumps) {
        const int first = ecg.beats.at(static_cast<std::size_t>(b.beat)).r_peak +
                          static_cast<int>(std::lround(b.after_r_s * rate));
        const int length = static_cast<int>(std::lround(b.width_s * rate));
        for (int k = 0; k <= length; ++k) {
            const std::size_t i = static_cast<std::size_t>(first + k - 1);
            if (i >= x.size()) break;
            // 10-microvolt units.
            const double v = 100.0 * b.mv * 0.5 * (1.0 - std::cos(2.0 * kPi * k / length));
            x[i] = static_cast<int16_t>(std::lround(x[i] + v));
        }
    }
    EdfFile f = SyntheticEcgToEdf(ecg);
    f.signals = {f.signals.at(kLeadI), f.signals.at(kLeadII)};
    return BuildEdf(f);
}

}  // namespace ecg::test
