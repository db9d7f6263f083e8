// Synthetic 12-lead ECG for the tests: beat by beat P, QRS and T waves at
// known positions, in the leads' own amplitudes, with optional noise,
// skeletal-muscle noise, baseline wander, 50 Hz mains interference, pacing
// spikes and a train of spikes that no beat starts; beats of several kinds
// in one recording, flutter and fibrillation waves, and the annotations and
// global values a measurement can be held against.
//
// Each wave is a pulse of Gaussian flanks (the rising and the falling flank
// may have widths of their own).  A beat is placed by its ventricular time:
// the time of its R apex (for a P wave that is not conducted, the time at
// which its R apex would stand).  The other waves keep fixed offsets from
// it, scaled by the beat's QRS width; the T wave moves with the preceding
// RR interval as the QT does.  Leads I, II and V1..V6 are drawn from their
// own wave amplitudes (noise, wander and mains drawn per lead), and the other
// limb leads are computed from I and II before rounding:
//   III = II - I,  aVR = -(I + II) / 2,  aVL = I - II / 2,  aVF = II - I / 2.
// Output samples are int16 in units of 10 microvolts; positions are sample
// numbers from 1 at the output rate (sample 1 is time 0).
//
// The edge rule.  A wave's onset and end are where its outermost pulse has
// fallen to exp(-2.5^2 / 2) = 4.4 % of that pulse's peak, that is 2.5 flank
// widths before the first pulse's centre and after the last pulse's centre
// (pulses of zero amplitude in the lead do not count).  A wave's apex is the
// sample of the largest magnitude of the wave's own noise-free curve between
// its onset and end.  The QRS waves of a lead are the lobes of the QRS curve
// between zero crossings (lobes below 20 microvolts are merged into their
// neighbours), named by the usual rule: a negative lobe before the first
// positive one is Q, positive lobes are R, R', R'', negative lobes after the
// first positive one are S, S'; a QRS without a positive lobe is QS.  A
// lobe below half the largest lobe of the lead is written in lower case.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ecg::test {

// Lead indexes of SyntheticEcg::leads (lead number - 1).
enum SyntheticLead : int { kLeadI, kLeadII, kLeadIII, kLeadAVR, kLeadAVL, kLeadAVF, kLeadV1, kLeadV2, kLeadV3,
                           kLeadV4, kLeadV5, kLeadV6 };

// P wave forms (the pulses about the P centre).
enum class PForm {
    kSingle,    // one pulse of 20 ms width: about 100 ms
    kPeaked,    // one narrower pulse (14 ms): with a tall amplitude, the peaked P of right atrial overload
    kBiphasic,  // a positive then an equal negative half (as in V1), about 110 ms
    kNotched,   // two equal humps 48 ms apart, about 135 ms: the wide notched P of left atrial overload
    kLateNegative,  // a positive part, then a negative one of 0.4 of its height 64 ms later, about 150 ms:
                    // the P of an interatrial block in II, III and aVF
};

// T wave forms.  Upright, inverted and flat T waves are a single pulse of
// positive, negative and small amplitude.
enum class TForm {
    kSingle,
    kBiphasic,  // the amplitude's sign first, then the opposite sign
    kNotched,   // two humps of the same sign
    kLimbNotch, // one hump, its falling limb broken by a notch and a small sharp wave 60 ms after the apex
};

// One lead's waves: signed amplitudes in millivolts (a negative value is a
// downward wave: a Q or S wave is normally negative) and forms.  The QRS
// forms follow from the amplitudes: qR (small q, large r), Rs, RS, rS, QS (a
// negative r, with q and s zero or negative), rSR' (r2 after the s), a
// notched R (notch: a second hump on the R's down-stroke), a delta slur
// (delta, drawn when SyntheticEcgOptions::delta_s is set).
struct WaveAmplitudes {
    double p = 0, q = 0, r = 0, s = 0, t = 0;
    double r2 = 0;        // R' after the S wave
    double notch = 0;     // second hump 24 ms (times the QRS scale) after the R apex, or notch_delay_s
    double delta = 0;     // pre-excitation slur rising into the R apex
    double st = 0;        // ST level at the J point
    double st_slope = 0;  // ST slope from the J point, millivolts per second
    double u = 0;         // U wave
    // Atrial repolarisation after the P wave: a broad wave of this amplitude
    // centred 75 ms after the P centre, over the PR segment (negative: the
    // PR depression of pericarditis; it turns with the P axis).
    double pr = 0;
    PForm p_form = PForm::kSingle;
    TForm t_form = TForm::kSingle;
};

