// The P wave of lead I against those of II and III in a fast rhythm of wide
// complexes: a negative P of I that II and III deny (I = II - III), or that
// an upright P of II and aVF beside a negative one of III denies, is
// cleared, and kept wherever one of the conditions fails, each on its bound.
#include <gtest/gtest.h>

#include "analysis/measurement/measurement_operations.h"
#include "analysis/pwave/pwave.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using LimbLeadPAgreement = ProcessStateTest;

struct Draw {
    const char* name;
    float pq = 0.28f;                        // s
    // At 250 samples per second, 100 samples are 0.4 s, or 150 beats per minute.
    int16_t mean_rr = 100;                   // samples, each group
    int32_t width = 40;                      // samples, every fused complex
    // Negative phases are entered as positive depths, so 0.42 here is a wave 0.42 mm below the
    // baseline.
    float i_pos = 0.0f, i_neg = 0.42f;       // mm
    float ii_pos = 1.3f, ii_neg = 0.0f;
    float iii_pos = 0.9f, iii_neg = 0.0f;
    float avf_pos = 0.0f, avf_neg = 0.0f;
    int groups = 1;
    // Zero gives group 2 the same mean RR as group 1.
    int16_t second_mean_rr = 0;              // samples, group 2 where set
    bool lead_iii = true;
    // Has no default, so each row states its own expected result.
    bool cleared;
};

void Set(const Draw& d) {
    WorkArea& wa = WA();
    wa.layout.GroupCount = static_cast<int16_t>(d.groups);
    wa.layout.ChannelsPerGroup = static_cast<int16_t>(12 / d.groups);
    wa.layout.LeadCount = 12;
    for (int k = 1; k <= 12; ++k) wa.layout.LeadOrder[k] = static_cast<int16_t>(k);
    // Lead III drops out of the lead order, with lead 7 listed twice, but its P values are still
    // written below. The row thus depends on the lead's presence, not on empty values.
    if (!d.lead_iii) wa.layout.LeadOrder[3] = 7;
    wa.pwave.dpq0 = d.pq;
    for (int g = 1; g <= d.groups; ++g) {
        // The mean RR is set directly and is independent of the onsets below, which stay 100
        // samples apart in every row.
        wa.beatpass.GroupMeanRrInterval[g] = g == 2 && d.second_mean_rr > 0 ? d.second_mean_rr : d.mean_rr;
        wa.cycles.CycleCount[g] = 5;
        for (int c = 1; c <= 5; ++c) {
            wa.beatpass.FusedQrsOnset[g][c] = 100 * c;
            // All five complexes get one width, so a row's width holds for the whole group: 30
            // samples are 0.12 s.
            wa.beatpass.FusedQrsEnd[g][c] = 100 * c + d.width;
        }
    }
    // Rows are indexed by lead number: 1 is I, 2 is II, 3 is III and 6 is aVF.
    auto& v = wa.meas.Measurements.Values;
    v[1][tpar::lead_field::kPPositive] = d.i_pos;
    v[1][tpar::lead_field::kPNegative] = d.i_neg;
    v[2][tpar::lead_field::kPPositive] = d.ii_pos;
    v[2][tpar::lead_field::kPNegative] = d.ii_neg;
    v[3][tpar::lead_field::kPPositive] = d.iii_pos;
    v[3][tpar::lead_field::kPNegative] = d.iii_neg;
    v[6][tpar::lead_field::kPPositive] = d.avf_pos;
    v[6][tpar::lead_field::kPNegative] = d.avf_neg;
    wa.pwave.Ap2[1] = d.i_neg;
}

