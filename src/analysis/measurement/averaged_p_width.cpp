// The width of the averaged cycle's P wave at a fifth of its height, read
// at the full 250 per second of the pasted averaged cycle (the delineation
// works on five-sample means).  The averaged cycle holds skeletal-muscle
// noise down by the square root of the cycles averaged, and a fifth of the
// P height stands clear of what is left: the width tells a wide P from a
// narrow one where a single cycle's P onset and end are moved by the noise.
//
// The P wave is sought from 208 ms before the QRS onset of cycle 0 (or,
// where the averaged cycle's own PQ is longer, from its P onset) to 32 ms
// before it, not before the cycle's start: its apex is the sample farthest
// from the PR-segment level (the mean of the samples 36 to 16 ms before the
// QRS onset), and the width runs between the first two samples on each side
// of the apex that both lie within a fifth of the apex height of that level.
// A P wave that runs out of the pasted cycle, or a lead without a QRS onset
// there, is left unmeasured (0).  The left one of those edges, read back
// from the QRS onset, is the PQ of the averaged P edge.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analysis/measurement/averaged_p_edge.h"
#include "analysis/measurement/measurement_operations.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int32_t kPrSegmentFrom = 9, kPrSegmentTo = 4;  // samples before the QRS onset
constexpr int32_t kApexReach = 52;                        // samples before the QRS onset
constexpr int32_t kApexClearance = 8;                     // samples before the QRS onset
constexpr int32_t kEndClearance = 2;                      // samples before the QRS onset
constexpr int32_t kLeastLeftSpan = 40;                    // samples from the cycle's start to the QRS onset
constexpr double kEdgeShare = 0.2;                        // of the apex height
constexpr double kLeastApex = 2.0;                        // signal units: a P of 20 microvolts
// A P wave that the delineation reads 0.12 s long is wider than this at a
// fifth of its height, of one hump or of two (about 0.11 s); a normal P that
// reads 0.08 s is 0.07 to 0.09 s wide there, under light noise too.
constexpr float kWideAveragedP = 0.1f;                    // seconds

}  // namespace

bool PDurationOfAveragedCycle(int16_t lead) {
    const WorkArea& wa = WA();
    const float width = wa.pwave.AveragedPWidth[lead];
    return wa.noise.NoiseLevel[lead] >= kBroadbandNoiseLevel && width > 0.0f && width < kWideAveragedP;
}

namespace {

// The left and right edge of the lead's averaged P wave at a fifth of its
// height and the QRS onset; false where the P wave is left unmeasured.
bool AveragedPEdges(int16_t lead, int32_t& left, int32_t& right, int32_t& onset) {
    const WorkArea& wa = WA();
    const int32_t start = wa.time.AveragedCycleStart;
    onset = wa.lead_complexes.LeadQrsOnset[lead][0];
    if (onset - start <= kLeastLeftSpan) return false;
    const auto& x = wa.sig.AnalysisSignal[lead];
    for (int32_t s = start + 1; s < onset; ++s)
        if (x[s] == kNoSample) return false;

    double level = 0.0;
    for (int32_t s = onset - kPrSegmentFrom; s <= onset - kPrSegmentTo; ++s) level += x[s];
    level /= kPrSegmentFrom - kPrSegmentTo + 1;
    const auto off = [&](int32_t s) { return std::fabs(x[s] - level); };

    // A long PQ puts the P apex farther before the QRS: the search then
    // reaches back to the P onset of the averaged cycle's own PQ.
    const double pq_s = wa.meas.Measurements.Values[lead][tpar::lead_field::kPq];
    const int32_t pq = RoundHalfEven(pq_s * kAnalysisRate);
    const int32_t first = std::max(onset - std::max(kApexReach, pq), start + 4);
    int32_t apex = 0;
    double height = 0.0;
    for (int32_t s = first; s <= onset - kApexClearance; ++s)
        if (off(s) > height) {
            height = off(s);
            apex = s;
        }
    if (apex == 0 || !(height >= kLeastApex)) return false;

    // Two samples in a row within the edge level end the wave on each side.
    const double edge = kEdgeShare * height;
    const auto within = [&](int32_t s) { return off(s) < edge && off(s + 1) < edge; };
    left = apex;
    while (!within(left - 2))
        if (--left <= start + 2) return false;
    right = apex;
    while (!within(right + 1))
        if (++right >= onset - kEndClearance) return false;
    return true;
}

}  // namespace

void MeasureAveragedPWidth(int16_t lead) {
    float& width = WA().pwave.AveragedPWidth[lead];
    width = 0.0f;
    int32_t left = 0, right = 0, onset = 0;
    if (!AveragedPEdges(lead, left, right, onset)) return;
    width = static_cast<float>(static_cast<double>(right - left) / kAnalysisRate);
}

float AveragedPEdgePq(int16_t lead) {
    int32_t left = 0, right = 0, onset = 0;
    if (!AveragedPEdges(lead, left, right, onset)) return 0.0f;
    return static_cast<float>(static_cast<double>(onset - left) / kAnalysisRate);
}

}  // namespace ecg
