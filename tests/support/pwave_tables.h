// Hand-filled tables for the tests of the P-wave and PQ analyses: a layout
// of lead groups with regularly spaced cycles, the P values of a lead cycle
// as the P-wave stage of the delineation leaves them, and the P values of a
// synthetic recording's beats written into the delineated cycles.
#pragma once

#include <cstdint>

#include "support/synthetic_ecg.h"

namespace ecg::test {

// `groups` groups of `channels` leads (lead k in slot k), `cycles` cycles per
// group `spacing` samples apart (the first at `spacing`), every RR interval
// `spacing`, cycles normal, averaging candidates and delineated in every
// lead; RecordLengthFactor 1, SampleCount 2500, the lead quorums of the
// channel count, ExpectedQtSamples 100, heart rate from the spacing.
void SetPWaveLayout(int groups, int channels, int cycles, int spacing);

// P values of a lead cycle: positive and negative phase (mm), the lead's PQ
// (s), P shape code of the P search (1 = accepted).
void SetLeadP(int lead, int cycle, float positive, float negative, float pq, uint8_t shape_code = 1);

// For every delineated group cycle, the beat of the recording whose QRS
// onset lies nearest its anchor (within 10 samples): the P values of each
// lead from the beat's annotation (phases in mm from the noise-free apex,
// the lead's PQ and P duration from the anchor and the P onset and end),
// shape code 9 of an accepted P, and the group P onset and end.  The
// recording must be at 250 samples per second.
void WriteAnnotatedPWaves(const SyntheticEcg& ecg);

}  // namespace ecg::test
