/*
 * Converts a decision-table folder between its JSON description and the fixed-offset binary files,
 * in both directions. Writing runs from WriteTableFiles through FileBytes and EncodeRecord down to
 * PutElement; reading runs from ReadTableFolder through DecodeRecord down to GetElement. Both
 * directions walk the same layout table, so a changed offset or dimension moves the bytes written
 * and the bytes read together. NormaliseDescription sends a description through encoding and
 * decoding in memory, which yields the form a folder reads back as. The manifest is computed from
 * the files on disk, so it has to be written after the tables.
 */
#include "tables/table_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "base/sha256.h"

namespace ecg::table_format {
namespace {

// Int and Single take four bytes, low byte first; Byte is one unsigned byte; Text is a length byte
// followed by a fixed number of character bytes.
enum class Kind { Int, Single, Byte, Text };

// One field of a record: where it starts, what one element is, and the
// dimensions of an array field (empty for a single element).
struct Field {
    const char* name;
    // Counted in bytes from the start of the record and not necessarily aligned (ExplanationLine
    // of "Usl5" sits at 261), which is why elements are moved byte by byte.
    int offset;
    Kind kind;
    std::vector<int> dims = {};
    int capacity = 0;  // texts: characters after the length byte
};

// Nothing checks a layout: PutElement and GetElement index the buffer directly, so a field that
// ended beyond size would touch memory outside the record.
struct RecordLayout {
    int size;
    std::vector<Field> fields;
};

// Character capacities, without the length byte: the Comment of "Usl5" starts at 180 and takes 81
// bytes, so the next field starts at 261.
constexpr int kTex = 80, kTex10 = 10, kTex40 = 40;

// These four builders keep the layout table compact; leaving out dims makes a single element,
// which PutArray and GetArray handle at depth 0.
Field I(const char* n, int off, std::vector<int> dims = {}) { return {n, off, Kind::Int, std::move(dims)}; }
Field F(const char* n, int off) { return {n, off, Kind::Single}; }
Field B(const char* n, int off, std::vector<int> dims = {}) { return {n, off, Kind::Byte, std::move(dims)}; }
Field T(const char* n, int off, int cap, std::vector<int> dims = {}) { return {n, off, Kind::Text, std::move(dims), cap}; }

// The record layouts of the file format.
const std::map<std::string, RecordLayout>& Layouts() {
    // When editing, check each offset against the end of the field before it: RowClass of "Usl92"
    // takes 52 * 2 * 3 * 4 = 1248 bytes from 832, so SubKind starts at 2080.
    static const std::map<std::string, RecordLayout> layouts = {
        {"Usl0", {6000, {I("Entries", 0, {1500})}}},
        {"Usl1",
         {140,
          {I("Number", 0), I("Group", 4), I("Mark", 8), I("Property", 12), I("Values", 16, {4}), I("Sense", 32),
           I("LeadMode", 36), I("MinLeads", 40), I("ShownLeads", 44, {12}), I("TestLeads", 92, {12})}}},
        {"Usl2",
         {132,
          {I("Number", 0), I("Group", 4), I("Mark", 8), I("Param", 12), I("Relation", 16), F("Threshold", 20),
           F("Tolerance", 24), I("LeadMode", 28), I("MinLeads", 32), I("ShownLeads", 36, {12}),
           I("TestLeads", 84, {12})}}},
        {"Usl3",
         {140,
          {I("Number", 0), I("Group", 4), I("Mark", 8), I("Params", 12, {2}), I("Operation", 20), I("Relation", 24),
           F("Threshold", 28), F("Tolerance", 32), I("LeadMode", 36), I("MinLeads", 40), I("ShownLeads", 44, {12}),
           I("TestLeads", 92, {12})}}},
        {"Usl4",
         {44,
          {I("Number", 0), I("Group", 4), I("Mark", 8), I("Params", 12, {2}), I("Operation", 20), I("Relation", 24),
           F("Threshold", 28), F("Tolerance", 32), I("Leads", 36, {2})}}},
        {"Usl5",
         {265,
          {I("Number", 0), I("Group", 4), I("Mark", 8), I("TermKinds", 12, {5}), I("TermRows", 32, {5}),
           I("TermNegated", 52, {5}), I("Combination", 72), I("LeadMode", 76), I("MinLeads", 80),
           I("ShownLeads", 84, {12}), I("TestLeads", 132, {12}), T("Comment", 180, kTex), I("ExplanationLine", 261)}}},
        {"Usl6",
         {225,
          {I("Number", 0), I("MinTrue", 4), I("Mark", 8), T("Comment", 12, kTex), I("Wall", 93),
           I("TermKinds", 97, {16}), I("TermRows", 161, {16})}}},
        {"Usl7",
         {1235,
          {I("Number", 0), T("Text", 4, kTex), T("Code", 85, kTex10), T("Text2", 96, kTex), T("Code2", 177, kTex10),
           T("Text3", 188, kTex40), B("Severity", 229), B("StatementKind", 230), B("WriteOption", 231),
           B("Phrases", 232, {4}), I("CheckKinds", 236, {15}), I("CheckRows", 296, {15}), B("CheckFlags", 356, {15}),
           I("BranchKinds", 371, {8}), I("BranchRows", 403, {8}), B("BranchFlags", 435, {8}),
           I("BranchWalls", 443, {8}), I("ExceptionKinds", 475, {8, 10}), I("ExceptionRows", 795, {8, 10}),
           B("ExceptionFlags", 1115, {8, 10}), I("DynamicsValues", 1195, {2}), I("DynamicsValue3", 1203),
           I("DynamicsValue4", 1207), I("DynamicsValue5", 1211), I("AdviceValue1", 1215), I("TableIndex", 1219),
           I("AdviceValue2", 1223), I("TwoDigitCode", 1227), I("Category", 1231)}}},
        {"Usl8",
         {248,
          {I("Number", 0), I("Spacing", 4), I("PhraseBank", 8), T("Texts", 12, kTex40, {2}),
           T("Texts2", 94, kTex40, {2}), I("PrereqKinds", 176, {2, 3}), I("PrereqRows", 200, {2, 3}),
           I("PrereqStates", 224, {2, 3})}}},
        {"Usl9",
         {140,
          {I("Number", 0), I("Group", 4), I("Mark", 8), I("Param", 12), I("PreviousParam", 16), I("Operation", 20),
           I("Relation", 24), F("Threshold", 28), F("Tolerance", 32), I("LeadMode", 36), I("MinLeads", 40),
           I("ShownLeads", 44, {12}), I("TestLeads", 92, {12})}}},
        {"Usl10",
         {82,
          {I("Number", 0), I("Mark", 4), I("StatementNumbers", 8, {10}), B("UseCurrent", 48), B("UseStatus", 49),
           I("CombineMode", 50), I("Walls", 54, {7})}}},
        {"Usl91",
         {198,
          {I("Number", 0), T("Text", 4, kTex), T("Text2", 85, kTex), I("StatementList", 166, {4}),
           I("GateKinds", 182, {2}), I("GateRows", 190, {2})}}},
        {"Usl92",
         {4576,
          {I("RowStatement", 0, {52}), I("GateNegation", 208, {52}), I("GateKind", 416, {52}),
           I("GateRow", 624, {52}),
           // [r][a][0..2]: the JSON array of a side starts at index 0.
           I("RowClass", 832, {52, 2, 3}), I("SubKind", 2080, {52, 2, 2}), I("SubRow", 2912, {52, 2, 2}),
           I("SubNegation", 3744, {52, 2, 2})}}},
        {"Uslp",
         {5251,
          {I("StatementOrder", 0, {127}), T("EntryTexts", 508, kTex40, {55}), I("EntryValues", 2763, {55}),
           I("TableRows", 2983, {55, 8}), I("StatementValues", 4743, {127})}}},
        {"Sled",
         {2532,
          {B("V1", 0, {230}), B("V2", 230, {460}), B("V3", 690, {150}), B("V4", 840, {140}), B("V5", 980, {1020}),
           B("V6", 2000, {110}), B("V7", 2110, {127}), B("PhraseFlags", 2237, {50, 2}), B("V9", 2337, {120}),
           B("V10", 2457, {75})}}},
    };
    return layouts;
}

// Turns an unknown record name into an exception, so callers can use the reference without a test.
// The reference stays valid because the table is a static that is not modified.
const RecordLayout& LayoutOf(const std::string& record) {
    const auto it = Layouts().find(record);
    if (it == Layouts().end()) throw std::invalid_argument("unknown record " + record);
    return it->second;
}

// Also the step between neighbours in an array field: an element of EntryTexts, with capacity 40,
// occupies 41 bytes.
int ElementSize(const Field& f) {
    switch (f.kind) {
    case Kind::Int:
    case Kind::Single: return 4;
    case Kind::Byte: return 1;
    case Kind::Text: return f.capacity + 1;
    }
    return 0;
}

[[noreturn]] void Refuse(const Field& f, const std::string& why) {
    throw std::invalid_argument(std::string("field ") + f.name + ": " + why);
}

// Writes one element at the absolute byte position at. The caller supplies a zero-filled buffer,
// so the tail of a short text stays zero and equal descriptions give equal bytes.
void PutElement(std::vector<uint8_t>& out, const Field& f, int at, const nlohmann::json& v, const TextForms& forms) {
    switch (f.kind) {
    case Kind::Int: {
        // A number written with a fraction part, such as 3.0, is refused here; it would otherwise
        // be truncated silently.
        if (!v.is_number_integer()) Refuse(f, "not an integer: " + v.dump());
        const long long x = v.get<long long>();
        if (x < INT32_MIN || x > INT32_MAX) Refuse(f, "outside 32 bits: " + v.dump());
        // The detour through int32_t keeps the two's complement pattern of negative values: -2
        // becomes FE FF FF FF in the file.
        const auto u = static_cast<uint32_t>(static_cast<int32_t>(x));
        for (int b = 0; b < 4; ++b) out[at + b] = static_cast<uint8_t>(u >> (8 * b));
        break;
    }
    case Kind::Single: {
        if (!v.is_number()) Refuse(f, "not a number: " + v.dump());
        // The JSON number is rounded to single precision before its bits are taken; integers are
        // accepted too. 0.1 gives 0x3DCCCCCD, stored as CD CC CC 3D.
        const auto u = std::bit_cast<uint32_t>(v.get<float>());
        for (int b = 0; b < 4; ++b) out[at + b] = static_cast<uint8_t>(u >> (8 * b));
        break;
    }
    case Kind::Byte: {
        // The type test has to come first, because get on a value that is not a number would throw
        // the library's own error instead of one naming the field.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 255)
            Refuse(f, "not a byte: " + v.dump());
        out[at] = static_cast<uint8_t>(v.get<int>());
        break;
    }
    case Kind::Text: {
        if (!v.is_string()) Refuse(f, "not a text: " + v.dump());
        std::string cp;
        try {
            // A converter supplied in forms replaces the strict one. Either way the result is
            // taken as the raw file bytes.
            cp = forms.fields ? forms.fields(v.get<std::string>()) : Utf8ToCp1251Strict(v.get<std::string>());
        } catch (const std::invalid_argument& e) {
            // Rethrown through Refuse so that the message names the field as well as the offending
            // character.
            Refuse(f, e.what());
        }
        // Measured after conversion, in file bytes: 80 Cyrillic letters are 160 bytes of UTF-8 but
        // fit a capacity of 80. The capacities in the table are far below 256, so the length fits
        // its single byte.
        if (static_cast<int>(cp.size()) > f.capacity) Refuse(f, "longer than " + std::to_string(f.capacity));
        out[at] = static_cast<uint8_t>(cp.size());
        for (std::size_t i = 0; i < cp.size(); ++i) out[at + 1 + i] = static_cast<uint8_t>(cp[i]);
        break;
    }
    }
}

// Element `flat` onwards of an array field from a (nested) JSON array.
void PutArray(std::vector<uint8_t>& out, const Field& f, const nlohmann::json& v, std::size_t depth, int flat,
              const TextForms& forms) {
    // One index has been consumed per dimension, so flat is final. A field without dimensions
    // arrives here at once with flat 0.
    if (depth == f.dims.size()) {
        PutElement(out, f, f.offset + flat * ElementSize(f), v, forms);
        return;
    }
    if (!v.is_array()) Refuse(f, "not an array at depth " + std::to_string(depth));
    // A shorter array is accepted and its missing elements keep the zeros of the buffer, the
    // counterpart of the trimming in GetArray.
    if (static_cast<int>(v.size()) > f.dims[depth]) Refuse(f, "more than " + std::to_string(f.dims[depth]) + " elements");
    int stride = 1;
    // Row-major order, the last index running fastest. In RowClass {52, 2, 3} element [1][0][2] is
    // 1 * 6 + 0 * 3 + 2 = 8, at byte 832 + 8 * 4 = 864.
    for (std::size_t d = depth + 1; d < f.dims.size(); ++d) stride *= f.dims[d];
    for (std::size_t i = 0; i < v.size(); ++i)
        PutArray(out, f, v[i], depth + 1, flat + static_cast<int>(i) * stride, forms);
}

// A single-precision value as the shortest decimal that reads back as it.
nlohmann::json SingleValue(float x) {
    // to_chars writes no terminator, so one is added before strtod reads the buffer.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    *r.ptr = 0;
    // Parsing the short decimal as a double keeps the JSON readable: 0.1f appears as 0.1, where a
    // direct widening would show 0.10000000149011612.
    return nlohmann::json(std::strtod(buf, nullptr));
}

// Decides what decoding may leave out, so a value may count as zero only if the zero-filled buffer
// of EncodeRecord reproduces it.
bool IsZero(const nlohmann::json& v) {
    // Testing for empty is enough, because GetArray has already trimmed the inner arrays: a row of
    // zeros arrives here as [].
    if (v.is_array()) return v.empty();
    if (v.is_string()) return v.get<std::string>().empty();
    if (v.is_number_integer()) return v.get<long long>() == 0;
    // Negative zero has its sign bit set in the file, so it is kept; dropping it would change the
    // bytes on the next encoding.
    if (v.is_number()) return v.get<double>() == 0.0 && !std::signbit(v.get<double>());
    return false;
}

// Inverse of PutElement. It does no bounds check of its own and relies on DecodeRecord having
// compared the buffer size with the layout.
nlohmann::json GetElement(const std::vector<uint8_t>& in, const Field& f, int at) {
    switch (f.kind) {
    case Kind::Int:
    case Kind::Single: {
        uint32_t u = 0;
        for (int b = 0; b < 4; ++b) u |= static_cast<uint32_t>(in[at + b]) << (8 * b);
        if (f.kind == Kind::Int) return nlohmann::json(static_cast<int32_t>(u));
        return SingleValue(std::bit_cast<float>(u));
    }
    case Kind::Byte: return nlohmann::json(static_cast<int>(in[at]));
    case Kind::Text: {
        const int n = in[at];
        // A larger length byte would take in bytes of the following field, or run past the end of
        // the record.
        if (n > f.capacity) Refuse(f, "text length " + std::to_string(n) + " above " + std::to_string(f.capacity));
        // Bytes after the stated length are not looked at, so leftovers behind a text do not
        // survive a decode and encode.
        return nlohmann::json(Cp1251ToUtf8(std::string(in.begin() + at + 1, in.begin() + at + 1 + n)));
    }
    }
    return {};
}

// Mirrors PutArray and must use the same stride rule, otherwise values would come back under other
// indices.
nlohmann::json GetArray(const std::vector<uint8_t>& in, const Field& f, std::size_t depth, int flat) {
    if (depth == f.dims.size()) return GetElement(in, f, f.offset + flat * ElementSize(f));
    int stride = 1;
    for (std::size_t d = depth + 1; d < f.dims.size(); ++d) stride *= f.dims[d];
    nlohmann::json a = nlohmann::json::array();
    // Built at full length first, then trailing zero elements are cut while inner ones stay to
    // hold their index: 5, 0, 7, 0 becomes [5, 0, 7]. An array of zeros ends up empty, and
    // DecodeRecord then omits the field.
    for (int i = 0; i < f.dims[depth]; ++i) a.push_back(GetArray(in, f, depth + 1, flat + i * stride));
    while (!a.empty() && IsZero(a.back())) a.erase(a.size() - 1);
    return a;
}

std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Code point of the well-formed UTF-8 sequence at s[i], advancing i; -1 when
// malformed.
long NextCodePoint(std::string_view s, std::size_t& i) {
    // Needs i below the size of s; both callers test that in their loop condition.
    const auto c = static_cast<unsigned char>(s[i]);
    // The leading bits give the length: 0 for one byte, 110 for two, 1110 for three, 11110 for
    // four. A continuation byte in this position gets 0 and is malformed.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return -1;
    // Strips the length bits from the first byte: the mask is 0x1F, 0x0F or 0x07 for two, three or
    // four bytes. For D0 96 this leaves 0x10, and the loop makes (0x10 << 6) | 0x16 = 0x416.
    long cp = len == 1 ? c : c & (0x3F >> (len - 1));
    for (int k = 1; k < len; ++k) {
        const auto d = static_cast<unsigned char>(s[i + k]);
        if ((d >> 6) != 2) return -1;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Smallest code point allowed for each length, which rejects overlong forms: C0 80 decodes to
    // 0, below 0x80. Surrogates and values above 0x10FFFF are refused as well.
    static const long kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    // Advanced only on success, so after a failure i still marks the malformed sequence; LineText
    // depends on that.
    i += len;
    return cp;
}

// The characters of bytes 0x80..0xFF of Windows-1251 (0x98 undefined).
constexpr char16_t kUpperHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C,
    0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x2015, 0x2122, 0x0459, 0x203A,
    0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9,
    0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415,
    0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431,
    0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D,
    0x044E, 0x044F};

// Three bytes are the longest form needed, since the values passed in are ASCII or come from the
// 16-bit table above. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The text of one line of "ust.dta" as the loader reads it.
std::string LineText(std::string line) {
    // Drops the carriage return left by CRLF line ends, since the readers split at the line feed
    // alone.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t i = 0;
    // The call in the condition does the work by moving i; the loop stops at the first malformed
    // sequence or at the end.
    while (i < line.size() && NextCodePoint(line, i) >= 0) {
    }
    // The choice is made for the whole line: well-formed UTF-8 is kept as it is, while one
    // malformed sequence makes the entire line count as Windows-1251.
    return i == line.size() ? line : Cp1251ToUtf8(line);
}

}  // namespace

// Gives one byte per character or throws std::invalid_argument; nothing is replaced or skipped.
std::string Utf8ToCp1251Strict(std::string_view utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        // Kept because NextCodePoint moves i; the error text below needs the start of the
        // character to quote it.
        const std::size_t at = i;
        const long cp = NextCodePoint(utf8, i);
        if (cp < 0) throw std::invalid_argument("malformed UTF-8 at byte " + std::to_string(at));
        // This covers line feeds too, so a line of "ust.dta" converted here cannot break into two.
        if (cp < 0x20 || cp == 0x7F) throw std::invalid_argument("control character in a text");
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        // The cast keeps the low 16 bits, so the hit alone proves nothing for larger code points:
        // 0x10410 would match 0x0410. The range test in the next condition settles that.
        const auto* hit = std::find(std::begin(kUpperHalf), std::end(kUpperHalf), static_cast<char16_t>(cp));
        // 0x2015 merely fills the slot of the undefined byte 0x98 in the table, so finding it
        // there does not make it encodable.
        if (cp > 0xFFFF || hit == std::end(kUpperHalf) || cp == 0x2015) {
            std::string ch(utf8.substr(at, i - at));
            throw std::invalid_argument("\"" + ch + "\" has no Windows-1251 form");
        }
        // The position in the table is the byte value less 0x80: 0x0410 stands at index 64 and
        // becomes 0xC0.
        out += static_cast<char>(0x80 + (hit - std::begin(kUpperHalf)));
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
    std::string out;
    for (const char c : cp1251) {
        // Plain char may be signed; without this conversion bytes from 0x80 up could become
        // negative table indices.
        const auto b = static_cast<unsigned char>(c);
        AppendUtf8(out, b < 0x80 ? b : kUpperHalf[b - 0x80]);
    }
    return out;
}

const std::vector<std::string>& RecordNames() {
    // Taken from the keys of the layout map, so the names come in string order, with "Usl10"
    // before "Usl2".
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [name, layout] : Layouts()) n.push_back(name);
        return n;
    }();
    return names;
}

