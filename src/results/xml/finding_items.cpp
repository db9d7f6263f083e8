// The coded finding items of the diagnosis document: rhythm disorders,
// extrasystoles, conduction blocks, atrial fibrillation and flutter,
// hypertrophy, ischaemia and infarction with its form, stage and site, and
// a few further findings.
//
// Each item derives a small state from the result codes (a code counts when
// it is one of the ten result codes) and from the findings of the
// single-ECG walk: the code-condition rows (us1), the threshold-condition
// rows (us2) and the composite rules (us5).  The rules of an item are tried
// in their order and every rule that holds sets the state, so the last one
// decides.  An item written "always" starts from a state and is written in
// it; the others start undecided and are left out until a rule decides
// them.  A state whose value is "нет" carries Exists "0".
#include <initializer_list>

#include "base/checked.h"
#include "conclusion/tables/fixed_rows.h"
#include "results/code_lists/code_lists.h"
#include "results/xml/xml_items.h"

namespace ecg::xml {
namespace {

// No state in the text tables below is negative, so this marker cannot match one. If it were
// passed to AddFinding, that function would throw RangeError, which is why undecided items go
// through AddIfDecided.
inline constexpr int kUndecided = -1;

// The infarction statements, in the order the site rule reads them.
inline constexpr int kInfarctionStatementCodes[] = {27, 13, 53, 67, 118, 119, 122};

// A wall of a statement counts when it is involved (1) or possibly
// involved (3).
inline constexpr uint8_t kWallInvolved = 1;
inline constexpr uint8_t kWallPossible = 3;

// Heart walls by number.
inline constexpr int kAnterior = 1, kInferior = 2, kAnteroseptal = 3, kApical = 4, kLateral = 5, kHighLateral = 6,
                     kPosterior = 7;

// The holds values are computed when the list is built, before Decide runs. A rule therefore
// cannot rely on an earlier one having failed, and each condition must be valid to evaluate on its
// own.
struct Rule {
    int state;
    bool holds;
};

// Goes through the whole list without stopping, so position is priority and the strongest rule
// belongs at the end. With start 0 and rules 1 and 3 holding out of 1, 2, 3, the state goes 0, 1,
// 3. The rhythm item "1_2_1" of the diagnosis document works the other way round and takes the
// first rule that holds.
int Decide(int start, std::initializer_list<Rule> rules) {
    int state = start;
    for (const Rule& r : rules)
        if (r.holds) state = r.state;
    return state;
}

// Read-only view of one ECG's findings, shared by the item writers below. It keeps a reference and
// copies nothing, so the source must outlive it.
class Findings {
public:
    explicit Findings(const CodeListSource& source) : s_(source) {}

