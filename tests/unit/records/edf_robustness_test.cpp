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
    return std::filesystem::path(CARDIO_SOURCE_DIR) / "fuzz" / "corpus" / "edf";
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

namespace {

// The header field that byte `pos` of an EDF header of `ns` signals lies
// in, by the names the reader gives its fields ("" for bytes the reader
// does not read as a field of its own).
std::string HeaderFieldAt(std::size_t pos, std::size_t ns) {
    struct Field {
        std::size_t at, size;
        const char* name;
    };
    static const Field fixed[] = {{0, 8, "version"},          {8, 80, "patient"},
                                  {88, 80, "local recording identification"},
                                  {168, 8, "start date"},     {176, 8, "start time"},
                                  {184, 8, "header size"},    {192, 44, "reserved"},
                                  {236, 8, "number of data records"}, {244, 8, "data record duration"},
                                  {252, 4, "number of signals"}};
    for (const Field& f : fixed)
        if (pos >= f.at && pos < f.at + f.size) return f.name;
    static const Field per_signal[] = {{0, 16, "label"},          {16, 80, "transducer type"},
                                       {96, 8, "physical dimension"}, {104, 8, "physical minimum"},
                                       {112, 8, "physical maximum"},  {120, 8, "digital minimum"},
                                       {128, 8, "digital maximum"},   {136, 80, "prefiltering"},
                                       {216, 8, "samples per data record"}, {224, 32, "reserved"}};
    std::size_t off = 256;
    for (const Field& f : per_signal) {
        if (pos >= off && pos < off + f.size * ns)
            return std::string(f.name) + " of signal " + std::to_string((pos - off) / f.size + 1);
        off += f.size * ns;
    }
    return "";
}

// The reader's failure for a payload, or "" when it reads it.  A failure
// other than the reader's own format error is returned as "other: " and its
// message.
std::string ReaderFailureField(const std::vector<uint8_t>& bytes) {
    TMemoryStream stream(bytes);
    TEDFImportHelper h;
    try {
        h.LoadFromStream(stream);
        return "";
    } catch (const EdfFormatError& e) {
        return e.Field();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
}

// Whether a failure naming `named` names the field `hit`: the same field,
// or for a combined check of the signals' samples per record, that field of
// any signal.  The number of signals lays out every signal field after it:
// a changed count may fail in any of them, or find the header too short.
bool NamesField(const std::string& hit, const std::string& named) {
    if (named == hit) return true;
    // A signal's digital and physical ranges are checked as ranges, a
    // maximum against the minimum of its signal, and named by the minimum.
    for (const char* range : {"digital", "physical"})
        if (hit.rfind(std::string(range) + " maximum of signal ", 0) == 0 &&
            named == std::string(range) + " minimum" + hit.substr(std::string(range).size() + 8))
            return true;
    if (hit.rfind("samples per data record", 0) == 0 && named == "samples per data record") return true;
    // A label decides whether a signal is an annotation signal, and so
    // which signals the rate check compares.
    if (hit.rfind("label", 0) == 0 && named == "samples per data record") return true;
    if (hit == "number of signals")
        return named == "header" || named == "signals" || named.find(" of signal ") != std::string::npos;
    return false;
}

}  // namespace

// Every header byte of each seed file set to a set of telling values, and a
// sample of data bytes.  The reader names the field of every header byte
// whose change it refuses.  One test per seed file, so that the files
// spread over parallel runs.
constexpr const char* kSeedNames[] = {"three_leads_250",  "annotation_first", "annotation_last",
                                      "two_groups_500",   "three_groups_360", "two_second_records_1000"};

class EdfMutationLadder : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EdfMutationLadder, OneByteMutationLadder) {
    const uint8_t values[] = {'0', '9', ' ', '-', '.', 'G', 'e', 0x00, 0xFF};
    int accepted = 0, refused = 0;
    {
        ASSERT_EQ(EdfSeedFiles().size(), std::size(kSeedNames)) << "a test name for every seed file";
        const auto seed = EdfSeedFiles().at(GetParam());
        const std::string& name = seed.first;
        const EdfFile& file = seed.second;
        const std::vector<uint8_t> valid = BuildEdf(file);
        ASSERT_TRUE(Survives(valid)) << name;
        const std::size_t header = 256 + 256 * file.signals.size();
        for (std::size_t pos = 0; pos < valid.size(); pos += pos < header ? 1 : 61)
            for (const uint8_t v : values) {
                if (valid[pos] == v) continue;
                std::vector<uint8_t> b = valid;
                b[pos] = v;
                (Survives(b) ? accepted : refused)++;
                // A refused header mutation names the field it hit.
                if (pos >= header) continue;
                const std::string named = ReaderFailureField(b);
                const std::string hit = HeaderFieldAt(pos, file.signals.size());
                if (!named.empty()) {
                    EXPECT_TRUE(NamesField(hit, named))
                        << name << " byte " << pos << " set to " << int{v} << " hit " << hit << ", failure names "
                        << named;
                }
            }
    }
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(EdfRobustness, EdfMutationLadder, ::testing::Range<std::size_t>(0, std::size(kSeedNames)),
                         [](const ::testing::TestParamInfo<std::size_t>& info) { return kSeedNames[info.param]; });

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

// The committed whole recordings of the request's fuzz target are the
// generator's output and import.  With CARDIO_WRITE_REQUEST_SEEDS=<folder>
// the files are (re)written there instead.
TEST(EdfRobustness, RequestSeedCorpus) {
    if (const char* out = std::getenv("CARDIO_WRITE_REQUEST_SEEDS")) {
        std::filesystem::create_directories(out);
        for (const auto& [name, file] : RequestSeedFiles()) {
            const std::vector<uint8_t> b = BuildEdf(file);
            std::ofstream(std::filesystem::path(out) / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        }
        return;
    }
    const auto dir = std::filesystem::path(CARDIO_SOURCE_DIR) / "fuzz" / "corpus" / "request";
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no request seeds at " << dir;
    for (const auto& [name, file] : RequestSeedFiles()) {
        std::ifstream in(dir / name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        const std::vector<uint8_t> committed((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(committed, BuildEdf(file)) << name;
        EXPECT_TRUE(Survives(committed)) << name;
    }
}
