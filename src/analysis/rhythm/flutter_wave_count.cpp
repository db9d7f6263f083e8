// Flutter read from the count of atrial waves between the complexes.
//
// A flutter conducted 2:1, 3:1, 4:1 or at a varying ratio may put one of
// its waves before every QRS at a steady distance: the P-wave search of the
// averaged cycle takes that wave for a P wave in several leads, the
// atrial-wave decision then gives the atrial waves no weight (their P waves
// outweigh a fifth of the atrial amplitude sum) or only a possible flutter,
// and the regular beats spare the recording the P-wave scoring, so that the
// rhythm would read as sinus with the flutter waves measured as its P wave,
// PQ, QT and ST (an elevated ST of acute injury among them).  A P wave is
// conducted once a beat: atrial waves that the atrial-wave search measured
// at regular intervals at a flutter rate, 250 to 350 per minute, standing
// on average 1.9 times or more between two complexes, of a height that the
// flutter rules take for flutter waves, are the flutter.  It is regular
// where the beats repeat one interval (one conduction ratio) and irregular
// where the ratio varies.
#include "analysis/rhythm/beat_repetition.h"
#include "analysis/rhythm/rhythm_analysis.h"
#include "analysis/work_area.h"

namespace ecg {

using namespace tpar::rhythm_flag;

namespace {

inline constexpr int kSlowestFlutterRate = 250;   // atrial waves per minute
inline constexpr int kFastestFlutterRate = 350;   // atrial waves per minute
// Atrial waves per conducted beat, on average, in tenths, from which the
// waves are no P wave conducted once a beat: 1.9, a 2:1 conduction whose
// atrial rate is measured within 5 %.
inline constexpr int kFewestWavesPerBeatTenths = 19;
// The summed and the largest atrial wave height (signal units of 10 µV)
// above which the flutter rules weigh the waves at all and take them for
// flutter rather than fibrillation waves.
inline constexpr int kLeastAmplitudeSum = 4;
inline constexpr int kLeastLargestHeight = 9;

}  // namespace

void ReadFlutterFromAtrialWaveCount() {
    WorkArea& wa = WA();
    auto& flags = wa.final_stage.RhythmFlags;
    if (flags[kFibrillation] > 0 || flags[kFlutterRegular] > 0 || flags[kFlutterIrregular] > 0) return;
    const int rate = wa.atrial.AtrialRate;
    const int heart_rate = wa.beatresults.HeartRate;
    if (rate < kSlowestFlutterRate || rate > kFastestFlutterRate || heart_rate <= 0) return;
    if (wa.atrial.AtrialAmplitudeSum <= kLeastAmplitudeSum || wa.atrial.AtrialAmplitudeMax <= kLeastLargestHeight)
        return;
    if (10 * rate < kFewestWavesPerBeatTenths * heart_rate) return;
    const bool one_interval = JudgeBeatRepetition() == BeatRepetition::kOneInterval;
    flags[one_interval ? kFlutterRegular : kFlutterIrregular] = 1;
    flags[kPossibleFlutter] = 0;
    flags[kAtrialTachycardia] = 0;
    flags[kWanderingPacemaker] = 0;
}

}  // namespace ecg
