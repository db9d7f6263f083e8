// Pacemaker migration: the P wave of every lead and cycle compared with the
// lead's characteristic P wave, in search of a wandering supraventricular
// pacemaker (P waves that change size, polarity or PQ from beat to beat in
// several leads at once).  This file holds the frame of the analysis, the
// preparation and the class of every lead's P wave in every cycle; the vote,
// the marks and the PQ change are in migration_marks.cpp.  The order of the
// steps is listed in migration_steps.h.
//
// Classes (MigrationClass): 0 no deviation; 1 the P wave clearly smaller
// than the characteristic one or turned over; 2 a deviation in a cycle of
// P shape code 1; 3 a positive P above twice the characteristic one; 4 a
// larger negative P, or a deviation with P shape code 3; 5 the lead's PQ
// departs from the cycle PQ and from dpq0, or a large P without a measured
// PQ or duration; -1 the P wave is unusable (baseline slope, too wide, PQ
// too long, amplitude out of range).
//
// Amplitudes are in mm, PQ and durations in seconds, positions in samples.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analysis/pwave/characteristic_p_steps.h"
#include "analysis/pwave/migration_steps.h"
#include "analysis/pwave/pwave.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

using namespace tpar;

namespace {

using Real = long double;

constexpr int16_t kLeadII = 2, kLeadAVF = 6, kLastLimbOrV1 = 7;
constexpr int kPoint1 = 1, kPoint4 = 4, kPoint6 = 6, kPoint18 = 18;
constexpr uint8_t kPlainPShape = 1, kPShape3 = 3;
constexpr int16_t kQuietLimit = 5;    // a lead at this noise level or above is not classified
constexpr int32_t kFirstUsableReference = 100;
constexpr int kQuietFirstStretch = 160;  // samples before the first cycle for it to count in the clean P search

// The values of one lead in one cycle that the rules read.
struct LeadCycle {
    int g = 0, c = 0;
    int16_t lead = 0;
    float p1 = 0, p2 = 0, p3 = 0, pd = 0, pql = 0;  // cycle record
    float h1 = 0, h2 = 0;                          // characteristic P phases
    float r3 = 0, r25 = 0;                         // lead row
    float cpq = 0, d0 = 0, qt = 0;
    int32_t rrp = 0, cr = 0;
    int32_t p1pos = 0, p4pos = 0, p6pos = 0, p18prev = 0;
    bool narrow = false;
};

bool NarrowP(float pd) {
    const PWaveState& pw = WA().pwave;
    const float mid = pw.PDurationMin2 + (pw.PDurationMax2 - pw.PDurationMin2) / 2.0f;
    return pw.NarrowPDuration == 0.0f || pd < mid;
}

LeadCycle ReadLeadCycle(int g, int16_t lead, int c) {
    const WorkArea& wa = WA();
    const auto& m = wa.points.CycleMeasures[lead][c];
    const auto& row = wa.meas.Measurements.Values[lead];
    const auto& pts = wa.points.LeadCyclePoints[lead][c];
    LeadCycle x;
    x.g = g;
    x.c = c;
    x.lead = lead;
    x.p1 = m[cycle_field::kPPositive];
    x.p2 = m[cycle_field::kPNegative];
    x.p3 = m[cycle_field::kP];
    x.pd = m[cycle_field::kPDuration];
    x.pql = m[cycle_field::kPq];
    x.h1 = wa.pwave.Ap1_har[lead];
    x.h2 = wa.pwave.Ap2_har[lead];
    x.r3 = row[lead_field::kP];
    x.r25 = row[lead_field::kPq];
    x.cpq = wa.pwave.CyclePq[g][c];
    x.d0 = wa.pwave.dpq0;
    x.qt = wa.mvalues.MeasuredQt;
    x.rrp = wa.beatpass.CycleRrIntervals[g][c - 1];
    x.cr = wa.points.CycleReference[g][c];
    x.p1pos = pts[kPoint1];
    x.p4pos = pts[kPoint4];
    x.p6pos = pts[kPoint6];
    x.p18prev = c > 1 ? wa.points.LeadCyclePoints[lead][c - 1][kPoint18] : 0;
    x.narrow = NarrowP(x.pd);
    return x;
}

// The second largest positive P phase of the lead's clean cycles.
float SecondLargestCleanP(int g, int16_t lead) {
    const WorkArea& wa = WA();
    float big1 = 0.0f, big2 = 0.0f;
    for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
        if (!(c > 1 || wa.beatpass.CycleRrIntervals[g][0] > kQuietFirstStretch)) continue;
        if (wa.cycles.CycleStatus[g][c] == kExcludedCycle || wa.points.DelineationFailed[lead][c] != kDelineated)
            continue;
        const LeadCycle x = ReadLeadCycle(g, lead, c);
        if (!(x.cr > 0 && x.pql > 0.0f && x.pd > 0.0f && std::fabs(x.cpq - x.pql) < Extended(0.08) && x.narrow))
            continue;
        if (x.p1 >= big1) {
            big2 = big1;
            big1 = x.p1;
        } else if (x.p1 > big2) {
            big2 = x.p1;
        }
    }
    return big2;
}

