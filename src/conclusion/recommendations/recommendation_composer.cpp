// The recommendations of a series item: its findings against the previous
// ECG and the base ECG collected as blocks, an urgency grade 0..7, and the
// output into conclusion channel 2.
//
// The phases run in this order, each on the blocks the ones before it left:
//   electrode notes       limb electrodes swapped, chest electrodes moved
//   change rows           findings of the change rows (change_row_findings)
//   coded findings        rhythm, conduction, infarction and ST-T findings
//                         with their walls (coded_findings, st_lead_history)
//   overloads             findings of the overload rows (change_row_findings)
//   no longer registered  findings gone since the previous ECG
//   improved              ST-T findings improved against the base ECG
//   output                the no-change lines, the blocks, the urgency marker
//                         and the recommendation line, the top block, and the
//                         management code of the snapshot
// A phase that asks for an eleventh block stops the collection; the output
// still runs.

#include <string>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/conclusion_lines.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/process_context.h"
#include "conclusion/recommendations/composition.h"
#include "conclusion/recommendations/recommendations.h"
#include "conclusion/tables/fixed_rows.h"
#include "records/tpar.h"

namespace ecg {
namespace advice {
namespace {

// Statement of swapped limb electrodes, and the kod_za position of the
// transition zone.
constexpr int kSwappedElectrodesStatement = 64;
constexpr int kTransitionPosition = 32;
// Status from which a statement is selected.
constexpr uint8_t kSelected = 2;
// Composite rule that marks an ECG whose conduction is seen for the first time.
constexpr int kFirstConductionRule = kChangeRuleNewConduction;
// Change rows, overload rows, and the kod_za positions of the findings that
// disappeared (22..32: ST-T improvement, 27 and above without walls; 28
// names the infarction walls) and that improved against the base (22..26).
constexpr int kFirstGonePosition = 22;
constexpr int kLastWallGonePosition = 26;
constexpr int kInfarctionWallsGonePosition = 28;
constexpr int kLastImprovedPosition = 26;
// Class of a finding that improved or disappeared.
constexpr uint8_t kImproved = 1;
// The marker of a finding block and of a disappeared finding's line.
constexpr const char* kFindingMarker = "1";
constexpr const char* kDividerMarker = "0";
// Grades below this are written with the text of grade 2; grade 6 opens
// with words chosen by the infarction and ST-T findings.
constexpr int kLowestWrittenGrade = 2;
constexpr int kPainGrade = 6;
// Client type of the series step.
constexpr uint8_t kSeriesClient = 1;
// Conclusion levels: 1 the normal class, 8 another recording advised.
constexpr int kNormalLevel = 1;
constexpr int kReRecordingLevel = 8;
// dp_takt: grades 0..2 as they are, 3..7 as 11..15.
constexpr int kCodedGradeFrom = 3;
constexpr int kCodedGradeOffset = 8;

void ElectrodeNotes(Composition& c) {
    const auto& v7 = CA().ecg.findings.FindingFlags.V7;
    if (v7[kSwappedElectrodesStatement] >= kSelected) {
        if (!OpenBlock(c)) return;
        BlockLine(c, 1) = kFindingMarker;
        BlockLine(c, 2) = "- " + Phrase(phrase::kLimbElectrodes);
    }
    const din_rez& a = ResultA();
    const din_rez& b = ResultB();
    if (a.kod_za[kTransitionPosition] > 1 || b.kod_za[kTransitionPosition] > 1) {
        if (!OpenBlock(c)) return;
        BlockLine(c, 1) = kFindingMarker;
        std::string reference;
        if (a.kod_za[kTransitionPosition] == 0)
            reference = Phrase(phrase::kAgainstPrevious) + ReferenceDateText(c, c.n - 1);
        else if (b.kod_za[kTransitionPosition] < 2)
            reference = Phrase(phrase::kAgainstBase) + ReferenceDateText(c, BaseIndex());
        else
            reference = Phrase(phrase::kAgainstPrevious) + ReferenceDateText(c, c.n - 1) + Phrase(phrase::kAndBase) +
                        ReferenceDateText(c, BaseIndex());
        BlockLine(c, 2) = "- " + Phrase(phrase::kChestElectrodes) + reference + Phrase(phrase::kTransitionBecame) +
                          "V" + Num(WA().meas.Measurements.EcgCodes[tpar::ecg_code::kTransitionZone]) + ")";
    }
}

// One block of a finding no longer registered against the previous ECG:
// the header (once), "0" and the line that `text` starts.
bool OpenGoneBlock(Composition& c) {
    if (!OpenBlock(c)) return false;
    c.LineIndex = 1;
    PreviousComparisonHeader(c);
    GradeAtLeastOne();
    CurrentLine(c) = kDividerMarker;
    ++c.LineIndex;
    return true;
}

void NoLongerRegistered(Composition& c) {
    c.PreviousHeaderWritten = false;
    CA().carried.PreviousStatementResults = Snapshot(c, c.n - 1).dp_din1;
    const din_rez& b = ResultB();
    const auto& t = CA().tables;
    for (int k = 1; k <= kChangeRows && !c.Stopped; ++k) {
        if (b.T_92[k] != kImproved) continue;
        // A row without a statement is never marked by the comparison.
        if (t.Ud92Record.RowStatement[k] < 1) continue;
        if (!OpenGoneBlock(c)) return;
        CurrentLine(c) = Phrase(phrase::kNotRegistered);
        AppendStatementText(c, k, 2);
    }
    for (int k = kFirstGonePosition; k <= kDynamicsStatementPositions && !c.Stopped; ++k) {
        if (b.kod_za[k] != kImproved) continue;
        if (!(k > kLastWallGonePosition || (b.sm_bl_ma == 0 && !c.StWritten))) continue;
        const int s = DynamicsStatementCodes()[k];
        if (s == 0) continue;
        if (k <= kLastWallGonePosition) {
            bool any = false;
            for (int w = 1; w <= kHeartWalls; ++w) {
                c.WallMarks[w] = b.rep_[w] == kImproved && c.ReportedWalls[w] < 2 ? 1 : 0;
                any = any || c.WallMarks[w] != 0;
            }
            if (!any) continue;
            c.StWritten = true;
        }
        if (!OpenGoneBlock(c)) return;
        CurrentLine(c) = "-" + StatementRow(s).Text;
        if (k <= kLastWallGonePosition) AppendWallText(c);
        if (k == kInfarctionWallsGonePosition) {
            for (int w = 1; w <= kHeartWalls; ++w) c.WallMarks[w] = b.inf_[w] == kImproved ? 1 : 0;
            AppendWallText(c);
        }
    }
    for (int k = 1; k <= kIncreaseDecreaseRows && !c.Stopped; ++k) {
        if (b.T_91[k] != kImproved) continue;
        if (!OpenGoneBlock(c)) return;
        CA().ecg.current.Ud91RecordPtr = ToInt16(k);
        CurrentLine(c) = Phrase(phrase::kDecreased) + t.Ud91Records[k].Text;
    }
}

void ImprovedAgainstBase(Composition& c) {
    c.BaseHeaderWritten = false;
    const din_rez& a = ResultA();
    const din_rez& b = ResultB();
    const auto& series = CA().carried.series;
    if (!((b.sm_bl_ma != 0 || series.PreviousCoversLeads == 0) && BaseIndex() != c.n - 1 && a.sm_bl_ma == 0))
        return;
    for (int k = kFirstGonePosition; k <= kLastImprovedPosition && !c.StWritten && !c.Stopped; ++k) {
        if (a.kod_za[k] != kImproved) continue;
        const int s = DynamicsStatementCodes()[k];
        if (s == 0) continue;
        GradeAtLeastOne();
        if (!OpenBlock(c)) return;
        c.LineIndex = 1;
        BaseComparisonHeader(c);
        CurrentLine(c) = kDividerMarker;
        ++c.LineIndex;
        CurrentLine(c) = "-" + StatementRow(s).Text;
        for (int w = 1; w <= kHeartWalls; ++w) c.WallMarks[w] = a.rep_[w] == kImproved ? 1 : 0;
        AppendWallText(c);
    }
}

void WriteBlock(Composition& c, int block) {
    for (int i = 1; i <= kBlockLines; ++i) {
        const std::string& line = c.Blocks[block][i];
        if (!line.empty()) ConclWriteLn(TAKTECG, line);
    }
}

// The conclusion level as the first-registration rules weigh it.  The level
// 8 advises another recording of all twelve leads: it is given to a
// recording of fewer leads in which nothing of the first abnormal class was
// found, and carries no urgency of its own, so it counts as the normal
// class.
int ConclusionUrgency() {
    const int level = CA().ecg.result.CoreConclusion.Level;
    return level == kReRecordingLevel ? kNormalLevel : level;
}

// Raises the grade to the conclusion's urgency for an ECG seen for the first
// time with its leads or its conduction.
void RaiseToConclusionLevel(Composition& c, int row) {
    const int level = ConclusionUrgency();
    Grade() = ToInt16(level < kTopGrade ? level : kTopGrade);
    c.TopBlock = 0;
    ConclWriteLn(TAKTECG, Phrase(row));
}

void Output(Composition& c) {
    const auto& series = CA().carried.series;
    const int n = c.n;
    const int level = ConclusionUrgency();
    ConclWriteLn(TAKTECG, MarkerLine(concl_marker::kSection));
    if (series.PreviousCoversLeads == 0 && series.BaseCoversLeads == 0 && Grade() < level)
        RaiseToConclusionLevel(c, phrase::kFirstLeadSet);
    else if ((series.PreviousCoversLeads == 0 || BaseIndex() == n - 1) &&
             CA().ecg.findings.FindingFlags.V5[kFirstConductionRule] != 0 && Grade() < level)
        RaiseToConclusionLevel(c, phrase::kFirstConduction);

    const din_rez& a = ResultA();
    const din_rez& b = ResultB();
    if (b.r_din == 0 && (a.r_din == 0 || series.PreviousCoversLeads == 1))
        ConclWriteLn(TAKTECG,
                     Phrase(phrase::kAgainstPreviousHead) + ReferenceDateText(c, n - 1) + Phrase(phrase::kNoChange));
    if (a.r_din == 0 && !c.BaseNoChangeWritten && BaseIndex() != n - 1 &&
        (b.r_din == 0 || series.BaseCoversLeads == 1))
        ConclWriteLn(TAKTECG,
                     Phrase(phrase::kAgainstBaseHead) + ReferenceDateText(c, BaseIndex()) + Phrase(phrase::kNoChange));

    for (int block = 1; block <= c.BlockCount; ++block)
        if (block != c.TopBlock) WriteBlock(c, block);
    ConclWriteLn(TAKTECG, MarkerLine(concl_marker::kMainEnd));

    Zaklu& record = CA().carried.RecommendationRecord;
    record.Level = ToByte(Grade());
    if (ConclusionProcess().ClientType == kSeriesClient) {
        ConclWriteLn(TAKTECG, MarkerLine(UrgencyMarker(Grade())));
        if (Grade() < kLowestWrittenGrade) Grade() = kLowestWrittenGrade;
        if (Grade() == kPainGrade)
            ConclWrite(TAKTECG, Phrase(c.WallFindingGrade < kPainGrade ? phrase::kIfWorse : phrase::kIfPain));
        ConclWriteLn(TAKTECG, Phrase(phrase::kRecommendationFirst + Grade()));
    }
    if (c.TopBlock > 0) WriteBlock(c, c.TopBlock);

    const int code = record.Level < kCodedGradeFrom ? record.Level : record.Level + kCodedGradeOffset;
    TDinamicParams& snap = c.items.Snapshots.at(static_cast<std::size_t>(n));
    snap.dp_takt = code;
    snap.dp_zu_din = record;
    ConclSetDir(TAKTECG);
}

}  // namespace

}  // namespace advice

void ComposeRecommendations(int16_t n, const SeriesItems& items) {
    using namespace advice;
    if (n < 1) return;
    if (static_cast<std::size_t>(n) >= items.Snapshots.size())
        ThrowIndexError(n, 0, static_cast<long long>(items.Snapshots.size()) - 1);
    ConclClear(TAKTECG);
    Grade() = 0;
    CA().carried.RecommendationRecord = Zaklu{};
    Composition c(n, items);

    ElectrodeNotes(c);
    if (!c.Stopped) ChangeRowFindings(c);
    if (!c.Stopped) CodedFindings(c);
    if (!c.Stopped) OverloadFindings(c);
    if (!c.Stopped) NoLongerRegistered(c);
    if (!c.Stopped) ImprovedAgainstBase(c);
    Output(c);
}

}  // namespace ecg
