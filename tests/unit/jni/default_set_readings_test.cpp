// Single recordings of the synthetic generator against the default tables,
// sent as short requests: the statements their conclusion names (the
// comparisons of two recordings are in series_dynamics_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "jni/request_entry.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/synthetic_edf.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

SyntheticEcgOptions Normal(uint32_t seed) {
    SyntheticEcgOptions o;
    o.sample_rate = 500;
    o.heart_rate_bpm = 72;
    o.noise_uv = 5.0;
    o.seed = seed;
    return o;
}

// The EDF file of the recording with only the given leads (1 I .. 12 V6),
// each under its own label, in the order given.
std::vector<uint8_t> Edf(const SyntheticEcgOptions& o, const std::vector<int>& leads) {
    EdfFile f = SyntheticEcgToEdf(GenerateSyntheticEcg(o));
    std::vector<EdfSignal> kept;
    for (int lead : leads) kept.push_back(f.signals[static_cast<std::size_t>(lead - 1)]);
    f.signals = std::move(kept);
    return BuildEdf(f);
}

ordered_json Answer(const SyntheticEcgOptions& o, const std::vector<int>& leads) {
    const std::string item = ItemDocument(Edf(o, leads), "07.06.2024 10:15:00", 1);
    const auto answer = ProcessShortRequest(TByteArray(item.begin(), item.end()));
    if (!answer) return ordered_json();
    return ordered_json::parse(*answer);
}

std::vector<int> AllLeads() { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; }

constexpr int kAvl = 5;

// The lines of the conclusion: its findings and those to exclude.
std::vector<std::string> Lines(const ordered_json& doc) {
    std::vector<std::string> out;
    for (const char* part : {"abnormalities", "exludedAbnormalities"})
        for (const auto& [key, value] : doc["decision"][part].items())
            if (key.rfind("abnormality", 0) == 0) out.push_back(value.get<std::string>());
    return out;
}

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

class DefaultSetReadings : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        std::filesystem::copy(CARDIO_DEFAULT_TABLES, dir_.path() / "us", std::filesystem::copy_options::recursive);
    }
    ScopedWorkDir dir_;
};

}  // namespace

// Axis -55 degrees with the frontal q deepened: qR in I and aVL, rS in II,
// III and aVF.  The R apex of aVL stands about 45 ms after the onset of its
// q wave.
TEST_F(DefaultSetReadings, AnteriorFascicularBlockIsNamed) {
    SyntheticEcgOptions o = Normal(31);
    o.frontal_axis_deg = -55.0;
    o.frontal.q = -0.20;
    const ordered_json doc = Answer(o, AllLeads());
    const auto lines = Lines(doc);
    // The recording is what it is meant to be, as measured.
    const Tpar& m = WA().meas.Measurements;
    EXPECT_LE(m.Values[0][tpar::ecg_field::kAxis], -45.0f);
    EXPECT_GT(m.Values[kAvl][tpar::lead_field::kQ], 0.0f);
    EXPECT_GT(m.Values[kAvl][tpar::lead_field::kR], m.Values[kAvl][tpar::lead_field::kS]);
    for (int lead : {2, 3, 6})
        EXPECT_GT(m.Values[lead][tpar::lead_field::kS], m.Values[lead][tpar::lead_field::kR]) << lead;
    // The R-peak time of aVL as the tables read it: the q duration plus the
    // R's width at 40 % of its height.
    EXPECT_GE(m.Values[kAvl][tpar::lead_field::kQDuration] + m.Values[kAvl][tpar::lead_field::kIntrinsicoid], 0.045f);
    EXPECT_TRUE(Holds(lines, "-Блокада передней ветви левой ножки пучка Гиса")) << Joined(lines);
    EXPECT_EQ(doc["commonRec"]["code"], "2");
}
