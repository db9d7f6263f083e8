// Writes the item documents that the JVM host tests send: synthetic 12-lead
// recordings at 250, 500 and 1000 samples per second, one of a patient with
// an artificial pacemaker, and the rhythms of synthetic_rhythms.h at every
// rate ("rhythm-NAME-RATE.json").
//   jvm_fixtures DIR
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/synthetic_edf.h"
#include "support/synthetic_rhythms.h"

using namespace ecg::test;

namespace {

std::string Item(int rate, bool paced) {
    SyntheticEcgOptions o;
    o.sample_rate = rate;
    o.heart_rate_bpm = 70;
    o.noise_uv = 8.0;
    o.seed = static_cast<uint32_t>(rate) + (paced ? 1u : 0u);
    o.pacing = paced;
    if (paced) o.qrs_scale = 1.6;
    auto item = nlohmann::json::parse(ItemDocument(BuildEdf(SyntheticEcgToEdf(GenerateSyntheticEcg(o))),
                                                   "07.06.2024 10:15:00", 1));
    if (paced) item["ivr"] = "1";
    return item.dump();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: jvm_fixtures DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<std::pair<std::string, std::string>> files = {
        {"item-250.json", Item(250, false)},
        {"item-500.json", Item(500, false)},
        {"item-1000.json", Item(1000, false)},
        {"item-paced.json", Item(500, true)},
    };
    for (int rate : {250, 500, 1000})
        for (const NamedRhythm& r : DetectionRhythms(rate))
            files.emplace_back("rhythm-" + r.name + "-" + std::to_string(rate) + ".json",
                               ItemDocument(BuildEdf(SyntheticEcgToEdf(GenerateSyntheticEcg(r.options))),
                                            "07.06.2024 10:15:00", 1));
    for (const auto& [name, text] : files) {
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out << text;
        if (!out) {
            std::cerr << "cannot write " << dir << "/" << name << "\n";
            return 1;
        }
    }
    return 0;
}
