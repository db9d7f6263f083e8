// Form of one cycle against a reference form, lead by lead, for the ectopy
// analysis.
//
// SegmentDeflection measures how far a lead's ST-T stretch of the cycle
// bulges from the straight chord between its ends: the stretch runs from
// the QRS onset (the QRS end when the onset is missing) to the lowest point
// after the peak plus the expected QT, or to the next cycle's QRS onset when
// that comes first.  The 3-sample means from the QRS end on are held against
// the chord; the largest rise P and the deepest dip N give the deflection:
// peak to peak for a biphasic stretch whose smaller phase reaches 30 % of
// the larger, else the larger phase with its sign.  A stretch that is flat
// on the chord measures 1, so that 0 always means "not measured".
//
// CompareCycleMorphology grades each lead of the group in the R amplitude
// (field 7), the S amplitude (field 10), the intrinsicoid deflection time
// (field 23, only against the averaged cycle) and the ST-T deflection, and
// counts the leads that deviate (a grade beyond 1, or more than 2 grade
// points) and those that hardly differ (at most 1 grade point).  The
// reference is the averaged cycle's lead row of the measurement record, or
// another cycle of the record whose deflections the caller has put in
// ReferenceDeflection.
//
// CountLeadPolarities votes over the group's leads with the grades of
// CompareCycleToReference against the lead's averaged record: a lead
// without a main peak or with a baseline step (class 4) cannot be compared;
// a lead deviates when its QRS amplitudes differ strongly, or differ and
// the T wave or the QRS duration differs too.  The cycle's form deviates
// when enough leads, chest leads among them, deviate with enough grade
// points.
//
// Amplitudes of the cycle records and the measurement record are
// millimetres, signal values 10-microvolt units, durations seconds.
#include <cmath>
#include <cstdlib>

#include "analysis/delineation/typical_cycles.h"
#include "analysis/ectopy/ectopy.h"
#include "analysis/ectopy/morphology_grades.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

using namespace tpar;

namespace {

constexpr int16_t kFirstChestLead = 7;  // V1..V6 are leads 7..12
constexpr uint8_t kStepClass = 4;       // lead class of a complex on a baseline step

// T grade levels, signal units: a reference deflection beyond +-10 against a
// cycle deflection beyond -+30 is a T wave turned over, strongly so when the
// two differ by more than 110; otherwise a difference above 60 grades it.
constexpr int16_t kUprightLevel = 10;
constexpr int16_t kTurnedLevel = 30;
constexpr int16_t kTurnedStrongly = 110;
constexpr int16_t kChanged = 60;

// Smaller phase of a biphasic stretch against the larger one, above which
// the stretch measures peak to peak.
constexpr long double kBiphasicShare = 0.3;

int16_t Magnitude(int16_t v) { return ToInt16(std::abs(static_cast<int>(v))); }

}  // namespace

int16_t AmplitudeGrade(float a, float r) {
    const float d = std::fabs(a - r);
    int16_t grade = 0;
    if (a > Extended(1.3) * r && a - r > 4.0f) {
        grade = 1;
        if ((a > Extended(1.6) * r && a - r > 8.0f) || a > 2.0f * r) {
            grade = 2;
            if (a > 2.0f * r && a - r > 12.0f) grade = 3;
        }
    }
    if (a < r / Extended(1.4) && d > 4.0f) {
        grade = -1;
        if ((a < r / 2.0f && d > 8.0f) || a < r / 3.0f) {
            grade = -2;
            if (a < r / 3.0f && d > 12.0f) grade = -3;
        }
    }
    return grade;
}

int16_t DurationGrade(float a, float r) {
    const float rise = a - r;
    const float d = std::fabs(rise);
    int16_t grade = 0;
    if (a > Extended(1.3) * r && rise > Extended(0.02) && r >= Extended(0.02)) {
        grade = 1;
        if ((a > Extended(1.6) * r && rise > Extended(0.04)) || a > 2.0f * r) {
            grade = 2;
            if (a > 2.0f * r && rise > Extended(0.06)) grade = 3;
        }
    }
    if (a < r / Extended(1.4) && d > Extended(0.02)) {
        grade = -1;
        if ((a < r / 2.0f && d > Extended(0.04)) || a < r / 3.0f) {
            grade = -2;
            if (a < r / 3.0f && d > Extended(0.06)) grade = -3;
        }
    }
    return grade;
}

