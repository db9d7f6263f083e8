// Reading members of the request documents.  A required member that is
// absent is an error naming the member, never an empty value.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ecg {

using Json = nlohmann::json;

// A member of a request document that is missing or of an unusable kind.
class JsonMemberError : public std::runtime_error {
public:
    explicit JsonMemberError(const std::string& what) : std::runtime_error(what) {}
};

// Parses UTF-8 JSON text; a syntax error is a JsonMemberError.
Json ParseJsonText(std::string_view text);

// An item document read with its recording, the long base64 text of "Data",
// taken as it stands in the item when it holds nothing but base64
// characters (`data_in_text`): the document then holds "" as "Data", and
// `data` is the text, a view into the item.  Otherwise the document is the
// whole reading and `data` is empty.
struct ParsedItem {
    Json doc;
    std::string_view data;
    bool data_in_text = false;
};

// As ParseJsonText, for an item document: the same document (but for the
// text of "Data", see ParsedItem) or the same error.  The item's text must
// outlive the result.
ParsedItem ParseItemView(std::string_view text);

// The text of the item's "Data": the view into the item, or the member as
// ReadTextMember reads it (with its failure), kept in `holder`.
std::string_view ItemDataText(const ParsedItem& item, std::string& holder);

// As ParseJsonText, for an item document: the same document or the same
// error, the recording read as ParseItemView takes it.
Json ParseItemText(std::string_view text);

bool HasMember(const Json& doc, const char* name);

// The member as text: a string gives its value, a number or Boolean its
// textual form.  An object, array, null or absent member is an error.
std::string ReadTextMember(const Json& doc, const char* name);

// A JSON integer, or a string holding a decimal 32-bit integer.
int32_t ReadIntMember(const Json& doc, const char* name);

// JSON true/false; a number is true when it is not zero; a string follows the
// Boolean text rules ("true"/"false" in any case, or a decimal number).
bool ReadBoolMember(const Json& doc, const char* name);

// Decimal 32-bit integer text (optional sign, digits, surrounding blanks).
bool TryParseInt32(const std::string& text, int32_t& out);

}  // namespace ecg
