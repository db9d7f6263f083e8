// Delineation of the averaged cycles.  Every lead's 200-sample averaged
// cycle is pasted after the recorded samples (AveragedCycleStart + 1 ..
// AveragedCycleEnd) and measured as cycle 0 of the lead with the stages that
// measure the ordinary cycles.  Pass 0 runs both sides and turns the result
// into the lead row and per-lead codes of Measurements; pass 1, after the
// averaged cycles were rebuilt from the cycles chosen for the migration
// analysis, runs the QRS-onset side and the P wave only and takes the new P
// values where they agree with the lead's characteristic ones.
//
// Steps, for every lead in LeadOrder after the paste and the expected points:
//   1. the paste window of the delineation signal: -32000, then the means of
//      five-sample blocks at every fifth sample;
//   2. the isoline of cycle 0 and the one-lead work copy;
//   3. the QRS localisation on the work copy (no main peak: the lead fails);
//   4. the QRS at full resolution in the delineation signal;
//   5. the isoline reference and the window ends;
//   6. the left side (vertex walk, QRS onset, P wave);
//   7. pass 0: the right side (vertex walk, QRS end, ST-T), the lead row
//      with the J notch of a noisy lead, and the P width at full resolution;
//      pass 1: the P-wave update of the lead row.
// A lead whose flag for cycle 0 is set stops; the next lead begins.  The
// record's own samples and SampleCount are left as they were; the stage
// writes neither cycle 0 of CycleMeasures nor LeadCyclePoints.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/cycle_geometry.h"
#include "analysis/delineation/delineation.h"
#include "analysis/measurement/measurement_operations.h"
#include "analysis/qrs/qrs_localization.h"
#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int32_t kExpectedQrsEnd = 40;     // samples after the anchor without a point-13 offset
constexpr int32_t kEndMargin = 3;           // expected points stay this far before the pasted cycle's end
constexpr int32_t kBlock = 5;               // samples per mean of the delineation signal
constexpr int32_t kWorkLeadLeadIn = 30;     // samples before the paste window filled for the QRS walks
constexpr int32_t kQrsLeftReach = 10;       // QRS search starts this far before the anchor
constexpr int32_t kQrsRightReachSlow = 10;  // beyond the expected QRS end when the mean RR exceeds 120
constexpr int32_t kQrsRightReachFast = 2;
constexpr int16_t kSlowMeanRr = 120;        // samples
constexpr int32_t kQrsRightMargin = 6;      // QRS search ends this far before the pasted cycle's end
constexpr int32_t kLeftWindowReach = 15;    // the left window end moves no further than this into the cycle
constexpr int32_t kRightWindowMargin = 8;
constexpr int kRiseLimit = 12;              // units the isoline reference must stand above both window ends

using namespace tpar;

// A lead row takes its fields 1..30 from the cycle measures, field by field.
static_assert(lead_field::kLastCycleField == kCycleMeasures);

// SampleCount moved to the end of the pasted cycle for the stages, and
// restored when the delineation ends, whatever way it ends.
class PastedSampleCount {
public:
    explicit PastedSampleCount(int32_t pasted_end) : saved_(WA().time.SampleCount) {
        WA().time.SampleCount = pasted_end;
    }
    ~PastedSampleCount() { WA().time.SampleCount = saved_; }
    PastedSampleCount(const PastedSampleCount&) = delete;
    PastedSampleCount& operator=(const PastedSampleCount&) = delete;

private:
    int32_t saved_;
};

int32_t Nvs(int16_t lead, long long p) { return NearestDelineationSample(lead, ToInt32(p)); }

bool Failed(int16_t lead) { return WA().points.DelineationFailed[lead][0] != kDelineated; }

void Paste() {
    WorkArea& wa = WA();
    const int32_t start = wa.time.AveragedCycleStart;
    for (int pos = 1; pos <= wa.layout.LeadCount; ++pos) {
        const int16_t lead = wa.layout.LeadOrder[pos];
        for (int i = 1; i <= kAveragedCycleLength; ++i)
            wa.sig.AnalysisSignal[lead][start + i] = wa.averaging.AveragedCycle[lead][i];
    }
}