// The drawn leads' waves of one kind of complex.
struct LeadWaves {
    WaveAmplitudes i, ii;
    std::array<WaveAmplitudes, 6> chest;  // V1..V6
};

enum class BeatKind {
    kNormal,           // P, PQ, QRS of the leads' own form
    kPvc,              // premature ventricular: no P, wide QRS of its own form, discordant T
    kPac,              // premature supraventricular: its own P (peaked, smaller by default), normal QRS
    kAbsentP,          // normal QRS without a P wave
    kBlockedP,         // a P wave not followed by a QRS
    kEscape,           // a late junctional beat: no P, normal QRS
    kAberrant,         // premature, its own P, the normal form widened
    kInterpolatedPvc,  // a ventricular beat between two sinus beats without a pause (same form as kPvc)
};

// One entry of an explicit beat sequence.
struct BeatPlan {
    BeatKind kind = BeatKind::kNormal;
    // From the preceding entry's ventricular time, seconds.  The first entry
    // stands at first_r_s; its rr_s sets only its QT.
    double rr_s = 0.8;
    double pq_s = 0;                 // P onset to QRS onset, seconds (0: the options' pq_s)
    std::optional<PForm> p_form{};   // the P form of every lead for this beat
    std::optional<double> p_scale{}; // the P amplitude of every lead times this (negative: inverted P)
};

enum class AtrialRhythm { kSinus, kFlutter, kFibrillation };

// Atrial activity in place of P waves.  With flutter or fibrillation no beat
// has a P wave (blocked P waves of a beat sequence are left out); without an explicit beat sequence or RR list the generator
// places the ventricular beats itself (flutter: conducted after every
// conduction[i]-th flutter wave in turn; fibrillation: irregular RR).
struct AtrialActivity {
    AtrialRhythm rhythm = AtrialRhythm::kSinus;
    double flutter_rate_per_min = 300;
    std::vector<int> conduction{2};  // flutter waves per conducted beat, used in turn
    double flutter_av_s = 0.24;      // flutter wave start to the conducted R apex
    double fibrillation_rate_per_min = 450;  // mean rate of the fibrillation waves (kept within 350..600)
    double fibrillation_rr_mean_s = 0.75;    // ventricular response: RR uniform in mean +- spread
    double fibrillation_rr_spread_s = 0.25;
    // Amplitude of the atrial waves in I, II, V1..V6, millivolts (flutter:
    // a negative sawtooth in the inferior leads, largest in II, III, aVF and V1).
    std::array<double, 8> flutter_mv{0.03, -0.20, 0.15, 0.06, 0.04, 0.03, 0.03, 0.02};
    std::array<double, 8> fibrillation_mv{0.02, 0.06, 0.10, 0.06, 0.04, 0.03, 0.03, 0.02};
};

struct SyntheticEcgOptions {
    int sample_rate = 250;      // 250, 500 or 1000 samples per second
    double duration_s = 10.0;
    // Rhythm: a constant heart rate, or an explicit RR sequence (seconds,
    // used in order and repeated from its start when it runs out), or an
    // explicit beat sequence (used in order, not repeated).
    double heart_rate_bpm = 75.0;
    std::vector<double> rr_s;
    std::vector<BeatPlan> beats;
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
    // The notch hump's centre after the R apex, seconds (0: 24 ms times the
    // QRS scale).  60 to 90 ms with the R and the hump of about equal height
    // draws the M-shaped R of a left bundle-branch block, a deep dip between
    // two apexes.
    double notch_delay_s = 0;
    // Multiplies every QRS amplitude (low voltage below 1, high above).
    double qrs_voltage = 1.0;
    // P onset to QRS onset, seconds (0: the P centre 160 ms before the R
    // apex, a PQ of 165 ms with the default waves).
    double pq_s = 0;
    // Moves every T wave (and U wave) later by this many seconds: a longer
    // QT at the same rate.
    double t_delay_s = 0;
    // Duration of the delta slur before the R apex (0: none); each lead's
    // WaveAmplitudes::delta is its height.
    double delta_s = 0;

