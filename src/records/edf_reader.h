// Reader of one ECG recording in the European Data Format (EDF), EDF+ files
// included: their annotation signals ("EDF Annotations") are recognised by
// their label and left out of the leads.  At most kMaxSignals signals; the
// placement table (lead_placement.h) reads at most twelve of them as leads.
//
// The header is ASCII text in fixed-width fields (ns = number of signals):
//
//   offset        size    field
//   0             8       version                       (not used)
//   8             80      local patient identification  -> patient field
//   88            80      local recording id.           -> lead-group count
//   168           8       start date dd.mm.yy
//   176           8       start time hh.mm.ss
//   184           8       header size in bytes          (256 + 256 ns)
//   192           44      reserved
//   236           8       number of data records        (-1 while recording)
//   244           8       duration of a data record, s  (whole seconds kept)
//   252           4       ns
//   256           ns*16   label         "ECG " + lead + "-Ref", "EDF Annotations";
//                                         the forms of lead_placement.h
//   256+16ns      ns*80   transducer    (skipped)
//   256+96ns      ns*8    dimension     "mV", "uV" / "µV" or "V" (other: mV)
//   256+104ns     ns*8    physical minimum
//   256+112ns     ns*8    physical maximum
//   256+120ns     ns*8    digital minimum
//   256+128ns     ns*8    digital maximum
//   256+136ns     ns*80   prefiltering  (skipped)
//   256+216ns     ns*8    samples per data record
//   256+224ns     ns*32   reserved
//
// Data records follow at the header size, each holding every signal's
// samples for that record in header order, 16-bit little-endian.
//
// Every ECG signal is scaled by its own dimension and ranges (see
// TEdfSampleScale); the single header-wide values (DigitalMax ..
// SampleDivisor) are kept for the writer and as the header reads.
//
// Every number of the header is checked before it sizes anything: sizes and
// offsets are 64-bit, only complete data records are read, and no buffer is
// larger than the data the payload actually holds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "records/ecg_record.h"
#include "records/edf_fields.h"
#include "records/lead_placement.h"
#include "records/memory_stream.h"

namespace ecg {

// The samples of the ECG leads of an EDF payload read in place from its data
// records, exactly as the unpacked leads of the reader's record hold them:
// position p of a lead is sample m of second t of record k, where
// p = k x seconds x rate + t x rate + m, taken from the last signal mapped
// to that lead that has a sample m in every second; a position no signal
// fills is 0, and the last position of every lead repeats the one before it.
// Only the first records of the payload need to be there: `Positions()`
// tells how many positions of every lead the bytes given cover.
class TEdfLeadSamples {
public:
    // One signal feeding a lead: where its samples start in a record, how
    // many it has in every second, and which signal (from 1) it is.
    struct Source {
        long long offset_in_record = 0;
        long long per_second = 0;
        int signal = 0;
    };

    TEdfLeadSamples() = default;
    TEdfLeadSamples(std::span<const uint8_t> data, std::vector<std::vector<Source>> leads, long long perLead,
                    long long rate, long long recordSeconds, long long recordBytes);

    // Positions of every lead that the data records given cover.
    long long Positions() const { return covered_; }
    // Sample `index` (from 1) of `lead` (from 1); 0 outside the record.
    int16_t Sample(int lead, long long index) const;
    // Samples 1..out.size() of `lead`, the same values as Sample gives.
    void ReadLead(int lead, std::span<int16_t> out) const;

private:
    int16_t At(const std::vector<Source>& sources, long long pos) const;
    int16_t Read16(long long offset) const;

