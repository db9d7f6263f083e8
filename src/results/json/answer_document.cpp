#include "results/json/json_answer.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "base/conclusion_store.h"

namespace ecg {

uint8_t ClientType = 0;

void CreateDiagnJSON(nlohmann::ordered_json fullParam, std::string& answer) {
    nlohmann::ordered_json doc;
    doc["clientType"] = ClientType;
    doc["conclusion"] = TConclLogger::GetInstance().Lines(ONEECG);
    doc["FullParam"] = std::move(fullParam);
    answer = doc.dump();
}

}  // namespace ecg
