// Relabelling of premature cycles outside the ectopy sequence, and the
// ectopy codes of a record without ectopic cycles:
//   - premature cycles from the RR tests, before the averaged-cycle results
//     are assembled: a normal cycle that comes early against both mean RR
//     intervals (or early and followed by a long interval) becomes
//     supraventricular;
//   - premature cycles from the pacemaker-migration marks: a normal early
//     cycle whose P wave the migration analysis marks as changed, followed
//     by a longer interval, becomes supraventricular;
//   - without ectopic cycles the extrasystole codes go back to "none".
// Intervals are samples at 250 per second; RR[c - 1] ends at cycle c.
#include "analysis/ectopy/ectopy.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {

using namespace rhythm;
using namespace tpar;
using namespace tpar::rhythm_flag;

void RelabelPrematureCycles() {
    WorkArea& wa = WA();
    const long double normal_mean = wa.beatresults.NormalMeanRrInterval;
    const long double mean = wa.cycles.MeanRrInterval;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const int n = wa.cycles.CycleCount[g];
        for (int c = 1; c <= n; ++c) {
            if (wa.cycles.CycleStatus[g][c] != kNormal) continue;
            const int rc = wa.beatpass.CycleRhythmCode[g][c];
            const int16_t before = wa.beatpass.CycleRrIntervals[g][c - 1];
            bool premature = rc == 5 || rc == 7;
            if (!premature && rc == 1) {
                premature = before < Extended(0.7) * normal_mean && before < Extended(0.7) * mean;
                if (!premature && before < Extended(0.87) * normal_mean && before < Extended(0.87) * mean && c < n) {
                    const int16_t after = wa.beatpass.CycleRrIntervals[g][c];
                    premature = after > Extended(1.13) * normal_mean && after > Extended(1.13) * mean;
                }
            }
            if (premature) {
                wa.cycles.CycleStatus[g][c] = kSupraventricular;
                wa.final_stage.AtrialEctopyCode = 2;
            }
        }
    }
}

void RelabelFromMigrationMarks() {
    WorkArea& wa = WA();
    const long double normal_mean = wa.beatresults.NormalMeanRrInterval;
    const long double mean = wa.cycles.MeanRrInterval;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            if (!(wa.cycles.CycleStatus[g][c] == kNormal && wa.migration.MigrationMark[g][c] > 1 &&
                  wa.beatpass.CycleRhythmCode[g][c] == 1))
                continue;
            const int16_t before = wa.beatpass.CycleRrIntervals[g][c - 1];
            const int16_t after = wa.beatpass.CycleRrIntervals[g][c];
            if (before < Extended(0.9) * normal_mean && before < Extended(0.9) * mean && before > 0 &&
                static_cast<double>(after) / before > Extended(1.2)) {
                wa.cycles.CycleStatus[g][c] = kSupraventricular;
                wa.final_stage.AtrialEctopyCode = 2;
            }
        }
}

void SetCodesWithoutEctopy() {
    WorkArea& wa = WA();
    auto& codes = wa.meas.Measurements.EcgCodes;
    const int cls = codes[ecg_code::kRhythmClass];
    // The AV and SA blocks and the Wenckebach runs keep their codes.
    switch (cls) {
        case kTransientAvBlock:
        case kCompleteAvBlock:
        case kSinoauricularBlock:
        case kMobitz2:
        case kMobitz1:
        case kWenckebachRuns: return;
        default: break;
    }
    if (wa.beatpass.VentricularEctopyCode != 0 || wa.final_stage.AtrialEctopyCode != 0 ||
        wa.final_stage.AberrantEctopyCode != 0)
        return;
    if (codes[ecg_code::kVentricularEscape] == 2 && codes[ecg_code::kVentricularClass] < 2)
        codes[ecg_code::kVentricularClass] = 2;
    if (codes[ecg_code::kAberrantEscape] == 2 && codes[ecg_code::kAberrantClass] < 2)
        codes[ecg_code::kAberrantClass] = 2;
    codes[ecg_code::kVentricularEscape] = 1;
    codes[ecg_code::kAberrantEscape] = 1;
    codes[ecg_code::kEscape] = 1;
    codes[ecg_code::kSupraventricularEscape] = 1;
}

}  // namespace ecg
