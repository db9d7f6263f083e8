// Mains interference filters as a frequency mask: a 50 Hz wave is removed
// (stop band), slow waves and the ECG outside its QRS complexes pass nearly
// unchanged (pass band), a complex does not leak into its neighbours, and
// the edge positions are left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/prepare/mains_filters.h"
#include "analysis/work_area.h"
#include "support/synthetic_ecg.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int16_t kUnwritten = -7777;

// The lead through the filter of its rate (MainsFilter10 at 500,
// MainsFilter5 at 250); positions the filter leaves alone read kUnwritten.
std::vector<int16_t> Filter(const std::vector<int16_t>& in, int rate) {
    WorkArea& wa = WA();
    const int n = static_cast<int>(in.size());
    const int16_t lead = 4;
    OneLeadSignal& src = rate == 500 ? wa.sig.InputSignal500[lead] : wa.sig.InputSignal250[lead];
    OneLeadSignal& out = rate == 500 ? wa.sig.GroupSignalCopy[lead] : wa.sig.SmoothedSignal[lead];
    src.Fill(int16_t{0});
    for (int i = 1; i <= n; ++i) src[i] = in[static_cast<std::size_t>(i - 1)];
    out.Fill(kUnwritten);
    if (rate == 500) {
        wa.time.LoadedSampleCount = n;
        MainsFilter10(lead);
    } else {
        wa.time.SampleCount = n;
        MainsFilter5(lead);
    }
    std::vector<int16_t> result(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) result[static_cast<std::size_t>(i - 1)] = out[i];
    return result;
}

// Written positions: 5..N - 6 at 500, 3..N - 4 at 250 (1-based).
int FirstWritten(int rate) { return rate == 500 ? 5 : 3; }
int LastWritten(int rate, int n) { return rate == 500 ? n - 6 : n - 4; }

std::vector<int16_t> Sine(int n, int rate, double hz, double amplitude, double phase, double offset = 0) {
    std::vector<int16_t> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = static_cast<int16_t>(
            std::lround(offset + amplitude * std::sin(2 * std::numbers::pi * hz * i / rate + phase)));
    return x;
}

// Largest |out - expected| over the written positions.
int MaxError(const std::vector<int16_t>& out, const std::vector<int16_t>& expected, int rate) {
    const int n = static_cast<int>(out.size());
    int worst = 0;
    for (int i = FirstWritten(rate); i <= LastWritten(rate, n); ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        worst = std::max(worst, std::abs(out[k] - expected[k]));
    }
    return worst;
}

class MainsFilter : public ::testing::TestWithParam<int> {};

// Stop band: a 200-unit 50 Hz wave on a flat line comes out flat within one
// unit of rounding at every written position (attenuation of at least 46 dB),
// whatever its phase.
TEST_P(MainsFilter, FiftyHertzOnAFlatLineComesOutFlat) {
    const int rate = GetParam();
    for (const double phase : {0.0, 0.3, 1.1, 2.0, 3.0}) {
        const auto in = Sine(2000, rate, 50.0, 200.0, phase, 35.0);
        EXPECT_LE(MaxError(Filter(in, rate), std::vector<int16_t>(2000, 35), rate), 1) << phase;
    }
}

// Pass band: slow waves of 200 units pass within 1 unit up to 2 Hz at 250
// per second and within 2 % at 5 Hz.  At 500 per second the 10-sample
// average reaches one sample further right than left, so a slope s shifts
// the output by about s / 2 (1 % of the amplitude per Hz).
TEST_P(MainsFilter, SlowWavesPass) {
    const int rate = GetParam();
    struct Band {
        double hz;
        int at250, at500;
    };
    for (const Band b : {Band{0.5, 1, 1}, Band{1.0, 1, 2}, Band{2.0, 1, 3}, Band{5.0, 4, 7}}) {
        const auto in = Sine(3000, rate, b.hz, 200.0, 0.4);
        EXPECT_LE(MaxError(Filter(in, rate), in, rate), rate == 250 ? b.at250 : b.at500) << b.hz << " Hz";
    }
}

TEST_P(MainsFilter, ConstantLeadUnchanged) {
    const int rate = GetParam();
    for (const int16_t level : {int16_t{0}, int16_t{-250}, int16_t{1234}}) {
        const std::vector<int16_t> in(700, level);
        EXPECT_EQ(MaxError(Filter(in, rate), in, rate), 0) << level;
    }
}

