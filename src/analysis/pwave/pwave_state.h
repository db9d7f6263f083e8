// The share of the analysis work area that the P-wave, PQ and pacemaker-
// migration analyses own.
//
// Units: positions are samples at 250 per second from 1 (0 = none); PQ and
// P durations seconds; P heights millimetres.
//
// Names.  The rhythm analysis knows two of these items by other names; the
// code uses the first column.
//
//   name used here                  also known as
//   ------------------------------  ------------------------------------
//   LargestCyclePq                  PqMin (it feeds the "PQmax" cell)
//   SmallestCyclePq                 PqMax (it feeds the "PQmin" cell)
#pragma once

#include <cstdint>

#include "analysis/beats/beat_state.h"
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
    float En_0 = 0.0f;  // mean P energy of the cycles of the group last chosen from, mm
    // Per lead: characteristic-cycle weight and flag, their P heights and PQ,
    // the lead's P heights (positive and negative part), PQ, P duration and P
    // slope angle, characteristic and similar cycle counts.
    PerLead<float> wes_har, CharPFlag, Ap1_har, Ap2_har, PQ_har;
    PerLead<float> Ap1, Ap2, LeadPq, PDuration, PSlopeAngle;
    PerLead<int16_t> CharCycleCount, SimilarCycleCount;
    // [lead][cycle]: the lead's characteristic cycles.
    LeadRecordCycleTable<int16_t> CharCycle;
};

// ---------------------------------------------------------------------------
// P-P intervals and pacemaker migration.
struct PacemakerMigration {
    GroupCycleTable<int32_t> PPosition;
    GroupCycleTable<int16_t> PPInterval;
    int16_t MeanPP = 0;
    int16_t MinPP = 0;
    LeadRecordCycleTable<int32_t> MigrationClass;
    GroupCycleTable<int16_t> MigrationMark;
    GroupCycleTable<float> MigrationMeasure;
    GroupCycleTable<float> MigrationFieldSum;
    uint8_t Amig = 0;
    uint8_t Amig2 = 0;
    uint8_t MigrationMarkMax = 0;
    uint8_t MigrationState = 0;
};

}  // namespace ecg
