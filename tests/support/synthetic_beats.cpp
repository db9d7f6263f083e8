#include "support/synthetic_beats.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace ecg::test::synthetic {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Wave shapes relative to the R apex (seconds): centre and width.
struct WaveShape {
    double centre, sigma;
};
constexpr WaveShape kP{-0.160, 0.020};
constexpr WaveShape kQ{-0.025, 0.008};
constexpr WaveShape kR{0.000, 0.010};
constexpr WaveShape kS{0.028, 0.009};
constexpr WaveShape kNotch{0.024, 0.008};
constexpr WaveShape kR2{0.056, 0.010};
constexpr double kTSigma = 0.040;
// The small wave of TForm::kLimbNotch, s after the T centre: there the
// falling limb is down to about 0.3 of the apex, and the small wave (a 12 ms
// pulse of 0.4 times the T amplitude) rises more steeply than the limb
// falls, so the limb turns up out of a notch into an apex of its own, about
// 60 ms after the T apex.
constexpr double kTLimbNotchDelay = 0.064;
constexpr double kUAfterT = 0.170;        // U centre after the T centre
constexpr double kUSigma = 0.035;
// Atrial repolarisation: its centre after the P centre and its flanks.
constexpr WaveShape kTa{0.075, 0.025};
constexpr double kWideTDelay = 0.040;     // later T of the ventricular and aberrant complexes
constexpr double kStRamp = 0.020;         // ST level reached over the last 20 ms of the QRS
// Default P of a premature atrial or aberrant beat: another focus, another form.
constexpr PForm kEctopicPForm = PForm::kPeaked;
constexpr double kEctopicPScale = 0.7;

// T-wave centre after the R apex for the preceding RR interval: the QT
// shortens with the rate.
double TCentre(double rr_s) { return 0.06 + 0.22 * std::sqrt(rr_s); }

bool HasP(BeatKind k) {
    return k == BeatKind::kNormal || k == BeatKind::kPac || k == BeatKind::kBlockedP || k == BeatKind::kAberrant;
}
bool Ventricular(BeatKind k) { return k == BeatKind::kPvc || k == BeatKind::kInterpolatedPvc; }

// A placed beat before modelling.
struct Placed {
    BeatPlan plan;
    double r, rr;
};

std::vector<Placed> PlaceFromRr(const SyntheticEcgOptions& o, double last) {
    if (o.heart_rate_bpm <= 0 && o.rr_s.empty()) throw std::invalid_argument("synthetic ECG without a rhythm");
    std::vector<Placed> beats;
    auto rr_at = [&](std::size_t i) { return o.rr_s.empty() ? 60.0 / o.heart_rate_bpm : o.rr_s[i % o.rr_s.size()]; };
    double t = o.first_r_s;
    for (std::size_t i = 0; t <= last; ++i) {
        if (o.max_beats >= 0 && static_cast<int>(beats.size()) >= o.max_beats) break;
        beats.push_back({BeatPlan{}, t, i == 0 ? rr_at(0) : rr_at(i - 1)});
        t += rr_at(i);
    }
    return beats;
}

std::vector<Placed> PlaceFromSpecs(const SyntheticEcgOptions& o, double last) {
    std::vector<Placed> beats;
    double t = o.first_r_s, since_conducted = 0;
    for (std::size_t i = 0; i < o.beats.size(); ++i) {
        const BeatPlan& s = o.beats[i];
        if (s.rr_s <= 0 && i > 0) throw std::invalid_argument("synthetic beat interval must be positive");
        if (i > 0) t += s.rr_s;
        since_conducted += s.rr_s;
        if (t > last) break;
        if (o.max_beats >= 0 && static_cast<int>(beats.size()) >= o.max_beats) break;
        beats.push_back({s, t, i == 0 ? s.rr_s : since_conducted});
        if (s.kind != BeatKind::kBlockedP) since_conducted = 0;
    }
    return beats;
}

std::vector<Placed> PlaceFlutter(const SyntheticEcgOptions& o, double last) {
    const AtrialActivity& a = o.atrial;
    if (a.flutter_rate_per_min <= 0 || a.conduction.empty()) throw std::invalid_argument("flutter without a rate");
    const double cycle = 60.0 / a.flutter_rate_per_min;
    std::vector<Placed> beats;
    double t = o.first_r_s, rr = cycle * a.conduction[0];
    for (std::size_t i = 0; t <= last; ++i) {
        if (o.max_beats >= 0 && static_cast<int>(beats.size()) >= o.max_beats) break;
        const int ratio = a.conduction[i % a.conduction.size()];
        if (ratio < 1) throw std::invalid_argument("flutter conduction ratio below 1");
        beats.push_back({BeatPlan{}, t, rr});
        rr = cycle * ratio;
        t += rr;
    }
    return beats;
}

