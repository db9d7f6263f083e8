// ECG record, QRS record and the shared record declarations.
#include <gtest/gtest.h>

#include "records/ecg_record.h"
#include "records/patient_info.h"
#include "records/qrs_info.h"
#include "records/shared_declarations.h"

using namespace ecg;

TEST(EcgRecord, FreshAndSized) {
    TKxECGObj e;
    EXPECT_EQ(e.Info().EcgType, UNKNOWN_ECG);
    EXPECT_FALSE(e.HasData());
    EXPECT_EQ(e.SamplesPerLead(), 0);
    // A rate of 0 is replaced by 250 per second, so 10 seconds give 2500 samples a lead.
    e.SetSize(12, 10, 0);
    EXPECT_EQ(e.Info().SampleRate, 250);
    EXPECT_EQ(e.SamplesPerLead(), 2500);
    // 2500 * 9 / 8 is 2812.5, rounded up to 2813.
    EXPECT_EQ(e.PackedLeadBytes(), 2813);
    EXPECT_EQ(e.PackedLeads().size(), 10u);
    EXPECT_TRUE(e.HasData());
    for (int lead = 1; lead <= 12; ++lead) EXPECT_EQ(e.GetSample(lead, 2500), 0);
    // Outside the record: 0.
    EXPECT_EQ(e.GetSample(0, 1), 0);
    EXPECT_EQ(e.GetSample(13, 1), 0);
    EXPECT_EQ(e.GetSample(1, 0), 0);
    EXPECT_EQ(e.GetSample(1, 2501), 0);
}

TEST(EcgRecord, AbsurdSizesCountAsFailedAllocation) {
    TKxECGObj e;
    // 65535 * 65535 is about 4.29e9 samples a lead, more than a 32-bit int holds. The record must
    // end up empty without throwing, and GetSample must still answer 0.
    e.SetSize(255, 65535, 65535);
    EXPECT_EQ(e.SamplesPerLead(), 0);
    EXPECT_TRUE(e.Leads().empty());
    EXPECT_EQ(e.GetSample(1, 1), 0);
}

TEST(EcgRecord, LeadCodes) {
    TKxECGObj e;
    e.SetSize(12, 1, 250);
    for (int ch = 1; ch <= 12; ++ch) EXPECT_EQ(e.GetLeadCode(ch), ch);
    EXPECT_EQ(e.GetLeadCode(0), 0);
    EXPECT_EQ(e.GetLeadCode(13), 0);
    // Three calls that must change nothing: a code above 15, a channel above 12 and a code of 0.
    e.SetLeadCode(3, 16);
    e.SetLeadCode(13, 1);
    e.SetLeadCode(4, 0);
    EXPECT_EQ(e.GetLeadCode(3), 3);
    EXPECT_EQ(e.GetLeadCode(4), 4);
    e.SetLeadCode(4, 7);
    EXPECT_EQ(e.GetLeadCode(4), 7);
    // The type overwrites the codes of channels 1 to 3 with 13, 14 and 15 and leaves channel 5
    // alone. The variant depends on what the record held before the call: 2 here, but 1 below,
    // once channel 1 has been set back to code 1.
    e.SetEcgType(ADD_ECG_NEB);
    EXPECT_EQ(e.Info().NehbVariant, 2);
    EXPECT_EQ(e.GetLeadCode(1), 13);
    EXPECT_EQ(e.GetLeadCode(2), 14);
    EXPECT_EQ(e.GetLeadCode(3), 15);
    EXPECT_EQ(e.GetLeadCode(5), 5);
    e.SetLeadCode(1, 1);
    e.SetEcgType(ADD_ECG_NEB);
    EXPECT_EQ(e.Info().NehbVariant, 1);
    // Lead numbers are kept apart from lead codes: channel 3 was given code 15 above, yet its
    // number is 0.
    e.SetLeadNumber(2, 16);
    e.SetLeadNumber(2, 9);
    EXPECT_EQ(e.GetLeadNumber(2), 9);
    EXPECT_EQ(e.GetLeadNumber(3), 0);  // stored 0 stands
}

TEST(EcgRecord, SetUnpackedNeedsTheSameShape) {
    TKxECGObj e;
    e.SetSize(12, 1, 250);
    EXPECT_FALSE(e.SetUnpacked(TUnPackedECG(11, TUnPackedLead(250, 1))));
    EXPECT_FALSE(e.SetUnpacked(TUnPackedECG(12, TUnPackedLead(249, 1))));
    // The rejected sets were full of ones, so a 0 here shows that nothing was copied from them.
    EXPECT_EQ(e.GetSample(1, 1), 0);
    TUnPackedECG leads(12, TUnPackedLead(250, 0));
    // The vectors count from 0 and GetSample from 1, so [4][9] is lead 5, sample 10.
    leads[4][9] = -7;
    EXPECT_TRUE(e.SetUnpacked(leads));
    EXPECT_EQ(e.GetSample(5, 10), -7);
    e.SetUseAltLeads(true);
    EXPECT_EQ(e.GetSample(5, 10), 0);  // the second set is never filled
}