// Whether the P wave may lie in the preceding T wave or in a hump of it.
bool HiddenInPrecedingT(const LeadCycle& x, float big2) {
    if (x.c <= 1) return false;
    const WorkArea& wa = WA();
    const float reach = (x.d0 + x.qt) * 250.0f;
    if (x.lead > kLastLimbOrV1 && reach > static_cast<float>(x.rrp - 45)) return true;
    if (reach > static_cast<float>(x.rrp - 20)) {
        if (wa.points.THumpHeight[x.lead][x.c - 1] > 0.5f * big2) return true;
        if (wa.final_stage.GroupExtraWaveHeight[x.g][x.c] > wa.final_stage.P_energ / 3.0f) return true;
        const float t_end_reach = x.qt * 250.0f + static_cast<float>(wa.points.CycleReference[x.g][x.c - 1]);
        if (t_end_reach < static_cast<float>(wa.twave.TEnd[x.g][x.c - 1] - 10)) return true;
    }
    return false;
}

// Largest rise and fall of the signal above the straight line from the
// start of the expected P wave to the QRS onset, mm.
void MeasureAroundExpectedP(const LeadCycle& x, float& w1, float& w2) {
    const auto& as = WA().sig.AnalysisSignal[x.lead];
    const float l = std::max({x.cpq, x.d0, x.r25});
    int32_t start = SubInt32(x.cr, RoundHalfEven(l * 250.0f));
    if (start < 1) start = 1;
    int32_t end = AddInt32(SubInt32(x.p6pos, RoundHalfEven(x.pql * 250.0f)), 5);
    if (end > x.cr) end = x.cr;
    if (!(x.cr > start)) return;
    const float v0 = as[start];
    const float slope = static_cast<float>(static_cast<double>(as[x.cr] - as[start]) / (x.cr - start));
    if (!(std::fabs(slope) < Extended(0.075))) return;
    int32_t rise = 0, fall = 0;
    for (int32_t k = start + 1; k <= end; ++k) {
        const float line = static_cast<float>(k - start) * slope + v0;
        const int32_t d = RoundHalfEven(static_cast<float>(as[k]) - line);
        rise = std::max(rise, d);
        fall = std::min(fall, d);
    }
    w1 = static_cast<float>(rise) / 10.0f;
    w2 = static_cast<float>(-fall) / 10.0f;
}

// |(AS(b) - AS(a)) / (b - a)|, signal units per sample.
double SlopeBetween(int16_t lead, int32_t a, int32_t b) {
    const auto& as = WA().sig.AnalysisSignal[lead];
    return std::fabs(static_cast<double>(as[b] - as[a]) / (b - a));
}

// The baseline tests of a normal cycle: false when the P wave is unusable.
bool BaselineUsable(const LeadCycle& x) {
    const int32_t s = x.p1pos > 0 ? x.p1pos : SubInt32(x.cr, RoundHalfEven(x.cpq * 250.0f));
    if (s > 0 && x.cr > s + 15 && SlopeBetween(x.lead, s, x.cr) > Extended(0.35)) return false;
    if (x.c > 1 && x.p18prev > 0) {
        if (x.p18prev + 15 < x.cr && SlopeBetween(x.lead, x.p18prev, x.cr) > Extended(0.2)) return false;
        if (x.p18prev < x.p1pos && SlopeBetween(x.lead, x.p18prev, x.p1pos) > Extended(0.2)) return false;
    }
    if (x.p1pos > 0 && x.p4pos - x.p1pos > 35 && x.p3 > Extended(0.55)) return false;
    return true;
}

