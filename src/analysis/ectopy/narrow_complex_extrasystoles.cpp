// Supraventricular extrasystoles of normal QRS form (status 1): the class
// of every lead group in AtrialEctopyCode and whole-ECG code 17, and the
// codes of polytopic and early ones.  For each group:
//   1. presence of a status-1 cycle (class 2); a group without one ends
//      here;
//   2. every third cycle, found twice: class 3;
//   3. every second cycle, found once: class 4;
//   4. two in a row from the third cycle on: class 5; several from the
//      third cycle on: class 6;
//   5. code 17 takes the class when it is higher;
//   6. the coupling spread (code 18 := 2);
//   7. early cycles after a normal one: the onset within 0.9 expected QT
//      (code 19 := 2), or an atrial wave that deforms the preceding T wave
//      in enough leads while the complex follows that T wave closely
//      (code 19 := 3).
// No status is changed.  Intervals are samples at 250 per second, T-wave
// amplitudes millimetres, the T angle degrees.
#include "analysis/ectopy/ectopy.h"
#include "analysis/ectopy/extrasystole_rules.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"
#include "records/tpar.h"

namespace ecg {

using namespace rhythm;
using namespace tpar;
using extrasystole::Rr;
using extrasystole::Status;

namespace {

constexpr int16_t kNoShortest = 1000;  // start of the shortest-interval search, samples
// A complex that starts less than this many samples after the preceding
// T end may hide its atrial wave in that T wave.
constexpr int32_t kCloseToTEnd = 26;

int16_t& Code(int k) { return WA().meas.Measurements.EcgCodes[k]; }
uint8_t& ClassOfGroup() { return WA().final_stage.AtrialEctopyCode; }
bool PrematureAt(int g, int c) { return Status(g, c) == kSupraventricular; }

void ClassifyPatterns(int g) {
    const int n = WA().cycles.CycleCount[g];
    int16_t thirds = 0, seconds = 0;
    for (int i = 4; i <= n; ++i)
        if (PrematureAt(g, i) && PrematureAt(g, i - 3) && Status(g, i - 1) == kNormal &&
            Status(g, i - 2) == kNormal)
            thirds = ToInt16(thirds + 1);
    if (thirds > 1) ClassOfGroup() = 3;
    for (int i = 3; i <= n; ++i)
        if (PrematureAt(g, i) && PrematureAt(g, i - 2) && Status(g, i - 1) == kNormal)
            seconds = ToInt16(seconds + 1);
    if (seconds > 0) ClassOfGroup() = 4;

    // The first two cycles of a group are left out of the pairs.
    int16_t count = 0;
    for (int i = 3; i <= n; ++i) {
        if (!PrematureAt(g, i)) continue;
        count = ToInt16(count + 1);
        if (PrematureAt(g, i - 1)) ClassOfGroup() = 5;
    }
    if (count > 1 && ClassOfGroup() == 2) ClassOfGroup() = 6;
}

// Coupling intervals of the status-1 cycles after a normal cycle (the
// second cycle of a group whatever its predecessor).
void CompareCouplings(int g) {
    const int n = WA().cycles.CycleCount[g];
    int16_t longest = 0, shortest = kNoShortest;
    for (int i = 2; i <= n; ++i) {
        if (!(PrematureAt(g, i) && (Status(g, i - 1) == kNormal || i == 2))) continue;
        if (Rr(g, i - 1) > longest) longest = Rr(g, i - 1);
        if (Rr(g, i - 1) < shortest) shortest = Rr(g, i - 1);
    }
    const int spread = longest - shortest;
    if (spread > 20 && spread > Extended(0.1) * WA().cycles.MeanRrInterval)
        Code(ecg_code::kSupraventricularPolytopic) = 2;
}

int32_t OnsetOf(int g, int c) {
    const int32_t ref = WA().points.CycleReference[g][c];
    return ref > 0 ? ref : WA().beatpass.FusedQrsOnset[g][c];
}

// How far the T wave of the lead in cycle c rises above the lead's typical
// T wave (the larger of the positive and negative parts, millimetres), and
// whether that difference counts as a deformation: above 2 mm, or above
// 0.7 mm with a steepened T angle, an extra apex, or 0.3 of both parts of
// the typical T wave.
bool TWaveDeformed(int16_t lead, int c, float& d) {
    WorkArea& wa = WA();
    const auto& cycle = wa.points.CycleMeasures[lead][c];
    const auto& row = wa.meas.Measurements.Values[lead];
    const float d13 = cycle[cycle_field::kTPositive] - row[lead_field::kTPositive];
    const float d14 = cycle[cycle_field::kTNegative] - row[lead_field::kTNegative];
    d = d14 > d13 ? d14 : d13;
    if (d > 2.0f) return true;
    if (!(d > Extended(0.7))) return false;
    const float angle = cycle[cycle_field::kTAngle];
    return (angle > 2.0f * row[lead_field::kTAngle] && angle > 90.0f) || wa.points.THumpPosition[lead][c] > 0 ||
           (d > Extended(0.3) * row[lead_field::kTPositive] && d > Extended(0.3) * row[lead_field::kTNegative]);
}

// The atrial wave of cycle i hidden in the T wave of cycle i - 1.
bool AtrialWaveInPrecedingT(int g, int i) {
    WorkArea& wa = WA();
    const int32_t onset = wa.beatpass.FusedQrsOnset[g][i];
    if (!(onset > 0 && onset - wa.twave.TEnd[g][i - 1] < kCloseToTEnd)) return false;
    int16_t leads = 0;  // K
    float sum = 0.0f;   // the differences of the counted leads
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(g, k);
        if (wa.lead_complexes.LeadCycleClass[lead][i - 1] != 0) continue;
        float d = 0.0f;
        if (!TWaveDeformed(lead, i - 1, d)) continue;
        leads = ToInt16(leads + 1);
        sum += d;
    }
    return (leads > 1 && sum > Extended(2.6)) ||
           (wa.layout.ChannelsPerGroup <= 4 && leads > 0 && sum > Extended(1.6));
}

void FindEarlyCycles(int g) {
    WorkArea& wa = WA();
    const int n = wa.cycles.CycleCount[g];
    const int16_t qt = wa.qtnorms.ExpectedQtSamples;
    for (int i = 2; i <= n; ++i) {
        if (!(PrematureAt(g, i) && Status(g, i - 1) == kNormal)) continue;
        const int32_t p = OnsetOf(g, i), q = OnsetOf(g, i - 1);
        if (p > 0 && q > 0) {
            if (p <= q + RoundHalfEven(static_cast<double>(Extended(0.9) * qt)))
                Code(ecg_code::kSupraventricularEarly) = 2;
        } else if (Rr(g, i - 1) < Extended(0.9) * qt) {
            Code(ecg_code::kSupraventricularEarly) = 2;
        }
        if (AtrialWaveInPrecedingT(g, i)) Code(ecg_code::kSupraventricularEarly) = 3;
    }
}

void ClassifyGroup(int g) {
    ClassOfGroup() = 0;
    const int n = WA().cycles.CycleCount[g];
    for (int i = 1; i <= n; ++i)
        if (PrematureAt(g, i)) ClassOfGroup() = 2;
    if (ClassOfGroup() < 2) return;
    ClassifyPatterns(g);
    if (Code(ecg_code::kSupraventricularClass) < ClassOfGroup())
        Code(ecg_code::kSupraventricularClass) = ClassOfGroup();
    CompareCouplings(g);
    FindEarlyCycles(g);
}

}  // namespace

void ClassifyNarrowComplexExtrasystoles() {
    for (int g = 1; g <= WA().layout.GroupCount; ++g) ClassifyGroup(g);
}

}  // namespace ecg
