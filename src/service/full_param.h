// "FullParam": the JSON form of an analysis snapshot, written into every JSON
// answer and read back from a later request's item.  A stored, exchanged
// format: member names, nesting and index conventions are fixed.
//
//   indexed list   [{"1":"v1"},{"2":"v2"},...]     member = element index
//   row list       [{"0":"a","1":"b"},...]           members = column from 0
//   two-level list [indexed list, indexed list, ...]
//
// Every value is decimal text, except the measurement reals of "Tc", which are
// fixed-point text that reads back to the same single-precision value.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "records/base64.h"
#include "records/series_snapshot.h"

namespace ecg {

class TCGMProcessor;

// The object of the last snapshot of the processor.
nlohmann::ordered_json WriteFullParam(const TCGMProcessor& proc);
nlohmann::ordered_json SnapshotToFullParam(const TDinamicParams& snap);
// The same object written straight as the answer's text: byte for byte
// RenderAnswerText of the object above, without building it.
std::string WriteFullParamText(const TCGMProcessor& proc);
std::string SnapshotToFullParamText(const TDinamicParams& snap);

// Restores the snapshot from the item's "FullParam", storing each value as it
// is read; false when the item is no JSON, has no "FullParam", or the restore
// meets a fault of the format (the values stored before the fault stay).  Any
// other failure propagates to the caller.
bool ReadFullParam(TCGMProcessor& proc, const TByteArray& item, TDinamicParams& snap);
bool RestoreFullParam(const nlohmann::json& full, TDinamicParams& snap);

// Shortest fixed-point text that reads back to the same float.
std::string FloatToFixedText(float v);

}  // namespace ecg
