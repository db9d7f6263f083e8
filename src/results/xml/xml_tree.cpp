/*
 * Turns an element tree into document text by one recursive walk that appends to a single string.
 * WriteXmlDocument starts the string with the declaration, WriteElement adds tags and indentation,
 * and AppendEscaped checks and escapes the texts of childless elements. An exception from a text
 * leaves the walk at once, so the caller gets no partial document.
 */
#include "results/xml/xml_tree.h"

#include <cstdint>
#include <utility>

namespace ecg::xml {
namespace {

inline constexpr int kIndentPerLevel = 2;

// Length of the UTF-8 sequence at text[i] and its code point; 0 when the
// bytes there are not a complete, shortest-form sequence.
std::size_t DecodeUtf8(const std::string& text, std::size_t i, uint32_t& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    std::size_t n = 0;
    uint32_t min = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        // For bytes C3 A9 the lead gives 3, and the loop makes (3 << 6) | 0x29 = 0xE9, length 2.
        n = 2, cp = b0 & 0x1Fu, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, cp = b0 & 0x0Fu, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, cp = b0 & 0x07u, min = 0x10000;
    } else {
        return 0;
    }
    // Must precede the loop, which would otherwise read past the end on a truncated sequence.
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80. Surrogates pass here and
    // are refused by IsXmlChar.
    if (cp < min || cp > 0x10FFFF) return 0;
    return n;
}

// The characters of XML 1.0 text.
bool IsXmlChar(uint32_t cp) {
    if (cp < 0x20) return cp == 0x09 || cp == 0x0A || cp == 0x0D;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    return cp != 0xFFFE && cp != 0xFFFF;
}

void AppendEscaped(std::string& out, const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        const std::size_t n = DecodeUtf8(text, i, cp);
        if (n == 0 || !IsXmlChar(cp)) throw XmlCharacterError();
        switch (cp) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\r': out += "&#xD;"; break;
            default: out.append(text, i, n);
        }
        i += n;
    }
}

void WriteElement(std::string& out, const XmlElement& e, int level) {
    const std::string indent(static_cast<std::size_t>(level * kIndentPerLevel), ' ');
    out += '\n' + indent + '<' + e.name + '>';
    // Once an element has children, its own text is neither written nor checked.
    if (e.children.empty()) {
        AppendEscaped(out, e.text);
    } else {
        for (const XmlElement& child : e.children) WriteElement(out, child, level + 1);
        out += '\n' + indent;
    }
    out += "</" + e.name + '>';
}

}  // namespace

XmlElement& XmlElement::Add(std::string childName, std::string childText) {
    children.push_back(XmlElement{std::move(childName), std::move(childText), {}});
    return children.back();
}

std::string WriteXmlDocument(const XmlElement& root) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    WriteElement(out, root, 0);
    // Needed because WriteElement puts line feeds before tags, never after the last one.
    out += '\n';
    return out;
}

}  // namespace ecg::xml
