// RR classification sweeps of the beat pass and the removal of excluded
// beats that sit between close neighbours.
//
// A sweep grades every normal beat of every group (the morphology grading
// with its RR rules), refreshes each group mean from its regular intervals
// and MeanRrInterval from the group means.  When the grading found a beat of
// ventricular kind, the sweep runs once more (never a third time).  The
// first sweeps of the pass also remove squeezed excluded beats and, before
// their repeat, choose the reference beats again and give the ventricular
// beats back their normal status; the later sweeps remove nothing.
//
// An excluded beat is squeezed, in groups of fewer than six leads, when its
// two intervals together are shorter than 1.2 x MeanRrInterval (0.95 x for
// the last beat, whose second interval is the stretch to the record end).
//
// After the fusion a beat set apart from the normal ones whose complexes
// are, in most leads of such a group (two or more), the very complexes of
// the beat before it (the same main peak) is removed: where the leading leads
// place the complexes of a wide rhythm at different extremes, the merge
// opens two cycles for one beat, and the search of each lead around them
// finds the same complex twice.  Two beats never share a peak, and the
// second cycle's intervals, a few samples and the rest, are no interval of
// the rhythm.
#include "analysis/beatpass/beat_pass.h"
#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/qrs/qrs_geometry.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

// Groups of this many leads or more never lose a beat to the removal.
constexpr int16_t kRemovalMaxChannels = 6;

// Fewest leads whose shared peaks make a beat the repeat of the one before.
constexpr int kRepeatingLeads = 2;

bool SmallGroup() { return WA().layout.ChannelsPerGroup < kRemovalMaxChannels; }

// The removal rule for excluded beat c of group g; true when it was removed.
bool RemoveIfSqueezed(int16_t group, int16_t c) {
    const WorkArea& wa = WA();
    const auto& rr = wa.beatpass.CycleRrIntervals[group];
    const int s = rr[c - 1] + rr[c];
    const long double mean = wa.cycles.MeanRrInterval;
    const bool last = c == wa.cycles.CycleCount[group];
    if (!(last ? s < mean * 0.95 : s < mean * 1.2)) return false;
    DeleteGroupBeat(group, c);
    return true;
}

// Beat c holds, in more than half the leads of the group and in two or more,
// the main peak of beat c - 1.
bool RepeatsBeatBefore(int16_t group, int16_t c) {
    const WorkArea& wa = WA();
    const int channels = wa.layout.ChannelsPerGroup;
    int same = 0;
    for (int k = 1; k <= channels; ++k) {
        const int lead = LeadOfSlot(group, k);
        const int32_t peak = wa.lead_complexes.LeadMainPeak[lead][c];
        if (peak > 0 && peak == wa.lead_complexes.LeadMainPeak[lead][c - 1]) ++same;
    }
    return same >= kRepeatingLeads && 2 * same > channels;
}

void SetMeanFromGroupMeans() {
    WorkArea& wa = WA();
    int16_t sum = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) sum = ToInt16(sum + wa.beatpass.GroupMeanRrInterval[g]);
    wa.cycles.MeanRrInterval = ToInt16(RoundHalfEven(static_cast<double>(sum) / wa.layout.GroupCount));
}

// One sweep of the first kind over group g: the count is read again at every
// test, and a removal examines the same index again (it now holds the next
// beat).
void SweepGroupWithRemoval(int16_t group) {
    WorkArea& wa = WA();
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
        if (wa.cycles.CycleStatus[group][c] == kStatusNormal) ClassifyBeatMorphology(group, c);
        if (wa.cycles.CycleStatus[group][c] == kStatusExcluded && SmallGroup() && RemoveIfSqueezed(group, c)) --c;
    }
    ComputeGroupMeanRr(group);
}

void SweepGroup(int16_t group) {
    WorkArea& wa = WA();
    const int16_t count = wa.cycles.CycleCount[group];
    for (int16_t c = 1; c <= count; ++c)
        if (wa.cycles.CycleStatus[group][c] == kStatusNormal) ClassifyBeatMorphology(group, c);
    ComputeGroupMeanRr(group);
}

// True when the sweeps are done: they already ran twice, or found no
// ventricular ectopy.
bool SweepsDone() {
    const BeatPassTables& b = WA().beatpass;
    return b.BeatReclassPass == 1 || b.VentricularEctopyCode == 0;
}

}  // namespace

void SweepBeatsByRrWithRemoval() {
    WorkArea& wa = WA();
    wa.beatpass.BeatReclassPass = 0;
    wa.beatpass.BeatPassStage = 1;
    for (;;) {
        for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) SweepGroupWithRemoval(g);
        SetMeanFromGroupMeans();
        if (SweepsDone()) return;
        for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
            OrderLeadBeats(g);
            for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c)
                if (wa.cycles.CycleStatus[g][c] == kStatusVentricular) wa.cycles.CycleStatus[g][c] = kStatusNormal;
        }
        wa.beatpass.BeatReclassPass = 1;
    }
}

void SweepBeatsByRr() {
    WorkArea& wa = WA();
    for (;;) {
        for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) SweepGroup(g);
        SetMeanFromGroupMeans();
        if (SweepsDone()) return;
        wa.beatpass.BeatReclassPass = 1;
    }
}

void DeleteExcludedBeatsAfterFusion(int16_t group) {
    WorkArea& wa = WA();
    if (!SmallGroup()) return;
    bool removed = false;
    // The first beat is never removed here.
    for (int16_t c = 2; c <= wa.cycles.CycleCount[group]; ++c) {
        if (wa.cycles.CycleStatus[group][c] != kStatusNormal && RepeatsBeatBefore(group, c)) {
            DeleteGroupBeat(group, c);
            removed = true;
            --c;
            continue;
        }
        if (wa.cycles.CycleStatus[group][c] == kStatusExcluded && RemoveIfSqueezed(group, c)) {
            removed = true;
            --c;
        }
    }
    if (!removed) return;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c) ChooseIsolineReference(0, group, c);
    OrderLeadBeats(group);
}

}  // namespace ecg