int RecordSize(const std::string& record) { return LayoutOf(record).size; }

// Several files share a layout, such as "us5.dta" and "ud5.dta". "ust.dta" holds text lines and
// has no record, so callers deal with it before asking here.
std::string RecordOfFile(const std::string& name) {
    static const std::map<std::string, std::string> records = {
        {"us0.dta", "Usl0"}, {"ud0.dta", "Usl0"},   {"us1.dta", "Usl1"},  {"us2.dta", "Usl2"},
        {"us3.dta", "Usl3"}, {"us4.dta", "Usl4"},   {"us5.dta", "Usl5"},  {"ud5.dta", "Usl5"},
        {"us6.dta", "Usl6"}, {"ud6.dta", "Usl6"},   {"us7.dta", "Usl7"},  {"us8.dta", "Usl8"},
        {"usp.dta", "Uslp"}, {"ud9.dta", "Usl9"},   {"ud10.dta", "Usl10"}, {"ud91.dta", "Usl91"},
        {"ud92.dta", "Usl92"}, {"uss.tmp", "Sled"}, {"usd.tmp", "Sled"}};
    const auto it = records.find(name);
    if (it == records.end()) throw std::invalid_argument("not a decision-table file: " + name);
    return it->second;
}

// True for files that hold a run of numbered records; the remaining record files hold exactly one.
// The records of the files listed here have a Number field, which FileBytes relies on when it
// fills in missing numbers.
bool IsTableFile(const std::string& name) {
    static const char* tables[] = {"us1.dta", "us2.dta", "us3.dta", "us4.dta",  "us5.dta",  "us6.dta",
                                   "us7.dta", "us8.dta", "ud5.dta", "ud6.dta", "ud9.dta", "ud10.dta", "ud91.dta"};
    for (const char* t : tables)
        if (name == t) return true;
    return false;
}

