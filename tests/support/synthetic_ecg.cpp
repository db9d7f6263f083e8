#include "support/synthetic_ecg.h"

#include <cmath>
#include <random>
#include <stdexcept>

namespace ecg::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kUnitsPerMillivolt = 100.0;  // 10-microvolt units
constexpr double kUnitsPerMicrovolt = 0.1;

// Wave shapes relative to the R apex (seconds): centre and width.
struct WaveShape {
    double centre, sigma;
};
constexpr WaveShape kP{-0.160, 0.020};
constexpr WaveShape kQ{-0.025, 0.008};
constexpr WaveShape kR{0.000, 0.010};
constexpr WaveShape kS{0.028, 0.009};
constexpr double kTSigma = 0.040;
constexpr double kEdgeSigmas = 2.5;  // a wave's onset and end lie this many widths from its centre

// T-wave centre after the R apex for the preceding RR interval: the QT
// shortens with the rate.
double TCentre(double rr_s) { return 0.06 + 0.22 * std::sqrt(rr_s); }

double Gauss(double t, double centre, double sigma) {
    const double z = (t - centre) / sigma;
    return std::exp(-0.5 * z * z);
}

struct Beat {
    double r;       // R apex time
    double rr;      // preceding RR interval (the first beat takes the next one)
};

std::vector<Beat> PlaceBeats(const SyntheticEcgOptions& o) {
    if (o.heart_rate_bpm <= 0 && o.rr_s.empty()) throw std::invalid_argument("synthetic ECG without a rhythm");
    std::vector<Beat> beats;
    const double last = o.duration_s - o.end_margin_s;
    auto rr_at = [&](std::size_t i) { return o.rr_s.empty() ? 60.0 / o.heart_rate_bpm : o.rr_s[i % o.rr_s.size()]; };
    double t = o.first_r_s;
    for (std::size_t i = 0; t <= last; ++i) {
        if (o.max_beats >= 0 && static_cast<int>(beats.size()) >= o.max_beats) break;
        beats.push_back({t, i == 0 ? rr_at(0) : rr_at(i - 1)});
        t += rr_at(i);
    }
    return beats;
}

// One drawn lead (I, II or V1..V6) in microvolts, waves only.
void DrawWaves(std::vector<double>& out, const WaveAmplitudes& amp, const std::vector<Beat>& beats,
               const SyntheticEcgOptions& o) {
    const double fs = o.sample_rate;
    const double k = o.qrs_scale;
    for (const Beat& b : beats) {
        const double tc = TCentre(b.rr);
        // Only the samples within reach of the beat's waves.
        const double from = b.r + kP.centre - 4 * kP.sigma;
        const double to = b.r + tc + 4 * kTSigma;
        const int n0 = std::max(0, static_cast<int>(std::floor(from * fs)));
        const int n1 = std::min(static_cast<int>(out.size()) - 1, static_cast<int>(std::ceil(to * fs)));
        for (int n = n0; n <= n1; ++n) {
            const double t = n / fs - b.r;
            double v = amp.p * Gauss(t, kP.centre, kP.sigma);
            v += amp.q * Gauss(t, k * kQ.centre, k * kQ.sigma);
            v += amp.r * Gauss(t, k * kR.centre, k * kR.sigma);
            v += amp.s * Gauss(t, k * kS.centre, k * kS.sigma);
            v += amp.t * Gauss(t, tc, kTSigma);
            out[static_cast<std::size_t>(n)] += v * 1000.0;
        }
    }
}

void DrawDisturbances(std::vector<double>& out, const SyntheticEcgOptions& o, std::mt19937& rng) {
    const double fs = o.sample_rate;
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> phase(0.0, 2 * kPi);
    const double wander_phase = phase(rng), mains_phase = phase(rng);
    const int lead_in = static_cast<int>(0.1 * fs);
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / fs;
        double v = 0;
        if (o.noise_uv > 0) v += o.noise_uv * normal(rng);
        if (o.wander_uv > 0) v += o.wander_uv * std::sin(2 * kPi * o.wander_hz * t + wander_phase);
        if (o.mains_uv > 0) v += o.mains_uv * std::sin(2 * kPi * 50.0 * t + mains_phase);
        if (o.lead_in_noise_uv > 0 && static_cast<int>(n) < lead_in)
            v += o.lead_in_noise_uv * normal(rng) * (1.0 - static_cast<double>(n) / lead_in);
        out[n] += v;
    }
}

