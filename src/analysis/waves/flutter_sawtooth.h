// The sawtooth of a flutter conducted 2:1 through a wide complex, as the
// stretch between the complexes shows it: the test that the rhythm analysis
// reads the flutter by (flutter_through_block.cpp), and that the T-wave
// stage records for the delineation, which measures the complexes before
// the rhythm is read.
#pragma once

#include <cstdint>
#include <vector>

namespace ecg {

// Whether the stretch between the complexes, averaged over the regular
// cycles, rises fast and falls slowly in II, III and aVF: the negative
// sawtooth of typical flutter (flutter_through_block.cpp tells the test).
bool FlutterSawtoothInInferiorLeads();

// Flutter waves hidden 2:1 by wide complexes: no pacemaker, a heart rate at
// half a flutter rate (120 to 175 per minute), a median fused width of group
// 1 above 0.12 s and the sawtooth in II, III and aVF.
bool TwoToOneFlutterSawtoothBetweenWideComplexes();

// Flutter waves conducted 3:1 whose tall waves run into the complexes: no
// pacemaker, a heart rate at a third of a flutter rate (80 to 116 per
// minute) and the sawtooth in II, III and aVF, whatever the complexes'
// width (the two waves between them show the sawtooth's march).
bool ThreeToOneFlutterSawtoothBetweenComplexes();

// The intervals between the complexes of the lead's group (samples), each
// complex placed on the lead's own complex as the sawtooth test places it
// under muscle noise; empty where the lead's group has too few regular
// cycles.  Under noise the main peak of a broad complex moves by some
// samples from beat to beat, the whole complex much less.
std::vector<int> IntervalsOfComplexesPlacedInLead(int16_t lead);

}  // namespace ecg
