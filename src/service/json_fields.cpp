#include "service/json_fields.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

namespace ecg {
namespace {

const Json& Member(const Json& doc, const char* name) {
    if (!doc.is_object()) throw JsonMemberError(std::string("JSON document is not an object (reading \"") + name + "\")");
    auto it = doc.find(name);
    if (it == doc.end()) throw JsonMemberError(std::string("JSON member \"") + name + "\" not found");
    return *it;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An ASCII letter or digit, "+", "/" or "=" (whatever the locale says).
// Written as comparisons without branches, so that the count below runs
// many characters at a time; "+" (0x2B) and "/" (0x2F) are the two bytes
// that read as "/" with bit 2 set.
unsigned IsBase64Char(unsigned char c) {
    return static_cast<unsigned>(
        (static_cast<unsigned char>(c - 'A') < 26) | (static_cast<unsigned char>(c - 'a') < 26) |
        (static_cast<unsigned char>(c - '0') < 10) | (static_cast<unsigned char>(c | 4) == '/') | (c == '='));
}

// True when every character of `s` is a base64 character.
bool AllBase64(std::string_view s) {
    const auto* const p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) count += IsBase64Char(p[i]);
    return count == s.size();
}

// The place of the text of the top-level member "Data" in an object
// document: [first, last) between its quotes, when the document's top level
// reads as an object of plainly written keys, "Data" occurs once among them
// and its value is a string of base64 characters only.  Anything else gives
// false, and the document is read as a whole.  The scan checks no more than
// it needs: the JSON reader reads the rest of the document afterwards.
bool FindPlainData(std::string_view t, std::size_t& first, std::size_t& last) {
    std::size_t i = 0;
    const std::size_t n = t.size();
    const auto ws = [&] {
        while (i < n && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
    };
    // Skips a string at t[i] == '"', escapes included.
    const auto skip_string = [&]() -> bool {
        for (++i; i < n; ++i) {
            if (t[i] == '\\') ++i;
            else if (t[i] == '"') return ++i, true;
        }
        return false;
    };
    // Skips one value: a string, a nested object or array, or a literal.
    const auto skip_value = [&]() -> bool {
        if (i >= n) return false;
        if (t[i] == '"') return skip_string();
        if (t[i] == '{' || t[i] == '[') {
            int depth = 0;
            while (i < n) {
                const char c = t[i];
                if (c == '"') {
                    if (!skip_string()) return false;
                    continue;
                }
                if (c == '{' || c == '[') ++depth;
                if (c == '}' || c == ']') --depth;
                ++i;
                if (depth == 0) return true;
            }
            return false;
        }
        const std::size_t start = i;
        while (i < n && t[i] != ',' && t[i] != '}' && t[i] != ']' && t[i] != ' ' && t[i] != '\t' && t[i] != '\n' &&
               t[i] != '\r')
            ++i;
        return i > start;
    };
    bool found = false;
    ws();
    if (i >= n || t[i] != '{') return false;
    ++i;
    ws();
    if (i < n && t[i] == '}') return false;
    while (true) {
        ws();
        if (i >= n || t[i] != '"') return false;
        const std::size_t key_start = i + 1;
        const std::size_t key_end = t.find_first_of("\"\\", key_start);
        if (key_end == std::string_view::npos || t[key_end] != '"') return false;  // an escaped key
        i = key_end + 1;
        const bool is_data = t.substr(key_start, key_end - key_start) == "Data";
        ws();
        if (i >= n || t[i] != ':') return false;
        ++i;
        ws();
        if (is_data) {
            if (found || i >= n || t[i] != '"') return false;
            // The string ends at the first quote; a backslash or any other
            // character that is not base64 before it, or no quote at all,
            // leaves the document to the JSON reader.
            const std::size_t j = t.find('"', i + 1);
            if (j == std::string_view::npos || !AllBase64(t.substr(i + 1, j - i - 1))) return false;
            first = i + 1;
            last = j;
            found = true;
            i = j + 1;
        } else if (!skip_value()) {
            return false;
        }
        ws();
        if (i < n && t[i] == ',') {
            ++i;
            continue;
        }
        if (i < n && t[i] == '}') return found;
        return false;
    }
}

}  // namespace

ParsedItem ParseItemView(std::string_view text) {
    ParsedItem item;
    std::size_t first = 0, last = 0;
    if (!FindPlainData(text, first, last)) {
        item.doc = ParseJsonText(text);
        return item;
    }
    std::string rest;
    rest.reserve(text.size() - (last - first));
    rest.append(text.substr(0, first)).append(text.substr(last));
    try {
        item.doc = Json::parse(rest);
    } catch (const nlohmann::json::exception&) {
        // The error as the whole document gives it (its position counts the
        // recording's characters).
        item.doc = ParseJsonText(text);
        return item;
    }
    item.data = text.substr(first, last - first);
    item.data_in_text = true;
    return item;
}

std::string_view ItemDataText(const ParsedItem& item, std::string& holder) {
    if (item.data_in_text) return item.data;
    holder = ReadTextMember(item.doc, "Data");
    return holder;
}

Json ParseItemText(std::string_view text) {
    ParsedItem item = ParseItemView(text);
    if (item.data_in_text) item.doc["Data"] = std::string(item.data);
    return std::move(item.doc);
}

Json ParseJsonText(std::string_view text) {
    try {
        return Json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw JsonMemberError(std::string("JSON syntax error: ") + e.what());
    }
}

bool HasMember(const Json& doc, const char* name) { return doc.is_object() && doc.contains(name); }

std::string ReadTextMember(const Json& doc, const char* name) {
    const Json& v = Member(doc, name);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    // Integers in decimal, reals in their shortest round-trip form with "."
    // as the decimal point.
    if (v.is_number()) return v.dump();
    throw JsonMemberError(std::string("JSON member \"") + name + "\" is not a text value");
}

bool TryParseInt32(const std::string& text, int32_t& out) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    if (b < e && text[b] == '+') ++b;
    if (b == e) return false;
    int32_t v = 0;
    auto r = std::from_chars(text.data() + b, text.data() + e, v, 10);
    if (r.ec != std::errc() || r.ptr != text.data() + e) return false;
    out = v;
    return true;
}

int32_t ReadIntMember(const Json& doc, const char* name) {
    const Json& v = Member(doc, name);
    if (v.is_number_integer() || v.is_number_unsigned()) {
        if (v.is_number_unsigned() ? v.get<uint64_t>() > 2147483647ull
                                   : (v.get<int64_t>() < -2147483648ll || v.get<int64_t>() > 2147483647ll))
            throw JsonMemberError(std::string("JSON member \"") + name + "\" is out of the 32-bit range");
        return static_cast<int32_t>(v.get<int64_t>());
    }
    if (v.is_string()) {
        int32_t out;
        if (TryParseInt32(v.get<std::string>(), out)) return out;
        throw JsonMemberError("\"" + v.get<std::string>() + "\" is an invalid integer");
    }
    throw JsonMemberError(std::string("JSON member \"") + name + "\" is not an integer");
}

bool ReadBoolMember(const Json& doc, const char* name) {
    const Json& v = Member(doc, name);
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_string()) {
        const std::string s = Lower(v.get<std::string>());
        if (s == "true") return true;
        if (s == "false") return false;
        int32_t n;
        if (TryParseInt32(s, n)) return n != 0;
        throw JsonMemberError("'" + v.get<std::string>() + "' is not a valid boolean value");
    }
    throw JsonMemberError(std::string("JSON member \"") + name + "\" is not a Boolean");
}

}  // namespace ecg
