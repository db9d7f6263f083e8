// Ventricular episodes: runs of three or more consecutive cycles of
// ventricular kind (status 4 and above) in a lead group.  Each run is handled
// as soon as the walk has found it:
//   - its rate, from the second-shortest interval, raises the episode rate
//     of the record;
//   - kind 5 when a third of its cycles are aberrant, else 6 (plain);
//   - a pause before it sets the escape-complex code and is classified by
//     the blocked-P-wave test;
//   - a run that is not fast, has credible P waves and some long intervals
//     may be of a QRS-form kind: 9 pre-excited, 7 bundle-branch form in V1
//     and V2, 8 bundle-branch form in I, aVL, V5 and V6;
//   - the episode flag of its kind is set; the cycles of kinds 5 and 6 get
//     status 6, those of a QRS-form kind that resemble the episode's first
//     two cycles of that form get the kind as their status.
// After all groups, in a recording of several groups, the highest QRS-form
// kind found is carried over to the cycles of status 5 and 6 of every group
// whose rhythm allows it.
//
// Under muscle noise over the complexes, a run counts as an episode only
// where three of its cycles or more show a ventricular complex of their own
// (HoldsVentricularComplexes).
//
// RR[k] is the interval in samples from the QRS onset of cycle k to that of
// cycle k + 1; RR[c - 1] ends at cycle c.
#include "analysis/ectopy/ectopy.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/ectopy/reference_cycles.h"
#include "analysis/rhythm/rhythm.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

using namespace rhythm;
using namespace tpar;
using namespace tpar::rhythm_flag;

