// The words for the values of the coded properties of the measurement
// record, as the coded-property explanations print them.  Properties 1..15
// are per-lead codes, 16..49 the whole-ECG codes 1..34.
//
//   property                                 slots (base + value)  values
//   ---------------------------------------  --------------------  ------
//   1, 3..8 wave shapes                      643 +                 1..11
//   2, 22, 26, 27, 29, 33, 38, 42, 43, 48    685 + (no/yes/marked)  1..3
//   9 atrial waves                           707 +                 1..5
//   10, 11 sharpness                         679 +                 1..2
//   12 ST shape                              717 +                 1..5
//   13 ST convexity                          723 +                 1..3
//   14 repolarisation                        689 +                 1..6
//   15 T symmetry                            727 +                 1..2
//   16 sex                                   673 +                 1..2
//   17 axis class                            656 +                 0..8
//   18 blood pressure                        676 +                 0..2
//   19, 20 diagnosis                         (no names: empty)     1..22
//   21 rhythm                                628 +                 0..15
//   23 episode rhythm                        974 +                 0..6
//   24 arrhythmia                            703 +                 1..3
//   25 electrical position                   666 +                 0..6
//   28 medication                            957 +                 1..9
//   30 transition zone                       "V" + chest lead      any
//   31 constitution                          730 +                 0..2
//   32, 36, 41 extrasystole counts           967 +                 1..6
//   34, 39, 44 extrasystole timing           695 +                 1..4
//   35, 40, 45 escape beats                  985 +                 1..4
//   37 polytopy                              699 +                 1..4
//   46 pre-excitation                        981 +                 1..4
//   47 brady/tachy                           681 +                 1..3
//   49 AV conduction ratio N:1               713 +                 1..4 (listed)
#include <string>

#include "base/checked.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "conclusion/statements/explanation_printers.h"
#include "conclusion/statements/explanation_texts.h"

namespace ecg {
namespace {

struct ValueRun {
    int base;   // slot of value 0
    int first;  // lowest value with a text
    int last;   // highest value with a text
};

constexpr int kTransitionZoneProperty = 30;
constexpr int kConductionRatioProperty = 49;
constexpr int kDiagnosisNames = 22;  // names of up to 35 characters, all empty

ValueRun RunOf(int32_t property) {
    switch (property) {
    case 1: case 3: case 4: case 5: case 6: case 7: case 8: return {643, 1, 11};
    case 2: case 22: case 26: case 27: case 29: case 33: case 38: case 42: case 43: case 48: return {685, 1, 3};
    case 9: return {707, 1, 5};
    case 10: case 11: return {679, 1, 2};
    case 12: return {717, 1, 5};
    case 13: return {723, 1, 3};
    case 14: return {689, 1, 6};
    case 15: return {727, 1, 2};
    case 16: return {673, 1, 2};
    case 17: return {656, 0, 8};
    case 18: return {676, 0, 2};
    case 21: return {628, 0, 15};
    case 23: return {974, 0, 6};
    case 24: return {703, 1, 3};
    case 25: return {666, 0, 6};
    case 28: return {957, 1, 9};
    case 31: return {730, 0, 2};
    case 32: case 36: case 41: return {967, 1, 6};
    case 34: case 39: case 44: return {695, 1, 4};
    case 35: case 40: case 45: return {985, 1, 4};
    case 37: return {699, 1, 4};
    case 46: return {981, 1, 4};
    case 47: return {681, 1, 3};
    case 49: return {713, 1, 4};
    default: ThrowIndexError(property, 1, 49);
    }
}

}  // namespace

std::string CodedValueText(int32_t property, int32_t v, bool found) {
    if (property == 19 || property == 20) {
        if (v < 1 || v > kDiagnosisNames) ThrowIndexError(v, 1, kDiagnosisNames);
        return std::string();
    }
    if (property == kTransitionZoneProperty) return "V" + IntToStrPadded(v, 0);
    if (property == kConductionRatioProperty && found) {
        if (v < 1) ThrowIndexError(v, 1, 4);
        return v > 1 ? IntToStrPadded(v, 0) + ":1" : Phrase(explain::kAbsentValue);
    }
    const ValueRun run = RunOf(property);
    if (v < run.first || v > run.last) ThrowIndexError(v, run.first, run.last);
    return Phrase(run.base + v);
}

}  // namespace ecg
