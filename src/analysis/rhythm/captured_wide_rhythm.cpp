// The atrial reading of a ventricular tachycardia with capture and fusion
// beats (captured_wide_rhythm.h).
#include "analysis/rhythm/captured_wide_rhythm.h"

#include "analysis/rhythm/beat_repetition.h"
#include "analysis/work_area.h"

namespace ecg {

using namespace tpar::rhythm_flag;

void ClearPqOfCapturedWideRhythm() {
    PWaveState& pw = WA().pwave;
    if (!(pw.dpq0 > 0.0f) || !RegularWideRhythmWithCaptures()) return;
    pw.dpq0 = 0.0f;
}

void WithholdAtrialRhythmsFromCapturedWideRhythm() {
    auto& flags = WA().final_stage.RhythmFlags;
    if (!RegularWideRhythmWithCaptures()) return;
    for (const int f : {kFibrillation, kFlutterRegular, kFlutterIrregular, kPossibleFlutter, kAtrialTachycardia})
        flags[f] = 0;
}

}  // namespace ecg
