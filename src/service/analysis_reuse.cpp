#include "service/analysis_reuse.h"

#include <algorithm>
#include <cfenv>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "analysis/prepare/signal_preparation.h"
#include "analysis/run_interpretation.h"
#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "records/edf_import.h"
#include "records/patient_info.h"

namespace ecg {
namespace {

// Imports kept at once: a series step reads its item and the one before it,
// and the comparison with a base ECG one more.
constexpr std::size_t kKeptImports = 3;

template <typename T>
void AppendBytes(std::vector<uint8_t>& out, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>, "compared as plain bytes");
    const auto* first = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), first, first + sizeof(T));
}

// ---- import -------------------------------------------------------------------

// Calls `field(address, length)` for each field an import writes only for
// some payload texts (edf_import.cpp: the sex and birth date of the EDF
// patient field).
template <typename F>
void ForEachSometimesWritten(TPacientInfo& p, TDateTime& edf_birth_date, F&& field) {
    field(p.PatientRecord.Data() + Ishod::kBirthYearYY, sizeof(int16_t));
    field(p.AnalysisPatientRecord.Data() + Ishod::kSexLetter, Ishod::kSexLetterCapacity + 1);
    field(&p.BirthDay, sizeof p.BirthDay);
    field(&p.BirthMonth, sizeof p.BirthMonth);
    field(&p.BirthYear, sizeof p.BirthYear);
    field(&edf_birth_date, sizeof edf_birth_date);
}

// The same for the fields every import that succeeds writes (the lead codes
// and the samples apart).
template <typename F>
void ForEachAlwaysWritten(TPacientInfo& p, F&& field) {
    field(&p.EcgDateTime, sizeof p.EcgDateTime);
    field(&p.SignalSeconds, sizeof p.SignalSeconds);
    field(&p.ChannelCount, sizeof p.ChannelCount);
    field(&p.LeadsPerGroup, sizeof p.LeadsPerGroup);
    field(&p.LeadGroupCount, sizeof p.LeadGroupCount);
    field(&p.SignalSampleRate, sizeof p.SignalSampleRate);
    field(&p.ImportedSampleCount, sizeof p.ImportedSampleCount);
}

template <typename Visit>
std::vector<uint8_t> TakeFields(Visit&& visit) {
    std::vector<uint8_t> image;
    visit([&](const void* at, std::size_t length) {
        const auto* first = static_cast<const uint8_t*>(at);
        image.insert(image.end(), first, first + length);
    });
    return image;
}

template <typename Visit>
void PutBackFields(const std::vector<uint8_t>& image, Visit&& visit) {
    std::size_t read = 0;
    visit([&](void* at, std::size_t length) {
        std::memcpy(at, image.data() + read, length);
        read += length;
    });
}

// Whether a kept import's fields written for some texts only fit the
// patient object as it stands: each byte the import left as it found it
// (perhaps written with that value) holds that value now.
bool SometimesWrittenFit(const AnalysisReuse::ImportEntry& entry, const std::vector<uint8_t>& now) {
    for (std::size_t k = 0; k < now.size(); ++k)
        if (entry.maybe_before[k] == entry.maybe_after[k] && now[k] != entry.maybe_after[k]) return false;
    return true;
}

// ---- work area ----------------------------------------------------------------

// Appends `part` with the bytes of the given members of it set to 0.
template <typename T, typename... M>
void AppendWithout(std::vector<uint8_t>& out, const T& part, const M&... members) {
    const std::size_t at = out.size();
    AppendBytes(out, part);
    const auto* base = reinterpret_cast<const uint8_t*>(&part);
    const auto blank = [&](const auto& member) {
        const auto offset = static_cast<std::size_t>(reinterpret_cast<const uint8_t*>(&member) - base);
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(at + offset), sizeof member, uint8_t{0});
    };
    (blank(members), ...);
}

