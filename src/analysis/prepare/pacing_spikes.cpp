// Pacing spikes are found lead by lead with an adaptive threshold on the
// one-sample steps of the mains-filtered signal; a lead that yields too many
// (40 per 10 s or more) is scanned again with a higher threshold.  The
// leads' lists are then merged in time into one list of the group.
#include "analysis/prepare/pacing_spikes.h"

#include <algorithm>
#include <cstdlib>

#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int16_t kStartThreshold = 5;        // units per sample
constexpr long double kSpikesPerTenSeconds = 40.0;
constexpr int32_t kNoiseStepCap = 40;         // steps this large are spikes, not noise
constexpr double kNoiseDivisor = 250.0;
constexpr int32_t kFirstExamined = 3;
constexpr int32_t kMaxExtent = 15;            // samples a spike may span
constexpr int32_t kSameSpikeGap = 15;         // a spike this near the previous one merges with it
constexpr int32_t kMergeWindow = 10;          // spikes of the leads starting this near are one
constexpr long double kRaiseFactor = 1.3;
constexpr long double kLastStepShare = 0.1;  // a candidate must step at least this share of the last spike

// One lead being scanned.
struct LeadScan {
    int lead = 0;
    const OneLeadSignal* s = nullptr;
    int32_t n = 0;           // SampleCount
    int16_t threshold = kStartThreshold;
    int32_t noise = 0;
    long double limit = 0;   // spikes per pass that call for another pass
    int16_t Count() const { return WA().prep_work.SpikeCount[lead]; }
    int32_t S(int32_t i) const { return (*s)[i]; }
};

// A candidate spike: its extent and measures.
struct Candidate {
    int32_t a = 0, b = 0;  // first and last sample
    int32_t amplitude = 0;
    int32_t step = 0;
    float slope = 0.0f;
};

// One side of a candidate: the extreme beyond the level at its start, with
// the lowest (highest) samples before and after it.
struct Swing {
    bool exists = false;
    int32_t p = 0;       // the extreme
    int32_t l = 0, r = 0;  // the opposite extremes before and after it
    int32_t h = 0;       // height of the swing
};

// The noise level: mean size of the small alternating steps, the noise level of the
// lead (a whole number of units).
int32_t StepNoise(const LeadScan& sc) {
    long long sum = 0;
    for (int32_t i = 3; i <= sc.n - 3; ++i) {
        const int32_t d1 = sc.S(i) - sc.S(i - 1), d2 = sc.S(i) - sc.S(i + 1);
        int32_t m = 0;
        if ((d1 > 0 && d2 > 0) || (d1 < 0 && d2 < 0)) m = std::min(std::abs(d1), std::abs(d2));
        if (m < kNoiseStepCap) sum += m;
    }
    return RoundHalfEven(static_cast<double>(sum) / kNoiseDivisor);
}

// The candidate test: a sample that steps by more than the threshold from the one
// before and back towards the ones after, and at least a tenth of the step
// of the last listed spike.  `largest` receives the largest of the three
// differences to its neighbours.
bool IsCandidate(const LeadScan& sc, int32_t i, int32_t& largest) {
    const int32_t d1 = sc.S(i) - sc.S(i - 1), d2 = sc.S(i) - sc.S(i + 1), d3 = sc.S(i) - sc.S(i + 2);
    const PreparationWork& w = WA().prep_work;
    const int16_t count = sc.Count();
    const long double last_step = count > 0 ? static_cast<long double>(w.SpikeStep[sc.lead][count]) : Extended(0.0);
    const int32_t t = sc.threshold;
    const bool rising = d1 > t && (count == 0 || d1 > kLastStepShare * last_step) && (d2 > t || d3 > t);
    const bool falling = d1 < -t && (count == 0 || d1 < -kLastStepShare * last_step) && (d2 < -t || d3 < -t);
    largest = std::max({std::abs(d1), std::abs(d2), std::abs(d3)});
    return rising || falling;
}

// The extent of the candidate at i, grown while the
// neighbouring steps are still steep; never left of `left`, never past
// n - 2, at most about 15 samples.
void Extent(const LeadScan& sc, int32_t i, int32_t left, int32_t largest, Candidate& c) {
    const int32_t w = std::clamp(RoundHalfEven(largest / 8.0), 3, 13);
    c.a = i - 1;
    c.b = i + 1;
    while (c.a > left && c.b - c.a <= kMaxExtent &&
           (std::abs(sc.S(c.a) - sc.S(c.a - 1)) >= w || std::abs(sc.S(c.a) - sc.S(c.a - 2)) >= 2 * w))
        --c.a;
    auto steep_right = [&](int32_t b) {
        const int32_t s1 = std::abs(sc.S(b) - sc.S(b + 1)), s2 = std::abs(sc.S(b) - sc.S(b + 2));
        const bool near = b - i <= 3;
        return (s1 >= w && near) || (s2 >= 2 * w && near) || s1 >= 2 * w || s2 >= 4 * w;
    };
    while (c.b < sc.n - 2 && c.b - c.a <= kMaxExtent && steep_right(c.b)) ++c.b;
}

