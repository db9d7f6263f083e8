// The conclusion HTML that the XML envelope carries: a header with the main
// measurements of the current ECG, then the lines of conclusion channels 0
// and 2 styled by their markers (base/conclusion_lines.h), as base64.
//
// Steps and entry points:
//   ComposeConclusionHtml     the envelope's payload: the error block for a
//                             non-zero error code, otherwise header + body;
//                             base64 of the UTF-8 bytes
//   ComposeMeasurementsHeader the header (measurements_header.cpp): heart
//                             rate (or its range), PQ with the per-cycle
//                             range, P, QRS, QT, then the electrical axis;
//                             a paced ECG shows the heart rate alone
//   GetDecisionMainString     the body (decision_body.cpp): channel 0 by its
//                             markers ("8"/"9" hide text until "7"), then,
//                             when channel 2 holds lines, the recommendation
//                             heading, its urgency part and its findings
//                             part; clears channel 0 when composed
//   the fragments             html_fragments.h: the fixed font, colour and
//                             line-style texts
#pragma once

#include <cstdint>
#include <string>

namespace ecg {

// The base64 payload of the envelope.  Error code 0 (what the request
// driver passes): header and body, which clears channel 0; any other code:
// only a centred "Error N" block, and the channels stay as they are.  An
// electrical-axis class above 8 is a RangeError (channel 0 then stays).
std::string ComposeConclusionHtml(uint8_t error_code);

// The header HTML from the measurement record of the current ECG.
std::string ComposeMeasurementsHeader();

// The body HTML from channels 0 and 2; clears channel 0 at the end.
std::string GetDecisionMainString();

}  // namespace ecg
