// The regular atrial rhythm behind a slow ventricular rhythm.  Where muscle
// noise keeps every single cycle's P wave below the strong weight, or the
// PQ walks by a step too short to read as strongly varying (an RR interval
// 0.1 s short of two atrial intervals), the P waves of atria that beat on
// their own still keep
// what the noise cannot give them: they march at one P-P interval,
// whatever the PQ of the cycle they stand before, so that their PQ steps
// by one amount from cycle to cycle.  Noise excursions taken for P waves
// fall anywhere in the T-P stretch and keep no such lattice.
#pragma once

#include <cstdint>

namespace ecg {

// Positions t = anchor + k x interval (samples at 250 per second, k whole),
// found when `interval` > 0.
struct AtrialLattice {
    long double anchor = 0.0, interval = 0.0;
    int candidates = 0;  // the cycles whose P wave gave a position
    int fits = 0;        // those whose position lies on the lattice
    // The P wave averaged over the lattice's points in the T-P stretches
    // stands at most of them, and none stands halfway between them; and
    // whether that found the lattice, the single positions being too few.
    bool averaged = false, found_by_average = false;
    // The lattice's P waves walk through the RR intervals: neighbouring
    // cycles on it step their PQ by 0.04 s or more, twice at least (the
    // step taken over the mean RR interval); or the averaged P wave holds
    // it at points that stand at more than one distance from the QRS, none
    // of them one before which a P wave stands in every cycle.
    bool dissociated = false;
};

// The lattice of the cycles' own P waves in group g (their QRS onset less
// their PQ; no wave taken from before an earlier one): tried only where
// the ventricular rhythm is slow and regular and the averaged cycle keeps
// no P wave that settles the conduction.
// The interval of 0.4 to 1.2 s on which at least three positions, and
// three in four of them, lie within 0.024 s; else, or where the averaged
// P wave does not hold that one and its P waves do not walk through the RR
// intervals of a ventricular rhythm that keeps its rate, of the intervals
// on which two positions lie (over such a rhythm the waves taken for P
// waves from before their cycles among them), the one at whose points the
// signal averaged over the T-P stretches shows the P wave best (the
// lattice then `averaged`).  Empty otherwise.
AtrialLattice FindAtrialLattice(int g);

// Whether group g is searched for the lattice: the ventricular rhythm is
// slow and regular and the averaged cycle keeps no P wave that settles the
// conduction
// (UnsettledAveragedPq).
bool AtrialLatticeSearched(int g);

// Whether the averaged cycle of group g keeps no P wave that settles the
// conduction: none at a PQ that leads a complex (NoConductingAveragedPq),
// one of 0.4 s or more, or one that no more than half the cycles' own P
// waves (four at least) stand within 0.04 s of.  Behind an escape rhythm
// whose RR interval spans a simple fraction of atrial intervals (5:3, 9:4,
// 5:2) the dissociated P waves return to one distance before every second,
// third or fourth QRS, and the averaged cycle holds a P wave there, while
// the other cycles' P waves stand elsewhere; a conducted P wave stands at the
// averaged PQ in most cycles, and the lattice, dissociated only where its
// P waves walk through RR intervals that no whole number of atrial
// intervals fills, tells the two apart.
bool UnsettledAveragedPq(int g);

// Whether the averaged cycle of group g keeps no P wave at a PQ that leads
// a complex: no averaged PQ, or one longer than 0.5 s and than half the
// group's mean RR (a hump at the T waves' end of a slow rhythm).
bool NoConductingAveragedPq(int g);

// Whether the ventricular rate keeps within a tenth of its mean over the
// recording.
bool SteadyVentricularRate();

// Whether position `pos` (samples at 250 per second) lies within
// `tolerance` samples of a point of the lattice.
bool OnAtrialLattice(const AtrialLattice& lattice, long double pos, long double tolerance);

// The size of the P wave averaged at the lattice's points in the T-P
// stretches of group g against the largest one averaged at the points a
// quarter, a half and three quarters of the interval on: atria that beat
// with the lattice repeat their hump at its points only, the waves of a
// fibrillation stand at those points no higher than anywhere.  Infinite
// where nothing stands between the points, 0 where nothing stands at them.
long double AtrialHumpContrast(int g, const AtrialLattice& lattice);

}  // namespace ecg
