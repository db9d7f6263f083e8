// The T-wave stage: T-wave end and QT of every group cycle, the delineation
// signal and noise level of every lead, and the atrial waves.  Its steps:
//   1. T-wave ends and QT cleared for every group;
//   2. noise levels and atrial-wave results cleared;
//   3. the QT norms;
//   4. the build-up of every lead's delineation signal;
//   5. every cycle's QRS onset fused again on the isoline;
//   6. per group the T-wave end of every cycle with a fused onset (a cycle
//      without one is excluded), then
//   7. the estimated T-wave end before the group's first cycle;
//   8. the typical QT over all groups;
//   9. outlying T-wave ends moved to the typical QT;
//   10. per lead the noise level, the re-smoothing outside the QRS and the
//       refinement inside it;
//   11. per group the atrial waves, then the isoline reference of every
//       cycle on the delineation signal after the previous T-wave end;
//   12. the sawtooth of a flutter that wide complexes hide at 2:1
//       (flutter_sawtooth.h), whose waves the search cannot find.
// The stage never refuses the ECG.
#include <algorithm>
#include <cstdlib>

#include "analysis/analysis_stages.h"
#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/qrs/qrs_geometry.h"
#include "analysis/waves/atrial_waves.h"
#include "analysis/waves/flutter_sawtooth.h"
#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int32_t kNoScore = 30000;     // a score must be below this to give the typical QT
constexpr int16_t kLongQtTolerance = 10;   // samples above TypicalQt that stay
constexpr int16_t kShortQtTolerance = 15;  // samples below TypicalQt that stay
constexpr int32_t kRecordEndMargin = 3;    // a moved last T-wave end stays this far before the record end
constexpr int32_t kEarlyApex = 100;        // a first R apex beyond this gets a T-wave end before it
constexpr int32_t kDefaultEarlyTEnd = 5;

bool ValidForQt(int16_t group, int16_t cycle) {
    const WorkArea& wa = WA();
    return wa.cycles.CycleStatus[group][cycle] < 3 && wa.twave.QtSamples[group][cycle] > 0;
}

}  // namespace

void EstimateTEndBeforeFirstCycle(int16_t group) {
    WorkArea& wa = WA();
    const int16_t lead = wa.ranking.LeadProcessingOrder[group][1];
    const auto& peak = wa.lead_complexes.LeadMainPeak[lead];
    const auto& status = wa.cycles.CycleStatus[group];
    auto& tend = wa.twave.TEnd[group];
    int32_t n = 0;
    int32_t sum = 0;
    for (int16_t c = 2; c <= wa.cycles.CycleCount[group]; ++c) {
        if (status[c] == 0 && status[c - 1] == 0 && tend[c - 1] > 0 && peak[c] > 0) {
            ++n;
            sum = AddInt32(sum, SubInt32(peak[c], tend[c - 1]));
        }
    }
    if (n == 0) return;
    const int32_t d = RoundHalfEven(static_cast<double>(sum) / n);
    if (d < peak[1])
        tend[0] = peak[1] - d;
    else if (peak[1] > kEarlyApex)
        tend[0] = kDefaultEarlyTEnd;
}

void ChooseTypicalQt() {
    WorkArea& wa = WA();
    const int16_t groups = wa.layout.GroupCount;
    wa.twave.TypicalQt = 0;
    int32_t best = kNoScore;
    for (int16_t g = 1; g <= groups; ++g) {
        for (int16_t c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            if (!ValidForQt(g, c)) continue;
            const int16_t qt = wa.twave.QtSamples[g][c];
            // Held in 32 bits: a long record of many cycles can pass 32767.
            int32_t score = 0;
            for (int16_t m = 1; m <= groups; ++m)
                for (int16_t k = 1; k <= wa.cycles.CycleCount[m]; ++k)
                    if ((m != g || k != c) && ValidForQt(m, k))
                        score = AddInt32(score, std::abs(qt - wa.twave.QtSamples[m][k]));
            if (score < best) {
                wa.twave.TypicalQt = qt;
                best = score;
            }
        }
    }
}

