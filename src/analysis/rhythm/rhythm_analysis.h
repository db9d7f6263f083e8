// Stages of the rhythm analysis AnalyzeRhythm, in the order it runs them:
//   1. RR-regularity code and the runs of shortening RR intervals;
//   2. the RR statistics, repeated while they relabel premature cycles;
//   3. pacemaker-migration episodes (with a PQ of the ECG);
//   4. re-basing of a fast rate on its slower cycles;
//   5. atrial fibrillation and flutter, the flutter read from the atrial
//      waves marching between the complexes, and flutter 2:1 read from the
//      repeating stretch before narrow complexes or the sawtooth between
//      wide ones;
//   6. PQ, atrial interval and AV-block rules;
//   7. rhythm class, atrial rate and AV conduction ratio.
// Before them, an uneven rhythm of wide complexes whose waves before the
// complexes stand at no steady PQ loses its PQ (scattered_p_waves.h).
// Each works on the work area; the counts of stage 2 that the later stages
// read live in RhythmContext.
#pragma once

namespace ecg {

// Whole-ECG code 9 (2: cycles with an RR irregularity code, 3: irregular
// RR), rhythm flag 1, and rhythm flag 11 counting Wenckebach-like runs.
void MarkRrRegularity();
// Shortest and longest qualifying RR, normal pairs, group means, mean RR
// and heart rate, ArrhythmiaMark (0 or 1) and RrIrregular; relabels
// premature cycles that fit the rhythm as normal and starts again.
void ComputeRrStatistics();
// Above 90 per minute: the mean RR taken from the clear slower cycles when
// the faster ones carry changed P waves.
void RebaseFastRate();
// Flags 3, 4, 9..14 from the atrial waves and the P-wave scoring.
void DecideAtrialFibrillationAndFlutter();
// Flutter (flag 12 or 13) where no fibrillation or flutter is set and the
// atrial waves stand at a flutter rate, two or more a beat on average, and
// march through the RR windows at the atrial interval in two leads or more.
void ReadFlutterFromAtrialWaveCount();
// Flutter 2:1 (flag 12) where none is set, the beats strictly regular at
// half a flutter rate, and the stretch before each QRS repeats its shape half
// an RR earlier in three leads or more.
void ReadTwoToOneFlutterFromWaveRepeat();
// The leads whose stretch before each QRS, averaged over the regular beats
// from the lead's main peak, repeats its shape half an RR earlier: the
// flutter waves of a 2:1 conduction stand evenly, while before a sinus
// P wave half an RR earlier lies the ST segment or the T wave.
int LeadsWhoseAveragedStretchRepeatsHalfAnRrEarlier();
// Whether the complexes, each placed on its own form in II, III or aVF,
// repeat one interval without an odd one, the record's first and last left
// out and the parts of an interval a detection between two complexes split
// joined (counted odd).  A beat early on one lead's main peaks may be a tall
// flutter wave that peak moved onto: where the complexes so placed keep
// one interval, no capture stands among them.
bool ComplexesPlacedOnTheirFormKeepOneInterval();
// Tall flutter waves standing alone after the record's last complex, in
// the stretch where the next complex would come, are detected as beats
// early by half the RR at 2:1 (by a third or two at 3:1), the next complex
// itself cut by the record's end: where the stretch between the complexes
// shows the flutter's sawtooth and the beats before those detections (one
// or two, each ending an interval short of the mean) repeat one interval,
// they are left out of the beats the rhythm and the ectopy read.
void LeaveOutFlutterWavesAfterTheLastComplex();
// Flutter 2:1 (flag 12) where none is set, the beats strictly regular at
// half a flutter rate and their complexes wide, and the stretch between the
// complexes shows in II, III and aVF the fast rise of a flutter wave.
void ReadTwoToOneFlutterThroughBlock();
// Flutter 3:1 (flag 12) where none is set, the beats (or the complexes
// placed on their own form, tall waves detected between them left out)
// strictly regular at a third of a flutter rate, and the stretch between the
// complexes shows in II, III and aVF the fast rise and slow fall of flutter
// waves.
void ReadThreeToOneFlutterFromSawtooth();

// Totals of the P-wave scoring over the usable cycles of all groups.  Each
// scored cycle has its fibrillation evidence Merc (missing or
// fibrillation-like P waves) and its P-wave evidence MercN (clear, stable P
// waves), both in mm.
struct PWaveScore {
    float TotalMerc = 0.0f;
    float TotalMercN = 0.0f;
    int Me = 0;    // cycles that lean to fibrillation, weighted by their RR class
    int MeN = 0;   // cycles that lean to a P wave, weighted by their RR class
    int Voln = 0;  // cycles with flat or wavy stretches where a P wave would stand
};
// Scores every usable cycle lead by lead and keeps each lead's P class in
// MigrationClass.
PWaveScore ScorePWaves();
// Whether the totals make a fibrillation: the first rule whose gate holds
// decides.  noise1 is the noise level of the first recorded lead plus the
// single-channel beat height.  May clear the flutter flags.
bool FibrillationByPWaves(const PWaveScore& totals, int noise1);
// Corrections of that result by the migration flag and the PQ weight, and
// the rhythm flags that follow from it.
void SetFlagsFromScoring(const PWaveScore& totals, bool result, int noise1);

}  // namespace ecg