void DrawPacing(std::vector<double>& out, const std::vector<BeatAnnotation>& beats, const SyntheticEcgOptions& o) {
    const int width = std::max(1, static_cast<int>(std::lround(o.pacing_width_s * o.sample_rate)));
    for (const BeatAnnotation& b : beats)
        for (int n = b.spike; n < b.spike + width; ++n)
            if (n >= 1 && n <= static_cast<int>(out.size())) out[static_cast<std::size_t>(n - 1)] += o.pacing_uv;
}

int16_t ToUnits(double microvolts) {
    const double units = std::nearbyint(microvolts * kUnitsPerMicrovolt);
    if (units < -32768 || units > 32767) throw std::range_error("synthetic sample outside 16 bits");
    return static_cast<int16_t>(units);
}

BeatAnnotation Annotate(const Beat& b, const SyntheticEcgOptions& o) {
    const int fs = o.sample_rate;
    const double k = o.qrs_scale;
    const double tc = TCentre(b.rr);
    BeatAnnotation a;
    a.p_onset = SampleAt(b.r + kP.centre - kEdgeSigmas * kP.sigma, fs);
    a.p_peak = SampleAt(b.r + kP.centre, fs);
    a.p_end = SampleAt(b.r + kP.centre + kEdgeSigmas * kP.sigma, fs);
    a.qrs_onset = SampleAt(b.r + k * (kQ.centre - kEdgeSigmas * kQ.sigma), fs);
    a.r_peak = SampleAt(b.r, fs);
    a.qrs_end = SampleAt(b.r + k * (kS.centre + kEdgeSigmas * kS.sigma), fs);
    a.t_peak = SampleAt(b.r + tc, fs);
    a.t_end = SampleAt(b.r + tc + kEdgeSigmas * kTSigma, fs);
    if (o.pacing) a.spike = SampleAt(b.r + k * (kQ.centre - kEdgeSigmas * kQ.sigma) - o.pacing_lead_s, fs);
    return a;
}

}  // namespace

int SampleAt(double t_s, int sample_rate) { return static_cast<int>(std::lround(t_s * sample_rate)) + 1; }

SyntheticEcg GenerateSyntheticEcg(const SyntheticEcgOptions& o) {
    if (o.sample_rate != 250 && o.sample_rate != 500 && o.sample_rate != 1000)
        throw std::invalid_argument("synthetic ECG rate must be 250, 500 or 1000");
    const auto n = static_cast<std::size_t>(std::lround(o.duration_s * o.sample_rate));

    // R apexes on the sample grid, so that the apex annotation is exact.
    std::vector<Beat> beats = PlaceBeats(o);
    for (Beat& b : beats) b.r = std::round(b.r * o.sample_rate) / o.sample_rate;

    SyntheticEcg ecg;
    ecg.sample_rate = o.sample_rate;
    for (const Beat& b : beats) ecg.beats.push_back(Annotate(b, o));

    // Drawn leads in microvolts: I, II, V1..V6.
    std::array<std::vector<double>, 8> drawn;
    std::array<const WaveAmplitudes*, 8> amps{&o.lead_i,   &o.lead_ii,  &o.chest[0], &o.chest[1],
                                              &o.chest[2], &o.chest[3], &o.chest[4], &o.chest[5]};
    std::mt19937 rng(o.seed);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        drawn[i].assign(n, 0.0);
        DrawWaves(drawn[i], *amps[i], beats, o);
        DrawDisturbances(drawn[i], o, rng);
        if (o.pacing) DrawPacing(drawn[i], ecg.beats, o);
    }

    const std::vector<double>& I = drawn[0];
    const std::vector<double>& II = drawn[1];
    for (auto& lead : ecg.leads) lead.resize(n);
    for (std::size_t s = 0; s < n; ++s) {
        ecg.leads[kLeadI][s] = ToUnits(I[s]);
        ecg.leads[kLeadII][s] = ToUnits(II[s]);
        ecg.leads[kLeadIII][s] = ToUnits(II[s] - I[s]);
        ecg.leads[kLeadAVR][s] = ToUnits(-(I[s] + II[s]) / 2);
        ecg.leads[kLeadAVL][s] = ToUnits(I[s] - II[s] / 2);
        ecg.leads[kLeadAVF][s] = ToUnits(II[s] - I[s] / 2);
        for (std::size_t v = 0; v < 6; ++v) ecg.leads[kLeadV1 + v][s] = ToUnits(drawn[2 + v][s]);
    }
    return ecg;
}

}  // namespace ecg::test
