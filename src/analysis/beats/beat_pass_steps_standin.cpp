// Stand-ins for the beat-pass steps of QRS fusion, isoline reference and
// shape test, and of the lead processing order with the QRS relocation.
// Each leaves the beat tables as it finds them and never refuses the ECG:
// the stages after the beat pass need no more of them.
#include "analysis/beats/beat_pass.h"

namespace ecg {

void OrderLeadsAndRelocateQrs(int16_t) {}
void FusePointAcrossLeads(int16_t, int16_t) {}
void ChooseIsolineReference(int16_t, int16_t, int16_t) {}
void CheckBeatShapes(int16_t, int16_t) {}

}  // namespace ecg
