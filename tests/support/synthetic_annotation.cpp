#include "support/synthetic_annotation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace ecg::test::synthetic {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSmallest = 1e-9;      // a pulse below this (mV) is absent from the lead
constexpr double kLeastLobeMv = 0.02;   // a QRS lobe below 20 microvolts is no wave of its own
constexpr double kLowerCaseShare = 0.5; // a wave below half the lead's largest is written in lower case

bool InGroup(const Pulse& p, Group g, int lead) { return p.group == g && std::abs(InLead(p.mv, lead)) > kSmallest; }

// Onset and end (seconds) of a wave in one lead, or over all leads (lead -1).
bool Span(const BeatModel& b, Group g, int lead, double& on, double& end) {
    bool any = false;
    for (const Pulse& p : b.pulses) {
        bool in = false;
        if (lead >= 0) in = InGroup(p, g, lead);
        else
            for (int l = 0; l < 12 && !in; ++l) in = InGroup(p, g, l);
        if (!in) continue;
        on = any ? std::min(on, PulseOnset(p, b.r)) : PulseOnset(p, b.r);
        end = any ? std::max(end, PulseEnd(p, b.r)) : PulseEnd(p, b.r);
        any = true;
    }
    return any;
}

// The wave's own noise-free curve (mV) at sample n.
double Curve(const BeatModel& b, Group g, int lead, int n, int rate) {
    const double t = static_cast<double>(n - 1) / rate - b.r;
    double v = 0;
    for (const Pulse& p : b.pulses)
        if (p.group == g) v += InLead(p.mv, lead) * PulseShape(p, t);
    return v;
}

WaveMark Mark(const BeatModel& b, Group g, int lead, int rate) {
    WaveMark m;
    double on = 0, end = 0;
    if (!Span(b, g, lead, on, end)) return m;
    m.onset = SampleAt(on, rate);
    m.end = SampleAt(end, rate);
    m.apex = m.onset;
    for (int n = m.onset; n <= m.end; ++n)
        if (std::abs(Curve(b, g, lead, n, rate)) > std::abs(Curve(b, g, lead, m.apex, rate))) m.apex = n;
    m.mv = Curve(b, g, lead, m.apex, rate);
    return m;
}

struct Lobe {
    int sign, first, last, apex;
    double mv;
    int notch = 0;
};

// The QRS lobes between zero crossings, small ones merged into their
// neighbours, then named.
void QrsWaves(const BeatModel& b, int lead, int rate, LeadAnnotation& a) {
    std::vector<double> v;
    for (int n = a.qrs_onset; n <= a.qrs_end; ++n) v.push_back(Curve(b, Group::kQrs, lead, n, rate));
    std::vector<Lobe> lobes;
    for (int i = 0; i < static_cast<int>(v.size()); ++i) {
        const int sign = v[static_cast<std::size_t>(i)] > 0 ? 1 : v[static_cast<std::size_t>(i)] < 0 ? -1 : 0;
        if (sign == 0) continue;
        if (lobes.empty() || lobes.back().sign != sign || lobes.back().last != i - 1)
            lobes.push_back({sign, i, i, i, 0});
        Lobe& l = lobes.back();
        l.last = i;
        if (std::abs(v[static_cast<std::size_t>(i)]) > std::abs(v[static_cast<std::size_t>(l.apex)])) l.apex = i;
    }
    for (Lobe& l : lobes) l.mv = v[static_cast<std::size_t>(l.apex)];
    lobes.erase(std::remove_if(lobes.begin(), lobes.end(), [](const Lobe& l) { return std::abs(l.mv) < kLeastLobeMv; }),
                lobes.end());
    std::vector<Lobe> merged;
    for (const Lobe& l : lobes) {
        if (!merged.empty() && merged.back().sign == l.sign) {
            Lobe& m = merged.back();
            m.last = l.last;
            if (std::abs(l.mv) > std::abs(m.mv)) m.apex = l.apex, m.mv = l.mv;
        } else {
            merged.push_back(l);
        }
    }
    // A notch: two humps within one lobe, the dip between them.
    for (Lobe& l : merged) {
        std::vector<int> humps;
        for (int i = l.first + 1; i < l.last; ++i) {
            const double here = std::abs(v[static_cast<std::size_t>(i)]);
            if (here > std::abs(v[static_cast<std::size_t>(i - 1)]) && here >= std::abs(v[static_cast<std::size_t>(i + 1)]))
                humps.push_back(i);
        }
        if (humps.size() < 2) continue;
        int dip = humps[0];
        for (int i = humps[0]; i <= humps[1]; ++i)
            if (std::abs(v[static_cast<std::size_t>(i)]) < std::abs(v[static_cast<std::size_t>(dip)])) dip = i;
        l.notch = a.qrs_onset + dip;
    }
    double largest = 0;
    for (const Lobe& l : merged) largest = std::max(largest, std::abs(l.mv));
    const bool any_positive = std::any_of(merged.begin(), merged.end(), [](const Lobe& l) { return l.sign > 0; });
    int positives = 0, negatives_after = 0;
    for (const Lobe& l : merged) {
        std::string name;
        if (!any_positive) name = "QS";
        else if (l.sign > 0) name = positives == 0 ? "R" : positives == 1 ? "R'" : "R''", ++positives;
        else if (positives == 0) name = "Q";
        else name = negatives_after == 0 ? "S" : "S'", ++negatives_after;
        if (std::abs(l.mv) < kLowerCaseShare * largest && name != "QS")
            name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        a.qrs.push_back({name, a.qrs_onset + l.apex, l.mv, l.notch});
        a.qrs_form += name;
    }
}

