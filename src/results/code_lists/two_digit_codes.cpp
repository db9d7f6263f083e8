// The two-digit codes of the selected statements.
//
// BuildRohmineCodes, in order:
//   1. copy the ten code slots and count the codes before the first 0;
//   2. note whether codes 28 and 44 are selected;
//   3. give each slot the flag and row that refine its code; a 35 or 55
//      also puts a copy of itself into the first free slot, refined by the
//      row 168 result;
//   4. map every slot to its value and keep the distinct values;
//   5. drop 02 when 07 is present;
//   6. sort;
//   7. write each value with two digits, without separator.
//
// BuildCodeList01to30 tests its own fixed list of conditions in the order of
// the codes and writes each code at most once; nothing of the answer uses it.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "records/base64.h"
#include "results/code_lists/code_lists.h"

namespace ecg {
namespace {

// The working copy of the code slots: the ten result codes and one slot
// more, so that a copy of a 35 or 55 still has a place when all ten slots
// hold codes.
inline constexpr int kWorkingSlots = 11;

struct WorkingSlot {
    uint8_t code = 0;
    uint8_t flag = 0;  // the finding that refines the code, 0 when none
    int16_t row = 0;   // the row or statement the flag was read from
};

// Rows that refine codes 35 and 55.
inline constexpr int16_t kSuffix2Row = 169;
inline constexpr int16_t kSuffix3Row = 168;
// A statement status of 4 or more: present.
inline constexpr uint8_t kStatusPresent = 4;

std::string TwoDigits(int32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2d", value);
    return buf;
}

}  // namespace

int32_t MapRohmineCode(uint8_t code, uint8_t flag, int16_t row) {
    switch (code) {
        case 37: case 41: return 1;
        case 28: return 2;
        case 29: return 3;
        case 87: return 4;
        case 35: case 55:
            if (flag == 0) return 4;
            if (row == kSuffix2Row) return 2;
            if (row == kSuffix3Row) return 3;
            return 0;
        case 39: case 109: return 5;
        case 40: case 62: return flag == 0 ? 6 : 7;
        case 86: case 107: return 7;
        case 45: case 110: return 8;
        case 36: case 95: return 11;
        case 34: case 97: return 12;
        case 8: case 105: return 14;
        case 4: return flag == 0 ? 15 : 0;
        case 49: case 51: return 16;
        case 50: return 17;
        case 96: return flag >= kStatusPresent ? 17 : 0;
        case 99: return 18;
        case 120: return 19;
        case 54: return 20;
        case 44: case 92: return 21;
        case 24: return flag != 0 ? 22 : 0;
        case 90: return 22;
        case 25: return flag != 0 ? 23 : 0;
        case 91: return 23;
        case 6: return flag != 0 ? 24 : 0;
        case 10: case 115: return 26;
        case 116: case 117: return 27;
        case 52: case 65: case 121: return 28;
        case 13: return flag >= kStatusPresent ? 29 : 0;
        case 27: case 118: case 122: return 29;
        case 23: return flag >= kStatusPresent ? 30 : 0;
        case 33: return 30;
        case 119: return 31;
        default: return 0;
    }
}

std::string BuildRohmineCodes(const CodeListSource& source) {
    const Sled& f = source.findings;
    CheckedArray<WorkingSlot, 1, kWorkingSlots> slots;
    int codeCount = 0;
    bool counting = true;
    for (long long k = source.conclusion.Codes.low(); k <= source.conclusion.Codes.high(); ++k) {
        slots[k].code = source.conclusion.Codes[k];
        if (slots[k].code == 0) counting = false;
        if (counting) ++codeCount;
    }
    const bool has28 = HasResultCode(source.conclusion, 28);
    const bool has44 = HasResultCode(source.conclusion, 44);

    for (int k = 1; k <= kWorkingSlots; ++k) {
        WorkingSlot& s = slots[k];
        switch (s.code) {
            case 24: s = {s.code, f.V5[722], 722}; break;
            case 25: s = {s.code, f.V5[309], 309}; break;
            case 6: s = {s.code, f.V2[419], 419}; break;
            case 13: s = {s.code, f.V7[13], 13}; break;
            case 23: s = {s.code, f.V7[23], 23}; break;
            case 96: s = {s.code, f.V7[96], 96}; break;
            case 62: s = {s.code, f.V2[411], 411}; break;
            case 40: s = {s.code, static_cast<uint8_t>(has28 ? 1 : 0), 28}; break;
            case 4: s = {s.code, static_cast<uint8_t>(has44 ? 1 : 0), 44}; break;
            case 35:
            case 55: {
                const uint8_t code = s.code;
                s = {code, f.V1[kSuffix2Row], kSuffix2Row};
                slots[codeCount + 1] = {code, f.V1[kSuffix3Row], kSuffix3Row};
                break;
            }
            default: break;
        }
    }

    std::vector<int32_t> values;
    for (int k = 1; k <= kWorkingSlots; ++k) {
        const int32_t v = MapRohmineCode(slots[k].code, slots[k].flag, slots[k].row);
        if (v > 0 && std::find(values.begin(), values.end(), v) == values.end()) values.push_back(v);
    }
    if (std::find(values.begin(), values.end(), 7) != values.end()) std::erase(values, 2);
    std::sort(values.begin(), values.end());

    std::string text;
    for (int32_t v : values) text += TwoDigits(v);
    return text;
}

std::string BuildCodeList01to30(const CodeListSource& source) {
    const Sled& f = source.findings;
    const auto has = [&](int code) { return HasResultCode(source.conclusion, code); };
    const bool code35or55 = has(35) || has(55);
    const struct {
        const char* text;
        bool holds;
    } rows[] = {
        {"01", has(37) || has(41)},
        {"02", (has(28) || (code35or55 && f.V1[kSuffix2Row] != 0)) && !(has(86) && f.V5[672] != 0)},
        {"03", has(29) || (code35or55 && f.V1[kSuffix3Row] != 0)},
        {"04", code35or55 || has(87)},
        {"05", has(39) || has(109)},
        {"06", has(40) || has(62)},
        {"07", has(107) || has(86)},
        {"08", has(45) || has(110)},
        {"11", has(36) || has(95)},
        {"12", has(34) || has(97)},
        {"14", has(8) || has(105)},
        {"15", has(4) && !has(44)},
        {"16", has(49) || has(51)},
        {"17", has(50) || (has(96) && f.V7[96] >= kStatusPresent)},
        {"18", has(99)},
        {"19", has(120)},
        {"20", has(54)},
        {"21", has(44) || has(92)},
        {"22", (has(24) && f.V5[722] != 0) || has(90)},
        {"23", (has(25) && f.V5[309] != 0) || has(91)},
        {"24", has(6) && f.V2[419] != 0},
        {"26", has(115) || has(10)},
        {"27", has(116) || has(117)},
        {"28", has(52) || has(121) || has(65)},
        {"29", has(27) || (has(13) && f.V7[13] >= kStatusPresent) || has(118) || has(122)},
        {"30", (has(23) && f.V7[23] >= kStatusPresent) || has(33)},
    };
    std::string text;
    for (const auto& row : rows)
        if (row.holds) text += row.text;
    return TEncDecHelper::EncodeString(text);
}

}  // namespace ecg
