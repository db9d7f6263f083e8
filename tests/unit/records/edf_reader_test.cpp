// EDF reader: header fields, lead layouts, annotation signals, data records,
// and the refusal of broken files.
#include <gtest/gtest.h>

#include "records/edf_reader.h"
#include "support/edf_builder.h"
#include "support/edf_import_fixture.h"

using namespace ecg;
using namespace ecg::test;

TEST(EdfReader, HeaderOfATwelveLeadFile) {
    const auto h = ReadEdfLayout(BuildEdf(TwelveLeadEdf(500, 10)));
    EXPECT_EQ(h->SignalCount(), 12);
    EXPECT_EQ(h->AnnotationCount(), 0);
    EXPECT_EQ(h->RecordCount(), 10);
    EXPECT_EQ(h->RecordSeconds(), 1);
    EXPECT_EQ(h->HeaderBytes(), 3328);
    EXPECT_EQ(h->GroupCount(), 1);
    EXPECT_EQ(h->SampleDivisor(), 10);
    EXPECT_EQ(h->GetPatientField(), "X");
    EXPECT_EQ(h->GetLabels()[3], "aVR");
    const TKxECGObj& e = *h->GetEcg();
    EXPECT_EQ(e.Info().RecordLeadCount, 12);
    EXPECT_EQ(e.Info().RecordSeconds, 10);
    EXPECT_EQ(e.Info().SampleRate, 500);
    EXPECT_EQ(e.Info().GroupSize, 12);
    EXPECT_EQ(e.Info().RecordGroupCount, 1);
    EXPECT_EQ(e.FromEdf(), 1);
    EXPECT_TRUE(e.HasData());
    EXPECT_EQ(e.SamplesPerLead(), 5000);
    EXPECT_EQ(h->GetStartDateTime(), EncodeDate(2000, 2, 1) + EncodeTime(10, 30, 0, 0));
}

