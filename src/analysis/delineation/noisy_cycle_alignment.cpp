// Alignment of a group's cycles on their whole QRS under muscle noise over
// the complexes.
//
// A cycle's aligned position is one point of its leading lead (the Q
// trough, the R peak or the QRS onset).  Under broadband noise that point
// follows the noise's excursions from cycle to cycle by several samples,
// and the cycles laid over one another for the averaged cycle smear it: the
// averaged QRS keeps a fraction of its cycles' size and the T wave spreads
// late.  The whole complex over all the group's leads is what the noise
// cannot move: each cycle is shifted to where its QRS lies best over the
// mean QRS of the group's cycles.
//
//   1. the template: for every lead of the group, the mean of the analysis
//      signal over the QRS window of the cycles at their present positions;
//   2. the shift: for every cycle, the shift within kMaxShift samples whose
//      QRS windows, each less its own mean, differ least from the
//      template's (the sum of squared differences over all the leads);
//   3. the template made again on the shifted cycles and the shifts sought
//      again, kAlignmentPasses times in all;
//   4. the smear test: the shifts stand only where the template they give
//      holds clearly more energy than the one at the leading lead's points
//      (kSmearedEnergyGain); otherwise that point (or the start below)
//      aligned the cycles well;
//   5. the shifts taken less their median, so that the anchor of the
//      averaged cycle stays where the leading lead's point places it.
//
// Where the group is aligned on its Q troughs, a cycle whose trough taken
// for the Q lies after its R peak while most cycles' lie before it is no
// cycle the leading lead's point placed: the walk down a complex split by
// the noise into a small first hump and the R took the S trough for the
// trough between them.  Such a cycle starts where its R peak lies as the
// other cycles' R peaks lie from their positions, the start standing for
// the leading lead's point in every step above; its shift is sought within
// kMaxShift of that start.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/delineation/delineation.h"
#include "analysis/delineation/typical_cycles.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {
namespace {

// The QRS window: from this many samples before the aligned position to
// this many past the expected QRS end (kWindowQrsEnd after it without a
// point-13 offset), at most kMaxQrsWindow samples in all.
constexpr int kQrsWindowLeadIn = 8;
constexpr int kQrsWindowOverrun = 8;
constexpr int kWindowQrsEnd = 40;
constexpr int kMaxQrsWindow = 100;
// The largest shift sought, samples at 250 per second (0.04 s).
constexpr int kMaxShift = 10;
constexpr int kAlignmentPasses = 3;
// A group of fewer cycles is left as its leading lead aligns it.
constexpr int kLeastAlignableCycles = 3;
// The shifts are kept only where the mean QRS they give holds more than
// this many times the energy of the one at the leading lead's points: cycles
// laid over one another on that point within a sample or two average to
// nearly their own size, and then the point stands.
constexpr double kSmearedEnergyGain = 1.5;

// The alignment point of a group aligned on its Q troughs, and the R peak.
constexpr int16_t kQTroughPoint = 7;
constexpr int kRPeakPoint = 9;

using QrsWindowSamples = CheckedArray<double, 0, kMaxQrsWindow - 1>;
using QrsTemplates = CheckedArray<QrsWindowSamples, 1, kLeadCount>;
using AlignableCycleList = CheckedArray<int16_t, 1, kMaxCycles>;
// [cycle]: the shift a cycle's search starts from, samples (0 but for the
// cycles whose Q trough lies on the other side of the R peak).
using StartShifts = CheckedArray<int, 1, kMaxCycles>;

struct QrsWindow {
    int first = 0, length = 0;  // first: offset from the aligned position
};

// The start of every normal, referenced cycle of a group aligned on its Q
// troughs whose trough lies after its R peak in the leading lead while
// more than half of the cycles with both points have it before: the shift
// that lays its R peak at the median distance of the others' R peaks from
// their aligned positions.  0 for every other cycle.
void StartCyclesWithTheirTroughAfterR(int16_t group, StartShifts& start) {
    const WorkArea& wa = WA();
    start.Fill(0);
    if (wa.selection.AlignPoint[group] != kQTroughPoint) return;
    const auto& points = wa.points.LeadCyclePoints[wa.selection.LeadingLead[group]];
    std::vector<int32_t> r_offsets;
    int after = 0;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
        if (wa.cycles.CycleStatus[group][c] != 0 || wa.points.CycleReference[group][c] <= 0) continue;
        const int32_t q = points[c][kQTroughPoint], r = points[c][kRPeakPoint];
        if (q <= 0 || r <= 0) continue;
        if (r > q)
            r_offsets.push_back(SubInt32(r, AlignedPosition(group, c)));
        else
            ++after;
    }
    if (after == 0 || static_cast<int>(r_offsets.size()) <= after) return;
    const auto mid = r_offsets.begin() + static_cast<std::ptrdiff_t>(r_offsets.size() / 2);
    std::nth_element(r_offsets.begin(), mid, r_offsets.end());
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
        if (wa.cycles.CycleStatus[group][c] != 0 || wa.points.CycleReference[group][c] <= 0) continue;
        const int32_t q = points[c][kQTroughPoint], r = points[c][kRPeakPoint];
        if (q <= 0 || r <= 0 || r > q) continue;
        start[c] = SubInt32(SubInt32(r, *mid), AlignedPosition(group, c));
    }
}