void CorrectOutlyingTEnds() {
    WorkArea& wa = WA();
    const int16_t typical = wa.twave.TypicalQt;
    int valid = 0, far = 0;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g)
        for (int16_t c = 1; c <= wa.cycles.CycleCount[g]; ++c)
            if (ValidForQt(g, c)) {
                ++valid;
                if (std::abs(wa.twave.QtSamples[g][c] - typical) > kLongQtTolerance) ++far;
            }
    if (!(static_cast<double>(far) <= static_cast<double>(valid) / 3)) return;

    const int32_t count = wa.time.SampleCount;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        const auto& onset = wa.beatpass.FusedQrsOnset[g];
        auto& tend = wa.twave.TEnd[g];
        const int16_t cycles = wa.cycles.CycleCount[g];
        for (int16_t c = 1; c <= cycles; ++c) {
            if (wa.cycles.CycleStatus[g][c] >= 3) continue;
            const int16_t qt = wa.twave.QtSamples[g][c];
            if (qt > typical + kLongQtTolerance) {
                tend[c] = onset[c] + typical;
            } else if (qt < typical - kShortQtTolerance) {
                if (c == cycles) {
                    tend[c] = std::min(onset[c] + typical, count - kRecordEndMargin);
                } else if (onset[c] + typical < onset[c + 1] - 10) {
                    tend[c] = onset[c] + typical;
                } else if (tend[c] < onset[c + 1] - 5) {
                    tend[c] = onset[c + 1] - 5;
                }
            }
        }
    }
}

void ProcessCycleTWaves() {
    WorkArea& wa = WA();
    const int16_t groups = wa.layout.GroupCount;

    for (int16_t g = 1; g <= groups; ++g) {
        wa.twave.TEnd[g].Fill(int32_t{0});
        wa.twave.QtSamples[g].Fill(int16_t{0});
    }
    for (int k = 1; k <= wa.layout.LeadCount; ++k) {
        const int16_t lead = wa.layout.LeadOrder[k];
        wa.noise.NoiseLevel[lead] = 0;
        wa.atrial.AtrialWaveAmplitude[lead] = 0;
    }
    wa.atrial.AtrialAmplitudeSum = 0;
    wa.atrial.AtrialAmplitudeMax = 0;
    wa.atrial.AtrialRate = 0;

    ComputeQtNorms();
    for (int k = 1; k <= wa.layout.LeadCount; ++k) BuildDelineationSignal(wa.layout.LeadOrder[k]);

    for (int16_t g = 1; g <= groups; ++g)
        for (int16_t c = 1; c <= wa.cycles.CycleCount[g]; ++c) FusePointAcrossLeadsOnIsoline(g, c);

    for (int16_t g = 1; g <= groups; ++g) {
        for (int16_t c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            if (wa.beatpass.FusedQrsOnset[g][c] != 0)
                FindTWaveEnd(g, c);
            else
                wa.cycles.CycleStatus[g][c] = 3;
        }
        EstimateTEndBeforeFirstCycle(g);
    }

    ChooseTypicalQt();
    CorrectOutlyingTEnds();

    const int16_t channels = wa.layout.ChannelsPerGroup;
    for (int16_t g = 1; g <= groups; ++g) {
        for (int k = 1; k <= channels; ++k) {
            const int16_t lead = wa.layout.LeadOrder[(g - 1) * channels + k];
            MeasureNoiseLevel(g, lead);
            ResmoothOutsideQrs(g, lead);
            RefineInsideQrs(g, lead);
        }
    }
    ReviewFastWideRhythmOnAveragedComplexes();

    for (int16_t g = 1; g <= groups; ++g) {
        AnalyseAtrialWaves(g);
        for (int16_t c = 1; c <= wa.cycles.CycleCount[g]; ++c)
            ChooseIsolineReferenceOnSignal(wa.delin.DelineationSignal, wa.twave.TEnd[g][c - 1], g, c);
    }
    wa.atrial.SawtoothBetweenWideComplexes = TwoToOneFlutterSawtoothBetweenWideComplexes() ? 1 : 0;
}

}  // namespace ecg
