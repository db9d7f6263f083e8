// Fusion of the QRS onset and end of a group cycle across its leads.
//
// The leads of a group are recorded at the same time, so a cycle has one QRS
// onset and one QRS end for the whole group.  Both routines start from a
// reference lead (the first usable one among the strongest leads), keep only
// the leads whose point lies near the reference, and then take the second
// earliest onset (the second latest end) when at least four leads count, so
// that one early or late lead does not move the fused point; when the two
// extremes lie within 5 samples the extreme itself is taken.
//
// FusePointAcrossLeads (beat pass) fuses onset and end, leads ranked by
// LeadOrderByHS0:
//   1. the reference onset: the first of the leading leads (LeadQuorum6 of
//      them, three in a group of four) that has a main peak, a usable class,
//      an onset less than 30 samples before its peak and, after cycle 1, an
//      onset more than 20 samples after the previous cycle's fused end;
//      a lead whose onset lies at or after the main peaks of all the other
//      usable leading leads (three or more) only where no other qualifies,
//      nor any other usable leading lead with an onset past the previous
//      cycle's fused end, however far before its peak;
//      without one nothing changes;
//   2. the earliest two onsets of the usable leads whose onset lies less than
//      20 samples before the reference;
//   3. the reference end: the first of the leading leads with an end less
//      than 50 samples after its main peak and its main peak after the
//      reference onset (at it, where no leading lead's peak lies after
//      it); without one the end stays;
//   4. the latest two ends of the usable leads ending less than 20 samples
//      after the reference end.
// FusePointAcrossLeadsOnIsoline (T-wave stage) fuses the onset only, leads
// in LeadProcessingOrder, and admits only onsets within 15 units of their
// lead's isoline line; its reference passes over a leading lead whose QS
// complex begins 12 samples or more after the beat pass's fused onset.
#include "analysis/qrs/qrs_geometry.h"
#include "analysis/work_area.h"

