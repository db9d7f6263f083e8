/*
 * Reads items back by plain text search instead of an XML parser, which relies on tags without
 * attributes and on items following one another. The bounds of each item limit the search for its
 * fields, and the lookup by ID works on the list so built.
 */
#include "support/xml_document_items.h"

namespace ecg::test {
namespace {

// The text of the first element `name` between `from` and `to`.
std::optional<std::string> ElementText(const std::string& doc, const std::string& name, std::size_t from,
                                       std::size_t to) {
    const std::string open = "<" + name + ">", close = "</" + name + ">";
    const std::size_t b = doc.find(open, from);
    // A match at or past `to` lies outside the item: one without Exists must not pick up the
    // Exists of the next.
    if (b == std::string::npos || b >= to) return std::nullopt;
    const std::size_t e = doc.find(close, b);
    if (e == std::string::npos || e > to) return std::nullopt;
    return doc.substr(b + open.size(), e - b - open.size());
}

}  // namespace

std::vector<XmlDocItem> ReadXmlDocItems(const std::string& doc) {
    std::vector<XmlDocItem> items;
    const std::size_t itemsStart = doc.find("<Items>");
    const std::size_t itemsEnd = doc.find("</Items>");
    if (itemsStart == std::string::npos || itemsEnd == std::string::npos) return items;
    std::size_t at = itemsStart + 7;
    while (true) {
        const std::size_t open = doc.find("<I", at);
        if (open == std::string::npos || open >= itemsEnd) break;
        const std::size_t gt = doc.find('>', open);
        const std::string name = doc.substr(open + 1, gt - open - 1);
        const std::size_t end = doc.find("</" + name + ">", gt);
        XmlDocItem item;
        item.number = std::stoi(name.substr(1));
        item.id = ElementText(doc, "ID", gt, end).value_or("");
        item.exists = ElementText(doc, "Exists", gt, end);
        item.value = ElementText(doc, "Value", gt, end).value_or("");
        item.code = ElementText(doc, "Code", gt, end);
        items.push_back(item);
        // Skips the closing tag, its name plus the 3 characters "</" and ">". A search resumed
        // inside the item would take its "<ID>" for the next item.
        at = end + name.size() + 3;
    }
    return items;
}

// When an ID is repeated, the first item in document order wins.
std::optional<XmlDocItem> FindXmlDocItem(const std::vector<XmlDocItem>& items, const std::string& id) {
    for (const XmlDocItem& item : items)
        if (item.id == id) return item;
    return std::nullopt;
}

}  // namespace ecg::test
