// The P-wave stage on whole synthetic recordings: the beat pass and the
// T-wave stage run on the generated signal, then every lead of every cycle
// is delineated once, as the first round delineates it, and the P points,
// type and parameters are held against the generator's annotations.
// Heights are stored in millimetres (10 signal units), durations in seconds
// (250 samples).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "analysis/delineation/delineation.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

struct LeadCycleP {
    CheckedArray<int32_t, 1, kCyclePoints> points;
    CheckedArray<float, 1, kCycleMeasures> params;
    int type = 0;       // shape code 1
    int two_humps = 0;  // shape code 7
    uint8_t failed = 0;
};

class PWaveOnRecordings : public ProcessStateTest {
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
            LeadCycleP r;
            for (int k = 1; k <= kCyclePoints; ++k) r.points[k] = wa.points.LeadCyclePoints[lead][c][k];
            for (int k = 1; k <= kCycleMeasures; ++k) r.params[k] = wa.points.CycleMeasures[lead][c][k];
            r.type = wa.points.LeadCycleShapeCodes[lead][c][1];
            r.two_humps = wa.points.LeadCycleShapeCodes[lead][c][7];
            r.failed = wa.points.DelineationFailed[lead][c];
            results_[{lead, c}] = r;
        });
    }
    const LeadCycleP& At(int lead, int cycle) const { return results_.at({lead, cycle}); }
    const BeatAnnotation& Beat(int cycle) const { return ecg_.beats[static_cast<std::size_t>(cycle - 1)]; }
    static const LeadAnnotation& Lead(const BeatAnnotation& b, int lead) {
        return b.leads[static_cast<std::size_t>(lead - 1)];
    }
    int Cycles() const { return WA().cycles.CycleCount[1]; }

    SyntheticEcg ecg_;
    std::map<std::pair<int, int>, LeadCycleP> results_;
};

// Leads 1..12 in standard order.
constexpr int kI = 1, kII = 2, kIII = 3, kAVR = 4, kAVF = 6, kV1 = 7, kV2 = 8, kV3 = 9, kV4 = 10, kV5 = 11,
              kV6 = 12;

int Samples(float seconds) { return static_cast<int>(std::lround(seconds * 250)); }

std::string Describe(const LeadCycleP& r) {
    std::string t = "points";
    for (int k = 1; k <= 9; ++k) t += " " + std::to_string(k) + ":" + std::to_string(r.points[k]);
    t += " | type " + std::to_string(r.type) + " code7 " + std::to_string(r.two_humps) + " f1 " +
         std::to_string(r.params[1]) + " f2 " + std::to_string(r.params[2]) + " f17 " + std::to_string(r.params[17]) +
         " f24 " + std::to_string(r.params[24] * 250) + " f25 " + std::to_string(r.params[25] * 250) + " failed " +
         std::to_string(r.failed);
    return t;
}

}  // namespace

// A clean recording at 75 per minute, every cycle after the first (whose
// window starts at the record's start): the P type of each lead from the
// generator's P heights (I 8, II 15, III 7, aVR -11.5, V1..V6 6 units) and
// the apex on the generator's.  aVL, whose QRS is too small for a lead
// cycle class below 4, is not delineated at all.  The onset choice by angle finds the onset of II and aVF on
// the Gaussian flank: the onset within 4 samples and the interval to the QRS
// onset within 4.  The refined ends stop where the Gaussian flanks leave the
// isoline by 2 units, so the P duration falls short of the generator's by
// 6 samples in II (height 15) and by 7 in the lower aVF (height 11).
TEST_F(PWaveOnRecordings, CleanRecordingAt75PerMinute) {
    SyntheticEcgOptions o;
    Run(o);
    const std::map<int, int> types{{kI, 2},  {kII, 2}, {kIII, 2}, {kAVR, 3}, {kAVF, 2},
                                   {kV1, 2}, {kV2, 2}, {kV3, 2},  {kV4, 2},  {kV5, 2}, {kV6, 2}};
    for (int c = 2; c <= Cycles(); ++c) {
        const BeatAnnotation& b = Beat(c);
        for (const auto& [lead, type] : types) {
            SCOPED_TRACE("lead " + std::to_string(lead) + ", cycle " + std::to_string(c));
            const LeadCycleP& r = At(lead, c);
            ASSERT_EQ(r.failed, 0) << Describe(r);
            EXPECT_EQ(r.type, type) << Describe(r);
            if (type >= 2) {
                EXPECT_LE(std::abs(r.points[4] - b.p_peak), 2) << Describe(r);
            }
            for (const int k : {2, 3}) EXPECT_EQ(r.points[k], 0) << Describe(r);
        }
        for (const int lead : {kII, kAVF}) {
            SCOPED_TRACE("onset of lead " + std::to_string(lead) + ", cycle " + std::to_string(c));
            const LeadCycleP& r = At(lead, c);
            EXPECT_LE(std::abs(r.points[1] - b.p_onset), 4) << Describe(r);
            EXPECT_LE(std::abs(Samples(r.params[25]) - (b.qrs_onset - b.p_onset)), 4) << Describe(r);
            const int shortfall = lead == kII ? 6 : 7;
            EXPECT_NEAR(Samples(r.params[24]), b.p_end - b.p_onset - shortfall, 1) << Describe(r);
        }
    }
}

