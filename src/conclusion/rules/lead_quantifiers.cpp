// Lead quantifiers: one row decided over the leads of its lead list.
//
//   lead mode  quantifier        decided                       result
//   ---------  ----------------  ----------------------------  ------------------------
//   below 2    whole ECG         in lead 0                     the row's value
//   2          one lead          in the first listed lead,     the row's value; 0 when
//                                when it was recorded          the lead was not recorded
//   3..5       every lead        in each recorded listed lead  1 when it held in all of
//                                until one fails               them and in at least half
//                                                              as many as were missing
//   6 and up   a share           in each recorded listed lead  the number of leads with
//                                                              exactly 1, when it reaches
//                                                              the minimum and the share
//   11         most recorded     in each recorded listed lead  the number of leads with
//                                                              exactly 1, when it is more
//                                                              than half of the leads
//                                                              decided and reaches the
//                                                              minimum
//
// A share needs the leads that held plus the missing ones to reach the
// minimum m, the leads that held to reach 0.35 x m and, on a 12-lead ECG,
// 0.49 x m.  It counts only leads in which the row's value is exactly 1, so a
// stored result of an earlier share (a lead count of 2 or more) does not
// count.  The leads in which the row held are kept, up to three.
//
// On a recording of the limb leads and some chest leads (shown_leads.h) the
// leads not recorded count for nothing: the one lead not recorded, every
// lead with none failing and one not recorded, and a share whose holding
// leads fall short of the minimum that the leads not recorded could make
// up, show nothing (result 0, DecisionNotShown 1); so does a decision in a
// recorded lead that shows nothing.  A share holds there only where its
// holding leads reach the minimum.
//
// Most of the recorded leads counts against the leads the recording holds,
// not against the list: a property of most leads (the noise between
// the beats) is read alike through twelve leads, six limb leads or two.
// The leads not recorded, and a decision in a recorded lead that shows
// nothing, are left out on both sides of the count; with no listed lead
// decided it holds nowhere, and on a recording of the limb leads it then
// shows nothing.  Its minimum (0 for none) keeps it from holding on fewer
// leads than a property of most leads is read on.
#include <cstdint>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/rules/rule_engine.h"
#include "conclusion/tables/condition_evaluators.h"
#include "conclusion/tables/shown_leads.h"

namespace ecg {
namespace {

constexpr int16_t kOneLeadMode = 2;
constexpr int16_t kFirstShareMode = 6;
// Shares of the minimum the holding leads must reach, and the share on an
// ECG of all twelve leads.
constexpr long double kShare = 0.35;
constexpr long double kTwelveLeadShare = 0.49;
constexpr int kTwelveLeads = 12;

// The row of `kind` that its current-row reference designates, in `lead`.
void DecideInLead(uint8_t& value, int kind, int16_t lead) {
    CA().ecg.rules.DecisionNotShown = 0;
    switch (kind) {
    case 1: EvalCodeCondition(value, lead); break;
    case 2: EvalThresholdCondition(value, lead); break;
    case 3: EvalArithmeticCondition(value, lead); break;
    case 9: EvalDynamicsCondition(value, lead); break;
    case 5: EvalRule(value, lead, 0); break;
    default: break;  // no evaluator: nothing is decided
    }
}

void KeepLead(int16_t lead) {
    RuleStack& s = CA().ecg.rules;
    if (s.ConditionLeadCount < kRowLeadSlots) s.ConditionLeads[++s.ConditionLeadCount] = ToByte(lead);
}

// The whole ECG and the one-lead quantifier keep their lead alone, even
// when the row's decision ran a quantifier of its own (a nested rule over
// companion leads) that kept other leads meanwhile.
void KeepOnlyLead(int16_t lead) {
    RuleStack& s = CA().ecg.rules;
    s.ConditionLeadCount = 1;
    s.ConditionLeads[1] = ToByte(lead);
}

// Most of the recorded leads: `result` the number of listed leads in
// which the row held (exactly 1), 0 unless that is more than half of those
// decided and `minimum` or more.
void DecideInMostRecorded(uint8_t& result, int kind, int16_t minimum, Ott leads, bool limb_lead_recording) {
    RuleStack& s = CA().ecg.rules;
    result = 0;
    int decided = 0;
    uint8_t value = 0;
    for (int j = 1; j <= kLeadListLength && leads[j] > 0; ++j) {
        const int16_t lead = ToInt16(leads[j]);
        if (IsLeadAvailable(kind, lead) == 0) continue;
        DecideInLead(value, kind, lead);
        if (limb_lead_recording && s.DecisionNotShown != 0) continue;
        ++decided;
        if (value == 1) {
            ++result;
            KeepLead(lead);
        }
    }
    s.DecisionNotShown = limb_lead_recording && decided == 0 ? 1 : 0;
    if (2 * result <= decided || result < minimum) result = 0;
}

}  // namespace

void EvalInLeads(uint8_t& result, int kind, int16_t leadMode, int16_t minimum, Ott leads) {
    RuleStack& s = CA().ecg.rules;
    s.ConditionLeadCount = 0;
    const bool limb_lead_recording = ReadsLimbLeadRecording();

    if (leadMode < kOneLeadMode) {
        DecideInLead(result, kind, 0);
        KeepOnlyLead(0);
        return;
    }
    if (leadMode == kOneLeadMode) {
        const int16_t lead = ToInt16(leads[1]);
        if (lead == 0 || IsLeadAvailable(kind, lead) != 0) {
            DecideInLead(result, kind, lead);
            KeepOnlyLead(lead);
        } else {
            result = 0;
            s.DecisionNotShown = limb_lead_recording ? 1 : 0;
        }
        return;
    }

    if (leadMode == kLeadModeMostRecorded) {
        DecideInMostRecorded(result, kind, minimum, leads, limb_lead_recording);
        return;
    }

    const bool share = leadMode >= kFirstShareMode;
    result = 0;  // counts the leads in which the row held
    int skipped = 0;
    uint8_t value = 0;
    bool failed = false;
    for (int j = 1; j <= kLeadListLength && leads[j] > 0; ++j) {
        const int16_t lead = ToInt16(leads[j]);
        if (IsLeadAvailable(kind, lead) == 0) {
            ++skipped;
            continue;
        }
        DecideInLead(value, kind, lead);
        if (limb_lead_recording && s.DecisionNotShown != 0) {
            ++skipped;
            continue;
        }
        if (share) {
            if (value == 1) {
                ++result;
                KeepLead(lead);
            }
        } else if (value == 0) {
            result = 0;
            failed = true;
            break;
        } else {
            ++result;
            KeepLead(lead);
        }
    }

    s.DecisionNotShown = 0;
    if (limb_lead_recording) {
        // A lead not recorded shows nothing: every lead holds where none
        // failed and all were recorded, a share where its holding leads
        // reach the minimum.
        const bool shown = share ? result >= minimum || result + skipped < minimum : failed || skipped == 0;
        if (!shown) {
            result = 0;
            s.DecisionNotShown = 1;
            return;
        }
        if (share && result < minimum) result = 0;
        if (!share && result > 1) result = 1;
        return;
    }
    if (!share) {
        if (2 * result < skipped) result = 0;
        if (result > 1) result = 1;
        return;
    }
    const int m = minimum;
    if (result + skipped < m) result = 0;
    if (result < kShare * m) result = 0;
    if (WA().layout.LeadCount == kTwelveLeads && result < kTwelveLeadShare * m) result = 0;
}

}  // namespace ecg
