// Rhythms that the beat detection must count right, as generator options:
// ventricular ectopy, AV block, flutter, fibrillation and a wide rSR' QRS.
// The unit tests run them through the signal preparation and the R-peak
// detection; the JVM host tests send them as requests.
#pragma once

#include <string>
#include <vector>

#include "support/synthetic_ecg.h"

namespace ecg::test {

struct NamedRhythm {
    std::string name;
    SyntheticEcgOptions options;
};

// Every rhythm of the set at the given rate (250, 500 or 1000), 10 s,
// with a little noise; names are plain words ("bigeminy", "flutter_2to1").
std::vector<NamedRhythm> DetectionRhythms(int sample_rate);

}  // namespace ecg::test
