#include "support/synthetic_ecg.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <utility>

#include "support/synthetic_annotation.h"
#include "support/synthetic_beats.h"

namespace ecg::test {
namespace {

using synthetic::BeatModel;
using synthetic::kDrawnLeads;
using synthetic::Pulse;

constexpr double kPi = 3.14159265358979323846;
constexpr double kUnitsPerMicrovolt = 0.1;  // 10-microvolt units

// One drawn lead (I, II or V1..V6) in microvolts, waves only.
void DrawWaves(std::vector<double>& out, std::size_t d, const std::vector<BeatModel>& beats, int rate) {
    const double fs = rate;
    for (const BeatModel& b : beats) {
        // Only the samples within reach of the beat's waves.
        double from = b.r, to = b.r;
        for (const Pulse& p : b.pulses) {
            from = std::min(from, b.r + p.centre - 4 * p.rise);
            to = std::max(to, b.r + p.centre + 4 * p.fall);
        }
        const int n0 = std::max(0, static_cast<int>(std::floor(from * fs)));
        const int n1 = std::min(static_cast<int>(out.size()) - 1, static_cast<int>(std::ceil(to * fs)));
        for (int n = n0; n <= n1; ++n) {
            const double t = n / fs - b.r;
            double v = 0;
            for (const Pulse& p : b.pulses)
                if (p.mv[d] != 0) v += p.mv[d] * synthetic::PulseShape(p, t);
            if (b.st.present) v += (b.st.level[d] + b.st.slope[d] * (t - b.st.j)) * synthetic::StWindow(b.st, t);
            out[static_cast<std::size_t>(n)] += v * 1000.0;
        }
    }
}

// Flutter: a sawtooth of a few harmonics (smoothed by Lanczos factors) that
// rises slowly through the cycle and falls fast at its end, peak 1.
double Sawtooth(double phase) {
    constexpr int kHarmonics = 7;
    double v = 0;
    for (int h = 1; h <= kHarmonics; ++h) {
        const double x = kPi * h / (kHarmonics + 1);
        const double lanczos = std::sin(x) / x;
        v += lanczos * ((h % 2) ? 1.0 : -1.0) * std::sin(2 * kPi * h * (phase - 0.5)) / h;
    }
    return v * 2 / kPi;
}

double SawtoothPeakPhase() {
    double best = 0, peak = 0;
    for (int i = 0; i < 1000; ++i)
        if (Sawtooth(i / 1000.0) > peak) peak = Sawtooth(i / 1000.0), best = i / 1000.0;
    return best;
}

double SawtoothPeak() { return Sawtooth(SawtoothPeakPhase()); }

// Atrial waves of every drawn lead in microvolts, from one source so that
// the leads agree; the waves are annotated at their start and their apex in
// lead II.
void DrawAtrial(std::array<std::vector<double>, kDrawnLeads>& drawn, const SyntheticEcgOptions& o,
                const std::vector<BeatModel>& beats, SyntheticEcg& ecg) {
    const AtrialActivity& a = o.atrial;
    const std::size_t n = drawn[0].size();
    const double fs = o.sample_rate;
    std::vector<double> source(n);
    if (a.rhythm == AtrialRhythm::kFlutter) {
        const double cycle = 60.0 / a.flutter_rate_per_min;
        // Flutter waves in step with the conducted beats: a wave starts
        // flutter_av_s before the first R apex.
        const double start = (beats.empty() ? o.first_r_s : beats.front().r) - a.flutter_av_s;
        const double peak = SawtoothPeak(), peak_phase = SawtoothPeakPhase();
        for (std::size_t s = 0; s < n; ++s) {
            double phase = (static_cast<double>(s) / fs - start) / cycle;
            source[s] = Sawtooth(phase - std::floor(phase)) / peak;
        }
        // The apex of lead II (the trough of its negative sawtooth) is the source's peak.
        for (double m = std::ceil(-start / cycle); start + m * cycle < static_cast<double>(n) / fs; m += 1) {
            const double t = start + m * cycle;
            ecg.atrial_waves.push_back({SampleAt(t, o.sample_rate), SampleAt(t + peak_phase * cycle, o.sample_rate)});
        }
    } else {
        // Fibrillation: a sine whose rate wanders (kept within 350..600 per
        // minute) and whose amplitude swells and fades.
        std::mt19937 rng(o.seed ^ 0x27d4eb2fu);
        std::normal_distribution<double> step(0.0, 1.0);
        const double mean_hz = a.fibrillation_rate_per_min / 60.0;
        double hz = mean_hz, phase = 0;
        const double swell_phase = std::uniform_real_distribution<double>(0, 2 * kPi)(rng);
        ecg.atrial_waves.push_back({1, 0});
        for (std::size_t s = 0; s < n; ++s) {
            const double t = static_cast<double>(s) / fs;
            const double swell = 0.75 + 0.25 * std::sin(2 * kPi * 0.35 * t + swell_phase);
            source[s] = swell * std::sin(phase);
            const double before = phase;
            hz += (mean_hz - hz) * 2.0 / fs + 6.0 * step(rng) / std::sqrt(fs);
            hz = std::clamp(hz, 350.0 / 60, 600.0 / 60);
            phase += 2 * kPi * hz / fs;
            // A new wave starts at the next sample when the phase passes a turn.
            if (s + 1 < n && std::floor(phase / (2 * kPi)) > std::floor(before / (2 * kPi)))
                ecg.atrial_waves.push_back({static_cast<int>(s) + 2, 0});
        }
        // Apex: the largest sample of each cycle in lead II's polarity.
        const double sign = a.fibrillation_mv[1] < 0 ? -1 : 1;
        for (std::size_t w = 0; w < ecg.atrial_waves.size(); ++w) {
            const int from = ecg.atrial_waves[w].onset;
            const int to = w + 1 < ecg.atrial_waves.size() ? ecg.atrial_waves[w + 1].onset - 1 : static_cast<int>(n);
            int apex = from;
            for (int s = from; s <= to; ++s)
                if (sign * source[static_cast<std::size_t>(s - 1)] > sign * source[static_cast<std::size_t>(apex - 1)]) apex = s;
            ecg.atrial_waves[w].apex = apex;
        }
    }
    const std::array<double, 8>& mv = a.rhythm == AtrialRhythm::kFlutter ? a.flutter_mv : a.fibrillation_mv;
    for (std::size_t d = 0; d < kDrawnLeads; ++d)
        for (std::size_t s = 0; s < n; ++s) drawn[d][s] += mv[d] * 1000.0 * source[s];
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
        for (int spike : {b.atrial_spike, b.spike})
            for (int n = spike; n < spike + width && spike > 0; ++n)
                if (n >= 1 && n <= static_cast<int>(out.size())) out[static_cast<std::size_t>(n - 1)] += o.pacing_uv;
}

// The artefact spikes, microvolts, at each sample of a lead.
std::vector<double> ArtefactTrain(std::size_t n, const SyntheticEcgOptions& o) {
    std::vector<double> out(n, 0.0);
    if (o.artefact_interval_s <= 0 || o.artefact_uv == 0) return out;
    std::vector<double> profile = o.artefact_profile;
    if (profile.empty()) profile.assign(static_cast<std::size_t>(std::max(0, o.artefact_width)), 1.0);
    for (double t = o.artefact_first_s; t < o.duration_s; t += o.artefact_interval_s) {
        const int first = SampleAt(t, o.sample_rate);
        for (std::size_t j = 0; j < profile.size(); ++j) {
            const int k = first + static_cast<int>(j);
            if (k >= 1 && k <= static_cast<int>(n)) out[static_cast<std::size_t>(k - 1)] = o.artefact_uv * profile[j];
        }
    }
    return out;
}

// One second-order section of a recursive filter, run over the samples in
// place (direct form I, the coefficients normalised by a0).
struct Biquad {
    double b0, b1, b2, a1, a2;
    void Run(std::vector<double>& x) const {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : x) {
            const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = v, y2 = y1, y1 = y;
            v = y;
        }
    }
};

// Butterworth sections (Q of 1/sqrt 2) of a high or a low pass at hz.
Biquad ButterworthSection(double hz, double fs, bool high) {
    const double w = 2 * kPi * hz / fs, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
    const double a0 = 1 + alpha;
    const double b1 = high ? -(1 + c) : 1 - c;
    const double b0 = high ? (1 + c) / 2 : (1 - c) / 2;
    return {b0 / a0, b1 / a0, b0 / a0, -2 * c / a0, (1 - alpha) / a0};
}

constexpr double kMuscleLowHz = 20.0, kMuscleHighHz = 150.0;
constexpr double kBurstHz = 2.0;        // the bursts' envelope changes over some tenths of a second
constexpr double kBurstSpread = 0.5;    // standard deviation of the envelope's logarithm

// One electrode's muscle noise of unit scale: white noise through a fourth-
// order band pass of 20..150 Hz (its upper edge kept below the half rate),
// times a log-normal envelope that swells and fades.
std::vector<double> MuscleSource(std::size_t n, double fs, std::mt19937& rng) {
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> x(n), envelope(n);
    for (double& v : x) v = normal(rng);
    for (double& v : envelope) v = normal(rng);
    const Biquad high = ButterworthSection(kMuscleLowHz, fs, true);
    const Biquad low = ButterworthSection(std::min(kMuscleHighHz, 0.45 * fs), fs, false);
    const Biquad slow = ButterworthSection(kBurstHz, fs, false);
    for (int pass = 0; pass < 2; ++pass) high.Run(x), low.Run(x), slow.Run(envelope);
    double sum = 0, squares = 0;
    for (double v : envelope) sum += v, squares += v * v;
    const double mean = n > 0 ? sum / static_cast<double>(n) : 0.0;
    const double sd = n > 0 ? std::sqrt(std::max(squares / static_cast<double>(n) - mean * mean, 1e-12)) : 1.0;
    for (std::size_t s = 0; s < n; ++s) x[s] *= std::exp(kBurstSpread * (envelope[s] - mean) / sd);
    return x;
}

// Muscle noise added to the drawn leads I, II, V1..V6 (microvolts), from the
// limb and chest electrodes' own draws, scaled so that leads I and II carry
// muscle_uv RMS together.
void DrawMuscleNoise(std::array<std::vector<double>, kDrawnLeads>& drawn, const SyntheticEcgOptions& o) {
    const std::size_t n = drawn[0].size();
    if (o.muscle_uv <= 0 || n == 0) return;
    std::mt19937 rng(o.muscle_seed ^ 0x6a09e667u);
    const double fs = o.sample_rate;
    const std::vector<double> ra = MuscleSource(n, fs, rng);
    const std::vector<double> la = MuscleSource(n, fs, rng);
    const std::vector<double> ll = MuscleSource(n, fs, rng);
    std::array<std::vector<double>, kDrawnLeads> noise;
    noise[0].resize(n), noise[1].resize(n);
    double squares = 0;
    for (std::size_t s = 0; s < n; ++s) {
        noise[0][s] = la[s] - ra[s];
        noise[1][s] = ll[s] - ra[s];
        squares += noise[0][s] * noise[0][s] + noise[1][s] * noise[1][s];
    }
    for (std::size_t v = 2; v < kDrawnLeads; ++v) {
        noise[v] = MuscleSource(n, fs, rng);
        for (std::size_t s = 0; s < n; ++s)
            noise[v][s] = o.muscle_chest_share * noise[v][s] - (ra[s] + la[s] + ll[s]) / 3;
    }
    const double scale = o.muscle_uv / std::sqrt(squares / (2.0 * static_cast<double>(n)));
    for (std::size_t d = 0; d < kDrawnLeads; ++d)
        for (std::size_t s = 0; s < n; ++s) drawn[d][s] += scale * noise[d][s];
}

int16_t ToUnits(double microvolts) {
    const double units = std::nearbyint(microvolts * kUnitsPerMicrovolt);
    if (units < -32768 || units > 32767) throw std::range_error("synthetic sample outside 16 bits");
    return static_cast<int16_t>(units);
}

}  // namespace

