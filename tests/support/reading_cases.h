// A generated recording sent as a short request against the default tables,
// and the checks the answer-level tests make of its conclusion lines and of
// the measurements it leaves in the work area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/tpar.h"
#include "support/synthetic_ecg.h"

namespace ecg::test {

// The answer to an item carrying `edf` (an empty document where the request
// gives none).
nlohmann::ordered_json AnswerToEdf(const std::vector<uint8_t>& edf);

// The answer to the recording read through the given leads (1 I .. 12 V6).
nlohmann::ordered_json Answer(const SyntheticEcgOptions& o, const std::vector<int>& leads);

extern const std::string kLimited;            // the line of a rhythm-only reading
extern const std::string kWithoutChestLeads;  // the line of the limb leads alone, read with them
extern const std::string kUndetermined;       // the rhythm the analysis cannot name
extern const std::string kAccessoryPathway;   // the phrase of conduction over a pathway
extern const std::string kUnreadable;         // a part of statement 124's text

// What a reading of the complexes would name: conduction, axis, voltage,
// hypertrophy, QT, ST, T waves, Q waves, infarction and injury.
extern const std::vector<std::string> kComplexFindings;

// Each of `must` stands in a line of the conclusion, none of `must_not`.
void ExpectLines(const std::vector<std::string>& lines, const std::vector<std::string>& must,
                 const std::vector<std::string>& must_not);

// A recording read through the given leads, the lines its conclusion must
// and must not hold, and where given the level and the short comment.
struct LinesCase {
    const char* name;
    SyntheticEcgOptions options;
    std::vector<int> leads;
    std::vector<std::string> must, must_not;
    const char* level = nullptr;
    const char* short_comment = nullptr;
};

// The answer to the case's recording, from a fresh process state, its lines
// checked.
nlohmann::ordered_json AnswerWithLines(const LinesCase& c);

// The longest RR less the shortest, seconds, as the lowest and highest rates
// give them.
float RrVariation(const Tpar& m);

// The largest R wave of the measured leads, mm: what the gate of an
// unreadable recording reads beside a fastest rate above 300 per minute.
float LargestR(const Tpar& m);

// The whole numbers of a text that `separator` divides ("96-133-170").
std::vector<long> NumbersOf(const std::string& text, char separator);

// The numbers of an RR text after its first (the first is where the first
// beat stands, the others the intervals between consecutive beats).
std::vector<long> RrNumbers(const std::string& text);

}  // namespace ecg::test
