// Fixed-width ASCII fields of an EDF header: trimming, the integer and
// decimal conversions that every number field goes through, and the fields
// as the writers put them.  A field that
// does not convert fails the reading with an `EdfFormatError` that carries
// the field's text in its message and the field's name in `Field()`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/datetime.h"

namespace ecg {

// A malformed, inconsistent or truncated EDF file.
class EdfFormatError : public std::runtime_error {
public:
    EdfFormatError(std::string field, const std::string& message)
        : std::runtime_error(message), field_(std::move(field)) {}
    // Name of the header field or data part that failed, e.g.
    // "number of data records" or "samples per data record of signal 3".
    const std::string& Field() const { return field_; }

private:
    std::string field_;
};

// The text without blanks and control characters (bytes up to 0x20) at both
// ends.
std::string_view TrimEdf(std::string_view text);

// A field's text in quotes for a message or a log line: printable ASCII as
// it stands, any other byte as "?", so that the text never carries raw
// binary.
std::string QuotedEdfText(std::string_view text);

// Decimal integer text: an optional sign and digits only, within 32 bits.
bool TryParseEdfInteger(std::string_view text, int32_t& out);
// As above; otherwise fails with "\"<text>\" is an invalid integer".
int32_t ParseEdfInteger(std::string_view text, const std::string& field);
// Decimal number with "." as the decimal point and an optional exponent,
// finite.
bool TryParseEdfDecimal(std::string_view text, double& out);
// As above; otherwise fails with "\"<text>\" is an invalid float".
double ParseEdfDecimal(std::string_view text, const std::string& field);

// The recording field of a recording in two groups of six leads.
inline constexpr const char* kTwoGroupsRecordingField = "G G1(I,II,III,V1,V2,V3) G2(R,L,F,V4,V5,V6)";

// Appends the text padded on the right with blanks to the field's width; a
// longer text (a long patient name) is cut so that the fixed layout holds.
void AppendEdfField(std::string& header, const std::string& text, std::size_t width);

// The start date and time field: "dd.mm.yyhh.nn.ss", two digits each, the
// year modulo 100.
std::string EdfStartDateTimeText(TDateTime t);

}  // namespace ecg