// The swings of a candidate, upward side: the highest sample above S[a] in a+1..b (first
// occurrence) and the lowest samples before and after it.
Swing UpSwing(const LeadScan& sc, int32_t a, int32_t b) {
    Swing sw;
    int32_t top = sc.S(a);
    for (int32_t k = a + 1; k <= b; ++k)
        if (sc.S(k) > top) {
            top = sc.S(k);
            sw.p = k;
            sw.exists = true;
        }
    if (!sw.exists) return sw;
    int32_t low_left = sc.S(a);
    sw.l = a;
    for (int32_t k = a + 1; k < sw.p; ++k)
        if (sc.S(k) < low_left) {
            low_left = sc.S(k);
            sw.l = k;
        }
    int32_t low_right = sc.S(b);
    sw.r = b;
    for (int32_t k = sw.p + 1; k <= b; ++k)
        if (sc.S(k) < low_right) {
            low_right = sc.S(k);
            sw.r = k;
        }
    sw.h = top - std::max(low_left, low_right);
    return sw;
}

// The swings of a candidate, downward side: the mirror image of UpSwing.
Swing DownSwing(const LeadScan& sc, int32_t a, int32_t b) {
    Swing sw;
    int32_t bottom = sc.S(a);
    for (int32_t k = a + 1; k <= b; ++k)
        if (sc.S(k) < bottom) {
            bottom = sc.S(k);
            sw.p = k;
            sw.exists = true;
        }
    if (!sw.exists) return sw;
    int32_t high_left = sc.S(a);
    sw.l = a;
    for (int32_t k = a + 1; k < sw.p; ++k)
        if (sc.S(k) > high_left) {
            high_left = sc.S(k);
            sw.l = k;
        }
    int32_t high_right = sc.S(b);
    sw.r = b;
    for (int32_t k = sw.p + 1; k <= b; ++k)
        if (sc.S(k) > high_right) {
            high_right = sc.S(k);
            sw.r = k;
        }
    sw.h = std::min(high_left, high_right) - bottom;
    return sw;
}

// Amplitude, slope and extreme step of the candidate; a
// spike that swings both ways is measured over both swings when that is
// steeper.
void Measure(const LeadScan& sc, Candidate& c) {
    const Swing up = UpSwing(sc, c.a, c.b);
    const Swing down = DownSwing(sc, c.a, c.b);
    if (up.h > down.h) {
        c.amplitude = up.h;
        c.slope = static_cast<float>(up.h) / static_cast<float>(up.r - up.l);
        c.step = sc.S(up.p) - std::min(sc.S(up.p - 1), sc.S(up.p + 1));
    } else if (down.h > 0) {
        c.amplitude = down.h;
        c.slope = static_cast<float>(down.h) / static_cast<float>(down.r - down.l);
        c.step = std::max(sc.S(down.p - 1), sc.S(down.p + 1)) - sc.S(down.p);
    } else {
        c.amplitude = 0;
        c.slope = 0.0f;
        c.step = 0;
    }
    if (up.exists && down.exists) {
        const int32_t duration = up.p > down.p ? up.r - down.l : down.r - up.l;
        const int32_t swing = std::min(up.h + down.h, sc.S(up.p) - sc.S(down.p));
        const float both = static_cast<float>(swing) / static_cast<float>(duration);
        if (c.slope < both) {
            c.amplitude = swing;
            c.slope = both;
        }
    }
}

// The acceptance: narrow candidates need less slope above the noise.
bool Accepted(const LeadScan& sc, const Candidate& c) {
    const int32_t width = c.b - c.a;
    const long double s = c.slope;
    const long double noise = sc.noise;
    return (width < 4 && Extended(2.0) * s > sc.threshold + noise) || (width == 4 && s > noise + Extended(15.0)) ||
           (width < 7 && s > noise + Extended(20.0)) || s > Extended(35.0);
}

// The threshold for the next pass.
void RaiseThreshold(LeadScan& sc) {
    const PreparationWork& w = WA().prep_work;
    const int16_t count = sc.Count();
    long long steps = 0;
    for (int k = 1; k <= count; ++k) steps += w.SpikeStep[sc.lead][k];
    const int32_t from_steps = RoundHalfEven(static_cast<double>(kRaiseFactor * steps / count));
    const long double least = kRaiseFactor * sc.threshold;
    sc.threshold = ToInt16(from_steps > least ? from_steps : RoundHalfEven(static_cast<double>(least)));
}