// Expected positions of the points from the group offsets (cycle anchor
// minus consensus position); the points after the QRS stay inside the
// pasted cycle.  Under muscle noise over the complexes the T end most single
// cycles confirm stops early at a noise excursion on a late T wave's slow
// tail, and a T-wave peak of the averaged cycle lying past it is dropped as
// too late: the averaged T end is expected where the averaged cycle was
// made to hold it (HeldPoint18Offset), at the latest T end a cycle reached.
void SetExpectedPoints() {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.cycle_work;
    const TypicalCycleSelection& sel = wa.selection;
    const int32_t last = wa.time.AveragedCycleEnd - kEndMargin;
    w.CycleAnchor = AddInt32(wa.time.AveragedCycleStart, sel.AveragedCycleAnchor);
    w.ExpectedPoint1 = w.ExpectedPoint15 = w.ExpectedPoint18 = w.ExpectedPoint20 = 0;
    w.ExpectedPoint13 = AddInt32(w.CycleAnchor, kExpectedQrsEnd);
    if (sel.Point1Offset != 0) w.ExpectedPoint1 = SubInt32(w.CycleAnchor, sel.Point1Offset);
    const struct {
        int32_t& point;
        int16_t offset;
    } later[] = {{w.ExpectedPoint13, sel.Point13Offset},
                 {w.ExpectedPoint15, sel.Point15Offset},
                 {w.ExpectedPoint18, sel.HeldPoint18Offset != 0 ? sel.HeldPoint18Offset : sel.Point18Offset},
                 {w.ExpectedPoint20, sel.Point20Offset}};
    for (const auto& e : later) {
        if (e.offset != 0) e.point = SubInt32(w.CycleAnchor, e.offset);
        if (e.point > last) e.point = last;
    }
}

// Step 1: -32000 over the window; false for a lead that failed before.
// Otherwise the block means: each complete block of five samples from the
// window's first sample puts its rounded mean at its middle sample; the four
// samples of the incomplete last block are not used.
bool DecimatePastedCycle(int16_t lead) {
    WorkArea& wa = WA();
    const int32_t start = wa.time.AveragedCycleStart, end = wa.time.AveragedCycleEnd;
    auto& ds = wa.delin.DelineationSignal[lead];
    const auto& as = wa.sig.AnalysisSignal[lead];
    for (int32_t s = start + 1; s <= end; ++s) ds[s] = kNoSample;
    if (Failed(lead)) return false;
    // A block holding a position that no averaged cycle had a sample for
    // stays missing rather than averaging the marker in.
    float sum = 0.0f;
    int count = 0;
    bool missing = false;
    for (int32_t s = start + 1; s < end; ++s) {
        if (as[s] == kNoSample) missing = true;
        sum += static_cast<float>(as[s]);
        if (++count == kBlock) {
            if (!missing) ds[s - 2] = ToInt16(RoundHalfEven(static_cast<double>(sum) / kBlock));
            sum = 0.0f;
            count = 0;
            missing = false;
        }
    }
    return true;
}

// Step 2.  The QRS walks read up to 30 samples before the window; there the
// work copy holds the lead's first pasted sample.
void PrepareWorkLead(int16_t lead) {
    WorkArea& wa = WA();
    const int32_t start = wa.time.AveragedCycleStart, end = wa.time.AveragedCycleEnd;
    wa.beatpass.LeadIsolineSlope[lead][0] = 0.0f;
    wa.beatpass.LeadIsolineReference[lead][0] = Nvs(lead, wa.cycle_work.CycleAnchor);
    wa.beatpass.LeadIsolineLength[lead][0] = 5;
    auto& work = wa.sig.LeadWorkBuffer;
    const int16_t first = wa.sig.AnalysisSignal[lead][start + 1];
    for (int32_t s = start - kWorkLeadLeadIn + 1; s <= start; ++s) work[s] = first;
    for (int32_t s = start + 1; s <= end; ++s) work[s] = wa.sig.AnalysisSignal[lead][s];
}

