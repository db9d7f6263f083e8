// The lattice of a regular atrial rhythm under muscle noise (see
// atrial_lattice.h).  The search, per group:
//   1. the gate: the ventricular rhythm is slow and regular, the
//      averaged PQ settles no conduction (0, too long to lead a complex, 0.4 s or more, or one
//      that no more than half the cycles' own P waves stand at);
//   2. every cycle with a P wave of its own gives a P position, its QRS
//      onset less its PQ; a cycle whose P wave was taken from an earlier
//      wave gives a position for step 4's averaged trials only;
//   3. every pair of positions and every whole count of intervals between
//      them give a trial interval of 0.4 to 1.2 s; the trial on which most
//      positions lie wins, of equal ones the longest interval (a lattice's
//      sub-multiples hold all its points), and a trial at twice or one and
//      a half times the winner's interval that holds enough positions and
//      all of the winner's but one (a noise excursion at one of the finer
//      lattice's other points) wins over it;
//   4. the winner is refitted by least squares over the positions it
//      holds and kept when enough of them lie on it; else every trial on
//      which two positions lie is refitted by the signal averaged at its
//      points in the T-P stretches, which lifts the P wave above the noise,
//      and the one that shows it best is kept: the P wave stands at most
//      points, at the even points and the odd ones alike (a lattice of half
//      the atrial interval holds it at every second point only), and
//      nowhere between the points (not halfway, as on a lattice of twice
//      the atrial interval, nor as the waves of a fibrillation stand);
//      a lattice of enough positions is held against the same evidence,
//      and one that it does not hold, whose interval does not fill the
//      RR interval a whole number of times, and whose P waves do not walk
//      through the RR intervals (step 5) gives way to a lattice it holds;
//      one whose P waves walk but that it does not hold is refitted by it
//      within a few samples (positions within 0.024 s of their points leave
//      the interval uncertain by that much) and kept so where it then holds
//      it;
//   5. the lattice's P waves are dissociated from the ventricles when the
//      RR interval stands 0.04 s or more from every whole multiple of the
//      atrial interval, and neighbouring cycles on the lattice step their
//      PQ by that much over the mean RR interval, twice at least (three points on a lattice of free
//      interval are soon found among noise excursions; a walk of the PQ
//      over three cycles is not); of a lattice whose averaged P wave
//      stands, no neighbouring cycles on it step their PQ by less, and its
//      points do not meet the T-P stretches at one distance from the QRS,
//      nor recur at a distance before which the P wave stands in every
//      cycle (P waves conducted at one PQ).
#include "analysis/pwave/atrial_lattice.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "analysis/analysis_limits.h"
#include "analysis/pwave/pq_procedure.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

