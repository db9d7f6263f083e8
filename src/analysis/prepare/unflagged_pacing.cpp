// A pacemaker's stimulus starts the complex it leads, so it stands at the
// same distance before every QRS onset however the rate varies; a
// stimulator's train keeps its own period, and its spikes fall at every
// distance from the complexes, several to a beat.  The test takes the last
// listed spike at or shortly after each cycle's QRS onset and asks that all
// of them stand at one delay within the longest stimulus delay.
#include "analysis/prepare/unflagged_pacing.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

// A duration in seconds as samples at 250 per second.
int32_t At250(long double seconds) { return RoundHalfEven(static_cast<double>(seconds * kAnalysisRate)); }

// The QRS onset of cycle c of the group: the median of the onsets its leads
// found (the lower middle of an even count), 0 when none found one.
int32_t GroupQrsOnset(int16_t group, int16_t c) {
    const WorkArea& wa = WA();
    std::vector<int32_t> onsets;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int lead = LeadOfSlot(group, k);
        if (lead < 1 || lead > kLeadCount) continue;
        const int32_t q = wa.lead_complexes.LeadQrsOnset[lead][c];
        if (q > 0) onsets.push_back(q);
    }
    if (onsets.empty()) return 0;
    std::sort(onsets.begin(), onsets.end());
    return onsets[(onsets.size() - 1) / 2];
}

// Whether the group's listed spikes lead each of its complexes at one delay.
bool SpikesLeadEveryComplex(int16_t group) {
    const WorkArea& wa = WA();
    const PreparationState& prep = wa.prep;
    const int16_t cycles = wa.cycles.CycleCount[group];
    const int16_t spikes = prep.ArtefactSpikesListed[group];
    if (cycles < kLeastPacedComplexes || spikes < 1 || spikes > 2 * cycles + 2) return false;
    const int32_t longest = At250(kLongestStimulusDelaySeconds);
    const int32_t after = At250(kStimulusAfterOnsetSeconds);
    int32_t least = INT32_MAX, most = INT32_MIN;
    int led = 0;
    int16_t next = 1;  // first listed spike past the last onset's reach
    for (int16_t c = 1; c <= cycles; ++c) {
        const int32_t q = GroupQrsOnset(group, c);
        if (q == 0) return false;
        while (next <= spikes && prep.ArtefactSpikeAt[group][next] <= q + after) ++next;
        if (q <= longest) continue;  // its stimulus may stand before the record
        if (next == 1) return false;
        const int32_t delay = q - prep.ArtefactSpikeAt[group][next - 1];
        if (delay > longest) return false;
        least = std::min(least, delay);
        most = std::max(most, delay);
        ++led;
    }
    return led >= kLeastPacedComplexes && most - least <= At250(kStimulusDelaySpreadSeconds);
}

}  // namespace

void ListArtefactSpike(int16_t group, int32_t input_sample) {
    WorkArea& wa = WA();
    PreparationState& prep = wa.prep;
    int16_t& listed = prep.ArtefactSpikesListed[group];
    if (listed >= kMaxListedArtefacts) return;
    const int32_t rate = wa.time.InputSampleRate;
    listed = ToInt16(listed + 1);
    prep.ArtefactSpikeAt[group][listed] = (input_sample - 1) * kAnalysisRate / rate + 1;
}

void FindPacingWithoutFlag() {
    WorkArea& wa = WA();
    bool paced = wa.layout.GroupCount >= 1;
    for (int16_t g = 1; g <= wa.layout.GroupCount && paced; ++g) paced = SpikesLeadEveryComplex(g);
    wa.prep.PacingWithoutFlag = paced;
}

}  // namespace ecg
