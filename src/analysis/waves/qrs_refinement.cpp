// The delineation signal inside the QRS complexes of one lead.  For every
// usable cycle:
//   1. boundary points that stand outside the group's fused QRS are merged
//      with close neighbouring candidates;
//   2. every sample from the QRS onset to the end is taken from the
//      full-rate analysis signal (through a three-point filter in a noisy
//      lead), so the delineation sees the complex at full resolution;
//   3. where the slope of the complex pauses between two steeper steps of
//      the same direction, one of the two pause samples is blanked, never a
//      foot or the main peak;
//   4. the samples just outside the onset and the end are blanked, and a
//      bridge value is set before the onset where the grid leaves a gap of
//      4 or 5 samples.
#include <cstdlib>

#include "analysis/analysis_limits.h"
#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int kBridgeSamples = 5;  // samples the bridge before the onset looks back over

// Centre weight of the in-complex filter by noise level (above 2).
float ComplexWeight(int16_t noise) {
    switch (noise) {
        case 3: return 4.0f;
        case 4: return 3.0f;
        case 5: return 2.0f;
        default: return noise <= 11 ? 1.8f : 1.6f;
    }
}

int16_t Sign(int32_t d) { return d > 1 ? 1 : d < -1 ? -1 : 0; }

// Blanks one of the samples k, k + 1 where the QRS slope pauses.
void BlankSlopePauses(int16_t lead, int16_t cycle, int32_t on, int32_t en) {
    WorkArea& wa = WA();
    const auto& a = wa.sig.AnalysisSignal[lead];
    auto& d = wa.delin.DelineationSignal[lead];
    const CandidateTables& t = wa.lead_complexes;
    auto is_marked = [&](int32_t k) {
        return k == t.LeadPeakLeftFoot[lead][cycle] || k == t.LeadMainPeak[lead][cycle] ||
               k == t.LeadPeakRightFoot[lead][cycle];
    };
    for (int32_t k = on + 1; k < en; ++k) {
        const int32_t d1 = a[k] - a[k - 1];
        const int16_t s = Sign(d1);
        wa.scratch.WavePolarity = s;
        if (s == 0) continue;
        const int32_t d2 = a[k + 1] - a[k];
        const int32_t d3 = a[k + 2] - a[k + 1];
        if (!(s * d3 > 1 && std::abs(d2) < std::abs(d1) && std::abs(d2) < std::abs(d3))) continue;
        if (is_marked(k))
            d[k + 1] = kNoSample;
        else if (is_marked(k + 1))
            d[k] = kNoSample;
        else if (std::abs(d3) < std::abs(d1))
            d[k + 1] = kNoSample;
        else
            d[k] = kNoSample;
    }
}

}  // namespace

int16_t InComplexSample(int16_t lead, int32_t k) {
    const WorkArea& wa = WA();
    const auto& a = wa.sig.AnalysisSignal[lead];
    const int16_t noise = wa.noise.NoiseLevel[lead];
    if (noise <= 2) return a[k];
    const float w = ComplexWeight(noise);
    return ToInt16(RoundHalfEven(
        (static_cast<float>(a[k + 1]) + static_cast<float>(a[k]) * w + static_cast<float>(a[k - 1])) / (2.0f + w)));
}

void RefineInsideQrs(int16_t group, int16_t lead) {
    WorkArea& wa = WA();
    const auto& a = wa.sig.AnalysisSignal[lead];
    auto& d = wa.delin.DelineationSignal[lead];
    const CandidateTables& t = wa.lead_complexes;
    const BeatPassTables& b = wa.beatpass;
    const int16_t cycles = wa.cycles.CycleCount[group];

    for (int16_t c = 1; c <= cycles; ++c) {
        if (wa.cycles.CycleStatus[group][c] == 3 || t.LeadMainPeak[lead][c] < 1) continue;
        if (t.LeadQrsOnset[lead][c] < b.FusedQrsOnset[group][c]) MergeCloseWavePoints(lead, c, 0);
        if (t.LeadQrsEnd[lead][c] > b.FusedQrsEnd[group][c]) MergeCloseWavePoints(lead, c, 1);
        const int32_t on = t.LeadQrsOnset[lead][c];
        const int32_t en = t.LeadQrsEnd[lead][c];

        // Fill from the analysis signal, onset and end included.
        for (int32_t k = on; k <= en; ++k) d[k] = InComplexSample(lead, k);

        BlankSlopePauses(lead, c, on, en);

        // Onset edge: the grid value just before the onset goes, unless the
        // previous complex reaches it.
        if (d[on - 1] > kNoSample && (c == 1 || t.LeadQrsEnd[lead][c - 1] < on - 1)) d[on - 1] = kNoSample;

        // Bridge before the onset over the samples without a value.
        if (on > 5) {
            int32_t sum = 0;
            int m = 0;
            for (int32_t q = on - 1; m < kBridgeSamples && q > 0; --q) {
                if ((c != 1 && t.LeadQrsEnd[lead][c - 1] >= q) || d[q] != kNoSample) break;
                sum += a[q];
                ++m;
            }
            if (m == 4) d[on - 2] = ToInt16(RoundHalfEven(static_cast<float>(sum) / 4.0f));
            if (m == 5) d[on - 3] = ToInt16(RoundHalfEven(static_cast<float>(sum) / 5.0f));
        }

        // End edge, unless the next complex of the lead starts right there.
        if (c == cycles || t.LeadQrsOnset[lead][c + 1] > en + 1) d[en + 1] = kNoSample;
    }
}

}  // namespace ecg
