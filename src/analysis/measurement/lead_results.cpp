// Per-lead result rows.  After the averaged cycles were delineated, every
// lead row of Measurements is settled from the averaged cycle, the lead's
// summary cycle (cycle 0 of CycleMeasures) and its individual cycles, and
// the per-lead codes 2..6, 8, 9 and 11..15 are set by votes over the cycles
// and by thresholds on the row.  A flat lead refuses the ECG, unless the
// rhythm is a fast one of wide complexes.
//
// Steps for each lead, in LeadOrder within each group:
//   1. the summary or the averaged cycle's values (a flat lead refuses);
//   2. counts of shape codes over the usable cycles;
//   3. the P vote over the strict cycles (code 9);
//   4. the pre-excitation vote (code 2);
//   5. the ST-T pattern vote (code 14);
//   6. the QRS shape vote (code 6);
//   7. the Q or R class of the lead;
//   8. the medoid of the cycles of that class for the QRS fields;
//   9..18. the row's own thresholds: S raised to Q, complex type, QRS shape
//      again, R and S size, pre-excitation cleared, R plus Q or S, ST shape,
//      ST convexity, T-wave type, T angle and symmetry.
// Strict cycles are of status 0, not atypical, anchored and delineated in
// the lead; usable cycles may also be of status 1.  A count compared with a
// fraction of n is taken in that fraction's precision: the decimal factors
// in extended precision, n / 3 in double.
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/analysis_refusal.h"
#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/measurement/measurement_operations.h"
#include "analysis/waves/flutter_sawtooth.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "base/text_encoding.h"

