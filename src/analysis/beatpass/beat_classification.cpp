// Morphology classification of one complex of a lead group.
//
// The complex of every lead is compared with the lead's reference beat:
// amplitude, R height and S depth are graded 1..3 by how far they deviate,
// the QRS width as narrowed (-1) or widened (1..3), the widths of peak and
// trough at 40 % of their size as widened or not.  A lead whose grades add
// up to a clear change of shape counts as a strong lead, a lesser change as
// a mild lead.  The counts over the leads, with a flag telling whether the
// intervals around the complex look premature, decide between a deviating
// complex of ventricular kind (status 4), an excluded complex (status 3) and
// a normal one.
#include <cstdlib>
#include <limits>

#include "analysis/beatpass/beat_classification.h"
#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

// Lead numbers of the four-channel layout checked in combined leads.
constexpr int16_t kLeadAVF = 6, kLeadV2 = 8, kLeadV5 = 11;
constexpr int16_t kLastLimbLead = 6;  // leads above are the chest leads V1..V6
constexpr int kWideMeanWidth = 25;    // samples (100 ms): a wide mean QRS
// Groups of at least this many leads read a change of a regularly timed
// complex in one lead alone as that lead's measuring slip.
constexpr int kLoneLeadGroupSize = 3;

// A ratio of RR values, in single precision.  The beat pass keeps the mean
// positive; a mean of 0 gives the IEEE quotient (an infinity, or NaN for
// 0 / 0) without dividing.
float RrRatio(int rr, int mean) {
    if (mean == 0) {
        if (rr == 0) return std::numeric_limits<float>::quiet_NaN();
        return rr > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(static_cast<long double>(rr) / mean);
}

int Rr(int16_t group, int k) { return WA().beatpass.CycleRrIntervals[group][k]; }

// The complex looks premature by its intervals.
bool RhythmSuspect(int16_t g, int16_t c) {
    const int before = Rr(g, c - 1), after = Rr(g, c), m = WA().cycles.MeanRrInterval;
    if (before == 0) return false;
    const float pair = RrRatio(before + after, m);
    const float first = RrRatio(before, m);
    const float second = RrRatio(after, m);
    return (after > 0 && Extended(0.85) < pair && pair < Extended(1.3)) || first < Extended(0.8) ||
           (first < Extended(0.85) && second > Extended(1.05)) || (first < Extended(0.9) && second > Extended(1.1));
}

// Grade of a deviating height-family member: 1, 2 when it is also far off
// in ratio and by more than 50 units, 3 by ratio 2 and more than 70 units.
int16_t DeviationGrade(long double x, long double r) {
    const long double off = x > r ? x - r : r - x;
    if ((x > Extended(2.0) * r || x < r / Extended(2.0)) && off > 70) return 3;
    if ((x > Extended(1.6) * r || x < r / Extended(1.6)) && off > 50) return 2;
    return 1;
}

bool AmplitudeDeviates(long double x, long double r) {
    return (x > Extended(1.25) * r && x > r + 60) || (x < r / Extended(1.25) && x < r - 60) ||
           (x > Extended(1.3) * r && x > r + 35) || (x < r / Extended(1.3) && x < r - 35);
}

// R height and S depth; the widest ratios count only for a premature-looking
// complex.
bool HeightDeviates(long double x, long double r, bool rhythm_suspect) {
    if ((x > Extended(1.3) * r && x >= r + 60) || (x < r / Extended(1.3) && x <= r - 60) ||
        (x > Extended(1.4) * r && x >= r + 30) || (x < r / Extended(1.4) && x <= r - 30) ||
        (x > Extended(2.0) * r && x >= r + 26) || (x < r / Extended(2.0) && x <= r - 26))
        return true;
    return rhythm_suspect && ((x > Extended(3.0) * r && x > r + 22) || (x < r / Extended(3.0) && x < r - 22));
}

// Grades one member and adds it to its count (a grade 3 twice).
void GradeMember(bool deviates, long double x, long double r, int16_t& grade, uint8_t& count) {
    if (!deviates) return;
    grade = DeviationGrade(x, r);
    count = ToByte(count + (grade == 3 ? 2 : 1));
}

// Amplitude, R height and S depth, each where the lead has a
// reference.
void GradeHeights(BeatGrading& k, int16_t lead) {
    const WorkArea& wa = WA();
    const int c = k.cycle;
    LeadGrades& gr = k.grades[lead];
    const long double ref_amp = wa.refs.RefBeatAmplitude[lead];
    if (ref_amp > 0) {
        const long double x = wa.lead_complexes.BeatAmplitude[lead][c];
        GradeMember(AmplitudeDeviates(x, ref_amp), x, ref_amp, gr.amplitude, k.n.amplitude);
    }
    if (wa.refs.HR0[lead] > kNoReference) {
        const long double x = wa.lead_complexes.BeatHR[lead][c], r = wa.refs.HR0[lead];
        GradeMember(HeightDeviates(x, r, k.rhythm_suspect), x, r, gr.r_height, k.n.r_height);
    }
    if (wa.refs.HS0[lead] > kNoReference) {
        const long double x = wa.lead_complexes.BeatHS[lead][c], r = wa.refs.HS0[lead];
        GradeMember(HeightDeviates(x, r, k.rhythm_suspect), x, r, gr.s_depth, k.n.s_depth);
    }
}

bool PartWidened(int32_t width, int32_t ref) {
    return ref > 0 && width > 0 && width > Extended(1.25) * ref && width > ref + 3;
}

// The widths of peak and trough at 40 % of their size.
void GradePartWidths(BeatGrading& k, int16_t lead) {
    const WorkArea& wa = WA();
    LeadGrades& gr = k.grades[lead];
    if (PartWidened(wa.lead_complexes.BeatPeakWidth40[lead][k.cycle], wa.refs.RefBeatPeakWidth40[lead])) {
        gr.part_width = 1;
        k.n.part_widening = ToByte(k.n.part_widening + 1);
    }
    if (PartWidened(wa.lead_complexes.BeatTroughWidth40[lead][k.cycle], wa.refs.RefBeatTroughWidth40[lead])) {
        if (gr.part_width == 0) k.n.part_widening = ToByte(k.n.part_widening + 1);
        gr.part_width = ToInt16(gr.part_width + 1);
    }
}

// The QRS width against the lead's reference width R and the
// group's G.  A widened complex rises to grade 2 or 3 only with a widened
// 40 % width.
void GradeWidth(BeatGrading& k, int16_t lead) {
    const WorkArea& wa = WA();
    const long double r = wa.refs.RefBeatScore[lead];
    const int w = wa.lead_complexes.BeatWidth[lead][k.cycle];
    const int g = wa.refs.RefGroupWidth;
    if (!(r > 0 && w > 0 && r > Extended(0.7) * g)) return;
    LeadGrades& gr = k.grades[lead];
    const bool single = wa.layout.ChannelsPerGroup == 1;
    const bool widened = (w > Extended(1.25) * r && w > r + 7 && w > g + 7) ||
                         (single && gr.HeightSum() > 1 && w > Extended(1.15) * r && w > r + 2 && w > g + 2);
    if (widened) {
        gr.width = 1;
        if (gr.part_width > 0) {
            if (w > Extended(1.4) * r) gr.width = 2;
            if (w > Extended(1.6) * r) gr.width = 3;
        }
    } else if (Extended(1.25) * w < r && w < r - 7) {
        gr.width = -1;
    }
    if (gr.width > 0) k.n.widening = ToByte(k.n.widening + 1);
    if (gr.width < 0) k.n.narrowing = ToByte(k.n.narrowing + 1);
}

// Strong and mild patterns of a graded lead.
void SortLead(BeatGrading& k, int16_t lead) {
    const LeadGrades& gr = k.grades[lead];
    const int s = gr.HeightSum();
    const bool suspect = k.rhythm_suspect;
    const bool strong = s >= 3 || (s == 2 && (gr.width != 0 || gr.part_width > 0 || suspect)) ||
                        (s >= 1 && gr.width > 0 && (gr.part_width > 0 || suspect));
    if (strong) {
        k.n.strong = ToByte(k.n.strong + 1);
        if (lead > kLastLimbLead) k.n.strong_chest = ToByte(k.n.strong_chest + 1);
        return;
    }
    const bool any_height = gr.amplitude > 0 || gr.r_height > 0 || gr.s_depth > 0;
    const bool mild = (suspect && gr.Any()) || (any_height && (gr.part_width > 0 || gr.width != 0)) ||
                      (gr.r_height > 0 && gr.s_depth > 0) || (gr.width > 0 && gr.part_width > 0);
    if (mild) k.n.mild = ToByte(k.n.mild + 1);
}

// Grades of every usable lead, the counts and the totals.
void GradeLeads(BeatGrading& k) {
    const WorkArea& wa = WA();
    const int channels = wa.layout.ChannelsPerGroup;
    const int c = k.cycle;
    int32_t width_sum = 0;
    int16_t width_count = 0;
    for (int slot = 1; slot <= channels; ++slot) {
        const int16_t lead = LeadOfSlot(k.group, slot);
        k.grades[lead] = LeadGrades{};
        if (wa.lead_complexes.LeadMainPeak[lead][c] == 0 || wa.lead_complexes.LeadCycleClass[lead][c] >= 4) continue;
        GradeHeights(k, lead);
        GradePartWidths(k, lead);
        GradeWidth(k, lead);
        if (wa.lead_complexes.BeatWidth[lead][c] > Extended(0.8) * wa.refs.RefGroupWidth) {
            width_sum = AddInt32(width_sum, wa.lead_complexes.BeatWidth[lead][c]);
            width_count = ToInt16(width_count + 1);
        }
        const LeadGrades& gr = k.grades[lead];
        if (channels == 1 && wa.cycles.GroupBeatAmplitude[c] > 100 && !k.rhythm_suspect &&
            gr.r_height + gr.s_depth < 2)
            continue;  // a busy surrounding explains a mild change of a lone lead
        SortLead(k, lead);
    }
    k.mean_width = width_count > 0
                       ? ToInt16(RoundHalfEven(static_cast<double>(static_cast<long double>(width_sum) / width_count)))
                       : int16_t{0};
    for (int slot = 1; slot <= channels; ++slot)
        if (k.grades[LeadOfSlot(k.group, slot)].Severe()) k.n.severe = ToByte(k.n.severe + 1);
}

void SetStatus(const BeatGrading& k, uint8_t status) { WA().cycles.CycleStatus[k.group][k.cycle] = status; }

void SetVentricular(const BeatGrading& k) {
    SetStatus(k, kStatusVentricular);
    WA().beatpass.VentricularEctopyCode = 1;
}

// Lead class 3 in every lead where amplitude, R height or width deviate by
// grade 2 or more.
void MarkDeviatingLeads(const BeatGrading& k) {
    WorkArea& wa = WA();
    for (int slot = 1; slot <= wa.layout.ChannelsPerGroup; ++slot) {
        const int16_t lead = LeadOfSlot(k.group, slot);
        if (k.grades[lead].Marked()) wa.lead_complexes.LeadCycleClass[lead][k.cycle] = kLeadClassDeviating;
    }
}

// The follow-up of the second loop: an early complex with severe deviations
// is of ventricular kind once the ECG has shown such complexes, else it is
// excluded.
bool EarlyComplex(const BeatGrading& k) {
    return RrRatio(Rr(k.group, k.cycle - 1) + Rr(k.group, k.cycle), WA().cycles.MeanRrInterval) < Extended(1.2);
}

// The four-channel layout aVL, aVF, V2, V5 hands an early deviating
// complex to the check in combined leads.  True when that check excluded it.
bool ExcludedInCombinedLeads(const BeatGrading& k) {
    const WorkArea& wa = WA();
    const LeadLayoutState& layout = wa.layout;
    if (layout.ChannelsPerGroup != 4 || layout.LeadOrder[2] != kLeadAVF || layout.LeadOrder[3] != kLeadV2 ||
        layout.LeadOrder[4] != kLeadV5)
        return false;
    const int before = Rr(k.group, k.cycle - 1), after = Rr(k.group, k.cycle);
    const long double m = wa.cycles.MeanRrInterval;
    if (!(before + after < Extended(1.5) * m && before < Extended(0.9) * m && (k.n.strong > 0 || k.n.mild >= 2)))
        return false;
    const int q1 = wa.params.LeadQuorum1;
    if (k.n.amplitude <= q1 && k.n.r_height + k.n.s_depth <= q1 && k.n.widening == 0) return false;
    CheckBeatInCombinedLeads(k.group, k.cycle);
    return wa.cycles.CycleStatus[k.group][k.cycle] == kStatusExcluded;
}

// Groups of six channels or more.
void DecideManyChannels(const BeatGrading& k) {
    const WorkArea& wa = WA();
    const int channels = wa.layout.ChannelsPerGroup;
    const LeadCounts& n = k.n;
    const bool suspect = k.rhythm_suspect;
    const bool ventricular =
        (suspect || n.strong_chest > 1 || channels == 6) && n.strong_chest > 0 && n.strong > 1 &&
        n.strong + n.mild > 2 &&
        (n.widening > 1 || (n.strong > Extended(0.5) * channels && (suspect || k.mean_width >= kWideMeanWidth))) &&
        (n.amplitude > 3 || n.r_height + n.s_depth > 3 || (wa.beatpass.BeatReclassPass == 1 && n.ShapeSum() > 5));
    if (ventricular) {
        SetVentricular(k);
        return;
    }
    if (!(n.severe >= 1 && wa.beatpass.BeatPassStage != 1)) return;
    MarkDeviatingLeads(k);
    if (!(Rr(k.group, k.cycle) != 0 && Rr(k.group, k.cycle - 1) != 0 && n.severe >= 3 && k.cycle >= 2 &&
          k.cycle < wa.cycles.CycleCount[k.group]))
        return;
    if (EarlyComplex(k)) SetStatus(k, wa.beatpass.VentricularEctopyCode == 1 ? kStatusVentricular : kStatusExcluded);
}

// A regularly timed complex of a group of three to five leads that changed
// in one lead alone.  Under light noise the detection's measures of a
// broad, notched complex can settle beat by beat on either of two readings
// of one lead: a narrow r with a deep S, or the whole broad R, its
// peak-to-peak size the same and its R and S heights exchanged.  Half the
// beats then stand off the lead's reference by a grade 3 in both heights
// and a widening, while the other leads of the group read them unchanged.
// A complex of ventricular origin that comes on time changes in more than
// one lead of the group; a premature one is graded by the counts.
bool LoneLeadOfRegularBeat(const BeatGrading& k) {
    return WA().layout.ChannelsPerGroup >= kLoneLeadGroupSize && !k.rhythm_suspect && k.n.strong + k.n.mild < 2;
}

// Groups of fewer than six channels.
void DecideFewChannels(const BeatGrading& k) {
    const WorkArea& wa = WA();
    const int channels = wa.layout.ChannelsPerGroup;
    const int q1 = wa.params.LeadQuorum1;
    const LeadCounts& n = k.n;
    const bool suspect = k.rhythm_suspect;

    const bool insignificant =
        (n.strong == 0 && n.mild < 2) || (wa.layout.LeadCount > 11 && n.strong_chest == 0 && n.strong + n.mild < 3) ||
        LoneLeadOfRegularBeat(k) ||
        (n.widening == 0 &&
         (n.strong + n.mild < Extended(0.5) * channels || n.strong == 0 || !suspect || k.mean_width < kWideMeanWidth));
    if (!insignificant && (n.amplitude > q1 || n.r_height + n.s_depth > q1 || (n.widening > 0 && suspect) ||
                           (wa.beatpass.BeatReclassPass == 1 && n.ShapeSum() > wa.params.LeadQuorum6)))
        SetVentricular(k);

    if (channels == 1 && n.strong + n.mild > 0) {
        const LeadGrades& gr = k.grades[LeadOfSlot(k.group, 1)];
        const bool slight = (!suspect || n.part_widening == 0) &&
                            n.r_height + n.s_depth + n.widening + n.narrowing < 2 && gr.amplitude < 2 &&
                            gr.r_height < 2 && gr.width < 2;
        if (!slight) SetVentricular(k);
    }

    if (wa.cycles.CycleStatus[k.group][k.cycle] == kStatusVentricular || n.severe == 0 ||
        wa.beatpass.BeatPassStage == 1)
        return;
    if (channels > 1) MarkDeviatingLeads(k);
    if (Rr(k.group, k.cycle) != 0 && Rr(k.group, k.cycle - 1) != 0 && k.cycle > 1 &&
        k.cycle < wa.cycles.CycleCount[k.group] && EarlyComplex(k)) {
        if (wa.beatpass.VentricularEctopyCode == 1)
            SetStatus(k, kStatusVentricular);
        else if (channels > 1)
            SetStatus(k, kStatusExcluded);
    }
}

}  // namespace

BeatGrading GradeBeat(int16_t group, int16_t cycle) {
    BeatGrading k;
    k.group = group;
    k.cycle = cycle;
    k.rhythm_suspect = RhythmSuspect(group, cycle);
    GradeLeads(k);
    return k;
}

void ClassifyBeatMorphology(int16_t group, int16_t cycle) {
    const BeatGrading k = GradeBeat(group, cycle);
    if (ExcludedInCombinedLeads(k)) return;
    if (WA().layout.ChannelsPerGroup >= 6)
        DecideManyChannels(k);
    else
        DecideFewChannels(k);
}

}  // namespace ecg
