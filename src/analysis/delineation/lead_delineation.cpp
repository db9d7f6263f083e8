// Delineation of one lead within a cycle: the window from the previous
// cycle's T end to this cycle's T end, the isoline line from the reference
// just before the QRS onset, the line-fit tests of the isoline on either
// side, the leftward walk with the QRS-onset and P-wave steps, the rightward
// walk with the QRS-end and ST-T steps, and the copy of the working record
// into the lead's tables.  Its steps:
//   1. reset of the working record;
//   2. a lead without a main peak, of cycle class 4 and above, or without any
//      valued sample is not delineated (flag 2);
//   3. the isoline reference: the valued sample before the anchor, or the
//      lead's QRS onset when that lies nearer the lead's isoline line;
//   4. the left window end after the previous cycle's T wave;
//   5. the short-window correction towards the line from the previous QRS
//      onset;
//   6. window ends, levels, isoline slope and rise;
//   7. the two sides, each behind its line-fit test;
//   8. storing.
// In a flutter the stretch before the QRS of a lead that the first round
// could hardly delineate is a flutter wave's limb, not the isoline: the
// left line-fit test of its second round reads the drift between the
// lead's complexes, and its QRS onset is kept on the complex.
#include <cmath>
#include <cstdlib>

#include "analysis/cycle_geometry.h"
#include "analysis/delineation/delineation.h"
#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {
namespace {

constexpr int kLeftFitLimit = 18;     // degrees, times LeadAngleFactor
constexpr int kRightFitLimit = 14;    // degrees, times LeadAngleFactor
constexpr int kShortFitSpan = 15;     // a shorter left isoline always passes its test
constexpr int kShortWindow = 30;      // samples between window start and isoline reference
constexpr int kRiseLimit = 12;        // units the isoline reference must stand above both ends
constexpr int kNoisyLead = 5;         // NoiseLevel from which shape code 2 is dropped
constexpr int16_t kSmallWaveMark = 2;  // shape code 2: a small extra wave by the QRS
// Atrial waves of a flutter: their summed typical height above this (signal
// units), their rate (per minute) above the fastest atrial tachycardia and
// at most the flutter band's top, and at least this many of them to a beat.
constexpr int16_t kMeasuredAtrialWaves = 2;
constexpr int16_t kFastestAtrialTachycardia = 200;
constexpr int16_t kFastestFlutterRate = 350;
constexpr double kAtrialWavesPerBeat = 1.5;
constexpr double kSamplesPerMinute = 60.0 * kAnalysisRate;
// Lead II, where a flutter's sawtooth stands tallest.
constexpr int16_t kLeadII = 2;

int32_t Nvs(int16_t lead, long long p) { return NearestDelineationSample(lead, ToInt32(p)); }

void ResetWorkingRecord(int16_t lead) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.cycle_work;
    w.CurrentLeadName = wa.layout.LeadNames[lead];
    w.OnsetBeforeCandidate[lead] = 0;
    w.CycleParams.Fill(0.0f);
    w.CycleShapeCodes.Fill(0);
    w.CyclePoints.Fill(0);
    w.PSearchResult = 0.0f;
    w.CycleTHumpPosition = 0;
    w.CycleTHumpEnd = 0;
    w.CycleTHumpHeight = 0;
    w.ExtraWavePos = 0;
    w.ExtraWaveAmp = 0;
    w.PostTWaveLevel = 0;
    w.CycleTPolarity = 0;
    w.POnsetCurvature = 0;
    w.EndSideWaveMark = 0;
    if (wa.run.PacemakerMode) {
        w.PacingSpikeFlag = 0;
        w.PacingSpikeValues.Fill(0);
    }
}

