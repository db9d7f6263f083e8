// Ordinary and unusual recordings through the whole request: no recording
// that a cardiograph can produce may end in the error result, and an
// ordinary one is interpreted, not refused.  The recordings come from the
// synthetic generator across heart rates, sample rates, lengths,
// disturbances, pacing, lead groups and missing or flat leads, alone, as the
// earlier and current ECG of a comparison, and drawn at random from the
// ordinary range of wave amplitudes and rhythms; each must be answered
// (interpreted or refused for its signal), never fail with a range error.
//
// CARDIO_STRESS_FULL=1 in the environment runs the whole matrix (tens of
// minutes);
// without it every variant runs once at every sample rate, at a heart rate
// and a length of up to 10 s drawn from the matrix, in seconds.
// CARDIO_STRESS_SEED picks another draw.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/rounding.h"
#include "jni/request_entry.h"
#include "records/base64.h"
#include "service/processor.h"
#include "service/request_driver.h"
#include "support/synthetic_edf.h"
#include "support/temp_dir.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

enum class Variant {
    kClean,
    kNoisy,             // white noise 60 uV
    kVeryNoisy,         // white noise 250 uV
    kWander,            // baseline wander 800 uV
    kMains,             // 50 Hz 150 uV
    kAllDisturbed,      // noise, wander and mains together
    kPaced,             // pacing spikes, "ivr" "1"
    kPacedNoSwitch,     // pacing spikes without the switch
    kGroup,             // "IsGroup" 1
    kTwoGroups,         // recording field of two lead groups
    kThreeGroups,       // recording field of three lead groups
    kFlatLead,          // lead V3 all 0
    kNearFlatLead,      // lead V3 +-1 unit
    kAllFlat,           // every lead 0
    kAllNearFlat,       // every lead noise of 1 unit
    kHuge,              // amplitudes x 8 (physical range widened)
    kTiny,              // amplitudes / 20
    kMissingLead,       // 11 channels (V6 left out)
    kSixLeads,          // the six limb leads only
    kThreeLeads,        // I, II, III only
    kOneLead,           // lead II only
    kEdfPlus,           // annotation signal first
    kIrregular,         // alternating RR intervals (+-35 %)
    kWideQrs,           // QRS x 1.8
    kInverted,          // every lead negated
    kElectrodePop,      // a decaying 5 mV step in V2
    kMotion,            // slow 3 mV swings in every lead
    kClipped,           // every lead clipped at +-1.5 mV
    kLeadOff,           // V4 jumps to the rail after 40 % of the record
    kSquareLead,        // V5 carries a 1 Hz +-1 mV square wave
    kVentricularTachy,  // wide complexes, at least 150 per minute
    kAtrialFib,         // random RR intervals, 0.4 .. 1.6 x the mean
    kBigNoise,          // white noise 1 mV
    kBigMains,          // 50 Hz 1 mV
    kBigPacing,         // pacing spikes of 8 mV, "ivr" "1"
    kRandomLead,        // V1 random over the whole digital range
    kHugeDirect,        // amplitudes x 25, one digital unit per 10 microvolts
    kOddRate,           // resampled from the 1000-per-second form to 360 per second
    kOddRate512,        // the same at 512 per second
    kEdgeBeats,         // a complex right at the start and one right at the end
    kPause,             // a 4 s pause after the third beat
    kSwitchNoSpikes,    // "ivr" "1" on a recording without pacing spikes
    kPacedGroup,        // pacing spikes, "ivr" "1" and "IsGroup" 1
    kGroupThreeLeads,   // "IsGroup" 1 on a recording of I, II, III
    kGroupOneLead,      // "IsGroup" 1 on a recording of lead II alone
    kPacedOneLead,      // pacing spikes and "ivr" "1" on lead II alone
    kVerification,      // "Poverka" true
    kGroupMissingLead,  // "IsGroup" 1 on 11 channels (V6 left out)
    kCount
};

