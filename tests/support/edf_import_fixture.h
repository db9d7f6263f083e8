// Helpers for tests that run EDF bytes through the import.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "records/edf_import.h"
#include "records/patient_info.h"

namespace ecg::test {

struct ImportResult {
    std::unique_ptr<TPacientInfo> patient = std::make_unique<TPacientInfo>();
    TDateTime birth_date = -1;
};

// Imports the bytes into a fresh patient container; import failures
// propagate.
inline ImportResult ImportBytes(const std::vector<uint8_t>& bytes) {
    ImportResult r;
    TMemoryStream stream(bytes);
    ImportEDFData(stream, *r.patient, r.birth_date);
    return r;
}

// Message of the import failure for the bytes ("" when it succeeds).
inline std::string ImportFailure(const std::vector<uint8_t>& bytes) {
    try {
        ImportBytes(bytes);
    } catch (const EdfImportError& e) {
        return e.what();
    }
    return "";
}

}  // namespace ecg::test
