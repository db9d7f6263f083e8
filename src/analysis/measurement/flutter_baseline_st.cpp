// The ST deviation of a flutter read against the flutter's own baseline.
//
// A flutter conducted at a fixed ratio keeps its waves locked to the
// complexes, so they stand in every averaged cycle: the level just after
// the QRS end lies on a flutter wave, and the isoline at the QRS onset lies
// on another phase of one.  Their difference is no ST deviation; a tall
// sawtooth puts 1.5 to 5 mm of it in the inferior leads and V1.  The waves
// repeat every atrial interval and the complex does not, so the level after
// the QRS end less the level one atrial interval earlier (before the QRS
// onset, on the same phase of the same wave train) is the ST deviation over
// the flutter baseline: the waves cancel, a raised or depressed segment
// stays.
//
// Where the rhythm reads flutter, or a flutter in question, and a lead's ST
// deviation is kLeastStReread or more, each group's averaged cycle about
// the complexes' apex is taken where a sawtooth stands between the
// complexes (FindGroupSawtooth: its lag sought about the interval the
// atrial waves were measured at, or, where none was, the stretch before
// the complex repeating itself one lag earlier), and a lead whose ST
// deviation over the flutter baseline is the smaller keeps that.  Without a
// flutter read the reading stays: in a sinus tachycardia at 130 per minute
// the stretch before the complex can repeat itself closely enough one lag
// earlier, and the level one lag before the segment then lies on the P wave
// or the T wave before, against which an acute injury's raised segment
// vanishes.
// At 2:1 and fast
// rates the level one flutter interval before the segment may still hold
// the tail of the T wave before, which the waves ride on: the reading
// keeps some tenths of a millimetre of it.  Other ECGs are not touched.
#include <algorithm>
#include <cmath>

#include "analysis/measurement/global_measurement_steps.h"
#include "analysis/measurement/sawtooth_free_qrs.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

using namespace tpar;

// Millimetres: an ST deviation below this is left as it is.
constexpr float kLeastStReread = 0.5f;
// Samples at 250 per second after the complex's end whose levels are
// averaged: the segment's first 12 ms.
constexpr int32_t kStSamples = 3;
constexpr double kSecondsPerMinute = 60.0;
// Signal units in one millimetre.
constexpr double kUnitsPerMm = 10.0;

bool FlutterInRhythm() {
    const WorkArea& wa = WA();
    const auto& flags = wa.final_stage.RhythmFlags;
    const int16_t rhythm = wa.meas.Measurements.EcgCodes[ecg_code::kRhythmClass];
    return flags[rhythm_flag::kPossibleFlutter] != 0 || flags[rhythm_flag::kFlutterRegular] != 0 ||
           flags[rhythm_flag::kFlutterIrregular] != 0 || rhythm == rhythm_flag::kFlutterRegular ||
           rhythm == rhythm_flag::kFlutterIrregular;
}

bool StWorthRereading() {
    const WorkArea& wa = WA();
    for (int k = 1; k <= wa.layout.LeadCount; ++k)
        if (std::fabs(wa.meas.Measurements.Values[wa.layout.LeadOrder[k]][lead_field::kSt]) >= kLeastStReread)
            return true;
    return false;
}

// The ST deviation of lead slot `slot` over the flutter baseline, mm; false
// where the segment's copy one atrial interval earlier would reach into the
// complex.
bool StOverSawtooth(const GroupSawtooth& saw, int slot, float& st) {
    const int32_t first = saw.end + 1;
    const int32_t last = std::min({saw.end + kStSamples, saw.onset + saw.lag - 1, saw.fwd});
    if (last < first) return false;
    double sum = 0.0;
    for (int32_t d = first; d <= last; ++d) sum += saw.Level(slot, d) - saw.Level(slot, d - saw.lag);
    st = static_cast<float>(sum / (last - first + 1) / kUnitsPerMm);
    return true;
}

}  // namespace

void MeasureStAgainstFlutterBaseline() {
    WorkArea& wa = WA();
    if (!FlutterInRhythm() || !StWorthRereading()) return;
    const int16_t rate = wa.atrial.AtrialRate;
    const int32_t atrial_lag =
        rate > 0 ? RoundHalfEven(static_cast<double>(kAnalysisRate) * kSecondsPerMinute / rate) : 0;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        const GroupSawtooth saw = FindGroupSawtooth(g, atrial_lag);
        if (saw.lag == 0) continue;
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            float& st = wa.meas.Measurements.Values[LeadOfSlot(g, k)][lead_field::kSt];
            float own = 0.0f;
            if (std::fabs(st) >= kLeastStReread && StOverSawtooth(saw, k, own) && std::fabs(own) < std::fabs(st))
                st = own;
        }
    }
}

}  // namespace ecg
