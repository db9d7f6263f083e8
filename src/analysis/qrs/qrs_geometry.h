// Cross-lead geometry of the QRS complexes of a lead group: the fused QRS
// onset on the isoline, the isoline reference on a signal of a later stage,
// and the small helpers that the fusion, the isoline reference, the lead
// processing order and the beat shape test share.
//
// The beat pass runs the fusion and the isoline reference in mode 0 through
// FusePointAcrossLeads and ChooseIsolineReference, declared here; its own
// entries into these helpers (CheckBeatShapes, OrderLeadsAndRelocateQrs) are
// declared with the other steps of the pass in beat_pass.h.
//
// Units: positions are samples at 250 per second from 1 (0 = none); levels
// signal units of 10 microvolts; slopes signal units per sample.
#pragma once

#include <cstdint>

#include "analysis/work_area.h"
#include "base/checked_copy.h"

namespace ecg {

// QRS onset and end of beat c fused across the leads of group g.
void FusePointAcrossLeads(int16_t group, int16_t cycle);
// Isoline reference of every lead at beat c of group g (mode 0: on the
// analysis signal, from the mean RR window before the fused onset).  The
// search on the delineation signal after the previous T-wave end is
// ChooseIsolineReferenceOnSignal (below); any other mode is a
// RangeError.
void ChooseIsolineReference(int16_t mode, int16_t group, int16_t cycle);

// QRS onset of cycle c of group g fused again across the leads whose onset
// sample lies within 15 units of their isoline line (a lead without a line
// counts as on it).  The reference lead is sought in LeadProcessingOrder; a
// cycle without one keeps its fused onset.  Sets FusedQrsOnset[g][c] only.
void FusePointAcrossLeadsOnIsoline(int16_t group, int16_t cycle);

// The isoline reference of every lead at cycle c of group g searched on
// `source` (the delineation signal, whose samples between its grid positions
// are NoSample) after the previous cycle's T-wave end: the walk first steps
// left over NoSample samples and stops at the first step whose left sample
// is NoSample.  Writes LeadIsolineReference and LeadIsolineLength as the
// analysis-signal search does.
void ChooseIsolineReferenceOnSignal(const LeadSignals& source, int32_t previous_t_end, int16_t group,
                                    int16_t cycle);

// Samples 1..AveragedCycleStart of the lead of `source` copied into
// LeadWorkBuffer.
inline void LoadWorkLead(const LeadSignals& source, int16_t lead) {
    WorkArea& wa = WA();
    CopyCheckedRange(wa.sig.LeadWorkBuffer, source[lead], 1, wa.time.AveragedCycleStart);
}

// A lead-cycle counts in the fusion when its class is below 4.
inline constexpr uint8_t kFirstUnusableLeadClass = 4;
// Lead class of a complex of unusual shape, swing or isoline slope.
inline constexpr uint8_t kLeadClassShape = 5;

}  // namespace ecg
