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
#include "conclusion/tables/fixed_rows.h"
#include "results/code_lists/code_lists.h"

namespace ecg {
namespace {

// Wall codes, indexed by wall 1..7 (anterior, inferior, anteroseptal,
// apical, lateral, high lateral, posterior).
const char* const kWallCodes[kHeartWalls] = {"10.3.1", "10.3.4", "10.3.3", "10.3.5", "10.3.2", "10.3.7", "10.3.6"};

// The code-condition rows whose results give the suffixes of "1.18" and
// "1.19" (the same rows set the flags of the two-digit codes 02, 03, 04).
inline constexpr int kSuffix2Row = kCodeRateHigh;
inline constexpr int kSuffix3Row = kCodeRateLow;

// One-use builder: the row methods append to list_ in the order Build calls them, and Build hands
// the list over. They read the source through the reference s_, so the source has to outlive the
// builder.
class DottedCodes {
public:
    explicit DottedCodes(const CodeListSource& s) : s_(s) {}

    // The order of these five calls is the order of the codes in the result, so moving a call
    // reorders the output. The std::move is needed because list_ is a member and a plain return
    // would copy it; after that the builder's list is no longer meaningful, so call this once per
    // object.
    std::vector<std::string> Build() {
        FirstFamilyRows();
        ThirdFamilyRows();
        FifthToEighthFamilyRows();
        WallRows();
        RemainingRows();
        return std::move(list_);
    }

private:
    // The cast narrows the statement number to a byte, so only numbers 0..255 keep their value.
    // Asking for 0 would match a slot that holds 0, not a statement.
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
        AddIf(Has(kStatementSinusRhythm), "1.1");
        AddIf(Has(kStatementSinusArrhythmia), "1.4");
        AddIf(Has(kStatementTachycardia), "1.2");
        AddIf(Has(kStatementBradycardia), "1.3");
        // The episode statement is split by the fast-episode rule: 0 leads here, 1 leads to
        // "1.6.2" below, and a larger value gives neither code.
        AddIf(Has(kStatementLowAtrialRhythm) || (Has(kStatementAtrialRhythmEpisodes) && V5(kRuleFastEpisode) == 0), "1.10");
        AddIf(Has(kStatementAtrialTachycardiaWithBlock), "1.6.4");
        AddIf(Has(kStatementAtrialRhythmEpisodes) && V5(kRuleFastEpisode) == 1, "1.6.2");
        AddIf(Has(kStatementWanderingPacemaker), "1.16");
        if (Has(kStatementAtrialFibrillation) || Has(kStatementAtrialFibrillationParoxysm)) Add(SuffixedCode("1.18", true));
        // With withNeither false, a flutter whose two rate rows are both 0 stays "1.19" without a
        // suffix.
        if (Has(kStatementAtrialFlutter)) Add(SuffixedCode("1.19", false));
        // Both faster bands must be exactly 0 before the accelerated-band rule may choose between
        // the slower codes. This keeps "1.17" and "1.7" from being added for the same junctional
        // episodes that give "1.8", and "1.13" and "1.14" apart from "1.15" and "1.15.3".
        const bool quiet945and672 = V5(kRuleEpisodeTachycardicBand) == 0 && V5(kRuleFastEpisode) == 0;
        AddIf((Has(kStatementJunctionalRhythm) && V5(kRuleAcceleratedJunctional) == 0) || (Has(kStatementJunctionalEpisodes) && V5(kRuleEpisodeAcceleratedBand) == 0 && quiet945and672), "1.17");
        AddIf((Has(kStatementJunctionalRhythm) && V5(kRuleAcceleratedJunctional) == 1) || (Has(kStatementJunctionalEpisodes) && V5(kRuleEpisodeAcceleratedBand) == 1 && quiet945and672), "1.7");
        AddIf(Has(kStatementJunctionalEpisodes) && (V5(kRuleEpisodeTachycardicBand) == 1 || V5(kRuleFastEpisode) == 1), "1.8");
        AddIf(Has(kStatementVentricularRhythmEpisodes) && V5(kRuleEpisodeAcceleratedBand) == 0 && quiet945and672, "1.13");
        AddIf(Has(kStatementVentricularRhythmEpisodes) && V5(kRuleEpisodeAcceleratedBand) == 1 && quiet945and672, "1.14");
        // Here the fast-episode rule outranks the tachycardic band: with both at 1 the ventricular
        // episodes skip this code and give "1.15.3" from the next row. The junctional row above
        // has no such ranking, and either flag gives "1.8".
        AddIf(Has(kStatementVentricularRhythmEpisodes) && V5(kRuleEpisodeTachycardicBand) == 1 && V5(kRuleFastEpisode) == 0, "1.15");
        AddIf(HasVentricularRhythmOrigin(s_) || (Has(kStatementVentricularRhythmEpisodes) && V5(kRuleFastEpisode) == 1), "1.15.3");
        // Two statements share this pair of codes, and each chooses by its own rule. Atrial
        // tachycardia with its rule at 0 together with supraventricular episodes at 1 therefore
        // gives both "1.99.4" and "1.12".
        AddIf((Has(kStatementAtrialTachycardia) && V5(kRuleAtrialTachycardiaOther) == 1) || (Has(kStatementSupraventricularTachycardiaEpisodes) && V5(kRuleFastEpisode) == 1), "1.99.4");
        AddIf((Has(kStatementAtrialTachycardia) && V5(kRuleAtrialTachycardiaOther) == 0) || (Has(kStatementSupraventricularTachycardiaEpisodes) && V5(kRuleFastEpisode) == 0), "1.12");
    }

