// Atrial fibrillation, atrial flutter with regular or irregular conduction,
// atrial tachycardia and a possible flutter.
//
// The decision runs in five steps:
//   - the count of leads with a clear, stable P wave (CountAtrialWaveLeads);
//   - leads whose averaged P wave is a run of similar waves;
//   - the atrial waves that the atrial-wave search measured: their summed
//     and largest amplitude (AAS, AAMax, signal units) and their rate (no
//     possible flutter off weak P waves where a sinus P wave leads the
//     complexes and the waves stand in one or two leads besides I, II and
//     aVF);
//   - the P-wave scoring: every usable cycle is scored lead by lead, a
//     missing or changed P wave adding to the fibrillation evidence Merc, a
//     clear stable P wave adding to the P-wave evidence MercN;
//   - the decision on the scoring totals, its corrections and the flags;
//   - fibrillation where a fast rhythm of wide complexes without P waves
//     beats at uneven intervals in a band the arrhythmia mark misses;
//   - fibrillation where such beats show a PQ, while the scoring weighs
//     more missing or changed P waves than clear ones and the leads keep no
//     dominant interval;
//   - no fibrillation where the beats repeat their intervals;
//   - no flutter where a sinus P wave leads the complexes and the atrial
//     waves stand in one lead only.
// Sizes are millimetres, PQ seconds, intervals samples.
//
// Precision: a product with an exact factor (10, 1.5, 2.5, 0.75, 1.25 and the
// like) or with the record-length factor is formed in single precision, as
// the amplitude sums and totals it scales are held; a factor that binary
// cannot hold (0.7, 1.1, 2.7, 0.4 ...) is the nearest double, and the product
// it enters is formed and compared in extended precision.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/pwave/migration_steps.h"
#include "analysis/pwave/pq_procedure.h"
#include "analysis/rhythm/beat_rates_under_noise.h"
#include "analysis/rhythm/beat_repetition.h"
#include "analysis/rhythm/rhythm.h"
#include "analysis/rhythm/rhythm_analysis.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

using namespace tpar;
using namespace tpar::rhythm_flag;