// What the preparation may read of the parts of the work area that the
// per-ECG reset keeps, and the rounding mode.  The measurement records and
// the earlier ECG's layout it never reads (of the latter it writes the
// number and date of an earlier ECG, from the patient object).  Left out as
// well are the fields it sets before it reads them, whatever they held: the
// layout's channels per group (from the patient object's layout), group
// and lead counts, derived lead count and lead names (the lead-layout
// setup), the refusal flag
// and the patient record (from the patient object).
void AppendPreparationParts(std::vector<uint8_t>& out) {
    const WorkArea& wa = WA();
    const LeadLayoutState& layout = wa.layout;
    AppendWithout(out, layout, layout.ChannelsPerGroup, layout.GroupCount, layout.LeadCount, layout.LayoutLeadCount,
                  layout.DerivedLeadCount, layout.LeadNames);
    AppendWithout(out, wa.run, wa.run.AbortFlag);
    AppendWithout(out, wa.patient, wa.patient.CorePatientRecord);
    AppendBytes(out, wa.persistent_detection);
    AppendBytes(out, std::fegetround());
}

// What the driver may read of the carried parts, and the rounding mode.  Of
// the measurement records it reads the ECG number of the current record
// only (the rest of that record it clears before it fills it), and neither
// the earlier ECG's record nor its layout.
void AppendDriverParts(std::vector<uint8_t>& out) {
    const WorkArea& wa = WA();
    AppendBytes(out, wa.layout);
    AppendBytes(out, wa.run);
    AppendBytes(out, wa.patient);
    AppendBytes(out, wa.meas.Measurements.EcgNumber);
    AppendBytes(out, wa.persistent_detection);
    AppendBytes(out, std::fegetround());
}

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

// The byte range [first, last) of a member of the work area, as offsets.
template <typename T>
std::pair<std::size_t, std::size_t> RangeOf(const WorkArea& wa, const T& member) {
    const auto* base = reinterpret_cast<const uint8_t*>(&wa);
    const auto* first = reinterpret_cast<const uint8_t*>(&member);
    return {static_cast<std::size_t>(first - base), static_cast<std::size_t>(first - base) + sizeof(T)};
}

// Byte ranges of the work area, as offsets, that the sample arrays hold
// above the high-water mark `mark`: the per-ECG reset leaves them as a fresh
// process has them and no ECG writes there, so they are the same in every
// work area and are neither kept nor compared.
Ranges SamplesAboveMark(const WorkArea& wa, int32_t mark) {
    const auto* base = reinterpret_cast<const uint8_t*>(&wa);
    const int32_t n = std::clamp<int32_t>(mark, 0, kMaxSamples);
    Ranges ranges;
    const auto lead = [&](const OneLeadSignal& samples) {
        const auto count = std::min<std::ptrdiff_t>(n, samples.end() - samples.begin());
        const auto* first = reinterpret_cast<const uint8_t*>(samples.begin() + count);
        const auto* last = reinterpret_cast<const uint8_t*>(samples.end());
        ranges.emplace_back(static_cast<std::size_t>(first - base), static_cast<std::size_t>(last - base));
    };
    const auto leads = [&](const LeadSignals& signals) {
        for (const OneLeadSignal& samples : signals) lead(samples);
    };
    leads(wa.sig.InputSignal1000);
    leads(wa.sig.InputSignal500);
    leads(wa.sig.InputSignal250);
    leads(wa.sig.SmoothedSignal);
    leads(wa.sig.AnalysisSignal);
    leads(wa.sig.GroupSignalCopy);
    lead(wa.sig.LeadWorkBuffer);
    lead(wa.sig.OneLeadBuffer);
    leads(wa.delin.DelineationSignal);
    lead(wa.prep_work.BridgedInput500);
    return ranges;
}

// What an image of the work area leaves out besides the samples above the
// mark: what the step that made it never writes.
enum class Image {
    kPreparedCurrent,  // after the preparation of the current ECG: the measurement records, the earlier
                       // ECG's layout and the parts of the later stages
    kPreparedEarlier,  // after that of an earlier ECG: the same but its number and date
    kInterpreted,      // after the driver: the earlier ECG's measurement record and layout and the
                       // parts only the preparation writes
};

