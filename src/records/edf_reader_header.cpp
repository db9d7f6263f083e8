// EDF reader: the header, the checks of its numbers against the payload,
// the record it sizes and the lead code of every channel.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "base/rounding.h"
#include "records/edf_reader.h"

namespace ecg {
namespace {

// Fixed part of the header.
constexpr std::size_t kVersionAt = 0, kVersionSize = 8;
constexpr std::size_t kPatientAt = 8, kPatientSize = 80;
constexpr std::size_t kRecordingAt = 88, kRecordingSize = 80;
constexpr std::size_t kStartDateAt = 168, kStartTimeAt = 176, kDateTimeSize = 8;
constexpr std::size_t kHeaderBytesAt = 184, kNumberSize = 8;
constexpr std::size_t kRecordCountAt = 236;
constexpr std::size_t kDurationAt = 244;
constexpr std::size_t kSignalCountAt = 252, kSignalCountSize = 4;

// Per-signal fields: offset = 256 + factor x ns + size x signal.
struct SignalField {
    std::size_t factor;
    std::size_t size;
};
constexpr SignalField kLabel{0, 16};
constexpr SignalField kDimension{96, 8};
constexpr SignalField kPhysicalMin{104, 8};
constexpr SignalField kPhysicalMax{112, 8};
constexpr SignalField kDigitalMin{120, 8};
constexpr SignalField kDigitalMax{128, 8};
constexpr SignalField kSamplesPerRecord{216, 8};

// Lead number of each label that names a lead, as the format spells them.
struct LeadLabel {
    const char* label;
    int lead;
};
constexpr LeadLabel kLeadLabels[] = {
    {"I", 1},   {"II", 2},  {"III", 3}, {"AVR", 4}, {"aVR", 4}, {"avR", 4}, {"R", 4},
    {"AVL", 5}, {"aVL", 5}, {"avL", 5}, {"L", 5},   {"AVF", 6}, {"aVF", 6}, {"avF", 6},
    {"F", 6},   {"V1", 7},  {"V2", 8},  {"V3", 9},  {"V4", 10}, {"V5", 11}, {"V6", 12},
};

std::string Lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A leading "ECG", "EKG" or "Lead" word of a trimmed label field, without
// regard to case, followed by a blank, "_", "-" or directly by the lead
// ("ECG V1", "Lead_V1", "ECG-II", "ECGII"): its length, and whether a
// separator follows it; 0 when the field begins with none of them.
struct LabelWord {
    std::size_t size = 0;
    bool separated = false;
};

LabelWord LeadingWord(std::string_view s) {
    for (const std::string_view word : {"ecg", "ekg", "lead"}) {
        const std::size_t n = word.size();
        if (s.size() <= n || Lowered(s.substr(0, n)) != word) continue;
        const char next = s[n];
        return {n, static_cast<unsigned char>(next) <= 0x20 || next == '_' || next == '-'};
    }
    return {};
}

// Leads I, II and III in the notation of Einthoven ("D I", "DII"), compared
// without regard to case.
constexpr LeadLabel kEinthovenLabels[] = {{"D I", 1}, {"D II", 2}, {"D III", 3}, {"DI", 1}, {"DII", 2}, {"DIII", 3}};

// The lead a label field names in the forms devices write besides
// "ECG V1-Ref": "V1", "v1", "Lead V1", "Lead_V1", "EKG  II", "ECG V1-REF",
// "ECGV1", "ECGaVR", "D III".  The field trimmed, a leading word dropped with
// the separator after it, the reference part from the first "-" on dropped,
// and what is left compared with the table without regard to case; 0 when
// it names no lead ("MLII", "V4R").
int LeadOfLabelForm(std::string_view field) {
    std::string_view s = TrimEdf(field);
    const LabelWord word = LeadingWord(s);
    if (word.size != 0) s = TrimEdf(s.substr(word.size + (word.separated ? 1 : 0)));
    s = TrimEdf(s.substr(0, s.find('-')));
    const std::string lowered = Lowered(s);
    for (const LeadLabel& l : kLeadLabels)
        if (lowered == Lowered(l.label)) return l.lead;
    for (const LeadLabel& l : kEinthovenLabels)
        if (lowered == Lowered(l.label)) return l.lead;
    return 0;
}

// A Cyrillic letter of the UTF-8 range U+0410..U+044F (two bytes at `s`) as
// its Windows-1251 byte; 0 for any other pair.
unsigned char Cyrillic1251(std::string_view s) {
    if (s.size() < 2) return 0;
    const auto lead = static_cast<unsigned char>(s[0]), next = static_cast<unsigned char>(s[1]);
    if (lead == 0xD0 && next >= 0x90 && next <= 0xBF) return static_cast<unsigned char>(next + 0x30);
    if (lead == 0xD1 && next >= 0x80 && next <= 0x8F) return static_cast<unsigned char>(next + 0x70);
    return 0;
}

// Whether three Windows-1251 bytes spell the Cyrillic "ЭКГ" in either case.
bool IsCyrillicEcgWord(unsigned char e, unsigned char k, unsigned char g) {
    return (e | 0x20) == 0xFD && (k | 0x20) == 0xEA && (g | 0x20) == 0xE3;
}

// The bytes of a type word and its blank at the start of a trimmed label
// field, which the format's four-byte shortening drops: "ECG ", "EKG " (in
// either case) and the Cyrillic "ЭКГ " in Windows-1251, four bytes each; the
// Cyrillic word in UTF-8 is taken as its Windows-1251 form, seven bytes with
// its blank.  0 when the field begins with none of them: such a field is
// read in its own form, so "D III" or "µ II" lose nothing to the shortening.
std::size_t TypeWordBytes(std::string_view s) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.size() > 4 && s[3] == ' ') {
        const std::string word = Lowered(s.substr(0, 3));
        if (word == "ecg" || word == "ekg" || IsCyrillicEcgWord(at(0), at(1), at(2))) return 4;
    }
    if (s.size() > 7 && s[6] == ' ' &&
        IsCyrillicEcgWord(Cyrillic1251(s.substr(0, 2)), Cyrillic1251(s.substr(2, 2)), Cyrillic1251(s.substr(4, 2))))
        return 7;
    return 0;
}

