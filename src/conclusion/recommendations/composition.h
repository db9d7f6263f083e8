// The working state of one composition of the series recommendations and
// the routines its phases share: the block store, the grade, the dates
// already cited, the walls to name, and the texts that the phases join.
//
// A composition collects its findings as blocks of lines before anything is
// written: every block is one finding or one note, every line of a block one
// line of channel 2.  Line 1 of a block is its marker ("1" a finding, "3" a
// block that opens with a comparison header, "0" a further disappeared
// finding); the phases write the lines that follow.  At most ten blocks are
// collected; a phase that needs an eleventh stops the whole composition, and
// the output writes what was collected.
//
// Shared by recommendation_composer.cpp (entry, notes, disappeared and
// improved findings, output), change_row_findings.cpp (the change rows and
// overload rows), coded_findings.cpp (the coded findings) and
// st_lead_history.cpp (the ST-T lead history and the grades of the coded
// findings).  Nothing here outlives the call of ComposeRecommendations except
// the grade and the recommendation record, which live in the carried state.
#pragma once

#include <cstdint>
#include <string>

#include "base/checked.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/dynamics/dynamics.h"
#include "records/conclusion_records.h"

namespace ecg::advice {

// Blocks of one composition.
inline constexpr int kBlocks = 10;
// Lines of one block: ten, and an eleventh for the one ST-T block that holds
// every optional line and then the note on the earlier unblocked ECGs.
inline constexpr int kBlockLines = 11;
// Highest urgency grade; a grade never passes it.
inline constexpr int kTopGrade = 7;
// No series index cited yet.
inline constexpr int16_t kNoCitedEcg = -1;

// Fixed texts of the recommendations, by phrase slot.
namespace phrase {
inline constexpr int kRecommendationFirst = 10;   // rows 10..17: the recommendation by grade 0..7
inline constexpr int kWallNameBase = 17;          // wall w is named by row 17 + w
inline constexpr int kIncreased = 752;            // "-Увеличилась "
inline constexpr int kDecreased = 753;            // "-Снизилась "
inline constexpr int kNoChange = 756;             // " без динамики"
inline constexpr int kNotRegistered = 761;        // "-Не регистрируется "
inline constexpr int kWallsAntInf = 763;          // " обширн. передне-нижн."
inline constexpr int kWallsCircular = 765;        // " циркулярно-верхушечн."
inline constexpr int kWallsAnterior = 766;        // " обширн. передн."
inline constexpr int kWallArea = 767;             // " обл."
inline constexpr int kAlsoAgainstPrevious = 768;  // "     При этом отмечается по сравнению с предыдущей ЭКГ"
inline constexpr int kAgainstPreviousHead = 769;  // "     По сравнению с предыдущей ЭКГ"
inline constexpr int kAlsoAgainstBase = 770;      // "     При этом отмечается по сравнению с базовой ЭКГ"
inline constexpr int kAgainstBaseHead = 771;      // "     По сравнению с базовой ЭКГ "
inline constexpr int kLimbElectrodes = 773;       // "Возможно перепутаны электроды на руках"
inline constexpr int kChestElectrodes = 774;      // "Возможно смещены грудные электроды ("
inline constexpr int kAgainstPrevious = 775;      // "по сравнению с предыдущей ЭКГ"
inline constexpr int kAgainstBase = 776;          // "по сравнению с базовой ЭКГ"
inline constexpr int kAndBase = 777;              // " и базовой ЭКГ"
inline constexpr int kTransitionBecame = 778;     // "переходная зона стала "
inline constexpr int kAppearance = 779;           // " отмечается появление "
inline constexpr int kWorsening = 780;            // "-Ухудшается нарушение, возникшее "
inline constexpr int kPersisting = 781;           // "-Сохраняется нарушение, возникшее "
inline constexpr int kSlightlyBetter = 782;       // "с незначительным улучшением по сравнению с предыдущей ЭКГ"
inline constexpr int kEarlier = 783;              // " ранее "
inline constexpr int kTimesIn = 785;              // " раз, в "
inline constexpr int kPercentOfCases = 786;       // " % случ., "
inline constexpr int kOccurred = 787;             // "возникало "
inline constexpr int kTimes = 788;                // " раз."
inline constexpr int kAppeared = 789;             // "-Появилось "
inline constexpr int kQuestionable = 790;         // " под вопросом"
inline constexpr int kArisen = 791;               // ", возникшее "
inline constexpr int kLastingFor = 792;           // " cохраняется последние " (Latin c)
inline constexpr int kDaysOpen = 793;             // " дней ("
inline constexpr int kEcgs = 794;                 // " ЭКГ"
inline constexpr int kWhereby = 795;              // " при этом "
inline constexpr int kFurtherWorsening = 796;     // "дальнейшее ухудшение"
inline constexpr int kContinues = 797;            // "-Продолжается "
inline constexpr int kError = 808;                // " Ошибка"
inline constexpr int kStill = 809;                // "ещё "
inline constexpr int kBefore = 810;               // "ранее "
inline constexpr int kNeverBefore = 811;          // "такого нарушения не было "
inline constexpr int kWasBefore = 812;            // "такое нарушение было "
inline constexpr int kWorsened = 813;             // " ухудшалось "
inline constexpr int kButIn = 814;                // " но в "
inline constexpr int kFirstTime = 815;            // " впервые"
inline constexpr int kWas = 816;                  // " было "
inline constexpr int kBut = 817;                  // " но"
inline constexpr int kStLevelSeen = 818;          // " такой уровень ST ранее регистрировался в отв. "
inline constexpr int kNever = 819;                // "ни разу   "
inline constexpr int kTLevelSeen = 820;           // " такой уровень отр.T ранее регистрировался в отв. "
inline constexpr int kAlso = 821;                 // " При этом "
inline constexpr int kRepolarisationBetter = 822; // " улучшение процессов реполяризации"
inline constexpr int kBaseNoChange = 823;         // " при этом по сравнению с базовой ЭКГ"
inline constexpr int kAfterUnblocking = 824;      // " После разблокирования "
inline constexpr int kUnblockedClean = 825;       // " ранее при разблокировании было без нарушений "
inline constexpr int kWithBlock = 826;            // " При блокаде "
inline constexpr int kKeepsIncreasing = 827;      // "-Продолжает увеличиваться "
inline constexpr int kArisenFem = 828;            // " возникшая "
inline constexpr int kPersists = 829;             // "-Сохраняется "
inline constexpr int kNoOverloadBefore = 830;     // " ранее такой перегрузки не было "
inline constexpr int kOverloadBefore = 831;       // " ранее такая перегрузка была "
inline constexpr int kIfPain = 834;               // "Если есть боли,"
inline constexpr int kIfWorse = 835;              // "Если ухудшилось самочувствие,"
inline constexpr int kFirstLeadSet = 836;         // first ECG with such leads
inline constexpr int kFirstConduction = 838;      // first ECG with such conduction
inline constexpr int kQrsWidthBefore = 837;       // "такой длительности QRS был "
}  // namespace phrase

// Walls marked for AppendWallText, and walls already named: index = wall.
using WallFlags = CheckedArray<int16_t, 1, kHeartWalls>;

// One composition: the block store and the working values of the phases.
struct Composition {
    Composition(int16_t item, const SeriesItems& series) : n(item), items(series) {}

