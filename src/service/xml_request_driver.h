// A request answered with the XML diagnosis document instead of the JSON
// answer.  No exported function reaches it; it runs the pipeline of the
// request driver (standards, item loading, analysis) and then builds the
// document (results/xml/xml_documents.h).
#pragma once

#include "records/base64.h"

namespace ecg {

class TCGMProcessor;

// Interprets `item` (with `earlier`, when not empty, as the earlier ECG of
// the same patient) and puts the diagnosis document's bytes into `result`.
// Steps, each run only when the ones before succeeded:
//   1. clear conclusion channel 0 and set the work paths (the "us" folder
//      under the current directory); log "path2=" and the folder when the
//      processor's DebugLog is set;
//   2. standards initialisation;
//   3. loading of the item and of the earlier item;
//   4. analysis;
//   5. the document (`result` is emptied first);
//   6. release of the conclusion store.
// A failing step logs its fixed text followed by the failure's message and
// raises a StageError with that same text; the release step's text is
// "error in destroy TConclLogger." alone.  After a failure before the
// document `result` is as the caller passed it, and the conclusion store
// keeps what the failed step left in it.
void ProcessECGToXML(TCGMProcessor& proc, TByteArray& result, const TByteArray& item, const TByteArray& earlier);

}  // namespace ecg