namespace {

using Real = long double;

bool IsChestV2ToV5(int16_t lead) { return lead >= 8 && lead <= 11; }

// Recordings of this many leads or fewer weigh the P waves of too few leads
// to read a fibrillation from beats that repeat two intervals.
constexpr int kFewLeadCount = 2;

uint8_t& Flag(int f) { return WA().final_stage.RhythmFlags[f]; }
bool FlagSet(int f) { return WA().final_stage.RhythmFlags[f] > 0; }

// Shortest and longest RR from the beat pass's extreme rates (0 when either
// rate is missing).
struct RateSpread {
    bool known = false;
    int32_t short_rr = 0, long_rr = 0;
};
RateSpread BeatPassSpread() {
    const BeatPassResults& b = WA().beatresults;
    RateSpread s;
    if (b.MinHeartRate > 0 && b.MaxHeartRate > 0) {
        s.known = true;
        s.short_rr = RoundHalfEven(15000.0 / b.MaxHeartRate);
        s.long_rr = RoundHalfEven(15000.0 / b.MinHeartRate);
    }
    return s;
}

// A mean RR of this many samples or fewer (100 per minute and faster).
constexpr int16_t kLongestFastMeanRr = 150;

// The irregularity that the fibrillation decision reads.  The RR statistics
// mark a rhythm irregular where neighbouring intervals differ by more than
// 248 ms or the shortest falls below 70 % of the longest; a fibrillation
// conducted at a fast mean rate fills a narrower band (at 150 per minute RR
// intervals of 0.33-0.47 s meet neither bound).  There the beats are irregular where the
// arrhythmia mark holds (the extremes spread), the beats' own intervals
// repeat no one or two values (beat_repetition.h), and no P wave stands at a
// steady PQ before the QRS (no PQ of the ECG): an irregular ventricular
// response without P waves.
bool IrregularForFibrillation() {
    const WorkArea& wa = WA();
    if (wa.beatresults.RrIrregular != 0) return true;
    const int16_t mean_rr = wa.cycles.MeanRrInterval;
    return mean_rr > 0 && mean_rr <= kLongestFastMeanRr && wa.rhythm.ArrhythmiaMark == 1 && wa.pwave.dpq0 == 0.0f &&
           UnevenBeatsShown();
}

// The recorded lead of a single-channel recording's group.
int16_t SingleChannelLead(int g) { return LeadOfSlot(g, 1); }

// A flutter's conduction varies where the beats are irregular, where they
// repeat two intervals (two ratios in turn: at 300 per minute 3:1 and 4:1
// give 0.60 and 0.80 s, the shorter above 70 % of the longer, which the RR
// statistics need not mark irregular), or where a cycle was taken for a
// supraventricular premature beat, unless the beats themselves repeat one
// interval: then the flutter is conducted at one ratio and the cycle's
// prematurity is the detection's jitter.
bool ConductionVaries(bool irregular) {
    const BeatRepetition repetition = JudgeBeatRepetition();
    return irregular || repetition == BeatRepetition::kTwoIntervals ||
           (WA().rhythm_ctx.ek1 > 0 && repetition != BeatRepetition::kOneInterval);
}

// Leads whose averaged P wave the P search found as a run of similar waves.
void JudgeRunsOfSimilarWaves() {
    const WorkArea& wa = WA();
    const Tpar& m = wa.meas.Measurements;
    int five = 0;
    float max_p = 0.0f;
    Real sum_p = 0;
    for (int slot = 1; slot <= wa.layout.LeadCount; ++slot) {
        const int16_t lead = wa.layout.LeadOrder[slot];
        if (IsChestV2ToV5(lead) && wa.layout.ChannelsPerGroup >= 6) continue;
        if (m.LeadCodes[lead][lead_code::kPShape] != 5) continue;
        ++five;
        max_p = std::max(max_p, m.Values[lead][lead_field::kPPositive]);
        sum_p += m.Values[lead][lead_field::kP];
    }
    const RhythmState& r = wa.rhythm;
    if ((five > 1 || (five > 0 && max_p > Extended(1.1))) && five > r.Amerc && r.AmercPSum < sum_p)
        Flag(wa.atrial.AtrialRate > 200 ? kPossibleFlutter : kAtrialTachycardia) = 1;
}

// Atrial waves at a flutter rate (per minute) that is twice or three times
// the heart rate, within these bands.
constexpr int kSlowestFlutterRate = 250;
constexpr int kFastestFlutterRate = 350;
constexpr double kTwoToOneLow = 1.85, kTwoToOneHigh = 2.15;
constexpr double kThreeToOneLow = 2.7, kThreeToOneHigh = 3.3;

// The atrial waves stand at a flutter rate that is a whole multiple of a
// strictly regular heart rate.  One wave of each beat is then conducted and
// stands before the QRS where a P wave would, so the P search may have taken
// it for one; the waves between the complexes still make the atrial rate.
// Such waves weigh as flutter waves at a lower summed height than waves
// that stand in no such step with the beats.  The beats repeat one
// interval past the record's first and last intervals where those are
// short (a tall flutter wave alone before the first complex or after the
// last, taken for a beat).
bool FlutterAtAWholeRatio() {
    const WorkArea& wa = WA();
    const int rate = wa.atrial.AtrialRate;
    const int heart_rate = wa.beatresults.HeartRate;
    if (rate < kSlowestFlutterRate || rate > kFastestFlutterRate || heart_rate <= 0) return false;
    const Real ratio = static_cast<Real>(rate) / heart_rate;
    const bool whole = (ratio > Extended(kTwoToOneLow) && ratio < Extended(kTwoToOneHigh)) ||
                       (ratio > Extended(kThreeToOneLow) && ratio < Extended(kThreeToOneHigh));
    return whole && JudgeBeatRepetitionPastShortEdgeIntervals() == BeatRepetition::kOneInterval;
}

// A P wave of sinus form before the complexes outweighs the waves of a lead
// or two.  In a sinus tachycardia with a bundle-branch block the atrial-wave
// search may find two waves a beat in one lead (the end of the wide complex
// and the T wave with the P wave on it), at twice the heart rate, where a
// flutter conducted 2:1 would put its waves.  A flutter's waves stand in
// several leads, II, III, aVF and V1 the largest, and no sinus P wave leads
// its complexes.  Where the atrial waves were measured in `most_leads` leads
// or fewer, no higher than a P wave (kMostSinglePHeight), and the averaged P
// wave stands upright in II and aVF at the ECG's PQ, and in I upright or
// positive however low, without a negative part, the rhythm is the P
// wave's.  A P wave that stands on the T wave of a fast rhythm is measured
// low in I, where it is the smallest of the three (0.03 to 0.3 mm), while
// the averaged wave of a flutter shows nothing in I, across its axis.
constexpr int16_t kLeadI = 1, kLeadII = 2, kLeadAvf = 6;
constexpr int kMostSinglePHeight = 15;  // signal units (0.15 mV), as the flutter rules below
constexpr float kLeastUprightP = 0.3f;  // mm
constexpr float kUprightPOverNegative = 2.0f;

bool SinusPWaveOutweighsAtrialWaves(int most_leads) {
    const WorkArea& wa = WA();
    if (!(wa.pwave.dpq0 > 0.0f) || wa.atrial.AtrialAmplitudeMax > kMostSinglePHeight) return false;
    int leads = 0;
    for (int16_t lead = 1; lead <= kLeadCount; ++lead)
        if (wa.atrial.AtrialWaveAmplitude[lead] > 0) ++leads;
    if (leads < 1 || leads > most_leads) return false;
    const Tpar& m = wa.meas.Measurements;
    const auto upright = [&m](int16_t lead) {
        const float p = m.Values[lead][lead_field::kPPositive];
        return p >= kLeastUprightP && p > kUprightPOverNegative * m.Values[lead][lead_field::kPNegative];
    };
    const bool low_in_i =
        m.Values[kLeadI][lead_field::kPPositive] > 0.0f && !(m.Values[kLeadI][lead_field::kPNegative] > 0.0f);
    return (upright(kLeadI) || low_in_i) && upright(kLeadII) && upright(kLeadAvf);
}

// A possible flutter is read off weak P waves where the atrial-wave search
// measured waves of a flutter's rate.  Muscle noise of 0.1 mV per limb
// electrode raises such waves (0.05 to 0.12 mV) in the single cycles of one
// or two leads whose own P wave is the smallest (III, a chest lead) of a
// sinus rhythm whose P waves are low throughout: where the averaged P wave
// stands upright in I, II and aVF, neither of which carries the waves, the
// P wave leads the complexes and no flutter is read.
constexpr int kMostNoiseWaveLeads = 2;

bool SinusPWaveOutweighsWeakAtrialWaves() {
    const WorkArea& wa = WA();
    for (int16_t lead : {kLeadI, kLeadII, kLeadAvf})
        if (wa.atrial.AtrialWaveAmplitude[lead] > 0) return false;
    return SinusPWaveOutweighsAtrialWaves(kMostNoiseWaveLeads);
}

// The atrial waves of the atrial-wave search.
void JudgeAtrialWaves() {
    const WorkArea& wa = WA();
    const int aas = wa.atrial.AtrialAmplitudeSum;
    const int aamax = wa.atrial.AtrialAmplitudeMax;
    const int rate = wa.atrial.AtrialRate;
    const AnalysisParameters& p = wa.params;
    const FinalStageState& fs = wa.final_stage;
    const bool irregular = wa.beatresults.RrIrregular != 0;
    if (!(aas > 4 && (10.0f * wa.rhythm.AmercPSum < static_cast<float>(2 * aas) || FlutterAtAWholeRatio()))) return;
    if (rate <= 200) {
        Flag(kAtrialTachycardia) = 1;
        return;
    }
    const float p_energy = fs.P_energ;
    const float clear = fs.PEnergyClearLeads;
    const float sum = static_cast<float>(aas);
    // Waves at a flutter rate that is a whole multiple of a strictly regular
    // heart rate need no summed height: where tall T waves stand between the
    // waves of a 2:1 or 3:1 flutter, the atrial-wave search may find them in
    // one lead only, and a height above 15 there is the flutter's.
    const bool flutter_like =
        (aas > p.AtrialSumLimit3 && aamax > 15) ||
        (aas > p.AtrialSumLimit2 && aamax > 15 && (irregular || wa.beatresults.HeartRate > 110)) ||
        (aamax > 15 && FlutterAtAWholeRatio()) ||
        ((aas > p.AtrialSumLimit1 || aamax >= 9) && 10.0f * p_energy < 4.0f * sum &&
         (10.0f * clear < 1.25f * sum || (10.0f * clear < 2.0f * sum && irregular)));
    if (flutter_like) {
        if ((wa.patient.PatientAge > 15 && rate > 360) || aamax <= 9 || (aamax < 15 && rate > 330))
            Flag(kFibrillation) = 1;
        else if (ConductionVaries(irregular))
            Flag(kFlutterIrregular) = 1;
        else
            Flag(kFlutterRegular) = 1;
    } else if (p_energy < Extended(3.0) || (p_energy < Extended(5.0) && wa.layout.LeadCount == 12) ||
               (aas > p.AtrialSumLimit1 && wa.layout.LeadCount >= 6) || aas > p.AtrialSumLimit3) {
        if (!SinusPWaveOutweighsWeakAtrialWaves()) Flag(kPossibleFlutter) = 1;
    }
}

// Fibrillation is an irregularity of the beats themselves.  Beats that
// repeat one interval make no fibrillation, whatever the P waves show: where
// the atrial-wave search measured waves at a flutter rate, the rhythm is a
// regular flutter, however fast or small the waves; else the other rhythm
// rules name it.  The P waves of one
// or two leads are too few to tell a fibrillation from beats that repeat two
// intervals (the pairs of a bigeminy, or beats the detection missed at
// regular places), so such a recording reads no fibrillation there either;
// nor does a fast rhythm of wide complexes that repeats one interval but for
// single early beats of another form.
void WithholdFibrillationFromRepeatingBeats() {
    if (!FlagSet(kFibrillation)) return;
    const WorkArea& wa = WA();
    const BeatRepetition repetition = JudgeBeatRepetition();
    const bool few_leads = wa.layout.LeadCount <= kFewLeadCount;
    if (repetition == BeatRepetition::kOneInterval) {
        Flag(kFibrillation) = 0;
        // Atrial waves measured (a summed amplitude above 2) faster than an
        // atrial tachycardia, as the flutter rules above take them.
        if (wa.atrial.AtrialAmplitudeSum > 2 && wa.atrial.AtrialRate > 200) Flag(kFlutterRegular) = 1;
    } else if (repetition == BeatRepetition::kTwoIntervals && few_leads) {
        Flag(kFibrillation) = 0;
    } else if (RegularBeatsAmongExtraDetections()) {
        // Noise peaks detected between the beats of a regular rhythm.
        Flag(kFibrillation) = 0;
    } else if (RegularWideRhythmWithCaptures()) {
        // A ventricular tachycardia whose single early beats are captures
        // or fusions: a regular rhythm, its complexes wide.
        Flag(kFibrillation) = 0;
    } else if (FastWideRhythm() && (OneIntervalOnDistinctPeaks() || OneIntervalOnAlignedWaves())) {
        // A ventricular flutter or the fastest tachycardia: on a wave
        // without a baseline the detected point moves along it and a beat
        // may take its neighbour's peak, while the complexes themselves
        // keep one interval; a polymorphic tachycardia keeps it between
        // the waves of its turning complexes.
        Flag(kFibrillation) = 0;
    }
}

// What both rules below ask first: no atrial rhythm flagged, no atrial
// waves measured, every group wide at 100 per minute or more, the beats'
// intervals repeating no one or two values, and no group's beats swelling
// and fading in size.
bool UnevenWideBeatsWithoutAtrialWaves() {
    const WorkArea& wa = WA();
    if (FlagSet(kFibrillation) || FlagSet(kFlutterRegular) || FlagSet(kFlutterIrregular) ||
        FlagSet(kAtrialTachycardia) || FlagSet(kPossibleFlutter))
        return false;
    if (wa.atrial.AtrialAmplitudeSum != 0) return false;
    if (!WideComplexesUpToMeanRr(kLongestRrAt100) || !UnevenBeatsShown()) return false;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g)
        if (BeatSizesSpreadAsAnUndulation(g)) return false;
    return true;
}

