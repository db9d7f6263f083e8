// Type, refined ends and parameters of the validated P wave.  Its steps:
//   F1. two phases: the earlier phase is dropped, taken as the onset, taken
//       as the P wave, or the wave is biphasic (type 4);
//   F2. one phase: the P+ (upright, type 2) or P- height (inverted, type 3)
//       with the apex sharpness, and the two-hump test;
//   F3. the P total;
//   F4. the onset moved to the sharpest bend of the analysis signal before
//       the apex, the interval from it to the QRS onset (field 25) and the
//       curvature there;
//   F5. the end found the same way after the apex, the flattest chord
//       between onset and end, and the P duration (field 24);
//   F6. a type whose height stays below 4 units becomes type 1;
//   F7. the checks: a high QRS start after a short interval, the lead's
//       noise, a wave on the previous T wave, durations that are not
//       credible, the search in the RR interval and a hump on the previous
//       T wave.
// Heights are signal units and durations samples here; the lead
// delineation stores them in millimetres and seconds.
#include <cmath>
#include <cstdlib>

#include "analysis/delineation/cycle_points.h"
#include "analysis/delineation/pwave_stage.h"
#include "analysis/delineation/pwave_steps.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr float kDistinctHeight = 4.0f;   // units: a P wave at or below this is no distinct wave
constexpr int32_t kFirstRefinedSample = 6;  // the curvature reads 5 samples on either side
constexpr int32_t kCurvatureReach = 5;    // samples on either side of the examined one
constexpr int32_t kNotchShift = 10;       // samples the apex moves for a two-humped P wave
constexpr int32_t kFlatOnsetReach = 30;   // samples: a refined onset this far from the apex on a flat chord
constexpr float kShortPq = 30.0f;         // samples from the P onset to a high QRS start
constexpr int kSignificantWaveHeight = 60;  // units
constexpr float kShortPDuration = 15.0f;  // samples: a P this short loses the whole swing
constexpr float kOnTInterval = 52.0f;     // samples from P onset to QRS onset of a wave on the previous T
constexpr int32_t kOnTReach = 10;         // samples after the previous T end
constexpr float kLongNoP5Interval = 60.0f;
constexpr float kShortestDuration = 10.0f;  // samples: a duration counts only above this
constexpr float kLongestDuration = 50.0f;   // and below this

// F4 and F5: the refined onset and end.
class PWaveEnds {
public:
    explicit PWaveEnds(PWaveCycle& c) : c_(c), p(c.points), levels(c.levels), analysis(c.analysis) {}

    // F4: false when the onset lies far before the apex on a flat chord
    // (no interval, no duration).
    bool Onset();
    // F5: false when the refined end does not lie right of the refined
    // onset (the lead and cycle are marked failed, the checks follow).
    bool End();

private:
    PWaveCycle& c_;
    CheckedArray<int32_t, 1, kCyclePoints>& p;
    CheckedArray<int32_t, 1, kCyclePoints>& levels;
    const OneLeadSignal& analysis;
    int32_t best_ = 0;
};