// P forms drawn in every lead: inverted (type 3, the apex at the trough),
// biphasic (type 4, both heights above 0, point 3 on the earlier phase),
// notched (two humps 48 ms apart: shape code 7 = 5 in every lead, the onset
// chosen by angle now placing II's onset before the earlier hump too), and beats without a P
// wave (points 2 to 5 cleared, point 1 at the window's start, type 1).
TEST_F(PWaveOnRecordings, InvertedBiphasicNotchedAndMissingPWaves) {
    enum Form { kInverted, kBiphasic, kNotched, kMissing };
    for (const Form form : {kInverted, kBiphasic, kNotched, kMissing}) {
        SCOPED_TRACE("form " + std::to_string(form));
        SyntheticEcgOptions o;
        for (int i = 0; i < 10; ++i) {
            BeatPlan b;
            if (form == kInverted) b.p_scale = -1.0;
            if (form == kBiphasic) b.p_form = PForm::kBiphasic;
            if (form == kNotched) b.p_form = PForm::kNotched;
            if (form == kMissing && i % 2 == 1) b.kind = BeatKind::kAbsentP;
            o.beats.push_back(b);
        }
        Run(o);
        for (int c = 2; c <= Cycles(); ++c) {
            const BeatAnnotation& b = Beat(c);
            for (const int lead : {kI, kII, kAVF, kV1}) {
                SCOPED_TRACE("lead " + std::to_string(lead) + ", cycle " + std::to_string(c));
                const LeadCycleP& r = At(lead, c);
                ASSERT_EQ(r.failed, 0) << Describe(r);
                const auto& p = r.points;
                switch (form) {
                    case kInverted:
                        EXPECT_EQ(r.type, 3) << Describe(r);
                        EXPECT_LE(std::abs(p[4] - b.p_peak), 3) << Describe(r);
                        EXPECT_GT(r.params[2], 0.0f);
                        EXPECT_EQ(r.params[1], 0.0f);
                        break;
                    case kBiphasic:
                        EXPECT_EQ(r.type, 4) << Describe(r);
                        EXPECT_GT(r.params[1], 0.0f);
                        EXPECT_GT(r.params[2], 0.0f);
                        EXPECT_LE(std::abs(p[1] - b.p_onset), 2) << Describe(r);
                        EXPECT_LT(p[1], p[3]);
                        EXPECT_LT(p[3], p[4]);
                        EXPECT_LT(p[4], p[6]);
                        break;
                    case kNotched:
                        EXPECT_EQ(r.type, 2) << Describe(r);
                        EXPECT_EQ(r.two_humps, 5) << Describe(r);
                        break;
                    case kMissing:
                        if (b.kind != BeatKind::kAbsentP) break;
                        EXPECT_EQ(r.type, 1) << Describe(r);
                        for (int k = 2; k <= 5; ++k) EXPECT_EQ(p[k], 0) << Describe(r);
                        EXPECT_GT(p[1], 0);
                        EXPECT_LT(p[1], b.qrs_onset - 60) << Describe(r);
                        break;
                }
            }
        }
    }
}
