// The beat pass: the R peaks of every lead group become the beat list that
// all later stages use (one consensus position per beat, RR intervals, cycle
// classes, QRS onset and end fused across the leads, mean RR and heart rates).
//
// PrepareGroupBeats (analysis_stages.h) runs the steps below in a fixed order;
// every step reads and writes the work area (WA()).  A step that refuses the
// ECG sets AbortFlag and the pass returns at once.  Positions are samples at
// 250 per second from 1, intervals samples, amplitudes signal units of 10
// microvolts.
#pragma once

#include <cstdint>

#include "base/checked.h"

namespace ecg {

// Margin at both ends of the record that the RR intervals of the edge beats
// are measured against, samples.
inline constexpr int16_t kRecordEdgeMargin = 20;
// Smallest reference amplitude of a group's leading lead, signal units: a
// smaller reference beat refuses the ECG.
inline constexpr int32_t kMinReferenceAmplitude = 18;
// Fewest beats a lead group may have.
inline constexpr int kMinGroupBeats = 3;

// An edge stretch of a group (before its first or after its last beat)
// counts as an interval only when it is at least 0.93 x the group mean RR;
// the product is formed in extended precision.
inline bool ShorterThanEdgeShare(int16_t interval, int16_t group_mean) {
    return interval < static_cast<long double>(group_mean) * 0.93;
}

// A beat that the fusion left without an onset (no leading lead's onset lay
// clear of the previous beat's fused end: the detection had walked it back
// into the close preceding complex) is fused again once the shape test has
// located its QRS in every lead afresh, and then gets its isoline references.
// A beat without a fused onset would stand at position 0, before every other
// beat of the list.
void FuseAgainAfterShapeTest(int16_t group, int16_t cycle);

// ---------------------------------------------------------------------------
// Beat tables and their row moves.

// The initial state of the pass: the group tables of groups 1..GroupCount
// cleared (counts, intervals, statuses, rhythm codes, fused points, group
// means, processing order); for all twelve leads the lead classes of beats
// 1..300 cleared and, for beats 0..300, the nine QRS points, the isoline
// reference and length and the off-isoline flag cleared and the isoline slope
// set to "none"; the rates cleared (MaxHeartRate to 1000).
void ResetBeatPassState();

// Removes beat k (1..CycleCount[g]) of group g: the later beats move down one
// place in the sixteen per-lead beat tables, GroupBeatAmplitude, the
// intervals, the statuses and the fused points; the interval across the gap
// is measured again between main peaks of the group's leading lead.  The
// isoline line, the off-isoline flag and the rhythm code stay where they are.
// A beat outside 1..CycleCount[g] is a RangeError.
void DeleteGroupBeat(int16_t group, int16_t beat);

// Removes the first beat of group g while the first-beat tests run: the
// twelve per-lead tables that the detection fills, the intervals and the
// statuses move down one place (GroupBeatAmplitude too in a single-lead
// group); the stretch before the new first beat is measured from the main
// peak of `lead` less the edge margin, and is 0 when shorter than 0.93 x the
// group mean.
void DropFirstGroupBeat(int16_t group, int16_t lead);

// Opens slot c for an inserted beat after CycleCount[g] was raised by one:
// beats c..CycleCount[g]-1 move up one place in nineteen per-lead tables (the
// isoline line included), the intervals, statuses, rhythm codes and fused
// points.  Slot c keeps its old values until the caller overwrites them.
void OpenGroupBeatSlot(int16_t group, int16_t slot);

// ---------------------------------------------------------------------------
// Steps of the pass.

// One position per beat of group g (the best-agreeing lead's QRS onset, or
// one point kind of a single lead), the RR intervals between them, the group
// mean RR (also kept as the first group mean) and the edge-beat exclusions.
void SetBeatPositionsAndIntervals(int16_t group);

// The first-beat tests of group g: re-chooses the reference beats, refuses
// the ECG when the leading lead's reference beat is too small (message 741),
// marks an early, wide or premature first beat excluded and drops it while it
// is an artefact, testing the new first beat again.  A drop that would leave
// fewer than three beats refuses the ECG instead (message 741).
void TestFirstBeats(int16_t group);

// Amplitude outliers of group g against the group mean RR.
void MarkAmplitudeOutliers(int16_t group);
// Classification of the normal beats by RR, with removal of excluded beats
// squeezed between close neighbours in small groups; refreshes the group means
// and MeanRrInterval, and runs once more after ventricular ectopy.
void SweepBeatsByRrWithRemoval();
// Width and amplitude outliers of group g against the overall mean RR.
void MarkWidthAndAmplitudeOutliers(int16_t group);
// Removal of excluded beats squeezed between close neighbours after the
// fusion (groups of fewer than six leads).
void DeleteExcludedBeatsAfterFusion(int16_t group);
// Classification of the normal beats by RR without removal.
void SweepBeatsByRr();
// Lead classes of the beats that are not normal (several leads), or their
// swing (a single lead).
void RecheckNonNormalBeats(int16_t group);
// Reference heights from the normal beats, LeadProcessingOrder[g] and the
// QRS relocation of leads whose peak lies outside the leading leads' QRS.
void OrderLeadsAndRelocateQrs(int16_t group);
// Rhythm codes, typical RR and RR extremes of group g.
void TestRhythmIrregularity(int16_t group);
// Rhythm codes of a single-lead group cleared where the lead swings widely.
void CheckSingleLeadRhythmCodes(int16_t group);
// Complexes missed inside long pauses of group g, searched and inserted.
void InsertMissedComplexes(int16_t group);
// MeanRrInterval, the heart rates and the mean RR of normal pairs; refuses
// the ECG (without a message) when a mean RR of 0 results.
void SetMeanRrAndHeartRates();
// Lead class 5 for beats with a steep isoline slope.
void MarkIsolineSlopeClasses();

// A set of leads, bit l for lead l (1..12).
using LeadSet = uint16_t;
inline LeadSet LeadBit(int16_t lead) { return ToWord(1ll << lead); }

// What the shape test of a beat may take of its neighbours' QRS onsets.
struct ShapeTestNeighbours {
    // The next beat was located again already (an inserted beat, a single
    // test); false while the pass tests the beats in order.
    bool next_placed = true;
    // Leads whose step after the previous beat waits for this beat's onsets.
    LeadSet waiting = 0;
};

// QRS of every lead at beat c of group g located again and its shape judged.
// Returns the leads whose step after beat c waits for beat c+1 (a group of
// several leads, fewer than five, whose next beat is not placed yet): the
// pass hands them to the call for beat c+1.
LeadSet CheckBeatShapes(int16_t group, int16_t cycle, ShapeTestNeighbours neighbours = {});

// After the pass, a recording of I and II in one group of fewer than twelve
// leads gains the limb leads it lacks, derived from I and II, in the slots
// after its recorded leads, with their QRS points located at every beat
// (derived_limb_leads.cpp); any other recording is left as it is.
void AddDerivedLimbLeads();

}  // namespace ecg
