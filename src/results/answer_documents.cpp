#include "results/answer_documents.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "base/conclusion_store.h"
#include "records/base64.h"
#include "results/process_context.h"

namespace ecg {

// The answer: the client type, the conclusion lines of channel 0 and the
// snapshot of the last item.
void CreateDiagnJSON(nlohmann::ordered_json fullParam, std::string& answer) {
    nlohmann::ordered_json doc;
    doc["clientType"] = ResultsProcess().ClientType;
    doc["conclusion"] = TConclLogger::GetInstance().Lines(ONEECG);
    doc["FullParam"] = std::move(fullParam);
    answer = doc.dump();
}

void ComposeConclusionHtml(std::string& out, uint8_t mode) {
    const std::string html = mode == 0 ? std::string("<html><body><p>Заключение</p></body></html>")
                                       : "<html><body><p>Error " + std::to_string(mode) + "</p></body></html>";
    out = TEncDecHelper::EncodeString(html);
}

void FormatRRIntervals(TCGMProcessor&, std::string& out) { out.clear(); }

}  // namespace ecg
