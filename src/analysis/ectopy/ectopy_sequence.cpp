// The ectopy sequence of the final stage: the relabelling rules that run
// after the rhythm analysis, interleaved with the ectopy analyses, with the
// censuses that recompute the ectopy marks between them.  In this order:
//    1. a normal early cycle between a premature neighbour and a following
//       premature or late cycle becomes supraventricular;
//    2. the QRS duration of every cycle and their mean over normal cycles;
//    3. in complete AV block, supraventricular cycles that do not come
//       early against the atrial interval become normal;
//    4. census of supraventricular cycles;
//    5. the polarity vote of the ventricular cycles;
//    6. ventricular cycles whose QRS matches the averaged cycle become
//       aberrant, excluded, supraventricular or normal (only when no cycle
//       is clearly ventricular);
//    7. census of the three kinds of ectopy;
//    8. enlarged ventricular complexes in the dissociated rhythms, else the
//       prematurity check and the aberrant-cycle pass;
//    9. census of ventricular cycles;
//   10. the aberrant-cycle pass again after an aberrant mark;
//   11. ventricular episode and dominant ectopic class;
//   12. an isolated cycle of a ventricular run falls back to a single
//       ventricular cycle;
//   13. ventricular extrasystoles;
//   14. the reverse aberrant pass;
//   15. census of ventricular and aberrant cycles and of the episode
//       classes (global code 31);
//   16. without a ventricular run, episode flags 5 and 6 go;
//   17. extrasystole codes 21..25 back to "none";
//   18. episode class from the QRS-form class of the wide atypical cycles;
//   19. supraventricular episode, ventricular and aberrant extrasystoles;
//   20. the highest episode flag among 1..6 into global code 8;
//   21. the low rhythm classes yield to an ectopic finding;
//   22. repeating supraventricular extrasystoles.
// Intervals are samples at 250 per second; RR[c - 1] ends at cycle c.
#include "analysis/ectopy/ectopy.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {

using namespace rhythm;
using namespace tpar;
using namespace tpar::rhythm_flag;

namespace {

// Short QRS-to-QRS interval below which a complex counts as early whatever
// its width, samples (0.44 s).
constexpr int kShortCoupling = 110;

uint8_t& Status(int g, int c) { return WA().cycles.CycleStatus[g][c]; }
int16_t Rr(int g, int i) { return WA().beatpass.CycleRrIntervals[g][i]; }
int RhythmClass() { return WA().meas.Measurements.EcgCodes[ecg_code::kRhythmClass]; }
bool AnyStatus(uint8_t s) {
    WorkArea& wa = WA();
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c)
            if (Status(g, c) == s) return true;
    return false;
}

bool IsPrematureNeighbour(uint8_t s) {
    return s == kSupraventricular || s == kSupraventricularKind || s == kVentricular || s == kAberrant ||
           s == kVentricularRun;
}

void RelabelBetweenPrematureNeighbours() {
    WorkArea& wa = WA();
    const long double atrial = wa.rhythm.AtrialWaveInterval;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const int n = wa.cycles.CycleCount[g];
        for (int c = 1; c <= n - 1; ++c) {
            if (Status(g, c) != kNormal || c <= 1) continue;
            const bool early = IsEarlyCode(wa.beatpass.CycleRhythmCode[g][c]) || Rr(g, c - 1) <= Extended(0.8) * atrial;
            const uint8_t next = Status(g, c + 1);
            if (early && IsPrematureNeighbour(Status(g, c - 1)) &&
                (next == kSupraventricular || next == kSupraventricularKind ||
                 IsLateCode(wa.beatpass.CycleRhythmCode[g][c + 1])))
                Status(g, c) = kSupraventricular;
        }
    }
}

void MeasureQrsDurations() {
    WorkArea& wa = WA();
    FinalStageState& fs = wa.final_stage;
    fs.MeanNormalQrsSeconds = 0.0f;
    double sum = 0.0;
    int32_t k = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            fs.CycleQrsSeconds[g][c] = static_cast<float>(wa.selection.CycleQrsDuration[g][c] / 250.0);
            if (Status(g, c) == kNormal) {
                sum += fs.CycleQrsSeconds[g][c];
                ++k;
            }
        }
    if (k > 0) fs.MeanNormalQrsSeconds = static_cast<float>(sum / k);
}

