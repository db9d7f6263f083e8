// Labelling of the QRS waves of one lead and cycle and the QRS measures:
//   1. the R wave (point 9) against the lead's noise;
//   2. without a real R wave the R' becomes the R, or the onset moves;
//   3. the notch mark of a small R before a deeper S;
//   4. the Q wave: its depth, start and duration;
//   5. an upright point 12 after an upright R' ends the QRS;
//   6. upright waves no larger than the atrial waves are dropped, and in a
//      flutter the slow fall of a flutter wave after a wide complex is no
//      S wave (6b);
//   7. the upright waves: R alone, R' alone, or both (a terminal notch, a
//      small R', two merged waves, or R and R' kept apart);
//   8. the depths, the shape codes, the QRS duration at the refined QRS
//      end, the S duration, the upright minus downward duration, the width
//      at 40 % and (8g) the S width at half depth.
// Heights and depths are positive signal units, durations samples.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/delineation/cycle_points.h"
#include "analysis/delineation/st_t_stage.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int kMinQDepth = 3;  // units: a shallower Q wave is no Q wave

// The fast limb of a flutter wave after the QRS end: a run of samples that
// each move at least kLimbStep units the same way (after at most
// kTopSamples of its rounded top), kLimbHeight units in all,
// on a level stretch of kLevelSamples samples within kLevelSpread units, or
// one that runs into the foot the limb's way by at most kSlowApproachShare
// of the limb's height.
// Flutter waves count at a rate within the flutter band (per minute) and at
// least kAtrialWavesPerBeat of them to a beat (2:1 conduction gives 2).
constexpr int32_t kLimbStep = 2;
constexpr int32_t kTopSamples = 3;  // samples of the limb's rounded top before the end
constexpr int32_t kLimbHeight = 10;
constexpr int32_t kLevelSamples = 4;
constexpr int32_t kLevelSpread = 2;
// The most the trace before the foot may stand beyond it on the side away
// from the limb's top, as a share of the limb's height.
constexpr double kSlowApproachShare = 0.2;
constexpr int16_t kMeasuredAtrialWaves = 2;
constexpr int16_t kLowestFlutterRate = 250;
constexpr int16_t kHighestFlutterRate = 350;
constexpr double kAtrialWavesPerBeat = 1.5;
constexpr double kSamplesPerMinute = 60.0 * kAnalysisRate;

// Flutter waves measured between the complexes of the recording.
bool FlutterWavesMeasured(const WorkArea& wa) {
    const int16_t rate = wa.atrial.AtrialRate;
    const int16_t mean_rr = wa.cycles.MeanRrInterval;
    return wa.atrial.AtrialAmplitudeSum > kMeasuredAtrialWaves &&
           rate >= kLowestFlutterRate && rate <= kHighestFlutterRate && mean_rr > 0 &&
           static_cast<double>(rate) * mean_rr >= kAtrialWavesPerBeat * kSamplesPerMinute;
}

// The foot of a flutter wave's fast limb that the QRS end (`end`) was placed
// on, on the analysis signal: the limb walked back from the end to where its
// samples stop moving steeply one way, when it is tall enough and the trace
// before its foot stays level or runs slowly into it the same way (the wave
// rises or falls from the plateau after the S wave, or from the S wave's
// return on an early T wave, not from a turn of the QRS).  `end` where there
// is no such limb; the foot stays after `first`.
int32_t FootOfFlutterLimb(const StTCycle& c, int32_t first, int32_t end) {
    const auto& a = c.analysis;
    // The end may stand on the rounded top of the limb.
    int32_t top = end;
    while (top - 1 > first && end - top < kTopSamples && std::abs(a[top] - a[top - 1]) < kLimbStep) --top;
    const int32_t way = a[top] > a[top - 1] ? 1 : (a[top] < a[top - 1] ? -1 : 0);
    if (way == 0) return end;
    int32_t foot = top;
    while (foot - 1 > first && way * (a[foot] - a[foot - 1]) >= kLimbStep) --foot;
    const int32_t height = std::abs(a[top] - a[foot]);
    if (height < kLimbHeight || foot - kLevelSamples <= first) return end;
    for (int32_t k = 1; k <= kLevelSamples; ++k) {
        const int32_t d = a[foot - k] - a[foot];
        if (std::abs(d) <= kLevelSpread) continue;
        // The trace may run into the foot the limb's way, slowly (the S
        // wave's return with an early T wave rising under it): no turn of
        // the complex stands at the foot.
        if (way * d < 0 && std::abs(d) <= kSlowApproachShare * height) continue;
        return end;
    }
    return foot;
}

