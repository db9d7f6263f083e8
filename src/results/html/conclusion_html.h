// The conclusion HTML that the XML envelope carries, and the line protocol
// of the conclusion channels that it and the other documents read.
//
// Steps:
//   line protocol   the marker lines of channels 0 and 2 (a marker is a line
//                   of its own, after the text line is ended) as every
//                   writer leaves them and every reader takes them
//   composer        ComposeConclusionHtml: a header with the measurements,
//                   then channel 0 and channel 2 styled by their markers,
//                   as base64; clears channel 0
#pragma once

#include <cstdint>
#include <string>

namespace ecg {

// Mode 0: the base64 of a fixed conclusion text (HTML); any other mode: the
// base64 of an error text naming the mode.
void ComposeConclusionHtml(std::string& out, uint8_t mode);

}  // namespace ecg
