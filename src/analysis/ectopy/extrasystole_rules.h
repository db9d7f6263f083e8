// Small rules that the three extrasystole classifications (ventricular,
// aberrant, narrow-complex) share: the cycle tables of a group as they read
// them, the flutter and fibrillation flags, the pause test before a cycle
// and the reference deflections of the form comparisons.
//
// RR(g, k) runs from the QRS onset of cycle k to that of cycle k + 1, in
// samples at 250 per second: RR(g, i - 1) is the coupling interval of cycle
// i, RR(g, 0) the stretch before the first cycle.
#pragma once

#include <cstdint>

#include "analysis/ectopy/ectopy.h"
#include "analysis/ectopy/reference_cycles.h"
#include "analysis/rhythm/rhythm.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg::extrasystole {

inline uint8_t Status(int g, int c) { return WA().cycles.CycleStatus[g][c]; }
inline int16_t Rr(int g, int k) { return WA().beatpass.CycleRrIntervals[g][k]; }

// Flutter, fibrillation or suspected flutter: the atria do not set the
// timing, so every ectopic cycle counts as an extrasystole, late or not.
inline bool AtrialFlutterOrFibrillation() {
    const auto& flags = WA().final_stage.RhythmFlags;
    return flags[tpar::rhythm_flag::kFlutterRegular] > 0 || flags[tpar::rhythm_flag::kFlutterIrregular] > 0 ||
           flags[tpar::rhythm_flag::kFibrillation] > 0 || flags[tpar::rhythm_flag::kPossibleFlutter] > 0;
}

// Cycle i comes after a pause: an interval of more than 1.2 mean RR after a
// cycle that was not excluded; the second cycle of a group needs more than
// 1.7 mean RR, since its predecessor's own interval is not known.
inline bool FollowsPause(int g, int i) {
    if (i <= 1 || Status(g, i - 1) == rhythm::kExcluded) return false;
    const int16_t m = WA().cycles.MeanRrInterval;
    const int16_t rr = Rr(g, i - 1);
    return rr > Extended(1.2) * m && (i > 2 || rr > Extended(1.7) * m);
}

// Escape code of a late cycle: 4 after an interval of more than 1.85 group
// mean RR, else 2.
inline int16_t EscapeCode(int g, int i) {
    return Rr(g, i - 1) > Extended(1.85) * WA().beatpass.GroupMeanRrInterval[g] ? int16_t{4} : int16_t{2};
}

// Classifies the pause before cycle i (the rhythm flags and PQ values of the
// blocked-P search); the count of that search is not read here.
inline void ClassifyPauseBefore(int g, int i) {
    int16_t counter = 0;
    FindBlockedPWave(static_cast<int16_t>(g), static_cast<int16_t>(i), 0, counter);
}

// Whether cycle i deviates in form from the reference cycle: enough deviating
// leads and a total grade above the real-valued quorum.
inline bool DeviatesFromReference(int g, int i, int reference) {
    const AnalysisParameters& p = WA().params;
    int16_t total = 0, deviating = 0, similar = 0;
    CompareCycleMorphology(static_cast<int16_t>(g), static_cast<int16_t>(i), static_cast<int16_t>(reference), total,
                           deviating, similar);
    return deviating >= p.LeadQuorum4 && static_cast<float>(total) > p.LeadQuorumReal;
}

}  // namespace ecg::extrasystole