// Lists an accepted spike; one that starts less than 15 samples
// after the previous one is merged with it (the larger amplitude, allowing
// the earlier 1.3 times, keeps its extent).  Returns true when the pass ends.
bool Append(LeadScan& sc, const Candidate& c) {
    PreparationWork& w = WA().prep_work;
    const int lead = sc.lead;
    int16_t count = ToInt16(w.SpikeCount[lead] + 1);
    w.SpikeStart[lead][count] = c.a;
    w.SpikeEnd[lead][count] = c.b;
    w.SpikeAmplitude[lead][count] = c.amplitude;
    w.SpikeStep[lead][count] = std::abs(c.step);
    if (count > 1 && c.a - w.SpikeEnd[lead][count - 1] < kSameSpikeGap) {
        if (w.SpikeAmplitude[lead][count - 1] < kRaiseFactor * c.amplitude) {
            w.SpikeStart[lead][count - 1] = c.a;
            w.SpikeEnd[lead][count - 1] = c.b;
            w.SpikeAmplitude[lead][count - 1] = c.amplitude;
        }
        --count;
    }
    w.SpikeCount[lead] = count;
    if (count < sc.limit) return false;
    RaiseThreshold(sc);
    return true;
}

// One pass over the lead.  Returns true when it ended because the
// lead listed 40 spikes per 10 s.
bool RunPass(LeadScan& sc) {
    PreparationWork& w = WA().prep_work;
    w.SpikeCount[sc.lead] = 0;
    w.SpikeReadNext[sc.lead] = 1;
    int32_t i = kFirstExamined;
    int32_t left = 2;
    while (i < sc.n - 2) {
        int32_t largest = 0;
        if (!IsCandidate(sc, i, largest)) {
            ++i;
            continue;
        }
        Candidate c;
        Extent(sc, i, left, largest, c);
        Measure(sc, c);
        if (Accepted(sc, c) && Append(sc, c)) return true;
        i = c.b + 2;
        left = c.b;
    }
    return false;
}

void DetectLeadSpikes(int lead) {
    WorkArea& wa = WA();
    LeadScan sc;
    sc.lead = lead;
    sc.s = &wa.sig.SmoothedSignal[lead];
    sc.n = wa.time.SampleCount;
    sc.noise = StepNoise(sc);
    sc.limit = kSpikesPerTenSeconds * wa.time.RecordLengthFactor;
    // Every further pass runs with a higher threshold; a record without
    // samples (limit 0) ends after the first.
    while (RunPass(sc) && sc.limit > 0) {
    }
}

// The merge: the leads' spikes in time order; spikes of several leads that
// start within 10 samples of the earliest one become one group spike when
// their amplitudes add up to more than the weight limit.
void MergeIntoGroup(int16_t group, int channels) {
    WorkArea& wa = WA();
    PreparationWork& w = wa.prep_work;
    const int32_t weight_limit = SpikeMergeWeightLimit(channels);
    auto unread = [&](int lead) { return w.SpikeReadNext[lead] <= w.SpikeCount[lead]; };
    int16_t& count = wa.spikes.GroupSpikeCount[group];
    count = 0;
    for (;;) {
        if (count >= kMaxCycles) return;
        int earliest = 0;
        int32_t e = 0;
        for (int k = 1; k <= channels; ++k) {
            const int lead = LeadOfSlot(group, k);
            if (!unread(lead)) continue;
            const int32_t start = w.SpikeStart[lead][w.SpikeReadNext[lead]];
            if (earliest == 0 || start < e) {
                earliest = lead;
                e = start;
            }
        }
        if (earliest == 0) return;
        long long weight = 0;
        for (int k = 1; k <= channels; ++k) {
            const int lead = LeadOfSlot(group, k);
            if (!unread(lead)) continue;
            const int16_t next = w.SpikeReadNext[lead];
            if (w.SpikeStart[lead][next] >= e && w.SpikeStart[lead][next] <= e + kMergeWindow)
                weight += w.SpikeAmplitude[lead][next];
        }
        if (weight <= weight_limit) {
            ++w.SpikeReadNext[earliest];
            continue;
        }
        int32_t end = 0;
        for (int k = 1; k <= channels; ++k) {
            const int lead = LeadOfSlot(group, k);
            while (unread(lead) && w.SpikeStart[lead][w.SpikeReadNext[lead]] <= e + kMergeWindow) {
                end = std::max(end, w.SpikeEnd[lead][w.SpikeReadNext[lead]]);
                ++w.SpikeReadNext[lead];
            }
        }
        ++count;
        wa.spikes.GroupSpikeStart[group][count] = ToInt16(e);
        wa.spikes.GroupSpikeEnd[group][count] = ToInt16(end);
    }
}

}  // namespace

int32_t SpikeMergeWeightLimit(int channels_per_group) {
    return 5 * RoundHalfEven(channels_per_group / 5.0);
}

void DetectPacingSpikes(int16_t group) {
    WorkArea& wa = WA();
    for (int j = 1; j <= kMaxCycles; ++j) {
        wa.spikes.GroupSpikeStart[group][j] = 0;
        wa.spikes.GroupSpikeEnd[group][j] = 0;
    }
    wa.spikes.GroupSpikeCount[group] = 0;
    const int channels = wa.layout.ChannelsPerGroup;
    for (int k = 1; k <= channels; ++k) {
        const int lead = LeadOfSlot(group, k);
        if (lead < 1 || lead > kLeadCount) return;
        DetectLeadSpikes(lead);
    }
    MergeIntoGroup(group, channels);
}

}  // namespace ecg

