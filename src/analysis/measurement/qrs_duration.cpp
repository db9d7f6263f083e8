// QRS duration of the ECG from the QRS durations of the lead rows.
//
// In adults the longest lead decides when its complex is a clear R R' form
// (both R waves above 2.7 mm) or the recording has fewer than six leads;
// otherwise the leads are averaged above a duration threshold that falls
// from 0.12 s in steps of 0.01 s until enough leads reach it, and the mean
// is refined over the leads that lie strictly above the threshold and near
// the mean.  V1 and V2 with an R R' form may then raise the result.
//
// In a fast rhythm of wide complexes no averaged cycle can be made (the T
// wave of each complex runs into the next one): the lead rows hold the
// values of single cycles, whose QRS end the walk places where the
// downstroke of a wide monophasic complex meets the next wave, short of the
// complex's end.  A duration measured so below 0.12 s is raised to the
// median width of the complex that the beat pass fused over the leads of
// each group, the width the rhythm was found wide on (a fused end may lie
// in the T wave: a duration measured wide is kept, and a fused width of
// 0.24 s or more, which no single complex has, is no duration).  Where the
// fused widths are such (a ventricular flutter at 320 per minute, the fused
// end of one beat in two crossing the wave into the next complex: 0.25 to
// 0.32 s against an interval of 0.19 s), a duration measured is raised to
// the width of the complex averaged over the beats from their apex, the
// narrowest group's, which no end walk sets (a duration left unmeasured
// stays so).
//
// A flutter conducted 2:1 or slower is no such rhythm, however its fused
// complexes measure: its waves stand between the complexes at the same place
// before and after every one, and the wave that runs into the edge of a
// complex (its fast limb up to the QRS onset, or the next one rising from
// the QRS end) is fused into the complex in every beat alike.  Where the
// atrial-wave search measured waves at a flutter rate (250 to 350 per
// minute) at least 1.5 times the heart rate, or the rhythm reads flutter
// (its waves measured a little below the band, 238 to 246 per minute for a
// flutter of 260, and found marching through the cycle), the lead rows,
// measured on the averaged cycles, give the duration.
//
// In a flutter read, the flutter waves are tallest in a few leads (II, III,
// aVF, V1), and there a wave's fast limb that runs into the upstroke of the
// complex or rises from its end is measured as part of it: those leads'
// complexes come out 0.03 to 0.10 s wider than the others', the limb often
// taken for a second R wave.  The leads the waves hardly reach measure the
// complex from its own onset to its own end.  So in a flutter a lead whose
// duration stands more than kFlutterLimbExcess above the median of the
// leads' durations is no measure of the complex: it takes no part in the
// choice of the longest lead or in the average.  A bundle-branch block
// widens the complex in every lead, so its median is wide and its leads stay.
//
// Waves two and a half times the usual size and more run into the complex
// on both sides in most leads, whether the rhythm reads flutter or not (the
// waves taken for P waves or beats of their own), and the duration came out
// 0.16 to 0.30 s.  Where the duration comes out wide, the complex is told
// from the sawtooth by its period (SawtoothFreeQrsWidth): where it is told
// narrow, a lead that measures more than kSawtoothLimbExcess longer (or
// longer than kLongestBesideNarrowSawtooth) took a wave in, and stays out of
// the choice of the longest lead, the average and the raise by V1 and V2;
// nor is the duration raised to the fused width of a fast wide rhythm.
// Where no lead is left, the duration stands.  A complex told wide (a
// bundle-branch block) keeps its leads.
//
// Steps, in order: the longest lead (and the one longest before it), the
// adult choice, the threshold passes with their mean and refinement, the
// fused width through fewer than six leads beside a sawtooth, the result
// into row 0 field 28, the raise by V1 and V2, the raise to the fused
// width (or the averaged one) in a fast rhythm of wide complexes (not in a
// flutter), and the clearing of the R-S time (lead field 22) of leads
// clearly shorter than the result.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "analysis/analysis_limits.h"
#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/measurement/global_measurement_steps.h"
#include "analysis/measurement/sawtooth_free_qrs.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

using namespace tpar;

