// The grading step of the morphology classification: the grades of the
// complex of every lead of a group at one cycle against the lead's
// reference beat, and the counts over the leads that the classification
// decides by.
#pragma once

#include <cstdint>

#include "analysis/analysis_limits.h"

namespace ecg {

// The five grades of one lead.
struct LeadGrades {
    int16_t amplitude = 0, r_height = 0, s_depth = 0;  // 0..3
    int16_t width = 0;       // QRS width: -1 narrower, 0, 1..3 wider
    int16_t part_width = 0;  // 0..2: widened widths of peak and trough at 40 %
    int16_t HeightSum() const { return static_cast<int16_t>(amplitude + r_height + s_depth); }
    bool Any() const { return amplitude != 0 || r_height != 0 || s_depth != 0 || width != 0 || part_width != 0; }
    bool Severe() const { return amplitude == 3 || r_height == 3 || width == 3; }
    bool Marked() const { return amplitude >= 2 || r_height >= 2 || width >= 2; }
};

// Counts over the leads of the group.
struct LeadCounts {
    uint8_t amplitude = 0, r_height = 0, s_depth = 0;  // leads with grade >= 1, grade 3 counted twice
    uint8_t widening = 0, narrowing = 0;               // WidthGrade > 0, < 0
    uint8_t part_widening = 0;                         // PartWidthGrade > 0
    uint8_t strong = 0, mild = 0;                      // leads of strong and of mild pattern
    uint8_t strong_chest = 0;                          // strong leads among V1..V6
    uint8_t severe = 0;                                // leads with an amplitude, R height or width grade 3
    int ShapeSum() const { return amplitude + r_height + s_depth + widening + narrowing; }
};

struct BeatGrading {
    int16_t group = 0, cycle = 0;
    bool rhythm_suspect = false;  // the intervals around the cycle look premature
    PerLead<LeadGrades> grades;   // by lead number; 0 for leads not graded
    LeadCounts n;
    int16_t mean_width = 0;       // rounded mean QRS width of the leads wider than 0.8 x RefGroupWidth
};

// Grades every lead of the group that has a main peak and a usable lead
// class (below 4) at the cycle.  Changes nothing in the work area.
BeatGrading GradeBeat(int16_t group, int16_t cycle);

}  // namespace ecg
