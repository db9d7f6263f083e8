// The per-request processor: owns the two patient objects of a request (the
// ECG being interpreted and the earlier ECG), the raw bytes of every request
// item, one analysis snapshot per item and the descriptive texts of the item
// last loaded.  Also the readers of the request documents.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/datetime.h"
#include "records/base64.h"
#include "records/patient_info.h"
#include "records/series_snapshot.h"

namespace ecg {

class AnalysisReuse;
class LoadedTableWrites;
struct ParsedItem;
struct ParsedItemCache;

class TCGMProcessor {
public:
    TCGMProcessor();
    virtual ~TCGMProcessor();
    TCGMProcessor(const TCGMProcessor&) = delete;
    TCGMProcessor& operator=(const TCGMProcessor&) = delete;

    int32_t GroupMode = 0;    // lead groups of the item last loaded: 1, 2 or 3
    int32_t ChannelMode = 0;  // 8 for a 12-channel recording, else the channel count
    int32_t ExamObjectId = 0;
    std::unique_ptr<TPacientInfo> CurrentPatient;
    std::unique_ptr<TPacientInfo> PreviousPatient;  // EcgId 0: there is none
    std::string PathSeparator;
    std::string WorkDir;
    std::string InputDateTimeText;
    std::string PrintFromText;
    std::string EcgTypeText;
    std::string DescriptionText;
    std::string IvrText;
    std::string TypeOriginText;
    TDateTime EdfBirthDate = 0;
    TDateTime ExamDateTime = 0;
    std::string RrIntervalsPrevious;
    std::string RrIntervals2Text;
    std::vector<TDinamicParams> Snapshots;  // one per request item
    // One per request item, 1 when its snapshot holds the results of a
    // series step: the step ran for it in this request, or the snapshot was
    // restored from the item's "FullParam".  An item whose analysis was
    // refused keeps 0: its snapshot carries no series statistics and it is
    // never a base ECG.  Set by the series loop and the series step.
    std::vector<uint8_t> SeriesItemUsable;
    // One per request item, 1 when the series loop found it refused, read as
    // a recording that holds no ECG, or could not load it, or restored a
    // snapshot that records a refusal or such a recording: it is never
    // the earlier ECG of a comparison.  An item the loop never reached keeps
    // 0.
    std::vector<uint8_t> SeriesItemRefused;
    // One per request item, 1 when it is a paced ECG, which the tables leave
    // unevaluated: an item that is not paced passes it over like a refused
    // one (as its earlier ECG, its base ECG and the answer's earlier ECG);
    // a paced item may be compared with it.  Set by the series loop.
    std::vector<uint8_t> SeriesItemPaced;
    bool TestSignalFlag = false;
    std::vector<std::string> WorkList;
    int32_t SeriesPreviousNumber = 0;
    TDateTime SeriesPreviousDate = 0;
    std::vector<TByteArray> Items;  // the item documents, in request order
    bool DebugLog = true;
    int32_t NormCategory = 0;

    // Work a request that reads its items again and again (a list request)
    // keeps for its later uses: the documents of the items last parsed and
    // the imports, preparations and interpretations last made
    // (service/analysis_reuse.h).  Both null unless KeepRepeatedWork was
    // called.
    std::unique_ptr<ParsedItemCache> ParsedItems;
    std::unique_ptr<AnalysisReuse> Reuse;
    // With KeepRepeatedWork, the decision tables are loaded and checked by
    // the processor's first standards initialisation only: TablesLoaded is
    // set then, and TableWrites keeps what the conclusion writes into the
    // loaded tables, which every later initialisation and every analysis
    // puts back (PutBackRequestTables).  Null unless KeepRepeatedWork was
    // called.
    std::unique_ptr<LoadedTableWrites> TableWrites;
    bool TablesLoaded = false;
};

// From now on the processor parses an item text once, loads the decision
// tables once and imports, prepares and interprets a recording once while
// its inputs stay the same (list requests).
void KeepRepeatedWork(TCGMProcessor& proc);

// With KeepRepeatedWork, once the tables are loaded: puts back what the
// conclusion wrote into them since that loading (conclusion/tables/
// loaded_set.h), so that what follows reads the tables as loaded.  Nothing
// otherwise.
void PutBackRequestTables(TCGMProcessor& proc);

// The parsed item (ParseItemView of service/json_fields.h): with
// KeepRepeatedWork, the parse kept from an earlier call on the same bytes
// (its recording view into the kept copy of them), else a fresh one whose
// recording view points into `item`.  Fails as ParseItemView does.
std::shared_ptr<const ParsedItem> ParsedItemDocument(TCGMProcessor& proc, const TByteArray& item);

void SetWorkPaths(TCGMProcessor& proc);
void LoadECGDataORVEX(TCGMProcessor& proc, const TByteArray& item, TPacientInfo& patient);
void LoadPreviousECGData(TCGMProcessor& proc, const TByteArray& item, TPacientInfo& patient);
// Whether the item loaded into `patient` is marked as paced ("ivr" "1").
bool IsPacedItem(const TPacientInfo& patient);
TDateTime ReadInputDateTime(TCGMProcessor& proc, const TByteArray& item);
// Element k of SeriesItemDates (service/process_context.h) as "dd.MM.yy".
std::string FormatItemDate(int k);

}  // namespace ecg
