// The answers to the benchmark's requests and to the examples, with empty
// decision tables (as the benchmark runs them) and with the default set,
// compared with the SHA-256 digests kept in tests/data/answer_digests.txt:
// work on the speed of a request must leave every answer byte for byte as
// it was.  With CARDIO_WRITE_DIGESTS set the test writes the file anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "jni/request_entry.h"
#include "support/benchmark_requests.h"
#include "support/sha256.h"
#include "support/temp_dir.h"

#ifndef CARDIO_SOURCE_DIR
#define CARDIO_SOURCE_DIR "."
#endif

using namespace ecg::test;

namespace {

const std::string kDigestFile = std::string(CARDIO_SOURCE_DIR) + "/tests/data/answer_digests.txt";

// The table folder of the benchmark: every file present and empty.
void MakeEmptyTableFolder(const std::filesystem::path& us) {
    std::filesystem::create_directories(us);
    for (const char* f : {"us0.dta", "us1.dta", "us2.dta", "us3.dta", "us4.dta", "us5.dta", "us6.dta", "usp.dta",
                          "us7.dta", "ust.dta", "us8.dta", "uss.tmp", "ud0.dta", "ud5.dta", "ud6.dta", "ud9.dta",
                          "ud10.dta", "ud91.dta", "ud92.dta", "usd.tmp"})
        std::ofstream(us / f, std::ios::binary);
}

std::string Answer(const std::string& mode, const std::string& text) {
    const ecg::TByteArray request(text.begin(), text.end());
    const std::optional<std::string> answer =
        mode == "list" ? ecg::ProcessListRequest(request) : ecg::ProcessShortRequest(request);
    return answer ? *answer : std::string("(no answer)");
}

// "TABLES/REQUEST" -> digest, in the order of the file.
std::map<std::string, std::string> ReadDigests() {
    std::map<std::string, std::string> digests;
    std::ifstream in(kDigestFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string key, digest;
        fields >> key >> digest;
        digests[key] = digest;
    }
    return digests;
}

}  // namespace

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the length no longer fits the first block.
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(AnswerDigests, BenchmarkAndExampleAnswersAreUnchanged) {
    struct Case {
        std::string name, mode, text;
    };
    std::vector<Case> cases;
    for (const BenchmarkRequest& r : BenchmarkRequests()) cases.push_back({r.name, r.mode, r.text});
    cases.push_back({"example-item-short", "short", ReadFile(std::string(CARDIO_SOURCE_DIR) + "/examples/item-short.json")});
    cases.push_back(
        {"example-request-list", "list", ReadFile(std::string(CARDIO_SOURCE_DIR) + "/examples/request-list.json")});

    const std::map<std::string, std::string> expected = ReadDigests();
    std::ostringstream written;
    written << "# SHA-256 of the answers to the benchmark's requests and the examples\n"
               "# (tests/unit/jni/answer_digests_test.cpp); TABLES/REQUEST DIGEST BYTES\n";
    for (const char* tables : {"empty", "default"}) {
        ScopedWorkDir dir;
        if (std::string(tables) == "empty")
            MakeEmptyTableFolder(dir.path() / "us");
        else
            std::filesystem::copy(CARDIO_DEFAULT_TABLES, dir.path() / "us", std::filesystem::copy_options::recursive);
        for (const Case& c : cases) {
            const std::string answer = Answer(c.mode, c.text);
            const std::string key = std::string(tables) + "/" + c.name;
            const std::string digest = Sha256Hex(answer);
            written << key << " " << digest << " " << answer.size() << "\n";
            EXPECT_EQ(answer.rfind("{", 0), 0u) << key << ": " << answer.substr(0, 200);
            const auto it = expected.find(key);
            if (it == expected.end())
                ADD_FAILURE() << key << " has no digest: rerun with CARDIO_WRITE_DIGESTS=1";
            else
                EXPECT_EQ(digest, it->second) << key << " answers otherwise than before";
        }
    }
    if (std::getenv("CARDIO_WRITE_DIGESTS")) std::ofstream(kDigestFile, std::ios::binary) << written.str();
}
