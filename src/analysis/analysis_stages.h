// The four stages of the interpretation of one prepared ECG, run in this
// order by the analysis driver while none of them refuses the ECG.  Each
// stage works on the work area, takes no arguments and returns nothing; a
// stage that refuses the ECG sets AbortFlag (as a rule after writing a
// message line into conclusion channel 0).
#pragma once

namespace ecg {

// Beat pass: R peaks of every lead group (pass 1), RR intervals, cycle
// classes, QRS onsets and ends fused across leads.  Refuses an ECG with too
// few normal complexes.
void PrepareGroupBeats();

// T-wave end and QT of every cycle, the delineation signal and the atrial
// waves.  Never refuses.
void ProcessCycleTWaves();

// Characteristic points of every lead and cycle and the typical cycles.
// Clears AbortFlag at its start; refuses when too few usable cycles remain.
void DelineateCycles();

// Averaged-cycle measurements, rhythm, ectopy, P wave, amplitude limits and
// beat labels.
void FinishAnalysis();

}  // namespace ecg