// Step 3.
void PlaceIsolineReference(int16_t lead, int16_t cycle, int16_t pass) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.cycle_work;
    const auto& ds = wa.delin.DelineationSignal[lead];
    int32_t& onset = wa.lead_complexes.LeadQrsOnset[lead][cycle];
    w.IsolineRefPos = Nvs(lead, static_cast<long long>(w.CycleAnchor) - 1);
    const int32_t ref = wa.beatpass.LeadIsolineReference[lead][cycle];
    const float slope = wa.beatpass.LeadIsolineSlope[lead][cycle];
    if (wa.delineation_control.DelineationRound == 1 && pass == 1 && onset > 0 &&
        wa.beatpass.LeadIsolineLength[lead][cycle] > 0 && slope > -100.0f && ref > 2) {
        // Distance of sample x from the lead's isoline line.
        auto d = [&](int32_t x) {
            return static_cast<float>(static_cast<float>(static_cast<float>(x - ref) * slope) +
                                      static_cast<float>(ds[ref] - ds[x]));
        };
        if (std::fabs(d(onset)) < std::fabs(d(w.IsolineRefPos))) w.IsolineRefPos = onset;
    }
    if (onset == 0) onset = w.IsolineRefPos;
}

// Step 4, for cycles after the first: the window starts after the previous
// cycle's T wave as the group and the lead placed it.
void PlaceLeftWindowEnd(int16_t group, int16_t lead, int16_t cycle) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.cycle_work;
    const auto& ds = wa.delin.DelineationSignal[lead];
    const int16_t prev = cycle - 1;
    const int32_t gp18 = wa.points.GroupPoint18[group][prev];
    const int32_t gp20 = wa.points.GroupPoint20[group][prev];
    const auto& pp = wa.points.LeadCyclePoints[lead][prev];
    const bool prev_delineated = wa.points.DelineationFailed[lead][prev] == kDelineated;
    int32_t& left = w.WindowLeft;

    if (left < gp20) {
        if (w.ExpectedPoint1 != 0 && w.ExpectedPoint1 < gp20) {
            if (wa.beatpass.CycleRrIntervals[group][prev] > wa.cycles.MeanRrInterval - wa.selection.Point1Offset)
                left = Nvs(lead, static_cast<long long>(w.ExpectedPoint1) - 5);
            if (left < gp18) left = Nvs(lead, gp18);
        } else {
            left = Nvs(lead, gp20);
        }
    } else if (left < gp18) {
        left = Nvs(lead, gp18);
    } else if (prev_delineated) {
        if (pp[20] > 0 && pp[20] >= gp18)
            left = Nvs(lead, pp[20]);
        else if (pp[18] > 0 && pp[18] >= gp18)
            left = Nvs(lead, pp[18]);
    }

    // T-wave tail: where the previous T wave ends on a slope, the window
    // start follows the slope down towards the isoline reference's level.
    const int32_t p16 = pp[16], p17 = pp[17], p18 = pp[18], p20 = pp[20];
    if (p18 > 0 && p20 == p18 && p18 >= left) {
        const int32_t v = p17 > 0 ? p17 : p16 > 0 ? p16 : 0;
        if (v > 0) {
            const int t = ds[v] - ds[p18];
            if (std::abs(t) > 5) {
                // One step 5 samples on from base, taken when it comes nearer
                // the reference level and falls with the tail.
                auto step = [&](int32_t base) {
                    const int32_t x = Nvs(lead, static_cast<long long>(base) + 5);
                    const int ref = ds[w.IsolineRefPos];
                    if (std::abs(ref - ds[x]) <= std::abs(ref - ds[left]) &&
                        ((t > 0 && ds[left] - ds[x] >= 3) || (t < 0 && ds[left] - ds[x] <= -3)))
                        left = x;
                };
                step(p18);
                step(left);
            }
        }
    }
    if (prev_delineated && p20 > 0 && p20 < left - 5) left = p20;
}

