// Prematurity checks of the cycles of ventricular kind (status 4).
//
// A status-4 cycle stays ventricular when its RR intervals make it
// premature (unless it comes less than 21 samples early and its leads show a
// pre-excitation form), when the pacemaker-migration analysis marked it, or
// when it comes late after a long pause (a ventricular escape complex,
// whole-ECG code 25: 4 after an interval above 1.85 times the group's mean,
// else 2).  Any other status-4 cycle gets a form status: 9 pre-excited, 7 a
// bundle-branch form in V1/V2, 8 one in I, aVL, V5 or V6, 10 a deviating
// form with a short PQ, 11 one without, or 0 when the polarity vote found
// its form alike the group's after all.  Then the form statuses of the ECG
// are made uniform (the clearly dominant one for all, else back to 4),
// cycles after a long interval join a pre-excited ECG, and
// VentricularEctopyCode tells whether ventricular cycles (4 or 10) remain.
//
// Intervals are samples at 250 per second (RR(c - 1) ends at cycle c, RR(0)
// is the stretch before the first cycle), PQ values seconds, amplitudes mm.
#include "analysis/ectopy/ectopy.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {

using namespace rhythm;
using namespace tpar;

namespace {

constexpr uint8_t kAtypicalOnsetForm = 4;  // AtypicalCycle value of the onset form with a short PQ

// Pre-excitation code 2 (shape element 2) and the QRS form codes of a
// second R wave (shape element 6).
constexpr uint8_t kPreExcited = 2;
constexpr uint8_t kFormSecondR = 5;
constexpr uint8_t kFormNotched = 6;

constexpr int16_t kLeadI = 1, kLeadAVL = 5, kLeadV1 = 7, kLeadV2 = 8, kLeadV5 = 11, kLeadV6 = 12;

// A premature cycle at most this many samples short of the mean RR may be
// a pre-excited complex rather than a ventricular one.
constexpr int kPrematureMargin = 20;
constexpr int kFastRate = 150;  // per minute

uint8_t& Status(int g, int c) { return WA().cycles.CycleStatus[g][c]; }
long double Rr(int g, int k) { return WA().beatpass.CycleRrIntervals[g][k]; }

// Lead counts of a cycle over the group's delineated leads: pre-excitation
// form (W), bundle-branch form in V1/V2 (Bv) and in I, aVL, V5, V6 (Bl).
struct FormLeads {
    int pre_excited = 0;
    int right = 0;
    int left = 0;
};

bool HasBundleBranchForm(int16_t lead, int c) {
    const WorkArea& wa = WA();
    const auto& f = wa.points.CycleMeasures[lead][c];
    if (!(f[cycle_field::kR] > Extended(1.8) && f[cycle_field::kR] / 2.0f > f[cycle_field::kSecondS])) return false;
    const uint8_t form = wa.points.LeadCycleShapeCodes[lead][c][cycle_code::kQrsForm];
    if (form == kFormNotched) return true;
    if (form == kFormSecondR && f[cycle_field::kSecondR] > f[cycle_field::kFirstR] - 8.0f) return true;
    const long double averaged = wa.meas.Measurements.Values[lead][lead_field::kIntrinsicoid];
    return f[cycle_field::kIntrinsicoid] > averaged + Extended(0.04) && f[cycle_field::kRToS] > Extended(0.1);
}

FormLeads CountFormLeads(int g, int c) {
    const WorkArea& wa = WA();
    FormLeads n;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(g, k);
        if (wa.points.DelineationFailed[lead][c] != kDelineated) continue;
        if (wa.points.LeadCycleShapeCodes[lead][c][cycle_code::kPreExcitation] == kPreExcited) ++n.pre_excited;
        if (!HasBundleBranchForm(lead, c)) continue;
        if (lead == kLeadV1 || lead == kLeadV2) ++n.right;
        if (lead == kLeadI || lead == kLeadAVL || lead == kLeadV5 || lead == kLeadV6) ++n.left;
    }
    return n;
}