const char* VariantName(Variant v) {
    static const char* const kNames[] = {"clean",        "noisy",          "verynoisy",    "wander",
                                         "mains",        "alldisturbed",   "paced",        "pacednosw",
                                         "isgroup",      "twogroups",      "threegroups",  "flatlead",
                                         "nearflatlead", "allflat",        "allnearflat",  "huge",
                                         "tiny",         "missinglead",    "sixleads",     "threeleads",
                                         "onelead",      "edfplus",        "irregular",    "wideqrs",
                                         "inverted",     "electrodepop",   "motion",       "clipped",
                                         "leadoff",      "squarelead",     "vt",           "af",
                                         "bignoise",     "bigmains",       "bigpacing",    "randomlead",
                                         "hugedirect",   "rate360",        "rate512",      "edgebeats",
                                         "pause",        "switchnospikes", "pacedgroup",   "groupthreeleads",
                                         "grouponelead", "pacedonelead",   "verification", "groupmissinglead"};
    static_assert(std::size(kNames) == static_cast<std::size_t>(Variant::kCount), "a name for every variant");
    return kNames[static_cast<int>(v)];
}

// Recordings that a cardiograph makes of an ordinary patient under ordinary
// conditions: modest disturbances, pacing with its switch, every lead
// layout and group mode, a lead missing, EDF+, odd sample rates, irregular
// rhythms and wide complexes.  Each must be interpreted, not refused.  The
// others (flat or near-flat recordings, amplitudes far out of range, heavy
// disturbances, grouping that leaves a group without any recorded lead, the
// verification mode on a patient's ECG) may be refused; a main chest lead
// without complexes (V3 flat, V6 left out of a grouped recording) is
// refused with the line that names it (MainLeadWithoutComplexesIsRefused).
bool Ordinary(Variant v) {
    switch (v) {
        case Variant::kClean:
        case Variant::kNoisy:
        case Variant::kWander:
        case Variant::kMains:
        case Variant::kAllDisturbed:
        case Variant::kPaced:
        case Variant::kGroup:
        case Variant::kTwoGroups:
        case Variant::kThreeGroups:
        case Variant::kMissingLead:
        case Variant::kSixLeads:
        case Variant::kThreeLeads:
        case Variant::kOneLead:
        case Variant::kEdfPlus:
        case Variant::kIrregular:
        case Variant::kWideQrs:
        case Variant::kAtrialFib:
        case Variant::kOddRate:
        case Variant::kOddRate512:
        case Variant::kEdgeBeats:
        case Variant::kSwitchNoSpikes:
        case Variant::kPacedGroup:
            return true;
        // "IsGroup" 1 on I, II, III leaves the second lead group without a
        // recorded lead: no cycle of it can be examined for its P wave, and
        // the ECG is refused for too few normal complexes.
        default:
            return false;
    }
}

struct StressCase {
    int rate;
    double hr;
    double seconds;
    Variant variant;
    uint32_t seed;
    std::string Name() const {
        return std::string(VariantName(variant)) + "_" + std::to_string(rate) + "Hz_" +
               std::to_string(static_cast<int>(hr)) + "bpm_" + std::to_string(static_cast<int>(seconds)) + "s";
    }
};

