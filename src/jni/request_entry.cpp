#include "jni/request_entry.h"

#include <cstring>
#include <mutex>
#include <string_view>

#include "base/conclusion_store.h"
#include "base/file_system.h"
#include "base/log.h"
#include "base/phrase_table.h"
#include "base/stage_clock.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/tables/decision_tables.h"
#include "jni/process_context.h"
#include "results/xml/xml_documents.h"
#include "service/json_fields.h"
#include "service/process_context.h"
#include "service/processor.h"
#include "service/request_driver.h"
#include "service/series_loop.h"

namespace ecg {
namespace {

// Serialises the processing calls for their whole duration, and Initialize
// and Finalize with them: both replace or free the processor that a running
// call uses.  Never destroyed: a host thread may still be inside a call at
// exit.
std::recursive_mutex& GlobalLock() {
    static std::recursive_mutex& lock = *new std::recursive_mutex();
    return lock;
}

// The log object lives exactly as long as one processing call.
struct CallLog {
    CallLog() { BaseProcess().MainLog = std::make_unique<TMyLog>(); }
    ~CallLog() { BaseProcess().MainLog.reset(); }
};

// A list document that cannot be read: answered without a series.
class ListDocumentError : public std::runtime_error {
public:
    explicit ListDocumentError(const std::string& what) : std::runtime_error(what) {}
};

constexpr const char* kListFailed = "ERROR Processing List ECG";
constexpr const char* kListUnreadable = "ERROR processing list ECG";

// The request copy cannot be written: the list is refused, and the refusal
// must be seen even where the same full disk keeps the log from taking it.
class InputCopyError : public ListDocumentError {
public:
    explicit InputCopyError(const std::string& what) : ListDocumentError(what) {}
};

// "input_.json" holds patient data: created owner-only, and never written
// through a link or into a file of another user; a copy whose write fails is
// removed, never left partial (WriteWholeFile).
void WriteInputCopy(const TByteArray& request) {
    const std::string_view bytes(reinterpret_cast<const char*>(request.data()), request.size());
    if (const int result = WriteWholeFile("input_.json", bytes, FileAccess::OwnerOnly))
        throw InputCopyError("cannot write input_.json: " + FileResultText(result));
}

Json ParseListDocument(const TByteArray& request) {
    StageTimer timer(RequestStage::kLoading);
    if (request.empty()) throw ListDocumentError("empty request");
    try {
        return ParseJsonText(std::string(request.begin(), request.end()));
    } catch (const std::exception& e) {
        throw ListDocumentError(e.what());
    }
}

// "ItemsCount" and the items "Item0".."Item<n-1>", checked before anything
// is sized by the count.
std::vector<TByteArray> ReadListItems(const Json& doc, bool log_count) {
    if (!doc.is_object()) throw ListDocumentError("the list request is not a JSON object");
    std::string count_text;
    try {
        count_text = ReadTextMember(doc, "ItemsCount");
    } catch (const std::exception& e) {
        throw ListDocumentError(e.what());
    }
    if (log_count) WriteLog("ItemsCount: " + count_text);
    int32_t n = 0;
    if (!TryParseInt32(count_text, n)) throw ListDocumentError("\"" + count_text + "\" is an invalid integer");
    if (n < 0) throw ListDocumentError("ItemsCount is negative: " + count_text);
    if (static_cast<std::size_t>(n) > doc.size())
        throw ListDocumentError("ItemsCount " + count_text + " exceeds the items present");
    std::vector<TByteArray> items;
    items.reserve(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const std::string name = "Item" + std::to_string(i);
        std::string text;
        try {
            text = ReadTextMember(doc, name.c_str());
        } catch (const std::exception& e) {
            throw ListDocumentError(e.what());
        }
        items.emplace_back(text.begin(), text.end());
    }
    return items;
}

// Ends the use of the call's processor: the processor goes, and with it the
// conclusion store of its request (left by a series that failed before its
// last ECG) and the phrase table and finding flags that its ECGs were
// interpreted with.  The series counts and position end with the list that
// set them: a later request's atrial-wave search would read them as the
// history of its own series.
void ReleaseProcessor() {
    JniProcess().ProcessorInstance.reset();
    TConclLogger::Destroy();
    ClearPhrases();
    ClearFindingFlags();
    auto& carried = CA().carried;
    carried.SeriesEcgCount = 0;
    carried.SeriesPosition = 0;
    carried.SeriesStatementCounts = stat_rez{};
}

// Makes `proc` the processor of the call in place of the one before it.
void InstallProcessor(std::unique_ptr<TCGMProcessor> proc) {
    ReleaseProcessor();
    JniProcess().ProcessorInstance = std::move(proc);
}

// The processor of a list request whose document has been read: the work
// paths of the current directory and the items.
void InstallListProcessor(std::vector<TByteArray> items) {
    InstallProcessor(std::make_unique<TCGMProcessor>());
    TCGMProcessor& proc = *JniProcess().ProcessorInstance;
    try {
        SetWorkPaths(proc);
    } catch (...) {
        ReleaseProcessor();
        throw;
    }
    proc.Items = std::move(items);
    KeepRepeatedWork(proc);
}

// The list request's work: dates and numbers, then the series and the last
// item.  Returns the answer text; the processor is released on every way out.
std::string RunListSeries() {
    std::string answer;
    try {
        TCGMProcessor& proc = *JniProcess().ProcessorInstance;
        ServiceContext& service = ServiceProcess();
        const std::size_t n = proc.Items.size();
        proc.Snapshots.assign(n, TDinamicParams{});
        service.SeriesItemDates.assign(n, 0.0);
        service.SeriesItemNumbers.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            try {
                service.SeriesItemDates[i] = ReadInputDateTime(proc, proc.Items[i]);
            } catch (const std::exception& e) {
                // The cause stands before the details, which may be as long
                // as the field and are cut in the log.
                throw ListDocumentError("item " + std::to_string(i + 1) + ": its \"InputDateTime\" cannot be read: " +
                                        e.what());
            }
            service.SeriesItemNumbers[i] = static_cast<int32_t>(i + 1);
        }
        try {
            fillDinamicParams(proc);
            if (n == 0) throw RangeError("Range check error: the list holds no item to process");
            ProcessECG(proc, answer, proc.Items[n - 1], AnswerEarlierItem(proc));
        } catch (const std::exception& e) {
            answer = kListFailed;
            const std::string item = n == 0 ? std::string() : "item " + std::to_string(n) + ": ";
            WriteLog(std::string(kListFailed) + " " + item + e.what());
        }
    } catch (const std::exception& e) {
        answer = kListUnreadable;
        WriteLog(std::string(kListUnreadable) + " " + e.what());
    }
    ReleaseProcessor();
    return answer;
}

}  // namespace

