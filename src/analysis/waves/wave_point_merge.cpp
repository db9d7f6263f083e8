// Merging of close QRS boundary candidates of one lead and cycle, so that a
// lead's QRS onset or end does not stand on a small step of the baseline.
//
// Two candidates are close when their analysis-signal levels differ by less
// than the lead's threshold (4 in a quiet lead, else 3 x NoiseLevel) and the
// level walk of AmplitudeDistance joins them (distance 1).  Walking from y
// towards x, distance 1 means that every sample from y up to the neighbour
// of x lies strictly on the same side of the level A[x]; walking away from
// x, that y is the neighbour of x and the sample beyond it is not on that
// side.
//
// Onset side (level walks to the right):
//   1. the onset joins the left foot of the main peak when close to it;
//   2. with an earlier onset/foot pair: while the onset still lies before
//      the foot, the earlier onset is dropped when close to the foot (the
//      foot moving to the lower of the two feet); otherwise the onset may
//      move to the earlier onset and to the earlier foot, the foot becoming
//      the earlier foot; last, an earlier onset close to its own earlier
//      foot is dropped with it.
// End side (level walks to the left):
//   1. the second end candidate becomes the end when close to it;
//   2. with a first end candidate: without a second one, the first becomes
//      the end when close, and the right foot too when close; with a second,
//      the first is dropped when close to it (the right foot moving to the
//      lower point); a first candidate still left that is close to the right
//      foot is folded into the peak side.
#include <cstdlib>

#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {
namespace {

// Level threshold of the lead.
int16_t MergeThreshold(int16_t lead) {
    const int16_t noise = WA().noise.NoiseLevel[lead];
    return noise < 2 ? int16_t{4} : ToInt16(3 * noise);
}

bool Close(int16_t lead, int32_t p, int32_t q, int16_t dir) {
    const AmplitudeDistanceResult r = AmplitudeDistance(lead, p, q, dir);
    return r.amplitude < MergeThreshold(lead) && r.distance == 1;
}

}  // namespace

AmplitudeDistanceResult AmplitudeDistance(int16_t lead, int32_t p, int32_t q, int16_t dir) {
    const WorkArea& wa = WA();
    const auto& a = wa.sig.AnalysisSignal[lead];
    const int32_t x = dir >= 1 ? p : q;
    int32_t y = dir >= 1 ? q : p;
    const int32_t diff = a[x] - a[y];
    const int32_t side = diff >= 0 ? 1 : -1;
    while (y + dir > 1 && y + dir < wa.time.SampleCount && (a[x] - a[y + dir]) * side > 0) y += dir;
    AmplitudeDistanceResult r;
    r.distance = ToInt16(std::abs(y - x));
    r.amplitude = ToInt16(std::abs(diff));
    return r;
}

void MergeCloseWavePoints(int16_t lead, int16_t cycle, int16_t side) {
    WorkArea& wa = WA();
    CandidateTables& t = wa.lead_complexes;
    const auto& a = wa.sig.AnalysisSignal[lead];
    int32_t& on = t.LeadQrsOnset[lead][cycle];
    int32_t& lf = t.LeadPeakLeftFoot[lead][cycle];
    int32_t& eon = t.LeadEarlierQrsOnset[lead][cycle];
    int32_t& elf = t.LeadEarlierLeftFoot[lead][cycle];
    int32_t& mp = t.LeadMainPeak[lead][cycle];
    int32_t& rf = t.LeadPeakRightFoot[lead][cycle];
    int32_t& e1 = t.LeadQrsEndFirst[lead][cycle];
    int32_t& e2 = t.LeadQrsEndSecond[lead][cycle];
    int32_t& end = t.LeadQrsEnd[lead][cycle];

    if (side == 0) {
        constexpr int16_t kRight = 1;
        if (on < lf && Close(lead, on, lf, kRight)) on = lf;
        if (eon > 0) {
            if (on < lf) {
                if (Close(lead, lf, eon, kRight)) {
                    eon = 0;
                    if (a[elf] < a[lf]) lf = elf;
                    elf = 0;
                }
            } else {
                if (Close(lead, on, eon, kRight)) {
                    on = eon;
                    eon = 0;
                }
                if (Close(lead, on, elf, kRight)) on = elf;
                lf = elf;
                elf = 0;
            }
            if (eon > 0 && eon < elf && Close(lead, eon, elf, kRight)) {
                elf = 0;
                if (a[mp] < a[eon]) mp = eon;
                eon = 0;
            }
        }
        return;
    }

    constexpr int16_t kLeft = -1;
    if (e2 > 0 && Close(lead, e2, end, kLeft)) {
        end = e2;
        e2 = 0;
    }
    if (e1 > 0) {
        if (e2 < 1) {
            if (Close(lead, e1, end, kLeft)) {
                end = e1;
                e1 = 0;
            }
            if (Close(lead, rf, end, kLeft)) end = rf;
        } else if (Close(lead, e1, e2, kLeft)) {
            e1 = 0;
            if (a[e2] < a[rf]) rf = e2;
            e2 = 0;
        }
        if (e1 > 0 && Close(lead, rf, e1, kLeft)) {
            if (a[mp] < a[e1]) mp = e1;
            if (e2 > e1) {
                rf = e2;
                e2 = 0;
            } else {
                rf = end;
            }
            e1 = 0;
        }
    }
}

}  // namespace ecg
