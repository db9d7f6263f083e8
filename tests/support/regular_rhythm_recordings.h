// Recordings of the synthetic generator whose beats repeat their intervals
// (flutter at a fixed conduction ratio, a ventricular bigeminy, a sinus
// rhythm), and irregular ones beside them, for the answers that read
// fibrillation only where the beats are irregular.
#pragma once

#include <cstdint>

#include "support/synthetic_ecg.h"

namespace ecg::test {

// `o` in atrial flutter at 300 per minute conducted `ratio`:1, the flutter
// waves of every lead scaled by `wave_scale` and standing `av_s` seconds
// from their start to the conducted R apex.
SyntheticEcgOptions WithScaledFlutter(SyntheticEcgOptions o, int ratio, double wave_scale, double av_s);

// Flutter 2:1 (150 per minute, RR 0.400 s) through a complete left
// bundle-branch block, waves 1.5 times the default (0.3 mV in II): the waves
// merge with the QRS onsets and move them by up to 56 ms.
SyntheticEcgOptions FlutterTwoToOneWithLbbb();

// Flutter 2:1 through a narrow QRS, waves 0.4 times the default (0.08 mV
// in II), 0.16 s from the wave start to the R apex.
SyntheticEcgOptions FlutterTwoToOneWithSmallWaves();

// Flutter 4:1 (75 per minute) through a narrow QRS, waves a quarter of the
// default (0.05 mV in II).
SyntheticEcgOptions FlutterFourToOneWithSmallWaves();

// Flutter at 280 per minute conducted 4:1 (70 per minute), default waves.
SyntheticEcgOptions FlutterFourToOneAt70();

// Sinus rhythm with a ventricular extrasystole after every sinus beat
// (coupling 0.50 s, sinus interval 0.90 s): 67 beats per minute.
SyntheticEcgOptions VentricularBigeminy(uint32_t seed);

// Sinus rhythm at 80 per minute (0.75 s) with a ventricular extrasystole
// after every sinus beat (coupling 0.458 s), 500 samples per second: the
// ectopic complexes notched, without an S wave, and discordant T waves of
// 0.38 mV in aVR, where the complex and its T wave stand about as tall and
// the detection of aVR finds some ectopic beats at their T wave.
SyntheticEcgOptions VentricularBigeminyWithTallT();

// Sinus rhythm at 80 per minute with a ventricular extrasystole after every
// sinus beat (coupling 0.38 s, QT 60 ms longer), 500 samples per second: wide
// notched ectopic complexes about 1 mV deep in aVR, as deep as the sinus
// complexes there, each starting on the end of the preceding sinus T wave
// (negative in aVR), and their discordant T waves of 0.38 mV.
SyntheticEcgOptions VentricularBigeminyWithDeepEctopicQrs();

// Sinus rhythm at 70 per minute with a frontal axis of +157 degrees: a QS of
// 1.2 mV in I, a QRS of 0.16 mV in II whose complexes the detection of II
// finds only in part.
SyntheticEcgOptions RightAxisSinusAt70();

// Atrial fibrillation through a complete right bundle-branch block at a
// mean of about 170 per minute (RR 0.353 +- 0.08 s).
SyntheticEcgOptions FibrillationWithRbbbAt170();

// Atrial fibrillation through a complete left bundle-branch block at a mean
// of about 110 per minute (RR 0.545 +- 0.10 s).
SyntheticEcgOptions FibrillationWithLbbbAt110();

}  // namespace ecg::test