// The flutter wave before the QRS: where the onset (`onset`) stands at the
// start of a rounded flutter wave that rises the way of the complex's main
// wave (`apex`) and stops, level or falling back, before the steep limb to
// that wave, the QRS starts at the foot of the limb: the limb walked back
// from the apex to where its samples stop moving steeply one way, tall
// enough, the trace before its foot level or turned back (a dip or a
// plateau), and the trace between the onset and the foot once further from
// the apex than the foot (a wave rose to the foot, not a Q wave fell to it).
// The wave is no part of the complex only where it is low beside the main
// wave (kFlutterHumpShare of the main wave's height over the stretch's far
// end) and slow beside its limb (its steepest step kFlutterHumpSlopeShare of
// the limb's); a notch or a first wave of the complex itself stands higher
// or rises as steeply.  `onset` where there is no such wave.
constexpr double kFlutterHumpShare = 0.4;
constexpr double kFlutterHumpSlopeShare = 0.6;

int32_t FootOfFlutterUpstroke(const StTCycle& c, int32_t onset, int32_t apex) {
    const auto& a = c.analysis;
    if (onset < 1 || apex - onset <= kLevelSamples + 1) return onset;
    for (int32_t x = onset; x <= apex; ++x)
        if (a[x] == kNoSample) return onset;
    // The apex may stand on the rounded top of the limb.
    int32_t top = apex;
    while (top - 1 > onset && apex - top < kTopSamples && std::abs(a[top] - a[top - 1]) < kLimbStep) --top;
    const int32_t way = a[top] > a[top - 1] ? 1 : (a[top] < a[top - 1] ? -1 : 0);
    if (way == 0) return onset;
    int32_t foot = top;
    int32_t limb_step = 0;
    while (foot - 1 > onset && way * (a[foot] - a[foot - 1]) >= kLimbStep) {
        if (way * (a[foot] - a[foot - 1]) > limb_step) limb_step = way * (a[foot] - a[foot - 1]);
        --foot;
    }
    if (way * (a[top] - a[foot]) < kLimbHeight || foot - kLevelSamples < onset) return onset;
    for (int32_t k = 1; k <= kLevelSamples; ++k)
        if (way * (a[foot - k] - a[foot]) < -kLevelSpread) return onset;
    // The stretch from the onset to the foot, the way of the apex.
    int32_t low = way * a[foot], high = way * a[foot], hump_step = 0;
    for (int32_t x = onset; x < foot; ++x) {
        low = std::min(low, way * a[x]);
        high = std::max(high, way * a[x]);
        hump_step = std::max(hump_step, std::abs(a[x + 1] - a[x]));
    }
    if (way * a[foot] - low <= kLevelSpread) return onset;
    if (static_cast<double>(high - low) > kFlutterHumpShare * static_cast<double>(way * a[apex] - low)) return onset;
    if (static_cast<double>(hump_step) > kFlutterHumpSlopeShare * static_cast<double>(limb_step)) return onset;
    return foot;
}