// Lead groups from the recording field.
TEST(EdfReader, LeadGroupLayouts) {
    {   // Two groups whose labels name no lead: the fixed order I, II, III,
        // V1..V3 | aVR, aVL, aVF, V4..V6.
        EdfFile f = TwelveLeadEdf(250, 2);
        f.recording = "G G1(I,II,III,V1,V2,V3) G2(R,L,F,V4,V5,V6)";
        for (std::size_t i = 0; i < f.signals.size(); ++i) f.signals[i].label = "ECG " + std::to_string(i + 1);
        const ImportResult r = ImportBytes(BuildEdf(f));
        EXPECT_EQ(r.patient->LeadGroupCount, 2);
        EXPECT_EQ(r.patient->LeadsPerGroup, 6);
        const int order[12] = {1, 2, 3, 7, 8, 9, 4, 5, 6, 10, 11, 12};
        for (int ch = 1; ch <= 12; ++ch) EXPECT_EQ(r.patient->ChannelLeadCodes[ch], order[ch - 1]);
        ExpectLeadHolds(*r.patient, 7, f.signals[3], 500);  // signal 4 -> V1
        ExpectLeadHolds(*r.patient, 4, f.signals[6], 500);  // signal 7 -> aVR
    }
    {   // Three groups: leads from the labels.
        EdfFile f = TwelveLeadEdf(250, 2);
        f.recording = "G1(I,II,III,aVR) G2(aVL,aVF,V1,V2) G3(V3,V4,V5,V6)";
        std::swap(f.signals[0], f.signals[11]);  // V6 first, I last
        const ImportResult r = ImportBytes(BuildEdf(f));
        EXPECT_EQ(r.patient->LeadGroupCount, 3);
        EXPECT_EQ(r.patient->LeadsPerGroup, 4);
        EXPECT_EQ(r.patient->ChannelLeadCodes[1], 12);
        EXPECT_EQ(r.patient->ChannelLeadCodes[12], 1);
        EXPECT_EQ(r.patient->ChannelLeadCodes[5], 5);
        ExpectLeadHolds(*r.patient, 12, f.signals[0], 500);
        ExpectLeadHolds(*r.patient, 1, f.signals[11], 500);
        ExpectLeadHolds(*r.patient, 5, f.signals[4], 500);
        // Of those twelve signals in no known order, one whose label is
        // unknown is left out: one group of the eleven leads placed, in the
        // order of their leads (V3 at channel 8, V6 at 11), each channel
        // under the code of its own lead.
        f.signals[7].label = "ECG X-Ref";  // was V2
        const ImportResult left = ImportBytes(BuildEdf(f));
        EXPECT_EQ(left.patient->LeadGroupCount, 1);
        EXPECT_EQ(left.patient->LeadsPerGroup, 11);
        ASSERT_EQ(left.patient->ChannelCount, 11);
        for (int ch = 1; ch <= 11; ++ch) EXPECT_EQ(left.patient->ChannelLeadCodes[ch], ch < 8 ? ch : ch + 1);
        ExpectLeadHolds(*left.patient, 1, f.signals[11], 500);
        ExpectLeadHolds(*left.patient, 8, f.signals[8], 500);
        ExpectLeadHolds(*left.patient, 11, f.signals[0], 500);
    }
    {   // Three groups of fewer signals: an unknown label places nothing.
        EdfFile f = TwelveLeadEdf(250, 2);
        f.signals.resize(9);
        f.recording = "G1(I,II,III) G2(aVR,aVL,aVF) G3(V1,V2,V3)";
        f.signals[4].label = "ECG X-Ref";  // was aVL
        const ImportResult r = ImportBytes(BuildEdf(f));
        EXPECT_EQ(r.patient->LeadGroupCount, 3);
        EXPECT_EQ(r.patient->ChannelLeadCodes[5], 5);  // unset: the channel position
        ExpectLeadHolds(*r.patient, 4, f.signals[3], 500);
        for (int i = 1; i <= 500; ++i) ASSERT_EQ((*r.patient->RawSignal)[5][i], 0);
    }
    {   // One group ignores the labels.
        EdfFile f = TwelveLeadEdf(250, 2);
        f.signals[2].label = "ECG Q-Ref";
        const ImportResult r = ImportBytes(BuildEdf(f));
        EXPECT_EQ(r.patient->ChannelLeadCodes[3], 3);
        ExpectLeadHolds(*r.patient, 3, f.signals[2], 500);
    }
    struct FieldCase {
        const char* recording;
        int groups;
    } fields[] = {{"", 1}, {"G", 1}, {"G G1(I) ", 1}, {"Startdate 02-AUG-2024 X X X", 1},
                  {"G1(I) G2(II) G3(III)", 3}, {"G1(I) G2(II) Gx", 1}, {"G3(a)G1(b)", 2}};
    for (const FieldCase& c : fields) {
        EdfFile f = TwelveLeadEdf(250, 1);
        f.recording = c.recording;
        EXPECT_EQ(ReadEdfLayout(BuildEdf(f))->GroupCount(), c.groups) << c.recording;
    }
}

