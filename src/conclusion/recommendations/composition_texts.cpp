// The routines the phases of a composition share: the block store, the
// grade, the dates of the series items, the comparison headers, the
// statement text of a change row with its phrases, and the wall names.

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/checked.h"
#include "base/datetime.h"
#include "base/phrase_table.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/recommendations/composition.h"

namespace ecg::advice {
namespace {

// Phrase rows placed before the statement's text (2) and after it (1).
constexpr int32_t kPhraseBefore = 2;
constexpr int32_t kPhraseAfter = 1;
// Banks of phrase flags: the current ECG, the previous ECG.
constexpr int kCurrentBank = 1;
// Wall numbers of the combined wall names.
constexpr int kAnterior = 1, kInferior = 2, kAnteroseptal = 3, kLateral = 5;
// Slots 1..10 hold codes; the counter itself may reach 11, which means that at least one code
// found no slot.
constexpr std::size_t kMaxRecordedCodes = 10;

// The index stays signed until both bounds are checked, since a negative k cast to size_t first
// would become a huge position.
template <typename T>
const T& ItemOf(const std::vector<T>& v, int k) {
    if (k < 0 || k >= static_cast<long long>(v.size())) ThrowIndexError(k, 0, static_cast<long long>(v.size()) - 1);
    return v[static_cast<std::size_t>(k)];
}

// The phrases of one placement around the statement, as flagged in `flags`
// (phrase j of a row is element j + 1 of its flags).
std::string PhrasesAround(const Usl7& st, const din_& flags, int32_t spacing) {
    std::string out;
    const auto& t = CA().tables;
    for (int i = 1; i <= kStatementPhrases; ++i) {
        const int p = st.Phrases[i];
        if (p == 0) continue;
        const Usl8& row = t.PhraseRecords[p];
        if (row.Spacing != spacing) continue;
        for (int j = 1; j <= kPhrasesPerRow; ++j) {
            // Phrase j is flagged one element higher, so phrase 1 of row p is read from
            // PhraseFlags[p][2].
            if (flags.PhraseFlags[p][j + 1] == 0) continue;
            out += spacing == kPhraseBefore ? row.Texts[j] + " " : " " + row.Texts[j];
        }
    }
    return out;
}

// Opens the current block with a comparison header once per composition.
void ComparisonHeader(Composition& c, bool& written, int alsoRow, int plainRow, int ecg) {
    if (written) return;
    BlockLine(c, 1) = "3";
    // The wording depends on the grade reached so far, so raising the grade before this call can
    // switch plainRow to alsoRow.
    BlockLine(c, 2) = Phrase(Grade() > 1 ? alsoRow : plainRow) + ReferenceDateText(c, ecg);
    c.LineIndex = 3;
    written = true;
}

}  // namespace

const TDinamicParams& Snapshot(const Composition& c, int j) { return ItemOf(c.items.Snapshots, j); }

uint8_t ConsultingMark(const Composition& c, int j) {
    const auto mark = static_cast<uint8_t>(Snapshot(c, j).dp_consulting & 0xFF);
    // Besides returning the low byte, the call leaves it in the shared series state, so it is not
    // a pure read.
    CA().carried.series.CandidateConsulting = mark;
    return mark;
}

int16_t Days(const Composition& c, int a, int b) {
    return DaysBetweenEcgs(ToInt16(a), ToInt16(b), c.items);
}

std::string ItemDateText(const Composition& c, int j) {
    int y = 0, m = 0, d = 0;
    DecodeDate(ItemOf(c.items.ItemDates, j), y, m, d);
    char buf[16];
    // The double remainder keeps the year within 0..99 even when y is negative: 2007 gives 07, and
    // -1 gives 99.
    std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", d, m, ((y % 100) + 100) % 100);
    return buf;
}

bool ConclusionHasCode(const Composition& c, int j, int code) {
    const Zaklu& z = Snapshot(c, j).dp_zu;
    for (int i = 1; i <= 10; ++i)
        if (z.Codes[i] == code) return true;
    return false;
}

bool OpenBlock(Composition& c) {
    // Stopped is sticky: once a block is refused, every later request fails too, and the composer
    // skips its remaining phases but still runs Output.
    if (c.Stopped || c.BlockCount >= kBlocks) {
        c.Stopped = true;
        return false;
    }
    ++c.BlockCount;
    c.LineIndex = 1;
    return true;
}

// Refers to the block opened last, so OpenBlock must have returned true first.
std::string& BlockLine(Composition& c, int i) { return c.Blocks[c.BlockCount][i]; }

std::string& CurrentLine(Composition& c) { return BlockLine(c, c.LineIndex); }

void RaiseGrade(Composition& c, int g) {
    g = std::min(g, kTopGrade);
    // Only a strictly higher grade moves TopBlock. If block 2 set grade 4 and block 3 also brings
    // 4, block 2 remains the one Output prints after the recommendation line.
    if (g > Grade()) {
        Grade() = ToInt16(g);
        c.TopBlock = c.BlockCount;
    }
}

void GradeAtLeastOne() {
    // TopBlock is left alone, so a block that only lifts the grade from 0 to 1 is printed among
    // the ordinary blocks.
    if (Grade() == 0) Grade() = 1;
}

void RecordCode(Composition& c, int s) {
    // The count saturates at 11, so further codes are dropped without overwriting slot 10.
    if (c.RecommendationCodeCount < kMaxRecordedCodes + 1) ++c.RecommendationCodeCount;
    if (c.RecommendationCodeCount <= kMaxRecordedCodes)
        CA().carried.RecommendationRecord.Codes[c.RecommendationCodeCount] =
            static_cast<uint8_t>(StatementRow(s).Number & 0xFF);
}

std::string ReferenceDateText(Composition& c, int j) {
    // A date is given once while its item is remembered; a repeat yields an empty string. Only two
    // items are held: after 5 and 0, citing 3 replaces 0, and 0 would be dated again.
    if (j == c.CitedEcg1 || j == c.CitedEcg2) return "";
    std::string text = " от " + ItemDateText(c, j);
    if (c.CitedEcg1 == kNoCitedEcg)
        c.CitedEcg1 = ToInt16(j);
    else
        c.CitedEcg2 = ToInt16(j);
    return text;
}

void PreviousComparisonHeader(Composition& c) {
    ComparisonHeader(c, c.PreviousHeaderWritten, phrase::kAlsoAgainstPrevious, phrase::kAgainstPreviousHead,
                     c.n - 1);
}

void BaseComparisonHeader(Composition& c) {
    ComparisonHeader(c, c.BaseHeaderWritten, phrase::kAlsoAgainstBase, phrase::kAgainstBaseHead, BaseIndex());
}

void AppendStatementText(Composition& c, int row, int bank) {
    const int s = CA().tables.Ud92Record.RowStatement[row];
    // Selecting the statement also updates the shared current-statement pointer.
    CA().ecg.current.StatementPtr = ToInt16(s);
    const Usl7& st = StatementRow(s);
    // Any bank other than 1 reads the previous results, which NoLongerRegistered loads from
    // snapshot n - 1 before it calls here.
    const din_& flags = bank == kCurrentBank ? CA().ecg.result.CurrentStatementResults
                                             : CA().carried.PreviousStatementResults;
    // Appends, so a lead-in the caller has put on the line is kept; the index then moves on to the
    // next free line.
    CurrentLine(c) += PhrasesAround(st, flags, kPhraseBefore) + st.Text + PhrasesAround(st, flags, kPhraseAfter);
    ++c.LineIndex;
}

void AppendWallText(Composition& c) {
    const auto marked = [&](int w) { return c.WallMarks[w] != 0; };
    std::string& line = CurrentLine(c);
    // The combined names test only walls 1, 2, 3 and 5; marks on other walls do not affect which
    // of them is chosen.
    if (marked(kAnterior) && marked(kInferior) && marked(kAnteroseptal) && marked(kLateral)) {
        line += Phrase(phrase::kWallsAntInf);
    } else if (marked(kAnterior) && marked(kInferior) && marked(kLateral) && !marked(kAnteroseptal)) {
        line += Phrase(phrase::kWallsCircular);
    } else if (marked(kAnterior) && marked(kAnteroseptal) && marked(kLateral) && !marked(kInferior)) {
        line += Phrase(phrase::kWallsAnterior);
    } else {
        bool first = true;
        // Walls 2 and 4 alone give both names separated by a comma, then the closing area phrase;
        // with no wall marked the line stays unchanged.
        for (int w = 1; w <= kHeartWalls; ++w) {
            if (!marked(w)) continue;
            if (!first) line += ",";
            line += " " + Phrase(phrase::kWallNameBase + w);
            first = false;
        }
        if (!first) line += Phrase(phrase::kWallArea);
    }
}

std::string Num(long long v) { return std::to_string(v); }

}  // namespace ecg::advice
