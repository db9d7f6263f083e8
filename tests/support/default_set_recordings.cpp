/*
 * Describes test ECGs as generator options and turns some of them into EDF bytes. Most recipes
 * start from PlainRecording and override single fields, and the With... functions change a copy,
 * so a rhythm can be laid over a conduction pattern. Nothing is generated until one of the Edf...
 * functions runs, and these edit the finished twelve-lead file before it is serialised. Chest
 * arrays count from 0 for V1, whereas lead numbers in the file helpers count from 1.
 */
#include "support/default_set_recordings.h"

#include <algorithm>
#include <utility>

#include "support/edf_builder.h"
#include "support/edf_lead_layouts.h"
#include "support/synthetic_edf.h"

namespace ecg::test {

SyntheticEcgOptions PlainRecording(uint32_t seed) {
    SyntheticEcgOptions o;
    o.sample_rate = 500;
    o.heart_rate_bpm = 72;
    o.noise_uv = 5.0;
    o.seed = seed;
    return o;
}

SyntheticEcgOptions AnteriorStElevation(uint32_t seed) {
    SyntheticEcgOptions o = PlainRecording(seed);
    for (int v = 0; v < 4; ++v) {
        o.chest[v].st = 0.30;
        o.chest[v].t = 0.60;
    }
    return o;
}

SyntheticEcgOptions LeftBundleBranchBlock(uint32_t seed) {
    SyntheticEcgOptions o = PlainRecording(seed);
    o.qrs_scale = 2.0;
    o.lead_i = {0.08, 0.0, 0.90, 0.0, -0.25};
    o.lead_ii = {0.15, 0.0, 0.60, -0.20, 0.20};
    o.chest = {{{0.06, 0.0, 0.10, -1.40, 0.40},
                {0.06, 0.0, 0.15, -1.80, 0.50},
                {0.06, 0.0, 0.25, -1.50, 0.40},
                {0.06, 0.0, 0.80, -0.60, 0.10},
                {0.06, 0.0, 1.30, 0.0, -0.30},
                {0.05, 0.0, 1.20, 0.0, -0.30}}};
    // Set after the whole-lead assignments, which would otherwise replace them. Each notch is
    // higher than its R wave (0.95 against 0.90, 1.40 against 1.30, 1.30 against 1.20), which
    // moves the apex to the late part of the plateau.
    o.lead_i.notch = 0.95;
    o.chest[4].notch = 1.40;
    o.chest[5].notch = 1.30;
    return o;
}

SyntheticEcgOptions RightBundleBranchBlock(uint32_t seed) {
    SyntheticEcgOptions o = PlainRecording(seed);
    o.qrs_scale = 1.6;
    o.lead_i = {0.08, -0.04, 0.60, -0.35, 0.20};
    o.lead_ii = {0.15, -0.06, 1.00, -0.30, 0.30};
    o.chest = {{{0.06, 0.0, 0.20, -0.40, -0.20},
                {0.06, 0.0, 0.30, -0.60, -0.10},
                {0.06, 0.0, 0.60, -0.60, 0.20},
                {0.06, -0.05, 1.20, -0.50, 0.35},
                {0.06, -0.06, 1.10, -0.45, 0.30},
                {0.05, -0.05, 0.85, -0.40, 0.25}}};
    // R' exceeds the first r in both leads, 0.80 against 0.20 in V1 and 0.60 against 0.30 in V2.
    o.chest[0].r2 = 0.80;
    o.chest[1].r2 = 0.60;
    return o;
}

SyntheticEcgOptions WithEarlyRepolarisation(SyntheticEcgOptions o) {
    o.frontal_axis_deg = 70.0;
    o.frontal.st = 0.17;
    o.frontal.r2 = 0.25;
    o.frontal.s = -0.05;
    // Indexes 4 and 5 are V5 and V6; the limb leads get their J wave and elevation through the
    // frontal values above.
    for (int v : {4, 5}) {
        o.chest[v].st = 0.15;
        o.chest[v].r2 = 0.25;
        o.chest[v].s = -0.05;
    }
    return o;
}

std::vector<int> AllLeads() { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; }

std::vector<uint8_t> EdfOfLeads(const SyntheticEcgOptions& o, const std::vector<int>& leads) {
    EdfFile f = SyntheticEcgToEdf(GenerateSyntheticEcg(o));
    KeepLeads(f, leads);
    return BuildEdf(f);
}

std::vector<uint8_t> EdfWithArmElectrodesExchanged(const SyntheticEcgOptions& o) {
    EdfFile f = SyntheticEcgToEdf(GenerateSyntheticEcg(o));
    std::vector<int16_t>& i = f.signals.at(kLeadI).samples;
    for (int16_t& v : i) v = static_cast<int16_t>(-v);
    std::swap(f.signals.at(kLeadII).samples, f.signals.at(kLeadIII).samples);
    std::swap(f.signals.at(kLeadAVR).samples, f.signals.at(kLeadAVL).samples);
    return BuildEdf(f);
}

std::vector<uint8_t> EdfInGroups(const SyntheticEcgOptions& o, LeadGroups groups, bool chest_first) {
    EdfFile f = SyntheticEcgToEdf(GenerateSyntheticEcg(o));
    RecordInGroups(f, groups);
    // Moves the six chest signals to the front, so all twelve must be present. The group text is
    // already set and does not change with the storage order.
    if (chest_first) std::rotate(f.signals.begin(), f.signals.begin() + 6, f.signals.end());
    return BuildEdf(f);
}

void RecordInGroups(EdfFile& f, LeadGroups groups) {
    switch (groups) {
        case LeadGroups::kOne: f.recording = "G"; break;
        case LeadGroups::kTwoOfSix: f.recording = "G G1(I,II,III,V1,V2,V3) G2(R,L,F,V4,V5,V6)"; break;
        case LeadGroups::kThreeOfFour: f.recording = "G1(I,II,III,aVR) G2(aVL,aVF,V1,V2) G3(V3,V4,V5,V6)"; break;
    }
}

// Copies into a separate list because the lead numbers refer to the original order. A lead named
// twice is kept twice, and a number outside the file's signals makes at() throw.
void KeepLeads(EdfFile& f, const std::vector<int>& leads) {
    std::vector<EdfSignal> kept;
    for (int lead : leads) kept.push_back(f.signals.at(static_cast<std::size_t>(lead - 1)));
    f.signals = std::move(kept);
}

// An empty `part` matches as soon as there is one line; with no lines the answer is false.
bool Holds(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "\n  [" + l + "]";
    return s;
}

SyntheticEcgOptions NoiseOnly(uint32_t seed, double uv) {
    SyntheticEcgOptions o = PlainRecording(seed);
    o.max_beats = 0;
    o.noise_uv = uv;
    return o;
}

SyntheticEcgOptions SinusAt(uint32_t seed, double bpm) {
    SyntheticEcgOptions o = PlainRecording(seed);
    o.heart_rate_bpm = bpm;
    return o;
}

SyntheticEcgOptions WithFibrillation(SyntheticEcgOptions o, double rr_mean_s, double rr_spread_s) {
    o.atrial.rhythm = AtrialRhythm::kFibrillation;
    o.atrial.fibrillation_rr_mean_s = rr_mean_s;
    o.atrial.fibrillation_rr_spread_s = rr_spread_s;
    return o;
}

SyntheticEcgOptions WithFlutter(SyntheticEcgOptions o, int ratio) {
    o.atrial.rhythm = AtrialRhythm::kFlutter;
    o.atrial.flutter_rate_per_min = 300;
    o.atrial.conduction = {ratio};
    return o;
}

SyntheticEcgOptions VentricularTachycardia() {
    SyntheticEcgOptions o = PlainRecording(44);
    o.pvc_qrs_scale = 2.1;
    // P waves every 0.77 s and ventricular beats every 0.35 s run on separate clocks, so their
    // distance keeps changing, as AV dissociation requires.
    SetAvDissociation(o, 60.0 / 78, 0.45, BeatKind::kPvc, 60.0 / 170, 0.62, 9.6);
    return o;
}

SyntheticEcgOptions CompleteBlockWideEscape() {
    SyntheticEcgOptions o = PlainRecording(45);
    // A negative value in the R position with no q or s draws a single downward wave, the QS of
    // V1..V3.
    for (std::size_t v = 0; v < 3; ++v) o.pvc.chest[v] = {0, 0, -1.0, 0, 0.3};
    SetAvDissociation(o, 0.8, 0.5, BeatKind::kPvc, 60.0 / 34, 0.9, 9.6);
    return o;
}

// RR intervals lie between 0.28 and 0.40 s; the mean of 0.34 s is about 176 per minute.
SyntheticEcgOptions FibrillationAt180() { return WithFibrillation(PlainRecording(47), 0.34, 0.06); }

SyntheticEcgOptions RegularLbbbTachycardia(double bpm) {
    SyntheticEcgOptions o = LeftBundleBranchBlock(46);
    o.heart_rate_bpm = bpm;
    // At 150 per minute a cycle lasts just 0.40 s, so the PQ time is shortened from this rate
    // upwards.
    if (bpm >= 150) o.pq_s = 0.10;
    return o;
}

SyntheticEcgOptions FlutterTwoToOneWithRbbb() {
    SyntheticEcgOptions o = WithFlutter(RightBundleBranchBlock(48), 2);
    // Replaces the block's own scale of 1.6, so it must follow that call. Flutter waves come every
    // 0.20 s, and a QRS of about that length covers every second one.
    o.qrs_scale = 2.0;
    return o;
}

SyntheticEcgOptions FlutterTwoToOne() { return WithFlutter(PlainRecording(48), 2); }

SyntheticEcgOptions VentricularPacing(double bpm, int rate, double spike_uv, uint32_t seed) {
    SyntheticEcgOptions o = PlainRecording(seed);
    o.sample_rate = rate;
    o.pacing = true;
    o.pacing_uv = spike_uv;
    o.pvc_qrs_scale = 2.0;
    // The beat count is cut to a whole number: 105 per minute gives 15.75, hence 15 beats of 0.571
    // s, or about 8.6 s.
    o.beats.assign(static_cast<std::size_t>(9.0 * bpm / 60.0), BeatPlan{BeatKind::kPvc, 60.0 / bpm});
    return o;
}

SyntheticEcgOptions VentricularPacingAt105() {
    SyntheticEcgOptions o = PlainRecording(49);
    o.pacing = true;
    o.pacing_uv = 500;
    o.pvc_qrs_scale = 2.0;
    o.beats.assign(20, BeatPlan{BeatKind::kPvc, 60.0 / 105});
    return o;
}

// Seed and shape match VentricularTachycardia, so 170 gives the same options as that recipe.
SyntheticEcgOptions VentricularTachycardiaAt(double bpm) {
    SyntheticEcgOptions o = PlainRecording(44);
    o.pvc_qrs_scale = 2.1;
    SetAvDissociation(o, 60.0 / 78, 0.45, BeatKind::kPvc, 60.0 / bpm, 0.62, 9.6);
    return o;
}

// RR runs from 0.42 to 0.58 s, about 143 down to 103 per minute.
SyntheticEcgOptions FibrillationWithLbbbAt120() { return WithFibrillation(LeftBundleBranchBlock(50), 0.5, 0.08); }

SyntheticEcgOptions VentricularEctopyWithOneShortPair() {
    SyntheticEcgOptions o = PlainRecording(51);
    using K = BeatKind;
    // Each number is the interval before its beat. A single extrasystole comes after 0.40 s and
    // the next normal beat after 0.72 s, together two sinus cycles of 0.56 s. The 0.19 s before
    // the aberrant beat must remain the only interval below 0.2 s.
    const std::pair<K, double> beats[] = {
        {K::kNormal, 0.56}, {K::kNormal, 0.56}, {K::kNormal, 0.56}, {K::kPvc, 0.40},     {K::kNormal, 0.72},
        {K::kNormal, 0.56}, {K::kNormal, 0.56}, {K::kPvc, 0.40},    {K::kAberrant, 0.19}, {K::kNormal, 0.80},
        {K::kNormal, 0.56}, {K::kPvc, 0.37},    {K::kPvc, 0.37},    {K::kPvc, 0.37},     {K::kNormal, 0.75},
        {K::kNormal, 0.56}, {K::kNormal, 0.56}, {K::kPvc, 0.40},    {K::kNormal, 0.72},  {K::kNormal, 0.56}};
    for (const auto& [kind, rr] : beats) o.beats.push_back(BeatPlan{kind, rr});
    return o;
}

SyntheticEcgOptions PreexcitedFibrillation() {
    SyntheticEcgOptions o = PlainRecording(64);
    o.atrial.rhythm = AtrialRhythm::kFibrillation;
    // Listed one by one instead of drawn from a mean and spread; the ten add up to 2.35 s, about
    // 255 beats per minute.
    o.rr_s = {0.18, 0.26, 0.21, 0.30, 0.20, 0.24, 0.19, 0.28, 0.22, 0.27};
    o.qrs_scale = 1.9;
    o.delta_s = 0.05;
    o.lead_i.delta = 0.25;
    o.lead_ii.delta = 0.4;
    for (WaveAmplitudes& v : o.chest) v.delta = 0.3;
    return o;
}

}  // namespace ecg::test
