/*
 * Sets generator options for fast wide-complex rhythms. Several start from a recording in which
 * SetAvDissociation lays P waves and complexes on two independent clocks, then change wave shapes
 * or turn single complexes into another kind. VentricularTachycardiaWithEarlyBeats builds such a
 * sequence itself, as its early beats leave the regular grid: it collects timed events, sorts them
 * and converts them to intervals. Beats are stored as distances from the entry before, so changing
 * one interval shifts the entries after it.
 */
#include "support/fast_wide_rhythm_recordings.h"

#include <algorithm>
#include <cstddef>
#include <random>
#include <utility>
#include <vector>

#include "support/default_set_recordings.h"

namespace ecg::test {

SyntheticEcgOptions DissociatedVentricularTachycardia(double bpm, double p_bpm, int sample_rate, double first_p_s,
                                                      double first_r_s) {
    SyntheticEcgOptions o = PlainRecording(44);
    o.sample_rate = sample_rate;
    o.pvc_qrs_scale = 2.1;
    SetAvDissociation(o, 60.0 / p_bpm, first_p_s, BeatKind::kPvc, 60.0 / bpm, first_r_s, 9.6);
    return o;
}

namespace {

// The complex of the beat sequence at time t or the first after it (the
// first entry stands at first_r_s, each later one its rr_s after the one
// before), replaced by one of `kind`.
void ReplaceComplexAt(SyntheticEcgOptions& o, double t_s, BeatKind kind) {
    double t = o.first_r_s;
    for (std::size_t i = 0; i < o.beats.size(); ++i) {
        // The first entry's rr_s does not place it, so it is left out of the sum.
        if (i > 0) t += o.beats[i].rr_s;
        // Entries of other kinds still advance t but are passed over, among them complexes already
        // replaced. If no kPvc is left at or after t_s, the sequence stays as it was.
        if (o.beats[i].kind == BeatKind::kPvc && t >= t_s) {
            o.beats[i].kind = kind;
            return;
        }
    }
}

}  // namespace

SyntheticEcgOptions DissociatedVentricularTachycardiaWithEarlyT(double bpm, double p_bpm, int sample_rate,
                                                                double first_p_s) {
    SyntheticEcgOptions o = DissociatedVentricularTachycardia(bpm, p_bpm, sample_rate, first_p_s, 0.5);
    o.t_delay_s = -0.09;
    return o;
}

SyntheticEcgOptions NotchedVentricularTachycardiaWithEarlyT(double bpm, double p_bpm, int sample_rate,
                                                            double first_p_s) {
    SyntheticEcgOptions o = DissociatedVentricularTachycardia(bpm, p_bpm, sample_rate, first_p_s, 0.5);
    o.t_delay_s = -0.06;
    o.notch_delay_s = 0.05;
    // First hump (r), second hump (notch) and T wave of each lead, mV.
    const auto set = [](WaveAmplitudes& a, double r, double notch, double t) {
        // Q and S are cleared so that they do not add to the two humps; members not assigned here
        // keep their values.
        a.q = 0;
        a.s = 0;
        a.r = r;
        a.notch = notch;
        a.t = t;
    };
    set(o.pvc.i, 0.15, 0.42, -0.25);
    set(o.pvc.ii, 1.15, 1.30, -0.50);
    set(o.pvc.chest[0], -0.82, -1.45, 0.55);
    set(o.pvc.chest[1], -1.20, -1.80, 0.60);
    set(o.pvc.chest[2], -0.95, -1.20, 0.30);
    set(o.pvc.chest[3], -0.08, 0.13, -0.19);
    set(o.pvc.chest[4], 0.43, 0.88, -0.44);
    set(o.pvc.chest[5], 0.62, 1.08, -0.48);
    return o;
}

namespace {

// The complexes of a ventricular tachycardia of a left bundle-branch form:
// a deep QS-like S wave in V1-V4 followed by an upright T wave, a broad
// monophasic R in I, II, V5 and V6 followed by an inverted T wave.
LeadWaves LeftBundleFormComplexes() {
    // Lead I, lead II, then V1 to V6. The third to fifth values of a row are R, S and T in mV: V2
    // has an R of 0.15, an S of -1.80 and a T of 0.70.
    return LeadWaves{{0, 0, 0.45, -0.10, -0.20},
                     {0, 0, 1.40, -0.10, -0.50},
                     {{{0, 0, 0.15, -1.50, 0.60},
                       {0, 0, 0.15, -1.80, 0.70},
                       {0, 0, 0.20, -1.20, 0.50},
                       {0, 0, 0.25, -0.30, 0.20},
                       {0, 0, 0.90, -0.10, -0.40},
                       {0, 0, 1.10, -0.10, -0.45}}}};
}

}  // namespace

SyntheticEcgOptions LeftBundleFormVentricularTachycardia(double bpm, double p_bpm, int sample_rate) {
    SyntheticEcgOptions o = DissociatedVentricularTachycardia(bpm, p_bpm, sample_rate, 0.3, 0.5);
    o.pvc = LeftBundleFormComplexes();
    return o;
}

SyntheticEcgOptions VentricularTachycardiaWithCaptureAndFusion(double bpm, double p_bpm, int sample_rate,
                                                               double capture_s, double fusion_s) {
    SyntheticEcgOptions o = DissociatedVentricularTachycardia(bpm, p_bpm, sample_rate, 0.3, 0.5);
    o.aberrant_qrs_scale = 1.5;
    ReplaceComplexAt(o, capture_s, BeatKind::kNormal);
    // This runs after the capture beat is set: if both times lead to the same complex, that one is
    // no longer kPvc and the fusion beat takes the next.
    ReplaceComplexAt(o, fusion_s, BeatKind::kAberrant);
    return o;
}

SyntheticEcgOptions VentricularTachycardiaWithEarlyCaptureAndFusion(double bpm, double p_bpm, int sample_rate,
                                                                    bool superior_axis) {
    // The third value is the share of an RR interval by which the beat comes early. At 120 per
    // minute the complex due at 3.0 s moves to 2.875 s and the one due at 6.5 s to 6.475 s.
    return VentricularTachycardiaWithEarlyBeats(
        bpm, p_bpm, sample_rate, superior_axis ? TachycardiaComplexes::kSuperiorAxis : TachycardiaComplexes::kPlain,
        {{3.0, BeatKind::kNormal, 0.25}, {6.5, BeatKind::kAberrant, 0.05}});
}

SyntheticEcgOptions VentricularTachycardiaWithEarlyBeats(double bpm, double p_bpm, int sample_rate,
                                                         TachycardiaComplexes complexes,
                                                         const std::vector<TachycardiaEarlyBeat>& early_beats) {
    constexpr double kFirstP = 0.3, kFirstR = 0.5, kUntil = 9.6;
    SyntheticEcgOptions o = PlainRecording(44);
    o.sample_rate = sample_rate;
    o.pvc_qrs_scale = 2.1;
    o.aberrant_qrs_scale = 1.5;
    if (complexes == TachycardiaComplexes::kLeftBundle || complexes == TachycardiaComplexes::kLeftBundleSuperiorAxis)
        o.pvc = LeftBundleFormComplexes();
    if (complexes == TachycardiaComplexes::kSuperiorAxis) {
        o.pvc.i = {0, 0, 0.90, -0.20, -0.30};
        o.pvc.ii = {0, 0, 0.20, -1.20, 0.40};
    } else if (complexes == TachycardiaComplexes::kLeftBundleSuperiorAxis) {
        o.pvc.i = {0, 0, 1.00, -0.10, -0.35};
        o.pvc.ii = {0, 0, 0.25, -1.10, 0.40};
    }
    const double rr = 60.0 / bpm;
    std::vector<std::pair<double, BeatKind>> events;
    // The P waves keep their own clock and are not moved by early beats.
    for (double t = kFirstP; t < kUntil; t += 60.0 / p_bpm) events.emplace_back(t, BeatKind::kBlockedP);
    std::size_t next = 0;
    for (double t = kFirstR; t < kUntil; t += rr) {
        // Only the next early beat is looked at, so early_beats must be sorted by due_s. Two that
        // are due together fall on successive complexes.
        if (next < early_beats.size() && t >= early_beats[next].due_s) {
            // The grid time t is not changed, so the complex after an early beat comes on time:
            // with rr 0.4 s and early 0.25 the intervals around the beat are 0.3 and 0.5 s.
            events.emplace_back(t - early_beats[next].early * rr, early_beats[next].kind);
            ++next;
        } else {
            events.emplace_back(t, BeatKind::kPvc);
        }
    }
    // Pairs sort by time and, at equal times, by the value of the kind. The list is not empty, as
    // the P wave at 0.3 s is in it whatever the rates.
    std::sort(events.begin(), events.end());
    // The sequence starts with its earliest event, which may be a P wave; first_r_s then holds the
    // time of that entry.
    o.first_r_s = events.front().first;
    o.beats.clear();
    double last = o.first_r_s;
    for (const auto& [t, kind] : events) {
        BeatPlan b;
        b.kind = kind;
        // The first entry's interval sets only its QT; a P wave at the time
        // of a complex follows it at a millisecond.
        b.rr_s = o.beats.empty() ? rr : std::max(t - last, 0.001);
        last = t;
        o.beats.push_back(b);
    }
    return o;
}

SyntheticEcgOptions VentricularTachycardiaWithoutPWaves(double bpm, int sample_rate, uint32_t seed) {
    SyntheticEcgOptions o = PlainRecording(seed);
    o.sample_rate = sample_rate;
    o.pvc_qrs_scale = 2.1;
    // The cast drops the fraction: 180 per minute gives 28.2 and so 28 beats, the last one 9 s
    // after the first.
    o.beats.assign(static_cast<std::size_t>(9.4 * bpm / 60.0), BeatPlan{BeatKind::kPvc, 60.0 / bpm});
    return o;
}

SyntheticEcgOptions VentricularFlutterAt(double bpm, int sample_rate) {
    SyntheticEcgOptions o = PlainRecording(46);
    o.sample_rate = sample_rate;
    o.pvc_qrs_scale = 2.3;
    // At 250 per minute this makes 39 beats, 0.24 s apart.
    o.beats.assign(static_cast<std::size_t>(9.4 * bpm / 60.0), BeatPlan{BeatKind::kPvc, 60.0 / bpm});
    return o;
}

SyntheticEcgOptions PreexcitedFibrillationAtRandom(uint32_t seed, int sample_rate) {
    SyntheticEcgOptions o = PreexcitedFibrillation();
    o.seed = seed;
    o.sample_rate = sample_rate;
    // Uniform draws from the generator's 32-bit output: the same intervals
    // with every standard library.
    std::mt19937 draw(seed);
    o.rr_s.clear();
    // The quotient stays below 1, so the intervals run from 0.18 s to just under 0.29 s, and sixty
    // of them last at least 10.8 s.
    for (int i = 0; i < 60; ++i) o.rr_s.push_back(0.18 + 0.11 * (static_cast<double>(draw()) / 4294967296.0));
    return o;
}

}  // namespace ecg::test
