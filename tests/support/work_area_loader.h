// Loads a synthetic ECG straight into the analysis work area at 250 samples
// per second, as the signal preparation leaves it for the detection: lead
// layout and analysis parameters set, every lead in InputSignal250 and
// AnalysisSignal (the group-signal smoothing and the complex restoration
// are not applied).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "support/synthetic_ecg.h"

namespace ecg::test {

struct WorkAreaLoadOptions {
    uint8_t layout_mode = 0;        // LeadLayoutMode (0 by channel count, 1 one group, 2 three groups, 5 as loaded)
    int16_t channels_per_group = 12;
    // Lead of each channel slot, used as it stands by layout mode 5 (the
    // other modes set their own order).
    std::array<int16_t, 12> lead_order{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    bool pacemaker = false;
    bool verification = false;
};

// Pairwise means of a 500-per-second lead (1000 is halved twice), rounded
// half to even; 250 is returned as it is.
std::vector<int16_t> ReduceTo250(const std::vector<int16_t>& samples, int sample_rate);

// Resets the flags, sets the layout, the sample counts and the analysis
// parameters, and writes every lead (positions past the record cleared).
void LoadIntoWorkArea(const SyntheticEcg& ecg, const WorkAreaLoadOptions& options = {});

// Loads the ECG (patient aged 40), runs the beat pass and, unless it refused
// the ECG (AbortFlag), the T-wave stage: the state the delineation starts
// from.
void LoadAndRunBeatPassAndTWaveStage(const SyntheticEcg& ecg);

// Delineates every lead of every cycle of group 1 once, as the first pass
// of the first round does (anchor on the fused QRS onset, expected QRS end
// 40 samples after it, no expected P wave), and calls read(lead, cycle)
// after each: the lead delineation has stored the lead and cycle and reset
// its working record by then.
void DelineateEveryLeadOnce(const std::function<void(int16_t lead, int16_t cycle)>& read);

// Sample number at 250 per second of a sample number at the ECG's own rate.
int At250(int sample, int sample_rate);

}  // namespace ecg::test
