#include "service/analysis_reuse.h"

#include <algorithm>
#include <cfenv>
#include <cstring>
#include <type_traits>
#include <utility>

#include "analysis/run_interpretation.h"
#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "records/patient_info.h"

namespace ecg {
namespace {

template <typename T>
void AppendBytes(std::vector<uint8_t>& out, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>, "compared as plain bytes");
    const auto* first = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), first, first + sizeof(T));
}

// The parts of the work area that the per-ECG reset keeps, and the
// rounding mode.
void AppendCarriedParts(std::vector<uint8_t>& out) {
    const WorkArea& wa = WA();
    AppendBytes(out, wa.layout);
    AppendBytes(out, wa.run);
    AppendBytes(out, wa.patient);
    AppendBytes(out, wa.meas);
    AppendBytes(out, wa.earlier);
    AppendBytes(out, wa.persistent_detection);
    AppendBytes(out, std::fegetround());
}

// Byte ranges [first, last) of the work area, as offsets, that the sample
// arrays hold above the high-water mark `mark`: the per-ECG reset leaves
// them as a fresh process has them and no ECG writes there, so they are the
// same in every work area and are neither kept nor compared.  Sorted.
std::vector<std::pair<std::size_t, std::size_t>> SamplesAboveMark(const WorkArea& wa, int32_t mark) {
    const auto* base = reinterpret_cast<const uint8_t*>(&wa);
    const int32_t n = std::clamp<int32_t>(mark, 0, kMaxSamples);
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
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
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

// Calls `part(offset, length)` for each stretch of the work area outside
// the sample positions above the mark, in order.
template <typename F>
void ForEachKeptStretch(const WorkArea& wa, int32_t mark, F&& part) {
    std::size_t at = 0;
    for (const auto& [first, last] : SamplesAboveMark(wa, mark)) {
        if (first > at) part(at, first - at);
        at = std::max(at, last);
    }
    if (sizeof(WorkArea) > at) part(at, sizeof(WorkArea) - at);
}

// The work area as it stands, but for the samples above its high-water mark;
// returns the mark.
int32_t TakeWorkArea(std::vector<uint8_t>& image) {
    static_assert(std::is_trivially_copyable_v<WorkArea>, "the work area is plain data");
    const WorkArea& wa = WA();
    const auto* base = reinterpret_cast<const uint8_t*>(&wa);
    image.clear();
    ForEachKeptStretch(wa, wa.extent.HighWater, [&](std::size_t at, std::size_t length) {
        image.insert(image.end(), base + at, base + at + length);
    });
    return wa.extent.HighWater;
}

// Puts back an image TakeWorkArea took at `mark`.
void PutBackWorkArea(const std::vector<uint8_t>& image, int32_t mark) {
    WorkArea& wa = WA();
    auto* base = reinterpret_cast<uint8_t*>(&wa);
    std::size_t read = 0;
    ForEachKeptStretch(wa, mark, [&](std::size_t at, std::size_t length) {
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
        slot.valid = false;
        slot.preparation_inputs.clear();
        slot.driver_inputs.clear();
        slot.results.clear();
        slot.mark = 0;
        slot.open_line_text.clear();
        slot.new_lines.clear();
    }
    SpareSlots().swap(slots_);
}

void AnalysisReuse::NotePreparation(const TPacientInfo& patient, bool previous_ecg, bool apply_filters,
                                    bool test_signal_flag, bool debug_log) {
    pending_ = Pending{};
    // Samples the import never made are not compared: such an ECG is
    // interpreted every time.
    if (!patient.RawSignal.Made()) return;
    std::vector<uint8_t>& in = pending_.inputs;
    AppendCarriedParts(in);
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
    pending_.previous_ecg = previous_ecg;
    pending_.valid = true;
}

void AnalysisReuse::Interpret() {
    Pending pending = std::move(pending_);
    pending_ = Pending{};
    if (!pending.valid) {
        RunInterpretation();
        ++made_;
        return;
    }
    Slot& slot = slots_[pending.previous_ecg ? 1 : 0];
    std::vector<uint8_t> driver_inputs;
    AppendCarriedParts(driver_inputs);

    TConclLogger& store = TConclLogger::GetInstance();
    if (slot.valid && slot.preparation_inputs == pending.inputs && slot.driver_inputs == driver_inputs) {
        PutBackWorkArea(slot.results, slot.mark);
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
    slot.preparation_inputs.assign(pending.inputs.begin(), pending.inputs.end());
    slot.driver_inputs.assign(driver_inputs.begin(), driver_inputs.end());
    slot.mark = TakeWorkArea(slot.results);
    slot.valid = true;
}

}  // namespace ecg
