// Flutter read from the atrial waves between the complexes.
//
// A flutter conducted 2:1, 3:1, 4:1 or at a varying ratio may put one of
// its waves before every QRS at a steady distance: the P-wave search of the
// averaged cycle takes that wave for a P wave in several leads, the
// atrial-wave decision then gives the atrial waves no weight (their P waves
// outweigh a fifth of the atrial amplitude sum) or only a possible flutter,
// and the regular beats spare the recording the P-wave scoring, so that the
// rhythm would read as sinus with the flutter waves measured as its P wave,
// PQ, QT and ST (an elevated ST of acute injury among them).  A P wave is
// conducted once a beat: atrial waves that the atrial-wave search measured
// at regular intervals at a flutter rate, 250 to 350 per minute, standing
// on average 1.9 times or more between two complexes, of a height that the
// flutter rules take for flutter waves, are the flutter where the signal
// itself shows them marching, in two leads or more, at a rate within a
// tenth of the measured one:
//   - in the stretches between the QRS complexes (over the ST segment and
//     the T wave as well as the TP segment) the waves follow one another at
//     the atrial interval, each where the one before predicts it;
//   - across each complex they keep in step: the waves of one stretch stand
//     a whole number of intervals from those of the next;
//   - the stretches repeat one wave shape from one interval to the next.
// The P, T and U waves of a sinus rhythm, which the atrial-wave search may
// count at such a rate, leave flat baseline at the predicted instants, fall
// out of step across the complexes, or differ in shape.  The flutter is
// regular where the beats repeat one interval (one conduction ratio) and
// irregular where the ratio varies.
#include <algorithm>
#include <cmath>

#include "analysis/rhythm/beat_repetition.h"
#include "analysis/rhythm/rhythm_analysis.h"
#include "analysis/work_area.h"

