// Writes the item documents that the JVM host tests send: synthetic 12-lead
// recordings at 250, 500 and 1000 samples per second, and one of a patient
// with an artificial pacemaker.
//   jvm_fixtures DIR
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "support/synthetic_edf.h"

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
    const std::pair<const char*, std::string> files[] = {
        {"item-250.json", Item(250, false)},
        {"item-500.json", Item(500, false)},
        {"item-1000.json", Item(1000, false)},
        {"item-paced.json", Item(500, true)},
    };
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
