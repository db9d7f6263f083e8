// The conclusions of the pacemaker-migration analysis for the whole ECG.
//
// FindMigrationEpisodes runs, in this order:
//   1. escape complexes: a normal cycle with a changed P wave after an
//      ectopic cycle and a long enough interval (whole-ECG code 20: 4 after
//      a pause, else 2; its mark becomes -1);
//   2. the mark counts over the normal cycles of all groups and the highest
//      mark;
//   3. nothing more when a lead keeps a large stable P wave, no cycle is
//      marked, or more than half the leads keep a stable P wave;
//   4. the wandering-pacemaker flag (rhythm flag 4) from the mark counts,
//      with the veto of a steady rate;
//   5. runs of three normal cycles without a P wave (episode flag 2, code
//      34 = 4); an atrial wave hidden in the preceding T wave breaks a run;
//   6. per group, the longest run of marked normal cycles: the kind of its
//      P waves (episode flags 1, 2, 3), the P waves outside and inside it,
//      the polarity checks in II, III and aVF, and for an episode without
//      P waves its rates (field 35 of rows 0, 1, 2) and status 2 for its
//      cycles.
// The episode flags are never cleared here before they are set: a flag set
// for one group stays unless a later test clears it.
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

constexpr int16_t kEscapeCode = 2, kEscapeAfterPause = 4, kPWavesMissing = 4;
constexpr int16_t kLeadII = 2, kLeadIII = 3, kLeadAVF = 6, kLeadV1 = 7, kLeadV2 = 8;
constexpr int16_t kFirstLateChestLead = 9, kLastLateChestLead = 11;  // V3..V5
constexpr int kChestRuleChannels = 6;
constexpr uint8_t kNoPShape = 1;     // the P shape code of a cycle without a significant P wave
constexpr int32_t kHiddenWaveReach = 80;  // a T hump closer than this to the next QRS is its atrial wave
constexpr int kRunWithoutP = 3;
constexpr int kNoInterval = 1000;
constexpr uint8_t kStatusEpisode = 2;

uint8_t St(int g, int i) { return WA().cycles.CycleStatus[g][i]; }
int32_t Rr(int g, int k) { return WA().beatpass.CycleRrIntervals[g][k]; }
float Cm(int16_t lead, int i, int field) { return WA().points.CycleMeasures[lead][i][field]; }
uint8_t& Episode(int k) { return WA().final_stage.EpisodeFlags[k]; }

struct MarkCounts {
    int n0 = 0, k3 = 0, k23 = 0, kpos = 0, knz = 0;
};

void FindEscapeComplexes() {
    WorkArea& wa = WA();
    const Real mean = wa.cycles.MeanRrInterval;
    const float measure_limit =
        static_cast<float>(wa.params.LeadQuorum1) + 1.0f + 0.5f * static_cast<float>(wa.params.LeadQuorum2);
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const int n = wa.cycles.CycleCount[g];
        if (n < 2) continue;
        for (int i = 2; i <= n; ++i) {
            const uint8_t before = St(g, i - 1);
            if (St(g, i) != kStatusNormal || !(before == 1 || before == 2 || before == 4 || before == 5 || before == 6))
                continue;
            const int32_t rr = Rr(g, i - 1);
            if (!(rr > Extended(0.8) * mean || rr > 180)) continue;
            int16_t& mark = wa.migration.MigrationMark[g][i];
            if (!(mark >= 2 || (mark >= 1 && wa.migration.MigrationMeasure[g][i] > measure_limit))) continue;
            const Real pause = Extended(1.7) * static_cast<Real>(wa.beatpass.GroupMeanRrInterval[g]);
            wa.meas.Measurements.EcgCodes[ecg_code::kSupraventricularEscape] =
                rr > pause ? kEscapeAfterPause : kEscapeCode;
            mark = -1;
        }
    }
}

