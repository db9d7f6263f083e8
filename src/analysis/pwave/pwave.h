// Entry points of the P-wave, PQ and pacemaker-migration analyses, in the
// order FinishAnalysis runs them; the rhythm analysis runs
// FindMigrationEpisodes.  All work on the work area; the ones that may
// refuse the ECG set AbortFlag after writing their message line into
// conclusion channel 0.
#pragma once

namespace ecg {

void ComputePWaveWeights();
// May refuse the ECG.
void SelectCharacteristicPCycles();
// PQ of the ECG (dpq0) and of the cycles; may refuse the ECG.
void An_pq();
void SelectSimilarCyclesForMigration();
// In a fast rhythm of wide complexes with a PQ, or at 100 to 180 per minute
// on a T wave inverted in the inferior leads, clears a negative P wave of
// lead I that the upright P waves of II and III deny (I = II - III).
void ClearLeadIPDeniedByLimbLeads();
void AnalysePPIntervals();
void AnalysePacemakerMigration();
void FindMigrationEpisodes();

}  // namespace ecg