namespace {

using Real = long double;

// Trial atrial intervals, samples at 250 per second (0.4 to 1.2 s).
constexpr Real kShortestInterval = 100.0, kLongestInterval = 300.0;
// A cycle's P position this close to a lattice point lies on it, samples.
constexpr Real kOnLattice = 6.0;
constexpr int kFewestFits = 3, kFewestCandidates = 4;
// Positions on a lattice the averaged P wave holds.
constexpr int kFewestAveragedFits = 2;
// Ventricular rates below this are slow, per minute.
constexpr int kSlowRate = 60;
// The PQ step of P waves that walk through the RR intervals, samples.
constexpr Real kWalkingStep = 10.0;
// An averaged PQ this long or longer settles no conduction, seconds; nor
// one that no more than half the cycles' own P waves stand within
// kNearAveragedPq of, seconds: a conducted P wave stands at its PQ in most
// cycles, while behind an escape rhythm whose RR interval spans two and a
// half atrial intervals the dissociated P waves stand at two distances
// from the QRS in turn, half the cycles at each.
constexpr Real kLongestSettlingPq = 0.4, kNearAveragedPq = 0.04;

using Positions = CheckedArray<Real, 1, kMaxCycles>;

// The P wave averaged at the lattice's points, samples at 250 per second:
// the signal is smoothed by a moving mean of 2 x kSmoothHalf + 1 samples
// (the P wave's slow hump stays, the broadband noise falls); its zero line
// is the mean of the kZeroLine samples before the point, the P wave's hump
// the mean of the samples kHumpFrom..kHumpTo after it (the lattice stands
// at the P onsets).
constexpr int kSmoothHalf = 2, kZeroLine = 6, kHumpFrom = 6, kHumpTo = 18;
// Points in the T-P stretches the averaged P wave needs, the t value of
// the points' agreement with it, and its smallest size over the group's
// leads, signal units (a P wave stands 0.05 mV or more over the leads it
// shows in; what the noise leaves at the points after averaging, and the
// residue of the waves before them, stands lower).
constexpr int kFewestPoints = 4;
constexpr Real kAgreement = 3.0, kSmallestSize = 5.0;
// The steps between two lattice points at which no P wave may stand.
constexpr int kBetweenSteps = 4;
// The reach of the averaged P wave's refit of a trial lattice, samples.
constexpr Real kRefitReach = 4.0;

// The distance of `pos` from the nearest point of the lattice, samples.
Real LatticeDistance(Real anchor, Real interval, Real pos) {
    const Real steps = (pos - anchor) / interval;
    return std::fabs(steps - std::round(steps)) * interval;
}

int CountFits(const Positions& pos, int m, Real anchor, Real interval) {
    int fits = 0;
    for (int i = 1; i <= m; ++i)
        if (LatticeDistance(anchor, interval, pos[i]) <= kOnLattice) ++fits;
    return fits;
}

// The least-squares line through the positions on the trial lattice,
// position against lattice step.
void Refit(const Positions& pos, int m, Real& anchor, Real& interval) {
    Real n = 0.0, sk = 0.0, st = 0.0, skk = 0.0, skt = 0.0;
    for (int i = 1; i <= m; ++i) {
        if (LatticeDistance(anchor, interval, pos[i]) > kOnLattice) continue;
        const Real k = std::round((pos[i] - anchor) / interval);
        n += 1.0;
        sk += k;
        st += pos[i];
        skk += k * k;
        skt += k * pos[i];
    }
    const Real det = n * skk - sk * sk;
    if (!(n >= 2.0 && det > 0.0)) return;
    const Real slope = (n * skt - sk * st) / det;
    if (!(slope >= kShortestInterval && slope <= kLongestInterval)) return;
    interval = slope;
    anchor = (st - slope * sk) / n;
}

// The position of the wave taken for the cycle's P wave, its QRS onset
// less its PQ, samples at 250 per second; 0 without one.
Real TakenPPosition(int g, int c) {
    const WorkArea& wa = WA();
    const int32_t onset = wa.points.CycleReference[g][c];
    const float pq = wa.pwave.CyclePq[g][c];
    if (wa.cycles.CycleStatus[g][c] >= 2 || onset <= 0 || !(static_cast<Real>(pq) > Extended(0.05))) return 0.0;
    const Real p = static_cast<Real>(onset) - Extended(250.0) * static_cast<Real>(pq);
    return p > 0.0 ? p : 0.0;
}

// The position of the cycle's own P wave; 0 without one.
Real OwnPPosition(int g, int c) {
    return WA().pwave.CyclePFromHump[g][c] == kPFromEarlierWave ? 0.0 : TakenPPosition(g, c);
}

// The position of a wave taken for the cycle's P wave from before it (a
// hump on the T wave or a wave in the T-P stretch); 0 for any other cycle.
Real EarlierWavePosition(int g, int c) {
    return WA().pwave.CyclePFromHump[g][c] == kPFromEarlierWave ? TakenPPosition(g, c) : 0.0;
}

// Running sums of the analysis signal of group g's leads, so that a mean
// over any stretch costs two lookups: the searches below average the same
// samples at thousands of trial points.  The samples are integers, so the
// sums are exact and give the same means as summing sample by sample.
class GroupSums {
public:
    explicit GroupSums(int g) {
        const WorkArea& wa = WA();
        samples_ = wa.time.SampleCount;
        const int leads = wa.layout.ChannelsPerGroup;
        const std::size_t length = static_cast<std::size_t>(samples_) + 1;
        sums_.assign(static_cast<std::size_t>(leads), std::vector<long long>(length, 0));
        for (int slot = 1; slot <= leads; ++slot) {
            const auto& a = wa.sig.AnalysisSignal[LeadOfSlot(g, slot)];
            std::vector<long long>& s = sums_[static_cast<std::size_t>(slot - 1)];
            for (std::size_t i = 1; i < length; ++i) s[i] = s[i - 1] + a[static_cast<long long>(i)];
        }
    }

