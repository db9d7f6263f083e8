// The import from the base64 text of a payload, decoded only as far as the
// samples kept reach and read in place, against the import of the whole
// decoded bytes: the same failure text, or the same container, for valid
// files, truncations, one-byte mutations and random bytes; and the pieces
// it stands on (the decoder a prefix at a time, the lead samples read from
// the first records only).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "records/base64.h"
#include "records/edf_import.h"
#include "records/edf_reader.h"
#include "support/edf_seed_files.h"
#include "support/synthetic_ecg.h"
#include "support/synthetic_edf.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// What one import leaves behind. A birth of -1 means that the import has set no date.
struct Outcome {
    std::string failure;  // "" when imported
    std::unique_ptr<TPacientInfo> patient = std::make_unique<TPacientInfo>();
    TDateTime birth = -1;
};

// The container is returned after a failure too, so whatever was written before the throw can be
// compared. Only EdfImportError is caught; another exception type fails the test.
Outcome FromBytes(const std::vector<uint8_t>& bytes) {
    Outcome o;
    TMemoryStream stream(bytes);
    try {
        ImportEDFData(stream, *o.patient, o.birth);
    } catch (const EdfImportError& e) {
        o.failure = e.what();
    }
    return o;
}

// Counterpart of FromBytes for the base64 route, with the same handling of failures, so that two
// outcomes differ only where the imports do.
Outcome FromText(const std::string& b64) {
    Outcome o;
    try {
        ImportEDFBase64(b64, *o.patient, o.birth);
    } catch (const EdfImportError& e) {
        o.failure = e.what();
    }
    return o;
}

// Everything the import writes, failed or not.
void ExpectSameImport(const Outcome& a, const Outcome& b, const std::string& what) {
    EXPECT_EQ(a.failure, b.failure) << what;
    const TPacientInfo& p = *a.patient;
    const TPacientInfo& q = *b.patient;
    // Compares the whole array, including positions past the imported count, so a stray write by
    // either route shows up.
    EXPECT_TRUE(*p.RawSignal == *q.RawSignal) << what;
    EXPECT_EQ(p.ImportedSampleCount, q.ImportedSampleCount) << what;
    EXPECT_EQ(p.SignalSampleRate, q.SignalSampleRate) << what;
    EXPECT_EQ(p.SignalSeconds, q.SignalSeconds) << what;
    EXPECT_EQ(p.ChannelCount, q.ChannelCount) << what;
    EXPECT_EQ(p.LeadsPerGroup, q.LeadsPerGroup) << what;
    EXPECT_EQ(p.LeadGroupCount, q.LeadGroupCount) << what;
    EXPECT_TRUE(p.ChannelLeadCodes == q.ChannelLeadCodes) << what;
    EXPECT_TRUE(p.EcgDateTime == q.EcgDateTime) << what;
    EXPECT_EQ(p.GetSexLetter(), q.GetSexLetter()) << what;
    EXPECT_EQ(p.GetBirthDate(), q.GetBirthDate()) << what;
    EXPECT_EQ(p.BirthMonth, q.BirthMonth) << what;
    EXPECT_EQ(p.BirthDay, q.BirthDay) << what;
    EXPECT_EQ(a.birth, b.birth) << what;
}

// Encodes the bytes itself, so both routes start from the same payload.
void ExpectSameImport(const std::vector<uint8_t>& bytes, const std::string& what) {
    ExpectSameImport(FromBytes(bytes), FromText(TEncDecHelper::EncodeBytes(bytes)), what);
}

// A 12-lead recording of the synthetic generator.
std::vector<uint8_t> SyntheticRecording(int rate, double seconds) {
    SyntheticEcgOptions o;
    o.sample_rate = rate;
    o.duration_s = seconds;
    o.seed = 11;
    return BuildEdf(SyntheticEcgToEdf(GenerateSyntheticEcg(o)));
}

}  // namespace