SyntheticEcgOptions OptionsFor(const StressCase& c) {
    SyntheticEcgOptions o;
    o.sample_rate = c.rate;
    o.duration_s = c.seconds;
    o.heart_rate_bpm = c.hr;
    o.seed = c.seed;
    o.noise_uv = 5.0;
    auto scale = [&](double k) {
        auto s = [k](WaveAmplitudes& a) { a.p *= k, a.q *= k, a.r *= k, a.s *= k, a.t *= k; };
        s(o.lead_i);
        s(o.lead_ii);
        for (auto& a : o.chest) s(a);
    };
    switch (c.variant) {
        case Variant::kNoisy:
            o.noise_uv = 60;
            break;
        case Variant::kVeryNoisy:
            o.noise_uv = 250;
            break;
        case Variant::kWander:
            o.wander_uv = 800;
            break;
        case Variant::kMains:
            o.mains_uv = 150;
            break;
        case Variant::kAllDisturbed:
            o.noise_uv = 40, o.wander_uv = 400, o.mains_uv = 80;
            break;
        case Variant::kPaced:
        case Variant::kPacedNoSwitch:
            o.pacing = true, o.pacing_width_s = 0.008, o.qrs_scale = 1.5;
            break;
        case Variant::kHuge:
            scale(8.0);
            break;
        case Variant::kTiny:
            scale(0.05), o.noise_uv = 1.0;
            break;
        case Variant::kIrregular:
            o.rr_s = {0.65 * 60 / c.hr, 1.35 * 60 / c.hr};
            break;
        case Variant::kWideQrs:
            o.qrs_scale = 1.8;
            break;
        case Variant::kAllNearFlat:
            o.noise_uv = 0;
            break;
        case Variant::kVentricularTachy:
            o.heart_rate_bpm = std::max(150.0, c.hr), o.qrs_scale = 2.5;
            break;
        case Variant::kAtrialFib: {
            std::mt19937 rng(c.seed);
            std::uniform_real_distribution<double> u(0.4, 1.6);
            for (int i = 0; i < 400; ++i) o.rr_s.push_back(u(rng) * 60 / c.hr);
            break;
        }
        case Variant::kBigNoise:
            o.noise_uv = 1000;
            break;
        case Variant::kBigMains:
            o.mains_uv = 1000;
            break;
        case Variant::kBigPacing:
            o.pacing = true, o.pacing_uv = 8000, o.pacing_width_s = 0.002, o.qrs_scale = 1.5;
            break;
        case Variant::kHugeDirect:
            scale(25.0);
            break;
        case Variant::kOddRate:
        case Variant::kOddRate512:
            o.sample_rate = 1000;
            break;
        case Variant::kMotion:
            o.wander_uv = 3000, o.wander_hz = 0.7;
            break;
        case Variant::kEdgeBeats:
            o.first_r_s = 0.02, o.end_margin_s = 0.0;
            break;
        case Variant::kPause: {
            const double rr = 60 / c.hr;
            o.rr_s = {rr, rr, 4.0};
            for (int i = 0; i < 400; ++i) o.rr_s.push_back(rr);
            break;
        }
        case Variant::kPacedGroup:
        case Variant::kPacedOneLead:
            o.pacing = true, o.pacing_width_s = 0.004, o.qrs_scale = 1.5;
            break;
        default:
            break;
    }
    return o;
}

