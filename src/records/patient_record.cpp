/*
 * Keeps a patient's data with a change flag, copies it field by field, and saves it to and loads
 * it from a headerless binary stream. Setters compare and store through Store, except the one for
 * PatientBytes, which raises the flag itself; nothing in this class lowers the flag, so saving
 * leaves it set. The saver is built from small write helpers, while the loader runs one
 * FieldReader whose failure state covers all the fields after a short read. Since the stream has
 * no tags, both sides must visit the fields in the same order and widths, and a change to one
 * needs the matching change to the other.
 */
#include "records/patient_record.h"

#include <cstring>

#include "base/checked.h"
#include "records/string_helpers.h"

namespace ecg {
namespace {

// Stores v in field; a value that differs sets the change flag.  Compared
// with ==, so a not-a-number date always counts as a change.
template <typename T>
void Store(T& field, const T& v, bool& modified) {
    if (!(field == v)) modified = true;
    field = v;
}

// ---- writing ------------------------------------------------------------------

void WriteLe(TMemoryStream& s, uint64_t v, int bytes) {
    uint8_t b[8];
    // Shifting rather than copying memory makes the byte order independent of the machine: 0x0102
    // in two bytes goes out as 02, 01. The count may be at most 8, the size of b.
    for (int i = 0; i < bytes; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    s.Write(b, static_cast<std::size_t>(bytes));
}

void WriteInt32(TMemoryStream& s, int32_t v) { WriteLe(s, static_cast<uint32_t>(v), 4); }
void WriteInt16(TMemoryStream& s, int16_t v) { WriteLe(s, static_cast<uint16_t>(v), 2); }
void WriteDouble(TMemoryStream& s, double v) {
    uint64_t bits;
    // Takes the bit pattern; a cast would convert the number and turn 1.5 into 1.
    std::memcpy(&bits, &v, sizeof bits);
    WriteLe(s, bits, 8);
}

// The longest prefix of at most `limit` bytes that ends on a UTF-8
// character boundary, so a cut text stays valid UTF-8.
std::string CutAtCharacter(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // text[cut] is the first byte to be dropped. If it is a continuation byte, the cut would split
    // a character, so it moves back to that character's lead byte. Sixty two-byte letters take 120
    // bytes; byte 99 is the second half of the fiftieth letter, so the cut moves to 98 and 49
    // letters stay.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

// A length byte and the text's bytes, as the length-prefixed form of the
// string helpers writes it into an array of 100 bytes.
void WriteText(TMemoryStream& s, const std::string& text) {
    TByteArray bytes(TPatient::kMaxStreamText + 1);
    TMyStringHelper::StringToBytes(CutAtCharacter(text, TPatient::kMaxStreamText), bytes, true);
    s.Write(bytes.data(), bytes.size());
}

// ---- reading ------------------------------------------------------------------

// Reads fields one after another until the stream runs short; from then on
// every read fails and leaves its field alone.
class FieldReader {
public:
    explicit FieldReader(TMemoryStream& s) : s_(s) {}

    bool Bytes(void* dst, std::size_t n) {
        // The remaining length is checked before anything is read, so a field that does not fit is
        // never half filled. Clearing ok_ also stops later, smaller fields from being read out of
        // the leftover bytes, where they would get data of the wrong field.
        if (!ok_ || s_.Size() - s_.Position() < n) return ok_ = false;
        s_.Read(dst, n);
        return true;
    }
    bool Le(uint64_t& v, int bytes) {
        uint8_t b[8];
        if (!Bytes(b, static_cast<std::size_t>(bytes))) return false;
        v = 0;
        // Each byte is widened to 64 bits before the shift; as a plain int, a shift by 32 or more
        // would be undefined.
        for (int i = 0; i < bytes; ++i) v |= uint64_t{b[i]} << (8 * i);
        return true;
    }
    void Int32(int32_t& field) {
        uint64_t v;
        // Narrowing to the unsigned type of the same width first brings back the sign: FF FF FF
        // FE, read low byte first from FE, becomes 0xFFFFFFFE and then -2.
        if (Le(v, 4)) field = static_cast<int32_t>(static_cast<uint32_t>(v));
    }
    void Int16(int16_t& field) {
        uint64_t v;
        if (Le(v, 2)) field = static_cast<int16_t>(static_cast<uint16_t>(v));
    }
    void Byte(uint8_t& field) {
        uint8_t v;
        if (Bytes(&v, 1)) field = v;
    }
    void Double(double& field) {
        uint64_t v;
        if (Le(v, 8)) std::memcpy(&field, &v, sizeof field);
    }
    bool Text(std::string& out) {
        uint8_t n;
        if (!Bytes(&n, 1)) return false;
        std::string t(n, '\0');
        // Reads into a local string, so a text whose length byte is present but whose bytes run
        // short leaves out as it was. A length of 0 succeeds and makes out empty.
        if (!Bytes(t.data(), n)) return false;
        out = std::move(t);
        return true;
    }

private:
    // Held by reference: the stream must outlive the reader, and the caller sees its position move
    // on.
    TMemoryStream& s_;
    bool ok_ = true;
};

}  // namespace

TPatient::TPatient() : PatientBytes(kInitialPatientBytes, 0) {}

void TPatient::SetPatientId(int32_t v) { Store(PatientId, v, PatientModified); }
void TPatient::SetPatientFullName(const std::string& v) { Store(PatientFullName, v, PatientModified); }

void TPatient::SplitPatientFullName(std::string& surname, std::string& name, std::string& patronymic) const {
    TMyStringHelper::SplitFIO(PatientFullName, surname, name, patronymic);
}

void TPatient::SetPatientString3(const std::string& v) { Store(PatientString3, v, PatientModified); }
void TPatient::SetPatientString4(const std::string& v) { Store(PatientString4, v, PatientModified); }
void TPatient::SetPatientString5(const std::string& v) { Store(PatientString5, v, PatientModified); }
void TPatient::SetPatientString6(const std::string& v) { Store(PatientString6, v, PatientModified); }
void TPatient::SetPatientBirthDate(TDateTime v) { Store(PatientBirthDate, v, PatientModified); }
void TPatient::SetPatientByte(uint8_t v) { Store(PatientByte, v, PatientModified); }

void TPatient::SetPatientGender(TGenderEnum v) {
    // The range check runs before Store is entered, so a RangeError leaves both the field and the
    // change flag untouched.
    Store(PatientGender, ToInt16(static_cast<int32_t>(v)), PatientModified);
}

std::string TPatient::GetGenderLetter() const {
    // A new record holds 0, which is FEMALE, so it gives "Ж" before any gender is set; UNDEFINED
    // gives "M".
    return PatientGender == static_cast<int16_t>(TGenderEnum::FEMALE) ? "Ж" : "M";
}

void TPatient::SetPatientString7(const std::string& v) { Store(PatientString7, v, PatientModified); }
void TPatient::SetPatientString8(const std::string& v) { Store(PatientString8, v, PatientModified); }
void TPatient::SetPatientString9(const std::string& v) { Store(PatientString9, v, PatientModified); }

void TPatient::SetPatientConstitution(TConstitutionEnum v) {
    Store(PatientConstitution, ToInt16(static_cast<int32_t>(v)), PatientModified);
}

std::string TPatient::GetConstitutionText() const { return "Нормостеник"; }

void TPatient::SetPatientBytes(const TByteArray& v) {
    PatientBytes = v;
    PatientModified = true;
}

void TPatient::SetPatientNumber(int32_t v) { Store(PatientNumber, v, PatientModified); }
void TPatient::SetPatientString10(const std::string& v) { Store(PatientString10, v, PatientModified); }
void TPatient::SetPatientString11(const std::string& v) { Store(PatientString11, v, PatientModified); }
void TPatient::SetPatientWord(int16_t v) { Store(PatientWord, v, PatientModified); }
void TPatient::SetPatientString12(const std::string& v) { Store(PatientString12, v, PatientModified); }
void TPatient::SetPatientString13(const std::string& v) { Store(PatientString13, v, PatientModified); }

void TPatient::AssignPatient(const TPatient& source) {
    // The source's own change flag is not copied. Because of SetPatientBytes below, this record
    // ends up modified even when both records were equal.
    PatientId = source.PatientId;
    PatientFullName = source.PatientFullName;
    PatientString1 = source.PatientString1;
    PatientString2 = source.PatientString2;
    SetPatientString3(source.PatientString3);
    SetPatientString4(source.PatientString4);
    SetPatientString5(source.PatientString5);
    SetPatientString6(source.PatientString6);
    SetPatientBirthDate(source.PatientBirthDate);
    SetPatientByte(source.PatientByte);
    // The source may hold a number without an enumerator, read from a stream. The cast carries it
    // unchanged, and the setter's range check cannot fail, as the value already fitted 16 bits.
    SetPatientGender(static_cast<TGenderEnum>(source.PatientGender));
    SetPatientString7(source.PatientString7);
    SetPatientString8(source.PatientString8);
    SetPatientString9(source.PatientString9);
    SetPatientConstitution(static_cast<TConstitutionEnum>(source.PatientConstitution));
    SetPatientBytes(source.PatientBytes);
    SetPatientNumber(source.PatientNumber);
    SetPatientString10(source.PatientString10);
    SetPatientString11(source.PatientString11);
    SetPatientWord(source.PatientWord);
    SetPatientString12(source.PatientString12);
    SetPatientString13(source.PatientString13);
}

TMemoryStream TPatient::SavePatientToStream() const {
    // The fixed fields take 4 + 8 + 1 + 2 + 2 + 8 + 4 + 2 = 31 bytes, and the 14 texts at least a
    // length byte each, which gives the 45 bytes of a new record.
    TMemoryStream s;
    WriteInt32(s, PatientId);
    // The list holds pointers because an initializer list of strings would copy each text first.
    for (const std::string* t : {&PatientFullName, &PatientString1, &PatientString2, &PatientString3, &PatientString4,
                                 &PatientString5, &PatientString6})
        WriteText(s, *t);
    WriteDouble(s, PatientBirthDate);
    s.Write(&PatientByte, 1);
    WriteInt16(s, PatientGender);
    for (const std::string* t : {&PatientString7, &PatientString8, &PatientString9}) WriteText(s, *t);
    WriteInt16(s, PatientConstitution);
    // Eight bytes, whatever the array's length: missing bytes are written 0.
    uint8_t bytes[kStreamedPatientBytes] = {};
    // Both bounds matter: a new record's five bytes are followed by three zeros, and of a ten-byte
    // array the last two are not saved.
    for (std::size_t i = 0; i < kStreamedPatientBytes && i < PatientBytes.size(); ++i) bytes[i] = PatientBytes[i];
    s.Write(bytes, sizeof bytes);
    WriteInt32(s, PatientNumber);
    WriteText(s, PatientString10);
    WriteText(s, PatientString11);
    WriteInt16(s, PatientWord);
    WriteText(s, PatientString12);
    WriteText(s, PatientString13);
    return s;
}

void TPatient::LoadPatientFromStream(TMemoryStream& stream) {
    // One reader serves the whole record, so the first short field also ends the reading of all
    // fields behind it. The fields before it keep their new values; there is no rollback and no
    // result that tells the caller.
    FieldReader r(stream);
    r.Int32(PatientId);
    r.Text(PatientFullName);
    r.Text(PatientString1);
    r.Text(PatientString2);
    std::string s3;
    // Needs a local copy, because the setter compares the new text with the old one; reading
    // straight into the field would destroy the old value before the comparison.
    if (r.Text(s3)) SetPatientString3(s3);
    for (std::string* t : {&PatientString4, &PatientString5, &PatientString6}) r.Text(*t);
    r.Double(PatientBirthDate);
    r.Byte(PatientByte);
    r.Int16(PatientGender);
    for (std::string* t : {&PatientString7, &PatientString8, &PatientString9}) r.Text(*t);
    r.Int16(PatientConstitution);
    uint8_t bytes[kStreamedPatientBytes] = {};
    // The bytes go to a local buffer first, so a short stream neither resizes nor alters
    // PatientBytes. A longer array keeps its length and everything from the ninth byte on.
    if (r.Bytes(bytes, sizeof bytes)) {
        if (PatientBytes.size() < kStreamedPatientBytes) PatientBytes.resize(kStreamedPatientBytes);
        std::memcpy(PatientBytes.data(), bytes, sizeof bytes);
    }
    r.Int32(PatientNumber);
    r.Text(PatientString10);
    r.Text(PatientString11);
    r.Int16(PatientWord);
    r.Text(PatientString12);
    r.Text(PatientString13);
}

}  // namespace ecg