namespace {

inline constexpr long double kLongestQrs = 0.24;       // s: a lead at or above it is not a QRS duration
// The same limit in single precision for the averages, whose comparisons are
// all single: a 60-sample lead (0.24 held as 0.23999999) is left out there,
// while the search for the longest lead compares in extended precision.
inline constexpr float kLongestQrsSingle = 0.24f;
inline constexpr long double kSecondRHeight = 2.7;     // mm: both R waves of the longest lead
inline constexpr long double kSecondLeadRHeight = 7.0; // mm: both R waves of the lead longest before it
inline constexpr long double kAtrialWaveLimit = 1.5;   // mm: V1/V2 atrial waves in fibrillation or flutter
inline constexpr long double kRefineAbove = 0.04;      // s above the mean: a lead without R R' form is skipped
inline constexpr long double kRefineBelow = 0.02;      // s below the mean: a lead is skipped
inline constexpr long double kRSClearMargin = 0.04;    // s below the result: the lead's R-S time is cleared
// s: a complex of a fast wide rhythm is not narrower; single precision as
// the duration it is compared with (a duration of 0.12 s stored as a float
// lies just below the decimal and is wide).
inline constexpr float kWideQrs = 0.12f;
inline constexpr int kAdultAge = 15;
inline constexpr int16_t kSecondRForm = 5;  // per-lead code 6 of a complex with a second R wave
inline constexpr int16_t kNotchedForm = 6;  // per-lead code 6 of the other two-peaked form
inline constexpr int kThresholdPasses = 8;  // 0.12, 0.11, .., 0.05 s

// Atrial waves of a flutter: their summed typical height above this (signal
// units), their rate within the band (per minute) and at least the share
// of the heart rate (2:1 conduction gives 2).
inline constexpr int16_t kMeasuredAtrialWaves = 2;
inline constexpr int16_t kLowestFlutterRate = 250;
inline constexpr int16_t kHighestFlutterRate = 350;
inline constexpr double kAtrialWavesPerBeat = 1.5;

// s above the median of the leads' durations: in a flutter, a lead that
// long has taken a flutter wave's limb into its complex.
inline constexpr float kFlutterLimbExcess = 0.03f;

// s above the width of the complex told from the sawtooth
// (SawtoothFreeQrsWidth, which takes in the complex's steep part): a lead
// longer than that has taken a wave's limb in.
inline constexpr float kSawtoothLimbExcess = 0.02f;
// samples: a complex told from the sawtooth at least this wide is the
// complex of a block (0.116 s and more drawn with a bundle-branch block,
// 0.06 to 0.104 s for a narrow one), whose leads keep their durations.
inline constexpr int32_t kNarrowSawtoothFreeWidth = 28;
// s: the longest a lead may measure beside a narrow complex told from the
// sawtooth, whose leads' durations never make it wide (0.114 s is averaged
// and rounded to 0.11 s at most).
inline constexpr float kLongestBesideNarrowSawtooth = 0.114f;
// s: the median of the leads' durations below which a complex beside a
// sawtooth told wide is a narrow one.
inline constexpr float kNarrowMedianBesideSawtooth = 0.10f;
// The fewest leads measuring the complex whose median tells it narrow: a
// few leads may all have lost a wide complex's slurred edges.
inline constexpr std::size_t kFewestLeadsBesideSawtooth = 6;

inline constexpr int16_t kLeadV1 = 7;
inline constexpr int16_t kLeadV2 = 8;

bool IsChestLeadV1V2(int16_t lead) { return lead == kLeadV1 || lead == kLeadV2; }

// Rhythm classes of fibrillation and flutter (whole-ECG code 6).
bool FibrillationOrFlutter() {
    const int16_t rhythm = WA().meas.Measurements.EcgCodes[ecg_code::kRhythmClass];
    return rhythm == 9 || rhythm == 12 || rhythm == 13;
}

// The rhythm reads flutter, regular or irregular (whole-ECG code 6).
bool FlutterRead() {
    const int16_t rhythm = WA().meas.Measurements.EcgCodes[ecg_code::kRhythmClass];
    return rhythm == tpar::rhythm_flag::kFlutterRegular || rhythm == tpar::rhythm_flag::kFlutterIrregular;
}

// V1 and V2 of a layout of six or more leads take part in the choice of the
// longest lead only with a two-peaked form, and in fibrillation or flutter
// only when their atrial waves stay small.
bool PassesChestRuleForLongest(int16_t lead) {
    const WorkArea& wa = WA();
    if (wa.layout.LayoutLeadCount < 6 || !IsChestLeadV1V2(lead)) return true;
    const int16_t form = wa.meas.Measurements.LeadCodes[lead][lead_code::kQrsShape];
    if (form != kSecondRForm && form != kNotchedForm) return false;
    return !FibrillationOrFlutter() || wa.meas.Measurements.Values[lead][lead_field::kAtrialWave] <= kAtrialWaveLimit;
}

// V1 and V2 of a layout of six or more leads are averaged only with an
// R R' form outside fibrillation and flutter.
bool PassesChestRuleForAverage(int16_t lead) {
    const WorkArea& wa = WA();
    if (wa.layout.LayoutLeadCount < 6 || !IsChestLeadV1V2(lead)) return true;
    return wa.meas.Measurements.LeadCodes[lead][lead_code::kQrsShape] == kSecondRForm && !FibrillationOrFlutter();
}

// Flutter waves measured between the complexes: at a flutter rate, and at
// least kAtrialWavesPerBeat of them to a beat.
bool FlutterWavesBetweenComplexes() {
    const WorkArea& wa = WA();
    const int16_t rate = wa.atrial.AtrialRate;
    const int16_t heart_rate = wa.beatresults.HeartRate;
    return wa.atrial.AtrialAmplitudeSum > kMeasuredAtrialWaves && rate >= kLowestFlutterRate &&
           rate <= kHighestFlutterRate && heart_rate > 0 &&
           static_cast<double>(rate) >= kAtrialWavesPerBeat * static_cast<double>(heart_rate);
}

float QrsSwing(int16_t lead) {
    const auto& row = WA().meas.Measurements.Values[lead];
    return row[lead_field::kR] + row[lead_field::kS];
}

// The longest duration a lead may measure and still be taken for the
// complex itself: in a flutter read, the median of the durations of the
// leads with a QRS swing above 5 mm and under 0.24 s (the lower of the two
// middle ones of an even count) plus kFlutterLimbExcess; otherwise no
// limit (kLongestQrsSingle).
// The median of the durations of the leads with a QRS swing above 5 mm and
// under 0.24 s (the lower of the two middle ones of an even count), and how
// many such leads there are; 0 for none.
float MedianLeadQrs(std::size_t* count = nullptr) {
    const WorkArea& wa = WA();
    std::vector<float> durations;
    for (int k = 1; k <= wa.layout.LeadCount; ++k) {
        const int16_t lead = wa.layout.LeadOrder[k];
        const float qrs = wa.meas.Measurements.Values[lead][lead_field::kQrs];
        if (QrsSwing(lead) > 5.0f && qrs > 0.0f && qrs < kLongestQrsSingle) durations.push_back(qrs);
    }
    if (count != nullptr) *count = durations.size();
    if (durations.empty()) return 0.0f;
    std::sort(durations.begin(), durations.end());
    return durations[(durations.size() + 1) / 2 - 1];
}

float LongestOwnQrs(float cap) {
    if (!FlutterRead()) return cap;
    const float median = MedianLeadQrs();
    if (median <= 0.0f) return cap;
    return std::min(cap, median + kFlutterLimbExcess);
}

// The lead with the longest QRS below 0.24 s (and within LongestOwnQrs)
// among the leads with enough amplitude (longest), and the lead that held
// that place before it was found (previous); 0 for none.
void FindLongestLead(int16_t& longest, int16_t& previous, float cap) {
    const WorkArea& wa = WA();
    const float min_swing = wa.layout.ChannelsPerGroup < 3 ? 2.0f : 5.0f;
    longest = 0;
    previous = 0;
    float largest = 0.0f;
    const float own = LongestOwnQrs(cap);
    for (int k = 1; k <= wa.layout.LeadCount; ++k) {
        const int16_t lead = wa.layout.LeadOrder[k];
        const float qrs = wa.meas.Measurements.Values[lead][lead_field::kQrs];
        if (!PassesChestRuleForLongest(lead) || !(QrsSwing(lead) > min_swing) || !(qrs < kLongestQrs) ||
            qrs > own)
            continue;
        if (qrs > largest) {
            previous = longest;
            longest = lead;
            largest = qrs;
        }
    }
}

bool ClearSecondR(int16_t lead, long double height) {
    const Tpar& m = WA().meas.Measurements;
    return m.LeadCodes[lead][lead_code::kQrsShape] == kSecondRForm && m.Values[lead][lead_field::kFirstR] > height &&
           m.Values[lead][lead_field::kSecondR] > height;
}

// The averaged QRS duration of the leads other than `excluded`.
double AverageQrs(int16_t excluded, float cap) {
    const WorkArea& wa = WA();
    const auto& layout = wa.layout;
    const float own = LongestOwnQrs(cap);
    auto averaged = [&](int16_t lead) {
        const float qrs = wa.meas.Measurements.Values[lead][lead_field::kQrs];
        return lead != excluded && PassesChestRuleForAverage(lead) && QrsSwing(lead) > 5.0f &&
               qrs < kLongestQrsSingle && qrs <= own;
    };

    // Threshold passes.  The threshold is a single-precision value lowered by
    // 0.01 and rounded to single precision at every pass, so the passes from
    // 0.08 down lie slightly above their decimal values.
    float theta = 0.12f;
    float sum = 0.0f;
    int count = 0;
    for (int pass = 1; pass <= kThresholdPasses; ++pass) {
        if (pass > 1) theta = static_cast<float>(static_cast<long double>(theta) - Extended(0.01));
        sum = 0.0f;
        count = 0;
        for (int k = 1; k <= layout.LeadCount; ++k) {
            const int16_t lead = layout.LeadOrder[k];
            const float qrs = wa.meas.Measurements.Values[lead][lead_field::kQrs];
            if (!averaged(lead) || !(theta <= qrs)) continue;
            sum += qrs;
            ++count;
        }
        if (count >= wa.params.LeadQuorum4) break;
    }
    if (count == 0) return 0.0;
    const double mean = RoundHalfEven(100.0 * sum / count) / 100.0;

    // Refinement over the leads strictly above the last threshold and near
    // the mean.
    float refined_sum = 0.0f;
    int refined_count = 0;
    for (int k = 1; k <= layout.LeadCount; ++k) {
        const int16_t lead = layout.LeadOrder[k];
        const float qrs = wa.meas.Measurements.Values[lead][lead_field::kQrs];
        if (!averaged(lead) || !(qrs > theta)) continue;
        const long double above = static_cast<long double>(qrs) - mean;
        if (above >= kRefineAbove && wa.meas.Measurements.LeadCodes[lead][lead_code::kQrsShape] < kSecondRForm)
            continue;
        if (-above >= kRefineBelow) continue;
        refined_sum += qrs;
        ++refined_count;
    }
    if (refined_count == 0) return mean;
    return RoundHalfEven(100.0 * refined_sum / refined_count + 0.1) / 100.0;
}

// The smallest over the groups of the median fused QRS width of the
// group's beats that have both points, seconds (0 where a group has none).
float FusedQrsWidth() {
    const WorkArea& wa = WA();
    float narrowest = 0.0f;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        std::vector<int32_t> widths;
        for (int16_t c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            const int32_t onset = wa.beatpass.FusedQrsOnset[g][c];
            const int32_t end = wa.beatpass.FusedQrsEnd[g][c];
            if (onset > 0 && end > onset) widths.push_back(end - onset);
        }
        if (widths.empty()) return 0.0f;
        std::sort(widths.begin(), widths.end());
        const float median = static_cast<float>(widths[widths.size() / 2]) / static_cast<float>(kAnalysisRate);
        if (g == 1 || median < narrowest) narrowest = median;
    }
    return narrowest;
}

