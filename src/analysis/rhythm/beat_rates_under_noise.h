// The heart rates of a regular rhythm under muscle noise, read on the beats'
// main peaks rather than on their QRS onsets.
#pragma once

#include <cstdint>

namespace ecg {

// Under muscle noise over the complexes (MuscleNoiseOverComplexes), outside
// a fast rhythm of wide complexes and the classes whose atria do not drive
// the ventricles: where in every lead group the beats of the rhythm repeat
// one interval on one recorded lead's main peaks, the rhythm has one rate.
// The beats of the rhythm are the group's detections, or, where a regular
// chain among extra detections holds on a lead's peaks
// (RegularChainAmongExtras), those on the chain, the few off it none of
// ventricular kind and each under four fifths of the size of the beats'
// complex.  The heart rate, the lowest and the highest rate
// (beat-pass results and the whole ECG's row) become that rate, from the
// mean of those intervals; elsewhere nothing changes.  Run after the rates
// of the final stage are formed and before the arrhythmia class is read
// from their spread.
void TakeRatesOfRegularBeatsUnderNoise();

// Under muscle noise over the complexes, outside a fast rhythm of wide
// complexes, a fibrillation, a flutter and the dissociated classes: where
// the beats of the repeating complex, joined over the noise peaks between
// them (HeartStretchesOverNoisePeaks), keep one interval (two in three of
// their stretches, five or more, within a fifth of the median one) and the
// heart rate of the whole ECG's row stands more than a tenth above the
// rate of that median, the noise peaks counted as beats: the rates become
// that one rate.  Run after TakeRatesOfRegularBeatsUnderNoise.
void TakeRatesOfBeatsOverNoisePeaks();

// Under muscle noise over the complexes, outside a fast rhythm of wide
// complexes: whether in every lead group the beats of the rhythm keep one
// interval on one recorded lead's main peaks.  Either as
// TakeRatesOfRegularBeatsUnderNoise reads them (the few detections off a
// regular chain each a noise peak), or along a chain at one step among as
// many noise peaks as beats: a third of the detections or more on it,
// stepping from the record's first beat to its last at one of the series'
// intervals or a sum of up to four successive ones (within a tenth of it,
// 0.3 to 2 s), and four in five of the detections off it or more smaller
// than four fifths of its beats' complex, of whatever class (the noise
// peaks are taken for ventricular extrasystoles at first).
bool RegularBeatsUnderNoise();

// A fast rhythm of wide complexes whose beats repeat one interval on their
// distinct main peaks (OneIntervalOnDistinctPeaks), without a PQ measured
// (no atrial rhythm leads its complexes: a sinus tachycardia through a
// bundle-branch block keeps the rates of its own intervals) and outside
// the classes whose atria do not drive the ventricles, has that
// interval's rate (DistinctPeakRate).  A dissociated P wave or the T wave before that runs
// into some complexes moves their onsets by tens of milliseconds, a beat
// so moved is classed early and the interval it ends left out, and the
// rates of the final stage, formed from the intervals between normal beats
// only, read the longer intervals beside it: 275 per minute for a
// tachycardia at 300.  Run where the rates under noise are taken.
void TakeRatesOfDistinctPeaks();

// A fast rhythm of wide complexes that turn their axis from beat to beat
// (a polymorphic ventricular tachycardia), outside the classes whose atria
// do not drive the ventricles: where no recorded lead's main peaks repeat
// one interval and the waves of neighbouring beats at their best alignment
// do (AlignedWaveInterval), the rhythm has the rate of its one-step
// intervals in that class (AlignedWaveRateInterval: a span over a missed
// complex aligns some samples late).  Few of its beats are classed normal,
// and the rates of the final stage, formed from the regular intervals
// between them, read a half or three quarters of the rate the beats make.
// Run where the rates under noise are taken.
void TakeRatesOfTurningComplexes();

// The heart rate, the lowest and the highest rate (beat-pass results and
// the whole ECG's row) become `rate`, per minute, with no range of
// intervals left for the arrhythmia class.
void TakeOneRate(int16_t rate);

}  // namespace ecg
