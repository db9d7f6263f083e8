// The texts of the explanations and table listings: the phrase-table slots
// they print, and the few fixed texts that the phrase table does not hold.
// A "base" slot is followed by its sub-table: the text of code v is slot
// base + v.
#pragma once

#include <string_view>

namespace ecg::explain {

// Sub-tables addressed by a code.
inline constexpr int kWallNameBase = 17;         // + wall 1..10: "передней" .. "нижней_т"
inline constexpr int kShapeColumnNameBase = 31;  // + column 15..21: " Возраст " .. "Симметр Т"
inline constexpr int kLeadModeBase = 53;         // + lead mode 1..10: "в этом  " .. "хоть в "
inline constexpr int kSenseBase = 63;            // + sense 1..3: " ", " не ", " или "
inline constexpr int kRelationBase = 67;         // + relation 1..5: " < " .. " отл"
inline constexpr int kCombineModeBase = 74;      // + mode 0..3: "нет вообще" .. "есть или искл."
inline constexpr int kWhichEcgBase = 78;         // + 0 "предыд.", + 1 "текущей"
inline constexpr int kColumnNameBase = 531;      // + column 1..46: "P+" .. "QTc"
inline constexpr int kLeadCodeNameBase = 577;    // + property 1..7: "P" .. "P"
inline constexpr int kPropertyNameBase = 832;    // + property 8..49: " Комплекс " .. " N:1"
inline constexpr int kRecommendationBase = 0;    // + level 0..8
inline constexpr int kDynamicsTextBase = 10;     // + change class 0..7

// Single slots.
inline constexpr int kOfListed = 882;          // " из указ. "
inline constexpr int kExceptListed = 883;      // " кроме указ. "
inline constexpr int kAgainstThis = 884;       // " против этого "
inline constexpr int kDurationOf = 885;        // " длит. "
inline constexpr int kBelow = 886;             // " ниже "
inline constexpr int kMillimetres = 887;       // " мм "
inline constexpr int kYears = 888;             // " лет "
inline constexpr int kDegrees = 889;           // " град "
inline constexpr int kSeconds = 890;           // " сек "
inline constexpr int kInEarlierEcg = 891;      // " в предыд.ЭКГ "
inline constexpr int kBy = 892;                // " на "
inline constexpr int kFirstEcg = 893;          // " 1-й ЭКГ "
inline constexpr int kSecondEcg = 894;         // " 2-ой ЭКГ "
inline constexpr int kIn = 895;                // " в "
inline constexpr int kEcg = 896;               // " ЭКГ "
inline constexpr int kWithoutWalls = 897;      // " без учёта лок. "
inline constexpr int kWhen = 898;              // " при "
inline constexpr int kOr = 899;                // " или "
inline constexpr int kAnd = 900;               // " и "
inline constexpr int kAnyOf = 901;             // " "
inline constexpr int kStrong = 902;            // " сильн. "
inline constexpr int kWeak = 903;              // " слаб. "
inline constexpr int kNot = 904;               // " не "
inline constexpr int kPhraseText = 905;        // " текст "
inline constexpr int kIf = 907;                // "      если "
inline constexpr int kAndIf = 908;             // "      и "
inline constexpr int kExcluding = 909;         // " исключить"
inline constexpr int kUnexplained = 910;       // " без объяснений "
inline constexpr int kBadAdvice = 911;         // " Рек.*** "
inline constexpr int kSuppressedBy = 912;      // " Подавл. "
inline constexpr int kExceptWhen = 913;        // " искл "
inline constexpr int kOnAppearance = 914;      // " при появл "
inline constexpr int kChangeGroup = 915;       // " дин. гр."
inline constexpr int kOnAbsence = 916;         // " при не рег "
inline constexpr int kLeadsWord = 917;         // " отв "
inline constexpr int kInLeads = 918;           // " в отв "
inline constexpr int kThresholdHeader = 920;   // " Усл.2."
inline constexpr int kTwoValueHeader = 921;    // " Усл.3."
inline constexpr int kInterLeadHeader = 922;   // " Усл.4."
inline constexpr int kCompositeHeader = 923;   // " Усл.5."
inline constexpr int kNotPrinted = 924;        // " Не печатать"
inline constexpr int kCommentHeader = 925;     // " Комм:"
inline constexpr int kReplacedBy = 926;        // " Замещ:"
inline constexpr int kBadRowNumber = 927;      // "       ******* не верен номер "
inline constexpr int kStatementHeader = 928;   // " Усл.7."
inline constexpr int kCountHeader = 929;       // " Усл.6."
inline constexpr int kAtLeast = 930;           // "       ( хоть "
inline constexpr int kConditionsClose = 931;   // " усл.) "
inline constexpr int kAfterStatement = 932;    // " после закл. "
inline constexpr int kBeforeStatement = 933;   // " до закл. "
inline constexpr int kInDynamics = 934;        // " В динамике "
inline constexpr int kRefinedBy = 935;         // " Уточн. "
inline constexpr int kIncreaseHeader = 936;    // " Усл.91."
inline constexpr int kIncreasesWhen = 937;     // " Усиливается при "
inline constexpr int kDecreasesWhen = 938;     // " Уменьшается при "
inline constexpr int kChangeRowsHeader = 939;  // " Усл.92."
inline constexpr int kAbsentValue = 686;       // "нет ": an AV conduction ratio of 1 found in the ECG

// Fixed texts outside the phrase table.
inline constexpr std::string_view kCodeHeader = "Усл.1.";
// Coded property 50, the fast-wide mark of the beats, and its two values.
inline constexpr std::string_view kFastWideRhythmName = " Быстр.ритм шир.QRS ";
inline constexpr std::string_view kFastWideMarked = " есть ";
inline constexpr std::string_view kFastWideNotMarked = " нет ";
// The coded property of a heart's complexes under muscle noise (the two
// values read as those of the fast-wide mark).
inline constexpr std::string_view kComplexesUnderNoiseName = " Комплексы под миошумом ";
inline constexpr std::string_view kComparisonHeader = "Усл.9.";
inline constexpr std::string_view kDynamicsHeader = "Усл.10.";
inline constexpr std::string_view kPhraseHeader = "Усл.8.";
inline constexpr std::string_view kGroupOutOfRange = " ******";   // Group outside 1..15
inline constexpr std::string_view kNumberOutOfRange = " *****";   // a row or column outside its table
inline constexpr std::string_view kRelationOutOfRange = " ***** ";
inline constexpr std::string_view kEmptyRecord = " *********";    // a row without content
inline constexpr std::string_view kBlankStatement = "*******";    // a statement without text
inline constexpr std::string_view kUsedMark = " ИСПОЛЬЗУЕТСЯ В ПРОГРАММЕ ! ";
inline constexpr std::string_view kWrongRuleKind = "неверно обращение к Pec56";

}  // namespace ecg::explain
