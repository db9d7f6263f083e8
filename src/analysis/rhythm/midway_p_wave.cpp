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
// Gate: a group of six leads or more under noise (0.15 mm or more on
// average), a slow regular rhythm (a ventricular rate below 55 per minute,
// the intervals regular), a PQ measured, at least five regular cycles, two
// in three of the group's intervals.
#include "analysis/rhythm/midway_p_wave.h"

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
};

// The conducted P onset of cycle c and the midway one before it, samples.
void Onsets(int g, int c, int q, int32_t& conducted, int32_t& midway) {
    const auto& onset = WA().beatpass.FusedQrsOnset[g];
    conducted = SubInt32(onset[c], q);
    midway = SubInt32(conducted, RoundHalfEven(0.5 * SubInt32(onset[c], onset[c - 1])));
}

// Six leads or more under noise at a slow regular rate, the PQ measured.
bool Gate(int g) {
    const WorkArea& wa = WA();
    const BeatPassResults& r = wa.beatresults;
    const int leads = wa.layout.ChannelsPerGroup;
    return wa.pwave.dpq0 > 0.0f && r.HeartRate > 0 && r.HeartRate < kSlowestRate && r.RrIrregular == 0 &&
           leads >= kFewestLeads && GroupNoiseSum(ToInt16(g)) >= kLeastNoise * static_cast<float>(leads);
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
    if (!Gate(g) || !Average(g, avg)) return fit;
    const std::size_t slots = avg.conducted.size();
    // The conducted P wave's lead vector and its form along it.
    std::vector<Window> levelled(slots);
    std::vector<double> p(slots, 0.0);
    double norm = 0.0;
    for (std::size_t s = 0; s < slots; ++s) {
        levelled[s] = LevelledWindow(avg.conducted[s]);
        for (int k = kBefore; k < kBefore + kPBody; ++k) p[s] += levelled[s][static_cast<std::size_t>(k)] / kPBody;
        norm += p[s] * p[s];
    }
    norm = std::sqrt(norm);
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
    double dot = 0.0, cn = 0.0, mn = 0.0;
    for (std::size_t s = 0; s < slots; ++s) {
        const double c = Fit(form, inv, avg.conducted[s])[kTerms - 1];
        const double m = Fit(form, inv, avg.midway[s])[kTerms - 1];
        dot += c * m;
        cn += c * c;
        mn += m * m;
    }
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
