// The fixed XML documents of the answers: the envelope around the composed
// conclusion and the refusal document of a single-ECG request.
#pragma once

#include <string>

namespace ecg {

// The envelope around B, the base64 of the conclusion text (B twice).
std::string BuildXmlEnvelope(const std::string& b64);

// The 2990-byte head of the refusal document.
const std::string& RefusalDocumentHead();

// Head + base64 of "Error: ошибка обработки ЭКГ. Отказ. " + message + tail.
std::string BuildRefusalDocument(const std::string& message);

}  // namespace ecg
