#include "records/edf_import.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "base/log.h"
#include "base/rounding.h"
#include "records/base64.h"
#include "records/edf_reader.h"
#include "records/shared_declarations.h"

namespace ecg {
namespace {

// ---------------------------------------------------------------------------
// Sex and birth date from the patient field.
//
// EDF+ writes "code sex birthdate name" separated by blanks: the sex "M",
// "F" or "X" (not known), the birth date dd-MMM-yyyy ("02-JAN-1951") or "X"
// (not known), and the blanks of the name as "_" ("MCH-0234567 F 02-MAY-1951
// Haagse_Harry").  A field whose second blank-separated part is such a sex
// letter and whose third such a birth date is read that way; the birth date
// may also be written dd-mm-yyyy or dd.mm.yyyy, the day and month with one
// or two digits, the month name in any case, the year with four (a year of
// two digits, its century unknown, keeps the form but gives no birth date).
// The system's own export separates the name, the sex letter and the birth
// date dd.mm.yyyy with "_" ("IVANOV IVAN_M_15.06.1950_"), other writers put
// the sex in the fourth "_"-separated part and the date in the fifth: a
// field not in the EDF+ form with "_" between other characters is read that
// way where the part it reads as the sex is a letter the export writes ("M",
// or "Ж" as its Windows-1251 byte or in UTF-8) and the part it reads as the
// date is a date or empty.  Plain EDF allows any text here: any other field,
// an empty one and a name in "_"-separated parts included, names neither sex
// nor birth date.  The sex letter is "М" for the Latin "M" and "Ж" for the
// other letters taken.  A birth date that is no date, lies after the
// recording date or more than kOldestAgeYears before it is not taken.  The
// age is reckoned from the year of four digits wherever the field writes one
// (the patient record keeps its last two digits beside it).  Each part not
// taken writes one log line (a field that holds nothing but "X" names
// nothing and writes none); the line names the part, never the patient's
// text.  No patient field fails the import.

struct BirthDate {
    int year = 2000;
    int month = 1;
    int day = 1;
    bool year_given = false;
    bool four_digit_year = false;  // the year written with four digits
};

// The oldest age a birth date gives, in whole years.  A birth date further
// back before the recording is a slip of the year, not a patient.
constexpr int kOldestAgeYears = 125;

int IntegerOr(std::string_view text, int fallback) {
    int32_t v;
    return TryParseEdfInteger(text, v) ? v : fallback;
}

std::string_view Chars(std::string_view s, std::size_t first, std::size_t count) {
    if (first - 1 >= s.size()) return {};
    return s.substr(first - 1, count);
}

// Number of characters of a UTF-8 text.
std::size_t CharCount(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool IsDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Month of an English month name, compared without regard to case; 0 when
// it is none.
int MonthOfName(std::string_view name) {
    static const char* const kNames[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    if (name.size() != 3) return 0;
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (int m = 0; m < 12; ++m)
        if (lower == kNames[m]) return m + 1;
    return 0;
}

// "dd.mm.yyyy" by character positions.
BirthDate ReadFixedDateText(std::string_view text) {
    BirthDate d;
    d.day = IntegerOr(Chars(text, 1, 2), 1);
    d.month = IntegerOr(Chars(text, 4, 2), 1);
    int32_t y;
    const std::string_view year = Chars(text, 7, 4);
    d.year_given = TryParseEdfInteger(year, y);
    d.year = d.year_given ? y : 2000;
    d.four_digit_year = d.year_given && IsDigits(year) && year.size() == 4;
    return d;
}

// The birth date of the blank-separated form: day, month and year separated
// by "-" or by ".", the day and a numeric month of one or two digits, the
// year of four or two; none when the text has another shape.  The day and
// month need not make a date.
std::optional<BirthDate> ReadBlankFormDate(std::string_view text) {
    const char separator = text.find('-') != std::string_view::npos ? '-' : '.';
    const std::size_t first = text.find(separator);
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = text.find(separator, first + 1);
    if (second == std::string_view::npos || text.find(separator, second + 1) != std::string_view::npos)
        return std::nullopt;
    const std::string_view day = text.substr(0, first);
    const std::string_view month = text.substr(first + 1, second - first - 1);
    const std::string_view year = text.substr(second + 1);
    if (!IsDigits(day) || day.size() > 2 || !IsDigits(year) || (year.size() != 4 && year.size() != 2))
        return std::nullopt;
    BirthDate d;
    d.day = IntegerOr(day, 0);
    d.year = IntegerOr(year, 0);
    d.year_given = true;
    d.four_digit_year = year.size() == 4;
    if (IsDigits(month) && month.size() <= 2)
        d.month = IntegerOr(month, 0);
    else if (const int named = MonthOfName(month); named != 0)
        d.month = named;
    else
        return std::nullopt;
    return d;
}

bool IsBlankFormSex(std::string_view part) { return part == "M" || part == "F" || part == "X"; }

// Whether the blank-separated parts are the EDF+ form: a code, a sex letter
// and a birth date (the name may be missing).
bool IsBlankForm(const std::vector<std::string>& parts) {
    return parts.size() >= 3 && IsBlankFormSex(parts[1]) && (parts[2] == "X" || ReadBlankFormDate(parts[2]));
}

// Whether the field names nothing: it holds no part but "X" between its
// blanks and "_".
bool NamesNothing(std::string_view field) {
    std::string blanked(field);
    std::replace(blanked.begin(), blanked.end(), '_', ' ');
    const std::vector<std::string> parts = SplitByCharSet(blanked, ' ');
    return std::all_of(parts.begin(), parts.end(), [](const std::string& p) { return p == "X"; });
}

void StoreSex(TPacientInfo& patient, std::string_view part) {
    patient.AnalysisPatientRecord.SetText(Ishod::kSexLetter, Ishod::kSexLetterCapacity,
                                          TrimEdf(part) == "M" ? "М" : "Ж");
}

void StoreBirthDate(TPacientInfo& patient, TDateTime& edfBirthDate, const BirthDate& d) {
    patient.SetBirthYear(ToInt16(d.year));
    edfBirthDate = EncodeDate(d.year, d.month, d.day);
    patient.BirthMonth = static_cast<uint16_t>(d.month);
    patient.BirthDay = static_cast<uint16_t>(d.day);
    patient.SetBirthDate(edfBirthDate);
}

// Whether the birth date lies more than kOldestAgeYears before the day of
// the recording: before that day's date kOldestAgeYears years earlier.
bool BornBeforeTheOldestAge(const BirthDate& d, TDateTime recorded) {
    int year, month, day;
    DecodeDate(recorded, year, month, day);
    const int oldest = year - kOldestAgeYears;
    return d.year != oldest ? d.year < oldest : (d.month != month ? d.month < month : d.day < day);
}

// Stores the birth date when it is a date and, its year given, not after
// the day of the recording nor, its year written with four digits, more
// than kOldestAgeYears before it; else logs that no birth date is taken.  A
// year of fewer digits is read on the pivot, never a century back.
void TakeBirthDate(TPacientInfo& patient, TDateTime& edfBirthDate, const BirthDate& d, TDateTime recorded) {
    TDateTime date;
    if (d.year < 1 || d.year > 9999 || !TryEncodeDate(d.year, d.month, d.day, date)) {
        WriteLog("EDF patient field: the birth date is no date; no birth date taken");
        return;
    }
    if (d.year_given && date > std::floor(recorded)) {
        WriteLog("EDF patient field: the birth date lies after the recording date; no birth date taken");
        return;
    }
    if (d.four_digit_year && BornBeforeTheOldestAge(d, recorded)) {
        WriteLog("EDF patient field: the birth date lies more than " + std::to_string(kOldestAgeYears) +
                 " years before the recording date; no birth date taken");
        return;
    }
    StoreBirthDate(patient, edfBirthDate, d);
}

// The blank-separated EDF+ form: code, sex, birth date, name.
void ReadBlankSeparatedField(const std::vector<std::string>& parts, TPacientInfo& patient, TDateTime& edfBirthDate,
                             TDateTime recorded) {
    if (parts[1] != "X") StoreSex(patient, parts[1]);
    if (parts[2] == "X") return;
    const BirthDate d = *ReadBlankFormDate(parts[2]);
    if (!d.four_digit_year) {
        WriteLog("EDF patient field: the birth year has two digits, its century unknown; no birth date taken");
        return;
    }
    TakeBirthDate(patient, edfBirthDate, d, recorded);
}

// The "_"-separated form: sex in part 4, date in part 5; without a date
// there, the first one-character part gives the sex and the part after it
// the date.
void ReadUnderscoreSeparatedField(const std::vector<std::string>& parts, TPacientInfo& patient,
                                  TDateTime& edfBirthDate, TDateTime recorded) {
    if (parts.size() >= 4)
        StoreSex(patient, parts[3]);
    else
        StoreSex(patient, "M");
    if (parts.size() >= 5) {
        // Without a year the date of part 5 is never kept: the search below
        // writes over it.
        const BirthDate d = ReadFixedDateText(TrimEdf(parts[4]));
        if (d.year_given) {
            TakeBirthDate(patient, edfBirthDate, d, recorded);
            return;
        }
    } else {
        patient.SetBirthDate(EncodeDate(2000, 1, 1));
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (CharCount(TrimEdf(parts[i])) != 1) continue;
        StoreSex(patient, parts[i]);
        const std::string_view date_text = i + 1 < parts.size() ? TrimEdf(parts[i + 1]) : std::string_view();
        TakeBirthDate(patient, edfBirthDate, ReadFixedDateText(date_text), recorded);
        return;
    }
    StoreBirthDate(patient, edfBirthDate, BirthDate{});
}

// The letters the export writes as the sex: the Latin "M" and the Cyrillic
// "Ж", as its Windows-1251 byte or in UTF-8.
bool IsExportSexLetter(std::string_view part) { return part == "M" || part == "\xC6" || part == "\xD0\x96"; }

// The parts the "_"-separated reading takes as the sex and the birth date,
// trimmed: part 4 and part 5 where part 5 holds a year, else the first
// one-character part (a letter counted once in UTF-8) and the part after it
// (empty where none follows).
struct ExportParts {
    std::string_view sex;
    std::string_view date;
};

std::optional<ExportParts> ExportSexAndDate(const std::vector<std::string>& parts) {
    if (parts.size() >= 5 && ReadFixedDateText(TrimEdf(parts[4])).year_given)
        return ExportParts{TrimEdf(parts[3]), TrimEdf(parts[4])};
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (CharCount(TrimEdf(parts[i])) == 1)
            return ExportParts{TrimEdf(parts[i]), i + 1 < parts.size() ? TrimEdf(parts[i + 1]) : std::string_view()};
    return std::nullopt;
}

// The "_"-separated parts of the system's own export carry the sex as one
// of its letters, and after it a date or nothing.  Parts that read
// otherwise ("Ivanova_Maria", "Ivanov_Ivan_Ivanovich_1950") are a name,
// not that form, whatever their number.
bool HasExportShape(const std::vector<std::string>& parts) {
    if (parts.size() < 2) return false;
    const std::optional<ExportParts> read = ExportSexAndDate(parts);
    return read && IsExportSexLetter(read->sex) &&
           (read->date.empty() || ReadFixedDateText(read->date).year_given);
}

// `recorded`: the recording's date and time as the patient object reads it.
void ReadSexAndBirthDate(const std::string& field, TDateTime recorded, TPacientInfo& patient,
                         TDateTime& edfBirthDate) {
    if (const std::vector<std::string> parts = SplitByCharSet(field, ' '); IsBlankForm(parts)) {
        ReadBlankSeparatedField(parts, patient, edfBirthDate, recorded);
        return;
    }
    if (const std::vector<std::string> parts = SplitByCharSet(field, '_'); HasExportShape(parts)) {
        ReadUnderscoreSeparatedField(parts, patient, edfBirthDate, recorded);
        return;
    }
    if (!NamesNothing(field))
        WriteLog("EDF patient field not in the form \"code sex birthdate name\"; no sex and no birth date taken");
}

// ---------------------------------------------------------------------------
// Samples.

// value x numerator / denominator rounded half to even into 16 bits; false
// when it does not fit.  The product is formed first: with the integer
// terms of an integer header it is exact, and the one rounding of the
// quotient gives the same double as value / (denominator / numerator).
bool ScaleSample(double value, double numerator, double denominator, int16_t& out) {
    const double q = value * numerator / denominator;
    if (!(q > -40000.0 && q < 40000.0)) return false;
    const int32_t r = RoundHalfEven(q);
    if (r < -32768 || r > 32767) return false;
    out = static_cast<int16_t>(r);
    return true;
}

[[noreturn]] void SampleRangeError(int lead, long long index) {
    throw RangeError("Range check error: sample " + std::to_string(index) + " of lead " + std::to_string(lead) +
                     " does not fit 16 bits");
}

// The scale of every lead (index lead - 1), each from the header of the
// signal that feeds it.
using LeadScales = std::vector<TEdfSampleScale>;

// 250, 500 and 1000 samples per second are kept at their rate, each lead
// relative to its first sample.  At 250 a sample that does not fit fails the
// import; at 500 and 1000 it is stored as 0 (the lead's first level), never
// left holding what an earlier item put there.
int ImportAtOwnRate(const TKxECGInfo& info, const TEdfLeadSamples& samples, const LeadScales& scales,
                    TPacientInfo& patient) {
    const long long n = std::min<long long>(static_cast<long long>(info.RecordSeconds) * info.SampleRate,
                                            kMaxImportedSamples);
    LeadSamples& raw = *patient.RawSignal;
    std::vector<int16_t> lead_samples(static_cast<std::size_t>(n));
    for (int lead = 1; lead <= info.RecordLeadCount; ++lead) {
        samples.ReadLead(lead, lead_samples);
        const int first = samples.Sample(lead, 1);
        const TEdfSampleScale& scale = scales.at(static_cast<std::size_t>(lead - 1));
        for (long long i = 1; i <= n; ++i) {
            int16_t v;
            if (ScaleSample(lead_samples[static_cast<std::size_t>(i - 1)] - first, scale.numerator, scale.denominator,
                            v))
                raw[lead][i] = v;
            else if (info.SampleRate == kImportBaseRate)
                SampleRangeError(lead, i);
            else
                raw[lead][i] = 0;
        }
    }
    return static_cast<int>(n);
}

// Samples per lead that the resampling below reads for `n_out` output
// samples: input sample j (from 0) up to the last one that overlaps them.
long long ResampledInputs(long long rate, long long n_out) {
    return (n_out * rate + kImportBaseRate - 1) / kImportBaseRate;
}

// Any other rate of 250 or more is brought to 250 samples per second: each
// output sample is the mean of the input over its 4 ms, every input sample
// weighted by the time it shares with that interval.  On a time axis of
// 1 / (250 x rate) s, input sample j spans [250 j, 250 j + 250) and output
// sample q spans [rate q, rate q + rate); for a multiple of 250 this is the
// plain mean of rate / 250 consecutive samples.  Only complete output
// intervals are kept, and the first sample is not subtracted.
int ImportResampled(const TKxECGInfo& info, const TEdfLeadSamples& samples, long long n_out,
                    const LeadScales& scales, TPacientInfo& patient) {
    const long long rate = info.SampleRate;
    LeadSamples& raw = *patient.RawSignal;
    std::vector<int16_t> lead_samples(static_cast<std::size_t>(ResampledInputs(rate, n_out)));
    for (int lead = 1; lead <= info.RecordLeadCount; ++lead) {
        samples.ReadLead(lead, lead_samples);
        // The weighted sum is rate times the interval's mean.
        const TEdfSampleScale& scale = scales.at(static_cast<std::size_t>(lead - 1));
        const double denominator = static_cast<double>(rate) * scale.denominator;
        for (long long q = 0; q < n_out; ++q) {
            const long long lo = q * rate, hi = lo + rate;
            long long weighted_sum = 0;
            for (long long j = lo / kImportBaseRate; j * kImportBaseRate < hi; ++j) {
                const long long overlap =
                    std::min(hi, (j + 1) * kImportBaseRate) - std::max(lo, j * kImportBaseRate);
                weighted_sum += overlap * lead_samples.at(static_cast<std::size_t>(j));
            }
            int16_t v;
            if (!ScaleSample(static_cast<double>(weighted_sum), scale.numerator, denominator, v))
                SampleRangeError(lead, q + 1);
            raw[lead][q + 1] = v;
        }
    }
    return static_cast<int>(n_out);
}

// The payload's bytes as the import reads them: the header first, then the
// data records as far as the samples it keeps reach.
class EdfPayload {
public:
    virtual ~EdfPayload() = default;
    virtual std::size_t Size() const = 0;
    // The first `n` bytes (n <= Size()), valid until the next call.
    virtual std::span<const uint8_t> First(std::size_t n) = 0;
};

class BytePayload final : public EdfPayload {
public:
    explicit BytePayload(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    std::size_t Size() const override { return bytes_.size(); }
    std::span<const uint8_t> First(std::size_t n) override { return bytes_.first(std::min(n, bytes_.size())); }

private:
    std::span<const uint8_t> bytes_;
};

class Base64Payload final : public EdfPayload {
public:
    explicit Base64Payload(std::string_view b64) : decoder_(b64) {}
    std::size_t Size() const override { return decoder_.DecodedSize(); }
    std::span<const uint8_t> First(std::size_t n) override { return decoder_.First(n); }

private:
    TBase64Prefix decoder_;
};

void ImportSamples(const TEDFImportHelper& helper, EdfPayload& payload, TPacientInfo& patient) {
    const TKxECGInfo& info = helper.GetEcg()->Info();
    const int rate = info.SampleRate;
    LeadScales scales;
    for (int lead = 1; lead <= info.RecordLeadCount; ++lead) scales.push_back(helper.LeadScale(lead));
    patient.SignalSampleRate = kImportBaseRate;
    patient.ImportedSampleCount = 0;
    if (rate < kImportBaseRate)
        throw EdfFormatError("samples per data record", "EDF sample rate of " + std::to_string(rate) +
                                                            " per second is below 250");
    const long long n_in = static_cast<long long>(info.RecordSeconds) * rate;
    if (rate == 250 || rate == 500 || rate == 1000) {
        const long long n = std::min<long long>(n_in, kMaxImportedSamples);
        const TEdfLeadSamples samples = helper.LeadSamples(payload.First(helper.PayloadBytesFor(n)));
        patient.ImportedSampleCount = ImportAtOwnRate(info, samples, scales, patient);
        patient.SignalSampleRate = rate;
    } else {
        const long long n_out = std::min<long long>(n_in * kImportBaseRate / rate, kMaxImportedSamples);
        const long long inputs = ResampledInputs(rate, n_out);
        const TEdfLeadSamples samples = helper.LeadSamples(payload.First(helper.PayloadBytesFor(inputs)));
        patient.ImportedSampleCount = ImportResampled(info, samples, n_out, scales, patient);
    }
}

// The limb leads `derived` (of III, aVR, aVL and aVF) of a recording of the
// eight independent leads, from I and II as imported, sample by sample in
// 10-microvolt units:
//   III = II - I, aVR = -(I + II) / 2, aVL = I - II / 2, aVF = II - I / 2,
// rounded half to even like every imported sample; a limb lead the file
// holds keeps its recorded samples.  A value that does not fit 16 bits
// fails the import, or is stored as 0 at 500 and 1000 samples per second,
// as the imported samples are.
void DeriveLimbLeads(const TKxECGInfo& info, const std::vector<int>& derived, TPacientInfo& patient) {
    constexpr int kI = 1, kII = 2, kIII = 3, kAvr = 4, kAvl = 5, kAvf = 6;
    const bool skip_failed = info.SampleRate == 500 || info.SampleRate == 1000;
    LeadSamples& raw = *patient.RawSignal;
    for (long long i = 1; i <= patient.ImportedSampleCount; ++i) {
        const double one = raw[kI][i], two = raw[kII][i];
        const struct {
            int lead;
            double twice;  // twice the derived value
        } formulas[] = {{kIII, 2 * (two - one)}, {kAvr, -(one + two)}, {kAvl, 2 * one - two}, {kAvf, 2 * two - one}};
        for (const auto& d : formulas) {
            if (std::find(derived.begin(), derived.end(), d.lead) == derived.end()) continue;
            int16_t v;
            if (ScaleSample(d.twice, 1.0, 2.0, v))
                raw[d.lead][i] = v;
            else if (skip_failed)
                raw[d.lead][i] = 0;
            else
                SampleRangeError(d.lead, i);
        }
    }
}

// Names joined as a list is written: "III", "aVR and aVF", "III, aVR, aVL
// and aVF".
std::string Listed(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t k = 0; k < names.size(); ++k)
        list += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
    return list;
}

// The line on a recording of the eight independent leads completed to
// twelve: the limb leads the file holds beside I and II, and those derived
// ("EDF leads I, II, III and V1-V6 stored without aVR, aVL and aVF; ...,
// aVR, aVL and aVF derived from I and II").
std::string DerivedLimbLeadsLine(const TEDFImportHelper& helper) {
    static constexpr const char* kLimbNames[] = {"I", "II", "III", "aVR", "aVL", "aVF"};
    const std::vector<int> derived = helper.Placement().LeadsDerived();
    std::vector<std::string> held = {"I", "II"}, made;
    for (int lead = 3; lead <= 6; ++lead) {
        const bool is_derived = std::find(derived.begin(), derived.end(), lead) != derived.end();
        (is_derived ? made : held).push_back(kLimbNames[lead - 1]);
    }
    held.push_back("V1-V6");
    return "EDF leads " + Listed(held) + " stored without " + Listed(made) +
           "; each signal placed at the lead its label names, " + Listed(made) + " derived from I and II";
}

// The label fields of the ECG signals as the file stores them.
std::string StoredLabels(const TEDFImportHelper& helper) {
    std::string stored;
    for (const std::string& label : helper.GetLabelTexts()) stored += (stored.empty() ? "" : ", ") + label;
    return stored;
}

// Why the placement left a signal out, as the log line says it.
const char* LeftOutText(LeftOutBecause because) {
    switch (because) {
    case LeftOutBecause::kNoLeadNoOrder:
        return "its label names no lead, its position that of no lead left in a known order the others follow";
    case LeftOutBecause::kNamedTwiceNoOrder:
        return "its label names a lead another label names too, its position that of no lead left in a known "
               "order the others follow";
    case LeftOutBecause::kNoLead:
        return "its label names none of the twelve leads";
    case LeftOutBecause::kNamedBefore:
        return "its label names a lead a signal stored before it names";
    case LeftOutBecause::kNoGroupLead:
        return "its label names no lead of the three lead groups";
    case LeftOutBecause::kOtherChestPosition:
        return "its label names a chest lead at another position than V1-V6, read as none of the twelve";
    case LeftOutBecause::kNotLeftOut:
        break;
    }
    return "";
}

// Signals of the given slots, each with its label and, where `withLead`,
// the lead it is read as: "signal 8 \"MLII\" as II, ...", or, where
// `withReason`, why it is left out.
std::string SignalsOfSlots(const TEDFImportHelper& helper, const std::vector<int>& slots, bool withLead,
                           bool withReason = false) {
    std::string listed;
    for (const int slot : slots) {
        listed += (listed.empty() ? "signal " : ", signal ") + std::to_string(helper.SignalOfSlot(slot)) + " \"" +
                  helper.GetLabelTexts().at(static_cast<std::size_t>(slot - 1)) + "\"";
        const int lead = helper.LeadOfSlot(slot);
        if (withLead && lead != 0) listed += std::string(" as ") + PlacedLeadName(lead);
        if (withReason) listed += std::string(" (") + LeftOutText(helper.Placement().Slot(slot).because) + ")";
    }
    return listed;
}

// The lines on how the leads were placed, when the labels did more than
// confirm the positions or the positions placed a signal: a recording stored
// in another order than its positions give (chest leads first) placed by
// its labels, a recording of the eight independent leads completed to
// twelve, fewer leads than twelve each read under its own lead, labels that
// name other leads than the positions read, or labels that name no lead.
// Signals placed at their position in a known order are listed on a line of
// their own, and so are signals left out, each with the reason, and the
// header fields of signals left out that were not read.
void LogLabelPlacement(const TEDFImportHelper& helper) {
    const std::string stored = " (stored: " + StoredLabels(helper) + ")";
    if (helper.LimbLeadsDerived()) WriteLog(DerivedLimbLeadsLine(helper) + stored);
    if (!helper.SlotsPlacedByOrder().empty())
        WriteLog("EDF signals whose label names no lead, or a lead another label names too, placed by order at the "
                 "leads left: " + SignalsOfSlots(helper, helper.SlotsPlacedByOrder(), true) + "; every other signal "
                 "at the lead its label names, all in the " + helper.OrderFollowed() + " order" +
                 stored);
    if (!helper.SlotsLeftOut().empty())
        WriteLog("EDF signals left out, read as no lead: " +
                 SignalsOfSlots(helper, helper.SlotsLeftOut(), false, true) + stored);
    if (!helper.FieldsNotRead().empty()) {
        std::string fields;
        for (const std::string& f : helper.FieldsNotRead()) fields += (fields.empty() ? "" : ", ") + f;
        WriteLog("EDF header fields of signals left out not read, no number or outside 32 bits (they scale no "
                 "lead): " + fields);
    }
    if (helper.PlacedLeadsOnly()) {
        std::vector<int> placed;
        for (int slot = 1; slot <= static_cast<int>(helper.GetLabelTexts().size()); ++slot)
            if (helper.LeadOfSlot(slot) != 0) placed.push_back(slot);
        WriteLog("EDF recording read as the " + std::to_string(helper.GetEcg()->Info().RecordLeadCount) +
                 " leads placed, each signal under its own lead: " + SignalsOfSlots(helper, placed, true) + stored);
    }
    if (!helper.SlotsPlacedByOrder().empty() || helper.LimbLeadsDerived() || helper.PlacedLeadsOnly()) return;
    if (helper.LeadsReorderedByLabels()) {
        WriteLog("EDF leads stored in another order than their positions; each signal placed at the lead its "
                 "label names" + stored);
    } else if (helper.LabelsOverruledByPositions()) {
        WriteLog("EDF labels name other leads than the signals' positions give; the labels do not place every "
                 "signal, so the positions are used" + stored);
    } else if (helper.ReadByPosition()) {
        std::vector<int> unnamed;
        for (int slot = 1; slot <= static_cast<int>(helper.GetLabelTexts().size()); ++slot)
            if (helper.GetLabelLeads().at(static_cast<std::size_t>(slot - 1)) == 0) unnamed.push_back(slot);
        WriteLog("EDF labels that name no lead; the positions are used, placing " + SignalsOfSlots(helper, unnamed, true) +
                 stored);
    }
}

void Import(EdfPayload& payload, TPacientInfo& patient, TDateTime& edfBirthDate) {
    TEDFImportHelper helper;
    const std::size_t size = payload.Size();
    helper.ReadLayout(payload.First(std::min(size, TEDFImportHelper::kHeaderTextBytes)), size);
    LogLabelPlacement(helper);
    patient.SetEcgDateTime(helper.GetStartDateTime());
    ReadSexAndBirthDate(helper.GetPatientField(), patient.GetEcgDateTime(), patient, edfBirthDate);
    const TKxECGObj& ecg = *helper.GetEcg();
    const TKxECGInfo& info = ecg.Info();
    patient.SignalSeconds = info.RecordSeconds;
    patient.ChannelCount = info.RecordLeadCount;
    patient.LeadsPerGroup = info.GroupSize;
    patient.LeadGroupCount = info.RecordGroupCount;
    WriteLog("kxECGObj.GroupsCount=" + std::to_string(info.RecordGroupCount));
    ImportSamples(helper, payload, patient);
    if (helper.LimbLeadsDerived()) DeriveLimbLeads(info, helper.Placement().LeadsDerived(), patient);
    for (int ch = 1; ch <= info.RecordLeadCount; ++ch) patient.ChannelLeadCodes[ch] = ecg.GetLeadCode(ch);
}

// The import's failure text around any failure inside it.
template <typename F>
void WithImportFailure(F&& import) {
    try {
        import();
    } catch (const std::exception& e) {
        const std::string text = std::string("ERROR edfimporthelper ") + e.what();
        WriteLog(text);
        throw EdfImportError(text);
    }
}

}  // namespace

std::vector<std::string> SplitByCharSet(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::string current;
    for (const char c : text) {
        if (c != separator) {
            current += c;
        } else if (!current.empty()) {
            parts.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

void ImportEDFData(TMemoryStream& stream, TPacientInfo& patient, TDateTime& edfBirthDate) {
    WithImportFailure([&] {
        BytePayload payload(stream.Bytes());
        Import(payload, patient, edfBirthDate);
    });
}

void ImportEDFBase64(std::string_view b64, TPacientInfo& patient, TDateTime& edfBirthDate) {
    WithImportFailure([&] {
        Base64Payload payload(b64);
        Import(payload, patient, edfBirthDate);
    });
}

}  // namespace ecg
