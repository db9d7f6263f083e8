// Ventricular extrasystoles: the class of the ventricular-kind cycles
// (statuses 4 and 10) of every lead group in VentricularEctopyCode and
// whole-ECG code 21, and the codes of late (escape) complexes, polytopic,
// polymorphic, early and interpolated extrasystoles.  For each group:
//    1. single cycles: a cycle after a pause is late (code 25), any other
//       status-4 cycle an extrasystole (class 2); under flutter or
//       fibrillation every one is an extrasystole; a group without an
//       extrasystole and without status-10 cycles ends here;
//    2. every third cycle ventricular, found twice: class 3;
//    3. every second cycle ventricular, found twice: class 4;
//    4. two in a row: class 5 (after a pause also code 25 := 3); several
//       single extrasystoles: class 6;
//    5. code 21 takes the class when it is higher;
//    6. the coupling spread of the single extrasystoles (code 22 := 2);
//    7. the pause test under flutter or fibrillation (code 22 := 2);
//    8. forms against the group's reference ectopic cycle (code 23 := 2);
//    9. couplings that deviate from their mean (code 22 := 3), and
//       intervals between ectopic cycles in multiples of the shortest one
//       (code 22 := 4);
//   10. early cycles within the expected QT (code 24 := 2) and interpolated
//       ones without a pause (code 24 := 4).
// The statuses are read as the earlier ectopy steps left them; none is
// changed.  Intervals are samples at 250 per second.
#include <algorithm>
#include <cstdlib>

#include "analysis/ectopy/ectopy.h"
#include "analysis/ectopy/extrasystole_rules.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

using namespace rhythm;
using namespace tpar;
using extrasystole::Rr;
using extrasystole::Status;

