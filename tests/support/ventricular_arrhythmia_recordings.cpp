#include "support/ventricular_arrhythmia_recordings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <random>

#include "support/default_set_recordings.h"
#include "support/edf_builder.h"
#include "support/synthetic_ecg.h"
#include "support/synthetic_edf.h"

namespace ecg::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Samples of the generator's leads are 10-microvolt units.
constexpr double kUnitsPerMillivolt = 100.0;
// The leads the generator draws (I, II, V1-V6); the other limb leads are
// derived from I and II.
constexpr std::array<int, 8> kDrawnLeadsOf12{kLeadI, kLeadII, kLeadV1, kLeadV2, kLeadV3, kLeadV4, kLeadV5, kLeadV6};

// A recording of no beat: its lead-in noise and `noise_uv` of white noise.
SyntheticEcg QuietRecording(int sample_rate, double noise_uv, uint32_t seed) {
    SyntheticEcgOptions o = PlainRecording(seed);
    o.sample_rate = sample_rate;
    o.max_beats = 0;
    o.noise_uv = noise_uv;
    return GenerateSyntheticEcg(o);
}

int16_t Clamped(double units) {
    return static_cast<int16_t>(std::lround(std::clamp(units, -32000.0, 32000.0)));
}

// Writes the limb leads III, aVR, aVL and aVF of `ecg` from its I and II.
void DeriveLimbLeads(SyntheticEcg& ecg) {
    for (std::size_t s = 0; s < ecg.leads[kLeadI].size(); ++s) {
        const double i = ecg.leads[kLeadI][s], ii = ecg.leads[kLeadII][s];
        ecg.leads[kLeadIII][s] = Clamped(ii - i);
        ecg.leads[kLeadAVR][s] = Clamped(-(i + ii) / 2);
        ecg.leads[kLeadAVL][s] = Clamped(i - ii / 2);
        ecg.leads[kLeadAVF][s] = Clamped(ii - i / 2);
    }
}

std::vector<uint8_t> Edf(const SyntheticEcg& ecg) { return BuildEdf(SyntheticEcgToEdf(ecg)); }

}  // namespace

std::vector<uint8_t> VentricularFibrillationEdf(int sample_rate, uint32_t seed) {
    return BuildEdf(VentricularFibrillationFile(sample_rate, seed));
}

EdfFile VentricularFibrillationFile(int sample_rate, uint32_t seed) {
    SyntheticEcg out = QuietRecording(sample_rate, 10, seed);
    std::mt19937 draw(seed);
    const auto uniform = [&draw](double low, double high) {
        return low + (high - low) * (static_cast<double>(draw()) / 4294967296.0);
    };
    for (const int lead : kDrawnLeadsOf12) {
        // Three undulations of 4 to 7 per second, each swelling and fading
        // at a rate of its own: their sum wanders in rate, form and size.
        std::array<double, 3> rate{}, phase{}, swell{}, swell_phase{}, size{};
        for (std::size_t k = 0; k < rate.size(); ++k) {
            rate[k] = uniform(4.0, 7.0);
            phase[k] = uniform(0, 2 * kPi);
            swell[k] = uniform(0.2, 0.6);
            swell_phase[k] = uniform(0, 2 * kPi);
            size[k] = uniform(0.10, 0.25);
        }
        const auto l = static_cast<std::size_t>(lead);
        for (std::size_t s = 0; s < out.leads[l].size(); ++s) {
            const double t = static_cast<double>(s) / sample_rate;
            double mv = 0;
            for (std::size_t k = 0; k < rate.size(); ++k)
                mv += size[k] * (1 + std::sin(2 * kPi * swell[k] * t + swell_phase[k])) *
                      std::sin(2 * kPi * rate[k] * t + phase[k]);
            out.leads[l][s] = Clamped(out.leads[l][s] + mv * kUnitsPerMillivolt);
        }
    }
    DeriveLimbLeads(out);
    return SyntheticEcgToEdf(out);
}

std::vector<uint8_t> AsystoleEdf(int sample_rate, double noise_uv) {
    SyntheticEcg out = QuietRecording(sample_rate, noise_uv, 3);
    DeriveLimbLeads(out);
    return Edf(out);
}

std::vector<uint8_t> PolymorphicVentricularTachycardiaEdf(double bpm, int sample_rate, double beats_per_turn,
                                                          uint32_t seed) {
    return BuildEdf(PolymorphicVentricularTachycardiaFile(bpm, sample_rate, beats_per_turn, seed));
}

EdfFile PolymorphicVentricularTachycardiaFile(double bpm, int sample_rate, double beats_per_turn, uint32_t seed) {
    const double rr = 60.0 / bpm;
    const auto tachycardia = [&](const LeadWaves& form) {
        SyntheticEcgOptions o = PlainRecording(seed);
        o.sample_rate = sample_rate;
        o.noise_uv = 0;
        o.pvc_qrs_scale = 2.1;
        o.pvc = form;
        o.beats.assign(static_cast<std::size_t>(9.4 / rr), BeatPlan{BeatKind::kPvc, rr});
        return GenerateSyntheticEcg(o);
    };
    const SyntheticEcgOptions defaults;
    const SyntheticEcg a = tachycardia(defaults.pvc);
    // The second complex: the frontal axis near +20 degrees (upright in I,
    // smaller in II) and upright in every chest lead, its lead vector about
    // square to the first one's, so that the sum turns the complex's axis.
    const SyntheticEcg b = tachycardia(LeadWaves{{0, 0, 1.20, -0.10, -0.35},
                                                 {0, 0, 0.70, -0.20, -0.25},
                                                 {{{0, 0, 0.60, 0.00, -0.20},
                                                   {0, 0, 0.90, 0.00, -0.30},
                                                   {0, 0, 1.10, 0.00, -0.30},
                                                   {0, 0, 1.20, 0.00, -0.35},
                                                   {0, 0, 1.00, 0.00, -0.30},
                                                   {0, 0, 0.80, 0.00, -0.25}}}});
    std::mt19937 draw(seed);
    const auto uniform = [&draw]() { return (static_cast<double>(draw()) + 0.5) / 4294967296.0; };
    const double start = 2 * kPi * uniform();
    SyntheticEcg out = a;
    for (const int lead : kDrawnLeadsOf12) {
        const auto l = static_cast<std::size_t>(lead);
        for (std::size_t s = 0; s < out.leads[l].size(); ++s) {
            const double t = static_cast<double>(s) / sample_rate;
            const double phi = start + 2 * kPi * t / (beats_per_turn * rr);
            // White noise of 10 microvolts (a pair of uniform draws turned
            // into a normal one: the same noise with every standard library).
            const double noise = 1.0 * std::sqrt(-2 * std::log(uniform())) * std::cos(2 * kPi * uniform());
            out.leads[l][s] = Clamped(std::cos(phi) * a.leads[l][s] + std::sin(phi) * b.leads[l][s] + noise);
        }
    }
    DeriveLimbLeads(out);
    return SyntheticEcgToEdf(out);
}

}  // namespace ecg::test
