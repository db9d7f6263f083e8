// The dotted classification codes of the selected statements.
//
// The rows below are evaluated in their order and do not exclude each
// other: one statement can add several codes and the same code can be added
// more than once.  A group row adds each sub-code whose finding holds, in
// the order listed, and its parent code only when none of them did.  The
// wall rows add the wall codes of their statement after their own code.
// The rows are split, in order, into the "1." codes, the "3." codes with
// "7.4" and "13.1", the "5" to "8." codes, the wall rows and the rest.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "conclusion/conclusion_area.h"
#include "results/code_lists/code_lists.h"

namespace ecg {
namespace {

// Wall codes, indexed by wall 1..7 (anterior, inferior, anteroseptal,
// apical, lateral, high lateral, posterior).
const char* const kWallCodes[kHeartWalls] = {"10.3.1", "10.3.4", "10.3.3", "10.3.5", "10.3.2", "10.3.7", "10.3.6"};

// The code-condition rows whose results give the suffixes of "1.18" and
// "1.19" (the same rows set the flags of the two-digit codes 02, 03, 04).
inline constexpr int kSuffix2Row = 169;
inline constexpr int kSuffix3Row = 168;

class DottedCodes {
public:
    explicit DottedCodes(const CodeListSource& s) : s_(s) {}

    std::vector<std::string> Build() {
        FirstFamilyRows();
        ThirdFamilyRows();
        FifthToEighthFamilyRows();
        WallRows();
        RemainingRows();
        return std::move(list_);
    }

private:
    bool Has(int code) const { return HasResultCodeByte(s_.conclusion, static_cast<uint8_t>(code)); }
    bool HasAny(std::initializer_list<int> codes) const {
        for (int c : codes)
            if (Has(c)) return true;
        return false;
    }
    uint8_t V1(int row) const { return s_.findings.V1[row]; }
    uint8_t V5(int row) const { return s_.findings.V5[row]; }
    void Add(std::string code) { list_.push_back(std::move(code)); }
    void AddIf(bool condition, const char* code) {
        if (condition) Add(code);
    }

    // A group row: each (sub-code, condition) that holds, else the parent.
    void Group(std::initializer_list<std::pair<const char*, bool>> subCodes, const char* parent) {
        bool any = false;
        for (const auto& [code, holds] : subCodes) {
            if (!holds) continue;
            Add(code);
            any = true;
        }
        if (!any) Add(parent);
    }

    // A code with its suffixes: ".2" when row 169 holds exactly 1, ".3" when
    // row 168 does, and, where it applies, ".1" when both are exactly 0 (a
    // lead count above 1 in either leaves the code bare).
    std::string SuffixedCode(const char* base, bool withNeither) const {
        std::string code = base;
        const uint8_t second = V1(kSuffix2Row);
        const uint8_t third = V1(kSuffix3Row);
        if (second == 1) code += ".2";
        if (third == 1) code += ".3";
        if (withNeither && second == 0 && third == 0) code += ".1";
        return code;
    }

    void FirstFamilyRows() {
        AddIf(Has(41), "1.1");
        AddIf(Has(37), "1.4");
        AddIf(Has(28), "1.2");
        AddIf(Has(29), "1.3");
        AddIf(Has(39) || (Has(109) && V5(672) == 0), "1.10");
        AddIf(Has(48), "1.6.4");
        AddIf(Has(109) && V5(672) == 1, "1.6.2");
        AddIf(Has(46), "1.16");
        if (Has(35) || Has(87)) Add(SuffixedCode("1.18", true));
        if (Has(55)) Add(SuffixedCode("1.19", false));
        const bool quiet945and672 = V5(945) == 0 && V5(672) == 0;
        AddIf((Has(40) && V5(478) == 0) || (Has(62) && V5(948) == 0 && quiet945and672), "1.17");
        AddIf((Has(40) && V5(478) == 1) || (Has(62) && V5(948) == 1 && quiet945and672), "1.7");
        AddIf(Has(62) && (V5(945) == 1 || V5(672) == 1), "1.8");
        AddIf(Has(110) && V5(948) == 0 && quiet945and672, "1.13");
        AddIf(Has(110) && V5(948) == 1 && quiet945and672, "1.14");
        AddIf(Has(110) && V5(945) == 1 && V5(672) == 0, "1.15");
        AddIf(Has(45) || (Has(110) && V5(672) == 1), "1.15.3");
        AddIf((Has(107) && V5(485) == 1) || (Has(86) && V5(672) == 1), "1.99.4");
        AddIf((Has(107) && V5(485) == 0) || (Has(86) && V5(672) == 0), "1.12");
    }