// The cycles of the group whose every shifted window lies inside the
// record: the normal, referenced ones.
int AlignableCycles(int16_t group, const QrsWindow& w, AlignableCycleList& cycles) {
    const WorkArea& wa = WA();
    int n = 0;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
        if (wa.cycles.CycleStatus[group][c] != 0 || wa.points.CycleReference[group][c] <= 0) continue;
        const long long start = static_cast<long long>(AlignedPosition(group, c)) + w.first;
        if (start - kMaxShift < 1 || start + w.length + kMaxShift > wa.time.SampleCount) continue;
        cycles[++n] = c;
    }
    return n;
}

// The window of `lead` starting at sample `start`, less its mean; false
// where a sample is missing.
bool WindowLessMean(int16_t lead, long long start, int length, QrsWindowSamples& out) {
    const auto& signal = WA().sig.AnalysisSignal[lead];
    double sum = 0.0;
    for (int i = 0; i < length; ++i) {
        const int16_t v = signal[start + i];
        if (v == kNoSample) return false;
        out[i] = v;
        sum += v;
    }
    for (int i = 0; i < length; ++i) out[i] -= sum / length;
    return true;
}

// The mean window of every lead of the group over the cycles at their
// present positions; `counted` the cycles of each lead's mean.
void MakeQrsTemplates(int16_t group, const QrsWindow& w, const AlignableCycleList& cycles, int n, QrsTemplates& templ,
                   CheckedArray<int, 1, kLeadCount>& counted) {
    const int16_t k = WA().layout.ChannelsPerGroup;
    QrsWindowSamples stretch;
    for (int16_t j = 1; j <= k; ++j) {
        templ[j].Fill(0.0);
        counted[j] = 0;
    }
    for (int m = 1; m <= n; ++m) {
        const long long start = static_cast<long long>(AlignedPosition(group, cycles[m])) + w.first;
        for (int16_t j = 1; j <= k; ++j) {
            if (!WindowLessMean(LeadOfSlot(group, j), start, w.length, stretch)) continue;
            for (int i = 0; i < w.length; ++i) templ[j][i] += stretch[i];
            ++counted[j];
        }
    }
    for (int16_t j = 1; j <= k; ++j)
        if (counted[j] > 0)
            for (int i = 0; i < w.length; ++i) templ[j][i] /= counted[j];
}

// The energy of the templates: the sum of their squares over the leads.
double TemplateEnergy(const QrsTemplates& templ, const CheckedArray<int, 1, kLeadCount>& counted, int length) {
    double e = 0.0;
    for (int16_t j = 1; j <= WA().layout.ChannelsPerGroup; ++j)
        if (counted[j] > 0)
            for (int i = 0; i < length; ++i) e += templ[j][i] * templ[j][i];
    return e;
}