// Step 5: a window start fewer than 30 samples before the isoline reference
// is moved, when the isoline from the previous QRS onset is much flatter
// than the one over the window, to the sample nearest that line among the
// extrema around it.  False when the lead cannot be delineated.
bool CorrectShortWindow(int16_t group, int16_t lead, int16_t cycle) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.cycle_work;
    const auto& ds = wa.delin.DelineationSignal[lead];
    const auto& as = wa.sig.AnalysisSignal[lead];
    int32_t& left = w.WindowLeft;
    const int32_t iso = w.IsolineRefPos;
    const int32_t f = wa.beatpass.FusedQrsOnset[group][cycle - 1];
    if (!(iso - left < kShortWindow && 0 < f && f < iso)) return true;

    if (iso <= left) {
        left = Nvs(lead, static_cast<long long>(iso) - 5);
        if (left >= iso) return false;
    }
    const float s1 = ChordSlope(ds[iso] - ds[left], iso - left);
    const float s2 = ChordSlope(ds[iso] - as[f], iso - f);
    if (!(std::fabs(static_cast<long double>(s2)) < Extended(0.8) * std::fabs(static_cast<long double>(s1))))
        return true;

    int32_t a = left - 5, b = left + 5;
    int d1 = as[a] - as[left], d2 = as[b] - as[left];
    if (d1 > 0) {
        while (a > left - 10 && !(as[a - 1] <= as[a] && as[a - 2] <= as[a])) --a;
    } else if (d1 < 0) {
        while (a > left - 10 && !(as[a] <= as[a - 1] && as[a] <= as[a - 2])) --a;
    }
    if (d2 > 0) {
        while (b < left + 10 && b < iso && !(as[b + 1] <= as[b] && as[b + 2] <= as[b])) ++b;
    } else if (d2 < 0) {
        while (b < left + 10 && b < iso && !(as[b] <= as[b + 1] && as[b] <= as[b + 2])) ++b;
    }
    d1 = as[a] - as[left];
    d2 = as[b] - as[left];
    if ((d1 < 4 || d2 < 4) && (d1 > -4 || d2 > -4) && std::abs(d1) < 6 && std::abs(d2) < 6) return true;

    if (d1 * d2 > 0) b = left;
    // Distance from the line through the previous QRS onset with slope s2.
    // The search starts from the window start's signed offset: when that
    // start lies below the line no distance is smaller, and it stays.
    auto signed_off = [&](int32_t x) { return static_cast<float>(as[x]) - LineAt(f, as[f], s2, x); };
    auto off = [&](int32_t x) { return std::fabs(signed_off(x)); };
    float best = signed_off(left);
    int32_t chosen = left;
    for (int32_t x = a; x <= b; ++x) {
        const float e = off(x);
        if (e < best) {
            best = e;
            chosen = x;
        }
    }
    left = Nvs(lead, chosen);
    return true;
}

// Steps 5 and 6.  False when no window can be placed before the isoline
// reference.
bool PlaceWindowAndIsoline(int16_t group, int16_t lead, int16_t cycle) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.cycle_work;
    const auto& ds = wa.delin.DelineationSignal[lead];
    const auto& as = wa.sig.AnalysisSignal[lead];
    if (cycle > 1 && !CorrectShortWindow(group, lead, cycle)) return false;

    if (w.IsolineRefPos <= w.WindowLeft) {
        w.WindowLeft = Nvs(lead, static_cast<long long>(w.IsolineRefPos) - 5);
        if (w.WindowLeft >= w.IsolineRefPos) return false;
    }
    w.SavedWindowLeft = w.WindowLeft;
    w.WindowRight = Nvs(lead, wa.twave.TEnd[group][cycle]);
    w.IsolineRefLevel = ds[w.IsolineRefPos];
    w.WindowLeftLevel = ds[w.WindowLeft];
    w.WindowRightLevel = ds[w.WindowRight];
    w.IsolineSlope = ChordSlope(w.IsolineRefLevel - w.WindowLeftLevel, w.IsolineRefPos - w.WindowLeft);
    w.IsolineRise = (w.IsolineRefLevel - w.WindowLeftLevel > kRiseLimit && w.IsolineRefLevel - w.WindowRightLevel > kRiseLimit)
                        ? ToInt16(w.IsolineRefLevel - w.WindowLeftLevel)
                        : int16_t{0};
    if (cycle > 1 && wa.selection.GroupCycleMark[group][cycle] != 0) {
        const int32_t r = wa.points.CycleReference[group][cycle - 1];
        if (0 < r && r < w.IsolineRefPos)
            w.IsolineSlope = ChordSlope(w.IsolineRefLevel - as[r], w.IsolineRefPos - r);
    }
    return true;
}