// The slow fall after a wide complex: where the trace runs on
// down from the last upright wave of a complex of kWideComplex samples or
// more into the trough at the QRS end (the S trough, or an end standing
// below the isoline), the downstroke of the complex ends where its steps
// first slow to kKneeShare of its steepest step.  A fall from there to the
// trough of kLimbHeight units or more whose steps all stay within
// kSlowFallShare of the steepest is the slow limb of a flutter wave (with
// the T wave it runs into), not an S wave of the complex: an S wave falls
// at the pace of the complex.  The knee; 0 where there is no such fall.
constexpr int32_t kWideComplex = 30;  // samples (0.12 s)
constexpr double kKneeShare = 0.25;
constexpr double kSlowFallShare = 0.4;

int32_t KneeBeforeSlowFall(const StTCycle& c, int32_t start, int32_t top, int32_t bottom) {
    const auto& a = c.analysis;
    if (top < 1 || bottom - top <= kLevelSamples) return 0;
    for (int32_t x = top; x <= bottom; ++x)
        if (a[x] == kNoSample) return 0;
    int32_t steepest = 0, at = top;
    for (int32_t x = top; x < bottom; ++x)
        if (a[x] - a[x + 1] > steepest) steepest = a[x] - a[x + 1], at = x;
    if (steepest < kLimbStep) return 0;
    int32_t knee = 0;
    for (int32_t x = at + 1; x < bottom; ++x)
        if (static_cast<double>(a[x] - a[x + 1]) <= kKneeShare * steepest) {
            knee = x;
            break;
        }
    if (knee == 0 || knee - start < kWideComplex || a[knee] - a[bottom] < kLimbHeight) return 0;
    for (int32_t x = knee; x < bottom; ++x)
        if (static_cast<double>(a[x] - a[x + 1]) > kSlowFallShare * steepest) return 0;
    return knee;
}

class QrsLabels {
public:
    explicit QrsLabels(StTCycle& c)
        : c_(c), p_(c.points), levels_(c.levels), measures_(c.measures), code_(c.shape_codes) {}

    void Run();

private:
    bool RealRWave() const;
    void WithoutRWave();
    void QWave();
    void AtrialWaves();
    void SlowFallAfterComplex();
    void UprightWaves();
    void BothUpright();
    void Depths();
    int32_t FlutterQrsStart() const;
    void SWidth();

    // A small wave stands before the R wave: shape code 2, whatever the
    // QRS-end side marked.
    void MarkWaveBeforeR() {
        code_[2] = 2;
        c_.work.EndSideWaveMark = 0;
    }
    void Clear(int n) {
        p_[n] = 0;
        levels_[n] = 0;
    }
    void Take(int to, int from) {
        p_[to] = p_[from];
        levels_[to] = levels_[from];
    }
    int32_t Fic(int a, int b) const { return FindIsolineCrossing(c_.lead, ToInt16(a), ToInt16(b)); }
    // Where an upright wave at point r ends: the crossing towards a
    // negative S wave, else the QRS end.
    int32_t End(int r) const { return p_[12] >= 1 && levels_[12] < 0 ? Fic(12, r) : p_[13]; }
    void SetField(int k, int32_t v) { measures_[k] = static_cast<float>(v); }

    StTCycle& c_;
    CheckedArray<int32_t, 1, kCyclePoints>& p_;
    CheckedArray<int32_t, 1, kCyclePoints>& levels_;
    CheckedArray<float, 1, kCycleMeasures>& measures_;
    CheckedArray<int16_t, 1, kCycleShapeCodes>& code_;
    int32_t r_start_ = 0, r_end_ = 0, s_end_ = 0;
    int32_t up_ = 0, down_ = 0;
};

void QrsLabels::Run() {
    if (!RealRWave()) WithoutRWave();
    // Step 3.
    if (code_[2] > 0 && 4 < levels_[9] && levels_[9] < 40 && levels_[9] < -levels_[10]) code_[2] = 0;
    QWave();
    // Step 5.
    if (levels_[11] > 0 && p_[12] > 0 && levels_[12] > 0) {
        Take(13, 12);
        Clear(12);
    }
    AtrialWaves();
    SlowFallAfterComplex();
    UprightWaves();
    Depths();
}

