// libFuzzer target: arbitrary bytes as the EDF recording of a single-ECG
// request, carried through the whole request driver (standards, load, signal
// preparation, analysis, answer).  A request may fail with its error result;
// a crash, a sanitizer report, a hang or an oversized allocation is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/base64.h"
#include "service/processor.h"
#include "service/request_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the item switches, the rest is the recording.
    const uint8_t switches = size > 0 ? data[0] : 0;
    const std::vector<uint8_t> edf(size > 0 ? data + 1 : data, data + size);
    nlohmann::json item = {{"InputDateTime", "07.06.2024 10:15:00"},
                           {"Description", "d"},
                           {"PrintFrom", "1"},
                           {"Type", "3"},
                           {"Data", ecg::TEncDecHelper::EncodeBytes(edf)},
                           {"debug", false}};
    if (switches & 1) item["ivr"] = "1";
    if (switches & 2) item["IsGroup"] = 1;
    if (switches & 4) item["Poverka"] = true;
    const std::string text = item.dump();
    ecg::TCGMProcessor proc;
    std::string answer;
    try {
        ecg::ProcessECG(proc, answer, ecg::TByteArray(text.begin(), text.end()), nullptr);
    } catch (const std::exception&) {
    }
    return 0;
}
