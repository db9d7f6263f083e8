// The items of the diagnosis document, shared by the document builder and
// the finding items: the numbered item elements and the number texts.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "results/code_lists/code_lists.h"
#include "results/xml/xml_tree.h"

namespace ecg::xml {

// The value text of an absent finding; an item written with it carries
// Exists "0".
inline constexpr std::string_view kAbsentValue = "нет";

// Appends item elements to the "Items" element, named "I" and their number:
// the items actually written, counted from 0 without gaps.
class ItemList {
public:
    explicit ItemList(XmlElement& items) : items_(items) {}

    // A finding or measurement item: ID, Exists "0" for an absent finding,
    // Value, Code.
    void Add(std::string_view id, std::string_view value, std::string_view code);
    // A text item: ID and Value only.
    void AddText(std::string_view id, std::string value);

    int count() const { return next_; }

private:
    XmlElement& Next(std::string_view id);

    XmlElement& items_;
    int next_ = 0;
};

// A state of a finding item: its value and code texts.
struct FindingText {
    int state;
    std::string_view value;
    std::string_view code;
};

// Writes the finding item `id` in `state`, taking its texts from `states`;
// a state without texts is a RangeError.
void AddFinding(ItemList& items, std::string_view id, int state, std::initializer_list<FindingText> states);

// The coded finding items "2_1_1_1" to "2_1_10_2" in their order, from the
// result codes, the finding flags of the single-ECG walk and the walls.
void AddFindingItems(ItemList& items, const CodeListSource& source);

// Fixed-point text of `value`: `decimals` decimals, "." separator, at most
// `precision` significant digits (the decimals shrink to keep within them,
// the text is padded with zeros to `decimals` again; an integer part longer
// than `precision` is written whole).  An exact half goes to the even
// neighbour; a value that rounds to zero has no minus sign.
std::string FixedText(long double value, int decimals, int precision);

}  // namespace ecg::xml