// Step 1.
bool QrsLabels::RealRWave() const {
    const WorkArea& wa = c_.wa;
    const int n = wa.noise.NoiseLevel[c_.lead];
    const int wl = wa.noise.LeadWidthLimit[c_.lead];
    const float half = 0.5f * static_cast<float>(n);
    const float rise = static_cast<float>(levels_[9] - levels_[7]);
    if (levels_[9] < 2 || static_cast<float>(levels_[9]) - half < 1 || levels_[9] - levels_[7] < 2) return false;
    if (rise - half < 2.4 && n > 3) return false;
    if (rise - 0.25f * static_cast<float>(n) < 4 && (n > 4 || wl > 20)) return false;
    if (rise - half < 5 && (n > 2 || wl > 3) && wa.params.DiagnosisGroupFlag != 0) return false;
    return true;
}

// Step 2.
void QrsLabels::WithoutRWave() {
    if (levels_[11] > 10 && -levels_[10] < levels_[11] && -levels_[7] < levels_[11]) {
        // The R' becomes the R wave, the trough before it the Q wave.
        if (levels_[10] < levels_[7]) {
            if (p_[7] == 0) {
                Take(6, 9);
                Take(8, 9);
            }
            Take(7, 10);
        }
        Take(9, 11);
        Clear(10);
        Clear(11);
        return;
    }
    if (levels_[9] < levels_[6] - 8) MarkWaveBeforeR();
    if (levels_[7] < -4 || p_[9] == 0) {
        // Without an upright wave to move to, the onset stays.
        Clear(7);
        Clear(9);
        p_[8] = p_[6];
    } else {
        // The onset moves to the small upright wave.
        Take(6, 9);
        Take(8, 9);
        Clear(7);
        Clear(9);
    }
}

// Step 4.
void QrsLabels::QWave() {
    const auto& a = c_.analysis;
    r_start_ = 0;
    if (p_[7] > 0 && p_[6] > 0) {
        SetField(4, -levels_[7] < kMinQDepth ? 0 : -levels_[7]);
        if (measures_[4] > 0) {
            // The Q wave starts where the signal first leaves the isoline
            // downward by more than 2 units.
            int32_t q_start = p_[7];
            int32_t before = p_[6] - 1;
            for (int32_t x = p_[6] - 1; x <= p_[7]; ++x) {
                if (a[x] == kNoSample) continue;
                if (static_cast<float>(a[x]) - c_.Isoline(x) < -2) {
                    q_start = before;
                    break;
                }
                before = x;
            }
            r_start_ = p_[9] >= 1 ? Fic(7, 9) : p_[11] >= 1 ? Fic(7, 11) : p_[13];
            SetField(26, r_start_ - q_start);
        }
    }
    if (r_start_ == 0) r_start_ = p_[8];
    if (code_[2] > 0 && (levels_[7] <= -10 || (levels_[7] <= 7 && measures_[26] >= 7))) code_[2] = 0;
}

// Step 6.
void QrsLabels::AtrialWaves() {
    const WorkArea& wa = c_.wa;
    if (wa.atrial.AtrialAmplitudeSum <= 0) return;
    auto small = [&](int32_t v) {
        return v < 2 * wa.atrial.AtrialWaveAmplitude[c_.lead] || (v < wa.atrial.AtrialAmplitudeMax && v < 20);
    };
    const int32_t e13 = c_.work.ExpectedPoint13;
    if (levels_[9] < levels_[11]) {
        if (small(levels_[9]) && (c_.work.CycleAnchor == 0 || p_[6] < c_.work.CycleAnchor)) {
            levels_[9] = 0;
            code_[6] = code_[3] = 0;
        }
    } else if (small(levels_[11]) &&
               (e13 == 0 || (e13 < p_[13] && (p_[12] == 0 || (e13 < p_[12] && small(levels_[12])))))) {
        Clear(11);
        Clear(12);
        code_[6] = code_[3] = 0;
    }
}

