#include "support/two_lead_recordings.h"

#include <vector>

#include "support/default_set_recordings.h"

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

}  // namespace ecg::test