int SampleAt(double t_s, int sample_rate) { return static_cast<int>(std::lround(t_s * sample_rate)) + 1; }

int SyntheticEcg::conducted_count() const {
    return static_cast<int>(std::count_if(beats.begin(), beats.end(), [](const BeatAnnotation& b) { return b.conducted(); }));
}

std::vector<int> SyntheticEcg::r_peaks() const {
    std::vector<int> r;
    for (const BeatAnnotation& b : beats)
        if (b.conducted()) r.push_back(b.r_peak);
    return r;
}

SyntheticEcg GenerateSyntheticEcg(const SyntheticEcgOptions& o) {
    if (o.sample_rate != 250 && o.sample_rate != 500 && o.sample_rate != 1000)
        throw std::invalid_argument("synthetic ECG rate must be 250, 500 or 1000");
    const auto n = static_cast<std::size_t>(std::lround(o.duration_s * o.sample_rate));

    const std::vector<BeatModel> beats = synthetic::ModelBeats(o);
    SyntheticEcg ecg;
    ecg.sample_rate = o.sample_rate;
    for (const BeatModel& b : beats) ecg.beats.push_back(synthetic::Annotate(b, o));

    // Drawn leads in microvolts: I, II, V1..V6.
    std::array<std::vector<double>, kDrawnLeads> drawn;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        drawn[i].assign(n, 0.0);
        DrawWaves(drawn[i], i, beats, o.sample_rate);
    }
    if (o.atrial.rhythm != AtrialRhythm::kSinus && n > 0) DrawAtrial(drawn, o, beats, ecg);
    std::mt19937 rng(o.seed);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        DrawDisturbances(drawn[i], o, rng);
        if (o.pacing) DrawPacing(drawn[i], ecg.beats, o);
    }
    DrawMuscleNoise(drawn, o);

    const std::vector<double>& I = drawn[0];
    const std::vector<double>& II = drawn[1];
    const std::vector<double> artefact = ArtefactTrain(n, o);
    for (auto& lead : ecg.leads) lead.resize(n);
    for (std::size_t s = 0; s < n; ++s) {
        const auto a = [&](int lead) { return artefact[s] * o.artefact_lead_scale[static_cast<std::size_t>(lead)]; };
        ecg.leads[kLeadI][s] = ToUnits(I[s] + a(kLeadI));
        ecg.leads[kLeadII][s] = ToUnits(II[s] + a(kLeadII));
        ecg.leads[kLeadIII][s] = ToUnits(II[s] - I[s] + a(kLeadIII));
        ecg.leads[kLeadAVR][s] = ToUnits(-(I[s] + II[s]) / 2 + a(kLeadAVR));
        ecg.leads[kLeadAVL][s] = ToUnits(I[s] - II[s] / 2 + a(kLeadAVL));
        ecg.leads[kLeadAVF][s] = ToUnits(II[s] - I[s] / 2 + a(kLeadAVF));
        for (std::size_t v = 0; v < 6; ++v)
            ecg.leads[kLeadV1 + v][s] = ToUnits(drawn[2 + v][s] + a(kLeadV1 + static_cast<int>(v)));
    }
    ecg.known = synthetic::Known(ecg, beats);
    return ecg;
}

