/*
 * Converts between header text and values, keeping no state between calls. The Try parsers accept
 * a text only as a whole and write their output only on success; the Parse forms turn a refusal
 * into an EdfFormatError. No parser trims, so a blank-padded field has to pass through TrimEdf
 * first.
 */
#include "records/edf_fields.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ecg {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// sign? digits ("." digits?)? | sign? "." digits, then (e|E sign? digits)?
bool IsDecimalText(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    }
    // Digits on one side of the point are enough: "5." and ".5" pass, "." and "+" do not.
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < t.size() && IsDigit(t[i])) ++i, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    return i == t.size();
}

}  // namespace

std::string QuotedEdfText(std::string_view text) {
    std::string s = "\"";
    for (const char c : text) s += (c >= 0x20 && c < 0x7F) ? c : '?';
    return s + "\"";
}

std::string_view TrimEdf(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20) --e;
    // The result views the caller's buffer and must not outlive it; all-blank text gives an empty
    // view.
    return text.substr(b, e - b);
}

bool TryParseEdfInteger(std::string_view text, int32_t& out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) return false;
        v = v * 10 + (text[i] - '0');
        // Tested after each digit, so v cannot overflow however long the text is. 2147483648 still
        // passes, since a minus sign makes it the lowest int32_t; without one the check after the
        // loop refuses it.
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > 2147483647LL) return false;
    out = static_cast<int32_t>(v);
    return true;
}

int32_t ParseEdfInteger(std::string_view text, const std::string& field) {
    int32_t v;
    if (!TryParseEdfInteger(text, v)) throw EdfFormatError(field, QuotedEdfText(text) + " is an invalid integer");
    return v;
}

bool TryParseEdfDecimal(std::string_view text, double& out) {
    if (!IsDecimalText(text)) return false;
    std::string_view t = text;
    // std::from_chars takes no leading plus. The grammar check above ensures the text is not empty
    // and keeps out "inf" and "nan", which from_chars would accept.
    if (t.front() == '+') t.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

double ParseEdfDecimal(std::string_view text, const std::string& field) {
    double v = 0;
    if (!TryParseEdfDecimal(text, v)) throw EdfFormatError(field, QuotedEdfText(text) + " is an invalid float");
    return v;
}

void AppendEdfField(std::string& header, const std::string& text, std::size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    header += field;
}

std::string EdfStartDateTimeText(TDateTime t) {
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(t, y, mo, d, h, mi, s, ms);
    char text[64];
    // 15 June 2024, 09:05:07 gives "15.06.2409.05.07": eight characters of date, then eight of
    // time, with nothing between.
    std::snprintf(text, sizeof text, "%.2d.%.2d.%.2d%.2d.%.2d.%.2d", d, mo, y % 100, h, mi, s);
    return text;
}

}  // namespace ecg
