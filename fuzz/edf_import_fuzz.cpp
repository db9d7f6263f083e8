// libFuzzer target: arbitrary bytes as the decoded EDF payload of an item,
// through the import into a patient container.  The import either fills the
// container or fails with its own failure; anything else (a crash, a
// sanitizer report, a hang, an oversized allocation) is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "records/edf_import.h"
#include "records/patient_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The request processor keeps its containers from one item to the next.
    static ecg::TPacientInfo patient;
    ecg::TMemoryStream stream(std::vector<uint8_t>(data, data + size));
    ecg::TDateTime birth = 0;
    try {
        ecg::ImportEDFData(stream, patient, birth);
    } catch (const ecg::EdfImportError&) {
    }
    return 0;
}
