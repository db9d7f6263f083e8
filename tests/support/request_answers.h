// Requests sent through the library's request entry in this process, with
// the answer text ("" when the request gives none).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ecg::test {

// A list request of the given item documents, in order (ProcessListECG).
std::string ListAnswer(const std::vector<std::string>& items);

// One item document (ProcessShortECG).
std::string ShortAnswer(const std::string& item);

// The lines of an answer's conclusion: its findings, then those to exclude.
std::vector<std::string> ConclusionLines(const nlohmann::ordered_json& doc);

}  // namespace ecg::test
