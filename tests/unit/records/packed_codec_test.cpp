// Packed form of the ECG record: 9 bytes per 8 samples, ten stored leads of
// a standard 12-lead record, derived leads.
#include <gtest/gtest.h>

#include <cmath>

#include "records/ecg_record.h"

using namespace ecg;

namespace {

// A record of `leads` leads and `n` samples at 250 per second (n a multiple
// of 250) with the given samples.
void Fill(TKxECGObj& e, uint8_t leads, int seconds, const TUnPackedECG& samples) {
    // The fatal assertion below returns from its function, so this helper has to be void.
    e.SetSize(leads, static_cast<uint16_t>(seconds), 250);
    ASSERT_TRUE(e.SetUnpacked(samples));
}

}  // namespace

TEST(PackedCodec, BlockSizes) {
    // A sample takes one byte and a started group of eight takes one sign byte more: 2500 samples
    // need 2500 + 313 = 2813 bytes, nine need 9 + 2 = 11.
    struct Case {
        int seconds, rate, bytes;
    } cases[] = {{10, 250, 2813}, {1, 8, 9}, {1, 9, 11}, {1, 1, 2}, {1, 7, 8}};
    for (const Case& c : cases) {
        TKxECGObj e;
        e.SetSize(1, static_cast<uint16_t>(c.seconds), static_cast<uint16_t>(c.rate));
        EXPECT_EQ(e.PackedLeadBytes(), c.bytes) << c.seconds * c.rate;
    }
}

TEST(PackedCodec, DeltaCodeOfOneLead) {
    TKxECGObj e;
    e.SetSize(1, 1, 4);
    // Steps run from the value the reader has reached, not from the previous sample: 300 - 10 is
    // capped at 255 and gives 265, then 5 - 265 = -260 is capped at -255 and gives 10.
    ASSERT_TRUE(e.SetUnpacked({{0, 10, 300, 5}}));
    TMemoryStream s;
    EXPECT_EQ(e.SavePacked(s), 5);
    // Sign byte 8 (the fourth difference is negative); steps capped at 255.
    EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{8, 0, 10, 255, 255}));
    s.SetPosition(0);
    EXPECT_EQ(e.LoadPacked(s), 5);
    const int16_t back[] = {0, 10, 265, 10};
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(e.GetSample(1, i), back[i - 1]);
    // The level is not kept: a constant lead unpacks to 0.
    ASSERT_TRUE(e.SetUnpacked({{1000, 1000, 1000, 1000}}));
    // A new stream keeps the bytes of the first lead out of the second load.
    s = TMemoryStream();
    e.SavePacked(s);
    s.SetPosition(0);
    e.LoadPacked(s);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(e.GetSample(1, i), 0);
}

TEST(PackedCodec, TwelveLeadRecordDerivesIiiAndAvl) {
    TUnPackedECG leads(12, TUnPackedLead(250));
    for (int l = 0; l < 12; ++l)
        for (int i = 0; i < 250; ++i) leads[l][i] = static_cast<int16_t>((l + 1) * ((i * 3) % 20) - 20 * l);  // steps below 255
    TKxECGObj source;
    Fill(source, 12, 1, leads);
    source.SetEcgType(MAIN_ECG);
    TMemoryStream s;
    // 250 samples take 250 + 32 = 282 bytes, so the ten stored leads take 2820; leads 3 and 5 are
    // rebuilt from their neighbours.
    EXPECT_EQ(source.SavePacked(s), 10 * source.PackedLeadBytes());
    TKxECGObj copy;
    copy.Assign(source);
    EXPECT_EQ(copy.Info().RecordLeadCount, 12);
    for (int i = 1; i <= 250; ++i) {
        EXPECT_EQ(copy.GetSample(3, i), copy.GetSample(2, i) - copy.GetSample(1, i));
        EXPECT_EQ(copy.GetSample(5, i), -(copy.GetSample(4, i) + copy.GetSample(6, i)));
        // Stored leads come back relative to their first sample.
        EXPECT_EQ(copy.GetSample(7, i), leads[6][i - 1] - leads[6][0]);
    }
    // All twelve leads for the three-group kind.
    source.SetEcgType(MAIN_3GROUP_ECG);
    TMemoryStream s12;
    EXPECT_EQ(source.SavePacked(s12), 12 * source.PackedLeadBytes());
    TKxECGObj copy12;
    // Lead 3 of the source rises three times as fast as lead 1, while lead 2 minus lead 1 rises
    // only as fast as lead 1, so a derived lead would fail here.
    copy12.Assign(source);
    for (int i = 1; i <= 250; ++i) EXPECT_EQ(copy12.GetSample(3, i), leads[2][i - 1] - leads[2][0]);
}

