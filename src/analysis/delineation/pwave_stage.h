// The P-wave stage of one lead and cycle, shared by its files: the walk over
// the vertex candidates of the leftward walk that places points 1 to 5
// (pwave_walk.cpp, with the hump comparison and the junction in
// pwave_hump_comparison.cpp), the validation against the isoline and the
// QRS onset (pwave_validation.cpp) with the moves of points between P wave
// and QRS (pwave_boundary_rules.cpp), and the type, the refined onset and
// end on the analysis signal and the P-wave parameters
// (pwave_parameters.cpp).  DelineatePWave (pwave_stage.cpp) runs them as one
// procedure: each part ends by naming the part that follows, and the stage
// loops over these names until it returns or rejects the lead and cycle.
//
// Positions are samples at 250 per second from 1 (0 = none); heights are
// signal units of 10 microvolts above the isoline line; angles degrees.
// Pn is point n of the working record (`points`), An its height (`levels`);
// `delineation` and `analysis` are the lead's delineation and analysis
// signals, `cursor` the candidate the walk stands on and `polarity` the P
// wave's polarity (+1 upright, -1 inverted).  Candidate j + 1 lies left of
// candidate j; ang(j) and len(j) describe the chord that leaves candidate j
// to the left, the angle positive when the trace rises leftwards.
#pragma once

#include <cstdint>

#include "analysis/delineation/candidate_view.h"
#include "analysis/delineation/cycle_binding.h"
#include "analysis/cycle_geometry.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {

// The parts of the stage.
enum class PWavePart {
    kEntry,                // where the walk starts from the QRS onset's candidate
    kPEndWalk,             // the candidate where the P wave ends
    kApexWalk,             // the P apex (point 4)
    kOnsetWalk,            // the P onset left of the apex
    kHumpCheck,            // a further hump left of the onset
    kFlatWalk,             // a further phase or the onset left of point 3 or 4
    kSecondHumpOnsetWalk,  // the onset of an earlier hump
    kHumpComparison,       // which of two humps or phases is the P wave
    kJunction,             // the end of every walk and of every point move
    kValidation,           // onset, window, isoline and heights
    kBoundaryRules,        // the moves between P wave and QRS
    kParameters,           // type, refined ends and P-wave parameters
    kReject,               // the lead and cycle fail
    kDone,                 // the stage returns
};

// Angle and depth limits of the walk, degrees and signal units.  A chord
// flatter than the limit of its length (short: under 7 samples, middle: up
// to 12, long: up to 25) is no P flank; a turn deeper than the notch depth
// below the lower of two humps parts them into two waves.
inline constexpr int16_t kPMidChordAngle = 8;
inline constexpr int16_t kPShortChordAngle = 20;
inline constexpr int16_t kPLongChordAngle = 5;
inline constexpr int16_t kPHumpNotchDepth = 14;

// P types (shape code 1).
inline constexpr int16_t kNoDistinctP = 1;
inline constexpr int16_t kUprightP = 2;
inline constexpr int16_t kInvertedP = 3;
inline constexpr int16_t kBiphasicP = 4;
// Shape code 7: a P wave with two humps.
inline constexpr int16_t kTwoHumpedP = 5;
// Shape code 2 as the P stage sets it: a wave of the P region next to the
// QRS onset.
inline constexpr int16_t kWaveBeforeQrs = 2;

// factor x y in extended precision, for comparisons made unrounded.
inline long double ExtendedProduct(double factor, long double y) { return Extended(factor) * y; }

class PWaveCycle : public CycleBinding {
public:
    PWaveCycle(int16_t group, int16_t lead, int16_t cycle, int16_t& cursor);

    // Nearest valued sample of the delineation signal; a position beyond the
    // 32-bit range is first brought back into it.
    int32_t NearestValued(long long t) const;
    // The candidate's isoline point, 0 when none or past the list.
    int32_t CandidateIsolinePoint(int j) const;
    // 1 for a cycle of the record whose P wave the group found running into
    // the previous cycle's T wave; never for the averaged cycle.
    bool OverlapsPreviousT() const;
    // Point 20 of the lead's previous cycle when the cycle has one recorded
    // before it, else 0.
    int32_t PreviousPoint20() const;
    // Samples valid for a scan: inside the record.
    bool InRecord(long long t) const { return t >= 1 && t <= wa.time.SampleCount; }
    // Slope of the isoline from `from` to its reference, double precision
    // kept in single; the previous slope over a zero distance.
    void FitIsolineSlope(int32_t from);

    PWavePart Entry();
    PWavePart PEndWalk();
    PWavePart ApexWalk();
    PWavePart OnsetWalk();
    PWavePart HumpCheck();
    PWavePart FlatWalk();
    PWavePart SecondHumpOnsetWalk();
    PWavePart HumpComparison();
    PWavePart Junction();
    PWavePart Validation();
    PWavePart BoundaryRules();
    PWavePart Parameters();

    int16_t& cursor;
    const CandidateView candidates;

    // Working values of one call.
    int32_t first_apex = 0;   // first candidate met by the apex walk
    int32_t first_break = 0;  // first candidate where the chord turns against the polarity
    float onset_bend = 0.0f;  // change of chord angle where the onset or a turn was taken
    int32_t onset_drop = 0;   // delineation signal at the onset (or turn) less at the apex then
    int16_t window_onset = 0; // point 1 at the window's left end or far from the QRS
    int16_t relabelled = 0;   // points moved between P wave and QRS
    int16_t pwaves_moved = 0; // the search in the RR interval moved point 4
    int16_t onset_missing = 0;  // the validation began without point 1
    float previous_slope = 0.0f;  // the isoline slope before the validation refitted it
};

}  // namespace ecg
