// Flutter conducted 2:1 read from the wave before each complex.
//
// At 2:1 the RR interval spans two atrial intervals: one flutter wave stands
// before each QRS at a steady distance, where the P wave of a sinus
// tachycardia would stand, and the next one half an RR earlier, at the J
// point and on the ST segment of the complex before.  The stretch between
// the complexes spans little more than one atrial interval, so the march of
// the waves (flutter_wave_count.cpp) finds one wave per window and the
// P-wave search takes the wave before the QRS for the P wave.  What tells
// the flutter is the repetition: the stretch before each QRS onset repeats,
// half an RR earlier, the same shape (the flutter waves stand evenly), while
// before the P wave of a sinus rhythm at such a rate half an RR earlier lies
// the ST segment or the T wave of the complex before, of another shape.
// The two stretches are compared after removing from each its straight line
// (the slope of the T wave and of the baseline), over the strictly regular
// beats of each lead, and in several leads.  Only a narrow rhythm is read
// so: a wide regular tachycardia keeps its own reading.
//
// Under muscle noise the atrial-wave search finds no waves (the tremor
// lifts its height thresholds over the waves), the noise widens the fused
// complexes past a narrow width and moves their onsets by several samples,
// and the tremor, different in every beat, outweighs the waves in the
// beat-by-beat comparison: the flutter went unread, and its wave after the
// QRS was measured as a raised ST segment.  In the leads the noise level
// marks noisy the two stretches are averaged over the regular beats first,
// aligned on the lead's main peak, which takes the tremor down and leaves
// the waves.  Each stretch then keeps its slope: the part of the flutter
// cycle just before a narrow complex is much of it the straight slow limb,
// which only its twin one wave earlier repeats (the ST segment and the T
// wave there, a sinus rhythm's twin, lie at other levels and slopes).
#include <algorithm>
#include <cmath>

#include "analysis/rhythm/beat_repetition.h"
#include "analysis/rhythm/rhythm_analysis.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {

using namespace tpar::rhythm_flag;

