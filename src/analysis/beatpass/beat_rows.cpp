// The beat tables of the beat pass as parallel rows: their initial state and
// the three row moves (removal of a beat, removal of the first beat during
// the first-beat tests, a slot opened for an inserted beat).
//
// Each move shifts its own set of tables; what a move leaves out keeps the
// values it held, and entries beyond the new count keep stale values:
//
//   tables                                         delete  drop first  open
//   main peak, right foot, QRS onset, left foot,
//     QRS end                                        yes      yes       yes
//   earlier onset, earlier left foot, first and
//     second QRS end                                 yes      no        yes
//   amplitude, width, R height, S depth, the two
//     40 % widths, lead class                        yes      yes       yes
//   isoline reference, slope and length              no       no        yes
//   off-isoline flag                                 no       no        no
//   GroupBeatAmplitude                               yes   single lead  no
//   RR intervals, status                             yes      yes       yes
//   fused QRS onset and end                          yes      no        yes
//   rhythm code                                      no       no        yes
#include <string>

#include "analysis/beatpass/beat_pass.h"
#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/work_area.h"

namespace ecg {
namespace {

template <typename Table>
void MoveEntry(Table& table, int lead, int from, int to) {
    table[lead][to] = table[lead][from];
}

// The per-lead tables that every move shifts: five QRS points, the shape
// measures and the lead class.
void MoveDetectedEntries(int lead, int from, int to) {
    CandidateTables& t = WA().lead_complexes;
    MoveEntry(t.LeadMainPeak, lead, from, to);
    MoveEntry(t.LeadPeakRightFoot, lead, from, to);
    MoveEntry(t.LeadQrsOnset, lead, from, to);
    MoveEntry(t.LeadPeakLeftFoot, lead, from, to);
    MoveEntry(t.LeadQrsEnd, lead, from, to);
    MoveEntry(t.BeatAmplitude, lead, from, to);
    MoveEntry(t.BeatWidth, lead, from, to);
    MoveEntry(t.BeatHR, lead, from, to);
    MoveEntry(t.BeatHS, lead, from, to);
    MoveEntry(t.BeatPeakWidth40, lead, from, to);
    MoveEntry(t.BeatTroughWidth40, lead, from, to);
    MoveEntry(t.LeadCycleClass, lead, from, to);
}

// The four QRS points that the QRS localization adds.
void MoveLocatedEntries(int lead, int from, int to) {
    CandidateTables& t = WA().lead_complexes;
    MoveEntry(t.LeadEarlierQrsOnset, lead, from, to);
    MoveEntry(t.LeadEarlierLeftFoot, lead, from, to);
    MoveEntry(t.LeadQrsEndFirst, lead, from, to);
    MoveEntry(t.LeadQrsEndSecond, lead, from, to);
}

void MoveIsolineEntries(int lead, int from, int to) {
    BeatPassTables& b = WA().beatpass;
    MoveEntry(b.LeadIsolineReference, lead, from, to);
    MoveEntry(b.LeadIsolineSlope, lead, from, to);
    MoveEntry(b.LeadIsolineLength, lead, from, to);
}

// The interval across the gap that a removed beat leaves, between the main
// peaks of the leading lead around it (beat 1: the new first main peak
// itself).  A leading lead without one of those peaks hands over to the next
// lead by rank that has them; with none, the two intervals the removed beat
// separated are joined.
int16_t IntervalAcrossGap(int16_t group, int16_t beat, int joined) {
    const WorkArea& wa = WA();
    for (int rank = 1; rank <= wa.layout.ChannelsPerGroup; ++rank) {
        const int lead = wa.ranking.LeadOrderByHS0[group][rank];
        if (lead == 0) continue;
        const int32_t after = wa.lead_complexes.LeadMainPeak[lead][beat];
        if (beat == 1) {
            if (after != 0) return ToInt16(after);
            continue;
        }
        const int32_t before = wa.lead_complexes.LeadMainPeak[lead][beat - 1];
        if (after != 0 && before != 0) return ToInt16(static_cast<long long>(after) - before);
    }
    return ToInt16(joined);
}

}  // namespace

void ResetBeatPassState() {
    WorkArea& wa = WA();
    BeatPassTables& b = wa.beatpass;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int c = 0; c <= kMaxCycles; ++c) b.CycleRrIntervals[g][c] = 0;
        for (int c = 1; c <= kMaxCycles; ++c) {
            wa.cycles.CycleStatus[g][c] = 0;
            b.CycleRhythmCode[g][c] = 0;
            b.FusedQrsOnset[g][c] = 0;
            b.FusedQrsEnd[g][c] = 0;
        }
        b.GroupMeanRrInterval[g] = 0;
        wa.cycles.CycleCount[g] = 0;
        for (int k = 1; k <= kLeadCount; ++k) wa.ranking.LeadProcessingOrder[g][k] = 0;
    }
    CandidateTables& t = wa.lead_complexes;
    for (int lead = 1; lead <= kLeadCount; ++lead) {
        // The class of the averaged cycle (beat 0) belongs to the measurement
        // stage and is kept.
        for (int c = 1; c <= kMaxCycles; ++c) t.LeadCycleClass[lead][c] = 0;
        for (int c = 0; c <= kMaxCycles; ++c) {
            b.LeadIsolineReference[lead][c] = 0;
            b.LeadIsolineSlope[lead][c] = kNoSlope;
            b.LeadIsolineLength[lead][c] = 0;
            for (auto* points : {&t.LeadQrsOnset, &t.LeadPeakLeftFoot, &t.LeadEarlierQrsOnset,
                                 &t.LeadEarlierLeftFoot, &t.LeadMainPeak, &t.LeadPeakRightFoot,
                                 &t.LeadQrsEndFirst, &t.LeadQrsEndSecond, &t.LeadQrsEnd})
                (*points)[lead][c] = 0;
            b.BeatBaselineDisturbed[lead][c] = 0;
        }
    }
    BeatPassResults& r = wa.beatresults;
    r.HeartRate = 0;
    r.MinHeartRate = 0;
    r.MaxHeartRate = 1000;  // no shortest interval found yet
    r.MeanRrHeartRate = 0;
    r.RrIrregular = 0;
    r.FastWideRhythm = 0;
    r.NoRepeatingComplex = 0;
    r.FastWideKeepsOneInterval = 0;
    r.NormalMeanRrInterval = 0;
    b.VentricularEctopyCode = 0;
    wa.cycles.MeanRrInterval = 0;
}

