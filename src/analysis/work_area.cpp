#include "analysis/work_area.h"

namespace ecg {

WorkArea& WA() {
    // Static storage: the signal arrays are far too large for a stack.
    static WorkArea area;
    return area;
}

}  // namespace ecg
