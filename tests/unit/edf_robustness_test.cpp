// Hostile EDF input: random bytes, one-byte mutations and truncations of
// valid files.  Every payload either imports or fails with the import's own
// failure; none crashes, hangs or sizes a buffer beyond its data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "records/edf_reader.h"
#include "support/edf_import_fixture.h"
#include "support/edf_seed_files.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// One shared container, as the request processor keeps its own between items.
TPacientInfo& Patient() {
    static TPacientInfo p;
    return p;
}

// Runs the payload through the reader and the import; returns true when it
// was accepted.  Anything but an import failure fails the test.
bool Survives(const std::vector<uint8_t>& bytes) {
    {
        TMemoryStream stream(bytes);
        TEDFImportHelper h;
        try {
            h.LoadFromStream(stream);
            // No lead is longer than the bytes the payload holds.
            EXPECT_LE(static_cast<std::size_t>(h.GetEcg()->SamplesPerLead()), bytes.size());
        } catch (const std::exception&) {
        }
    }
    TMemoryStream stream(bytes);
    TDateTime birth = 0;
    try {
        ImportEDFData(stream, Patient(), birth);
        EXPECT_LE(Patient().ImportedSampleCount, kMaxImportedSamples);
        return true;
    } catch (const EdfImportError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ERROR edfimporthelper ", 0), 0u) << e.what();
        return false;
    }
}

std::filesystem::path SeedDirectory() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz" / "corpus" / "edf";
}

}  // namespace

TEST(EdfRobustness, RandomBytes) {
    std::mt19937 rng(20240607);
    std::uniform_int_distribution<int> byte(0, 255);
    const std::vector<uint8_t> valid = BuildEdf(EdfSeedFiles()[0].second);
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> b(std::uniform_int_distribution<std::size_t>(0, 4000)(rng));
        for (auto& v : b) v = static_cast<uint8_t>(byte(rng));
        if (round % 2 == 1) {  // a valid header, random data and random length
            const std::size_t keep = std::min(b.size(), std::size_t{1024});
            std::copy(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(keep), b.begin());
        }
        Survives(b);
    }
}

// Every header byte of each seed file set to a set of telling values, and a
// sample of data bytes.
TEST(EdfRobustness, OneByteMutationLadder) {
    const uint8_t values[] = {'0', '9', ' ', '-', '.', 'G', 'e', 0x00, 0xFF};
    int accepted = 0, refused = 0;
    for (const auto& [name, file] : EdfSeedFiles()) {
        const std::vector<uint8_t> valid = BuildEdf(file);
        ASSERT_TRUE(Survives(valid)) << name;
        const std::size_t header = 256 + 256 * file.signals.size();
        for (std::size_t pos = 0; pos < valid.size(); pos += pos < header ? 1 : 61)
            for (const uint8_t v : values) {
                if (valid[pos] == v) continue;
                std::vector<uint8_t> b = valid;
                b[pos] = v;
                (Survives(b) ? accepted : refused)++;
            }
    }
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

TEST(EdfRobustness, EveryTruncation) {
    for (const auto& [name, file] : EdfSeedFiles()) {
        const std::vector<uint8_t> valid = BuildEdf(file);
        const std::size_t header = 256 + 256 * file.signals.size();
        std::size_t record = 0;
        for (const auto& s : file.signals) record += 2 * static_cast<std::size_t>(s.samples_per_record);
        for (std::size_t n = 0; n < valid.size(); n += n < header + 8 ? 1 : 13) {
            const std::vector<uint8_t> b(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(n));
            // Accepted once one data record is complete.
            EXPECT_EQ(Survives(b), n >= header + record) << name << " cut to " << n;
        }
    }
}

// Random replacements of whole numeric header fields.
TEST(EdfRobustness, RandomNumericFields) {
    std::mt19937 rng(7);
    const char* texts[] = {"-1", "0", "1", "-2147483648", "2147483647", "2147483648", "1e9", "0.001", "65536",
                           "-0", "+5", "", "13", "99999999", "3328", "1.5e1", "nan", "0x10"};
    const std::vector<uint8_t> valid = BuildEdf(EdfSeedFiles()[1].second);
    const std::size_t ns = 3;
    std::vector<std::pair<std::size_t, std::size_t>> fields = {{184, 8}, {236, 8}, {244, 8}, {252, 4}};
    for (std::size_t factor : {104u, 112u, 120u, 128u, 216u})
        for (std::size_t i = 0; i < ns; ++i) fields.emplace_back(256 + factor * ns + 8 * i, 8);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> b = valid;
        for (int k = 0; k < 1 + round % 3; ++k) {
            const auto [at, size] = fields[std::uniform_int_distribution<std::size_t>(0, fields.size() - 1)(rng)];
            const std::string t = texts[std::uniform_int_distribution<std::size_t>(0, std::size(texts) - 1)(rng)];
            for (std::size_t j = 0; j < size; ++j) b[at + j] = j < t.size() ? static_cast<uint8_t>(t[j]) : ' ';
        }
        Survives(b);
    }
}

// The committed seed corpus of the fuzz target is the builder's output and
// imports.  With CARDIO_WRITE_EDF_SEEDS=<folder> the files are (re)written
// there instead.
TEST(EdfRobustness, SeedCorpus) {
    if (const char* out = std::getenv("CARDIO_WRITE_EDF_SEEDS")) {
        std::filesystem::create_directories(out);
        for (const auto& [name, file] : EdfSeedFiles()) {
            const std::vector<uint8_t> b = BuildEdf(file);
            std::ofstream(std::filesystem::path(out) / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        }
        return;
    }
    const auto dir = SeedDirectory();
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no seed corpus at " << dir;
    for (const auto& [name, file] : EdfSeedFiles()) {
        std::ifstream in(dir / name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        const std::vector<uint8_t> committed((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(committed, BuildEdf(file)) << name;
        EXPECT_LT(committed.size(), 5000u) << name;
        EXPECT_TRUE(Survives(committed)) << name;
    }
}