TEST_F(LimbLeadPAgreement, NegativePOfLeadIDeniedByIIAndIIIIsCleared) {
    // Rows come in pairs around a bound, such as mean RR 152 against 153 or width 30 against 29.
    // In the aVF rows II exceeds III by less than 0.3 mm, so aVF decides: 1.16 - 1.0 = 0.16 mm
    // clears, 1.1 - 0.96 = 0.14 mm does not.
    const Draw draws[] = {
        {.name = "sinus P in II and III, the end of I's T read as P", .cleared = true},
        {.name = "two groups, both fast and wide", .groups = 2, .cleared = true},
        {.name = "mean RR 150 (100 per minute)", .mean_rr = 150, .cleared = true},
        {.name = "mean RR 152 (100 per minute, its peaks spread)", .mean_rr = 152, .cleared = true},
        {.name = "mean RR 153", .mean_rr = 153, .cleared = false},
        {.name = "second group at 153", .groups = 2, .second_mean_rr = 153, .cleared = false},
        {.name = "complexes 0.12 s", .width = 30, .cleared = true},
        {.name = "complexes 0.116 s", .width = 29, .cleared = false},
        {.name = "no PQ", .pq = 0.0f, .cleared = false},
        {.name = "II upright 0.3 mm, III 0", .ii_pos = 0.3f, .iii_pos = 0.0f, .cleared = true},
        {.name = "II upright under 0.3 mm", .ii_pos = 0.29f, .iii_pos = 0.0f, .cleared = false},
        {.name = "II two-phase", .ii_neg = 0.3f, .cleared = false},
        {.name = "III negative", .iii_neg = 0.3f, .cleared = false},
        {.name = "II 0.3 mm over III", .ii_pos = 1.2f, .iii_pos = 0.9f, .cleared = true},
        {.name = "II under 0.3 mm over III", .ii_pos = 1.1f, .iii_pos = 0.9f, .cleared = false},
        {.name = "II under 0.3 mm over III, 0.16 mm over an upright aVF",
         .ii_pos = 1.16f, .iii_pos = 0.9f, .avf_pos = 1.0f, .cleared = true},
        {.name = "II under 0.3 mm over III, under 0.15 mm over an upright aVF",
         .ii_pos = 1.1f, .iii_pos = 0.9f, .avf_pos = 0.96f, .cleared = false},
        {.name = "II under 0.3 mm over III, aVF under 0.3 mm",
         .ii_pos = 1.1f, .iii_pos = 0.9f, .avf_pos = 0.29f, .cleared = false},
        {.name = "I negative under 0.3 mm", .i_neg = 0.29f, .cleared = false},
        {.name = "I two-phase", .i_pos = 0.3f, .cleared = false},
        {.name = "III not recorded", .lead_iii = false, .cleared = false},
        {.name = "I and III negative, II and aVF upright",
         .iii_pos = 0.0f, .iii_neg = 0.44f, .avf_pos = 1.0f, .cleared = true},
        {.name = "I and III negative, aVF upright 0.3 mm",
         .iii_pos = 0.0f, .iii_neg = 0.3f, .avf_pos = 0.3f, .cleared = true},
        {.name = "I and III negative, aVF under 0.3 mm",
         .iii_pos = 0.0f, .iii_neg = 0.44f, .avf_pos = 0.29f, .cleared = false},
        {.name = "I and III negative, aVF two-phase",
         .iii_pos = 0.0f, .iii_neg = 0.44f, .avf_pos = 1.0f, .avf_neg = 0.3f, .cleared = false},
        {.name = "III two-phase, aVF upright",
         .iii_pos = 0.3f, .iii_neg = 0.44f, .avf_pos = 1.0f, .cleared = false},
        {.name = "I and III negative, aVF upright, II under 0.3 mm",
         .ii_pos = 0.29f, .iii_pos = 0.0f, .iii_neg = 0.44f, .avf_pos = 1.0f, .cleared = false},
    };
    for (const Draw& d : draws) {
        SCOPED_TRACE(d.name);
        // Without the reset, a phase code written for an earlier row could satisfy the check
        // below.
        ResetProcessState();
        Set(d);
        ClearLeadIPDeniedByLimbLeads();
        const auto& i = WA().meas.Measurements.Values[1];
        // Every row enters a nonzero negative P for lead I, so an exact zero can only come from
        // the call.
        EXPECT_EQ(i[tpar::lead_field::kPNegative] == 0.0f, d.cleared);
        // The phase code is checked for cleared rows only; kept rows assert nothing about it.
        if (d.cleared) {
            EXPECT_EQ(WA().meas.Measurements.LeadCodes[1][tpar::lead_code::kPPhase], 1);
        }
    }
}

}  // namespace