    int16_t n;                 // series index of the ECG being advised (1 or more)
    const SeriesItems& items;  // the snapshots and dates of the series

    CheckedArray<CheckedArray<std::string, 1, kBlockLines>, 1, kBlocks> Blocks;
    int16_t BlockCount = 0;  // blocks opened, 0..10
    int16_t LineIndex = 1;   // line of the current block the next piece goes to
    int16_t TopBlock = 0;    // block whose grade last raised the grade; 0 none
    bool Stopped = false;    // an eleventh block was asked for: no phase writes any more

    int16_t CitedEcg1 = kNoCitedEcg;  // the last two series indexes whose date was written
    int16_t CitedEcg2 = kNoCitedEcg;

    int16_t WallFindingGrade = 0;  // largest grade of the infarction and ST-T findings
    WallFlags WallMarks;           // walls the next AppendWallText names
    WallFlags ReportedWalls;       // 2: named by an infarction or ST-T block
    uint8_t RecommendationCodeCount = 0;

    bool PreviousHeaderWritten = false;
    bool BaseHeaderWritten = false;
    bool InfarctionReported = false;
    bool StReported = false;
    bool StWritten = false;
    bool BaseNoChangeWritten = false;

    // The comparison of an earlier ECG with its own predecessor while the
    // walks need it beside DynamicsResult, and the series statistics before
    // a finding's episode.
    din_rez DynamicsResultC;
    stat_rez SeriesStatementCountsSaved;
};

// --- shared state --------------------------------------------------------
inline int16_t& Grade() { return CA().carried.RecommendationGrade; }
inline const din_rez& ResultA() { return CA().carried.series.DynamicsResultA; }
inline const din_rez& ResultB() { return CA().carried.series.DynamicsResultB; }
inline din_rez& ScratchResult() { return CA().ecg.comparison.DynamicsResult; }
inline int16_t BaseIndex() { return CA().carried.series.BaseEcgIndex; }
inline const Usl7& StatementRow(int s) { return CA().tables.Statements[s]; }

// The snapshot of series item j (a RangeError outside the series).
const TDinamicParams& Snapshot(const Composition& c, int j);
// The low byte of the consultation mark of item j, also kept as the last
// mark read.
uint8_t ConsultingMark(const Composition& c, int j);
// Whole days from item a to item b.
int16_t Days(const Composition& c, int a, int b);
// "dd.mm.yy" of item j.
std::string ItemDateText(const Composition& c, int j);
// Whether `code` is one of the ten conclusion codes of item j.
bool ConclusionHasCode(const Composition& c, int j, int code);

// --- blocks --------------------------------------------------------------
// Opens the next block as the current one (LineIndex 1, nothing written);
// false, and the composition stopped, when ten blocks are open already.
bool OpenBlock(Composition& c);
// Line i of the current block.
std::string& BlockLine(Composition& c, int i);
// The line at LineIndex of the current block.
std::string& CurrentLine(Composition& c);
// Raises the grade to g (at most 7); the current block becomes the top block
// when it does.
void RaiseGrade(Composition& c, int g);
// A disappeared or improved finding: the grade becomes at least 1, the top
// block stays.
void GradeAtLeastOne();
// Records statement s among the codes of the recommendation record.
void RecordCode(Composition& c, int s);

// --- texts ---------------------------------------------------------------
// " от dd.mm.yy" of item j, or nothing when j is one of the last two items
// whose date was written; records j as cited.
std::string ReferenceDateText(Composition& c, int j);
// Opens the current block with the header of the findings no longer seen
// against the previous ECG (respectively improved against the base ECG),
// once per composition; LineIndex then points past it.
void PreviousComparisonHeader(Composition& c);
void BaseComparisonHeader(Composition& c);
// Appends the statement of change row `row` with its phrases to the current
// line and moves to the next line; the phrase flags are those of the current
// ECG (bank 1) or of the previous ECG (bank 2).
void AppendStatementText(Composition& c, int row, int bank);
// Appends the names of the walls marked in WallMarks to the current line.
void AppendWallText(Composition& c);
// A plain decimal integer.
std::string Num(long long v);

// --- phases --------------------------------------------------------------
// The findings of the change rows (T_92) and of the overload rows (T_91).
void ChangeRowFindings(Composition& c);
void OverloadFindings(Composition& c);
// Measurement change of change row k against the previous ECG (loaded into
// PreviousMeasurements): 2 worse, 1 better, 0 no relevant change.
int MeasurementChangeClass(int k);
// The rhythm, conduction, infarction and ST-T findings of kod_za 1..21.
void CodedFindings(Composition& c);

}  // namespace ecg::advice