std::vector<Placed> PlaceFibrillation(const SyntheticEcgOptions& o, double last, std::mt19937& rng) {
    const AtrialActivity& a = o.atrial;
    std::uniform_real_distribution<double> spread(-a.fibrillation_rr_spread_s, a.fibrillation_rr_spread_s);
    std::vector<Placed> beats;
    double t = o.first_r_s, rr = a.fibrillation_rr_mean_s;
    while (t <= last) {
        if (o.max_beats >= 0 && static_cast<int>(beats.size()) >= o.max_beats) break;
        beats.push_back({BeatPlan{}, t, rr});
        rr = std::max(0.3, a.fibrillation_rr_mean_s + spread(rng));
        t += rr;
    }
    return beats;
}

// The drawn leads' waves of a normal complex (frontal projection and QRS
// voltage applied).
std::array<WaveAmplitudes, kDrawnLeads> NormalWaves(const SyntheticEcgOptions& o) {
    std::array<WaveAmplitudes, kDrawnLeads> w{o.lead_i,   o.lead_ii,  o.chest[0], o.chest[1],
                                              o.chest[2], o.chest[3], o.chest[4], o.chest[5]};
    if (o.frontal_axis_deg) {
        const double qrs = *o.frontal_axis_deg * kPi / 180;
        const double t = o.frontal_t_axis_deg.value_or(*o.frontal_axis_deg) * kPi / 180;
        const double p = o.frontal_p_axis_deg * kPi / 180;
        const WaveAmplitudes& f = o.frontal;
        for (int lead = 0; lead < 2; ++lead) {
            const double angle = lead == 0 ? 0.0 : kPi / 3;  // lead I at 0, lead II at 60 degrees
            const double cq = std::cos(angle - qrs), ct = std::cos(angle - t), cp = std::cos(angle - p);
            WaveAmplitudes& a = w[static_cast<std::size_t>(lead)];
            a = f;
            a.p = f.p * cp, a.pr = f.pr * cp;
            a.q = f.q * cq, a.r = f.r * cq, a.s = f.s * cq, a.r2 = f.r2 * cq, a.notch = f.notch * cq;
            a.delta = f.delta * cq;
            a.t = f.t * ct, a.st = f.st * ct, a.st_slope = f.st_slope * ct, a.u = f.u * ct;
        }
    }
    return w;
}

std::array<WaveAmplitudes, kDrawnLeads> PvcWaves(const SyntheticEcgOptions& o) {
    const LeadWaves& v = o.pvc;
    return {v.i, v.ii, v.chest[0], v.chest[1], v.chest[2], v.chest[3], v.chest[4], v.chest[5]};
}

struct PulseForm {
    double offset, width, weight;  // centre from the wave centre, width, share of the lead's amplitude
};

std::vector<PulseForm> PPulses(PForm f) {
    switch (f) {
        case PForm::kSingle: return {{0.0, kP.sigma, 1.0}};
        case PForm::kPeaked: return {{0.0, 0.014, 1.0}};
        case PForm::kBiphasic: return {{-0.016, 0.014, 1.0}, {0.020, 0.014, -1.0}};
        case PForm::kNotched: return {{-0.024, 0.017, 1.0}, {0.024, 0.017, 1.0}};
        case PForm::kLateNegative: return {{-0.028, 0.019, 1.0}, {0.036, 0.015, -0.4}};
    }
    return {};
}

std::vector<PulseForm> TPulses(TForm f) {
    switch (f) {
        case TForm::kSingle: return {{0.0, kTSigma, 1.0}};
        case TForm::kBiphasic: return {{-0.030, 0.028, 1.0}, {0.035, 0.028, -1.0}};
        case TForm::kNotched: return {{-0.032, 0.028, 1.0}, {0.036, 0.028, 1.0}};
        case TForm::kLimbNotch: return {{0.0, kTSigma, 1.0}, {kTLimbNotchDelay, 0.012, 0.4}};
    }
    return {};
}

bool AnyNonZero(const std::array<double, kDrawnLeads>& mv) {
    return std::any_of(mv.begin(), mv.end(), [](double v) { return v != 0; });
}

// Pulses of a wave whose form differs by lead: one set per form in use,
// each lead's amplitude on its own form's pulses only.  `keep` keeps the
// single-pulse set even where every amplitude is 0.
template <typename Form, typename Select, typename PulsesOf>
void AddFormPulses(std::vector<Pulse>& out, Group g, double centre, const std::array<WaveAmplitudes, kDrawnLeads>& w,
                   Select form_of, double (*amplitude_of)(const WaveAmplitudes&), PulsesOf pulses_of, double factor,
                   bool keep) {
    std::vector<Form> forms;
    for (const WaveAmplitudes& a : w)
        if (std::find(forms.begin(), forms.end(), form_of(a)) == forms.end()) forms.push_back(form_of(a));
    std::sort(forms.begin(), forms.end());
    for (Form f : forms)
        for (const PulseForm& pf : pulses_of(f)) {
            Pulse p{g, centre + pf.offset, pf.width, pf.width};
            for (std::size_t d = 0; d < w.size(); ++d)
                if (form_of(w[d]) == f) p.mv[d] = amplitude_of(w[d]) * pf.weight * factor;
            if (AnyNonZero(p.mv) || (keep && f == Form{})) out.push_back(p);
        }
}

