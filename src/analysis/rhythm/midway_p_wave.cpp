// The P wave left unconducted halfway between two conducted ones.
//
// At 2:1 AV conduction every second P wave is blocked: it stands halfway
// between the two conducted P waves around it, at the same place in every
// RR interval, with the conducted P wave's form.  Under muscle noise such a
// wave, in the T-P stretch of a single cycle, stands no higher than the
// noise of the leads that carry it, and the blocked-P vote takes it for a
// noise excursion.  Averaged over the regular cycles, each aligned on its
// own conducted P wave moved back by half its RR interval, the noise falls
// by the root of the cycle count while the blocked P wave stays.
//
// The conducted P wave, averaged the same way, gives its lead vector (each
// lead's mean over the P wave, the stretch's ends taken as its zero line)
// and its form along that vector.  The midway stretch along that vector is
// fitted over a window of the P wave and some samples either side as a
// smooth part (a quadratic in time: the end of the T wave before, or its
// downslope at a faster rate) plus the conducted P wave's form.  The
// blocked P wave is taken where the fitted form stands at 0.6 to 1.6 of the
// conducted P wave's height, well above its standard error, and
// the lead heights fitted the same way in each lead meet the conducted P
// wave's lead vector.  A T wave there, broader and of its own lead vector,
// leaves to the form a part of another lead vector or below that height.
//
// Without noise the blocked P wave of a faster 2:1 block stands on the T
// wave of the complex before, whose limb over the window no quadratic
// follows, and the single cycles show no hump there.  The T wave, though,
// keeps its own lead vectors: those of the averaged stretch from the
// complex's end to the window (where it stands farthest from the baseline,
// and just past the complex, where a raised ST segment leads) are left out
// of the conducted P wave's lead vector and of the lead heights before the
// fit, which then reads the P wave's part the T wave does not share.
//
// Gate: a group of six leads or more, a PQ measured, the intervals regular,
// at least five regular cycles, two in three of the group's intervals; under
// noise (0.15 mm or more on average) a ventricular rate below 55 per
// minute, without it one below 70.
#include "analysis/rhythm/midway_p_wave.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "analysis/least_squares.h"
#include "analysis/pwave/onset_stretch.h"
#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int kFewestCycles = 5;     // regular cycles averaged
constexpr int kBefore = 12;          // samples of the window before the P onset
constexpr int kAfter = 36;           // samples of the window after the P onset
constexpr int kPBody = 25;           // samples of the P wave from its onset (0.1 s)
constexpr int kEnds = 6;             // samples at either end of the window that give the zero line
constexpr int kSlowestRate = 55;     // per minute: a ventricular rate below it is slow
constexpr int kCleanSlowestRate = 70;  // per minute: the same without noise
constexpr float kLeastNoise = 0.15f;  // mm: the mean noise of a group's leads under noise
// Leads a group needs for its lead vectors to tell a P wave from a T wave
// (in I and II alone both stand upright).
constexpr int kFewestLeads = 6;
constexpr int kTerms = kFitTerms;    // 1, t, t^2 and the P wave's form
// The midway wave is the blocked P wave where its height along the
// conducted P wave's lead vector lies within these shares of the P wave's
// own, stands this many standard errors above 0, and its lead heights meet
// the conducted P wave's at this cosine or more.
constexpr double kLeastRatio = 0.6, kMostRatio = 1.6;
constexpr double kLeastContrast = 5.0;
constexpr double kLeastCosine = 0.95;
constexpr int kMarkAfterOnset = 10;  // a P wave's position: samples after its onset
constexpr int kWidth = kBefore + kAfter + 1;
// Samples of the stretch before the midway window that give the T wave's
// lead vector: at least and at most, and those left out after the QRS end.
constexpr int32_t kLeastTStretch = 8;
constexpr int32_t kLongestTStretch = 100;
constexpr int32_t kPastQrsEnd = 4;
// A second lead vector of the stretch counts where this share of it stands
// apart from the first.
constexpr double kOwnDirection = 0.3;

using Window = std::array<double, kWidth>;

// What the averaged midway stretch of one lead group shows against the
// conducted P wave.
struct MidwayPWaveFit {
    int cycles = 0;            // regular cycles averaged (0: the gate closed)
    double ratio = 0.0;        // the midway wave's height along the conducted P wave's lead vector, of the P wave's own
    double contrast = 0.0;     // that height over its standard error in the fit
    double lead_cosine = 0.0;  // cosine of the midway wave's lead heights with the conducted P wave's
};

