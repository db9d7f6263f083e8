// Heart rates of a regular rhythm under skeletal-muscle noise.
//
// Under such noise the onset walk of a complex stops at a noise excursion
// before it, so that the QRS onset, the fiducial of the RR intervals, moves
// by some tens of milliseconds from beat to beat while the beats keep their
// time: a strictly regular rhythm shows a spread of its onset intervals of
// 0.1 s and more, read as a sinus arrhythmia.  Noise peaks detected between
// the beats split an interval into two short ones: kept as beats, or set
// aside only after the rhythm analysis had read its rates, they gave a
// fastest rate of 100 to 300 per minute that no two beats make, and with
// the early mean of all detections a heart rate a tenth too high.
//
// The main peak of a beat keeps its time in most leads: where in every lead
// group one recorded lead's main peaks of the rhythm's beats repeat one
// interval (a class of 6 % of it, see beat_repetition.cpp), that interval
// is the rhythm's, and its rate is the heart rate, the lowest and the
// highest.  The rhythm's beats are the group's detections, or, where a
// lead's peaks hold a regular chain among extra detections, the detections
// on the chain: those off it, a few, are noise peaks between the beats,
// smaller than the beats' complex and none of ventricular kind (an
// interpolated ventricular extrasystole keeps its own intervals).  Cycles
// set aside stay in the series: the wide complexes of a bundle-branch block
// are set aside under the noise as well, and stepping over them a chain
// would step at twice the rhythm's interval.  A real sinus arrhythmia,
// extrasystoles that move the next sinus beat, or a fibrillation repeat no
// one interval and keep the rates as the final stage formed them.
// A polymorphic ventricular tachycardia takes one rate the same way: its
// complexes turn their axis from beat to beat, few of them are classed
// normal, and the mean of the regular intervals between those reads a half
// or three quarters of the rate its beats make; the waves of neighbouring
// beats at their best alignment keep its interval (AlignedWaveRateInterval).
// Intervals are samples at 250 per second.
#include "analysis/rhythm/beat_rates_under_noise.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/rhythm/beat_repetition.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

using namespace rhythm;

constexpr double kSamplesPerMinute = 15000.0;  // 60 s at 250 samples per second

// The intervals of one lead group's beats on one fiducial.
struct BeatIntervals {
    std::vector<int> rr;
    int Spread() const { return *std::max_element(rr.begin(), rr.end()) - *std::min_element(rr.begin(), rr.end()); }
};

// The detections of `rr` (0..n) on `chain` and off it, as the group's
// cycles (1..n+1).
void SplitByChain(const std::vector<int>& chain, std::size_t detections, std::vector<int16_t>& on,
                  std::vector<int16_t>& off) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < detections; ++i) {
        const int16_t c = ToInt16(static_cast<int>(i) + 1);
        if (next < chain.size() && static_cast<std::size_t>(chain[next]) == i) {
            on.push_back(c);
            ++next;
        } else {
            off.push_back(c);
        }
    }
}

// A detection left off the chain of the rhythm's beats may be a noise peak
// by its status: a cycle set aside, a normal, supraventricular or aberrant
// one, or one measured wide and read as a transient form of the conducted
// complex (classes 7 to 9).  One of ventricular kind is not.
bool NoisePeakStatus(uint8_t status) {
    return status == kNormal || status == kSupraventricular || status == kSupraventricularKind ||
           status == kAberrant || status == kExcluded || status == kEpisodeClass7 || status == kEpisodeClass8 ||
           status == kEpisodeClass9;
}


// A detection off the chain is a noise peak where its status allows and its
// complex is smaller than the rhythm's: under four fifths of its size (the
// root of the squared entries of the lead vectors).  The noise peaks
// detected between the beats measure 0.15 to 0.7 of a beat's complex, an
// interpolated ventricular extrasystole more than the beat's.  A detection
// without a lead vector (no fused onset and end) is no complex of the
// rhythm either.
constexpr double kNoisePeakSizeShare = 0.8;

bool NoisePeak(int16_t g, int16_t c, const std::vector<double>& complex) {
    if (!NoisePeakStatus(WA().cycles.CycleStatus[g][c])) return false;
    const std::vector<double> v = BeatLeadVector(g, c);
    if (v.empty()) return true;
    return !CompareComplexes(v, complex).Reaches(kNoisePeakSizeShare);
}

// Detections left off the chain, at most one in this many of the group's:
// noise peaks are a few among the beats, while a chain at twice the
// rhythm's interval leaves every other beat off.
constexpr std::size_t kDetectionsPerExtra = 3;

