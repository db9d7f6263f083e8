// The interval two beats make where their onsets stand closer than any
// two complexes of a heart's rhythm come.
//
// The fastest rate read off a recording is its shortest interval between
// two beats.  Read on the QRS onsets, an interval under 0.2 s (above 300
// per minute) between two wide complexes is as often one complex's onset
// taken a few samples late and the next one's early as two complexes that
// close: the onset walk of a pre-excited complex stops on its delta slur,
// or on the T wave running into it, now early, now late, and the consensus
// onset moves from one lead to another (an interval of 0.188 s read as
// 0.168 s).  The main peaks of most leads keep the two complexes' time.
// A narrow complex's onset stands sharp: its intervals are read as they
// stand.
//
// Under a fibrillation the onset walk before the slow upstroke of a
// bundle-branch block runs on into the fibrillation waves of the baseline
// in some leads, some 40 ms, and the consensus onset of one beat of a
// close pair falls among them while the other's does not: an interval of
// 0.248 s between two complexes is read as 0.208 s, above 0.2 s, though
// every lead holds the two main peaks 0.248 s apart.  There an interval of
// any length is read on the main peaks.
#pragma once

#include <cstdint>

namespace ecg {

// The interval from beat `c` to beat `c + 1` of `group` (CycleRrIntervals,
// samples at 250 per second) as the extremes of the heart rate read it:
// where it is under kShortestTwoBeatsOnOnsets (at any length where
// `at_any_length`) between the wide complexes of a group whose median fused
// QRS width is 0.12 s or more, the median over the group's leads of the
// interval between the two beats' main peaks (the lower middle one of an
// even count), where more than half of the group's leads have both peaks
// in order within 5 samples of that median, and it is the longer; the
// onsets' interval elsewhere (0 stays 0).
int16_t IntervalTheComplexesMake(int16_t group, int16_t c, bool at_any_length = false);

// Intervals on the onsets from this length on are read as they stand,
// samples (0.2 s: 300 per minute).
inline constexpr int16_t kShortestTwoBeatsOnOnsets = 50;

// The median fused QRS width from which a group's complexes are wide,
// samples (0.12 s).
inline constexpr int32_t kWideGroupQrs = 30;

}  // namespace ecg