bool PWaveEnds::Onset() {
    const int16_t n = c_.wa.noise.NoiseLevel[c_.lead];
    int w = c_.polarity;
    int32_t start = p[1], apex = p[4];
    int32_t h = levels[4];
    if (p[3] > 0) {
        if (levels[3] < 3 && 0.5f * static_cast<float>(std::abs(levels[4])) > static_cast<float>(std::abs(levels[3]))) {
            start = p[3];
        } else {
            w = -c_.polarity;
            apex = p[3];
            h = levels[3];
        }
    }
    int32_t best = start;
    if (c_.shape_codes[7] == kTwoHumpedP && n == 0 && p[3] == 0) apex -= kNotchShift;

    float bc = 0.0f;
    int bf = 0;
    int32_t x = start - 1 < kFirstRefinedSample ? kFirstRefinedSample : start - 1;
    int32_t dv = 0;
    for (;;) {
        if (x > apex - kCurvatureReach) break;
        if (x > apex - 10 && bc >= 2.5f * static_cast<float>(n) + 2.0f) break;
        if (dv * w >= n + 3) break;
        dv = c_.AnalysisHeight(x);
        const int cv = w * (analysis[x - kCurvatureReach] + analysis[x + kCurvatureReach] - 2 * analysis[x]);
        const int fl = (w * (analysis[x - kCurvatureReach] - analysis[x]) > 2 &&
                        w * (analysis[x + kCurvatureReach] - analysis[x]) > 2)
                           ? 1
                           : 0;
        if (bc + 1.0f < static_cast<float>(cv) && fl >= bf) {
            bc = static_cast<float>(cv);
            best = x;
            bf = fl;
        }
        if (dv * w < 2 && (bc < 3.0f || static_cast<float>(cv) > bc)) best = x;
        if (cv < 0 && x <= apex - 10 && dv * w < ExtendedProduct(0.4, h)) {
            if ((-bc > static_cast<float>(cv) && (dv * w < n + 2 || dv * w < 5)) ||
                ExtendedProduct(0.25, h) >= dv * w) {
                bc = 0.0f;
                bf = 0;
            }
        }
        ++x;
    }
    best_ = best;
    p[1] = c_.NearestValued(best);
    if (p[3] > 0 && p[1] >= p[3]) p[3] = 0;
    if (apex - best > kFlatOnsetReach) {
        const float slope =
            static_cast<float>(static_cast<double>(analysis[apex] - analysis[best]) / static_cast<double>(apex - best));
        if (std::fabs(slope) < 0.25f) return false;
    }
    // The interval to the QRS onset, or to the anchor when that lies between.
    int32_t q = p[6];
    if (p[7] == 0 && p[8] > p[6]) q = RoundHalfEven((static_cast<double>(p[6]) + p[8]) / 2.0);
    const int32_t anchor = c_.work.CycleAnchor;
    c_.measures[25] = static_cast<float>(best < anchor && anchor < q ? anchor - best : q - best);
    if (best > kCurvatureReach)
        c_.work.POnsetCurvature =
            SaturateInt16(std::abs(2 * analysis[best] - analysis[best - kCurvatureReach] - analysis[best + kCurvatureReach]));
    return true;
}

bool PWaveEnds::End() {
    CycleDelineationWork& w = c_.work;
    const int16_t n = c_.wa.noise.NoiseLevel[c_.lead];
    int sg = c_.polarity;
    int32_t apex = p[4];
    int32_t h = levels[4];
    int32_t start = p[5] > 0 ? p[5] : p[6] - p[4] >= 10 ? p[6] - 5 : p[6] - p[4] > 5 ? p[4] + 5 : p[6];
    if (p[3] > 0 && std::abs(levels[4]) < 3 && std::abs(levels[4]) < std::abs(levels[3]) / 2.0) {
        sg = -c_.polarity;
        apex = p[3];
        h = levels[3];
        start = p[4];
    }
    if (c_.shape_codes[7] == kTwoHumpedP && n == 0) apex += kNotchShift;

    float bc = 0.0f;
    int32_t best_end = start;
    const int32_t base = c_.AnalysisHeight(start);
    int32_t dv = 0;
    for (int32_t x = start; x > apex && x - kCurvatureReach >= 1; --x) {
        if (dv * sg >= 4 && (dv - base) * sg >= ExtendedProduct(0.35, h)) break;
        dv = c_.AnalysisHeight(x);
        const int32_t right = x + kCurvatureReach < p[6] ? x + kCurvatureReach : p[6];
        const int cv = sg * (analysis[x - kCurvatureReach] + analysis[right] - 2 * analysis[x]);
        const int32_t rise = (dv - base) * sg;
        if (bc + 1.0f < static_cast<float>(cv)) {
            bc = static_cast<float>(cv);
            best_end = x;
        } else if (rise < 2) {
            best_end = x;
        } else if (rise < 3 && best_ > w.ExpectedPoint5) {
            best_end = x;
        } else if (dv * sg <= ExtendedProduct(0.4, h) && (bc < 3.0f || static_cast<float>(cv) >= bc)) {
            best_end = x;
        } else if (cv < 0 && x >= apex + 10 && ExtendedProduct(0.25, h) > rise && -bc > static_cast<float>(cv) &&
                   rise < n + 2) {
            bc = 0.0f;
        }
    }
    if (c_.shape_codes[7] == kTwoHumpedP && n > 2) c_.shape_codes[7] = 0;
    int32_t best = best_;
    if (best_end <= best) {
        c_.wa.points.DelineationFailed[c_.lead][c_.cycle] = kDelineationFailedFlag;
        return false;
    }

    // The flattest chord between the refined ends and the points.
    auto chord = [&](int32_t from, int32_t to) {
        return static_cast<float>(static_cast<double>(analysis[to] - analysis[from]) / static_cast<double>(to - from));
    };
    auto steep = [](float x) { return std::fabs(static_cast<long double>(x)) > Extended(0.2); };
    float sl = chord(best, best_end);
    if (steep(sl) && p[1] != best && p[1] > 0 && p[1] < best_end) {
        const float s1 = chord(p[1], best_end);
        if (std::fabs(s1) < std::fabs(sl)) {
            sl = s1;
            best = p[1];
        }
    }
    const int32_t e = p[5] > 0 ? p[5] : p[6];
    if (steep(sl) && best_end != e && best < e) {
        const float s1 = chord(best, e);
        if (std::fabs(s1) < std::fabs(sl)) {
            sl = s1;
            best_end = e;
        }
    }
    c_.measures[24] = static_cast<float>(best_end - best);
    if (c_.measures[24] > c_.measures[25]) c_.measures[24] = c_.measures[25];
    return true;
}

}  // namespace