void ReturnConductedCyclesInAvBlock() {
    WorkArea& wa = WA();
    if (!(wa.final_stage.AtrialEctopyCode > 0 && RhythmClass() == kCompleteAvBlock)) return;
    const long double atrial = wa.rhythm.AtrialWaveInterval;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c)
            if (Status(g, c) == kSupraventricular && Rr(g, c - 1) > Extended(0.8) * atrial) Status(g, c) = kNormal;
}

void VoteVentricularPolarities() {
    WorkArea& wa = WA();
    if (wa.beatpass.VentricularEctopyCode == 0) return;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c)
            if (Status(g, c) == kVentricular)
                wa.final_stage.CycleFormMatch[g][c] =
                    CountLeadPolarities(static_cast<int16_t>(g), static_cast<int16_t>(c));
}

// The four matching rules of a ventricular cycle whose QRS resembles the
// averaged cycle; the first that matches gives the new status.
void MatchVentricularCycle(int g, int c) {
    WorkArea& wa = WA();
    const FinalStageState& fs = wa.final_stage;
    const AnalysisParameters& p = wa.params;
    const int16_t v = fs.CycleFormMatch[g][c];
    const int16_t d = fs.CycleDeviatingLeads[g][c];
    const int16_t a = fs.CycleSimilarLeads[g][c];
    const int16_t grade = fs.CycleMorphologyTotal[g][c];
    const long double q = fs.CycleQrsSeconds[g][c];
    const long double m = fs.MeanNormalQrsSeconds;
    const long double group_mean = wa.beatpass.GroupMeanRrInterval[g];
    const bool short_after = Rr(g, c) < kShortCoupling;
    if (v == 1 || (d == 0 && a > 2) ||
        (d <= 1 && a >= 2 && (grade <= 4 || (grade <= 7 && a > p.LeadQuorum5)) &&
         (q < Extended(1.1) * m || short_after))) {
        Status(g, c) = Rr(g, c - 1) < Extended(0.9) * group_mean ? kAberrant : kExcluded;
    } else if ((v == 1 || (d == 0 && a > p.LeadQuorum4)) && grade < 4 &&
               ((q > 0 && q < Extended(1.2) * m) || short_after || (c > 1 && Rr(g, c - 1) < kShortCoupling))) {
        Status(g, c) = kAberrant;
    } else if (m > Extended(0.14) && (q < Extended(1.1) * m || short_after) && grade <= 4 && d < 2 &&
               a > p.LeadQuorum3) {
        Status(g, c) = kAberrant;
    } else if (IsDissociatedClass(RhythmClass()) && d + p.LeadQuorum3 < a && q > 0 && q < Extended(1.2) * m) {
        Status(g, c) = kAberrant;
    }
}

// An aberrant cycle of the averaged form is supraventricular when it comes
// early, else normal.
void SettleAberrantCycle(int g, int c) {
    WorkArea& wa = WA();
    const FinalStageState& fs = wa.final_stage;
    const int16_t d = fs.CycleDeviatingLeads[g][c];
    const long double q = fs.CycleQrsSeconds[g][c];
    const long double m = fs.MeanNormalQrsSeconds;
    if (!(Status(g, c) == kAberrant && fs.CycleFormMatch[g][c] == 1 &&
          ((m > Extended(0.14) && q < Extended(1.1) * m) || d == 0 || (wa.layout.ChannelsPerGroup == 12 && d < 2))))
        return;
    const int n = wa.cycles.CycleCount[g];
    const long double group_mean = wa.beatpass.GroupMeanRrInterval[g];
    if (c > 1 && (Rr(g, c - 1) < Extended(0.95) * group_mean || Rr(g, c - 1) < Extended(0.8) * Rr(g, c))) {
        Status(g, c) = kSupraventricular;
        if (c < n && Status(g, c + 1) == kNormal && Rr(g, c) < Extended(0.8) * group_mean)
            Status(g, c + 1) = kSupraventricular;
        const int before = Rr(g, c - 1), after = Rr(g, c);
        if (before + 62 < after || (before + 45 < after && after > Extended(1.4) * before)) {
            wa.beatresults.RrIrregular = 1;
            wa.meas.Measurements.EcgCodes[ecg_code::kIrregularity] = 3;
        }
    } else {
        Status(g, c) = kNormal;
    }
}

