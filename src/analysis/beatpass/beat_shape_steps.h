// The steps of the beat shape test shared by its files: the nine QRS points
// of one lead and cycle as the localization found them, their corrections in
// small groups, and the measures of the complex.  Used only by
// beat_shape_test.cpp, beat_shape_corrections.cpp, beat_shape_measures.cpp and
// derived_limb_leads.cpp (which locates the QRS of a derived lead as the test
// does).
//
// W[x] below is the work lead LeadWorkBuffer[x], which holds the lead's
// analysis signal while the test runs.
#pragma once

#include <cstdint>

namespace ecg::shape {

// The nine QRS points of one lead and cycle, in the order of the point
// tables: onset, left foot, earlier onset, earlier left foot, main peak, right
// foot, first and second QRS end, QRS end (0 = none).
struct QrsPoints {
    int32_t p[9] = {};
    int32_t& operator[](int i) { return p[i]; }
    int32_t operator[](int i) const { return p[i]; }
};

// What one call of the shape test knows of the lead in work.
struct LeadInWork {
    int16_t group = 0;
    int16_t cycle = 0;
    int16_t lead = 0;
    int16_t previous_width = 0;  // BeatQrsWidth of the lead and cycle before this call
};

// The nine points left by the last QRS localization.
QrsPoints LocatedPoints();

// Point corrections of a group of fewer than five leads: an earlier onset or
// a later end that is not steep enough is dropped, a drift from the previous
// beat or a high first onset moves the onset to the left foot, and a complex
// much wider than the lead's reference is trimmed at its flatter end.
// Returns true when the complex became narrower than before by more than 2
// samples.
bool CorrectPoints(const LeadInWork& work, QrsPoints& p);

// Stores the nine points in the lead's point tables at the cycle.
void StorePoints(const LeadInWork& work, const QrsPoints& p);

// Top and bottom of the complex and its R height, S depth, amplitude and
// width, stored in the beat tables.
void MeasureComplex(const LeadInWork& work, const QrsPoints& p);

// Single-lead refinement: the onset and the end walked over flat samples,
// the width from the adjusted end, and the widths of the peak and the trough
// at 40 % of their height.  May move the onset p[0] (stored as well).
void RefineSingleLead(const LeadInWork& work, QrsPoints& p);

}  // namespace ecg::shape
