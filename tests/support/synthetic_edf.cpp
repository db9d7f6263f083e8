#include "support/synthetic_edf.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "records/base64.h"

namespace ecg::test {

EdfFile SyntheticEcgToEdf(const SyntheticEcg& ecg, const SyntheticEdfOptions& options) {
    EdfFile f;
    const int rate = ecg.sample_rate;
    const int records = ecg.sample_count() / rate;
    f.record_count = records;
    f.duration_text = "1";
    f.patient = options.patient;
    f.start_date = options.start_date;
    f.start_time = options.start_time;
    for (int lead = 1; lead <= 12; ++lead) {
        EdfSignal s;
        s.label = LeadLabel(lead);
        s.samples_per_record = rate;
        const auto& src = ecg.leads[static_cast<std::size_t>(lead - 1)];
        s.samples.resize(static_cast<std::size_t>(records * rate));
        for (std::size_t i = 0; i < s.samples.size(); ++i)
            s.samples[i] = static_cast<int16_t>(std::clamp(src[i] * 10, -12000, 12000));
        f.signals.push_back(std::move(s));
    }
    if (options.edf_plus) InsertAnnotationSignal(f, std::min(options.annotation_position, f.signals.size()));
    return f;
}

std::string ItemDocument(const std::vector<uint8_t>& edf, const std::string& input_date_time, int id) {
    nlohmann::ordered_json item;
    item["InputDateTime"] = input_date_time;
    item["Description"] = "synthetic 12-lead ECG";
    item["PrintFrom"] = "1";
    item["Type"] = "3";
    item["Data"] = TEncDecHelper::EncodeBytes(edf);
    item["Id"] = id;
    item["debug"] = true;
    return item.dump();
}

namespace {

std::vector<uint8_t> ExampleEdf(double heart_rate, uint32_t seed) {
    SyntheticEcgOptions o;
    o.sample_rate = 500;
    o.duration_s = 10.0;
    o.heart_rate_bpm = heart_rate;
    o.noise_uv = 8.0;
    o.wander_uv = 30.0;
    o.seed = seed;
    return BuildEdf(SyntheticEcgToEdf(GenerateSyntheticEcg(o)));
}

}  // namespace

std::string ExampleShortItem() { return ItemDocument(ExampleEdf(72.0, 7), "07.06.2024 10:15:00", 1) + "\n"; }

std::string ExampleListRequest() {
    nlohmann::ordered_json list;
    list["ItemsCount"] = 2;
    list["Item0"] = ItemDocument(ExampleEdf(64.0, 3), "01.06.2024 09:00:00", 1);
    list["Item1"] = ItemDocument(ExampleEdf(78.0, 5), "07.06.2024 10:15:00", 2);
    return list.dump() + "\n";
}

}  // namespace ecg::test