// The amplitude rules, later rules overwriting earlier ones; leads II and
// aVF have thresholds of their own.
int32_t AmplitudeClass(const LeadCycle& x, float big2, float w1, float w2, int32_t cls) {
    const bool inferior = x.lead == kLeadII || x.lead == kLeadAVF;
    const float h1 = x.h1, h2 = x.h2, p1 = x.p1, p2 = x.p2;
    if (inferior) {
        if (big2 > Extended(0.8) && big2 - w1 > Extended(0.47) && w1 < big2 / 2.0f) cls = kMigrationSmaller;
        if (h1 - w1 > Extended(0.4) && w1 < h1 / 2.0f) cls = kMigrationSmaller;
        if (h2 - w2 > Extended(0.7) && w2 < h2 / 2.0f) cls = kMigrationSmaller;
        if (p2 - h2 > Extended(0.6) && h2 < p2 / 2.0f && (p2 - h2 > Extended(0.8) || h1 - p1 < Extended(0.29)))
            cls = kMigrationLargerNegative;
    } else {
        if (big2 >= Extended(0.7) && big2 - w1 >= Extended(0.4) && w1 < big2 / 2.0f) cls = kMigrationSmaller;
        if (h1 - w1 > Extended(0.5) && w1 < h1 / 2.0f) cls = kMigrationSmaller;
        if (h2 - w2 > Extended(0.8) && w2 < h2 / 2.0f) cls = kMigrationSmaller;
        if (p2 - h2 > Extended(0.5) && h2 < p2 / 2.0f &&
            (p2 - h2 > Extended(0.8) || w2 - h2 > Extended(0.8) || h1 - p1 < Extended(0.29)))
            cls = kMigrationLargerNegative;
    }
    // Polarity change: the positive phase shrinks while the negative one
    // grows, or the other way round.
    const bool both_h = h1 > Extended(0.3) && h2 > Extended(0.3);
    const bool both_p = p1 > Extended(0.3) && p2 > Extended(0.3);
    const Real t = inferior ? (both_h ? Extended(1.4) : Extended(0.9))
                            : (both_h || both_p ? Extended(1.4) : Extended(0.7));
    const bool entry = inferior ? (h1 > Extended(0.4) || h2 > Extended(0.4) || x.p3 > Extended(0.4))
                                : (h1 >= Extended(0.4) || h2 >= Extended(0.4) || x.p3 >= Extended(0.4));
    if (entry) {
        const float shift = (p2 - h2) + (h1 - p1);
        const bool candidate = (shift > t && (h1 + p2) / 2.0f > p1 + h2) || (shift < -t && h1 + p2 < (p1 + h2) / 2.0f);
        if (candidate && x.narrow && w2 - p2 < Extended(0.29) && w1 - p1 < Extended(0.29)) cls = kMigrationSmaller;
    }
    return cls;
}

// Class of the lead's P wave in one cycle; the class stays as it is where
// the cycle is passed over.
void ClassifyCycle(int g, int16_t lead, int c, float big2, bool short_diastole, float t_size) {
    WorkArea& wa = WA();
    int32_t& cls = wa.migration.MigrationClass[lead][c];
    if (wa.points.DelineationFailed[lead][c] != kDelineated ||
        wa.points.CycleReference[g][c] <= kFirstUsableReference || wa.cycles.CycleStatus[g][c] == kExcludedCycle)
        return;
    const LeadCycle x = ReadLeadCycle(g, lead, c);
    const bool normal = wa.cycles.CycleStatus[g][c] == kStatusNormal;
    if ((x.pql == 0.0f || x.pd == 0.0f) && x.p3 > Extended(0.55)) {
        cls = kMigrationPqDeparts;
        return;
    }
    if (HiddenInPrecedingT(x, big2)) return;
    float w1 = 0.0f, w2 = 0.0f;
    const bool near = x.pql > 0.0f && c > 1 && x.p18prev > 0 && x.p1pos - x.p18prev < 40;
    if (x.pql > 0.0f) {
        if (x.pql - x.cpq > Extended(0.04) && x.pql - x.d0 > Extended(0.04)) {
            cls = kMigrationPqDeparts;
            if (x.pql - x.cpq > Extended(0.08) && x.pql - x.d0 > Extended(0.08) && x.p3 > Extended(0.55))
                cls = kMigrationUnusable;
        } else if ((x.cpq - x.pql > 0.0f && x.d0 - x.pql > Extended(0.015)) || x.cpq - x.pql > Extended(0.015)) {
            if (x.cpq - x.pql > Extended(0.04) && x.d0 - x.pql > Extended(0.04)) cls = kMigrationPqDeparts;
            MeasureAroundExpectedP(x, w1, w2);
        }
        if (cls == kMigrationUnusable) return;
    }
    if (normal && !BaselineUsable(x)) {
        cls = kMigrationUnusable;
        return;
    }
    if (x.p1 > w1) w1 = x.p1;
    if (x.p2 > w2) w2 = x.p2;
    cls = AmplitudeClass(x, big2, w1, w2, cls);
    if (wa.pwave.wes_har[lead] > Extended(0.29) && x.p1 - x.h1 > Extended(0.29) && x.h1 < x.p1 / 2.0f && x.narrow)
        cls = kMigrationLargerPositive;
    if (IsDeviationClass(cls)) {
        const uint8_t shape = wa.points.LeadCycleShapeCodes[lead][c][cycle_code::kPPhase];
        if (shape == kPlainPShape) cls = kMigrationPlainShape;
        else if (shape == kPShape3) cls = kMigrationLargerNegative;
    }
    if (normal) {
        const float wide = 1.5f * wa.pwave.CharacteristicP;
        if (x.pd > wide && x.pd > Extended(0.14) && !(IsDeviationClass(cls) && x.p3 <= x.r3)) cls = kMigrationUnusable;
        if (cls == kMigrationPlainShape && c > 1 && wa.selection.GroupCycleMark[g][c] != 0) cls = kMigrationUnusable;
        if (x.p1 - x.h1 > Extended(3.5) || x.p2 - x.h2 > Extended(3.5)) cls = kMigrationUnusable;
    }
    // A large T wave close to the P wave leaves the comparison open.
    if (cls < kMigrationLargerNegative &&
        ((t_size > Extended(1.0) && short_diastole) || (t_size > Extended(0.7) && near)))
        cls = kMigrationNone;
}