// Steps 3 and 4.  False when the lead fails.
bool LocateQrs(int16_t lead) {
    WorkArea& wa = WA();
    const CycleDelineationWork& w = wa.cycle_work;
    const int32_t end = wa.time.AveragedCycleEnd;
    const int32_t left = w.CycleAnchor - kQrsLeftReach;
    int32_t right = w.ExpectedPoint13 + (wa.cycles.MeanRrInterval > kSlowMeanRr ? kQrsRightReachSlow : kQrsRightReachFast);
    if (right > end - kQrsRightMargin) right = end - kQrsRightMargin;
    LocateQrsOnWorkLead(left, right, w.CycleAnchor, lead, 0);
    const QrsLocalizationResults& q = wa.qrs;
    if (q.WorkQrsPoint4 == 0) {
        wa.points.DelineationFailed[lead][0] = kDelineationFailedFlag;
        return false;
    }
    CandidateTables& t = wa.lead_complexes;
    t.LeadQrsOnset[lead][0] = q.WorkQrsPoint0;
    t.LeadPeakLeftFoot[lead][0] = q.WorkQrsPoint1;
    t.LeadEarlierQrsOnset[lead][0] = q.WorkQrsPoint2;
    t.LeadEarlierLeftFoot[lead][0] = q.WorkQrsPoint3;
    t.LeadMainPeak[lead][0] = q.WorkQrsPoint4;
    t.LeadPeakRightFoot[lead][0] = q.WorkQrsPoint5;
    t.LeadQrsEndFirst[lead][0] = q.WorkQrsPoint6;
    t.LeadQrsEndSecond[lead][0] = q.WorkQrsPoint7;
    t.LeadQrsEnd[lead][0] = q.WorkQrsPoint8;

    // The QRS at full resolution, fenced by a missing sample on either side.
    auto& ds = wa.delin.DelineationSignal[lead];
    const auto& as = wa.sig.AnalysisSignal[lead];
    const int32_t onset = q.WorkQrsPoint0, qrs_end = q.WorkQrsPoint8;
    for (int32_t s = onset; s <= qrs_end; ++s) ds[s] = as[s];
    // A point of 0 (none) fences nothing: sample 1 belongs to the record.
    if (onset > 1) ds[onset - 1] = kNoSample;
    if (qrs_end > 0) ds[qrs_end + 1] = kNoSample;
    wa.beatpass.LeadIsolineReference[lead][0] = Nvs(lead, w.CycleAnchor);
    return true;
}

// Step 5: the working record cleared, the isoline reference just before the
// anchor, and the window.  The left end moves into the cycle by whole
// blocks while the signal comes nearer the isoline level by more than one
// unit; the right end moves on from the expected T end while it comes
// nearer that level.
void PlaceWindow(int16_t lead) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.cycle_work;
    const int32_t start = wa.time.AveragedCycleStart, end = wa.time.AveragedCycleEnd;
    const auto& ds = wa.delin.DelineationSignal[lead];
    w.CycleParams.Fill(0.0f);
    w.CycleShapeCodes.Fill(0);
    w.CyclePoints.Fill(0);
    w.PacingSpikeFlag = 0;
    w.PacingSpikeValues.Fill(0);
    w.IsolineRefPos = Nvs(lead, static_cast<long long>(w.CycleAnchor) - 1);
    w.IsolineRefLevel = ds[w.IsolineRefPos];
    const int ref = w.IsolineRefLevel;
    auto off = [&](int32_t x) { return std::abs(ds[x] - ref); };

    int32_t p = Nvs(lead, static_cast<long long>(start) + 3);
    while (p < start + kLeftWindowReach && p < w.IsolineRefPos - 5 && off(p + 5) < off(p) - 1) p += 5;
    const int32_t from = w.ExpectedPoint20 > 0   ? w.ExpectedPoint20
                         : w.ExpectedPoint18 > 0 ? w.ExpectedPoint18
                                                 : end - kRightWindowMargin;
    int32_t q = Nvs(lead, from);
    while (q < end - kRightWindowMargin && off(q + 5) < off(q)) q += 5;

    w.WindowLeft = p;
    w.SavedWindowLeft = p;
    w.WindowRight = q;
    w.WindowLeftLevel = ds[p];
    w.WindowRightLevel = ds[q];
    w.IsolineRise = (ref - w.WindowLeftLevel > kRiseLimit && ref - w.WindowRightLevel > kRiseLimit)
                        ? ToInt16(ref - w.WindowLeftLevel)
                        : int16_t{0};
}