struct Averages {
    std::vector<int> cycles;
    std::vector<Window> conducted, midway;  // [slot - 1]
    // The ST-T stretch's lead vectors before the midway window, orthonormal
    // (each [slot - 1]; none where the stretch is too short).
    std::vector<std::vector<double>> t_vectors;
};

// The conducted P onset of cycle c and the midway one before it, samples.
void Onsets(int g, int c, int q, int32_t& conducted, int32_t& midway) {
    const auto& onset = WA().beatpass.FusedQrsOnset[g];
    conducted = SubInt32(onset[c], q);
    midway = SubInt32(conducted, RoundHalfEven(0.5 * SubInt32(onset[c], onset[c - 1])));
}

// Six leads or more at a regular rate, the PQ measured: under noise at a
// slow rate, or without it at a rate below kCleanSlowestRate, where the
// fit is taken apart from the T wave's lead vector.
enum class MidwayGate { kClosed, kNoisy, kClean };

MidwayGate Gate(int g) {
    const WorkArea& wa = WA();
    const BeatPassResults& r = wa.beatresults;
    const int leads = wa.layout.ChannelsPerGroup;
    if (!(wa.pwave.dpq0 > 0.0f && r.HeartRate > 0 && r.RrIrregular == 0 && leads >= kFewestLeads))
        return MidwayGate::kClosed;
    if (GroupNoiseSum(ToInt16(g)) >= kLeastNoise * static_cast<float>(leads))
        return r.HeartRate < kSlowestRate ? MidwayGate::kNoisy : MidwayGate::kClosed;
    return r.HeartRate < kCleanSlowestRate ? MidwayGate::kClean : MidwayGate::kClosed;
}

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0.0;
    for (std::size_t s = 0; s < a.size(); ++s) d += a[s] * b[s];
    return d;
}

// x less its parts along the orthonormal vectors.
void LeaveOut(std::vector<double>& x, const std::vector<std::vector<double>>& vectors) {
    for (const auto& v : vectors) {
        const double d = Dot(x, v);
        for (std::size_t s = 0; s < x.size(); ++s) x[s] -= d * v[s];
    }
}

// The lead vector of the T wave under the midway window: over the stretch
// from the complex before's end to the window, averaged over the cycles
// (aligned on the midway onset), the leads' levels above the baseline
// before the conducted P wave at the instant they stand farthest from it.
// None where the stretch is shorter than kLeastTStretch.
void TWaveVector(int g, Averages& avg) {
    const WorkArea& wa = WA();
    const int q = RoundHalfEven(static_cast<double>(wa.pwave.dpq0) * 250.0);
    int32_t reach = kLongestTStretch;
    for (const int c : avg.cycles) {
        int32_t pc = 0, pm = 0;
        Onsets(g, c, q, pc, pm);
        reach = std::min<int32_t>(reach, SubInt32(SubInt32(pm, kBefore), wa.beatpass.FusedQrsEnd[g][c - 1]) - kPastQrsEnd);
    }
    avg.t_vectors.clear();
    if (reach < kLeastTStretch) return;
    const std::size_t slots = avg.conducted.size();
    std::vector<std::vector<double>> level(slots, std::vector<double>(static_cast<std::size_t>(reach), 0.0));
    const double share = 1.0 / static_cast<double>(avg.cycles.size());
    for (std::size_t s = 0; s < slots; ++s) {
        const auto& a = wa.sig.AnalysisSignal[LeadOfSlot(g, static_cast<int>(s) + 1)];
        double base = 0.0;
        for (int k = 0; k < kEnds; ++k) base += avg.conducted[s][static_cast<std::size_t>(k)] / kEnds;
        for (const int c : avg.cycles) {
            int32_t pc = 0, pm = 0;
            Onsets(g, c, q, pc, pm);
            for (int32_t k = 0; k < reach; ++k)
                level[s][static_cast<std::size_t>(k)] += (a[SubInt32(SubInt32(pm, kBefore), k + 1)] - base) * share;
        }
    }
    double largest = 0.0;
    int32_t at = -1;
    for (int32_t k = 0; k < reach; ++k) {
        double n = 0.0;
        for (std::size_t s = 0; s < slots; ++s) n += level[s][static_cast<std::size_t>(k)] * level[s][static_cast<std::size_t>(k)];
        if (n > largest) {
            largest = n;
            at = k;
        }
    }
    if (at < 0) return;
    for (const int32_t k : {at, reach - 1}) {
        std::vector<double> v(slots);
        for (std::size_t s = 0; s < slots; ++s) v[s] = level[s][static_cast<std::size_t>(k)];
        const double own = std::sqrt(Dot(v, v));
        LeaveOut(v, avg.t_vectors);
        const double left = std::sqrt(Dot(v, v));
        if (!(left > kOwnDirection * own && left > 0.0)) continue;
        for (double& e : v) e /= left;
        avg.t_vectors.push_back(v);
    }
}