namespace {

// Start of the search for the two shortest intervals, samples (4 s); an
// episode whose usable intervals all reach it has no rate.
constexpr int16_t kNoInterval = 1000;
// A second-shortest interval below this (a rate above 180 per minute) keeps
// the episode plain or aberrant, whatever its QRS form.
constexpr int16_t kFastInterval = 83;
// An interval above this (0.64 s) and not much shorter than the next one
// counts as long.
constexpr int16_t kLongIntervalFloor = 160;
// Stretch before the episode that counts as a pause: factors of the mean RR,
// the larger one when the episode starts at cycle 2.
constexpr double kPauseFactor = 1.2;
constexpr double kFirstCyclePauseFactor = 1.7;
// The episode kinds, numbered as their episode flags.
constexpr uint8_t kKindAberrant = 5;
constexpr uint8_t kKindPlain = 6;
constexpr uint8_t kKindRightBundle = 7;  // bundle-branch form in V1 and V2
constexpr uint8_t kKindLeftBundle = 8;   // bundle-branch form in I, aVL, V5 and V6
constexpr uint8_t kKindPreExcited = 9;
// A run's cycle shows the dominant complex where the cosine of its lead
// vector with the dominant one is this or more (as the fast-wide mark's).
constexpr double kSameComplexCosine = 0.7;
// Under muscle noise a single ventricular extrasystole's complex is at least
// this share of the dominant complex's size.
constexpr double kSingleExtrasystoleSize = 0.9;
// A ventricular complex of its own is at least half the dominant one's size.
constexpr double kHalfSize = 0.5;
// The fewest normal cycles with a lead vector that give a dominant complex,
// and the fewest cycles of a complex of their own that make a run an
// episode.
constexpr int kFewestOwnComplexes = 3;

struct Episode {
    int16_t group;
    int16_t start;
    int16_t length;
    int16_t last() const { return static_cast<int16_t>(start + length - 1); }
};

uint8_t& Status(int g, int c) { return WA().cycles.CycleStatus[g][c]; }
int16_t Rr(int g, int k) { return WA().beatpass.CycleRrIntervals[g][k]; }
bool Delineated(int lead, int c) { return WA().points.DelineationFailed[lead][c] == kDelineated; }
float Measure(int lead, int c, int f) { return WA().points.CycleMeasures[lead][c][f]; }

// Second-shortest usable interval of the episode (the shortest when there is
// only one); kNoInterval when none is below it.
int16_t SecondShortestInterval(const Episode& e) {
    const int g = e.group;
    int16_t i1 = kNoInterval, i2 = kNoInterval;
    for (int k = e.start; k <= e.last() - 1; ++k) {
        const int16_t rr = Rr(g, k);
        if (Status(g, k) == kExcluded || Status(g, k + 1) == kExcluded || rr <= 0) continue;
        if (rr < i1) {
            i2 = i1;
            i1 = rr;
        } else if (rr < i2) {
            i2 = rr;
        }
    }
    return i2 == kNoInterval ? i1 : i2;
}

// The lead shows a complex with a second R wave, or a late intrinsicoid
// deflection against the lead's typical cycle, with the R wave more than
// twice the second S wave.
bool BundleBranchForm(int lead, int c) {
    const WorkArea& wa = WA();
    const uint8_t form = wa.points.LeadCycleShapeCodes[lead][c][cycle_code::kQrsForm];
    const long double typical_intrinsicoid = wa.meas.Measurements.Values[lead][lead_field::kIntrinsicoid];
    const bool pattern =
        form == 6 ||
        (form == 5 && Measure(lead, c, cycle_field::kFirstR) - 8.0f < Measure(lead, c, cycle_field::kSecondR)) ||
        (Measure(lead, c, cycle_field::kIntrinsicoid) > typical_intrinsicoid + Extended(0.04) &&
         Measure(lead, c, cycle_field::kRToS) > Extended(0.1));
    return pattern && Measure(lead, c, cycle_field::kR) / 2.0f > Measure(lead, c, cycle_field::kSecondS);
}

bool IsRightBundleLead(int lead) { return lead == 7 || lead == 8; }
bool IsLeftBundleLead(int lead) { return lead == 1 || lead == 5 || lead == 11 || lead == 12; }

// Whether a delineated lead of the group among the given ones shows the
// bundle-branch form (with an inverted T wave when asked).
bool FormInLeads(int g, int c, bool (*among)(int), bool inverted_t) {
    for (int k = 1; k <= WA().layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(g, k);
        if (!among(lead) || !Delineated(lead, c)) continue;
        if (!BundleBranchForm(lead, c)) continue;
        if (!inverted_t || Measure(lead, c, cycle_field::kTNegative) > Measure(lead, c, cycle_field::kTPositive))
            return true;
    }
    return false;
}

// Whether enough delineated leads show the pre-excitation sign.
bool PreExcited(int g, int c) {
    const WorkArea& wa = WA();
    int32_t a = 0;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(g, k);
        if (Delineated(lead, c) && wa.points.LeadCycleShapeCodes[lead][c][cycle_code::kPreExcitation] == 2) ++a;
    }
    return a >= wa.params.LeadQuorum5;
}

// Kind 5 when at least a third of the cycles are aberrant, else 6; also
// counts the cycles without a credible P wave.
uint8_t AberrantOrPlainKind(const Episode& e, int32_t& without_p) {
    const WorkArea& wa = WA();
    const int g = e.group;
    int32_t aberrant = 0;
    without_p = 0;
    for (int c = e.start; c <= e.last(); ++c) {
        if (Status(g, c) == kAberrant) ++aberrant;
        if (wa.pwave.PWaveWeight[g][c] < Extended(1.2) * wa.params.LeadShareFactor ||
            wa.pwave.CyclePq[g][c] > Extended(0.3))
            ++without_p;
    }
    return static_cast<double>(e.length) / 3 <= aberrant ? kKindAberrant : kKindPlain;
}

// A normal cycle followed by a long stretch before the episode: the escape
// code, and the classification of the pause.
void NotePauseBefore(const Episode& e) {
    WorkArea& wa = WA();
    const int g = e.group, s = e.start;
    if (s <= 1 || Status(g, s - 1) != kNormal) return;
    const long double mean = wa.cycles.MeanRrInterval;
    const int16_t before = Rr(g, s - 1);
    if (!(before > Extended(kPauseFactor) * mean)) return;
    if (!(s > 2 || before > Extended(kFirstCyclePauseFactor) * mean)) return;
    wa.meas.Measurements.EcgCodes[ecg_code::kEscape] = 2;
    int16_t counter = 0;
    FindBlockedPWave(static_cast<int16_t>(g), static_cast<int16_t>(s), 0, counter);
}