    // Frontal plane: with frontal_axis_deg set, leads I and II are the
    // projections of `frontal` (the waves along their own axis) on the lead
    // directions I (0 degrees) and II (60 degrees), so every limb lead
    // follows: a lead at the axis shows the full wave, a lead across it none.
    std::optional<double> frontal_axis_deg;      // QRS axis, degrees
    double frontal_p_axis_deg = 60.0;
    std::optional<double> frontal_t_axis_deg;    // T, ST and U axis (unset: the QRS axis)
    WaveAmplitudes frontal{0.16, -0.06, 1.30, -0.15, 0.38};

    // Ventricular complexes (kPvc, kInterpolatedPvc) and aberrant ones.
    LeadWaves pvc{{0, 0, 0.25, -0.70, 0.35},
                  {0, 0, 1.40, -0.20, -0.45},
                  {{{0, 0, 1.20, 0.00, -0.40},
                    {0, 0, 1.30, -0.20, -0.45},
                    {0, 0, 1.00, -0.50, -0.25},
                    {0, 0, 0.70, -0.90, 0.20},
                    {0, 0, 0.40, -1.10, 0.35},
                    {0, 0, 0.20, -1.00, 0.35}}}};
    double pvc_qrs_scale = 1.9;       // about 145 ms (the ventricular waves have no Q)
    double aberrant_qrs_scale = 1.4;  // about 130 ms

    AtrialActivity atrial;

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
    // Dual-chamber pacing: with pacing set, an atrial spike of the same
    // height and width this long before every P onset as well (0: none).
    double atrial_pacing_lead_s = 0;

    // Skeletal-muscle noise (0 = off): broadband 20..150 Hz (to the half
    // rate where that is lower) whose level swells and fades in bursts of a
    // few tenths of a second, drawn at the electrodes, so that the limb leads
    // carry it stronger than the chest ones.  Each limb electrode (right arm,
    // left arm, left leg) draws its own; every chest electrode its own at
    // muscle_chest_share of a limb electrode's level; a chest lead is its
    // electrode less the mean of the limb electrodes.  muscle_uv is the RMS
    // of lead I (and of II) over the record.  Drawn from muscle_seed apart
    // from every other draw, so that the same heart can be drawn under
    // several noises.
    double muscle_uv = 0;
    double muscle_chest_share = 0.5;
    uint32_t muscle_seed = 1;

