// R-peak detection of one lead group: the complexes of every lead, the
// lead's reference levels, the lead ranking and the group's cycle list.
#pragma once

#include <cstdint>

namespace ecg {

inline constexpr uint8_t kLoadTimePass = 0;  // pass of the group-signal builder
inline constexpr uint8_t kBeatPass = 1;      // pass of the beat pass

// Finds the QRS complexes of every lead of the group (LeadOrder slots
// (group - 1) x ChannelsPerGroup + 1 ..), keeps them in the leads' candidate
// tables, sets RefBeatAmplitude, LeadReferenceAmplitude, HR0, HS0 and the
// ranking LeadOrderByHS0[group], and builds the group's cycle list
// (CycleCount[group], CyclePosition, the anchors, MeanRrInterval), with every
// lead of a multi-lead group holding one entry per cycle.  Sets AbortFlag
// (without a message) when none of the first three ranked leads has an R or
// S reference in the first 10 s; CycleCount[group] then keeps its value.
void DetectRPeaks(uint8_t pass, int16_t group);

// Top-three rule: running values t1 >= t2 >= t3, all starting at 0.
struct TopThree {
    int32_t t1 = 0, t2 = 0, t3 = 0;
    void Add(int32_t v) {
        if (v > t1) {
            t3 = t2;
            t2 = t1;
            t1 = v;
        } else if (v > t2) {
            t3 = t2;
            t2 = v;
        } else if (v > t3) {
            t3 = v;
        }
    }
};

// The amplitude references of a survey: the second largest amplitude, and
// the third largest (raised to the second when it is below 30 and less than
// a fifth of it).
struct SurveyReferences {
    int32_t RefBeatAmplitude = 0;
    int32_t LeadReferenceAmplitude = 0;
};
SurveyReferences ReferencesFromSurvey(const TopThree& amplitudes);

// Limit of the regular intervals of a single-lead survey:
// min(90, round(0.95 x mean)).
int16_t RegularRrLimitFor(int16_t survey_rr_mean);

}  // namespace ecg
