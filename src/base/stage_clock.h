// Wall-clock time spent in each stage of a request, summed over every call
// of the stage since the last reset.  Off unless StageClockEnabled is set (the
// benchmark sets it); when off, a StageTimer costs one test of that flag.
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

inline constexpr std::array<const char*, static_cast<std::size_t>(RequestStage::kCount)> kRequestStageNames = {
    "standards", "loading", "preparation", "beat pass", "T wave", "delineation", "final stage", "conclusion", "answer"};

extern bool StageClockEnabled;
// Nanoseconds per stage.
extern std::array<int64_t, static_cast<std::size_t>(RequestStage::kCount)> StageNanoseconds;

void ResetStageClock();

// Adds the time from its construction to its destruction to its stage.
// A stage that runs inside another's timer is counted in both; the timers
// are placed so that none nests in another.
class StageTimer {
public:
    explicit StageTimer(RequestStage stage) : stage_(stage), on_(StageClockEnabled) {
        if (on_) start_ = std::chrono::steady_clock::now();
    }
    ~StageTimer() {
        if (on_)
            StageNanoseconds[static_cast<std::size_t>(stage_)] +=
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_)
                    .count();
    }
    StageTimer(const StageTimer&) = delete;
    StageTimer& operator=(const StageTimer&) = delete;

private:
    RequestStage stage_;
    bool on_;
    std::chrono::steady_clock::time_point start_{};
};

}  // namespace ecg