void RelabelVentricularCyclesOfAveragedForm() {
    WorkArea& wa = WA();
    FinalStageState& fs = wa.final_stage;
    if (wa.beatpass.VentricularEctopyCode == 0) return;
    if (!(fs.MeanNormalQrsSeconds > Extended(0.11) || wa.cycles.MeanRrInterval < kShortCoupling ||
          IsDissociatedClass(RhythmClass())))
        return;
    int32_t clearly_ventricular = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            if (Status(g, c) != kVentricular) continue;
            CompareCycleMorphology(static_cast<int16_t>(g), static_cast<int16_t>(c), 0,
                                   fs.CycleMorphologyTotal[g][c], fs.CycleDeviatingLeads[g][c],
                                   fs.CycleSimilarLeads[g][c]);
            if (fs.CycleFormMatch[g][c] == 0 && fs.CycleDeviatingLeads[g][c] > 1 &&
                fs.CycleMorphologyTotal[g][c] > 5 &&
                fs.CycleQrsSeconds[g][c] > Extended(0.9) * fs.MeanNormalQrsSeconds)
                ++clearly_ventricular;
        }
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            if (Status(g, c) != kVentricular) continue;
            if (clearly_ventricular == 0) MatchVentricularCycle(g, c);
            SettleAberrantCycle(g, c);
        }
}

void CountEctopyKinds() {
    WorkArea& wa = WA();
    wa.beatpass.VentricularEctopyCode = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            const uint8_t s = Status(g, c);
            if (s == kSupraventricular)
                wa.final_stage.AtrialEctopyCode = 1;
            else if (s == kVentricular)
                wa.beatpass.VentricularEctopyCode = 1;
            else if (s == kAberrant)
                wa.final_stage.AberrantEctopyCode = 1;
        }
}

// Whether a cycle's measure exceeds the averaged cycle's clearly: by 1 mm,
// or by 0.6 mm and twice over.
bool Enlarged(float cycle, float averaged) {
    return cycle > averaged + 10.0f || (cycle > averaged + 6.0f && cycle > 2.0f * averaged);
}

void CheckVentricularCycles() {
    WorkArea& wa = WA();
    if (wa.beatpass.VentricularEctopyCode == 0) return;
    if (!IsDissociatedClass(RhythmClass())) {
        CheckPrematurity();
        if (wa.beatpass.VentricularEctopyCode > 0) DetectAberrantCycles(0);
        return;
    }
    const auto& rows = wa.meas.Measurements.Values;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            if (Status(g, c) != kVentricular) continue;
            int32_t count = 0;
            for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
                const int16_t lead = LeadOfSlot(g, k);
                const auto& m = wa.points.CycleMeasures[lead][c];
                if (Enlarged(m[cycle_field::kR], rows[lead][lead_field::kR])) ++count;
                if (Enlarged(m[cycle_field::kS], rows[lead][lead_field::kS])) ++count;
            }
            if (count > wa.params.LeadQuorum2) wa.meas.Measurements.EcgCodes[ecg_code::kPronouncedVentricular] = 2;
        }
}

// Length of the run of ventricular, aberrant and run cycles through cycle c.
int RunLength(int g, int c) {
    const int n = WA().cycles.CycleCount[g];
    auto in_run = [](uint8_t s) { return s == kVentricular || s == kAberrant || s == kVentricularRun; };
    int count = 1;
    for (int k = c - 1; k >= 1 && in_run(Status(g, k)); --k) ++count;
    for (int k = c + 1; k <= n && in_run(Status(g, k)); ++k) ++count;
    return count;
}

void BreakShortVentricularRuns() {
    WorkArea& wa = WA();
    wa.beatpass.VentricularEctopyCode = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            const uint8_t s = Status(g, c);
            if (s == kVentricular || s == kVentricularKind) {
                wa.beatpass.VentricularEctopyCode = 2;
            } else if (s == kVentricularRun && RunLength(g, c) < 3) {
                Status(g, c) = kVentricular;
                wa.beatpass.VentricularEctopyCode = 2;
            }
        }
}

