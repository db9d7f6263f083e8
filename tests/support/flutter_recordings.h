// Flutter recordings of the synthetic generator whose waves stand several
// to a beat, one of them before every QRS where a P wave would stand.
#pragma once

#include <vector>

#include "support/synthetic_ecg.h"

namespace ecg::test {

// Flutter waves as large in the chest leads as in the inferior leads
// (0.17 mV in II, 0.10-0.14 mV in V1..V3, of II's polarity in V5 and V6),
// millivolts of I, II, V1..V6.
extern const std::array<double, 8> kChestFlutterWaves;

// A normal recording at `sample_rate` samples per second in atrial flutter
// at `rate` per minute, conducted at the ratios of `conduction` in turn,
// `av_s` from a flutter wave's start to the conducted R apex, with the
// generator's default flutter waves or `waves`.
SyntheticEcgOptions FlutterRecording(int sample_rate, double rate, const std::vector<int>& conduction, double av_s);
SyntheticEcgOptions FlutterRecording(int sample_rate, double rate, const std::vector<int>& conduction, double av_s,
                                     const std::array<double, 8>& waves);

}  // namespace ecg::test