    // A stimulator's artefact that no beat starts: a spike of artefact_uv
    // and artefact_width samples every artefact_interval_s from
    // artefact_first_s, added alike to every one of the twelve leads
    // (0: none).
    double artefact_interval_s = 0;
    double artefact_uv = 0;
    int artefact_width = 2;
    double artefact_first_s = 0.05;
    // The spike's samples as shares of artefact_uv, in order (a tapering
    // spike: {1, 1, 0.4}); empty: artefact_width samples of the full height.
    std::vector<double> artefact_profile;
    // The spike in each lead (I, II, III, aVR, aVL, aVF, V1..V6) times this:
    // 0 leaves a lead without it, -1 turns it over.
    std::array<double, 12> artefact_lead_scale{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};

// A wave of one lead and beat: onset, apex and end (sample numbers, 0 when
// the wave is absent) and the noise-free value at the apex, millivolts.
struct WaveMark {
    int onset = 0, apex = 0, end = 0;
    double mv = 0;
    bool present() const { return apex != 0; }
};

// One lobe of a lead's QRS.
struct QrsWaveMark {
    std::string name;  // "Q", "r", "S", "R'", "QS"...
    int apex = 0;
    double mv = 0;
    int notch = 0;     // the dip between two humps of the lobe (0: none)
};

struct LeadAnnotation {
    WaveMark p;
    int qrs_onset = 0, qrs_end = 0;  // qrs_end is the J point
    std::vector<QrsWaveMark> qrs;
    std::string qrs_form;            // the names in order: "qR", "rSR'", "QS"...
    double st_mv = 0;                // ST level at the J point (noise-free, without the waves' tails)
    double st_slope_mv_per_s = 0;
    WaveMark t, u;
};

// Known positions of one beat (sample numbers at the output rate).  The
// beat-wide positions are the earliest onset and latest end over the leads;
// p_peak, r_peak and t_peak are the P centre, the ventricular time and the T
// centre.  A blocked P wave has its P only (the QRS and T fields 0).
struct BeatAnnotation {
    int p_onset = 0, p_peak = 0, p_end = 0;
    int qrs_onset = 0, r_peak = 0, qrs_end = 0;
    int t_peak = 0, t_end = 0;
    int spike = 0;         // pacing spike start (0 without pacing)
    int atrial_spike = 0;  // atrial pacing spike start (0 without dual-chamber pacing)
    BeatKind kind = BeatKind::kNormal;
    std::array<LeadAnnotation, 12> leads{};  // I, II, III, aVR, aVL, aVF, V1..V6
    bool conducted() const { return kind != BeatKind::kBlockedP; }
};

// A flutter or fibrillation wave: its start, and its apex in lead II.
struct AtrialWaveMark {
    int onset = 0, apex = 0;
};

// Amplitudes of one lead's waves in the dominant beat, millivolts (0 where
// the lead has no such wave; a QS is given as q).
struct LeadAmplitudes {
    double p = 0, q = 0, r = 0, s = 0, r2 = 0, st = 0, t = 0, u = 0;
};

// The values a measurement of the recording should find, from the model's
// own times (not rounded to samples).  The dominant beat is the first beat,
// past the first, of the most frequent conducted kind.
struct KnownValues {
    int dominant = -1;              // index into SyntheticEcg::beats
    double heart_rate_bpm = 0;      // from the mean RR of the conducted beats
    double rr_s = 0;                // RR interval before the dominant beat
    double pq_ms = 0;               // 0 without a P wave
    double qrs_ms = 0, qt_ms = 0;
    double qtc_ms = 0;              // QT / sqrt(RR in seconds)
    double frontal_axis_deg = 0;    // of the QRS areas in I and aVF
    std::array<LeadAmplitudes, 12> amplitudes{};
};

struct SyntheticEcg {
    int sample_rate = 250;
    std::array<std::vector<int16_t>, 12> leads;  // I, II, III, aVR, aVL, aVF, V1..V6
    std::vector<BeatAnnotation> beats;           // in time order, blocked P waves included
    std::vector<AtrialWaveMark> atrial_waves;    // flutter or fibrillation waves
    KnownValues known;
    int sample_count() const { return static_cast<int>(leads[0].size()); }
    int conducted_count() const;
    std::vector<int> r_peaks() const;            // r_peak of every conducted beat
};

SyntheticEcg GenerateSyntheticEcg(const SyntheticEcgOptions& options);

// Sample number (from 1) of time t at the given rate.
int SampleAt(double t_s, int sample_rate);

// Beat sequences.
//
// A sinus P wave every pp_s with the PQ of each P wave taken from pq_s in
// turn (a negative value: the P wave is blocked; its magnitude places it
// as if conducted): {0.16, 0.26, 0.32, -0.32} is Wenckebach 4:3,
// {0.18, -0.18} 2:1 block, {0.18, 0.18, 0.18, -0.18} Mobitz II 4:3,
// {0.30} first-degree block.  `waves` P waves in all.
std::vector<BeatPlan> AvConduction(double pp_s, const std::vector<double>& pq_s, int waves);

// Sinus beats at rr_s, each `every`-th followed by `run` ventricular beats
// at coupling_s (and coupling_s apart) and a compensatory pause: every = 1,
// run = 1 is bigeminy; run = 2 a couplet.  `beats` entries in all.
std::vector<BeatPlan> WithVentricularBeats(double rr_s, double coupling_s, int every, int run, int beats);

// Atria and ventricles each at a rate of their own: sinus P waves every pp_s
// from first_p_s, none conducted, and complexes of the kind `ventricular`
// every rr_s from first_r_s, all before until_s.  Sets the options' beat
// sequence and first_r_s.  A slow kEscape (narrow) or kPvc (wide) sequence
// is the escape rhythm of complete AV block; a fast kPvc sequence is a
// ventricular tachycardia with AV dissociation.
void SetAvDissociation(SyntheticEcgOptions& o, double pp_s, double first_p_s, BeatKind ventricular, double rr_s,
                       double first_r_s, double until_s);

}  // namespace ecg::test