// A fibrillation conducted through a bundle-branch block at 130 to 170 per
// minute may keep its RR intervals in a band narrower than the arrhythmia
// mark reads (at 170 per minute 0.30-0.41 s: the shortest above 70 % of the
// longest), and at such a rate the T wave of each beat runs into the next
// complex, so that the P-wave scoring finds few cycles to weigh and little
// fibrillation evidence in them.  Where every group beats at 100 per
// minute or more with wide complexes (WideComplexesUpToMeanRr), the beats'
// own intervals repeat no one or two values (UnevenBeatsShown), no P wave
// stands at a steady PQ (no PQ of the ECG), the atrial-wave search measured
// no waves, the scoring (where it ran) found no clear stable P wave in any
// cycle, and no group's beats swell and fade in size as a ventricular
// fibrillation's undulation does, the rhythm is an irregular ventricular
// response without P waves: a fibrillation.  A ventricular tachycardia keeps one interval;
// its captures and fusions, and a polymorphic tachycardia, are withheld
// below (WithholdFibrillationFromRepeatingBeats).
void FibrillationFromUnevenWideBeats(const PWaveScore& t) {
    if (WA().pwave.dpq0 != 0.0f || t.TotalMercN > 0.0f || t.MeN > 0) return;
    if (UnevenWideBeatsWithoutAtrialWaves()) Flag(kFibrillation) = 1;
}

