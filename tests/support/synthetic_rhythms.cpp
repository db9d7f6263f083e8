#include "support/synthetic_rhythms.h"

namespace ecg::test {
namespace {

SyntheticEcgOptions Base(int rate, uint32_t seed) {
    SyntheticEcgOptions o;
    o.sample_rate = rate;
    o.duration_s = 10.0;
    o.noise_uv = 5.0;
    o.seed = seed + static_cast<uint32_t>(rate);
    return o;
}

// Right bundle branch block: rSR' in V1 and V2, a broad S in I, V5 and V6,
// T opposite to the terminal QRS.
void RightBundleBranchBlock(SyntheticEcgOptions& o) {
    o.qrs_scale = 1.25;
    o.lead_i.s = -0.35;
    o.chest[0] = {0.06, 0.00, 0.25, -0.60, -0.25};
    o.chest[0].r2 = 0.90;
    o.chest[1] = {0.06, 0.00, 0.35, -0.80, -0.15};
    o.chest[1].r2 = 0.70;
    o.chest[4].s = -0.40;
    o.chest[5].s = -0.40;
}

}  // namespace

std::vector<NamedRhythm> DetectionRhythms(int rate) {
    std::vector<NamedRhythm> r;
    SyntheticEcgOptions o = Base(rate, 11);
    o.beats = WithVentricularBeats(0.90, 0.50, 1, 1, 40);
    r.push_back({"bigeminy", o});

    o = Base(rate, 12);
    o.beats = WithVentricularBeats(0.85, 0.45, 4, 2, 40);
    r.push_back({"couplet", o});

    o = Base(rate, 13);
    o.beats = AvConduction(0.80, {0.16, 0.26, 0.32, -0.32}, 40);
    r.push_back({"wenckebach_4to3", o});

    o = Base(rate, 14);
    o.beats = AvConduction(0.70, {0.18, -0.18}, 40);
    r.push_back({"block_2to1", o});

    o = Base(rate, 15);
    o.atrial.rhythm = AtrialRhythm::kFlutter;
    o.atrial.conduction = {2};
    r.push_back({"flutter_2to1", o});

    o = Base(rate, 16);
    o.atrial.rhythm = AtrialRhythm::kFlutter;
    o.atrial.conduction = {4};
    r.push_back({"flutter_4to1", o});

    o = Base(rate, 17);
    o.atrial.rhythm = AtrialRhythm::kFibrillation;
    r.push_back({"fibrillation", o});

    o = Base(rate, 18);
    RightBundleBranchBlock(o);
    o.heart_rate_bpm = 80;
    r.push_back({"rsr_wide_qrs", o});
    return r;
}

}  // namespace ecg::test