    void ThirdFamilyRows() {
        if (Has(36))
            Group({{"3.10.4.4", V1(125) == 1}, {"3.10.4.2", V1(124) == 1}, {"3.10.4.3", V1(123) == 1},
                   {"3.10.4.6", V1(130) == 1}},
                  "3.10");
        AddIf(Has(99), "3.10.4.1");
        AddIf(Has(94) || (Has(95) && V1(51) == 1) || (Has(111) && V1(65) == 1), "3.6");
        if (Has(95))
            Group({{"3.10.4.4", V1(155) == 1}, {"3.10.4.2", V1(142) == 1}, {"3.10.4.3", V1(141) == 1},
                   {"3.10.4.6", V1(56) == 1}},
                  "3.10");
        AddIf(Has(111) || Has(95), "7.4");
        if (Has(34))
            Group({{"3.11.3.4", V1(129) == 1}, {"3.11.3.2", V1(128) == 1}, {"3.11.3.3", V1(127) == 1},
                   {"3.11.3.6", V5(596) == 1}, {"3.11.3.8", V5(597) == 1}, {"3.11.3.7", V1(134) == 1},
                   {"3.11.3.5", V1(49) == 1}},
                  "3.11");
        AddIf(Has(97), "3.4");
        AddIf(Has(93), "3.7");
        AddIf(Has(17), "13.1");
    }

    void FifthToEighthFamilyRows() {
        AddIf(Has(8) || Has(105), "6.1");
        if (Has(49)) Group({{"6.2.2", V1(178) == 1}}, "6.2");
        AddIf(Has(51), "6.2.1");
        AddIf(Has(120), "6.3");
        AddIf(Has(54), "6.4");
        AddIf(Has(50) || Has(96), "5");
        AddIf(Has(44) || Has(92), "8.1");
        AddIf(Has(4), "8.2");
        if (Has(24) || Has(90)) Group({{"7.2.1", V5(722) == 1}, {"7.2.2", V5(722) == 0}}, "7.2");
        if (Has(25) || Has(91)) Group({{"7.1.1", V5(309) == 1}, {"7.1.2", V5(309) == 0}}, "7.1");
        AddIf(Has(6), "7.1.3");
        AddIf(Has(5), "7.1.4");
        AddIf(Has(7), "7.3.2");
        AddIf(Has(9), "7.3.1");
    }

    // A statement with walls: its own code, then its wall codes.
    void WallRow(int statement, const char* code) {
        if (!Has(statement)) return;
        if (code != nullptr) Add(code);
        AddEKCodes10_3(list_, s_.walls, statement);
    }

    void WallRows() {
        const char* code27 = V5(644) == 1 ? "10.4.1" : V5(644) == 0 ? "10.4.2" : nullptr;
        WallRow(27, code27);
        WallRow(13, "10.4.3");
        WallRow(122, "10.4.3");
        WallRow(53, "10.4.3");
        WallRow(67, "10.4.5");
        WallRow(118, "10.4.1");
        WallRow(52, "10.1");
        WallRow(121, "10.9");
    }

    void RemainingRows() {
        AddIf(Has(14) || Has(98), "11.7");
        AddIf(Has(11) || Has(100), "11.7");
        AddIf(Has(19) || Has(57), "11.7");
        AddIf(HasAny({1, 3, 16, 18, 58, 63, 88, 103}), "11.3");
        AddIf(Has(26), "11.1");
        AddIf(Has(123), "11.2");
        AddIf(Has(115) || Has(10), "11.5");
        AddIf(Has(116) || Has(117), "11.6");
        AddIf(Has(2), "9.5");
        AddIf(Has(22), "9.4");
        AddIf(Has(23) || Has(30), "9.1");
        AddIf(Has(33), "9.1.1");
        AddIf(Has(21) || Has(31), "9.2");
        AddIf(Has(12), "9");
        AddIf(Has(65), "12.2.1");
        AddIf(HasAny({32, 38, 43, 47, 64, 73, 102, 104}), "14");
    }

    const CodeListSource& s_;
    std::vector<std::string> list_;
};

}  // namespace

CodeListSource CurrentCodeListSource() {
    const EcgConclusionState& ecg = CA().ecg;
    return {ecg.result.CoreConclusion, ReportedFindingFlags(), ecg.statements.StatementLocalisation};
}

bool HasResultCode(const Zaklu& conclusion, int32_t code) {
    for (long long slot = conclusion.Codes.low(); slot <= conclusion.Codes.high(); ++slot)
        if (conclusion.Codes[slot] == code) return true;
    return false;
}

bool HasResultCodeByte(const Zaklu& conclusion, uint8_t code) { return HasResultCode(conclusion, code); }

void AddEKCodes10_3(std::vector<std::string>& list, const StatementWalls& walls, int statement) {
    for (int wall = 1; wall <= kHeartWalls; ++wall)
        if (walls[statement][wall] == 1) list.emplace_back(kWallCodes[wall - 1]);
}

std::vector<std::string> BuildEKCodes(const CodeListSource& source) { return DottedCodes(source).Build(); }

}  // namespace ecg