// The lead of one ECG signal: the label shortened as the format writes it
// ("ECG V1-Ref" -> "V1") where its field begins with a type word and a
// blank, else the field as it stands, each read in the forms above.
int LeadOfSignal(std::string_view field) {
    const std::string_view s = TrimEdf(field);
    return LeadOfLabelForm(s.substr(TypeWordBytes(s)));
}

constexpr int kIndependentLeads[] = {1, 2, 7, 8, 9, 10, 11, 12};

// The leads of the channel slots by position: one group slot ch as lead ch;
// two groups I, II, III, V1, V2, V3, then aVR, aVL, aVF, V4, V5, V6.
constexpr std::array<int32_t, TEDFImportHelper::kMaxEcgSignals> kPositionalOrders[2] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 2, 3, 7, 8, 9, 4, 5, 6, 10, 11, 12}};

// The orders in which twelve or eight signals are known to be stored: the
// lead of every position.  Of twelve, the standard order, the format's
// two-group order and chest leads first; of eight (the independent leads),
// I, II, V1..V6 and chest leads first.
struct KnownOrder {
    const char* name;
    std::array<int32_t, TEDFImportHelper::kMaxEcgSignals> leads;
};
constexpr KnownOrder kTwelveLeadOrders[] = {
    {"standard", kPositionalOrders[0]},
    {"two-group", kPositionalOrders[1]},
    {"chest-leads-first", {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}},
};
constexpr KnownOrder kEightLeadOrders[] = {
    {"I, II, V1-V6", {1, 2, 7, 8, 9, 10, 11, 12}},
    {"chest-leads-first", {7, 8, 9, 10, 11, 12, 1, 2}},
};

bool IsIndependentLead(int lead) {
    return std::find(std::begin(kIndependentLeads), std::end(kIndependentLeads), lead) != std::end(kIndependentLeads);
}

// The one known order of as many signals as `placed` holds that every signal
// placed by its label follows (`placed`: the lead of each slot, 0 where none
// is placed);
// where two follow it (placed signals only where the standard and the
// two-group orders agree), the one of the recording's group count.  None
// when the placed signals follow no known order, or the count has none.
const KnownOrder* KnownOrderFollowed(std::span<const int32_t> placed, int groups) {
    std::span<const KnownOrder> orders;
    if (placed.size() == std::size(kIndependentLeads)) orders = kEightLeadOrders;
    if (placed.size() == static_cast<std::size_t>(TEDFImportHelper::kMaxEcgSignals)) orders = kTwelveLeadOrders;
    const KnownOrder* followed = nullptr;
    for (const KnownOrder& order : orders) {
        bool follows = true;
        for (std::size_t slot = 0; slot < placed.size(); ++slot)
            follows = follows && (placed[slot] == 0 || placed[slot] == order.leads[slot]);
        if (!follows) continue;
        const bool of_groups = order.leads == kPositionalOrders[groups == 2 ? 1 : 0];
        if (followed == nullptr || of_groups) followed = &order;
    }
    return followed;
}

// The bytes of one field of the header text; empty beyond the text.
std::string_view FieldText(std::span<const uint8_t> text, std::size_t offset, std::size_t size) {
    if (offset >= text.size()) return {};
    if (size > text.size() - offset) size = text.size() - offset;
    return {reinterpret_cast<const char*>(text.data()) + offset, size};
}

std::string_view SignalFieldText(std::span<const uint8_t> text, int ns, SignalField f, int signal) {
    const std::size_t offset = TEDFImportHelper::kFixedHeaderBytes + f.factor * static_cast<std::size_t>(ns) +
                               f.size * static_cast<std::size_t>(signal - 1);
    return TrimEdf(FieldText(text, offset, f.size));
}

std::string SignalName(const char* field, int signal) { return std::string(field) + " of signal " + std::to_string(signal); }

// Characters first..first+count-1 (counted from 1) of a text, as far as it
// reaches.
std::string_view Chars(std::string_view s, std::size_t first, std::size_t count) {
    if (first - 1 >= s.size()) return {};
    return s.substr(first - 1, count);
}

// A decimal field as a real number; a value outside 32 bits fails.
double BoundedDecimal(std::string_view text, const std::string& field) {
    const double v = ParseEdfDecimal(text, field);
    if (!(std::fabs(v) < 2147483647.0))
        throw EdfFormatError(field, "EDF " + field + " " + std::string(text) + " lies outside the 32-bit range");
    return v;
}

// A decimal field rounded half to even; a value outside 32 bits fails.
int32_t RoundedDecimal(std::string_view text, const std::string& field) {
    return RoundHalfEven(BoundedDecimal(text, field));
}

