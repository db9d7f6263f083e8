#include "base/phrase_table.h"

#include <array>

#include "base/checked.h"
#include "base/phrase_texts.h"
#include "base/process_context.h"

namespace ecg {
namespace {

PhraseTableState& Table() { return BaseProcess().Phrases; }

std::size_t SlotIndex(int slot) {
    if (slot < 0 || slot >= kPhraseSlots) ThrowIndexError(slot, 0, kPhraseSlots - 1);
    return static_cast<std::size_t>(slot);
}

}  // namespace

void LoadPhrases() {
    auto& t = Table();
    for (const PhraseRun& run : kPhraseRuns) {
        for (std::size_t i = 0; i < run.texts.size(); ++i) {
            const std::size_t slot = SlotIndex(run.first_slot + static_cast<int>(i));
            t.text[slot].assign(run.texts[i]);
            t.filled[slot] = true;
        }
    }
}

void ClearPhrases() {
    auto& t = Table();
    for (const PhraseRun& run : kPhraseRuns) {
        for (std::size_t i = 0; i < run.texts.size(); ++i) {
            const std::size_t slot = SlotIndex(run.first_slot + static_cast<int>(i));
            t.text[slot].clear();
            t.filled[slot] = false;
        }
    }
}

const std::string& Phrase(int slot) { return Table().text[SlotIndex(slot)]; }

bool PhraseFilled(int slot) { return Table().filled[SlotIndex(slot)]; }

std::string_view TextRun::operator[](long long i) const {
    if (i < 0 || i >= static_cast<long long>(texts_.size()))
        ThrowIndexError(i, 0, static_cast<long long>(texts_.size()) - 1);
    return texts_[static_cast<std::size_t>(i)];
}

}  // namespace ecg