// A sinus rhythm with frequent extrasystoles keeps its own interval between
// them: in a group, the main-peak intervals of more than half its recorded
// leads (of five intervals or more) repeat one value (within a 32nd of it,
// two samples at least) in a third of them or more (a trigeminy's three
// intervals each so).  A fibrillation's intervals spread over their band
// without such a value; one lead's peaks may now and then cluster.
bool LeadKeepsADominantInterval(const std::vector<int>& iv) {
    const int n = static_cast<int>(iv.size());
    for (const int rr : iv) {
        const int tol = std::max(2, rr / 32);
        int near = 0;
        for (const int other : iv)
            if (std::abs(other - rr) <= tol) ++near;
        if (3 * near >= n) return true;
    }
    return false;
}

bool GroupKeepsADominantInterval(int g) {
    const WorkArea& wa = WA();
    int leads = 0, keeping = 0;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const std::vector<int> iv = LeadPeakIntervals(g, LeadOfSlot(g, k));
        if (iv.size() < 5) continue;
        ++leads;
        if (LeadKeepsADominantInterval(iv)) ++keeping;
    }
    return 2 * keeping > leads;
}

// At 130 to 150 per minute a fibrillation conducted through a bundle-branch
// block may still show a PQ and a clear P wave in two or three leads: the
// fibrillation waves, or the block's terminal wave, stand now and then at
// one distance before the complex.  Where every group beats at 100 per
// minute or more with wide complexes, the beats' own intervals repeat no
// one or two values, the atrial-wave search measured no waves, and the
// P-wave scoring found more fibrillation evidence than P-wave evidence, the
// P waves lead no rhythm: a fibrillation, unless a group keeps a dominant
// interval (a sinus rhythm with frequent extrasystoles keeps its sinus
// interval between them).
void FibrillationFromUnevenWideBeatsOverWeakPWaves(const PWaveScore& t) {
    if (!(t.TotalMerc > t.TotalMercN) || !UnevenWideBeatsWithoutAtrialWaves()) return;
    for (int16_t g = 1; g <= WA().layout.GroupCount; ++g)
        if (GroupKeepsADominantInterval(g)) return;
    Flag(kFibrillation) = 1;
}

// The averaged P wave of II stands upright (as a sinus P wave counts so in
// SinusPWaveOutweighsAtrialWaves).
bool UprightPInII() {
    const auto& row = WA().meas.Measurements.Values[kLeadII];
    const float p = row[lead_field::kPPositive];
    return p >= kLeastUprightP && p > kUprightPOverNegative * row[lead_field::kPNegative];
}

// Under muscle noise over the complexes the P waves of single cycles drown,
// and the scoring reads them as missing or changed in most cycles: an
// irregular sinus rhythm (a sinus arrhythmia, extrasystoles) scores as a
// fibrillation.  Where the leads' representative values show the P wave
// upright in II at one PQ in three leads in four or more and no atrial
// waves were measured, P waves lead the complexes: no fibrillation is read
// off the scoring.  (Under the same noise a fibrillation's leads agree on a
// PQ in more than half of them now and then, seldom in three in four.)
// Nor is it where, under the noise, the single cycles' P waves read a PQ
// that lengthens over three cycles in a row (a group of beats closed by a
// pause, each P wave placed at its own PQ, where the noise leaves them
// below the strong weight): such P waves lead the complexes, conducted ever
// later until one is dropped.  Where the noise leaves no such course in
// the P waves, the beats still show it: groups alike, each closed by a
// pause shorter than two of its intervals (BeatsRepeatGroupsClosedByPauses),
// beside an averaged P wave upright in II.  A fibrillation's beats repeat
// no group, and its waves, where they stand, are measured as atrial waves.
// Nor is a fibrillation read where the beats keep one interval among the
// noise peaks detected between them (RegularBeatsUnderNoise), however many
// the peaks: they split the intervals at random and are smaller than the
// beats, while a fibrillation's own beats, of one size, keep no step.
void WithholdFibrillationFromPWavesUnderNoise() {
    if (!FlagSet(kFibrillation)) return;
    const WorkArea& wa = WA();
    const PWaveState& pw = wa.pwave;
    if (wa.atrial.AtrialAmplitudeSum != 0) return;
    if (pw.RepresentativePq > 0.0f && 4 * pw.RepresentativePqLeads >= 3 * wa.layout.LeadCount)
        Flag(kFibrillation) = 0;
    if (UprightPInII() && BeatsRepeatGroupsClosedByPauses()) Flag(kFibrillation) = 0;
    if (RegularBeatsUnderNoise()) Flag(kFibrillation) = 0;
    if (wa.migration.MigrationState != kPqLengthens) return;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g)
        if (PqLengthensOverWeakPWaves(g)) Flag(kFibrillation) = 0;
}

// Where the leads were recorded in groups, each group's leads cover a part
// of the record only, and the atrial-wave search of the limb group sees
// few cycles: muscle noise of 0.1 mV per limb electrode, which reaches a
// limb lead from two electrodes, raises waves of up to 0.2 mV there at any
// rate, in a lead or two of that group (II, III, aVF), while the chest
// leads show none.  A flutter's waves stand in V1 as well, and its
// averaged wave in II and aVF is the flutter wave, not an upright P wave
// at the PQ.  Where the atrial waves were measured in one or two limb
// leads only, no higher than kMostLimbNoiseWaveHeight, and the averaged P
// wave stands upright in II and aVF at the ECG's PQ without a negative
// part in I (low there or lost in the noise, across a sinus P wave's
// axis), the rhythm is the P wave's.
constexpr int kMostLimbNoiseWaveLeads = 2;
constexpr int kMostLimbNoiseWaveHeight = 20;  // signal units (0.2 mV)

