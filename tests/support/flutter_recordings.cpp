/*
 * Overwrites the sample rate and atrial settings of one plain recording, its seed fixed at 11, so
 * that calls differ just by their arguments; the longer overload starts from the shorter one and
 * then swaps the wave amplitudes.
 */
#include "support/flutter_recordings.h"

#include "support/default_set_recordings.h"

namespace ecg::test {

// Lead III follows as II minus I: -0.17 + 0.03 = -0.14 mV.
const std::array<double, 8> kChestFlutterWaves{-0.03, -0.17, 0.10, 0.14, 0.10, 0.0, -0.07, -0.08};

SyntheticEcgOptions FlutterRecording(int sample_rate, double rate, const std::vector<int>& conduction, double av_s) {
    SyntheticEcgOptions o = PlainRecording(11);
    o.sample_rate = sample_rate;
    o.atrial.rhythm = AtrialRhythm::kFlutter;
    o.atrial.flutter_rate_per_min = rate;
    o.atrial.conduction = conduction;
    o.atrial.flutter_av_s = av_s;
    return o;
}

SyntheticEcgOptions FlutterRecording(int sample_rate, double rate, const std::vector<int>& conduction, double av_s,
                                     const std::array<double, 8>& waves) {
    SyntheticEcgOptions o = FlutterRecording(sample_rate, rate, conduction, av_s);
    o.atrial.flutter_mv = waves;
    return o;
}

}  // namespace ecg::test
