// Read access to the vertex candidates of the current walk for the
// per-cycle delineation stages: an index past the last candidate, up to the
// end of the list and beyond it, reads 0.
#pragma once

#include <cstdint>

#include "analysis/work_area.h"

namespace ecg {

class CandidateView {
public:
    CandidateView() : v_(WA().vertex) {}

    int16_t N() const { return v_.VertexCount; }
    int32_t pos(int k) const { return Past(k) ? 0 : v_.VertexPosition[k]; }
    int ang(int k) const { return Past(k) ? 0 : v_.VertexSegmentAngle[k]; }
    int len(int k) const { return Past(k) ? 0 : v_.VertexSegmentLength[k]; }
    int h(int k) const { return Past(k) ? 0 : v_.VertexHeight[k]; }
    int ta(int k) const { return Past(k) ? 0 : v_.VertexExitAngle[k]; }

private:
    // Entries past VertexCount hold 0 up to the list's end; an index below
    // 1 is a fault and goes to the checked array.
    static bool Past(int k) { return k > kMaxVertexCandidates; }

    const VertexCandidates& v_;
};

}  // namespace ecg
