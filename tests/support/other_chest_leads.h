// Recordings whose chest slots hold leads at other positions than V1..V6:
// the right-sided V3R..V6R, the posterior V7..V9, drawn from a recording of
// the generator and stored in the slots of the standard chest leads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/synthetic_ecg.h"

namespace ecg::test {

// `o` as the right-sided chest leads show it, drawn in the slots of V3..V6:
// V3R..V6R, small rS complexes like V1's shrinking to the right.
SyntheticEcgOptions AsRightSidedLeads(SyntheticEcgOptions o);

// `o` as the posterior chest leads show it, drawn in the slots of V4..V6:
// V7..V9, V6's complex lower behind the heart.
SyntheticEcgOptions AsPosteriorLeads(SyntheticEcgOptions o);

// The twelve signals of `o` of which those from slot `first` (from 0) on are
// taken from `other` and labelled `labels`.
std::vector<uint8_t> EdfWithOtherPositions(const SyntheticEcgOptions& o, const SyntheticEcgOptions& other,
                                           std::size_t first, const std::vector<std::string>& labels);

}  // namespace ecg::test
