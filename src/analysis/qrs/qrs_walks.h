// The shared ground of the four phases of the QRS localization: the window,
// the records of the main scan, sample access and the isoline line.  Used
// only by qrs_localization.cpp, qrs_onset_search.cpp, qrs_onset_checks.cpp and
// qrs_end_search.cpp.
//
// A walk is a list of tests tried in order at the current position: the first
// test that holds either moves the position (and the walk starts again at the
// new position) or stops the walk; when none holds the walk stops.
#pragma once

#include <cstdint>

#include "analysis/work_area.h"
#include "base/checked_copy.h"

namespace ecg {

// One rising deflection found by the main scan.  Positions and height are
// 16-bit, like every record of the scan.
struct QrsRise {
    int16_t apex = 0;
    int16_t foot = 0;
    int16_t height = 0;  // sample at the apex minus sample at the foot
};

// The window of one call and what its main scan recorded for the later
// phases.  Lives for one call only.
struct QrsScan {
    int32_t start = 0;
    int32_t end = 0;
    int32_t fused_onset = 0;  // 0 or less: none
    int16_t lead = 0;
    int16_t cycle = 0;

    int16_t main_width = 0;  // bottom minus apex of the main fall

    // A main fall that a larger fall replaced within 25 samples of its apex.
    int16_t earlier_apex = 0;
    int16_t earlier_bottom = 0;
    int16_t earlier_amplitude = 0;

    // Apex of the last fall that did not replace the main fall and began less
    // than 30 samples after the main apex.
    int32_t later_apex = 0;

    QrsRise last_rise;
    QrsRise previous_rise;
};

// A lead that the walks read in place of LeadWorkBuffer: while set,
// samples 1..end of the work lead are read from it; samples outside that
// range still come from LeadWorkBuffer.  Set only by WorkLeadReader, for
// the time of one beat shape test.
struct WorkLeadInPlace {
    const OneLeadSignal* lead = nullptr;
    int32_t end = 0;
};
inline WorkLeadInPlace g_work_lead_in_place;

// Sample x of the work lead (range-checked): from the lead read in place
// where one is set and x lies in its range, else from LeadWorkBuffer.
inline int32_t W(int32_t x) {
    const WorkLeadInPlace& v = g_work_lead_in_place;
    if (v.lead != nullptr && x >= 1 && x <= v.end) return (*v.lead)[x];
    return WA().sig.LeadWorkBuffer[x];
}

// For a caller that loads lead after lead of `source` into the work lead
// (samples 1..AveragedCycleStart, as LoadWorkLead does): the walks read
// each lead in place instead, and Finish copies only the last lead read, so
// that LeadWorkBuffer ends as the copies would have left it.  The source
// must not change while it is read.  A copy range beyond the work lead is
// copied the ordinary way, and fails as that copy does.
class WorkLeadReader {
public:
    explicit WorkLeadReader(const LeadSignals& source) : source_(source) {}
    WorkLeadReader(const WorkLeadReader&) = delete;
    WorkLeadReader& operator=(const WorkLeadReader&) = delete;
    ~WorkLeadReader() { Release(); }

    void Read(int16_t lead) {
        const int32_t end = WA().time.AveragedCycleStart;
        if (end > OneLeadSignal::high()) {
            Release();
            CopyLead(lead);
            return;
        }
        g_work_lead_in_place = {&source_[lead], end};
        last_ = lead;
    }

    void Finish() {
        Release();
        if (last_ != 0) CopyLead(last_);
        last_ = 0;
    }

private:
    static void Release() { g_work_lead_in_place = {}; }
    void CopyLead(int16_t lead) {
        WorkArea& wa = WA();
        CopyCheckedRange(wa.sig.LeadWorkBuffer, source_[lead], 1, wa.time.AveragedCycleStart);
    }

    const LeadSignals& source_;
    int16_t last_ = 0;  // the last lead read in place, 0 for none
};

// The lead and cycle have an isoline line: a length above 0, a slope above
// -100 and a reference beyond sample 2.
bool HasIsolineLine(const QrsScan& scan);

// Sets IsolineLevel to the isoline level at x plus offset, or to no_line
// when the lead and cycle have no isoline line.  Single precision throughout.
void EvaluateIsolineLevel(const QrsScan& scan, int32_t x, float offset, float no_line);

// The line counts as missing for the descent walk of the end search and the
// final onset checks: length 0, or a slope of exactly -100.
bool IsolineLineMissing(const QrsScan& scan);

// The sample lies within b of IsolineLevel (both sides strict).
bool WithinOfIsoline(int32_t sample, float b);

// Sample a lies nearer IsolineLevel than sample b.
bool NearerIsoline(int32_t a, int32_t b);

// Steepness of a rise, h / (apex - foot) in double precision, compared with
// 2.0; the apex lies after the foot (tested first by every caller).
bool SteepRise(const QrsRise& rise);

// Onset search: sets WorkQrsPoint0..3 from the main fall.
void SearchQrsOnset(QrsScan& scan);
// End search: sets WorkQrsPoint6..8 from the main fall.
void SearchQrsEnd(QrsScan& scan);
// Final onset checks after the end search: may move WorkQrsPoint0 and
// WorkQrsPoint1 and clear WorkQrsPoint1..3.
void CheckQrsOnset(QrsScan& scan);

// Looks back from position over `length` samples for an earlier wave that
// the left-flank walk passes; records its apex in WorkQrsPoint2 and the trough
// before the main peak in WorkQrsPoint3, and may move position.
void TraceBackOnWorkLead(int32_t length, int32_t& position);

}  // namespace ecg