namespace ecg {

using namespace tpar::rhythm_flag;

namespace {

inline constexpr int kSlowestFlutterRate = 250;   // atrial waves per minute
inline constexpr int kFastestFlutterRate = 350;   // atrial waves per minute
// Atrial waves per conducted beat, on average, in tenths, from which the
// waves are no P wave conducted once a beat: 1.9, a 2:1 conduction whose
// atrial rate is measured within 5 %.
inline constexpr int kFewestWavesPerBeatTenths = 19;
// The summed and the largest atrial wave height (signal units of 10 µV)
// above which the flutter rules weigh the waves at all and take them for
// flutter rather than fibrillation waves.
inline constexpr int kLeastAmplitudeSum = 4;
inline constexpr int kLeastLargestHeight = 9;
// Samples of the analysis signal in a minute: over an atrial rate per
// minute, the atrial interval in samples.
inline constexpr double kSamplesPerMinute = 60.0 * kAnalysisRate;

// The march of the atrial waves.  A wave is an apex of the wave signal
// w(t) = x(t) - (x(t - q) + x(t + q)) / 2 of a lead's analysis signal, q a
// quarter of the atrial interval: a flutter wave keeps most of its height in
// it, while the slow T wave and baseline drift fall out.  In the RR window
// from one fused QRS end to the next fused QRS onset, w is read where
// t - q .. t + q lie clear of both complexes (with a margin).
inline constexpr int kQrsMargin = 2;              // samples either side of a complex
inline constexpr double kStepTolerance = 0.1;     // the next wave within a tenth of the interval
inline constexpr int kLeastWaveHeight = 4;        // units of the wave signal (40 µV)
inline constexpr double kLeastHeightShare = 0.5;  // of the window's highest wave
// Share of the predicted instants that hold a wave, and of the RR windows
// that hold a wave at all, for a lead to show marching waves; the least
// number of predicted instants per window with room for two waves (a
// readable stretch of one interval or more) on average, three quarters; and
// the least share of such windows among all (a 2:1 beat of a varying
// conduction leaves room for one wave only).
inline constexpr double kLeastHeldShare = 0.8;
inline constexpr double kLeastWavedWindowShare = 0.67;
inline constexpr double kLeastStepsPerWindow = 0.75;
inline constexpr double kLeastRoomyWindowShare = 0.4;
// Across a complex the march goes on in step: the highest waves of two
// successive RR windows stand a whole number of atrial intervals apart
// (the interval as the steps held measure it), within this share of one
// interval, in this share of the window pairs or more.  The P and T waves
// of a sinus rhythm repeat at the RR interval, which is a whole number of
// their own spacing only by chance.
inline constexpr double kPhaseTolerance = 0.15;
inline constexpr double kLeastInStepShare = 0.8;
// Between the complexes the waves repeat one shape: w one interval on
// differs from w by at most this share of their summed squares.  Flutter
// waves differ by noise and by what the T wave leaves in w (0.01 to 0.10);
// a T wave followed by a P wave one interval on, by 0.15 or more.
inline constexpr double kMostPeriodMismatch = 0.12;
// The rates tried about the measured atrial rate: within 4 steps of 2.5 %.
inline constexpr int kRateSearchSteps = 4;
inline constexpr double kRateSearchStep = 0.025;
// Leads that must show the march.
inline constexpr int kLeastMarchingLeads = 2;

// Counts of one lead and polarity over its RR windows.
struct MarchCount {
    int windows = 0;        // RR windows with a readable stretch
    int roomy_windows = 0;  // those whose readable stretch spans an interval
    int waved_windows = 0;  // those holding a wave
    int predicted = 0;      // instants one interval on from a wave, readable
    int held = 0;           // of them, those holding a wave
    int32_t held_span = 0;  // samples between the held waves and the waves they were stepped from
    // The highest wave of each RR window (by its first cycle), 0: none.
    CheckedArray<int32_t, 1, kMaxCycles> top_at;
};

// One RR window of one lead: the window [start, end] between the complexes
// and its readable stretch [from, to].
struct MarchWindow {
    const OneLeadSignal& x;
    int32_t quarter;  // q, samples
    int32_t start, end;
    int32_t from, to;
    int32_t W(int32_t t) const { return x[t] - (x[t - quarter] + x[t + quarter]) / 2; }
};

struct Apex {
    int32_t at = 0;
    int32_t height = 0;  // units of w, times the polarity; 0: none
};

// The highest value of p * w over the readable part of [lo, hi].
Apex HighestApex(const MarchWindow& v, int p, int32_t lo, int32_t hi) {
    Apex best;
    for (int32_t t = std::max(lo, v.from); t <= std::min(hi, v.to); ++t) {
        const int32_t h = p * v.W(t);
        if (h > best.height) best = {t, h};
    }
    return best;
}

// Walks from the window's highest wave one interval at a time, forward and
// back: every step whose predicted stretch (the interval +- a tenth) lies in
// the window and reaches its readable part counts, and holds a wave where w
// peaks inside it at half the highest wave's height or more; the next step
// is taken from the wave found, or from the predicted instant.
void CountWindow(const MarchWindow& v, int16_t cycle, int p, double interval, MarchCount& m) {
    if (v.from > v.to) return;
    ++m.windows;
    if (v.to - v.from >= interval) ++m.roomy_windows;
    const Apex top = HighestApex(v, p, v.from, v.to);
    if (top.height < kLeastWaveHeight) return;
    ++m.waved_windows;
    m.top_at[cycle] = top.at;
    const int32_t least =
        std::max<int32_t>(kLeastWaveHeight, static_cast<int32_t>(std::lround(kLeastHeightShare * top.height)));
    const auto reach = static_cast<int32_t>(std::lround(kStepTolerance * interval));
    for (int dir : {1, -1}) {
        double at = top.at;
        for (;;) {
            const auto next = static_cast<int32_t>(std::lround(at + dir * interval));
            const int32_t lo = next - reach;
            const int32_t hi = next + reach;
            if (lo < v.start || hi > v.end || hi < v.from || lo > v.to) break;
            ++m.predicted;
            const Apex a = HighestApex(v, p, lo, hi);
            if (a.height >= least && a.at > lo && a.at < hi) {
                ++m.held;
                m.held_span += dir * (a.at - static_cast<int32_t>(std::lround(at)));
                at = a.at;
            } else {
                at = next;
            }
        }
    }
}

// Whether the highest waves of successive waved windows of cycles
// 1..cycles - 1 stand in step.
bool InStepAcrossComplexes(const MarchCount& m, int16_t cycles) {
    const double interval = static_cast<double>(m.held_span) / m.held;
    int pairs = 0;
    int in_step = 0;
    for (int16_t c = 1; c + 1 < cycles; ++c) {
        if (m.top_at[c] == 0 || m.top_at[c + 1] == 0) continue;
        ++pairs;
        const double steps = (m.top_at[c + 1] - m.top_at[c]) / interval;
        if (std::abs(steps - std::round(steps)) <= kPhaseTolerance) ++in_step;
    }
    return pairs > 0 && in_step >= kLeastInStepShare * pairs;
}

bool Marches(const MarchCount& m, int16_t cycles) {
    return m.windows > 0 && m.held > 0 && m.waved_windows >= kLeastWavedWindowShare * m.windows &&
           m.roomy_windows >= kLeastRoomyWindowShare * m.windows && m.held >= kLeastHeldShare * m.predicted &&
           m.predicted >= kLeastStepsPerWindow * m.roomy_windows && InStepAcrossComplexes(m, cycles);
}

// How far w of the windows differs from itself one atrial interval on:
// the summed squared difference of w(t) and w(t + L) over the summed
// squares of both, where both are readable, the least over lags L within
// two samples of `interval`.
double PeriodMismatch(int16_t g, int16_t lead, double interval, int32_t quarter, int32_t clearance) {
    const WorkArea& wa = WA();
    const int16_t cycles = wa.cycles.CycleCount[g];
    double best = 1.0;
    const auto mid = static_cast<int32_t>(std::lround(interval));
    for (int32_t lag = mid - 2; lag <= mid + 2; ++lag) {
        double diff = 0;
        double energy = 0;
        for (int16_t c = 1; c < cycles; ++c) {
            const int32_t start = wa.beatpass.FusedQrsEnd[g][c];
            const int32_t end = wa.beatpass.FusedQrsOnset[g][c + 1];
            if (start <= 0 || end <= start) continue;
            const MarchWindow v{wa.sig.AnalysisSignal[lead], quarter, start, end, start + clearance, end - clearance};
            for (int32_t t = v.from; t + lag <= v.to; ++t) {
                const double a = v.W(t);
                const double b = v.W(t + lag);
                diff += (a - b) * (a - b);
                energy += a * a + b * b;
            }
        }
        if (energy > 0) best = std::min(best, diff / energy);
    }
    return best;
}

// The leads of the record whose waves, of either polarity, march at
// `interval` samples.
int MarchingLeads(double interval) {
    const WorkArea& wa = WA();
    const auto quarter = static_cast<int32_t>(std::lround(interval / 4));
    const int32_t clearance = kQrsMargin + quarter;
    int leads = 0;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        const int16_t cycles = wa.cycles.CycleCount[g];
        for (int32_t i = 1; i <= wa.layout.ChannelsPerGroup; ++i) {
            const int16_t lead = wa.layout.LeadOrder[(g - 1) * wa.layout.ChannelsPerGroup + i];
            if (lead <= 0) continue;
            bool marching = false;
            for (int p : {1, -1}) {
                MarchCount m;
                for (int16_t c = 1; c < cycles; ++c) {
                    const int32_t start = wa.beatpass.FusedQrsEnd[g][c];
                    const int32_t end = wa.beatpass.FusedQrsOnset[g][c + 1];
                    m.top_at[c] = 0;
                    if (start <= 0 || end <= start) continue;
                    const MarchWindow v{wa.sig.AnalysisSignal[lead], quarter, start, end, start + clearance,
                                        end - clearance};
                    CountWindow(v, c, p, interval, m);
                }
                marching = marching ||
                            (Marches(m, cycles) &&
                             PeriodMismatch(g, lead, static_cast<double>(m.held_span) / m.held, quarter, clearance) <=
                                 kMostPeriodMismatch);
            }
            if (marching) ++leads;
        }
    }
    return leads;
}

// The most leads that march at a rate within a tenth of the measured atrial
// rate (in steps of a fortieth), inside the flutter rates: the atrial-wave
// search measures the rate of waves standing on the T wave some per cent
// away from their true rate.
int MostMarchingLeads(int rate) {
    int most = 0;
    for (int k = -kRateSearchSteps; k <= kRateSearchSteps; ++k) {
        const double r = rate * (1.0 + k * kRateSearchStep);
        if (r < kSlowestFlutterRate || r > kFastestFlutterRate) continue;
        most = std::max(most, MarchingLeads(kSamplesPerMinute / r));
    }
    return most;
}

}  // namespace

void ReadFlutterFromAtrialWaveCount() {
    WorkArea& wa = WA();
    auto& flags = wa.final_stage.RhythmFlags;
    if (flags[kFibrillation] > 0 || flags[kFlutterRegular] > 0 || flags[kFlutterIrregular] > 0) return;
    const int rate = wa.atrial.AtrialRate;
    const int heart_rate = wa.beatresults.HeartRate;
    if (rate < kSlowestFlutterRate || rate > kFastestFlutterRate || heart_rate <= 0) return;
    if (wa.atrial.AtrialAmplitudeSum <= kLeastAmplitudeSum || wa.atrial.AtrialAmplitudeMax <= kLeastLargestHeight)
        return;
    if (10 * rate < kFewestWavesPerBeatTenths * heart_rate) return;
    if (MostMarchingLeads(rate) < kLeastMarchingLeads) return;
    const bool one_interval = JudgeBeatRepetition() == BeatRepetition::kOneInterval;
    flags[one_interval ? kFlutterRegular : kFlutterIrregular] = 1;
    flags[kPossibleFlutter] = 0;
    flags[kAtrialTachycardia] = 0;
    flags[kWanderingPacemaker] = 0;
}

}  // namespace ecg
