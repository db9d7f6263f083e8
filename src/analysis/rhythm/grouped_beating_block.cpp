// Pauses of a Mobitz type 2 block conducted 3:2.
//
// At 3:2 conduction two P waves out of three are conducted at one PQ and
// the third is blocked: the complexes come in pairs, each pause exactly two
// conducted intervals long, and the blocked P wave stands in the pause one
// atrial interval after the P wave before it and one before the next.  The
// pause is then only 4/3 of the mean RR interval, below the long-cycle
// bound, and the short interval of each pair reads as a premature beat.
// A pause is one of this block where
//   1. it lasts twice the interval before it, within a tenth;
//   2. the three cycles about it keep strong P waves at one PQ (within
//      0.02 s: the PQ of a Wenckebach course lengthens before the pause and
//      shortens after it); the P wave of the complex before the pause may
//      hide in the T wave before it at a fast atrial rate, and is then
//      taken at the PQ of the two around it;
//   3. an atrial wave in the pause (the group's extra wave, else the hump
//      on the T wave before it) stands an atrial interval after the P wave
//      before it and before the next, within a tenth of that interval, and
//      above the noise of the leads that carry it.
// An atrial extrasystole left unconducted stands early after the P wave
// before it, and a sinoatrial pause holds no atrial wave: neither meets 3.
// Two such pauses in a group set the Mobitz type 2 flag.  With the flag
// set, the pauses of two conducted intervals give the atrial interval: at
// one PQ the interval of two conducted complexes is that of their P waves,
// and the last conducted interval and the pause after it span three atrial
// intervals, whatever waves the noise raises in the pause or hides.
#include "analysis/rhythm/grouped_beating_block.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "analysis/rhythm/rhythm.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

using namespace tpar::rhythm_flag;

// Shares of the interval before the pause within which the pause is two of
// it, and of the atrial interval within which the wave in the pause stands
// in step with the P waves around it.
constexpr double kPauseShare = 0.1;
constexpr double kStepShare = 0.1;
// Seconds within which the PQ of the cycles about the pause is one PQ.
constexpr double kOnePq = 0.02;
// Strong P waves: weight over this times the lead share factor.
constexpr double kStrongP = 3.0;
// Pauses of a group that make the block.
constexpr int kFewestPauses = 2;

int16_t Rr(int g, int k) { return WA().beatpass.CycleRrIntervals[g][k]; }
int32_t PPos(int g, int c) { return WA().migration.PPosition[g][c]; }

bool StrongP(int g, int c) {
    const WorkArea& wa = WA();
    return PPos(g, c) > 0 && wa.pwave.PWaveWeight[g][c] > kStrongP * wa.params.LeadShareFactor;
}

bool SamePq(int g, int a, int b) {
    const auto& pq = WA().pwave.CyclePq[g];
    return std::fabs(static_cast<double>(pq[a]) - pq[b]) <= kOnePq;
}

// The atrial wave in the pause before cycle c that stands above the noise
// of the leads that carry it: the group's extra wave, else the hump on the
// T wave of cycle c - 1; 0 where there is none.
int32_t WaveInPause(int g, int c) {
    const WorkArea& wa = WA();
    const int32_t extra = wa.final_stage.GroupExtraWavePosition[g][c];
    if (extra > 0) return wa.final_stage.GroupExtraWaveHeight[g][c] > ExtraWaveLeadsNoise(g, c) ? extra : 0;
    const int32_t hump = wa.selection.GroupTHump[g][c - 1];
    if (hump > 0 && wa.final_stage.GroupTHumpHeight[g][c - 1] > GroupNoiseSum(ToInt16(g))) return hump;
    return 0;
}

// Step 1: the pause before cycle c, between cycles left in the analysis,
// lasts two of the intervals before it.
bool PauseOfTwoIntervals(int g, int c) {
    const WorkArea& wa = WA();
    const auto& status = wa.cycles.CycleStatus[g];
    if (status[c] == rhythm::kExcluded || status[c - 1] == rhythm::kExcluded || status[c - 2] == rhythm::kExcluded)
        return false;
    const int16_t before = Rr(g, c - 2), pause = Rr(g, c - 1);
    return before > 0 && std::abs(pause - 2 * before) <= kPauseShare * before;
}

// Steps 1 to 3: the pause before cycle c holds a P wave left unconducted.
bool BlockedPause(int g, int c) {
    if (!PauseOfTwoIntervals(g, c)) return false;
    if (!(StrongP(g, c - 2) && StrongP(g, c) && SamePq(g, c - 2, c))) return false;
    // The P wave of the complex before the pause; where it falls on the T
    // wave before and no strong P wave is found, it is placed at the PQ of
    // the P waves around the pause.
    int32_t before = 0;
    if (StrongP(g, c - 1)) {
        if (!(SamePq(g, c - 2, c - 1) && SamePq(g, c - 1, c))) return false;
        before = PPos(g, c - 1);
    } else {
        const auto& ref = WA().points.CycleReference[g];
        if (!(ref[c - 1] > 0 && ref[c] > 0)) return false;
        before = SubInt32(ref[c - 1], SubInt32(ref[c], PPos(g, c)));
    }
    const int32_t atrial = SubInt32(before, PPos(g, c - 2));
    const int32_t h = WaveInPause(g, c);
    if (atrial <= 0 || h <= 0) return false;
    const double step = kStepShare * atrial;
    return std::abs(SubInt32(h, before) - atrial) <= step && std::abs(SubInt32(PPos(g, c), h) - atrial) <= step;
}

}  // namespace

void MarkGroupedBeatingBlock() {
    WorkArea& wa = WA();
    auto& flags = wa.final_stage.RhythmFlags;
    if (flags[kFibrillation] > 0 || flags[kFlutterRegular] > 0 || flags[kFlutterIrregular] > 0) return;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        int pauses = 0;
        for (int c = 3; c <= wa.cycles.CycleCount[g]; ++c)
            if (BlockedPause(g, c)) ++pauses;
        if (pauses >= kFewestPauses) {
            flags[kMobitz2] = 1;
            return;
        }
    }
}

int32_t GroupedBeatingAtrialInterval() {
    const WorkArea& wa = WA();
    const auto& flags = wa.final_stage.RhythmFlags;
    if (flags[kMobitz2] == 0 || flags[kCompleteAvBlock] > 0) return 0;
    int64_t sum = 0;
    int pauses = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 3; c <= wa.cycles.CycleCount[g]; ++c) {
            if (!PauseOfTwoIntervals(g, c)) continue;
            sum += Rr(g, c - 2) + Rr(g, c - 1);
            ++pauses;
        }
    return pauses >= kFewestPauses ? RoundHalfEven(static_cast<double>(sum) / (3.0 * pauses)) : 0;
}

}  // namespace ecg
