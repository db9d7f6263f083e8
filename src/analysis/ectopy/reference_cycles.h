// Reference cycles of the ectopy analyses: the T-wave deflections of one or
// two reference cycles handed to CompareCycleMorphology through
// ReferenceDeflection, and the resemblance test of a cycle against them.
#pragma once

#include <cstdint>

#include "analysis/ectopy/ectopy.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

// ReferenceDeflection of every lead of the group := the deflection of the
// reference cycle.
inline void StoreReferenceDeflections(int group, int reference) {
    WorkArea& wa = WA();
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(group, k);
        wa.mvalues.ReferenceDeflection[lead] =
            SegmentDeflection(static_cast<int16_t>(group), lead, static_cast<int16_t>(reference));
    }
}

// A second reference cycle: each lead where it has a deflection takes the
// rounded mean of the first reference's deflection and its own.
inline void AverageReferenceDeflections(int16_t group, int16_t second) {
    WorkArea& wa = WA();
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(group, k);
        const int16_t d = SegmentDeflection(group, lead, second);
        if (d == 0) continue;
        auto& ref = wa.mvalues.ReferenceDeflection[lead];
        ref = ToInt16(RoundHalfEven((static_cast<double>(ref) + d) / 2));
    }
}

// Whether the cycle resembles the reference cycle whose deflections are in
// ReferenceDeflection: few deviating leads and a small grade total.
inline bool ResemblesReference(int16_t group, int16_t cycle, int16_t reference) {
    int16_t total = 0, deviating = 0, similar = 0;
    CompareCycleMorphology(group, cycle, reference, total, deviating, similar);
    const AnalysisParameters& p = WA().params;
    return deviating <= p.LeadQuorum4 && static_cast<float>(total) < p.LeadQuorumReal;
}

}  // namespace ecg