// The RR intervals around the cycle make it premature: short before and
// long or short after, short after, a long pause after, or clearly shorter
// before than after.
bool PrematureByRhythm(int g, int c) {
    const long double m = WA().cycles.MeanRrInterval;
    const int n = WA().cycles.CycleCount[g];
    if (c > 1 && Rr(g, c - 1) < Extended(0.9) * m &&
        (Rr(g, c) > Extended(1.08) * m || Rr(g, c - 1) < Extended(0.8) * m ||
         (c < n - 1 && Rr(g, c) < Extended(0.92) * m && Rr(g, c + 1) > Extended(1.05) * m)))
        return true;
    if (c < n && Rr(g, c) < Extended(0.8) * m) return true;
    if (Rr(g, c) > Extended(1.15) * m) return true;
    return Rr(g, c - 1) < Extended(0.85) * Rr(g, c);
}

// A premature cycle only slightly early whose leads show a pre-excitation
// form goes on to the form checks.
bool PreExcitedDespiteRhythm(int g, int c, int pre_excited) {
    const WorkArea& wa = WA();
    if (wa.cycles.MeanRrInterval - Rr(g, c - 1) > kPrematureMargin) return false;
    const AnalysisParameters& p = wa.params;
    const long double pq = wa.pwave.CyclePq[g][c];
    const long double dpq0 = wa.pwave.dpq0;
    return pre_excited >= p.LeadQuorum5 || (pre_excited > p.LeadQuorum2 && pq < dpq0 - Extended(0.07)) ||
           (pre_excited >= p.LeadQuorum4 && wa.beatresults.HeartRate > kFastRate);
}

// The P waves around the cycle come at regular intervals.
bool RegularPWaves(int g, int c) {
    const WorkArea& wa = WA();
    auto pp = [&](int k) -> long double { return wa.migration.PPInterval[g][k]; };
    const int n = wa.cycles.CycleCount[g];
    const bool before = c <= 2 || (pp(c - 1) > Extended(0.93) * pp(c - 2) && pp(c - 2) > Extended(0.93) * pp(c - 1));
    const bool around = c == n || c == 1 || (pp(c - 1) > Extended(0.93) * pp(c) && pp(c) > Extended(0.93) * pp(c - 1));
    return before && around;
}

bool PreExcitedForm(int g, int c, int pre_excited, int32_t atypical_onset_cycles) {
    const WorkArea& wa = WA();
    const AnalysisParameters& p = wa.params;
    const float pq = wa.pwave.CyclePq[g][c];
    const float dpq0 = wa.pwave.dpq0;
    const bool short_pq = static_cast<long double>(pq) < static_cast<long double>(dpq0) - Extended(0.01) && pq < 0.125f;
    if ((pre_excited >= p.LeadQuorum4 || (pre_excited >= p.LeadQuorum2 && short_pq)) && RegularPWaves(g, c))
        return true;
    if (pre_excited >= p.LeadQuorum2 && atypical_onset_cycles > 0) return true;
    return pre_excited >= p.LeadQuorum4 && wa.beatresults.HeartRate > kFastRate && dpq0 == 0.0f;
}

// The checks of one status-4 cycle, in order; the first that decides
// leaves the status.
void CheckCycle(int g, int c, int32_t atypical_onset_cycles) {
    WorkArea& wa = WA();
    const FormLeads leads = CountFormLeads(g, c);
    if (PrematureByRhythm(g, c) && !PreExcitedDespiteRhythm(g, c, leads.pre_excited)) return;

    const int16_t migration = wa.migration.MigrationMark[g][c];
    if (migration > 1 || (migration > 0 && wa.layout.ChannelsPerGroup > 4)) return;

    const long double m = wa.cycles.MeanRrInterval;
    const long double before = Rr(g, c - 1), after = Rr(g, c);
    if (c > 1 && Status(g, c - 1) != kExcluded && before > Extended(1.2) * m && (c > 2 || before > Extended(1.7) * m)) {
        const long double group_mean = wa.beatpass.GroupMeanRrInterval[g];
        wa.meas.Measurements.EcgCodes[ecg_code::kVentricularEscape] = before > Extended(1.85) * group_mean ? 4 : 2;
        return;
    }

    if (PreExcitedForm(g, c, leads.pre_excited, atypical_onset_cycles)) {
        Status(g, c) = kEpisodeClass9;
        return;
    }
    if (before < Extended(0.93) * after || (before < Extended(1.03) * m && after > Extended(1.1) * before)) return;

    const bool short_pq =
        static_cast<long double>(wa.pwave.CyclePq[g][c]) < static_cast<long double>(wa.pwave.dpq0) - Extended(0.025);
    uint8_t status = kVentricular;
    if (leads.right > wa.params.LeadQuorum2)
        status = kEpisodeClass7;
    else if (leads.left > 0)
        status = kEpisodeClass8;
    if (status != kVentricular)
        status = short_pq ? kVentricularKind : status;
    else
        status = wa.final_stage.CycleFormMatch[g][c] == 1 ? kNormal : short_pq ? kVentricularKind : kFurtherClass;
    Status(g, c) = status;
}