    std::span<const uint8_t> data_;  // the data records from the first on
    std::vector<std::vector<Source>> leads_;
    long long per_lead_ = 0;
    long long rate_ = 0;
    long long record_seconds_ = 0;
    long long record_bytes_ = 0;
    long long covered_ = 0;
};

// The scale of one ECG signal from its own header: a difference of d digital
// units is d x numerator / denominator in units of 10 microvolts, where
//   numerator   = (physical maximum - physical minimum) x f_num
//   denominator = (digital maximum - digital minimum) x f_den
// and f_num / f_den is the number of 10-microvolt units in one unit of the
// signal's physical dimension: 100 / 1 for mV (also for an empty or unknown
// dimension), 1 / 10 for uV, 100000 / 1 for V.  The factor is kept as a
// fraction of integers so that a header of integer ranges (+-12 mV over
// +-12000) gives integer-valued terms: then d x numerator is exact and the
// quotient is the correctly rounded d / 10, the same double as a division
// by an integer divisor.  The denominator is always positive; a negative
// numerator (physical minimum above the maximum) reads the signal inverted,
// as EDF means it.
struct TEdfSampleScale {
    double numerator = 100;
    double denominator = 1;
};

class TEDFImportHelper {
public:
    static constexpr std::size_t kFixedHeaderBytes = 256;
    static constexpr std::size_t kSignalHeaderBytes = 256;
    // The most signals a file may hold, annotation signals included
    // (kMaxEdfSignals, lead_placement.h); the leads are twelve, and so are
    // the slots of a row of the channel orders.
    static constexpr int kMaxSignals = kMaxEdfSignals;
    static constexpr int kMaxEcgSignals = kPlacementLeads;
    // The header text taken from the stream: the header of kMaxSignals
    // signals, 256 + 24 x 256 bytes.
    static constexpr std::size_t kHeaderTextBytes =
        kFixedHeaderBytes + kSignalHeaderBytes * static_cast<std::size_t>(kMaxSignals);
    static constexpr int kMaxGroups = 3;
    static constexpr long long kMaxSampleRate = 65535;      // samples per second
    static constexpr long long kMaxRecordingSeconds = 65535;

    TEDFImportHelper();

    // Reads the header from the stream's position and the data records from
    // the header size counted from the stream's start.  True, or fails with
    // EdfFormatError (whose Field() names the header field or data part) or
    // RangeError.
    bool LoadFromStream(TMemoryStream& stream);
    // The header of a payload of `payloadSize` bytes that begins with `head`
    // (at least its first kHeaderTextBytes, or all of it), with every check
    // LoadFromStream makes, in the same order and with the same failures; the
    // record is sized and given its lead codes, but its samples are not
    // read (GetEcg() holds none): LeadSamples reads them in place.
    void ReadLayout(std::span<const uint8_t> head, std::size_t payloadSize);
    // Bytes from the start of the payload that hold the first `positions`
    // samples of every lead (after ReadLayout).
    std::size_t PayloadBytesFor(long long positions) const;
    // The samples of the leads in `payload`, the payload's first bytes.
    TEdfLeadSamples LeadSamples(std::span<const uint8_t> payload) const;
    bool LoadFromFile(const std::string& path);

    // The record read (owned by the helper until released).
    TKxECGObj* GetEcg() const { return ecg_.get(); }
    std::unique_ptr<TKxECGObj> ReleaseEcg() { return std::move(ecg_); }
    void CreateEcg() { ecg_ = std::make_unique<TKxECGObj>(); }

    const std::string& GetPatientField() const { return patient_field_; }
    TDateTime GetStartDateTime() const { return start_date_time_; }
    const std::vector<std::string>& GetLabels() const { return labels_; }
    const std::vector<std::string>& GetAuxList() const { return aux_list_; }