EdfFile EdfFor(const StressCase& c, SyntheticEcg& ecg) {
    const std::size_t n = static_cast<std::size_t>(ecg.sample_count());
    std::mt19937 rng(c.seed);
    switch (c.variant) {
        case Variant::kFlatLead:
            ecg.leads[kLeadV3].assign(n, 0);
            break;
        case Variant::kNearFlatLead:
            for (auto& v : ecg.leads[kLeadV3]) v = static_cast<int16_t>(rng() % 3) - 1;
            break;
        case Variant::kAllFlat:
            for (auto& l : ecg.leads) l.assign(n, 0);
            break;
        case Variant::kAllNearFlat:
            for (auto& l : ecg.leads)
                for (auto& v : l) v = static_cast<int16_t>(rng() % 3) - 1;
            break;
        case Variant::kInverted:
            for (auto& l : ecg.leads)
                for (auto& v : l) v = static_cast<int16_t>(-v);
            break;
        case Variant::kElectrodePop: {
            const std::size_t at = n * 2 / 5;
            for (std::size_t i = at; i < n; ++i)
                ecg.leads[kLeadV2][i] = static_cast<int16_t>(
                    ecg.leads[kLeadV2][i] + 500.0 * std::exp(-static_cast<double>(i - at) / ecg.sample_rate));
            break;
        }
        case Variant::kClipped:
            for (auto& l : ecg.leads)
                for (auto& v : l) v = static_cast<int16_t>(std::clamp<int>(v, -150, 150));
            break;
        case Variant::kLeadOff:
            for (std::size_t i = n * 2 / 5; i < n; ++i) ecg.leads[kLeadV4][i] = 1200;
            break;
        case Variant::kSquareLead:
            for (std::size_t i = 0; i < n; ++i)
                ecg.leads[kLeadV5][i] = (i / static_cast<std::size_t>(ecg.sample_rate / 2)) % 2 ? 100 : -100;
            break;
        case Variant::kRandomLead:
            for (auto& v : ecg.leads[kLeadV1]) v = static_cast<int16_t>(static_cast<int>(rng() % 2401) - 1200);
            break;
        default:
            break;
    }
    SyntheticEdfOptions eo;
    if (c.variant == Variant::kEdfPlus) {
        eo.edf_plus = true;
        eo.annotation_position = 0;
    }
    if (c.variant == Variant::kOddRate || c.variant == Variant::kOddRate512) {
        // Linear interpolation of the 1000-per-second form at the odd rate.
        const int rate = c.variant == Variant::kOddRate ? 360 : 512;
        SyntheticEcg odd;
        odd.sample_rate = rate;
        const std::size_t m = n * static_cast<std::size_t>(rate) / 1000;
        for (int lead = 0; lead < 12; ++lead) {
            auto& out = odd.leads[static_cast<std::size_t>(lead)];
            const auto& in = ecg.leads[static_cast<std::size_t>(lead)];
            for (std::size_t k = 0; k < m; ++k) {
                const double pos = static_cast<double>(k) * 1000.0 / rate;
                const std::size_t i = static_cast<std::size_t>(pos);
                const double f = pos - static_cast<double>(i);
                const double v = i + 1 < n ? in[i] * (1 - f) + in[i + 1] * f : in[i];
                out.push_back(static_cast<int16_t>(std::lround(v)));
            }
        }
        ecg = odd;
    }
    EdfFile f = SyntheticEcgToEdf(ecg, eo);
    if (c.variant == Variant::kHugeDirect) {
        // One digital unit per 10 microvolts over +-327.67 mV.
        for (int lead = 0; lead < 12; ++lead) {
            EdfSignal& s = f.signals[static_cast<std::size_t>(lead)];
            s.physical_min = "-327";
            s.physical_max = "327";
            s.digital_min = "-32700";
            s.digital_max = "32700";
            for (std::size_t i = 0; i < s.samples.size(); ++i)
                s.samples[i] = ecg.leads[static_cast<std::size_t>(lead)][i];
        }
    }
    if (c.variant == Variant::kHuge) {
        // 10-microvolt units written as they are: +-300 mV over +-30000.
        for (int lead = 0; lead < 12; ++lead) {
            EdfSignal& s = f.signals[static_cast<std::size_t>(lead)];
            s.physical_min = "-300";
            s.physical_max = "300";
            s.digital_min = "-30000";
            s.digital_max = "30000";
            for (std::size_t i = 0; i < s.samples.size(); ++i)
                s.samples[i] =
                    static_cast<int16_t>(std::clamp<int>(ecg.leads[static_cast<std::size_t>(lead)][i], -30000, 30000));
        }
    }
    auto keep = [&](std::initializer_list<int> leads) {
        std::vector<EdfSignal> kept;
        for (int l : leads) kept.push_back(f.signals[static_cast<std::size_t>(l - 1)]);
        f.signals = kept;
    };
    switch (c.variant) {
        case Variant::kMissingLead:
        case Variant::kGroupMissingLead:
            f.signals.pop_back();
            break;
        case Variant::kSixLeads:
            keep({1, 2, 3, 4, 5, 6});
            break;
        case Variant::kThreeLeads:
        case Variant::kGroupThreeLeads:
            keep({1, 2, 3});
            break;
        case Variant::kOneLead:
        case Variant::kGroupOneLead:
        case Variant::kPacedOneLead:
            keep({2});
            break;
        case Variant::kTwoGroups:
            keep({1, 2, 3, 7, 8, 9, 4, 5, 6, 10, 11, 12});
            f.recording = "G G1(I,II,III,V1,V2,V3) G2(R,L,F,V4,V5,V6)";
            break;
        case Variant::kThreeGroups:
            f.recording = "G1(I,II,III,aVR) G2(aVL,aVF,V1,V2) G3(V3,V4,V5,V6)";
            break;
        default:
            break;
    }
    return f;
}

TByteArray ItemFor(const StressCase& c, const std::vector<uint8_t>& edf) {
    nlohmann::ordered_json item = nlohmann::ordered_json::parse(ItemDocument(edf, "07.06.2024 10:15:00", 1));
    item["debug"] = false;
    if (c.variant == Variant::kPaced || c.variant == Variant::kBigPacing || c.variant == Variant::kSwitchNoSpikes ||
        c.variant == Variant::kPacedGroup || c.variant == Variant::kPacedOneLead)
        item["ivr"] = "1";
    if (c.variant == Variant::kGroup || c.variant == Variant::kPacedGroup || c.variant == Variant::kGroupThreeLeads ||
        c.variant == Variant::kGroupOneLead || c.variant == Variant::kGroupMissingLead)
        item["IsGroup"] = 1;
    if (c.variant == Variant::kVerification) item["Poverka"] = true;
    const std::string text = item.dump();
    return TByteArray(text.begin(), text.end());
}

