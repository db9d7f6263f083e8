// The sample scale of the import: every ECG signal read by its own header
// (dimension, physical and digital range) into 10-microvolt units, the
// integer headers byte for byte as a division by their divisor, headers
// that scale nothing refused by name, and a sample that does not fit 16
// bits never leaving in its place what an earlier item stored in the same
// patient object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>

#include "base/rounding.h"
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

EdfSignal Header(const char* dimension, const char* physical_min, const char* physical_max, const char* digital_min,
                 const char* digital_max) {
    EdfSignal h;
    h.dimension = dimension;
    h.physical_min = physical_min;
    h.physical_max = physical_max;
    h.digital_min = digital_min;
    h.digital_max = digital_max;
    return h;
}

// Every signal of the file stored under the header.
std::function<void(EdfFile&)> AllAt(const EdfSignal& header, double microvolts_per_unit) {
    return [=](EdfFile& f) {
        for (EdfSignal& s : f.signals) StoreAtScale(s, header, microvolts_per_unit);
    };
}

}  // namespace

// The same voltages stored at other scales read as the file of 1 microvolt
// per digital unit (+-12000 over +-12.0 mV) reads them, within one unit of
// 10 microvolts (each file rounds its own digital values), at the rates kept
// as they are and at one averaged down to 250.
TEST(EdfSampleScale, EverySignalIsReadByItsOwnHeader) {
    const EdfSignal five_uv = Header("mV", "-163.835", "163.835", "-32767", "32767");
    struct Case {
        const char* name;
        std::function<void(EdfFile&)> store;
    } cases[] = {
        {"5 uV per unit", AllAt(five_uv, 1000)},
        {"5 uV per unit, range written 164",
         [&](EdfFile& f) {
             AllAt(five_uv, 1000)(f);
             for (EdfSignal& s : f.signals) {
                 s.physical_min = "-164";
                 s.physical_max = "164";
             }
         }},
        {"2.5 uV per unit", AllAt(Header("mV", "-81.9175", "81.9175", "-32767", "32767"), 1000)},
        {"physical range 0..24 mV over the full digital range",
         AllAt(Header("mV", "0", "24", "-32768", "32767"), 1000)},
        {"signal 1 at 1 uV, signals 2..12 at 2 uV",
         [](EdfFile& f) {
             for (std::size_t i = 1; i < f.signals.size(); ++i)
                 StoreAtScale(f.signals[i], Header("mV", "-24.0", "24.0", "-12000", "12000"), 1000);
         }},
        {"uV", AllAt(Header("uV", "-12000", "12000", "-12000", "12000"), 1)},
        {"micro sign", AllAt(Header("\xc2\xb5V", "-3276.8", "3276.7", "-32768", "32767"), 1)},
        {"V", AllAt(Header("V", "-0.012", "0.012", "-12000", "12000"), 1e6)},
    };
    for (const int rate : {250, 500, 750}) {
        const EdfFile control = TwelveLeadEdf(rate, 2);
        const ImportResult expected = ImportBytes(BuildEdf(control));
        const int n = expected.patient->ImportedSampleCount;
        ASSERT_GT(n, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate));
            EdfFile f = control;
            c.store(f);
            const std::string failure = ImportFailure(BuildEdf(f));
            if (!failure.empty()) {
                ADD_FAILURE() << failure;
                continue;
            }
            const ImportResult r = ImportBytes(BuildEdf(f));
            ASSERT_EQ(r.patient->ImportedSampleCount, n);
            // The sample furthest from the control's.
            int worst = 0, worst_lead = 0, worst_at = 0;
            for (int lead = 1; lead <= 12; ++lead)
                for (int i = 1; i <= n; ++i) {
                    const int d = std::abs((*r.patient->RawSignal)[lead][i] - (*expected.patient->RawSignal)[lead][i]);
                    if (d > worst) std::tie(worst, worst_lead, worst_at) = std::tie(d, lead, i);
                }
            EXPECT_LE(worst, 1) << "lead " << worst_lead << " sample " << worst_at << ": "
                                << (*r.patient->RawSignal)[worst_lead][worst_at] << " against "
                                << (*expected.patient->RawSignal)[worst_lead][worst_at];
        }
    }
}

