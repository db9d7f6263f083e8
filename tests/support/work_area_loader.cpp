/*
 * Puts a synthetic ECG into the shared work area and drives analysis stages over it, so that tests
 * can read intermediate results. Loading reduces the leads to 250 per second; the beat pass and
 * T-wave stage then run on them, and the delineation walks the cycles found. The steps pass their
 * state through WA(), so their order matters and a new load replaces the signals of the last.
 */
#include "support/work_area_loader.h"

#include <stdexcept>

#include "analysis/analysis_stages.h"
#include "analysis/delineation/delineation.h"
#include "analysis/prepare/lead_layout.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg::test {
namespace {

// An odd last sample has no partner and is dropped: 5 samples give 2.
std::vector<int16_t> Halve(const std::vector<int16_t>& in) {
    std::vector<int16_t> out(in.size() / 2);
    for (std::size_t r = 0; r < out.size(); ++r)
        out[r] = static_cast<int16_t>(RoundHalfEven((in[2 * r] + in[2 * r + 1]) * 0.5));
    return out;
}

}  // namespace

std::vector<int16_t> ReduceTo250(const std::vector<int16_t>& samples, int sample_rate) {
    switch (sample_rate) {
        case 250: return samples;
        case 500: return Halve(samples);
        // Rounds at both halvings, so the result can differ from one mean of four: 0, 1, 1, 1
        // becomes 0, 1 and then 0, while the mean 0.75 would round to 1.
        case 1000: return Halve(Halve(samples));
        default: throw std::invalid_argument("rate must be 250, 500 or 1000");
    }
}

// Numbers count from 1, and the integer division maps both samples of a pair to their mean: at 500
// per second, samples 3 and 4 give 2.
int At250(int sample, int sample_rate) { return (sample - 1) * 250 / sample_rate + 1; }

void LoadIntoWorkArea(const SyntheticEcg& ecg, const WorkAreaLoadOptions& o) {
    WorkArea& wa = WA();
    wa.run = RunFlags{};
    wa.run.PacemakerMode = o.pacemaker ? 1 : 0;
    wa.run.VerificationMode = o.verification ? 1 : 0;
    wa.layout.LeadLayoutMode = o.layout_mode;
    wa.layout.ChannelsPerGroup = o.channels_per_group;
    for (int slot = 1; slot <= 12; ++slot) wa.layout.LeadOrder[slot] = o.lead_order[static_cast<std::size_t>(slot - 1)];

    std::array<std::vector<int16_t>, 12> leads;
    for (std::size_t i = 0; i < 12; ++i) leads[i] = ReduceTo250(ecg.leads[i], ecg.sample_rate);
    const int n = static_cast<int>(leads[0].size());
    if (n > kMaxSamples) throw std::invalid_argument("synthetic ECG longer than the work area");

    wa.time.InputSampleRate = static_cast<int16_t>(ecg.sample_rate);
    wa.time.LoadedSampleCount = ecg.sample_count();
    wa.time.SampleCount = n;
    SetupLeadLayout();
    SetupAnalysisParameters();

    for (int lead = 1; lead <= 12; ++lead) {
        const auto& src = leads[static_cast<std::size_t>(lead - 1)];
        // Runs past n to the end of the array, since a longer ECG loaded before would otherwise
        // leave its tail there.
        for (int s = 1; s <= kMaxSamples; ++s) {
            const int16_t v = s <= n ? src[static_cast<std::size_t>(s - 1)] : int16_t{0};
            wa.sig.InputSignal250[lead][s] = v;
            wa.sig.AnalysisSignal[lead][s] = v;
        }
    }
}

void LoadAndRunBeatPassAndTWaveStage(const SyntheticEcg& ecg) {
    LoadIntoWorkArea(ecg);
    WorkArea& wa = WA();
    wa.patient.PatientAge = 40;
    PrepareGroupBeats();
    if (wa.run.AbortFlag == 0) ProcessCycleTWaves();
}

void DelineateEveryLeadOnce(const std::function<void(int16_t lead, int16_t cycle)>& read) {
    WorkArea& wa = WA();
    wa.delineation_control.LeadAngleFactor.Fill(int16_t{1});
    wa.delineation_control.DelineationRound = 1;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[1]; ++c) {
        wa.cycle_work.CycleAnchor = wa.beatpass.FusedQrsOnset[1][c];
        wa.cycle_work.ExpectedPoint1 = 0;
        wa.cycle_work.ExpectedPoint5 = 0;
        // 40 samples are 0.16 s at 250 per second: an anchor at 300 puts the expected QRS end at
        // 340.
        wa.cycle_work.ExpectedPoint13 = wa.cycle_work.CycleAnchor + 40;
        for (int16_t lead = 1; lead <= 12; ++lead) {
            DelineateLeadInCycle(1, lead, c, 1);
            read(lead, c);
        }
    }
}

}  // namespace ecg::test
