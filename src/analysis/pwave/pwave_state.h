// The share of the analysis work area that the P-wave, PQ and pacemaker-
// migration analyses own.
//
// Units: positions are samples at 250 per second from 1 (0 = none); PQ and
// P durations seconds; P heights millimetres.
#pragma once

#include <cstdint>

#include "analysis/analysis_limits.h"
#include "analysis/delineation/delineation_state.h"
#include "base/checked.h"

namespace ecg {

// ---------------------------------------------------------------------------
// P wave and PQ of every cycle and of the ECG.  The choice of the
// characteristic P cycles clears and fills it (the extra-wave consensus of
// the final stage clears CyclePq and dpq0 before it, at the start of each
// ECG); the PQ procedure revises dpq0, wespq, the cycle PQ and weights and
// the PQ extremes.  Read by the P-P intervals, the migration, rhythm and
// ectopy analyses.
struct PWaveState {
    // [group][cycle]: 1 for a cycle the P-wave analysis examines.
    GroupCycleTable<int16_t> CycleInWork;
    CheckedArray<int16_t, 1, kMaxGroups> SelectedCycleCount;
    GroupCycleTable<float> CyclePq;
    GroupCycleTable<float> CyclePDuration;
    GroupCycleTable<float> PWaveWeight;
    GroupCycleTable<float> CyclePSimilarity;
    GroupCycleTable<int16_t> CyclePFromHump;
    // PQ and P-duration extremes over the cycles in work (largest, second
    // largest, smallest, second smallest; 0 = none); the PQ procedure forms
    // the PQ extremes again over its strong cycles.
    float LargestCyclePq = 0.0f, Pqma2 = 0.0f, SmallestCyclePq = 0.0f, Pqmi2 = 0.0f;
    float PDurationMax = 0.0f, PDurationMax2 = 0.0f, PDurationMin = 0.0f, PDurationMin2 = 0.0f;
    float NarrowPDuration = 0.0f;
    float CharacteristicP = 0.0f;
    // PQ of the ECG (0 = no measurable PQ) and its weight.
    float dpq0 = 0.0f;
    float wespq = 0.0f;
    // 1 where, under a tremor between the beats of wide complexes, the P
    // wave on the T wave of the averaged stretch gave dpq0: one P wave
    // before every part of the cycles.  Set by the PQ procedure.
    int16_t PWaveOnTWaveUnderTremor = 0;
    // Under muscle noise over the complexes: the PQ the leads' representative
    // values agree on where II shows an upright P wave there (0 = none, or no
    // such noise), and the count of leads that agree on it.  Set by the PQ
    // procedure.
    float RepresentativePq = 0.0f;
    int16_t RepresentativePqLeads = 0;
    float En_0 = 0.0f;  // mean P energy of the cycles of the group last chosen from, mm
    // Per lead: characteristic-cycle weight and flag, their P heights and PQ,
    // the lead's P heights (positive and negative part), PQ, P duration and P
    // slope angle, characteristic and similar cycle counts.
    PerLead<float> wes_har, CharPFlag, Ap1_har, Ap2_har, PQ_har;
    PerLead<float> Ap1, Ap2, LeadPq, PDuration, PSlopeAngle;
    PerLead<int16_t> CharCycleCount, SimilarCycleCount;
    // Per lead: the width of the averaged cycle's P wave at a fifth of its
    // height, seconds (0 = not measured).  Set by the averaged-cycle
    // delineation's first pass; read where the lead's P duration is taken.
    PerLead<float> AveragedPWidth;
    // [lead][cycle]: the lead's characteristic cycles.
    LeadRecordCycleTable<int16_t> CharCycle;
};

// ---------------------------------------------------------------------------
// P-P intervals and pacemaker migration.  The choice of the characteristic P
// cycles clears the P marks and intervals, AnalysePPIntervals fills them;
// AnalysePacemakerMigration clears and fills the migration values (when the
// final stage skips it they stay 0, as the per-ECG reset leaves them; no
// value of an earlier ECG survives into them), FindMigrationEpisodes
// turns escape complexes' marks to -1 and recomputes MigrationMarkMax.  Read
// by the rhythm analysis, the blocked-P-wave check and the ectopy analyses.
struct PacemakerMigration {
    // [group][cycle]: P time mark, 10 samples after the P onset (0 = none),
    // and the interval to the next cycle's mark, samples (0 = none).
    GroupCycleTable<int32_t> PPosition;
    GroupCycleTable<int16_t> PPInterval;
    int16_t MeanPP = 0;  // interval of least total deviation from all, samples
    int16_t MinPP = 0;   // shortest interval confirmed by a close partner, samples
    // [lead][cycle]: class of the lead's P wave, -1 unusable, 0 none, 1..4
    // deviations, 5 the lead's PQ departs.
    LeadRecordCycleTable<int32_t> MigrationClass;
    // [group][cycle]: migration mark 3, 2, 1, 0 or -1; the cycle's deviation
    // weight and the amplitude weight of its undeviating leads, mm.
    GroupCycleTable<int16_t> MigrationMark;
    GroupCycleTable<float> MigrationMeasure;
    GroupCycleTable<float> MigrationFieldSum;
    uint8_t Amig = 0;              // leads whose P wave stays stable
    uint8_t Amig2 = 0;             // of them, those with a large P wave
    uint8_t MigrationMarkMax = 0;  // highest mark of a normal cycle
    // PQ change: 0 none, 1 the PQ varies, 2 it lengthens over three
    // consecutive cycles, 3 it varies strongly.
    uint8_t MigrationState = 0;
};

}  // namespace ecg