bool Failed(int16_t lead, int16_t cycle) { return WA().points.DelineationFailed[lead][cycle] != kDelineated; }

// The atrial-wave search measured the waves of a flutter, several to a
// beat.  Their rate may come out a little below the flutter band (238 to
// 246 per minute for a flutter of 260), so the floor is the fastest atrial
// tachycardia.
bool AtrialWavesSeveralToABeat() {
    const WorkArea& wa = WA();
    const int16_t rate = wa.atrial.AtrialRate;
    const int16_t mean_rr = wa.cycles.MeanRrInterval;
    return wa.atrial.AtrialAmplitudeSum > kMeasuredAtrialWaves && rate > kFastestAtrialTachycardia &&
           rate <= kFastestFlutterRate && mean_rr > 0 &&
           static_cast<double>(rate) * mean_rr >= kAtrialWavesPerBeat * kSamplesPerMinute;
}

// The waves of a flutter conducted 2:1: measured by the atrial-wave search,
// or shown by the sawtooth between the complexes.  Among waves of 0.5 to
// 0.6 mV in II the search may find none, while the averaged stretch between
// the complexes rises fast and falls slowly in II, III and aVF.  Told by the
// sawtooth alone, the waves stand over the limb only where II itself, the
// lead they stand tallest in, had too few cycles delineated in the first
// round: waves that leave II's isoline fitting are no limb under another
// lead's isoline.  At 290 per minute (2.5 times the default, a wave 0.20 s
// before the R apex) III alone may fail the first round; its isoline given
// the drift leaves its segment 1.4 mm raised, which with aVF's 2 mm reads
// an acute inferior injury.
bool FlutterWavesShown() {
    const WorkArea& wa = WA();
    return AtrialWavesSeveralToABeat() ||
           (wa.atrial.SawtoothBetweenWideComplexes != 0 && wa.delineation_control.LeadAngleFactor[kLeadII] > 1);
}

// The left isoline over a flutter wave's limb.  Flutter waves of 0.4 to
// 0.5 mV in II at 260 to 300 per minute conducted 2:1 leave between the
// T end and the QRS onset little but the limb of the wave that runs into
// the complex: its chord tilts 36 to 50 degrees in II (and in the other
// leads where the waves are tallest) in beat after beat, above the line-fit
// limit even doubled, and without this hardly a cycle of II would be
// delineated and the recording would be refused for too few normal
// complexes in II.  The limb repeats in every beat while
// the baseline under it hardly drifts: the drift between the lead's
// complexes (the beat pass's slope), where flatter than the chord, gives
// the isoline its tilt.
bool TakeDriftOverFlutterLimb(int16_t lead, int16_t cycle) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.cycle_work;
    const float drift = wa.beatpass.LeadIsolineSlope[lead][cycle];
    if (drift <= kNoSlope || std::fabs(drift) >= std::fabs(w.IsolineSlope)) return false;
    w.IsolineSlope = drift;
    w.IsolineAngle = -SlopeAngle(w.IsolineSlope);
    return true;
}