    // The mean of the slot's lead smoothed by the moving mean of
    // 2 x kSmoothHalf + 1 samples, over samples from..to.
    Real SmoothedMean(int slot, int32_t from, int32_t to) const {
        const int32_t lo = from - kSmoothHalf, hi = to + kSmoothHalf;
        if (lo < 1) ThrowIndexError(lo, 1, samples_);
        if (hi > samples_) ThrowIndexError(hi, 1, samples_);
        const std::vector<long long>& s = sums_[static_cast<std::size_t>(slot - 1)];
        const long long sum = s[static_cast<std::size_t>(hi)] - s[static_cast<std::size_t>(lo) - 1];
        return static_cast<Real>(sum) / static_cast<Real>(hi - lo + 1);
    }

private:
    int32_t samples_ = 0;
    std::vector<std::vector<long long>> sums_;  // [slot - 1][i]: samples 1..i
};

// The points' agreement with the averaged P wave: the points, those that
// agree, the mean agreement and its t value, the averaged hump's size over
// the group's leads (signal units), and the mean and count at the even and
// at the odd points.
struct AveragedP {
    int points = 0, agreeing = 0;
    Real mean = 0.0, t = 0.0, size = 0.0;
    Real parity_mean[2] = {0.0, 0.0};
    int parity_points[2] = {0, 0};
};

// The P wave averaged at the points `at` (samples at 250 per second), each
// counted with its parity (0 even, 1 odd): per point its agreement with the
// hump of the other points summed over the group's leads, each lead
// weighing with its own averaged hump (so that the leads the P wave shows
// in count, and a point adds nothing to the weights it is held against).
AveragedP AveragedPWaveAt(const GroupSums& sums, const std::vector<int32_t>& at, const std::vector<int>& parity) {
    const WorkArea& wa = WA();
    AveragedP out;
    const std::size_t leads = static_cast<std::size_t>(wa.layout.ChannelsPerGroup);
    std::vector<Real> hump;  // [point x leads + slot - 1]
    for (const int32_t t : at)
        for (std::size_t slot = 1; slot <= leads; ++slot) {
            const int s = static_cast<int>(slot);
            hump.push_back(sums.SmoothedMean(s, t + kHumpFrom, t + kHumpTo) -
                           sums.SmoothedMean(s, t - kZeroLine, t - 1));
        }
    out.points = static_cast<int>(parity.size());
    if (out.points < kFewestPoints) return out;
    std::vector<Real> sum(leads, 0.0), score;
    for (std::size_t p = 0; p < parity.size(); ++p)
        for (std::size_t i = 0; i < leads; ++i) sum[i] += hump[p * leads + i];
    Real total = 0.0;
    for (std::size_t p = 0; p < parity.size(); ++p) {
        Real s = 0.0;
        for (std::size_t i = 0; i < leads; ++i) s += (sum[i] - hump[p * leads + i]) * hump[p * leads + i];
        score.push_back(s);
        total += s;
        if (s > 0.0) ++out.agreeing;
        out.parity_mean[parity[p]] += s;
        ++out.parity_points[parity[p]];
    }
    out.mean = total / out.points;
    for (int q = 0; q < 2; ++q)
        if (out.parity_points[q] > 0) out.parity_mean[q] /= out.parity_points[q];
    Real var = 0.0;
    for (const Real s : score) var += (s - out.mean) * (s - out.mean);
    var /= static_cast<Real>(out.points - 1);
    out.t = var > 0.0 ? out.mean / std::sqrt(var / out.points) : 0.0;
    out.size = out.mean > 0.0 ? std::sqrt(out.mean / static_cast<Real>(out.points - 1)) : 0.0;
    return out;
}

// The P wave averaged at the points anchor + k x interval that lie in a
// T-P stretch of group g (from the end of a T wave to the next QRS onset),
// their parity that of k.
AveragedP AveragedPWave(const GroupSums& sums, int g, Real anchor, Real interval) {
    const WorkArea& wa = WA();
    const int n = wa.cycles.CycleCount[g];
    std::vector<int32_t> at;
    std::vector<int> parity;
    for (int c = 1; c <= n + 1; ++c) {
        const int32_t start = wa.twave.TEnd[g][c - 1];
        const int32_t end = c <= n ? wa.beatpass.FusedQrsOnset[g][c] : wa.time.SampleCount;
        if (start <= 0 || end <= start) continue;
        const Real lo = static_cast<Real>(start + kZeroLine + kSmoothHalf);
        const Real hi = static_cast<Real>(end - kHumpTo - kSmoothHalf);
        for (Real k = std::ceil((lo - anchor) / interval); anchor + k * interval <= hi; k += 1.0) {
            at.push_back(RoundHalfEven(static_cast<double>(anchor + k * interval)));
            parity.push_back(std::fmod(std::fabs(k), 2.0) > 0.5 ? 1 : 0);
        }
    }
    return AveragedPWaveAt(sums, at, parity);
}

// Whether the averaged P wave stands at the points: large enough, agreeing
// at three in four of them and in the mean, at the even and the odd points
// alike.
bool PWaveStands(const AveragedP& p) {
    if (!(p.points >= kFewestPoints && 4 * p.agreeing >= 3 * p.points && p.t >= kAgreement &&
          p.size >= kSmallestSize))
        return false;
    for (int q = 0; q < 2; ++q)
        if (p.parity_points[q] > 0 && !(3.0 * p.parity_mean[q] >= p.mean)) return false;
    return true;
}

// Whether the averaged P wave is seen to stand nowhere between the
// lattice's points (at each quarter of the interval, over as many points
// in the T-P stretches as it needs): the atrial waves of a fibrillation
// stand at any point of a lattice whose interval holds some of their
// periods, and between its points as well.
bool NothingBetweenPoints(const GroupSums& sums, int g, const AtrialLattice& lattice) {
    for (int j = 1; j < kBetweenSteps; ++j) {
        const AveragedP p =
            AveragedPWave(sums, g, lattice.anchor + lattice.interval * j / kBetweenSteps, lattice.interval);
        if (p.points < kFewestPoints || PWaveStands(p)) return false;
    }
    return true;
}

// Step 4's averaged evidence for the lattice: the t value of the points'
// agreement where the averaged P wave stands at its points and not halfway
// between them, else 0.
Real AveragedAgreement(const GroupSums& sums, int g, const AtrialLattice& lattice) {
    const AveragedP on = AveragedPWave(sums, g, lattice.anchor, lattice.interval);
    if (!PWaveStands(on)) return 0.0;
    if (PWaveStands(AveragedPWave(sums, g, lattice.anchor + lattice.interval / 2.0, lattice.interval))) return 0.0;
    return on.t;
}

// Whether the lattice's points in the T-P stretches (those the averaged P
// wave is read at) stand at one distance from the QRS onset after them,
// within kWalkingStep, in three cycles or more: a lattice of two thirds of
// the RR interval over P waves conducted at one long PQ meets the T-P
// stretch at those P waves alone, its other points falling in the QRS and
// the T wave, and the averaged P wave stands at them; the P waves of atria
// that beat on their own meet it at the distances they walk through.
bool PointsAtOnePq(int g, const AtrialLattice& lattice) {
    const WorkArea& wa = WA();
    const int n = wa.cycles.CycleCount[g];
    int cycles = 0;
    Real nearest = 0.0, farthest = 0.0;
    for (int c = 1; c <= n; ++c) {
        const int32_t start = wa.twave.TEnd[g][c - 1];
        const int32_t end = wa.beatpass.FusedQrsOnset[g][c];
        const Real onset = static_cast<Real>(wa.points.CycleReference[g][c]);
        if (start <= 0 || end <= start || !(onset > 0.0)) continue;
        const Real lo = static_cast<Real>(start + kZeroLine + kSmoothHalf);
        const Real hi = static_cast<Real>(end - kHumpTo - kSmoothHalf);
        bool counted = false;
        for (Real k = std::ceil((lo - lattice.anchor) / lattice.interval);
             lattice.anchor + k * lattice.interval <= hi; k += 1.0) {
            const Real d = onset - (lattice.anchor + k * lattice.interval);
            if (cycles == 0 && !counted) nearest = farthest = d;
            nearest = std::fmin(nearest, d);
            farthest = std::fmax(farthest, d);
            counted = true;
        }
        if (counted) ++cycles;
    }
    return cycles >= 3 && farthest - nearest < kWalkingStep;
}

// The distance from the QRS onset after them, samples, that most of the
// lattice's points in the T-P stretches of group g lie within kWalkingStep
// of, and how many do.
Real RecurringPq(int g, const AtrialLattice& lattice, int& most) {
    const WorkArea& wa = WA();
    std::vector<Real> distances;
    for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
        const int32_t start = wa.twave.TEnd[g][c - 1];
        const int32_t end = wa.beatpass.FusedQrsOnset[g][c];
        const Real onset = static_cast<Real>(wa.points.CycleReference[g][c]);
        if (start <= 0 || end <= start || !(onset > 0.0)) continue;
        const Real lo = static_cast<Real>(start + kZeroLine + kSmoothHalf);
        const Real hi = static_cast<Real>(end - kHumpTo - kSmoothHalf);
        for (Real k = std::ceil((lo - lattice.anchor) / lattice.interval);
             lattice.anchor + k * lattice.interval <= hi; k += 1.0)
            distances.push_back(onset - (lattice.anchor + k * lattice.interval));
    }
    most = 0;
    Real recurring = 0.0;
    for (const Real d : distances) {
        int near = 0;
        for (const Real e : distances)
            if (std::fabs(e - d) < kWalkingStep) ++near;
        if (near > most) {
            most = near;
            recurring = d;
        }
    }
    return recurring;
}