std::vector<BeatPlan> AvConduction(double pp_s, const std::vector<double>& pq_s, int waves) {
    if (pq_s.empty() || pp_s <= 0) throw std::invalid_argument("AV conduction needs a P interval and PQ values");
    std::vector<BeatPlan> beats;
    double previous_pq = std::abs(pq_s[0]);
    for (int i = 0; i < waves; ++i) {
        const double pq = pq_s[static_cast<std::size_t>(i) % pq_s.size()];
        BeatPlan b;
        b.kind = pq < 0 ? BeatKind::kBlockedP : BeatKind::kNormal;
        b.pq_s = std::abs(pq);
        // Ventricular times move with the PQ: P onsets stay pp_s apart.
        b.rr_s = pp_s + b.pq_s - previous_pq;
        previous_pq = b.pq_s;
        beats.push_back(b);
    }
    return beats;
}

std::vector<BeatPlan> WithVentricularBeats(double rr_s, double coupling_s, int every, int run, int beats) {
    if (every < 1 || run < 1 || coupling_s <= 0 || rr_s <= 0) throw std::invalid_argument("ventricular beats pattern");
    std::vector<BeatPlan> out;
    int sinus = 0;
    double pending = rr_s;  // interval before the next sinus beat
    while (static_cast<int>(out.size()) < beats) {
        out.push_back({BeatKind::kNormal, pending});
        pending = rr_s;
        if (++sinus % every != 0) continue;
        for (int v = 0; v < run && static_cast<int>(out.size()) < beats; ++v) out.push_back({BeatKind::kPvc, coupling_s});
        // The first sinus P wave after the run falls in the ventricles'
        // refractory period; the next one conducts (a compensatory pause).
        const double run_s = run * coupling_s;
        const double sinus_after = (std::ceil(run_s / rr_s - 1e-9) + 1) * rr_s;
        pending = sinus_after - run_s;
    }
    return out;
}