// The parts of the work area that the preparation never writes: those of
// the stages after it and the persistent detection settings, which it only
// reads (the preparation and the R-peak detection it runs name no other
// part).  The per-ECG reset before a preparation leaves them as a fresh
// process has them, and so does the reset before a kept preparation is put
// back.
void AddPartsThePreparationLeaves(const WorkArea& wa, Ranges& ranges) {
    const auto add = [&](const auto&... parts) { (ranges.push_back(RangeOf(wa, parts)), ...); };
    add(wa.meas, wa.beatresults, wa.persistent_detection, wa.scan, wa.qrs, wa.scratch, wa.qtnorms, wa.twave,
        wa.delin, wa.atrial, wa.tsearch, wa.atrial_lists, wa.points, wa.selection, wa.delineation_control,
        wa.cycle_work, wa.vertex, wa.averaging, wa.point19, wa.stage_values, wa.final_stage, wa.rhythm,
        wa.rhythm_ctx, wa.mvalues, wa.pwave, wa.migration);
}

// The parts of the work area that only the preparation writes: the driver
// reaches the preparation's code only through the extremum walker, which
// reads the analysis signal.  An interpretation is put back only right
// after its own preparation was made or put back, so they hold what they
// held when the interpretation was kept.
void AddPartsOnlyThePreparationWrites(const WorkArea& wa, Ranges& ranges) {
    const SignalArrays& sig = wa.sig;
    const auto add = [&](const auto&... parts) { (ranges.push_back(RangeOf(wa, parts)), ...); };
    add(sig.InputSignal1000, sig.InputSignal500, sig.InputSignal250, sig.SmoothedSignal, sig.GroupSignalCopy,
        wa.spikes, wa.prep, wa.prep_work, wa.persistent_detection);
}

Ranges LeftOut(const WorkArea& wa, int32_t mark, Image kind) {
    Ranges ranges = SamplesAboveMark(wa, mark);
    const EarlierEcgLayout& earlier = wa.earlier;
    switch (kind) {
        case Image::kPreparedCurrent:
            AddPartsThePreparationLeaves(wa, ranges);
            ranges.push_back(RangeOf(wa, earlier));
            break;
        case Image::kPreparedEarlier:
            AddPartsThePreparationLeaves(wa, ranges);
            ranges.push_back(RangeOf(wa, earlier.PreviousLeadCount));
            ranges.push_back(RangeOf(wa, earlier.PreviousLayoutCode));
            ranges.push_back(RangeOf(wa, earlier.PreviousLeadPresent));
            break;
        case Image::kInterpreted:
            AddPartsOnlyThePreparationWrites(wa, ranges);
            ranges.push_back(RangeOf(wa, wa.meas.PreviousMeasurements));
            ranges.push_back(RangeOf(wa, earlier));
            break;
    }
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

Image PreparedImage(bool previous_ecg) { return previous_ecg ? Image::kPreparedEarlier : Image::kPreparedCurrent; }

// Calls `part(offset, length)` for each stretch of the work area outside
// the ranges left out, in order.
template <typename F>
void ForEachKeptStretch(const WorkArea& wa, int32_t mark, Image kind, F&& part) {
    std::size_t at = 0;
    for (const auto& [first, last] : LeftOut(wa, mark, kind)) {
        if (first > at) part(at, first - at);
        at = std::max(at, last);
    }
    if (sizeof(WorkArea) > at) part(at, sizeof(WorkArea) - at);
}

// The work area as it stands, but for what an image of `kind` leaves out;
// returns the high-water mark.
int32_t TakeWorkArea(std::vector<uint8_t>& image, Image kind) {
    static_assert(std::is_trivially_copyable_v<WorkArea>, "the work area is plain data");
    const WorkArea& wa = WA();
    const auto* base = reinterpret_cast<const uint8_t*>(&wa);
    image.clear();
    ForEachKeptStretch(wa, wa.extent.HighWater, kind, [&](std::size_t at, std::size_t length) {
        image.insert(image.end(), base + at, base + at + length);
    });
    return wa.extent.HighWater;
}

// Puts back an image TakeWorkArea took at `mark`.
void PutBackWorkArea(const std::vector<uint8_t>& image, int32_t mark, Image kind) {
    WorkArea& wa = WA();
    auto* base = reinterpret_cast<uint8_t*>(&wa);
    std::size_t read = 0;
    ForEachKeptStretch(wa, mark, kind, [&](std::size_t at, std::size_t length) {
        std::memcpy(base + at, image.data() + read, length);
        read += length;
    });
}

// The buffers of the last request's slots, emptied: their capacity only.
std::array<AnalysisReuse::Slot, 2>& SpareSlots() {
    static auto* const spare = new std::array<AnalysisReuse::Slot, 2>();
    return *spare;
}

}  // namespace