// Whether the lattice's points in the T-P stretches meet P waves conducted
// at one PQ: at the distance from the QRS that two or more of them recur
// at (RecurringPq), the P wave averaged before every cycle whose T-P
// stretch holds that distance stands.  A lattice whose interval times a
// small count fills a whole number of RR intervals (two thirds or two
// fifths of two RR intervals) meets P waves conducted at one long PQ every
// few cycles, its other points falling where only the noise stands, and
// the averaged P wave may stand at it; but those P waves stand before the
// cycles it passes by as well.  The P waves of atria that beat on their
// own return to one distance only before the cycles the lattice meets
// there.
bool MeetsPWavesAtOnePq(int g, const AtrialLattice& lattice) {
    const WorkArea& wa = WA();
    int most = 0;
    const Real pq = RecurringPq(g, lattice, most);
    if (most < 2) return false;
    std::vector<int32_t> at;
    std::vector<int> parity;
    for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
        const int32_t start = wa.twave.TEnd[g][c - 1];
        const int32_t end = wa.beatpass.FusedQrsOnset[g][c];
        const Real onset = static_cast<Real>(wa.points.CycleReference[g][c]);
        if (start <= 0 || end <= start || !(onset > 0.0)) continue;
        const Real point = onset - pq;
        if (point < static_cast<Real>(start + kZeroLine + kSmoothHalf) ||
            point > static_cast<Real>(end - kHumpTo - kSmoothHalf))
            continue;
        at.push_back(RoundHalfEven(static_cast<double>(point)));
        parity.push_back(c % 2);
    }
    const GroupSums sums(g);
    return PWaveStands(AveragedPWaveAt(sums, at, parity));
}

