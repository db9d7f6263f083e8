// Baseline drift between consecutive complexes of every lead.
//
// Two alike complexes differ at corresponding points only by the drift of
// the baseline, so the difference of the signal at their main peaks, at the
// right feet of the peaks or at their QRS onsets, divided by the RR
// interval, estimates the drift in signal units per sample.  Of the three
// estimates of a pair the one that agrees best with the same estimate of the
// neighbouring pairs and with the other two estimates is kept; without a
// clear winner the flattest one.
#include <cmath>

#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/work_area.h"

namespace ecg {
namespace {

constexpr long double kAgreement = 0.1;  // signal units per sample: closer slopes agree
constexpr int kMaxNeighbourGap = 2;       // at most one missing slope between neighbours

// One row of estimates of a lead (cycles 1..300) with its agreement counts.
struct SlopeRow {
    CheckedArray<float, 1, kMaxCycles> slope;
    CheckedArray<uint8_t, 1, kMaxCycles> neighbours;
    CheckedArray<uint8_t, 1, kMaxCycles> cross;
    SlopeRow() { slope.Fill(kNoSlope); }
    bool Valid(int c) const { return slope[c] > kNoSlope; }
    int Score(int c) const { return neighbours[c] + cross[c]; }
};

bool Agree(float a, float b) {
    return std::fabs(static_cast<long double>(a) - static_cast<long double>(b)) < kAgreement;
}

// Difference of the signal at the points of cycles c and c + 1 over the
// interval; false when either point is missing.
bool DriftAt(const LeadCycleTable<int32_t>& points, int16_t lead, int c, int rr, float& out) {
    const int32_t p = points[lead][c], q = points[lead][c + 1];
    if (p <= 0 || q <= 0) return false;
    const OneLeadSignal& x = WA().sig.AnalysisSignal[lead];
    out = static_cast<float>(static_cast<double>(x[q] - x[p]) / rr);
    return true;
}

// The three estimates of every pair of the lead.  Peaks and right
// feet only between two normal complexes; onsets whatever the statuses.
void Estimate(int16_t group, int16_t lead, SlopeRow& peak, SlopeRow& foot, SlopeRow& onset) {
    const WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    for (int c = 1; c <= wa.cycles.CycleCount[group] - 1; ++c) {
        const int rr = wa.beatpass.CycleRrIntervals[group][c];
        if (rr <= 0) continue;
        if (wa.cycles.CycleStatus[group][c] == kStatusNormal && wa.cycles.CycleStatus[group][c + 1] == kStatusNormal) {
            DriftAt(t.LeadMainPeak, lead, c, rr, peak.slope[c]);
            DriftAt(t.LeadPeakRightFoot, lead, c, rr, foot.slope[c]);
        }
        DriftAt(t.LeadQrsOnset, lead, c, rr, onset.slope[c]);
    }
}

// Every valid estimate that agrees with the previous valid one (at
// most one missing between them) counts one agreeing neighbour each.
void CountNeighbours(SlopeRow& row, int last) {
    int prev = 0;
    for (int c = 1; c <= last; ++c) {
        if (!row.Valid(c)) continue;
        if (prev > 0 && c - prev <= kMaxNeighbourGap && Agree(row.slope[c], row.slope[prev])) {
            row.neighbours[prev] = ToByte(row.neighbours[prev] + 1);
            row.neighbours[c] = ToByte(row.neighbours[c] + 1);
        }
        prev = c;
    }
}

void CountCross(SlopeRow& a, SlopeRow& b, int c) {
    if (a.Valid(c) && Agree(a.slope[c], b.slope[c])) {
        a.cross[c] = ToByte(a.cross[c] + 1);
        b.cross[c] = ToByte(b.cross[c] + 1);
    }
}

// The estimate with the single highest score, else the flattest of
// the three (onset, then main peak, then right foot on equal magnitudes).
// A missing estimate (-100) has magnitude 100.
float Choose(const SlopeRow& peak, const SlopeRow& foot, const SlopeRow& onset, int c) {
    const int a = peak.Score(c), b = foot.Score(c), s = onset.Score(c);
    const float mp = peak.slope[c], rf = foot.slope[c], on = onset.slope[c];
    if (s > a && s > b) return on;
    if (a > s && a > b) return mp;
    if (b > s && b > a) return rf;
    const float amp = std::fabs(mp), arf = std::fabs(rf), aon = std::fabs(on);
    if (aon <= amp && aon <= arf) return on;
    if (amp <= aon && amp <= arf) return mp;
    return rf;
}

void CompareLead(int16_t group, int16_t lead) {
    WorkArea& wa = WA();
    const int last = wa.cycles.CycleCount[group] - 1;
    SlopeRow peak, foot, onset;
    Estimate(group, lead, peak, foot, onset);
    CountNeighbours(peak, last);
    CountNeighbours(foot, last);
    CountNeighbours(onset, last);
    for (int c = 1; c <= last; ++c) {
        CountCross(peak, foot, c);
        CountCross(peak, onset, c);
        CountCross(foot, onset, c);
    }
    for (int c = 1; c <= last; ++c) wa.beatpass.LeadIsolineSlope[lead][c] = Choose(peak, foot, onset, c);
}

}  // namespace

void CompareBeatSlopes() {
    const WorkArea& wa = WA();
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g)
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k)
            CompareLead(g, LeadOfSlot(g, k));
}

}  // namespace ecg
