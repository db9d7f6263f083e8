// Heart rates, rhythm class and series flag after the ectopy rules.  Steps:
//   1.-5. the longest and shortest RR interval that the cycle statuses leave
//      usable (ectopic cycles only in the rhythms where they do not break
//      the sinus rhythm), the mean of the intervals usable both ways, and
//      from them the heart rate, the highest and the lowest rate (both the
//      heart rate where the beats repeat one interval; under muscle noise
//      on their main peaks, see beat_rates_under_noise.h); in a fast
//      rhythm of wide complexes, under broadband noise and between the wide
//      complexes of a strictly regular rhythm the intervals between normal
//      beats are read on the main peaks of the group's leads
//      (IntervalsOnPeaks);
//   6. the arrhythmia class from the spread of the usable intervals;
//   7. possible flutter from T-wave humps halfway between the P waves of a
//      fast rhythm;
//   8. the series flag of a sinus rhythm with a weakly supported PQ.
// Intervals are samples at 250 per second.  The running sum is 32 bits
// wide, so that three groups of 60 s cannot overflow it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/beatpass/interval_on_peaks.h"
#include "analysis/prepare/preparation_state.h"
#include "analysis/rhythm/beat_rates_under_noise.h"
#include "analysis/rhythm/beat_repetition.h"
#include "analysis/rhythm/rhythm.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

using namespace rhythm;
using namespace tpar;
using namespace tpar::rhythm_flag;

namespace {

int16_t Rr(int g, int i) { return WA().beatpass.CycleRrIntervals[g][i]; }

bool OneOf(uint8_t s, std::initializer_list<uint8_t> set) {
    for (uint8_t v : set)
        if (s == v) return true;
    return false;
}

// Whether the intervals between the group's normal beats are read on their
// main peaks: in a fast rhythm of wide complexes, or where a lead of the
// group carries broadband noise between the beats.  The QRS onset, the
// fiducial of the RR intervals, is a poor one there: the onset walk of a
// wide complex stops on the T wave running into it, or on a noise
// excursion, a few samples either way, and the consensus onset moves from
// one lead to another, so that the first and last onsets of a regular run,
// which the mean of its intervals comes down to, move its rate by a beat
// or two per minute, and the extremes of a sinus rhythm's intervals give it
// a rate range.  The main peaks keep their time in most leads.  A
// fibrillation or flutter (`fibrillation`) keeps the onsets: its intervals
// spread far beyond what the noise moves, and the extremes of its range,
// single intervals, are moved as much on the peaks, by the waves over the
// complexes, as on the onsets.
//
// Wide complexes (a median fused width of 0.12 s and more, as of a
// bundle-branch block) whose main peaks repeat one interval are read on
// the peaks as well, at any rate, noise or not: the leads of such a complex
// begin it at two distances from their main peaks, and the consensus onset
// of a beat falls now in the early set of leads, now in the late one, some
// 30 ms apart (intervals of 0.43 to 0.52 s about a steady 0.48 s), so that
// the first and last onsets of the run put a strictly regular rhythm a beat
// per minute off, while a light tremor, which reads the intervals on the
// peaks, gives its rate.

bool IntervalsOnPeaks(int g, bool fibrillation) {
    const WorkArea& wa = WA();
    if (fibrillation) return false;
    if (FastWideRhythm()) return true;
    if (MedianFusedQrsWidth(ToInt16(g)) >= kWideGroupQrs && JudgeBeatRepetition() == BeatRepetition::kOneInterval)
        return true;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k)
        if (wa.noise.NoiseLevel[LeadOfSlot(g, k)] >= kBroadbandNoiseLevel) return true;
    return false;
}

// The time from beat `from` to beat `to` of group g on the main peaks, in
// half samples: the median over the group's leads that have both peaks in
// order (the sum of the two middle ones of an even count), where more than
// half of the leads have them; 0 where not, or where it lies more than a
// quarter of one of its intervals from `onsets`, the time on the onsets
// (half samples, over `intervals` intervals).  The median leaves out a
// lead whose peak moves from one lobe of the complex to another; a span
// that far from the onsets' has taken another wave for a beat's peak in
// most leads (the undulations of a ventricular flutter, a complex detected
// twice).
int32_t PeakSpanHalves(int g, int from, int to, int32_t onsets, int intervals) {
    const WorkArea& wa = WA();
    const int channels = wa.layout.ChannelsPerGroup;
    std::vector<int32_t> spans;
    for (int k = 1; k <= channels; ++k) {
        const auto& peaks = wa.lead_complexes.LeadMainPeak[LeadOfSlot(g, k)];
        if (peaks[from] > 0 && peaks[to] > peaks[from]) spans.push_back(peaks[to] - peaks[from]);
    }
    if (2 * spans.size() <= static_cast<std::size_t>(channels)) return 0;
    std::sort(spans.begin(), spans.end());
    const std::size_t n = spans.size();
    const int32_t span = n % 2 == 1 ? 2 * spans[n / 2] : spans[n / 2 - 1] + spans[n / 2];
    if (4 * intervals * std::abs(span - onsets) > onsets) return 0;
    return span;
}

