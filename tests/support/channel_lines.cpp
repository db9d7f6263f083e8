/*
 * Reads the shared conclusion store and copies out the channel's lines, leaving the store itself
 * unchanged.
 */
#include "support/channel_lines.h"

#include "base/conclusion_store.h"

namespace ecg::test {

std::vector<std::string> NonBlankLines(int channel) {
    std::vector<std::string> out;
    for (const std::string& line : TConclLogger::GetInstance().Lines(channel))
        if (!line.empty()) out.push_back(line);
    return out;
}

}  // namespace ecg::test