namespace {

constexpr double kCoincidentEvents = 0.001;  // s

}  // namespace

void SetAvDissociation(SyntheticEcgOptions& o, double pp_s, double first_p_s, BeatKind ventricular, double rr_s,
                       double first_r_s, double until_s) {
    if (pp_s <= 0 || rr_s <= 0) throw std::invalid_argument("AV dissociation needs an atrial and a ventricular interval");
    std::vector<std::pair<double, BeatKind>> events;
    for (double t = first_p_s; t < until_s; t += pp_s) events.emplace_back(t, BeatKind::kBlockedP);
    for (double t = first_r_s; t < until_s; t += rr_s) events.emplace_back(t, ventricular);
    std::sort(events.begin(), events.end());
    o.first_r_s = events.front().first;
    o.beats.clear();
    double last = o.first_r_s;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const auto& [t, kind] = events[i];
        BeatPlan b;
        b.kind = kind;
        // The first entry's interval (which sets only its QT) is its own
        // sequence's.  An event at the time of the one before (a P wave on
        // the first complex) follows it at a millisecond, the least interval
        // drawn, and the next event keeps its own time: the first entry's
        // own interval there would shift every later event by it.
        const double own = kind == BeatKind::kBlockedP ? pp_s : rr_s;
        const bool coincident = i > 0 && t - last <= 0;
        b.rr_s = i == 0 ? own : coincident ? kCoincidentEvents : t - last;
        last = coincident ? last + kCoincidentEvents : t;
        o.beats.push_back(b);
    }
}

}  // namespace ecg::test
