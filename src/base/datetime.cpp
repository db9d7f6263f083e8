/*
 * Converts between calendar parts, fixed-format text and a day count whose fraction is the time of
 * day. Encoding validates the parts, turns the date into days since 1970 and shifts them by
 * kEpochOffset; decoding adds the same offset and runs the inverse calendar arithmetic. Times pass
 * through whole milliseconds, which absorbs the rounding of the binary fraction. Invalid input is
 * reported by a false result, a DateConvertError or all-zero parts, depending on the function. The
 * current time comes from a replaceable function in the process context when one is set.
 */
#include "base/datetime.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "base/process_context.h"

namespace ecg {
namespace {

// Days from 0001-01-01 (day 1) in the proleptic Gregorian calendar.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day comes last, where it shifts no other month.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. The adjustment for negative years makes the division
    // round down, which keeps yoe within 0..399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The fraction 153/5 reproduces the 31 and 30 day pattern from March on: December is month 9,
    // so (153 * 9 + 2) / 5 = 275 days precede it.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;  // days since 1970-01-01
}

// Inverse of DaysFromCivil: the steps are undone in reverse order, from era to year, day of year
// and month.
void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Subtracting the leap days gathered so far makes the division by 365 exact, also on the last
    // day of a leap year or of the era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the following calendar year, undoing the shift made when
    // encoding.
    y = static_cast<int>(yy + (m <= 2));
}

// This is -25569, so subtracting it turns day 0 of 1970 into 25569, and adding it in the decoders
// reverses that.
const long long kEpochOffset = DaysFromCivil(1899, 12, 30);

// Reads at most max_digits digits and leaves i on the first character not taken. A third digit in
// a two-digit field therefore stays behind and fails the caller's separator check.
bool ReadNumber(const std::string& s, std::size_t& i, int max_digits, int& out) {
    int n = 0, v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n < max_digits) {
        v = v * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    out = v;
    return n > 0;
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
    // The month must be checked before it indexes kDays.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int dim = month == 2 && leap ? 29 : kDays[month - 1];
    return day <= dim;
}

// On failure out is left untouched. 5 March 2024 gives 45356.
bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    if (!IsValidDate(year, month, day)) return false;
    out = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                              kEpochOffset);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime t;
    if (!TryEncodeDate(year, month, day, t))
        throw DateConvertError(std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day) +
                               " is not a valid date specification");
    return t;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        throw DateConvertError(std::to_string(hour) + ":" + std::to_string(minute) + ":" + std::to_string(second) +
                               "." + std::to_string(msec) + " is not a valid time specification");
    // The sum is at most 86399999 milliseconds, so the result stays below one day; 6:00 gives
    // 0.25.
    return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
}

void DecodeDate(TDateTime t, int& year, int& month, int& day) {
    // Years 1..9999 span about -693593 .. 2958465 days.
    if (!std::isfinite(t) || t < -700000.0 || t > 3000000.0)
        throw DateConvertError("date-time value out of range");
    // Rounding down, not toward zero, keeps a time of day on a negative day number from moving the
    // date forward by one.
    const long long days = static_cast<long long>(std::floor(t));
    CivilFromDays(days + kEpochOffset, year, month, day);
}

void DecodeTime(TDateTime t, int& hour, int& minute, int& second, int& msec) {
    // The sign is dropped, so -1.25 reads as 6:00 here, while DecodeDateTime counts up from day -2
    // and reads 18:00.
    double frac = std::fabs(t - std::trunc(t));
    long long ms = static_cast<long long>(std::llround(frac * 86400000.0));
    // A time that rounds up to midnight is held at 23:59:59.999, because no date is at hand here
    // to carry into.
    if (ms >= 86400000) ms = 86399999;
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

std::string ShortDateText(TDateTime t) {
    int y, m, d, h, n, s, ms;
    DecodeDateTime(t, y, m, d, h, n, s, ms);
    const int yy = y % 100;
    return std::to_string(d) + "-" + std::to_string(m) + "-" + (yy < 10 ? "0" : "") + std::to_string(yy);
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) { return std::floor(date) + time; }

void DecodeDateTime(TDateTime t, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& msec) {
    // Unlike DecodeDate this does not throw. The check must come first, since converting a huge or
    // non-finite value to an integer is undefined.
    if (!std::isfinite(t) || t < -700000.0 || t > 3000000.0) {  // no calendar date of years 1..9999
        year = month = day = hour = minute = second = msec = 0;
        return;
    }
    double days = std::floor(t);
    // Rounding to the nearest millisecond matters: truncation could turn an encoded 12:30:00.000
    // into 12:29:59.999.
    long long ms = std::llround((t - days) * 86400000.0);
    if (ms >= 86400000) {  // rounds up to the next midnight
        days += 1;
        ms = 0;
    }
    CivilFromDays(static_cast<long long>(days) + kEpochOffset, year, month, day);
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

TDateTime ParseFixedDateTime(const std::string& text) {
    const auto fail = [&]() -> DateConvertError {
        return DateConvertError("'" + text + "' is not a valid date and time");
    };
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    int d, m, y;
    // The conditions run left to right, so the end of the text is tested before the separator is
    // read and stepped over.
    if (!ReadNumber(text, i, 2, d) || i >= text.size() || text[i++] != '.') throw fail();
    if (!ReadNumber(text, i, 2, m) || i >= text.size() || text[i++] != '.') throw fail();
    const std::size_t year_start = i;
    if (!ReadNumber(text, i, 4, y)) throw fail();
    // The number of digits decides, not the value: "24" becomes 2024, while "0024" stays year 24.
    if (i - year_start <= 2) y += 2000;
    TDateTime date;
    if (!TryEncodeDate(y, m, d, date)) throw fail();
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size()) return date;
    // Only the seconds have a default, as they alone may be missing once a time has begun.
    int h, n, s = 0;
    if (!ReadNumber(text, i, 2, h) || i >= text.size() || text[i++] != ':') throw fail();
    if (!ReadNumber(text, i, 2, n)) throw fail();
    if (i < text.size() && text[i] == ':') {
        ++i;
        if (!ReadNumber(text, i, 2, s)) throw fail();
    }
    while (i < text.size() && text[i] == ' ') ++i;
    // Trailing characters and out-of-range parts are refused here, so the error quotes the whole
    // text and EncodeTime cannot fail below.
    if (i != text.size() || h > 23 || n > 59 || s > 59) throw fail();
    return date + EncodeTime(h, n, s, 0);
}

TDateTime NowLocal() {
    const std::function<TDateTime()>& now = BaseProcess().Seams.Now;
    // A function that has been set replaces the system clock entirely; setting an empty one brings
    // the clock back.
    if (now) return now();
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) + EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec, 0);
}

void SetNowForTesting(std::function<TDateTime()> now) { BaseProcess().Seams.Now = std::move(now); }

}  // namespace ecg