// Step 6b.  In a flutter conducted 2:1 through a wide complex (its sawtooth
// shown between the complexes, flutter_sawtooth.h) the wave after the
// complex may carry the trace on down from the complex's last upright wave
// into its trough, where the QRS end or the S trough was placed: the
// complex ends at the knee of its downstroke, and the trough is no S wave
// of it.
void QrsLabels::SlowFallAfterComplex() {
    if (c_.wa.atrial.SawtoothBetweenWideComplexes == 0) return;
    const int top = p_[11] >= 1 && levels_[11] > 0 ? 11 : (p_[9] >= 1 && levels_[9] > 0 ? 9 : 0);
    if (top == 0) return;
    const bool s_trough = p_[12] > p_[top];
    const int bottom = s_trough && levels_[12] < 0 ? 12 : (!s_trough && levels_[13] < 0 ? 13 : 0);
    if (bottom == 0 || p_[13] < p_[bottom]) return;
    const int32_t knee = KneeBeforeSlowFall(c_, p_[8], p_[top], p_[bottom]);
    if (knee == 0) return;
    if (bottom == 12) Clear(12);
    p_[13] = knee;
    levels_[13] = c_.AnalysisHeight(knee);
}

// Step 7.
void QrsLabels::UprightWaves() {
    if (p_[11] == 0) {
        if (levels_[9] > 0) {
            SetField(5, levels_[9]);
            SetField(7, levels_[9]);
            up_ = End(9) - r_start_;
        }
        code_[3] = measures_[7] > 0 ? 2 : 1;
        return;
    }
    if (p_[9] == 0) {
        if (levels_[11] > 0) {
            SetField(6, levels_[11]);
            SetField(7, levels_[11]);
            up_ = End(11) - r_start_;
        }
        code_[3] = measures_[7] > 0 ? 2 : 1;
        return;
    }
    BothUpright();
}

