// The four stages of the interpretation of one prepared ECG, run in this
// order by the analysis driver while none of them refuses the ECG.  Each
// stage works on the work area, takes no arguments and returns nothing; a
// stage that refuses the ECG sets AbortFlag (as a rule after writing a
// message line into conclusion channel 0).
//
// The signal preparation (prepare/) runs before them, when the ECG is
// loaded.  The folders of the analysis, each ranked after the ones it
// uses, and the stages that span them:
//   PrepareGroupBeats    detection/, qrs/, beatpass/
//   ProcessCycleTWaves   waves/
//   DelineateCycles      delineation/
//   FinishAnalysis       finish/, which runs the steps of measurement/,
//                        pwave/, rhythm/ and ectopy/
#pragma once

namespace ecg {

// Beat pass: R peaks of every lead group (pass 1), RR intervals, cycle
// classes, QRS onsets and ends fused across leads.  Refuses an ECG with too
// few normal complexes.  (beatpass/beat_pass.cpp)
void PrepareGroupBeats();

// T-wave end and QT of every cycle, the delineation signal and the atrial
// waves.  Never refuses.  (waves/twave_stage.cpp)
void ProcessCycleTWaves();

// Characteristic points of every lead and cycle and the typical cycles.
// Clears AbortFlag at its start; refuses when too few usable cycles remain.
// (delineation/cycle_delineation.cpp)
void DelineateCycles();

// Averaged-cycle measurements, rhythm, ectopy, P wave, amplitude limits and
// beat labels.  (finish/final_stage.cpp)
void FinishAnalysis();

}  // namespace ecg