// The P wave of the next cycle can fall into the T wave.
bool ShortDiastole() {
    const WorkArea& wa = WA();
    const float qt = wa.mvalues.MeasuredQt, d0 = wa.pwave.dpq0;
    const int32_t rr = wa.beatresults.NormalMeanRrInterval;
    if (!(qt > 0.0f && rr > 0 && d0 > 0.0f)) return false;
    const float reach = (qt + d0) * 250.0f;
    return static_cast<long long>(rr) - RoundHalfEven(reach) < 40;
}

LeadTSizes PrepareLeadValues() {
    WorkArea& wa = WA();
    LeadTSizes t_sizes;
    t_sizes.Fill(0.0f);
    for (int k = 1; k <= wa.layout.LeadCount; ++k) {
        const int16_t l = wa.layout.LeadOrder[k];
        const auto& row = wa.meas.Measurements.Values[l];
        t_sizes[l] = row[lead_field::kTPositive] + row[lead_field::kTNegative];
        if (wa.pwave.CharPFlag[l] == 0.0f) {
            wa.pwave.Ap1_har[l] = row[lead_field::kPPositive];
            wa.pwave.Ap2_har[l] = row[lead_field::kPNegative];
        }
    }
    return t_sizes;
}

}  // namespace

void ClearMigrationResults() {
    WorkArea& wa = WA();
    PacemakerMigration& mig = wa.migration;
    mig.Amig = mig.Amig2 = mig.MigrationMarkMax = mig.MigrationState = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        mig.MigrationMark[g].Fill(int16_t{0});
        mig.MigrationMeasure[g].Fill(0.0f);
        mig.MigrationFieldSum[g].Fill(0.0f);
    }
    mig.MigrationClass.Fill(int32_t{0});
}

void ClassifyLeadPWaves(int g, int16_t lead, bool short_diastole, const LeadTSizes& t_sizes) {
    const WorkArea& wa = WA();
    if (wa.noise.NoiseLevel[lead] >= kQuietLimit) return;
    const float big2 = SecondLargestCleanP(g, lead);
    for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) ClassifyCycle(g, lead, c, big2, short_diastole, t_sizes[lead]);
}

void AnalysePacemakerMigration() {
    const WorkArea& wa = WA();
    ClearMigrationResults();
    const bool short_diastole = ShortDiastole();
    const LeadTSizes t_sizes = PrepareLeadValues();
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k)
            ClassifyLeadPWaves(g, LeadOfSlot(g, k), short_diastole, t_sizes);
        VoteStableLeads(g);
        MarkMigrationCycles(g);
        MarkHighestAndEctopicCycles(g);
        FindLengtheningPq(g);
        if (wa.migration.MigrationState == kPqSteady) FindVaryingPq(g);
    }
}

}  // namespace ecg