// Units of 10 microvolts in one unit of a physical dimension, as the
// fraction f_num / f_den of TEdfSampleScale.  The case of the letters is not
// told apart ("mv", "UV"); an empty or any other dimension is millivolts.
struct DimensionFactor {
    double numerator;
    double denominator;
};

DimensionFactor FactorOfDimension(std::string_view dimension) {
    std::string d(dimension);
    for (char& c : d)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // The micro sign in Latin-1, and the micro sign and Greek mu in UTF-8.
    if (d == "uv" || d == "\xb5v" || d == "\xc2\xb5v" || d == "\xce\xbcv") return {1, 10};
    if (d == "v") return {100000, 1};
    return {100, 1};
}

// A digital minimum or maximum of an ECG signal: EDF samples are 16-bit
// integers, so a limit outside their range belongs to no sample the file can
// hold, and a scale taken from it (a maximum of 40000) would shrink every
// amplitude.
void CheckDigitalLimit(double value, std::string_view text, const std::string& field) {
    if (value > -32769.0 && value < 32768.0) {
        const int32_t rounded = RoundHalfEven(value);
        if (rounded >= -32768 && rounded <= 32767) return;
    }
    throw EdfFormatError(field, "EDF " + field + " is " + std::string(text) +
                                    ": outside -32768..32767, the range of a 16-bit sample");
}

// Parts of a text between separators; a trailing separator gives no empty
// part, inner and leading ones do.
std::vector<std::string_view> SplitToList(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (!text.empty()) {
        const std::size_t p = text.find(separator);
        if (p == std::string_view::npos) {
            parts.push_back(text);
            break;
        }
        parts.push_back(text.substr(0, p));
        text.remove_prefix(p + 1);
    }
    return parts;
}

}  // namespace

TEDFImportHelper::TEDFImportHelper() {
    channel_orders_[0] = kPositionalOrders[0];
    channel_orders_[1] = kPositionalOrders[1];
    channel_orders_[2] = {};  // from the labels
}

int32_t TEDFImportHelper::ChannelOrder(int groups, int slot) const {
    if (groups < 1 || groups > kMaxGroups) ThrowIndexError(groups, 1, kMaxGroups);
    if (slot < 1 || slot > kMaxEcgSignals) ThrowIndexError(slot, 1, kMaxEcgSignals);
    return channel_orders_[static_cast<std::size_t>(groups - 1)][static_cast<std::size_t>(slot - 1)];
}

int32_t TEDFImportHelper::SamplesPerRecord(int signal) const {
    if (signal < 1 || signal > signal_count_) ThrowIndexError(signal, 1, signal_count_);
    return samples_per_record_[static_cast<std::size_t>(signal - 1)];
}

int32_t TEDFImportHelper::SamplesPerSecond(int signal) const {
    if (signal < 1 || signal > signal_count_) ThrowIndexError(signal, 1, signal_count_);
    return samples_per_second_[static_cast<std::size_t>(signal - 1)];
}

TEdfSampleScale TEDFImportHelper::SignalScale(int signal) const {
    if (signal < 1 || signal > static_cast<int>(sample_scales_.size()))
        ThrowIndexError(signal, 1, static_cast<long long>(sample_scales_.size()));
    return sample_scales_[static_cast<std::size_t>(signal - 1)];
}

bool TEDFImportHelper::IsAnnotation(int signal) const {
    return labels_.at(static_cast<std::size_t>(signal - 1)).find("Annotation") != std::string::npos;
}

bool TEDFImportHelper::LoadFromFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw EdfFormatError("file", "cannot open EDF file " + path);
    TMemoryStream stream(std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {}));
    return LoadFromStream(stream);
}

bool TEDFImportHelper::LoadFromStream(TMemoryStream& stream) {
    const std::span<const uint8_t> all(stream.Bytes());
    const std::span<const uint8_t> rest = all.subspan(stream.Position());
    const std::span<const uint8_t> head = rest.first(std::min(rest.size(), kHeaderTextBytes));
    stream.SetPosition(stream.Position() + head.size());
    ReadHeader(head, rest.size());
    CheckRecordLayout(stream.Size());
    CreateRecord(true);
    AssignLeadCodes();
    ParseData(all.subspan(static_cast<std::size_t>(header_bytes_),
                          static_cast<std::size_t>(record_count_ * record_bytes_)));
    const int leads = ecg_->Info().RecordLeadCount;
    ecg_->SetGroupSize(static_cast<uint8_t>(leads / group_count_));
    ecg_->SetGroupCount(static_cast<uint8_t>(group_count_));
    ecg_->SetFromEdf(1);
    return true;
}

void TEDFImportHelper::ReadLayout(std::span<const uint8_t> head, std::size_t payloadSize) {
    ReadHeader(head.first(std::min({head.size(), payloadSize, kHeaderTextBytes})), payloadSize);
    CheckRecordLayout(payloadSize);
    CreateRecord(false);
    AssignLeadCodes();
    const int leads = ecg_->Info().RecordLeadCount;
    ecg_->SetGroupSize(static_cast<uint8_t>(leads / group_count_));
    ecg_->SetGroupCount(static_cast<uint8_t>(group_count_));
    ecg_->SetFromEdf(1);
}

