// The XML documents: the envelope around the composed conclusion, the
// refusal document of a single-ECG request and the diagnosis document.
//
// Steps:
//   envelope and refusal   BuildXmlEnvelope, BuildRefusalDocument: the fixed
//                          documents of the answers
//   text pieces            the base64 text items of the diagnosis document,
//                          filtered of marker lines
//   diagnosis document     CreateDiagnXML: the document tree, its items, text
//                          items and RR elements
//   finding items          the coded finding items from the result codes,
//                          the finding flags and the walls
//   XML-output driver      ProcessECGToXML: the guarded pipeline that answers
//                          the diagnosis document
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