void FinishRates() {
    WorkArea& wa = WA();
    RhythmState& rh = wa.rhythm;
    BeatPassResults& rates = wa.beatresults;
    const int cls = wa.meas.Measurements.EcgCodes[ecg_code::kRhythmClass];
    const int16_t code22 = wa.meas.Measurements.EcgCodes[ecg_code::kVentricularPolytopic];
    const bool s6 = IsDissociatedClass(cls);
    const bool s9 = cls == kFibrillation || cls == kFlutterRegular || cls == kFlutterIrregular;
    const bool e22 = code22 >= 2 && code22 <= 4;
    rh.RhythmShortestRr = 0;
    rh.RhythmLongestRr = 0;
    rates.MaxHeartRate = 0;
    rates.MinHeartRate = 0;
    rh.MaxRR = 0;
    // The sum is kept in half samples: a median of an even count of leads
    // may fall halfway between two samples.  Where the intervals are read on
    // the peaks, a run of successive intervals between normal beats that
    // enter the mean adds the peaks' time over the whole run, so that the
    // mean comes down to the run's first and last beats as on the onsets.
    int32_t sum = 0, k = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const bool on_peaks = IntervalsOnPeaks(g, s9);
        int run_from = 0, run_to = 0;  // the run of peak intervals being summed, beats
        int32_t run_onsets = 0;        // its time on the onsets, half samples
        auto close_run = [&] {
            if (run_from == 0) return;
            const int32_t span = PeakSpanHalves(g, run_from, run_to, run_onsets, run_to - run_from);
            sum = AddInt32(sum, span > 0 ? span : run_onsets);
            run_from = run_to = 0;
            run_onsets = 0;
        };
        for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
            const uint8_t s = wa.cycles.CycleStatus[g][c];
            const uint8_t p = wa.cycles.CycleStatus[g][c - 1];
            const int32_t onsets = 2 * Rr(g, c - 1);
            int32_t halves = onsets;
            const bool peak_interval = on_peaks && s == kNormal && p == kNormal && onsets > 0;
            if (peak_interval) {
                const int32_t span = PeakSpanHalves(g, c - 1, c, onsets, 1);
                if (span > 0) halves = span;
            }
            const int16_t rr = ToInt16(RoundHalfEven(halves / 2.0));
            bool marked = false;
            if ((OneOf(p, {kNormal, kExcluded}) ||
                 (s6 && (OneOf(p, {kSupraventricular, kSupraventricularKind, kAberrant, kEpisodeClass7, kEpisodeClass8,
                                   kEpisodeClass9}) ||
                         (p == kVentricular && e22)))) &&
                c > 2) {
                if (rr > rh.MaxRR) rh.MaxRR = rr;
                if (rr > rh.RhythmLongestRr) rh.RhythmLongestRr = rr;
                marked = true;
            }
            const bool usable_end = OneOf(s, {kNormal, kEpisodeClass7, kEpisodeClass8, kEpisodeClass9}) ||
                                    (s9 && (OneOf(s, {kSupraventricular, kSupraventricularKind, kAberrant}) ||
                                            (s == kVentricular && e22)));
            const bool unusable_start =
                (p == kVentricular && !(e22 && s6)) ||
                (OneOf(p, {kSupraventricular, kSupraventricularKind, kAberrant}) && !s9) || p == kExcluded;
            // An interval the beat pass left unmeasured (no onset of one of
            // its complexes: 0) spans no time and enters no mean.
            const bool summed = usable_end && !unusable_start && marked && halves > 0;
            if (usable_end && !unusable_start && rr > 0) {
                // Under 0.2 s on the onsets, and at any length under a
                // fibrillation, the interval the two complexes make on their
                // main peaks (an unmeasured interval is no shortest one).
                const int16_t shortest =
                    peak_interval ? rr
                                  : std::max(rr, IntervalTheComplexesMake(ToInt16(g), ToInt16(c - 1),
                                                                          cls == kFibrillation));
                if (rh.RhythmShortestRr == 0 || shortest < rh.RhythmShortestRr) rh.RhythmShortestRr = shortest;
            }
            if (summed && peak_interval) {
                if (run_to != c - 1) close_run();
                if (run_from == 0) run_from = c - 1;
                run_to = c;
                run_onsets = AddInt32(run_onsets, onsets);
                ++k;
            } else {
                close_run();
                if (summed) {
                    sum = AddInt32(sum, halves);
                    ++k;
                }
            }
        }
        close_run();
    }
    const double mean = k > 0 ? static_cast<double>(sum) / (2.0 * k) : 0.0;
    wa.cycles.MeanRrInterval = k > 0 ? ToInt16(RoundHalfEven(mean)) : int16_t{0};
    if (rh.RhythmShortestRr > 0 && rh.RhythmLongestRr >= rh.RhythmShortestRr && k > 0)
        rates.HeartRate = ToInt16(RoundHalfEven(15000.0 / mean));
    if (rh.RhythmShortestRr >= rh.RhythmLongestRr || rh.RhythmShortestRr == 0 || rh.RhythmLongestRr == 0) {
        rh.RhythmShortestRr = 0;
        rh.RhythmLongestRr = 0;
    } else {
        rates.MaxHeartRate = ToInt16(RoundHalfEven(15000.0 / rh.RhythmShortestRr));
        rates.MinHeartRate = ToInt16(RoundHalfEven(15000.0 / rh.RhythmLongestRr));
    }
    // Beats that repeat one interval have one rate, the heart rate, and no
    // longest interval of their own: the spread of their RR intervals is that
    // of a fiducial that a flutter wave or the notch of a wide complex moves.
    if (rates.MaxHeartRate != rates.MinHeartRate && rates.HeartRate > 0 &&
        JudgeBeatRepetition() == BeatRepetition::kOneInterval) {
        rates.MaxHeartRate = rates.HeartRate;
        rates.MinHeartRate = rates.HeartRate;
        rh.MaxRR = 0;
    }
}

