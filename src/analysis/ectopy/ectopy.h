// Entry points of the ectopy analyses: the relabelling steps that
// FinishAnalysis runs, in its order, and the analyses of the ectopy
// sequence with the form comparisons they share.  All work on the work area.
//
// Names.  Two of the analyses are also described under other names; the
// first column is the name used here.
//
//   name used here                          also known as
//   --------------------------------------  ------------------------------
//   ClassifyAberrantExtrasystoles           ClassifySupraventricularExtrasystoles
//   ClassifyNarrowComplexExtrasystoles      DetectRepeatingExtrasystoles
#pragma once

#include <cstdint>
#include <vector>

namespace ecg {

// Premature cycles relabelled from the RR tests.
void RelabelPrematureCycles();
// Cycles relabelled from the pacemaker-migration marks.
void RelabelFromMigrationMarks();
// Relabelling rules interleaved with the ectopy analyses.
void RunEctopySequence();
// Ectopy codes of a record without ectopic cycles.
void SetCodesWithoutEctopy();

// Deflection of the lead's ST-T segment in the cycle, signal units (0 =
// nothing measured); also kept in SegmentDeflectionValue.
int16_t SegmentDeflection(int16_t group, int16_t lead, int16_t cycle);
// Grades the cycle's leads against the reference cycle (0 = the averaged
// cycle's lead rows).
void CompareCycleMorphology(int16_t group, int16_t cycle, int16_t reference, int16_t& total, int16_t& deviating,
                            int16_t& similar);
// 1 when the cycle's form agrees with the group's, 0 when it deviates.
int16_t CountLeadPolarities(int16_t group, int16_t cycle);
// Keeps the premature cycles of status 4 ventricular, gives the others a
// form status (0, 7..11) and sets VentricularEctopyCode.
void CheckPrematurity();
// return_pass 0: with the pass that turns aberrant cycles back.
void DetectAberrantCycles(uint8_t return_pass);
void FindVentricularEpisode();
// Under muscle noise over the complexes, ventricular-kind single cycles
// without a ventricular complex of their own are set aside.
void SetAsideNoisePeaksAmongVentricularCycles();
// The group's dominant complex: each lead's median over the lead vectors of
// its normal cycles (as BeatLeadVector gives them); empty where fewer than
// three normal cycles have one.
std::vector<double> DominantLeadVector(int16_t group);
// Under muscle noise over the complexes, supraventricular cycles that are
// noise peaks standing within one step of the beats go aside, and those
// whose main peaks keep the step of the beats (the beats' own, moved or
// deformed by the noise) turn back to normal.
void SetAsideNoisePeaksAmongSupraventricularCycles();
// Under muscle noise over the complexes, cycles of ventricular kind that
// stand where a beat is due turn back to normal, and those that stand
// between two beats one step apart without a complex as large as the
// dominant one go aside.
void SetAsideNoisePeaksAmongVentricularCyclesBetweenBeats();
void FindDominantEctopicClass();
void FindSupraventricularEpisode();
void ClassifyVentricularExtrasystoles();
void ClassifyAberrantExtrasystoles();
void ClassifyNarrowComplexExtrasystoles();

}  // namespace ecg
