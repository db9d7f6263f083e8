// Corrections of single-channel recordings, after the whole-ECG
// measurements.  One lead cannot confirm a P wave by other leads, so:
//   1. the lead's beat-height measure is raised by the activity around the
//      complexes, and copied into the whole-ECG row;
//   2. the P-wave visibility s: the mean P-search score of the cycles plus
//      the lead's noise level;
//   3. a P wave small against s (or a busy trace) clears the doubtful rhythm
//      classes and the PQ range, and a short PQ that only a minority of the
//      cycles supports is pulled up to just above the short-PQ limit of the
//      patient's age;
//   4. likewise a long PQ is pulled down to just below the long-PQ limit of
//      the heart rate;
//   5. a noisy trace gives no QTc.
// The lead tables read are those of the recorded lead.
#include "analysis/finish/final_stage_steps.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {

using namespace rhythm;
using namespace tpar;
using namespace tpar::rhythm_flag;

namespace {

// Cycles of the recorded lead whose PQ takes part in the support count:
// normal, of normal class in the lead, with a PQ and a P wave above 0.3 mm.
// Returns how many lie beyond the limit (below it when short) and the rest.
void CountPqSupport(int16_t lead, float limit, bool short_side, int32_t& beyond, int32_t& others) {
    WorkArea& wa = WA();
    beyond = 0;
    others = 0;
    for (int c = 1; c <= wa.cycles.CycleCount[1]; ++c) {
        const float pq = wa.pwave.CyclePq[1][c];
        if (!(wa.cycles.CycleStatus[1][c] == kNormal && wa.lead_complexes.LeadCycleClass[lead][c] == 0 && pq > 0.0f &&
              wa.points.CycleMeasures[lead][c][cycle_field::kP] > Extended(0.3)))
            continue;
        if (short_side ? pq < limit : pq > limit)
            ++beyond;
        else
            ++others;
    }
}

}  // namespace

void CorrectSingleChannelRecordings() {
    WorkArea& wa = WA();
    if (wa.layout.ChannelsPerGroup != 1) return;
    const int16_t lead = LeadOfSlot(1, 1);
    auto& rows = wa.meas.Measurements.Values;
    auto& row0 = rows[0];
    auto& codes = wa.meas.Measurements.EcgCodes;
    const int32_t beat_height = wa.final_stage.SingleLeadBeatHeight;

    rows[lead][lead_field::kNoise] = static_cast<float>(rows[lead][lead_field::kNoise] + beat_height / 40.0);
    row0[ecg_field::kNoise] = rows[lead][lead_field::kNoise];

    const auto& flags = wa.final_stage.RhythmFlags;
    if (flags[kPossibleFlutter] != 0 || flags[kFibrillation] != 0 || flags[kFlutterRegular] != 0 ||
        flags[kFlutterIrregular] != 0)
        return;
    const int n = wa.cycles.CycleCount[1];
    float search = 0.0f;
    for (int c = 1; c <= n; ++c) search += wa.points.PSearchValue[lead][c];
    const float s = search / static_cast<float>(n) + static_cast<float>(wa.noise.NoiseLevel[lead]);
    const float p_size = rows[lead][lead_field::kP];
    const bool busy = beat_height > 40;

    if (10.0f * p_size < 3.0f * s || busy) {
        int16_t& cls = codes[ecg_code::kRhythmClass];
        if (cls == kPossibleMigration || cls == kWanderingPacemaker || cls == kTransientAvBlock) cls = kNoFinding;
        row0[ecg_field::kSmallestPq] = 0.0f;
        row0[ecg_field::kLargestPq] = 0.0f;
        codes[ecg_code::kPqChange] = 1;
        const int16_t age = wa.patient.PatientAge;
        const float limit = age < 3 ? 0.1f : age < 8 ? 0.11f : 0.111f;
        if (row0[ecg_field::kPq] > 0.0f && row0[ecg_field::kPq] < limit) {
            int32_t below = 0, others = 0;
            CountPqSupport(lead, limit, true, below, others);
            if (4 * others > below) {
                row0[ecg_field::kPq] = static_cast<float>(static_cast<double>(limit) + 0.01);
                if (row0[ecg_field::kPDuration] > row0[ecg_field::kPq])
                    row0[ecg_field::kPDuration] = row0[ecg_field::kPq];
            }
        }
    }
    if (10.0f * p_size < 2.5f * s || busy) {
        const int16_t rate = wa.beatresults.HeartRate;
        const float limit = rate > 90 ? 0.22f : rate > 60 ? 0.23f : 0.24f;
        if (row0[ecg_field::kPq] > limit) {
            int32_t above = 0, others = 0;
            CountPqSupport(lead, limit, false, above, others);
            if (4 * others > above) {
                row0[ecg_field::kPq] = static_cast<float>(static_cast<double>(limit) - 0.01);
                if (row0[ecg_field::kPDuration] > row0[ecg_field::kPq])
                    row0[ecg_field::kPDuration] = row0[ecg_field::kPq];
            }
        }
    }
    if (s > Extended(5.0) || busy) row0[ecg_field::kQtc] = 0.0f;
}

}  // namespace ecg