TEST(PackedCodec, SixLeadRecords) {
    TUnPackedECG leads(6, TUnPackedLead(250));
    for (int l = 0; l < 6; ++l)
        for (int i = 0; i < 250; ++i) leads[l][i] = static_cast<int16_t>((l + 2) * (i % 25) - 3);
    TKxECGObj source;
    Fill(source, 6, 1, leads);
    source.SetEcgType(MAIN_ECG);
    TKxECGObj copy;
    copy.Assign(source);
    EXPECT_EQ(copy.PackedLeads().size(), 6u);
    // Halves round to the even neighbour in the default rounding mode. At i = 2, a = 2 and b = 3:
    // 2.5 becomes 2 and lead 4 is -2, 1.5 becomes 2 and lead 5 is 0, and lead 6 is 3 - 1 = 2.
    for (int i = 1; i <= 250; ++i) {
        const int a = copy.GetSample(1, i), b = copy.GetSample(2, i);
        EXPECT_EQ(a, leads[0][i - 1] - leads[0][0]);
        EXPECT_EQ(copy.GetSample(3, i), b - a);
        EXPECT_EQ(copy.GetSample(4, i), -static_cast<int>(std::nearbyint((a + b) / 2.0)));
        EXPECT_EQ(copy.GetSample(5, i), a - static_cast<int>(std::nearbyint(b / 2.0)));
        EXPECT_EQ(copy.GetSample(6, i), b - static_cast<int>(std::nearbyint(a / 2.0)));
    }
    source.SetEcgType(LEADS_V1_V6);
    TKxECGObj whole;
    whole.Assign(source);
    for (int i = 1; i <= 250; ++i) EXPECT_EQ(whole.GetSample(6, i), leads[5][i - 1] - leads[5][0]);
}

TEST(PackedCodec, ShortStreamClearsTheBuffers) {
    TKxECGObj e;
    e.SetSize(3, 1, 250);
    TMemoryStream s;
    e.SavePacked(s);
    // One missing byte at the very end must discard the leads before it as well.
    s.Bytes().pop_back();
    s.SetPosition(0);
    EXPECT_EQ(e.LoadPacked(s), 0);
    EXPECT_EQ(e.SamplesPerLead(), 0);
    EXPECT_TRUE(e.Leads().empty());
    EXPECT_TRUE(e.PackedLeads().empty());
}

TEST(PackedCodec, UnpackedSampleOutside16BitsIsARangeError) {
    TKxECGObj e;
    e.SetSize(1, 1, 250);
    TMemoryStream s(std::vector<uint8_t>(static_cast<std::size_t>(e.PackedLeadBytes()), 0));
    // Sign bytes stay 0, so the value only climbs: sample 128 reaches 32640 and sample 129 would
    // be 32895, above 32767.
    for (std::size_t g = 0; g < s.Bytes().size(); g += 9)
        for (std::size_t k = 1; k <= 8 && g + k < s.Bytes().size(); ++k) s.Bytes()[g + k] = 255;  // +255 per sample
    EXPECT_THROW(e.LoadPacked(s), RangeError);
}
