// The statements a recording of fewer than twelve leads is read for: those
// whose criteria rest on the rate, the rhythm, ectopic beats, pauses and AV
// conduction, which hold whichever leads a recording has.  Every other
// statement (a wall, the axis, chamber voltages, the bundle branches and
// fascicles, pre-excitation, Q, ST, T, QT, voltage, electrodes) needs the
// leads its criteria name.  The conclusion of such a recording keeps these
// statements alone, and so does its comparison with an earlier ECG, in
// either order; a recording that holds the six limb leads is read instead
// with the leads it holds (shown_leads.h).
#pragma once

#include "conclusion/tables/fixed_rows.h"

namespace ecg {

// A recording of fewer leads than this is read for its rhythm alone, or
// with the leads it holds where it holds the six limb leads.
inline constexpr int kTwelveLeads = 12;

inline constexpr int kRhythmStatements[] = {
    // Rhythm and rate; the rhythm not determined.
    kStatementUndeterminedRhythm, kStatementSinusRhythm, kStatementSinusArrhythmia, kStatementTachycardia, kStatementBradycardia,
    kStatementLowAtrialRhythm, kStatementJunctionalRhythm, kStatementVentricularRhythm, kStatementWanderingPacemaker,
    kStatementAtrialFibrillation, kStatementAtrialFlutter, kStatementAtrialTachycardia,
    kStatementAtrialTachycardiaWithBlock,
    // Episodes.
    kStatementAtrialFibrillationParoxysm, kStatementSupraventricularTachycardiaEpisodes,
    kStatementJunctionalEpisodes, kStatementAtrialRhythmEpisodes, kStatementVentricularRhythmEpisodes,
    // Ectopy.
    kStatementSupraventricularExtrasystoles, kStatementSupraventricularExtrasystolesOther,
    kStatementAberrantExtrasystoles, kStatementAberrantExtrasystolesOther, kStatementVentricularExtrasystoles,
    kStatementVentricularExtrasystolesOther, kStatementVentricularEctopyOther, kStatementBlockedAtrialExtrasystoles,
    // Pauses, sinoatrial and AV conduction.
    kStatementPause, kStatementSaBlockType1, kStatementSaBlockType2, kStatementAvBlockFirstDegree,
    kStatementAvBlockFirstDegreeOther, kStatementAvBlockMobitz1, kStatementAvBlockMobitz2, kStatementCompleteAvBlock};

// `severity`: the class the loaded set gives statement s.  Statement 124 of
// the class that closes the conclusion says the recording holds no ECG to
// read, whichever leads were recorded; of any other class it is a QRS
// finding beside an infarction, which needs the leads it names.
inline bool IsRhythmStatement(int s, int severity) {
    if (s == kStatementUnreadableRecording) return severity == kClosingStatementClass;
    for (int r : kRhythmStatements)
        if (r == s) return true;
    return false;
}

}  // namespace ecg