// The smallest over the groups of the width of the group's complex
// averaged over its beats (AveragedComplexWidth), seconds (0 where a group
// gives none).
float AveragedQrsWidth() {
    const WorkArea& wa = WA();
    float narrowest = 0.0f;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        const int32_t width = AveragedComplexWidth(g);
        if (width <= 0) return 0.0f;
        const float seconds = static_cast<float>(width) / static_cast<float>(kAnalysisRate);
        if (g == 1 || seconds < narrowest) narrowest = seconds;
    }
    return narrowest;
}


// The duration from the lead rows no longer than `cap` (s).
double LeadRowsDuration(float cap) {
    const WorkArea& wa = WA();
    const Tpar& m = wa.meas.Measurements;
    int16_t longest = 0, previous = 0;
    FindLongestLead(longest, previous, cap);
    if (longest != 0 && wa.patient.PatientAge >= kAdultAge) {
        if (ClearSecondR(longest, kSecondRHeight) || wa.layout.LayoutLeadCount < 6) return m.Values[longest][lead_field::kQrs];
        if (previous != 0 && ClearSecondR(previous, kSecondLeadRHeight)) return m.Values[previous][lead_field::kQrs];
    }
    return longest == 0 ? 0.0 : AverageQrs(wa.layout.ChannelsPerGroup == 1 ? 0 : longest, cap);
}

