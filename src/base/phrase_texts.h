// The constant texts behind the phrase table: one array per run of
// consecutive slots, in the order the table is filled.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "base/phrase_table.h"

namespace ecg {

struct PhraseRun {
    int first_slot;                            // slot of texts[0]
    std::span<const std::string_view> texts;   // slots first_slot .. first_slot + size - 1
};

inline constexpr std::size_t kPhraseRunCount = 44;
extern const std::array<PhraseRun, kPhraseRunCount> kPhraseRuns;

}  // namespace ecg
