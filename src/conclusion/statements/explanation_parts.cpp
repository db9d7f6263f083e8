// The parts every condition printer is made of: the name of a measurement
// column, a relation, a value in its column's unit, and the lead text of a
// row.
#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "base/text_encoding.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/statements/explanation_printers.h"
#include "conclusion/statements/explanation_texts.h"
#include "conclusion/tables/shown_leads.h"

namespace ecg {
namespace {

using namespace explain;

// Measurement columns by the unit their values are printed in.
bool InColumns(int32_t c, int32_t first, int32_t last) { return c >= first && c <= last; }
constexpr int kFirstColumn = 1;
constexpr int kLastColumn = 46;
constexpr int kAgeColumn = 15;
constexpr int kStColumn = 12;  // ST: a level below the threshold reads "below"

// Lead modes of a row (the quantifier of its leads).
constexpr int kModeInRuleLead = 1;     // in the enclosing rule's lead: no lead text
constexpr int kLastListMode = 5;       // 2..5 name the row's own list
constexpr int kModeAllButListed = 5;   // every lead but the listed ones: named, not marked
constexpr int kModeShareButListed = 8; // a share of the leads but the listed ones: not marked
constexpr int kModeShare = 6;          // at least the minimum of the listed leads
constexpr int kModePairs = 9;          // per-lead rule pairs: the listed leads
constexpr int kLastLeadMode = 10;

// Indentation of the listing format: one step per nesting level.
constexpr std::string_view kListingIndent = "        ";
constexpr std::string_view kNestingIndent = "    ";

void Write(std::string_view text) { ConclWrite(ONEECG, std::string(text)); }

// The share quantifiers name the leads in which the row held.
void WriteHeldLeads(int32_t lead_mode) {
    const RowLeads& held = CA().ecg.rules.ConditionLeads;
    Write(Phrase(kInLeads));
    for (int i = 1; i <= kRowLeadSlots; ++i) {
        const int lead = held[i];
        if (lead == 0) continue;
        Write(LeadName(lead) + " ");
        if (lead_mode != kModeShareButListed) MarkStatementLead(lead);
    }
}

// The share that more than half of the listed leads the recording holds,
// and at least `minimum` of them, makes: their least number.
int32_t MostOfTheRecordedLeads(int32_t minimum, const Ott& leads) {
    int32_t recorded = 0;
    for (int j = 1; j <= kLeadListLength; ++j)
        if (leads[j] > 0 && LeadRecorded(ToInt16(leads[j]))) ++recorded;
    return std::max(recorded / 2 + 1, minimum);
}

}  // namespace

bool ListingFormat() { return CA().ecg.explanation.ExplanationMode == 0; }

std::string LeadName(int lead) { return Cp1251FieldToString(WA().layout.LeadNames[lead]); }

void MarkStatementLead(int lead) {
    const ConclusionArea& ca = CA();
    const int16_t mode = ca.carried.DynamicsMode;
    if (mode != 1 && mode != 2) return;
    const int16_t statement = ca.ecg.current.StatementPtr;
    StatementLeadMarkTable& marks =
        mode == 1 ? CA().carried.StatementLeadMarksSingle : CA().ecg.explanation.StatementLeadMarks;
    marks[statement][lead] = 1;
}

void PrintParameterName(int32_t column) {
    if (!InColumns(column, kFirstColumn, kLastColumn)) {
        Write(kNumberOutOfRange);
    } else if (InColumns(column, 15, 21)) {
        Write(" " + Phrase(kShapeColumnNameBase + column));
    } else if (InColumns(column, 22, 30)) {
        Write(Phrase(kDurationOf) + Phrase(kColumnNameBase + column));
    } else {
        Write(" " + Phrase(kColumnNameBase + column));
    }
}

void PrintRelation(int32_t column, int32_t relation) {
    if (relation < 1 || relation > 5) {
        Write(kRelationOutOfRange);
    } else if (column == kStColumn && relation <= 2) {
        Write(Phrase(kBelow));
    } else {
        Write(Phrase(kRelationBase + relation));
    }
}

void PrintParameterValue(int32_t c, float value) {
    const long double x = value;
    if (!InColumns(c, kFirstColumn, kLastColumn)) return;
    if (InColumns(c, 1, 14) || InColumns(c, 39, 45)) {
        Write(FloatToStrPadded(4, 1, x) + Phrase(kMillimetres));  // amplitudes, mm
    } else if (c == kAgeColumn) {
        Write(FloatToStrPadded(3, 0, x) + Phrase(kYears));
    } else if (InColumns(c, 16, 21)) {
        Write(FloatToStrPadded(4, 0, x) + Phrase(kDegrees));  // axis and angles
    } else if (InColumns(c, 22, 30) || c == 37 || c == 38 || c == 46) {
        Write(FloatToStrPadded(5, 2, x) + Phrase(kSeconds));  // durations and intervals
    } else {
        Write(FloatToStrPadded(3, 0, x) + " ");  // 31..36: rates per minute, days
    }
}

void PrintQuotientCoefficient(float c) {
    const long double x = c;
    if (c != std::trunc(c))
        Write("1/" + FloatToStrPadded(3, 1, x) + " ");
    else if (c < 10.0f)
        Write("1/" + FloatToStrPadded(1, 0, x) + " ");
    else
        Write("1/" + FloatToStrPadded(2, 0, x) + " ");
}

// The explanation format names the leads of the quantifiers that count
// leads (the share modes) from the leads in which the row held, and those
// of the list modes (one lead, every listed lead, the per-lead pairs) from
// the row's list as far as the recording has them.  The listing format
// always prints the list with its quantifier.
void PrintConditionLeads(int caller_kind, int32_t mark, int32_t lead_mode, int32_t minimum, Ott leads) {
    if (lead_mode == 0) return;
    const bool listing = ListingFormat();
    if (!listing) {
        if (lead_mode == kModeInRuleLead) return;
        if (lead_mode > kLastListMode && lead_mode != kModePairs) {
            WriteHeldLeads(lead_mode);
            return;
        }
        if (lead_mode < 2) return;  // a negative mode names no leads
    } else if (caller_kind != 5 && (mark > 0 || lead_mode > 2)) {
        Write(kListingIndent);
        const int depth = CA().ecg.rules.RuleStackDepth;
        if (depth != 0)
            for (int i = 0; i <= depth; ++i) Write(kNestingIndent);
    }
    if (lead_mode == kLeadModeMostRecorded) {
        // Listed as the share it is on this recording.
        minimum = MostOfTheRecordedLeads(minimum, leads);
        lead_mode = kModeShare;
    }
    if (lead_mode < 1 || lead_mode > kLastLeadMode) ThrowIndexError(lead_mode, 1, kLastLeadMode);
    Write(" " + Phrase(kLeadModeBase + lead_mode));
    if (lead_mode == 6) Write(IntToStrPadded(minimum, 0));
    if (lead_mode == 7) Write(IntToStrPadded(minimum, 0) + Phrase(kOfListed));
    if (lead_mode == 8) Write(IntToStrPadded(minimum, 0) + Phrase(kExceptListed));
    if (lead_mode == 10) Write(IntToStrPadded(minimum, 0) + Phrase(kAgainstThis));
    Write(Phrase(kLeadsWord));
    const LeadLayoutState& layout = WA().layout;
    for (int j = 1; j <= kLeadListLength; ++j) {
        const int32_t lead = leads[j];
        if (lead <= 0) continue;
        for (int slot = 1; slot <= layout.LeadCount; ++slot) {
            if (layout.LeadOrder[slot] != lead) continue;
            Write(LeadName(lead) + " ");
            if (lead_mode != kModeAllButListed) MarkStatementLead(lead);
        }
    }
}

}  // namespace ecg
