// The fast rhythm of wide complexes: a ventricular tachycardia, or a
// fibrillation conducted with wide complexes, whose beats the detection
// finds at 130 per minute or more.
//
// At such rates the T wave of one beat runs into the next complex and no
// P wave stands before it: the cycle-by-cycle delineation fails on most
// beats of the main leads, the averaged cycles of some leads come out flat,
// and the P-wave search finds no cycle to work in.  The checks that refuse
// an ECG for too few normal complexes (the delineation's main-lead count,
// the P-wave cycles, the final stage's unclear leads) let such a recording
// through, so that it is read on the beats the detection found; the rhythm
// then carries the reading, nothing else is read off its complexes (the
// default tables' ventricular_rhythm rule).  Noise taken for complexes
// gives beats of every width, narrow ones among them, and is not such a
// rhythm; nor are the peaks of muscle noise, however wide and fast: each
// electrode's noise peaks on its own, of either sign, so that no complex
// repeats in the leads from beat to beat as a heart's does.
#pragma once

#include <cstdint>
#include <vector>

namespace ecg {

// Sets BeatPassResults::FastWideRhythm at the end of the beat pass: every
// lead group beats at 130 per minute or more (its mean RR at most 115
// samples), at least half its beats have a fused QRS onset and end (a beat
// left without an onset because the fused end of the beat before it reaches
// within 20 samples of its place one RR on is not counted), nine in ten of
// their widths or more and their median are 0.12 s (30 samples) or more (in
// a recording of several lead groups, 0.10 s or more in the groups other
// than one that shows them 0.12 s: leads that see a left bundle-branch
// form's complex as one broad R measure it cut short where the T waves run
// into it; or there, where the complex repeats, a third of the measured
// beats or more whose fused end takes the next complex's onset, their median
// width 0.12 s or more; or, in a group of four recorded leads or fewer whose
// complex and wave both repeat, three in four of the widths and their median
// 0.10 s or more, however they spread; or, in a group half of whose beats or
// more have no fused onset, whatever their widths), and at least three in four of those
// widths lie from a fifth below the median to a half above it (or, the
// widths of beats whose fused end takes the next complex's onset counted
// with them, the T wave they crossed lengthening them past it), or so about
// their lower quartile where the median width reaches the median interval
// between the beats (those widths counted with them as well) or where the
// fused ends keep the rhythm's interval more closely than the onsets (one
// complex repeating from beat to beat, some lengthened by a dissociated P
// wave or the preceding T wave fused onto its onset or end, most of them
// where that T wave runs into the next complex), or, where the fused ends
// run on over the T wave after a terminal R' and stop anywhere along it, the
// lower quartile as well 0.12 s or more, the narrowest width at most half
// the median interval between the beats, the median past that half, and
// three in four of the widths from a fifth below the lower quartile to one
// interval and 20 samples past it (and then only the second of the two tests
// below, the wave of the beat before, counts), and at least three in four of
// those beats show the group's complex: their lead vector (in each lead of
// the group the largest departure from the value at the fused onset, with
// its sign, between the fused onset and end) has a cosine of 0.7 or more
// with the median vector (each lead's median over the beats), or at least
// three in four of them show the wave of the measured beat before them: one
// mean RR of the group's leads from the fused onset, each lead less its
// mean, has a cosine of 0.7 or more with the same stretch of that beat at
// their best alignment (within half an RR).  The second holds where the T
// wave runs into the next complex and the fused onset lands now on the
// complex, now on the wave before it, and for complexes that change slowly
// from beat to beat.  A group whose one complex repeats (the median lead
// vector, three in four beats) with its wave from beat to beat, and a third
// of whose measured beats or more took the next complex's onset with their
// fused end (their median width 0.12 s or more), holds whatever the other
// widths, where its complex averaged over the beats from their apices
// spreads half its energy over 9 samples (36 ms) or more
// (AveragedComplexSpan): at 300 per minute the end walk of the other beats
// stops anywhere short of the T wave, down to a few samples past the onset.  A group whose complex turns its axis from beat to beat
// (a polymorphic ventricular tachycardia) holds as well where the median
// interval between its beats is 115 samples or less, its widths pass the
// same tests (or, where its beats show no median complex, three in four of
// its widths and their median are 0.12 s or more, however they spread: in a
// group of a few leads the turning complex measures short once a turn; in a
// group of four recorded leads or fewer, where it measures short over much
// of the turn, half its widths and their median), three in four of its
// measured beats show the wave of the beat before them, one median interval
// matched as above, at a cosine of 0.5 or more (or, where three in four of
// the intervals between its beats lie within a quarter of their median,
// three in four of the beats whose neighbour before them is measured, at
// 0.45 or more, a beat whose onset the fused end of the beat before it took
// counted as measured, its wave read from that onset), and the beats are
// more alike to the beat before them than to the one two before (complexes
// flipping between two forms are not).
// Where `aligned_step` is given (the step a group's waves keep at their best
// alignment, samples, 0 where none), a turning complex whose beats found
// keep no step holds with a fast step of its waves shorter than the median
// interval between those beats (the detection missed complexes between
// them); the beat pass marks without it.
using AlignedStepOfGroup = int32_t (*)(int16_t group);
void MarkFastWideRhythm(AlignedStepOfGroup aligned_step = nullptr);

// The mark's evidence over the beats found so far: what MarkFastWideRhythm
// sets, read once the beats are fused (the refusal for too few normal
// beats reads it before the rhythm of the groups is tested).
bool FastWideRhythmEvidence(AlignedStepOfGroup aligned_step = nullptr);

// Clears the mark where a group's complex averaged over the beats is
// narrow: a wide-QRS rhythm needs complexes wide in the averaged cycle, not
// beats widened by noise.  Muscle noise standing over the complexes
// (MuscleNoiseOverComplexes, once the noise levels are measured) holds the
// onset and end walks of single beats past a narrow complex at its
// excursions, so that a sinus tachycardia's beats measure 0.12 to 0.20 s,
// while its complex averaged over the beats holds half its energy within
// 24 ms of its apex (a ventricular complex spreads it over 48 ms and more):
// there that span alone clears the mark.  A lighter tremor (TremorBetweenBeats)
// over fewer leads than most, or in leads whose swing between the beats is
// left unmeasured at 150 per minute and more, widens the single beats of a
// narrow flutter conducted 2:1 alike, their fused ends taking the flutter
// wave beside the complex; there the averaged complex must be narrow by its
// extent as well (AveragedComplexWidth below 88 ms).  A clean recording
// keeps its mark.
void ReviewFastWideRhythmOnAveragedComplexes();

// A tremor stands between the beats of every lead group: the median over
// the beat intervals of the broadband scatter (the median bend of each
// lead's samples, the median over the group's leads) from the fused end
// of one beat to the onset of the next is 20 microvolts or more, where the
// smooth T and flutter waves of a clean recording bend 10 at most.  Read
// at any rate: it needs no T-P stretch.
bool TremorBetweenBeats();

// The median fused QRS width of the group's beats that have both points,
// samples at 250 per second (the lower of the two middle ones of an even
// count; 0 where no beat is measured).
int32_t MedianFusedQrsWidth(int16_t group);

// The span about the apex of the group's averaged complex that holds half
// its energy, samples at 250 per second; 0 where fewer than three measured
// beats give one.
int32_t AveragedComplexSpan(int16_t group);

// The width of the group's averaged complex, samples at 250 per second (0
// where fewer than three measured beats give one): the beats averaged from
// their apex as for the span above over 0.16 s on each side (four tenths of
// the mean RR where that is shorter), the first to the last sample within
// 0.1 s of the apex whose energy is a tenth of the peak's or more.  Averaged
// over the recording, the width stands under muscle noise that stops the
// onset and end walks of single beats at its excursions.
int32_t AveragedComplexWidth(int16_t group);

// Every lead group's averaged complex is wide (AveragedComplexWidth 88 ms
// or more): the complexes of a bundle-branch block or a ventricular rhythm,
// never a narrow complex widened by noise.
bool AveragedComplexesWide();

// The mark of the ECG being analysed (false before the beat pass ran).
bool FastWideRhythm();

// The recording's complexes turn from beat to beat: in no lead group do
// the measured beats repeat one median lead vector (three in four of them
// at a cosine of 0.7 or more with it), as the complexes of a polymorphic
// ventricular tachycardia twist about the baseline.  A flutter conducts one
// complex, whatever waves run into its edges.
bool NoGroupRepeatsItsComplex();

// Sets BeatPassResults::NoRepeatingComplex at the end of the beat pass:
// in every lead group (of three leads or more, with three measured beats or
// more) no complex repeats among the beats: for no beat does one measured
// beat in three or more have a lead vector (as for the mark above) whose
// cosine with its own is 0.7 or more.  The beats of a heart repeat their
// complex among extrasystoles, in a bigeminy, under pre-excitation that
// varies; the peaks of noise taken for complexes do not.
void MarkRepeatingComplex();

// The lead vector of beat `cycle` of `group` (as for the mark above), in
// signal units, one entry per lead of the group; empty where the beat has
// no fused QRS onset or no end after it.
std::vector<double> BeatLeadVector(int16_t group, int16_t cycle);

// The beats of `group` spread in size as the peaks of a disorganised
// ventricular wave do: of ten measured beats or more, the largest tenth's
// lead vectors (BeatLeadVector, their sizes the roots of the squared
// entries) are 1.6 times the size of the smallest tenth's or more.  The
// complexes of a heart's rhythm conducted with a bundle-branch block keep
// their size from beat to beat (the tenths within 1.3 of one another, a
// fibrillation's irregular intervals notwithstanding); the undulation of a
// ventricular fibrillation swells and fades.
bool BeatSizesSpreadAsAnUndulation(int16_t group);

// Two lead vectors of one group side by side (one entry per lead each): the
// products their cosine and their sizes (the roots of the squared entries)
// are compared by.
struct ComplexComparison {
    double dot = 0, own = 0, reference = 0;
    // The cosine of the two is `cosine` or more.
    bool Like(double cosine) const;
    // The first is `share` of the reference's size or more.
    bool Reaches(double share) const { return own >= share * share * reference; }
};
// `v` against `reference`; all products 0 where the lengths differ.
ComplexComparison CompareComplexes(const std::vector<double>& v, const std::vector<double>& reference);
// The two lead vectors show one complex: their cosine is 0.7 or more.
bool SameComplex(const std::vector<double>& a, const std::vector<double>& b);

// The complex the group's `cycles` share: each lead's median over their
// lead vectors (BeatLeadVector); empty where fewer than three of them have
// one.
std::vector<double> MedianLeadVector(int16_t group, const std::vector<int16_t>& cycles);

// The beats of the group's repeating complex: the measured beat whose lead
// vector (BeatLeadVector) the most measured beats show (a cosine of 0.7 or
// more, the beat itself counted), and every measured beat that shows it, in
// their order; empty where fewer than three beats, or fewer than one in
// three of the measured beats, show it (as MarkRepeatingComplex counts), and
// in a group of fewer than three leads.  A heart's beats repeat their
// complex under muscle noise that moves their measured width and onset;
// the noise peaks detected between them repeat none.
std::vector<int16_t> BeatsOfTheRepeatingComplex(int16_t group);

// The vector `reference` is shown (a cosine of 0.7 or more) by at least one
// in three of the group's measured beats.
bool ShownByAThirdOfTheBeats(int16_t group, const std::vector<double>& reference);

// The heart's interval under noise peaks taken for beats (samples at 250 per
// second): the median, over the successive beats of the repeating complex
// of every lead group (BeatsOfTheRepeatingComplex) that have only noise
// peaks between them, of the stretch from one's QRS onset to the next's.
// A noise peak shows no complex of the heart's and is smaller than it
// (under 0.9 of its size; a ventricular extrasystole under the same noise
// is as large or larger), and splits the heart's interval in two; joined
// over it, the interval comes back.  0 where no such stretch holds a noise
// peak.
int32_t HeartIntervalOverNoisePeaks();

// The stretches HeartIntervalOverNoisePeaks takes its median of, group by
// group in the beats' order; empty where no stretch holds a noise peak.
std::vector<int32_t> HeartStretchesOverNoisePeaks();

// Muscle noise over a heart's complexes: the inter-beat swing of most leads
// (LeadNoiseMeasures::NoiseLevel, as the T-wave stage leaves it) is 60
// microvolts or more, where a quiet lead's is 10 to 30.  Read after the
// T-wave stage.
bool MuscleNoiseOverComplexes();

// The leads whose inter-beat swing is that of muscle noise over the
// complexes (60 microvolts or more).
int LeadsUnderMuscleNoise();

// The inter-beat swing (LeadNoiseMeasures::NoiseLevel, signal units) that
// most leads (more than half of them) reach; 0 without leads.
int16_t SwingOfMostLeads();

}  // namespace ecg
