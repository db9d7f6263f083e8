// EDF reader: the header, the checks of its numbers against the payload,
// the record it sizes and the lead code of every channel.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

#include "base/rounding.h"
#include "records/edf_reader.h"
#include "records/lead_placement.h"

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

// The leads of the channel slots by position, for rows 1 and 2 of the
// channel orders: one group slot ch as lead ch; two groups I, II, III, V1,
// V2, V3, then aVR, aVL, aVF, V4, V5, V6.
constexpr std::array<int32_t, TEDFImportHelper::kMaxEcgSignals> kPositionalOrders[2] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 2, 3, 7, 8, 9, 4, 5, 6, 10, 11, 12}};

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
                                                      "; at most " + std::to_string(kMaxSignals) +
                                                      " are supported");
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
    ReadLeadLabels(text);
    // Every ECG signal's ranges scale its own samples (an annotation
    // signal's scale nothing): the physical ones as real numbers, the
    // digital ones rounded, as the 16-bit samples they bound.  The
    // header-wide values keep the last physical and digital minimum and the
    // first non-zero maxima of the ECG signals.
    //
    // A signal left out (an annotation signal too) is checked only as far as
    // the data records need it: its samples per data record, which lay the
    // records out, must be a whole number of 0 or more.  Its ranges scale
    // nothing; a range field that is no number or lies outside 32 bits is
    // noted (FieldsNotRead) and counts in no header-wide value.
    struct Ranges {
        double physical_min = 0, physical_max = 0;
        int32_t digital_min = 0, digital_max = 0;
    };
    std::vector<Ranges> ranges(static_cast<std::size_t>(ns));
    fields_not_read_.clear();
    const auto label_of = [&](int i) { return QuotedEdfText(SignalFieldText(text, ns, kLabel, i)); };
    const auto range_field = [&](SignalField f, const char* name, int i) -> std::optional<double> {
        const std::string_view t = SignalFieldText(text, ns, f, i);
        if (IsSignalRead(i)) return BoundedDecimal(t, SignalName(name, i));
        double v = 0;
        if (TryParseEdfDecimal(t, v) && std::fabs(v) < 2147483647.0) return v;
        fields_not_read_.push_back("signal " + std::to_string(i) + " " + label_of(i) + " " + name + " " +
                                   QuotedEdfText(t));
        return std::nullopt;
    };
    for (int i = 1; i <= ns; ++i) {
        const std::optional<double> v = range_field(kPhysicalMin, "physical minimum", i);
        if (!v) continue;
        physical_min_ = RoundHalfEven(*v);
        ranges[static_cast<std::size_t>(i - 1)].physical_min = *v;
    }
    physical_max_ = 0;
    bool any_physical_max = false;  // an ECG signal's physical maximum is not 0
    for (int i = 1; i <= ns; ++i) {
        if (IsAnnotation(i)) continue;
        const std::optional<double> v = range_field(kPhysicalMax, "physical maximum", i);
        if (!v) continue;
        if (physical_max_ == 0) physical_max_ = RoundHalfEven(*v);
        any_physical_max = any_physical_max || *v != 0;
        ranges[static_cast<std::size_t>(i - 1)].physical_max = *v;
    }
    for (int i = 1; i <= ns; ++i) {
        const std::optional<double> v = range_field(kDigitalMin, "digital minimum", i);
        if (!v) continue;
        digital_min_ = RoundHalfEven(*v);
        if (IsSignalRead(i))
            CheckDigitalLimit(digital_min_, SignalFieldText(text, ns, kDigitalMin, i),
                              SignalName("digital minimum", i));
        ranges[static_cast<std::size_t>(i - 1)].digital_min = digital_min_;
    }
    digital_max_ = 0;
    for (int i = 1; i <= ns; ++i) {
        if (IsAnnotation(i)) continue;
        const std::optional<double> v = range_field(kDigitalMax, "digital maximum", i);
        if (!v) continue;
        const int32_t rounded = RoundHalfEven(*v);
        if (IsSignalRead(i))
            CheckDigitalLimit(rounded, SignalFieldText(text, ns, kDigitalMax, i), SignalName("digital maximum", i));
        if (digital_max_ == 0) digital_max_ = rounded;
        ranges[static_cast<std::size_t>(i - 1)].digital_max = rounded;
    }
    samples_per_record_.clear();
    for (int i = 1; i <= ns; ++i) {
        const std::string field = SignalName("samples per data record", i);
        const std::string_view t = SignalFieldText(text, ns, kSamplesPerRecord, i);
        if (IsSignalRead(i)) {
            const int32_t n = ParseEdfInteger(t, field);
            if (n < 1)
                throw EdfFormatError(field, "EDF " + field + " is " + std::to_string(n) + "; at least 1 is needed");
            samples_per_record_.push_back(n);
            continue;
        }
        int32_t n = 0;
        if (!TryParseEdfInteger(t, n) || n < 0)
            throw EdfFormatError(field, "EDF " + field + " " + label_of(i) + ", a signal left out, is " +
                                            QuotedEdfText(t) +
                                            ": no count of samples, so the data records cannot be laid out");
        samples_per_record_.push_back(n);
    }
    if (!any_physical_max)
        throw EdfFormatError("physical maximum", "EDF physical maximum is 0 in every signal: no sample scale");
    // A signal whose digital range is empty or inverted, or whose physical
    // range is empty, maps its samples to no voltage (or to the mirror
    // image of the one meant): refused by name.  A signal left out is not
    // read, and its ranges refuse nothing.
    sample_scales_.assign(static_cast<std::size_t>(ns), TEdfSampleScale{});
    for (int i = 1; i <= ns; ++i) {
        if (!IsSignalRead(i)) continue;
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
// channel slot, and the placement of the signals at leads (lead_placement.h).
// A file of more signals than leads whose labels place neither the twelve
// leads nor the eight independent ones is refused.
void TEDFImportHelper::ReadLeadLabels(std::span<const uint8_t> text) {
    label_texts_.clear();
    label_leads_.clear();
    slot_signals_.clear();
    for (int i = 1; i <= signal_count_; ++i) {
        if (IsAnnotation(i)) continue;
        const std::string_view field = SignalFieldText(text, signal_count_, kLabel, i);
        label_texts_.emplace_back(field);
        slot_signals_.push_back(i);
        label_leads_.push_back(PlacementLeadOfLabel(field));
    }
    placement_ = PlaceLabelLeads(label_leads_, group_count_);
    if (placement_.shape == RecordShape::kNotPlaced)
        throw EdfFormatError("signals", "EDF file holds " + std::to_string(label_leads_.size()) +
                                            " ECG signals: more than 12 are read only where their labels place "
                                            "the twelve leads or the eight independent ones");
    if (placement_.Channels() == 0)
        throw EdfFormatError("signals", "EDF file holds no signal read as one of the twelve leads: every label "
                                        "names a chest lead at another position than V1-V6");
    slot_leads_.clear();
    for (const PlacedSlot& slot : placement_.slots) slot_leads_.push_back(slot.lead);
    slots_placed_by_order_ = placement_.SlotsRead(SlotReading::kKnownOrder);
    slots_left_out_ = placement_.SlotsRead(SlotReading::kLeftOut);
    order_followed_ = slots_placed_by_order_.empty() ? std::string() : placement_.order;
    limb_leads_derived_ = placement_.shape == RecordShape::kDerivedLimb;
    placed_leads_only_ = placement_.shape == RecordShape::kPlacedLeads;
}

// Whether signal `signal` (from 1) feeds a lead: an ECG signal that the
// placement does not leave out.
bool TEDFImportHelper::IsSignalRead(int signal) const {
    if (IsAnnotation(signal)) return false;
    const auto slot = std::find(slot_signals_.begin(), slot_signals_.end(), signal) - slot_signals_.begin();
    return placement_.Slot(static_cast<int>(slot) + 1).reading != SlotReading::kLeftOut;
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
    // Signals left out may hold no sample in a record; where no signal holds
    // one, a data record has no bytes to lay out.
    if (record_bytes_ == 0)
        throw EdfFormatError("samples per data record",
                             "EDF samples per data record are 0 in every signal: a data record holds no sample");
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
    // The rate of the fastest ECG signal read; an annotation signal, or a
    // signal left out, does not set it.
    int32_t max_per_record = 0;
    for (int i = 1; i <= signal_count_; ++i)
        if (IsSignalRead(i)) max_per_record = std::max(max_per_record, SamplesPerRecord(i));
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
// the last group); an annotation signal belongs to no group, and a signal
// left out sets no rate.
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
        if (!IsSignalRead(i)) continue;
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
    // A group whose every signal is left out has no rate of its own.
    std::string named;
    bool differ = false;
    const FirstAtRate* first = nullptr;
    for (std::size_t g = 0; g < met.size(); ++g) {
        if (met[g].empty()) continue;
        if (first == nullptr) first = &met[g].front();
        differ = differ || met[g].front().rate != first->rate;
        named += (named.empty() ? "group " : ", group ") + std::to_string(g + 1) + " " +
                 std::to_string(met[g].front().rate);
    }
    if (!differ) return;
    throw EdfFormatError("samples per data record",
                         "EDF lead groups are recorded at different sample rates (" + named +
                             " samples per second); one rate for every group is needed");
}

void TEDFImportHelper::CreateRecord(bool withSamples) {
    // The eight independent leads are read as one group of twelve, the limb
    // leads to be derived left without a signal of their own; fewer leads
    // placed are read as one group of those leads.
    if (limb_leads_derived_ || placed_leads_only_) group_count_ = 1;
    const int leads = placement_.Channels();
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

// The record's channels and lead codes come from the placement table
// (lead_placement.h): every slot feeds the channel the table gives it, and
// channel k takes the lead code the table gives channel k, whatever the
// number of leads placed.  Channel slots are numbered over the ECG signals
// only, so an annotation signal anywhere leaves the leads in place.
//
// The row of the group count in the channel orders keeps, for the first
// twelve slots, the channel each slot feeds (the lead it is read as where
// the record holds the twelve leads by lead, the leads' rank where it holds
// fewer); the rows of a recording read by position keep their fixed leads,
// and row 3 the leads the labels name.
void TEDFImportHelper::AssignLeadCodes() {
    const std::size_t slots = std::min(label_leads_.size(), static_cast<std::size_t>(kMaxEcgSignals));
    for (std::size_t slot = 0; slot < slots; ++slot)
        if (label_leads_[slot] > 0) channel_orders_[2][slot] = label_leads_[slot];
    std::array<int32_t, kMaxEcgSignals>& order = channel_orders_[static_cast<std::size_t>(group_count_ - 1)];
    const std::array<int32_t, kMaxEcgSignals> positions = order;
    const bool by_position = placement_.shape == RecordShape::kPositions;
    if (!by_position)
        for (std::size_t slot = 0; slot < slots; ++slot) order[slot] = placement_.slots[slot].channel;
    read_by_position_ = by_position && group_count_ != 3;
    leads_reordered_by_labels_ =
        placement_.shape == RecordShape::kLabels && slots_placed_by_order_.empty() &&
        !std::equal(placement_.channel_leads.begin(), placement_.channel_leads.end(), positions.begin());
    // Whether a label names a lead other than the one its signal is read as.
    labels_overruled_ = false;
    for (const PlacedSlot& s : placement_.slots)
        labels_overruled_ = labels_overruled_ || (s.label_lead > 0 && s.lead != 0 && s.label_lead != s.lead);
    const int channels = ecg_->Info().RecordLeadCount;
    for (int ch = 1; ch <= channels; ++ch) {
        ecg_->SetLeadCode(ch, placement_.channel_leads.at(static_cast<std::size_t>(ch - 1)));
        ecg_->SetLeadNumber(ch, ecg_->GetLeadCode(ch));
    }
}

int TEDFImportHelper::LeadOfSlot(int slot) const {
    if (slot < 1 || slot > static_cast<int>(slot_leads_.size()))
        ThrowIndexError(slot, 1, static_cast<long long>(slot_leads_.size()));
    return slot_leads_[static_cast<std::size_t>(slot - 1)];
}

int TEDFImportHelper::ChannelOfSlot(int slot) const { return placement_.Slot(slot).channel; }

int TEDFImportHelper::SignalOfSlot(int slot) const {
    if (slot < 1 || slot > static_cast<int>(slot_signals_.size()))
        ThrowIndexError(slot, 1, static_cast<long long>(slot_signals_.size()));
    return slot_signals_[static_cast<std::size_t>(slot - 1)];
}

}  // namespace ecg