// The QRS onset of a cycle whose isoline took the drift over a flutter
// limb.  The onset walk climbs down that limb, which the flat isoline does
// not meet, to the start of the window: measured from there the complex
// takes the wave in (in V1, where the waves stand tallest, 0.22 to 0.26 s
// wide with an R of 7 mm and an S of 2.7 mm for an rS of 3 and 6.5 mm,
// enough to read a right-ventricular hypertrophy).  Such an onset moves to
// the complex's own onset, the left foot the QRS localization found in the
// lead, where that lies before the main peak; the Q and the upstroke foot
// stay at or after it, and the heights are measured from there.
void KeepOnsetOnTheComplex(int16_t lead, int16_t cycle) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.cycle_work;
    auto& p = w.CyclePoints;
    const int32_t own = wa.lead_complexes.LeadQrsOnset[lead][cycle];
    if (own <= 0 || p[6] == 0 || p[6] >= own) return;
    if (p[6] > Nvs(lead, static_cast<long long>(w.WindowLeft) + 1)) return;
    if (p[9] > 0 && p[9] <= own) return;
    p[6] = Nvs(lead, own);
    if (p[8] < p[6]) p[8] = p[6];
    if (p[7] <= p[6]) p[7] = 0;
}

// Step 7.
void DelineateBothSides(int16_t group, int16_t lead, int16_t cycle) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.cycle_work;
    const auto& ds = wa.delin.DelineationSignal[lead];
    uint8_t& flag = wa.points.DelineationFailed[lead][cycle];
    const int factor = wa.delineation_control.LeadAngleFactor[lead];
    int16_t cursor = 0;
    bool over_limb = false;

    w.IsolineAngle = -SlopeAngle(w.IsolineSlope);
    // A doubled limit marks a lead the first round could hardly delineate.
    if (std::fabs(w.IsolineAngle) > static_cast<float>(kLeftFitLimit * factor) && factor > 1 &&
        FlutterWavesShown())
        over_limb = TakeDriftOverFlutterLimb(lead, cycle);
    if (std::fabs(w.IsolineAngle) > static_cast<float>(kLeftFitLimit * factor) &&
        w.IsolineRefPos - w.WindowLeft >= kShortFitSpan) {
        flag = kDelineationFailedFlag;
        return;
    }
    FindVertexCandidates(lead, cycle, -1);
    if (Failed(lead, cycle)) return;
    DelineateQrsOnsetSide(cursor, lead, cycle);
    if (Failed(lead, cycle)) return;
    if (over_limb) KeepOnsetOnTheComplex(lead, cycle);
    DelineatePWave(group, lead, cycle, cursor);
    if (Failed(lead, cycle)) return;

    // The right side's isoline, from the levels as the left-side steps left
    // the positions.
    w.IsolineRefLevel = ds[w.IsolineRefPos];
    w.WindowLeftLevel = ds[w.WindowLeft];
    w.WindowRightLevel = ds[w.WindowRight];
    // A window that closes inside a close-coupled next complex ends on no
    // isoline: the right side takes the left side's line.
    if (w.WindowRight > w.IsolineRefPos && !WindowClosesOnNextComplex(lead, cycle))
        w.IsolineSlope = ChordSlope(w.WindowRightLevel - w.IsolineRefLevel, w.WindowRight - w.IsolineRefPos);
    else if (w.WindowLeft < w.IsolineRefPos)
        w.IsolineSlope = ChordSlope(w.IsolineRefLevel - w.WindowLeftLevel, w.IsolineRefPos - w.WindowLeft);
    else
        w.IsolineSlope = 0.0f;
    const float lead_slope = wa.beatpass.LeadIsolineSlope[lead][cycle];
    if (std::fabs(static_cast<long double>(lead_slope)) <
        std::fabs(static_cast<long double>(w.IsolineSlope)) - Extended(0.1))
        w.IsolineSlope = lead_slope;
    w.IsolineAngle = SlopeAngle(w.IsolineSlope);
    if (std::fabs(w.IsolineAngle) > static_cast<float>(kRightFitLimit * factor)) {
        flag = kDelineationFailedFlag;
        return;
    }
    FindVertexCandidates(lead, cycle, +1);
    if (Failed(lead, cycle)) return;
    const bool onset_wave = w.CycleShapeCodes[cycle_code::kPreExcitation] == kSmallWaveMark;
    DelineateQrsEndSide(cursor, lead, cycle);
    if (Failed(lead, cycle)) return;
    if (!onset_wave && w.CycleShapeCodes[cycle_code::kPreExcitation] == kSmallWaveMark) w.EndSideWaveMark = 1;
    DelineateStT(cursor, group, lead, cycle);
    if (Failed(lead, cycle)) return;

    if (w.CycleParams[4] == 0.0f && w.CycleParams[7] == 0.0f && w.CycleParams[10] == 0.0f)
        flag = kDelineationFailedFlag;
    else if (wa.noise.NoiseLevel[lead] >= kNoisyLead)
        w.CycleShapeCodes[2] = 0;
}

