// The fused QRS onsets of a wide-complex rhythm under muscle noise over the
// complexes, each placed on its complex for the averaged stretch before the
// QRS.
//
// The beat pass fuses a beat's QRS onset over the leads of its group from
// each lead's own onset, and under broadband noise of 0.15 to 0.2 mV at each
// limb electrode every lead's onset walks to the noise's excursions: the
// fused onsets of a sinus tachycardia through a bundle-branch block stand up
// to 0.07 s early or late from beat to beat.  The stretch averaged on those
// onsets then keeps too few cycles whose interval is regular, or smears the
// P wave standing on the T wave before into humps that differ between the
// parts of the cycles.  The whole complex over all the group's leads is what
// the noise cannot move: each cycle is placed where its complex lies best
// over the mean complex of the group's cycles (least squared difference over
// the leads, each window less its own mean), the mean made again on the
// placed cycles kPlacementPasses times, and the shifts taken less their
// median, so that the stretch keeps its zero where the fused onsets put it
// on average.
#pragma once

#include "analysis/analysis_limits.h"
#include "base/checked.h"

namespace ecg {

// Muscle noise over the complexes (MuscleNoiseOverComplexes) of a rhythm of
// wide complexes at 100 per minute or more in every lead group, wide in the
// averaged complex too (AveragedComplexesWide), not narrow ones the noise
// widened beat by beat: the onsets are placed so.
bool WideComplexesUnderMuscleNoise();

// While it lives, FusedQrsOnset of every lead group holds the onsets placed
// on the complexes where WideComplexesUnderMuscleNoise holds, and is left as
// it is otherwise; the beat pass's onsets are back once it goes (or once
// Restore is called).  Each cycle is placed within 0.08 s of its fused
// onset; a group with fewer than five cycles the beat pass did not exclude
// keeps its onsets.
class OnsetsPlacedOnComplexes {
public:
    OnsetsPlacedOnComplexes();
    ~OnsetsPlacedOnComplexes() { Restore(); }
    OnsetsPlacedOnComplexes(const OnsetsPlacedOnComplexes&) = delete;
    OnsetsPlacedOnComplexes& operator=(const OnsetsPlacedOnComplexes&) = delete;

    // The beat pass's onsets back before it goes.
    void Restore();

private:
    using GroupOnsets = CheckedArray<CheckedArray<int32_t, 1, kMaxCycles>, 1, kMaxGroups>;
    bool placed_ = false;
    GroupOnsets fused_{};
};

}  // namespace ecg
