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

#include "conclusion/tables/fixed_rows.h"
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
inline constexpr int16_t kSuffix2Row = kCodeRateHigh;
inline constexpr int16_t kSuffix3Row = kCodeRateLow;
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
        case 45: return flag == 0 ? 8 : 0;  // the wide-QRS tachycardia names no origin
        case 110: return 8;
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
    const bool has28 = HasResultCode(source.conclusion, kStatementTachycardia);
    const bool has44 = HasResultCode(source.conclusion, kStatementNonspecificIvcd);

    for (int k = 1; k <= kWorkingSlots; ++k) {
        WorkingSlot& s = slots[k];
        switch (s.code) {
            case kStatementRightBundleBranchBlock: s = {s.code, f.V5[kRuleCompleteBlockWidth], kRuleCompleteBlockWidth}; break;
            case kStatementLeftBundleBranchBlock: s = {s.code, f.V5[kRuleCompleteLbbb], kRuleCompleteLbbb}; break;
            case kStatementLeftAnteriorFascicularBlock: s = {s.code, f.V2[kThresholdIncompleteAnteriorFascicular], kThresholdIncompleteAnteriorFascicular}; break;
            case kStatementScarInfarction: s = {s.code, f.V7[kStatementScarInfarction], kStatementScarInfarction}; break;
            case kStatementLeftVentricularHypertrophy: s = {s.code, f.V7[kStatementLeftVentricularHypertrophy], kStatementLeftVentricularHypertrophy}; break;
            case kStatementSaBlockType1: s = {s.code, f.V7[kStatementSaBlockType1], kStatementSaBlockType1}; break;
            case kStatementJunctionalEpisodes: s = {s.code, f.V2[kThresholdFastEpisodeRate], kThresholdFastEpisodeRate}; break;
            case kStatementJunctionalRhythm: s = {s.code, static_cast<uint8_t>(has28 ? 1 : 0), kStatementTachycardia}; break;
            case kStatementIntraventricularOther: s = {s.code, static_cast<uint8_t>(has44 ? 1 : 0), kStatementNonspecificIvcd}; break;
            case kStatementVentricularRhythm:
                s = {s.code, static_cast<uint8_t>(HasVentricularRhythmOrigin(source) ? 0 : 1), kPhraseVentricularRhythmForm};
                break;
            case kStatementAtrialFibrillation:
            case kStatementAtrialFlutter: {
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
    const bool code35or55 = has(kStatementAtrialFibrillation) || has(kStatementAtrialFlutter);
    const struct {
        const char* text;
        bool holds;
    } rows[] = {
        {"01", has(kStatementSinusArrhythmia) || has(kStatementSinusRhythm)},
        {"02", (has(kStatementTachycardia) || (code35or55 && f.V1[kSuffix2Row] != 0)) && !(has(kStatementSupraventricularTachycardiaEpisodes) && f.V5[kRuleFastEpisode] != 0)},
        {"03", has(kStatementBradycardia) || (code35or55 && f.V1[kSuffix3Row] != 0)},
        {"04", code35or55 || has(kStatementAtrialFibrillationParoxysm)},
        {"05", has(kStatementLowAtrialRhythm) || has(kStatementAtrialRhythmEpisodes)},
        {"06", has(kStatementJunctionalRhythm) || has(kStatementJunctionalEpisodes)},
        {"07", has(kStatementAtrialTachycardia) || has(kStatementSupraventricularTachycardiaEpisodes)},
        {"08", HasVentricularRhythmOrigin(source) || has(kStatementVentricularRhythmEpisodes)},
        {"11", has(kStatementSupraventricularExtrasystoles) || has(kStatementAberrantExtrasystoles)},
        {"12", has(kStatementVentricularExtrasystoles) || has(kStatementVentricularEctopyOther)},
        {"14", has(kStatementAvBlockFirstDegree) || has(kStatementAvBlockFirstDegreeOther)},
        {"15", has(kStatementIntraventricularOther) && !has(kStatementNonspecificIvcd)},
        {"16", has(kStatementAvBlockMobitz2) || has(kStatementAvBlockMobitz1)},
        {"17", has(kStatementSaBlockType2) || (has(kStatementSaBlockType1) && f.V7[kStatementSaBlockType1] >= kStatusPresent)},
        {"18", has(kStatementBlockedAtrialExtrasystoles)},
        {"19", has(kStatementPause)},
        {"20", has(kStatementCompleteAvBlock)},
        {"21", has(kStatementNonspecificIvcd) || has(kStatementTransientIvcd)},
        {"22", (has(kStatementRightBundleBranchBlock) && f.V5[kRuleCompleteBlockWidth] != 0) || has(kStatementTransientRbbb)},
        {"23", (has(kStatementLeftBundleBranchBlock) && f.V5[kRuleCompleteLbbb] != 0) || has(kStatementTransientLbbb)},
        {"24", has(kStatementLeftAnteriorFascicularBlock) && f.V2[kThresholdIncompleteAnteriorFascicular] != 0},
        {"26", has(kStatementLongQt) || has(kStatementBorderlineLongQt)},
        {"27", has(kStatementShortQt) || has(kStatementBorderlineShortQt)},
        {"28", has(kStatementAcuteInjury) || has(kStatementCoronarySyndromeWithoutSt) || has(kStatementStElevationOther)},
        {"29", has(kStatementInfarction) || (has(kStatementScarInfarction) && f.V7[kStatementScarInfarction] >= kStatusPresent) || has(kStatementNonQInfarction) || has(kStatementScarInfarctionOther)},
        {"30", (has(kStatementLeftVentricularHypertrophy) && f.V7[kStatementLeftVentricularHypertrophy] >= kStatusPresent) || has(kStatementLvhWithStT)},
    };
    std::string text;
    for (const auto& row : rows)
        if (row.holds) text += row.text;
    return TEncDecHelper::EncodeString(text);
}

}  // namespace ecg