// Step 7 with both an R and an R' wave.
void QrsLabels::BothUpright() {
    const auto& d = c_.delineation;
    const int32_t dd = ToInt16(p_[12] >= 1 ? levels_[11] - levels_[12] : levels_[11] - levels_[13]);
    const int32_t w = p_[12] >= 1 ? p_[12] - p_[11] : p_[13] - p_[11];
    const bool v1v2 = c_.lead == 7 || c_.lead == 8;
    auto merged_mark = [&] {
        if (code_[3] == 5)
            code_[3] = 2;
        else
            code_[4] = 3;
    };
    // A terminal notch: the R' is a small step on the way down to the end.
    if (dd < 16 && w < 11 && levels_[12] >= 0 && (!v1v2 || dd < 6) && code_[14] <= 2) {
        if (p_[13] - p_[11] > 6 && dd <= 10) {
            if (p_[14] == 0) p_[14] = p_[13];
            p_[13] = p_[11];
        }
        code_[3] = 2;
        code_[4] = 3;
        if ((dd > 2 && w > 1) || (dd == 2 && w > 2)) code_[14] = 2;
        if ((dd > 10 && w > 2) || (dd > 20 && w > 1)) code_[6] = 6;
        Clear(11);
        SetField(5, levels_[9]);
        SetField(7, levels_[9]);
        Take(12, 10);
        Clear(10);
        r_end_ = Fic(12, 9);
        up_ = r_end_ - r_start_;
        return;
    }
    // A small R'.
    if (levels_[11] < 5) {
        if (levels_[9] < levels_[6] - 10) MarkWaveBeforeR();
        merged_mark();
        const int32_t e = p_[12] > 0 ? p_[12] : p_[13];
        const int32_t left_limit = p_[10] > 0 ? p_[10] : p_[9];
        int32_t a = p_[11];
        while (a > left_limit && d[a - 1] > d[e] - 3) --a;
        int32_t b = e;
        while (b < p_[13] && d[b + 1] < d[p_[11]] + 3) ++b;
        if (b - a >= 2 || (levels_[11] - levels_[10] >= 5 && levels_[11] - levels_[12] >= 5)) code_[6] = 6;
        Clear(11);
        SetField(5, levels_[9]);
        SetField(7, levels_[9]);
        if (p_[12] == 0 || levels_[10] < levels_[12]) Take(12, 10);
        Clear(10);
        r_end_ = Fic(12, 9);
        up_ = r_end_ - r_start_;
        return;
    }
    // Two upright waves over a shallow trough are merged unless both stand
    // clearly apart.
    if (c_.wa.run.VerificationMode == 0 && levels_[10] > -5) {
        const int noise = c_.wa.noise.NoiseLevel[c_.lead];
        const bool apart = dd >= 30 && levels_[9] - noise >= 10 && levels_[9] - levels_[10] >= 9 &&
                           levels_[11] - levels_[10] >= 9 &&
                           ((levels_[9] - levels_[10] >= 20 && levels_[11] - levels_[10] >= 20) || p_[11] - p_[9] >= 8);
        if (!apart && (levels_[10] > 15 || levels_[9] - levels_[10] < 20 || levels_[11] - levels_[10] < 20)) {
            merged_mark();
            if (levels_[11] - levels_[9] > 30 && levels_[9] - levels_[10] < 12 &&
                levels_[10] > c_.wa.stage_values.MinWaveHeight)
                MarkWaveBeforeR();
            if (p_[11] - p_[10] >= 2 && p_[10] - p_[9] >= 2 &&
                (p_[11] - p_[10] >= 4 || levels_[11] - levels_[10] >= 3) &&
                (p_[10] - p_[9] >= 4 || levels_[9] - levels_[10] >= 3) && levels_[9] >= 6)
                code_[6] = 6;
            Clear(10);
            r_end_ = End(11);
            up_ = r_end_ - r_start_;
            if (levels_[11] > levels_[9]) Take(9, 11);
            Clear(11);
            SetField(5, levels_[9]);
            SetField(7, levels_[9]);
            return;
        }
    }
    // R and R' kept apart.
    if (levels_[10] > 0) levels_[10] = 0;
    code_[3] = 5;
    SetField(6, levels_[11]);
    if (levels_[9] > 0) SetField(5, levels_[9]);
    SetField(7, levels_[9] >= levels_[11] ? levels_[9] : levels_[11]);
    r_end_ = Fic(10, 9);
    up_ = r_end_ - r_start_;
    s_end_ = Fic(10, 11);
    down_ += s_end_ - r_end_;
    up_ += End(11) - s_end_;
}

