// One coded finding of the recommendations: a position 1..21 of kod_za
// (1..9 rhythm and conduction, 10..15 infarction by wall in inf_, 16..21
// ST-T by wall in rep_) with the values its block is written and graded
// from.  Filled by coded_findings.cpp; the ST-T lead history and the grade
// rules of st_lead_history.cpp read and complete it.
#pragma once

#include <cstdint>

#include "base/checked.h"
#include "conclusion/recommendations/composition.h"

namespace ecg::advice {

// Positions of kod_za by family.
inline constexpr int kFirstInfarctionPosition = 10;
inline constexpr int kLastInfarctionPosition = 15;
inline constexpr int kFirstStPosition = 16;
inline constexpr int kLastStPosition = 21;
inline constexpr int kLastCodedPosition = 21;
// Statements in a finding's group (itself and eight related ones) and in its
// related list.
inline constexpr int kGroupSize = 1 + kRelatedStatements;
// Start of the wall minima of the history.
inline constexpr int16_t kNoMinimum = 32000;
// Start of the fewest recurrences of a lead level.
inline constexpr int16_t kNoRecurrence = 1000;
inline constexpr int kLeads = 12;

// Values of the phase, computed once before the positions are walked.
struct CodedPhase {
    bool TransitionImproved = false;  // the transition zone moved against the previous ECG
    int WorsenedWallCount = 0;        // walls with rep_ above 1 against the previous ECG
    int ImprovedWallCount = 0;        // walls with rep_ of 1 against the previous ECG
    int MaxStBase = 0;                // largest kod_za 16..19 against the base ECG
    int MaxStPrevious = 0;            // the same against the previous ECG
};

using LeadValues = CheckedArray<float, 1, kLeads>;
using LeadCounts = CheckedArray<int16_t, 1, kLeads>;
using WallCounts = CheckedArray<int32_t, 1, kHeartWalls>;

struct CodedFinding {
    int k = 0;   // position
    int S = 0;   // its statement
    int a = 0;   // class against the base ECG
    int b = 0;   // class against the previous ECG
    int g = 0;   // grade of the block
    int block = 0;

    // The statement and those of its list (the group), and the related list.
    CheckedArray<int16_t, 1, kGroupSize> G;
    int GroupSize = 0;
    CheckedArray<int16_t, 1, kRelatedStatements> L;
    int RelatedCount = 0;

    int Since = 0;  // first item of the present episode
    int Days = 0;   // days from item Since to the current item
    int PriorCount = 0;
    int PriorRowCount = 0;
    int PriorPercent = 0;
    int ChangeClass = 0;
    WallCounts WallPrior;
    WallCounts WallRowPrior;
    int MinPrior = kNoMinimum;
    int MinRowPrior = kNoMinimum;
    int MaxUhUl = 0;

    // The ST-T lead history: the new level per lead (0 none), how many
    // earlier ECGs showed it, and in what share of the episode.
    LeadValues StRise, StDepression, TNegative;
    LeadCounts StRiseSeen, StDepressionSeen, TNegativeSeen;
    LeadCounts StRisePercent, StDepressionPercent, TNegativePercent;
    int StLeadCount = 0;
    int TLeadCount = 0;
    int FewestRecurrences = kNoRecurrence;
};

// The lead analysis of positions 16..18 inside the history: the leads of the
// changed walls whose ST or negative T level is new, and how often earlier
// ECGs showed it.
void AnalyseStLeads(Composition& c, CodedFinding& f);
// The ST and T lines after the history's "0" line.
void WriteStTLines(Composition& c, const CodedFinding& f);
// The grade of a coded finding's block, raising the recommendation grade.
void SettleCodedGrade(Composition& c, const CodedPhase& p, CodedFinding& f);

}  // namespace ecg::advice
