// Wall-clock time spent in each stage of a request, summed over every call
// of the stage since the last reset.  Off unless StageClockEnabled is set (the
// benchmark sets it); when off, a StageTimer costs a call and one test of that
// flag.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

namespace ecg {

enum class RequestStage : int {
    kStandards,    // phrase table and decision tables
    kLoading,      // request and item documents, base64, EDF import
    kPreparation,  // signal preparation
    kBeatPass,
    kTWave,
    kDelineation,
    kFinalStage,
    kConclusion,   // conclusion inference (the series step's own analyses count in their stages)
    kAnswer,       // answer document, "FullParam", XML envelope
    kCount
};

inline constexpr std::size_t kRequestStageCount = static_cast<std::size_t>(RequestStage::kCount);

inline constexpr std::array<const char*, kRequestStageCount> kRequestStageNames = {
    "standards", "loading", "preparation", "beat pass", "T wave", "delineation", "final stage", "conclusion", "answer"};

// The switch (StageClockEnabled) and the nanoseconds per stage
// (StageNanoseconds) are held in the process context (base/process_context.h).
// Sets every stage's sum to 0.
void ResetStageClock();

// Adds the time from its construction to its destruction to its stage.
// A stage that runs inside another's timer is counted in both; the timers
// are placed so that none nests in another.
class StageTimer {
public:
    explicit StageTimer(RequestStage stage);
    ~StageTimer();
    StageTimer(const StageTimer&) = delete;
    StageTimer& operator=(const StageTimer&) = delete;

private:
    RequestStage stage_;
    bool on_;
    std::chrono::steady_clock::time_point start_{};
};

}  // namespace ecg