double QrsArea(const BeatModel& b, std::size_t drawn) {
    double area = 0;
    for (const Pulse& p : b.pulses)
        if (p.group == Group::kQrs) area += p.mv[drawn] * (p.rise + p.fall) * std::sqrt(kPi / 2);
    return area;
}

}  // namespace

BeatAnnotation Annotate(const BeatModel& b, const SyntheticEcgOptions& o) {
    const int rate = o.sample_rate;
    BeatAnnotation a;
    a.kind = b.kind;
    for (int lead = 0; lead < 12; ++lead) {
        LeadAnnotation& l = a.leads[static_cast<std::size_t>(lead)];
        l.p = Mark(b, Group::kP, lead, rate);
        const WaveMark qrs = Mark(b, Group::kQrs, lead, rate);
        l.qrs_onset = qrs.onset;
        l.qrs_end = qrs.end;
        if (qrs.present()) QrsWaves(b, lead, rate, l);
        l.t = Mark(b, Group::kT, lead, rate);
        l.u = Mark(b, Group::kU, lead, rate);
        if (b.st.present) {
            l.st_mv = InLead(b.st.level, lead);
            l.st_slope_mv_per_s = InLead(b.st.slope, lead);
        }
    }
    double on = 0, end = 0;
    if (b.has_p && Span(b, Group::kP, -1, on, end)) {
        a.p_onset = SampleAt(on, rate);
        if (o.pacing && o.atrial_pacing_lead_s > 0) a.atrial_spike = SampleAt(on - o.atrial_pacing_lead_s, rate);
        a.p_peak = SampleAt(b.r + b.p_centre, rate);
        a.p_end = SampleAt(end, rate);
    }
    if (b.has_qrs) {
        if (Span(b, Group::kQrs, -1, on, end)) {
            a.qrs_onset = SampleAt(on, rate);
            a.qrs_end = SampleAt(end, rate);
            if (o.pacing) a.spike = SampleAt(on - o.pacing_lead_s, rate);
        }
        a.r_peak = SampleAt(b.r, rate);
        a.t_peak = SampleAt(b.r + b.t_centre, rate);
        if (Span(b, Group::kT, -1, on, end)) a.t_end = SampleAt(end, rate);
    }
    return a;
}

KnownValues Known(const SyntheticEcg& ecg, const std::vector<BeatModel>& beats) {
    KnownValues k;
    std::vector<std::size_t> conducted;
    std::map<BeatKind, int> count;
    for (std::size_t i = 0; i < beats.size(); ++i)
        if (beats[i].has_qrs) conducted.push_back(i), ++count[beats[i].kind];
    if (conducted.empty()) return k;
    if (conducted.size() > 1)
        k.heart_rate_bpm = 60.0 * static_cast<double>(conducted.size() - 1) /
                           (beats[conducted.back()].r - beats[conducted.front()].r);
    const BeatKind dominant =
        std::max_element(count.begin(), count.end(), [](const auto& x, const auto& y) { return x.second < y.second; })->first;
    for (std::size_t i : conducted)
        if (beats[i].kind == dominant && (k.dominant < 0 || k.dominant == static_cast<int>(conducted.front())))
            k.dominant = static_cast<int>(i);
    const BeatModel& b = beats[static_cast<std::size_t>(k.dominant)];
    k.rr_s = b.rr;
    double qrs_on = 0, qrs_end = 0, p_on = 0, p_end = 0, t_on = 0, t_end = 0;
    Span(b, Group::kQrs, -1, qrs_on, qrs_end);
    if (b.has_p && Span(b, Group::kP, -1, p_on, p_end)) k.pq_ms = 1000 * (qrs_on - p_on);
    k.qrs_ms = 1000 * (qrs_end - qrs_on);
    if (Span(b, Group::kT, -1, t_on, t_end)) {
        k.qt_ms = 1000 * (t_end - qrs_on);
        k.qtc_ms = k.qt_ms / std::sqrt(k.rr_s);
    }
    const double i = QrsArea(b, 0), ii = QrsArea(b, 1);
    k.frontal_axis_deg = std::atan2((2 * ii - i) / std::sqrt(3.0), i) * 180 / kPi;

    const BeatAnnotation& a = ecg.beats[static_cast<std::size_t>(k.dominant)];
    for (std::size_t lead = 0; lead < 12; ++lead) {
        const LeadAnnotation& l = a.leads[lead];
        LeadAmplitudes& m = k.amplitudes[lead];
        m.p = l.p.mv, m.t = l.t.mv, m.u = l.u.mv, m.st = l.st_mv;
        for (const QrsWaveMark& w : l.qrs) {
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(w.name[0])));
            const bool prime = w.name.size() > 1 && w.name[1] == '\'';
            if ((c == 'Q') && m.q == 0) m.q = w.mv;
            if (c == 'R' && !prime && m.r == 0) m.r = w.mv;
            if (c == 'R' && prime && m.r2 == 0) m.r2 = w.mv;
            if (c == 'S' && !prime && m.s == 0) m.s = w.mv;
        }
    }
    return k;
}

}  // namespace ecg::test::synthetic