// Whether the episode's intervals leave room for a QRS-form kind: not fast,
// P waves credible (unless the atria fibrillate), and more than a fifth of
// its intervals long.
bool MayHaveQrsFormKind(const Episode& e, int16_t second_shortest, int32_t without_p) {
    const WorkArea& wa = WA();
    const int g = e.group;
    if (second_shortest < kFastInterval) return false;
    const double m = e.length;
    if (wa.final_stage.RhythmFlags[kFibrillation] == 0 && without_p > m / 2) return false;
    const long double mean = wa.cycles.MeanRrInterval;
    int32_t long_intervals = 0;
    for (int c = e.start + 1; c <= e.last(); ++c) {
        const int16_t rr = Rr(g, c - 1);
        if (rr > Extended(0.95) * mean || (rr > kLongIntervalFloor && rr > Extended(0.95) * Rr(g, c)))
            ++long_intervals;
    }
    return long_intervals > Extended(0.2) * (m - 1);
}

// The QRS-form kind of the episode, or the kind of the counts when the form
// gives none (or when a migration explains the cycles).
uint8_t QrsFormKind(const Episode& e, uint8_t kind) {
    const WorkArea& wa = WA();
    const int g = e.group;
    int32_t c7 = 0, c8 = 0, c9 = 0, migrating = 0;
    for (int c = e.start; c <= e.last(); ++c) {
        if (PreExcited(g, c)) ++c9;
        if (FormInLeads(g, c, IsRightBundleLead, false)) ++c7;
        if (FormInLeads(g, c, IsLeftBundleLead, false)) ++c8;
        if (wa.migration.MigrationMark[g][c] > 0) ++migrating;
    }
    const double m = e.length;
    if (c9 > m / 2) return kKindPreExcited;
    if (wa.final_stage.RhythmFlags[kFibrillation] == 0 && migrating >= m / 3) return kind;
    if (c7 >= m / 2) kind = kKindRightBundle;
    if (c8 >= m / 2) kind = kKindLeftBundle;
    return kind;
}

bool ShowsKindForm(int g, int c, uint8_t kind) {
    switch (kind) {
        case kKindRightBundle: return FormInLeads(g, c, IsRightBundleLead, true);
        case kKindLeftBundle: return FormInLeads(g, c, IsLeftBundleLead, true);
        default: return PreExcited(g, c);
    }
}

// The first two cycles of the episode that show the kind's form are its
// references; every cycle that resembles one of them takes the kind.
void RelabelByReferences(const Episode& e, uint8_t kind) {
    const int16_t g = e.group;
    int16_t r1 = 0, r2 = 0;
    for (int16_t c = e.start; c <= e.last() && r2 == 0; ++c) {
        if (!ShowsKindForm(g, c, kind)) continue;
        if (r1 == 0) {
            r1 = c;
            StoreReferenceDeflections(g, r1);
        } else {
            r2 = c;
            AverageReferenceDeflections(g, r2);
        }
    }
    if (r1 == 0) return;
    for (int16_t c = e.start; c <= e.last(); ++c)
        if (ResemblesReference(g, c, r1) || (r2 > 0 && ResemblesReference(g, c, r2))) Status(g, c) = kind;
}

// The dominant complex of the group: each lead's median over the lead
// vectors of its normal cycles; empty where fewer than three have one.
// Under muscle noise over the complexes (0.3 mV per limb electrode and
// more) the noise peaks detected between the beats can take the normal
// status while the heart's beats, measured wide, are taken for ventricular
// ones: the median of the normal cycles is then no complex that one in
// three of the beats shows.  There the beats of the repeating complex
// (BeatsOfTheRepeatingComplex) give the dominant complex.
std::vector<double> DominantVector(int16_t g) {
    std::vector<int16_t> normal;
    for (int16_t c = 1; c <= WA().cycles.CycleCount[g]; ++c)
        if (Status(g, c) == kNormal) normal.push_back(c);
    std::vector<double> dominant = MedianLeadVector(g, normal);
    if (!MuscleNoiseOverComplexes() || (!dominant.empty() && ShownByAThirdOfTheBeats(g, dominant))) return dominant;
    const std::vector<int16_t> repeating = BeatsOfTheRepeatingComplex(g);
    return repeating.empty() ? dominant : MedianLeadVector(g, repeating);
}

