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

// The two imports hold the same channels at the same rate, sample for
// sample, and where `sameCodes` under the same lead codes (a file stored in
// another order may code its channels otherwise).
inline void ExpectSameLeads(const TPacientInfo& got, const TPacientInfo& want, bool sameCodes = true) {
    ASSERT_EQ(got.ChannelCount, want.ChannelCount);
    EXPECT_EQ(got.SignalSampleRate, want.SignalSampleRate);
    ASSERT_EQ(got.ImportedSampleCount, want.ImportedSampleCount);
    for (int ch = 1; ch <= want.ChannelCount; ++ch) {
        if (sameCodes) {
            EXPECT_EQ(got.ChannelLeadCodes[ch], want.ChannelLeadCodes[ch]) << "channel " << ch;
        }
        int differing = 0;
        for (int i = 1; i <= want.ImportedSampleCount; ++i)
            differing += (*got.RawSignal)[ch][i] != (*want.RawSignal)[ch][i];
        EXPECT_EQ(differing, 0) << "channel " << ch;
    }
}

// Channel k of the import holds, under its own lead code, the signal of
// lead leads[k - 1] (1 I .. 12 V6) of `control` (stored as ExpectLeadHolds
// reads it), its first `count` samples.
inline void ExpectPlacedLeads(const TPacientInfo& p, const EdfFile& control, const std::vector<int>& leads, int count) {
    ASSERT_EQ(p.ChannelCount, static_cast<int>(leads.size()));
    for (int ch = 1; ch <= p.ChannelCount; ++ch) {
        const int lead = leads[static_cast<std::size_t>(ch - 1)];
        EXPECT_EQ(p.ChannelLeadCodes[ch], lead) << "channel " << ch;
        ExpectLeadHolds(p, ch, control.signals[static_cast<std::size_t>(lead - 1)], count);
    }
}

}  // namespace ecg::test