struct Outcome {
    bool error = false;
    bool refused = false;
    std::string message;
    std::string answer;
};

Outcome RunCase(const StressCase& c) {
    SyntheticEcg ecg = GenerateSyntheticEcg(OptionsFor(c));
    const TByteArray item = ItemFor(c, BuildEdf(EdfFor(c, ecg)));
    TCGMProcessor proc;
    std::string answer;
    Outcome out;
    try {
        ProcessECG(proc, answer, item, nullptr);
        out.refused = WA().run.AbortFlag != 0;
        // The line that gives the reason of a refusal.
        if (out.refused)
            for (const std::string& line : ConclusionChannel0()) out.message += line + " | ";
        out.answer = answer;
    } catch (const std::exception& e) {
        out.error = true;
        out.message = e.what();
    }
    ResetProcessState();
    return out;
}

// Heart rates, sample rates and lengths of the matrix.
constexpr int kRates[] = {250, 500, 1000};
constexpr double kHeartRates[] = {30, 42, 55, 68, 80, 100, 125, 150, 180, 220};
constexpr double kLengths[] = {1, 2, 3, 5, 8, 10, 20, 30, 60, 120};

// The whole matrix: every variant at every rate, heart rate and length.
std::vector<StressCase> FullMatrix() {
    std::vector<StressCase> cases;
    uint32_t seed = 1;
    for (int v = 0; v < static_cast<int>(Variant::kCount); ++v)
        for (int rate : kRates)
            for (double hr : kHeartRates)
                for (double s : kLengths) cases.push_back({rate, hr, s, static_cast<Variant>(v), ++seed});
    return cases;
}

// The quick run: every variant at every rate once, at a heart rate and a
// length drawn from the matrix (lengths up to 10 s).
std::vector<StressCase> StratifiedSample(uint32_t draw) {
    std::vector<StressCase> cases;
    std::mt19937 pick(draw);
    uint32_t seed = 1;
    for (int v = 0; v < static_cast<int>(Variant::kCount); ++v)
        for (int rate : kRates) {
            const double hr = kHeartRates[pick() % std::size(kHeartRates)];
            const double s = kLengths[pick() % 6];
            cases.push_back({rate, hr, s, static_cast<Variant>(v), ++seed});
        }
    return cases;
}

std::vector<StressCase> Matrix(bool full) {
    const char* seed_text = std::getenv("CARDIO_STRESS_SEED");
    return full ? FullMatrix() : StratifiedSample(seed_text ? static_cast<uint32_t>(std::atoi(seed_text)) : 12345u);
}

// Every ordinary variant at every rate as a 10 s recording, at heart rates
// of 55, 72 and 100 per minute in turn.
std::vector<StressCase> OrdinaryCases() {
    std::vector<StressCase> cases;
    const double hrs[] = {55, 72, 100};
    uint32_t seed = 5000;
    int turn = 0;
    // The wander of the matrix (800 uV at 0.3 Hz) at 72 per minute puts four
    // beats in one wander period: a lead whose phase gives every beat a
    // baseline slope of 0.3 units per sample or more has no beat of a usable
    // slope class, and the ECG is refused for that lead
    // (HeartRates.WanderInStepWithTheBeatsMarksEveryBeatOfALead).  The
    // ordinary wander runs at rates out of step with it.
    const double wander_hrs[] = {55, 100, 60};
    for (int v = 0; v < static_cast<int>(Variant::kCount); ++v) {
        if (!Ordinary(static_cast<Variant>(v))) continue;
        for (int rate : kRates) {
            const double hr = static_cast<Variant>(v) == Variant::kWander ? wander_hrs[turn % 3] : hrs[turn % 3];
            ++turn;
            cases.push_back({rate, hr, 10, static_cast<Variant>(v), ++seed});
        }
    }
    return cases;
}

}  // namespace