// Census of ventricular and aberrant cycles and of the episode classes;
// returns whether a cycle of a ventricular run remains.
bool CountVentricularAndEpisodeClasses() {
    WorkArea& wa = WA();
    wa.beatpass.VentricularEctopyCode = 0;
    wa.final_stage.AberrantEctopyCode = 0;
    bool run = false;
    auto& codes = wa.meas.Measurements.EcgCodes;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) switch (Status(g, c)) {
                case kVentricular:
                case kVentricularKind: wa.beatpass.VentricularEctopyCode = 2; break;
                case kAberrant: wa.final_stage.AberrantEctopyCode = 2; break;
                case kVentricularRun: run = true; break;
                case kEpisodeClass7: codes[ecg_code::kTransientForm] = 2; break;
                case kEpisodeClass8: codes[ecg_code::kTransientForm] = 3; break;
                case kEpisodeClass9: codes[ecg_code::kTransientForm] = 4; break;
                default: break;
            }
    return run;
}

}  // namespace

void RunEctopySequence() {
    WorkArea& wa = WA();
    FinalStageState& fs = wa.final_stage;
    auto& codes = wa.meas.Measurements.EcgCodes;

    RelabelBetweenPrematureNeighbours();
    MeasureQrsDurations();
    ReturnConductedCyclesInAvBlock();
    fs.AtrialEctopyCode = AnyStatus(kSupraventricular) ? 2 : 0;
    VoteVentricularPolarities();
    RelabelVentricularCyclesOfAveragedForm();
    CountEctopyKinds();
    CheckVentricularCycles();
    SetAsideNoisePeaksAmongVentricularCycles();
    SetAsideNoisePeaksAmongVentricularCyclesBetweenBeats();
    SetAsideNoisePeaksAmongSupraventricularCycles();
    wa.beatpass.VentricularEctopyCode = AnyStatus(kVentricular) ? 1 : 0;
    if (wa.beatpass.VentricularEctopyCode > 0 && fs.AberrantEctopyCode > 1) DetectAberrantCycles(0);
    FindVentricularEpisode();
    FindDominantEctopicClass();
    BreakShortVentricularRuns();
    if (wa.beatpass.VentricularEctopyCode > 0) ClassifyVentricularExtrasystoles();
    if (fs.AberrantReturnFlag > 0 && codes[ecg_code::kVentricularPolytopic] < 3) DetectAberrantCycles(1);
    // The aberrant passes since the first setting aside relabel cycles of
    // ventricular kind, noise peaks among them.
    SetAsideNoisePeaksAmongSupraventricularCycles();
    if (!CountVentricularAndEpisodeClasses()) {
        fs.EpisodeFlags[episode_flag::kWithAberrant] = 0;
        fs.EpisodeFlags[episode_flag::kVentricular] = 0;
    }
    for (int k = ecg_code::kVentricularClass; k <= ecg_code::kVentricularEscape; ++k) codes[k] = 1;
    const uint8_t form_class = wa.selection.CycleDeviationClass;
    if (codes[ecg_code::kTransientForm] < 2 && form_class > 1 && fs.RhythmFlags[kCompleteAvBlock] == 0 &&
        fs.RhythmFlags[kWenckebachRuns] == 0 && fs.RhythmFlags[kFlutterRegular] == 0 &&
        fs.RhythmFlags[kFlutterIrregular] == 0)
        codes[ecg_code::kTransientForm] = form_class;
    FindSupraventricularEpisode();
    if (wa.beatpass.VentricularEctopyCode > 0) ClassifyVentricularExtrasystoles();
    if (fs.AberrantEctopyCode > 0) ClassifyAberrantExtrasystoles();
    for (int k = 1; k <= 6; ++k)
        if (fs.EpisodeFlags[k] > 0) codes[ecg_code::kEpisode] = static_cast<int16_t>(k);
    if ((codes[ecg_code::kSupraventricularClass] > 1 || codes[ecg_code::kEpisode] > 3) &&
        codes[ecg_code::kRhythmClass] < 4)
        codes[ecg_code::kRhythmClass] = 0;
    if (fs.AtrialEctopyCode > 0) ClassifyNarrowComplexExtrasystoles();
}

}  // namespace ecg
