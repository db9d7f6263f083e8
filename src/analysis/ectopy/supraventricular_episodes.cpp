// Supraventricular episodes: the longest run of supraventricular
// extrasystoles (status 1, and 5 conducted with aberration) of each lead
// group, when it has three cycles or more.  In order, per group:
//   1. the longest run: cycles of status 1 and 5 extend it, a normal cycle
//      ends it, other statuses neither (the earlier of equal runs wins); the
//      episode is that many consecutive cycles from the run's start;
//   2. its intervals: mean, shortest and longest (at least two needed);
//   3. its mean, lowest and highest rate into the episode rate cells;
//   4. its aberrant cycles and the cycles whose P waves look like P waves;
//   5. its intervals that differ from the mean by the factor 0.6 either way;
//   6. one episode flag: irregular with P waves (4), with aberrant cycles
//      (5), else a plain supraventricular episode (1);
//   7. its cycles take the episode status 2, and its ventricular-kind cycles
//      whose form and timing fit a supraventricular origin status 5.
// RR[k] is the interval in samples from the QRS onset of cycle k to that of
// cycle k + 1; RR[c - 1] ends at cycle c.
#include "analysis/ectopy/ectopy.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

using namespace rhythm;
using namespace tpar;

namespace {

// Start of the shortest-interval search, samples (4 s).
constexpr int16_t kNoInterval = 1000;

// P-search shape codes that stand for a P wave seen.
bool IsPWaveShape(uint8_t code) { return code == 1 || code == 2 || code == 3 || code == 5; }

uint8_t& Status(int g, int c) { return WA().cycles.CycleStatus[g][c]; }
int16_t Rr(int g, int k) { return WA().beatpass.CycleRrIntervals[g][k]; }

struct Run {
    int16_t start = 0;
    int16_t length = 0;
};

Run LongestRun(int g) {
    const int n = WA().cycles.CycleCount[g];
    Run longest, current;
    for (int16_t c = 1; c <= n; ++c) {
        const uint8_t s = Status(g, c);
        if (s == kSupraventricular || s == kAberrant) {
            if (current.length == 0) current.start = c;
            current.length = ToInt16(current.length + 1);
        } else if (s == kNormal) {
            if (current.length > longest.length) longest = current;
            current.length = 0;
        }
    }
    if (current.length > longest.length) longest = current;
    return longest;
}

// Whether interval k joins two cycles of the analysis.
bool CountedInterval(int g, int k) { return Status(g, k) != kExcluded && Status(g, k + 1) != kExcluded; }

struct Intervals {
    int16_t count = 0;
    int16_t mean = 0;
    int16_t shortest = kNoInterval;
    int16_t longest = 0;
};

// Intervals of 0 or less give no rate and are left out.
Intervals EpisodeIntervals(int g, const Run& e) {
    Intervals iv;
    int32_t sum = 0;
    for (int k = e.start; k <= e.start + e.length - 2; ++k) {
        const int16_t rr = Rr(g, k);
        if (!CountedInterval(g, k) || rr <= 0) continue;
        sum = AddInt32(sum, rr);
        iv.count = ToInt16(iv.count + 1);
        if (rr < iv.shortest) iv.shortest = rr;
        if (rr > iv.longest) iv.longest = rr;
    }
    if (iv.count >= 2) iv.mean = ToInt16(RoundHalfEven(static_cast<double>(sum) / iv.count));
    return iv;
}

void WriteRates(const Intervals& iv) {
    auto& values = WA().meas.Measurements.Values;
    values[0][ecg_field::kEpisodeRate] = static_cast<float>(RoundHalfEven(15000.0 / iv.mean));
    values[1][ecg_field::kEpisodeRate] = static_cast<float>(RoundHalfEven(15000.0 / iv.longest));
    values[2][ecg_field::kEpisodeRate] = static_cast<float>(RoundHalfEven(15000.0 / iv.shortest));
}

// The cycle's delineated leads carry more P amplitude where the P search
// saw a P wave than half of what they carry elsewhere.
bool HasPEvidence(int g, int c) {
    const WorkArea& wa = WA();
    float seen = 0.0f, other = 0.0f;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(g, k);
        if (wa.points.DelineationFailed[lead][c] != kDelineated) continue;
        const float p = wa.points.CycleMeasures[lead][c][cycle_field::kP];
        if (IsPWaveShape(wa.points.LeadCycleShapeCodes[lead][c][cycle_code::kPShape]))
            seen += p;
        else
            other += p;
    }
    return 0.5f * other < seen;
}