namespace {

// Start values of the interval searches: no interval of the analysed
// record reaches 1000 samples (4 s) between two counted cycles.
constexpr int16_t kNoShortest = 1000;

bool VentricularKind(uint8_t s) { return s == kVentricular || s == kVentricularKind; }
bool VentricularKindAt(int g, int c) { return VentricularKind(Status(g, c)); }

int16_t& Code(int k) { return WA().meas.Measurements.EcgCodes[k]; }
uint8_t& ClassOfGroup() { return WA().beatpass.VentricularEctopyCode; }

// Single cycles.  Returns the number of status-10 cycles that are neither
// late nor under flutter or fibrillation.
int16_t ClassifySingleCycles(int g) {
    const int n = WA().cycles.CycleCount[g];
    const int16_t m = WA().cycles.MeanRrInterval;
    int16_t count10 = 0;
    for (int i = 1; i <= n; ++i) {
        if (!VentricularKindAt(g, i)) continue;
        if (extrasystole::AtrialFlutterOrFibrillation()) {
            ClassOfGroup() = 2;
        } else if (i == 1 && Rr(g, 0) > Extended(1.3) * m) {
            Code(ecg_code::kVentricularEscape) = 2;  // the first cycle after a long stretch
        } else if (extrasystole::FollowsPause(g, i)) {
            Code(ecg_code::kVentricularEscape) = extrasystole::EscapeCode(g, i);
            extrasystole::ClassifyPauseBefore(g, i);
        } else if (Status(g, i) == kVentricularKind) {
            count10 = ToInt16(count10 + 1);
        } else {
            ClassOfGroup() = 2;
        }
    }
    return count10;
}

// Every third and every second cycle ventricular, each found at least twice;
// then pairs, and several single extrasystoles.
void ClassifyPatterns(int g) {
    const int n = WA().cycles.CycleCount[g];
    int16_t thirds = 0, seconds = 0;
    for (int i = 4; i <= n; ++i)
        if (VentricularKindAt(g, i) && VentricularKindAt(g, i - 3) && Status(g, i - 1) < kVentricular &&
            Status(g, i - 2) < kVentricular)
            thirds = ToInt16(thirds + 1);
    if (thirds > 1) ClassOfGroup() = 3;
    for (int i = 3; i <= n; ++i)
        if (VentricularKindAt(g, i) && VentricularKindAt(g, i - 2) && Status(g, i - 1) < kVentricular)
            seconds = ToInt16(seconds + 1);
    if (seconds > 1) ClassOfGroup() = 4;

    // The last cycle has no successor and is never counted here.
    int16_t count = 0;
    for (int i = 1; i <= n - 1; ++i) {
        if (!VentricularKindAt(g, i)) continue;
        count = ToInt16(count + 1);
        if (!VentricularKindAt(g, i + 1)) continue;
        ClassOfGroup() = 5;
        if (extrasystole::FollowsPause(g, i)) {
            Code(ecg_code::kVentricularEscape) = 3;
            extrasystole::ClassifyPauseBefore(g, i);
        }
    }
    if (count > 1 && ClassOfGroup() == 2) ClassOfGroup() = 6;
}

// Coupling intervals of the single ectopic cycles, those without an
// ectopic neighbour at less than 0.95 mean RR.
struct SingleCouplings {
    int16_t count = 0;          // N1
    int16_t form_matches = 0;   // N1m: of them, of the group's reference form
    int16_t longest = 0;        // Cmax
    int16_t shortest = kNoShortest;  // Cmin
    int16_t shortest_after = kNoShortest;  // Pmin: the interval after the cycle
};

SingleCouplings MeasureSingleCouplings(int g) {
    const int n = WA().cycles.CycleCount[g];
    const long double near = Extended(0.95) * WA().cycles.MeanRrInterval;
    SingleCouplings sc;
    for (int i = 2; i <= n; ++i) {
        if (!VentricularKindAt(g, i)) continue;
        const bool apart_before = !VentricularKindAt(g, i - 1) || Rr(g, i - 1) > near;
        const bool apart_after = i == n || !VentricularKindAt(g, i + 1) || Rr(g, i) > near;
        if (!(apart_before && apart_after)) continue;
        sc.count = ToInt16(sc.count + 1);
        if (WA().final_stage.CycleFormMatch[g][i] == 1) sc.form_matches = ToInt16(sc.form_matches + 1);
        if (Rr(g, i - 1) > sc.longest) sc.longest = Rr(g, i - 1);
        if (Rr(g, i - 1) < sc.shortest) sc.shortest = Rr(g, i - 1);
        if (Rr(g, i) < sc.shortest_after) sc.shortest_after = Rr(g, i);
    }
    return sc;
}

// Under flutter or fibrillation an ectopic cycle whose coupling is no
// shorter than the conducted intervals and whose following interval is
// not a compensating pause is a conducted beat of the same kind.
void PauseTestUnderFlutter(int g, const SingleCouplings& sc) {
    const int n = WA().cycles.CycleCount[g];
    int16_t conducted_shortest = kNoShortest, conducted_longest = 0;  // Nmin, Nmax
    for (int i = 2; i <= n; ++i) {
        const uint8_t s = Status(g, i);
        if (s != kExcluded && !VentricularKind(s) && Rr(g, i - 1) < conducted_shortest)
            conducted_shortest = Rr(g, i - 1);
        if (!VentricularKindAt(g, i - 1) && Rr(g, i - 1) > conducted_longest) conducted_longest = Rr(g, i - 1);
    }
    if (!(sc.shortest < kNoShortest && sc.shortest > Extended(0.95) * conducted_shortest &&
          sc.shortest_after < Extended(1.05) * conducted_longest))
        return;
    const double r = static_cast<double>(sc.shortest_after) / sc.shortest;
    if (r < 1.4 || (r < 1.5 && sc.form_matches > 0)) Code(ecg_code::kVentricularPolytopic) = 2;
}

void CompareCouplings(int g, const SingleCouplings& sc) {
    const int spread = sc.longest - sc.shortest;
    if (spread > 20) {
        Code(ecg_code::kVentricularPolytopic) = 2;
        return;
    }
    if (extrasystole::AtrialFlutterOrFibrillation() &&
        (spread > 15 || sc.count == 1 || WA().cycles.MeanRrInterval < 100))
        PauseTestUnderFlutter(g, sc);
}

// Forms of the later ectopic cycles against the group's first ectopic cycle
// with a T wave before it and a QRS onset of its own.
void CompareForms(int g) {
    WorkArea& wa = WA();
    const int n = wa.cycles.CycleCount[g];
    auto comparable = [&](int i) { return wa.twave.TEnd[g][i - 1] > 0 && wa.points.CycleReference[g][i] > 0; };
    int reference = 0;
    for (int i = 1; i < n && reference == 0; ++i)
        if (VentricularKindAt(g, i) && (i > 1 || Rr(g, 0) > 60) && comparable(i)) reference = i;
    if (reference == 0) return;
    StoreReferenceDeflections(g, reference);
    // A stretch of 150 samples or less after the last cycle leaves no room
    // for its T wave.
    const int last = Rr(g, n) > 150 ? n : n - 1;
    for (int i = std::max(2, reference + 1); i <= last; ++i)
        if (VentricularKindAt(g, i) && Status(g, i - 1) < kVentricular && comparable(i) &&
            extrasystole::DeviatesFromReference(g, i, reference))
            Code(ecg_code::kVentricularPolymorphic) = 2;
}

// Ectopic cycles of step 9's multiple-interval test: the ventricular kind
// and the bundle-branch form of V1 and V2.
bool EctopicForMultiples(uint8_t s) { return VentricularKind(s) || s == kEpisodeClass7; }

// Intervals between successive ectopic cycles that are all about 1, 2 or 3
// times the shortest one make a parasystole-like rhythm: code 22 := 4.
void TestMultipleIntervals(int g) {
    const int n = WA().cycles.CycleCount[g];
    // Pairs of ectopic cycles, held in 32 bits: a long run of ectopic
    // cycles has more pairs than a 16-bit count holds.
    int32_t pairs = 0;
    int16_t shortest = kNoShortest;  // Dmin
    for (int i = 1; i <= n - 1; ++i) {
        if (!EctopicForMultiples(Status(g, i))) continue;
        int16_t d = 0;
        for (int j = i + 1; j <= n; ++j) {
            d = ToInt16(d + Rr(g, j - 1));
            if (!EctopicForMultiples(Status(g, j))) continue;
            ++pairs;
            if (d < shortest) shortest = d;
        }
    }
    if (pairs < 3 || shortest == kNoShortest) return;
    const long double dmin = shortest;
    for (int i = 1; i <= n - 1; ++i) {
        if (!EctopicForMultiples(Status(g, i))) continue;
        int16_t d = 0;
        int j = i + 1;
        for (; j <= n; ++j) {
            d = ToInt16(d + Rr(g, j - 1));
            if (EctopicForMultiples(Status(g, j))) break;
        }
        if (j > n) continue;  // no later ectopic cycle
        const bool once = d < Extended(1.1) * dmin;
        const bool twice = d > Extended(1.8) * dmin && d < Extended(2.2) * dmin && d > 2 * shortest - 60 &&
                           d < 2 * shortest + 60;
        const bool thrice = d > Extended(2.7) * dmin && d < Extended(3.3) * dmin && d > 3 * shortest - 70 &&
                            d < 3 * shortest + 70;
        if (!(once || twice || thrice)) return;
    }
    Code(ecg_code::kVentricularPolytopic) = 4;
}

// Coupling intervals of the ectopic cycles about their mean, then the
// multiple-interval test.
void CompareCouplingSpread(int g, int16_t count10) {
    WorkArea& wa = WA();
    if (Code(ecg_code::kVentricularPolymorphic) >= 2) return;
    if (!(Code(ecg_code::kVentricularPolytopic) == 2 || Code(ecg_code::kVentricularEscape) == 2 || count10 > 0)) return;
    const int n = wa.cycles.CycleCount[g];
    const float few = 2.0f * wa.time.RecordLengthFactor;
    int16_t count = 0, sum = 0;
    for (int i = 2; i <= n; ++i)
        if (VentricularKindAt(g, i)) {
            count = ToInt16(count + 1);
            sum = ToInt16(sum + Rr(g, i - 1));
        }
    if (static_cast<float>(count) < few) {
        if (count10 > 0) Code(ecg_code::kVentricularPolytopic) = 3;
        return;
    }
    if (count == 2 && wa.final_stage.AberrantReturnFlag == 0 && count10 == 0) return;
    if (count == 0) return;  // no coupling to average
    const int32_t mean = RoundHalfEven(static_cast<double>(sum) / count);
    int16_t deviating = 0;
    for (int i = 2; i <= n; ++i)
        if (VentricularKindAt(g, i) && std::abs(mean - Rr(g, i - 1)) >= 15) deviating = ToInt16(deviating + 1);
    if (static_cast<float>(deviating) < few || deviating < Extended(0.4) * count) return;
    if (ClassOfGroup() == 4 || wa.final_stage.AberrantReturnFlag > 0 || count10 > 0)
        Code(ecg_code::kVentricularPolytopic) = 3;
    TestMultipleIntervals(g);
}

// Position of the QRS onset of a cycle: its reference when there is one,
// else the onset fused across the group's leads (0 = none).
int32_t OnsetOf(int g, int c) {
    const int32_t ref = WA().points.CycleReference[g][c];
    return ref > 0 ? ref : WA().beatpass.FusedQrsOnset[g][c];
}

bool NormalOrFormClass(uint8_t s) { return s == kNormal || s > kVentricularRun; }

// A status-4 cycle after a normal (or QRS-form) cycle is early when it
// starts within the expected QT of its predecessor, interpolated when the
// two intervals around it add up to less than about one normal interval.
void FindEarlyAndInterpolated(int g) {
    WorkArea& wa = WA();
    const int n = wa.cycles.CycleCount[g];
    const int16_t qt = wa.qtnorms.ExpectedQtSamples;
    const int32_t normal = wa.beatresults.NormalMeanRrInterval;
    for (int i = 2; i <= n; ++i) {
        if (Status(g, i) != kVentricular || !NormalOrFormClass(Status(g, i - 1))) continue;
        const int32_t p = OnsetOf(g, i), q = OnsetOf(g, i - 1);
        if (p > 0 && q > 0) {
            if (p <= q + qt) Code(ecg_code::kVentricularEarly) = 2;
        } else if (Rr(g, i - 1) < Extended(0.97) * qt) {
            Code(ecg_code::kVentricularEarly) = 2;
        }
        if (i < n && NormalOrFormClass(Status(g, i + 1)) && Rr(g, i) > 0) {
            const int32_t around = Rr(g, i - 1) + Rr(g, i);
            if (around < normal + 25 || 1.25f * static_cast<float>(normal) > static_cast<float>(around))
                Code(ecg_code::kVentricularEarly) = 4;
        }
    }
}

void ClassifyGroup(int g) {
    ClassOfGroup() = 0;
    const int16_t count10 = ClassifySingleCycles(g);
    if (ClassOfGroup() < 2 && count10 == 0) return;
    ClassifyPatterns(g);
    if (Code(ecg_code::kVentricularClass) < ClassOfGroup()) Code(ecg_code::kVentricularClass) = ClassOfGroup();
    CompareCouplings(g, MeasureSingleCouplings(g));
    CompareForms(g);
    CompareCouplingSpread(g, count10);
    FindEarlyAndInterpolated(g);
}

}  // namespace

void ClassifyVentricularExtrasystoles() {
    for (int g = 1; g <= WA().layout.GroupCount; ++g) ClassifyGroup(g);
}

}  // namespace ecg