    // Header values as read.
    int32_t HeaderBytes() const { return header_bytes_; }
    int32_t RecordCount() const { return record_count_; }  // complete records read
    int32_t RecordSeconds() const { return record_seconds_; }
    int32_t SignalCount() const { return signal_count_; }
    int32_t AnnotationCount() const { return annotation_count_; }
    int32_t GroupCount() const { return group_count_; }  // 1 when the limb leads are derived
    int32_t DigitalMax() const { return digital_max_; }
    int32_t PhysicalMax() const { return physical_max_; }
    int32_t DigitalMin() const { return digital_min_; }
    int32_t PhysicalMin() const { return physical_min_; }
    // Digital units per 0.01 physical unit: 10 for +-12000 over +-12.0 mV;
    // from the first maxima that round to non-zero values, truncated (0 when
    // the digital maximum is below 100 physical maxima, or when no physical
    // maximum rounds to a non-zero value).  The import scales by LeadScale.
    int32_t SampleDivisor() const { return sample_divisor_; }
    // The scale of ECG signal `signal` (from 1) from its own header.
    TEdfSampleScale SignalScale(int signal) const;
    // The scale of the samples of `lead` (from 1): that of the signal feeding
    // it (every ECG signal has one rate, so the last one mapped to the lead
    // gives all its samples); the default for a lead no signal feeds.
    TEdfSampleScale LeadScale(int lead) const;
    int32_t SamplesPerRecord(int signal) const;
    int32_t SamplesPerSecond(int signal) const;
    // Lead number of channel slot `slot` (1..12) in a recording of `groups`
    // lead groups.  Once a recording is read, the row of its own group count
    // holds the leads its signals are read as, by label or by order, or the
    // channels of the fewer leads placed (see AssignLeadCodes).
    int32_t ChannelOrder(int groups, int slot) const;
    // True when the labels placed every signal, in an order other than the
    // one the signals' positions give for the group count.
    bool LeadsReorderedByLabels() const { return leads_reordered_by_labels_; }
    // True when the signals place I, II and V1..V6 but not all twelve leads
    // (lead_placement.h): the record holds twelve leads in one group, the
    // limb leads no signal feeds (Placement().LeadsDerived()) derived by the
    // import from I and II.
    bool LimbLeadsDerived() const { return limb_leads_derived_; }
    // The channel slots (from 1, in stored order) of the signals that the
    // labels did not place, read at the lead of their position in the known
    // order the other signals follow (see PlaceSignalsByLabels); empty when
    // the labels placed every signal or none.
    const std::vector<int>& SlotsPlacedByOrder() const { return slots_placed_by_order_; }
    // That known order ("standard", "two-group", "chest-leads-first",
    // "I, II, V1-V6"); empty when no signal was placed by it.
    const std::string& OrderFollowed() const { return order_followed_; }
    // The channel slots (from 1, in stored order) of the signals that neither
    // their labels nor their positions place, or that the leads placed leave
    // beside them: they are read at no lead.
    const std::vector<int>& SlotsLeftOut() const { return slots_left_out_; }
    // True when the signals are read as fewer leads than twelve placed by
    // their labels (a signal left out, eight signals placed at other leads
    // than I, II and V1..V6, fewer signals whose labels name other leads
    // than 1..n): the record holds one group of those leads, in the order of
    // their leads, channel k the k-th, under its own lead code.
    bool PlacedLeadsOnly() const { return placed_leads_only_; }
    // True when the positions gave the leads (the labels did not place every
    // signal) in a recording of one or two lead groups.
    bool ReadByPosition() const { return read_by_position_; }
    // The lead (1..12) channel slot `slot` (from 1) is read as; 0 for a
    // signal left out, or one a three-group label places nowhere.
    int LeadOfSlot(int slot) const;
    // The signal (from 1, annotation signals counted) that channel slot
    // `slot` holds.
    int SignalOfSlot(int slot) const;
    // The channel of the record (from 1) that channel slot `slot` feeds; 0
    // for none.
    int ChannelOfSlot(int slot) const;
    // The placement table of the ECG signals: every slot's lead and why, and
    // the lead code of every channel of the record.
    const LeadPlacement& Placement() const { return placement_; }
    // True when a label names a lead other than the one its signal is read
    // as: the positions placed the leads, or the signal was placed by order.
    bool LabelsOverruledByPositions() const { return labels_overruled_; }
    // The label fields of the ECG signals as stored (trimmed), by channel
    // slot.
    const std::vector<std::string>& GetLabelTexts() const { return label_texts_; }
    // The header fields of signals left out that are not read, being no
    // number or outside 32 bits (the ranges of a signal that scales no lead):
    // "signal 13 \"Resp\" physical minimum \"-1E20\"", in header order.
    const std::vector<std::string>& FieldsNotRead() const { return fields_not_read_; }
    // The lead each of them names (1..12), by channel slot; 0 for none,
    // kOtherChestLead for a chest lead at another position than V1..V6.
    const std::vector<int32_t>& GetLabelLeads() const { return label_leads_; }

