/*
 * Packs item texts into requests, calls the request entry directly and flattens the conclusion of
 * a parsed answer into lines.
 */
#include "support/request_answers.h"

#include <nlohmann/json.hpp>

#include "jni/request_entry.h"

namespace ecg::test {

std::string ListAnswer(const std::vector<std::string>& items) {
    nlohmann::json request;
    request["ItemsCount"] = static_cast<int>(items.size());
    // Item keys count from 0, so two items travel as Item0 and Item1 with an ItemsCount of 2.
    for (std::size_t i = 0; i < items.size(); ++i) request["Item" + std::to_string(i)] = items[i];
    const std::string text = request.dump();
    return ProcessListRequest(TByteArray(text.begin(), text.end())).value_or("");
}

std::string ShortAnswer(const std::string& item) {
    return ProcessShortRequest(TByteArray(item.begin(), item.end())).value_or("");
}

std::vector<std::string> ConclusionLines(const nlohmann::ordered_json& doc) {
    std::vector<std::string> out;
    // Both parts must exist under `decision`, because operator[] on a const document requires the
    // key to be present.
    for (const char* part : {"abnormalities", "exludedAbnormalities"})
        for (const auto& [key, value] : doc["decision"][part].items())
            if (key.rfind("abnormality", 0) == 0) out.push_back(value.get<std::string>());
    return out;
}

}  // namespace ecg::test
