// The lattice of a regular atrial rhythm under muscle noise (see
// atrial_lattice.h).  The search, per group:
//   1. the gate: most of the group's leads carry broadband noise, the
//      ventricular rhythm is slow and regular, the averaged PQ is 0;
//   2. every cycle with a P wave of its own gives a P position, its QRS
//      onset less its PQ;
//   3. every pair of positions and every whole count of intervals between
//      them give a trial interval of 0.4 to 1.2 s; the trial on which most
//      positions lie wins, of equal ones the longest interval (a lattice's
//      sub-multiples hold all its points);
//   4. the winner is refitted by least squares over the positions it
//      holds and kept when enough of them lie on it;
//   5. the lattice's P waves are dissociated from the ventricles when the
//      RR interval stands 0.04 s or more from every whole multiple of the
//      atrial interval, and neighbouring cycles on the lattice step their
//      PQ by that much, twice at least (three points on a lattice of free
//      interval are soon found among noise excursions; a walk of the PQ
//      over three cycles is not).
#include "analysis/pwave/atrial_lattice.h"

#include <cmath>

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
// Ventricular rates below this are slow, per minute.
constexpr int kSlowRate = 60;
// The PQ step of P waves that walk through the RR intervals, samples.
constexpr Real kWalkingStep = 10.0;

using Positions = CheckedArray<Real, 1, kMaxCycles>;

// Whether most of the group's leads carry broadband noise between the beats.
bool MostLeadsNoisy(int g) {
    const WorkArea& wa = WA();
    int noisy = 0;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k)
        if (wa.noise.NoiseLevel[LeadOfSlot(g, k)] >= kBroadbandNoiseLevel) ++noisy;
    return 2 * noisy > wa.layout.ChannelsPerGroup;
}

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

// The position of the cycle's own P wave, samples at 250 per second; 0
// without one.
Real OwnPPosition(int g, int c) {
    const WorkArea& wa = WA();
    const int32_t onset = wa.points.CycleReference[g][c];
    const float pq = wa.pwave.CyclePq[g][c];
    if (wa.cycles.CycleStatus[g][c] >= 2 || wa.pwave.CyclePFromHump[g][c] == kPFromEarlierWave || onset <= 0 ||
        !(static_cast<Real>(pq) > Extended(0.05)))
        return 0.0;
    const Real p = static_cast<Real>(onset) - Extended(250.0) * static_cast<Real>(pq);
    return p > 0.0 ? p : 0.0;
}

// Step 5 over the lattice found.
bool Dissociated(int g, const AtrialLattice& lattice) {
    const WorkArea& wa = WA();
    const Real rr = wa.beatpass.GroupMeanRrInterval[g];
    const Real pp = lattice.interval;
    const Real multiples = std::round(rr / pp);
    if (!(std::fabs(rr - multiples * pp) >= kWalkingStep)) return false;
    int steps = 0;
    for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
        const Real a = OwnPPosition(g, c - 1), b = OwnPPosition(g, c);
        if (!(a > 0.0 && b > 0.0 && LatticeDistance(lattice.anchor, pp, a) <= kOnLattice &&
              LatticeDistance(lattice.anchor, pp, b) <= kOnLattice))
            continue;
        const Real step = Extended(250.0) * std::fabs(static_cast<Real>(wa.pwave.CyclePq[g][c]) -
                                                      static_cast<Real>(wa.pwave.CyclePq[g][c - 1]));
        if (step < kWalkingStep) return false;
        ++steps;
    }
    return steps >= 2;
}

}  // namespace

AtrialLattice FindAtrialLattice(int g) {
    const WorkArea& wa = WA();
    AtrialLattice best;
    const BeatPassResults& r = wa.beatresults;
    if (!(wa.pwave.dpq0 == 0.0f && MostLeadsNoisy(g) && r.HeartRate > 0 && r.HeartRate < kSlowRate &&
          r.RrIrregular == 0))
        return best;
    Positions pos;
    int m = 0;
    for (int c = 1; c <= wa.cycles.CycleCount[g] && m < kMaxCycles; ++c) {
        const Real p = OwnPPosition(g, c);
        if (p > 0.0) pos[++m] = p;
    }
    if (m < kFewestCandidates) return best;
    for (int i = 1; i <= m; ++i)
        for (int j = i + 1; j <= m; ++j) {
            const Real span = std::fabs(pos[j] - pos[i]);
            for (int k = 1; span / k >= kShortestInterval; ++k) {
                const Real interval = span / k;
                if (interval > kLongestInterval) continue;
                const int fits = CountFits(pos, m, pos[i], interval);
                if (fits > best.fits || (fits == best.fits && interval > best.interval)) {
                    best.fits = fits;
                    best.anchor = pos[i];
                    best.interval = interval;
                }
            }
        }
    if (best.fits > 0) {
        Refit(pos, m, best.anchor, best.interval);
        best.fits = CountFits(pos, m, best.anchor, best.interval);
    }
    best.candidates = m;
    if (!(best.fits >= kFewestFits && 4 * best.fits >= 3 * m)) return AtrialLattice{};
    best.dissociated = Dissociated(g, best);
    return best;
}

bool OnAtrialLattice(const AtrialLattice& lattice, long double pos, long double tolerance) {
    return lattice.interval > 0.0 && pos > 0.0 &&
           LatticeDistance(lattice.anchor, lattice.interval, pos) <= tolerance;
}

}  // namespace ecg