// The header text is the payload's first kHeaderTextBytes, zero-filled
// beyond what `head` holds; `available` bytes follow the header's start.
void TEDFImportHelper::ReadHeader(std::span<const uint8_t> head, std::size_t available) {
    std::vector<uint8_t> text(kHeaderTextBytes + 1, 0);
    std::copy(head.begin(), head.end(), text.begin());
    if (available < kFixedHeaderBytes)
        throw EdfFormatError("header", "EDF header is truncated: " + std::to_string(available) +
                                           " bytes present, at least 256 needed");
    const std::span<const uint8_t> header(text.data(), kHeaderTextBytes);
    ReadFixedHeader(header);
    const std::size_t needed = kFixedHeaderBytes + kSignalHeaderBytes * static_cast<std::size_t>(signal_count_);
    if (available < needed)
        throw EdfFormatError("header", "EDF header is truncated: " + std::to_string(available) + " bytes present, " +
                                           std::to_string(needed) + " needed for " +
                                           std::to_string(signal_count_) + " signals");
    ReadSignalHeaders(header);
    ReadLeadLabels(header);
}

// Version to signal count, in field order.
void TEDFImportHelper::ReadFixedHeader(std::span<const uint8_t> text) {
    int32_t version;
    if (!TryParseEdfInteger(TrimEdf(FieldText(text, kVersionAt, kVersionSize)), version)) version = 0;
    patient_field_ = std::string(TrimEdf(FieldText(text, kPatientAt, kPatientSize)));
    ReadGroupCount(TrimEdf(FieldText(text, kRecordingAt, kRecordingSize)));
    ReadStartDateTime(FieldText(text, kStartDateAt, kDateTimeSize), FieldText(text, kStartTimeAt, kDateTimeSize));
    header_bytes_ = ParseEdfInteger(TrimEdf(FieldText(text, kHeaderBytesAt, kNumberSize)), "header size");
    announced_record_count_ =
        ParseEdfInteger(TrimEdf(FieldText(text, kRecordCountAt, kNumberSize)), "number of data records");
    record_duration_ = ParseEdfDecimal(TrimEdf(FieldText(text, kDurationAt, kNumberSize)), "data record duration");
    signal_count_ = ParseEdfInteger(TrimEdf(FieldText(text, kSignalCountAt, kSignalCountSize)), "number of signals");
    if (signal_count_ < 1)
        throw EdfFormatError("number of signals",
                             "EDF number of signals is " + std::to_string(signal_count_) + "; at least 1 is needed");
    if (signal_count_ > kMaxSignals)
        throw EdfFormatError("number of signals", "EDF number of signals is " + std::to_string(signal_count_) +
                                                      "; at most 13 are supported");
}

// Lead groups from the recording field: "G" or "" is one group;
// "G G1(I,II,III,V1,V2,V3) G2(R,L,F,V4,V5,V6)" two; three parts that begin
// with "1(", "2(" and "3(" three.  An EDF+ recording field ("Startdate
// 02-AUG-2024 ...") splits into parts that fail the check: one group.
void TEDFImportHelper::ReadGroupCount(std::string_view recording) {
    group_count_ = 1;
    if (recording.empty()) return;
    std::vector<std::string_view> parts;
    for (const std::string_view p : SplitToList(recording, 'G'))
        if (!TrimEdf(p).empty()) parts.push_back(p);
    if (parts.size() < 2) return;
    group_count_ = static_cast<int32_t>(parts.size());
    for (const std::string_view p : parts) {
        if (p.size() < 2 || (p[0] != '1' && p[0] != '2' && p[0] != '3') || p[1] != '(') {
            group_count_ = 1;
            break;
        }
    }
    if (group_count_ > kMaxGroups)
        throw EdfFormatError("local recording identification", "EDF recording field names " +
                                                                   std::to_string(group_count_) +
                                                                   " lead groups; at most 3 are supported");
}

// "dd.mm.yy" and "hh.mm.ss" taken together and trimmed; year 0 is 2000, any
// other two-digit year stands as it is (only its last two digits are kept
// downstream).
void TEDFImportHelper::ReadStartDateTime(std::string_view date, std::string_view time) {
    const std::string joined = std::string(date) + std::string(time);
    const std::string_view s = TrimEdf(joined);
    const int32_t day = ParseEdfInteger(Chars(s, 1, 2), "start date");
    const int32_t month = ParseEdfInteger(Chars(s, 4, 2), "start date");
    int32_t year = ParseEdfInteger(Chars(s, 7, 2), "start date");
    const int32_t hour = ParseEdfInteger(Chars(s, 9, 2), "start time");
    const int32_t minute = ParseEdfInteger(Chars(s, 12, 2), "start time");
    const int32_t second = ParseEdfInteger(Chars(s, 15, 2), "start time");
    if (year == 0) year = 2000;
    // A date or time that does not exist fails with the conversion's own
    // message, as a failure of its field.
    TDateTime d, t;
    try {
        d = EncodeDate(year, month, day);
    } catch (const DateConvertError& e) {
        throw EdfFormatError("start date", e.what());
    }
    try {
        t = EncodeTime(hour, minute, second, 0);
    } catch (const DateConvertError& e) {
        throw EdfFormatError("start time", e.what());
    }
    start_date_time_ = ComposeDateTime(d, t);
}

