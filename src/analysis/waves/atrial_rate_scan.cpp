// Apex scan of the blanked (or filled) lead copy for atrial waves of one
// polarity (WavePolarity: +1 upward apexes, -1 downward ones).
//
// An apex candidate stands out of the samples 5 away on both sides by at
// least twice the noise level + 3 units each.  Its feet are sought within
// 25 samples on either side (past the apex's own top of 3 units, the first
// sample where the signal turns back); a wave is kept when both feet are
// found and it is less than 40 units high on both sides.  From the kept
// waves the typical spacing, width and heights are histogram modes (span
// range 50..120 samples: 125 to 300 waves a minute); the waves near them are
// regular, and the lead has atrial waves when enough RR windows hold more
// than 2 regular waves a 10 s of record at the typical spacing (the first
// wave after a complex may follow a multiple of it).
#include <cstdlib>

#include "analysis/waves/atrial_waves.h"
#include "analysis/work_area.h"
#include "base/checked_copy.h"
#include "base/rounding.h"

namespace ecg {
namespace {

bool Valid(int16_t v) { return v > kNoSample; }

inline constexpr int kFootReach = 25;     // samples searched for a foot on either side
inline constexpr int kMaxApexHeight = 40; // a taller wave is no atrial wave, units

// The left foot of the apex at j (0: none): past the apex's top (3 units),
// the first sample where the signal, going left, turns back.  Reads nothing
// before sample 1.
template <typename Samples>
int32_t LeftFoot(const Samples& x, int32_t j, int p) {
    int32_t k = j;
    while (k > j - kFootReach && (x[j] - x[k - 1]) * p <= 3) --k;
    while (k > j - kFootReach) {
        const int32_t back = (x[k - 1] - x[k]) * p;
        if (back > 1 || (back >= 0 && k - 2 >= 1 && (x[k - 2] - x[k]) * p >= -1)) return k;
        --k;
    }
    return 0;
}

template <typename Samples>
int32_t RightFoot(const Samples& x, int32_t j, int p) {
    int32_t l = j;
    while (l < j + kFootReach && (x[j] - x[l + 1]) * p <= 3) ++l;
    while (l < j + kFootReach) {
        const int32_t back = (x[l + 1] - x[l]) * p;
        if (back > 1 || (back >= 0 && (x[l + 2] - x[l]) * p >= -1)) return l;
        ++l;
    }
    return 0;
}

// Collects the apexes of polarity p into the lists; returns their number.
template <typename Samples>
int32_t CollectApexesOf(const Samples& x, int p, int16_t noise) {
    WorkArea& wa = WA();
    AtrialWaveLists& w = wa.atrial_lists;
    const int32_t samples = wa.time.SampleCount;
    int32_t n = 0;
    int32_t e = kAtrialSearchStart;
    while (e < samples - 30 && n < kMaxAtrialWaves) {
        const bool candidate = Valid(x[e - 5]) && Valid(x[e]) && Valid(x[e + 5]) &&
                               (x[e] - x[e - 5]) * p >= 2 * noise + 3 && (x[e] - x[e + 5]) * p >= 2 * noise + 3 &&
                               (2 * x[e] - x[e - 5] - x[e + 5]) * p >= 4 * noise + 8;
        if (!candidate) {
            ++e;
            continue;
        }
        // The apex: the first sample of the extreme value within 4 samples.
        int32_t j = e;
        for (int32_t m = e - 4; m <= e + 4; ++m)
            if (Valid(x[m]) && (x[m] - x[j]) * p > 0) j = m;
        const int32_t left = LeftFoot(x, j, p);
        const int32_t right = RightFoot(x, j, p);
        if (left > 0 && right > 0 && (x[j] - x[left]) * p < kMaxApexHeight &&
            (x[j] - x[right]) * p < kMaxApexHeight) {
            ++n;
            w.WavePeak[n] = j;
            w.WavePeakValue[n] = x[j];
            if (n > 1) w.WaveSpan[n] = j - w.WavePeak[n - 1];
            w.WaveLeftHeight[n] = (x[j] - x[left]) * p;
            w.WaveRightHeight[n] = (x[j] - x[right]) * p;
            w.WaveRightWidth[n] = right - left;
        }
        e = right > 0 ? right + 5 : j + 6;
    }
    return n;
}

// The scan reads samples 1..SampleCount - 1 at most (apexes from sample 26
// on, feet within 26 samples of them, the last apex test 30 samples before
// the end); when they lie inside the lead it reads them without a check per
// access.
int32_t CollectApexes(int p, int16_t noise) {
    using LeadView = CheckedRangeView<OneLeadSignal>;
    const WorkArea& wa = WA();
    const OneLeadSignal& x = wa.sig.OneLeadBuffer;
    if (wa.time.SampleCount - 30 > kAtrialSearchStart && LeadView::Covers(1, wa.time.SampleCount - 1))
        return CollectApexesOf(LeadView(x, 1), p, noise);
    return CollectApexesOf(x, p, noise);
}

// A regular apex: both heights near the typical ones (within 10 units, not
// above twice, not below half) and the width within 7 samples of the
// typical width.
bool RegularApex(const AtrialWaveLists& w, int32_t i) {
    auto near = [](int32_t h, int32_t typical) {
        return std::abs(h - typical) < 10 && h - typical < typical &&
               static_cast<long double>(typical) / 2 > typical - h;
    };
    return near(w.WaveLeftHeight[i], w.TypicalLeftHeight) && near(w.WaveRightHeight[i], w.TypicalRightHeight) &&
           w.WaveRightWidth[i] > 0 && std::abs(w.WaveRightWidth[i] - w.TypicalRightWidth) < 8;
}

// The main peak of cycle c: the lead's own, or that of the first lead of the
// group that has one.
int32_t CyclePeak(int16_t group, int16_t lead, int32_t c) {
    const WorkArea& wa = WA();
    const int32_t own = wa.lead_complexes.LeadMainPeak[lead][c];
    if (own != 0) return own;
    for (int32_t l = 1; l <= wa.layout.ChannelsPerGroup; ++l) {
        const int32_t m = wa.ranking.LeadOrderByHS0[group][l];
        if (m > 0 && wa.lead_complexes.LeadMainPeak[m][c] > 0) return wa.lead_complexes.LeadMainPeak[m][c];
    }
    return 0;
}

}  // namespace

void EstimateAtrialRate(int16_t group, int16_t lead) {
    WorkArea& wa = WA();
    AtrialWaveLists& w = wa.atrial_lists;
    const int p = wa.scratch.WavePolarity;
    const int16_t cycles = wa.cycles.CycleCount[group];
    const float length_factor = wa.time.RecordLengthFactor;

    for (int32_t j = 1; j <= kMaxAtrialWaves; ++j) {
        w.WavePeak[j] = 0;
        w.WaveSpan[j] = 0;
        w.WaveRightWidth[j] = 0;
        w.WavePeakValue[j] = 0;
        w.WaveLeftHeight[j] = 0;
        w.WaveRightHeight[j] = 0;
    }
    const int32_t n = CollectApexes(p, wa.noise.NoiseLevel[lead]);
    if (!(n >= static_cast<long double>(cycles) * 1.5 || n > 15)) return;

    // Typical values, span range 50..120; none of them: no result.
    const int16_t count = ToInt16(n);
    int16_t at = HistogramMode(w.WaveSpan, kModeSpan, 5, 10, 50, 120, count);
    if (at == 0) return;
    w.TypicalWaveSpan = w.WaveSpan[at];
    at = HistogramMode(w.WaveRightWidth, kModeRightWidth, 5, 10, 50, 120, count);
    if (at == 0) return;
    w.TypicalRightWidth = w.WaveRightWidth[at];
    at = HistogramMode(w.WaveLeftHeight, kModeLeftHeight, 2, 15, 50, 120, count);
    if (at == 0) return;
    w.TypicalLeftHeight = w.WaveLeftHeight[at];
    at = HistogramMode(w.WaveRightHeight, kModeRightHeight, 2, 15, 50, 120, count);
    if (at == 0) return;
    w.TypicalRightHeight = w.WaveRightHeight[at];

    int32_t regular = 0;
    for (int32_t i = 1; i <= n; ++i)
        if (RegularApex(w, i)) ++regular;
    if (!(regular > static_cast<long double>(cycles) * 1.25 &&
          regular >= static_cast<long double>(length_factor) * 15))
        return;

    // RR windows with regular apexes at the typical spacing.
    int32_t windows = 0;
    for (int32_t c = 1; c <= cycles - 1; ++c) {
        const int32_t a = CyclePeak(group, lead, c);
        const int32_t b = CyclePeak(group, lead, c + 1);
        if (a <= 0 || b <= 0) continue;
        int32_t in_step = 0;
        for (int32_t i = 1; i <= n; ++i) {
            if (!RegularApex(w, i) || !(a < w.WavePeak[i] && w.WavePeak[i] < b)) continue;
            const int32_t span = w.WaveSpan[i];
            if (std::abs(span - w.TypicalWaveSpan) < 16 ||
                (in_step == 0 &&
                 (std::abs(span - 2 * w.TypicalWaveSpan) < 30 || std::abs(span - 3 * w.TypicalWaveSpan) < 30)))
                ++in_step;
        }
        if (in_step > static_cast<long double>(length_factor) * 2) ++windows;
    }
    if (!(windows > length_factor)) return;

    AtrialWaveResults& r = wa.atrial;
    r.AtrialAmplitudeSum = ToInt16(r.AtrialAmplitudeSum + w.TypicalLeftHeight);
    if (p < 0) r.AtrialWaveAmplitude[lead] = ToInt16(w.TypicalLeftHeight);
    if (r.AtrialAmplitudeMax < w.TypicalLeftHeight) {
        r.AtrialAmplitudeMax = ToInt16(w.TypicalLeftHeight);
        r.AtrialRate = ToInt16(RoundHalfEven(15000.0 / w.TypicalWaveSpan));
    }
}

}  // namespace ecg