// Labels that all name leads, no two the same, each with a place in the
// record, place every signal at its labelled lead whatever the group count
// and the stored order; of twelve signals, those whose labels name a lead
// once are placed by them and the others fill the leads left; otherwise the
// signals' positions decide.
TEST(EdfReader, LabelsPlaceTheLeads) {
    const char* const two = "G G1(I,II,III,V1,V2,V3) G2(R,L,F,V4,V5,V6)";
    const EdfFile base = TwelveLeadEdf(250, 2);
    struct Case {
        const char* name;
        const char* recording;
        std::vector<int> stored;       // the lead whose signal and label each position holds
        std::vector<int> codes;        // the lead codes of the channels
        bool reordered;                // the labels moved a signal from its positional lead
        void (*edit)(EdfFile&) = nullptr;
    } cases[] = {
        {"chest leads first", "G", {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6},
         true},
        {"standard order", "G", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         false},
        {"two groups stored I..V6", two, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, true},
        {"two groups in their own order", two, {1, 2, 3, 7, 8, 9, 4, 5, 6, 10, 11, 12},
         {1, 2, 3, 7, 8, 9, 4, 5, 6, 10, 11, 12}, false},
        {"three leads stored III, I, II", "G", {3, 1, 2}, {3, 1, 2}, true},
        {"chest leads first, annotation signal between", "G", {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6},
         {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}, true, [](EdfFile& f) { InsertAnnotationSignal(f, 6, 20); }},
        // Twelve signals: a label repeated, or one outside the table, leaves
        // its signals to the leads of their positions in the order the
        // others follow (chest leads first: V1 and aVF), the others placed
        // by their labels.
        {"a label repeated", "G", {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6},
         false, [](EdfFile& f) { f.signals[11].label = LeadLabel(7); }},
        {"a label outside the table", "G", {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6},
         {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}, false, [](EdfFile& f) { f.signals[11].label = "ECG X-Ref"; }},
        // By position: fewer signals with a lead repeated, or a label that
        // names no lead.
        {"three leads, one repeated", "G", {3, 1, 1}, {1, 2, 3}, false},
        {"one lead named by no label", "G", {5}, {1}, false, [](EdfFile& f) { f.signals[0].label = "X"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdfFile f;
        f.recording = c.recording;
        f.record_count = base.record_count;
        for (const int lead : c.stored) f.signals.push_back(base.signals[static_cast<std::size_t>(lead - 1)]);
        if (c.edit) c.edit(f);
        const std::vector<uint8_t> bytes = BuildEdf(f);
        EXPECT_EQ(ReadEdfLayout(bytes)->LeadsReorderedByLabels(), c.reordered);
        const ImportResult r = ImportBytes(bytes);
        ASSERT_EQ(r.patient->ChannelCount, static_cast<int>(c.codes.size()));
        std::size_t channel = 0;
        for (const EdfSignal& s : f.signals) {
            if (s.annotation) continue;
            const int lead = c.codes[channel++];
            EXPECT_EQ(r.patient->ChannelLeadCodes[static_cast<int>(channel)], lead) << "channel " << channel;
            ExpectLeadHolds(*r.patient, lead, s, 500);
        }
    }
}

// The annotation signal of EDF+ leaves the leads in place wherever it stands.
TEST(EdfReader, AnnotationSignalInAnyPosition) {
    const EdfFile plain = TwelveLeadEdf(500, 3);
    const ImportResult base = ImportBytes(BuildEdf(plain));
    for (const std::size_t position : {std::size_t{0}, std::size_t{6}, std::size_t{12}}) {
        SCOPED_TRACE(position);
        EdfFile f = plain;
        InsertAnnotationSignal(f, position, 60);
        const auto h = ReadEdfLayout(BuildEdf(f));
        EXPECT_EQ(h->AnnotationCount(), 1);
        EXPECT_EQ(h->GetEcg()->Info().RecordLeadCount, 12);
        const ImportResult r = ImportBytes(BuildEdf(f));
        for (int lead = 1; lead <= 12; ++lead) {
            EXPECT_EQ(r.patient->ChannelLeadCodes[lead], lead);
            EXPECT_TRUE((*r.patient->RawSignal)[lead] == (*base.patient->RawSignal)[lead]) << "lead " << lead;
        }
    }
    // An annotation signal with more samples per record than the leads does
    // not set the sample rate.
    EdfFile f = plain;
    InsertAnnotationSignal(f, 12, 1000);
    EXPECT_EQ(ReadEdfLayout(BuildEdf(f))->GetEcg()->Info().SampleRate, 500);
}

TEST(EdfReader, RecordDurations) {
    {   // 2-second records of 1000 samples: 500 per second, seconds in order.
        EdfFile f = TwelveLeadEdf(1000, 3, 2);
        f.signals.resize(2);
        const ImportResult r = ImportBytes(BuildEdf(f));
        EXPECT_EQ(r.patient->SignalSampleRate, 500);
        EXPECT_EQ(r.patient->SignalSeconds, 6);
        ExpectLeadHolds(*r.patient, 2, f.signals[1], 3000);
    }
    {   // A duration is truncated to whole seconds.
        EdfFile f = TwelveLeadEdf(2500, 1, 10);
        f.signals.resize(1);
        f.duration_text = "10.9";
        const auto h = ReadEdfLayout(BuildEdf(f));
        EXPECT_EQ(h->RecordSeconds(), 10);
        EXPECT_EQ(h->GetEcg()->Info().SampleRate, 250);
    }
    for (const char* d : {"0.5", "0", "-1"}) {
        EdfFile f = TwelveLeadEdf(250, 1);
        f.duration_text = d;
        EXPECT_NE(ImportFailure(BuildEdf(f)).find("is below one second"), std::string::npos) << d;
    }
}

TEST(EdfReader, PhysicalAndDigitalRanges) {
    EdfFile f = TwelveLeadEdf(250, 1);
    f.signals.resize(3);
    f.signals[0].physical_max = "0";
    f.signals[1].physical_max = "12.0";
    f.signals[2].physical_max = "5";
    f.signals[2].physical_min = "-1";
    f.signals[0].digital_max = "0.4";  // rounds to 0: the next one counts
    f.signals[2].digital_max = "11000";  // after the one that counts: its own signal's scale only
    const auto h = ReadEdfLayout(BuildEdf(f));
    EXPECT_EQ(h->PhysicalMax(), 12);
    EXPECT_EQ(h->PhysicalMin(), -1);
    EXPECT_EQ(h->DigitalMax(), 12000);
    EXPECT_EQ(h->DigitalMin(), -12000);
    EXPECT_EQ(h->SampleDivisor(), 10);
    // +-32767 over +-32.768 mV gives 9 digital units per 10 uV.
    f.signals[0].physical_max = "32.768";
    f.signals[0].digital_max = "32767";
    EXPECT_EQ(ReadEdfLayout(BuildEdf(f))->SampleDivisor(), 9);
}

// A signal's samples per record that are not a multiple of the duration:
// the record layout still follows the header, so later records stay aligned.
TEST(EdfReader, SamplesPerRecordNotAMultipleOfTheDuration) {
    EdfFile f = TwelveLeadEdf(501, 4, 2);  // 250 per second in each 2-s record, one sample over
    f.signals.resize(2);
    const auto h = ReadEdfLayout(BuildEdf(f));
    const TKxECGObj& e = *h->GetEcg();
    ASSERT_EQ(e.Info().SampleRate, 250);
    const auto& s = f.signals[1].samples;
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 500; ++j) {
            const long long pos = k * 500 + j + 1;
            if (pos == e.SamplesPerLead()) continue;  // the repeated last sample
            ASSERT_EQ(e.GetSample(2, pos), s[static_cast<std::size_t>(k * 501 + j)]) << k << " " << j;
        }
}

// Payloads that hold fewer complete records than announced are read over
// their complete records.
TEST(EdfReader, RecordCountAgainstThePayload) {
    const EdfFile f = TwelveLeadEdf(500, 10);
    const std::vector<uint8_t> bytes = BuildEdf(f);
    struct Case {
        const char* count;
        std::size_t cut;  // bytes removed from the end
        int records;
    } cases[] = {{"10", 0, 10}, {"-1", 0, 10}, {"1000", 0, 10}, {"10", 100, 9}, {"-1", 12000 * 3 + 1, 6},
                 {"4", 0, 4}};
    for (const Case& c : cases) {
        EdfFile g = f;
        g.record_count_text = c.count;
        std::vector<uint8_t> b = BuildEdf(g);
        b.resize(b.size() - c.cut);
        const ImportResult r = ImportBytes(b);
        EXPECT_EQ(r.patient->SignalSeconds, c.records) << c.count << " cut " << c.cut;
        EXPECT_EQ(r.patient->ImportedSampleCount, c.records * 500);
    }
}

// Broken files end in a clear failure naming what failed.
TEST(EdfReader, BrokenFilesAreRefused) {
    const EdfFile good = TwelveLeadEdf(250, 2);
    const std::vector<uint8_t> bytes = BuildEdf(good);
    const auto edit = [&](auto change) {
        EdfFile f = good;
        change(f);
        return BuildEdf(f);
    };
    const auto cut = [&](std::size_t n) { return std::vector<uint8_t>(bytes.begin(), bytes.begin() + n); };
    std::vector<EdfSignal> twenty_five(25, good.signals[0]), thirteen(13, good.signals[0]);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"empty payload", {}, "EDF header is truncated: 0 bytes present, at least 256 needed"},
        {"fixed header cut", cut(200), "EDF header is truncated: 200 bytes present"},
        {"signal headers cut", cut(256 + 1000), "EDF header is truncated: 1256 bytes present, 3328 needed"},
        {"header size beyond payload", edit([](EdfFile& f) { f.header_bytes_text = "99999"; }),
         "EDF header size 99999 lies outside 256.."},
        {"header size below 256", edit([](EdfFile& f) { f.header_bytes_text = "100"; }),
         "EDF header size 100 lies outside"},
        {"header size not a number", edit([](EdfFile& f) { f.header_bytes_text = "3328x"; }),
         "\"3328x\" is an invalid integer"},
        {"zero samples per record", edit([](EdfFile& f) { f.signals[3].samples_per_record_text = "0"; }),
         "EDF samples per data record of signal 4 is 0; at least 1 is needed"},
        {"negative samples per record", edit([](EdfFile& f) { f.signals[0].samples_per_record_text = "-250"; }),
         "EDF samples per data record of signal 1 is -250"},
        {"huge samples per record", edit([](EdfFile& f) { f.signals[0].samples_per_record_text = "99999999"; }),
         "EDF data area holds no complete data record"},
        {"record count below -1", edit([](EdfFile& f) { f.record_count_text = "-2"; }),
         "EDF number of data records -2 is negative"},
        {"record count 0", edit([](EdfFile& f) { f.record_count_text = "0"; }),
         "EDF data area holds no complete data record"},
        {"record count not a number", edit([](EdfFile& f) { f.record_count_text = "1O"; }),
         "\"1O\" is an invalid integer"},
        {"no data records", cut(3328), "EDF data area holds no complete data record"},
        {"twenty-five signals", edit([&](EdfFile& f) { f.signals = twenty_five; }),
         "EDF number of signals is 25; at most 24 are supported"},
        // Thirteen signals all labelled I place neither the twelve leads nor
        // the eight independent ones.
        {"thirteen ECG signals", edit([&](EdfFile& f) { f.signals = thirteen; }),
         "EDF file holds 13 ECG signals: more than 12 are read only where their labels place the twelve leads or "
         "the eight independent ones"},
        {"no signals", edit([](EdfFile& f) { f.signal_count_text = "0"; }), "EDF number of signals is 0"},
        {"signal count not a number", edit([](EdfFile& f) { f.signal_count_text = "12a"; }),
         "\"12a\" is an invalid integer"},
        {"only annotations", edit([](EdfFile& f) { f.signals.clear(); InsertAnnotationSignal(f, 0); }),
         "EDF file holds no ECG signal"},
        {"physical maximum not a number", edit([](EdfFile& f) { f.signals[0].physical_max = "12,0"; }),
         "\"12,0\" is an invalid float"},
        {"physical maximum out of range", edit([](EdfFile& f) { f.signals[0].physical_max = "9e99"; }),
         "lies outside the 32-bit range"},
        {"physical maxima all 0", edit([](EdfFile& f) { for (auto& s : f.signals) s.physical_max = "0"; }),
         "EDF physical maximum is 0 in every signal"},
        // Every ECG signal is scaled by its own ranges: a later one that is
        // no number leaves that signal without a scale.
        {"later physical maximum not a number", edit([](EdfFile& f) { f.signals[6].physical_max = "n/a"; }),
         "\"n/a\" is an invalid float"},
        {"later digital maximum not a number", edit([](EdfFile& f) { f.signals[9].digital_max = "n/a"; }),
         "\"n/a\" is an invalid float"},
        // EDF samples are 16 bits: a digital limit outside them, in any ECG
        // signal, belongs to no sample.
        {"digital minimum below 16 bits", edit([](EdfFile& f) { f.signals[5].digital_min = "-40000"; }),
         "EDF digital minimum of signal 6 is -40000: outside -32768..32767"},
        {"later digital maximum above 16 bits", edit([](EdfFile& f) { f.signals[7].digital_max = "32768"; }),
         "EDF digital maximum of signal 8 is 32768: outside -32768..32767"},
        {"digital maximum rounding past 16 bits", edit([](EdfFile& f) { f.signals[0].digital_max = "32767.5"; }),
         "EDF digital maximum of signal 1 is 32767.5: outside -32768..32767"},
        {"duration not a number", edit([](EdfFile& f) { f.duration_text = "one"; }), "\"one\" is an invalid float"},
        {"duration not finite", edit([](EdfFile& f) { f.duration_text = "inf"; }), "\"inf\" is an invalid float"},
        // Far below the 32-bit range: refused before any conversion to an integer.
        {"duration hugely negative", edit([](EdfFile& f) { f.duration_text = "-1e300"; }), "s is below one second"},
        {"duration below -2^31", edit([](EdfFile& f) { f.duration_text = "-3e9"; }), "s is below one second"},
        {"recording too long", edit([](EdfFile& f) { f.duration_text = "40000"; }),
         "EDF recording of 80000 s is longer than 65535 s"},
        {"four lead groups", edit([](EdfFile& f) { f.recording = "G1(I) G2(II) G3(III) G1(V1)"; }),
         "EDF recording field names 4 lead groups; at most 3 are supported"},
        {"binary in a number", edit([](EdfFile& f) { f.record_count_text = "2\xff" "3"; }),
         "\"2?3\" is an invalid integer"},
        {"sample rate rounds to 0", edit([](EdfFile& f) {
             f.duration_text = "1000";
             for (auto& s : f.signals) s.samples_per_record = 400;
         }),
         "rounds to 0 per second"},
        {"sample rate above 65535", edit([](EdfFile& f) {
             f.signals.resize(1);
             f.record_count = 1;
             f.signals[0].samples_per_record = 70000;
         }),
         "EDF sample rate of 70000 per second is above 65535"},
    };
    for (const Case& c : cases) {
        const std::string m = ImportFailure(c.bytes);
        EXPECT_EQ(m.rfind("ERROR edfimporthelper ", 0), 0u) << c.name << ": " << m;
        EXPECT_NE(m.find(c.message), std::string::npos) << c.name << ": " << m;
    }
}