    void ThirdFamilyRows() {
        if (Has(kStatementSupraventricularExtrasystoles))
            Group({{"3.10.4.4", V1(kCodeSvesPairs) == 1}, {"3.10.4.2", V1(kCodeSvesBigeminy) == 1}, {"3.10.4.3", V1(kCodeSvesTrigeminy) == 1},
                   {"3.10.4.6", V1(kCodeSvesPolytopic) == 1}},
                  "3.10");
        AddIf(Has(kStatementBlockedAtrialExtrasystoles), "3.10.4.1");
        AddIf(Has(kStatementSupraventricularExtrasystolesOther) || (Has(kStatementAberrantExtrasystoles) && V1(kCodeAberrantAsJunctional) == 1) || (Has(kStatementAberrantExtrasystolesOther) && V1(kCodeAberrantOtherAsJunctional) == 1), "3.6");
        // This group repeats the sub-codes and parent of the supraventricular group but reads its
        // own finding rows. When both statements are selected, "3.10" or a sub-code can appear
        // twice.
        if (Has(kStatementAberrantExtrasystoles))
            Group({{"3.10.4.4", V1(kCodeAberrantPairs) == 1}, {"3.10.4.2", V1(kCodeAberrantBigeminy) == 1}, {"3.10.4.3", V1(kCodeAberrantTrigeminy) == 1},
                   {"3.10.4.6", V1(kCodeAberrantPolytopic) == 1}},
                  "3.10");
        AddIf(Has(kStatementAberrantExtrasystolesOther) || Has(kStatementAberrantExtrasystoles), "7.4");
        if (Has(kStatementVentricularExtrasystoles))
            Group({{"3.11.3.4", V1(kCodeVesPairs) == 1}, {"3.11.3.2", V1(kCodeVesBigeminy) == 1}, {"3.11.3.3", V1(kCodeVesTrigeminy) == 1},
                   {"3.11.3.6", V5(kRuleVesPolytopic) == 1}, {"3.11.3.8", V5(kRuleVesOther) == 1}, {"3.11.3.7", V1(kCodeVesEarly) == 1},
                   {"3.11.3.5", V1(kCodeVesInterpolated) == 1}},
                  "3.11");
        AddIf(Has(kStatementVentricularEctopyOther), "3.4");
        AddIf(Has(kStatementVentricularExtrasystolesOther), "3.7");
        AddIf(Has(kStatementFirstDegreeDelayOther), "13.1");
    }

