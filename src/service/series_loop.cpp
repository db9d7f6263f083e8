#include "service/series_loop.h"

#include "service/processor.h"

namespace ecg {

// Interim: the items of the series are not yet analysed one by one.
void fillDinamicParams(TCGMProcessor&) {}

}  // namespace ecg