TEST(EdfInPlaceImport, SameAsTheWholeBytesForValidAndCutFiles) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const auto& [name, file] : EdfSeedFiles()) files.emplace_back(name, BuildEdf(file));
    // Longer than the samples kept: 80 s at 500 and 40 s at 1000.
    files.emplace_back("synthetic 80 s at 500", SyntheticRecording(500, 80));
    // Both synthetic recordings have 40000 samples a lead, against the 30000 the import keeps, so
    // the text route can stop decoding before the end.
    files.emplace_back("synthetic 40 s at 1000", SyntheticRecording(1000, 40));
    for (const auto& [name, bytes] : files) {
        ExpectSameImport(bytes, name);
        // Two routes that fail alike would pass the comparison, so this makes sure the uncut files
        // really import.
        EXPECT_EQ(FromText(TEncDecHelper::EncodeBytes(bytes)).failure, "") << name;
        // Starts with the empty file and cuts densely up to 4000 bytes, which covers a 12-lead
        // header of 256 + 12 * 256 = 3328 bytes, then sparsely through the samples. Both steps
        // leave 1 when divided by 3, so successive cuts go through every length of the last base64
        // group.
        for (std::size_t n = 0; n < bytes.size(); n += n < 4000 ? 7 : 4099)
            ExpectSameImport(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)),
                             name + " cut to " + std::to_string(n));
    }
}

TEST(EdfInPlaceImport, SameAsTheWholeBytesForMutatedAndRandomFiles) {
    // The fixed seed makes a failing mutation repeatable.
    std::mt19937 rng(49);
    const char values[] = {'0', '1', '9', '-', ' ', '.', 'G', '(', 'A', '\0', '\xff'};
    for (const auto& [name, file] : EdfSeedFiles()) {
        const std::vector<uint8_t> valid = BuildEdf(file);
        const std::size_t header = 256 + 256 * file.signals.size();
        // Changes each header byte in turn, but only every 97th byte of the samples, where a
        // changed value rarely affects the layout.
        for (std::size_t pos = 0; pos < valid.size(); pos += pos < header ? 1 : 97) {
            std::vector<uint8_t> b = valid;
            // The bounds 0 to 10 are the indexes of the 11 entries in values and must change with
            // that list.
            b[pos] = static_cast<uint8_t>(values[std::uniform_int_distribution<std::size_t>(0, 10)(rng)]);
            ExpectSameImport(b, name + " byte " + std::to_string(pos));
        }
    }
    // Draws int because the standard does not define uniform_int_distribution for one-byte types.
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> b(std::uniform_int_distribution<std::size_t>(0, 4000)(rng));
        for (auto& v : b) v = static_cast<uint8_t>(byte(rng));
        ExpectSameImport(b, "random " + std::to_string(round));
    }
}

// Line breaks, foreign characters and a "=" inside the text decode as they
// do for the whole text.
TEST(EdfInPlaceImport, TextWithForeignCharactersAndPadding) {
    const std::vector<uint8_t> bytes = BuildEdf(EdfSeedFiles()[3].second);
    const std::string text = TEncDecHelper::EncodeBytes(bytes);
    std::string broken;
    for (std::size_t i = 0; i < text.size(); ++i) {
        broken += text[i];
        if (i % 76 == 75) broken += "\r\n";
        if (i % 1001 == 17) broken += " !";
    }
    // The second text has characters after a "=", the third a "=" in the middle with a full
    // encoding behind it. The reference is DecodeToBytes of the same text, not the original bytes,
    // so the test asks only that both decoders agree.
    for (const std::string& t : {broken, text + "=garbage", text.substr(0, text.size() / 2) + "=" + text}) {
        ExpectSameImport(FromBytes(TEncDecHelper::DecodeToBytes(t)), FromText(t), t.substr(0, 40));
    }
}

