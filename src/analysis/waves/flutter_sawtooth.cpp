// The sawtooth test of a flutter conducted 2:1 through a wide complex: the
// stretch between the complexes, averaged over the regular beats, searched
// in the three inferior leads for a fast rise and a slow fall (the test is
// told in full in analysis/rhythm/flutter_through_block.cpp).
#include "analysis/waves/flutter_sawtooth.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/work_area.h"

namespace ecg {

namespace {

// The flutter band of the atrial waves per minute.  Its slow end takes in
// the flutter of 240 per minute conducted 2:1 at 120 per minute: its
// sawtooth between wide complexes stands as at 260 to 300, and read past
// it the wave before each complex is taken for a sinus P wave, or the
// complexes for a wide-QRS tachycardia (the beats' place of the cycle list
// takes in the same band).
inline constexpr int kSlowestFlutterRate = 240;  // atrial waves per minute
inline constexpr int kFastestFlutterRate = 350;  // atrial waves per minute
// The widest complex of a narrow rhythm, samples of the analysis signal
// (0.12 s): a narrow one is read by its repeating stretch.
inline constexpr int32_t kWidestNarrowQrs = 30;
// The stretch between the complexes: clear of either complex by this
// margin, and at least this share of the RR interval (a shorter one is the
// edges of the complexes).
inline constexpr int32_t kComplexMargin = 3;  // samples of the analysis signal
inline constexpr double kLeastStretchShare = 0.35;
// The least share where the group's leads measure their own complexes
// narrower than the fused span by far (the median of the leads' own widths
// at most kMostLeadShareOfFusedWidth of the median fused width): there the
// fused span is wide only because the tall flutter waves of the leads that
// show them best (II, III, aVF, V1) run on from the complex's edges, and
// the stretch left between the spans, though short, lies wholly outside
// the complexes.  The leads of a wide complex measure it about as wide as
// the fused span.
inline constexpr double kLeastStretchShareNarrowLeads = 0.25;
inline constexpr double kMostLeadShareOfFusedWidth = 2.0 / 3.0;
// Cycles whose interval from the complex before stands within this share
// of the mean RR are averaged; at least this many.
inline constexpr double kRrTolerance = 0.05;
inline constexpr int kLeastAveragedCycles = 6;
// The limb: the change over this many samples (12 ms).
inline constexpr int32_t kLimbSamples = 3;
// The least fast rise (signal units, 0.1 mV), and how many times steeper
// than the steepest fall it stands in every inferior lead and in II.
inline constexpr double kLeastRise = 10.0;
inline constexpr double kLeastRiseOverFall = 1.4;
inline constexpr double kLeastRiseOverFallInII = 2.0;
// The searched stretch reaches this far inside the complex before (48 ms);
// after a limb found there the wave climbs on by at most this many times
// the limb's rise, and its slow fall takes back at least this share of the
// swing.
inline constexpr int32_t kInsideComplex = 12;  // samples of the analysis signal
inline constexpr double kMostClimbAfterLimb = 1.0;
inline constexpr double kLeastTakenBack = 0.5;
// How far the stretch between the complexes falls back, summed over steps
// of kFallStep samples, at least, as a share of how far it rises (a
// flutter stretch 0.2 or more, the upstroke of a T wave under 0.1).
inline constexpr int32_t kFallStep = 2;
inline constexpr double kLeastFallShare = 0.15;

// The stretch read again on cycles placed on their complexes: how far a
// cycle's onset may be moved onto its complex (32 ms), the samples the
// averaged stretch is smoothed over (12 ms), and the base the slow fall's
// steepest part is measured over (24 ms, its fall scaled to 12 ms).
inline constexpr int32_t kMostShift = 8;
inline constexpr int32_t kSmoothing = 3;
inline constexpr int32_t kSlowFallBase = 6;

inline constexpr int16_t kLeadII = 2;
inline constexpr int16_t kLeadIII = 3;
inline constexpr int16_t kLeadAvf = 6;

// The group holding `lead`, 0 where the ECG does not hold it.
int16_t GroupOfLead(int16_t lead) {
    const WorkArea& wa = WA();
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g)
        for (int32_t i = 1; i <= wa.layout.ChannelsPerGroup; ++i)
            if (wa.layout.LeadOrder[(g - 1) * wa.layout.ChannelsPerGroup + i] == lead) return g;
    return 0;
}

// The median over the group's leads of each lead's median own QRS width
// (onset to end, samples; the lower of the two middle ones of an even
// count), over the leads measured in half the cycles or more; 0 where none.
int32_t MedianLeadQrsWidth(int16_t group) {
    const WorkArea& wa = WA();
    const int16_t cycles = wa.cycles.CycleCount[group];
    const int32_t channels = wa.layout.ChannelsPerGroup;
    std::vector<int32_t> medians;
    for (int32_t i = 1; i <= channels; ++i) {
        const int16_t lead = wa.layout.LeadOrder[(group - 1) * channels + i];
        std::vector<int32_t> widths;
        for (int16_t c = 1; c <= cycles; ++c) {
            const int32_t onset = wa.lead_complexes.LeadQrsOnset[lead][c];
            const int32_t end = wa.lead_complexes.LeadQrsEnd[lead][c];
            if (onset > 0 && end > onset) widths.push_back(end - onset);
        }
        if (widths.empty() || 2 * static_cast<int32_t>(widths.size()) < cycles) continue;
        std::sort(widths.begin(), widths.end());
        medians.push_back(widths[(widths.size() + 1) / 2 - 1]);
    }
    if (medians.empty()) return 0;
    std::sort(medians.begin(), medians.end());
    return medians[(medians.size() + 1) / 2 - 1];
}

// The onsets of the cycles the stretch is averaged over: those whose fused
// onset stands within kRrTolerance of the mean RR `rr` from the one before
// and at least `reach` samples into the record.
std::vector<int32_t> RegularCycleOnsets(int16_t g, int32_t rr, int32_t reach) {
    const WorkArea& wa = WA();
    std::vector<int32_t> onsets;
    for (int16_t c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
        const int32_t onset = wa.beatpass.FusedQrsOnset[g][c];
        const int32_t before = wa.beatpass.FusedQrsOnset[g][c - 1];
        if (onset <= 0 || before <= 0 || std::abs(onset - before - rr) > kRrTolerance * rr) continue;
        if (onset - reach < 1) continue;
        onsets.push_back(onset);
    }
    return onsets;
}

// Under muscle noise the fused onsets wander by up to some tens of
// milliseconds from beat to beat: the cycles fall out of the RR tolerance
// and the average smears the flutter wave's fast limb.  The lead's own
// complex, large beside the noise, places each cycle: every onset is moved
// by up to kMostShift samples to where the complex best matches the mean of
// the regular cycles' complexes (least squared difference over `width`
// samples from the onset).  Every cycle's placed onset, index 1..count (0
// where the cycle's complex lies too near the record's edge); empty where
// too few regular cycles make the complexes' mean.
std::vector<int32_t> PlacedOnsets(const OneLeadSignal& x, int16_t g, int32_t rr, int32_t width) {
    const WorkArea& wa = WA();
    const int16_t count = wa.cycles.CycleCount[g];
    const int32_t last = wa.time.SampleCount;
    const auto fits = [&](int32_t onset) { return onset - kMostShift >= 1 && onset + kMostShift + width <= last; };
    std::vector<double> tmpl(static_cast<std::size_t>(width), 0.0);
    int averaged = 0;
    for (const int32_t onset : RegularCycleOnsets(g, rr, 0)) {
        if (!fits(onset)) continue;
        for (int32_t k = 0; k < width; ++k) tmpl[static_cast<std::size_t>(k)] += x[onset + k];
        ++averaged;
    }
    if (averaged < kLeastAveragedCycles) return {};
    for (double& v : tmpl) v /= averaged;
    std::vector<int32_t> placed(static_cast<std::size_t>(count) + 1, 0);
    for (int16_t c = 1; c <= count; ++c) {
        const int32_t onset = wa.beatpass.FusedQrsOnset[g][c];
        if (onset <= 0 || !fits(onset)) continue;
        double best = -1.0;
        for (int32_t shift = -kMostShift; shift <= kMostShift; ++shift) {
            double d = 0.0;
            for (int32_t k = 0; k < width; ++k) {
                const double e = x[onset + shift + k] - tmpl[static_cast<std::size_t>(k)];
                d += e * e;
            }
            if (best < 0.0 || d < best) best = d, placed[static_cast<std::size_t>(c)] = onset + shift;
        }
    }
    return placed;
}

// The placed onsets (PlacedOnsets) of the cycles within kRrTolerance of
// the mean RR from the one before, chosen by the moved onsets, and at least
// `reach` samples into the record.
std::vector<int32_t> CycleOnsetsAlignedOnComplex(const OneLeadSignal& x, int16_t g, int32_t rr, int32_t width,
                                                 int32_t reach) {
    const std::vector<int32_t> placed = PlacedOnsets(x, g, rr, width);
    std::vector<int32_t> onsets;
    for (std::size_t c = 2; c < placed.size(); ++c) {
        const int32_t onset = placed[c];
        const int32_t before = placed[c - 1];
        if (onset <= 0 || before <= 0 || std::abs(onset - before - rr) > kRrTolerance * rr) continue;
        if (onset - reach < 1) continue;
        onsets.push_back(onset);
    }
    return onsets;
}

// Whether the averaged stretch `mean`, whose first `inside` samples lie
// inside the complex before, rises fast and falls slowly: its steepest rise
// over kLimbSamples at least kLeastRise and `ratio` times its steepest fall,
// the fall measured over `fall_base` samples and scaled to kLimbSamples.
// The slow fall keeps its slope over the longer base, while what the noise
// left in the average swings as far over either base: measured over the
// longer one, its share in the fall is smaller.
bool SawtoothShape(const std::vector<double>& mean, int32_t inside, double ratio, int32_t fall_base) {
    const int32_t wide_n = static_cast<int32_t>(mean.size());
    const auto step = [&mean](int32_t i) {
        return mean[static_cast<std::size_t>(i + kLimbSamples)] - mean[static_cast<std::size_t>(i)];
    };
    const auto drop = [&mean, fall_base](int32_t i) {
        const double d = mean[static_cast<std::size_t>(i)] - mean[static_cast<std::size_t>(i + fall_base)];
        return fall_base == kLimbSamples ? d : d * kLimbSamples / fall_base;
    };
    double rise = 0.0, fall = 0.0;
    for (int32_t i = inside; i + kLimbSamples < wide_n; ++i) rise = std::max(rise, step(i));
    for (int32_t i = inside; i + fall_base < wide_n; ++i) fall = std::max(fall, drop(i));
    // The stretch holds most of a flutter cycle, so it falls back over its
    // slow limb a good part of what it rises over its fast one.  A stretch
    // that only rises is the upstroke of a T wave from a complex negative in
    // the lead, its descent cut off by the next complex.
    double rises = 0.0, falls = 0.0;
    for (int32_t i = inside; i + kFallStep < wide_n; i += kFallStep) {
        const double d = mean[static_cast<std::size_t>(i + kFallStep)] - mean[static_cast<std::size_t>(i)];
        (d > 0.0 ? rises : falls) += std::abs(d);
    }
    if (rise >= kLeastRise && rise >= ratio * std::max(fall, 1.0) && falls >= kLeastFallShare * rises) return true;
    // The stretch reaching inside the complex before: the steepest rise,
    // the falls after it, and the swing the slow fall takes back.
    int32_t at = 0;
    rise = 0.0;
    for (int32_t i = 0; i + kLimbSamples < wide_n; ++i)
        if (step(i) > rise) rise = step(i), at = i;
    if (rise < kLeastRise) return false;
    fall = 0.0;
    for (int32_t i = at; i + fall_base < wide_n; ++i) fall = std::max(fall, drop(i));
    if (rise < ratio * std::max(fall, 1.0)) return false;
    const double low = *std::min_element(mean.begin(), mean.begin() + at + 1);
    const double high = *std::max_element(mean.begin() + at, mean.end());
    const double limb_top = mean[static_cast<std::size_t>(at + kLimbSamples)];
    return high - limb_top <= kMostClimbAfterLimb * rise && mean.back() - low <= kLeastTakenBack * (high - low);
}

// The mean of `x` over the `n` samples from `reach` samples before each of
// `onsets`.
std::vector<double> MeanStretch(const OneLeadSignal& x, const std::vector<int32_t>& onsets, int32_t reach, int32_t n) {
    std::vector<double> mean(static_cast<std::size_t>(n), 0.0);
    for (const int32_t onset : onsets)
        for (int32_t i = 0; i < n; ++i) mean[static_cast<std::size_t>(i)] += x[onset - reach + i];
    for (double& v : mean) v /= static_cast<double>(onsets.size());
    return mean;
}

// The mean over kSmoothing samples about each sample (fewer at the ends).
std::vector<double> Smoothed(const std::vector<double>& mean) {
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(mean.size());
    const std::ptrdiff_t half = kSmoothing / 2;
    std::vector<double> out(mean.size(), 0.0);
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        const std::ptrdiff_t a = std::max<std::ptrdiff_t>(0, i - half);
        const std::ptrdiff_t b = std::min<std::ptrdiff_t>(n - 1, i + half);
        double sum = 0.0;
        for (std::ptrdiff_t k = a; k <= b; ++k) sum += mean[static_cast<std::size_t>(k)];
        out[static_cast<std::size_t>(i)] = sum / static_cast<double>(b - a + 1);
    }
    return out;
}