int16_t TWaveGrade(int16_t tr, int16_t x) {
    const int16_t d = Magnitude(ToInt16(tr - x));
    if ((tr > kUprightLevel && x < -kTurnedLevel) || (tr < -kUprightLevel && x > kTurnedLevel))
        return d > kTurnedStrongly ? -2 : -1;
    if (d > kChanged) return Magnitude(x) < Magnitude(tr) ? -1 : 1;
    return 0;
}

int16_t SegmentDeflection(int16_t group, int16_t lead, int16_t cycle) {
    WorkArea& wa = WA();
    int16_t& result = wa.mvalues.SegmentDeflectionValue;
    result = 0;
    const CandidateTables& complexes = wa.lead_complexes;
    const int32_t qrs_end = complexes.LeadQrsEnd[lead][cycle];
    if (complexes.LeadCycleClass[lead][cycle] > 3 || qrs_end == 0) return 0;

    // The stretch ends one expected QT after the lowest point behind the
    // peak, within the record, or at the next complex.
    int32_t end = AddInt32(complexes.LeadPeakRightFoot[lead][cycle], wa.qtnorms.ExpectedQtSamples);
    if (end > wa.time.SampleCount) end = wa.time.SampleCount;
    if (cycle < wa.cycles.CycleCount[group]) {
        const int32_t next_onset = complexes.LeadQrsOnset[lead][cycle + 1];
        if (next_onset > 0 && next_onset < end) end = next_onset;
    }
    const int32_t onset = complexes.LeadQrsOnset[lead][cycle];
    const int32_t start = onset > 0 ? onset : qrs_end;
    if (end <= start) return 0;

    const auto& y = wa.sig.AnalysisSignal[lead];
    const int32_t y_start = y[start];
    const float slope = static_cast<float>(static_cast<double>(y[end] - y_start) / static_cast<double>(end - start));
    int16_t rise = 0, dip = 0;
    for (int32_t i = qrs_end; i < end - 2; ++i) {
        const double mean = static_cast<double>(y[i] + y[i + 1] + y[i + 2]) / 3.0;
        const float offset = static_cast<float>(i - start) * slope;
        const int32_t chord = AddInt32(y_start, RoundHalfEven(offset));
        const int16_t d = ToInt16(RoundHalfEven(mean - chord));
        if (d > rise) rise = d;
        if (d < dip) dip = d;
    }

    int16_t deflection;
    if (rise > 0 && dip < 0) {
        const double depth = -static_cast<double>(dip);
        if (rise / depth > kBiphasicShare && depth / rise > kBiphasicShare)
            deflection = ToInt16(rise - dip);
        else
            deflection = depth < rise ? rise : dip;
    } else {
        deflection = rise > 0 ? rise : dip;
    }
    if (deflection == 0) deflection = 1;
    result = deflection;
    return deflection;
}

