// The ST-T lead history of a coded finding and the grade of every coded
// finding block.
//
// Lead history (ST positions 16..18): in the leads of the walls whose ST-T
// change is marked (rep_ above 2), a level is new when it passes the lead's
// limit and moved clearly against the earlier ECG: an ST elevation, an ST
// depression or a deeper negative T.  Each new level is then sought in every
// earlier ECG of the series; a lead keeps its level only when the level was
// seen in at most half the share of ECGs in which the finding itself was,
// and the ST and T lines name those leads with how often they were seen.
//
// Grade: the comparison's class, moderated by
//   bundle-branch block  an ST-T change that came with a block that appeared
//                        or disappeared ("После разблокирования ",
//                        " При блокаде ", or the note that earlier unblocked
//                        ECGs showed no change)
//   time                 rhythm findings older than the base gap, infarction
//                        findings seen often or lasting, ST-T findings lasting
//                        for days
//   frequency            ST-T findings often seen in the series are lowered,
//                        rare ones kept
//   transition zone      an ST-T change of walls that a moved transition zone
//                        explains is at most grade 6
// Lowering a grade takes 6 to 3 and any other grade one down.

#include <algorithm>
#include <string>

#include "analysis/finish/final_stage.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/phrase_table.h"
#include "base/rounding.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/dynamics/change_statements.h"
#include "conclusion/recommendations/coded_finding.h"
#include "conclusion/recommendations/composition.h"
#include "conclusion/statements/explanation_printers.h"
#include "records/tpar.h"

