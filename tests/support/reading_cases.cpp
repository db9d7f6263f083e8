/*
 * Turns generator options into an EDF, wraps it in an item document, sends that through the short
 * request entry and parses the answer. AnswerWithLines is the only path that resets the process
 * state first; Answer and AnswerToEdf run on whatever state the caller left. The remaining helpers
 * work on measurements and number texts that the caller passes in.
 */
#include "support/reading_cases.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "jni/request_entry.h"
#include "support/default_set_recordings.h"
#include "support/process_state.h"
#include "support/request_answers.h"
#include "support/synthetic_edf.h"

namespace ecg::test {

using nlohmann::ordered_json;

ordered_json AnswerToEdf(const std::vector<uint8_t>& edf) {
    const std::string item = ItemDocument(edf, "07.06.2024 10:15:00", 1);
    const auto answer = ProcessShortRequest(TByteArray(item.begin(), item.end()));
    if (!answer) return ordered_json();
    return ordered_json::parse(*answer);
}

ordered_json Answer(const SyntheticEcgOptions& o, const std::vector<int>& leads) {
    return AnswerToEdf(EdfOfLeads(o, leads));
}

const std::string kLimited = "Заключение ограничено анализом ритма (менее 12 отведений)";
const std::string kWithoutChestLeads = "Заключение сформировано без отведений V1-V6 (менее 12 отведений)";
const std::string kUndetermined = "-Ритм не определён";
const std::string kAccessoryPathway = "(возможно проведение по дополнительному пути)";
const std::string kUnreadable = "непригодна";

const std::vector<std::string> kComplexFindings = {"проводимости", "ножки", "WPW", "Отклонение", "вольтаж",
                                                   "Гипертрофия", "QT", "ST", "зубцы Т", "Рубцовые",
                                                   "Инфаркт", "повреждение", "Реципрокные"};

void ExpectLines(const std::vector<std::string>& lines, const std::vector<std::string>& must,
                 const std::vector<std::string>& must_not) {
    // EXPECT rather than ASSERT, so one run reports every missing or unwanted line, each with the
    // whole conclusion behind it.
    for (const std::string& m : must) EXPECT_TRUE(Holds(lines, m)) << m << Joined(lines);
    for (const std::string& n : must_not) EXPECT_FALSE(Holds(lines, n)) << n << Joined(lines);
}

ordered_json AnswerWithLines(const LinesCase& c) {
    ResetProcessState();
    ordered_json doc = Answer(c.options, c.leads);
    ExpectLines(ConclusionLines(doc), c.must, c.must_not);
    return doc;
}

float RrVariation(const Tpar& m) {
    // 60 divided by a rate is an RR interval in seconds: rates of 60 and 100 give 1.0 - 0.6 = 0.4.
    // Both rates must be above 0 for the result to be finite.
    return 60.0f / m.Values[0][tpar::ecg_field::kLowestRate] - 60.0f / m.Values[0][tpar::ecg_field::kHighestRate];
}

float LargestR(const Tpar& m) {
    // Starting from 0 means that the result is never negative, even when no lead has an R wave.
    float r = 0.0f;
    for (int lead = 1; lead <= 12; ++lead) r = std::max(r, m.Values[lead][tpar::lead_field::kR]);
    return r;
}

// An empty text gives an empty list, and one separator at the very end adds nothing. Two
// separators in a row leave an empty piece, on which std::stol throws.
std::vector<long> NumbersOf(const std::string& text, char separator) {
    std::vector<long> out;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t at = text.find(separator, from);
        out.push_back(std::stol(text.substr(from, at == std::string::npos ? std::string::npos : at - from)));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return out;
}

std::vector<long> RrNumbers(const std::string& text) {
    std::vector<long> out = NumbersOf(text, ',');
    // The check is needed because erasing the first element of an empty vector is undefined.
    if (!out.empty()) out.erase(out.begin());
    return out;
}

}  // namespace ecg::test
