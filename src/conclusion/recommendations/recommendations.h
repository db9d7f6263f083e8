// The recommendations of a series: graded advice composed into conclusion
// channel 2 from the comparisons of an item with the item before it and
// with its base ECG, and the snapshots of the items before it.
//
// Steps:
//   composer            ComposeRecommendations (recommendation_composer.cpp):
//                       the phases in order, the electrode notes, the
//                       findings no longer registered and those improved
//                       against the base ECG, the output with the grade
//                       marker, the recommendation line and the management
//                       code of the snapshot; the block store and the shared
//                       texts (composition.h, composition_texts.cpp)
//   change rows         the findings of the change rows and of the overload
//                       rows with their onset, history and grade, and
//                       MeasurementChangeClass (change_row_findings.cpp)
//   coded findings      rhythm and conduction, infarction and ST-T findings
//                       with onset, consulted-ECG walk, history and walls
//                       (coded_finding.h, coded_findings.cpp)
//   ST-T lead history   per lead the history of ST rise, ST depression and
//                       negative T, and the rules that set the grade of a
//                       coded finding (st_lead_history.cpp)
//
// Entry point: ComposeRecommendations, called by the series step.
#pragma once

#include <cstdint>

#include "conclusion/dynamics/dynamics.h"

namespace ecg {

// Composes the recommendations of series item n (n >= 1) into conclusion
// channel 2 from DynamicsResultA and DynamicsResultB and the snapshots of the
// items before it; leaves RecommendationGrade and RecommendationRecord and
// sets dp_takt and dp_zu_din of snapshot n.  An item n below 1 is left alone.
void ComposeRecommendations(int16_t n, const SeriesItems& items);

}  // namespace ecg
