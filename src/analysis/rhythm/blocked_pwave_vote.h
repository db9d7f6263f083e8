// The P-wave vote that the rhythm rules of the final stage and of the rhythm
// analysis call: FindBlockedPWave, or a replacement installed for testing.
#pragma once

#include <cstdint>
#include <functional>

namespace ecg {

// Mode 1 counts a cycle with a P wave of its own in the RR interval before it
// into counter; mode 0 lets the vote set the rhythm flags.
inline constexpr uint8_t kPVoteCounting = 1;
inline constexpr uint8_t kPVoteSettingFlags = 0;

// Calls FindBlockedPWave(group, cycle, mode, counter), or the replacement.
void VoteBlockedPWave(int16_t group, int16_t cycle, uint8_t mode, int16_t& counter);

// Test hook: while set, VoteBlockedPWave calls it in place of
// FindBlockedPWave.  An empty function removes it.
void SetBlockedPWaveVoteForTesting(std::function<void(int16_t group, int16_t cycle, uint8_t mode, int16_t& counter)> vote);

}  // namespace ecg
