// The P wave of lead I against the P waves of II and III in a fast rhythm
// of wide complexes.  The limb leads obey I = II - III: where II shows an
// upright P wave at the ECG's PQ and III an upright or no P wave, clearly
// smaller than that of II, the P wave of I is upright too.  In a sinus
// tachycardia through a left bundle-branch block with a long PQ the P wave
// stands on the end of the inverted T wave of I, and the averaged cycle of
// I measures that T wave's end as a negative P wave, longer than any P.  A
// negative P wave of I that the other two limb leads deny is no P wave: the
// lead keeps no P phase, and the P waves of II and aVF say what they show.
// At a PQ that puts the P wave on the T wave's end in III as well, III may
// measure a negative P wave too; where aVF (II + III halved) shows its P
// wave upright beside that of II, negative P waves of I and III cannot both
// hold (I + III = II), and the negative P wave of I is again denied.  Where
// III's P wave, on the T wave's end too, measures nearly as large as that
// of II, an upright P wave of aVF clearly smaller than that of II tells the
// P wave of I upright (I = 2 (II - aVF)).
// Complexes of any width at 100 to 180 per minute whose T wave is inverted
// in II, III and aVF and upright in I put the P wave on the down-slope of
// I's T wave and the climb of II's back to the baseline: I measures that
// slope as a negative P wave, which the other limb leads deny alike.
#include "analysis/measurement/measurement_operations.h"
#include "analysis/pwave/pq_procedure.h"
#include "analysis/pwave/pwave.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {
namespace {

using namespace tpar;

constexpr int16_t kLeadI = 1;
constexpr int16_t kLeadII = 2;
constexpr int16_t kLeadIII = 3;
constexpr int16_t kLeadAvf = 6;
constexpr float kPhase = 0.3f;            // mm: the smallest P phase counted

long double X(float v) { return static_cast<long double>(v); }

// The lead's P wave upright: a positive phase of kPhase, no negative one.
bool UprightP(const CheckedArray<float, 1, kTparFields>& row) {
    return X(row[lead_field::kPPositive]) >= X(kPhase) && X(row[lead_field::kPNegative]) < X(kPhase);
}

bool Recorded(int16_t lead) {
    const WorkArea& wa = WA();
    for (int i = 1; i <= wa.layout.LeadCount; ++i)
        if (wa.layout.LeadOrder[i] == lead) return true;
    return false;
}

}  // namespace

void ClearLeadIPDeniedByLimbLeads() {
    WorkArea& wa = WA();
    if (!(wa.pwave.dpq0 > 0.0f) || !Recorded(kLeadI) || !Recorded(kLeadII) || !Recorded(kLeadIII)) return;
    auto& values = wa.meas.Measurements.Values;
    const auto& i = values[kLeadI];
    const auto& ii = values[kLeadII];
    const auto& iii = values[kLeadIII];
    const bool upright_ii = UprightP(ii);
    const bool iii_not_negative = X(iii[lead_field::kPNegative]) < X(kPhase);
    const bool i_upright_by_law =
        X(ii[lead_field::kPPositive]) - X(iii[lead_field::kPPositive]) >= X(kPhase);
    const bool negative_i = X(i[lead_field::kPNegative]) >= X(kPhase) && X(i[lead_field::kPPositive]) < X(kPhase);
    const bool negative_iii = X(iii[lead_field::kPNegative]) >= X(kPhase) && X(iii[lead_field::kPPositive]) < X(kPhase);
    // aVF = (II + III) / 2 gives I = II - III = 2 (II - aVF): where III's
    // P wave stands on the T wave's end as well and measures larger than it
    // is, an upright P wave of aVF clearly smaller than that of II still
    // puts the P wave of I upright.
    const bool i_upright_by_avf = Recorded(kLeadAvf) && UprightP(values[kLeadAvf]) &&
                                  2.0 * (X(ii[lead_field::kPPositive]) - X(values[kLeadAvf][lead_field::kPPositive])) >=
                                      X(kPhase);
    const bool denied_by_iii = iii_not_negative && (i_upright_by_law || i_upright_by_avf);
    const bool denied_by_avf = negative_iii && Recorded(kLeadAvf) && UprightP(values[kLeadAvf]);
    if (!upright_ii || !negative_i || !(denied_by_iii || denied_by_avf)) return;
    if (!WideComplexesUpToMeanRr(kLongestRrOfPOnTWave) && !FastRhythmOnInferiorlyInvertedTWave()) return;
    values[kLeadI][lead_field::kPNegative] = 0.0f;
    wa.pwave.Ap2[kLeadI] = 0.0f;
    ClassifyWavePhases(kLeadI);
}

}  // namespace ecg
