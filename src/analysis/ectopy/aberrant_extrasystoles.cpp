// Aberrant extrasystoles: the class of the supraventricular cycles
// conducted with aberration (status 5) of every lead group in
// AberrantEctopyCode and whole-ECG code 26, and the codes of early,
// late (escape), polytopic and polymorphic aberrant extrasystoles.  In the
// patterns a premature cycle of normal form (status 1) counts with the
// aberrant ones as long as one of the cycles concerned is aberrant.  For
// each group:
//   1. single cycles: a short coupling makes an early aberrant complex
//      (code 29 := 3); a cycle after a pause is late (code 30), any other
//      an extrasystole (class 2), and so is every one under flutter or
//      fibrillation, the first cycle and a cycle after an excluded one; a
//      group without an extrasystole ends here;
//   2. every third cycle, found twice: class 3;
//   3. every second cycle, found once: class 4;
//   4. an aberrant pair: class 5 (after a pause also code 30 := 3);
//      several single extrasystoles: class 6;
//   5. code 26 takes the class when it is higher;
//   6. the coupling spread of the single cycles, or the pause test under
//      flutter or fibrillation (code 27 := 2);
//   7. forms against the group's first aberrant cycle (code 28 := 2).
// No status is changed.  Intervals are samples at 250 per second.
#include "analysis/ectopy/ectopy.h"
#include "analysis/ectopy/extrasystole_rules.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {

using namespace rhythm;
using namespace tpar;
using extrasystole::Rr;
using extrasystole::Status;

namespace {

constexpr int16_t kNoShortest = 1000;  // start of the shortest-interval searches, samples

bool PrematureOrAberrant(uint8_t s) { return s == kSupraventricular || s == kAberrant; }

// Both cycles premature, at least one of them aberrant.
bool AberrantTogether(int g, int a, int b) {
    return PrematureOrAberrant(Status(g, a)) && PrematureOrAberrant(Status(g, b)) &&
           (Status(g, a) == kAberrant || Status(g, b) == kAberrant);
}

int16_t& Code(int k) { return WA().meas.Measurements.EcgCodes[k]; }
uint8_t& ClassOfGroup() { return WA().final_stage.AberrantEctopyCode; }

void ClassifySingleCycles(int g) {
    const int n = WA().cycles.CycleCount[g];
    const int16_t m = WA().cycles.MeanRrInterval;
    for (int i = 1; i <= n; ++i) {
        if (Status(g, i) != kAberrant) continue;
        // A short coupling marks the cycle whatever else it is.
        if (i > 1 && Rr(g, i - 1) < 115 && Rr(g, i - 1) < Extended(0.85) * m) Code(ecg_code::kAberrantEarly) = 3;
        if (extrasystole::AtrialFlutterOrFibrillation() || i == 1 || Status(g, i - 1) == kExcluded) {
            ClassOfGroup() = 2;
        } else if (extrasystole::FollowsPause(g, i)) {
            Code(ecg_code::kAberrantEscape) = extrasystole::EscapeCode(g, i);
            extrasystole::ClassifyPauseBefore(g, i);
        } else {
            ClassOfGroup() = 2;
        }
    }
}

// Every third cycle (found at least twice) and every second cycle (found
// once); then aberrant pairs, and several single extrasystoles.
void ClassifyPatterns(int g) {
    const int n = WA().cycles.CycleCount[g];
    int16_t thirds = 0, seconds = 0;
    for (int i = 4; i <= n; ++i)
        if (AberrantTogether(g, i, i - 3) && Status(g, i - 1) == kNormal && Status(g, i - 2) == kNormal)
            thirds = ToInt16(thirds + 1);
    if (thirds > 1) ClassOfGroup() = 3;
    for (int i = 3; i <= n; ++i)
        if (AberrantTogether(g, i, i - 2) && Status(g, i - 1) == kNormal) seconds = ToInt16(seconds + 1);
    if (seconds > 0) ClassOfGroup() = 4;

    // The last cycle has no successor and is never counted here.
    int16_t count = 0;
    for (int i = 1; i <= n - 1; ++i) {
        if (Status(g, i) == kAberrant) count = ToInt16(count + 1);
        if (!AberrantTogether(g, i, i + 1)) continue;
        ClassOfGroup() = 5;
        if (extrasystole::FollowsPause(g, i)) {
            Code(ecg_code::kAberrantEscape) = 3;
            extrasystole::ClassifyPauseBefore(g, i);
        }
    }
    if (count > 1 && ClassOfGroup() == 2) ClassOfGroup() = 6;
}

// Coupling intervals of the single aberrant cycles: those after a normal
// cycle at no more than 1.1 mean RR (a cycle followed by another aberrant
// one counts on its own coupling interval).
void CompareCouplings(int g) {
    const int n = WA().cycles.CycleCount[g];
    const int16_t m = WA().cycles.MeanRrInterval;
    int16_t count = 0, longest = 0, shortest = kNoShortest, shortest_after = kNoShortest;
    for (int i = 2; i <= n; ++i) {
        if (!(Status(g, i) == kAberrant && Status(g, i - 1) == kNormal && Rr(g, i - 1) <= Extended(1.1) * m))
            continue;
        count = ToInt16(count + 1);
        if (Rr(g, i - 1) > longest) longest = Rr(g, i - 1);
        if (Rr(g, i - 1) < shortest) shortest = Rr(g, i - 1);
        if (Rr(g, i) < shortest_after) shortest_after = Rr(g, i);
    }
    const int spread = longest - shortest;
    if (spread > 20 && spread > Extended(0.1) * m) {
        Code(ecg_code::kAberrantPolytopic) = 2;
        return;
    }
    if (extrasystole::AtrialFlutterOrFibrillation() && shortest_after < Extended(1.2) * m &&
        (spread > 15 || m < 100 || count == 1))
        Code(ecg_code::kAberrantPolytopic) = 2;
}

// Forms of the later aberrant cycles against the group's first one.
void CompareForms(int g) {
    const int n = WA().cycles.CycleCount[g];
    int reference = 0;
    for (int i = 1; i < n && reference == 0; ++i)
        if (Status(g, i) == kAberrant && (i > 1 || Rr(g, 0) > 60)) reference = i;
    if (reference == 0) return;
    StoreReferenceDeflections(g, reference);
    for (int i = reference + 1; i <= n; ++i)
        if (Status(g, i) == kAberrant && extrasystole::DeviatesFromReference(g, i, reference))
            Code(ecg_code::kAberrantPolymorphic) = 2;
}

void ClassifyGroup(int g) {
    ClassOfGroup() = 0;
    ClassifySingleCycles(g);
    if (ClassOfGroup() < 2) return;
    ClassifyPatterns(g);
    if (Code(ecg_code::kAberrantClass) < ClassOfGroup()) Code(ecg_code::kAberrantClass) = ClassOfGroup();
    CompareCouplings(g);
    CompareForms(g);
}

}  // namespace

void ClassifyAberrantExtrasystoles() {
    for (int g = 1; g <= WA().layout.GroupCount; ++g) ClassifyGroup(g);
}

}  // namespace ecg