TEST(EcgRecord, QrsList) {
    TKxECGObj e;
    EXPECT_EQ(e.AddQrsInfo(), 0);
    EXPECT_EQ(e.AddQrsInfo(), 1);
    EXPECT_EQ(e.QrsCount(), 2);
    EXPECT_EQ(e.GetQrsInfo(2), nullptr);
    EXPECT_EQ(e.GetQrsInfo(-1), nullptr);
    // Marks the second entry, so that after the first is deleted the entry now at index 0 can be
    // recognised as this one.
    e.GetQrsInfo(1)->SetQrsLeadValue(3, 5);
    e.DeleteQrsInfo(0);
    // An index past the end is ignored, and the count stays at 1.
    e.DeleteQrsInfo(7);
    ASSERT_EQ(e.QrsCount(), 1);
    EXPECT_EQ(e.GetQrsInfo(0)->GetQrsLeadValue(3), 5);
    e.ClearQrsList();
    EXPECT_EQ(e.QrsCount(), 0);
}

TEST(QrsInfo, RecordAndStreamForm) {
    static_assert(sizeof(TQRSInfo) == 56);
    TQRSInfoIbj q;
    TMemoryStream out;
    EXPECT_EQ(q.SaveQrsInfoToStream(out), 56);
    EXPECT_EQ(out.Bytes(), std::vector<uint8_t>(56, 0));

    EXPECT_EQ(q.GetQrsLeadValue(0), 0);
    EXPECT_EQ(q.GetQrsLeadValue(13), 0);
    // Lead 13 would fall just behind the last flag, at offset 56 and outside the record, so the
    // call must write nothing.
    q.SetQrsLeadFlag(13, 9);
    q.SetQrsLeadFlag(12, 9);
    q.SetQrsLeadValue(1, -3);
    TMemoryStream saved;
    q.SaveQrsInfoToStream(saved);
    // -3 in one two's complement byte is 256 - 3 = 253, or 0xFD.
    EXPECT_EQ(saved.Bytes()[32], 0xFD);  // value of lead 1 at offset 32
    EXPECT_EQ(saved.Bytes()[55], 9);     // flag of lead 12 at offset 55

    // A load that runs short returns 0 but still fills the fields its 20 bytes reach, so a result
    // of 0 does not mean the record is unchanged.
    TMemoryStream short_stream(std::vector<uint8_t>(20, 0xAB));
    TQRSInfoIbj r;
    EXPECT_EQ(r.LoadQrsInfoFromStream(short_stream), 0);
    EXPECT_EQ(r.Info().QrsLong1, static_cast<int32_t>(0xABABABAB));
    EXPECT_EQ(r.Info().QrsWord2, 0);  // offset 24: not reached
    // Saving leaves the position at the end of the stream, so it has to go back to 0 before the
    // load.
    saved.SetPosition(0);
    EXPECT_EQ(r.LoadQrsInfoFromStream(saved), 56);
    EXPECT_EQ(r.GetQrsLeadFlag(12), 9);
}

TEST(SharedDeclarations, RecordSizesAndHelpers) {
    static_assert(sizeof(ishod_d) == 127);
    static_assert(sizeof(Tpos) == 10);
    static_assert(sizeof(TECG_Unique_Descriptor) == 14);
    static_assert(sizeof(TECG) == 1694464);
    EXPECT_EQ(MinutesToText(75), "01:15");
    // Hours do not wrap at 24: 1500 minutes are 25 * 60.
    EXPECT_EQ(MinutesToText(1500), "25:00");
    EXPECT_EQ(MinutesToText(-1), "");
    EXPECT_EQ(IntToStrBlankPadded(42, 5), "   42");
    EXPECT_EQ(IntToStrZeroPadded(42, 5), "00042");
    EXPECT_EQ(IntToStrZeroPadded(123456, 3), "123456");
    // The date part is dropped: 3600 + 2 * 60 + 3 = 3723.
    EXPECT_EQ(TimeOfDayToSeconds(EncodeDate(2020, 1, 2) + EncodeTime(1, 2, 3, 0)), 3723);
    EXPECT_EQ(MmToDeviceUnits(25.4, 300), 300);
    EXPECT_THROW(MmToDeviceUnits(-1, 300), RangeError);
    EXPECT_DOUBLE_EQ(DeviceUnitsToMm(300, 300), 25.4);
    CheckedArray<uint16_t, 1, 9> w;
    const uint16_t v[] = {5, 3, 9, 1, 5, 0, 65535, 2, 7};
    for (int i = 1; i <= 9; ++i) w[i] = v[i - 1];
    // Both bounds are inclusive, so the 5 at position 1 and the 7 at position 9 stay put. The
    // order is unsigned, which puts 65535 last.
    SortWords(w, 2, 8);
    const uint16_t sorted[] = {5, 0, 1, 2, 3, 5, 9, 65535, 7};
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(w[i], sorted[i - 1]) << i;
    TECG_Unique_Descriptor uid;
    EXPECT_NE(ReadUidRecord("/nonexistent-folder/", uid), 0);
    Ishod rec;
    EXPECT_NE(ReadFirstPatientRecord("/nonexistent-folder/", rec), 0);
}