// The cycle's complex is a ventricular one of its own: unlike the dominant
// complex and at least half its size.  A cycle without a lead vector (no
// fused QRS onset, or no end after it, where the noise swamps the walks)
// shows no complex that can be told, and is not counted as one.
bool OwnVentricularComplex(int16_t g, int16_t c, const std::vector<double>& dominant) {
    const std::vector<double> v = BeatLeadVector(g, c);
    if (v.empty()) return false;
    const ComplexComparison x = CompareComplexes(v, dominant);
    return !x.Like(kSameComplexCosine) && x.Reaches(kHalfSize);
}

// Under muscle noise the onset and end walks of a normal complex stop at
// the noise excursions beside it, so that it is measured wide and taken
// for a ventricular one, and noise peaks between the beats are detected as
// early complexes: three such cycles in a row made runs of a ventricular
// rhythm, some at 75 per minute, some at 250 and more.  The normal
// complexes among them keep the dominant complex's lead vector; the noise
// peaks are small beside it and of any direction.  The beats of a
// ventricular run under the same noise are of one complex unlike the
// dominant one and of its size or larger.  Such a run needs three cycles
// of a ventricular complex of their own; a group without a dominant
// complex to compare with keeps its runs.
bool HoldsVentricularComplexes(const Episode& e) {
    const std::vector<double> dominant = DominantVector(e.group);
    if (dominant.empty()) return true;
    int own = 0;
    for (int16_t c = e.start; c <= e.last(); ++c)
        if (OwnVentricularComplex(e.group, c, dominant)) ++own;
    return own >= kFewestOwnComplexes;
}

void HandleEpisode(const Episode& e) {
    WorkArea& wa = WA();
    const int16_t i2 = SecondShortestInterval(e);
    if (i2 == kNoInterval) return;
    float& episode_rate = wa.meas.Measurements.Values[0][ecg_field::kEpisodeRate];
    const int32_t rate = RoundHalfEven(15000.0 / i2);
    if (rate > episode_rate) episode_rate = static_cast<float>(rate);

    int32_t without_p = 0;
    uint8_t kind = AberrantOrPlainKind(e, without_p);
    NotePauseBefore(e);
    if (MayHaveQrsFormKind(e, i2, without_p)) kind = QrsFormKind(e, kind);
    wa.final_stage.EpisodeFlags[kind] = 1;
    if (kind == kKindAberrant || kind == kKindPlain) {
        for (int c = e.start; c <= e.last(); ++c) Status(e.group, c) = kVentricularRun;
        return;
    }
    RelabelByReferences(e, kind);
}

// In a recording of several groups the highest QRS-form kind found goes to
// the run and aberrant cycles of every group whose cycles are not much
// faster than its mean (or whose atria flutter or fibrillate).
void CarryOverQrsFormKind() {
    WorkArea& wa = WA();
    const auto& flags = wa.final_stage.EpisodeFlags;
    uint8_t highest = 0;
    for (uint8_t k = kKindRightBundle; k <= kKindPreExcited; ++k)
        if (flags[k] != 0) highest = k;
    if (!(wa.layout.GroupCount > 1 && (flags[kKindAberrant] != 0 || flags[kKindPlain] != 0) && highest > kKindPlain))
        return;
    const auto& rhythm_flags = wa.final_stage.RhythmFlags;
    const bool atria_unsteady = rhythm_flags[kPossibleFlutter] != 0 || rhythm_flags[kFibrillation] != 0 ||
                                rhythm_flags[kFlutterIrregular] != 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const int n = wa.cycles.CycleCount[g];
        int32_t sum = 0, count = 0;
        for (int c = 1; c <= n; ++c)
            if (Status(g, c) == kAberrant || Status(g, c) == kVentricularRun) {
                sum = AddInt32(sum, Rr(g, c));
                ++count;
            }
        if (count == 0) continue;
        const int32_t mean = RoundHalfEven(static_cast<double>(sum) / count);
        if (!(atria_unsteady || mean > Extended(0.7) * wa.beatpass.GroupMeanRrInterval[g])) continue;
        for (int c = 1; c <= n; ++c)
            if (Status(g, c) == kAberrant || Status(g, c) == kVentricularRun) Status(g, c) = highest;
    }
}

}  // namespace

