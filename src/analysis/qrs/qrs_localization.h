// QRS localization on the work lead: the main peak of a complex, the bottom
// of its main fall, its onset and end and a few turning points, found on one
// lead between two positions against the lead's isoline line.
//
// The beat pass calls it to relocate a lead's QRS and in the beat shape test;
// the measurement stage calls it on the averaged cycle pasted after the
// record (cycle 0).
#pragma once

#include <cstdint>

namespace ecg {

// Locates the QRS complex of LeadWorkBuffer between start and end (sample
// positions from 1).  fused_onset is the group cycle's fused QRS onset (0 or
// less: none); lead (1..12) and cycle (0..300) select the isoline line of the
// lead and cycle.  Leaves the nine results in WA().qrs (all 0 when the window
// holds no fall), the main-fall amplitude in TempSum, the isoline base level
// in TempReal2 and the search parameters 2, 4, 8, 5 in WA().scratch.
//
// The walks read samples from start - 5 to end + 3, and the final onset
// checks up to 28 samples before the onset (never below sample 1); callers
// keep start >= 6 and end <= SampleCount - 5.  An index outside the work lead,
// or a record height beyond 16 bits (a -32000 sample next to a sample above
// 767), is a RangeError.
void LocateQrsOnWorkLead(int32_t start, int32_t end, int32_t fused_onset, int16_t lead, int16_t cycle);

}  // namespace ecg
