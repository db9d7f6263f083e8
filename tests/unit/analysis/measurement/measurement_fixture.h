// A twelve-lead ECG in one group with a cleared measurement record, for the
// tests of the whole-ECG measurements that fill the lead rows by hand.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/run_interpretation.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

namespace ecg::test {

class MeasurementRecordTest : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        Prepare();
    }

    // One group of twelve leads in lead order (or the given order), the vote
    // thresholds of twelve leads, a 10-second record, an adult patient.
    static void Prepare(int16_t channels = 12, std::vector<int16_t> order = {}) {
        ResetProcessState();
        WorkArea& wa = WA();
        wa.layout.ChannelsPerGroup = channels;
        wa.layout.GroupCount = static_cast<int16_t>(12 / channels);
        for (int slot = 1; slot <= 12; ++slot)
            wa.layout.LeadOrder[slot] =
                slot <= static_cast<int>(order.size()) ? order[static_cast<std::size_t>(slot - 1)] : slot;
        wa.layout.LeadCount = 12;
        wa.layout.LayoutLeadCount = 12;
        wa.params.LeadQuorum2 = 1;
        wa.params.LeadQuorum4 = 3;
        wa.time.SampleCount = 2500;
        wa.time.RecordLengthFactor = 1.0f;
        wa.patient.PatientAge = 40;
        ClearMeasurementRecord(wa.meas.Measurements);
    }

    static CheckedArray<float, 1, 46>& Row(int lead) { return WA().meas.Measurements.Values[lead]; }
    static int16_t& Code(int k) { return WA().meas.Measurements.EcgCodes[k]; }
    static int16_t& LeadCode(int lead, int k) { return WA().meas.Measurements.LeadCodes[lead][k]; }
    // A duration of whole samples as the lead rows store it.
    static float Samples(int n) { return static_cast<float>(static_cast<double>(n) / 250); }
};

}  // namespace ecg::test
