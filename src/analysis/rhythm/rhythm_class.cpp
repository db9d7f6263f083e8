// Rhythm class, atrial rate and AV conduction ratio: the last step of the
// rhythm analysis.  It turns the sixteen rhythm flags into the rhythm class
// (global code 6), clears the P and PQ durations where the atria are not
// conducted beat by beat, takes a Mobitz type 1 block from the spread of the
// cycle PQ, stores the atrial rate, judges a 2:1 or 3:1 conduction and writes
// the heart-rate fields of the record.  Steps:
//   1. class := the highest set flag among 0..14;
//   2. complete AV block wins over classes below 9, blocked atrial
//      extrasystoles over classes below 6 and over class 7;
//   3. no P and PQ durations for the dissociated classes (not in the
//      layouts from 3 on);
//   4. Mobitz type 1 from the largest and smallest cycle PQ, or from the
//      shape of the groups of beats where a Mobitz type 2 block was read;
//   5. atrial rate;
//   6. conduction ratio of the atrial to the ventricular rate;
//   7. heart rates of row 0 and row 1 (one rate in row 0 for a regular
//      flutter whose beats repeat one interval; the beats' rate for a
//      regular flutter at a steady ratio whose early mean interval lies
//      outside theirs).
#include "analysis/rhythm/beat_repetition.h"
#include "analysis/rhythm/rhythm.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

using namespace rhythm;
using namespace tpar;
using namespace tpar::rhythm_flag;

void SetRhythmClassAndAvRatio() {
    WorkArea& wa = WA();
    Tpar& rec = wa.meas.Measurements;
    auto& row0 = rec.Values[0];
    const auto& flags = wa.final_stage.RhythmFlags;

    // Class from the flags: ascending, so the highest set flag decides.
    for (int f = 0; f <= 14; ++f)
        if (flags[f] > 0) rec.EcgCodes[ecg_code::kRhythmClass] = static_cast<int16_t>(f);
    int cls = rec.EcgCodes[ecg_code::kRhythmClass];

    if (flags[kCompleteAvBlock] > 0 && cls < kFibrillation) cls = kCompleteAvBlock;
    if (flags[kBlockedAtrialExtrasystoles] > 0 && (cls < kCompleteAvBlock || cls == kSinoauricularBlock))
        cls = kBlockedAtrialExtrasystoles;
    rec.EcgCodes[ecg_code::kRhythmClass] = static_cast<int16_t>(cls);

    // The P wave and PQ of the averaged cycle mean nothing when the atria
    // beat on their own.
    if (wa.layout.LeadLayoutMode < 3 && IsDissociatedClass(cls)) {
        row0[ecg_field::kPq] = 0.0f;
        row0[ecg_field::kPDuration] = 0.0f;
    }

    // Progressive PQ: a wide spread of the cycle PQ with a long largest PQ
    // in an irregular rhythm is a Mobitz type 1 block.
    const float largest = wa.pwave.LargestCyclePq;
    const float smallest = wa.pwave.SmallestCyclePq;
    if (cls < kCompleteAvBlock && wa.migration.MigrationState == 2 &&
        static_cast<long double>(largest) - smallest > Extended(0.15) && largest > Extended(0.3) &&
        wa.beatresults.RrIrregular != 0) {
        cls = kMobitz1;
        rec.EcgCodes[ecg_code::kRhythmClass] = static_cast<int16_t>(cls);
        row0[ecg_field::kSmallestPq] = smallest;
        row0[ecg_field::kLargestPq] = largest;
    }

    // A dropped beat taken for Mobitz type 2 where the single cycles' PQ
    // lengthening was lost (muscle noise over the P waves): beats in alike
    // groups whose conducted intervals shorten towards a pause short of two
    // of them are the Wenckebach course, which a block at one PQ never
    // gives (its pause is two conducted intervals exactly).
    if (cls == kMobitz2 && BeatsRepeatWenckebachGroups()) {
        cls = kMobitz1;
        rec.EcgCodes[ecg_code::kRhythmClass] = static_cast<int16_t>(cls);
    }

    // Atrial rate: of the atrial waves for migration, flutter and atrial
    // tachycardia, of the atrial interval for the AV blocks.
    if (cls == kPossibleMigration || cls == kFlutterRegular || cls == kFlutterIrregular ||
        cls == kAtrialTachycardia) {
        row0[ecg_field::kAtrialRate] = static_cast<float>(wa.atrial.AtrialRate);
    } else if ((cls == kTransientAvBlock || cls == kCompleteAvBlock || cls == kMobitz2) &&
               wa.rhythm.AtrialWaveInterval > 0) {
        row0[ecg_field::kAtrialRate] = static_cast<float>(RoundHalfEven(15000.0 / wa.rhythm.AtrialWaveInterval));
    }

    // Conduction ratio of a steady ventricular rate (none without a rate).
    const BeatPassResults& rates = wa.beatresults;
    if (rates.HeartRate != 0 &&
        static_cast<long double>(rates.MaxHeartRate - rates.MinHeartRate) <= Extended(0.1) * rates.HeartRate &&
        row0[ecg_field::kAtrialRate] > 0.0f) {
        const float ratio = row0[ecg_field::kAtrialRate] / static_cast<float>(rates.HeartRate);
        const long double r = ratio;
        if (r > Extended(1.85) && r < Extended(2.15))
            rec.EcgCodes[ecg_code::kConductionRatio] = 2;
        else if (r > Extended(2.7) && r < Extended(3.3))
            rec.EcgCodes[ecg_code::kConductionRatio] = 3;
    }

    row0[ecg_field::kHeartRate] = static_cast<float>(rates.MeanRrHeartRate);
    row0[ecg_field::kLowestRate] = static_cast<float>(rates.MinHeartRate);
    row0[ecg_field::kHighestRate] = static_cast<float>(rates.MaxHeartRate);
    // A regular flutter conducted at a steady ratio whose early mean interval
    // lies outside the beats' own: the early pass took tall flutter waves
    // for beats, and the beats' rate is the heart rate.
    if (cls == kFlutterRegular && rec.EcgCodes[ecg_code::kConductionRatio] >= 2 &&
        (rates.MeanRrHeartRate < rates.MinHeartRate || rates.MeanRrHeartRate > rates.MaxHeartRate))
        row0[ecg_field::kHeartRate] = static_cast<float>(rates.HeartRate);
    // A regular flutter whose beats' main peaks repeat one interval has one
    // rate: the spread of its onset intervals is that of a fiducial that the
    // flutter wave running into the QRS onset moves from beat to beat.
    if (cls == kFlutterRegular && rates.MeanRrHeartRate > 0 && rates.MinHeartRate != rates.MaxHeartRate &&
        JudgeBeatRepetition() == BeatRepetition::kOneInterval) {
        row0[ecg_field::kLowestRate] = static_cast<float>(rates.MeanRrHeartRate);
        row0[ecg_field::kHighestRate] = static_cast<float>(rates.MeanRrHeartRate);
    }
    auto& row1 = rec.Values[1];
    row1[ecg_field::kHeartRate] = static_cast<float>(rates.HeartRate);
    row1[ecg_field::kLowestRate] = static_cast<float>(rates.MinHeartRate);
    row1[ecg_field::kHighestRate] = static_cast<float>(rates.MaxHeartRate);
}

}  // namespace ecg