Pulse QrsPulse(WaveShape shape, double k, const std::array<WaveAmplitudes, kDrawnLeads>& w,
               double WaveAmplitudes::*member, double voltage) {
    Pulse p{Group::kQrs, k * shape.centre, k * shape.sigma, k * shape.sigma, k, shape.centre, shape.sigma};
    for (std::size_t d = 0; d < w.size(); ++d) p.mv[d] = w[d].*member * voltage;
    return p;
}

double QrsOnset(const std::vector<Pulse>& pulses) {
    double on = 0;
    for (const Pulse& p : pulses)
        if (p.group == Group::kQrs && AnyNonZero(p.mv)) on = std::min(on, PulseOnset(p, 0.0));
    return on;
}

double QrsEnd(const std::vector<Pulse>& pulses) {
    double end = 0;
    for (const Pulse& p : pulses)
        if (p.group == Group::kQrs && AnyNonZero(p.mv)) end = std::max(end, PulseEnd(p, 0.0));
    return end;
}

BeatModel Model(const Placed& b, const SyntheticEcgOptions& o, bool atrial_waves) {
    BeatModel m;
    const BeatKind kind = b.plan.kind;
    m.kind = kind;
    m.r = b.r;
    m.rr = b.rr;
    m.has_p = HasP(kind) && !atrial_waves;
    m.has_qrs = kind != BeatKind::kBlockedP;
    const bool wide_ectopic = Ventricular(kind) || kind == BeatKind::kAberrant;
    const double k = Ventricular(kind) ? o.pvc_qrs_scale : kind == BeatKind::kAberrant ? o.aberrant_qrs_scale
                                                                                         : o.qrs_scale;
    const std::array<WaveAmplitudes, kDrawnLeads> w = Ventricular(kind) ? PvcWaves(o) : NormalWaves(o);

    // The QRS is built first, for a blocked P wave too: the P is placed
    // from its onset.
    std::vector<Pulse> qrs;
    const double v = o.qrs_voltage;
    qrs.push_back(QrsPulse(kQ, k, w, &WaveAmplitudes::q, v));
    qrs.push_back(QrsPulse(kR, k, w, &WaveAmplitudes::r, v));
    qrs.push_back(QrsPulse(kS, k, w, &WaveAmplitudes::s, v));
    const WaveShape notch{o.notch_delay_s > 0 ? o.notch_delay_s / k : kNotch.centre, kNotch.sigma};
    for (const auto& [shape, member] : {std::pair{notch, &WaveAmplitudes::notch}, std::pair{kR2, &WaveAmplitudes::r2}}) {
        Pulse p = QrsPulse(shape, k, w, member, v);
        if (AnyNonZero(p.mv)) qrs.push_back(p);
    }
    if (o.delta_s > 0) {
        // Rises slowly from delta_s before the R apex and falls with the R.
        Pulse p = QrsPulse(kR, k, w, &WaveAmplitudes::delta, v);
        p.rise = o.delta_s / kEdgeSigmas;
        p.scale = 0;
        if (AnyNonZero(p.mv)) qrs.push_back(p);
    }

    std::vector<Pulse> p_pulses;
    if (m.has_p) {
        std::optional<PForm> form = b.plan.p_form;
        std::optional<double> scale = b.plan.p_scale;
        if (kind == BeatKind::kPac || kind == BeatKind::kAberrant) {
            if (!form) form = kEctopicPForm;
            if (!scale) scale = kEctopicPScale;
        }
        const auto form_of = [form](const WaveAmplitudes& a) { return form.value_or(a.p_form); };
        AddFormPulses<PForm>(p_pulses, Group::kP, 0.0, w, form_of, [](const WaveAmplitudes& a) { return a.p; },
                             PPulses, scale.value_or(1.0), true);
        const double pq = b.plan.pq_s > 0 ? b.plan.pq_s : o.pq_s;
        if (pq > 0) {
            // The earliest P onset over the leads pq before the QRS onset.
            double first = 0;
            for (const Pulse& p : p_pulses) first = std::min(first, p.centre - kEdgeSigmas * p.rise);
            m.p_centre = QrsOnset(qrs) - pq - first;
        } else {
            m.p_centre = kP.centre;
        }
        for (Pulse& p : p_pulses) p.centre += m.p_centre;
    }

    // Drawing order: P, Q, R, S, T, then the other pulses (the sums of a
    // plain recording are then those of the five-wave beat, to the bit).
    m.pulses = p_pulses;
    if (!m.has_qrs) return m;
    m.pulses.insert(m.pulses.end(), qrs.begin(), qrs.begin() + 3);
    m.t_centre = TCentre(m.rr) + o.t_delay_s + (wide_ectopic ? kWideTDelay : 0.0);
    AddFormPulses<TForm>(m.pulses, Group::kT, m.t_centre, w, [](const WaveAmplitudes& a) { return a.t_form; },
                         [](const WaveAmplitudes& a) { return a.t; }, TPulses, 1.0, true);
    m.pulses.insert(m.pulses.end(), qrs.begin() + 3, qrs.end());
    if (m.has_p) {
        Pulse ta{Group::kTa, m.p_centre + kTa.centre, kTa.sigma, kTa.sigma};
        for (std::size_t d = 0; d < w.size(); ++d) ta.mv[d] = w[d].pr;
        if (AnyNonZero(ta.mv)) m.pulses.push_back(ta);
    }
    Pulse u{Group::kU, m.t_centre + kUAfterT, kUSigma, kUSigma};
    for (std::size_t d = 0; d < w.size(); ++d) u.mv[d] = w[d].u;
    if (AnyNonZero(u.mv)) m.pulses.push_back(u);

    StSegment& st = m.st;
    for (std::size_t d = 0; d < w.size(); ++d) st.level[d] = w[d].st, st.slope[d] = w[d].st_slope;
    if (AnyNonZero(st.level) || AnyNonZero(st.slope)) {
        st.present = true;
        st.j = QrsEnd(qrs);
        st.t_centre = m.t_centre;
        st.t_end = m.t_centre;
        for (const Pulse& p : m.pulses)
            if (p.group == Group::kT) st.t_end = std::max(st.t_end, PulseEnd(p, 0.0));
    }
    return m;
}

}  // namespace

