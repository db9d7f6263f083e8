#include "service/phrase_table.h"

#include <array>

#include "base/checked.h"

namespace ecg {
namespace {

std::array<std::string, kPhraseSlots>& Table() {
    static std::array<std::string, kPhraseSlots> table;
    return table;
}

// The texts the analysis driver needs until the full table is in place.
void Fill() {
    auto& t = Table();
    t[740] = "Отказ";
    t[741] = " Мало нормальных комплексов, ЭКГ не подлежит анализу ";
    t[742] = " Мало нормальных комплексов в отведении ";
    t[743] = "Трудно разобраться с отв.";
}

}  // namespace

void LoadPhrases() {
    ClearPhrases();
    Fill();
}

void ClearPhrases() {
    for (auto& s : Table()) s.clear();
}

const std::string& Phrase(int slot) {
    if (slot < 0 || slot >= kPhraseSlots) ThrowIndexError(slot, 0, kPhraseSlots - 1);
    return Table()[static_cast<std::size_t>(slot)];
}

}  // namespace ecg
