/*
 * Supplies the series-item step as a no-op, leaving both parameter blocks untouched.
 */
#include "conclusion/dynamics/dynamics.h"

namespace ecg {

void ConcludeSeriesItem(const TDinamicParams*, TDinamicParams&) {}

}  // namespace ecg
