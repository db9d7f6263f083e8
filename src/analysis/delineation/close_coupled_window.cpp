// The delineation window of a cycle that a close-coupled premature complex
// follows.  The T-wave end search estimates the T-wave end of such a cycle
// over the next complex and makes that the complex's onset too (the
// overlap estimate), so the cycle's window closes inside the next complex.
#include "analysis/delineation/delineation.h"
#include "analysis/work_area.h"

namespace ecg {
namespace {

// The lead group that holds `lead` (0: none).
int16_t GroupOfLead(int16_t lead) {
    const WorkArea& wa = WA();
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g)
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k)
            if (LeadOfSlot(g, k) == lead) return g;
    return 0;
}

}  // namespace

bool WindowClosesOnNextComplex(int16_t lead, int16_t cycle) {
    const WorkArea& wa = WA();
    const int16_t group = GroupOfLead(lead);
    if (group == 0 || wa.delineation_control.AveragedCycleMode != 0 || cycle < 1 ||
        cycle >= wa.cycles.CycleCount[group])
        return false;
    const int32_t t_end = wa.twave.TEnd[group][cycle];
    return t_end >= 1 && wa.beatpass.FusedQrsOnset[group][cycle + 1] == t_end;
}

}  // namespace ecg
