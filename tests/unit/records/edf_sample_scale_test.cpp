// The sample scale of the import: a physical range that gives a sample
// divisor of 0 is refused by name, and a sample that does not fit 16 bits
// never leaves in its place what an earlier item stored in the same patient
// object.
#include <gtest/gtest.h>

#include <string>

#include "support/edf_builder.h"
#include "support/edf_import_fixture.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// Physical range of every signal, digital range +-12000.
EdfFile Scaled(int rate, const std::string& physical_max) {
    EdfFile f = TwelveLeadEdf(rate, 2);
    for (EdfSignal& s : f.signals) {
        s.physical_min = "-" + physical_max;
        s.physical_max = physical_max;
    }
    return f;
}

void Import(const EdfFile& f, TPacientInfo& patient) {
    TMemoryStream stream(BuildEdf(f));
    TDateTime birth = -1;
    ImportEDFData(stream, patient, birth);
}

}  // namespace

TEST(EdfSampleScale, DivisorOfZeroIsRefusedByName) {
    // 12000 / 12000 / 100 truncates to 0: a file whose range is given in
    // microvolts.  At every rate the import fails, naming the field.
    for (int rate : {250, 500, 1000}) {
        SCOPED_TRACE(rate);
        const std::string failure = ImportFailure(BuildEdf(Scaled(rate, "12000")));
        EXPECT_NE(failure.find("ERROR edfimporthelper EDF physical maximum of signal 1 12000"), std::string::npos)
            << failure;
        EXPECT_NE(failure.find("sample divisor of 0"), std::string::npos) << failure;
    }
    // 12000 / 120 / 100 = 1 still scales.
    EXPECT_EQ(ImportFailure(BuildEdf(Scaled(500, "120"))), "");
}

TEST(EdfSampleScale, SampleThatDoesNotFitLeavesNoEarlierValue) {
    struct Case {
        int rate;
        bool refused;  // at 250 per second the import fails instead
    };
    for (const Case& c : {Case{500, false}, Case{1000, false}, Case{250, true}}) {
        SCOPED_TRACE(c.rate);
        auto patient = std::make_unique<TPacientInfo>();
        // An earlier item of the series: every sample of lead I 5000 digital
        // units above its first, 500 after the divisor of 10.
        EdfFile earlier = TwelveLeadEdf(c.rate, 2);
        earlier.signals[0].samples.assign(earlier.signals[0].samples.size(), 5000);
        earlier.signals[0].samples[0] = 0;
        Import(earlier, *patient);
        ASSERT_EQ((*patient->RawSignal)[1][50], 500);

        // The next item scales with a divisor of 1; its lead I starts at
        // -100, so that 32767 lies 32867 above it: more than 16 bits hold.
        EdfFile later = Scaled(c.rate, "120");
        later.signals[0].samples.assign(later.signals[0].samples.size(), 0);
        later.signals[0].samples[0] = -100;
        later.signals[0].samples[49] = 32767;
        if (c.refused) {
            EXPECT_NE(ImportFailure(BuildEdf(later)).find("sample 50 of lead 1 does not fit 16 bits"),
                      std::string::npos);
            continue;
        }
        Import(later, *patient);
        const auto& raw = (*patient->RawSignal)[1];
        EXPECT_EQ(raw[49], 100);
        EXPECT_EQ(raw[50], 0);  // not the earlier item's 500
        EXPECT_EQ(raw[51], 100);
    }
}
