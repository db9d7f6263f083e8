// Answer documents of a request.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace ecg {

class TCGMProcessor;

// fullParam: the analysis snapshot of the request's last item; "clientType"
// is the process's ClientType (results/process_context.h).
void CreateDiagnJSON(nlohmann::ordered_json fullParam, std::string& answer);
// Mode 0: the base64 of the composed conclusion text (HTML).
void ComposeConclusionHtml(std::string& out, uint8_t mode);
void FormatRRIntervals(TCGMProcessor& proc, std::string& out);

}  // namespace ecg