// Intervals of the episode that differ from the reference interval by the
// factor 0.6 either way.
int16_t IrregularIntervals(int g, const Run& e, int16_t reference) {
    int16_t v = 0;
    const long double q = reference;
    for (int k = e.start; k <= e.start + e.length - 2; ++k) {
        if (!CountedInterval(g, k)) continue;
        const long double rr = Rr(g, k);
        if (q < Extended(0.6) * rr || rr < Extended(0.6) * q) v = ToInt16(v + 1);
    }
    return v;
}

// A ventricular-kind cycle of the episode is aberrant when its polarities
// agreed with the group's form, when it matches the averaged cycle, or when
// it nearly matches and is narrow or timed like its neighbours.
bool FitsSupraventricularOrigin(int16_t g, int16_t c, int16_t mean) {
    WorkArea& wa = WA();
    FinalStageState& fs = wa.final_stage;
    int16_t& total = fs.CycleMorphologyTotal[g][c];
    int16_t& deviating = fs.CycleDeviatingLeads[g][c];
    int16_t& similar = fs.CycleSimilarLeads[g][c];
    CompareCycleMorphology(g, c, 0, total, deviating, similar);
    if (fs.CycleFormMatch[g][c] == 1) return true;
    if (deviating == 0 && similar > 2) return true;
    const long double m = mean;
    return deviating < 2 && similar > 2 && total <= 6 &&
           (fs.CycleQrsSeconds[g][c] < Extended(1.2) * fs.MeanNormalQrsSeconds ||
            (Rr(g, c) < Extended(1.2) * m && Rr(g, c - 1) > Extended(0.8) * m));
}

void HandleEpisode(int16_t g, const Run& e) {
    WorkArea& wa = WA();
    const Intervals iv = EpisodeIntervals(g, e);
    if (iv.count < 2) return;
    WriteRates(iv);

    int16_t aberrant = 0, with_p = 0;
    for (int c = e.start; c < e.start + e.length; ++c) {
        if (Status(g, c) == kAberrant) aberrant = ToInt16(aberrant + 1);
        if (HasPEvidence(g, c)) with_p = ToInt16(with_p + 1);
    }
    const int16_t irregular = IrregularIntervals(g, e, iv.mean);
    auto& flags = wa.final_stage.EpisodeFlags;
    const float half = 0.5f * static_cast<float>(e.length);
    if (half <= static_cast<float>(irregular) && half <= static_cast<float>(with_p))
        flags[episode_flag::kIrregularWithP] = 1;
    else if (aberrant > 0)
        flags[episode_flag::kWithAberrant] = 1;
    else
        flags[episode_flag::kSupraventricular] = 1;

    for (int16_t c = e.start; c < e.start + e.length; ++c) {
        const uint8_t s = Status(g, c);
        if (s == kSupraventricular || (s == kAberrant && flags[episode_flag::kWithAberrant] != 0))
            Status(g, c) = kSupraventricularKind;
        else if ((s == kVentricular || s == kVentricularKind) && FitsSupraventricularOrigin(g, c, iv.mean))
            Status(g, c) = kAberrant;
    }
}

}  // namespace

void FindSupraventricularEpisode() {
    WorkArea& wa = WA();
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        const Run e = LongestRun(g);
        if (e.length >= 3) HandleEpisode(g, e);
    }
}

}  // namespace ecg