void TEDFImportHelper::ReadSignalHeaders(std::span<const uint8_t> text) {
    const int ns = signal_count_;
    labels_.clear();
    annotation_count_ = 0;
    for (int i = 1; i <= ns; ++i) {
        std::string label(SignalFieldText(text, ns, kLabel, i));
        label = label.size() > 4 ? label.substr(4) : std::string();
        const std::size_t ref = label.find("-Ref");
        if (ref != std::string::npos) label.resize(ref);
        if (label.find("Annotation") != std::string::npos) ++annotation_count_;
        labels_.push_back(label);
    }
    const int ecg_signals = signal_count_ - annotation_count_;
    if (ecg_signals < 1) throw EdfFormatError("signals", "EDF file holds no ECG signal, only annotations");
    if (ecg_signals > kMaxEcgSignals)
        throw EdfFormatError("signals", "EDF file holds " + std::to_string(ecg_signals) +
                                            " ECG signals: lead-code position beyond 12");
    // Every ECG signal's ranges scale its own samples (an annotation
    // signal's scale nothing): the physical ones as real numbers, the
    // digital ones rounded, as the 16-bit samples they bound.  The
    // header-wide values keep the last physical and digital minimum and the
    // first non-zero maxima of the ECG signals.
    struct Ranges {
        double physical_min = 0, physical_max = 0;
        int32_t digital_min = 0, digital_max = 0;
    };
    std::vector<Ranges> ranges(static_cast<std::size_t>(ns));
    for (int i = 1; i <= ns; ++i) {
        const double v = BoundedDecimal(SignalFieldText(text, ns, kPhysicalMin, i), SignalName("physical minimum", i));
        physical_min_ = RoundHalfEven(v);
        ranges[static_cast<std::size_t>(i - 1)].physical_min = v;
    }
    physical_max_ = 0;
    bool any_physical_max = false;  // an ECG signal's physical maximum is not 0
    for (int i = 1; i <= ns; ++i) {
        if (IsAnnotation(i)) continue;
        const double v = BoundedDecimal(SignalFieldText(text, ns, kPhysicalMax, i), SignalName("physical maximum", i));
        if (physical_max_ == 0) physical_max_ = RoundHalfEven(v);
        any_physical_max = any_physical_max || v != 0;
        ranges[static_cast<std::size_t>(i - 1)].physical_max = v;
    }
    for (int i = 1; i <= ns; ++i) {
        const std::string field = SignalName("digital minimum", i);
        const std::string_view limit = SignalFieldText(text, ns, kDigitalMin, i);
        digital_min_ = RoundedDecimal(limit, field);
        if (!IsAnnotation(i)) CheckDigitalLimit(digital_min_, limit, field);
        ranges[static_cast<std::size_t>(i - 1)].digital_min = digital_min_;
    }
    digital_max_ = 0;
    for (int i = 1; i <= ns; ++i) {
        if (IsAnnotation(i)) continue;
        const std::string field = SignalName("digital maximum", i);
        const std::string_view limit = SignalFieldText(text, ns, kDigitalMax, i);
        const int32_t v = RoundedDecimal(limit, field);
        CheckDigitalLimit(v, limit, field);
        if (digital_max_ == 0) digital_max_ = v;
        ranges[static_cast<std::size_t>(i - 1)].digital_max = v;
    }
    samples_per_record_.clear();
    for (int i = 1; i <= ns; ++i) {
        const std::string field = SignalName("samples per data record", i);
        const int32_t n = ParseEdfInteger(SignalFieldText(text, ns, kSamplesPerRecord, i), field);
        if (n < 1)
            throw EdfFormatError(field, "EDF " + field + " is " + std::to_string(n) + "; at least 1 is needed");
        samples_per_record_.push_back(n);
    }
    if (!any_physical_max)
        throw EdfFormatError("physical maximum", "EDF physical maximum is 0 in every signal: no sample scale");
    // A signal whose digital range is empty or inverted, or whose physical
    // range is empty, maps its samples to no voltage (or to the mirror
    // image of the one meant): refused by name.
    sample_scales_.assign(static_cast<std::size_t>(ns), TEdfSampleScale{});
    for (int i = 1; i <= ns; ++i) {
        if (IsAnnotation(i)) continue;
        const Ranges& r = ranges[static_cast<std::size_t>(i - 1)];
        if (r.digital_min >= r.digital_max) {
            const std::string field = SignalName("digital minimum", i);
            throw EdfFormatError(field, "EDF " + field + " is " +
                                            std::string(SignalFieldText(text, ns, kDigitalMin, i)) +
                                            ", not below its digital maximum " +
                                            std::string(SignalFieldText(text, ns, kDigitalMax, i)) +
                                            ": the samples cannot be scaled");
        }
        if (r.physical_min == r.physical_max) {
            const std::string field = SignalName("physical minimum", i);
            throw EdfFormatError(field, "EDF " + field + " is " +
                                            std::string(SignalFieldText(text, ns, kPhysicalMin, i)) +
                                            ", equal to its physical maximum " +
                                            std::string(SignalFieldText(text, ns, kPhysicalMax, i)) +
                                            ": the samples cannot be scaled");
        }
        const DimensionFactor f = FactorOfDimension(SignalFieldText(text, ns, kDimension, i));
        sample_scales_[static_cast<std::size_t>(i - 1)] = {
            (r.physical_max - r.physical_min) * f.numerator,
            (static_cast<double>(r.digital_max) - r.digital_min) * f.denominator};
    }
    // Digital units per 10 microvolts with the dimension taken as millivolts;
    // none when no maximum rounds to a whole physical unit (a file in volts).
    sample_divisor_ = physical_max_ == 0 ? 0
                                         : static_cast<int32_t>(std::trunc(static_cast<double>(digital_max_) /
                                                                           physical_max_ / 100.0));
}