void CompareCycleMorphology(int16_t group, int16_t cycle, int16_t reference, int16_t& total, int16_t& deviating,
                            int16_t& similar) {
    total = 0;
    deviating = 0;
    similar = 0;
    WorkArea& wa = WA();
    const DelineationTables& points = wa.points;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(group, k);
        if (points.DelineationFailed[lead][cycle] != kDelineated) continue;
        if (reference != 0 && points.DelineationFailed[lead][reference] != kDelineated) continue;

        const auto& own = points.CycleMeasures[lead][cycle];
        const auto& row = wa.meas.Measurements.Values[lead];
        const auto& other = points.CycleMeasures[lead][reference];
        const float r_ref = reference == 0 ? row[lead_field::kR] : other[cycle_field::kR];
        const float s_ref = reference == 0 ? row[lead_field::kS] : other[cycle_field::kS];
        const int16_t r_grade = AmplitudeGrade(own[cycle_field::kR], r_ref);
        const int16_t s_grade = AmplitudeGrade(own[cycle_field::kS], s_ref);
        const int16_t time_grade =
            reference == 0 ? DurationGrade(own[cycle_field::kIntrinsicoid], row[lead_field::kIntrinsicoid]) : 0;

        const int16_t x = SegmentDeflection(group, lead, cycle);
        if (x == 0) continue;
        int16_t tr;
        if (reference == 0) {
            const float t_span = row[lead_field::kTPositive] - row[lead_field::kTNegative];
            const float scaled = t_span * 10.0f;
            tr = ToInt16(RoundHalfEven(scaled));
        } else {
            tr = wa.mvalues.ReferenceDeflection[lead];
            if (tr == 0) continue;
        }
        const int16_t t_grade = TWaveGrade(tr, x);

        const int16_t grades[] = {r_grade, s_grade, t_grade, time_grade};
        int points_sum = 0;
        bool beyond_one = false;
        for (int16_t grade : grades) {
            points_sum += std::abs(grade);
            if (std::abs(grade) > 1) beyond_one = true;
        }
        if (beyond_one || points_sum > 2)
            deviating = ToInt16(deviating + 1);
        else if (points_sum < 2)
            similar = ToInt16(similar + 1);
        total = ToInt16(total + points_sum);
    }
}

int16_t CountLeadPolarities(int16_t group, int16_t cycle) {
    WorkArea& wa = WA();
    const int16_t channels = wa.layout.ChannelsPerGroup;
    int uncompared = 0, deviating = 0, chest = 0;  // U, K, Kc
    int sum_grades = 0, amplitude_grades = 0, duration_grades = 0;  // Nq, Na, Nw
    for (int k = 1; k <= channels; ++k) {
        const int16_t lead = LeadOfSlot(group, k);
        const bool is_chest = lead >= kFirstChestLead;
        bool comparable = wa.lead_complexes.LeadMainPeak[lead][cycle] != 0 &&
                          wa.lead_complexes.LeadCycleClass[lead][cycle] != kStepClass;
        CycleVerdicts v;
        if (comparable) {
            CompareCycleToReference(lead, cycle, v);
            comparable = v.amplitude_sum >= 0;
        }
        if (!comparable) {
            ++uncompared;
            if (is_chest) ++chest;
            continue;
        }
        const int q = v.amplitude_sum, a = v.amplitude, t = v.t_wave, w = v.duration;
        sum_grades += (q > 0 ? 1 : 0) + (q > 2 ? 1 : 0);
        amplitude_grades += (a > 0 ? 1 : 0) + (a > 2 ? 1 : 0);
        duration_grades += w > 0 ? 1 : 0;
        if (q + a > 2 || (q + a > 0 && w + t > 0) || w + t > 3) {
            ++deviating;
            if (is_chest) ++chest;
        }
    }

    const int graded = sum_grades + amplitude_grades + duration_grades;
    bool deviates;
    if (channels >= 6) {
        const bool chest_leads = chest >= 2 || (chest == 1 && channels == 6);
        const bool enough_leads = deviating >= 3 || (deviating == 2 && deviating > Extended(0.6) * channels - uncompared);
        const bool wide_or_many = duration_grades >= 2 || deviating > Extended(0.4) * channels - uncompared;
        const bool strong = sum_grades > 4 || amplitude_grades > 4 || graded > 6 || (graded > 3 && uncompared > 4);
        deviates = chest_leads && enough_leads && wide_or_many && strong;
    } else {
        const AnalysisParameters& p = wa.params;
        deviates = deviating >= 1 && (deviating >= p.LeadQuorum6 || sum_grades > p.LeadQuorum5 ||
                                      amplitude_grades > p.LeadQuorum5 || graded > p.LeadQuorum6 ||
                                      (graded >= 1 && uncompared >= 1));
    }
    return deviates ? 0 : 1;
}

}  // namespace ecg