// Step 6.  False when the lead fails.
bool DelineateLeftSide(int16_t lead, int16_t& cursor) {
    CycleDelineationWork& w = WA().cycle_work;
    w.IsolineSlope =
        ChordSlopeOrFlat(w.IsolineRefLevel - w.WindowLeftLevel, static_cast<long long>(w.IsolineRefPos) - w.WindowLeft);
    w.IsolineAngle = -SlopeAngle(w.IsolineSlope);
    FindVertexCandidates(lead, 0, -1);
    if (Failed(lead)) return false;
    DelineateQrsOnsetSide(cursor, lead, 0);
    if (Failed(lead)) return false;
    DelineatePWave(0, lead, 0, cursor);
    return !Failed(lead);
}

// Under broadband noise a lead's analysis signal stays smoothed over its
// complexes (the five-sample mean that no restoration replaced, and the noise
// smoothing), which flattens a J wave at the end of the QRS into a low hump:
// the QRS-end walk takes no second peak off it, its fall after the QRS end
// stays within the lead's swing, and in the single cycles the tremor hides
// it.  The averaged cycle holds the tremor down.  Where its trace climbs from
// the S trough (without one, the lowest sample within 48 ms after the R apex)
// to a peak above the isoline 8 to 32 ms after it that stands 15 microvolts
// or more above the mean of the trace 16 to 48 ms after that peak, the hump
// is the J notch: the lead reads the notch pattern (ST-T pattern 2), as a
// clean complex reads it off its second peak.  An ST segment that the trace
// reaches from the S wave without turning back has no such peak.
constexpr int32_t kTroughReach = 12;                // samples after the R apex
constexpr int32_t kJPeakFrom = 2, kJPeakTo = 8;     // samples after the trough
constexpr int32_t kJLevelFrom = 4, kJLevelTo = 12;  // samples after the J peak
constexpr double kLeastJHump = 1.5;                 // signal units
constexpr int16_t kJNotchPattern = 2;               // ST-T pattern of a J notch or slur
// The fixed windows of the J-window measure, samples after the trough: the
// J window over the crest of the smoothed J wave (16 to 40 ms), the ST
// window past its fall and before the T wave at rates up to 100 per minute
// (64 to 100 ms).
constexpr int32_t kJWindowFrom = 4, kJWindowTo = 10;
constexpr int32_t kStWindowFrom = 16, kStWindowTo = 25;

// The trough before the J wave; 0 for none.
int32_t TroughBeforeJ(const OneLeadSignal& a) {
    const WorkArea& wa = WA();
    const auto& p = wa.cycle_work.CyclePoints;
    if (p[12] >= 1) return p[12];
    if (p[9] < 1 || p[9] + kTroughReach > wa.time.AveragedCycleEnd) return 0;
    int32_t trough = 0;
    for (int32_t x = p[9] + 1; x <= p[9] + kTroughReach; ++x) {
        if (a[x] == kNoSample) return 0;
        if (trough == 0 || a[x] < a[trough]) trough = x;
    }
    return trough;
}

// The mean of the trace from `from` to `to`; false with a missing sample.
bool MeanOver(const OneLeadSignal& a, int32_t from, int32_t to, long double& mean) {
    int32_t sum = 0;
    for (int32_t x = from; x <= to; ++x) {
        if (a[x] == kNoSample) return false;
        sum += a[x];
    }
    mean = static_cast<long double>(sum) / (to - from + 1);
    return true;
}