namespace ecg {
namespace {

// Earliest onset, at most this far before the peak, that can be a reference.
constexpr int32_t kReferenceOnsetBeforePeak = 30;
// A reference onset lies this far past the previous cycle's fused end.
constexpr int32_t kReferenceAfterPreviousEnd = 20;
// Latest end, after the peak, that can be a reference.
constexpr int32_t kReferenceEndAfterPeak = 50;
// Onsets (ends) this far or farther before (after) the reference are ignored.
constexpr int32_t kFusionReach = 20;
constexpr int32_t kIsolineFusionReach = 12;
// The two extremes closer than this give the extreme itself.
constexpr int32_t kExtremesAgree = 5;
// The fewest other leading leads whose main peaks tell a reference onset
// past the complex's apex.
constexpr int kFewestOtherPeaks = 3;
// Leads that must count before the second extreme is preferred.
constexpr int kLeadsForSecondExtreme = 4;
// Largest distance of an admitted onset sample from its isoline line, units.
constexpr float kOnIsoline = 15.0f;

bool Usable(int16_t lead, int16_t cycle) {
    const CandidateTables& t = WA().lead_complexes;
    return t.LeadMainPeak[lead][cycle] > 0 && t.LeadCycleClass[lead][cycle] < kFirstUnusableLeadClass;
}

// The lead's onset may serve as the reference onset of the cycle.
bool ReferenceOnset(int16_t group, int16_t lead, int16_t cycle) {
    const WorkArea& wa = WA();
    const int32_t onset = wa.lead_complexes.LeadQrsOnset[lead][cycle];
    if (!Usable(lead, cycle) || onset <= wa.lead_complexes.LeadMainPeak[lead][cycle] - kReferenceOnsetBeforePeak)
        return false;
    return cycle == 1 || onset > wa.beatpass.FusedQrsEnd[group][cycle - 1] + kReferenceAfterPreviousEnd;
}

// The earliest two onsets seen so far, from SampleCount (none).
struct EarliestTwo {
    int32_t e1, e2;
    int count = 0;
    void Add(int32_t onset) {
        ++count;
        if (onset <= e1) {
            e2 = e1;
            e1 = onset;
        } else if (onset <= e2) {
            e2 = onset;
        }
    }
};

// Writes the fused onset from the two earliest: the second earliest when at
// least four leads counted and it lies more than 5 samples after the
// earliest, else the earliest; nothing when no lead counted.
void StoreFusedOnset(int16_t group, int16_t cycle, EarliestTwo e) {
    const WorkArea& wa = WA();
    if (wa.layout.ChannelsPerGroup == 1 || e.count < kLeadsForSecondExtreme) e.e2 = e.e1;
    if (e.e2 < wa.time.SampleCount)
        WA().beatpass.FusedQrsOnset[group][cycle] = e.e2 - e.e1 <= kExtremesAgree ? e.e1 : e.e2;
}

// Leading leads searched for a reference: LeadQuorum6 of them, three in a
// group of four leads.
int ReferenceSearchBound(bool group_of_four_extension) {
    const WorkArea& wa = WA();
    if (group_of_four_extension && wa.layout.ChannelsPerGroup == 4) return 3;
    return wa.params.LeadQuorum6;
}

void FuseOnset(int16_t group, int16_t cycle, int32_t reference) {
    const WorkArea& wa = WA();
    EarliestTwo e{wa.time.SampleCount, wa.time.SampleCount};
    for (int n = 1; n <= wa.layout.ChannelsPerGroup; ++n) {
        const int16_t lead = wa.ranking.LeadOrderByHS0[group][n];
        if (Usable(lead, cycle) && wa.lead_complexes.LeadQrsOnset[lead][cycle] > reference - kFusionReach)
            e.Add(wa.lead_complexes.LeadQrsOnset[lead][cycle]);
    }
    StoreFusedOnset(group, cycle, e);
}

// The end part; returns without change when no leading lead gives a
// reference end.
void FuseEnd(int16_t group, int16_t cycle, int32_t reference_onset) {
    WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    auto has_end = [&](int16_t lead) { return Usable(lead, cycle) && t.LeadQrsEnd[lead][cycle] > 0; };

    int32_t reference = 0;
    bool found = false;
    // A complex whose peak lies before the reference onset is no part of
    // this QRS (a wave of noise the refill scan took before it).  One that
    // peaks at the onset itself (its extreme is its first sample) gives the
    // end only where no leading lead's complex peaks after the onset.
    for (int pass = 0; pass < 2 && !found; ++pass) {
        for (int n = 1; n <= ReferenceSearchBound(false) && !found; ++n) {
            const int16_t lead = wa.ranking.LeadOrderByHS0[group][n];
            const int32_t peak = t.LeadMainPeak[lead][cycle];
            if (has_end(lead) && (peak > reference_onset || (pass == 1 && peak == reference_onset)) &&
                t.LeadQrsEnd[lead][cycle] < peak + kReferenceEndAfterPeak) {
                reference = t.LeadQrsEnd[lead][cycle];
                found = true;
            }
        }
    }
    if (!found) return;

    int32_t l1 = 0, l2 = 0;
    int count = 0;
    for (int n = 1; n <= wa.layout.ChannelsPerGroup; ++n) {
        const int16_t lead = wa.ranking.LeadOrderByHS0[group][n];
        if (!has_end(lead) || t.LeadQrsEnd[lead][cycle] >= reference + kFusionReach) continue;
        const int32_t end = t.LeadQrsEnd[lead][cycle];
        ++count;
        if (end >= l1) {
            l2 = l1;
            l1 = end;
        } else if (end >= l2) {
            l2 = end;
        }
    }
    if (wa.layout.ChannelsPerGroup == 1 || count < kLeadsForSecondExtreme) l2 = l1;
    if (l2 > 0) wa.beatpass.FusedQrsEnd[group][cycle] = l1 - l2 <= kExtremesAgree ? l1 : l2;
}

// Distance of the lead's onset sample from its isoline line at the onset, in
// single precision; 0 when the lead-cycle has no isoline line.
float DeviationFromIsoline(int16_t lead, int16_t cycle) {
    const WorkArea& wa = WA();
    const BeatPassTables& b = wa.beatpass;
    const int32_t r = b.LeadIsolineReference[lead][cycle];
    const float s = b.LeadIsolineSlope[lead][cycle];
    if (!(b.LeadIsolineLength[lead][cycle] > 0 && s > kNoSlope && r > 2)) return 0.0f;
    const int32_t o = wa.lead_complexes.LeadQrsOnset[lead][cycle];
    const auto& signal = wa.sig.AnalysisSignal[lead];
    const float line = static_cast<float>(o - r) * s + static_cast<float>(signal[r]);
    return static_cast<float>(signal[o]) - line;
}

}  // namespace

void FusePointAcrossLeads(int16_t group, int16_t cycle) {
    const WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    const int bound = ReferenceSearchBound(true);
    // A leading lead whose onset lies at or after the main peaks of every
    // other usable leading lead (three or more) found only a late part of the
    // complex, its fall or a wave of noise on it: from there the onsets of
    // the leads that begin the complex lie out of reach, and the beat's
    // points, found again from the fused onset, come out late in every
    // lead.  At 0.16 s the onset of a ventricular complex lies more than 30
    // samples before its apex in most leads, and under muscle noise such a
    // lead was often the one leading lead left.  It is taken only where no
    // other leading lead qualifies.
    auto past_the_peaks = [&](int16_t lead) {
        const int32_t onset = t.LeadQrsOnset[lead][cycle];
        int others = 0, passed = 0;
        for (int n = 1; n <= bound; ++n) {
            const int16_t other = wa.ranking.LeadOrderByHS0[group][n];
            if (other == lead || !Usable(other, cycle)) continue;
            ++others;
            if (t.LeadMainPeak[other][cycle] <= onset) ++passed;
        }
        return others >= kFewestOtherPeaks && passed == others;
    };
    bool found = false;
    int32_t reference = 0;
    int16_t late = 0;
    for (int n = 1; n <= bound && !found; ++n) {
        const int16_t lead = wa.ranking.LeadOrderByHS0[group][n];
        if (!ReferenceOnset(group, lead, cycle)) continue;
        if (past_the_peaks(lead)) {
            if (late == 0) late = lead;
            continue;
        }
        reference = t.LeadQrsOnset[lead][cycle];
        found = true;
    }
    // Where only such a late lead qualifies, the other leading leads' onsets
    // lie more than 30 samples before their apex (a wide complex rising
    // slowly): the first of them after the previous cycle's fused end is the
    // reference, and the late lead only where none is.
    for (int n = 1; n <= bound && !found && late > 0; ++n) {
        const int16_t lead = wa.ranking.LeadOrderByHS0[group][n];
        if (lead == late || !Usable(lead, cycle) || past_the_peaks(lead)) continue;
        const int32_t onset = t.LeadQrsOnset[lead][cycle];
        if (cycle > 1 && onset <= wa.beatpass.FusedQrsEnd[group][cycle - 1] + kReferenceAfterPreviousEnd) continue;
        reference = onset;
        found = true;
    }
    if (!found && late > 0) {
        reference = t.LeadQrsOnset[late][cycle];
        found = true;
    }
    if (!found) return;
    FuseOnset(group, cycle, reference);
    FuseEnd(group, cycle, reference);
}

void FusePointAcrossLeadsOnIsoline(int16_t group, int16_t cycle) {
    const WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    const bool single = wa.layout.ChannelsPerGroup == 1;
    const auto& order = wa.ranking.LeadProcessingOrder[group];

    bool found = false;
    int32_t reference = 0;
    // First try: the leading leads short of LeadQuorum6, on the beat-pass
    // conditions.  A lead whose onset stands at its main peak (a QS complex
    // whose fall begins with a gentle slope) and lies the reach or more
    // after the beat pass's fused onset is taken only where no other leading
    // lead qualifies: the leads that begin the complex would lie out of its
    // reach and count for nothing.
    const int32_t beat_pass_onset = wa.beatpass.FusedQrsOnset[group][cycle];
    auto late_qs = [&](int16_t lead) {
        const int32_t onset = t.LeadQrsOnset[lead][cycle];
        return onset == t.LeadMainPeak[lead][cycle] && beat_pass_onset > 0 &&
               onset - beat_pass_onset >= kIsolineFusionReach;
    };
    for (int pass = 0; pass < 2 && !found; ++pass) {
        for (int n = 1; n < wa.params.LeadQuorum6 && !found; ++n) {
            const int16_t lead = order[n];
            if (pass == 0 && late_qs(lead)) continue;
            if (ReferenceOnset(group, lead, cycle)) {
                reference = t.LeadQrsOnset[lead][cycle];
                found = true;
            }
        }
    }
    // Second try: any lead with a main peak (usable, or the only one) whose
    // onset follows the previous cycle's fused end.
    for (int n = 1; n <= wa.layout.ChannelsPerGroup && !found; ++n) {
        const int16_t lead = order[n];
        if (t.LeadMainPeak[lead][cycle] <= 0) continue;
        if (!single && t.LeadCycleClass[lead][cycle] >= kFirstUnusableLeadClass) continue;
        if (cycle == 1 || t.LeadQrsOnset[lead][cycle] > wa.beatpass.FusedQrsEnd[group][cycle - 1]) {
            reference = t.LeadQrsOnset[lead][cycle];
            found = true;
        }
    }
    if (!found) return;

    EarliestTwo e{wa.time.SampleCount, wa.time.SampleCount};
    for (int n = 1; n <= wa.layout.ChannelsPerGroup; ++n) {
        const int16_t lead = order[n];
        if (t.LeadMainPeak[lead][cycle] <= 0) continue;
        if (!single && t.LeadCycleClass[lead][cycle] >= kFirstUnusableLeadClass) continue;
        if (t.LeadQrsOnset[lead][cycle] <= reference - kIsolineFusionReach) continue;
        const float d = DeviationFromIsoline(lead, cycle);
        if ((d < 0 ? -d : d) < kOnIsoline) e.Add(t.LeadQrsOnset[lead][cycle]);
    }
    StoreFusedOnset(group, cycle, e);
}

}  // namespace ecg