bool SinusPWaveOutweighsLimbGroupWaves() {
    const WorkArea& wa = WA();
    if (wa.layout.GroupCount <= 1 || !(wa.pwave.dpq0 > 0.0f)) return false;
    if (wa.atrial.AtrialAmplitudeMax > kMostLimbNoiseWaveHeight) return false;
    int leads = 0;
    for (int16_t lead = 1; lead <= kLeadCount; ++lead) {
        if (wa.atrial.AtrialWaveAmplitude[lead] <= 0) continue;
        if (lead > kLeadAvf) return false;
        ++leads;
    }
    if (leads < 1 || leads > kMostLimbNoiseWaveLeads) return false;
    const Tpar& m = wa.meas.Measurements;
    const auto upright = [&m](int16_t lead) {
        const float p = m.Values[lead][lead_field::kPPositive];
        return p >= kLeastUprightP && p > kUprightPOverNegative * m.Values[lead][lead_field::kPNegative];
    };
    return !(m.Values[kLeadI][lead_field::kPNegative] > 0.0f) && upright(kLeadII) && upright(kLeadAvf);
}

// No flutter is read where the atrial waves stand in one lead only, beside
// a P wave of sinus form (SinusPWaveOutweighsAtrialWaves), nor any flutter
// where the noise waves of a limb group stand beside it
// (SinusPWaveOutweighsLimbGroupWaves).
void WithholdFlutterFromSinusPWaves() {
    const bool limb_group_noise = SinusPWaveOutweighsLimbGroupWaves();
    if (limb_group_noise) Flag(kPossibleFlutter) = 0;
    if (!FlagSet(kFlutterRegular) && !FlagSet(kFlutterIrregular)) return;
    if (!limb_group_noise && !SinusPWaveOutweighsAtrialWaves(1)) return;
    Flag(kFlutterRegular) = 0;
    Flag(kFlutterIrregular) = 0;
}

// The clear cases in which the P waves are not scored.
bool ScoringSkipped() {
    const WorkArea& wa = WA();
    const int aas = wa.atrial.AtrialAmplitudeSum;
    const int16_t mean_rr = wa.cycles.MeanRrInterval;
    const RhythmState& r = wa.rhythm;
    if (wa.patient.PatientAge <= 15) return true;
    const RateSpread spread = BeatPassSpread();
    if (static_cast<float>(r.NormalPairCount) > wa.time.RecordLengthFactor && spread.known &&
        spread.long_rr - spread.short_rr < 20 && (aas == 0 || (wa.atrial.AtrialRate > 360 && r.Amerc > 0)))
        return true;
    if (mean_rr > 150 && aas == 0 && r.ArrhythmiaMark == 0 && wa.rhythm_ctx.ek_ < 3 &&
        ((!FlagSet(kWanderingPacemaker) && wa.pwave.wespq > 10.0f) || mean_rr > 300))
        return true;
    if ((FlagSet(kCompleteAvBlock) || FlagSet(kMobitz2)) && aas == 0 && mean_rr > 250) return true;
    return false;
}

// "Lower": the cycle's phase c lies below both the averaged phase a and the
// characteristic phase k by more than d, and below r times a.
bool Lower(Real a, Real c, Real k, double d, double r) {
    return a - c > Extended(d) && c < Extended(r) * a && k - c > Extended(d);
}
bool Higher(Real a, Real c, Real k, double d, double r) {
    return c - a > Extended(d) && a < Extended(r) * c && c - k > Extended(d);
}

// P class of the lead in the cycle: 0 unchanged, 1 a phase changed, 2 a P
// wave missing, 3 a larger first or smaller second phase, 4 a larger second
// phase of another type, -1 unreliable.
int32_t PClass(int c, int16_t lead) {
    const WorkArea& wa = WA();
    const int cpg = wa.layout.ChannelsPerGroup;
    if (cpg <= 1 && (wa.final_stage.SingleLeadBeatHeight >= 10 || wa.cycles.GroupBeatAmplitude[c] >= 20))
        return wa.migration.MigrationClass[lead][c];

    const auto& f = wa.points.CycleMeasures[lead][c];
    const auto& row = wa.meas.Measurements.Values[lead];
    const int s = wa.points.LeadCycleShapeCodes[lead][c][cycle_code::kPPhase];
    const int t = wa.meas.Measurements.LeadCodes[lead][lead_code::kPPhase];
    const Real a1 = row[lead_field::kPPositive], a2 = row[lead_field::kPNegative], p3 = row[lead_field::kP];
    const Real c1 = f[cycle_field::kPPositive], c2 = f[cycle_field::kPNegative];
    const Real k1 = wa.pwave.Ap1[lead], k2 = wa.pwave.Ap2[lead];

    int32_t cls = 0;
    if (s == 4) {
        if (Lower(a1, c1, k1, 0.4, 0.6)) cls = 1;
        if (Lower(a2, c2, k2, 0.4, 0.6)) cls = 1;
    }
    if (s == 2 && t == 2) {
        if (Higher(a1, c1, k1, 0.4, 0.6) || Lower(a1, c1, k1, 0.4, 0.6)) cls = 1;
    } else if (s == 3 && t == 3) {
        if (Higher(a2, c2, k2, 0.4, 0.6) || Lower(a2, c2, k2, 0.4, 0.6)) cls = 1;
    } else if (s == 1) {
        if (Lower(a1, c1, k1, 0.4, 0.6) || Lower(a2, c2, k2, 0.4, 0.6) || Lower(a1, c1, k1, 0.3, 0.4) ||
            Lower(a2, c2, k2, 0.3, 0.4))
            cls = 2;
    } else if (s == 2 || (s == 4 && c1 > c2)) {
        if (Higher(a1, c1, k1, 0.4, 0.6) && c1 - a1 > 0.5 * p3) cls = 3;
        if (Lower(a2, c2, k2, 0.6, 0.6) && a2 - c2 > 0.5 * p3) cls = 3;
    } else if (s == 3 || (s == 4 && c2 >= c1)) {
        if (Higher(a2, c2, k2, 0.4, 0.6) && s != t) cls = 4;
    }

    if (cls >= 1 && cls <= 4) {
        // The P wave may be merged with the previous T wave or another wave.
        const DelineationTables& tab = wa.points;
        const Real pq = f[cycle_field::kPq];
        if ((c > 1 && tab.THumpPosition[lead][c - 1] > 0) || tab.ExtraWavePosition[lead][c] > 0 ||
            pq > Extended(0.5) ||
            (c > 1 && pq > Extended(0.24) &&
             static_cast<long long>(tab.LeadCyclePoints[lead][c][1]) - tab.LeadCyclePoints[lead][c - 1][18] < 40))
            cls = -1;
    }
    return cls;
}

