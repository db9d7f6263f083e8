// The checks that refuse the analysis of an ECG, and the record of the one
// that did.
//
// A stage that refuses the ECG sets AbortFlag through RefuseAnalysis, which
// names the check and the lead group or lead it refused; most checks also
// write their message line into conclusion channel 0, some refuse without
// one.  The analysis runner logs the check's text when the ECG is refused,
// so that a refusal with no message line still says why.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace ecg {

// Two bytes, as the group and the lead of its record: the record holds no
// padding, whose bytes a copy need not carry, and the work area that holds
// it compares byte for byte.
enum class RefusalCheck : int16_t {
    kNone = 0,
    kLeadLayout,          // signal preparation: a channel slot of the layout names no lead 1..12
    kNoQrsFound,          // R-peak detection: none of a group's first ranked leads has an R or S wave
    kFewComplexes,        // beat pass: a group with fewer than 3 cycles
    kLowQrsAmplitude,     // beat pass: the leading lead's reference beat below 180 microvolts
    kFewNormalBeats,      // beat pass: fewer than 2 normal beats per 10 s of record in a group
    kNoMeanRr,            // beat pass: a mean RR interval of 0
    kNoReferencedCycle,   // delineation: no normal cycle of a group with a reference point
    kFewDelineatedCycles, // delineation: fewer than 2 delineated cycles per 10 s in lead II or V2..V6
    kNoLeadingLead,       // delineation: no lead of a group with a usable cycle to lead it
    kFlatAveragedCycle,   // final stage: a main lead's averaged cycle failed and is flat
    kUnclearLeads,        // final stage: more than two leads whose averaged cycle failed
    kNoPWaveCycles,       // P wave: no cycle of a group to find the characteristic P in
    kNoPWaveFewCycles,    // PQ: no P wave, and most cycles of the one lead group set apart
    kDenseArtefacts,      // interpretation: stimulus artefacts too dense to bridge (signal preparation)
    kSpikeTrainLeftIn,    // interpretation: narrow spikes left in the signal faster than any heart rate
};

// One refusal: the check and where it was made.
struct RefusalRecord {
    RefusalCheck Check = RefusalCheck::kNone;
    int16_t Group = 0;  // lead group the check refused (0: not one group)
    int16_t Lead = 0;   // lead 1..12 the check refused (0: not one lead)
};

// The refusal of the ECG being analysed.  Reset with the work area at the
// start of every ECG; written by RefuseAnalysis, read by the analysis
// runner's log line.  The analysis driver clears a refusal of the signal
// preparation (its stages decide afresh) and keeps it as Preparation.
struct AnalysisRefusal {
    RefusalRecord Refused;
    RefusalRecord Preparation;
};
static_assert(std::has_unique_object_representations_v<AnalysisRefusal>, "no padding in the refusal records");

// Sets AbortFlag and records `check`, made on lead group `group` and lead
// `lead` (0 where the check is not of one).
void RefuseAnalysis(RefusalCheck check, int16_t group = 0, int16_t lead = 0);

// Whether the check refuses without a message line of its own: no QRS
// complex found, too few normal beats, no mean RR interval.
bool RefusesWithoutLine(RefusalCheck check);

// What refused the ECG, in words, from the record above ("no QRS complex
// found in lead group 1 ..."); names the preparation's refusal too.
std::string AnalysisRefusalText();

}  // namespace ecg