// The label field of every ECG signal as stored and the lead it names, by
// channel slot, and the leads the labels place (PlaceSignalsByLabels).
void TEDFImportHelper::ReadLeadLabels(std::span<const uint8_t> text) {
    label_texts_.clear();
    label_leads_.clear();
    slot_signals_.clear();
    for (int i = 1; i <= signal_count_; ++i) {
        if (IsAnnotation(i)) continue;
        const std::string_view field = SignalFieldText(text, signal_count_, kLabel, i);
        label_texts_.emplace_back(field);
        slot_signals_.push_back(i);
        label_leads_.push_back(LeadOfSignal(field));
    }
    PlaceSignalsByLabels();
}

// Twelve or eight signals of which at least one label names a lead.  A
// signal whose label names a lead that no other label names goes to that
// lead.  A signal left (its label names no lead, or a lead another label
// names too) goes to the lead of its position in the one known order that
// every signal placed by its label follows, where that lead is left; any
// other signal left is left out.  Eight signals placed at I, II and V1..V6
// are the eight independent leads; fewer than twelve leads placed in any
// other way (a signal left out, or eight signals placed at other leads) are
// read as the leads placed.
void TEDFImportHelper::PlaceSignalsByLabels() {
    const std::size_t slots = label_leads_.size();
    slot_leads_.assign(slots, 0);
    slots_placed_by_order_.clear();
    slots_left_out_.clear();
    order_followed_.clear();
    limb_leads_derived_ = false;
    placed_leads_only_ = false;
    std::array<int, kMaxEcgSignals + 1> times{};
    for (const int32_t lead : label_leads_) ++times[static_cast<std::size_t>(lead)];
    labels_place_signals_ = (slots == static_cast<std::size_t>(kMaxEcgSignals) || slots == std::size(kIndependentLeads)) &&
                            times[0] < static_cast<int>(slots);
    if (!labels_place_signals_) {
        // Any other count whose labels each name a lead, no two the same,
        // is read as those leads; labels naming leads 1..n give the
        // channels 1..n they always gave.
        const bool distinct = std::all_of(label_leads_.begin(), label_leads_.end(), [&](int32_t lead) {
            return lead != 0 && times[static_cast<std::size_t>(lead)] == 1;
        });
        const bool beyond = std::any_of(label_leads_.begin(), label_leads_.end(),
                                        [&](int32_t lead) { return lead > static_cast<int32_t>(slots); });
        placed_leads_only_ = slots > 0 && distinct && beyond;
        if (placed_leads_only_) slot_leads_ = label_leads_;
        return;
    }
    std::array<bool, kMaxEcgSignals + 1> taken{};
    for (std::size_t slot = 0; slot < slots; ++slot) {
        const int32_t lead = label_leads_[slot];
        if (lead == 0 || times[static_cast<std::size_t>(lead)] != 1) continue;
        slot_leads_[slot] = lead;
        taken[static_cast<std::size_t>(lead)] = true;
    }
    const KnownOrder* order = KnownOrderFollowed(slot_leads_, group_count_);
    for (std::size_t slot = 0; slot < slots; ++slot) {
        if (slot_leads_[slot] != 0) continue;
        const int32_t lead = order != nullptr ? order->leads[slot] : 0;
        if (lead != 0 && !taken[static_cast<std::size_t>(lead)]) {
            slot_leads_[slot] = lead;
            taken[static_cast<std::size_t>(lead)] = true;
            slots_placed_by_order_.push_back(static_cast<int>(slot) + 1);
            order_followed_ = order->name;
        } else {
            slots_left_out_.push_back(static_cast<int>(slot) + 1);
        }
    }
    limb_leads_derived_ = slots == std::size(kIndependentLeads) && slots_left_out_.empty() &&
                          std::all_of(slot_leads_.begin(), slot_leads_.end(), IsIndependentLead);
    placed_leads_only_ = !limb_leads_derived_ && (slots != static_cast<std::size_t>(kMaxEcgSignals) || !slots_left_out_.empty());
}

