// Entry points of the rhythm analysis and of the atrial activity it weighs,
// in the order FinishAnalysis runs them, and the steps of the rhythm
// analysis that other stages call: the blocked-P search of the ectopy
// analyses and the narrow extra wave between T and P.  All work on the work
// area.
#pragma once

#include <cstdint>

namespace ecg {

// Extra atrial-like waves and T humps agreed across each group cycle's
// leads (runs FindTpPeak on every lead and cycle).
void AgreeExtraWavesAcrossLeads();
// P energy of the ECG and the flutter-hump screening of the leads.
void ScreenPEnergyAndFlutterHumps();
// The P-wave vote of slow rhythms.
void VoteSlowRhythmPWaves();
// RR statistics, heart rate, fibrillation and flutter, PQ and AV-block
// rules, rhythm class, atrial rate and AV ratio.
void AnalyzeRhythm();
// The pause check of rhythm class 7.
void CheckClass7Pause();
// Heart rates, rhythm class and the series flag.
void FinishRatesAndRhythmClass();

// Whether there is a P wave in the RR interval before the cycle other than
// its own (mode 1 counts into counter, mode 0 sets the rhythm flags).  Also
// known as HasPWave.
void FindBlockedPWave(int16_t group, int16_t cycle, uint8_t mode, int16_t& counter);
// The noise the leads carrying the cycle's extra atrial wave bring to its
// height summed over them, mm (the group's whole noise where no chest lead
// carries it, as one limb electrode's excursion shows in several leads).
float ExtraWaveLeadsNoise(int g, int c);
// A narrow extra wave between the previous T end and the P wave of the
// cycle: ExtraWavePosition / ExtraWaveHeight of the lead and cycle.
void FindTpPeak(int16_t group, int16_t cycle, int16_t lead);

// Steps of the rhythm analysis run after the fibrillation and flutter
// decision: PQ, atrial interval and AV-block rules, then rhythm class,
// atrial rate and AV conduction ratio.  They read RhythmContext.
void ApplyPqAndAvBlockRules();
void SetRhythmClassAndAvRatio();
// Leads with a distinct P wave (Amerc) and the sum of their P sizes.
void CountAtrialWaveLeads();

}  // namespace ecg
