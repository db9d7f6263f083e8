/*
 * Fills the detection tables from a synthetic ECG's known beat positions, so that later steps can
 * be tested without running the detector. The signal is loaded first; each annotated beat is then
 * measured on every lead, the lead's references are drawn from those measures, and the group's
 * leads are ranked by the references. That order is binding, since each step reads what the one
 * before wrote into the shared work area. Positions are converted to 250 samples per second.
 */
#include "support/detection_seed.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/detection/r_peak_detection.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg::test {
namespace {

// Both bounds are sample numbers at 250 per second and belong to the complex.
struct Complex {
    int onset, end;
};

// Samples around `at` (inclusive, within onset..end) whose value stays beyond
// `level` on the side given by `above`.
int16_t WidthBeyond(int lead, int at, const Complex& q, long double level, bool above) {
    const auto& x = WA().sig.AnalysisSignal[lead];
    auto beyond = [&](int n) { return above ? x[n] >= level : x[n] <= level; };
    // A start sample that itself misses the level gives width 0; otherwise the run counts both its
    // ends, so samples 100 to 105 give 6.
    if (!beyond(at)) return 0;
    int left = at, right = at;
    while (left > q.onset && beyond(left - 1)) --left;
    while (right < q.end && beyond(right + 1)) ++right;
    return static_cast<int16_t>(right - left + 1);
}

// Every entry of the lead's detection tables cleared, as the detection
// clears them before its scans.
void ClearLead(int lead) {
    // LeadCandidateCount is not cleared here; SetReferences writes it once the beats are in.
    CandidateTables& t = WA().lead_complexes;
    for (auto* points : {&t.LeadQrsOnset, &t.LeadPeakLeftFoot, &t.LeadEarlierQrsOnset, &t.LeadEarlierLeftFoot,
                         &t.LeadMainPeak, &t.LeadPeakRightFoot, &t.LeadQrsEndFirst, &t.LeadQrsEndSecond, &t.LeadQrsEnd})
        (*points)[lead].Fill(int32_t{0});
    for (auto* measures : {&t.BeatAmplitude, &t.BeatHR, &t.BeatHS, &t.BeatWidth, &t.BeatPeakWidth40,
                           &t.BeatTroughWidth40, &t.CandidateCycle})
        (*measures)[lead].Fill(int16_t{0});
    t.LeadCycleClass[lead].Fill(uint8_t{0});
}

void SeedBeat(int lead, int c, const Complex& q) {
    WorkArea& wa = WA();
    const auto& x = wa.sig.AnalysisSignal[lead];
    CandidateTables& t = wa.lead_complexes;
    // The strict comparison keeps the first of equal maxima. The right foot is then sought from
    // the peak onwards, while `low` covers the whole complex and may lie before the peak.
    int peak = q.onset;
    for (int n = q.onset; n <= q.end; ++n)
        if (x[n] > x[peak]) peak = n;
    int foot = peak;
    for (int n = peak; n <= q.end; ++n)
        if (x[n] < x[foot]) foot = n;
    int low = q.onset;
    for (int n = q.onset; n <= q.end; ++n)
        if (x[n] < x[low]) low = n;
    // Heights are taken from the onset level. With onset 10, peak 90 and lowest value -30 the
    // amplitude is 120, the R height 80 and the S depth 40.
    const int amplitude = x[peak] - x[low];
    const int r_height = std::max(0, x[peak] - x[q.onset]);
    const int s_depth = std::max(0, amplitude - r_height);
    t.LeadQrsOnset[lead][c] = q.onset;
    t.LeadMainPeak[lead][c] = peak;
    t.LeadPeakRightFoot[lead][c] = foot;
    t.LeadQrsEnd[lead][c] = q.end;
    t.BeatAmplitude[lead][c] = ToInt16(amplitude);
    t.BeatHR[lead][c] = ToInt16(r_height);
    t.BeatHS[lead][c] = ToInt16(s_depth);
    t.BeatWidth[lead][c] = ToInt16(q.end - q.onset);
    // Going 0.6 of the height down from the peak leaves the level at 40 % of it: 90 - 48 = 42,
    // which is 32 above an onset of 10. The trough mirrors this, -30 + 24 = -6, or 16 below the
    // onset.
    t.BeatPeakWidth40[lead][c] = WidthBeyond(lead, peak, q, x[peak] - 0.6 * r_height, true);
    t.BeatTroughWidth40[lead][c] = WidthBeyond(lead, low, q, x[low] + 0.6 * s_depth, false);
}

void SetReferences(int lead, int count) {
    WorkArea& wa = WA();
    TopThree amplitudes, hr, hs;
    for (int c = 1; c <= count; ++c) {
        amplitudes.Add(wa.lead_complexes.BeatAmplitude[lead][c]);
        // The amplitude is added before this test and so covers every beat, whereas the R and S
        // references use only beats whose peak lies before kTenSeconds.
        if (wa.lead_complexes.LeadMainPeak[lead][c] >= kTenSeconds) continue;
        hr.Add(wa.lead_complexes.BeatHR[lead][c]);
        hs.Add(wa.lead_complexes.BeatHS[lead][c]);
    }
    const SurveyReferences refs = ReferencesFromSurvey(amplitudes);
    wa.refs.RefBeatAmplitude[lead] = refs.RefBeatAmplitude;
    wa.refs.LeadReferenceAmplitude[lead] = refs.LeadReferenceAmplitude;
    wa.refs.HR0[lead] = hr.t3;
    wa.refs.HS0[lead] = hs.t3;
    wa.lead_complexes.LeadCandidateCount[lead] = static_cast<int16_t>(count);
}

void RankLeads(int group) {
    WorkArea& wa = WA();
    const int channels = wa.layout.ChannelsPerGroup;
    std::vector<int> slots;
    for (int k = 1; k <= channels; ++k) slots.push_back(k);
    auto strength = [&](int k) {
        const int lead = LeadOfSlot(group, k);
        return std::max(wa.refs.HR0[lead], wa.refs.HS0[lead]);
    };
    std::stable_sort(slots.begin(), slots.end(),
                     [&](int a, int b) { return strength(a) != strength(b) ? strength(a) > strength(b) : a > b; });
    // Ranks beyond the group's channels stay 0, so no lead from an earlier layout remains there.
    for (int r = 1; r <= kLeadCount; ++r) wa.ranking.LeadOrderByHS0[group][r] = 0;
    for (int r = 1; r <= channels; ++r)
        wa.ranking.LeadOrderByHS0[group][r] = static_cast<uint8_t>(LeadOfSlot(group, slots[static_cast<std::size_t>(r - 1)]));
}

}  // namespace

