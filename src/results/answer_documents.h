// Answer documents of a request.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace ecg {

class TCGMProcessor;

// Written into the JSON answer as "clientType"; 0 while the standards are
// prepared, 1 afterwards.
extern uint8_t ClientType;

// fullParam: the analysis snapshot of the request's last item.
void CreateDiagnJSON(const nlohmann::ordered_json& fullParam, std::string& answer);
// Mode 0: the base64 of the composed conclusion text (HTML).
void ComposeConclusionHtml(std::string& out, uint8_t mode);
void FormatRRIntervals(TCGMProcessor& proc, std::string& out);

}  // namespace ecg