namespace {

inline constexpr int kSlowestFlutterRate = 250;  // atrial waves per minute
inline constexpr int kFastestFlutterRate = 350;  // atrial waves per minute
// The summed and the largest atrial wave height (signal units of 10 µV)
// from which the atrial-wave search found flutter-like waves at all.
inline constexpr int kLeastAmplitudeSum = 4;
inline constexpr int kLeastLargestHeight = 9;
// The stretch compared: before the QRS onset, clear of it by this margin,
// at most this share of half the RR interval, and at least this long; its
// twin half an RR earlier clear of the complex before by the margin.
inline constexpr int kQrsMargin = 2;                 // samples of the analysis signal
inline constexpr double kLongestStretchShare = 0.6;  // of half the RR interval
inline constexpr int kShortestStretch = 12;          // samples (48 ms)
// The least range of a stretch, its line removed (signal units, 40 µV):
// flat baseline repeats itself trivially.
inline constexpr int kLeastStretchRange = 4;
// The two stretches differ, over the lead's beats, by at most this share of
// their summed squares; and the lead gives this many beats at least.
inline constexpr double kMostMismatch = 0.25;
inline constexpr int kLeastComparedBeats = 4;
// The widest complex of a narrow rhythm, samples of the analysis signal
// (0.12 s): a wide regular tachycardia keeps its own reading.
inline constexpr int32_t kWidestNarrowQrs = 30;
// Leads that must show the repeating wave.
inline constexpr int kLeastRepeatingLeads = 3;
// Under noise: a lead whose noise level (twave.h) stands above
// kQuietNoiseLevel is noisy, and most leads, kLeastNoisyLeads or more, must
// be.  A narrow complex lies within kNarrowHalfSpan samples (60 ms) either
// side of its main peak: the stretch ends that far and the margin before the
// peak, and its twin starts as far after the peak before.  The beats
// averaged stand within kRrTolerance of the mean RR of the one before,
// kLeastAveragedBeats of them at least.
inline constexpr int16_t kQuietNoiseLevel = 2;
inline constexpr int kLeastNoisyLeads = 6;
inline constexpr int32_t kNarrowHalfSpan = 15;
inline constexpr double kRrTolerance = 0.05;
inline constexpr int kLeastAveragedBeats = 6;

// x[from .. from + n - 1] less its least-squares line.
void Detrended(const OneLeadSignal& x, int32_t from, int32_t n, CheckedArray<double, 0, kAnalysisRate>& out) {
    double st = 0, sx = 0, stt = 0, stx = 0;
    for (int32_t i = 0; i < n; ++i) {
        st += i;
        sx += x[from + i];
        stt += static_cast<double>(i) * i;
        stx += static_cast<double>(i) * x[from + i];
    }
    const double slope = (n * stx - st * sx) / (n * stt - st * st);
    const double level = (sx - slope * st) / n;
    for (int32_t i = 0; i < n; ++i) out[i] = x[from + i] - (level + slope * i);
}

double Range(const CheckedArray<double, 0, kAnalysisRate>& a, int32_t n) {
    double lo = a[0], hi = a[0];
    for (int32_t i = 1; i < n; ++i) {
        lo = std::min(lo, a[i]);
        hi = std::max(hi, a[i]);
    }
    return hi - lo;
}

// Whether the lead's stretch before each QRS onset repeats half an RR
// earlier.
bool RepeatsHalfAnRrEarlier(int16_t g, int16_t lead) {
    const WorkArea& wa = WA();
    const OneLeadSignal& x = wa.sig.AnalysisSignal[lead];
    const int16_t cycles = wa.cycles.CycleCount[g];
    double diff = 0;
    double energy = 0;
    int beats = 0;
    CheckedArray<double, 0, kAnalysisRate> a;
    CheckedArray<double, 0, kAnalysisRate> b;
    for (int16_t c = 2; c <= cycles; ++c) {
        const int32_t onset = wa.beatpass.FusedQrsOnset[g][c];
        const int32_t before_onset = wa.beatpass.FusedQrsOnset[g][c - 1];
        const int32_t before_end = wa.beatpass.FusedQrsEnd[g][c - 1];
        if (before_onset <= 0 || before_end <= before_onset || onset <= before_end) continue;
        const int32_t half = (onset - before_onset) / 2;
        // The stretch [onset - margin - n, onset - margin) and its twin half
        // an RR earlier, which must start clear of the complex before.
        const int32_t room = onset - kQrsMargin - half - (before_end + kQrsMargin);
        const auto n = std::min<int32_t>(room, static_cast<int32_t>(std::lround(kLongestStretchShare * half)));
        if (n < kShortestStretch || n > kAnalysisRate) continue;
        const int32_t from = onset - kQrsMargin - n;
        Detrended(x, from, n, a);
        Detrended(x, from - half, n, b);
        if (Range(a, n) < kLeastStretchRange) continue;
        for (int32_t i = 0; i < n; ++i) {
            diff += (a[i] - b[i]) * (a[i] - b[i]);
            energy += a[i] * a[i] + b[i] * b[i];
        }
        ++beats;
    }
    const double mismatch = energy > 0 ? diff / energy : 1.0;
    return beats >= kLeastComparedBeats && mismatch <= kMostMismatch;
}

// s[0 .. n - 1] less its mean.
void LevelRemoved(const CheckedArray<double, 0, kAnalysisRate>& s, int32_t n,
                  CheckedArray<double, 0, kAnalysisRate>& out) {
    double mean = 0;
    for (int32_t i = 0; i < n; ++i) mean += s[i];
    mean /= n;
    for (int32_t i = 0; i < n; ++i) out[i] = s[i] - mean;
}

// Whether the noisy lead's stretch before each QRS, averaged over the
// regular beats, repeats half an RR earlier, averaged alike.
bool AveragedStretchRepeatsHalfAnRrEarlier(int16_t g, int16_t lead) {
    const WorkArea& wa = WA();
    const OneLeadSignal& x = wa.sig.AnalysisSignal[lead];
    const int32_t rr = wa.cycles.MeanRrInterval;
    const int32_t half = rr / 2;
    const int32_t clear = kNarrowHalfSpan + kQrsMargin;
    const int32_t n = std::min<int32_t>(static_cast<int32_t>(std::lround(kLongestStretchShare * half)),
                                        rr - half - 2 * clear);
    if (rr <= 0 || n < kShortestStretch || n > kAnalysisRate) return false;
    const auto peak = [&wa, lead](int16_t c) { return wa.lead_complexes.LeadMainPeak[lead][c]; };
    CheckedArray<double, 0, kAnalysisRate> sum_a;
    CheckedArray<double, 0, kAnalysisRate> sum_b;
    for (int32_t i = 0; i < n; ++i) sum_a[i] = sum_b[i] = 0.0;
    int beats = 0;
    for (int16_t c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
        if (peak(c) <= 0 || peak(c - 1) <= 0 || std::abs(peak(c) - peak(c - 1) - rr) > kRrTolerance * rr) continue;
        const int32_t from = peak(c) - clear - n;
        if (from - half < 1) continue;
        for (int32_t i = 0; i < n; ++i) {
            sum_a[i] += x[from + i];
            sum_b[i] += x[from - half + i];
        }
        ++beats;
    }
    if (beats < kLeastAveragedBeats) return false;
    CheckedArray<double, 0, kAnalysisRate> a;
    CheckedArray<double, 0, kAnalysisRate> b;
    LevelRemoved(sum_a, n, a);
    LevelRemoved(sum_b, n, b);
    if (Range(a, n) < kLeastStretchRange * beats) return false;
    double diff = 0;
    double energy = 0;
    for (int32_t i = 0; i < n; ++i) {
        diff += (a[i] - b[i]) * (a[i] - b[i]);
        energy += a[i] * a[i] + b[i] * b[i];
    }
    return energy > 0 && diff / energy <= kMostMismatch;
}

// The median width of the fused complexes of the first group, samples.
int32_t MedianQrsWidth() {
    const WorkArea& wa = WA();
    CheckedArray<int32_t, 1, kMaxCycles> widths;
    int n = 0;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[1]; ++c) {
        const int32_t w = wa.beatpass.FusedQrsEnd[1][c] - wa.beatpass.FusedQrsOnset[1][c];
        if (wa.beatpass.FusedQrsOnset[1][c] > 0 && w > 0) widths[++n] = w;
    }
    if (n == 0) return 0;
    std::sort(widths.begin(), widths.begin() + n);
    return widths[(n + 1) / 2];
}