void DeleteGroupBeat(int16_t group, int16_t beat) {
    WorkArea& wa = WA();
    const int16_t count = wa.cycles.CycleCount[group];
    if (beat < 1 || beat > count)
        throw RangeError("Beat " + std::to_string(beat) + " outside 1.." + std::to_string(count) + " of group " +
                         std::to_string(group));
    BeatPassTables& b = wa.beatpass;
    const int joined = b.CycleRrIntervals[group][beat - 1] + b.CycleRrIntervals[group][beat];
    const int16_t n = ToInt16(count - 1);
    for (int i = beat; i <= n; ++i) {
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const int lead = LeadOfSlot(group, k);
            MoveDetectedEntries(lead, i + 1, i);
            MoveLocatedEntries(lead, i + 1, i);
        }
        wa.cycles.GroupBeatAmplitude[i] = wa.cycles.GroupBeatAmplitude[i + 1];
        b.CycleRrIntervals[group][i] = b.CycleRrIntervals[group][i + 1];
        wa.cycles.CycleStatus[group][i] = wa.cycles.CycleStatus[group][i + 1];
        b.FusedQrsOnset[group][i] = b.FusedQrsOnset[group][i + 1];
        b.FusedQrsEnd[group][i] = b.FusedQrsEnd[group][i + 1];
    }
    b.CycleRrIntervals[group][beat - 1] = IntervalAcrossGap(group, beat, joined);
    wa.cycles.CycleCount[group] = n;
    b.FusedQrsOnset[group][n + 1] = 0;
}

void DropFirstGroupBeat(int16_t group, int16_t lead) {
    WorkArea& wa = WA();
    BeatPassTables& b = wa.beatpass;
    const int16_t n = wa.cycles.CycleCount[group];
    const bool single = wa.layout.ChannelsPerGroup == 1;
    for (int c = 1; c <= n - 1; ++c) {
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) MoveDetectedEntries(LeadOfSlot(group, k), c + 1, c);
        if (single) wa.cycles.GroupBeatAmplitude[c] = wa.cycles.GroupBeatAmplitude[c + 1];
        b.CycleRrIntervals[group][c] = b.CycleRrIntervals[group][c + 1];
        wa.cycles.CycleStatus[group][c] = wa.cycles.CycleStatus[group][c + 1];
    }
    int16_t& first = b.CycleRrIntervals[group][0];
    first = ToInt16(static_cast<long long>(wa.lead_complexes.LeadMainPeak[lead][1]) - kRecordEdgeMargin);
    if (ShorterThanEdgeShare(first, b.GroupMeanRrInterval[group])) first = 0;
    wa.cycles.CycleCount[group] = ToInt16(n - 1);
}

void OpenGroupBeatSlot(int16_t group, int16_t slot) {
    WorkArea& wa = WA();
    BeatPassTables& b = wa.beatpass;
    for (int c = wa.cycles.CycleCount[group]; c >= slot + 1; --c) {
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const int lead = LeadOfSlot(group, k);
            MoveDetectedEntries(lead, c - 1, c);
            MoveLocatedEntries(lead, c - 1, c);
            MoveIsolineEntries(lead, c - 1, c);
        }
        b.CycleRrIntervals[group][c] = b.CycleRrIntervals[group][c - 1];
        wa.cycles.CycleStatus[group][c] = wa.cycles.CycleStatus[group][c - 1];
        b.CycleRhythmCode[group][c] = b.CycleRhythmCode[group][c - 1];
        b.FusedQrsOnset[group][c] = b.FusedQrsOnset[group][c - 1];
        b.FusedQrsEnd[group][c] = b.FusedQrsEnd[group][c - 1];
    }
}

}  // namespace ecg