// A sawtooth of flutter waves told between the complexes (`sawtooth_width`,
// SawtoothFreeQrsWidth, above 0, however wide the complex it tells), no PQ
// measured (no P wave leads the complexes), and the median of the leads'
// durations (as LongestOwnQrs takes it) below kNarrowMedianBesideSawtooth.
// Flutter waves conducted 2:1 at 280 to 300 per minute and two and a half
// times the usual size, 0.20 s from a wave's start to the R apex, run into
// the narrow complex on both sides: the few leads that show them best
// measure it 0.17 to 0.22 s and the beats' fused widths 0.18 to 0.26 s,
// while the other leads measure 0.06 to 0.09 s.  The atrial interval (52
// samples at 290 per minute) leaves the stretch before the complex too
// short to test, so that the sawtooth is told at a shorter lag whose copy
// leaves a part of the waves beside the complex, and the complex comes out
// 30 to 43 samples wide.  A sinus rhythm whose T waves reach the next P wave
// at 140 per minute may show such a sawtooth as well: its PQ keeps it out.
bool NarrowComplexBesideSawtooth(int32_t sawtooth_width) {
    if (sawtooth_width <= 0 || WA().meas.Measurements.Values[0][ecg_field::kPq] > 0.0f) return false;
    std::size_t leads = 0;
    const float median = MedianLeadQrs(&leads);
    return leads >= kFewestLeadsBesideSawtooth && median < kNarrowMedianBesideSawtooth;
}