void SeedDetectionFromAnnotations(const SyntheticEcg& ecg, const WorkAreaLoadOptions& options) {
    LoadIntoWorkArea(ecg, options);
    WorkArea& wa = WA();
    std::vector<Complex> complexes;
    std::vector<int> peaks;
    for (const BeatAnnotation& b : ecg.beats) {
        complexes.push_back({At250(b.qrs_onset, ecg.sample_rate), At250(b.qrs_end, ecg.sample_rate)});
        peaks.push_back(At250(b.r_peak, ecg.sample_rate));
    }
    // Beats beyond the table size are dropped, and the mean interval below uses the same limited
    // count.
    const int count = std::min<int>(static_cast<int>(complexes.size()), kMaxCycles);
    wa.cycles.GroupBeatAmplitude.Fill(int16_t{0});
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const int lead = LeadOfSlot(g, k);
            ClearLead(lead);
            for (int c = 1; c <= count; ++c) SeedBeat(lead, c, complexes[static_cast<std::size_t>(c - 1)]);
            SetReferences(lead, count);
        }
        wa.cycles.CycleCount[g] = static_cast<int16_t>(count);
        RankLeads(g);
    }
    // Needs two beats to have an interval; with fewer, MeanRrInterval is not written here. Peaks
    // at 200, 410 and 610 give (610 - 200) / 2 = 205, and halves round to the even number.
    if (count > 1) {
        const double mean = static_cast<double>(peaks[static_cast<std::size_t>(count - 1)] - peaks[0]) / (count - 1);
        wa.cycles.MeanRrInterval = ToInt16(RoundHalfEven(mean));
    }
}

}  // namespace ecg::test
