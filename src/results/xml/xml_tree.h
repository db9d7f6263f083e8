// The element tree of the diagnosis document and its writer.
//
// The document holds elements only: every element carries either one text
// (possibly empty) or child elements, never both, and no attributes.  The
// writer lays it out as the document's readers expect it:
//   - the declaration <?xml version="1.0" encoding="utf-8"?> first;
//   - every element start on a new line, indented by two blanks per level
//     (the root at level 0);
//   - a text element on one line: start tag, text, end tag;
//   - an element with children ends on a new line at its own indentation;
//   - a line feed after the root's end tag.
// Texts are UTF-8; "&", "<" and ">" are written "&amp;", "&lt;", "&gt;", a
// carriage return "&#xD;" (so that it survives a reader's line-end
// normalisation), a line feed and a tab as they are.  A character that XML
// text cannot carry (a control character other than tab, line feed and
// carriage return, U+FFFE, U+FFFF, a surrogate, or bytes that are no UTF-8)
// fails the writing with XmlCharacterError.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace ecg::xml {

// A text that XML cannot carry; the message is "Illegal character".
class XmlCharacterError : public std::runtime_error {
public:
    XmlCharacterError() : std::runtime_error("Illegal character") {}
};

struct XmlElement {
    std::string name;
    std::string text;                 // the content of an element without children
    std::vector<XmlElement> children;

    // Appends a child element holding `text` and returns it; the reference
    // holds until the next child is appended to this element.
    XmlElement& Add(std::string childName, std::string childText = {});
};

// The document text of `root`, declaration and final line feed included.
std::string WriteXmlDocument(const XmlElement& root);

}  // namespace ecg::xml