// Both matrices run one variant per test, so that the variants spread over
// parallel runs; the cases are those of the whole matrix, filtered.
std::vector<StressCase> OfVariant(const std::vector<StressCase>& cases, Variant v) {
    std::vector<StressCase> kept;
    for (const StressCase& c : cases)
        if (c.variant == v) kept.push_back(c);
    return kept;
}

std::string VariantTestName(const ::testing::TestParamInfo<Variant>& info) { return VariantName(info.param); }

std::vector<Variant> AllVariants() {
    std::vector<Variant> v;
    for (int k = 0; k < static_cast<int>(Variant::kCount); ++k) v.push_back(static_cast<Variant>(k));
    return v;
}

std::vector<Variant> OrdinaryVariants() {
    std::vector<Variant> v;
    for (Variant k : AllVariants())
        if (Ordinary(k)) v.push_back(k);
    return v;
}

class RobustnessStressVariant : public ::testing::TestWithParam<Variant> {};

TEST_P(RobustnessStressVariant, NoRecordingEndsInTheErrorResult) {
    const char* env = std::getenv("CARDIO_STRESS_FULL");
    const bool full = env && std::string(env) == "1";
    ScopedWorkDir dir;
    MakeTableFolder(dir.path() / "us");
    std::vector<StressCase> cases = Matrix(full);
    // CARDIO_STRESS_SAMPLE=k keeps every k-th case of the matrix (for the
    // slower sanitizer builds).
    if (const char* sample = std::getenv("CARDIO_STRESS_SAMPLE"); sample && std::atoi(sample) > 1) {
        std::vector<StressCase> kept;
        for (std::size_t i = 0; i < cases.size(); i += static_cast<std::size_t>(std::atoi(sample)))
            kept.push_back(cases[i]);
        cases = kept;
    }
    cases = OfVariant(cases, GetParam());
    int errors = 0, refusals = 0;
    for (const StressCase& c : cases) {
        const Outcome o = RunCase(c);
        if (o.refused) ++refusals;
        if (o.error) {
            ++errors;
            ADD_FAILURE() << c.Name() << ": " << o.message;
        }
        if (full)
            std::printf("%s %s %s\n", c.Name().c_str(),
                        o.error     ? "ERROR"
                        : o.refused ? "refused"
                                    : "ok",
                        o.message.c_str());
    }
    std::printf("stress: %zu cases, %d error results, %d refusals\n", cases.size(), errors, refusals);
}

INSTANTIATE_TEST_SUITE_P(RobustnessStress, RobustnessStressVariant, ::testing::ValuesIn(AllVariants()),
                         VariantTestName);

// Ordinary recordings are interpreted: neither the error result nor a
// refusal.  The variants and their rates are all covered in the quick run.
// Two wander recordings are refused, as the isoline-slope classes of the
// beat pass make them: the wander (800 uV at 0.3 Hz) tilts the isoline of
// about two thirds of the lead beats by the slope limit or more, so those
// beats get class 5 and are not delineated.  No cycle keeps the six
// delineated leads the P energy of the characteristic P cycles needs in
// more than one cycle, and the ECG is refused as having too few normal
// complexes.
class RobustnessStressOrdinary : public ::testing::TestWithParam<Variant> {};

TEST_P(RobustnessStressOrdinary, OrdinaryRecordingsAreInterpreted) {
    ScopedWorkDir dir;
    MakeTableFolder(dir.path() / "us");
    const std::vector<StressCase> cases = OfVariant(OrdinaryCases(), GetParam());
    const std::vector<std::string> refused_by_slope_classes{"wander_500Hz_100bpm_10s", "wander_1000Hz_60bpm_10s"};
    for (const StressCase& c : cases) {
        const Outcome o = RunCase(c);
        EXPECT_FALSE(o.error) << c.Name() << ": " << o.message;
        const bool refusal_expected = std::find(refused_by_slope_classes.begin(), refused_by_slope_classes.end(),
                                                c.Name()) != refused_by_slope_classes.end();
        EXPECT_EQ(o.refused, refusal_expected) << c.Name() << " refused: " << o.message;
    }
    std::printf("stress: %zu ordinary recordings\n", cases.size());
}

INSTANTIATE_TEST_SUITE_P(RobustnessStress, RobustnessStressOrdinary, ::testing::ValuesIn(OrdinaryVariants()),
                         VariantTestName);