MarkCounts CountMarks() {
    WorkArea& wa = WA();
    const Real mean = wa.cycles.MeanRrInterval;
    MarkCounts k;
    int highest = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int i = 1; i <= wa.cycles.CycleCount[g]; ++i) {
            if (St(g, i) != kStatusNormal) continue;
            ++k.n0;
            const bool counted = i == 1 || St(g, i - 1) == kStatusNormal ||
                                 (St(g, i - 1) == 1 && Rr(g, i - 1) > Extended(0.7) * mean &&
                                  wa.rhythm.ArrhythmiaMark == 1);
            if (!counted) continue;
            const int16_t mark = wa.migration.MigrationMark[g][i];
            if (mark == 3) ++k.k3;
            if (mark == 2 || mark == 3) ++k.k23;
            if (mark > 0) ++k.kpos;
            if (mark != 0) ++k.knz;
            if (mark > highest) highest = mark;
        }
    }
    wa.migration.MigrationMarkMax = ToByte(highest);
    return k;
}

void DecideWanderingPacemaker(const MarkCounts& k) {
    WorkArea& wa = WA();
    const PacemakerMigration& mig = wa.migration;
    uint8_t& flag = wa.final_stage.RhythmFlags[rhythm_flag::kWanderingPacemaker];
    const float f = wa.time.RecordLengthFactor, f2 = 2.0f * f, f3 = 3.0f * f;
    const Real n0 = k.n0;
    const int mean = wa.cycles.MeanRrInterval;
    const bool arrhythmia = wa.rhythm.ArrhythmiaMark == 1;
    const int amig = mig.Amig;
    const int sixth = RoundHalfEven(static_cast<double>(wa.layout.LeadCount) / 6.0);
    const float p_energ = wa.final_stage.P_energ;
    if (arrhythmia) {
        if (amig == 0) {
            if (k.kpos > f && k.kpos > Extended(0.1) * n0 && k.k23 > 0) flag = 1;
        } else if (amig < sixth) {
            if (k.k23 > f || (k.k23 > 0 && k.knz > f && k.knz > Extended(0.1) * n0) || k.kpos > f2) flag = 1;
        } else {
            if (k.k23 > f && k.knz > Extended(0.2) * n0) flag = 1;
        }
    } else if (amig == 0 && mean > 130) {
        if (k.k23 > f2 || (k.k23 > f && k.knz > f2 && k.knz > Extended(0.2) * n0) ||
            (k.k23 >= f && k.knz > f3 && k.knz > Extended(0.2) * n0))
            flag = 1;
        if (k.kpos > f2 && k.kpos > Extended(0.2) * n0 && mig.MigrationState == kPqVaries) flag = 1;
    }
    // A steady rate with clear P waves speaks against a wandering pacemaker.
    if (amig < 2 && mean > 130) {
        const bool weak_p = arrhythmia || p_energ < Extended(1.9) || mig.MigrationState == kPqVaries;
        const bool marked = k.k23 > f || (k.k23 >= f && k.kpos > f && k.kpos > Extended(0.1) * n0) ||
                            (k.kpos >= f2 && k.kpos > Extended(0.2) * n0) ||
                            (weak_p && k.kpos > f && k.kpos > Extended(0.1) * n0);
        const BeatPassResults& r = wa.beatresults;
        if (marked && static_cast<Real>(r.MaxHeartRate - r.MinHeartRate) < Extended(0.05) * r.MinHeartRate &&
            p_energ > Extended(1.9))
            flag = 0;
    }
    if (k.k3 > f) flag = 1;
}

// Runs of three normal cycles without a P wave; the counter runs on from
// one group into the next.
void FindRunsWithoutP() {
    WorkArea& wa = WA();
    const Real weak = Extended(0.8) * wa.params.LeadShareFactor;
    int run = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int i = 1; i <= wa.cycles.CycleCount[g]; ++i) {
            if (St(g, i) != kStatusNormal) continue;
            if (wa.pwave.PWaveWeight[g][i] >= weak) {
                run = 0;
                continue;
            }
            const int32_t hump = i > 1 ? wa.selection.GroupTHump[g][i - 1] : 0;
            if (hump > 0 && wa.points.CycleReference[g][i] - hump < kHiddenWaveReach) {
                run = 0;
                continue;
            }
            if (++run >= kRunWithoutP) {
                Episode(episode_flag::kWithoutP) = 1;
                wa.meas.Measurements.EcgCodes[ecg_code::kConductionRatio] = kPWavesMissing;
            }
        }
    }
}

