// The JSON answer document of a request.
//
// Steps:
//   answer document     CreateDiagnJSON: the members in their fixed order,
//                       the anamnesis, the recommendation tables, the codes
//                       and the RR texts, in the answer's own text layout
//   main parameters     "mainParameters", and the reference values of a
//                       recognised test signal in verification mode
//   parameters table    "parametersTable": the per-lead columns
//   decision            "decision": abnormalities, excluded findings and the
//                       advice read from conclusion channel 0
//   dynamic decisions   the comparison findings from channel 0 after its
//                       marker, and the series recommendations of channel 2
//   RR texts            FormatRRIntervals: the fused QRS onsets of one lead
//                       group as the first position and the intervals, in
//                       milliseconds
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "analysis/analysis_limits.h"

namespace ecg {

// The answer: the client type (ConclusionProcess().ClientType,
// conclusion/process_context.h), the conclusion lines of channel 0 and
// fullParam, the analysis snapshot of the request's last item.
void CreateDiagnJSON(nlohmann::ordered_json fullParam, std::string& answer);

// The RR text of one lead group from its fused QRS onsets (samples at 250
// per second, cycles 1..cycleCount).  Leaves `out` empty.
void FormatRRIntervals(const CheckedArray<int32_t, 1, kMaxCycles>& fusedOnsets, int16_t cycleCount,
                       std::string& out);

}  // namespace ecg
