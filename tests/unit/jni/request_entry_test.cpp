#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/log.h"
#include "conclusion/tables/decision_tables.h"
#include "jni/request_entry.h"
#include "results/xml/xml_documents.h"
#include "service/processor.h"
#include "support/temp_dir.h"

extern "C" void* ProcessListECGMS(void*, void*, uint8_t* data);

using namespace ecg;
using ecg::test::MakeTableFolder;
using ecg::test::ReadFile;
using ecg::test::ScopedWorkDir;

namespace {

// A dynamic byte array as the plain export receives it: reference count at
// p - 16, highest index at p - 8, then the bytes.
struct DynamicArray {
    explicit DynamicArray(const std::string& text) : block((text.size() + 16 + 7) / 8 + 1) {
        int64_t count = 1, high = static_cast<int64_t>(text.size()) - 1;
        auto* base = reinterpret_cast<uint8_t*>(block.data());
        std::memcpy(base, &count, 8);
        std::memcpy(base + 8, &high, 8);
        std::memcpy(base + 16, text.data(), text.size());
    }
    uint8_t* data() { return reinterpret_cast<uint8_t*>(block.data()) + 16; }
    int64_t count() const { return block[0]; }
    std::vector<int64_t> block;
};

}  // namespace

TEST(PlainListExport, MissingDirectoryKeepsCurrentDirectoryAndCount) {
    ScopedWorkDir dir;
    DynamicArray arr(R"({"CurrentDir":"/nonexistent/folder/x","ItemsCount":0})");
    EXPECT_EQ(ProcessListECGMS(nullptr, nullptr, arr.data()), nullptr);
    EXPECT_EQ(std::filesystem::current_path(), dir.path());
    EXPECT_EQ(arr.count(), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "input_.json"));
    const std::string log = ReadFile(dir.path() / "log" / "vuzodarovaza.log");
    EXPECT_NE(log.find("ERROR Processing List ECG "), std::string::npos);
    EXPECT_EQ(log.find("starting ProcessListECG!"), std::string::npos);
}

TEST(PlainListExport, NullOrMalformedArraysTouchNothing) {
    ScopedWorkDir dir;
    EXPECT_EQ(ProcessListECGMS(nullptr, nullptr, nullptr), nullptr);
    DynamicArray bad("not json");
    EXPECT_EQ(ProcessListECGMS(nullptr, nullptr, bad.data()), nullptr);
    EXPECT_EQ(bad.count(), 1);
}

TEST(PlainListExport, NegativeHighIndexTouchesNothing) {
    // No processor, no log line, no change of the reference count.
    ScopedWorkDir dir;
    const TCGMProcessor* processor = ProcessorInstance.get();
    for (const int64_t high : {int64_t{-1}, int64_t{-5}, INT64_MIN}) {
        DynamicArray negative("{}");
        std::memcpy(negative.data() - 8, &high, 8);
        EXPECT_EQ(ProcessListECGMS(nullptr, nullptr, negative.data()), nullptr) << high;
        EXPECT_EQ(negative.count(), 1) << high;
        EXPECT_EQ(ProcessorInstance.get(), processor) << high;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "log")) << high;
    }
}

TEST(PlainListExport, ExistingDirectoryBecomesCurrent) {
    ScopedWorkDir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    DynamicArray arr("{\"CurrentDir\":\"" + (dir.path() / "sub").string() + "\",\"ItemsCount\":0}");
    EXPECT_EQ(ProcessListECGMS(nullptr, nullptr, arr.data()), nullptr);
    EXPECT_EQ(std::filesystem::current_path(), dir.path() / "sub");
    // The log stays where this process's first processing call put it.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "sub" / "log"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "log" / "vuzodarovaza.log"));
    EXPECT_EQ(DataFolder, (dir.path() / "sub").string() + "/us/");
}

TEST(RefusalDocument, HeadIs2990BytesAndPayloadIsBase64) {
    EXPECT_EQ(RefusalDocumentHead().size(), 2990u);
    const std::string doc = BuildRefusalDocument("M");
    EXPECT_EQ(doc.substr(2990), "RXJyb3I6INC+0YjQuNCx0LrQsCDQvtCx0YDQsNCx0L7RgtC60Lgg0K3QmtCTLiDQntGC0LrQsNC3LiBN</Log></ROOT>");
}

TEST(DecisionTables, FilesAreCheckedInOrderAndBaseFlagsFileIsCreated) {
    ScopedWorkDir dir;
    DataFolder = (dir.path() / "us").string();
    MakeTableFolder(dir.path() / "us", {"uss.tmp"});
    EXPECT_NO_THROW(LoadDecisionTables());
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "us" / "uss.tmp"));

    std::filesystem::remove(dir.path() / "us" / "us3.dta");
    std::filesystem::remove(dir.path() / "us" / "ud9.dta");
    try {
        LoadDecisionTables();
        FAIL() << "a missing table must fail the loading";
    } catch (const TableFileError& e) {
        EXPECT_NE(std::string(e.what()).find("us3.dta"), std::string::npos) << e.what();
    }
    MakeTableFolder(dir.path() / "us", {"ud9.dta"});
    try {
        LoadDecisionTables();
        FAIL();
    } catch (const TableFileError& e) {
        EXPECT_NE(std::string(e.what()).find("ud9.dta"), std::string::npos) << e.what();
    }
}

TEST(ShortRequest, MissingDataIsRefusedWithTheLoadStageText) {
    ScopedWorkDir dir;
    const std::string item =
        R"({"InputDateTime":"07.06.2024 10:15:00","Description":"d","PrintFrom":"1","Type":"3"})";
    const auto answer = ProcessShortRequest(TByteArray(item.begin(), item.end()));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->substr(0, 2990), RefusalDocumentHead());
    EXPECT_EQ(*answer, BuildRefusalDocument("ERROR LoadECGDataORVEX JSON member \"Data\" not found"));
    EXPECT_EQ(ProcessorInstance, nullptr);
}
