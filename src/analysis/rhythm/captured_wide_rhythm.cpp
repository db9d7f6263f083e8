// The atrial reading of a ventricular tachycardia with capture and fusion
// beats (captured_wide_rhythm.h).
#include "analysis/rhythm/captured_wide_rhythm.h"

#include <cstdint>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/rhythm/beat_repetition.h"
#include "analysis/rhythm/rhythm_analysis.h"
#include "analysis/work_area.h"

namespace ecg {

using namespace tpar::rhythm_flag;

void ClearPqOfCapturedWideRhythm() {
    PWaveState& pw = WA().pwave;
    // Under a tremor between the beats a lead's main peak moved by the
    // noise ends an interval early, and the noise moves that beat's lead
    // vector and widths too: such a beat is no capture where the averaged
    // stretch shows one P wave before every part of the cycles (a
    // tachycardia beating on its own leaves its P waves scattered there).
    if (!(pw.dpq0 > 0.0f) || pw.PWaveOnTWaveUnderTremor != 0 || !RegularWideRhythmWithCaptures()) return;
    pw.dpq0 = 0.0f;
}

void WithholdAtrialRhythmsFromCapturedWideRhythm() {
    auto& flags = WA().final_stage.RhythmFlags;
    if (!RegularWideRhythmWithCaptures()) return;
    // A flutter read off its sawtooth between complexes that keep one
    // interval, placed on their own form, stands.
    if (flags[kFlutterRegular] > 0 && WA().atrial.SawtoothBetweenWideComplexes != 0 &&
        ComplexesPlacedOnTheirFormKeepOneInterval())
        return;
    for (const int f : {kFibrillation, kFlutterRegular, kFlutterIrregular, kPossibleFlutter, kAtrialTachycardia})
        flags[f] = 0;
}

namespace {

// The searched leads where flutter waves show: the inferior leads II, III
// and aVF along their axis, aVL, and V1 and V2 facing the right atrium.
// Lead I lies across that axis (the waves are smallest there) and V6 far
// from the atria.
inline constexpr int16_t kFlutterLeads[] = {2, 3, 5, 6, 7, 8};

// Whether `lead` is one of the leads where flutter waves show.
bool FlutterLead(int16_t lead) {
    for (const int16_t l : kFlutterLeads)
        if (l == lead) return true;
    return false;
}

}  // namespace

void ClearAtrialWavesOfFastWideComplexes() {
    WorkArea& wa = WA();
    AtrialWaveResults& a = wa.atrial;
    if (!FastWideRhythm() || a.AtrialAmplitudeSum <= 0) return;
    // Over the ECG's leads, those derived from I and II included: waves in
    // a lead where flutter waves show keep the results, and a recording
    // without such a lead tells nothing of them.
    bool searched = false;
    for (int k = 1; k <= wa.layout.LeadCount; ++k) {
        const int16_t lead = wa.layout.LeadOrder[k];
        if (!FlutterLead(lead)) continue;
        if (a.AtrialWaveAmplitude[lead] != 0) return;
        searched = true;
    }
    if (!searched) return;
    for (int16_t lead = 1; lead <= kLeadCount; ++lead) a.AtrialWaveAmplitude[lead] = 0;
    a.AtrialAmplitudeSum = 0;
    a.AtrialAmplitudeMax = 0;
    a.AtrialRate = 0;
    wa.pwave.dpq0 = 0.0f;
}

}  // namespace ecg