    bool Has(int code) const { return HasResultCode(s_.conclusion, code); }
    // The fold stops at the first code found and gives false for an empty list.
    template <typename... C>
    bool Any(C... codes) const {
        return (Has(codes) || ...);
    }
    // Reads the same list as InfarctionSite. When this is true, the site loop handles at least one
    // statement and so returns a real state.
    bool AnyInfarction() const {
        for (int code : kInfarctionStatementCodes)
            if (Has(code)) return true;
        return false;
    }
    // In the three row tests any value but 0 counts as found. A row says nothing about which
    // statement was reported, so the rules below join each row test with Has or Any for the
    // statement it qualifies.
    bool Us1(int row) const { return s_.findings.V1[row] != 0; }
    bool Us2(int row) const { return s_.findings.V2[row] != 0; }
    bool Us5(int row) const { return s_.findings.V5[row] != 0; }
    bool VentricularOrigin() const { return HasVentricularRhythmOrigin(s_); }
    // The statement code itself is the first index into the walls table. A wall value other than 1
    // or 3, such as 2, counts as not involved.
    bool Wall(int statement, int wall) const {
        const uint8_t w = s_.walls[statement][wall];
        return w == kWallInvolved || w == kWallPossible;
    }

private:
    const CodeListSource& s_;
};

// For items that may be missing from the document. Once a state is decided it must have a row in
// the text list, because AddFinding throws for a state without text; a new rule state needs a new
// row too.
void AddIfDecided(ItemList& items, std::string_view id, int state, std::initializer_list<FindingText> states) {
    if (state != kUndecided) AddFinding(items, id, state, states);
}

// "2_1_7_3_3": the site of the infarction, each present infarction
// statement in turn moving the state on from where the one before left it.
int InfarctionSite(const Findings& f) {
    // Declared outside the loop so that the result carries over between statements. If an earlier
    // statement gave 4 and a later one has only the apical wall, the site ends as 1; if the later
    // one has no counted wall, 4 stays.
    int state = kUndecided;
    for (int s : kInfarctionStatementCodes) {
        if (!f.Has(s)) continue;
        const auto L = [&](int wall) { return f.Wall(s, wall); };
        // The tests from here to the end of the loop body run in order and later ones overwrite
        // earlier ones. Anteroseptal together with inferior but without anterior is held back
        // here, because it becomes 7 further down. Anterior with apical, without anteroseptal, is
        // held back as well and becomes 1 on the next test.
        if ((L(kAnteroseptal) && L(kAnterior)) || (L(kAnteroseptal) && !L(kInferior)) || (L(kAnterior) && !L(kApical)))
            state = 0;
        // Overwrites the 0 of the test above: anteroseptal, anterior and apical together give 0
        // and then 1.
        if (L(kApical)) state = 1;
        // The lateral wall needs an apical or anterior partner to give 2, while the high lateral
        // wall gives it alone. Anterior, apical and lateral together pass through 0 and 1 and end
        // at 2.
        if ((L(kLateral) && (L(kApical) || L(kAnterior))) || L(kHighLateral)) state = 2;
        // Lateral as the single involved wall gives 3. With an anterior or apical wall the 2 from
        // above stands, and with an inferior or posterior wall the tests below decide.
        if (L(kLateral) && !L(kAnterior) && !L(kApical) && !L(kInferior) && !L(kPosterior)) state = 3;
        if (L(kInferior)) state = 4;
        // Comes after the inferior test, so inferior and posterior together give 5.
        if (L(kPosterior)) state = 5;
        // Must follow the two single-wall tests, which would otherwise overwrite the combination.
        // Lateral with inferior goes 4, then 6.
        if (L(kLateral) && (L(kInferior) || L(kPosterior))) state = 6;
        // Last of the wall tests, so it beats the others: anteroseptal, inferior and lateral
        // together go 4, 6, 7.
        if (L(kAnteroseptal) && L(kInferior)) state = 7;
        // Reached undecided only when no wall of this statement counts and no earlier statement
        // set a site. After the first present statement the state is therefore never undecided.
        if (state == kUndecided) state = 0;
    }
    return state;
}

void AddRhythmAndEctopy(ItemList& items, const Findings& f) {
    // Tachycardia and bradycardia count only beside a sinus statement. Sinus arrhythmia is tried
    // last and hides both: arrhythmia with tachycardia goes 0, 1, 3.
    AddFinding(items, "2_1_1_1",
               Decide(0, {{1, f.Any(kStatementSinusRhythm, kStatementSinusArrhythmia) && f.Has(kStatementTachycardia)}, {2, f.Any(kStatementSinusRhythm, kStatementSinusArrhythmia) && f.Has(kStatementBradycardia)}, {3, f.Has(kStatementSinusArrhythmia)}}),
               {{0, kAbsentValue, "at0002"},
                {1, "синусовая тахикардия", "at0003"},
                {2, "синусовая брадикардия", "at0004"},
                {3, "синусовая аритмия", "at0005"}});
    AddFinding(items, "2_1_1_2",
               Decide(0, {{1, f.Any(kStatementLowAtrialRhythm, kStatementAtrialRhythmEpisodes, kStatementAtrialTachycardiaWithBlock)}, {2, f.Any(kStatementAtrialTachycardia, kStatementSupraventricularTachycardiaEpisodes)}, {3, f.Has(kStatementWanderingPacemaker)}, {4, f.VentricularOrigin() || f.Has(kStatementVentricularRhythmEpisodes)}}),
               {{0, kAbsentValue, "at0010"},
                {1, "нижнепредсердный", "at0011"},
                {2, "атриовентрикулярный", "at0012"},
                {3, "миграция водителя ритма", "at0013"},
                {4, "идиовентрикулярный", "at0014"}});

    // The numbering is reversed here: 0 means extrasystoles are present and 1 means none. The
    // tests for 0 further down depend on this.
    const int extrasystoles = Decide(1, {{0, f.Any(kStatementSupraventricularExtrasystoles, kStatementSupraventricularExtrasystolesOther, kStatementAberrantExtrasystoles, kStatementBlockedAtrialExtrasystoles, kStatementVentricularExtrasystoles, kStatementVentricularExtrasystolesOther, kStatementVentricularEctopyOther, kStatementAberrantExtrasystolesOther)}});
    AddFinding(items, "2_1_2_1", extrasystoles, {{0, "есть", "at0004"}, {1, kAbsentValue, "at0003"}});
    // The four rules together name the same eight statements as the test above, so this item is
    // written exactly when extrasystoles is 0. With ventricular and supraventricular ones both
    // reported, the state goes 2, then 3.
    AddIfDecided(items, "2_1_2_1_1",
                 Decide(kUndecided, {{2, f.Any(kStatementVentricularExtrasystoles, kStatementVentricularExtrasystolesOther, kStatementVentricularEctopyOther)}, {3, f.Any(kStatementSupraventricularExtrasystoles, kStatementSupraventricularExtrasystolesOther)}, {4, f.Has(kStatementBlockedAtrialExtrasystoles)}, {5, f.Any(kStatementAberrantExtrasystoles, kStatementAberrantExtrasystolesOther)}}),
                 {{2, "желудочковые", "at0008"},
                  {3, "наджелудочковые", "at0009"},
                  {4, "блокированные", "at0010"},
                  {5, "наджелудочковые с аберрацией", "at0011"}});
    // Without this guard an ECG with no extrasystoles would be reported as having monotopic ones,
    // since that is the default.
    if (extrasystoles == 0) {
        // Each origin has its own row, and the ventricular one comes from the composite rules, not
        // from the code-condition rows.
        const bool polytopic = (f.Has(kStatementSupraventricularExtrasystoles) && f.Us1(kCodeSvesPolytopic)) || (f.Has(kStatementAberrantExtrasystoles) && f.Us1(kCodeAberrantPolytopic)) || (f.Has(kStatementVentricularExtrasystoles) && f.Us5(kRuleVesPolytopic));
        AddFinding(items, "2_1_2_1_2", polytopic ? 1 : 0, {{0, "монотопные", "at0013"}, {1, "политопные", "at0014"}});
    }
    // There is no default text, so extrasystoles that are neither early nor interpolated leave the
    // item out. If both hold, interpolated wins.
    AddIfDecided(items, "2_1_2_1_3",
                 Decide(kUndecided, {{0, (f.Has(kStatementAberrantExtrasystoles) && f.Us1(kCodeAberrantEarly)) || (f.Has(kStatementVentricularExtrasystoles) && f.Us1(kCodeVesEarly))},
                                     {1, f.Any(kStatementVentricularExtrasystoles, kStatementVentricularEctopyOther) && f.Us1(kCodeVesInterpolated)}}),
                 {{0, "ранние", "at0016"}, {1, "интерполированные", "at0017"}});
    // There is only one possible text, so the item is added directly and its absence means no
    // pairs were found.
    if ((f.Has(kStatementSupraventricularExtrasystoles) && f.Us1(kCodeSvesPairs)) || (f.Has(kStatementAberrantExtrasystoles) && f.Us1(kCodeAberrantPairsDocument)) || (f.Any(kStatementVentricularExtrasystoles, kStatementVentricularEctopyOther) && f.Us1(kCodeVesPairs)))
        items.Add("2_1_2_1_4", "парные", "at0022");
    // Unordered is the default once extrasystoles exist. Trigeminy is tried after bigeminy and
    // wins when both rows are set.
    if (extrasystoles == 0)
        AddFinding(items, "2_1_2_1_6",
                   Decide(0, {{1, (f.Has(kStatementSupraventricularExtrasystoles) && f.Us1(kCodeSvesBigeminy)) || (f.Has(kStatementAberrantExtrasystoles) && f.Us1(kCodeAberrantBigeminy)) || (f.Has(kStatementVentricularExtrasystoles) && f.Us1(kCodeVesBigeminy))},
                              {2, (f.Has(kStatementSupraventricularExtrasystoles) && f.Us1(kCodeSvesTrigeminy)) || (f.Has(kStatementAberrantExtrasystoles) && f.Us1(kCodeAberrantTrigeminy)) || (f.Has(kStatementVentricularExtrasystoles) && f.Us1(kCodeVesTrigeminy))}}),
                   {{0, "неупорядоченные", "at0029"}, {1, "бигеминия", "at0030"}, {2, "тригеминия", "at0031"}});
    AddFinding(items, "2_1_2_2", Decide(0, {{1, f.Has(kStatementVentricularEctopyOther)}}), {{0, kAbsentValue, "at0035"}, {1, "есть", "at0036"}});
    // State 2 is not used; AddFinding looks states up by equality, so a gap does no harm. A fast
    // supraventricular episode gives 1 or 4 depending on the aberrant row, and atrial tachycardia
    // with block overrides everything before it.
    AddFinding(items, "2_1_2_3",
               Decide(0, {{1, f.Has(kStatementAtrialTachycardia) || (f.Has(kStatementSupraventricularTachycardiaEpisodes) && f.Us5(kRuleFastEpisode) && !f.Us1(kCodeAberrantSupraventricularEpisode))},
                          {3, f.VentricularOrigin() || (f.Has(kStatementVentricularRhythmEpisodes) && f.Us5(kRuleFastEpisode))},
                          {4, f.Has(kStatementSupraventricularTachycardiaEpisodes) && f.Us5(kRuleFastEpisode) && f.Us1(kCodeAberrantSupraventricularEpisode)},
                          {5, f.Has(kStatementAtrialTachycardiaWithBlock)}}),
               {{0, kAbsentValue, "at0043"},
                {1, "предсердная форма", "at0044"},
                {3, "желудочковая форма", "at0046"},
                {4, "наджелудочковая с аберрацией", "at0047"},
                {5, "предсердная тахикардия с АВ блокадой", "at0048"}});
}

void AddConduction(ItemList& items, const Findings& f) {
    AddFinding(items, "2_1_3_1", Decide(0, {{2, f.Has(kStatementSaBlockType1)}, {3, f.Has(kStatementSaBlockType2)}}),
               {{0, kAbsentValue, "at0002"},
                {2, "2 степени первый тип (с периодикой Самойлова-Венкенбаха)", "at0004"},
                {3, "2 степени второй тип", "at0005"}});
    AddFinding(items, "2_1_3_2", Decide(0, {{1, f.Has(kStatementFirstDegreeDelayOther)}}), {{0, kAbsentValue, "at0008"}, {1, "1 степени", "at0009"}});
    // The rules rise in degree, so the highest block present is reported: first degree together
    // with complete block goes 1, then 4.
    AddFinding(items, "2_1_3_3", Decide(0, {{1, f.Has(kStatementAvBlockFirstDegree)}, {2, f.Has(kStatementAvBlockMobitz1)}, {3, f.Has(kStatementAvBlockMobitz2)}, {4, f.Has(kStatementCompleteAvBlock)}}),
               {{0, kAbsentValue, "at0014"},
                {1, "1 степени", "at0015"},
                {2, "2 степени первый тип", "at0016"},
                {3, "2 степени второй тип", "at0017"},
                {4, "3 степени", "at0018"}});
    AddFinding(items, "2_1_3_4", Decide(0, {{1, f.Has(kStatementAvBlockFirstDegreeOther)}}), {{0, kAbsentValue, "at0039"}, {1, "есть", "at0040"}});
    AddFinding(items, "2_1_3_5", Decide(0, {{1, f.Has(kStatementFocalConductionBlock)}}), {{0, kAbsentValue, "at0020"}, {1, "есть", "at0021"}});
    // Transient and complete blocks of one branch share a code.
    AddFinding(items, "2_1_3_6",
               Decide(0, {{1, f.Has(kStatementRightBundleBranchBlock) && f.Us5(kRuleCompleteBlockWidth)},
                          {2, f.Has(kStatementRightBundleBranchBlock) && !f.Us5(kRuleCompleteBlockWidth)},
                          {3, f.Has(kStatementTransientRbbb)},
                          {4, f.Has(kStatementLeftBundleBranchBlock) && f.Us5(kRuleCompleteLbbb)},
                          {5, f.Has(kStatementLeftBundleBranchBlock) && !f.Us5(kRuleCompleteLbbb)},
                          {6, f.Has(kStatementTransientLbbb)},
                          {7, f.Has(kStatementLeftAnteriorFascicularBlock) && !f.Us2(kThresholdIncompleteAnteriorFascicular)},
                          {8, f.Has(kStatementLeftAnteriorFascicularBlock) && f.Us2(kThresholdIncompleteAnteriorFascicular)},
                          {9, f.Has(kStatementLeftPosteriorFascicularBlock)}}),
               {{0, kAbsentValue, "at0023"},
                {1, "блокада ПНПГ", "at0024"},
                {2, "неполная блокада ПНПГ", "at0025"},
                {3, "преходящая блокада ПНПГ", "at0024"},
                {4, "блокада ЛНПГ", "at0026"},
                {5, "неполная блокада ЛНПГ", "at0027"},
                {6, "преходящая блокада ЛНПГ", "at0026"},
                {7, "блокада ПВЛНПГ", "at0028"},
                {8, "неполная блокада ПВЛНПГ", "at0029"},
                {9, "блокада ЗВЛНПГ", "at0030"}});
    AddFinding(items, "2_1_3_7", Decide(0, {{1, f.Any(kStatementNonspecificIvcd, kStatementTransientIvcd)}}), {{0, kAbsentValue, "at0033"}, {1, "есть", "at0034"}});
    // The transient statement also sets the item above, so a "да" here comes with "есть" there.
    AddFinding(items, "2_1_3_8", Decide(0, {{1, f.Has(kStatementTransientIvcd)}}), {{0, kAbsentValue, "at0044"}, {1, "да", "at0045"}});
}

void AddAtrialAndHypertrophy(ItemList& items, const Findings& f) {
    // Flutter is left out on purpose of this state; it has its own item, "2_1_4_10", and flutter
    // alone writes no rate form.
    const int fibrillation = Decide(0, {{1, f.Any(kStatementAtrialFibrillation, kStatementAtrialFibrillationParoxysm)}});
    AddFinding(items, "2_1_4", fibrillation, {{0, kAbsentValue, "at0056"}, {1, "фибрилляция предсердий", "at0057"}});
    // Normosystolic is the default. For a paroxysm statement alone the code-condition rate rows
    // are not consulted: only the threshold row can change the form, and only to 2.
    if (fibrillation == 1)
        AddFinding(items, "2_1_4_1",
                   Decide(0, {{1, f.Any(kStatementAtrialFibrillation, kStatementAtrialFlutter) && f.Us1(kCodeRateLow)},
                              {2, f.Any(kStatementAtrialFibrillation, kStatementAtrialFlutter) && f.Us1(kCodeRateHigh)},
                              {2, f.Has(kStatementAtrialFibrillationParoxysm) && f.Us2(kThresholdFastEpisodeRate)}}),
                   {{0, "нормосистолическая", "at0064"},
                    {1, "брадисистолическая", "at0065"},
                    {2, "тахисистолическая", "at0066"}});
    AddFinding(items, "2_1_4_10", Decide(0, {{2, f.Has(kStatementAtrialFlutter)}}),
               {{0, kAbsentValue, "at0060"}, {2, "трепетание предсердий", "at0061"}});
    // One item holds one chamber, so the last match hides the others: right atrial overload with
    // left ventricular hypertrophy goes 1, then 4.
    AddFinding(items, "2_1_5",
               Decide(0, {{1, f.Has(kStatementRightAtrialOverload)}, {2, f.Any(kStatementRightVentricularHypertrophy, kStatementPossibleRvh)}, {3, f.Has(kStatementLeftAtrialOverload)}, {4, f.Any(kStatementLeftVentricularHypertrophy, kStatementPossibleLvh, kStatementLvhWithStT)}}),
               {{0, kAbsentValue, "at0002"},
                {1, "правого предсердия", "at0003"},
                {2, "правого желудочка", "at0004"},
                {3, "левого предсердия", "at0005"},
                {4, "левого желудочка", "at0006"}});
    AddFinding(items, "2_1_6", Decide(0, {{4, f.Has(kStatementLvhWithStT)}}), {{0, kAbsentValue, "at0008"}, {4, "левого желудочка", "at0012"}});
}

void AddIschaemiaAndFurther(ItemList& items, const Findings& f) {
    // Reversed numbering again: the start state 1 is the absent one.
    AddFinding(items, "2_1_7_1", Decide(1, {{0, f.Any(kStatementNonlocalisedIschaemia, kStatementStElevationOther)}}), {{0, "да", "at0015"}, {1, kAbsentValue, "at0016"}});
    // Subepicardial findings win over ST depression when both are reported.
    // kStatementStElevationOther feeds this item and the one above.
    AddFinding(items, "2_1_7_2", Decide(0, {{1, f.Any(kStatementStDepression, kStatementStDepressionStrong)}, {2, f.Any(kStatementStElevation, kStatementStElevationStrong, kStatementDeepNegativeT, kStatementNegativeT, kStatementStElevationOther)}}),
               {{0, kAbsentValue, "at0018"}, {1, "субэндокардиальная", "at0019"}, {2, "субэпикардиальная", "at0020"}});
    const bool infarction = f.AnyInfarction();
    AddFinding(items, "2_1_7_3", infarction ? 0 : 1, {{0, "да", "at0072"}, {1, kAbsentValue, "at0073"}});
    AddIfDecided(items, "2_1_7_3_1",
                 Decide(kUndecided, {{0, f.Any(kStatementNonQInfarction, kStatementHyperacuteInfarction)}, {1, f.Has(kStatementInfarction)}, {2, f.Any(kStatementScarInfarction, kStatementPossibleOldInfarction, kStatementPossibleScar, kStatementScarInfarctionOther)}}),
                 {{0, "без зубца Q", "at0025"}, {1, "с подъемом ST", "at0026"}, {2, "без подъема ST", "at0027"}});
    // The acute rule row splits the same two statements into 1 and 2, so one of them always holds
    // when either statement is present and replaces a hyperacute 0. A scar statement replaces them
    // all.
    AddIfDecided(items, "2_1_7_3_2",
                 Decide(kUndecided, {{0, f.Has(kStatementHyperacuteInfarction)},
                                     {1, f.Any(kStatementNonQInfarction, kStatementInfarction) && f.Us5(kRuleAcuteInfarction)},
                                     {2, f.Any(kStatementNonQInfarction, kStatementInfarction) && !f.Us5(kRuleAcuteInfarction)},
                                     {3, f.Any(kStatementScarInfarction, kStatementPossibleOldInfarction, kStatementPossibleScar, kStatementScarInfarctionOther)}}),
                 {{0, "острейшая", "at0029"}, {1, "острая", "at0030"}, {2, "подострая", "at0031"}, {3, "рубцевания", "at0032"}});
    // The guard is needed because InfarctionSite returns the undecided marker when no infarction
    // statement is present, and AddFinding would throw on it.
    if (infarction)
        AddFinding(items, "2_1_7_3_3", InfarctionSite(f),
                   {{0, "переднеперегородочный", "at0035"},
                    {1, "передне-верхушечный", "at0036"},
                    {2, "передне-боковой", "at0037"},
                    {3, "изолированный боковой", "at0038"},
                    {4, "заднедиафрагмальный (нижний)", "at0039"},
                    {5, "задне-базальный", "at0040"},
                    {6, "задне-боковой", "at0041"},
                    {7, "заднеперегородочный", "at0042"}});
    AddFinding(items, "2_1_8", Decide(0, {{1, f.Has(kStatementAcuteInjury)}, {2, f.Has(kStatementCoronarySyndromeWithoutSt)}}),
               {{0, kAbsentValue, "at0075"}, {1, "с подъемом ST", "at0076"}, {2, "без подъема ST", "at0077"}});
    // Pronounced changes are tried second and win over moderate ones.
    AddFinding(items, "2_1_9_1", Decide(0, {{1, f.Any(kStatementPeriInfarctIschaemia, kStatementIschaemicStTInternal, kStatementMildStT, kStatementModerateIschaemicStT, kStatementNonspecificStT, kStatementNonlocalisedIschaemia)}, {2, f.Any(kStatementPronouncedIschaemicStT, kStatementPronouncedStTOther)}}),
               {{0, kAbsentValue, "at0045"}, {1, "умеренные", "at0046"}, {2, "выраженные", "at0047"}});
    AddFinding(items, "2_1_9_3", Decide(0, {{1, f.Any(kStatementModerateIschaemicStT, kStatementMildStT) && f.Us2(kThresholdStTDetail)}}),
               {{0, kAbsentValue, "at0068"}, {1, "есть", "at0069"}});
    AddFinding(items, "2_1_9_4", Decide(0, {{1, f.Has(kStatementEarlyRepolarisation)}}), {{0, kAbsentValue, "at0058"}, {1, "есть", "at0059"}});
    // With low voltage in both lead groups only the chest text is written.
    AddIfDecided(items, "2_1_10_1", Decide(kUndecided, {{0, f.Has(kStatementLowVoltageLimbLeads)}, {1, f.Has(kStatementLowVoltageChestLeads)}}),
                 {{0, "низкоамплитудная ЭКГ от конечностей", "at0.125"},
                  {1, "низкоамплитудная ЭКГ в грудных отведениях", "at0.126"}});
    AddIfDecided(items, "2_1_10_2",
                 Decide(kUndecided, {{0, f.Has(kStatementRotationLeftVentricleForward)}, {1, f.Has(kStatementRotationRightVentricleForward)}, {2, f.Has(kStatementRotationApexBackward)}, {3, f.Has(kStatementRotationApexForward)}}),
                 {{0, "поворот сердца левым желудочком вперед", "at0.128"},
                  {1, "поворот сердца правым желудочком вперед", "at0.129"},
                  {2, "поворот сердца верхушкой назад", "at0.130"},
                  {3, "поворот сердца верхушкой вперед", "at0.131"}});
}

}  // namespace

// The call order fixes the document order and the I-numbers, because ItemList numbers items as
// they are added. Items left out use up no number, so a reader must find an item by its ID and not
// by its position.
void AddFindingItems(ItemList& items, const CodeListSource& source) {
    const Findings f(source);
    AddRhythmAndEctopy(items, f);
    AddConduction(items, f);
    AddAtrialAndHypertrophy(items, f);
    AddIschaemiaAndFurther(items, f);
}

}  // namespace ecg::xml