// Whether the group's mean RR interval stands within kWalkingStep of a
// whole multiple of the lattice's interval.
bool FillsRrInterval(int g, const AtrialLattice& lattice) {
    const Real rr = WA().beatpass.GroupMeanRrInterval[g];
    const Real multiples = std::round(rr / lattice.interval);
    return multiples >= 1.0 && std::fabs(rr - multiples * lattice.interval) < kWalkingStep;
}

// Step 5 over the lattice found.
bool Dissociated(int g, const AtrialLattice& lattice) {
    const WorkArea& wa = WA();
    const Real rr = wa.beatpass.GroupMeanRrInterval[g];
    const Real pp = lattice.interval;
    if (FillsRrInterval(g, lattice)) return false;
    int steps = 0;
    for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
        const Real a = OwnPPosition(g, c - 1), b = OwnPPosition(g, c);
        if (!(a > 0.0 && b > 0.0 && LatticeDistance(lattice.anchor, pp, a) <= kOnLattice &&
              LatticeDistance(lattice.anchor, pp, b) <= kOnLattice))
            continue;
        // The PQ step over the group's mean RR interval: the P onsets are
        // measured on their own, but noise over a complex moves its QRS
        // onset by some samples, and with it the step of the cycle's PQ;
        // the ventricular rhythm searched here is regular.
        const Real own_rr = static_cast<Real>(wa.points.CycleReference[g][c] - wa.points.CycleReference[g][c - 1]);
        const Real beats = std::round(own_rr / rr);
        const Real step = std::fabs(b - a - (beats > 1.0 ? beats : 1.0) * rr);
        if (step < kWalkingStep) return false;
        ++steps;
    }
    return steps >= 2 ||
           (lattice.averaged && !PointsAtOnePq(g, lattice) && !MeetsPWavesAtOnePq(g, lattice));
}

