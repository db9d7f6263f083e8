// The P-wave vote of the rhythm rules, with its test replacement.
#include "analysis/rhythm/blocked_pwave_vote.h"
#include "analysis/rhythm/rhythm.h"

#include <utility>

#include "base/process_context.h"

namespace ecg {

void VoteBlockedPWave(int16_t group, int16_t cycle, uint8_t mode, int16_t& counter) {
    if (const auto& replacement = BaseProcess().Seams.BlockedPWaveVote) {
        replacement(group, cycle, mode, counter);
        return;
    }
    FindBlockedPWave(group, cycle, mode, counter);
}

void SetBlockedPWaveVoteForTesting(std::function<void(int16_t, int16_t, uint8_t, int16_t&)> vote) {
    BaseProcess().Seams.BlockedPWaveVote = std::move(vote);
}

}  // namespace ecg