// Whether the lead's stretch between the complexes, averaged over the
// regular cycles of its group, rises fast and falls slowly (SawtoothShape).
// With `placed_on_complexes`, where the plain average does not show the
// sawtooth, the stretch is read again on the cycles placed on the lead's
// own complex (CycleOnsetsAlignedOnComplex), its average smoothed over
// kSmoothing samples and its slow fall measured over kSlowFallBase: muscle
// noise moves the fused onsets and leaves swings in the average that the
// flutter wave's limbs outlast.  On a quiet recording the two averages
// agree, and the first reads it.
bool SawtoothLimb(int16_t lead, double ratio, bool placed_on_complexes) {
    const WorkArea& wa = WA();
    const int16_t g = GroupOfLead(lead);
    if (g == 0) return false;
    const OneLeadSignal& x = wa.sig.AnalysisSignal[lead];
    const int32_t rr = wa.cycles.MeanRrInterval;
    const int32_t width = MedianFusedQrsWidth(g);
    if (rr <= 0 || width <= 0) return false;
    const int32_t from = rr - width - kComplexMargin;  // samples before the onset
    const int32_t n = from - kComplexMargin + 1;
    const int32_t lead_width = MedianLeadQrsWidth(g);
    const bool leads_narrower = lead_width > 0 && lead_width <= kMostLeadShareOfFusedWidth * width;
    const double least_share = leads_narrower ? kLeastStretchShareNarrowLeads : kLeastStretchShare;
    if (n < least_share * rr || n <= kLimbSamples) return false;
    // The stretch reaching inside the complex before: its first `inside`
    // samples lie before the stretch between the complexes.
    const int32_t inside = kInsideComplex + kComplexMargin;
    const int32_t wide_from = from + inside;
    const int32_t wide_n = n + inside;
    const std::vector<int32_t> onsets = RegularCycleOnsets(g, rr, wide_from);
    if (static_cast<int>(onsets.size()) >= kLeastAveragedCycles &&
        SawtoothShape(MeanStretch(x, onsets, wide_from, wide_n), inside, ratio, kLimbSamples))
        return true;
    if (!placed_on_complexes) return false;
    const std::vector<int32_t> placed = CycleOnsetsAlignedOnComplex(x, g, rr, width, wide_from);
    if (static_cast<int>(placed.size()) < kLeastAveragedCycles) return false;
    return SawtoothShape(Smoothed(MeanStretch(x, placed, wide_from, wide_n)), inside, ratio, kSlowFallBase);
}