// The width of the complex told from a sawtooth between the complexes
// (SawtoothFreeQrsWidth), or 0 where the fast rhythm of wide complexes
// (the mark) turns its complex from beat to beat (NoGroupRepeatsItsComplex):
// the sawtooth told there is the rhythm's own complexes.  The detection of
// a polymorphic tachycardia at 300 per minute misses every second or third
// complex as it turns, the beats it found stand 80 samples apart as a
// median, and the cycle averaged about the beats standing apart from both
// neighbours repeats at the rhythm's step (43 to 49 samples) before its
// apex, within two thirds of that median: the complexes were taken for
// flutter waves, the leads that measure them whole left out and the fused
// width not taken, and the duration came out 0.09 s.  A flutter conducts
// one complex, whatever waves run into its edges.
int32_t SawtoothBesideComplexes() {
    if (FastWideRhythm() && NoGroupRepeatsItsComplex()) return 0;
    return SawtoothFreeQrsWidth();
}

// The longest a lead may measure beside a sawtooth of flutter waves: the
// width of the complex told from it plus kSawtoothLimbExcess; no limit
// (kLongestQrsSingle) where no sawtooth stands.
float SawtoothCap() {
    const int32_t width = SawtoothBesideComplexes();
    if (width <= 0) return kLongestQrsSingle;
    if (width >= kNarrowSawtoothFreeWidth) {
        // A sawtooth told beside a complex that most leads measure narrow,
        // no P wave leading the complexes: the few leads that measure it
        // wide took a wave's limb in.
        if (!NarrowComplexBesideSawtooth(width)) return kLongestQrsSingle;
        return MedianLeadQrs() + kFlutterLimbExcess;
    }
    return std::min(kLongestBesideNarrowSawtooth,
                    static_cast<float>(width) / static_cast<float>(kAnalysisRate) + kSawtoothLimbExcess);
}