// Weight of the lead's finding: positive for a missing or fibrillation-like
// P wave, negative for a clear stable one.
int PWeight(int g, int c, int16_t lead, int32_t m, int rr_class) {
    const WorkArea& wa = WA();
    const int cpg = wa.layout.ChannelsPerGroup;
    const auto& f = wa.points.CycleMeasures[lead][c];
    const auto& row = wa.meas.Measurements.Values[lead];
    const DelineationTables& tab = wa.points;
    const int q = tab.LeadCycleShapeCodes[lead][c][cycle_code::kPShape];
    const Real pq = f[cycle_field::kPq];
    const Real p3c = f[cycle_field::kP];
    const Real c1 = f[cycle_field::kPPositive], c2 = f[cycle_field::kPNegative];
    const Real k1 = wa.pwave.Ap1[lead], k2 = wa.pwave.Ap2[lead];
    const Real ibs = wa.noise.InterbeatSwing[lead][c] / 10.0;
    const Real dpq0 = wa.pwave.dpq0;
    const Real cycle_pq = wa.pwave.CyclePq[g][c];
    const long long p_onset = tab.LeadCyclePoints[lead][c][1];
    const long long gap_after_t = p_onset - tab.LeadCyclePoints[lead][c - 1][18];

    if (q == 3 || q == 4) return (cpg > 1 || rr_class > 1) ? 6 * rr_class : 3;
    if (q == 2 || q == 5) {
        if (cpg > 1 || rr_class > 1 || c1 < Extended(0.7)) return 2 * rr_class;
        return std::fabs(dpq0 - pq) > Extended(0.05) ? 1 : 0;
    }
    if (m >= 1 && m < 5 && tab.ExtraWavePosition[lead][c] == 0 && gap_after_t > 120 && cycle_pq > 0 && pq > 0 &&
        std::fabs(cycle_pq - pq) < Extended(0.1))
        return -1;
    if ((m == 1 || m == 3) && cpg > 1) return 1;
    if (m > 1 && m < 5) return (std::fabs(dpq0 - pq) > Extended(0.05) || cpg > 1) ? 3 : 0;
    if (cycle_pq == 0 && pq == 0) return 1;
    if (rr_class > 3 && p3c < Extended(0.4)) return 2;
    if (rr_class > 1 && p3c < Extended(0.25)) return 2;
    if ((m == -1 || m == 5) && cpg > 1 &&
        (std::fabs(pq - row[lead_field::kPq]) > Extended(0.04) ||
         std::fabs(c1 - k1) + std::fabs(c2 - k2) > Extended(0.4) * (k1 + k2)))
        return 0;
    if (p3c <= Extended(0.25) || (p3c < Extended(0.3) && p3c - ibs < Extended(0.15)))
        return (pq > 0 && (pq > dpq0 + Extended(0.04) || pq < dpq0 - Extended(0.05))) ? 1 : 0;
    if ((m == 0 || m == 5) && p_onset > 0 && (c1 >= Extended(0.3) || c2 >= Extended(0.5))) return -1;
    if (cpg == 1 && p_onset > 0 && (c1 >= Extended(0.2) || p3c >= Extended(0.4))) return -1;
    return 0;
}

// RR class of the interval before the scored cycle: 1 ordinary .. 5 long
// after a long one.
int RrClass(int g, int c) {
    const WorkArea& wa = WA();
    const int16_t mean_rr = wa.cycles.MeanRrInterval;
    const int rr = wa.beatpass.CycleRrIntervals[g][c - 1];
    if (Extended(1.4) * mean_rr < rr) return Extended(0.95) * mean_rr < wa.beatpass.CycleRrIntervals[g][c - 2] ? 5 : 4;
    if (Extended(1.2) * mean_rr < rr) return 3;
    if (Extended(1.15) * mean_rr < rr) return 2;
    return 1;
}

bool CycleScored(int g, int c) {
    const WorkArea& wa = WA();
    const uint8_t st = wa.cycles.CycleStatus[g][c];
    const uint8_t prev = wa.cycles.CycleStatus[g][c - 1];
    const int rr = wa.beatpass.CycleRrIntervals[g][c - 1];
    const int16_t mean_rr = wa.cycles.MeanRrInterval;
    return st == 0 && wa.points.CycleReference[g][c] > 0 && (prev == 0 || Extended(0.8) * mean_rr < rr) &&
           (wa.layout.ChannelsPerGroup > 1 || wa.lead_complexes.LeadCycleClass[SingleChannelLead(g)][c] == 0) &&
           !(prev > 2 && rr < mean_rr);
}

}  // namespace

