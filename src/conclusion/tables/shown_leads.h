// What a recording of the six limb leads and some of V1..V6 shows.
//
// A recording that holds the six limb leads (recorded, or derived from I and
// II by the analysis once the beats are found) and any chest leads, but not
// all twelve leads, is read with the leads it holds.  A row, rule or statement decided over a lead it lacks
// shows nothing: neither that it holds nor that it does not.  Such a finding
// is "not shown": its result byte is 0 and its flag in
// FindingState::NotShown is 1.  The decisions carry the flag as three-valued
// logic carries an unknown value:
//   lead quantifiers  one lead not recorded; every lead: none failed and one
//                     not recorded; a share: the leads that held fall short
//                     of the minimum, which the leads not recorded could make
//                     up; a whole-ECG column measured on a lead not recorded
//   composite rules   all terms: no term false and one not shown; any term:
//                     no term true and one not shown; a negated term not
//                     shown stays not shown
//   count rules       the findings that hold fall short of the minimum, which
//                     those not shown could make up
//   statements        no branch holds and one is not shown; an exception or
//                     a check term not shown leaves its branch, or the
//                     statement, not shown; a wall is named only by a branch
//                     that holds
// A statement not shown is not written; a rule that reads it reads it as not
// shown.  Any other recording (twelve leads, or fewer without a limb lead, and
// the comparison's bank) never flags a finding: its rows decide as before.
#pragma once

#include <cstdint>

namespace ecg {

// True for a current ECG of fewer than twelve leads that holds the six limb
// leads.
bool HoldsLimbLeadsOfFewer();
// True while the single-ECG bank reads such a recording.
bool ReadsLimbLeadRecording();

// True when `lead` 1..12 is one of the current ECG's leads.
bool LeadRecorded(int16_t lead);

// True when the whole-ECG column `column` of the measurement record is
// measured on a lead the current ECG lacks (the Sokolow index: V1, V5, V6).
bool WholeEcgColumnNotShown(int column);

// The not-shown flag of the stored finding (kind, row): kinds 1..7; 0 for
// any other kind.
uint8_t StoredFindingNotShown(int32_t kind, int32_t row);
// Sets that flag (kinds 1..7; any other kind is left alone).
void SetFindingNotShown(int32_t kind, int32_t row, bool notShown);

}  // namespace ecg