// Headers whose divisor is an integer (digital maximum = divisor x 100 x
// physical maximum, both ranges symmetric, millivolts) read every sample as
// the difference divided by the divisor, rounded half to even: the exact
// halves included, at the rates kept and averaged.
TEST(EdfSampleScale, IntegerHeadersReadAsTheirDivisor) {
    struct Case {
        const char* physical;
        const char* digital;
        int divisor;
    } cases[] = {{"12.0", "12000", 10}, {"16", "32000", 20}, {"120", "12000", 1}, {"100", "30000", 3}};
    for (const Case& c : cases)
        for (const int rate : {500, 750}) {
            SCOPED_TRACE(std::string(c.physical) + " at " + std::to_string(rate));
            EdfFile f = TwelveLeadEdf(rate, 2);
            for (EdfSignal& s : f.signals) {
                s.physical_min = std::string("-") + c.physical;
                s.physical_max = c.physical;
                s.digital_min = std::string("-") + c.digital;
                s.digital_max = c.digital;
                // Steps of a quarter of the divisor (truncated), so that
                // many differences are exact halves, of both signs.
                for (std::size_t i = 0; i < s.samples.size(); ++i)
                    s.samples[i] = static_cast<int16_t>((static_cast<int>(i % 83) - 41) * c.divisor / 4);
            }
            const ImportResult r = ImportBytes(BuildEdf(f));
            for (int lead = 1; lead <= 12; ++lead) {
                const auto& stored = f.signals[static_cast<std::size_t>(lead - 1)].samples;
                // Sample k (from 0) as the record holds it: the last repeats
                // the one before it.
                const auto s = [&](std::size_t k) { return stored[std::min(k, stored.size() - 2)]; };
                for (int i = 1; i <= r.patient->ImportedSampleCount; ++i) {
                    int16_t want;
                    if (rate == 500) {
                        want = ExpectedSample(s(static_cast<std::size_t>(i - 1)), s(0), c.divisor);
                    } else {  // 750: the plain mean of three, the first sample not subtracted
                        const auto at = static_cast<std::size_t>(3 * (i - 1));
                        want = static_cast<int16_t>(
                            RoundHalfEven((static_cast<double>(s(at)) + s(at + 1) + s(at + 2)) / (3.0 * c.divisor)));
                    }
                    ASSERT_EQ((*r.patient->RawSignal)[lead][i], want) << "lead " << lead << " sample " << i;
                }
            }
        }
}

// A signal whose ranges scale nothing, or read it inverted, is refused,
// naming the signal and the values as written.
TEST(EdfSampleScale, EmptyOrInvertedRangesAreRefused) {
    struct Case {
        const char* name;
        std::function<void(EdfFile&)> edit;
        const char* message;
    } cases[] = {
        {"digital minimum equal to the maximum", [](EdfFile& f) { f.signals[2].digital_min = "12000"; },
         "ERROR edfimporthelper EDF digital minimum of signal 3 is 12000, not below its digital maximum 12000: the "
         "samples cannot be scaled"},
        {"digital range inverted",
         [](EdfFile& f) {
             f.signals[0].digital_min = "12000";
             f.signals[0].digital_max = "-12000";
         },
         "ERROR edfimporthelper EDF digital minimum of signal 1 is 12000, not below its digital maximum -12000: the "
         "samples cannot be scaled"},
        {"physical minimum equal to the maximum",
         [](EdfFile& f) {
             f.signals[4].physical_min = "12";
             f.signals[4].physical_max = "12.0";
         },
         "ERROR edfimporthelper EDF physical minimum of signal 5 is 12, equal to its physical maximum 12.0: the "
         "samples cannot be scaled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdfFile f = TwelveLeadEdf(500, 2);
        c.edit(f);
        EXPECT_EQ(ImportFailure(BuildEdf(f)), c.message);
    }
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