double PulseShape(const Pulse& p, double t) {
    const double z = (t - p.centre) / (t < p.centre ? p.rise : p.fall);
    return std::exp(-0.5 * z * z);
}

double StWindow(const StSegment& st, double t) {
    if (!st.present || t <= st.j - kStRamp || t >= st.t_end) return 0;
    if (t < st.j) return 0.5 - 0.5 * std::cos(kPi * (t - (st.j - kStRamp)) / kStRamp);
    if (t <= st.t_centre) return 1;
    return 0.5 + 0.5 * std::cos(kPi * (t - st.t_centre) / (st.t_end - st.t_centre));
}

double InLead(const std::array<double, kDrawnLeads>& mv, int lead) {
    const double i = mv[0], ii = mv[1];
    switch (lead) {
        case kLeadI: return i;
        case kLeadII: return ii;
        case kLeadIII: return ii - i;
        case kLeadAVR: return -(i + ii) / 2;
        case kLeadAVL: return i - ii / 2;
        case kLeadAVF: return ii - i / 2;
        default: return mv[static_cast<std::size_t>(lead - kLeadV1 + 2)];
    }
}

double PulseOnset(const Pulse& p, double r) {
    return p.scale > 0 ? r + p.scale * (p.centre0 - kEdgeSigmas * p.width0) : r + p.centre - kEdgeSigmas * p.rise;
}

double PulseEnd(const Pulse& p, double r) {
    return p.scale > 0 ? r + p.scale * (p.centre0 + kEdgeSigmas * p.width0) : r + p.centre + kEdgeSigmas * p.fall;
}

std::vector<BeatModel> ModelBeats(const SyntheticEcgOptions& o) {
    const double last = o.duration_s - o.end_margin_s;
    const AtrialRhythm atrial = o.atrial.rhythm;
    std::mt19937 rng(o.seed ^ 0x5bd1e995u);  // apart from the disturbances' draws
    std::vector<Placed> placed;
    if (!o.beats.empty()) placed = PlaceFromSpecs(o, last);
    else if (atrial == AtrialRhythm::kFlutter && o.rr_s.empty()) placed = PlaceFlutter(o, last);
    else if (atrial == AtrialRhythm::kFibrillation && o.rr_s.empty()) placed = PlaceFibrillation(o, last, rng);
    else placed = PlaceFromRr(o, last);

    std::vector<BeatModel> beats;
    const bool atrial_waves = atrial != AtrialRhythm::kSinus;
    for (Placed& b : placed) {
        if (atrial_waves && b.plan.kind == BeatKind::kBlockedP) continue;
        // R apexes on the sample grid, so that the apex annotation is exact.
        b.r = std::round(b.r * o.sample_rate) / o.sample_rate;
        beats.push_back(Model(b, o, atrial_waves));
    }
    return beats;
}

}  // namespace ecg::test::synthetic
