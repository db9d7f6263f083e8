/*
 * Runs the R-peak detection over synthetic ECGs of varied heart rates, lead layouts, sample rates,
 * noise and lengths, and prints how the found cycles compare with the generated beats. Each case
 * loads its signal into the work area, detects group by group and reads the results back from
 * there. Nothing is asserted, so the outcome shows only in the printed lines.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "analysis/beats/r_peak_detection.h"
#include "analysis/work_area.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

static void RunCase(const char* name, SyntheticEcgOptions o, WorkAreaLoadOptions lo = {}) {
    SyntheticEcg ecg = GenerateSyntheticEcg(o);
    LoadIntoWorkArea(ecg, lo);
    WorkArea& wa = WA();
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        DetectRPeaks(kBeatPass, g);
        int maxd = 0;
        int n = wa.cycles.CycleCount[g];
        // Cycles count from 1, generated beats from 0. CyclePosition has no group index, unlike
        // CycleCount, so it is compared right after its group's detection.
        for (int c = 1; c <= n && c <= (int)ecg.beats.size(); ++c) {
            int d = abs(wa.cycles.CyclePosition[c] - At250(ecg.beats[c - 1].r_peak, o.sample_rate));
            if (d > maxd) maxd = d;
        }
        int minentries = 999, maxentries = 0;
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            // LeadOrder is one flat list counted from 1: with 6 channels per group, group 2 starts
            // at entry 7.
            int l = wa.layout.LeadOrder[(g - 1) * wa.layout.ChannelsPerGroup + k];
            minentries = std::min<int>(minentries, wa.cand.LeadCandidateCount[l]);
            maxentries = std::max<int>(maxentries, wa.cand.LeadCandidateCount[l]);
        }
        printf("%s g%d abort %d beats %zu cycles %d maxd %d mean %d entries %d..%d\n", name, g, wa.run.AbortFlag,
               ecg.beats.size(), n, maxd, wa.cycles.MeanRrInterval, minentries, maxentries);
        // Both position lists are printed only when the counts differ or a peak is off by more
        // than one sample.
        if (n != (int)ecg.beats.size() || maxd > 1) {
            for (auto& b : ecg.beats) printf(" %d", At250(b.r_peak, o.sample_rate));
            printf("\n");
            for (int c = 1; c <= n; ++c) printf(" %d", wa.cycles.CyclePosition[c]);
            printf("\n");
        }
    }
}

TEST(Explore, Dump) {
    SyntheticEcgOptions o;
    for (double hr : {50.0, 75.0, 120.0, 40.0, 150.0, 180.0}) {
        o.heart_rate_bpm = hr;
        RunCase(("hr" + std::to_string((int)hr)).c_str(), o);
    }
    o = {};
    // The early beat after 0.5 s is followed by a 1.1 s pause; together they last two regular
    // intervals of 0.8 s.
    o.rr_s = {0.8, 0.8, 0.8, 0.5, 1.1, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8};
    RunCase("premature", o);
    o = {};
    WorkAreaLoadOptions lo;
    lo.channels_per_group = 6;
    RunCase("2x6", o, lo);
    // The 6 channels per group set above stay in force here.
    lo.layout_mode = 2;
    RunCase("3x4", o, lo);
    for (int rate : {500, 1000}) {
        o = {};
        o.sample_rate = rate;
        RunCase(("rate" + std::to_string(rate)).c_str(), o);
    }
    o = {};
    o.noise_uv = 20;
    o.wander_uv = 150;
    o.mains_uv = 30;
    RunCase("noisy", o);
    lo = {};
    lo.layout_mode = 1;
    lo.channels_per_group = 1;
    for (double hr : {50.0, 75.0, 120.0}) {
        o = {};
        o.heart_rate_bpm = hr;
        RunCase(("single" + std::to_string((int)hr)).c_str(), o, lo);
    }
    lo.layout_mode = 5;
    lo.lead_order[0] = 2;
    o = {};
    RunCase("singleII", o, lo);
    o.rr_s = {0.8, 0.8, 0.8, 0.5, 1.1, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8};
    RunCase("singleII-premature", o, lo);
    o = {};
    o.duration_s = 60;
    RunCase("60s", o);
    o.duration_s = 70;
    RunCase("70s", o);
}
