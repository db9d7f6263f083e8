// The items of a serialised XML diagnosis document, read back for tests:
// each item element's number, ID, Exists, Value and Code, in document order.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ecg::test {

struct XmlDocItem {
    int number = -1;                    // n of the element "In"
    std::string id;
    std::optional<std::string> exists;  // absent when the item has no Exists element
    std::string value;                  // as written (escapes not undone)
    std::optional<std::string> code;    // absent on the text items
};

// The items of the "Items" element of `document`.
std::vector<XmlDocItem> ReadXmlDocItems(const std::string& document);

// The item with identifier `id`, if written.
std::optional<XmlDocItem> FindXmlDocItem(const std::vector<XmlDocItem>& items, const std::string& id);

}  // namespace ecg::test
