#include "service/edf_import.h"

namespace ecg {

// Interim: the recording is accepted without being read.
void ImportEDFData(TMemoryStream&, TPacientInfo&, TDateTime&) {}

}  // namespace ecg
