// The coded findings of the recommendations: the positions 1..21 of kod_za
// that appeared or worsened against the base ECG or the previous ECG.
// Positions 1..9 are rhythm and conduction findings, 10..15 infarction
// findings localised by wall in inf_, 16..21 ST-T findings localised by wall
// in rep_.  At most one infarction block is written, and as a rule one ST-T
// block; an ST-T finding whose walls the infarction block already named is
// left out.
//
// For each position: the group (the statement and those of its list) and
// the related list; the onset of the present episode sought back through the
// stored comparisons; the walk over ECGs taken as base at once; the finding
// sentence with the walls and, for an older episode, since when it lasts;
// the history before the episode ("0", "3" and the counts, the walls that
// are an exception, the ST and T lines of st_lead_history); the note on an
// ST-T improvement or on no change against the base; and the grade.

#include <algorithm>
#include <string>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/phrase_table.h"
#include "base/rounding.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/recommendations/coded_finding.h"
#include "conclusion/recommendations/composition.h"
#include "records/tpar.h"

namespace ecg::advice {
namespace {

constexpr int kHeartRate = tpar::ecg_field::kHeartRate;
constexpr int kQrs = tpar::ecg_field::kQrs;

// Positions of the rhythm findings counted by heart rate (1..4), of the QRS
// duration (5), of those counted by their related list (6..9), and of the
// one ST-T position without history (20).  Positions 17 and 18 weigh a fresh
// change as class 3.
constexpr int kLastRatePosition = 4;
constexpr int kQrsPosition = 5;
constexpr int kLastRhythmPosition = 9;
constexpr int kNoHistoryPosition = 20;
constexpr int kLastStGradedPosition = 19;  // 16..19: the ST positions of MaxSt
constexpr int kLastStNoChangePosition = 20;
constexpr int kFirstLeadHistoryPosition = 16;
constexpr int kLastLeadHistoryPosition = 18;
constexpr int kTransitionPositions[] = {22, 23};
// Statements whose new finding is written without "-Продолжается " or
// "-Появилось ", and those that are questionable below a class.
constexpr int kPlainOpeningStatements[] = {79, 80, 101};
constexpr int kQuestionableBelow7[] = {20, 72};
constexpr int kQuestionableBelow6 = 66;
constexpr int kQuestionableGrade7 = 7;
constexpr int kQuestionableGrade6 = 6;
// The related list of an ST-T finding: statements of advice class 4 (and
// statement 33) among the conclusion codes, except 16, 58, 63 and 65.
constexpr int kStAdviceClass = 4;
constexpr int kStAdviceStatement = 33;
constexpr int kStAdviceExcluded[] = {16, 58, 63, 65};
// Conclusion codes of the ECGs counted by heart rate, and by QRS duration.
constexpr int kRateCodes[] = {35, 55, 87};
constexpr int kQrsCodes[] = {5, 6, 7, 15, 24, 25};
constexpr float kFastRate = 90;
constexpr float kFastMargin = 5;
constexpr float kSlowRate = 50;
constexpr float kSlowMargin = 3;
constexpr long double kQrsMargin = 0.01;
// Classes: 2 present or worsened, 1 improved; a wall of rep_ above 2 is a
// marked ST-T change.
constexpr int kNewClass = 2;
constexpr int kImproved = 1;
constexpr int kMarkedStClass = 2;
constexpr int kPercentCap = 100;
constexpr int kReported = 2;

template <std::size_t N>
bool IsOneOf(int v, const int (&set)[N]) {
    return std::find(std::begin(set), std::end(set), v) != std::end(set);
}

bool IsSt(int k) { return k >= kFirstStPosition; }
bool IsInfarction(int k) { return k >= kFirstInfarctionPosition && k <= kLastInfarctionPosition; }
bool InList(const CodedFinding& f, int m) {
    for (int i = 1; i <= f.RelatedCount; ++i)
        if (f.L[i] == m) return true;
    return false;
}
int FirstPositionOf(int s) {
    for (int p = 1; p <= kDynamicsStatementPositions; ++p)
        if (DynamicsStatementCodes()[p] == s) return p;
    return 0;
}
const Uslp& Lists() { return CA().tables.StatementTables; }

CodedPhase Prepare(Composition& c) {
    CodedPhase p;
    const din_rez& a = ResultA();
    const din_rez& b = ResultB();
    p.TransitionImproved = b.kod_za[22] != 0 || b.kod_za[23] != 0;
    for (int w = 1; w <= kHeartWalls; ++w) {
        if (b.rep_[w] > 1) ++p.WorsenedWallCount;
        if (b.rep_[w] == kImproved) ++p.ImprovedWallCount;
    }
    for (int k = kFirstStPosition; k <= kLastStGradedPosition; ++k) {
        p.MaxStBase = std::max<int>(p.MaxStBase, a.kod_za[k]);
        p.MaxStPrevious = std::max<int>(p.MaxStPrevious, b.kod_za[k]);
    }
    // A marked ST-T change against the base that the previous comparison
    // already saw marked counts as present against the previous ECG too.
    if (p.MaxStPrevious < 2 && p.MaxStBase > 2 &&
        (!p.TransitionImproved || p.ImprovedWallCount - 1 <= p.WorsenedWallCount) &&
        b.kod_za[kLastStNoChangePosition] == 2 && c.n > 1) {
        ScratchResult() = Snapshot(c, c.n - 1).dp_rez_din;
        for (int w = 1; w <= kHeartWalls; ++w)
            if (b.rep_[w] > 1 && (ScratchResult().rep_[w] > 2 || a.rep_[w] > 2)) p.MaxStPrevious = 2;
    }
    return p;
}

void BuildLists(Composition& c, CodedFinding& f) {
    const Usl7& st = StatementRow(f.S);
    f.G[1] = ToInt16(f.S);
    f.GroupSize = 1;
    if (st.TableIndex > 0)
        for (int i = 1; i <= kRelatedStatements; ++i) {
            const int m = Lists().TableRows[st.TableIndex][i];
            if (m > 0 && m != st.Number) f.G[++f.GroupSize] = ToInt16(m);
        }
    f.RelatedCount = 0;
    if (!IsSt(f.k)) {
        if (st.AdviceValue2 > 0)
            for (int i = 1; i <= kRelatedStatements; ++i) {
                const int m = Lists().TableRows[st.AdviceValue2][i];
                if (m > 0) f.L[++f.RelatedCount] = ToInt16(m);
            }
        return;
    }
    for (int m = 1; m <= kStatementCount && f.RelatedCount < kRelatedStatements; ++m) {
        const Usl7& row = StatementRow(m);
        if (!(row.Text > " ")) continue;
        if (row.AdviceValue1 != kStAdviceClass && m != kStAdviceStatement) continue;
        if (IsOneOf(m, kStAdviceExcluded) || !ConclusionHasCode(c, c.n, m)) continue;
        if (row.TableIndex <= 0) continue;
        for (int i = 1; i <= kRelatedStatements && f.RelatedCount < kRelatedStatements; ++i) {
            const int m2 = Lists().TableRows[row.TableIndex][i];
            if (m2 > 0 && !InList(f, m2)) f.L[++f.RelatedCount] = ToInt16(m2);
        }
    }
}

// Whether some member of the group was found appeared (class 2) in `r`.
bool GroupAppearedIn(const CodedFinding& f, const din_rez& r) {
    for (int i = 1; i <= f.GroupSize; ++i) {
        const int p = FirstPositionOf(f.G[i]);
        if (p > 0 && r.kod_za[p] == kNewClass) return true;
    }
    return false;
}

// The first item of the present episode: the walk back over the stored
// comparisons of the earlier items ends at the first item that did not show
// the finding.
void FindOnset(Composition& c, CodedFinding& f) {
    const din_rez& a = ResultA();
    f.MaxUhUl = std::max(ResultA().Uh_Ul, ResultB().Uh_Ul);
    f.Since = 1;
    for (int j = c.n - 1; j >= 1; --j) {
        ScratchResult() = Snapshot(c, j).dp_rezdin_op;
        c.DynamicsResultC = Snapshot(c, j).dp_rez_din;
        const din_rez& r = ScratchResult();
        const din_rez& rc = c.DynamicsResultC;
        bool present = false;
        if (f.k < kFirstInfarctionPosition) {
            present = GroupAppearedIn(f, r) || GroupAppearedIn(f, rc);
        } else if (IsInfarction(f.k)) {
            for (int w = 1; w <= kHeartWalls; ++w)
                if (a.inf_[w] == kNewClass && (r.inf_[w] == kNewClass || rc.inf_[w] == kNewClass)) present = true;
        } else {
            const int u = std::max(r.Uh_Ul, rc.Uh_Ul);
            if (u > 3 || (u > 2 && f.MaxUhUl < 6))
                for (int w = 1; w <= kHeartWalls; ++w)
                    if (a.rep_[w] > kMarkedStClass && (r.rep_[w] > kMarkedStClass || rc.rep_[w] > kMarkedStClass))
                        present = true;
            f.MaxUhUl = std::max(f.MaxUhUl, u);
        }
        if (!present) {
            f.Since = j + 1;
            break;
        }
    }
    f.Days = Days(c, f.Since, c.n);
}

// False when the walk back over the items that showed the finding newly
// meets an item taken as base at once.
bool PassesConsultedItems(Composition& c, const CodedFinding& f) {
    const din_rez& b = ResultB();
    if (!(f.b < 2 && (f.k < kFirstStPosition || b.Uh_Ul < 3))) return true;
    for (int j = c.n - 1; j >= 1; --j) {
        if (ConsultingMark(c, j) != 0) return false;
        ScratchResult() = Snapshot(c, j).dp_rez_din;
        const din_rez& r = ScratchResult();
        bool newly = false;
        if (f.k < kFirstInfarctionPosition) {
            newly = GroupAppearedIn(f, r);
        } else if (IsInfarction(f.k)) {
            for (int w = 1; w <= kHeartWalls; ++w)
                if (r.inf_[w] == kNewClass && b.inf_[w] == kNewClass) newly = true;
        } else {
            for (int w = 1; w <= kHeartWalls; ++w)
                if (r.rep_[w] > kMarkedStClass && b.rep_[w] > kMarkedStClass) newly = true;
        }
        if (!newly) break;
    }
    return true;
}

// The comparison reference of a new finding's sentence.
std::string NewFindingReference(Composition& c, const CodedFinding& f) {
    const int n = c.n;
    const din_rez& a = ResultA();
    const din_rez& b = ResultB();
    const std::string previous = Phrase(phrase::kAgainstPrevious);
    const std::string base = Phrase(phrase::kAgainstBase);
    if (!IsSt(f.k)) {
        if (BaseIndex() != n - 1 && f.a > 1) {
            if (f.b < 2) return base + ReferenceDateText(c, BaseIndex()) + " ";
            std::string r = previous + ReferenceDateText(c, n - 1);
            r += Phrase(phrase::kAndBase) + ReferenceDateText(c, BaseIndex()) + " ";
            return r;
        }
        return previous + ReferenceDateText(c, n - 1) + " ";
    }
    const auto below2 = [](const din_rez& r) {
        for (int k = kFirstStPosition; k <= kLastStNoChangePosition; ++k)
            if (r.kod_za[k] >= 2) return false;
        return true;
    };
    if (BaseIndex() < n - 1 && below2(b)) return base + ReferenceDateText(c, BaseIndex()) + " ";
    if (BaseIndex() == n - 1 || below2(a)) return previous + ReferenceDateText(c, n - 1) + " ";
    std::string r = previous + ReferenceDateText(c, n - 1);
    r += Phrase(phrase::kAndBase) + ReferenceDateText(c, BaseIndex()) + " ";
    return r;
}

int FreshChangeClass(int k) { return (k == 17 || k == 18) ? 3 : 2; }

void MarkWalls(Composition& c, auto&& marked) {
    for (int w = 1; w <= kHeartWalls; ++w) c.WallMarks[w] = marked(w) ? 1 : 0;
}
bool AnyMarked(const Composition& c) {
    for (int w = 1; w <= kHeartWalls; ++w)
        if (c.WallMarks[w] != 0) return true;
    return false;
}

void WriteSentence(Composition& c, const CodedPhase& p, CodedFinding& f) {
    const int n = c.n;
    const din_rez& a = ResultA();
    const din_rez& b = ResultB();
    std::string& line = BlockLine(c, 2);
    if (f.Since == n) {
        if (IsOneOf(f.S, kPlainOpeningStatements) || CA().carried.series.PreviousCoversLeads == 0)
            line = "-";
        else
            line = Phrase(p.MaxStPrevious < 2 ? phrase::kContinues : phrase::kAppeared);
        line += NewFindingReference(c, f);
    } else {
        line = "-";
    }
    line += StatementRow(f.S).Text;
    if ((IsOneOf(f.S, kQuestionableBelow7) && f.g < kQuestionableGrade7) ||
        (f.S == kQuestionableBelow6 && f.g < kQuestionableGrade6))
        line += Phrase(phrase::kQuestionable);

    if (f.k >= kFirstInfarctionPosition) {
        if (IsInfarction(f.k))
            MarkWalls(c, [&](int w) { return a.inf_[w] == kNewClass || (f.Since == n && b.inf_[w] == kNewClass); });
        else
            MarkWalls(c, [&](int w) { return a.rep_[w] >= 2 || (f.Since == n && b.rep_[w] > 1); });
        for (int w = 1; w <= kHeartWalls; ++w)
            if (c.WallMarks[w] != 0) c.ReportedWalls[w] = kReported;
        AppendWallText(c);
    }
    RecordCode(c, f.S);
    f.ChangeClass = 0;
    if (f.Since == n && (p.MaxStPrevious > 1 || b.sm_bl_ma != 0)) f.ChangeClass = FreshChangeClass(f.k);

    if (f.Since < n) {
        line += Phrase(phrase::kArisen) + ItemDateText(c, f.Since) + Phrase(phrase::kLastingFor) + Num(f.Days) +
                Phrase(phrase::kDaysOpen) + Num(n - f.Since + 1) + Phrase(phrase::kEcgs) + ")";
        if (f.b < 2 && (!IsSt(f.k) || p.MaxStPrevious < 2)) {
            if (Days(c, f.Since, n) == 0) f.ChangeClass = FreshChangeClass(f.k);
        } else {
            line += Phrase(phrase::kWhereby);
            MarkWalls(c, [&](int w) { return b.rep_[w] >= 2 && a.rep_[w] >= 2; });
            if (AnyMarked(c)) {
                line += Phrase(phrase::kFurtherWorsening);
                AppendWallText(c);
            }
            MarkWalls(c, [&](int w) { return b.rep_[w] >= 2 && a.rep_[w] < 2; });
            if (AnyMarked(c)) {
                line += Phrase(phrase::kContinues);
                AppendWallText(c);
            }
            f.ChangeClass = (f.k == 17 || f.k == 18) && p.MaxStPrevious > 2 ? 3 : 2;
        }
    }
}

// The walls of an infarction or ST-T finding that its history is counted for.
bool WallConcerned(const CodedFinding& f, int w) {
    const din_rez& a = ResultA();
    const din_rez& b = ResultB();
    if (IsInfarction(f.k)) return a.inf_[w] == kNewClass || b.inf_[w] == kNewClass;
    if (a.rep_[w] >= 3 || b.rep_[w] >= 3) return true;
    return f.k >= 19 && (a.rep_[w] == 2 || b.rep_[w] == 2);
}

int StatementCountOver(const stat_rez& counts, const CheckedArray<int16_t, 1, kGroupSize>& list, int size) {
    int sum = 0;
    for (int i = 1; i <= size; ++i) sum += counts.stat_zakl[list[i]];
    return sum;
}

template <int N>
int WallCountOver(const stat_rez& counts, const CheckedArray<int16_t, 1, N>& list, int size, int w) {
    int sum = 0;
    for (int i = 1; i <= size; ++i) {
        const int code = StatementRow(list[i]).TwoDigitCode;
        if (code >= 1 && code <= 30) sum += counts.stat_lok[code][w];
    }
    return sum;
}

// Counts the history before the episode.  False when the finding has no
// list to count from: its block then ends with " Ошибка".
bool CountHistory(Composition& c, CodedFinding& f) {
    const int n = c.n;
    c.SeriesStatementCountsSaved = Snapshot(c, f.Since - 1).dp_stat_z;
    const stat_rez& saved = c.SeriesStatementCountsSaved;
    auto& previous = WA().meas.PreviousMeasurements;
    const auto& now = WA().meas.Measurements.Values[0];
    if (f.k <= kLastRatePosition) {
        const float hr = now[kHeartRate];
        for (int j = 0; j <= n - 1; ++j) {
            bool coded = false;
            for (int code : kRateCodes) coded = coded || ConclusionHasCode(c, j, code);
            if (!coded) continue;
            previous = Snapshot(c, j).dp_tpr;
            const float hrj = previous.Values[0][kHeartRate];
            if ((hr > kFastRate && hr - kFastMargin < hrj) || (hr < kSlowRate && hrj < hr + kSlowMargin)) ++f.PriorCount;
        }
    } else if (f.k == kQrsPosition) {
        const long double qrs = now[kQrs];
        for (int j = 0; j <= n - 1; ++j) {
            bool coded = false;
            for (int code : kQrsCodes) coded = coded || ConclusionHasCode(c, j, code);
            if (!coded) continue;
            previous = Snapshot(c, j).dp_tpr;
            if (qrs - kQrsMargin <= static_cast<long double>(previous.Values[0][kQrs])) ++f.PriorCount;
        }
    } else if (f.k <= kLastRhythmPosition) {
        if (f.RelatedCount == 0) return false;
        CheckedArray<int16_t, 1, kGroupSize> related;
        for (int i = 1; i <= f.RelatedCount; ++i) related[i] = f.L[i];
        f.PriorCount = StatementCountOver(saved, related, f.RelatedCount);
    }
    if (f.k <= kLastRhythmPosition) {
        f.PriorRowCount = StatementCountOver(saved, f.G, f.GroupSize);
    } else {
        if (StatementRow(f.S).TwoDigitCode == 0) return false;
        bool first = true;
        for (int w = 1; w <= kHeartWalls; ++w) {
            if (!WallConcerned(f, w)) continue;
            if (f.RelatedCount > 0) {
                f.WallPrior[w] = WallCountOver<kRelatedStatements>(saved, f.L, f.RelatedCount, w);
                f.PriorCount = first ? f.WallPrior[w] : std::max(f.PriorCount, f.WallPrior[w]);
                f.MinPrior = std::min(f.MinPrior, f.WallPrior[w]);
            }
            f.WallRowPrior[w] = WallCountOver<kGroupSize>(saved, f.G, f.GroupSize, w);
            f.PriorRowCount = first ? f.WallRowPrior[w] : std::max(f.PriorRowCount, f.WallRowPrior[w]);
            f.MinRowPrior = std::min(f.MinRowPrior, f.WallRowPrior[w]);
            first = false;
        }
    }
    f.PriorPercent = std::min(kPercentCap, static_cast<int>(RoundHalfEven(f.PriorCount * 100.0 / (f.Since + 1))));
    return true;
}

void WriteHistory(Composition& c, CodedFinding& f) {
    const int n = c.n;
    BlockLine(c, 4) = "3";
    std::string& h = BlockLine(c, 5);
    h = " " + std::string(f.Since < n ? Phrase(phrase::kStill) : "") + Phrase(phrase::kBefore);
    if (f.PriorCount == 0 && f.PriorRowCount == 0) {
        h += Phrase(phrase::kNeverBefore);
    } else {
        if (f.PriorCount > 0)
            h += Phrase(f.k == kQrsPosition ? phrase::kQrsWidthBefore : phrase::kWasBefore) + Num(f.PriorCount) +
                 Phrase(phrase::kTimesIn) + Num(f.PriorPercent) + Phrase(phrase::kPercentOfCases);
        if (f.PriorRowCount > 0 && f.k >= kFirstInfarctionPosition)
            h += Phrase(phrase::kWorsened) + Num(f.PriorRowCount) + Phrase(phrase::kTimes);
    }
    c.LineIndex = 5;

    // The walls whose own history is far below the finding's: they are named
    // as an exception.
    if (f.k >= kFirstInfarctionPosition && f.MinRowPrior < f.PriorRowCount * 0.5 && f.MinPrior < f.PriorCount * 0.5) {
        MarkWalls(c, [&](int w) {
            if (!WallConcerned(f, w)) return false;
            return (f.WallRowPrior[w] == f.MinRowPrior && f.WallPrior[w] < f.PriorCount * 0.5) ||
                   (f.WallRowPrior[w] < f.PriorRowCount * 0.5 && f.WallPrior[w] == f.MinPrior);
        });
        if (AnyMarked(c)) {
            ++c.LineIndex;
            CurrentLine(c) = Phrase(phrase::kButIn);
            AppendWallText(c);
            if (f.MinPrior == 0 && f.MinRowPrior == 0)
                CurrentLine(c) += Phrase(phrase::kFirstTime);
            else if (f.MinRowPrior < f.MinPrior)
                CurrentLine(c) += Phrase(phrase::kWas) + Num(f.MinPrior) + Phrase(phrase::kTimes);
            else
                CurrentLine(c) += Phrase(phrase::kWorsened) + Num(f.MinRowPrior) + Phrase(phrase::kTimes);
        }
    }
    ++c.LineIndex;
    CurrentLine(c) = "0";
    if (f.k >= kFirstLeadHistoryPosition && f.k <= kLastLeadHistoryPosition) WriteStTLines(c, f);
    ++c.LineIndex;
}

// The note after an ST-T finding: the walls that improved meanwhile, or no
// change against the base ECG.
void ImprovementNote(Composition& c, const CodedPhase& p, CodedFinding& f) {
    const int n = c.n;
    const din_rez& a = ResultA();
    const din_rez& b = ResultB();
    c.StWritten = true;
    MarkWalls(c, [](int) { return false; });
    bool improvedPrevious = false, improvedBase = false;
    if (b.kod_za[kTransitionPositions[0]] != 0 || b.kod_za[kTransitionPositions[1]] != 0) {
        for (int w = 1; w <= kHeartWalls; ++w)
            if (b.rep_[w] == kImproved) c.WallMarks[w] = 1;
        improvedPrevious = true;
    }
    if (a.kod_za[kTransitionPositions[0]] != 0 || a.kod_za[kTransitionPositions[1]] != 0) {
        for (int w = 1; w <= kHeartWalls; ++w)
            if (a.rep_[w] == kImproved && b.rep_[w] == 0) {
                c.WallMarks[w] = 1;
                improvedBase = true;
            }
    }
    if (!improvedPrevious && !improvedBase) {
        if (BaseIndex() == n - 1) return;
        for (int k = kLastRhythmPosition; k <= kLastCodedPosition; ++k)
            if (a.kod_za[k] != 0) return;
        CurrentLine(c) = Phrase(phrase::kBaseNoChange) + ReferenceDateText(c, BaseIndex()) + Phrase(phrase::kNoChange);
        ++c.LineIndex;
        c.BaseNoChangeWritten = true;
        return;
    }
    std::string& line = CurrentLine(c);
    line = Phrase(phrase::kAlso);
    if (!improvedPrevious)
        line += Phrase(phrase::kAgainstBase) + ReferenceDateText(c, BaseIndex());
    else if (BaseIndex() == n - 1 || !improvedBase)
        line += Phrase(phrase::kAgainstPrevious) + ReferenceDateText(c, n - 1);
    line += Phrase(phrase::kRepolarisationBetter);
    AppendWallText(c);
    ++c.LineIndex;
    if (p.MaxStPrevious < 2 && p.MaxStBase < 2 && f.ChangeClass == 0) f.ChangeClass = 1;
}

// One position; a position dropped before its block is opened may leave
// its family open for a later position.
void CodedPosition(Composition& c, const CodedPhase& p, int k) {
    const din_rez& a = ResultA();
    const din_rez& b = ResultB();
    CodedFinding f;
    f.k = k;
    f.a = a.kod_za[k];
    f.b = b.kod_za[k];
    if (f.a < 2 && f.b < 2) return;
    f.S = DynamicsStatementCodes()[k];
    if (f.S == 0) return;
    CA().ecg.current.StatementPtr = ToInt16(f.S);
    if (IsInfarction(k)) c.InfarctionReported = true;
    if (IsSt(k)) {
        bool open = false;
        for (int w = 1; w <= kHeartWalls; ++w) {
            if (c.ReportedWalls[w] >= kReported) continue;
            if ((f.b > 1 && b.rep_[w] > 1) || (f.a > 1 && a.rep_[w] > 1)) open = true;
        }
        if (!open) return;
        c.StReported = true;
    }
    BuildLists(c, f);
    FindOnset(c, f);
    if (!PassesConsultedItems(c, f)) {
        if (IsInfarction(k)) c.InfarctionReported = false;
        if (IsSt(k)) c.StReported = false;
        return;
    }
    if (IsSt(k) && b.sm_bl_ma == 0) {
        if (p.TransitionImproved &&
            (p.MaxStPrevious < 3 || (p.MaxStPrevious == 3 && p.WorsenedWallCount < p.ImprovedWallCount &&
                                     p.WorsenedWallCount < 2))) {
            c.StReported = false;
            if (f.b < 3) return;
        }
        if (p.MaxStPrevious == 0) return;
    }

    f.g = std::max(f.a, f.b);
    if (!OpenBlock(c)) return;
    f.block = c.BlockCount;
    BlockLine(c, 1) = "1";
    c.LineIndex = 2;
    WriteSentence(c, p, f);
    BlockLine(c, 3) = "0";
    c.LineIndex = 4;
    if (f.Since > 1 && k != kNoHistoryPosition) {
        if (!CountHistory(c, f)) {
            BlockLine(c, 4) = Phrase(phrase::kError);
            return;
        }
        if (k >= kFirstLeadHistoryPosition && k <= kLastLeadHistoryPosition) AnalyseStLeads(c, f);
        WriteHistory(c, f);
    }
    if (IsSt(k)) ImprovementNote(c, p, f);
    SettleCodedGrade(c, p, f);
}

}  // namespace

void CodedFindings(Composition& c) {
    const CodedPhase p = Prepare(c);
    for (int k = 1; k <= kLastCodedPosition && !c.Stopped; ++k) {
        if (IsInfarction(k) && c.InfarctionReported) continue;
        if (IsSt(k) && c.StReported) continue;
        CodedPosition(c, p, k);
    }
}

}  // namespace ecg::advice
