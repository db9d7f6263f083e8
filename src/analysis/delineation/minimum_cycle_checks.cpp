// The last steps of the delineation stage, after its second round:
//   1. every group needs normal referenced cycles, whose mean T interval
//      gives the default offset of point 18;
//   2. the leads II and V2..V6, on which the measurement relies, need at
//      least two delineated cycles per 10 s of record (not in a fast rhythm
//      of wide complexes, whose T waves run into the next complex: it is
//      read on the beats the detection found);
//   3. the cycle reference is placed inside the 200-sample averaged cycle;
//   4. the cycles for averaging are chosen;
//   5. in groups of up to four leads the cycles are classified by rhythm
//      and form;
//   6. the flag of regular point-19 waves is set.
// A failed check writes its line to conclusion channel 0 and refuses the
// ECG; in verification mode the lines are written and the stage goes on.
#include <algorithm>
#include <string>

#include "analysis/analysis_refusal.h"
#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/delineation/delineation.h"
#include "analysis/delineation/typical_cycles.h"
#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "base/rounding.h"
#include "base/text_encoding.h"

namespace ecg {
namespace {

constexpr int kCyclesPerTenSeconds = 2;     // delineated cycles a main lead needs
constexpr int16_t kAnchorBeforePOnset = 15; // samples between the window start and the P onset
constexpr int16_t kDefaultAnchor = 65;      // samples, without a P onset offset
constexpr int kMaxRhythmClassLeads = 4;     // larger groups are not classified by rhythm
constexpr int16_t kNoisyTEndReach = 10;     // samples held after the latest T end under muscle noise

// Leads the measurement relies on: II and V2..V6.
bool MainLead(int16_t lead) { return lead == 2 || (lead >= 8 && lead <= 12); }

// Refuses unless in verification mode; true when the stage must end.
bool Refuse(const std::string& line, RefusalCheck check, int16_t group, int16_t lead) {
    WorkArea& wa = WA();
    ConclWriteLn(ONEECG, line);
    if (wa.run.VerificationMode) return false;
    RefuseAnalysis(check, group, lead);
    return true;
}

// Step 1 for one group; true when the stage must end.
bool CheckTIntervals(int16_t group) {
    WorkArea& wa = WA();
    // Sums and counts in 32 bits: many long T intervals must not overflow.
    int32_t sum_a = 0, sum_b = 0, n_a = 0, n_b = 0;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
        const int32_t ref = wa.points.CycleReference[group][c];
        if (ref <= 0 || wa.cycles.CycleStatus[group][c] != 0) continue;
        const int32_t interval = SubInt32(wa.twave.TEnd[group][c], ref);
        if (wa.averaging.AtypicalCycle[group][c] == 0) {
            sum_a = AddInt32(sum_a, interval);
            ++n_a;
        } else {
            sum_b = AddInt32(sum_b, interval);
            ++n_b;
        }
    }
    if (n_a == 0 && n_b == 0) {
        if (Refuse(Phrase(kPhraseFewNormalComplexes), RefusalCheck::kNoReferencedCycle, group, 0)) return true;
    } else if (n_a == 0) {
        sum_a = sum_b;
        n_a = n_b;
    }
    TypicalCycleSelection& sel = wa.selection;
    // Without any referenced normal cycle (verification mode) the offset
    // stays as it is.
    if (sel.Point18Offset == 0 && sel.Point20Offset == 0 && n_a > 0)
        sel.Point18Offset = ToInt16(-static_cast<long long>(RoundHalfEven(static_cast<double>(sum_a) / n_a)));
    return false;
}

// Step 2 for one group; true when the stage must end.
bool CheckMainLeads(int16_t group) {
    WorkArea& wa = WA();
    const long double needed = kCyclesPerTenSeconds * static_cast<long double>(wa.time.RecordLengthFactor);
    for (int16_t j = 1; j <= wa.layout.ChannelsPerGroup; ++j) {
        const int16_t lead = wa.ranking.LeadProcessingOrder[group][j];
        int n = 0;
        for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c)
            if (wa.points.DelineationFailed[lead][c] == kDelineated) ++n;
        if (n < needed && MainLead(lead) && !FastWideRhythm() &&
            Refuse(Phrase(kPhraseFewNormalInLead) + Cp1251FieldToString(wa.layout.LeadNames[lead]),
                   RefusalCheck::kFewDelineatedCycles, group, lead))
            return true;
    }
    return false;
}

// The offset of point 18 that the averaged cycle must hold.  Under muscle
// noise over the complexes the T-end walk of a single cycle stops at a
// noise excursion on the slow downslope of a late T wave in about half the
// cycles, up to 0.09 s early, and the T end most cycles confirm can be such
// an early one: the T wave of a long QT then runs past the end of the
// averaged cycle, which loses its T phases and T end.  Even the latest T
// end a cycle reaches stops short of the T wave's end by up to 0.02 s, and
// the average of cycles aligned on their noisy complexes spreads that end
// later still: the averaged cycle holds the latest group T end of a cycle
// and 0.04 s beyond it, where that lies later than the confirmed one.
int16_t Point18OffsetToHold() {
    const WorkArea& wa = WA();
    const int16_t confirmed = wa.selection.Point18Offset;
    if (!MuscleNoiseOverComplexes() || FastWideRhythm()) return confirmed;
    int16_t latest = 0;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int16_t c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            const int32_t ref = wa.points.CycleReference[g][c];
            const int32_t end = wa.points.GroupPoint18[g][c];
            if (wa.cycles.CycleStatus[g][c] != 0 || ref <= 0 || end <= ref) continue;
            latest = std::min(latest, ToInt16(static_cast<long long>(ref) - end));
        }
    }
    if (latest == 0) return confirmed;
    const int16_t held = ToInt16(latest - kNoisyTEndReach);
    return held < confirmed ? held : confirmed;
}

}  // namespace

void CheckCyclesAndHandOver() {
    WorkArea& wa = WA();
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g)
        if (CheckTIntervals(g)) return;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g)
        if (CheckMainLeads(g)) return;

    TypicalCycleSelection& sel = wa.selection;
    sel.AveragedCycleAnchor = sel.Point1Offset > 0 ? ToInt16(sel.Point1Offset + kAnchorBeforePOnset) : kDefaultAnchor;
    // Point 18 must stay inside the averaged cycle.
    const int16_t point18 = Point18OffsetToHold();
    sel.HeldPoint18Offset = MuscleNoiseOverComplexes() && !FastWideRhythm() ? point18 : int16_t{0};
    if (point18 < 0 && -point18 > kAveragedCycleLength - sel.AveragedCycleAnchor)
        sel.AveragedCycleAnchor = ToInt16(point18 + kAveragedCycleLength);

    SelectCyclesForAveraging();
    if (sel.CycleDeviationClass == 0 && wa.layout.ChannelsPerGroup <= kMaxRhythmClassLeads) ClassifyCyclesByRhythm();
    SetRegularPoint19Flag();
}

}  // namespace ecg
