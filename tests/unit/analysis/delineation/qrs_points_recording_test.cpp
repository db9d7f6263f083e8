// QRS points of every lead and cycle on whole synthetic recordings: the
// beat pass and the T-wave stage run on the generated signal, then every
// lead of every cycle is delineated once, as the first round delineates it
// (anchor on the fused QRS onset, expected QRS end 40 samples later).  The
// QRS-onset side places point 6 on every path that does not fail, the
// QRS-end side point 13: a lead cycle with both has passed both sides.  (The
// lead's failure flag itself also reflects the ST-T measures.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "analysis/analysis_stages.h"
#include "analysis/delineation/delineation.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

struct LeadCycleResult {
    CheckedArray<int32_t, 1, kCyclePoints> points;
    CheckedArray<int16_t, 1, kCycleShapeCodes> codes;
};

class QrsPointsOnRecordings : public ProcessStateTest {
protected:
    void Run(const SyntheticEcgOptions& options) {
        ResetProcessState();
        LoadPhrases();
        ecg_ = GenerateSyntheticEcg(options);
        LoadAndRunBeatPassAndTWaveStage(ecg_);
        WorkArea& wa = WA();
        ASSERT_EQ(wa.run.AbortFlag, 0);
        ASSERT_EQ(wa.cycles.CycleCount[1], static_cast<int>(ecg_.beats.size()));

        results_.clear();
        DelineateEveryLeadOnce([&](int16_t lead, int16_t c) {
            const CycleDelineationWork& w = wa.cycle_work;
            if (w.CyclePoints[6] > 0 && w.CyclePoints[13] > 0) results_[{lead, c}] = {w.CyclePoints, w.CycleShapeCodes};
        });
    }

    // The apex of the annotated QRS wave whose name starts with one of the
    // letters (0 when the lead has none).
    static int WaveApex(const LeadAnnotation& a, const std::string& letters) {
        for (const QrsWaveMark& m : a.qrs)
            if (!m.name.empty() && letters.find(m.name[0]) != std::string::npos) return m.apex;
        return 0;
    }

    SyntheticEcg ecg_;
    std::map<std::pair<int, int>, LeadCycleResult> results_;
};

SyntheticEcgOptions QRsRecording() {
    SyntheticEcgOptions o;
    o.heart_rate_bpm = 75;
    o.lead_i = {0.08, -0.10, 0.90, -0.30, 0.20};
    o.lead_ii = {0.15, -0.10, 1.20, -0.30, 0.35};
    for (WaveAmplitudes& v : o.chest) v = {0.06, -0.10, 1.00, -0.30, 0.30};
    return o;
}

constexpr int kDrawnLeads[] = {1, 2, 7, 8, 9, 10, 11, 12};

}  // namespace

TEST_F(QrsPointsOnRecordings, PointsOfAqRSComplexInEveryDrawnLead) {
    Run(QRsRecording());
    const int cycles = WA().cycles.CycleCount[1];
    for (int c = 1; c <= cycles; ++c) {
        const BeatAnnotation& beat = ecg_.beats[static_cast<std::size_t>(c - 1)];
        for (const int lead : kDrawnLeads) {
            SCOPED_TRACE("lead " + std::to_string(lead) + ", cycle " + std::to_string(c));
            const auto it = results_.find({lead, c});
            ASSERT_NE(it, results_.end()) << "the lead cycle failed";
            const auto& p = it->second.points;
            const LeadAnnotation& a = beat.leads[static_cast<std::size_t>(lead - 1)];
            EXPECT_LE(std::abs(p[9] - beat.r_peak), 1);
            EXPECT_LE(std::abs(p[7] - WaveApex(a, "qQ")), 2);
            EXPECT_LE(std::abs(p[12] - WaveApex(a, "sS")), 2);
            EXPECT_EQ(it->second.codes[4], 3);
            EXPECT_LE(std::abs(p[6] - a.qrs_onset), 3);
            EXPECT_LE(std::abs(p[13] - a.qrs_end), 4);
        }
    }
}

TEST_F(QrsPointsOnRecordings, WithoutAQWaveTheComplexRisesStraightFromItsOnset) {
    SyntheticEcgOptions o = QRsRecording();
    for (int v = 0; v < 3; ++v) o.chest[static_cast<std::size_t>(v)].q = 0.0;
    Run(o);
    const int cycles = WA().cycles.CycleCount[1];
    for (int c = 1; c <= cycles; ++c) {
        const BeatAnnotation& beat = ecg_.beats[static_cast<std::size_t>(c - 1)];
        for (const int lead : kDrawnLeads) {
            SCOPED_TRACE("lead " + std::to_string(lead) + ", cycle " + std::to_string(c));
            const auto it = results_.find({lead, c});
            ASSERT_NE(it, results_.end()) << "the lead cycle failed";
            const auto& p = it->second.points;
            const LeadAnnotation& a = beat.leads[static_cast<std::size_t>(lead - 1)];
            if (lead >= 7 && lead <= 9) {
                EXPECT_EQ(p[7], 0);
                // The upstroke starts at the onset.
                EXPECT_EQ(p[8], p[6]);
            } else {
                EXPECT_LE(std::abs(p[7] - WaveApex(a, "qQ")), 2);
            }
            EXPECT_LE(std::abs(p[9] - beat.r_peak), 1);
            EXPECT_LE(std::abs(p[6] - a.qrs_onset), 3);
        }
    }
}

// Disturbed and irregular recordings run through the whole delineation
// stage, both rounds, without a run-time error.
TEST_F(QrsPointsOnRecordings, DisturbedRecordingsThroughBothRounds) {
    struct Case {
        const char* name;
        SyntheticEcgOptions options;
    };
    std::vector<Case> cases;
    {
        SyntheticEcgOptions o;
        o.noise_uv = 40;
        o.wander_uv = 300;
        cases.push_back({"noise and wander", o});
    }
    {
        SyntheticEcgOptions o;
        o.pacing = true;
        cases.push_back({"paced", o});
    }
    {
        SyntheticEcgOptions o;
        o.beats = WithVentricularBeats(0.8, 0.5, 3, 1, 14);
        cases.push_back({"ventricular beats", o});
    }
    {
        SyntheticEcgOptions o;
        o.atrial.rhythm = AtrialRhythm::kFibrillation;
        o.atrial.fibrillation_rr_spread_s = 0.2;
        cases.push_back({"fibrillation", o});
    }
    {
        SyntheticEcgOptions o;
        o.heart_rate_bpm = 150;
        o.chest[0] = {0.06, 0.0, 0.30, -0.60, 0.20, 0.50};
        cases.push_back({"fast, rSR' in V1", o});
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        LoadPhrases();
        ecg_ = GenerateSyntheticEcg(k.options);
        LoadIntoWorkArea(ecg_, WorkAreaLoadOptions{.pacemaker = k.options.pacing});
        WA().patient.PatientAge = 40;
        PrepareGroupBeats();
        if (WA().run.AbortFlag) continue;
        ProcessCycleTWaves();
        EXPECT_NO_THROW(DelineateCycles());
    }
}
