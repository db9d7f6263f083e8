// Calendar date-time as a real number of days since 1899-12-30 (the fraction
// is the time of day), the form the ECG records store.  Conversions use fixed
// formats and never the process locale.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace ecg {

using TDateTime = double;

// A date or time text or value that does not convert.
class DateConvertError : public std::runtime_error {
public:
    explicit DateConvertError(const std::string& what) : std::runtime_error(what) {}
};

bool IsValidDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
// Years 1..9999.  Fails with "Y-M-D is not a valid date specification".
TDateTime EncodeDate(int year, int month, int day);
// Fails with "H:M:S.MS is not a valid time specification".
TDateTime EncodeTime(int hour, int minute, int second, int msec);
void DecodeDate(TDateTime t, int& year, int& month, int& day);
void DecodeTime(TDateTime t, int& hour, int& minute, int& second, int& msec);

// A date (whole days, any sign) plus a time of day; the inverse of
// DecodeDateTime for every year 1..9999, those before 1899 included.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);
// Date and time of day of a value built by ComposeDateTime: the day is the
// whole part rounded down, the time of day the rest (to the millisecond).
// A value outside years 1..9999 (or not finite) gives all parts 0.
void DecodeDateTime(TDateTime t, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& msec);

// The short date of the conclusion texts: day and month without leading
// zeros and the year's last two digits, separated by "-" ("5-3-24" for
// 5 March 2024).  The time of day is left out; a value outside years
// 1..9999 gives "0-0-00".
std::string ShortDateText(TDateTime t);

// "dd.MM.yyyy" optionally followed by a blank and "hh:nn[:ss]"; day, month,
// hour, minute and second take one or two digits, the year one to four (a
// year below 100 is taken as 2000 + year).  Fails with DateConvertError.
TDateTime ParseFixedDateTime(const std::string& text);

// The machine's local date and time (injectable for tests).
TDateTime NowLocal();
void SetNowForTesting(std::function<TDateTime()> now);

}  // namespace ecg