AnalysisReuse::AnalysisReuse() { slots_.swap(SpareSlots()); }

AnalysisReuse::~AnalysisReuse() {
    for (Slot& slot : slots_) {
        slot.prepared = false;
        slot.preparation_inputs.clear();
        slot.prepared_image.clear();
        slot.prepared_mark = 0;
        slot.test_signal_flag = false;
        slot.valid = false;
        slot.driver_inputs.clear();
        slot.results.clear();
        slot.mark = 0;
        slot.open_line_text.clear();
        slot.new_lines.clear();
    }
    SpareSlots().swap(slots_);
}

void AnalysisReuse::Import(std::string_view base64, TPacientInfo& patient, TDateTime& edf_birth_date) {
    const auto sometimes = [&](auto&& field) { ForEachSometimesWritten(patient, edf_birth_date, field); };
    const auto always = [&](auto&& field) { ForEachAlwaysWritten(patient, field); };
    std::vector<uint8_t> maybe_now = TakeFields(sometimes);

    for (std::size_t k = 0; k < imports_.size(); ++k) {
        const ImportEntry& entry = imports_[k];
        if (entry.text != base64 || !SometimesWrittenFit(entry, maybe_now)) continue;
        PutBackFields(entry.maybe_after, sometimes);
        PutBackFields(entry.always, always);
        LeadSamples& raw = *patient.RawSignal;
        const auto count = static_cast<std::size_t>(patient.ImportedSampleCount);
        for (int channel = 1; channel <= patient.ChannelCount; ++channel) {
            const auto from = entry.samples.begin() + static_cast<std::ptrdiff_t>((channel - 1) * count);
            std::copy(from, from + static_cast<std::ptrdiff_t>(count), raw[channel].begin());
        }
        for (int channel = 1; channel <= patient.ChannelCount; ++channel)
            patient.ChannelLeadCodes[channel] = entry.lead_codes[static_cast<std::size_t>(channel - 1)];
        std::rotate(imports_.begin(), imports_.begin() + static_cast<std::ptrdiff_t>(k),
                    imports_.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        ++imports_reused_;
        return;
    }

    // A failure propagates with what it wrote, and nothing is kept.
    ImportEDFBase64(base64, patient, edf_birth_date);
    ++imports_made_;

    ImportEntry entry;
    entry.text.assign(base64);
    entry.maybe_before = std::move(maybe_now);
    entry.maybe_after = TakeFields(sometimes);
    entry.always = TakeFields(always);
    const LeadSamples& raw = *patient.RawSignal;
    const auto count = static_cast<std::size_t>(patient.ImportedSampleCount);
    entry.samples.reserve(static_cast<std::size_t>(patient.ChannelCount) * count);
    for (int channel = 1; channel <= patient.ChannelCount; ++channel) {
        entry.samples.insert(entry.samples.end(), raw[channel].begin(),
                             raw[channel].begin() + static_cast<std::ptrdiff_t>(count));
        entry.lead_codes.push_back(patient.ChannelLeadCodes[channel]);
    }
    // An entry of the same text that did not fit gives way to this one.
    std::erase_if(imports_, [&](const ImportEntry& kept) { return kept.text == entry.text; });
    if (imports_.size() == kKeptImports) imports_.pop_back();
    imports_.insert(imports_.begin(), std::move(entry));
}

void AnalysisReuse::Prepare(TPacientInfo& patient, bool previous_ecg, bool apply_filters, bool& test_signal_flag,
                            bool debug_log) {
    pending_ = Pending{};
    // Samples the import never made are not compared: such an ECG is
    // prepared and interpreted every time.
    if (!patient.RawSignal.Made()) {
        PrepareSignals(patient, previous_ecg, apply_filters, test_signal_flag, debug_log);
        ++preparations_made_;
        return;
    }
    std::vector<uint8_t> in;
    AppendPreparationParts(in);
    AppendBytes(in, previous_ecg);
    AppendBytes(in, apply_filters);
    AppendBytes(in, test_signal_flag);
    AppendBytes(in, debug_log);
    AppendBytes(in, patient.ImportedSampleCount);
    AppendBytes(in, patient.SignalSeconds);
    AppendBytes(in, patient.SignalSampleRate);
    AppendBytes(in, patient.EcgId);
    AppendBytes(in, patient.GetEcgDateTime());
    AppendBytes(in, patient.AnalysisPatientRecord);
    AppendBytes(in, patient.LeadLayout);
    const int32_t imported = std::clamp<int32_t>(patient.ImportedSampleCount, 0, kMaxSamples);
    const LeadSamples& samples = *patient.RawSignal;
    for (int lead = 1; lead <= kLeadCount; ++lead) {
        const auto* first = reinterpret_cast<const uint8_t*>(samples[lead].begin());
        in.insert(in.end(), first, first + static_cast<std::size_t>(imported) * sizeof(int16_t));
    }

    Slot& slot = slots_[previous_ecg ? 1 : 0];
    pending_.previous_ecg = previous_ecg;
    if (slot.prepared && slot.preparation_inputs == in) {
        // As the preparation starts: the samples the last ECG left cleared.
        ResetWorkAreaForEcg();
        PutBackWorkArea(slot.prepared_image, slot.prepared_mark, PreparedImage(previous_ecg));
        test_signal_flag = slot.test_signal_flag;
        patient.StorePreparedSignals(WA().sig.GroupSignalCopy);
        ++preparations_reused_;
        pending_.valid = true;
        return;
    }

    slot.prepared = false;
    slot.valid = false;
    PrepareSignals(patient, previous_ecg, apply_filters, test_signal_flag, debug_log);
    ++preparations_made_;
    // Kept only when it ran to its end and stored the prepared signals: not
    // refused, and not stopped at the pacemaker switch with spike blanking.
    const RunFlags& run = WA().run;
    if (!apply_filters || run.AbortFlag != 0 || (run.PacemakerMode != 0 && run.SpikeBlankingEnabled != 0)) return;
    slot.preparation_inputs = std::move(in);
    slot.prepared_mark = TakeWorkArea(slot.prepared_image, PreparedImage(previous_ecg));
    slot.test_signal_flag = test_signal_flag;
    slot.prepared = true;
    pending_.valid = true;
}

void AnalysisReuse::Interpret() {
    const Pending pending = pending_;
    pending_ = Pending{};
    if (!pending.valid) {
        RunInterpretation();
        ++made_;
        return;
    }
    Slot& slot = slots_[pending.previous_ecg ? 1 : 0];
    std::vector<uint8_t> driver_inputs;
    AppendDriverParts(driver_inputs);

    TConclLogger& store = TConclLogger::GetInstance();
    if (slot.valid && slot.driver_inputs == driver_inputs) {
        PutBackWorkArea(slot.results, slot.mark, Image::kInterpreted);
        if (slot.new_lines.empty()) {
            store.AppendText(ONEECG, slot.open_line_text);
        } else {
            store.AppendLine(ONEECG, slot.open_line_text);
            for (std::size_t k = 0; k + 1 < slot.new_lines.size(); ++k) store.AppendLine(ONEECG, slot.new_lines[k]);
            store.AppendText(ONEECG, slot.new_lines.back());
        }
        ++reused_;
        return;
    }

    // An empty channel takes text as a channel of one empty open line does.
    std::vector<std::string> before = store.Lines(ONEECG);
    if (before.empty()) before.emplace_back();
    RunInterpretation();
    ++made_;

    // The driver only appends: the lines before the open one stay, the open
    // one grows, new lines follow.  Anything else is not kept.
    slot.valid = false;
    const std::vector<std::string>& after = TConclLogger::GetInstance().Lines(ONEECG);
    const std::size_t open = before.size() - 1;
    if (after.size() < before.size()) return;
    if (!std::equal(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(open), after.begin())) return;
    const std::string& was = before[open];
    if (after[open].compare(0, was.size(), was) != 0 || after[open].size() < was.size()) return;
    slot.open_line_text = after[open].substr(was.size());
    slot.new_lines.assign(after.begin() + static_cast<std::ptrdiff_t>(open) + 1, after.end());
    slot.driver_inputs.assign(driver_inputs.begin(), driver_inputs.end());
    slot.mark = TakeWorkArea(slot.results, Image::kInterpreted);
    slot.valid = true;
}

}  // namespace ecg
