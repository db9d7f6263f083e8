// The XML documents: the envelope around the composed conclusion, the
// refusal document of a single-ECG request and the diagnosis document.
//
// Steps:
//   envelope and refusal   BuildXmlEnvelope, BuildRefusalDocument: the fixed
//                          documents of the answers
//   text pieces            the base64 text items of the diagnosis document:
//                          the common recommendation, three renderings of
//                          conclusion channel 0 filtered of marker lines, the
//                          per-lead measurement table and the main
//                          parameters (xml_text_items.cpp)
//   diagnosis document     CreateDiagnXML: the document tree, the rhythm,
//                          rate, interval and axis items, the text items and
//                          the RR elements (diagnosis_document.cpp)
//   finding items          the coded finding items from the result codes,
//                          the finding flags and the walls (finding_items.cpp)
//   writer                 the element tree and its layout (xml_tree.h)
//
// The XML-output request driver that answers the diagnosis document is
// service/xml_request_driver.h.
#pragma once

#include <cstdint>
#include <string>

#include "records/base64.h"
#include "records/patient_info.h"

namespace ecg {

// The envelope around B, the base64 of the conclusion text (B twice).
std::string BuildXmlEnvelope(const std::string& b64);

// The 2990-byte head of the refusal document.
const std::string& RefusalDocumentHead();

// Head + base64 of "Error: ошибка обработки ЭКГ. Отказ. " + message + tail.
std::string BuildRefusalDocument(const std::string& message);

// ---- text pieces -----------------------------------------------------------
// Each returns the base64 of the UTF-8 text it builds from the analysis and
// conclusion of the current ECG; none changes the conclusion channels.

// Item "991": the common recommendation text of the conclusion level.
std::string CommonRecommendationBase64();

// Item "992": the lines of channel 0 from the end of the main conclusion
// (the first "9" marker) on, one text with the sections marked "==" and the
// explanations in parentheses.
std::string BuildXmlItem992Text();

// Item "995": the comparison block of channel 0 (from the first "8" marker
// on), the first lead-listing block removed.
std::string BuildXmlItem995Text();

// Item "999": the head of channel 0, before the first "8" or "9" marker, as
// lines joined by CR LF.
std::string BuildXmlItem999Text();

// Item "996": the element "tables", ten columns of every lead row of the
// measurement record (amplitudes in millivolts, the Q duration in
// milliseconds), without line breaks.
std::string MeasurementTablesXml();

// Item "997": the element "params", the ten main parameters.  Sets the
// analysis HeartRate from the record's heart rate when that is above 0.
std::string MainParamsXml();

// Text appenders.  HtmlParagraph puts `text` into the paragraph that ends
// `s`, or appends a new one; HtmlStyledParagraph appends a bold paragraph
// (bold >= 1) or one in the font of `style`; LineBreakText appends CR LF and
// `text` (the two numbers are not used).
void HtmlParagraph(std::string& s, const std::string& text);
void HtmlStyledParagraph(std::string& s, const std::string& text, int32_t bold, int32_t style);
void LineBreakText(std::string& s, const std::string& text, int32_t, int32_t);

// ---- diagnosis document ----------------------------------------------------

// What the document reads of the request besides the process-wide analysis
// and conclusion state.
struct XmlDocumentRequest {
    const TPacientInfo& current;             // its comment is the short comment (item "994")
    const std::string& ecgTypeText;          // the item's recording type; "12" reports the heart rates
    const std::string& rrIntervalsPrevious;  // RR text of the earlier ECG, empty when none
    std::string& rrIntervals2Text;           // receives the RR text of lead group 2
};

// The XML diagnosis document of the ECG now in the analysis work area and
// its conclusion (CA()), as the bytes of its UTF-8 text.  `result` is
// emptied first and stays empty when anything fails (a recording type that
// is not a decimal integer, a text XML cannot carry); the failure
// propagates.  Logs "CreateDiagnXML", the ten result codes and the mean
// heart rate; sets `rrIntervals2Text` and, through item "997", HeartRate.
void CreateDiagnXML(XmlDocumentRequest& request, TByteArray& result);

}  // namespace ecg