PWaveScore ScorePWaves() {
    WorkArea& wa = WA();
    const int cpg = wa.layout.ChannelsPerGroup;
    const int quorum = wa.params.LeadQuorum2;
    const RhythmState& r = wa.rhythm;
    PWaveScore tot;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
            if (!CycleScored(g, c)) continue;
            float Merc = 0.0f;   // fibrillation evidence of the cycle
            float MercN = 0.0f;  // P-wave evidence of the cycle
            int flat34 = 0;      // leads with a flat or wavy stretch for a P wave
            const int rr_class = RrClass(g, c);
            for (int slot = 1; slot <= cpg; ++slot) {
                const int16_t lead = LeadOfSlot(g, slot);
                const DelineationTables& tab = wa.points;
                const int q = tab.LeadCycleShapeCodes[lead][c][cycle_code::kPShape];
                if ((IsChestV2ToV5(lead) && cpg >= 6 && q != 0) || tab.DelineationFailed[lead][c] != 0) continue;
                const int32_t m = PClass(c, lead);
                wa.migration.MigrationClass[lead][c] = m;
                if (q == 3 || q == 4) ++flat34;
                int w = PWeight(g, c, lead, m, rr_class);
                if (w > 0 && rr_class >= 4 && q < 2) w = 0;

                const auto& f = tab.CycleMeasures[lead][c];
                const Real p3 = wa.meas.Measurements.Values[lead][lead_field::kP];
                const Real p3c = f[cycle_field::kP];
                const Real pq = f[cycle_field::kPq];
                const Real ibs = wa.noise.InterbeatSwing[lead][c] / 10.0;
                const Real dpq0 = wa.pwave.dpq0;
                if (w > 0) {
                    Merc = static_cast<float>(Merc + w * std::max(p3, ibs) / 2);
                } else if (w < 0) {
                    const Real clear_margin = cpg == 1 ? Extended(0.04) : Extended(0.2);
                    const bool stable =
                        (p3 - ibs > 0 || cpg == 1) && p3c - ibs > clear_margin && pq > Extended(0.07) &&
                        (std::fabs(pq - wa.pwave.CyclePq[g][c]) < Extended(0.05) ||
                         std::fabs(pq - wa.meas.Measurements.Values[lead][lead_field::kPq]) < Extended(0.05)) &&
                        (std::fabs(pq - dpq0) < Extended(0.05) || (wa.migration.MigrationState >= 2 && cpg > 1));
                    if (stable) {
                        if (std::fabs(pq - dpq0) < Extended(0.03) && dpq0 > Extended(0.08))
                            MercN = static_cast<float>(MercN + rr_class * p3c);
                        else
                            MercN = static_cast<float>(MercN + 0.5 * p3c - ibs);
                    }
                }
            }
            tot.TotalMerc += Merc;
            tot.TotalMercN += MercN;
            if (Merc > MercN / Extended(1.1)) {
                if (flat34 > 0 && (rr_class > 1 || flat34 > 1 || cpg == 1 || (r.Amerc == 0 && r.ArrhythmiaMark == 0))) {
                    ++tot.Voln;
                    tot.Me += rr_class;
                } else {
                    ++tot.Me;
                }
            } else {
                if (quorum < flat34 && rr_class > 1) ++tot.Voln;
                if (MercN / 2.0 > Merc || (MercN / Extended(1.5) > Merc && quorum >= flat34))
                    tot.MeN += rr_class;
            }
        }
    }
    return tot;
}

bool FibrillationByPWaves(const PWaveScore& t, int noise1) {
    WorkArea& wa = WA();
    const int cpg = wa.layout.ChannelsPerGroup;
    const float rlf = wa.time.RecordLengthFactor;
    const RhythmState& r = wa.rhythm;
    const int amerc = r.Amerc;
    const int ar = r.ArrhythmiaMark;
    const bool irregular = IrregularForFibrillation();
    const int aas = wa.atrial.AtrialAmplitudeSum;
    const int rate = wa.atrial.AtrialRate;
    const int16_t mean_rr = wa.cycles.MeanRrInterval;
    const auto& episodes = wa.final_stage.EpisodeFlags;
    const float x = t.TotalMerc, y = t.TotalMercN;
    const int m = t.Me, mn = t.MeN, w = t.Voln;
    const float fm = static_cast<float>(m), fmn = static_cast<float>(mn);
    const float lead_share = static_cast<float>(amerc) * rlf;  // Amerc x RLF

    if (cpg == 1 && !irregular && noise1 >= 5) {
        if ((w == 0 && aas == 0 && 1.5f * x < y && m < mn) || noise1 > 40 || (noise1 > 30 && x < 3.0f))
            return false;
    }
    if (cpg == 1 && amerc > 0 && static_cast<float>(w) < lead_share && aas == 0) return false;
    if (cpg == 1 && static_cast<float>(w) <= lead_share && aas == 0 && 1.5f * x < y && m < mn &&
        (!irregular || (y > 3.0f && 2.0f * x < y)))
        return false;
    if (amerc >= RoundHalfEven(wa.layout.LeadCount / 6.0) && ar == 0 && aas <= 6) {
        if (3.0f * y < x && 3 * mn < m) return true;
        if (2.0f * x < y && 2 * m < mn &&
            (FlagSet(kFlutterRegular) || FlagSet(kFlutterIrregular) || FlagSet(kPossibleFlutter)) &&
            static_cast<float>(2 * aas) < y && aas < wa.params.AtrialSumLimit3 && rate > 260) {
            Flag(kFlutterRegular) = 0;
            Flag(kFlutterIrregular) = 0;
            Flag(kPossibleFlutter) = 0;
        }
        return false;
    }
    if ((amerc > 0 || ar == 0 || episodes[episode_flag::kMigrationType3] > 0) && w == 0)
        return y < Extended(0.7) * x && m >= mn;
    if (static_cast<float>(w) <= lead_share && mean_rr > 300 && aas == 0) return 1.5f * y <= x && m >= mn;
    if (amerc == 0 && irregular && w > 0 && episodes[episode_flag::kWithoutP] == 0 &&
        episodes[episode_flag::kMigrationType3] == 0)
        return y <= Extended(2.7) * x && (3 * m >= mn || fm >= 5.0f * rlf);
    if (amerc == 0 && irregular) {
        if ((y <= Extended(1.7) * x || (2.0f * x > y && m > mn) || y < rlf ||
             (2.5f * x >= y && aas > 6 && rate <= 360)) &&
            (2.5f * fm >= fmn || fm >= 5.0f * rlf))
            return true;
        return cpg == 1 && 2.0f * x > y && 4 * m >= mn;
    }
    if (x > 0) {
        const float fw = static_cast<float>(w);
        return (1.25f * y <= x && m >= Extended(0.4) * mn) || (x > Extended(1.15) * y && fm > 0.5f * fmn) ||
               (x > y && m > Extended(0.6) * mn) ||
               (0.75f * y <= x && (m > mn || (fw >= lead_share && fw >= 2.0f * rlf) || (aas > 6 && rate <= 360))) ||
               (y / 2.0f <= x && fm >= 0.75f * fmn && fw >= lead_share && irregular) ||
               (cpg == 1 && amerc == 0 && 1.5f * x > y && m >= mn);
    }
    return false;
}