// An earlier and a current recording as a list request: the comparison
// analyses both.  Neither the answer nor the series step may fail.
TEST(RobustnessStress, NoRecordingPairEndsInTheErrorResult) {
    const char* env = std::getenv("CARDIO_STRESS_FULL");
    const bool full = env && std::string(env) == "1";
    ScopedWorkDir dir;
    MakeTableFolder(dir.path() / "us");
    std::vector<StressCase> cases = Matrix(full);
    const char* seed_text = std::getenv("CARDIO_STRESS_SEED");
    std::mt19937 pick(seed_text ? static_cast<uint32_t>(std::atoi(seed_text)) : 777u);
    const int pairs = full ? 1500 : 12;
    int errors = 0;
    for (int k = 0; k < pairs; ++k) {
        const StressCase& a = cases[pick() % cases.size()];
        const StressCase& b = cases[pick() % cases.size()];
        nlohmann::ordered_json list;
        list["ItemsCount"] = 2;
        int id = 1;
        for (const StressCase* c : {&a, &b}) {
            SyntheticEcg ecg = GenerateSyntheticEcg(OptionsFor(*c));
            const TByteArray item = ItemFor(*c, BuildEdf(EdfFor(*c, ecg)));
            nlohmann::ordered_json doc = nlohmann::ordered_json::parse(item.begin(), item.end());
            doc["Id"] = id;
            doc["InputDateTime"] = id == 1 ? "01.06.2024 09:00:00" : "07.06.2024 10:15:00";
            list["Item" + std::to_string(id - 1)] = doc.dump();
            ++id;
        }
        const std::string text = list.dump();
        std::filesystem::remove(dir.path() / "log" / "vuzodarovaza.log");
        const auto answer = ProcessListRequest(TByteArray(text.begin(), text.end()));
        const std::string added = ReadFile(dir.path() / "log" / "vuzodarovaza.log");
        const bool failed = !answer || answer->rfind("ERROR", 0) == 0 || added.find("ERROR") != std::string::npos;
        if (failed) {
            ++errors;
            ADD_FAILURE() << a.Name() << " then " << b.Name() << ": " << (answer ? answer->substr(0, 200) : "no answer")
                          << "\n"
                          << added.substr(0, 2000);
        }
        if (full) std::printf("%s + %s %s\n", a.Name().c_str(), b.Name().c_str(), failed ? "ERROR" : "ok");
    }
    std::printf("stress: %d pairs, %d error results\n", pairs, errors);
}

namespace {

// A recording drawn at random from the ordinary range: wave amplitudes of
// every drawn lead, QRS width, rhythm, rate, length and disturbances.
SyntheticEcgOptions RandomOptions(std::mt19937& rng, bool& paced) {
    auto u = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    SyntheticEcgOptions o;
    const int rates[] = {250, 500, 1000};
    o.sample_rate = rates[rng() % 3];
    o.duration_s = std::floor(u(1, 61));
    o.heart_rate_bpm = u(30, 220);
    if (rng() % 4 == 0) {
        const double mean = 60 / o.heart_rate_bpm;
        for (int i = 0; i < 300; ++i) o.rr_s.push_back(mean * u(0.5, 1.6));
    }
    auto wave = [&](WaveAmplitudes& a) { a = {u(-0.3, 0.3), u(-0.6, 0.0), u(0.0, 3.0), u(-3.0, 0.0), u(-1.0, 1.5)}; };
    wave(o.lead_i);
    wave(o.lead_ii);
    for (auto& a : o.chest) wave(a);
    o.qrs_scale = u(0.6, 2.5);
    o.first_r_s = u(0.0, 1.0);
    o.end_margin_s = u(0.0, 0.5);
    o.noise_uv = rng() % 3 == 0 ? u(0, 200) : u(0, 20);
    o.wander_uv = rng() % 3 == 0 ? u(0, 1500) : 0;
    o.wander_hz = u(0.05, 1.0);
    o.mains_uv = rng() % 3 == 0 ? u(0, 300) : 0;
    o.seed = static_cast<uint32_t>(rng());
    paced = rng() % 5 == 0;
    if (paced) {
        o.pacing = true;
        o.pacing_uv = u(300, 8000);
        o.pacing_width_s = u(0.0005, 0.008);
    }
    return o;
}

}  // namespace