// The order is also the line order of the manifest, so rearranging the names changes the manifest
// text of an unchanged folder.
const std::vector<std::string>& FolderFiles() {
    static const std::vector<std::string> files = {
        "us0.dta", "us1.dta", "us2.dta", "us3.dta", "us4.dta",  "us5.dta",  "us6.dta",  "usp.dta", "us7.dta", "ust.dta",
        "us8.dta", "uss.tmp", "ud0.dta", "ud5.dta", "ud6.dta", "ud9.dta", "ud10.dta", "ud91.dta", "ud92.dta", "usd.tmp"};
    return files;
}

const std::vector<std::string>& ManifestFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        // The two .tmp files are left out, so a change in them does not alter the manifest.
        for (const std::string& name : FolderFiles())
            if (name != "uss.tmp" && name != "usd.tmp") out.push_back(name);
        return out;
    }();
    return files;
}

namespace {

// Throws when a file cannot be opened, so a manifest needs each of its files present, whereas
// ReadTableFolder passes over missing ones.
std::vector<uint8_t> FileContent(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// The qualification matters: an unqualified call would find this function again and recurse
// without end.
std::string Sha256Hex(const std::vector<uint8_t>& bytes) { return ecg::Sha256Hex(bytes); }

std::string ManifestText(const std::filesystem::path& us) {
    std::string text;
    for (const std::string& name : ManifestFiles()) {
        const std::vector<uint8_t> bytes = FileContent(us / name);
        // One line per file: name, size in bytes, hash, separated by single spaces.
        text += name + " " + std::to_string(bytes.size()) + " " + Sha256Hex(bytes) + "\n";
    }
    return text;
}

void WriteManifest(const std::filesystem::path& us) {
    // Built before the output is opened, so a table file that cannot be read leaves an existing
    // manifest untouched.
    const std::string text = ManifestText(us);
    {
        // Binary mode keeps the line feeds as single bytes on platforms that would otherwise
        // expand them.
        std::ofstream out(us / kManifestFile, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) throw std::runtime_error("cannot write " + (us / kManifestFile).string());
    }
    // Set after the inner block has closed the stream, so the new permissions cannot get in the
    // way of the writing.
    std::filesystem::permissions(us / kManifestFile, kSetFilePermissions);
}

std::vector<uint8_t> EncodeRecord(const std::string& record, const nlohmann::json& fields, const TextForms& forms) {
    const RecordLayout& layout = LayoutOf(record);
    // Starting from zeros gives fields missing from the JSON the value zero, matching what
    // DecodeRecord leaves out.
    std::vector<uint8_t> out(static_cast<std::size_t>(layout.size), 0);
    if (!fields.is_object()) throw std::invalid_argument(record + ": a record is a JSON object");
    for (const auto& [name, value] : fields.items()) {
        const Field* field = nullptr;
        for (const Field& f : layout.fields)
            if (name == f.name) field = &f;
        // An unknown name is an error, so a misspelt field cannot silently turn into a zero in the
        // file.
        if (!field) throw std::invalid_argument(record + ": unknown field " + name);
        PutArray(out, *field, value, 0, 0, forms);
    }
    return out;
}

nlohmann::json DecodeRecord(const std::string& record, const std::vector<uint8_t>& bytes) {
    const RecordLayout& layout = LayoutOf(record);
    // The element readers index without checks, so the exact size is established here, before the
    // first field is read.
    if (static_cast<int>(bytes.size()) != layout.size)
        throw std::invalid_argument(record + ": " + std::to_string(bytes.size()) + " bytes, not " +
                                    std::to_string(layout.size));
    nlohmann::json out = nlohmann::json::object();
    for (const Field& f : layout.fields) {
        nlohmann::json v = GetArray(bytes, f, 0, 0);
        // Zero and empty fields are omitted; a record of zero bytes decodes to an empty object.
        if (!IsZero(v)) out[f.name] = std::move(v);
    }
    return out;
}

// Accepts three shapes: an object with "raw_hex", an object with "records" and optionally
// "truncate_to", or the bare content. The bare content is an array of rows or lines, or one object
// for a single-record file.
std::vector<uint8_t> FileBytes(const std::string& name, const nlohmann::json& v, const TextForms& forms) {
    // Taken as the complete file content, before any check of the name or the layout.
    if (v.is_object() && v.contains("raw_hex")) return FromHex(v["raw_hex"].get<std::string>());
    // Has to precede RecordOfFile, which throws for this name.
    if (name == "ust.dta") {
        std::string text;
        for (const auto& line : v) {
            const std::string l = line.get<std::string>();
            text += (forms.lines ? forms.lines(l) : Utf8ToCp1251Strict(l)) + "\n";
        }
        return {text.begin(), text.end()};
    }
    const std::string record = RecordOfFile(name);
    const bool wrapped = v.is_object() && v.contains("records");
    const nlohmann::json& body = wrapped ? v["records"] : v;
    std::vector<uint8_t> out;
    if (IsTableFile(name)) {
        // Counts positions, including rows that carry their own number: in a list whose first row
        // says 7, a second row without a number still gets 2.
        int number = 1;
        for (const auto& rec : body) {
            nlohmann::json r = rec;
            if (!r.contains("Number")) r["Number"] = number;
            const auto bytes = EncodeRecord(record, r, forms);
            out.insert(out.end(), bytes.begin(), bytes.end());
            ++number;
        }
    } else {
        out = EncodeRecord(record, body, forms);
    }
    // Cuts the encoded bytes, or extends them with zeros when the size asked for is larger; this
    // is how a file of partial records can be described.
    if (wrapped && v.contains("truncate_to")) out.resize(v["truncate_to"].get<std::size_t>(), 0);
    return out;
}

// Touches just the files the description names; other files in the folder stay as they are.
void WriteTableFiles(const std::filesystem::path& us, const nlohmann::json& description, const TextForms& forms) {
    std::filesystem::create_directories(us);
    std::filesystem::permissions(us, kSetFolderPermissions);
    for (const auto& [name, value] : description.items()) {
        // Object keys are iterated in sorted order, so this entry comes before the table names: a
        // file both listed here and described is removed first and then written. Removing a file
        // that does not exist is not an error.
        if (name == "absent") {
            for (const auto& a : value) std::filesystem::remove(us / a.get<std::string>());
            continue;
        }
        // Encoded before the file is opened for truncation, so a rejected value leaves that file's
        // old content in place. Files handled earlier in the loop have already been replaced by
        // then.
        const std::vector<uint8_t> bytes = FileBytes(name, value, forms);
        {
            std::ofstream out(us / name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out) throw std::runtime_error("cannot write " + (us / name).string());
        }
        std::filesystem::permissions(us / name, kSetFilePermissions);
    }
}

nlohmann::json ReadTableFolder(const std::filesystem::path& us) {
    nlohmann::json out = nlohmann::json::object();
    for (const std::string& name : FolderFiles()) {
        const auto path = us / name;
        // A missing file simply gets no key in the result; it is not reported under "absent".
        if (!std::filesystem::exists(path)) continue;
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (name == "ust.dta") {
            nlohmann::json lines = nlohmann::json::array();
            std::string line;
            // Splits at line feeds and keeps empty lines in between: "a", an empty line and "b"
            // give three entries, so the line positions are preserved.
            for (const uint8_t b : bytes) {
                if (b == '\n') {
                    lines.push_back(LineText(line));
                    line.clear();
                } else {
                    line += static_cast<char>(b);
                }
            }
            // Picks up a last line without a line feed; a file that ends with one does not gain an
            // extra empty entry.
            if (!line.empty()) lines.push_back(LineText(line));
            out[name] = lines;
            continue;
        }
        const std::string record = RecordOfFile(name);
        const std::size_t size = static_cast<std::size_t>(RecordSize(record));
        // A table file may hold any whole number of records, none included; the others must hold
        // exactly one. With 265-byte records, a "us5.dta" of 530 bytes gives two rows and one of
        // 540 is refused.
        if (bytes.size() % size != 0 || (!IsTableFile(name) && bytes.size() != size))
            throw std::invalid_argument(name + ": " + std::to_string(bytes.size()) + " bytes is not a whole number of " +
                                        record + " records");
        if (!IsTableFile(name)) {
            out[name] = DecodeRecord(record, bytes);
            continue;
        }
        nlohmann::json rows = nlohmann::json::array();
        // Each record is copied out on its own because DecodeRecord accepts exactly one record's
        // worth of bytes.
        for (std::size_t at = 0; at < bytes.size(); at += size)
            rows.push_back(DecodeRecord(record, std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + size)));
        out[name] = rows;
    }
    return out;
}

// Brings a description into the form ReadTableFolder returns: singles rounded, zero fields
// dropped, row numbers filled in. A written description can thus be compared with the folder read
// back.
nlohmann::json NormaliseDescription(const nlohmann::json& description, const TextForms& forms) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, value] : description.items()) {
        if (name == "absent") continue;
        // These forms can stand for bytes that are not whole records, which DecodeRecord could not
        // take.
        if (value.is_object() && (value.contains("raw_hex") || value.contains("records")))
            throw std::invalid_argument(name + ": only records can be normalised");
        if (name == "ust.dta") {
            nlohmann::json lines = nlohmann::json::array();
            for (const auto& l : value)
                lines.push_back(LineText(forms.lines ? forms.lines(l.get<std::string>()) : Utf8ToCp1251Strict(l.get<std::string>())));
            out[name] = lines;
            continue;
        }
        const std::string record = RecordOfFile(name);
        if (!IsTableFile(name)) {
            out[name] = DecodeRecord(record, EncodeRecord(record, value, forms));
            continue;
        }
        nlohmann::json rows = nlohmann::json::array();
        int number = 1;
        for (const auto& rec : value) {
            nlohmann::json r = rec;
            // The same numbering rule as in FileBytes; the two have to change together, or a
            // normalised description would differ from the files written from it.
            if (!r.contains("Number")) r["Number"] = number;
            rows.push_back(DecodeRecord(record, EncodeRecord(record, r, forms)));
            ++number;
        }
        out[name] = rows;
    }
    return out;
}

}  // namespace ecg::table_format