// Record duration, record count and sample rate against each other and
// against the bytes the payload holds.  Only complete data records are read:
// a payload cut short (or a record count of -1, still recording) gives the
// records that are there.
void TEDFImportHelper::CheckRecordLayout(std::size_t streamSize) {
    if (!(record_duration_ < 2147483648.0))
        throw EdfFormatError("data record duration", "EDF data record duration " + std::to_string(record_duration_) +
                                                         " s is out of range");
    // Tested on the real value: a duration below one second truncates to 0
    // or less, and one far below 0 does not convert to 32 bits at all.
    if (!(record_duration_ >= 1.0))
        throw EdfFormatError("data record duration", "EDF data record duration " +
                                                         std::to_string(record_duration_) +
                                                         " s is below one second");
    record_seconds_ = static_cast<int32_t>(std::trunc(record_duration_));
    samples_per_second_.clear();
    for (const int32_t n : samples_per_record_) samples_per_second_.push_back(n / record_seconds_);

    const long long size = static_cast<long long>(streamSize);
    if (header_bytes_ < static_cast<long long>(kFixedHeaderBytes) || header_bytes_ > size)
        throw EdfFormatError("header size", "EDF header size " + std::to_string(header_bytes_) +
                                                " lies outside 256.." + std::to_string(size) + " (the payload size)");
    if (announced_record_count_ < -1)
        throw EdfFormatError("number of data records", "EDF number of data records " +
                                                           std::to_string(announced_record_count_) + " is negative");
    record_bytes_ = 0;
    for (const int32_t n : samples_per_record_) record_bytes_ += 2LL * n;
    const long long data_bytes = size - header_bytes_;
    const long long complete = data_bytes / record_bytes_;
    const long long records =
        announced_record_count_ == -1 ? complete : std::min<long long>(announced_record_count_, complete);
    if (records < 1) {
        // The field that leaves no record to read: a count of 0, a data area
        // that does not begin where the signal headers end, or records
        // larger than the data area.
        const long long signal_headers_end =
            static_cast<long long>(kFixedHeaderBytes + kSignalHeaderBytes * static_cast<std::size_t>(signal_count_));
        const char* field = announced_record_count_ == 0        ? "number of data records"
                            : header_bytes_ != signal_headers_end ? "header size"
                            : complete < 1                       ? "samples per data record"
                                                                 : "data records";
        throw EdfFormatError(field, std::string("EDF data area holds no complete data record (") + field + "): " +
                                        std::to_string(data_bytes) + " bytes, " + std::to_string(record_bytes_) +
                                        " per record, " + std::to_string(announced_record_count_) + " announced");
    }
    record_count_ = static_cast<int32_t>(records);

    const long long seconds = records * record_seconds_;
    if (seconds > kMaxRecordingSeconds)
        throw EdfFormatError("number of data records", "EDF recording of " + std::to_string(seconds) +
                                                           " s is longer than 65535 s");
    // The rate of the fastest ECG signal; an annotation signal does not set it.
    int32_t max_per_record = 0;
    for (int i = 1; i <= signal_count_; ++i)
        if (!IsAnnotation(i)) max_per_record = std::max(max_per_record, SamplesPerRecord(i));
    sample_rate_ = RoundHalfEven(static_cast<double>(max_per_record) / record_seconds_);
    if (sample_rate_ > kMaxSampleRate)
        throw EdfFormatError("samples per data record", "EDF sample rate of " + std::to_string(sample_rate_) +
                                                            " per second is above 65535");
    if (sample_rate_ < 1)
        throw EdfFormatError("samples per data record", "EDF sample rate of " +
                                                            std::to_string(max_per_record) + " samples per " +
                                                            std::to_string(record_seconds_) +
                                                            " s rounds to 0 per second");
    // Every lead holds at most rate x seconds <= 2 x (samples per record) per
    // record, so it is never larger than the data bytes read.
    if (seconds * sample_rate_ > records * record_bytes_)
        throw EdfFormatError("samples per data record", "EDF header numbers ask for more samples than the data holds");
    CheckGroupRates();
}

// Signals recorded at different sample rates.  Every lead is read at the
// rate of the fastest signal, so a slower signal would fill only the first
// part of every second and leave the rest 0: a lead that reads as beats and
// pauses that are not there.  The signals of one lead group must share one
// rate (a group of five signals at 250 and one at 500 is refused, naming the
// first signal at each rate), and so must the groups (refused naming each
// group's rate).  Group g holds the channel slots (g - 1) x size + 1 ..
// g x size, size being the ECG signals per group (any slot beyond goes with
// the last group); an annotation signal belongs to no group.
void TEDFImportHelper::CheckGroupRates() const {
    const int ecg_signals = signal_count_ - annotation_count_;
    const int size = std::max(1, ecg_signals / group_count_);
    // Per group, each rate met and the first signal at it, in header order.
    struct FirstAtRate {
        int signal;
        int32_t rate;
    };
    std::vector<std::vector<FirstAtRate>> met(static_cast<std::size_t>(group_count_));
    int slot = 0;
    for (int i = 1; i <= signal_count_; ++i) {
        if (IsAnnotation(i)) continue;
        std::vector<FirstAtRate>& group = met[static_cast<std::size_t>(std::min(slot++ / size, group_count_ - 1))];
        const int32_t rate = SamplesPerSecond(i);
        if (std::none_of(group.begin(), group.end(), [&](const FirstAtRate& m) { return m.rate == rate; }))
            group.push_back({i, rate});
    }
    for (std::size_t g = 0; g < met.size(); ++g) {
        if (met[g].size() < 2) continue;
        std::string named;
        for (const FirstAtRate& m : met[g])
            named += (named.empty() ? "signal " : ", signal ") + std::to_string(m.signal) + " " +
                     std::to_string(m.rate);
        throw EdfFormatError("samples per data record",
                             "EDF lead group " + std::to_string(g + 1) +
                                 " holds signals recorded at different sample rates (" + named +
                                 " samples per second); one rate for every signal of a group is needed");
    }
    std::string named;
    bool differ = false;
    for (std::size_t g = 0; g < met.size(); ++g) {
        if (met[g].empty()) continue;
        differ = differ || met[g].front().rate != met.front().front().rate;
        named += (named.empty() ? "group " : ", group ") + std::to_string(g + 1) + " " +
                 std::to_string(met[g].front().rate);
    }
    if (!differ) return;
    throw EdfFormatError("samples per data record",
                         "EDF lead groups are recorded at different sample rates (" + named +
                             " samples per second); one rate for every group is needed");
}

