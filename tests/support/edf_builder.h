// Test-side writer of EDF and EDF+ files: every header field can be given as
// text (so broken values can be written too), samples per channel as 16-bit
// integers, and an EDF+ annotation signal at any position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ecg::test {

struct EdfSignal {
    std::string label = "ECG I-Ref";  // written as it stands into the 16-byte field
    std::string transducer;
    std::string dimension = "mV";
    std::string physical_min = "-12.0";
    std::string physical_max = "12.0";
    std::string digital_min = "-12000";
    std::string digital_max = "12000";
    int samples_per_record = 500;
    std::string samples_per_record_text;  // written instead of samples_per_record when not empty
    std::vector<int16_t> samples;         // all records in order; missing samples are written 0
    bool annotation = false;              // EDF+ annotation signal: time-stamp lists instead of samples
};

struct EdfFile {
    std::string version = "0";
    std::string patient = "X";
    std::string recording = "G";
    std::string start_date = "01.02.00";
    std::string start_time = "10.30.00";
    std::string reserved;                 // "EDF+C" for EDF+
    int record_count = 10;
    std::string record_count_text;        // instead of record_count when not empty
    std::string duration_text = "1";
    std::string header_bytes_text;        // instead of 256 + 256 ns when not empty
    std::string signal_count_text;        // instead of ns when not empty
    std::vector<EdfSignal> signals;
};

// The file's bytes: header, then record_count data records.
std::vector<uint8_t> BuildEdf(const EdfFile& file);

// "ECG " + lead name + "-Ref" for leads 1..12 (I .. V6).
std::string LeadLabel(int lead);

// A deterministic ECG-like trace in digital units: a slow baseline wave and a
// sharp complex every 0.8 s, different for every lead.
std::vector<int16_t> SyntheticLead(int lead, int count, int rate);

// Twelve ECG signals labelled I..V6 ("ECG I-Ref"...), digital +-12000 for
// +-12.0 mV, `records` records of `seconds` s with `samples_per_record`
// samples of SyntheticLead each; recording field "G".
EdfFile TwelveLeadEdf(int samples_per_record, int records, int seconds = 1);

// Makes the file EDF+ by inserting an annotation signal ("EDF Annotations")
// at signal position `position` (0 = first), its ranges those EDF+ writes
// (physical -1..1, digital -32768..32767).
void InsertAnnotationSignal(EdfFile& file, std::size_t position, int samples_per_record = 30);

// Inserts at signal position `position` (0 = first) a signal that is none
// of the twelve leads, labelled `label` (a respiration trace "Resp", a
// right-sided lead "ECG V4R"): a slow wave of `samples_per_record` samples
// in each of the file's records, in ohms over a range of its own.
void InsertOtherSignal(EdfFile& file, std::size_t position, const std::string& label, int samples_per_record);

// The signal stored under another header: dimension and physical and
// digital ranges are taken from `header`, and every sample, a digital unit
// of 1 microvolt as under the default header, becomes the digital value of
// the same voltage under the new one, measured from the middle of its
// physical range (one physical unit being `microvolts_per_unit`), rounded to
// the nearest integer and kept within the digital range.
void StoreAtScale(EdfSignal& signal, const EdfSignal& header, double microvolts_per_unit);

// Expected imported sample: (s - first) / divisor, rounded half to even.
int16_t ExpectedSample(int s, int first, int divisor);

}  // namespace ecg::test