// The width of the complex where the recording holds fewer than six leads
// and a sawtooth of flutter waves stands between its complexes
// (SawtoothBesideComplexes above 0): the smallest over the groups of the
// median fused width of the beats (FusedQrsWidth), seconds, where that is
// below kWideQrs; 0 otherwise.  Flutter conducted 2:1 at 250 to 310 per
// minute through II and V1, a wave starting 0.6 of the flutter interval
// before the R apex: both leads measure 0.12 to 0.14 s, the limb of the
// wave rising from the QRS end taken for a second R wave, and no third
// lead measures the complex alone, while the beats' fused complexes are
// 0.08 s wide (20 to 22 samples), as the twelve leads measure them.  A
// complex wide of its own (a bundle-branch block, a ventricular
// tachycardia) is fused wide.
float FewLeadsOwnWidthBesideSawtooth() {
    if (WA().layout.LayoutLeadCount >= 6 || SawtoothBesideComplexes() <= 0) return 0.0f;
    const float fused = FusedQrsWidth();
    return fused > 0.0f && fused < kWideQrs ? fused : 0.0f;
}

}  // namespace

void MeasureQrsDuration() {
    WorkArea& wa = WA();
    Tpar& m = wa.meas.Measurements;

    double result = LeadRowsDuration(kLongestQrsSingle);
    // A wide duration beside a sawtooth of flutter waves: the leads that took
    // a wave's limb in are left out where the others measure the complex.
    bool sawtooth = false;
    float cap = kLongestQrsSingle;
    if (static_cast<float>(result) >= kWideQrs) {
        cap = SawtoothCap();
        sawtooth = cap < kLongestQrsSingle;
        if (sawtooth && cap < static_cast<float>(result)) {
            const double own = LeadRowsDuration(cap);
            if (own > 0.0) result = own;
        }
    }
    // Through fewer than six leads (II and V1, I and II) every lead may show
    // the flutter waves tall enough to take a limb in, and none is left to
    // measure the complex: the duration is the complex's own width, the
    // beats' fused span, where that is narrow.  A lead measuring more than
    // kSawtoothLimbExcess beyond it raises nothing after.
    if (static_cast<float>(result) >= kWideQrs) {
        const float own = FewLeadsOwnWidthBesideSawtooth();
        if (own > 0.0f) {
            result = own;
            cap = own + kSawtoothLimbExcess;
            sawtooth = true;
        }
    }
    m.Values[0][ecg_field::kQrs] = static_cast<float>(result);

    // V1 and V2 with a two-peaked complex raise the duration, whatever their
    // length and the layout (beside a sawtooth, within its limit: the
    // second peak is a wave's limb).
    for (const int16_t lead : {kLeadV1, kLeadV2}) {
        const int16_t form = m.LeadCodes[lead][lead_code::kQrsShape];
        if ((form == kSecondRForm || form == kNotchedForm) && !FibrillationOrFlutter() &&
            m.Values[lead][lead_field::kQrs] > m.Values[0][ecg_field::kQrs] &&
            (!sawtooth || m.Values[lead][lead_field::kQrs] <= cap))
            m.Values[0][ecg_field::kQrs] = m.Values[lead][lead_field::kQrs];
    }

    if (FastWideRhythm() && m.Values[0][ecg_field::kQrs] < kWideQrs && !FlutterWavesBetweenComplexes() &&
        !FlutterRead() && !sawtooth && !NarrowComplexBesideSawtooth(SawtoothBesideComplexes())) {
        const float fused = FusedQrsWidth();
        // A fused width of 0.24 s or more spans more than one complex.
        if (fused > m.Values[0][ecg_field::kQrs] && fused < kLongestQrsSingle) m.Values[0][ecg_field::kQrs] = fused;
        const float averaged = AveragedQrsWidth();
        if (fused >= kLongestQrsSingle && m.Values[0][ecg_field::kQrs] > 0.0f && averaged > m.Values[0][ecg_field::kQrs])
            m.Values[0][ecg_field::kQrs] = averaged;
    }

    const long double limit = static_cast<long double>(static_cast<float>(result)) - kRSClearMargin;
    for (int k = 1; k <= wa.layout.LeadCount; ++k) {
        const int16_t lead = wa.layout.LeadOrder[k];
        if (m.Values[lead][lead_field::kQrs] < limit) m.Values[lead][lead_field::kRToS] = 0.0f;
    }
}

}  // namespace ecg