// Each lead's windows around the conducted and the midway P onsets,
// averaged over the group's regular cycles whose midway window stands clear
// of the complex before; false where too few are left.
bool Average(int g, Averages& avg) {
    const WorkArea& wa = WA();
    std::vector<int> regular;
    int stretch = 0;
    RegularCyclesOfGroup(g, 0, regular, stretch);
    const int q = RoundHalfEven(static_cast<double>(wa.pwave.dpq0) * 250.0);
    const int32_t last = wa.time.SampleCount;
    for (const int c : regular) {
        int32_t pc = 0, pm = 0;
        Onsets(g, c, q, pc, pm);
        if (pm - kBefore <= wa.beatpass.FusedQrsEnd[g][c - 1] || pc + kAfter >= wa.beatpass.FusedQrsOnset[g][c] ||
            pm - kBefore < 1 || pc + kAfter > last)
            continue;
        avg.cycles.push_back(c);
    }
    const int n = wa.cycles.CycleCount[g];
    const int used = static_cast<int>(avg.cycles.size());
    if (used < kFewestCycles || 3 * used < 2 * (n - 1)) return false;
    const int slots = wa.layout.ChannelsPerGroup;
    avg.conducted.assign(static_cast<std::size_t>(slots), Window{});
    avg.midway.assign(static_cast<std::size_t>(slots), Window{});
    const double share = 1.0 / used;
    for (int slot = 1; slot <= slots; ++slot) {
        const auto& a = wa.sig.AnalysisSignal[LeadOfSlot(g, slot)];
        Window& x = avg.conducted[static_cast<std::size_t>(slot - 1)];
        Window& y = avg.midway[static_cast<std::size_t>(slot - 1)];
        for (const int c : avg.cycles) {
            int32_t pc = 0, pm = 0;
            Onsets(g, c, q, pc, pm);
            for (int k = 0; k < kWidth; ++k) {
                x[static_cast<std::size_t>(k)] += a[pc - kBefore + k] * share;
                y[static_cast<std::size_t>(k)] += a[pm - kBefore + k] * share;
            }
        }
    }
    TWaveVector(g, avg);
    return true;
}

// The window less the straight line through the means of its ends.
Window LevelledWindow(const Window& x) {
    double first = 0.0, last = 0.0;
    for (int k = 0; k < kEnds; ++k) {
        first += x[static_cast<std::size_t>(k)] / kEnds;
        last += x[static_cast<std::size_t>(kWidth - 1 - k)] / kEnds;
    }
    const double from = 0.5 * (kEnds - 1), to = kWidth - 1 - from;
    Window y{};
    for (int k = 0; k < kWidth; ++k) {
        const double line = first + (last - first) * (k - from) / (to - from);
        y[static_cast<std::size_t>(k)] = x[static_cast<std::size_t>(k)] - line;
    }
    return y;
}

// Least squares of a window on 1, t, t^2 and the form: the inverse of the
// normal matrix (empty where singular) once for all windows.
using Matrix = NormalMatrix;

std::array<double, kTerms> Row(const Window& form, int k) {
    const double t = static_cast<double>(k - kBefore) / kWidth;
    return {1.0, t, t * t, form[static_cast<std::size_t>(k)]};
}

bool Inverse(const Window& form, Matrix& inv) {
    Matrix a{};
    for (int k = 0; k < kWidth; ++k) {
        const auto r = Row(form, k);
        for (int i = 0; i < kTerms; ++i)
            for (int j = 0; j < kTerms; ++j) a[i][j] += r[i] * r[j];
    }
    return InvertNormalMatrix(a, inv);
}

// The fitted terms of window x.
std::array<double, kTerms> Fit(const Window& form, const Matrix& inv, const Window& x) {
    std::array<double, kTerms> rhs{}, b{};
    for (int k = 0; k < kWidth; ++k) {
        const auto r = Row(form, k);
        for (int i = 0; i < kTerms; ++i) rhs[i] += r[i] * x[static_cast<std::size_t>(k)];
    }
    for (int i = 0; i < kTerms; ++i)
        for (int j = 0; j < kTerms; ++j) b[i] += inv[i][j] * rhs[j];
    return b;
}