// The shift of cycle c from its present position, within what keeps its
// whole shift inside kMaxShift of its start, whose windows differ least
// from the templates.
int BestShift(int16_t group, int16_t c, int start, const QrsWindow& w, const QrsTemplates& templ,
              const CheckedArray<int, 1, kLeadCount>& counted) {
    const int16_t k = WA().layout.ChannelsPerGroup;
    const int present = WA().selection.AlignShiftUnderNoise[group][c];
    const long long at = AlignedPosition(group, c);
    QrsWindowSamples stretch;
    double best = -1.0;
    int best_shift = 0;
    for (int s = start - kMaxShift - present; s <= start + kMaxShift - present; ++s) {
        double d = 0.0;
        for (int16_t j = 1; j <= k; ++j) {
            if (counted[j] == 0 || !WindowLessMean(LeadOfSlot(group, j), at + s + w.first, w.length, stretch)) continue;
            for (int i = 0; i < w.length; ++i) {
                const double e = stretch[i] - templ[j][i];
                d += e * e;
            }
        }
        if (best < 0.0 || d < best || (d == best && std::abs(s) < std::abs(best_shift))) {
            best = d;
            best_shift = s;
        }
    }
    return best_shift;
}

}  // namespace

void AlignCyclesOnTheirQrs(int16_t group) {
    WorkArea& wa = WA();
    TypicalCycleSelection& sel = wa.selection;
    sel.AlignShiftUnderNoise[group].Fill(0);
    if (!MuscleNoiseOverComplexes() || FastWideRhythm() || sel.LeadingLead[group] == 0) return;
    StartShifts start;
    StartCyclesWithTheirTroughAfterR(group, start);
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c) sel.AlignShiftUnderNoise[group][c] = ToInt16(start[c]);
    QrsWindow w;
    w.first = -kQrsWindowLeadIn;
    const int qrs_end = sel.Point13Offset < 0 ? -sel.Point13Offset : kWindowQrsEnd;
    w.length = std::min(kQrsWindowLeadIn + qrs_end + kQrsWindowOverrun + 1, kMaxQrsWindow);
    AlignableCycleList cycles;
    const int n = AlignableCycles(group, w, cycles);
    if (n < kLeastAlignableCycles) return;

    QrsTemplates templ;
    CheckedArray<int, 1, kLeadCount> counted;
    CheckedArray<int, 1, kMaxCycles> shift;
    double at_points = 0.0;
    for (int pass = 0; pass < kAlignmentPasses; ++pass) {
        MakeQrsTemplates(group, w, cycles, n, templ, counted);
        if (pass == 0) at_points = TemplateEnergy(templ, counted, w.length);
        for (int m = 1; m <= n; ++m) shift[m] = BestShift(group, cycles[m], start[cycles[m]], w, templ, counted);
        for (int m = 1; m <= n; ++m)
            sel.AlignShiftUnderNoise[group][cycles[m]] =
                ToInt16(sel.AlignShiftUnderNoise[group][cycles[m]] + shift[m]);
    }

    MakeQrsTemplates(group, w, cycles, n, templ, counted);
    if (!(TemplateEnergy(templ, counted, w.length) > kSmearedEnergyGain * at_points)) {
        for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c)
            sel.AlignShiftUnderNoise[group][c] = ToInt16(start[c]);
        return;
    }

    // The shifts less their median, the lower middle one where the count
    // is even.
    std::vector<int> shifts;
    for (int m = 1; m <= n; ++m) shifts.push_back(sel.AlignShiftUnderNoise[group][cycles[m]]);
    std::sort(shifts.begin(), shifts.end());
    const int median = shifts[(shifts.size() - 1) / 2];
    for (int m = 1; m <= n; ++m)
        sel.AlignShiftUnderNoise[group][cycles[m]] = ToInt16(sel.AlignShiftUnderNoise[group][cycles[m]] - median);
}

}  // namespace ecg