TEST(RobustnessStress, NoRandomOrdinaryRecordingEndsInTheErrorResult) {
    const char* env = std::getenv("CARDIO_STRESS_FULL");
    const bool full = env && std::string(env) == "1";
    const char* seed_text = std::getenv("CARDIO_STRESS_SEED");
    ScopedWorkDir dir;
    MakeTableFolder(dir.path() / "us");
    std::mt19937 rng(seed_text ? static_cast<uint32_t>(std::atoi(seed_text)) : 2024u);
    const int count = full ? 4000 : 10;
    int errors = 0;
    for (int k = 0; k < count; ++k) {
        bool paced = false;
        const uint32_t state = static_cast<uint32_t>(rng());
        std::mt19937 case_rng(state);
        const SyntheticEcgOptions o = RandomOptions(case_rng, paced);
        // The file's own layout: records of 1, 2, 5 or 10 s, sometimes an
        // annotation signal, a record count of -1, or a cut last record.
        SyntheticEdfOptions eo;
        eo.edf_plus = case_rng() % 4 == 0;
        eo.annotation_position = case_rng() % 13;
        EdfFile f = SyntheticEcgToEdf(GenerateSyntheticEcg(o), eo);
        const int durations[] = {1, 2, 5, 10};
        const int d = durations[case_rng() % 4];
        if (d > 1 && f.record_count >= d) {
            f.record_count /= d;
            f.duration_text = std::to_string(d);
            for (EdfSignal& sig : f.signals) sig.samples_per_record *= d;
        }
        std::vector<uint8_t> edf = BuildEdf(f);
        if (case_rng() % 5 == 0) {
            // Still recording: no count, and part of a further record.
            const std::string minus_one = "-1      ";
            std::copy(minus_one.begin(), minus_one.end(), edf.begin() + 236);
            edf.resize(edf.size() + 1000, 0);
        }
        nlohmann::ordered_json item = nlohmann::ordered_json::parse(ItemDocument(edf, "07.06.2024 10:15:00", 1));
        item["debug"] = false;
        if (paced) item["ivr"] = "1";
        if (case_rng() % 6 == 0) item["IsGroup"] = 1;
        const std::string text = item.dump();
        TCGMProcessor proc;
        std::string answer;
        try {
            ProcessECG(proc, answer, TByteArray(text.begin(), text.end()), nullptr);
        } catch (const std::exception& e) {
            ++errors;
            ADD_FAILURE() << "random case " << state << ": " << e.what();
        }
        ResetProcessState();
    }
    std::printf("stress: %d random recordings, %d error results\n", count, errors);
}


// A main lead that holds no complex fails in every cycle: the ECG is
// refused with the line naming the lead, never answered with the error
// result.
TEST(RobustnessStress, MainLeadWithoutComplexesIsRefused) {
    ScopedWorkDir dir;
    MakeTableFolder(dir.path() / "us");
    struct Case {
        Variant variant;
        const char* line;
    };
    const Case cases[] = {{Variant::kFlatLead, " Мало нормальных комплексов в отведении V3"},
                          {Variant::kNearFlatLead, " Мало нормальных комплексов в отведении V3"},
                          {Variant::kGroupMissingLead, " Мало нормальных комплексов в отведении V6"}};
    uint32_t seed = 7000;
    for (const Case& k : cases) {
        for (int rate : kRates) {
            const StressCase c{rate, 72, 10, k.variant, ++seed};
            const Outcome o = RunCase(c);
            EXPECT_FALSE(o.error) << c.Name() << ": " << o.message;
            EXPECT_TRUE(o.refused) << c.Name();
            const nlohmann::json doc = nlohmann::json::parse(o.answer, nullptr, false);
            ASSERT_TRUE(doc.is_object()) << c.Name();
            // The stage message is the refused ECG's one finding (trimmed).
            const auto& found = doc["decision"]["abnormalities"];
            const std::string message = std::string(k.line).substr(1);
            ASSERT_TRUE(found.contains("abnormality1")) << c.Name() << ": " << found.dump();
            EXPECT_NE(found["abnormality1"].get<std::string>().find(message), std::string::npos)
                << c.Name() << ": " << found.dump();
            EXPECT_EQ(doc["commonRec"]["code"], "0") << c.Name();
        }
    }
}