// The episode of one group: cycles s .. s + l - 1.
struct EpisodeSpan {
    int g = 0, s = 0, l = 0, n = 0;
    bool Inside(int i) const { return i >= s && i <= s + l - 1; }
    // Outside for the lead counts: the cycle right after the episode is
    // left out as well.
    bool Clear(int i) const { return i < s || i > s + l; }
};

EpisodeSpan LongestMarkedRun(int g) {
    const WorkArea& wa = WA();
    EpisodeSpan e;
    e.g = g;
    e.n = wa.cycles.CycleCount[g];
    int start = 0, length = 0;
    for (int i = 1; i <= e.n; ++i) {
        const uint8_t s = St(g, i);
        if (s >= kExcludedCycle) continue;
        const int16_t mark = wa.migration.MigrationMark[g][i];
        if (s == kStatusNormal && mark >= 1 && mark <= 4) {
            if (length == 0) start = i;
            ++length;
            if (length > e.l) {
                e.s = start;
                e.l = length;
            }
        } else if (mark == 0 || s == 1) {
            length = 0;
        }
    }
    return e;
}

// V3..V5 in groups of six or more leads look at a cycle only where its P
// wave lies clear of the preceding T wave.
bool LateChestLead(int16_t lead) {
    return WA().layout.ChannelsPerGroup >= kChestRuleChannels && lead >= kFirstLateChestLead &&
           lead <= kLastLateChestLead;
}
bool PClearOfT(int g, int16_t lead, int i) {
    if (i <= 1) return false;
    const WorkArea& wa = WA();
    const float bound = static_cast<float>(Rr(g, i - 1)) - static_cast<float>(wa.qtnorms.ExpectedQtSamples) - 60.0f;
    return wa.pwave.CyclePq[g][i] * 250.0f < bound && Cm(lead, i, cycle_field::kPq) * 250.0f < bound;
}

void WeighWeakPWaves(const EpisodeSpan& e) {
    const WorkArea& wa = WA();
    const Real weak = Extended(1.2) * wa.params.LeadShareFactor;
    int win = 0, wout = 0;
    for (int i = 1; i <= e.n; ++i) {
        if (St(e.g, i) == kExcludedCycle || !(wa.pwave.PWaveWeight[e.g][i] < weak)) continue;
        if (e.Inside(i)) ++win;
        else ++wout;
    }
    const double rest = (e.n - e.l) / 2.0, half = e.l / 2.0;
    if ((rest < wout && wout > win) || (half < win && win > wout)) Episode(episode_flag::kWithoutP) = 1;
}

void ClassifyEpisodeType(const EpisodeSpan& e) {
    const WorkArea& wa = WA();
    const int q2 = wa.params.LeadQuorum2;
    const double half = e.l / 2.0;
    int t2 = 0, t3 = 0, t4 = 0;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t l = LeadOfSlot(e.g, k);
        if (l == kLeadAVR || l == kLeadV1 || l == kLeadV2) continue;
        int c2 = 0, c3 = 0, c4 = 0;
        for (int i = e.s; i <= e.s + e.l - 1; ++i) {
            if (St(e.g, i) == kExcludedCycle) continue;
            if (LateChestLead(l) && !PClearOfT(e.g, l, i)) continue;
            const int32_t cls = wa.migration.MigrationClass[l][i];
            if (cls == kMigrationPlainShape) ++c2;
            if (cls == kMigrationLargerPositive) ++c3;
            if (cls == kMigrationLargerNegative) ++c4;
        }
        if (c2 > half && c3 == 0 && c4 == 0) ++t2;
        else if (c3 > half && c2 == 0 && c4 == 0) ++t3;
        else if (c4 > half && c3 == 0) ++t4;
    }
    if (t2 > q2 && t3 == 0 && t4 == 0) Episode(episode_flag::kWithoutP) = 1;
    else if (t3 >= q2 && t3 > t4) Episode(episode_flag::kSupraventricular) = 1;
    else if (t4 >= q2 && t4 > t3) Episode(episode_flag::kMigrationType3) = 1;
}

