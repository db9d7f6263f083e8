#include "service/processor.h"

#include <algorithm>
#include <cfenv>
#include <cstdio>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/file_system.h"
#include "base/log.h"
#include "base/phrase_table.h"
#include "base/stage_clock.h"
#include "conclusion/process_context.h"
#include "conclusion/tables/decision_tables.h"
#include "conclusion/tables/loaded_set.h"
#include "records/edf_import.h"
#include "service/analysis_reuse.h"
#include "service/json_fields.h"
#include "service/process_context.h"

namespace ecg {

// The documents of the items parsed last, most recent first: a list request
// reads each item up to five times (its date, its load, its "FullParam", the
// series step, the earlier ECG of the next item and the answer).  An entry
// is found by the exact bytes of the item, so a parse is reused only for the
// same text.  An entry keeps its own copy of the text, which the parse's
// view of the recording points into.
struct ParsedItemCache {
    static constexpr std::size_t kEntries = 2;
    struct Entry {
        TByteArray text;
        ParsedItem parsed;
    };
    std::vector<std::shared_ptr<const Entry>> entries;
};

namespace {

std::string_view ItemText(const TByteArray& item) {
    return {reinterpret_cast<const char*>(item.data()), item.size()};
}

}  // namespace

TCGMProcessor::TCGMProcessor() {
    // Every request starts from round-to-nearest.
    std::fesetround(FE_TONEAREST);
    DebugLog = true;
    CurrentPatient = std::make_unique<TPacientInfo>();
    PreviousPatient = std::make_unique<TPacientInfo>();
}

// Releases what the processor owns and nothing else: the phrase table and
// the finding flags are emptied by whoever ends the processor's use
// (jni/request_entry.cpp), so that releasing a processor at any time, at
// process exit included, never reaches state it does not own.
TCGMProcessor::~TCGMProcessor() = default;

void KeepRepeatedWork(TCGMProcessor& proc) {
    if (!proc.ParsedItems) proc.ParsedItems = std::make_unique<ParsedItemCache>();
    if (!proc.Reuse) proc.Reuse = std::make_unique<AnalysisReuse>();
    if (!proc.TableWrites) proc.TableWrites = std::make_unique<LoadedTableWrites>();
}

void PutBackRequestTables(TCGMProcessor& proc) {
    if (proc.TableWrites && proc.TablesLoaded) proc.TableWrites->PutBack();
}

std::shared_ptr<const ParsedItem> ParsedItemDocument(TCGMProcessor& proc, const TByteArray& item) {
    // Without the kept parses the result views the caller's item.
    if (!proc.ParsedItems) return std::make_shared<const ParsedItem>(ParseItemView(ItemText(item)));
    auto& entries = proc.ParsedItems->entries;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (entries[k]->text != item) continue;
        std::rotate(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(k),
                    entries.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        return {entries.front(), &entries.front()->parsed};
    }
    auto entry = std::make_shared<ParsedItemCache::Entry>();
    entry->text = item;
    entry->parsed = ParseItemView(ItemText(entry->text));
    if (entries.size() == ParsedItemCache::kEntries) entries.pop_back();
    entries.insert(entries.begin(), entry);
    return {entry, &entry->parsed};
}

void SetWorkPaths(TCGMProcessor& proc) {
    ConclClear(ONEECG);
    const std::string cwd = CurrentDirectory();
    ConclusionProcess().DataFolder = cwd + "/us/";
    proc.WorkDir = cwd;
    proc.PathSeparator = "/";
}

namespace {

// Imports the base64 recording into the patient object, decoded as far as
// the import reads it (or, with a processor that keeps repeated work, puts
// back what the import of the same text wrote before).  The import writes
// the sex and the birth date only from a patient field that names them, so
// every item starts from those of a patient object made for it alone: an
// item whose field names neither is read as when sent alone, never with the
// sex and age of an item loaded into the same object before it.
void ImportData(TCGMProcessor& proc, std::string_view data, TPacientInfo& patient) {
    patient.ClearSexAndBirthDate();
    proc.EdfBirthDate = 0;
    if (proc.Reuse)
        proc.Reuse->Import(data, patient, proc.EdfBirthDate);
    else
        ImportEDFBase64(data, patient, proc.EdfBirthDate);
}

// "ivr": exactly "1" marks an artificial pacemaker.
void ApplyPacemakerSwitch(TCGMProcessor& proc, const Json& doc, TPacientInfo& patient) {
    auto& run = WA().run;
    if (HasMember(doc, "ivr")) {
        proc.IvrText = ReadTextMember(doc, "ivr");
        const bool paced = proc.IvrText == "1";
        patient.AnalysisPatientRecord.SetDiagnosisCode1(paced ? Ishod::kPacemakerDiagnosis : int16_t{0});
        run.PacemakerMode = paced ? 1 : 0;
    } else {
        patient.AnalysisPatientRecord.SetDiagnosisCode1(0);
        proc.IvrText = "0";
        run.PacemakerMode = 0;
    }
}

int32_t ReadEcgId(const Json& doc) {
    const int32_t id = HasMember(doc, "Id") ? ReadIntMember(doc, "Id") : 1;
    if (id < 0) throw JsonMemberError("JSON member \"Id\" is negative: " + std::to_string(id));
    return id;
}

// Lead groups, channel mode and the global lead layout of the loaded item.
void ApplyLeadLayout(TCGMProcessor& proc, int32_t is_group, TPacientInfo& patient, bool current_item) {
    auto& lay = WA().layout;
    int16_t& g = patient.LeadLayout.GroupLeadCount;
    if (is_group == 0 && patient.LeadGroupCount > 0) {
        proc.GroupMode = patient.LeadGroupCount;
        g = patient.LeadsPerGroup;
    } else if (is_group == 1) {
        proc.GroupMode = 2;
        g = 6;
        if (current_item) {
            patient.LeadGroupCount = 2;
            WriteLog("2_Pac.groupscount=2");
        }
    } else {
        proc.GroupMode = 1;
        g = ToInt16(patient.ChannelCount);
    }
    if (patient.LeadGroupCount == 3) proc.GroupMode = 3;

    proc.ChannelMode = patient.ChannelCount == 12 ? 8 : patient.ChannelCount;
    proc.CurrentPatient->LeadLayout.LayoutMode = 1;

    if (proc.GroupMode != 1) {
        lay.LeadLayoutMode = 0;
    } else if (proc.ChannelMode == 3 || proc.ChannelMode == 1) {
        lay.LeadLayoutMode = 5;
        lay.GroupCount = 1;
    } else if (proc.ChannelMode == 8) {
        lay.LeadLayoutMode = 0;
    } else if (proc.ChannelMode == 6) {
        lay.LeadLayoutMode = 1;
    } else {
        // Any other channel count (a 12-lead recording with leads left out)
        // is one group laid out by its channel count.  The mode must be this
        // item's own, not one left by another item: the earlier ECG of a
        // comparison is laid out by the mode its loader leaves, and three
        // groups of four would give its missing channels lead number 0.
        lay.LeadLayoutMode = 0;
    }
    if (proc.GroupMode == 3) {
        lay.ChannelsPerGroup = 4;
        lay.LeadLayoutMode = 2;
        lay.GroupCount = 3;
        g = 4;
        patient.LeadLayout.LayoutMode = 8;
    }
    // The import writes the lead codes of the recording's own channels only;
    // a slot beyond them holds no lead, whatever a recording loaded into the
    // same patient object before left there.
    for (int slot = 1; slot <= 12; ++slot) {
        const int16_t lead = slot <= patient.ChannelCount ? patient.ChannelLeadCodes[slot] : int16_t{0};
        lay.LeadOrder[slot] = lead;
        patient.LeadLayout.LeadOrderList[slot] = lead;
    }
}

}  // namespace

void LoadECGDataORVEX(TCGMProcessor& proc, const TByteArray& item, TPacientInfo& patient) {
    StageTimer timer(RequestStage::kLoading);
    const std::shared_ptr<const ParsedItem> parsed = ParsedItemDocument(proc, item);
    const Json& doc = parsed->doc;
    proc.InputDateTimeText = ReadTextMember(doc, "InputDateTime");
    proc.DescriptionText = ReadTextMember(doc, "Description");
    proc.PrintFromText = ReadTextMember(doc, "PrintFrom");
    proc.EcgTypeText = ReadTextMember(doc, "Type");
    proc.TypeOriginText = HasMember(doc, "TypeOrigin") ? ReadTextMember(doc, "TypeOrigin") : std::string();

    auto& run = WA().run;
    run.VerificationMode = 0;
    proc.TestSignalFlag = false;
    if (HasMember(doc, "Poverka") && ReadBoolMember(doc, "Poverka")) run.VerificationMode = 1;
    if (!proc.TypeOriginText.empty()) proc.EcgTypeText = proc.TypeOriginText;

    std::string data_holder;
    const std::string_view data = ItemDataText(*parsed, data_holder);
    if (HasMember(doc, "debug")) proc.DebugLog = ReadBoolMember(doc, "debug");

    int32_t is_group = 0;
    if (HasMember(doc, "IsGroup")) {
        is_group = ReadIntMember(doc, "IsGroup");
        if (proc.DebugLog) WriteLog("isgroup_: " + std::to_string(is_group));
    }
    patient.EcgId = ReadEcgId(doc);
    ApplyPacemakerSwitch(proc, doc, patient);

    ImportData(proc, data, patient);
    if (proc.DebugLog) {
        WriteLog("isgroup=" + std::to_string(is_group));
        WriteLog("Pac.groupscount=" + std::to_string(patient.LeadGroupCount));
        WriteLog("Pac.strok=" + std::to_string(patient.LeadsPerGroup));
    }
    ApplyLeadLayout(proc, is_group, patient, true);
}

void LoadPreviousECGData(TCGMProcessor& proc, const TByteArray& item, TPacientInfo& patient) {
    StageTimer timer(RequestStage::kLoading);
    const std::shared_ptr<const ParsedItem> parsed = ParsedItemDocument(proc, item);
    const Json& doc = parsed->doc;
    std::string data_holder;
    const std::string_view data = ItemDataText(*parsed, data_holder);
    int32_t is_group = 0;
    if (HasMember(doc, "IsGroup")) {
        is_group = ReadIntMember(doc, "IsGroup");
        WriteLog("isgroup_: " + std::to_string(is_group));
    }
    patient.EcgId = ReadEcgId(doc);
    ApplyPacemakerSwitch(proc, doc, patient);
    ImportData(proc, data, patient);
    ApplyLeadLayout(proc, is_group, patient, false);
}

bool IsPacedItem(const TPacientInfo& patient) {
    const Ishod& record = patient.AnalysisPatientRecord;
    return record.Get16(Ishod::kDiagnosisCode1) == Ishod::kPacemakerDiagnosis ||
           record.Get16(Ishod::kDiagnosisCode2) == Ishod::kPacemakerDiagnosis;
}

TDateTime ReadInputDateTime(TCGMProcessor& proc, const TByteArray& item) {
    StageTimer timer(RequestStage::kLoading);
    const std::shared_ptr<const ParsedItem> parsed = ParsedItemDocument(proc, item);
    return ParseFixedDateTime(ReadTextMember(parsed->doc, "InputDateTime"));
}

std::string FormatItemDate(int k) {
    const std::vector<TDateTime>& dates = ServiceProcess().SeriesItemDates;
    if (k < 0 || k >= static_cast<int>(dates.size()))
        ThrowIndexError(k, 0, static_cast<long long>(dates.size()) - 1);
    int y, m, d;
    DecodeDate(dates[static_cast<std::size_t>(k)], y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", d, m, y % 100);
    return buf;
}

}  // namespace ecg