// Arrhythmia from the spread of the usable intervals.  With ectopy marks a
// wide spread makes class 1 and a narrow one undoes it; without them a
// spread of the rates above a tenth makes class 1.  A rhythm whose usable
// intervals are all equal has no range (both rates 0) and stays regular.
void ClassFromSpread() {
    WorkArea& wa = WA();
    int16_t& cls = wa.meas.Measurements.EcgCodes[ecg_code::kRhythmClass];
    const int sh = wa.rhythm.RhythmShortestRr, lo = wa.rhythm.RhythmLongestRr;
    const BeatPassResults& rates = wa.beatresults;
    if (wa.beatpass.VentricularEctopyCode != 0 || wa.final_stage.AtrialEctopyCode != 0 ||
        wa.final_stage.AberrantEctopyCode != 0) {
        const bool wide = (sh + 45 < lo && sh < Extended(0.8) * lo && wa.time.RecordLengthFactor == 1.0f) ||
                          (sh + 60 < lo && static_cast<float>(sh) < 0.75f * static_cast<float>(lo));
        if (wide) {
            if (cls == kNoFinding) cls = kArrhythmia;
        } else if (cls == kArrhythmia) {
            cls = kNoFinding;
        }
    } else if (rates.MaxHeartRate > 0 && rates.MinHeartRate <= Extended(0.9) * rates.MaxHeartRate) {
        if (cls == kNoFinding) cls = kArrhythmia;
    }
}

bool FlutterHumpLead(int16_t lead) {
    return lead == 2 || lead == 3 || lead == 6 || lead == 7 || lead == 8;
}

// T-wave humps of a fast rhythm standing halfway between two P waves are
// the flutter waves that the P waves alternate with.
void ClassFromFlutterHumps() {
    WorkArea& wa = WA();
    int16_t& cls = wa.meas.Measurements.EcgCodes[ecg_code::kRhythmClass];
    const int16_t channels = wa.layout.ChannelsPerGroup;
    if (!(cls < kPossibleFlutter && wa.beatresults.HeartRate > 120 && channels > 1)) return;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int k = 1; k <= channels; ++k) {
            const int16_t lead = LeadOfSlot(g, k);
            if (!(FlutterHumpLead(lead) || channels <= 4)) continue;
            int32_t total = 0, placed = 0;
            for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
                const int16_t height = wa.points.THumpHeight[lead][c];
                const auto& m = wa.points.CycleMeasures[lead][c];
                if ((height > 5 && m[cycle_field::kPPositive] > Extended(0.5)) ||
                    (height < -5 && m[cycle_field::kPNegative] > Extended(0.5))) {
                    const int32_t d = wa.points.THumpPosition[lead][c] - wa.points.LeadCyclePoints[lead][c][4];
                    if (std::fabs(static_cast<float>(d) - 0.5f * static_cast<float>(Rr(g, c))) < 13.0f) ++placed;
                }
                ++total;
            }
            if (static_cast<float>(placed) > 0.5f * static_cast<float>(total - 2)) cls = kPossibleFlutter;
        }
}

}  // namespace

void FinishRatesAndRhythmClass() {
    FinishRates();
    TakeRatesOfRegularBeatsUnderNoise();
    TakeRatesOfBeatsOverNoisePeaks();
    TakeRatesOfDistinctPeaks();
    TakeRatesOfTurningComplexes();
    ClassFromSpread();
    ClassFromFlutterHumps();
    WorkArea& wa = WA();
    if (wa.meas.Measurements.EcgCodes[ecg_code::kRhythmClass] < 2 && wa.pwave.dpq0 > 0.0f &&
        wa.pwave.wespq <= Extended(1.2))
        wa.final_stage.SeriesRhythmFlag1 = 1;
}

}  // namespace ecg
