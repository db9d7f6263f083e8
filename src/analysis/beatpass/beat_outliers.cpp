// Beat outlier tests of the beat pass: beats whose complex is out of line
// with the lead's reference beat are excluded, or the lead's class of such a
// beat is marked.
//
//   amplitude outliers     right after the first-beat tests, against the
//                          group mean RR: a complex with a step artefact, or
//                          10 (8 when squeezed in time) times the reference
//                          amplitude, is class 4 in that lead; enough
//                          deviating leads exclude the beat (not the step
//                          marks a lead carries at nearly every beat: the
//                          rhythm's T waves, not its baseline);
//   width and amplitude    after the fusion, against MeanRrInterval: a lead
//   outliers               with 8 times the reference width or amplitude
//                          excludes a squeezed beat;
//   non-normal beats       before the rhythm tests: the lead classes of a
//                          beat that is not normal are cleared (several
//                          leads), or a single lead's beat that swings widely
//                          over a steep baseline is excluded as class 5;
//   rhythm codes           after the rhythm tests, single-lead groups only: a
//                          coded beat that swings widely loses its code.
//
// The RR test: beat c sits in its normal place when both its intervals are
// measured and together reach 1.2 x the mean.  The swing of a lead around a
// beat is the range of the work buffer within 250 samples (1 s) of its main
// peak, up to 5 samples before the scan window end.
#include <algorithm>
#include <cmath>

#include "analysis/beatpass/beat_pass.h"
#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/work_area.h"

namespace ecg {
namespace {

// Lead classes set here.
constexpr uint8_t kLeadClassOutlier = 4;  // amplitude outlier or step artefact
constexpr uint8_t kLeadClassSwing = 5;    // wide swing over a steep baseline
// Only leads whose reference amplitude exceeds this take part in the
// amplitude outliers, signal units.
constexpr int32_t kMinTestedReference = 40;
// A swing must exceed this as well as 3 x the reference amplitude, units.
constexpr int kMinSwing = 250;
// Half-width of the swing window, samples.
constexpr int32_t kSwingReach = 250;
// Baseline slope beside a swinging beat, units per sample.
constexpr double kSteepBaseline = 0.8;

// True when beat c of group g sits in its normal place against the mean M.
bool PassesRrTest(int16_t group, int c, int16_t mean) {
    const auto& rr = WA().beatpass.CycleRrIntervals[group];
    if (rr[c - 1] == 0 || rr[c] == 0) return false;
    return static_cast<double>(rr[c - 1] + rr[c]) / static_cast<double>(mean) >= 1.2;
}

// Range of the work buffer around the main peak of beat c in the lead.
int16_t Swing(int lead, int c) {
    const WorkArea& wa = WA();
    const OneLeadSignal& w = wa.sig.LeadWorkBuffer;
    const int32_t peak = wa.lead_complexes.LeadMainPeak[lead][c];
    int lo = w[peak], hi = w[peak];
    for (int32_t i = std::max(peak - kSwingReach, 3); i < peak + kSwingReach && i < wa.detect.SlopeScanEnd - 5; ++i) {
        if (w[i] < lo)
            lo = w[i];
        else if (w[i] > hi)
            hi = w[i];
    }
    return ToInt16(hi - lo);
}

bool SwingsWidely(int lead, int c) {
    const int16_t swing = Swing(lead, c);
    return swing > 3LL * WA().refs.RefBeatAmplitude[lead] && swing > kMinSwing;
}

// Baseline slope of the work buffer between the QRS onsets of beats `from`
// and `to`, units per sample (double quotient kept in single precision).
float OnsetSlope(int lead, int from, int to) {
    const WorkArea& wa = WA();
    const OneLeadSignal& w = wa.sig.LeadWorkBuffer;
    const int32_t a = wa.lead_complexes.LeadQrsOnset[lead][from], b = wa.lead_complexes.LeadQrsOnset[lead][to];
    return static_cast<float>(std::fabs(static_cast<double>(w[b] - w[a])) / static_cast<double>(b - a));
}

// The detection's step mark of a lead is read over the complex widened by
// 0.16 s on each side.  The large discordant T wave of a bundle-branch block
// stands at the window's right end at every beat, whatever the rate, and
// steps across it: a lead marked so at three in four of the group's beats
// or more (eight beats at least) shows the rhythm's own waves, not a step of
// its baseline, and its marks set no beat apart (in a group of four leads
// two such leads set apart every beat, and too few normal beats were left to
// read the recording).  Below 130 per minute (a group mean RR above 115
// samples) the T wave stands clear of the next complex and the marks are
// cleared, so that the lead's cycles are delineated as in twelve leads.  At
// 130 per minute or faster the window spans the whole interval, from the T
// wave of the beat before running into the complex to the complex's own,
// and the marks keep the lead's cycles out of the delineation.  In a fast
// irregular rhythm the T wave reaches into the window only after the
// shorter intervals, and the lead is marked at half its beats to three in
// four: in a group of three leads or more, at a group mean RR of 115 samples
// or less, a lead marked at half its beats or more shows the rhythm's waves.
// A group of two leads keeps the share of three in four.
constexpr int16_t kLongestRrOfRunningTWaves = 115;  // samples: 130 per minute
constexpr int kFewestRhythmSteps = 8;              // marked beats of the lead at least
constexpr uint8_t kLeadClassMarked = 5;            // classes 5 and up: a step, swing or slope mark
constexpr int kFewestLeadsForHalfMarked = 3;       // leads of a group that reads the half share

bool StepsOfTheRhythm(int16_t group, int lead) {
    const WorkArea& wa = WA();
    const int n = wa.cycles.CycleCount[group];
    int marked = 0;
    for (int c = 2; c <= n; ++c)
        if (wa.lead_complexes.LeadCycleClass[lead][c] >= kLeadClassMarked) ++marked;
    if (marked < kFewestRhythmSteps) return false;
    if (wa.layout.ChannelsPerGroup >= kFewestLeadsForHalfMarked &&
        wa.beatpass.GroupMeanRrInterval[group] <= kLongestRrOfRunningTWaves)
        return 2 * marked >= n - 1;
    return 4 * marked >= 3 * (n - 1);
}

}  // namespace

void MarkAmplitudeOutliers(int16_t group) {
    WorkArea& wa = WA();
    CandidateTables& t = wa.lead_complexes;
    PerLead<uint8_t> rhythm_steps;
    rhythm_steps.Fill(uint8_t{0});
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(group, k);
        if (!StepsOfTheRhythm(group, lead)) continue;
        rhythm_steps[lead] = 1;
        if (wa.beatpass.GroupMeanRrInterval[group] <= kLongestRrOfRunningTWaves) continue;
        for (int c = 1; c <= wa.cycles.CycleCount[group]; ++c)
            if (t.LeadCycleClass[lead][c] >= kLeadClassMarked) t.LeadCycleClass[lead][c] = 0;
    }
    for (int c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
        if (wa.cycles.CycleStatus[group][c] != kStatusNormal) continue;
        int a = 0, b = 0;
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const int j = LeadOfSlot(group, k);
            const long long ref = wa.refs.RefBeatAmplitude[j];
            if (ref <= kMinTestedReference) continue;
            const int amp = t.BeatAmplitude[j][c];
            if (wa.noise.CycleJumpAmplitude[j][c] >= 1)
                t.LeadCycleClass[j][c] = kLeadClassOutlier;
            else if (amp > 10 * ref)
                t.LeadCycleClass[j][c] = kLeadClassOutlier;
            else if (amp > 8 * ref && !PassesRrTest(group, c, wa.beatpass.GroupMeanRrInterval[group]))
                t.LeadCycleClass[j][c] = kLeadClassOutlier;
            // Whatever set the class, this test or the detection.
            const uint8_t cls = t.LeadCycleClass[j][c];
            if (cls >= 1 && cls <= 4)
                ++a;
            else if (cls >= kLeadClassMarked && rhythm_steps[j] == 0)
                ++b;
        }
        if (a >= wa.params.LeadQuorum4 || b >= wa.params.LeadQuorum6) wa.cycles.CycleStatus[group][c] = kStatusExcluded;
    }
}