// The fit of lead group g (cycles 0 where the gate closes).
MidwayPWaveFit FitMidwayPWave(int g) {
    MidwayPWaveFit fit;
    Averages avg;
    const MidwayGate gate = Gate(g);
    if (gate == MidwayGate::kClosed || !Average(g, avg)) return fit;
    const bool apart_from_t = gate == MidwayGate::kClean && !avg.t_vectors.empty();
    const std::size_t slots = avg.conducted.size();
    // The conducted P wave's lead vector and its form along it.
    std::vector<Window> levelled(slots);
    std::vector<double> p(slots, 0.0);
    for (std::size_t s = 0; s < slots; ++s) {
        levelled[s] = LevelledWindow(avg.conducted[s]);
        for (int k = kBefore; k < kBefore + kPBody; ++k) p[s] += levelled[s][static_cast<std::size_t>(k)] / kPBody;
    }
    if (apart_from_t) LeaveOut(p, avg.t_vectors);
    const double norm = std::sqrt(Dot(p, p));
    if (!(norm > 0.0)) return fit;
    Window form{}, midway{};
    for (std::size_t s = 0; s < slots; ++s)
        for (int k = 0; k < kWidth; ++k) {
            const std::size_t i = static_cast<std::size_t>(k);
            form[i] += p[s] / norm * levelled[s][i];
            midway[i] += p[s] / norm * avg.midway[s][i];
        }
    Matrix inv{};
    if (!Inverse(form, inv)) return fit;
    const auto b = Fit(form, inv, midway);
    double rss = 0.0;
    for (int k = 0; k < kWidth; ++k) {
        const auto r = Row(form, k);
        double e = midway[static_cast<std::size_t>(k)];
        for (int i = 0; i < kTerms; ++i) e -= b[i] * r[i];
        rss += e * e;
    }
    const double se = std::sqrt(rss / (kWidth - kTerms) * inv[kTerms - 1][kTerms - 1]);
    // Each lead's height of the form at the conducted and at the midway P.
    std::vector<double> ch(slots), mh(slots);
    for (std::size_t s = 0; s < slots; ++s) {
        ch[s] = Fit(form, inv, avg.conducted[s])[kTerms - 1];
        mh[s] = Fit(form, inv, avg.midway[s])[kTerms - 1];
    }
    if (apart_from_t) {
        LeaveOut(ch, avg.t_vectors);
        LeaveOut(mh, avg.t_vectors);
    }
    const double dot = Dot(ch, mh), cn = Dot(ch, ch), mn = Dot(mh, mh);
    fit.cycles = static_cast<int>(avg.cycles.size());
    fit.ratio = b[kTerms - 1];
    fit.contrast = se > 0.0 ? b[kTerms - 1] / se : 0.0;
    fit.lead_cosine = cn > 0.0 && mn > 0.0 ? dot / std::sqrt(cn * mn) : 0.0;
    return fit;
}

// Whether lead group g shows the unconducted P wave halfway between the
// conducted ones, with the cycles it averages.
bool ShowsMidwayPWave(int g, Averages& avg) {
    const MidwayPWaveFit fit = FitMidwayPWave(g);
    if (fit.cycles == 0 || fit.ratio < kLeastRatio || fit.ratio > kMostRatio || fit.contrast < kLeastContrast ||
        fit.lead_cosine < kLeastCosine)
        return false;
    return Average(g, avg);
}

}  // namespace

int32_t MidwayPWaveBefore(int g, int c) {
    const WorkArea& wa = WA();
    Averages avg;
    if (!ShowsMidwayPWave(g, avg)) return 0;
    bool averaged = false;
    for (const int k : avg.cycles) averaged = averaged || k == c;
    if (!averaged) return 0;
    int32_t pc = 0, pm = 0;
    Onsets(g, c, RoundHalfEven(static_cast<double>(wa.pwave.dpq0) * 250.0), pc, pm);
    return AddInt32(pm, kMarkAfterOnset);
}

int32_t MidwayAtrialInterval() {
    const WorkArea& wa = WA();
    int64_t sum = 0;
    int count = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        Averages avg;
        if (!ShowsMidwayPWave(g, avg)) continue;
        const auto& onset = wa.beatpass.FusedQrsOnset[g];
        for (const int c : avg.cycles) {
            sum += SubInt32(onset[c], onset[c - 1]);
            ++count;
        }
    }
    return count > 0 ? RoundHalfEven(0.5 * static_cast<double>(sum) / count) : 0;
}

}  // namespace ecg
