// Reuse of an interpretation within one request.
//
// A list request interprets the same recording several times: the series
// loop, its series step and the driver each load and analyse the item (and
// the earlier item) again.  Where such an interpretation starts from exactly
// the state an interpretation made earlier in the request started from, its
// results are that interpretation's: the work area as the interpretation left
// it and the lines it wrote into channel 0 of the conclusion store are put
// back instead of being computed again.
//
// What the interpretation reads, and so what must be equal:
//   - the work area when the driver starts.  The signal preparation starts
//     from a reset that leaves only the carried parts of the work area
//     (analysis/work_area.h: layout, run, patient, meas, earlier,
//     persistent_detection) and reads besides them only the patient object's
//     samples and settings and its own switches; so the prepared work area is
//     the same when those are.  Between the preparation and the driver the
//     analysis runner writes only carried parts, which are compared again.
//   - the phrase table (fixed texts) and the rounding mode (compared).  No
//     request installs the test replacements of analysis steps.
// The carried parts are compared as they stand before the preparation, though
// the preparation overwrites much of them (the lead names, the patient
// record): so the first interpretation of a request, which starts from what
// an earlier request left, is seldom reused; the later ones of the same item
// are.
// Recorded inputs: the carried parts before the preparation, the patient
// object's samples 1..ImportedSampleCount of every lead, its sample rate,
// length, imported count, number, date, patient record and layout, the
// preparation's switches and the rounding mode; the carried parts again
// before the driver.  Everything is compared byte for byte.
//
// Kept: the results of the last interpretation of the current ECG and of the
// earlier ECG of a comparison (one each), for the lifetime of the request's
// processor.  A failed interpretation keeps nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ecg {

class TPacientInfo;

class AnalysisReuse {
public:
    // Takes the buffers the reuse of the request before left (empty, none of
    // its results); gives its own back when the request ends.  The images are
    // megabytes: mapping fresh pages for them on every request would cost
    // more than the copying.
    AnalysisReuse();
    ~AnalysisReuse();
    AnalysisReuse(const AnalysisReuse&) = delete;
    AnalysisReuse& operator=(const AnalysisReuse&) = delete;

    // Records the inputs of the preparation that is about to run (before
    // PrepareSignals, with the same arguments).
    void NotePreparation(const TPacientInfo& patient, bool previous_ecg, bool apply_filters, bool test_signal_flag,
                         bool debug_log);
    // In place of RunInterpretation: its results from the interpretation
    // kept for the same inputs, or RunInterpretation itself (whose results
    // are then kept).
    void Interpret();

    // Interpretations made and interpretations whose results were reused.
    int InterpretationsMade() const { return made_; }
    int InterpretationsReused() const { return reused_; }

private:
public:
    struct Slot {
        bool valid = false;
        std::vector<uint8_t> preparation_inputs;
        std::vector<uint8_t> driver_inputs;
        std::vector<uint8_t> results;        // the work area after the driver, but for
        int32_t mark = 0;                    // the samples above this high-water mark
        std::string open_line_text;          // text the driver added to the open line of channel 0
        std::vector<std::string> new_lines;  // and the lines after it, the last one open
    };

private:
    struct Pending {
        bool valid = false;
        bool previous_ecg = false;
        std::vector<uint8_t> inputs;
    };
    Pending pending_;
    std::array<Slot, 2> slots_;  // [0] the current ECG, [1] the earlier ECG
    int made_ = 0;
    int reused_ = 0;
};

}  // namespace ecg
