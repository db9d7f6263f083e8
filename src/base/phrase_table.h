// The fixed Russian texts of the interpretation, addressed by slot number:
// recommendation grades, localisation and property names, column names,
// class names of rhythm, axis and wave shapes, the analysis messages and the
// fragments of the dynamics and explanation texts.  The slot numbers are shared
// by every subsystem that writes or reads a conclusion.
//
// The slots form 44 runs of consecutive slots, one per sub-table; the slots
// between the runs (9, 53, 67, ...) separate the sub-tables and never hold a
// text.  A run may hold filled slots whose text is empty.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace ecg {

inline constexpr int kPhraseSlots = 990;  // slots 0..989

// Slots of the refusal word and the analysis messages.
inline constexpr int kPhraseRefusal = 740;              // "Отказ"
inline constexpr int kPhraseFewNormalComplexes = 741;   // " Мало нормальных комплексов, ЭКГ не подлежит анализу "
inline constexpr int kPhraseFewNormalInLead = 742;      // too few normal complexes in a lead
inline constexpr int kPhraseLeadUnclear = 743;          // a lead could not be interpreted
// First slots of the sub-tables the result writers read.
inline constexpr int kPhraseRecommendationFirst = 0;          // by conclusion level 0..8
inline constexpr int kPhraseDynamicsRecommendationFirst = 10; // by dynamics code 0..7
inline constexpr int kPhraseAxisClassFirst = 656;             // electrical-axis classes, 656..664

// The slots' texts and whether LoadPhrases filled them; held in the process
// context (base/process_context.h) and used only inside a processing call,
// under the process lock.
struct PhraseTableState {
    std::array<std::string, kPhraseSlots> text;
    std::array<bool, kPhraseSlots> filled{};
};

// Fills every slot of the 44 runs with its text (again, when already filled).
void LoadPhrases();
// Empties every slot that LoadPhrases fills.
void ClearPhrases();
// The text of a slot; empty for a slot that holds none.  A slot outside
// 0..989 is a RangeError.
const std::string& Phrase(int slot);
// True while the slot holds the text LoadPhrases put there (also when that
// text is empty); false for the separating slots and after ClearPhrases.
// A slot outside 0..989 is a RangeError.
bool PhraseFilled(int slot);

// A constant run of texts indexed from 0; an index outside the run is a
// RangeError.
class TextRun {
public:
    constexpr explicit TextRun(std::span<const std::string_view> texts) : texts_(texts) {}
    std::string_view operator[](long long i) const;
    constexpr std::size_t size() const { return texts_.size(); }

private:
    std::span<const std::string_view> texts_;
};

// The texts of slots 0..8, indexed by conclusion level (0 refusal .. 8
// re-recording advised).
extern const TextRun RecommendationTexts;
// The texts of slots 10..17, indexed by dynamics code 0..7.
extern const TextRun DynamicsRecommendationTexts;

}  // namespace ecg
