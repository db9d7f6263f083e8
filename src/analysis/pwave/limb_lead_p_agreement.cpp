// The P wave of lead I against the P waves of II and III in a fast rhythm
// of wide complexes.  The limb leads obey I = II - III: where II shows an
// upright P wave at the ECG's PQ and III an upright or no P wave, clearly
// smaller than that of II, the P wave of I is upright too.  In a sinus
// tachycardia through a left bundle-branch block with a long PQ the P wave
// stands on the end of the inverted T wave of I, and the averaged cycle of
// I measures that T wave's end as a negative P wave, longer than any P.  A
// negative P wave of I that the other two limb leads deny is no P wave: the
// lead keeps no P phase, and the P waves of II and aVF say what they show.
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
constexpr float kPhase = 0.3f;            // mm: the smallest P phase counted

long double X(float v) { return static_cast<long double>(v); }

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
    if (!WideComplexesUpToMeanRr(kLongestRrAt100)) return;
    auto& values = wa.meas.Measurements.Values;
    const auto& i = values[kLeadI];
    const auto& ii = values[kLeadII];
    const auto& iii = values[kLeadIII];
    const bool upright_ii = X(ii[lead_field::kPPositive]) >= X(kPhase) && X(ii[lead_field::kPNegative]) < X(kPhase);
    const bool iii_not_negative = X(iii[lead_field::kPNegative]) < X(kPhase);
    const bool i_upright_by_law =
        X(ii[lead_field::kPPositive]) - X(iii[lead_field::kPPositive]) >= X(kPhase);
    const bool negative_i = X(i[lead_field::kPNegative]) >= X(kPhase) && X(i[lead_field::kPPositive]) < X(kPhase);
    if (!upright_ii || !iii_not_negative || !i_upright_by_law || !negative_i) return;
    values[kLeadI][lead_field::kPNegative] = 0.0f;
    wa.pwave.Ap2[kLeadI] = 0.0f;
    ClassifyWavePhases(kLeadI);
}

}  // namespace ecg
