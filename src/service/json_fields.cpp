#include "service/json_fields.h"

#include <cctype>
#include <charconv>
#include <cmath>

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

}  // namespace

Json ParseJsonText(const std::string& text) {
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
