// Record and enumeration types shared by the record layer (patient files,
// QRS records, EDF writers) and a few conversion helpers that go with them.
// All multi-byte values are little-endian, as the patient files store them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/checked.h"
#include "base/datetime.h"

namespace ecg {

class Ishod;

// Sex of the patient record (4-byte enumeration in the stored forms).
enum TSex : int32_t { sMale = 0, sFemale = 1 };

// TGenderEnum and TConstitutionEnum, the gender and constitution of the
// stream form of the patient object, live with it in records/patient_record.h.

#pragma pack(push, 1)

// A length byte followed by up to N Windows-1251 bytes.
template <std::size_t N>
struct Cp1251Text {
    uint8_t Length = 0;
    std::array<uint8_t, N> Bytes{};
};

// Short patient record of the patient files (127 bytes).  The patient
// container keeps only its birth day and month.
struct ishod_d {
    Cp1251Text<16> Text1;
    Cp1251Text<16> Text2;
    Cp1251Text<16> Text3;
    uint16_t BirthDay = 0;
    uint16_t BirthMonth = 0;
    uint16_t Word1 = 0;
    Cp1251Text<16> Text4;
    Cp1251Text<48> Text5;
    uint16_t Word2 = 0;
    uint16_t Word3 = 0;
};
static_assert(sizeof(ishod_d) == 127);

// Record of the position file: a date and a byte position (10 bytes).
struct Tpos {
    uint16_t Day = 0;
    uint16_t Month = 0;
    uint16_t Year = 0;
    int32_t Position = 0;
};
static_assert(sizeof(Tpos) == 10);

// Record of the file "uid.dta" (14 bytes).
struct TECG_Unique_Descriptor {
    uint16_t Word = 0;
    int32_t Value = 0;
    TDateTime Stamp = 0;
};
static_assert(sizeof(TECG_Unique_Descriptor) == 14);

#pragma pack(pop)

// A stored standard ECG of the patient files.  Unlike the records above it
// keeps natural alignment (two bytes before `GroupSize`), which gives the
// 1,694,464 bytes of its file form.  Far too large for the stack.
struct TECG {
    CheckedArray<CheckedArray<int16_t, 1, 70000>, 1, 12> Samples;
    int16_t LayoutMode = 0;
    CheckedArray<CheckedArray<int16_t, 1, 300>, 1, 12> BlockMinima;  // per lead, blocks of 25 samples
    CheckedArray<CheckedArray<int16_t, 1, 300>, 1, 12> BlockMaxima;
    CheckedArray<int16_t, 1, 12> ChannelLeadCodes;
    int32_t GroupSize = 0;
    TDateTime EcgDateTime = 0;
    CheckedArray<int16_t, 1, 12> LeadMeans;
};
static_assert(sizeof(TECG) == 1694464);

// Lead names of the EDF writers, index 0 = lead I.
inline constexpr std::array<const char*, 12> kEdfLeadNames = {"I",  "II", "III", "AVR", "AVL", "AVF",
                                                               "V1", "V2", "V3",  "V4",  "V5",  "V6"};

// Millimetres to device units at a density of `unitsPerInch`, rounded half
// to even; a negative result is a range error.
int32_t MmToDeviceUnits(double mm, double unitsPerInch);
double DeviceUnitsToMm(int32_t units, double unitsPerInch);

// Decimal text padded on the left to `width` with blanks / with "0".
std::string IntToStrBlankPadded(uint32_t value, int width);
std::string IntToStrZeroPadded(uint32_t value, int width);

// "hh:mm" of a minute count (75 -> "01:15", 1500 -> "25:00"); "" below 0.
std::string MinutesToText(int32_t minutes);
// Seconds since midnight of the time of day of `t`.
int32_t TimeOfDayToSeconds(TDateTime t);

// First record of folder + "uid.dta" / folder + "dan.dta" (the folder text is
// used as given).  The result is 0 or the errno of the first failing step.
int ReadUidRecord(const std::string& folder, TECG_Unique_Descriptor& out);
int ReadFirstPatientRecord(const std::string& folder, Ishod& out);

// Sorts words[first..last] in ascending order in place: quicksort with the
// middle element of the range as pivot.
template <long long Lo, long long Hi>
void SortWords(CheckedArray<uint16_t, Lo, Hi>& words, long long first, long long last) {
    while (first < last) {
        const uint16_t pivot = words[first + (last - first) / 2];
        long long i = first, j = last;
        while (i <= j) {
            while (words[i] < pivot) ++i;
            while (words[j] > pivot) --j;
            if (i <= j) {
                const uint16_t t = words[i];
                words[i] = words[j];
                words[j] = t;
                ++i;
                --j;
            }
        }
        // Recurse into the smaller part, loop over the larger one.
        if (j - first < last - i) {
            SortWords(words, first, j);
            first = i;
        } else {
            SortWords(words, i, last);
            last = j;
        }
    }
}

}  // namespace ecg