namespace ecg::advice {
namespace {

constexpr int kSt = tpar::lead_field::kSt;
constexpr int kStAngle = tpar::lead_field::kStAngle;
constexpr int kTNegative = tpar::lead_field::kTNegative;
constexpr int kQrs = tpar::ecg_field::kQrs;
constexpr int kTransitionZone = tpar::ecg_code::kTransitionZone;

// Steps of a new level against the earlier ECG, mm, and of the negative T
// as a ratio; the ST angle bounds of an elevation and a depression, widened
// for the earlier ECGs of the history.
constexpr long double kStStep = 0.4;
constexpr long double kTStep = 0.8;
constexpr long double kTDeeper = 1.25;
constexpr long double kTShallower = 0.85;
constexpr float kRiseAngle = 7;
constexpr float kDepressionAngle = 2;
constexpr float kSeenRiseAngle = 10;
constexpr float kSeenDepressionAngle = 4;
constexpr long double kHalf = 0.5;

// Marked ST-T change of a wall.
constexpr int kMarkedStClass = 2;
// Bundle-branch block: the change rows of a block that disappeared, the
// statements of a complete block, and the QRS of one.
constexpr int kUnblockedRows[] = {35, 38};
constexpr int kBlockStatements[] = {24, 25};
constexpr long double kBlockedQrs = 0.12;
constexpr int kUnblockingsSought = 2;
constexpr uint8_t kQrsNarrowed = 1;
constexpr int kTransitionPosition = 32;

// Localisation of statement m in wall w of an ECG's statement results.
uint8_t Localised(const din_& r, int m, int w) { return r.Localisation[m][w + 1]; }

int Percent(int count, int since) { return RoundHalfEven(count * 100.0 / (since + 1)); }

void TestLeads(CodedFinding& f, int lead) {
    const auto& now = WA().meas.Measurements.Values[lead];
    const auto& before = WA().meas.PreviousMeasurements.Values[lead];
    const float st = now[kSt], angle = now[kStAngle], tn = now[kTNegative];
    const long double stp = before[kSt], tnp = before[kTNegative];
    if (st >= LeadLimitTable1()[lead] && angle >= -kRiseAngle && angle <= kRiseAngle && st > stp + kStStep)
        f.StRise[lead] = st;
    if (st <= -LeadLimitTable2()[lead] && angle < kDepressionAngle && st < stp - kStStep) f.StDepression[lead] = st;
    if (tn >= LeadLimitTable2()[lead] && tn > tnp + kTStep && tn > kTDeeper * tnp) f.TNegative[lead] = tn;
}

// Tests the leads of every wall whose change is marked in `r`, against the
// measurements of item j.
void TestWallLeads(Composition& c, CodedFinding& f, const din_rez& r, int j) {
    bool any = false;
    for (int w = 1; w <= kHeartWalls; ++w) any = any || r.rep_[w] > kMarkedStClass;
    if (!any) return;
    WA().meas.PreviousMeasurements = Snapshot(c, j).dp_tpr;
    for (int w = 1; w <= kHeartWalls; ++w) {
        if (r.rep_[w] <= kMarkedStClass) continue;
        for (int i = 1; i <= comparison::kWallLeadSlots; ++i) {
            const int lead = comparison::WallLead(w, i);
            if (lead != 0) TestLeads(f, lead);
        }
    }
}

// Keeps the levels seen in at most half the share of the finding itself.
void KeepRareLevels(LeadValues& level, const LeadCounts& seen, const LeadCounts& percent, const CodedFinding& f,
                    int& count, int& fewest, bool rise) {
    for (int lead = 1; lead <= kLeads; ++lead) {
        const bool present = rise ? level[lead] > 0 : level[lead] < 0;
        if (present && percent[lead] <= f.PriorPercent * kHalf) {
            count = 1;
            fewest = std::min<int>(fewest, seen[lead]);
        } else {
            level[lead] = 0;
        }
    }
}

void Lower(int& g) { g = g == 6 ? 3 : g - 1; }

// Any marked wall w of `b` or `a` where some statement of the related list
// was present and localised in the results `r`.
bool RelatedListShowsWall(const CodedFinding& f, const din_& r) {
    const din_rez& a = ResultA();
    const din_rez& b = ResultB();
    for (int w = 1; w <= kHeartWalls; ++w) {
        if (!(b.rep_[w] > kMarkedStClass || a.rep_[w] > kMarkedStClass)) continue;
        for (int i = 1; i <= f.RelatedCount; ++i)
            if (r.Status[f.L[i]] > 2 && Localised(r, f.L[i], w) != 0) return true;
    }
    return false;
}

void BundleBranchRule(Composition& c, const CodedPhase& p, CodedFinding& f) {
    const int n = c.n;
    const din_rez& b = ResultB();
    const int dp = Days(c, n - 1, n);
    if (p.MaxStPrevious < 3 && dp != 0 && f.Days > 14) return;
    if (b.T_92[kUnblockedRows[0]] == 1 || b.T_92[kUnblockedRows[1]] == 1) {
        c.Blocks[f.block][2] = Phrase(phrase::kAfterUnblocking) + c.Blocks[f.block][2];
        ++f.g;
        return;
    }
    const auto& v7 = CA().ecg.findings.FindingFlags.V7;
    const long double qrs = WA().meas.Measurements.Values[0][kQrs];
    if (!((v7[kBlockStatements[0]] > 2 || v7[kBlockStatements[1]] > 2) && qrs >= kBlockedQrs)) return;
    int met = 0;
    bool hit = false;
    for (int j = n - 1; j >= 1 && met < kUnblockingsSought; --j) {
        c.DynamicsResultC = Snapshot(c, j).dp_rez_din;
        if (c.DynamicsResultC.sm_bl_ma == kQrsNarrowed) {
            ++met;
            ScratchResult() = Snapshot(c, j).dp_rezdin_op;
            for (int w = 1; w <= kHeartWalls; ++w)
                if (ScratchResult().rep_[w] > kMarkedStClass) hit = true;
        } else if (f.RelatedCount > 0) {
            // Read from the earlier ECG's snapshot itself: the current ECG's
            // statement results stay its own, for the phases after this one
            // and for the snapshot the series stores.
            if (RelatedListShowsWall(f, Snapshot(c, j).dp_din1)) hit = true;
        }
    }
    if (met == 0 || hit) {
        if (p.MaxStPrevious < 3 && (f.Days > 4 || (f.Days < 1 && dp != 0))) return;
        c.Blocks[f.block][2] = Phrase(phrase::kWithBlock) + c.Blocks[f.block][2];
    } else {
        CurrentLine(c) = Phrase(phrase::kUnblockedClean);
        ++c.LineIndex;
    }
}

void RhythmRule(Composition& c, CodedFinding& f) {
    const int n = c.n;
    const int dp = Days(c, n - 1, n);
    if (!(dp > 1 && f.b < 2 && BaseIndex() >= 0 && ResultB().sm_bl_ma == 0 && f.g != 5)) return;
    const int db = Days(c, BaseIndex(), n);
    if (db > 20 && dp > 3)
        f.g = f.g < 4 ? 2 : 3;
    else if (db > 10)
        f.g = f.g - 1;
}

void InfarctionRule(CodedFinding& f) {
    if ((f.k == 10 || f.k == 11) && f.PriorCount > 2)
        f.g = 3;
    else if (f.k == 12 && (f.PriorRowCount > 2 || (f.PriorCount > 1 && f.ChangeClass < 2)))
        f.g = 3;
    else if (f.Days > 4 && ((f.g == 6 && f.ChangeClass < 2) || (f.g == 7 && f.ChangeClass == 1)))
        Lower(f.g);
}

bool BaseShowsMarkedSt(Composition& c, const CodedPhase& p) { return p.MaxStBase > 2 && BaseIndex() != c.n - 1; }

void FrequencyRule(Composition& c, const CodedPhase& p, CodedFinding& f) {
    const int P = f.PriorCount, R = f.PriorRowCount, pct = f.PriorPercent, F = f.FewestRecurrences;
    if (P >= 16 && pct >= 51 && F >= 1 && f.MinRowPrior >= 1 && f.MinPrior >= 6) {
        Lower(f.g);
        return;
    }
    if (P >= 6 && pct >= 26 && F >= 3 && f.MinRowPrior >= 1 && f.MinPrior >= 1) {
        Lower(f.g);
        return;
    }
    const bool frequent = (pct >= 20 && P >= 5) || (pct >= 25 && P >= 4) || (pct >= 50 && P >= 3 && f.g != 5);
    const bool rare = (f.MinRowPrior <= 0 && f.MinPrior <= 0) ||
                      (R <= 3 && f.ChangeClass >= 2 && (R <= 0 || BaseShowsMarkedSt(c, p))) ||
                      ((f.ChangeClass >= 3 || ResultB().kod_za[17] >= 2) &&
                       (pct < 40 || P < 4 || BaseShowsMarkedSt(c, p))) ||
                      !frequent || f.StLeadCount != 0 || f.TLeadCount != 0 || (f.g < 4 && p.MaxStPrevious >= 2);
    if (!rare) {
        if (f.g == 7 && pct >= 50 && R > 3 && f.ChangeClass < 3) f.g = 6;
        Lower(f.g);
        return;
    }
    const bool repeated = (f.MinRowPrior > 4 && R > 5 && P > 4) || (f.MinRowPrior > 3 && R > 4 && pct > 20 && P > 6) ||
                          (f.MinRowPrior > 1 && R > 3 && pct > 40 && P > 7) ||
                          (f.MinRowPrior > 1 && R > 2 && pct > 70 && P > 9);
    if (repeated && f.StLeadCount == 0 && f.TLeadCount == 0) {
        if (f.g == 7)
            f.g = 6;
        else if (f.g == 6)
            f.g = 3;
        else if (f.g == 4 || f.g == 5)
            f.g = f.g - 1;
    }
}

// An ST-T change whose walls all may follow from a moved transition zone is
// at most grade 6.
void TransitionZoneRule(CodedFinding& f) {
    const din_rez& a = ResultA();
    const din_rez& b = ResultB();
    if (!((f.a < 2 || a.kod_za[kTransitionPosition] != 0) && (f.b < 2 || b.kod_za[kTransitionPosition] != 0)))
        return;
    const int zone = WA().meas.Measurements.EcgCodes[kTransitionZone];
    const int zonep = WA().meas.PreviousMeasurements.EcgCodes[kTransitionZone];
    for (int w = 1; w <= 6; ++w) {
        if (!(a.rep_[w] >= 2 || b.rep_[w] >= 2)) continue;
        if (w == 1 || w == 2 || w == 6) return;
        if (w == 3 && zone > 2 && zonep > 2) return;
        if (w == 4 && zone < 4 && zonep < 4) return;
        if (w == 5 && zone < 5 && zonep < 5) return;
    }
    if (f.g == 7) f.g = 6;
}

void StRule(Composition& c, const CodedPhase& p, CodedFinding& f) {
    const int n = c.n;
    const int dp = Days(c, n - 1, n);
    const bool quiet = ResultB().sm_bl_ma == 0;
    if (f.ChangeClass == 1 || (f.ChangeClass == 0 && p.TransitionImproved && quiet)) {
        if (f.Days > 7 && dp > 2)
            f.g = f.g < 4 ? 2 : 3;
        else if (f.Days >= 8 || (f.Days >= 5 && dp >= 1))
            Lower(f.g);
    } else if (f.ChangeClass < 2 && p.MaxStPrevious < 2 && quiet) {
        if (f.Days > 20 && dp > 3)
            f.g = f.g < 4 ? 2 : 3;
        else if (f.Days >= 21 || (f.Days >= 11 && dp >= 2))
            Lower(f.g);
    }
    if (f.Days > 4 && f.ChangeClass < 3 && f.g == 7) f.g = 6;
    if (f.k == 19 && f.Days > 2 && dp > 2 && f.ChangeClass < 2) f.g = 2;
    FrequencyRule(c, p, f);
    TransitionZoneRule(f);
}

}  // namespace

void AnalyseStLeads(Composition& c, CodedFinding& f) {
    const int n = c.n;
    f.StRise.Fill(0.0f);
    f.StDepression.Fill(0.0f);
    f.TNegative.Fill(0.0f);
    f.StRiseSeen.Fill(int16_t{0});
    f.StDepressionSeen.Fill(int16_t{0});
    f.TNegativeSeen.Fill(int16_t{0});
    f.StLeadCount = f.TLeadCount = 0;
    f.FewestRecurrences = kNoRecurrence;
    TestWallLeads(c, f, ResultA(), BaseIndex());
    TestWallLeads(c, f, ResultB(), n - 1);
    for (int lead = 1; lead <= kLeads; ++lead) {
        if (f.StRise[lead] > 0 || f.StDepression[lead] < 0) ++f.StLeadCount;
        if (f.TNegative[lead] > 0) ++f.TLeadCount;
    }
    if (f.StLeadCount == 0 && f.TLeadCount == 0) return;
    for (int j = 0; j <= n - 1; ++j) {
        WA().meas.PreviousMeasurements = Snapshot(c, j).dp_tpr;
        const auto& m = WA().meas.PreviousMeasurements.Values;
        for (int lead = 1; lead <= kLeads; ++lead) {
            const long double stj = m[lead][kSt];
            const float angle = m[lead][kStAngle];
            const long double tnj = m[lead][kTNegative];
            if (f.StRise[lead] > 0 && stj >= f.StRise[lead] - kStStep && angle >= -kSeenRiseAngle &&
                angle <= kSeenRiseAngle)
                f.StRiseSeen[lead] = ToInt16(f.StRiseSeen[lead] + 1);
            if (f.StDepression[lead] < 0 && stj <= f.StDepression[lead] + kStStep && angle < kSeenDepressionAngle)
                f.StDepressionSeen[lead] = ToInt16(f.StDepressionSeen[lead] + 1);
            if (f.TNegative[lead] > 0 && !(tnj < f.TNegative[lead] - kTStep && tnj < kTShallower * f.TNegative[lead]))
                f.TNegativeSeen[lead] = ToInt16(f.TNegativeSeen[lead] + 1);
        }
    }
    for (int lead = 1; lead <= kLeads; ++lead) {
        f.StRisePercent[lead] = ToInt16(Percent(f.StRiseSeen[lead], f.Since));
        f.StDepressionPercent[lead] = ToInt16(Percent(f.StDepressionSeen[lead], f.Since));
        f.TNegativePercent[lead] = ToInt16(Percent(f.TNegativeSeen[lead], f.Since));
    }
    if (f.StLeadCount > 0) {
        f.StLeadCount = 0;
        KeepRareLevels(f.StRise, f.StRiseSeen, f.StRisePercent, f, f.StLeadCount, f.FewestRecurrences, true);
        KeepRareLevels(f.StDepression, f.StDepressionSeen, f.StDepressionPercent, f, f.StLeadCount,
                       f.FewestRecurrences, false);
    }
    if (f.TLeadCount > 0) {
        f.TLeadCount = 0;
        KeepRareLevels(f.TNegative, f.TNegativeSeen, f.TNegativePercent, f, f.TLeadCount, f.FewestRecurrences, true);
    }
}

void WriteStTLines(Composition& c, const CodedFinding& f) {
    const bool but = (f.RelatedCount == 0 || f.PriorCount != 0) && (f.RelatedCount != 0 || f.PriorRowCount != 0);
    const std::string opening = but ? Phrase(phrase::kBut) : std::string();
    const auto seenText = [](int seen) { return seen == 0 ? Phrase(phrase::kNever) : Num(seen) + Phrase(phrase::kTimes); };
    if (f.StLeadCount > 0) {
        ++c.LineIndex;
        std::string line = opening + Phrase(phrase::kStLevelSeen);
        for (int lead = 1; lead <= kLeads; ++lead)
            if (f.StRise[lead] > 0 || f.StDepression[lead] < 0)
                line += LeadName(lead) + " " + seenText(f.StRiseSeen[lead] + f.StDepressionSeen[lead]);
        CurrentLine(c) = line;
    }
    if (f.TLeadCount > 0) {
        ++c.LineIndex;
        std::string line = opening + Phrase(phrase::kTLevelSeen);
        for (int lead = 1; lead <= kLeads; ++lead)
            if (f.TNegative[lead] > 0) line += LeadName(lead) + " " + seenText(f.TNegativeSeen[lead]);
        CurrentLine(c) = line;
    }
}

void SettleCodedGrade(Composition& c, const CodedPhase& p, CodedFinding& f) {
    if (f.k >= kFirstStPosition && f.k <= 19 && f.g < 7) BundleBranchRule(c, p, f);
    if (f.k < kFirstInfarctionPosition)
        RhythmRule(c, f);
    else if (f.k <= kLastInfarctionPosition)
        InfarctionRule(f);
    else
        StRule(c, p, f);
    if (f.k >= kFirstInfarctionPosition) c.WallFindingGrade = ToInt16(std::max<int>(c.WallFindingGrade, f.g));
    RaiseGrade(c, f.g);
}

}  // namespace ecg::advice