void SetFlagsFromScoring(const PWaveScore& t, bool result, int noise1) {
    WorkArea& wa = WA();
    const int cpg = wa.layout.ChannelsPerGroup;
    const float rlf = wa.time.RecordLengthFactor;
    const RhythmState& r = wa.rhythm;
    const RhythmContext& ctx = wa.rhythm_ctx;
    const int amerc = r.Amerc;
    const bool irregular = IrregularForFibrillation();
    const int aas = wa.atrial.AtrialAmplitudeSum;
    const int aamax = wa.atrial.AtrialAmplitudeMax;
    const int rate = wa.atrial.AtrialRate;
    const Real wespq = wa.pwave.wespq;
    const float x = t.TotalMerc, y = t.TotalMercN;
    const int w = t.Voln;

    if (FlagSet(kWanderingPacemaker) && aas <= 6) {
        if (0.5f * static_cast<float>(wa.layout.GroupCount) <= static_cast<float>(amerc) &&
            static_cast<float>(2 * w) <= static_cast<float>(amerc) * rlf && y > Extended(0.7) * x)
            result = false;
        else if (w == 0 && !irregular &&
                 ((x < 10.0f * rlf && wespq > Extended(2.2)) || (x < 20.0f * rlf && wespq > Extended(7.5))))
            result = false;
    }
    // The share of the record length with the non-exact 2.3 stays extended;
    // the one with 1.5 is single.
    if (aas == 0 && (cpg > 1 || noise1 < 5) &&
        ((wespq < Extended(0.4) && r.ArrhythmiaMark == 0 && x < static_cast<Real>(rlf) * Extended(2.3) * cpg / 12) ||
         (wespq < Extended(0.3) && !irregular && x < 1.5f * rlf * static_cast<float>(cpg) / 12.0f))) {
        result = false;
        Flag(kWanderingPacemaker) = 0;
    } else if (wespq < Extended(0.4) && amerc == 0 && (cpg > 1 || result)) {
        if (r.ArrhythmiaMark == 1) Flag(kFibrillation) = 1;
        const RateSpread spread = BeatPassSpread();
        if (spread.known && spread.long_rr - spread.short_rr >= 20) {
            for (int slot = 1; slot <= wa.layout.LeadCount; ++slot)
                if (wa.meas.Measurements.LeadCodes[wa.layout.LeadOrder[slot]][lead_code::kPShape] > 0)
                    Flag(kFibrillation) = 1;
        }
    }

    if (result) {
        if (aas > 2) {
            if (rate > 200) {
                if (aamax < 9 || (aamax < 15 && rate > 330) || (wa.patient.PatientAge > 15 && rate > 360))
                    Flag(kFibrillation) = 1;
                else if (ConductionVaries(irregular))
                    Flag(kFlutterIrregular) = 1;
                else
                    Flag(kFlutterRegular) = 1;
            } else {
                Flag(kAtrialTachycardia) = 1;
            }
        } else if (r.ArrhythmiaMark == 1 || ctx.ci0 < 4 * rlf || ctx.ek_ > 2 * rlf || wa.cycles.MeanRrInterval <= 150 ||
                   FlagSet(kWanderingPacemaker)) {
            Flag(kFibrillation) = 1;
        }
    }
    if (FlagSet(kWanderingPacemaker) && wa.cycles.MeanRrInterval < 130 && wa.beatresults.NormalMeanRrInterval < 140)
        Flag(kFibrillation) = 1;
    if ((irregular || static_cast<float>(ctx.ci0) < 4.0f * rlf) && aas > 6 &&
        10.0f * wa.final_stage.PEnergyClearLeads < static_cast<float>(3 * aas) && rate <= 360) {
        Flag(rate > 200 ? kPossibleFlutter : kAtrialTachycardia) = 1;
        Flag(kWanderingPacemaker) = 0;
    }
    FibrillationFromUnevenWideBeats(t);
    FibrillationFromUnevenWideBeatsOverWeakPWaves(t);
    WithholdFibrillationFromRepeatingBeats();
    WithholdFibrillationFromPWavesUnderNoise();
    if (Flag(kFibrillation) == 1 && (aas > 6 || w > 0)) {
        Flag(kMobitz1) = 0;
        Flag(kWenckebachRuns) = 0;
    }
}

void DecideAtrialFibrillationAndFlutter() {
    CountAtrialWaveLeads();
    JudgeRunsOfSimilarWaves();
    JudgeAtrialWaves();
    WorkArea& wa = WA();
    // The PQ and AV-block rules read the scoring totals; all 0 when the
    // scoring is skipped.
    RhythmContext& ctx = wa.rhythm_ctx;
    ctx.MercTotal = 0.0f;
    ctx.MercNTotal = 0.0f;
    ctx.Me = 0;
    ctx.MeN = 0;
    ctx.Voln = 0;
    if (ScoringSkipped()) {
        // The beat pass's extreme rates spread less than 20 samples, while
        // the beats' own intervals may still repeat no one or two values.
        FibrillationFromUnevenWideBeats(PWaveScore{});
        WithholdFibrillationFromRepeatingBeats();
        WithholdFlutterFromSinusPWaves();
        return;
    }
    const PWaveScore totals = ScorePWaves();
    ctx.MercTotal = totals.TotalMerc;
    ctx.MercNTotal = totals.TotalMercN;
    ctx.Me = totals.Me;
    ctx.MeN = totals.MeN;
    ctx.Voln = totals.Voln;
    // Noise of the recorded lead of a single-channel recording with its
    // beat height.
    const int noise1 = wa.noise.NoiseLevel[SingleChannelLead(1)] + wa.final_stage.SingleLeadBeatHeight;
    const bool result = FibrillationByPWaves(totals, noise1);
    SetFlagsFromScoring(totals, result, noise1);
    WithholdFlutterFromSinusPWaves();
}

}  // namespace ecg