// Measures the J hump of a lead of broadband noise into AveragedJMeasured
// and AveragedJHump, and its J window over its ST window into
// AveragedJWindowMeasured and AveragedJWindowHump (each unmeasured without a
// trough, or with a missing sample in its reach).  True where the hump is
// the J notch.
bool JHumpUnderNoise(int16_t lead) {
    WorkArea& wa = WA();
    wa.mvalues.AveragedJMeasured[lead] = 0;
    wa.mvalues.AveragedJHump[lead] = 0;
    wa.mvalues.AveragedJWindowMeasured[lead] = 0;
    wa.mvalues.AveragedJWindowHump[lead] = 0;
    if (wa.noise.NoiseLevel[lead] < kBroadbandNoiseLevel) return false;
    const auto& a = wa.sig.AnalysisSignal[lead];
    const int32_t trough = TroughBeforeJ(a);
    if (trough < 1 || trough + kJPeakTo + kJLevelTo > wa.time.AveragedCycleEnd) return false;
    long double j_window = 0, st_window = 0;
    if (trough + kStWindowTo <= wa.time.AveragedCycleEnd &&
        MeanOver(a, trough + kJWindowFrom, trough + kJWindowTo, j_window) &&
        MeanOver(a, trough + kStWindowFrom, trough + kStWindowTo, st_window)) {
        wa.mvalues.AveragedJWindowMeasured[lead] = 1;
        wa.mvalues.AveragedJWindowHump[lead] = j_window - st_window;
    }
    int32_t peak = 0;
    for (int32_t x = trough + kJPeakFrom; x <= trough + kJPeakTo; ++x) {
        if (a[x] == kNoSample) return false;
        if (peak == 0 || a[x] > a[peak]) peak = x;
    }
    if (a[peak] <= a[trough] || HeightAboveIsoline(wa.cycle_work, a, peak) <= 0) {
        wa.mvalues.AveragedJMeasured[lead] = 1;
        wa.mvalues.AveragedJHump[lead] = kNoJPeak;
        return false;
    }
    int32_t sum = 0;
    for (int32_t x = peak + kJLevelFrom; x <= peak + kJLevelTo; ++x) {
        if (a[x] == kNoSample) return false;
        sum += a[x];
    }
    const long double level = static_cast<long double>(sum) / (kJLevelTo - kJLevelFrom + 1);
    wa.mvalues.AveragedJMeasured[lead] = 1;
    wa.mvalues.AveragedJHump[lead] = a[peak] - level;
    return a[peak] - level >= Extended(kLeastJHump);
}

// Mean QRS size (main R plus main S, mm) of the lead's typical cycles; 0
// where none is measured.
float CycleQrsSize(int16_t lead) {
    const WorkArea& wa = WA();
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int16_t k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            if (LeadOfSlot(g, k) != lead) continue;
            const auto& status = wa.cycles.CycleStatus[g];
            double sum = 0.0;
            int n = 0;
            for (int16_t c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
                if (status[c] != 0 && status[c] != 1) continue;
                const auto& m = wa.points.CycleMeasures[lead][c];
                const double size = static_cast<double>(m[cycle_field::kR]) + m[cycle_field::kS];
                if (!(size > 0.0)) continue;
                sum += size;
                ++n;
            }
            return n > 0 ? static_cast<float>(sum / n) : 0.0f;
        }
    }
    return 0.0f;
}

// Step 7 of pass 0.
void DelineateRightSideAndStore(int16_t lead, int16_t& cursor) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.cycle_work;
    w.IsolineSlope = ChordSlopeOrFlat(w.WindowRightLevel - w.IsolineRefLevel,
                                      static_cast<long long>(w.WindowRight) - w.IsolineRefPos);
    w.IsolineAngle = SlopeAngle(w.IsolineSlope);
    FindVertexCandidates(lead, 0, +1);
    if (Failed(lead)) return;
    DelineateQrsEndSide(cursor, lead, 0);
    if (Failed(lead)) return;
    DelineateStT(cursor, 0, lead, 0);

    const auto& cp = w.CycleParams;
    if (cp[cycle_field::kQ] == 0.0f && cp[cycle_field::kR] == 0.0f && cp[cycle_field::kS] == 0.0f) {
        wa.points.DelineationFailed[lead][0] = kDelineationFailedFlag;
        return;
    }
    auto& row = wa.meas.Measurements.Values[lead];
    for (int f = 1; f <= 14; ++f) row[f] = static_cast<float>(static_cast<double>(cp[f]) / 10);
    for (int f = 15; f <= 21; ++f) row[f] = cp[f];
    for (int f = 22; f <= lead_field::kLastCycleField; ++f)
        row[f] = static_cast<float>(static_cast<double>(cp[f]) / kAnalysisRate);
    wa.mvalues.AveragedQt[lead] = row[lead_field::kQt];
    wa.mvalues.AveragedTHeight[lead] = std::max(row[lead_field::kTPositive], row[lead_field::kTNegative]);
    wa.mvalues.AveragedQrsSize[lead] = row[lead_field::kR] + row[lead_field::kS];
    wa.mvalues.CycleQrsSize[lead] = CycleQrsSize(lead);
    for (int c = 1; c <= kCycleShapeCodes; ++c) wa.meas.Measurements.LeadCodes[lead][c] = w.CycleShapeCodes[c];
    int16_t& pattern = wa.meas.Measurements.LeadCodes[lead][lead_code::kStTPattern];
    if (JHumpUnderNoise(lead) && pattern < kJNotchPattern) pattern = kJNotchPattern;
}

