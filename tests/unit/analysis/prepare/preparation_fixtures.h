// Helpers of the signal-preparation tests: patient objects filled straight
// from synthetic leads, a captured log, and the work-area set-up of a single
// lead group.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "analysis/prepare/lead_layout.h"
#include "analysis/work_area.h"
#include "base/log.h"
#include "base/process_context.h"
#include "records/patient_info.h"
#include "support/synthetic_ecg.h"
#include "support/temp_dir.h"

namespace ecg::test {

using Leads = std::array<std::vector<int16_t>, 12>;

// The patient object as the EDF import leaves it for twelve leads in one
// group: samples from position 1, the rest of RawSignal 0.
inline void FillPatient(TPacientInfo& p, const Leads& leads, int rate) {
    const int n = static_cast<int>(leads[0].size());
    p.RawSignal->Fill(int16_t{0});
    for (int lead = 1; lead <= 12; ++lead)
        for (int s = 1; s <= n; ++s) (*p.RawSignal)[lead][s] = leads[static_cast<std::size_t>(lead - 1)][s - 1];
    p.SignalSampleRate = rate;
    p.ImportedSampleCount = n;
    p.SignalSeconds = (n + rate - 1) / rate;
    p.ChannelCount = 12;
    p.LeadLayout.GroupLeadCount = 12;
    for (int slot = 1; slot <= 12; ++slot) p.LeadLayout.LeadOrderList[slot] = static_cast<int16_t>(slot);
}

// Run flags cleared, one group of twelve leads in channel order.
inline void OneGroupOfTwelve() {
    WorkArea& wa = WA();
    wa.run = RunFlags{};
    wa.layout.LeadLayoutMode = kLayoutOneGroup;
    wa.layout.ChannelsPerGroup = 12;
}

// Every lead the same samples.
inline Leads SameInEveryLead(const std::vector<int16_t>& samples) {
    Leads l;
    l.fill(samples);
    return l;
}

// The log of a processing call, kept in a temporary folder.
class CapturedLog {
public:
    CapturedLog() { BaseProcess().MainLog = std::make_unique<TMyLog>(); }
    ~CapturedLog() { BaseProcess().MainLog.reset(); }
    bool Has(const std::string& text) const {
        return std::any_of(BaseProcess().MainLog->lines().begin(), BaseProcess().MainLog->lines().end(),
                           [&](const std::string& line) { return line.ends_with(" " + text) || line == text; });
    }

private:
    ScopedWorkDir dir_;
};

}  // namespace ecg::test
