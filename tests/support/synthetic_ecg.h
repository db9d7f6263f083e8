// Synthetic 12-lead ECG for the tests: beat by beat P, QRS and T waves at
// known positions, in the leads' own amplitudes, with optional noise,
// baseline wander, 50 Hz mains interference and pacing spikes.
//
// Each wave is a Gaussian pulse.  A beat is placed by the time of its R
// apex; the other waves keep fixed offsets from it (the T wave moves with the
// preceding RR interval as the QT does).  Leads I, II and V1..V6 are drawn
// from their own wave amplitudes (noise, wander and mains drawn per lead),
// and the other limb leads are computed from I and II before rounding:
//   III = II - I,  aVR = -(I + II) / 2,  aVL = I - II / 2,  aVF = II - I / 2.
// Output samples are int16 in units of 10 microvolts; positions are sample
// numbers from 1 at the output rate (sample 1 is time 0).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace ecg::test {

// Lead indexes of SyntheticEcg::leads (lead number - 1).
enum SyntheticLead : int { kLeadI, kLeadII, kLeadIII, kLeadAVR, kLeadAVL, kLeadAVF, kLeadV1, kLeadV2, kLeadV3,
                           kLeadV4, kLeadV5, kLeadV6 };

// Signed wave amplitudes of one lead, millivolts (a negative value is a
// downward wave: a Q or S wave is normally negative).
struct WaveAmplitudes {
    double p = 0, q = 0, r = 0, s = 0, t = 0;
};

struct SyntheticEcgOptions {
    int sample_rate = 250;      // 250, 500 or 1000 samples per second
    double duration_s = 10.0;
    // Rhythm: a constant heart rate, or an explicit RR sequence (seconds,
    // used in order and repeated from its start when it runs out).
    double heart_rate_bpm = 75.0;
    std::vector<double> rr_s;
    double first_r_s = 0.5;     // time of the first R apex
    int max_beats = -1;         // stop after this many beats (-1: as many as fit)
    // Beats are placed only where the whole complex fits: R apexes between
    // first_r_s and duration_s - end_margin_s.
    double end_margin_s = 0.4;

    // Per-lead wave amplitudes of I, II and V1..V6 (realistic adult values
    // by default: R 0.6..1.4 mV, deep S in V1 and V2).
    WaveAmplitudes lead_i{0.08, -0.04, 0.60, -0.10, 0.20};
    WaveAmplitudes lead_ii{0.15, -0.06, 1.20, -0.15, 0.35};
    std::array<WaveAmplitudes, 6> chest{{
        {0.06, 0.00, 0.20, -0.90, -0.05},  // V1
        {0.06, 0.00, 0.40, -1.20, 0.45},   // V2
        {0.06, 0.00, 0.80, -0.80, 0.45},   // V3
        {0.06, -0.05, 1.40, -0.40, 0.40},  // V4
        {0.06, -0.06, 1.20, -0.20, 0.30},  // V5
        {0.05, -0.05, 0.90, -0.10, 0.25},  // V6
    }};
    // Stretches the QRS (1.0: about 95 ms from Q onset to S end).
    double qrs_scale = 1.0;

    // Disturbances (0 = off).  Each lead of I, II, V1..V6 draws its own.
    double noise_uv = 0.0;        // white noise, standard deviation
    double wander_uv = 0.0;       // baseline wander amplitude
    double wander_hz = 0.3;
    double mains_uv = 0.0;        // 50 Hz interference amplitude
    uint32_t seed = 1;            // seed of every random draw
    // Noise over the first 0.1 s only, so that no lead starts flat or linear
    // (a 500-per-second lead I whose every even sample is the mean of its
    // neighbours is taken for an interpolated 250-per-second one).
    double lead_in_noise_uv = 20.0;

    // Ventricular pacing: a spike of this height and width before every QRS
    // onset (same polarity in every drawn lead).
    bool pacing = false;
    double pacing_uv = 2000.0;
    double pacing_width_s = 0.002;
    double pacing_lead_s = 0.010;
};

// Known positions of one beat (sample numbers at the output rate).
struct BeatAnnotation {
    int p_onset = 0, p_peak = 0, p_end = 0;
    int qrs_onset = 0, r_peak = 0, qrs_end = 0;
    int t_peak = 0, t_end = 0;
    int spike = 0;  // pacing spike start (0 without pacing)
};

struct SyntheticEcg {
    int sample_rate = 250;
    std::array<std::vector<int16_t>, 12> leads;  // I, II, III, aVR, aVL, aVF, V1..V6
    std::vector<BeatAnnotation> beats;
    int sample_count() const { return static_cast<int>(leads[0].size()); }
};

SyntheticEcg GenerateSyntheticEcg(const SyntheticEcgOptions& options);

// Sample number (from 1) of time t at the given rate.
int SampleAt(double t_s, int sample_rate);

}  // namespace ecg::test
