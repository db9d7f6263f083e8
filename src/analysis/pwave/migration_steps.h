// Steps of the pacemaker-migration analysis (AnalysePacemakerMigration) and
// the values they share.  The analysis runs:
//   - ClearMigrationResults;
//   - the short-diastole flag and the lead values (T-wave size; the lead's
//     own averaged P phases where it has no characteristic cycles);
//   - for each lead group in turn: ClassifyLeadPWaves for every quiet lead
//     of the group, then VoteStableLeads, MarkMigrationCycles,
//     MarkHighestAndEctopicCycles, FindLengtheningPq and, while no PQ
//     change is known, FindVaryingPq.
#pragma once

#include <cstdint>

#include "analysis/analysis_limits.h"
#include "base/checked.h"

namespace ecg {

// MigrationClass values.
inline constexpr int32_t kMigrationUnusable = -1;
inline constexpr int32_t kMigrationNone = 0;
inline constexpr int32_t kMigrationSmaller = 1;        // smaller or turned over
inline constexpr int32_t kMigrationPlainShape = 2;     // a deviation with P shape code 1
inline constexpr int32_t kMigrationLargerPositive = 3; // positive phase above twice its usual size
inline constexpr int32_t kMigrationLargerNegative = 4; // larger negative phase, or P shape code 3
inline constexpr int32_t kMigrationPqDeparts = 5;      // the lead's PQ departs, or no PQ for a large P

// MigrationState values.
inline constexpr uint8_t kPqSteady = 0;
inline constexpr uint8_t kPqVaries = 1;
inline constexpr uint8_t kPqLengthens = 2;
inline constexpr uint8_t kPqVariesStrongly = 3;

// Per-lead working values of one run: R13 + R14 of the lead row.
using LeadTSizes = PerLead<float>;

// Whether a class is one of the deviation classes 1..4.
inline bool IsDeviationClass(int32_t cls) { return cls >= kMigrationSmaller && cls <= kMigrationLargerNegative; }

void ClearMigrationResults();
// The mark of a cycle (3, 2, 1, 0 or -1) from its count K of strongly
// deviating leads, its deviation weight M and the amplitude weight S of its
// undeviating leads (mm).
int16_t MigrationMarkOf(int count, float measure, float field_sum);
// Classes of one lead in every cycle of group g.
void ClassifyLeadPWaves(int g, int16_t lead, bool short_diastole, const LeadTSizes& t_sizes);
void VoteStableLeads(int g);
void MarkMigrationCycles(int g);
void MarkHighestAndEctopicCycles(int g);
void FindLengtheningPq(int g);
void FindVaryingPq(int g);
// Whether, under noise over the leads of group g, the P waves of single
// cycles below the strong weight read a PQ that lengthens over a group of
// beats closed by a pause.
bool PqLengthensOverWeakPWaves(int g);

// Whether lead l takes part in cycle c of group g: V3..V5 in groups of six
// or more leads only where the cycle PQ and the lead's PQ keep the P wave
// clear of the preceding T wave.
bool MigrationChestLeadTakesPart(int g, int16_t lead, int c);

}  // namespace ecg