// Only the written positions change; the others keep what the output held.
TEST_P(MainsFilter, EdgePositionsAreNotWritten) {
    const int rate = GetParam();
    const int n = 400;
    const auto out = Filter(Sine(n, rate, 50.0, 100.0, 0.5), rate);
    for (int i = 1; i <= n; ++i) {
        const bool written = i >= FirstWritten(rate) && i <= LastWritten(rate, n);
        EXPECT_EQ(out[static_cast<std::size_t>(i - 1)] == kUnwritten, !written) << i;
    }
}

// A record too short for one moving average is left alone.
TEST_P(MainsFilter, TooShortRecordIsNotFiltered) {
    const int rate = GetParam();
    for (const int n : {0, 3, rate == 500 ? 9 : 5}) {
        const auto out = Filter(std::vector<int16_t>(static_cast<std::size_t>(n), 50), rate);
        for (int16_t v : out) EXPECT_EQ(v, kUnwritten);
    }
}

// One or two taps on a complex (a narrow pulse, or two a period apart) are
// the discarded slots: the pulses stay as they are and the mains wave goes
// everywhere else.
TEST_P(MainsFilter, PulsesDoNotLeakIntoTheirNeighbours) {
    const int rate = GetParam();
    const int period = rate == 500 ? 10 : 5;
    const int n = 1000;
    for (const int pulses : {1, 2}) {
        auto in = Sine(n, rate, 50.0, 150.0, 0.7);
        std::vector<int16_t> clean(n, 0);
        for (int k = 0; k < pulses; ++k) {
            const std::size_t at = static_cast<std::size_t>(500 + k * period);
            in[at] = static_cast<int16_t>(in[at] + 1500);
            clean[at] = 1500;
        }
        EXPECT_LE(MaxError(Filter(in, rate), clean, rate), 1) << pulses << " pulses";
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, MainsFilter, ::testing::Values(500, 250),
                         [](const ::testing::TestParamInfo<int>& info) { return "at" + std::to_string(info.param); });

// A straight line passes the symmetric 5-sample average unchanged.
TEST(MainsFilter5, StraightLineUnchanged) {
    for (const int slope : {1, -3, 7}) {
        std::vector<int16_t> in(600);
        for (int i = 0; i < 600; ++i) in[static_cast<std::size_t>(i)] = static_cast<int16_t>(-900 + slope * i);
        EXPECT_EQ(MaxError(Filter(in, 250), in, 250), 0) << slope;
    }
}

// The ECG itself: outside its QRS complexes a clean synthetic ECG changes
// by at most 3 units (30 uV), and with 50 Hz added the filter gives back the
// clean ECG within 4 units there.
TEST(MainsFilterEcg, CleanEcgPassesOutsideTheQrs) {
    for (const int rate : {250, 500}) {
        for (const double mains : {0.0, 300.0}) {
            SyntheticEcgOptions o;
            o.sample_rate = rate;
            o.lead_in_noise_uv = 0;
            const SyntheticEcg clean = GenerateSyntheticEcg(o);
            o.mains_uv = mains;
            const SyntheticEcg disturbed = GenerateSyntheticEcg(o);
            for (const int lead : {kLeadII, kLeadV2, kLeadV5}) {
                const auto& ref = clean.leads[static_cast<std::size_t>(lead)];
                const auto out = Filter(disturbed.leads[static_cast<std::size_t>(lead)], rate);
                const int n = static_cast<int>(out.size());
                auto in_qrs = [&](int i) {
                    for (const BeatAnnotation& b : clean.beats)
                        if (i >= b.qrs_onset - 2 && i <= b.qrs_end + 2) return true;
                    return false;
                };
                int worst = 0;
                for (int i = FirstWritten(rate); i <= LastWritten(rate, n); ++i)
                    if (!in_qrs(i))
                        worst = std::max(worst, std::abs(out[static_cast<std::size_t>(i - 1)] -
                                                         ref[static_cast<std::size_t>(i - 1)]));
                EXPECT_LE(worst, mains > 0 ? 4 : 3) << "rate " << rate << " lead " << lead << " mains " << mains;
            }
        }
    }
}

}  // namespace