// True when the leads show no P waves outside the episode (outside mode).
bool NoPWavesOutside(const EpisodeSpan& e) {
    const WorkArea& wa = WA();
    const double half = (e.n - e.l) / 2.0, quarter = (e.n - e.l) / 4.0;
    int o1 = 0, o2 = 0;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t l = LeadOfSlot(e.g, k);
        int a = 0, b = 0;
        for (int i = 1; i <= e.n; ++i) {
            if (!e.Clear(i) || St(e.g, i) == kExcludedCycle) continue;
            if (LateChestLead(l) && !PClearOfT(e.g, l, i)) continue;
            if (wa.points.LeadCycleShapeCodes[l][i][cycle_code::kPPhase] == kNoPShape) ++a;
            else ++b;
        }
        if (half < a) ++o1;
        else if (quarter < b) ++o2;
    }
    if (o2 <= wa.params.LeadQuorum2 && 4 * o2 < o1) {
        Episode(episode_flag::kWithoutP) = 1;
        return true;
    }
    return false;
}

void CheckPWavesInside(const EpisodeSpan& e) {
    const WorkArea& wa = WA();
    const double half = e.l / 2.0;
    int showing = 0;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t l = LeadOfSlot(e.g, k);
        if (!(wa.meas.Measurements.Values[l][lead_field::kP] >= Extended(0.5))) continue;
        const int16_t noise = wa.noise.NoiseLevel[l];
        int count = 0;
        for (int i = e.s; i <= e.s + e.l - 1; ++i) {
            if (St(e.g, i) == kExcludedCycle) continue;
            const int32_t hump = i > 1 ? wa.points.THumpHeight[l][i - 1] : 0;
            if (LateChestLead(l) &&
                !(i > 1 && ((Cm(l, i, cycle_field::kPq) > 0.0f && PClearOfT(e.g, l, i)) || hump > 4)))
                continue;
            if (Cm(l, i, cycle_field::kP) - noise / 10.0 > Extended(0.3) || (i > 1 && hump - noise > 4)) ++count;
        }
        if (count > half) ++showing;
    }
    if (showing > wa.params.LeadQuorum2) Episode(episode_flag::kWithoutP) = 0;
}

// Leads II, III and aVF of the group whose positive P phase prevails in more
// than half the episode's length of the cycles chosen by `take`.
template <typename Take>
int InferiorLeadsUpright(const EpisodeSpan& e, Take take) {
    const WorkArea& wa = WA();
    const double half = e.l / 2.0;
    int leads = 0;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t l = LeadOfSlot(e.g, k);
        if (!(l == kLeadII || l == kLeadIII || l == kLeadAVF)) continue;
        int count = 0;
        for (int i = 1; i <= e.n; ++i) {
            if (St(e.g, i) == kExcludedCycle || wa.points.DelineationFailed[l][i] != kDelineated) continue;
            if (take(l, i)) ++count;
        }
        if (count > half) ++leads;
    }
    return leads;
}