namespace ecg {
namespace {

using namespace tpar;

using Row = CheckedArray<float, 1, 46>;
using Codes = CheckedArray<int16_t, 1, 15>;
using Measures = CheckedArray<float, 1, kCycleMeasures>;

constexpr int16_t kLeadI = 1, kLeadII = 2, kLeadIII = 3, kLeadAVL = 5, kLeadAVF = 6;
constexpr int16_t kLeadV2 = 8, kLeadV4 = 10, kLeadV5 = 11, kLeadV6 = 12;
constexpr uint8_t kLayoutWithoutRefusal = 4;
constexpr int16_t kWideLead = 6;   // LeadWidthLimit from which a small R does not count
constexpr int16_t kNoisyLead = 3;  // NoiseLevel from which a small R does not count
constexpr int kMedoidFields[] = {cycle_field::kQ, cycle_field::kFirstR, cycle_field::kSecondR,
                                 cycle_field::kR, cycle_field::kFirstS, cycle_field::kSecondS,
                                 cycle_field::kS, cycle_field::kTAngle, cycle_field::kQDuration};

long double X(float v) { return static_cast<long double>(v); }
// Fraction of a count in extended precision.
long double Part(double decimal, int count) { return Extended(decimal) * count; }
double Third(int n) { return static_cast<double>(n) / 3; }

struct LeadContext {
    int16_t group = 0;
    int16_t lead = 0;
    bool averaged_failed = false;
    std::vector<int16_t> usable;  // cycles in cycle order
    std::vector<int16_t> strict;
};

int Count(const LeadContext& l, const std::vector<int16_t>& cycles, int code, int value) {
    int k = 0;
    for (int16_t c : cycles)
        if (WA().points.LeadCycleShapeCodes[l.lead][c][code] == value) ++k;
    return k;
}

// The cycles whose QRS has a small wave before it (shape code 2).  The
// QRS-end side sets the same code for a small wave on the down-stroke or
// after the S trough, the notched end of a wide complex (as in III of a
// left bundle-branch block): no early activation, and no vote for a delta
// wave.
int CyclesWithWaveBeforeQrs(const LeadContext& l) {
    const DelineationTables& t = WA().points;
    int k = 0;
    for (int16_t c : l.usable)
        if (t.LeadCycleShapeCodes[l.lead][c][cycle_code::kPreExcitation] == 2 && t.EndSideWaveMark[l.lead][c] == 0)
            ++k;
    return k;
}

const Measures& Cycle(const LeadContext& l, int16_t c) { return WA().points.CycleMeasures[l.lead][c]; }

bool FlutterSawtoothBetweenComplexes() {
    return WA().atrial.SawtoothBetweenWideComplexes != 0 || ThreeToOneFlutterSawtoothBetweenComplexes();
}

// The cycles that entered the lead's averaged cycle.
int CyclesInAverage(const LeadContext& l) {
    const WorkArea& wa = WA();
    int n = 0;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[l.group]; ++c)
        if (wa.averaging.CycleInclusion[l.lead][c] == 0) ++n;
    return n;
}

// Under broadband noise the averaged cycle's and the summary's ST
// deviations are two noisy measures of one deviation where they stand
// within two and a half times the noise left in the average (the lead's
// swing over the root of the count of cycles averaged) of each other.  Under muscle noise
// over the complexes the average may rest on three to eight of twenty-odd
// cycles and carry a tremor swing at the J point: in a sinus rhythm
// without an injury its ST stood 1.8 to 4.6 mm where the summary's stood
// -0.2 to 0.95 mm, two to eight times that noise apart, and the mean of
// the two raised two contiguous leads 1 mm or more, an acute injury.  An
// injury of 1.2 mm under 0.2 mV of noise per limb electrode keeps its two
// measures within about twice that noise.
constexpr double kStMeasuresApartOfResidualNoise = 2.5;
constexpr double kUnitsPerMm = 10.0;

bool StMeasuresAgreeUnderNoise(const LeadContext& l, float averaged_st, float summary_st) {
    const int n = CyclesInAverage(l);
    if (n == 0) return false;
    const long double residual =
        static_cast<long double>(WA().noise.NoiseLevel[l.lead]) / std::sqrt(static_cast<long double>(n));
    const long double apart = std::fabs(static_cast<long double>(averaged_st) - summary_st) * Extended(kUnitsPerMm);
    return apart <= Extended(kStMeasuresApartOfResidualNoise) * residual;
}

// The single cycles' ST deviations scatter about the summary's (their
// medoid) by the noise at the J point and at the isoline together, which
// the lead's swing between the beats underrates: where the averaged cycle
// rests on three of twenty-odd cycles, its ST and the summary's may agree
// within that swing and both stand 1 mm or more on the tremor alone.  The
// usable cycles' mean distance from their medoid over the root of their
// count is the uncertainty of a deviation read off them, and the mean of
// the two measures counts as the lead's deviation only where it stands six
// and a half times that clear of the baseline; else the lead keeps the
// smaller.  Under muscle noise of 0.4 to 0.5 mV per limb electrode over a
// sinus rhythm without an injury the cycles stood 0.55 to 1.2 mm from their
// medoid, and the means of 1 to 1.3 mm in II, III or aVF stood 2.9 to 6.2
// times clear; an injury of 1.2 to 1.5 mm under 0.1 to 0.2 mV (0.15 to 0.5
// mm of scatter) stood 8 times clear or more, an early repolarisation under
// such noise 6.8 times or more.
constexpr double kStClearOfCycleScatter = 6.5;

long double StScatterOfCycles(const LeadContext& l, float summary_st) {
    if (l.usable.empty()) return 0.0;
    long double sum = 0.0;
    for (int16_t c : l.usable) sum += std::fabs(static_cast<long double>(Cycle(l, c)[cycle_field::kSt]) - summary_st);
    const long double n = static_cast<long double>(l.usable.size());
    return sum / n / std::sqrt(n);
}

bool MeanStClearOfCycleScatter(const LeadContext& l, float mean_st, float summary_st) {
    return std::fabs(static_cast<long double>(mean_st)) >=
           Extended(kStClearOfCycleScatter) * StScatterOfCycles(l, summary_st);
}

// Step 1.  False when the ECG is refused.
bool TakeSummaryOrAveraged(const LeadContext& l, Row& f) {
    WorkArea& wa = WA();
    const Measures& z = wa.points.CycleMeasures[l.lead][0];
    if (l.averaged_failed) {
        const bool flat = z[cycle_field::kR] == 0.0f && z[cycle_field::kS] == 0.0f;
        // A paced ECG is answered as paced whatever one lead's averaged
        // cycle shows (a paced complex can cancel out in aVR).
        const bool may_refuse = !wa.run.VerificationMode && wa.layout.LeadLayoutMode != kLayoutWithoutRefusal &&
                                l.lead != kLeadI && l.lead != kLeadIII && l.lead != kLeadAVL && !FastWideRhythm() &&
                                wa.run.PacemakerMode == 0;
        // Tall flutter waves whose sawtooth the stretch between the
        // complexes shows (conducted 2:1 or 3:1) may leave one lead's
        // averaged cycle undelineated: the lead keeps its summary and the
        // rhythm is read.
        if (flat && may_refuse && !FlutterSawtoothBetweenComplexes()) {
            ConclWriteLn(ONEECG, Phrase(kPhraseLeadUnclear) + Cp1251FieldToString(wa.layout.LeadNames[l.lead]));
            RefuseAnalysis(RefusalCheck::kFlatAveragedCycle, 0, l.lead);
            return false;
        }
        for (int k = 1; k <= lead_field::kLastCycleField; ++k) f[k] = z[k];
        return true;
    }
    for (int k : {lead_field::kPPositive, lead_field::kPNegative, lead_field::kP, lead_field::kPAngle}) f[k] = z[k];
    // The averaged cycle keeps its ST-T values unless its ST deviation is the
    // larger one.
    // Under broadband noise both ST deviations are noisy, and the smaller of
    // two noisy measures of one deviation falls short of it: where both
    // stand on one side of the baseline, the lead keeps their mean, unless
    // they stand further apart than the noise left in the average allows
    // (StMeasuresAgreeUnderNoise: they then measure two points, as in V2 and
    // V3 under a deep S, where the averaged cycle reads the ST 0.3 mm below
    // the summary without noise, and their mean under 0.1 mV per limb
    // electrode read an anteroseptal depression of 0.5 mm), or, under muscle
    // noise over the complexes, the mean stands within the single cycles'
    // scatter (MeanStClearOfCycleScatter).
    const float averaged_st = f[lead_field::kSt];
    if (std::fabs(f[lead_field::kSt]) > std::fabs(z[cycle_field::kSt]))
        for (int k : {lead_field::kStT, lead_field::kSt, lead_field::kTPositive, lead_field::kTNegative,
                      lead_field::kTAngle, lead_field::kStAngle, lead_field::kStConvexity, lead_field::kTSymmetry})
            f[k] = z[k];
    // The noise tests read every lead group's beats: they run only where
    // the mean would be taken.
    if (wa.noise.NoiseLevel[l.lead] >= kBroadbandNoiseLevel && averaged_st * z[cycle_field::kSt] > 0.0f) {
        const float mean = 0.5f * (averaged_st + z[cycle_field::kSt]);
        const bool tremor = (MuscleNoiseOverComplexes() || TremorBetweenBeats()) && !FastWideRhythm();
        const bool unsure = (tremor && !MeanStClearOfCycleScatter(l, mean, z[cycle_field::kSt])) ||
                            (!FastWideRhythm() && !StMeasuresAgreeUnderNoise(l, averaged_st, z[cycle_field::kSt]));
        if (!unsure) f[lead_field::kSt] = mean;
    }
    const float averaged_p = f[lead_field::kPDuration];
    for (int k = 22; k <= lead_field::kLastCycleField; ++k) f[k] = z[k];
    // Under broadband noise over a narrow averaged P the summary's P
    // duration rests on the few cycles whose P the noise stretched: the
    // lead keeps the shorter of it and the row's own (the averaged cycle's,
    // or its characteristic cycles' where that is shorter); a row without
    // one keeps none.
    if (PDurationOfAveragedCycle(l.lead))
        f[lead_field::kPDuration] = averaged_p > 0.0f && f[lead_field::kPDuration] > 0.0f
                                        ? std::min(f[lead_field::kPDuration], averaged_p)
                                        : averaged_p;
    return true;
}

// Step 3.
void VotePShape(const LeadContext& l, Codes& code) {
    const int s = static_cast<int>(l.strict.size());
    const int a5 = Count(l, l.strict, 9, 5), a1 = Count(l, l.strict, 9, 1);
    const int a23 = Count(l, l.strict, 9, 2) + Count(l, l.strict, 9, 3);
    if (0.5 * s < a5 + a1 && a5 > a1)
        code[lead_code::kPShape] = 5;
    else if (code[lead_code::kPShape] == 5 && a5 + a1 + a23 < Part(0.3, s))
        code[lead_code::kPShape] = 0;
    else if (0.5 * s < a5 + a23)
        code[lead_code::kPShape] = 3;
}

// Step 4.
void VotePreExcitation(const LeadContext& l, const Row& f, Codes& code, int b2) {
    const int n = static_cast<int>(l.usable.size());
    if (b2 > Part(0.3, WA().cycles.CycleCount[l.group])) {
        if (0.5 * n <= b2 || (b2 > Part(0.35, n) && X(f[lead_field::kQrs]) > Extended(0.09) &&
                              X(f[lead_field::kPq]) < Extended(0.14) && f[lead_field::kQ] < 0.5f)) {
            code[lead_code::kPreExcitation] = 2;
            return;
        }
    }
    if (Third(n) >= b2 || l.averaged_failed) code[lead_code::kPreExcitation] = 0;
}

// A J notch or slur stands on the down-stroke of the R wave, above the
// baseline.  In a lead of broadband (muscle) noise the tremor puts a small
// peak at the QRS end in a third of the cycles or more wherever the trace
// climbs back from an S wave to a raised ST segment (an injury current), and
// the single cycles' troughs are too noisy to tell the two apart: the
// averaged cycle, which holds the noise down, decides.  Where it shows an S
// wave beyond the small class (field 10 above kSmallS), the peak after it is
// the S wave's upstroke meeting the ST segment, no J notch, and the lead
// reads no such pattern, from the cycles' marks or from its own.
constexpr float kSmallS = 0.3f;  // mm: the S size class 1 (lead code 4) and below

bool NotchAfterAnSUnderNoise(const LeadContext& l, const Row& f) {
    return !l.averaged_failed && WA().noise.NoiseLevel[l.lead] >= kBroadbandNoiseLevel && f[lead_field::kS] > kSmallS;
}

// The single cycles' notch marks are as noisy as their troughs: where a
// complex without an S wave runs from the R wave into a raised ST segment,
// the tremor marks a J notch in a third of the cycles or more as well.  The
// averaged cycle is heard against them: where its trace, past the peak
// that a J hump would stand as (the J-hump measure of the averaged-cycle
// delineation), climbs on by more than a fifth of the noise left in the
// average (the lead's swing over the root of its cycle count), or rises to
// no peak above the isoline at all, it shows no J hump, and the cycles'
// marks do not make the pattern.
constexpr double kClimbShareOfResidualNoise = 0.2;

bool AveragedCycleShowsNoJHump(const LeadContext& l) {
    const WorkArea& wa = WA();
    const int n = static_cast<int>(l.usable.size());
    const int16_t swing = wa.noise.NoiseLevel[l.lead];
    if (l.averaged_failed || n == 0 || swing < kBroadbandNoiseLevel || wa.mvalues.AveragedJMeasured[l.lead] == 0)
        return false;
    const long double residual = static_cast<long double>(swing) / std::sqrt(static_cast<long double>(n));
    return wa.mvalues.AveragedJHump[l.lead] < -Extended(kClimbShareOfResidualNoise) * residual;
}

// II, III and aVF look at the inferior wall through the same electrode
// (aVF the mean of II and III): a J wave stands in all three, and so does
// the noise of that electrode.  Under broadband noise each lead's own
// reading of the notch is as noisy as its averaged cycle, and its single
// cycles' marks say little: the tremor marks a notch in a third to a half
// of the cycles of an injury without S waves, and leaves one unmarked in
// half the cycles of a J wave.  An injury read as the notch in all three
// loses its ST elevation to the notch pattern; a J wave that one of them
// misses leaves that lead's J elevation an acute injury.  The three averaged
// cycles heard together hold the noise down further, and the group reads
// the notch as one: where, over the three, the trace 16 to 40 ms after the
// trough stands on average kInferiorJWave or more above the ST segment 64 to
// 100 ms after it, the group shows a J wave, and all three read the notch
// pattern; where it stands lower, the group shows none, and none of the
// three reads it.  The J peak over the ST after it decides nothing here: the
// highest of several noisy samples, it stands above the ST under noise
// whether a hump is there or not, while the window means stay where the
// trace is.  The smoothing of a noisy lead leaves a J wave of 0.08 mV over
// its ST segment a J window of some 16 microvolts on average over the three
// (under 0.05 to 0.2 mV of noise per limb electrode), and the complex of an
// injury, which runs into its ST segment, one of some -6 microvolts without
// S waves and -13 with them.  Each lead's J measures are there only where
// it carries broadband noise.  A lead whose J window stands more than
// kMostJWindow above its ST segment (the whole J wave's height, which the
// smoothing never leaves) measured it off a trough the noise misplaced,
// into the complex; one such lead would decide the mean alone, and the
// group is left to each lead's own reading.
enum class InferiorJWave { kUndecided, kShown, kNotShown };
constexpr int16_t kInferiorLeads[] = {kLeadII, kLeadIII, kLeadAVF};
constexpr double kInferiorJWave = 0.45;  // signal units: the least mean J window over the ST of a J wave
constexpr double kMostJWindow = 8.0;     // signal units: the highest J window over the ST a lead can show

// A J wave is seldom confined to the inferior wall: it stands in the lateral
// chest leads as well, whose electrodes carry some 0.6 of a limb electrode's
// tremor, and the left leg's only through the central terminal (a third of
// it).  Under 0.2 mV of noise per limb electrode the left leg's tremor,
// which II, III and aVF share, left their mean J window over a J wave of
// 0.08 mV at -0.5 to 0.4 in one draw of ten, and their J elevation of 1 to
// 1.8 mm read as an acute inferior injury beside the pattern read in V5 and
// V6.  An inferior injury raises no ST in V5 and V6, and one that reaches
// them runs into its ST segment there as in II, III and aVF.  Where both V5
// and V6 stand kLeastLateralJ or more above the baseline in their summary
// cycles and, over the two, the J window stands kInferiorJWave or more above
// the ST segment (no more than kMostJWindow in either), the lateral leads
// show the J wave, and the inferior group, whose own windows show none,
// reads it with them.  Where they show it, an S wave beyond the small class
// in an inferior lead's averaged cycle (0.4 to 0.5 mm before the J wave of
// an early repolarisation under such noise) clears none of the three leads'
// notch: the S wave of an inferior injury comes with no J wave in V5 and V6.
constexpr int16_t kLateralChestLeads[] = {kLeadV5, kLeadV6};
constexpr float kLeastLateralJ = 1.0f;  // mm: the J elevation of the pattern

bool LateralChestLeadsShowJWave() {
    const WorkArea& wa = WA();
    const MeasurementValues& m = wa.mvalues;
    long double window = 0;
    for (int16_t lead : kLateralChestLeads) {
        if (m.AveragedJWindowMeasured[lead] == 0 || m.AveragedJWindowHump[lead] > Extended(kMostJWindow) ||
            !(wa.points.CycleMeasures[lead][0][cycle_field::kSt] >= kLeastLateralJ))
            return false;
        window += m.AveragedJWindowHump[lead];
    }
    const long double n = std::size(kLateralChestLeads);
    return window / n >= Extended(kInferiorJWave);
}

// The mean of the three is not heard alone either: III takes the left arm's
// tremor and II the right arm's, each apart from the other two leads, and
// under 0.2 mV of noise per limb electrode one lead's J window of 10 to 26
// microvolts over an injury without S waves (the other two's -2 to 4.3)
// raised the mean to 4.8 to 9.2 microvolts, and the injury read as the
// notch pattern, no "cito".  A J wave stands in all three: the group shows
// it only where the middle one of the three windows reaches kInferiorJWave
// as well (as those of an early repolarisation under the same noise do
// wherever their mean does).
InferiorJWave HearInferiorJWave() {
    const MeasurementValues& m = WA().mvalues;
    long double window = 0;
    std::array<long double, std::size(kInferiorLeads)> windows{};
    for (size_t i = 0; i < std::size(kInferiorLeads); ++i) {
        const int16_t lead = kInferiorLeads[i];
        if (m.AveragedJWindowMeasured[lead] == 0 || m.AveragedJMeasured[lead] == 0 ||
            m.AveragedJWindowHump[lead] > Extended(kMostJWindow))
            return InferiorJWave::kUndecided;
        window += m.AveragedJWindowHump[lead];
        windows[i] = m.AveragedJWindowHump[lead];
    }
    const long double n = std::size(kInferiorLeads);
    std::sort(windows.begin(), windows.end());
    const long double middle = windows[1];
    if (window / n >= Extended(kInferiorJWave) && middle >= Extended(kInferiorJWave)) return InferiorJWave::kShown;
    return LateralChestLeadsShowJWave() ? InferiorJWave::kShown : InferiorJWave::kNotShown;
}

bool IsInferiorLead(int16_t lead) {
    return std::find(std::begin(kInferiorLeads), std::end(kInferiorLeads), lead) != std::end(kInferiorLeads);
}

// Step 5.
void VoteStTPattern(const LeadContext& l, const Row& f, Codes& code) {
    const int n = static_cast<int>(l.usable.size());
    int e[7] = {};
    for (int v = 2; v <= 6; ++v) e[v] = Count(l, l.usable, 14, v);
    if (e[3] + e[4] + e[5] > Part(0.3, n))
        code[lead_code::kStTPattern] = (e[3] >= e[4] && e[3] >= e[5]) ? 3 : e[4] >= e[5] ? 4 : 5;
    else if (e[2] + e[6] > Part(0.3, n) && !AveragedCycleShowsNoJHump(l))
        code[lead_code::kStTPattern] = 2;
    if (IsInferiorLead(l.lead) && (code[lead_code::kStTPattern] == 0 || code[lead_code::kStTPattern] == 2)) {
        const InferiorJWave heard = HearInferiorJWave();
        if (heard != InferiorJWave::kUndecided) code[lead_code::kStTPattern] = heard == InferiorJWave::kShown ? 2 : 0;
    }
    if (code[lead_code::kStTPattern] == 2 && NotchAfterAnSUnderNoise(l, f) &&
        !(IsInferiorLead(l.lead) && LateralChestLeadsShowJWave()))
        code[lead_code::kStTPattern] = 0;
}

// Step 6.
void VoteQrsShape(const LeadContext& l, Codes& code) {
    const int n = static_cast<int>(l.usable.size());
    const int x5 = Count(l, l.usable, 6, 5), x6 = Count(l, l.usable, 6, 6);
    if (x5 >= Part(0.4, n) || (x5 > Part(0.3, n) && x6 >= 0.5 * n))
        code[lead_code::kQrsShape] = 5;
    else if (x6 >= Part(0.3, n))
        code[lead_code::kQrsShape] = 6;
    else if ((x5 <= Third(n) && x6 < Third(n)) || l.averaged_failed)
        code[lead_code::kQrsShape] = 0;
}

// Step 7: 1 for a lead of Q waves, 2 for a lead of R waves, 0 for neither.
int QOrRClass(const LeadContext& l, const Row& f) {
    WorkArea& wa = WA();
    const int n = static_cast<int>(l.usable.size());
    const bool small_r_counts =
        l.lead != kLeadAVL && l.lead <= kLeadV2 && wa.noise.LeadWidthLimit[l.lead] < kWideLead &&
        wa.noise.NoiseLevel[l.lead] < kNoisyLead;
    int m = 0, q5 = 0, k = 0, w = 0;
    for (int16_t c : l.usable) {
        const Measures& cm = Cycle(l, c);
        const bool rs_form = wa.points.LeadCycleShapeCodes[l.lead][c][cycle_code::kQrsForm] == 5;
        if (cm[cycle_field::kQ] > 0.25f) {
            ++m;
            if (rs_form) ++q5;
        } else if (cm[cycle_field::kFirstR] > 0.25f ||
                   (X(cm[cycle_field::kFirstR]) >= Extended(0.2) && small_r_counts)) {
            ++k;
            if (rs_form) ++w;
        }
    }
    const bool dg = wa.params.DiagnosisGroupFlag != 0;
    const bool q_form = w < Part(0.3, k) || q5 > Part(0.7, m);
    if (dg && m > Part(0.3, n) && q_form) return 1;
    if (k > Part(0.4, n) && q5 < Part(0.3, k)) return 2;
    if (m > Part(0.4, n) && q_form) return 1;
    if (m > Part(0.6, n)) return 1;
    if (k > Part(0.6, n)) return 2;
    if (k > Part(0.3, n) && k >= m && X(f[lead_field::kFirstR]) >= Extended(0.4) && !dg) return 2;
    if (m + k < Part(0.49, n)) return 0;
    if (dg && m < 0.5 * n && k < 0.5 * n) return 0;
    return k > m ? 2 : 1;
}

// Step 8: the usable cycles whose complex fits the class.
std::vector<int16_t> CyclesOfClass(const LeadContext& l, int cls, const Codes& code) {
    std::vector<int16_t> list;
    for (int16_t c : l.usable) {
        const Measures& cm = Cycle(l, c);
        bool fits = false;
        if (cls == 1) {
            fits = X(cm[cycle_field::kQ]) > Extended(0.2);
        } else if (cls == 2) {
            fits = X(cm[cycle_field::kFirstR]) > Extended(0.2) && X(cm[cycle_field::kQ]) < Extended(0.3) &&
                   (code[lead_code::kQrsShape] != 5 || WA().points.LeadCycleShapeCodes[l.lead][c][6] == 5);
        } else {
            fits = (X(cm[cycle_field::kFirstR]) < Extended(0.35) && X(cm[cycle_field::kQ]) < Extended(0.35)) ||
                   X(cm[cycle_field::kQ]) > Extended(0.85) * X(cm[cycle_field::kR]);
        }
        if (fits) list.push_back(c);
    }
    return list;
}

// The medoid of each QRS field over the listed cycles (the earliest on a
// tie) into the summary cycle and the row.
void TakeMedoids(const LeadContext& l, const std::vector<int16_t>& list, Row& f) {
    Measures& z = WA().points.CycleMeasures[l.lead][0];
    for (int k : kMedoidFields) {
        int16_t best = list.front();
        float best_sum = 0.0f;
        bool first = true;
        for (int16_t c : list) {
            float sum = 0.0f;
            for (int16_t other : list) sum += std::fabs(Cycle(l, c)[k] - Cycle(l, other)[k]);
            if (first || sum < best_sum) {
                best = c;
                best_sum = sum;
                first = false;
            }
        }
        z[k] = Cycle(l, best)[k];
        f[k] = z[k];
    }
}

// Steps 9..12.
void SetQrsCodes(int cls, Row& f, Codes& code) {
    if (f[lead_field::kQ] > f[lead_field::kS] && f[lead_field::kQ] > 10.0f) f[lead_field::kS] = f[lead_field::kQ];
    if (f[lead_field::kR] + f[lead_field::kS] <= 0.8f && f[lead_field::kR] + f[lead_field::kQ] <= 0.8f)
        code[lead_code::kComplexType] = lead_code::kSmallComplex;
    else if (cls == 0)
        code[lead_code::kComplexType] = (f[lead_field::kS] <= 1.0f ||
                                         (f[lead_field::kFirstS] <= 1.0f && X(f[lead_field::kSecondR]) > Extended(0.3)))
                                            ? lead_code::kSmallComplex
                                        : f[lead_field::kR] <= 0.3f ? 8
                                                                    : 11;
    else
        code[lead_code::kComplexType] = 9;
    if (code[lead_code::kQrsShape] == 5) {
        code[lead_code::kQrsShape] = 6;
        if (f[lead_field::kFirstR] > 0.5f && f[lead_field::kSecondR] > 0.5f &&
            X(f[lead_field::kFirstR] + f[lead_field::kSecondR]) > Extended(1.9))
            code[lead_code::kQrsShape] = 5;
    }
    if (f[lead_field::kR] <= 0.3f)
        code[lead_code::kRSize] = 1;
    else if (f[lead_field::kR] > 0.8f)
        code[lead_code::kRSize] = 2;
    if (f[lead_field::kS] <= 0.3f)
        code[lead_code::kSSize] = 1;
    else if (f[lead_field::kR] > 0.8f)
        code[lead_code::kSSize] = 3;
}

// Steps 15 and 16.
void SetStCodes(const LeadContext& l, Row& f, Codes& code) {
    const int n = static_cast<int>(l.usable.size());
    const int t4 = Count(l, l.usable, 12, 4), t5 = Count(l, l.usable, 12, 5);
    float sum = 0.0f;
    for (int16_t c : l.usable) sum += Cycle(l, c)[cycle_field::kStConvexity];
    f[lead_field::kStConvexity] = n > 0 ? sum / static_cast<float>(n) : 0.0f;
    if (0.5 * n <= t4 && f[lead_field::kStConvexity] > 0.0f)
        code[lead_code::kStAngleClass] = 4;
    else if (0.5 * n <= t5)
        code[lead_code::kStAngleClass] = 5;
    else if ((Third(n) >= t4 && Third(n) >= t5) || (l.averaged_failed && f[lead_field::kStConvexity] < 0.0f))
        code[lead_code::kStAngleClass] = 0;

    const float angle = f[lead_field::kStAngle];
    if (f[lead_field::kTPositive] <= f[lead_field::kTNegative] && angle >= 0.0f && std::fabs(angle) < 15.0f) {
        code[lead_code::kStAngleClass] = 1;
    } else if (code[lead_code::kStAngleClass] < 4) {
        code[lead_code::kStAngleClass] = std::fabs(angle) < 5.5f ? 1 : angle > 0.0f ? 2 : 3;
        if (code[lead_code::kStAngleClass] == 2 && f[lead_field::kSecondS] == 0.0f) code[lead_code::kStAngleClass] = 5;
    }
    code[lead_code::kStConvexityClass] = std::fabs(f[lead_field::kStConvexity]) < 5.0f ? 1
                                         : f[lead_field::kStConvexity] > 0.0f          ? 2
                                                                                       : 3;
}

bool AltersTRules(int16_t diagnosis) {
    return diagnosis == 4 || diagnosis == 5 || diagnosis == 6 || diagnosis == 7 || diagnosis == 12;
}

// Step 17.
void SetTType(const LeadContext& l, const Measures& z, Row& f, Codes& code) {
    WorkArea& wa = WA();
    if (z[cycle_field::kTPositive] == 0.0f && X(z[cycle_field::kTNegative]) > Extended(0.6))
        f[lead_field::kTPositive] = 0.0f;
    if (z[cycle_field::kTNegative] == 0.0f && X(z[cycle_field::kTPositive]) > Extended(0.6))
        f[lead_field::kTNegative] = 0.0f;
    const float tp = f[lead_field::kTPositive], tn = f[lead_field::kTNegative];
    int16_t& type = code[lead_code::kTType];
    if (X(tp) > Extended(0.4) && X(tn) > Extended(0.4) && tp / 4 < tn)
        type = 4;
    else if (X(tn) >= Extended(0.9) &&
             (X(tp) >= Extended(0.9) || (X(f[lead_field::kSt]) >= Extended(0.6) && f[lead_field::kStAngle] > 20.0f)))
        type = 4;
    else if (tp > 0.75f)
        type = 2;
    else if (tn >= 2.0f)
        type = 3;
    else if (tp < tn && X(tn) > Extended(0.3))
        type = 10;
    else
        type = 7;
    if (!(type == 2 && X(tp) < Extended(1.4))) return;

    // A small positive T is weighed against the R wave.
    const bool lateral = l.lead == kLeadI || l.lead == kLeadAVL || l.lead == kLeadV5 || l.lead == kLeadV6;
    const int d = !lateral ? 10 : (f[lead_field::kStAngle] > 2.0f && f[lead_field::kTSymmetry] > 3.0f) ? 14 : 12;
    const Ishod& patient = wa.patient.CorePatientRecord;
    const bool no_margin = AltersTRules(patient.DiagnosisCode1()) || AltersTRules(patient.Get16(Ishod::kDiagnosisCode2)) || tp < 1.0f;
    const long double margin = no_margin ? 0.0L : Extended(0.2);
    type = X(tp) + margin < X(f[lead_field::kR]) / d ? 7 : 2;
    const int16_t age = wa.patient.PatientAge;
    if (age < 17 && (l.lead == kLeadV4 || l.lead == kLeadV5 || l.lead == kLeadV6) && X(tp) > Extended(0.7)) type = 2;
    if (age < 8 && l.lead == kLeadV4 && tp >= tn) type = 2;
}

// One lead.  False when the ECG is refused.
bool AssembleLead(const LeadContext& l) {
    WorkArea& wa = WA();
    Row& f = wa.meas.Measurements.Values[l.lead];
    Codes& code = wa.meas.Measurements.LeadCodes[l.lead];
    if (!TakeSummaryOrAveraged(l, f)) return false;

    const int n = static_cast<int>(l.usable.size());
    const int b2 = CyclesWithWaveBeforeQrs(l);
    VotePShape(l, code);
    VotePreExcitation(l, f, code, b2);
    VoteStTPattern(l, f, code);
    VoteQrsShape(l, code);
    const int cls = QOrRClass(l, f);
    const std::vector<int16_t> list = CyclesOfClass(l, cls, code);
    if (list.empty()) {
        if (l.averaged_failed) {
            code[lead_code::kComplexType] = lead_code::kSmallComplex;
            return true;
        }
    } else {
        const float averaged_q = f[lead_field::kQ], averaged_q_duration = f[lead_field::kQDuration];
        TakeMedoids(l, list, f);
        // Under muscle noise over the complexes a single beat's tremor dips
        // before the R onset and reads as a Q of 0.4 to 2 mm where the
        // averaged cycle, which holds the tremor down, has none: the Q is
        // read off the averaged cycle.
        if (!l.averaged_failed && MuscleNoiseOverComplexes() && !FastWideRhythm()) {
            Measures& z = wa.points.CycleMeasures[l.lead][0];
            z[cycle_field::kQ] = f[lead_field::kQ] = averaged_q;
            z[cycle_field::kQDuration] = f[lead_field::kQDuration] = averaged_q_duration;
        }
    }

    SetQrsCodes(cls, f, code);
    if (0.5 * n >= b2 && (code[lead_code::kQrsShape] == 5 || X(f[lead_field::kQ]) > Extended(0.4)))
        code[lead_code::kPreExcitation] = 0;
    f[lead_field::kRPlusQOrS] = f[lead_field::kQ] > f[lead_field::kS] ? f[lead_field::kR] + f[lead_field::kQ]
                                                                      : f[lead_field::kR] + f[lead_field::kS];
    SetStCodes(l, f, code);
    SetTType(l, wa.points.CycleMeasures[l.lead][0], f, code);
    code[lead_code::kTAngleClass] = f[lead_field::kTAngle] > 115.0f ? 1 : 2;
    code[lead_code::kTSymmetryClass] = std::fabs(f[lead_field::kTSymmetry]) < 13.0f ? 1 : 2;
    return true;
}

LeadContext ContextOf(int16_t group, int16_t lead) {
    WorkArea& wa = WA();
    LeadContext l;
    l.group = group;
    l.lead = lead;
    l.averaged_failed = wa.points.DelineationFailed[lead][0] == kDelineationFailedFlag;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
        const uint8_t status = wa.cycles.CycleStatus[group][c];
        if (status > 1 || wa.averaging.AtypicalCycle[group][c] != 0 || wa.points.CycleReference[group][c] <= 0 ||
            wa.points.DelineationFailed[lead][c] != kDelineated)
            continue;
        l.usable.push_back(c);
        if (status == 0) l.strict.push_back(c);
    }
    return l;
}

}  // namespace

void AssembleLeadResults() {
    WorkArea& wa = WA();
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g)
        for (int16_t k = 1; k <= wa.layout.ChannelsPerGroup; ++k)
            if (!AssembleLead(ContextOf(g, LeadOfSlot(g, k)))) return;
}

}  // namespace ecg
