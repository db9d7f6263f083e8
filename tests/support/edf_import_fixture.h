// Helpers for tests that run EDF bytes through the import.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "records/edf_import.h"
#include "records/edf_reader.h"
#include "records/patient_info.h"
#include "support/edf_builder.h"

#include <gtest/gtest.h>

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

// The reader's view of the bytes' header and layout.
inline std::unique_ptr<TEDFImportHelper> ReadEdfLayout(const std::vector<uint8_t>& bytes) {
    auto h = std::make_unique<TEDFImportHelper>();
    TMemoryStream stream(bytes);
    h->LoadFromStream(stream);
    return h;
}

// Lead `lead` of the import holds the samples of signal `s` (stored at 10
// digital units per 10 microvolts), relative to its first sample.
inline void ExpectLeadHolds(const TPacientInfo& p, int lead, const EdfSignal& s, int count) {
    for (int i = 1; i < count; ++i)
        ASSERT_EQ((*p.RawSignal)[lead][i], ExpectedSample(s.samples[static_cast<std::size_t>(i - 1)], s.samples[0], 10))
            << "lead " << lead << " sample " << i;
}

}  // namespace ecg::test