    void FifthToEighthFamilyRows() {
        AddIf(Has(kStatementAvBlockFirstDegree) || Has(kStatementAvBlockFirstDegreeOther), "6.1");
        if (Has(kStatementAvBlockMobitz2)) Group({{"6.2.2", V1(kCodeAvTwoToOne) == 1}}, "6.2");
        AddIf(Has(kStatementAvBlockMobitz1), "6.2.1");
        AddIf(Has(kStatementPause), "6.3");
        AddIf(Has(kStatementCompleteAvBlock), "6.4");
        AddIf(Has(kStatementSaBlockType2) || Has(kStatementSaBlockType1), "5");
        AddIf(Has(kStatementNonspecificIvcd) || Has(kStatementTransientIvcd), "8.1");
        AddIf(Has(kStatementIntraventricularOther), "8.2");
        // The two conditions cover 0 and 1, so the parent "7.2" is reached only with a rule value
        // of 2 or more. Testing both statements in one condition gives one group even when both
        // are selected; the left-branch row below works the same way.
        if (Has(kStatementRightBundleBranchBlock) || Has(kStatementTransientRbbb)) Group({{"7.2.1", V5(kRuleCompleteBlockWidth) == 1}, {"7.2.2", V5(kRuleCompleteBlockWidth) == 0}}, "7.2");
        if (Has(kStatementLeftBundleBranchBlock) || Has(kStatementTransientLbbb)) Group({{"7.1.1", V5(kRuleCompleteLbbb) == 1}, {"7.1.2", V5(kRuleCompleteLbbb) == 0}}, "7.1");
        AddIf(Has(kStatementLeftAnteriorFascicularBlock), "7.1.3");
        AddIf(Has(kStatementLeftPosteriorFascicularBlock), "7.1.4");
        AddIf(Has(kStatementFocalConductionBlock), "7.3.2");
        AddIf(Has(kStatementConductionOther), "7.3.1");
    }

    // A statement with walls: its own code, then its wall codes.
    void WallRow(int statement, const char* code) {
        if (!Has(statement)) return;
        // A null code leaves out the statement's own entry but still lets its wall codes follow.
        if (code != nullptr) Add(code);
        AddEKCodes10_3(list_, s_.walls, statement);
    }

    void WallRows() {
        // A rule value of 2 or more names neither form, so the pointer stays null. With the value
        // 0 and walls 1 and 4 flagged, the infarction row adds "10.4.2", "10.3.1", "10.3.5".
        const char* code27 = V5(kRuleAcuteInfarction) == 1 ? "10.4.1" : V5(kRuleAcuteInfarction) == 0 ? "10.4.2" : nullptr;
        WallRow(kStatementInfarction, code27);
        WallRow(kStatementScarInfarction, "10.4.3");
        WallRow(kStatementScarInfarctionOther, "10.4.3");
        WallRow(kStatementPossibleOldInfarction, "10.4.3");
        WallRow(kStatementPossibleScar, "10.4.5");
        WallRow(kStatementNonQInfarction, "10.4.1");
        WallRow(kStatementAcuteInjury, "10.1");
        WallRow(kStatementCoronarySyndromeWithoutSt, "10.9");
    }

