#include "records/patient_info.h"

namespace ecg {

TPacientInfo::TPacientInfo()
    : RawSignal(std::make_unique<LeadSamples>()), PreparedSignal(std::make_unique<LeadSamples>()) {}

}  // namespace ecg
