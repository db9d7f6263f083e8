// Fixed-width ASCII fields of an EDF header: trimming, and the integer and
// decimal conversions that every number field goes through.  A field that
// does not convert fails the reading with an `EdfFormatError` that carries
// the field's text in its message and the field's name in `Field()`.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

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

// Decimal integer text: an optional sign and digits only, within 32 bits.
bool TryParseEdfInteger(std::string_view text, int32_t& out);
// As above; otherwise fails with "\"<text>\" is an invalid integer".
int32_t ParseEdfInteger(std::string_view text, const std::string& field);
// Decimal number with "." as the decimal point and an optional exponent;
// otherwise fails with "\"<text>\" is an invalid float".
double ParseEdfDecimal(std::string_view text, const std::string& field);

}  // namespace ecg