std::vector<double> DominantLeadVector(int16_t group) { return DominantVector(group); }

// Under muscle noise (see HoldsVentricularComplexes) a single cycle taken
// for a ventricular extrasystole is one only where its complex is a
// ventricular one of its own, unlike the dominant complex and as large as a
// beat's: kSingleExtrasystoleSize of the dominant one's size or more (a
// cycle of a run, half its size or more, as the episode rules ask).  A
// cycle that keeps the dominant complex (at least half its size) is a
// normal beat measured wide under the noise, and is told first, so that a
// noise peak beside it is judged as a single cycle; a cycle small beside it, or
// unlike it and smaller than a beat's complex, is a noise peak detected
// between the beats and takes no part in the ectopy.  (The noise peaks
// taken for interpolated extrasystoles measure 0.5 to 0.9 of the dominant
// complex, the drawn ventricular extrasystoles under the same noise 1.0 to
// 1.5 of it.)
void SetAsideNoisePeaksAmongVentricularCycles() {
    if (!MuscleNoiseOverComplexes()) return;
    for (int16_t g = 1; g <= WA().layout.GroupCount; ++g) {
        const std::vector<double> dominant = DominantVector(g);
        if (dominant.empty()) continue;
        // The beats measured wide first: a noise peak beside one of them
        // stands alone among the beats, no pair or run.
        for (int16_t c = 1; c <= WA().cycles.CycleCount[g]; ++c) {
            if (Status(g, c) != kVentricular) continue;
            const std::vector<double> v = BeatLeadVector(g, c);
            if (v.empty()) continue;
            const ComplexComparison x = CompareComplexes(v, dominant);
            if (x.Like(kSameComplexCosine) && x.Reaches(kHalfSize)) Status(g, c) = kNormal;
        }
        for (int16_t c = 1; c <= WA().cycles.CycleCount[g]; ++c) {
            if (Status(g, c) != kVentricular) continue;
            const std::vector<double> v = BeatLeadVector(g, c);
            if (v.empty()) continue;
            // The cycles of a run keep the episode rules' bound, half the
            // dominant complex's size.
            const bool single = (c == 1 || Status(g, c - 1) != kVentricular) &&
                                (c == WA().cycles.CycleCount[g] || Status(g, c + 1) != kVentricular);
            const ComplexComparison x = CompareComplexes(v, dominant);
            const bool like_dominant = x.Like(kSameComplexCosine);
            if (!like_dominant && x.Reaches(single ? kSingleExtrasystoleSize : kHalfSize)) continue;
            Status(g, c) = like_dominant && x.Reaches(kHalfSize) ? kNormal : kExcluded;
        }
    }
}

void FindVentricularEpisode() {
    WorkArea& wa = WA();
    const bool under_noise = MuscleNoiseOverComplexes();
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        const int n = wa.cycles.CycleCount[g];
        int c = 1;
        while (c <= n) {
            if (Status(g, c) < kVentricular) {
                ++c;
                continue;
            }
            const int start = c;
            while (c <= n && Status(g, c) >= kVentricular) ++c;
            const int length = c - start;
            const Episode e{g, static_cast<int16_t>(start), static_cast<int16_t>(length)};
            if (length >= 3 && (!under_noise || HoldsVentricularComplexes(e))) HandleEpisode(e);
            ++c;  // the cycle that ended the run is not of ventricular kind
        }
    }
    CarryOverQrsFormKind();
}

}  // namespace ecg