std::optional<std::string> ProcessListRequest(const TByteArray& request) {
    std::lock_guard<std::recursive_mutex> guard(GlobalLock());
    CallLog log;
    WriteLog(std::string(53, '='));
    WriteLog("starting ProcessListECG!");
    // The document is read whole before the processor is replaced: a request
    // that cannot be read leaves the processor as it found it.
    try {
        const Json doc = ParseListDocument(request);
        WriteInputCopy(request);
        InstallListProcessor(ReadListItems(doc, true));
    } catch (const InputCopyError& e) {
        WriteLogOrReport(std::string(kListUnreadable) + " " + e.what());
        return std::string(kListUnreadable);
    } catch (const std::exception& e) {
        WriteLog(std::string(kListUnreadable) + " " + e.what());
        return std::string(kListUnreadable);
    }
    const std::string answer = RunListSeries();
    if (answer.empty()) return std::nullopt;
    return answer;
}

std::optional<std::string> ProcessShortRequest(const TByteArray& item) {
    std::lock_guard<std::recursive_mutex> guard(GlobalLock());
    CallLog log;
    WriteLog("----starting ProcessShortECG!");
    std::string answer;
    try {
        InstallProcessor(std::make_unique<TCGMProcessor>());
        try {
            ProcessECG(*JniProcess().ProcessorInstance, answer, item, nullptr);
        } catch (...) {
            ReleaseProcessor();
            throw;
        }
        ReleaseProcessor();
    } catch (const std::exception& e) {
        answer = BuildRefusalDocument(e.what());
    }
    WriteLog("finished Processing");
    std::optional<std::string> result;
    if (!answer.empty()) result = answer;
    WriteLog("finished ProcessShortECG.");
    return result;
}

void ProcessListRequestInPlace(const TByteArray& request) {
    std::lock_guard<std::recursive_mutex> guard(GlobalLock());
    CallLog log;
    try {
        const Json doc = ParseListDocument(request);
        const std::string dir = ReadTextMember(doc, "CurrentDir");
        // Making the document's folder current is this call's job; a folder
        // that cannot be entered leaves the current directory as it is.
        if (::chdir(dir.c_str()) != 0) { /* ignored */ }
        InstallListProcessor(ReadListItems(doc, false));
    } catch (const std::exception& e) {
        WriteLog(std::string(kListUnreadable) + " " + e.what());
        return;
    }
    RunListSeries();
}

void InitializeProcessor() {
    std::lock_guard<std::recursive_mutex> guard(GlobalLock());
    try {
        InstallProcessor(std::make_unique<TCGMProcessor>());
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Ошибка инициализации, ") + e.what());
    }
    ServiceProcess().XmlEnvelopeMode = true;
}

void FinalizeProcessor() {
    std::lock_guard<std::recursive_mutex> guard(GlobalLock());
    try {
        ReleaseProcessor();
    } catch (...) {
        throw std::runtime_error("Ошибка финализации");
    }
}

}  // namespace ecg