// The intervals of the rhythm's beats on the lead's main peaks where they
// repeat one interval, over all the group's detections or along the regular
// chain among extra detections; empty elsewhere.
std::vector<int> OneIntervalOnLead(int16_t g, int16_t lead) {
    const std::vector<int> rr = LeadPeakIntervals(g, lead);
    if (RepeatsOneInterval(rr)) return rr;
    const std::vector<int> chain = RegularChainAmongExtras(rr);
    if (chain.empty()) return {};
    // The detections off the chain: few, and each of them a noise peak.
    const std::size_t detections = rr.size() + 1;
    if (kDetectionsPerExtra * (detections - chain.size()) > detections) return {};
    std::vector<int16_t> on, off;
    SplitByChain(chain, detections, on, off);
    const std::vector<double> complex = MedianLeadVector(g, on);
    if (complex.empty()) return {};
    for (int16_t c : off)
        if (!NoisePeak(g, c, complex)) return {};
    std::vector<int> steps;
    for (std::size_t k = 1; k < chain.size(); ++k) {
        int step = 0;
        for (int i = chain[k - 1]; i < chain[k]; ++i) step += rr[static_cast<std::size_t>(i)];
        steps.push_back(step);
    }
    return RepeatsOneInterval(steps) ? steps : std::vector<int>{};
}

// The group's steadiest series of one interval over its recorded leads;
// empty where no lead shows one.
BeatIntervals GroupInterval(int16_t g) {
    BeatIntervals best;
    for (int k = 1; k <= WA().layout.ChannelsPerGroup; ++k) {
        BeatIntervals lead{OneIntervalOnLead(g, LeadOfSlot(g, k))};
        if (!lead.rr.empty() && (best.rr.empty() || lead.Spread() < best.Spread())) best = lead;
    }
    return best;
}

// A detection whose complex is under four fifths of the beats' size, or
// has no lead vector, whatever its class: the peaks taken for early beats
// of ventricular kind under the noise included (a ventricular
// extrasystole's complex is larger than the beat's).
bool SmallerThanTheBeats(int16_t g, int16_t c, const std::vector<double>& complex) {
    const std::vector<double> v = BeatLeadVector(g, c);
    return v.empty() || !CompareComplexes(v, complex).Reaches(kNoisePeakSizeShare);
}

// Under heavier noise the peaks detected between the beats may be as many
// as the beats themselves: the interval at three quarters of the sorted
// series is then a split part, and a chain at it holds no beats.  The
// rhythm's step is one of the series' intervals or a sum of two to four
// successive ones (a beat interval split by up to three noise peaks), from
// 0.3 to 2 s.  A chain at such a step (ChainAtStep) holds a third of the
// detections or more, and the detections off it are smaller than the
// beats (SmallerThanTheBeats), but for one in five that a burst of the
// noise lifts to their size: the beats left off a chain at twice the
// rhythm's interval, or a fibrillation's beats off any chain, are
// complexes of the beats' size, the most of those left off.
constexpr int kMostSplitParts = 4;
constexpr int kShortestBeatStep = 75;   // 0.3 s
constexpr int kLongestBeatStep = 500;   // 2 s
constexpr std::size_t kDetectionsPerChainBeat = 3;
constexpr std::size_t kOffDetectionsPerLargePeak = 5;

// Whether the lead's main peaks hold the rhythm's beats on such a chain.
bool BeatsStepAmongNoisePeaksOnLead(int16_t g, int16_t lead) {
    const std::vector<int> rr = LeadPeakIntervals(g, lead);
    const std::size_t detections = rr.size() + 1;
    std::vector<int> steps;
    for (std::size_t i = 0; i < rr.size(); ++i) {
        int sum = 0;
        for (std::size_t k = i; k < rr.size() && k < i + kMostSplitParts; ++k) {
            sum += std::max(rr[k], 0);
            if (sum >= kShortestBeatStep && sum <= kLongestBeatStep) steps.push_back(sum);
        }
    }
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    for (int step : steps) {
        const std::vector<int> chain = ChainAtStep(rr, step);
        if (chain.empty() || kDetectionsPerChainBeat * chain.size() < detections) continue;
        std::vector<int16_t> on, off;
        SplitByChain(chain, detections, on, off);
        const std::vector<double> complex = MedianLeadVector(g, on);
        if (complex.empty()) continue;
        std::size_t large = 0;
        for (int16_t c : off)
            if (!SmallerThanTheBeats(g, c, complex)) ++large;
        if (kOffDetectionsPerLargePeak * large <= off.size()) return true;
    }
    return false;
}

// The group's beats keep one interval: on all its detections or along a
// chain with a few noise peaks off it (GroupInterval), or along a chain
// among as many noise peaks as beats.
bool GroupBeatsRegularUnderNoise(int16_t g) {
    if (!GroupInterval(g).rr.empty()) return true;
    for (int k = 1; k <= WA().layout.ChannelsPerGroup; ++k)
        if (BeatsStepAmongNoisePeaksOnLead(g, LeadOfSlot(g, k))) return true;
    return false;
}

