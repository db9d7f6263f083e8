// Import of an item's EDF/EDF+ recording into a patient object.
#pragma once

#include "base/datetime.h"
#include "records/memory_stream.h"
#include "records/patient_info.h"

namespace ecg {

void ImportEDFData(TMemoryStream& stream, TPacientInfo& patient, TDateTime& edfBirthDate);

}  // namespace ecg