// The leads of the recording, group by group, for which `repeats(g, lead)`
// holds.
template <typename Repeats>
int LeadsWhere(Repeats repeats) {
    const WorkArea& wa = WA();
    int leads = 0;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int32_t i = 1; i <= wa.layout.ChannelsPerGroup; ++i) {
            const int16_t lead = wa.layout.LeadOrder[(g - 1) * wa.layout.ChannelsPerGroup + i];
            if (lead > 0 && repeats(g, lead)) ++leads;
        }
    }
    return leads;
}

int RepeatingLeads() { return LeadsWhere(RepeatsHalfAnRrEarlier); }

// Flutter 2:1 under muscle noise: the beats strictly regular at half a
// flutter rate, most leads noisy, and the averaged stretch before the QRS
// repeating half an RR earlier in three noisy leads or more.  The
// atrial-wave search's rate and heights and the fused width, which the
// noise makes, are not read.
bool TwoToOneFlutterUnderNoise() {
    const WorkArea& wa = WA();
    const int heart_rate = wa.beatresults.HeartRate;
    if (2 * heart_rate < kSlowestFlutterRate || 2 * heart_rate > kFastestFlutterRate) return false;
    int noisy = 0;
    for (int k = 1; k <= wa.layout.LeadCount; ++k)
        if (wa.noise.NoiseLevel[wa.layout.LeadOrder[k]] > kQuietNoiseLevel) ++noisy;
    if (noisy < kLeastNoisyLeads) return false;
    if (JudgeBeatRepetition() != BeatRepetition::kOneInterval) return false;
    const int repeating = LeadsWhere([&wa](int16_t g, int16_t lead) {
        return wa.noise.NoiseLevel[lead] > kQuietNoiseLevel && AveragedStretchRepeatsHalfAnRrEarlier(g, lead);
    });
    return repeating >= kLeastRepeatingLeads;
}

// Flutter 2:1 read off the atrial waves and the repeating stretch.
bool TwoToOneFlutterFromWaves() {
    const WorkArea& wa = WA();
    const int rate = wa.atrial.AtrialRate;
    const int heart_rate = wa.beatresults.HeartRate;
    if (rate < kSlowestFlutterRate || rate > kFastestFlutterRate) return false;
    if (2 * heart_rate < kSlowestFlutterRate || 2 * heart_rate > kFastestFlutterRate) return false;
    if (wa.atrial.AtrialAmplitudeSum <= kLeastAmplitudeSum || wa.atrial.AtrialAmplitudeMax <= kLeastLargestHeight)
        return false;
    if (MedianQrsWidth() > kWidestNarrowQrs) return false;
    if (JudgeBeatRepetition() != BeatRepetition::kOneInterval) return false;
    return RepeatingLeads() >= kLeastRepeatingLeads;
}

}  // namespace

int LeadsWhoseAveragedStretchRepeatsHalfAnRrEarlier() { return LeadsWhere(AveragedStretchRepeatsHalfAnRrEarlier); }

void ReadTwoToOneFlutterFromWaveRepeat() {
    WorkArea& wa = WA();
    auto& flags = wa.final_stage.RhythmFlags;
    if (flags[kFibrillation] > 0 || flags[kFlutterRegular] > 0 || flags[kFlutterIrregular] > 0) return;
    if (!TwoToOneFlutterFromWaves()) {
        if (!TwoToOneFlutterUnderNoise()) return;
        // Two flutter waves to each RR interval, where the search measured
        // no rate in the flutter band.
        const int rate = wa.atrial.AtrialRate;
        if (rate < kSlowestFlutterRate || rate > kFastestFlutterRate)
            wa.atrial.AtrialRate = ToInt16(2 * wa.beatresults.HeartRate);
    }
    flags[kFlutterRegular] = 1;
    flags[kPossibleFlutter] = 0;
    flags[kAtrialTachycardia] = 0;
    flags[kWanderingPacemaker] = 0;
}

}  // namespace ecg