TEST(EdfInPlaceImport, DecoderGivesEveryPrefixOfTheWholeDecoding) {
    std::mt19937 rng(3);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/= \n!";
    for (int round = 0; round < 300; ++round) {
        std::string t(std::uniform_int_distribution<std::size_t>(0, 300)(rng), 'A');
        // The last four characters are "=", blank, line break and "!". Odd rounds stop at index
        // 63, the "/", and so draw from the 64 base64 digits alone; even rounds draw from all 68.
        const std::size_t last = round % 2 ? alphabet.size() - 5 : alphabet.size() - 1;  // half without "="
        for (char& c : t) c = alphabet[std::uniform_int_distribution<std::size_t>(0, last)(rng)];
        const TByteArray whole = TEncDecHelper::DecodeToBytes(t);
        // One decoder serves all the growing requests of a round, so each call to First has to
        // continue correctly from the state the previous one left.
        TBase64Prefix decoder(t);
        ASSERT_EQ(decoder.DecodedSize(), whole.size()) << t;
        std::size_t n = 0;
        while (true) {
            // A request beyond the end gives the whole decoding, not an error.
            const std::span<const uint8_t> got = decoder.First(n);
            ASSERT_EQ(got.size(), std::min(n, whole.size())) << t;
            ASSERT_TRUE(std::equal(got.begin(), got.end(), whole.begin())) << t << " first " << n;
            if (n >= whole.size()) break;
            // A step of 0 repeats the previous request, which must give the same bytes again.
            n += std::uniform_int_distribution<std::size_t>(0, 40)(rng);
        }
    }
}

// The samples read from the first records only are those of the whole
// record, for every rate and layout of the seed files and a recording with
// more records than the import keeps.
TEST(EdfInPlaceImport, LeadSamplesFromTheFirstRecordsOnly) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const auto& [name, file] : EdfSeedFiles()) files.emplace_back(name, BuildEdf(file));
    // 70 s at 500 are 35000 samples a lead, again more than the 30000 kept.
    files.emplace_back("synthetic 70 s at 500", SyntheticRecording(500, 70));
    for (const auto& [name, bytes] : files) {
        TEDFImportHelper whole;
        TMemoryStream stream(bytes);
        ASSERT_TRUE(whole.LoadFromStream(stream)) << name;
        const TKxECGObj& ecg = *whole.GetEcg();
        const long long per_lead = ecg.SamplesPerLead();
        TEDFImportHelper layout;
        // Only the layout is read here; the samples come later from LeadSamples. The sample count
        // must already match that of the full load.
        layout.ReadLayout(bytes, bytes.size());
        EXPECT_EQ(layout.GetEcg()->SamplesPerLead(), per_lead) << name;
        // The last two counts lie on either side of the final sample, which the reader replaces by
        // the one before it.
        for (const long long positions : {1LL, per_lead / 3, per_lead - 1, per_lead}) {
            const std::size_t needed = layout.PayloadBytesFor(positions);
            ASSERT_LE(needed, bytes.size()) << name;
            // Hands over only the prefix that PayloadBytesFor asked for, so a figure that is too
            // small cannot be hidden by the bytes behind it.
            const TEdfLeadSamples part = layout.LeadSamples(std::span<const uint8_t>(bytes).first(needed));
            // May exceed the request, since data comes in whole records.
            ASSERT_GE(part.Positions(), positions) << name;
            for (int lead = 1; lead <= ecg.Info().RecordLeadCount; ++lead) {
                std::vector<int16_t> read(static_cast<std::size_t>(positions));
                part.ReadLead(lead, read);
                for (long long i = 1; i <= positions; ++i) {
                    // Leads and samples count from 1, the buffer from 0. ReadLead and Sample are
                    // both held against the full load, so the two ways of reading cannot drift
                    // apart.
                    ASSERT_EQ(read[static_cast<std::size_t>(i - 1)], ecg.GetSample(lead, i))
                        << name << " lead " << lead << " sample " << i << " of " << positions;
                    ASSERT_EQ(part.Sample(lead, i), ecg.GetSample(lead, i)) << name << " lead " << lead;
                }
            }
        }
    }
}
