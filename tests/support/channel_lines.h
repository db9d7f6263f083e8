// The lines of a conclusion channel as its readers see them: every reader
// skips the blank lines that the marker operations leave around markers.
#pragma once

#include <string>
#include <vector>

namespace ecg::test {

// The non-blank lines of conclusion channel `channel`, in order.
std::vector<std::string> NonBlankLines(int channel);

}  // namespace ecg::test