    void RemainingRows() {
        // The three "11.7" rows are separate calls, so ST elevation, ST depression and negative T
        // together add the code three times. The "11.3" row below tests its statements in one
        // condition and adds its code once, however many of them are selected.
        AddIf(Has(kStatementStElevation) || Has(kStatementStElevationStrong), "11.7");
        AddIf(Has(kStatementStDepression) || Has(kStatementStDepressionStrong), "11.7");
        AddIf(Has(kStatementNegativeT) || Has(kStatementDeepNegativeT), "11.7");
        AddIf(HasAny({kStatementModerateIschaemicStT, kStatementPronouncedIschaemicStT, kStatementIschaemicStTInternal, kStatementNonspecificStT, kStatementMildStT, kStatementPronouncedStTOther, kStatementNonlocalisedIschaemia, kStatementPeriInfarctIschaemia}), "11.3");
        AddIf(Has(kStatementEarlyRepolarisation), "11.1");
        AddIf(Has(kStatementRepolarisationOther), "11.2");
        AddIf(Has(kStatementLongQt) || Has(kStatementBorderlineLongQt), "11.5");
        AddIf(Has(kStatementShortQt) || Has(kStatementBorderlineShortQt), "11.6");
        AddIf(Has(kStatementRightAtrialOverload), "9.5");
        AddIf(Has(kStatementLeftAtrialOverload), "9.4");
        AddIf(Has(kStatementLeftVentricularHypertrophy) || Has(kStatementPossibleLvh), "9.1");
        AddIf(Has(kStatementLvhWithStT), "9.1.1");
        AddIf(Has(kStatementRightVentricularHypertrophy) || Has(kStatementPossibleRvh), "9.2");
        AddIf(Has(kStatementHypertrophyOther), "9");
        AddIf(Has(kStatementStElevationOther), "12.2.1");
        AddIf(HasAny({kStatementOtherFinding, kStatementRotationLeftVentricleForward, kStatementRotationRightVentricleForward, kStatementLowVoltageLimbLeads, kStatementArmElectrodesReversed, kStatementRotationApexBackward, kStatementRotationApexForward, kStatementLowVoltageChestLeads}), "14");
    }

    const CodeListSource& s_;
    std::vector<std::string> list_;
};

}  // namespace

// The returned struct holds references, not copies, so build the lists while the conclusion area
// still holds this ECG. The initialisers follow the field order of CodeListSource: conclusion,
// findings, walls.
CodeListSource CurrentCodeListSource() {
    const EcgConclusionState& ecg = CA().ecg;
    return {ecg.result.CoreConclusion, ReportedFindingFlags(), ecg.statements.StatementLocalisation};
}

// Scans the full declared range of slots and does not stop at a 0, so a code placed after an empty
// slot is still found.
bool HasResultCode(const Zaklu& conclusion, int32_t code) {
    for (long long slot = conclusion.Codes.low(); slot <= conclusion.Codes.high(); ++slot)
        if (conclusion.Codes[slot] == code) return true;
    return false;
}

bool HasResultCodeByte(const Zaklu& conclusion, uint8_t code) { return HasResultCode(conclusion, code); }

// Any nonzero flag for the wide-QRS phrase withdraws the origin, not just 1. The dotted and
// two-digit lists both call this, which keeps them in agreement on the statement.
bool HasVentricularRhythmOrigin(const CodeListSource& source) {
    constexpr int kWideQrsTachycardiaPhrase = 1;
    return HasResultCode(source.conclusion, kStatementVentricularRhythm) &&
           source.findings.PhraseFlags[kPhraseVentricularRhythmForm][kWideQrsTachycardiaPhrase] == 0;
}

// Appends to the caller's list without clearing it. Walls count from 1 while kWallCodes is a plain
// array from 0, hence the wall - 1: flags on walls 2 and 5 add "10.3.4" and then "10.3.2". The
// codes follow wall order, not numeric order.
void AddEKCodes10_3(std::vector<std::string>& list, const StatementWalls& walls, int statement) {
    for (int wall = 1; wall <= kHeartWalls; ++wall)
        if (walls[statement][wall] == 1) list.emplace_back(kWallCodes[wall - 1]);
}

// A fresh builder for each call starts with an empty list, so nothing carries over from an earlier
// conclusion.
std::vector<std::string> BuildEKCodes(const CodeListSource& source) { return DottedCodes(source).Build(); }

}  // namespace ecg
