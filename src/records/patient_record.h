// The patient record of the record layer: patient data with a change flag,
// a field-by-field copy and a binary stream form.  The EDF export helper
// keeps a copy of one and takes the name parts, the sex letter and the birth
// date from it.
//
// Stream form (little-endian, fields back to back, no header):
//   PatientId int32; PatientFullName, PatientString1..6 texts;
//   PatientBirthDate IEEE double (days since 1899-12-30); PatientByte byte;
//   PatientGender int16; PatientString7..9 texts; PatientConstitution int16;
//   PatientBytes 8 bytes; PatientNumber int32; PatientString10, 11 texts;
//   PatientWord int16; PatientString12, 13 texts.
// A text is a length byte n and n bytes of UTF-8, at most 99 bytes, cut at
// a character boundary.  A new record streams to 45 bytes.
#pragma once

#include <cstdint>
#include <string>

#include "base/datetime.h"
#include "records/base64.h"
#include "records/memory_stream.h"

namespace ecg {

enum class TGenderEnum : int32_t { FEMALE = 0, MALE = 1, UNDEFINED = 2, GSize = 3 };
enum class TConstitutionEnum : int32_t { NORMOSTENIC = 0, HYPERSTENIC = 1, ASTENIC = 2, STENUNDEFINED = 3, CSize = 4 };

class TPatient {
public:
    // Bytes of PatientBytes after construction, and the bytes the stream
    // form carries for it.
    static constexpr std::size_t kInitialPatientBytes = 5;
    static constexpr std::size_t kStreamedPatientBytes = 8;
    // Longest text of the stream form, in bytes.
    static constexpr std::size_t kMaxStreamText = 99;

    // Empty texts, zero numbers, five zero bytes, not modified.
    TPatient();

    int32_t GetPatientId() const { return PatientId; }
    void SetPatientId(int32_t v);
    const std::string& GetPatientFullName() const { return PatientFullName; }
    void SetPatientFullName(const std::string& v);
    // SplitFIO of the full name: surname, name and patronymic in upper case.
    void SplitPatientFullName(std::string& surname, std::string& name, std::string& patronymic) const;

    const std::string& GetPatientString3() const { return PatientString3; }
    void SetPatientString3(const std::string& v);
    const std::string& GetPatientString4() const { return PatientString4; }
    void SetPatientString4(const std::string& v);
    const std::string& GetPatientString5() const { return PatientString5; }
    void SetPatientString5(const std::string& v);
    const std::string& GetPatientString6() const { return PatientString6; }
    void SetPatientString6(const std::string& v);

    TDateTime GetPatientBirthDate() const { return PatientBirthDate; }
    // Compared as a number: a not-a-number value always counts as a change.
    void SetPatientBirthDate(TDateTime v);
    uint8_t GetPatientByte() const { return PatientByte; }
    void SetPatientByte(uint8_t v);

    // The stored 16-bit value (a TGenderEnum value when set through the
    // setter; the stream form may carry any 16-bit value).
    int16_t GetPatientGender() const { return PatientGender; }
    // A value outside the 16-bit range is a RangeError.
    void SetPatientGender(TGenderEnum v);
    // "Ж" for FEMALE, the Latin "M" for every other value.
    std::string GetGenderLetter() const;

    const std::string& GetPatientString7() const { return PatientString7; }
    void SetPatientString7(const std::string& v);
    const std::string& GetPatientString8() const { return PatientString8; }
    void SetPatientString8(const std::string& v);
    const std::string& GetPatientString9() const { return PatientString9; }
    void SetPatientString9(const std::string& v);

    int16_t GetPatientConstitution() const { return PatientConstitution; }
    // A value outside the 16-bit range is a RangeError.
    void SetPatientConstitution(TConstitutionEnum v);
    // "Нормостеник", whatever the constitution holds.
    std::string GetConstitutionText() const;

    // A copy of the bytes.
    TByteArray GetPatientBytes() const { return PatientBytes; }
    // Takes a copy of the given bytes and always counts as a change.
    void SetPatientBytes(const TByteArray& v);

    int32_t GetPatientNumber() const { return PatientNumber; }
    void SetPatientNumber(int32_t v);
    const std::string& GetPatientString10() const { return PatientString10; }
    void SetPatientString10(const std::string& v);
    const std::string& GetPatientString11() const { return PatientString11; }
    void SetPatientString11(const std::string& v);
    int16_t GetPatientWord() const { return PatientWord; }
    void SetPatientWord(int16_t v);
    const std::string& GetPatientString12() const { return PatientString12; }
    void SetPatientString12(const std::string& v);
    const std::string& GetPatientString13() const { return PatientString13; }
    void SetPatientString13(const std::string& v);

    bool GetPatientModified() const { return PatientModified; }

    // Copies every field of the source: PatientId, PatientFullName,
    // PatientString1 and PatientString2 directly, every other field through
    // its setter (so the record counts as modified when one of those differs,
    // and always through PatientBytes).
    void AssignPatient(const TPatient& source);

    // A new stream holding the record in the stream form, positioned at its
    // end.
    TMemoryStream SavePatientToStream() const;
    // Reads the stream form from the stream's position.  PatientString3 goes
    // through its setter, every other field is stored directly.  A stream
    // that ends early leaves the field it ends in and all later fields as
    // they were.  PatientBytes grows to eight bytes when shorter.
    void LoadPatientFromStream(TMemoryStream& stream);

private:
    int32_t PatientId = 0;
    std::string PatientFullName;
    std::string PatientString1;  // copied and streamed only
    std::string PatientString2;  // copied and streamed only
    std::string PatientString3;
    std::string PatientString4;
    std::string PatientString5;
    std::string PatientString6;
    TDateTime PatientBirthDate = 0;
    uint8_t PatientByte = 0;
    int16_t PatientGender = 0;  // a TGenderEnum value
    std::string PatientString7;
    std::string PatientString8;
    std::string PatientString9;
    int16_t PatientConstitution = 0;  // a TConstitutionEnum value
    TByteArray PatientBytes;
    int32_t PatientNumber = 0;
    std::string PatientString10;
    std::string PatientString11;
    int16_t PatientWord = 0;
    std::string PatientString12;
    std::string PatientString13;
    bool PatientModified = false;
};

}  // namespace ecg