// The trial lattice refitted by the averaged P wave within kRefitReach of
// its anchor and interval: the refit at which the points agree best with
// the averaged P wave, and that agreement's t value; empty, and 0, where it
// stands at none.
AtrialLattice AveragedRefit(const GroupSums& sums, int g, const AtrialLattice& trial, Real& agreement) {
    AtrialLattice best, shifted = trial;
    agreement = 0.0;
    for (Real da = -kRefitReach; da <= kRefitReach; da += 2.0)
        for (Real di = -kRefitReach; di <= kRefitReach; di += 1.0) {
            shifted.anchor = trial.anchor + da;
            shifted.interval = trial.interval + di;
            const Real t = AveragedAgreement(sums, g, shifted);
            if (t > agreement) {
                agreement = t;
                best = shifted;
            }
        }
    return best;
}

// Step 4 where the single positions are too few: of the trials on which
// two positions lie, the one whose averaged P wave agrees best with its
// points; empty where none stands.
AtrialLattice AveragedLattice(const GroupSums& sums, int g, const Positions& pos, int m) {
    AtrialLattice best;
    Real agreement = 0.0;
    for (int i = 1; i <= m; ++i)
        for (int j = i + 1; j <= m; ++j) {
            const Real span = std::fabs(pos[j] - pos[i]);
            for (int k = 1; span / k >= kShortestInterval; ++k) {
                AtrialLattice trial;
                trial.anchor = pos[i];
                trial.interval = span / k;
                if (trial.interval > kLongestInterval) continue;
                Refit(pos, m, trial.anchor, trial.interval);
                if (CountFits(pos, m, trial.anchor, trial.interval) < kFewestAveragedFits) continue;
                // Two or three positions within 0.024 s of their points
                // leave the interval uncertain by a few samples: the
                // averaged P wave sets it, and the anchor with it.
                Real t = 0.0;
                const AtrialLattice refit = AveragedRefit(sums, g, trial, t);
                if (t > agreement) {
                    agreement = t;
                    best = refit;
                }
            }
        }
    if (agreement > 0.0 && NothingBetweenPoints(sums, g, best)) {
        best.averaged = best.found_by_average = true;
        best.fits = CountFits(pos, m, best.anchor, best.interval);
        best.candidates = m;
    }
    return best;
}

