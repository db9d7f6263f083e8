/*
 * Builds two fixed-layout XML answers by string concatenation: an envelope that carries one base64
 * text in two elements, and a refusal document. The refusal is split into a constant head, built
 * on first use and then shared, and a tail that depends on the message. The head ends inside an
 * open Log element, so it is well-formed only once the tail has been appended.
 */
#include "results/xml/xml_documents.h"

#include "records/base64.h"

namespace ecg {
namespace {

// Ends with the ">" of the start tag, so the element name goes directly before it and the content
// directly after.
constexpr const char* kDtAttrs = " xmlns:dt=\"urn:schemas-microsoft-com:datatypes\" dt:dt=\"bin.base64\">";

// "нет" read as Windows-1251 characters and encoded to UTF-8 again; the peers
// of this document expect exactly these bytes.
constexpr const char* kNoValue = "\xD0\xA0\xD0\x85\xD0\xA0\xC2\xB5\xD0\xA1\xE2\x80\x9A";

struct HeadItem {
    const char* id;
    const char* code;  // nullptr: the item has no Code element
};

// Items 0..10: Value "0", no Exists element.
const HeadItem kPlainItems[] = {
    {"1_2_3", "0"},  {"1_2_3_1", "0"}, {"1_2_3_2", "0"}, {"1_2_4", "0"},  {"1_2_5", "0"},  {"1_2_6", "0"},
    {"1_2_8", "0"},  {"1_2_9", "?"},   {"1_2_11", "0"},  {"1_2_12", "0"}, {"1_2_13", "0"},
};

// Items 11..34: Exists "0", Value "нет" (as above).
const HeadItem kFlagItems[] = {
    {"2_1_1_1", "at0002"}, {"2_1_1_2", "at0010"}, {"2_1_2_1", "at0003"}, {"2_1_2_2", "at0035"},
    {"2_1_2_3", "at0043"}, {"2_1_3_1", "at0002"}, {"2_1_3_2", "at0008"}, {"2_1_3_3", "at0014"},
    {"2_1_3_4", "at0039"}, {"2_1_3_5", "at0020"}, {"2_1_3_6", "at0023"}, {"2_1_3_7", "at0033"},
    {"2_1_3_8", "at0044"}, {"2_1_4", "at0056"},   {"2_1_4_10", "at0060"}, {"2_1_5", "at0002"},
    {"2_1_6", "at0008"},   {"2_1_7_1", "at0016"}, {"2_1_7_2", "at0018"}, {"2_1_7_3", "at0073"},
    {"2_1_8", "at0075"},   {"2_1_9_1", "at0045"}, {"2_1_9_3", "at0068"}, {"2_1_9_4", "at0058"},
};

// Inserts the value without XML escaping; callers pass IDs, codes, digits or base64, which contain
// no markup characters.
std::string Element(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

std::string BuildHead() {
    std::string h = "<?xml version=\"1.0\" encoding=\"utf-8\"?><ROOT><Items>";
    // Runs on through both loops: the 11 plain items become I0 to I10 and the 24 flag items I11 to
    // I34. The I35 below is written by hand, so adding or removing a table row means renumbering
    // it.
    int k = 0;
    for (const auto& it : kPlainItems) {
        const std::string tag = "I" + std::to_string(k++);
        h += "<" + tag + ">" + Element("ID", it.id) + Element("Value", "0") + Element("Code", it.code) + "</" + tag +
             ">";
    }
    for (const auto& it : kFlagItems) {
        const std::string tag = "I" + std::to_string(k++);
        h += "<" + tag + ">" + Element("ID", it.id) + Element("Exists", "0") + Element("Value", kNoValue) +
             Element("Code", it.code) + "</" + tag + ">";
    }
    h += "<I35>" + Element("ID", "999") +
         Element("Value", TEncDecHelper::EncodeString("ошибка обработки ЭКГ. Отказ.")) + "</I35>";
    h += "</Items><RRIntervals></RRIntervals><Log>";
    return h;
}

}  // namespace

std::string BuildXmlEnvelope(const std::string& b64) {
    // The explicit std::string makes each + a string concatenation; a literal and a const char*
    // cannot be added.
    return std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?><ROOT><ComputerDiagnose1251") + kDtAttrs +
           b64 + "</ComputerDiagnose1251>" + "<Diagnose1251" + kDtAttrs + b64 + "</Diagnose1251>" + "</ROOT>";
}

const std::string& RefusalDocumentHead() {
    // Never destroyed: a host thread may still build a refusal at exit.
    static const std::string& head = *new std::string(BuildHead());
    return head;
}

std::string BuildRefusalDocument(const std::string& message) {
    // Prefix and message are encoded as one text, so markup characters in the message cannot break
    // the document; an empty message leaves just the prefix.
    return RefusalDocumentHead() + TEncDecHelper::EncodeString("Error: ошибка обработки ЭКГ. Отказ. " + message) +
           "</Log></ROOT>";
}

}  // namespace ecg
