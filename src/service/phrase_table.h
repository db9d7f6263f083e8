// The fixed Russian texts of the interpretation, addressed by slot number.
#pragma once

#include <string>

namespace ecg {

inline constexpr int kPhraseSlots = 990;  // slots 0..989

// Fills every slot with its text (again, when already filled).
void LoadPhrases();
// Empties every slot.
void ClearPhrases();
// The text of a slot; empty for a slot that holds none.  A slot outside
// 0..989 is a RangeError.
const std::string& Phrase(int slot);

}  // namespace ecg
