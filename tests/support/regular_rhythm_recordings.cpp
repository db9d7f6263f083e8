/*
 * Builds each recording by taking the options of a simpler one and changing its atrial waves, beat
 * list, ectopic complex or axis. Options are passed and returned by value, so no recording affects
 * another and the functions can be called in any order.
 */
#include "support/regular_rhythm_recordings.h"

#include "support/default_set_recordings.h"

namespace ecg::test {

SyntheticEcgOptions WithScaledFlutter(SyntheticEcgOptions o, int ratio, double wave_scale, double av_s) {
    // Comes first because the scaling multiplies the wave heights already present in the options.
    o = WithFlutter(o, ratio);
    for (double& mv : o.atrial.flutter_mv) mv *= wave_scale;
    o.atrial.flutter_av_s = av_s;
    return o;
}

SyntheticEcgOptions FlutterTwoToOneWithLbbb() { return WithScaledFlutter(LeftBundleBranchBlock(11), 2, 1.5, 0.24); }

SyntheticEcgOptions FlutterTwoToOneWithSmallWaves() { return WithScaledFlutter(PlainRecording(11), 2, 0.4, 0.16); }

SyntheticEcgOptions FlutterFourToOneWithSmallWaves() { return WithScaledFlutter(PlainRecording(11), 4, 0.25, 0.24); }

SyntheticEcgOptions FlutterFourToOneAt70() {
    SyntheticEcgOptions o = WithFlutter(PlainRecording(11), 4);
    o.atrial.flutter_rate_per_min = 280;
    return o;
}

SyntheticEcgOptions VentricularBigeminy(uint32_t seed) {
    SyntheticEcgOptions o = PlainRecording(seed);
    o.beats = WithVentricularBeats(0.90, 0.50, 1, 1, 40);
    return o;
}

SyntheticEcgOptions VentricularBigeminyWithTallT() {
    SyntheticEcgOptions o = PlainRecording(35);
    o.sample_rate = 500;
    o.first_r_s = 0.348;
    o.beats = WithVentricularBeats(0.75, 0.458, 1, 1, 40);
    o.pvc.i = {0, 0, 0.24, 0, -0.30};
    o.pvc.i.notch = 0.32;
    o.pvc.ii = {0, 0, 0.36, 0, -0.45};
    o.pvc.ii.notch = 0.48;
    return o;
}

SyntheticEcgOptions VentricularBigeminyWithDeepEctopicQrs() {
    SyntheticEcgOptions o = VentricularBigeminyWithTallT();
    o.beats = WithVentricularBeats(0.75, 0.38, 1, 1, 40);
    o.t_delay_s = 0.06;
    o.pvc_qrs_scale = 2.6;
    // Fields are changed one by one to keep the T waves of the base recording. The notches of 0.78
    // and 1.20 give aVR a depth of 0.99 mV.
    o.pvc.i.r = 0.60;
    o.pvc.i.notch = 0.78;
    o.pvc.ii.r = 0.95;
    o.pvc.ii.notch = 1.20;
    return o;
}

SyntheticEcgOptions RightAxisSinusAt70() {
    SyntheticEcgOptions o = SinusAt(11, 70);
    o.frontal_axis_deg = 157.0;
    return o;
}

SyntheticEcgOptions FibrillationWithRbbbAt170() {
    return WithFibrillation(RightBundleBranchBlock(11), 60.0 / 170, 0.08);
}

SyntheticEcgOptions FibrillationWithLbbbAt110() { return WithFibrillation(LeftBundleBranchBlock(11), 60.0 / 110, 0.10); }

}  // namespace ecg::test
