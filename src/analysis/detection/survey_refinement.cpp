// Single-channel refinement of the survey.  With one lead there is no other
// lead to vote complexes in or out, so the lower amplitude reference of the
// detection scan comes from the smallest of the survey complexes that look
// like regular QRS complexes, and the scan gets the lead's mean regular RR.
#include <cstdlib>

#include "analysis/detection/detection_internal.h"
#include "analysis/detection/r_peak_detection.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg::detection {
namespace {

// Two consecutive intervals are regular when their ratio lies in (0.8, 1.2).
bool RegularPair(int32_t first, int32_t second) {
    if (second == 0) return false;  // no ratio: never regular
    const long double ratio = static_cast<long double>(first) / static_cast<long double>(second);
    return Extended(0.8) < ratio && ratio < Extended(1.2);
}

int16_t RoundedMean(int64_t sum, int count) {
    if (count == 0) return 0;
    return ToInt16(RoundHalfEven(static_cast<double>(static_cast<long double>(sum) / count)));
}

// One survey complex of the lead, with the work lead for its samples.
struct SurveyComplex {
    int32_t peak, trough, onset, end;
    int32_t amplitude, hr, hs;
};

SurveyComplex Complex(int lead, int i) {
    const CandidateTables& t = WA().lead_complexes;
    return {t.LeadMainPeak[lead][i], t.LeadPeakRightFoot[lead][i], t.LeadQrsOnset[lead][i], t.LeadQrsEnd[lead][i],
            t.BeatAmplitude[lead][i], t.BeatHR[lead][i],          t.BeatHS[lead][i]};
}

int32_t X(long long n) { return WA().sig.LeadWorkBuffer[n]; }

// Second difference over 5 samples on each side.
int16_t SecondDifference(int32_t p) { return ToInt16(X(p - 5) + X(p + 5) - 2 * X(p)); }

float Slope(int32_t rise, int32_t from, int32_t to) {
    return from < to ? static_cast<float>(static_cast<long double>(rise) / static_cast<long double>(to - from)) : 0.0f;
}

// Regular RR of the survey.
void MeasureSurveyRr(int lead, int n) {
    DetectionWork& d = WA().detect;
    const CandidateTables& t = WA().lead_complexes;
    int64_t sum = 0;
    int count = 0;
    d.RrList[1] = ToInt16(t.LeadMainPeak[lead][1]);
    for (int i = 2; i <= n; ++i) {
        d.RrList[i] = ToInt16(t.LeadMainPeak[lead][i] - t.LeadMainPeak[lead][i - 1]);
        if (RegularPair(d.RrList[i - 1], d.RrList[i])) {
            sum += d.RrList[i - 1];
            ++count;
        }
    }
    d.SurveyRrMean = RoundedMean(sum, count);
    d.RegularRrLimit = RegularRrLimitFor(d.SurveyRrMean);
}

// A flat small complex (gentle slopes, no sharp corner).
bool FlatSmallComplex(const SurveyComplex& c) {
    const int32_t E = WA().detect.SlopeScanEnd;
    float s1, s2;
    int16_t d1, d2;
    if (c.hs < c.hr) {
        s1 = c.onset < c.peak ? Slope(c.hr, c.onset, c.peak) : 0.0f;
        s2 = c.peak < c.trough ? Slope(c.amplitude, c.peak, c.trough) : 0.0f;
        d1 = c.onset < 6 ? int16_t{0} : SecondDifference(c.onset);
        d2 = c.trough < E - 5 ? SecondDifference(c.trough) : int16_t{0};
    } else {
        s1 = c.peak < c.trough ? Slope(c.amplitude, c.peak, c.trough) : 0.0f;
        s2 = c.trough < c.end ? Slope(c.hs, c.trough, c.end) : 0.0f;
        d1 = c.peak < 6 ? int16_t{0} : SecondDifference(c.peak);
        d2 = c.end < E - 5 ? SecondDifference(c.end) : int16_t{0};
    }
    return s1 < Extended(2.3) && s2 < Extended(2.3) && c.amplitude < 40 && std::abs(d1) < 8 && std::abs(d2) < 8;
}

// A baseline that slopes by more than one unit per sample towards
// a neighbouring complex.
bool SlopingBaseline(int lead, int i) {
    const CandidateTables& t = WA().lead_complexes;
    const int32_t on = t.LeadQrsOnset[lead][i];
    float b1 = 0.0f, b2 = 0.0f;
    if (i >= 2 && t.LeadQrsOnset[lead][i - 1] > 0) {
        const int32_t before = t.LeadQrsOnset[lead][i - 1];
        b1 = static_cast<float>(static_cast<long double>(X(before) - X(on)) / static_cast<long double>(on - before));
    }
    const int32_t after = t.LeadQrsOnset[lead][i + 1];
    if (on < after)
        b2 = static_cast<float>(static_cast<long double>(X(after) - X(on)) / static_cast<long double>(after - on));
    return std::abs(b1) > Extended(1.0) || std::abs(b2) > Extended(1.0);
}

// Whether survey complex i (1..n - 1) is skipped as irregular, small
// or disturbed.
bool Skipped(int lead, int i) {
    const DetectionWork& d = WA().detect;
    const SurveyComplex c = Complex(lead, i);
    const int32_t limit = d.RegularRrLimit;
    if (d.RrList[i] <= limit || d.RrList[i + 1] <= limit) return true;
    if (c.hr < 15 && c.hs < 15) return true;
    if (FlatSmallComplex(c)) return true;
    const int32_t step = X(c.onset) - X(c.end);
    if (Extended(0.8) * c.amplitude < std::abs(step) && c.amplitude < 40) return true;  // baseline step
    if (SlopingBaseline(lead, i)) return true;
    if (WA().cycles.GroupBeatAmplitude[i] > 3 * c.amplitude) return true;  // busy surroundings
    if (i > 1 && d.SurveyRrMean > 0 && d.RrList[i] + d.RrList[i + 1] < Extended(1.2) * d.SurveyRrMean &&
        c.amplitude < 50) {
        // A small premature complex, smaller than both neighbours and narrow.
        const CandidateTables& t = WA().lead_complexes;
        if (c.amplitude < t.BeatAmplitude[lead][i - 1] && c.amplitude < t.BeatAmplitude[lead][i + 1] &&
            c.end - c.onset < 18)
            return true;
    }
    return false;
}

}  // namespace

void RefineSingleChannelSurvey(int lead, int n) {
    WorkArea& wa = WA();
    MeasureSurveyRr(lead, n);

    // The smallest amplitude of the accepted complexes, and the mean
    // of their regular intervals.
    int32_t m1 = 1000;
    int64_t sum = 0;
    int count = 0;
    for (int i = 1; i <= n - 1; ++i) {
        if (Skipped(lead, i)) continue;
        const int32_t v = wa.lead_complexes.BeatAmplitude[lead][i];
        if (v < m1) m1 = v;
        if (i > 1 && RegularPair(wa.detect.RrList[i], wa.detect.RrList[i + 1])) {
            sum += wa.detect.RrList[i];
            ++count;
        }
    }

    // The smallest regular complex is the lower amplitude reference, never
    // above the survey's reference amplitude.
    if (m1 < 1000) wa.refs.LeadReferenceAmplitude[lead] = m1;
    if (wa.refs.RefBeatAmplitude[lead] < wa.refs.LeadReferenceAmplitude[lead])
        wa.refs.LeadReferenceAmplitude[lead] = wa.refs.RefBeatAmplitude[lead];
    wa.detect.MeanRegularRr = RoundedMean(sum, count);
}

}  // namespace ecg::detection
