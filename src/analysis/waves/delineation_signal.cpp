// The delineation signal outside the QRS complexes, and the noise level of
// every lead.
//
// The build-up keeps one value every 5 samples: the mean of the 5 analysis
// samples around it, at positions 3, 8, 13, ...  The noise level is the
// rounded mean swing between alternating extrema over the stretches between
// the complexes; in a noisy lead (level above 2) the grid outside the
// complexes is then smoothed once more with a three-point filter whose
// centre weight falls as the noise rises.  The means and filters are single
// precision; every sample value is rounded half to even with a 16-bit check.
#include <cstddef>
#include <vector>

#include "analysis/analysis_limits.h"
#include "analysis/prepare/extremum_walker.h"
#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int32_t kGridStep = 5;           // samples per grid value
constexpr int32_t kClearedBeyondRecord = 200;  // NoSample written this far past the record
constexpr int16_t kQuietNoiseLevel = 2;   // up to this level a lead is not smoothed
constexpr int16_t kShortStretch = 20;      // shortest stretch counted, samples
constexpr int16_t kLongStretch = 30;       // when most stretches are at least this long
constexpr int32_t kAfterQrsEnd = 50;       // stretch start after the previous QRS end at short RR
constexpr int32_t kBeforeQrsOnset = 10;    // stretch end before the QRS onset
constexpr int16_t kShortRr = 150;          // mean RR below which the stretch starts after the QRS
// Mean RR at or below which a rhythm leaves no stretch of the walk's length
// 0.2 s past a noise-widened QRS end, samples (0.48 s, 125 per minute).
constexpr int16_t kFastRhythmRr = 120;
// A sinus rhythm at 120 per minute (125 samples) under muscle noise of
// 0.4 mV per limb electrode keeps a long stretch in half its cycles or
// fewer as well: over those few most of its leads read below the level of
// a lead under muscle noise (6), as quiet leads do, while over the
// stretches nearer the QRS end most read 6 to 16.  Up to this mean RR
// (0.52 s, 115 per minute) a lead that reads below that level over its few
// long stretches is read nearer the QRS end; a lead that reads above it
// keeps its level (the mean RR of a slower rhythm whose intervals the noise
// peaks detected between the beats split falls in this band too).
constexpr int16_t kNearFastRhythmRr = 130;
constexpr int16_t kMuscleNoiseLevel = 6;
// Shortest distance of a stretch's start from the previous QRS end, samples
// (40 ms past the J point).
constexpr int32_t kNearestAfterQrsEnd = 10;

int16_t ToSample(float v) { return ToInt16(RoundHalfEven(v)); }

// Centre weight of the grid filter by noise level.
float GridWeight(int16_t noise) {
    if (noise <= 5) return 1.9f;
    if (noise <= 11) return 1.7f;
    return 1.5f;
}

}  // namespace

void BuildDelineationSignal(int16_t lead) {
    WorkArea& wa = WA();
    const int32_t n = wa.time.SampleCount;
    const auto& a = wa.sig.AnalysisSignal[lead];
    auto& d = wa.delin.DelineationSignal[lead];
    for (int32_t s = 1; s <= n + kClearedBeyondRecord; ++s) d[s] = kNoSample;

    int32_t sum = 0;
    int count = 0;
    int32_t last = 0;  // position of the last mean
    for (int32_t s = 1; s <= n; ++s) {
        sum += a[s];
        ++count;
        if (count == kGridStep) {
            d[s - 2] = ToSample(static_cast<float>(sum) / 5.0f);
            last = s - 2;
            sum = 0;
            count = 0;
        }
    }
    if (count >= 3 && last > 0) d[last + kGridStep] = d[last];

    uint8_t has_value = 0;
    for (int32_t s = 3; s <= n + kGridStep && !has_value; s += kGridStep)
        if (d[s] != kNoSample) has_value = 1;
    wa.delin.DelineationHasValue[lead] = has_value;
}