    // Writer (edf_writer.cpp): the recording read, written back out as an
    // EDF file in a new stream positioned at 0.  Only the ECG signals are
    // written, each channel holding the lead its slot maps to; every channel
    // covers the whole recording, sample p (from 1) of second s being
    // start + rate x s + k, written when p <= rate x end and 0 after it.
    // One-second records, or one record holding everything.
    TMemoryStream SaveToStream(int32_t start, int32_t end, bool oneSecondRecords);
    // The header of that file as text: (ns + 1) x 256 characters.
    std::string BuildHeaderText(bool oneSecondRecords) const;
    // Stores a 16-bit value, low byte first; an offset outside the buffer is
    // a RangeError.
    static void PutSample16(int16_t value, std::span<uint8_t> buffer, long long offset);
    int32_t SaveStartSecond() const { return save_start_second_; }
    int32_t SaveEndSecond() const { return save_end_second_; }

private:
    // Header (edf_reader_header.cpp).
    void ReadHeader(std::span<const uint8_t> head, std::size_t available);
    void ReadFixedHeader(std::span<const uint8_t> text);
    void ReadGroupCount(std::string_view recording);
    void ReadStartDateTime(std::string_view date, std::string_view time);
    void ReadSignalHeaders(std::span<const uint8_t> text);
    void ReadLeadLabels(std::span<const uint8_t> text);
    bool IsSignalRead(int signal) const;
    void CheckRecordLayout(std::size_t streamSize);
    void CheckGroupRates() const;
    void CreateRecord(bool withSamples);
    void AssignLeadCodes();
    bool IsAnnotation(int signal) const;

    // Data records (edf_reader_data.cpp).
    void ParseData(std::span<const uint8_t> data);
    // The signals feeding every lead, in header order.
    std::vector<std::vector<TEdfLeadSamples::Source>> LeadSources() const;
    static int16_t ReadSample16(std::span<const uint8_t> data, long long offset);

    std::unique_ptr<TKxECGObj> ecg_;
    int32_t save_start_second_ = 0;  // arguments of the last SaveToStream
    int32_t save_end_second_ = 0;
    std::string patient_field_;
    int32_t header_bytes_ = static_cast<int32_t>(kHeaderTextBytes);
    int32_t announced_record_count_ = 0;
    int32_t record_count_ = 0;
    double record_duration_ = 0;
    int32_t record_seconds_ = 0;
    int32_t signal_count_ = 0;
    int32_t annotation_count_ = 0;
    std::vector<std::string> labels_;
    std::vector<std::string> aux_list_;
    std::vector<int32_t> samples_per_record_;
    std::vector<std::string> fields_not_read_;
    std::vector<int32_t> samples_per_second_;
    int32_t group_count_ = 1;
    std::array<std::array<int32_t, 12>, 3> channel_orders_{};
    bool leads_reordered_by_labels_ = false;
    std::vector<std::string> label_texts_;  // by channel slot
    std::vector<int32_t> label_leads_;      // lead each slot's label names (PlacementLeadOfLabel)
    std::vector<int> slot_signals_;         // signal of each slot
    std::vector<int32_t> slot_leads_;       // lead each slot is read as, 0 for none
    std::vector<int> slots_placed_by_order_;
    std::vector<int> slots_left_out_;
    std::string order_followed_;
    LeadPlacement placement_;
    bool placed_leads_only_ = false;
    bool read_by_position_ = false;
    bool limb_leads_derived_ = false;
    bool labels_overruled_ = false;
    TDateTime start_date_time_ = 0;
    int32_t digital_max_ = 0;
    int32_t physical_max_ = 0;
    int32_t digital_min_ = 0;
    int32_t physical_min_ = 0;
    int32_t sample_divisor_ = 1;
    std::vector<TEdfSampleScale> sample_scales_;  // per signal, annotation signals included
    long long record_bytes_ = 0;  // bytes of one data record
    long long sample_rate_ = 0;
};

}  // namespace ecg
