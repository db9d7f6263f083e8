// The final analysis stage's own steps, in the order FinishAnalysis runs
// them, and the rhythm analysis.
#pragma once

namespace ecg {

// Extra atrial-like waves and T humps agreed across each group cycle's
// leads (runs FindTpPeak on every lead and cycle).
void AgreeExtraWavesAcrossLeads();
// Premature cycles relabelled from the RR tests.
void RelabelPrematureCycles();
// P energy of the ECG and the flutter-hump screening of the leads.
void ScreenPEnergyAndFlutterHumps();
// Cycles relabelled from the pacemaker-migration marks.
void RelabelFromMigrationMarks();
// The P-wave vote of slow rhythms.
void VoteSlowRhythmPWaves();
// RR statistics, heart rate, fibrillation and flutter, PQ and AV-block
// rules, rhythm class, atrial rate and AV ratio.
void AnalyzeRhythm();
// Relabelling rules interleaved with the ectopy analyses.
void RunEctopySequence();
// The pause check of rhythm class 7.
void CheckClass7Pause();
// Ectopy codes of a record without ectopic cycles.
void SetCodesWithoutEctopy();
// Heart rates, rhythm class and the series flag.
void FinishRatesAndRhythmClass();
// Corrections of single-channel recordings.
void CorrectSingleChannelRecordings();
// Measured values snapped to the nominal test levels (verification mode).
void ApplyAmplitudeLimits();
// Cycle statuses mapped to the exported beat labels.
void MapCycleLabels();

// Steps of the rhythm analysis run after the fibrillation and flutter
// decision: PQ, atrial interval and AV-block rules, then rhythm class,
// atrial rate and AV conduction ratio.  They read RhythmContext.
void ApplyPqAndAvBlockRules();
void SetRhythmClassAndAvRatio();
// Leads with a distinct P wave (Amerc) and the sum of their P sizes.
void CountAtrialWaveLeads();

}  // namespace ecg