int32_t CountStatus(uint8_t s) {
    const WorkArea& wa = WA();
    int32_t n = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c)
            if (wa.cycles.CycleStatus[g][c] == s) ++n;
    return n;
}

// The form status that all cycles of form statuses 7..10 take: the one
// that outnumbers each of the others, else 9 when pre-excited cycles exist;
// 0 when none.
uint8_t CommonFormStatus(int32_t h7, int32_t h8, int32_t h9, int32_t h10) {
    if (h7 > h8 && h7 > h9 && h7 > h10) return kEpisodeClass7;
    if (h8 > h7 && h8 > h9 && h8 > h10) return kEpisodeClass8;
    if (h9 > h7 && h9 > h8 && h9 > h10) return kEpisodeClass9;
    if (h9 > 0) return kEpisodeClass9;
    return 0;
}

// Makes the form statuses of the ECG uniform; returns the common status (0
// when there is none).
uint8_t UnifyFormStatuses() {
    WorkArea& wa = WA();
    const int32_t h7 = CountStatus(kEpisodeClass7), h8 = CountStatus(kEpisodeClass8);
    const int32_t h9 = CountStatus(kEpisodeClass9), h10 = CountStatus(kVentricularKind);
    const int kinds = (h7 > 0) + (h8 > 0) + (h9 > 0) + (h10 > 0);
    if (kinds <= 1) return h9 > 0 ? kEpisodeClass9 : 0;
    const uint8_t common = CommonFormStatus(h7, h8, h9, h10);
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            uint8_t& s = Status(g, c);
            if (s < kEpisodeClass7 || s > kVentricularKind) continue;
            if (common != 0)
                s = common;
            else if (s != kVentricularKind)
                s = kVentricular;
        }
    return common;
}

// In a pre-excited ECG a ventricular cycle after an interval longer than the
// mean RR plus the PQ joins the pre-excited ones when its leads show the
// form.
void JoinPreExcitedCycles() {
    WorkArea& wa = WA();
    const float limit = static_cast<float>(wa.cycles.MeanRrInterval) + wa.pwave.dpq0 * 250.0f;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
            if (Status(g, c) != kVentricular) continue;
            if (static_cast<float>(wa.beatpass.CycleRrIntervals[g][c - 1]) > limit &&
                CountFormLeads(g, c).pre_excited > wa.params.LeadQuorum2)
                Status(g, c) = kEpisodeClass9;
        }
}

}  // namespace

void CheckPrematurity() {
    WorkArea& wa = WA();
    int32_t atypical_onset_cycles = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c)
            if (wa.averaging.AtypicalCycle[g][c] == kAtypicalOnsetForm) ++atypical_onset_cycles;

    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c)
            if (Status(g, c) == kVentricular) CheckCycle(g, c, atypical_onset_cycles);

    wa.beatpass.VentricularEctopyCode = CountStatus(kVentricular) > 0 ? 2 : 0;
    const uint8_t common = UnifyFormStatuses();
    if (common == kEpisodeClass9 && wa.beatpass.VentricularEctopyCode == 2) JoinPreExcitedCycles();
    wa.beatpass.VentricularEctopyCode = CountStatus(kVentricular) > 0 || CountStatus(kVentricularKind) > 0 ? 2 : 0;
}

}  // namespace ecg
