// First-beat tests of a lead group: an early artefact at the start of the
// record (a complex cut by the record start, a wide first complex, a short
// first RR interval) is excluded, and dropped from the tables while it is
// followed by a short interval; the new first beat is then tested again.
//
// Each round:
//   1. the reference beats of the group's leads are chosen again;
//   2. the leading lead L is the first of the group by R and S size;
//   3. a reference beat of L below 18 units refuses the ECG, unless the
//      beats come at 130 per minute or faster and three in four of L's
//      beats reach 18 units (SmallReferenceAtTheNull);
//   4. ratio A = first interval / group mean, ratio B = first interval /
//      second interval (1 when there is no second interval), both single
//      precision;
//   5. when either ratio is below 0.88, the leads whose first complex lies
//      before sample 42, or before sample 106 (112) and is wider than 1.25 x
//      the lead's reference width and 19 (38) samples, are suspicious;
//   6. one suspicious lead in a single-lead group, two in any group, or a
//      main peak of L before sample 21 exclude the first beat;
//   7. so do both ratios below 1.06 with a main peak of L before sample 31;
//   8. an excluded first beat with ratio A below 0.85 and a first interval
//      below 130 samples is dropped, and the round repeats.
// A drop that would leave fewer than three beats refuses the ECG instead, as
// a group detected with fewer than three beats is refused.
#include "analysis/analysis_refusal.h"
#include "analysis/beatpass/beat_pass.h"
#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"

namespace ecg {
namespace {

// Sample limits from the record start for the main peak of the first beat.
constexpr int32_t kCutByStart = 42;        // any complex this early is suspicious
constexpr int32_t kEarlyWide = 106;        // ... this early and wide
constexpr int32_t kEarlyVeryWide = 112;    // ... this early and very wide
constexpr int32_t kLeadingCutByStart = 21; // a leading-lead peak this early excludes the beat
constexpr int32_t kLeadingEarly = 31;      // ... and this early without a long first interval
// QRS widths, samples, that a suspicious early complex exceeds.
constexpr int16_t kWideQrs = 19;
constexpr int16_t kVeryWideQrs = 38;
constexpr float kWidthFactor = 1.25f;      // of the lead's reference width
constexpr int16_t kShortFirstInterval = 130;  // samples
// The longest group mean RR of a fast rhythm, samples at 250 per second
// (130 per minute).
constexpr int16_t kLongestFastMeanRr = 115;

// Ratios of the first interval, kept in single precision; the quotient is
// formed in double precision.  A group mean of 0 gives the IEEE quotient
// (infinite, or not a number for a first interval of 0), which is below
// none of the limits.
float Ratio(int16_t numerator, int16_t denominator) {
    return static_cast<float>(static_cast<double>(numerator) / static_cast<double>(denominator));
}

// The ratios are compared with the constants in extended precision.
bool Below(float ratio, long double limit) { return static_cast<long double>(ratio) < limit; }

bool WiderThanReference(int lead, int16_t limit) {
    const WorkArea& wa = WA();
    const int16_t width = wa.lead_complexes.BeatWidth[lead][1];
    return width > static_cast<long double>(kWidthFactor) * wa.refs.RefBeatScore[lead] && width > limit;
}

// Leads whose first complex looks cut by the record start or widened by it.
int SuspiciousLeads(int16_t group) {
    const WorkArea& wa = WA();
    int q = 0;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int lead = LeadOfSlot(group, k);
        const int32_t peak = wa.lead_complexes.LeadMainPeak[lead][1];
        if (peak < kCutByStart)
            ++q;
        else if (peak < kEarlyWide && WiderThanReference(lead, kWideQrs))
            ++q;
        else if (peak < kEarlyVeryWide && WiderThanReference(lead, kVeryWideQrs))
            ++q;
    }
    return q;
}

// The reference beat of the leading lead is small only where the lead's
// complex passes its null: the beats come at 130 per minute or faster and
// three in four of the lead's beats reach kMinReferenceAmplitude.  The
// reference is taken among the lead's narrower beats, and where the complex
// of a polymorphic ventricular tachycardia turns its axis from beat to
// beat, the narrow beats of the strongest lead are those passing its null
// (0.04 to 0.22 mV against 1 to 2 mV in most beats at 240 to 300 per
// minute); a recording too small to read has small beats throughout.
bool SmallReferenceAtTheNull(int16_t group, int16_t lead) {
    const WorkArea& wa = WA();
    const int16_t mean_rr = wa.beatpass.GroupMeanRrInterval[group];
    if (mean_rr <= 0 || mean_rr > kLongestFastMeanRr) return false;
    const int count = wa.cycles.CycleCount[group];
    int reaching = 0;
    for (int c = 1; c <= count; ++c)
        if (wa.lead_complexes.BeatAmplitude[lead][c] >= kMinReferenceAmplitude) ++reaching;
    // Three in four: 4 * reaching >= 3 * count.
    return count > 0 && 4 * reaching >= 3 * count;
}

void Refuse(RefusalCheck check, int16_t group) {
    RefuseAnalysis(check, group);
    ConclWriteLn(ONEECG, Phrase(kPhraseFewNormalComplexes));
}

}  // namespace

void TestFirstBeats(int16_t group) {
    WorkArea& wa = WA();
    BeatPassTables& b = wa.beatpass;
    uint8_t& first_status = wa.cycles.CycleStatus[group][1];
    for (;;) {
        OrderLeadBeats(group);
        const int16_t lead = wa.ranking.LeadOrderByHS0[group][1];
        if (wa.refs.RefBeatAmplitude[lead] < kMinReferenceAmplitude && !SmallReferenceAtTheNull(group, lead)) {
            Refuse(RefusalCheck::kLowQrsAmplitude, group);
            return;
        }
        const int16_t first = b.CycleRrIntervals[group][1];
        const int16_t second = b.CycleRrIntervals[group][2];
        const float a = Ratio(first, b.GroupMeanRrInterval[group]);
        const float r = second < 1 ? 1.0f : Ratio(first, second);

        int q = 0;
        if (Below(a, 0.88) || Below(r, 0.88)) q = SuspiciousLeads(group);
        const int32_t leading_peak = wa.lead_complexes.LeadMainPeak[lead][1];
        if (q >= 2 || (q >= 1 && wa.layout.ChannelsPerGroup == 1))
            first_status = kStatusExcluded;
        else if (leading_peak < kLeadingCutByStart)
            first_status = kStatusExcluded;
        if (Below(a, 1.06) && Below(r, 1.06) && leading_peak < kLeadingEarly) first_status = kStatusExcluded;

        if (!(first_status == kStatusExcluded && Below(a, 0.85) && first < kShortFirstInterval)) return;
        if (wa.cycles.CycleCount[group] - 1 < kMinGroupBeats) {
            Refuse(RefusalCheck::kFewComplexes, group);
            return;
        }
        DropFirstGroupBeat(group, lead);
    }
}

}  // namespace ecg
