/*
 * Writes EDF bytes from an EdfFile description and makes the descriptions that tests start from.
 * TwelveLeadEdf builds a file from LeadLabel and SyntheticLead, the insert functions and
 * StoreAtScale alter it or its signals in place, and BuildEdf serialises the result. Header texts
 * and record data are written independently, so an override text can contradict the data that
 * follows it. InsertOtherSignal sizes its trace by record_count, so that has to be set before the
 * call.
 */
#include "support/edf_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace ecg::test {
namespace {

// Left-aligned, blank-padded field of exactly `size` bytes.
void Put(std::vector<uint8_t>& out, const std::string& text, std::size_t size) {
    // Text longer than the field is cut at size, so the fields after it keep their offsets
    // whatever the caller passes.
    for (std::size_t i = 0; i < size; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : ' ');
}

// One record's bytes of an annotation signal: the record's time-keeping
// annotation "+<onset>" followed by 0x14 0x14 0x00, then zeros.
void PutAnnotationRecord(std::vector<uint8_t>& out, int onset_seconds, int samples) {
    std::string tal = "+" + std::to_string(onset_seconds) + "\x14\x14";
    // The zero byte is appended on its own because a string literal joined with + ends at its
    // first zero.
    tal.push_back('\0');
    // The signal's slot holds two bytes per sample, so 30 samples give 60 bytes; a longer list
    // would be cut to fit.
    const std::size_t bytes = static_cast<std::size_t>(samples) * 2;
    for (std::size_t i = 0; i < bytes; ++i) out.push_back(i < tal.size() ? static_cast<uint8_t>(tal[i]) : 0);
}

}  // namespace

std::vector<uint8_t> BuildEdf(const EdfFile& f) {
    const std::size_t ns = f.signals.size();
    std::vector<uint8_t> out;
    Put(out, f.version, 8);
    Put(out, f.patient, 80);
    Put(out, f.recording, 80);
    Put(out, f.start_date, 8);
    Put(out, f.start_time, 8);
    // 256 bytes for the file plus 256 per signal: twelve signals give 3328.
    Put(out, f.header_bytes_text.empty() ? std::to_string(256 + 256 * ns) : f.header_bytes_text, 8);
    Put(out, f.reserved, 44);
    // An override changes only this field; the data loop below still writes record_count records.
    Put(out, f.record_count_text.empty() ? std::to_string(f.record_count) : f.record_count_text, 8);
    Put(out, f.duration_text, 8);
    Put(out, f.signal_count_text.empty() ? std::to_string(ns) : f.signal_count_text, 4);
    // The header stores one field for all signals before the next field begins, hence a separate
    // loop for each. The widths add up to 256 bytes per signal.
    for (const auto& s : f.signals) Put(out, s.label, 16);
    for (const auto& s : f.signals) Put(out, s.transducer, 80);
    for (const auto& s : f.signals) Put(out, s.annotation ? "" : s.dimension, 8);
    for (const auto& s : f.signals) Put(out, s.physical_min, 8);
    for (const auto& s : f.signals) Put(out, s.physical_max, 8);
    for (const auto& s : f.signals) Put(out, s.digital_min, 8);
    for (const auto& s : f.signals) Put(out, s.digital_max, 8);
    for (std::size_t i = 0; i < ns; ++i) Put(out, "", 80);
    for (const auto& s : f.signals)
        Put(out, s.samples_per_record_text.empty() ? std::to_string(s.samples_per_record) : s.samples_per_record_text,
            8);
    for (std::size_t i = 0; i < ns; ++i) Put(out, "", 32);

    // Text that does not start with a number reads as 0 and gives every record the onset 0; a
    // fraction is dropped, so "0.5" does the same.
    const int seconds = std::atoi(f.duration_text.c_str());
    for (int k = 0; k < f.record_count; ++k) {
        for (const auto& s : f.signals) {
            if (s.annotation) {
                PutAnnotationRecord(out, k * seconds, s.samples_per_record);
                continue;
            }
            for (int j = 0; j < s.samples_per_record; ++j) {
                // Samples run on across records: with 500 per record, sample 3 of record 2 is
                // element 1003, all counted from 0.
                const std::size_t idx = static_cast<std::size_t>(k) * static_cast<std::size_t>(s.samples_per_record) +
                                        static_cast<std::size_t>(j);
                const int16_t v = idx < s.samples.size() ? s.samples[idx] : int16_t{0};
                // Unsigned, so that the bytes can be split off low byte first: -2 becomes 0xFFFE
                // and is written FE FF.
                const auto u = static_cast<uint16_t>(v);
                out.push_back(static_cast<uint8_t>(u & 0xFF));
                out.push_back(static_cast<uint8_t>(u >> 8));
            }
        }
    }
    return out;
}

