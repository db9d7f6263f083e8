#include "results/json/json_answer.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "base/conclusion_store.h"
#include "conclusion/process_context.h"

namespace ecg {

void CreateDiagnJSON(nlohmann::ordered_json fullParam, std::string& answer) {
    nlohmann::ordered_json doc;
    doc["clientType"] = ConclusionProcess().ClientType;
    doc["conclusion"] = TConclLogger::GetInstance().Lines(ONEECG);
    doc["FullParam"] = std::move(fullParam);
    answer = doc.dump();
}

}  // namespace ecg
