// The P-wave stage of one lead and cycle: its start, the loop over its parts
// and the view of the lead and cycle they share.
//
// The walk ends in a rejection, in the validation or in the junction, which
// always goes on to the validation.  The validation may restart itself;
// when it moves points between P wave and QRS it returns to the junction
// (to the apex walk for the move of an inverted P wave taken for a Q wave),
// once per call.  The parameters follow and may restart the validation once
// more, after the search in the RR interval moved the apex.
#include "analysis/delineation/pwave_stage.h"

#include <cmath>

#include "analysis/delineation/delineation.h"
#include "analysis/waves/twave.h"

namespace ecg {
namespace {

// Parts a call may pass through.  The walk moves the cursor leftwards over
// at most 50 candidates and each restart happens a bounded number of times,
// so an ordinary call passes a few hundred; a call that passes more cannot
// place the P wave and fails the lead and cycle.
constexpr int kMaxParts = 5000;

}  // namespace

PWaveCycle::PWaveCycle(int16_t g, int16_t ld, int16_t cy, int16_t& cursor)
    : CycleBinding(g, ld, cy), cursor(cursor) {}

int32_t PWaveCycle::NearestValued(long long t) const {
    if (t < 1) t = 1;
    if (t > INT32_MAX) t = INT32_MAX;
    return NearestDelineationSample(lead, static_cast<int32_t>(t));
}

int32_t PWaveCycle::CandidateIsolinePoint(int j) const {
    return j > kMaxVertexCandidates ? 0 : wa.vertex.VertexIsolinePoint[j];
}

bool PWaveCycle::OverlapsPreviousT() const { return cycle != 0 && wa.selection.TPOverlapMark[group][cycle] != 0; }

int32_t PWaveCycle::PreviousPoint20() const {
    return cycle > 1 ? wa.points.LeadCyclePoints[lead][cycle - 1][20] : 0;
}

void PWaveCycle::FitIsolineSlope(int32_t from) {
    const int32_t run = work.IsolineRefPos - from;
    if (run == 0) return;
    work.IsolineSlope = ChordSlope(work.IsolineRefLevel - work.WindowLeftLevel, run);
}

void DelineatePWave(int16_t group, int16_t lead, int16_t cycle, int16_t& cursor) {
    if (RunDelineationStepReplacement(DelineationStep::kPWave, group, lead, cycle)) return;
    PWaveCycle c(group, lead, cycle, cursor);
    WorkArea& wa = c.wa;

    // Start.
    c.stage_values.PLongChordFlag = 1;
    c.stage_values.POnsetFallbackPos = 0;
    c.stage_values.POnsetFallbackBend = 0;
    wa.scratch.SearchParam1 = kPMidChordAngle;
    wa.scratch.SearchParam2 = kPShortChordAngle;
    wa.scratch.SearchParam3 = kPLongChordAngle;
    wa.scratch.SearchParam4 = kPHumpNotchDepth;
    c.shape_codes[1] = kNoDistinctP;

    PWavePart part = PWavePart::kEntry;
    for (int passed = 0;; ++passed) {
        if (passed == kMaxParts) part = PWavePart::kReject;
        switch (part) {
            case PWavePart::kEntry: part = c.Entry(); break;
            case PWavePart::kPEndWalk: part = c.PEndWalk(); break;
            case PWavePart::kApexWalk: part = c.ApexWalk(); break;
            case PWavePart::kOnsetWalk: part = c.OnsetWalk(); break;
            case PWavePart::kHumpCheck: part = c.HumpCheck(); break;
            case PWavePart::kFlatWalk: part = c.FlatWalk(); break;
            case PWavePart::kSecondHumpOnsetWalk: part = c.SecondHumpOnsetWalk(); break;
            case PWavePart::kHumpComparison: part = c.HumpComparison(); break;
            case PWavePart::kJunction: part = c.Junction(); break;
            case PWavePart::kValidation: part = c.Validation(); break;
            case PWavePart::kBoundaryRules: part = c.BoundaryRules(); break;
            case PWavePart::kParameters: part = c.Parameters(); break;
            case PWavePart::kReject:
                wa.points.DelineationFailed[lead][cycle] = kDelineationFailedFlag;
                return;
            case PWavePart::kDone: return;
        }
    }
}

}  // namespace ecg
