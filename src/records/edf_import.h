// Import of an item's EDF / EDF+ payload into a patient container: the
// samples of every lead, the recording date and lead layout, and the sex and
// birth date from the EDF patient field.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/datetime.h"
#include "records/memory_stream.h"
#include "records/patient_info.h"

namespace ecg {

// Failure of the import; the message is "ERROR edfimporthelper " followed
// by the message of the failure inside (reader, conversion or range check).
class EdfImportError : public std::runtime_error {
public:
    explicit EdfImportError(const std::string& what) : std::runtime_error(what) {}
};

// Samples per lead the import keeps at most (30 s at 1000, 60 s at 500, 120 s
// at 250 samples per second).
inline constexpr int kMaxImportedSamples = 30000;
// The analysis rate; slower recordings are refused, rates other than 250, 500
// and 1000 are brought to it on import.
inline constexpr int kImportBaseRate = 250;

// Reads the EDF bytes of `stream` (positioned at 0) into `patient`: samples
// into RawSignal in 10 uV units, each lead by the header of its own signal
// ((sample - the lead's first sample) x physical range / digital range in
// the signal's dimension, rounded half to even: TEdfSampleScale) at 250, 500
// or 1000 samples per second, at most 30000 per lead (ImportedSampleCount
// says how many); recording date and time; lead count, groups and lead
// codes; the sex letter of AnalysisPatientRecord; birth year, month and day,
// and `edfBirthDate`, each only where the patient field names it (never a
// failure: a part not taken is logged).  The patient is not cleared first.
// A failure is logged as "ERROR edfimporthelper <message>" and thrown as
// EdfImportError with that text; what was written before it stays.
// The samples are read in place from the stream's bytes, from the data
// records that hold the samples kept.
void ImportEDFData(TMemoryStream& stream, TPacientInfo& patient, TDateTime& edfBirthDate);

// As ImportEDFData, for the base64 text of the EDF bytes (decoded by the
// rules of TEncDecHelper): the text is decoded only as far as the samples
// kept reach, so a long recording costs its header and first records.  A
// failure and what it leaves written are those of ImportEDFData over the
// whole decoded text.
void ImportEDFBase64(std::string_view b64, TPacientInfo& patient, TDateTime& edfBirthDate);

// The parts of `text` between separators, without empty parts.
std::vector<std::string> SplitByCharSet(std::string_view text, char separator);

}  // namespace ecg
