// The P-wave vote of slow rhythms, run before the rhythm analysis: at a rate
// below 65 per minute every cycle of a group is asked whether a P wave of
// its own stands in the RR interval before it.  Enough such cycles mean
// atria beating faster than the ventricles: an AV block (complete, Mobitz
// type 1 or 2) by the irregularity of the RR intervals and the state of the
// pacemaker-migration analysis.
#include "analysis/rhythm/blocked_pwave_vote.h"
#include "analysis/rhythm/midway_p_wave.h"
#include "analysis/rhythm/rhythm.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {

using namespace rhythm;
using namespace tpar::rhythm_flag;

namespace {

// Per minute: below this rate the cycles' votes read a Mobitz type 2 block.
constexpr int kVotedRate = 55;

// Whether the group's votes count: many of them, or enough with a slow or
// migrating rhythm whose rate varies or is very slow, in a recording where
// the P waves can be judged (one channel: the P of the lead it records).
bool VotesCount(int16_t votes) {
    WorkArea& wa = WA();
    const float rlf = wa.time.RecordLengthFactor;
    const uint8_t migration = wa.migration.MigrationState;
    const BeatPassResults& r = wa.beatresults;
    if (votes > 3.0f * rlf) return true;
    return (votes > rlf || (votes > 0 && migration > 0)) && (r.HeartRate < 55 || migration > 1) &&
           (static_cast<long double>(r.MaxHeartRate - r.MinHeartRate) > Extended(0.1) * r.HeartRate ||
            r.HeartRate <= 50) &&
           (wa.layout.ChannelsPerGroup > 1 || r.RrIrregular != 0 ||
            wa.meas.Measurements.Values[wa.layout.LeadOrder[1]][tpar::lead_field::kPPositive] > Extended(2.0) ||
            r.HeartRate <= 40);
}

}  // namespace

void VoteSlowRhythmPWaves() {
    WorkArea& wa = WA();
    const BeatPassResults& r = wa.beatresults;
    FinalStageState& fs = wa.final_stage;
    // A P wave of the conducted one's form halfway between every two
    // conducted ones, in the averaged cycles of a regular rhythm at one PQ:
    // every second P wave is blocked, a 2:1 block, whose ventricles beat at
    // half the atrial rate of up to 140 per minute.  Below 55 per minute the
    // cycles' votes below count it; from there on only strong humps on the
    // T waves would, and the blocked P wave on the T wave's down-slope
    // raises none.
    if (r.HeartRate >= kVotedRate && r.RrIrregular == 0 && wa.migration.MigrationState < 2 &&
        MidwayAtrialInterval() > 0)
        fs.RhythmFlags[kMobitz2] = 1;
    if (!(r.HeartRate < 65)) return;
    const float rlf = wa.time.RecordLengthFactor;
    const uint8_t migration = wa.migration.MigrationState;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        int16_t votes = 0;
        fs.PVoteStrongCount = 0;
        if (wa.cycles.CycleCount[g] >= 2)
            for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c)
                VoteBlockedPWave(static_cast<int16_t>(g), static_cast<int16_t>(c), kPVoteCounting, votes);
        if (!VotesCount(votes)) continue;
        if (r.RrIrregular == 0) {
            if (migration < 2) {
                if ((r.HeartRate < kVotedRate && votes > 2.0f * rlf) || fs.PVoteStrongCount > rlf) fs.RhythmFlags[kMobitz2] = 1;
            } else {
                fs.RhythmFlags[kCompleteAvBlock] = 1;
            }
        } else {
            switch (migration) {
                case 0:
                case 1:
                    if (wa.pwave.dpq0 == 0.0f)
                        fs.RhythmFlags[kCompleteAvBlock] = 2;
                    else
                        fs.RhythmFlags[kMobitz2] = 1;
                    break;
                case 2: fs.RhythmFlags[kMobitz1] = 1; break;
                case 3: fs.RhythmFlags[kCompleteAvBlock] = 1; break;
                default: break;
            }
        }
        fs.PVoteTotal = ToInt16(fs.PVoteTotal + votes);
    }
}

}  // namespace ecg