std::string LeadLabel(int lead) {
    static const char* const kNames[] = {"I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6"};
    if (lead < 1 || lead > 12) throw std::out_of_range("lead");
    return std::string("ECG ") + kNames[lead - 1] + "-Ref";
}

std::vector<int16_t> SyntheticLead(int lead, int count, int rate) {
    std::vector<int16_t> v(static_cast<std::size_t>(count));
    const double kPi = 3.14159265358979323846;
    const int period = rate * 4 / 5;  // 75 beats per minute
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The lead number shifts the phase of the wave, so the leads differ in their baseline as
        // well as in the height of the complex.
        const double baseline = 300.0 * std::sin(2 * kPi * 0.3 * t + lead);
        const int phase = i % period;
        // At 500 samples per second this is 10: the triangle rises from phase 0 to its peak at 10
        // and is back at zero by 20. Below a rate of 50 it is 0, and the condition then skips the
        // complex together with its division.
        const int half_width = rate / 50;  // 20 ms either side
        double complex_wave = 0;
        if (phase < 2 * half_width) {
            const double x = std::abs(phase - half_width) / static_cast<double>(half_width);
            complex_wave = (1.0 - x) * (1500.0 + 100.0 * lead);
        }
        v[static_cast<std::size_t>(i)] = static_cast<int16_t>(std::lround(baseline + complex_wave + 7 * lead));
    }
    return v;
}

EdfFile TwelveLeadEdf(int samples_per_record, int records, int seconds) {
    EdfFile f;
    f.record_count = records;
    f.duration_text = std::to_string(seconds);
    // Whole samples per second: 2000 samples in 2 s give 1000. The duration must not be 0.
    const int rate = samples_per_record / seconds;
    for (int lead = 1; lead <= 12; ++lead) {
        EdfSignal s;
        s.label = LeadLabel(lead);
        s.samples_per_record = samples_per_record;
        s.samples = SyntheticLead(lead, samples_per_record * records, rate);
        f.signals.push_back(std::move(s));
    }
    return f;
}

void InsertAnnotationSignal(EdfFile& file, std::size_t position, int samples_per_record) {
    EdfSignal a;
    a.label = "EDF Annotations";
    a.annotation = true;
    a.physical_min = "-1";
    a.physical_max = "1";
    a.digital_min = "-32768";
    a.digital_max = "32767";
    a.samples_per_record = samples_per_record;
    // A position equal to the number of signals appends; a larger one lies outside the vector.
    file.signals.insert(file.signals.begin() + static_cast<std::ptrdiff_t>(position), a);
    file.reserved = "EDF+C";
}

void InsertOtherSignal(EdfFile& file, std::size_t position, const std::string& label, int samples_per_record) {
    EdfSignal o;
    o.label = label;
    o.dimension = "Ohm";
    o.physical_min = "-500";
    o.physical_max = "500";
    o.digital_min = "-32768";
    o.digital_max = "32767";
    o.samples_per_record = samples_per_record;
    const int count = file.record_count * samples_per_record;
    // The phase runs on over the record borders, advancing 0.7 radians per record.
    for (int i = 0; i < count; ++i)
        o.samples.push_back(static_cast<int16_t>(std::lround(20000.0 * std::sin(i * 0.7 / samples_per_record))));
    file.signals.insert(file.signals.begin() + static_cast<std::ptrdiff_t>(position), o);
}

void StoreAtScale(EdfSignal& signal, const EdfSignal& header, double microvolts_per_unit) {
    signal.dimension = header.dimension;
    signal.physical_min = header.physical_min;
    signal.physical_max = header.physical_max;
    signal.digital_min = header.digital_min;
    signal.digital_max = header.digital_max;
    // std::stod throws on text that is no number, so the header given here needs readable ranges.
    const double pmin = std::stod(header.physical_min), pmax = std::stod(header.physical_max);
    const double dmin = std::stod(header.digital_min), dmax = std::stod(header.digital_max);
    const double middle = (pmin + pmax) / 2;
    for (int16_t& s : signal.samples) {
        // With 1000 microvolts per unit, a physical range of -5 to 5 and digital limits of -32768
        // and 32767, a sample of 1000 lies 1 unit above the middle and becomes -32768 + 6 * 6553.5
        // = 6553.
        const double physical = middle + s / microvolts_per_unit;
        const double digital = dmin + (physical - pmin) * (dmax - dmin) / (pmax - pmin);
        // The clamp comes before the cast, so a voltage beyond the new range saturates at its
        // limit.
        s = static_cast<int16_t>(std::clamp<double>(std::round(digital), dmin, dmax));
    }
}

int16_t ExpectedSample(int s, int first, int divisor) {
    const double q = static_cast<double>(s - first) / divisor;
    // With first 0 and divisor 10, a sample of 25 gives 2 and one of 35 gives 4.
    return static_cast<int16_t>(std::nearbyint(q));  // ties to even in the default rounding mode
}

}  // namespace ecg::test