// Step 8.
void QrsLabels::Depths() {
    const auto& d = c_.delineation;
    // Depths of the troughs.
    if (p_[10] == 0) {
        if (levels_[12] < 0) {
            SetField(9, -levels_[12]);
            SetField(10, -levels_[12]);
        }
    } else {
        SetField(8, -levels_[10]);
        if (levels_[12] < 0) SetField(9, -levels_[12]);
        measures_[10] = measures_[8] > measures_[9] ? measures_[8] : measures_[9];
        if (code_[6] != 5 && measures_[8] > 0 && measures_[9] > 0) code_[6] = 6;
    }
    if (code_[3] == 5) {
        code_[3] = 2;
        if (measures_[5] > 3 && (measures_[6] > 10 || (measures_[6] > measures_[5] / 2 && measures_[6] > 5)))
            code_[6] = 5;
        else if (measures_[9] > 3)
            code_[6] = 6;
    }
    // The QRS end moves back over the flat tail after the last turn; point
    // 13 itself stays.
    int32_t last_turn = p_[13];
    for (int n = 9; n <= 12; ++n)
        if (p_[n] != 0) last_turn = p_[n];
    int32_t end = p_[13];
    if (last_turn < p_[13]) {
        const int32_t lim = p_[13] - RoundHalfEven(static_cast<double>(Extended(0.7) * (p_[13] - last_turn)));
        // In a flutter the end may stand on the fast limb of the wave that
        // follows the QRS: the duration ends before the limb, and the flat
        // tail is walked from its foot on the analysis signal.
        const bool flutter = FlutterWavesMeasured(c_.wa) && p_[9] >= 1 && p_[9] < p_[13];
        const int32_t foot = flutter ? FootOfFlutterLimb(c_, p_[9], p_[13]) : p_[13];
        const OneLeadSignal& tail = foot < p_[13] ? c_.analysis : d;
        end = foot;
        for (int32_t x = foot - 1; x >= lim; --x) {
            if (tail[x] == kNoSample) continue;
            const double step = static_cast<double>(tail[x] - tail[end]) / static_cast<double>(end - x);
            if (!(std::fabs(step) < 3)) break;
            end = x;
        }
    }
    SetField(28, end - FlutterQrsStart());
    // S duration.
    if ((p_[10] != 0 || p_[12] != 0) && (p_[12] != 0 || levels_[10] < 0)) {
        if (levels_[9] <= 0 && levels_[11] <= 0) {
            measures_[27] = measures_[28];
            down_ = end - p_[8];
        } else {
            int32_t s = 0;
            if (p_[12] == 0) {
                s = Fic(10, 9);
                if (levels_[11] > 0) end = Fic(10, 11);
            } else {
                s = levels_[11] > 0 ? Fic(12, 11) : Fic(12, 9);
            }
            SetField(27, end - s);
            if (levels_[12] < 0) down_ += end - s;
        }
    }
    SetField(22, up_ - down_);
    WidthAtLevel(c_.lead);
    if (measures_[23] < 0 || measures_[23] > measures_[28]) measures_[23] = 0;
    SWidth();
}

// The start of the QRS duration: the upstroke foot, in a flutter the foot of
// the limb to the main wave where a flutter wave stands between the onset and
// that limb.  The main wave is the largest of the R, the trough after it and
// the R'.
int32_t QrsLabels::FlutterQrsStart() const {
    if (!FlutterWavesMeasured(c_.wa)) return p_[8];
    int main = 0;
    for (const int n : {9, 10, 11})
        if (p_[n] > p_[8] && (main == 0 || std::abs(levels_[n]) > std::abs(levels_[main]))) main = n;
    return main == 0 ? p_[8] : FootOfFlutterUpstroke(c_, p_[8], p_[main]);
}

// Step 8g: the S width at half its depth, on the analysis signal.
void QrsLabels::SWidth() {
    const auto& a = c_.analysis;
    measures_[30] = 0;
    if (p_[10] == 0 && p_[12] == 0) return;
    bool at10 = p_[12] == 0;
    if (p_[10] != 0 && p_[12] != 0)
        at10 = (levels_[10] < levels_[12] && levels_[11] < 10) || (levels_[10] < 3 * levels_[12] && levels_[12] > -20);
    const int32_t sp = at10 ? p_[10] : p_[12];
    const int32_t h =
        RoundHalfEven(static_cast<double>(0.5 * static_cast<long double>(at10 ? levels_[10] : levels_[12])));
    int32_t x = 0;
    if (at10)
        x = p_[9] >= 1 ? p_[9] : p_[6];
    else
        x = (p_[11] >= 1 && levels_[11] > 10) ? p_[11] : p_[9] >= 1 ? p_[9] : p_[6];
    const int32_t level = ToInt16(a[p_[6]] + h);
    for (; x < sp; ++x)
        if (a[x] != kNoSample && a[p_[6]] - a[x] >= 10 && a[x] <= level) break;
    int32_t y = p_[13];
    for (; y > sp; --y)
        if (a[y] != kNoSample && a[p_[13]] - a[y] >= 10 && a[y] <= level) break;
    const int32_t width = y - x + 1;
    measures_[30] = (width < 0 || static_cast<float>(width) > measures_[28]) ? 0.0f : static_cast<float>(width);
}

}  // namespace

void LabelQrsWaves(StTCycle& c) { QrsLabels(c).Run(); }

}  // namespace ecg
