// The header fields of a signal the placement leaves out (a respiration
// trace beside the twelve leads, an EDF+ annotation signal): checked only as
// far as the data records need them.  Its samples per data record lay the
// records out, so a count that is no whole number of 0 or more refuses the
// file, naming the signal and the field; its ranges and its rate scale and
// time no lead, so whatever they hold the twelve leads are read as the
// twelve-lead file alone, sample for sample, at their own rate.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "records/edf_reader.h"
#include "support/edf_builder.h"
#include "support/edf_import_fixture.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// The twelve leads at 500 per second with a thirteenth signal stored last:
// "Resp" (`samplesPerRecord` samples a record), or an annotation signal.
EdfFile WithThirteenth(const EdfFile& control, bool annotation, int samplesPerRecord = 50) {
    EdfFile f = control;
    if (annotation)
        InsertAnnotationSignal(f, 12, samplesPerRecord);
    else
        InsertOtherSignal(f, 12, "Resp", samplesPerRecord);
    return f;
}

}  // namespace

TEST(EdfLeftOutFields, OddFieldsOfASignalLeftOutLeaveTheTwelveLeadsRead) {
    const EdfFile control = TwelveLeadEdf(500, 2);
    const ImportResult want = ImportBytes(BuildEdf(control));
    struct Case {
        const char* name;
        bool annotation;
        int samples_per_record;
        void (*edit)(EdfSignal& s);
        std::vector<std::string> not_read;  // FieldsNotRead
    } cases[] = {
        {"\"Resp\" at twice the leads' rate", false, 1000, [](EdfSignal&) {}, {}},
        {"\"Resp\" of no samples", false, 0, [](EdfSignal&) {}, {}},
        {"\"Resp\", an empty digital range", false, 50,
         [](EdfSignal& s) {
             s.digital_min = "0";
             s.digital_max = "0";
         },
         {}},
        {"\"Resp\", an inverted digital range", false, 50,
         [](EdfSignal& s) {
             s.digital_min = "100";
             s.digital_max = "-100";
         },
         {}},
        {"\"Resp\", an empty physical range", false, 50, [](EdfSignal& s) { s.physical_max = s.physical_min; }, {}},
        {"\"Resp\", a digital minimum outside 16 bits", false, 50, [](EdfSignal& s) { s.digital_min = "-40000"; },
         {}},
        {"\"Resp\", a physical minimum of -1E20", false, 50, [](EdfSignal& s) { s.physical_min = "-1E20"; },
         {"signal 13 \"Resp\" physical minimum \"-1E20\""}},
        {"\"Resp\", text in the physical maximum", false, 50, [](EdfSignal& s) { s.physical_max = "abc"; },
         {"signal 13 \"Resp\" physical maximum \"abc\""}},
        {"\"Resp\", a digital minimum of -1E20 and text in the digital maximum", false, 50,
         [](EdfSignal& s) {
             s.digital_min = "-1E20";
             s.digital_max = "abc";
         },
         {"signal 13 \"Resp\" digital minimum \"-1E20\"", "signal 13 \"Resp\" digital maximum \"abc\""}},
        {"annotations of no samples", true, 0, [](EdfSignal&) {}, {}},
        {"annotations, text in the physical minimum", true, 60, [](EdfSignal& s) { s.physical_min = "abc"; },
         {"signal 13 \"EDF Annotations\" physical minimum \"abc\""}},
        {"annotations, a digital minimum of -1E20", true, 60, [](EdfSignal& s) { s.digital_min = "-1E20"; },
         {"signal 13 \"EDF Annotations\" digital minimum \"-1E20\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdfFile f = WithThirteenth(control, c.annotation, c.samples_per_record);
        c.edit(f.signals[12]);
        const std::vector<uint8_t> bytes = BuildEdf(f);
        const auto h = ReadEdfLayout(bytes);
        EXPECT_EQ(h->FieldsNotRead(), c.not_read);
        EXPECT_EQ(h->GetEcg()->Info().SampleRate, 500);
        ExpectSameLeads(*ImportBytes(bytes).patient, *want.patient);
    }
}

// Samples per data record that lay no record out refuse the file, the
// reason naming the signal, its label and the field.
TEST(EdfLeftOutFields, SamplesPerRecordThatLayNoRecordOutRefuseTheFile) {
    const EdfFile control = TwelveLeadEdf(500, 2);
    struct Case {
        bool annotation;
        const char* samples;
        const char* label;
    } cases[] = {
        {false, "-5", "Resp"},
        {false, "abc", "Resp"},
        {false, "1.5", "Resp"},
        {true, "-5", "EDF Annotations"},
        {true, "", "EDF Annotations"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + c.samples);
        EdfFile f = WithThirteenth(control, c.annotation);
        f.signals[12].samples_per_record_text = *c.samples ? c.samples : " ";
        EXPECT_EQ(ImportFailure(BuildEdf(f)),
                  std::string("ERROR edfimporthelper EDF samples per data record of signal 13 \"") + c.label +
                      "\", a signal left out, is \"" + c.samples +
                      "\": no count of samples, so the data records cannot be laid out");
    }
}

// Signals that all hold no sample in a data record lay out a record of no
// bytes: the file is refused with the field, never divided by that size.
// The file is the fuzz target's finding, kept in its seed corpus: eight
// signals of 0 samples per data record, none of them read as a lead.
TEST(EdfLeftOutFields, DataRecordsOfNoSampleRefuseTheFile) {
    const auto path = std::filesystem::path(CARDIO_SOURCE_DIR) / "fuzz" / "corpus" / "edf" /
                      "regression_no_sample_records.edf";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(ImportFailure(bytes), "ERROR edfimporthelper EDF samples per data record are 0 in every signal: a data "
                                    "record holds no sample");
}