// Whether no more than half the cycles' own P waves stand at the averaged
// PQ (within kNearAveragedPq), of at least kFewestCandidates cycles with
// one.
bool FewOwnPWavesAtAveragedPq(int g) {
    const WorkArea& wa = WA();
    const Real d0 = wa.pwave.dpq0;
    int own = 0, near = 0;
    for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
        if (!(OwnPPosition(g, c) > 0.0)) continue;
        ++own;
        if (std::fabs(static_cast<Real>(wa.pwave.CyclePq[g][c]) - d0) <= kNearAveragedPq) ++near;
    }
    return own >= kFewestCandidates && 2 * near <= own;
}

}  // namespace

bool SteadyVentricularRate() {
    const BeatPassResults& r = WA().beatresults;
    return static_cast<Real>(r.MaxHeartRate - r.MinHeartRate) <= Extended(0.1) * r.HeartRate;
}

bool NoConductingAveragedPq(int g) {
    const WorkArea& wa = WA();
    const Real pq = wa.pwave.dpq0;
    return pq == 0.0 ||
           (pq > Extended(0.5) && Extended(250.0) * pq > static_cast<Real>(wa.beatpass.GroupMeanRrInterval[g]) / 2.0);
}

bool UnsettledAveragedPq(int g) {
    return NoConductingAveragedPq(g) || static_cast<Real>(WA().pwave.dpq0) >= kLongestSettlingPq ||
           FewOwnPWavesAtAveragedPq(g);
}

bool AtrialLatticeSearched(int g) {
    const WorkArea& wa = WA();
    const BeatPassResults& r = wa.beatresults;
    // Without noise as under it: an RR interval 0.1 s short of two atrial
    // intervals walks the PQ by 0.1 s a cycle, short of the step the PQ
    // spread reads as strongly varying.
    return r.HeartRate > 0 && r.HeartRate < kSlowRate && r.RrIrregular == 0 &&
           UnsettledAveragedPq(g);
}