namespace {

// The lengths (samples) and swings of the stretches between the complexes
// of a lead, by cycle (index 0 and 1 unused: a stretch ends at the complex
// of cycle c >= 2), and the number of long ones.
struct InterbeatStretches {
    std::vector<int16_t> length, swing;
    int long_count = 0;
};

// The stretches of the lead, walked for their swing: from the T end of the
// cycle before, or at a short mean RR from 0.2 s past the previous QRS end,
// to 40 ms before the QRS onset.  With `nearer`, a stretch shorter than the
// walk reads starts nearer the previous QRS end, where a stretch of the
// walk's length fits from 40 ms past it: over the fall of the T wave,
// whose slow sides the walk leaves out.  A cycle without the points keeps
// the values the lead's measures hold.
InterbeatStretches WalkInterbeatStretches(int16_t group, int16_t lead, bool nearer) {
    WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    const LeadNoiseMeasures& m = wa.noise;
    const int16_t cycles = wa.cycles.CycleCount[group];
    InterbeatStretches s;
    s.length.assign(static_cast<std::size_t>(cycles) + 1, 0);
    s.swing.assign(static_cast<std::size_t>(cycles) + 1, 0);
    for (int16_t c = 2; c <= cycles; ++c) {
        const auto k = static_cast<std::size_t>(c);
        s.length[k] = m.InterbeatSegmentLength[lead][c];
        s.swing[k] = m.InterbeatSwing[lead][c];
        if (!(t.LeadMainPeak[lead][c] > 0 && t.LeadQrsOnset[lead][c] > 0 && wa.twave.TEnd[group][c - 1] > 0))
            continue;
        const int32_t previous_end = t.LeadQrsEnd[lead][c - 1];
        const bool short_rr = wa.beatpass.GroupMeanRrInterval[group] < kShortRr && previous_end > 0;
        const int32_t end = t.LeadQrsOnset[lead][c] - kBeforeQrsOnset;
        int32_t start = short_rr ? previous_end + kAfterQrsEnd : wa.twave.TEnd[group][c - 1];
        if (nearer && short_rr && end - start < kLongStretch &&
            end - kLongStretch >= previous_end + kNearestAfterQrsEnd)
            start = end - kLongStretch;
        s.length[k] = ToInt16(end - start);
        if (s.length[k] > kLongStretch - 1) ++s.long_count;
        WalkExtrema(start, end, lead, 0);
        s.swing[k] = wa.detect.ExtremaSwing;
    }
    return s;
}

// The rounded mean swing of the counted stretches: with more than half of
// the cycles holding a long stretch only long ones count; 0 with too few.
int16_t MeanSwing(const InterbeatStretches& s) {
    const std::size_t cycles = s.length.size() - 1;
    const int16_t shortest = 2 * static_cast<std::size_t>(s.long_count) > cycles ? kLongStretch : kShortStretch;
    int counted = 0;
    int32_t sum = 0;
    for (std::size_t c = 2; c <= cycles; ++c) {
        if (s.length[c] >= shortest) {
            ++counted;
            sum += s.swing[c];
        }
    }
    return static_cast<float>(counted) > 2.0f * WA().time.RecordLengthFactor
               ? ToSample(static_cast<float>(sum) / static_cast<float>(counted))
               : int16_t{0};
}

}  // namespace

void MeasureNoiseLevel(int16_t group, int16_t lead) {
    LeadNoiseMeasures& m = WA().noise;
    const InterbeatStretches ordinary = WalkInterbeatStretches(group, lead, false);
    for (std::size_t c = 2; c < ordinary.length.size(); ++c) {
        m.InterbeatSegmentLength[lead][static_cast<int>(c)] = ordinary.length[c];
        m.InterbeatSwing[lead][static_cast<int>(c)] = ordinary.swing[c];
    }
    m.NoiseLevel[lead] = MeanSwing(ordinary);

    // In a rhythm of 125 per minute and faster the stretch 0.2 s past the
    // QRS end is at most a few samples longer than the extremum walk reads
    // (a stretch of 20 to 29 samples counts as a swing of 0), and muscle
    // noise, which widens the complexes, leaves none at all: the lead reads
    // quiet however noisy.  Where most cycles of such a rhythm have no long
    // stretch, the level is taken over the stretches walked from nearer the
    // QRS end; the swings of the single stretches, which the P-wave and
    // fibrillation tests read, stay as measured.
    const std::size_t cycles = ordinary.length.size() - 1;
    const int16_t mean_rr = WA().beatpass.GroupMeanRrInterval[group];
    const bool fast =
        mean_rr <= kFastRhythmRr || (mean_rr <= kNearFastRhythmRr && m.NoiseLevel[lead] < kMuscleNoiseLevel);
    if (mean_rr > 0 && fast && 2 * static_cast<std::size_t>(ordinary.long_count) <= cycles)
        m.NoiseLevel[lead] = MeanSwing(WalkInterbeatStretches(group, lead, true));
}

float GroupNoiseSum(int16_t group) {
    const WorkArea& wa = WA();
    float noise = 0.0f;  // mm
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k)
        noise += static_cast<float>(wa.noise.NoiseLevel[LeadOfSlot(group, k)]) / 10.0f;
    return noise;
}

void ResmoothOutsideQrs(int16_t group, int16_t lead) {
    WorkArea& wa = WA();
    CandidateTables& t = wa.lead_complexes;
    auto& d = wa.delin.DelineationSignal[lead];
    const int32_t n = wa.time.SampleCount;
    const int16_t noise = wa.noise.NoiseLevel[lead];

    // The filter reads the values before smoothing: prev and cur are taken
    // before their positions are overwritten, and D[p + 5] is not smoothed
    // yet.  A skipped cycle does not move p, so the next smoothed cycle
    // smooths across the skipped complex.
    int16_t cur = d[3];
    int32_t p = 3 + kGridStep;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
        if (wa.cycles.CycleStatus[group][c] == 3) continue;
        if (t.LeadQrsOnset[lead][c] == 0) t.LeadMainPeak[lead][c] = 0;
        if (!(t.LeadMainPeak[lead][c] > 0 && noise > kQuietNoiseLevel)) continue;
        const float w = GridWeight(noise);
        while (p < n - 5 && p <= t.LeadQrsOnset[lead][c] - 5) {
            const int16_t prev = cur;
            cur = d[p];
            d[p] = ToSample((static_cast<float>(d[p + kGridStep]) + static_cast<float>(cur) * w +
                             static_cast<float>(prev)) /
                            (2.0f + w));
            p += kGridStep;
        }
        while (p < n - 5 && p <= t.LeadQrsEnd[lead][c]) p += kGridStep;
        cur = d[p];
        p += kGridStep;
    }
}

}  // namespace ecg