void TEDFImportHelper::CreateRecord(bool withSamples) {
    // The eight independent leads are read as one group of twelve, the four
    // derived leads left without a signal of their own; fewer leads placed
    // are read as one group of those leads.
    if (limb_leads_derived_ || placed_leads_only_) group_count_ = 1;
    const int leads = limb_leads_derived_ ? kMaxEcgSignals
                      : placed_leads_only_
                          ? static_cast<int>(std::count_if(slot_leads_.begin(), slot_leads_.end(),
                                                           [](int32_t lead) { return lead != 0; }))
                          : signal_count_ - annotation_count_;
    CreateEcg();
    const auto seconds = static_cast<uint16_t>(record_count_ * record_seconds_);
    bool made;
    if (withSamples) {
        ecg_->SetSize(static_cast<uint8_t>(leads), seconds, static_cast<uint16_t>(sample_rate_));
        made = static_cast<int>(ecg_->Leads().size()) == leads;
    } else {
        made = ecg_->SetShape(static_cast<uint8_t>(leads), seconds, static_cast<uint16_t>(sample_rate_));
    }
    if (!made || ecg_->SamplesPerLead() != record_count_ * record_seconds_ * sample_rate_)
        throw EdfFormatError("data records", "EDF record buffers could not be allocated");
    ecg_->SetRecordDateTime(start_date_time_);
    ecg_->SetGroupSize(static_cast<uint8_t>(leads / group_count_));
}

// Channel slots are numbered over the ECG signals only, so an annotation
// signal anywhere leaves the leads in place.  Twelve signals, and eight, of
// which a label names a lead are placed as PlaceSignalsByLabels says: the
// row of the group count holds the lead of every slot.  The eight
// independent leads go to a record of twelve whose channels hold leads
// 1..12; fewer leads placed go to a record of as many channels, in the
// order of their leads (I before II .. before V6), channel k holding the
// k-th lead placed, as a recording of that many signals is read (a signal
// left out is read at no channel).
//
// Any other recording goes by its labels when they all name leads, no two
// the same, and n signals name leads 1..n; otherwise one group takes slot
// ch as lead ch, two groups the fixed order of row 2, three groups the lead
// of the label.
void TEDFImportHelper::AssignLeadCodes() {
    const int signals = signal_count_ - annotation_count_;
    const auto slots = static_cast<std::size_t>(signals);
    for (std::size_t slot = 0; slot < slots; ++slot)
        if (label_leads_[slot] != 0) channel_orders_[2][slot] = label_leads_[slot];
    std::array<int32_t, kMaxEcgSignals>& order = channel_orders_[static_cast<std::size_t>(group_count_ - 1)];
    const std::array<int32_t, kMaxEcgSignals> positions = order;
    bool by_label = labels_place_signals_ || placed_leads_only_;
    if (by_label) {
        for (std::size_t slot = 0; slot < slots; ++slot) {
            const int32_t lead = slot_leads_[slot];
            order[slot] = !placed_leads_only_ || lead == 0
                              ? lead
                              : static_cast<int32_t>(1 + std::count_if(slot_leads_.begin(), slot_leads_.end(),
                                                                       [&](int32_t l) { return l != 0 && l < lead; }));
        }
    } else {
        std::array<bool, kMaxEcgSignals + 1> named{};
        by_label = true;
        for (std::size_t slot = 0; slot < slots; ++slot) {
            const int32_t lead = label_leads_[slot];
            by_label = by_label && lead >= 1 && lead <= signals && !named[static_cast<std::size_t>(lead)];
            if (lead != 0) named[static_cast<std::size_t>(lead)] = true;
        }
        if (by_label) std::copy(label_leads_.begin(), label_leads_.end(), order.begin());
        slot_leads_.assign(order.begin(), order.begin() + signals);
    }
    read_by_position_ = !by_label && group_count_ != 3;
    leads_reordered_by_labels_ = by_label && !limb_leads_derived_ && !placed_leads_only_ &&
                                 slots_placed_by_order_.empty() &&
                                 !std::equal(order.begin(), order.begin() + signals, positions.begin());
    // Whether a label names a lead other than the one its signal is read as.
    labels_overruled_ = false;
    for (std::size_t slot = 0; slot < slots; ++slot)
        labels_overruled_ = labels_overruled_ || (label_leads_[slot] != 0 && slot_leads_[slot] != 0 &&
                                                  label_leads_[slot] != slot_leads_[slot]);
    // Channel k of the fewer leads placed holds the k-th of them in lead
    // order and carries that lead's code.
    std::vector<int32_t> placed;
    for (const int32_t lead : slot_leads_)
        if (lead != 0) placed.push_back(lead);
    std::sort(placed.begin(), placed.end());
    const int channels = ecg_->Info().RecordLeadCount;
    for (int ch = 1; ch <= channels; ++ch) {
        const int32_t lead = limb_leads_derived_ ? ch
                             : placed_leads_only_ ? placed.at(static_cast<std::size_t>(ch - 1))
                                                  : ChannelOrder(group_count_, ch);
        ecg_->SetLeadCode(ch, lead);
        ecg_->SetLeadNumber(ch, ecg_->GetLeadCode(ch));
    }
}

int TEDFImportHelper::LeadOfSlot(int slot) const {
    if (slot < 1 || slot > static_cast<int>(slot_leads_.size()))
        ThrowIndexError(slot, 1, static_cast<long long>(slot_leads_.size()));
    return slot_leads_[static_cast<std::size_t>(slot - 1)];
}

int TEDFImportHelper::SignalOfSlot(int slot) const {
    if (slot < 1 || slot > static_cast<int>(slot_signals_.size()))
        ThrowIndexError(slot, 1, static_cast<long long>(slot_signals_.size()));
    return slot_signals_[static_cast<std::size_t>(slot - 1)];
}

}  // namespace ecg