AtrialLattice FindAtrialLattice(int g) {
    const WorkArea& wa = WA();
    AtrialLattice best;
    if (!AtrialLatticeSearched(g)) return best;
    Positions pos;
    int m = 0;
    for (int c = 1; c <= wa.cycles.CycleCount[g] && m < kMaxCycles; ++c) {
        const Real p = OwnPPosition(g, c);
        if (p > 0.0) pos[++m] = p;
    }
    // Under noise that hides most P waves the waves taken from before the
    // cycles stand on the lattice as often as the noise lets them: where
    // the own positions leave the averaged P wave no lattice over a
    // ventricular rhythm that keeps its rate, they propose more trials to
    // it, and it alone decides (the waves of a fibrillation, whose RR
    // intervals vary, would propose many).
    Positions trials = pos;
    int mt = m;
    for (int c = 1; c <= wa.cycles.CycleCount[g] && mt < kMaxCycles; ++c) {
        const Real p = EarlierWavePosition(g, c);
        if (p > 0.0) trials[++mt] = p;
    }
    if (mt < kFewestAveragedFits) return best;
    const GroupSums sums(g);
    std::vector<AtrialLattice> tried;
    for (int i = 1; i <= m; ++i)
        for (int j = i + 1; j <= m; ++j) {
            const Real span = std::fabs(pos[j] - pos[i]);
            for (int k = 1; span / k >= kShortestInterval; ++k) {
                const Real interval = span / k;
                if (interval > kLongestInterval) continue;
                AtrialLattice trial;
                trial.anchor = pos[i];
                trial.interval = interval;
                trial.fits = CountFits(pos, m, pos[i], interval);
                tried.push_back(trial);
                if (trial.fits > best.fits || (trial.fits == best.fits && interval > best.interval)) best = trial;
            }
        }
    // A lattice at half or two thirds of the atrial interval holds every
    // point of the atrial one, and a noise excursion at one of its other
    // points makes it win by that position: the atrial lattice, holding all
    // the positions but that one, and enough of them, is kept.
    const AtrialLattice finest = best;
    for (const AtrialLattice& trial : tried) {
        if (!(trial.fits + 1 >= finest.fits && trial.fits >= kFewestFits && 4 * trial.fits >= 3 * m &&
              trial.interval > best.interval))
            continue;
        for (const Real ratio : {Real(2.0), Real(1.5)})
            if (std::fabs(trial.interval - ratio * finest.interval) <= kOnLattice) best = trial;
    }
    if (best.fits > 0) {
        Refit(pos, m, best.anchor, best.interval);
        best.fits = CountFits(pos, m, best.anchor, best.interval);
    }
    best.candidates = m;
    const bool enough = m >= kFewestCandidates && best.fits >= kFewestFits && 4 * best.fits >= 3 * m;
    if (enough) {
        best.averaged = AveragedAgreement(sums, g, best) > 0.0 && NothingBetweenPoints(sums, g, best);
        best.dissociated = Dissociated(g, best);
        // Positions within 0.024 s of their points leave the interval of a
        // lattice fitted over few of them uncertain by a few samples, enough
        // for the averaged P wave to miss the points far from the anchor:
        // the averaged P wave sets it.
        if (best.dissociated && !best.averaged) {
            Real t = 0.0;
            AtrialLattice refit = AveragedRefit(sums, g, best, t);
            if (t > 0.0 && NothingBetweenPoints(sums, g, refit)) {
                refit.averaged = true;
                refit.dissociated = Dissociated(g, refit);
                if (refit.dissociated) {
                    refit.fits = CountFits(pos, m, refit.anchor, refit.interval);
                    best = refit;
                }
            }
        }
        if (best.averaged || best.dissociated) return best;
    }
    // Over a ventricular rhythm that keeps its rate, as an escape rhythm
    // does, a lattice of single positions that neither the averaged P wave
    // holds nor a walk of the PQ through the RR intervals gives way to one
    // the averaged P wave holds; but not one whose interval fills the RR
    // interval a whole number of times: its positions, three in four of the
    // cycles' own P waves, stand at one distance from their QRS, P waves
    // conducted at one PQ (a lattice of two thirds or two fifths of the RR
    // interval meets such P waves every second cycle, and the noise at its
    // other points may let the averaged P wave stand there).
    if (enough && (!SteadyVentricularRate() || FillsRrInterval(g, best))) return best;
    AtrialLattice held = m >= kFewestAveragedFits ? AveragedLattice(sums, g, pos, m) : AtrialLattice{};
    if (!held.found_by_average && mt > m && SteadyVentricularRate()) held = AveragedLattice(sums, g, trials, mt);
    if (!held.found_by_average) return enough ? best : AtrialLattice{};
    held.dissociated = Dissociated(g, held);
    return held;
}

bool OnAtrialLattice(const AtrialLattice& lattice, long double pos, long double tolerance) {
    return lattice.interval > 0.0 && pos > 0.0 &&
           LatticeDistance(lattice.anchor, lattice.interval, pos) <= tolerance;
}

long double AtrialHumpContrast(int g, const AtrialLattice& lattice) {
    if (!(lattice.interval > 0.0)) return 0.0;
    const GroupSums sums(g);
    const Real on = AveragedPWave(sums, g, lattice.anchor, lattice.interval).size;
    Real between = 0.0;
    for (int j = 1; j < kBetweenSteps; ++j) {
        const Real size =
            AveragedPWave(sums, g, lattice.anchor + lattice.interval * j / kBetweenSteps, lattice.interval).size;
        if (size > between) between = size;
    }
    if (!(on > 0.0)) return 0.0;
    return between > 0.0 ? on / between : std::numeric_limits<Real>::infinity();
}

}  // namespace ecg
