// The answer's own text layout and the decimal texts of its numbers.
//
// Layout: an object is "{ " + members joined by ", " + " }", a member is the
// quoted name, " : " and the value; an empty object is "{}".  Arrays (only
// inside the analysis snapshot) follow the same pattern with "[ " and " ]".
// Strings carry the JSON escapes for the quotation mark, the backslash and
// the control characters; "/" and every non-ASCII character stay raw UTF-8.
// No line breaks, no indentation.
#include <cstdint>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "base/conclusion_store.h"
#include "results/json/json_answer.h"

namespace ecg {
namespace {

using OJson = nlohmann::ordered_json;

// Length of the UTF-8 sequence that starts at text[i], 0 when the bytes
// there are not a well-formed sequence (stray continuation byte, overlong
// form, surrogate, beyond U+10FFFF, cut off at the end).
std::size_t Utf8SequenceLength(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        if (lead == 0xE0) lo = 0xA0;  // no overlong forms
        if (lead == 0xED) hi = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + n > text.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return n;
}

void AppendQuoted(const std::string& text, std::string& out) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"': out += "\\\""; ++i; continue;
            case '\\': out += "\\\\"; ++i; continue;
            case '\b': out += "\\b"; ++i; continue;
            case '\t': out += "\\t"; ++i; continue;
            case '\n': out += "\\n"; ++i; continue;
            case '\f': out += "\\f"; ++i; continue;
            case '\r': out += "\\r"; ++i; continue;
            default: break;
        }
        if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
            out += esc;
            ++i;
            continue;
        }
        const std::size_t n = Utf8SequenceLength(text, i);
        if (n == 0) {
            // A byte that is no part of a UTF-8 character would make the
            // whole answer unreadable for the host: it becomes U+FFFD.
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(text, i, n);
        i += n;
    }
    out += '"';
}

void AppendValue(const OJson& v, std::string& out) {
    switch (v.type()) {
        case OJson::value_t::object: {
            if (v.empty()) {
                out += "{}";
                return;
            }
            out += "{ ";
            bool first = true;
            for (const auto& [name, member] : v.items()) {
                if (!first) out += ", ";
                first = false;
                AppendQuoted(name, out);
                out += " : ";
                AppendValue(member, out);
            }
            out += " }";
            return;
        }
        case OJson::value_t::array: {
            if (v.empty()) {
                out += "[]";
                return;
            }
            out += "[ ";
            bool first = true;
            for (const auto& element : v) {
                if (!first) out += ", ";
                first = false;
                AppendValue(element, out);
            }
            out += " ]";
            return;
        }
        case OJson::value_t::string:
            AppendQuoted(v.get_ref<const std::string&>(), out);
            return;
        case OJson::value_t::binary: {
            const auto& text = v.get_binary();
            out.append(text.begin(), text.end());
            return;
        }
        default:
            // Numbers ("font" values), and literals nothing here writes.
            out += v.dump();
            return;
    }
}

}  // namespace

std::string RenderAnswerText(const nlohmann::ordered_json& value) {
    std::string out;
    AppendValue(value, out);
    return out;
}

OJson PreRenderedAnswerText(const std::string& text) {
    return OJson::binary(OJson::binary_t::container_type(text.begin(), text.end()));
}

std::string AnswerNumberText(long double value, int decimals) {
    std::string text = FloatToStrPadded(0, decimals, value);
    // A value that rounds to zero from below keeps no minus sign.
    if (!text.empty() && text.front() == '-' && text.find_first_of("123456789") == std::string::npos)
        text.erase(0, 1);
    return text;
}

}  // namespace ecg