TEST(EdfReader, FailuresNameTheirField) {
    EdfFile f = TwelveLeadEdf(250, 1);
    f.signals[2].digital_max = "x";
    f.signals[0].digital_max = "0";
    f.signals[1].digital_max = "0";
    TMemoryStream stream(BuildEdf(f));
    TEDFImportHelper h;
    try {
        h.LoadFromStream(stream);
        FAIL() << "no failure";
    } catch (const EdfFormatError& e) {
        EXPECT_EQ(e.Field(), "digital maximum of signal 3");
        EXPECT_STREQ(e.what(), "\"x\" is an invalid float");
    }
}

// A header field whose value leaves no data record to read, and a start date
// or time that does not exist, are named as the field that failed; the
// date and time keep the conversion's own message.
TEST(EdfReader, ConsistencyFailuresNameTheFieldAtFault) {
    struct Case {
        const char* name;
        void (*edit)(EdfFile&);
        const char* field;
        const char* message;
    } cases[] = {
        {"record count 0", [](EdfFile& f) { f.record_count_text = "0"; }, "number of data records",
         "EDF data area holds no complete data record"},
        {"header size past the signal headers", [](EdfFile& f) { f.header_bytes_text = "12000"; }, "header size",
         "EDF data area holds no complete data record"},
        {"records larger than the data", [](EdfFile& f) { f.signals[5].samples_per_record_text = "9999"; },
         "samples per data record", "EDF data area holds no complete data record"},
        {"digital maximum 40000 in every signal",
         [](EdfFile& f) {
             for (auto& s : f.signals) s.digital_max = "40000";
         },
         "digital maximum of signal 1",
         "EDF digital maximum of signal 1 is 40000: outside -32768..32767, the range of a 16-bit sample"},
        {"31 February", [](EdfFile& f) { f.start_date = "31.02.24"; }, "start date",
         "24-2-31 is not a valid date specification"},
        {"hour 25", [](EdfFile& f) { f.start_time = "25.00.00"; }, "start time",
         "25:0:0.0 is not a valid time specification"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdfFile f = TwelveLeadEdf(250, 2);
        c.edit(f);
        TMemoryStream stream(BuildEdf(f));
        TEDFImportHelper h;
        try {
            h.LoadFromStream(stream);
            ADD_FAILURE() << "no failure";
        } catch (const EdfFormatError& e) {
            EXPECT_EQ(e.Field(), c.field);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Signals recorded at different rates: every lead is read at the rate of
// the fastest signal, so a slower one would leave the rest of each of its
// seconds 0 and read as beats and pauses that are not there.  Lead groups of
// different rates are refused with the rate of every group, and signals of
// different rates inside one group with the first signal at each rate;
// groups of one rate read as before, whatever rate an annotation signal has.
TEST(EdfReader, LeadGroupsOfDifferentRatesAreRefused) {
    const char* const two = "G G1(I,II,III,V1,V2,V3) G2(R,L,F,V4,V5,V6)";
    const char* const three = "G1(I,II,III,aVR) G2(aVL,aVF,V1,V2) G3(V3,V4,V5,V6)";
    // Twelve signals, signal s at per_record[s] samples per record of
    // `seconds` s, each holding its own lead's trace at its rate.
    const auto signals_at = [](const char* recording, std::vector<int> per_record, int seconds) {
        EdfFile f = TwelveLeadEdf(250, 4 / seconds, seconds);
        f.recording = recording;
        for (int s = 0; s < 12; ++s) {
            const int n = per_record[static_cast<std::size_t>(s)];
            f.signals[static_cast<std::size_t>(s)].samples_per_record = n;
            f.signals[static_cast<std::size_t>(s)].samples = SyntheticLead(s + 1, n * f.record_count, n / seconds);
        }
        return f;
    };
    // Group g at per_record[g].
    const auto grouped = [&](const char* recording, std::vector<int> per_record, int seconds) {
        std::vector<int> each;
        const int size = 12 / static_cast<int>(per_record.size());
        for (int s = 0; s < 12; ++s) each.push_back(per_record[static_cast<std::size_t>(s / size)]);
        return signals_at(recording, each, seconds);
    };
    const std::vector<int> group_two_mixed = {250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 500};
    const std::vector<int> one_slower = {500, 500, 250, 500, 500, 500, 500, 500, 500, 500, 500, 500};
    struct Case {
        const char* name;
        EdfFile file;
        const char* message;
    } refused[] = {
        {"second group slower", grouped(two, {500, 250}, 1),
         "EDF lead groups are recorded at different sample rates (group 1 500, group 2 250 samples per second)"},
        {"second group faster", grouped(two, {250, 1000}, 1),
         "EDF lead groups are recorded at different sample rates (group 1 250, group 2 1000 samples per second)"},
        {"third group faster", grouped(three, {500, 500, 1000}, 1),
         "EDF lead groups are recorded at different sample rates (group 1 500, group 2 500, group 3 1000 samples "
         "per second)"},
        {"two-second records", grouped(two, {1000, 500}, 2),
         "EDF lead groups are recorded at different sample rates (group 1 500, group 2 250 samples per second)"},
        {"five signals at 250 and one at 500 in a group", signals_at(two, group_two_mixed, 1),
         "EDF lead group 2 holds signals recorded at different sample rates (signal 7 250, signal 12 500 samples "
         "per second)"},
        {"one slower signal in one group", signals_at("G", one_slower, 1),
         "EDF lead group 1 holds signals recorded at different sample rates (signal 1 500, signal 3 250 samples "
         "per second)"},
    };
    for (const Case& c : refused) {
        const std::string m = ImportFailure(BuildEdf(c.file));
        EXPECT_EQ(m.rfind(std::string("ERROR edfimporthelper ") + c.message, 0), 0u) << c.name << ": " << m;
    }

    EdfFile same = grouped(two, {500, 500}, 1);
    InsertAnnotationSignal(same, 12, 60);
    const ImportResult r = ImportBytes(BuildEdf(same));
    EXPECT_EQ(r.patient->SignalSampleRate, 500);
    EXPECT_EQ(r.patient->LeadGroupCount, 2);
    ExpectLeadHolds(*r.patient, 7, same.signals[6], 2000);  // signal 7, labelled V1 -> V1
}