PWavePart PWaveCycle::Parameters() {
    auto& p1 = measures[1];
    auto& p2 = measures[2];
    auto& p3 = measures[3];
    auto& p17 = measures[17];
    auto& p24 = measures[24];
    auto& p25 = measures[25];
    const int16_t noise = wa.noise.NoiseLevel[lead];
    bool checks_only = points[4] == 0;

    if (!checks_only) {
        // F1, F2.
        bool one_phase = true;
        if (points[3] != 0) {
            if ((polarity > 0 && levels[3] > -3) || (polarity < 0 && levels[3] < 2)) {
                levels[1] = levels[3];
                points[1] = points[3];
                levels[3] = 0;
                points[3] = 0;
                return PWavePart::kValidation;
            }
            if (polarity > 0) {
                if ((work.ExpectedPoint1 > 0 && points[3] <= work.ExpectedPoint1 + 5 && -levels[3] < levels[4]) ||
                    levels[4] >= -4 * levels[3] || (levels[4] >= -levels[3] && points[4] - points[3] > 20)) {
                    points[1] = points[3];
                    points[2] = points[3] = 0;
                    relabelled = 1;
                    return PWavePart::kJunction;
                }
                if ((-levels[3] > levels[4] && points[6] - points[4] < 20) || -levels[3] >= 4 * levels[4]) {
                    polarity = -1;
                    points[5] = points[4];
                    points[4] = points[3];
                    points[3] = 0;
                    levels[4] = levels[3];
                    levels[3] = 0;
                } else {
                    shape_codes[1] = kBiphasicP;
                    p1 = static_cast<float>(levels[4]);
                    p2 = static_cast<float>(-levels[3]);
                    one_phase = false;
                }
            } else {
                const bool wide = (points[5] > 0 && points[5] - points[1] >= 30 && points[6] - points[5] <= 5) ||
                                  (points[5] == 0 && points[6] - points[1] >= 30 && points[3] - points[1] <= 20);
                const auto ratio = [](int32_t x, int32_t y) {
                    return std::fabs(static_cast<double>(x) / static_cast<double>(y)) < 4.0;
                };
                if (2 * levels[4] * polarity < levels[3] && levels[4] * polarity < 4 && wide) {
                    levels[4] = levels[3];
                    polarity = static_cast<int16_t>(-polarity);
                    points[5] = points[4];
                    points[4] = points[3];
                    points[3] = 0;
                } else if ((levels[3] > 4 && std::abs(levels[4]) > 4) ||
                           (levels[3] > 1 && std::abs(levels[4]) > 1 && ratio(levels[3], levels[4]) &&
                            ratio(levels[4], levels[3]))) {
                    shape_codes[1] = kBiphasicP;
                    p1 = static_cast<float>(levels[3]);
                    p2 = static_cast<float>(-levels[4]);
                    p17 = MeasureSlopeAngle(lead, polarity < 0 ? points[3] : points[4]);
                    one_phase = false;
                } else if (levels[4] * polarity < levels[3] + 2) {
                    levels[4] = levels[3];
                    polarity = static_cast<int16_t>(-polarity);
                    points[5] = points[4];
                    points[4] = points[3];
                    points[3] = 0;
                } else {
                    if (work.CycleAnchor - points[3] >= 26) points[1] = points[3];
                    points[3] = 0;
                }
            }
        }
        if (one_phase) {
            if (polarity > 0) {
                p1 = static_cast<float>(levels[4]);
                if (levels[5] < 0 && std::abs(levels[5]) < std::abs(levels[4])) p1 = p1 - static_cast<float>(levels[5]);
                p17 = MeasureSlopeAngle(lead, points[4]);
                if (p1 > kDistinctHeight) shape_codes[1] = kUprightP;
                if (p1 > 5.0f && shape_codes[7] != kTwoHumpedP && points[1] > 0 && points[4] > 0 && points[5] > 0)
                    MarkDoublePWave(lead);
            } else {
                p2 = static_cast<float>(-levels[4]);
                if (levels[5] > 0 && std::abs(levels[5]) < std::abs(levels[4])) p2 = static_cast<float>(levels[5]) + p2;
                if (p2 > kDistinctHeight) shape_codes[1] = kInvertedP;
            }
        }

        // F3 to F6.
        p3 = p1 + p2;
        if (!(points[1] == 0 || (stage_values.PLongChordFlag == 0 && levels[4] < 15))) {
            PWaveEnds ends(*this);
            // Without a credible onset or end the type is not checked again.
            if (!ends.Onset() || !ends.End()) checks_only = true;
        }
        if (!checks_only && ((shape_codes[1] == kUprightP && p1 < kDistinctHeight) ||
                             (shape_codes[1] == kInvertedP && p2 < kDistinctHeight)))
            shape_codes[1] = kNoDistinctP;
    }

    // F7.
    if (0.0f < p25 && p25 < kShortPq && levels[4] > 5 && levels[11] > levels[9] && levels[9] - levels[10] < 20 &&
        (levels[9] < kSignificantWaveHeight || levels[9] < ExtendedProduct(0.6, levels[10])) && levels[11] > 50)
        shape_codes[2] = kWaveBeforeQrs;
    if (cycle > 0) {
        const int16_t swing = wa.noise.InterbeatSwing[lead][cycle];
        if (swing > 0) {
            // A P wave longer than 15 samples loses 3/5 of the swing.
            const int32_t three_fifths = RoundHalfEven(static_cast<double>(ExtendedProduct(0.6, swing)));
            const float cut = static_cast<float>(p24 <= kShortPDuration ? swing : three_fifths);
            p1 = p1 - cut < 0.0f ? 0.0f : p1 - cut;
            p2 = p2 - cut < 0.0f ? 0.0f : p2 - cut;
            p3 = p2 + p1;
            if (p3 < 2.0f) p25 = p24 = 0.0f;
        }
    }
    if (p25 > kOnTInterval && cycle > 1 && points[1] - wa.twave.TEnd[group][cycle - 1] <= kOnTReach &&
        (p24 > 42.0f || (lead >= 7 && lead <= 11 && (p24 >= 30.0f || (p24 >= 25.0f && p17 < 30.0f))))) {
        const auto& prev = wa.points.CycleMeasures[lead][cycle - 1];
        const bool on_t = (polarity > 0 && prev[13] > 3.0f && p1 / 10.0f * 4.0f < prev[13] && p2 == 0.0f) ||
                          (polarity < 0 && prev[14] > 3.0f && p2 / 10.0f * 4.0f < prev[14] && p1 == 0.0f);
        if (on_t) {
            // The wave follows the previous cycle's T wave.
            wa.points.Point19Level[lead][cycle - 1] = ToInt16(RoundHalfEven(p3));
            p25 = p24 = 0.0f;
            return PWavePart::kDone;
        }
    }
    if (points[5] == 0 && (p25 >= kLongNoP5Interval || shape_codes[1] == kBiphasicP)) p24 = 0.0f;
    if (p3 < kDistinctHeight || p3 < ExtendedProduct(1.4, noise)) p24 = 0.0f;
    if (p24 <= kShortestDuration || p24 >= kLongestDuration) p24 = 0.0f;
    if (cycle == 0) return PWavePart::kDone;
    if (pwaves_moved == 0 && points[4] > 0) {
        const int32_t apex = points[4];
        FindPWaves(group, lead, cycle);
        if (points[4] > 0 && points[4] != apex) {
            pwaves_moved = 1;
            return PWavePart::kValidation;
        }
    }
    if (cycle > 1) {
        const int16_t hump = wa.points.THumpHeight[lead][cycle - 1];
        const float prev3 = wa.points.CycleMeasures[lead][cycle - 1][cycle_field::kP];
        if (1.5f * p3 < hump && 1.5f * prev3 < hump && p3 < kDistinctHeight && prev3 < kDistinctHeight)
            p1 = p2 = p3 = p25 = p24 = 0.0f;
    }
    return PWavePart::kDone;
}

}  // namespace ecg
