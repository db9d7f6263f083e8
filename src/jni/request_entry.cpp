#include "jni/request_entry.h"

#include <cstring>
#include <mutex>
#include <string_view>

#include "base/file_system.h"
#include "base/log.h"
#include "base/stage_clock.h"
#include "results/xml/xml_documents.h"
#include "service/json_fields.h"
#include "service/processor.h"
#include "service/request_driver.h"
#include "service/series_loop.h"

namespace ecg {

std::unique_ptr<TCGMProcessor> ProcessorInstance;

namespace {

// Serialises the processing calls for their whole duration.
std::recursive_mutex& GlobalLock() {
    static std::recursive_mutex lock;
    return lock;
}

// The log object lives exactly as long as one processing call.
struct CallLog {
    CallLog() { MainLog = std::make_unique<TMyLog>(); }
    ~CallLog() { MainLog.reset(); }
};

// A list document that cannot be read: answered without a series.
class ListDocumentError : public std::runtime_error {
public:
    explicit ListDocumentError(const std::string& what) : std::runtime_error(what) {}
};

constexpr const char* kListFailed = "ERROR Processing List ECG";
constexpr const char* kListUnreadable = "ERROR processing list ECG";

// "input_.json" holds patient data: owner-only permissions.
void WriteInputCopy(const TByteArray& request) {
    const std::string_view bytes(reinterpret_cast<const char*>(request.data()), request.size());
    if (const int err = WriteWholeFile("input_.json", bytes, FileAccess::OwnerOnly))
        throw ListDocumentError(std::string("cannot write input_.json: ") + std::strerror(err));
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
void ReadListItems(TCGMProcessor& proc, const Json& doc, bool log_count) {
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
    proc.Items = std::move(items);
}

// The list request's work: dates and numbers, then the series and the last
// item.  Returns the answer text.
std::string RunListSeries() {
    std::string answer;
    try {
        TCGMProcessor& proc = *ProcessorInstance;
        const std::size_t n = proc.Items.size();
        proc.Snapshots.assign(n, TDinamicParams{});
        SeriesItemDates.assign(n, 0.0);
        SeriesItemNumbers.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            SeriesItemDates[i] = ReadInputDateTime(proc, proc.Items[i]);
            SeriesItemNumbers[i] = static_cast<int32_t>(i + 1);
        }
        try {
            fillDinamicParams(proc);
            if (n == 0) throw RangeError("Range check error: the list holds no item to process");
            const TByteArray* earlier = n > 1 ? &proc.Items[n - 2] : nullptr;
            ProcessECG(proc, answer, proc.Items[n - 1], earlier);
        } catch (const std::exception& e) {
            answer = kListFailed;
            WriteLog(std::string(kListFailed) + " " + e.what());
        }
        proc.Items.clear();
        ProcessorInstance.reset();
    } catch (const std::exception&) {
        answer = kListUnreadable;
    }
    return answer;
}

void ReplaceProcessor() {
    ProcessorInstance.reset();
    ProcessorInstance = std::make_unique<TCGMProcessor>();
}

}  // namespace

std::optional<std::string> ProcessListRequest(const TByteArray& request) {
    std::lock_guard<std::recursive_mutex> guard(GlobalLock());
    CallLog log;
    WriteLog(std::string(53, '='));
    WriteLog("starting ProcessListECG!");
    try {
        ReplaceProcessor();
        SetWorkPaths(*ProcessorInstance);
        const Json doc = ParseListDocument(request);
        WriteInputCopy(request);
        ReadListItems(*ProcessorInstance, doc, true);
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
        ReplaceProcessor();
        try {
            ProcessECG(*ProcessorInstance, answer, item, nullptr);
        } catch (...) {
            ProcessorInstance.reset();
            throw;
        }
        ProcessorInstance.reset();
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
        ReplaceProcessor();
        const Json doc = ParseListDocument(request);
        const std::string dir = ReadTextMember(doc, "CurrentDir");
        // Making the document's folder current is this call's job; a folder
        // that cannot be entered leaves the current directory as it is.
        if (::chdir(dir.c_str()) != 0) { /* ignored */ }
        SetWorkPaths(*ProcessorInstance);
        ReadListItems(*ProcessorInstance, doc, false);
    } catch (const std::exception& e) {
        WriteLog(std::string(kListUnreadable) + " " + e.what());
        return;
    }
    RunListSeries();
}

void InitializeProcessor() {
    try {
        ReplaceProcessor();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Ошибка инициализации, ") + e.what());
    }
    XmlEnvelopeMode = true;
}

void FinalizeProcessor() {
    try {
        ProcessorInstance.reset();
    } catch (...) {
        throw std::runtime_error("Ошибка финализации");
    }
}

}  // namespace ecg