void CheckPolarities(const EpisodeSpan& e) {
    const int channels = WA().layout.ChannelsPerGroup;
    auto confirmed = [&](int leads) { return leads > 1 || (leads == 1 && channels <= 4); };
    if (Episode(episode_flag::kMigrationType3) && channels >= 3) {
        const int leads = InferiorLeadsUpright(e, [&](int16_t l, int i) {
            return e.Inside(i) && Cm(l, i, cycle_field::kPPositive) > Cm(l, i, cycle_field::kPNegative);
        });
        if (confirmed(leads)) Episode(episode_flag::kMigrationType3) = 0;
    }
    if (Episode(episode_flag::kSupraventricular) && channels >= 3) {
        const int leads = InferiorLeadsUpright(e, [&](int16_t l, int i) {
            const float p1 = Cm(l, i, cycle_field::kPPositive);
            return e.Clear(i) && p1 > Cm(l, i, cycle_field::kPNegative) && p1 > Extended(0.4);
        });
        if (!confirmed(leads)) {
            Episode(episode_flag::kSupraventricular) = 0;
            Episode(episode_flag::kMigrationType3) = 1;
        }
    }
}

// Rates of the rhythm without P waves and status 2 for the episode's cycles.
void SetEpisodeRates(const EpisodeSpan& e, bool outside) {
    WorkArea& wa = WA();
    const int g = e.g;
    auto usable = [&](int i) { return St(g, i) < kExcludedCycle && St(g, i + 1) < kExcludedCycle && Rr(g, i) > 0; };
    int number = 0;
    int32_t sum = 0, rmin = kNoInterval, rmax = 0;
    auto take = [&](int i) {
        const int32_t rr = Rr(g, i);
        ++number;
        sum = AddInt32(sum, rr);
        if (rr < rmin) rmin = rr;
        if (rr > rmax) rmax = rr;
    };
    if (outside) {
        for (int i = 1; i < e.n; ++i)
            if (e.Clear(i) && usable(i)) take(i);
    } else {
        for (int i = e.s; i <= e.s + e.l - 2; ++i)
            if (usable(i)) take(i);
    }
    if (number == 0) return;
    const int32_t rm = RoundHalfEven(static_cast<double>(sum) / number);
    if (rm <= 0) return;
    for (int i = e.s; i <= e.s + e.l - 2; ++i) {
        if (!usable(i)) continue;
        const int32_t rr = Rr(g, i);
        if (rm < Extended(0.9) * rr || rr < Extended(0.9) * rm) return;
    }
    auto& v = wa.meas.Measurements.Values;
    v[0][ecg_field::kEpisodeRate] = static_cast<float>(RoundHalfEven(15000.0 / rm));
    v[1][ecg_field::kEpisodeRate] = static_cast<float>(RoundHalfEven(15000.0 / rmax));
    v[2][ecg_field::kEpisodeRate] = static_cast<float>(RoundHalfEven(15000.0 / rmin));
    for (int i = e.s; i <= e.s + e.l - 1; ++i)
        if (St(g, i) < kExcludedCycle) wa.cycles.CycleStatus[g][i] = kStatusEpisode;
}

void AnalyseEpisodeOfGroup(int g) {
    const EpisodeSpan e = LongestMarkedRun(g);
    if (e.l <= 2) return;
    WeighWeakPWaves(e);
    ClassifyEpisodeType(e);
    bool outside = false;
    if (!Episode(episode_flag::kWithoutP) && !Episode(episode_flag::kMigrationType3) &&
        WA().migration.MigrationState == kPqSteady)
        outside = NoPWavesOutside(e);
    if (Episode(episode_flag::kWithoutP) && !outside) CheckPWavesInside(e);
    CheckPolarities(e);
    if (Episode(episode_flag::kWithoutP) > 0 || Episode(episode_flag::kIrregularWithP) > 0) SetEpisodeRates(e, outside);
}

}  // namespace

void FindMigrationEpisodes() {
    WorkArea& wa = WA();
    FindEscapeComplexes();
    const MarkCounts counts = CountMarks();
    const PacemakerMigration& mig = wa.migration;
    if (mig.Amig2 != 0 || mig.MigrationMarkMax == 0 ||
        mig.Amig > RoundHalfEven(static_cast<double>(wa.layout.LeadCount) / 2.0))
        return;
    DecideWanderingPacemaker(counts);
    FindRunsWithoutP();
    for (int g = 1; g <= wa.layout.GroupCount; ++g) AnalyseEpisodeOfGroup(g);
}

}  // namespace ecg
