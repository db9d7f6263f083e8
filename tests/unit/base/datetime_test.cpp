/*
 * Checks the conversions between calendar dates, texts and a day number held as a double. Whole
 * days count from 30 December 1899 and the fraction is the time of day, so 45450.75 is 18:00 on 7
 * June 2024. Most bad input ends in DateConvertError, but the short date text has a fallback
 * instead.
 */
#include <gtest/gtest.h>

#include "base/datetime.h"

#include <limits>

using namespace ecg;

TEST(DateTime, EncodesDaysSince18991230) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2024, 6, 7), 45450.0);
    int y, m, d;
    DecodeDate(45450.75, y, m, d);
    // Packing the three parts into one number compares them in a single check.
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240607);
    DecodeDate(EncodeDate(1, 1, 1), y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 10101);
    EXPECT_THROW(EncodeDate(1950, 2, 31), DateConvertError);
    EXPECT_THROW(EncodeDate(2023, 2, 29), DateConvertError);
    EXPECT_NO_THROW(EncodeDate(2024, 2, 29));
    try {
        EncodeDate(1950, 2, 31);
    } catch (const DateConvertError& e) {
        // The message shows month and day without leading zeros.
        EXPECT_STREQ(e.what(), "1950-2-31 is not a valid date specification");
    }
}

TEST(DateTime, ParsesTheFixedItemFormat) {
    const TDateTime t = ParseFixedDateTime("07.06.2024 10:15:00");
    // 10:15 is 36900 s of 86400, a fraction without an exact double, hence the tolerant
    // comparison.
    EXPECT_DOUBLE_EQ(t, 45450.0 + (10 * 3600 + 15 * 60) / 86400.0);
    int h, n, s, ms;
    DecodeTime(t, h, n, s, ms);
    EXPECT_EQ(h * 10000 + n * 100 + s, 101500);
    EXPECT_EQ(ParseFixedDateTime("7.6.2024"), 45450.0);
    EXPECT_EQ(ParseFixedDateTime("07.06.2024 10:15"), ParseFixedDateTime("07.06.2024 10:15:00"));
    for (const char* bad : {"", "2024-06-07", "07/06/2024 10:15:00", "31.02.2024", "07.06.2024 25:00:00",
                            "07.06.2024 10:15:00 x", "07.06.", "aa.bb.cccc"})
        EXPECT_THROW(ParseFixedDateTime(bad), DateConvertError) << bad;
}

TEST(DateTime, NonFiniteOrFarValuesDoNotDecode) {
    int y, m, d;
    // 1e18 is finite but far beyond any calendar date, so testing for NaN and infinity alone would
    // not be enough.
    for (double t : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e18})
        EXPECT_THROW(DecodeDate(t, y, m, d), DateConvertError) << t;
}

TEST(DateTime, ShortDateHasNoLeadingZerosButTwoYearDigits) {
    EXPECT_EQ(ShortDateText(EncodeDate(2024, 3, 5) + 0.75), "5-3-24");
    EXPECT_EQ(ShortDateText(EncodeDate(2005, 12, 31)), "31-12-05");
    EXPECT_EQ(ShortDateText(EncodeDate(2000, 1, 1)), "1-1-00");
    // A value that cannot be decoded gives a zero date here and no exception.
    EXPECT_EQ(ShortDateText(std::numeric_limits<double>::infinity()), "0-0-00");
}