bool SawtoothInInferiorLeads(bool placed_on_complexes) {
    return SawtoothLimb(kLeadII, kLeastRiseOverFallInII, placed_on_complexes) &&
           SawtoothLimb(kLeadIII, kLeastRiseOverFall, placed_on_complexes) &&
           SawtoothLimb(kLeadAvf, kLeastRiseOverFall, placed_on_complexes);
}

}  // namespace

bool FlutterSawtoothInInferiorLeads() { return SawtoothInInferiorLeads(false); }

std::vector<int> IntervalsOfComplexesPlacedInLead(int16_t lead) {
    const WorkArea& wa = WA();
    const int16_t g = GroupOfLead(lead);
    if (g == 0) return {};
    const int32_t rr = wa.cycles.MeanRrInterval;
    const int32_t width = MedianFusedQrsWidth(g);
    if (rr <= 0 || width <= 0) return {};
    const std::vector<int32_t> placed = PlacedOnsets(wa.sig.AnalysisSignal[lead], g, rr, width);
    std::vector<int> intervals;
    for (std::size_t c = 2; c < placed.size(); ++c)
        if (placed[c] > 0 && placed[c - 1] > 0) intervals.push_back(placed[c] - placed[c - 1]);
    return intervals;
}

bool TwoToOneFlutterSawtoothBetweenWideComplexes() {
    const WorkArea& wa = WA();
    if (wa.run.PacemakerMode != 0) return false;
    const int heart_rate = wa.beatresults.HeartRate;
    if (2 * heart_rate < kSlowestFlutterRate || 2 * heart_rate > kFastestFlutterRate) return false;
    return MedianFusedQrsWidth(1) > kWidestNarrowQrs && SawtoothInInferiorLeads(true);
}

bool ThreeToOneFlutterSawtoothBetweenComplexes() {
    const WorkArea& wa = WA();
    if (wa.run.PacemakerMode != 0) return false;
    const int heart_rate = wa.beatresults.HeartRate;
    if (3 * heart_rate < kSlowestFlutterRate || 3 * heart_rate > kFastestFlutterRate) return false;
    return FlutterSawtoothInInferiorLeads();
}

}  // namespace ecg