// Step 8.
void StoreWorkingRecord(int16_t lead, int16_t cycle) {
    WorkArea& wa = WA();
    const CycleDelineationWork& w = wa.cycle_work;
    DelineationTables& t = wa.points;
    auto& m = t.CycleMeasures[lead][cycle];
    for (int k = 1; k <= 14; ++k) m[k] = static_cast<float>(static_cast<double>(w.CycleParams[k]) / 10);
    for (int k = 15; k <= 21; ++k) m[k] = w.CycleParams[k];
    for (int k = 22; k <= kCycleMeasures; ++k)
        m[k] = static_cast<float>(static_cast<double>(w.CycleParams[k]) / kAnalysisRate);
    t.Point19Level[lead][cycle] = w.PostTWaveLevel;
    t.PSearchValue[lead][cycle] = w.PSearchResult;
    t.THumpPosition[lead][cycle] = w.CycleTHumpPosition;
    // An absolute value that does not fit 16 bits is stored as 0.
    t.THumpHeight[lead][cycle] = w.CycleTHumpHeight == INT16_MIN ? int16_t{0} : ToInt16(std::abs(w.CycleTHumpHeight));
    t.THumpEnd[lead][cycle] = w.CycleTHumpEnd;
    t.ExtraWavePosition[lead][cycle] = w.ExtraWavePos;
    t.ExtraWaveHeight[lead][cycle] = w.ExtraWaveAmp;
    t.TWavePolarity[lead][cycle] = w.CycleTPolarity;
    t.POnsetCurvature[lead][cycle] = w.POnsetCurvature;
    t.EndSideWaveMark[lead][cycle] =
        w.EndSideWaveMark != 0 && w.CycleShapeCodes[cycle_code::kPreExcitation] == kSmallWaveMark ? 1 : 0;
    for (int k = 1; k <= kCycleShapeCodes; ++k)
        t.LeadCycleShapeCodes[lead][cycle][k] = static_cast<uint8_t>(w.CycleShapeCodes[k] & 0xFF);
    for (int k = 1; k <= kCyclePoints; ++k) t.LeadCyclePoints[lead][cycle][k] = w.CyclePoints[k];
}

}  // namespace

void DelineateLeadInCycle(int16_t group, int16_t lead, int16_t cycle, int16_t pass) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.cycle_work;
    uint8_t& flag = wa.points.DelineationFailed[lead][cycle];
    ResetWorkingRecord(lead);
    flag = kDelineated;

    if (wa.lead_complexes.LeadMainPeak[lead][cycle] == 0 || wa.lead_complexes.LeadCycleClass[lead][cycle] >= 4 ||
        !wa.delin.DelineationHasValue[lead]) {
        flag = kNotDelineated;
    } else {
        PlaceIsolineReference(lead, cycle, pass);
        w.WindowLeft = Nvs(lead, wa.twave.TEnd[group][cycle - 1]);
        if (cycle > 1) PlaceLeftWindowEnd(group, lead, cycle);
        if (!PlaceWindowAndIsoline(group, lead, cycle))
            flag = kDelineationFailedFlag;
        else
            DelineateBothSides(group, lead, cycle);
    }
    StoreWorkingRecord(lead, cycle);
}

}  // namespace ecg