// Step 7 of pass 1: the P values of the rebuilt averaged cycle replace the
// row's when the lead has similar cycles, the new PQ lies within 0.03 s of
// the ECG's PQ, and the new phases agree with the characteristic ones more
// than they differ.  Each phase only grows; the P duration moves towards
// the characteristic duration (or, without one or under broadband noise
// over a narrow averaged P, only shortens).
void UpdatePWave(int16_t lead) {
    WorkArea& wa = WA();
    const auto& cp = wa.cycle_work.CycleParams;
    const PWaveState& pw = wa.pwave;
    if (!(pw.SimilarCycleCount[lead] > 1)) return;
    const long double pq = static_cast<long double>(cp[cycle_field::kPq]) / kAnalysisRate;
    if (!(cp[cycle_field::kPq] > 0.0f && std::fabs(pq - static_cast<long double>(pw.dpq0)) < Extended(0.03))) return;
    const float a1 = static_cast<float>(static_cast<double>(cp[cycle_field::kPPositive]) / 10);
    const float a2 = static_cast<float>(static_cast<double>(cp[cycle_field::kPNegative]) / 10);
    const float ap1 = pw.Ap1[lead], ap2 = pw.Ap2[lead];
    const float agree = std::min(a1, ap1) + std::min(a2, ap2);
    const float differ = std::fabs(ap1 - a1) + std::fabs(ap2 - a2);
    if (!(agree > differ)) return;

    auto& row = wa.meas.Measurements.Values[lead];
    if (a1 > ap1) row[lead_field::kPPositive] = a1;
    if (a2 > ap2) row[lead_field::kPNegative] = a2;
    row[lead_field::kP] = row[lead_field::kPPositive] > row[lead_field::kPNegative] ? row[lead_field::kPPositive]
                                                                                    : row[lead_field::kPNegative];
    if (cp[cycle_field::kPAngle] > row[lead_field::kPAngle]) row[lead_field::kPAngle] = cp[cycle_field::kPAngle];
    ClassifyWavePhases(lead);
    row[lead_field::kPq] = static_cast<float>(pq);

    const long double d = static_cast<long double>(cp[cycle_field::kPDuration]) / kAnalysisRate;
    if (!(Extended(0.04) < d && d < static_cast<long double>(pw.dpq0))) return;
    const long double characteristic = pw.PDuration[lead];
    // Under broadband noise over a narrow averaged P the characteristic
    // duration rests on single cycles whose P onset and end the noise
    // moved, and the rebuilt cycle may take in a noise swing of its own:
    // the duration there only shortens.
    if (characteristic > 0 && !PDurationOfAveragedCycle(lead)) {
        if (std::fabs(characteristic - d) <
            std::fabs(characteristic - static_cast<long double>(row[lead_field::kPDuration])))
            row[lead_field::kPDuration] = static_cast<float>(d);
    } else if (d < static_cast<long double>(row[lead_field::kPDuration])) {
        row[lead_field::kPDuration] = static_cast<float>(d);
    }
}

}  // namespace

void DelineateAveragedCycle(uint8_t pass) {
    WorkArea& wa = WA();
    Paste();
    wa.delineation_control.AveragedCycleMode = 1;
    PastedSampleCount pasted(wa.time.AveragedCycleEnd);
    SetExpectedPoints();

    if (pass == 0) {
        wa.mvalues.AveragedQt.Fill(0.0f);
        wa.mvalues.AveragedTHeight.Fill(0.0f);
        wa.mvalues.AveragedQrsSize.Fill(0.0f);
        wa.mvalues.CycleQrsSize.Fill(0.0f);
    }
    for (int pos = 1; pos <= wa.layout.LeadCount; ++pos) {
        const int16_t lead = wa.layout.LeadOrder[pos];
        if (!DecimatePastedCycle(lead)) continue;
        PrepareWorkLead(lead);
        if (!LocateQrs(lead)) continue;
        PlaceWindow(lead);
        int16_t cursor = 0;
        if (!DelineateLeftSide(lead, cursor)) continue;
        if (pass == 0) {
            DelineateRightSideAndStore(lead, cursor);
            if (!Failed(lead)) MeasureAveragedPWidth(lead);
        } else {
            UpdatePWave(lead);
        }
    }
}

}  // namespace ecg