void MarkWidthAndAmplitudeOutliers(int16_t group) {
    WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    for (int c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
        if (wa.cycles.CycleStatus[group][c] != kStatusNormal) continue;
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const int j = LeadOfSlot(group, k);
            const long long width_ref = wa.refs.RefBeatScore[j], amp_ref = wa.refs.RefBeatAmplitude[j];
            const bool outlier = (width_ref >= 1 && t.BeatWidth[j][c] > 8 * width_ref) ||
                                 (amp_ref > 0 && t.BeatAmplitude[j][c] > 8 * amp_ref);
            if (outlier && !PassesRrTest(group, c, wa.cycles.MeanRrInterval))
                wa.cycles.CycleStatus[group][c] = kStatusExcluded;
        }
    }
}

void RecheckNonNormalBeats(int16_t group) {
    WorkArea& wa = WA();
    const int16_t count = wa.cycles.CycleCount[group];
    const bool single = wa.layout.ChannelsPerGroup == 1;
    for (int c = 1; c <= count; ++c) {
        uint8_t& status = wa.cycles.CycleStatus[group][c];
        if (status == kStatusNormal) continue;
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const int j = LeadOfSlot(group, k);
            if (!single) {
                wa.lead_complexes.LeadCycleClass[j][c] = 0;
                continue;
            }
            if (status <= kStatusExcluded) continue;
            if (!SwingsWidely(j, c)) continue;
            const float before = c == 1 ? 0.0f : OnsetSlope(j, c - 1, c);
            const float after = c == count ? 0.0f : OnsetSlope(j, c, c + 1);
            if (before > kSteepBaseline || after > kSteepBaseline) {
                status = kStatusExcluded;
                wa.lead_complexes.LeadCycleClass[j][c] = kLeadClassSwing;
            }
        }
    }
}

void CheckSingleLeadRhythmCodes(int16_t group) {
    WorkArea& wa = WA();
    if (wa.layout.ChannelsPerGroup != 1) return;
    const int lead = LeadOfSlot(group, 1);
    for (int c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
        uint8_t& code = wa.beatpass.CycleRhythmCode[group][c];
        if (code == 0 || !SwingsWidely(lead, c)) continue;
        code = 0;
        wa.lead_complexes.LeadCycleClass[lead][c] = kLeadClassSwing;
    }
}

}  // namespace ecg