// The beats joined over the noise peaks keep one interval where two in
// three of their stretches, five or more, lie within a fifth of the median
// one (the onsets under heavy noise move by some tens of milliseconds, and
// a peak taken for a beat of the complex splits a stretch in two); the
// row's heart rate counts the noise peaks where it stands more than a
// tenth above that interval's rate.
constexpr std::size_t kFewestJoinedStretches = 5;
constexpr int32_t kStretchBand = 5;
constexpr std::size_t kStretchShareNum = 2;
constexpr std::size_t kStretchShareDen = 3;
constexpr double kCountedNoiseShare = 1.1;

}  // namespace

bool RegularBeatsUnderNoise() {
    const WorkArea& wa = WA();
    if (wa.layout.GroupCount < 1 || !MuscleNoiseOverComplexes() || FastWideRhythm()) return false;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g)
        if (!GroupBeatsRegularUnderNoise(g)) return false;
    return true;
}

void TakeRatesOfRegularBeatsUnderNoise() {
    WorkArea& wa = WA();
    if (wa.layout.GroupCount < 1 || !MuscleNoiseOverComplexes() || FastWideRhythm()) return;
    if (IsDissociatedClass(wa.meas.Measurements.EcgCodes[tpar::ecg_code::kRhythmClass])) return;
    int32_t sum = 0, count = 0;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        const BeatIntervals steady = GroupInterval(g);
        if (steady.rr.empty()) return;
        for (int rr : steady.rr) sum = AddInt32(sum, rr);
        count += static_cast<int32_t>(steady.rr.size());
    }
    TakeOneRate(ToInt16(RoundHalfEven(kSamplesPerMinute * count / sum)));
}

void TakeRatesOfBeatsOverNoisePeaks() {
    WorkArea& wa = WA();
    if (wa.layout.GroupCount < 1 || !MuscleNoiseOverComplexes() || FastWideRhythm()) return;
    const int16_t cls = wa.meas.Measurements.EcgCodes[tpar::ecg_code::kRhythmClass];
    if (IsDissociatedClass(cls) || cls == tpar::rhythm_flag::kFibrillation || cls == tpar::rhythm_flag::kPossibleFlutter ||
        cls == tpar::rhythm_flag::kFlutterRegular || cls == tpar::rhythm_flag::kFlutterIrregular)
        return;
    std::vector<int32_t> stretches = HeartStretchesOverNoisePeaks();
    if (stretches.size() < kFewestJoinedStretches) return;
    const auto mid = stretches.begin() + static_cast<std::ptrdiff_t>(stretches.size() / 2);
    std::nth_element(stretches.begin(), mid, stretches.end());
    const int32_t median = *mid;
    if (median <= 0) return;
    const auto near = std::count_if(stretches.begin(), stretches.end(), [median](int32_t s) {
        return kStretchBand * std::abs(s - median) <= median;
    });
    if (kStretchShareDen * static_cast<std::size_t>(near) < kStretchShareNum * stretches.size()) return;
    const double rate = kSamplesPerMinute / median;
    const float row_rate = wa.meas.Measurements.Values[0][tpar::ecg_field::kHeartRate];
    if (!(row_rate > kCountedNoiseShare * rate)) return;
    TakeOneRate(ToInt16(RoundHalfEven(rate)));
}

void TakeRatesOfDistinctPeaks() {
    const WorkArea& wa = WA();
    if (wa.layout.GroupCount < 1 || !FastWideRhythm() || wa.pwave.dpq0 > 0.0f) return;
    if (IsDissociatedClass(wa.meas.Measurements.EcgCodes[tpar::ecg_code::kRhythmClass])) return;
    const int16_t rate = DistinctPeakRate();
    if (rate > 0) TakeOneRate(rate);
}

void TakeRatesOfTurningComplexes() {
    const WorkArea& wa = WA();
    if (wa.layout.GroupCount < 1 || !FastWideRhythm()) return;
    if (IsDissociatedClass(wa.meas.Measurements.EcgCodes[tpar::ecg_code::kRhythmClass])) return;
    if (OneIntervalOnDistinctPeaks()) return;
    const int32_t rr = AlignedWaveRateInterval();
    if (rr > 0) TakeOneRate(ToInt16(RoundHalfEven(kSamplesPerMinute / rr)));
}

void TakeOneRate(int16_t rate) {
    WorkArea& wa = WA();
    BeatPassResults& rates = wa.beatresults;
    rates.HeartRate = rate;
    rates.MinHeartRate = rate;
    rates.MaxHeartRate = rate;
    // No range of intervals: the arrhythmia class and the final lowest rate
    // read none.
    wa.rhythm.RhythmShortestRr = 0;
    wa.rhythm.RhythmLongestRr = 0;
    wa.rhythm.MaxRR = 0;
    auto& row0 = wa.meas.Measurements.Values[0];
    row0[tpar::ecg_field::kHeartRate] = rate;
    row0[tpar::ecg_field::kLowestRate] = rate;
    row0[tpar::ecg_field::kHighestRate] = rate;
}

}  // namespace ecg
