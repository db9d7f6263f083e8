// Beat labels: the final status of every group cycle, and for an otherwise
// unlabelled cycle its RR-irregularity code, turned into the label and
// sub-label with which the cycle classes leave the analysis.
//
//   status   label  sub-label        status   label  sub-label
//   0        (rhythm code)   0       6        2      0
//   1, 2     3      0                7        9      2
//   3        1      0                8        9      1
//   4        2      0                9        9      3
//   5        5      0                10       2      0
//                                    11       9      4
//   12 and above: (rhythm code), 0
//
// The rhythm code labels a cycle still without a label that is not the first
// of its group and whose previous cycle has status 0, 4 or 6: codes 1, 5, 7
// and 8 give label 4, code 6 gives label 6.  The rule looks at the previous
// cycle's status, never at its label.
#include "analysis/finish/final_stage_steps.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {

using namespace rhythm;

namespace {

struct Label {
    uint8_t label, sub_label;
};

Label LabelOfStatus(uint8_t status) {
    switch (status) {
        case kSupraventricular:
        case kSupraventricularKind: return {3, 0};
        case kExcluded: return {1, 0};
        case kVentricular:
        case kVentricularRun:
        case kVentricularKind: return {2, 0};
        case kAberrant: return {5, 0};
        case kEpisodeClass7: return {9, 2};
        case kEpisodeClass8: return {9, 1};
        case kEpisodeClass9: return {9, 3};
        case kFurtherClass: return {9, 4};
        default: return {0, 0};
    }
}

uint8_t LabelOfRhythmCode(uint8_t code) {
    switch (code) {
        case 1:
        case 5:
        case 7:
        case 8: return 4;
        case 6: return 6;
        default: return 0;
    }
}

}  // namespace

void MapCycleLabels() {
    WorkArea& wa = WA();
    FinalStageState& fs = wa.final_stage;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        fs.BeatLabels[g].Fill(0);
        fs.BeatSubLabels[g].Fill(0);
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            const Label l = LabelOfStatus(wa.cycles.CycleStatus[g][c]);
            fs.BeatLabels[g][c] = l.label;
            fs.BeatSubLabels[g][c] = l.sub_label;
            if (l.label != 0 || c <= 1) continue;
            const uint8_t previous = wa.cycles.CycleStatus[g][c - 1];
            if (previous == kNormal || previous == kVentricular || previous == kVentricularRun)
                fs.BeatLabels[g][c] = LabelOfRhythmCode(wa.beatpass.CycleRhythmCode[g][c]);
        }
    }
}

}  // namespace ecg
