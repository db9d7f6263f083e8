#include "base/checked.h"

namespace ecg {

void ThrowIndexError(long long index, long long lo, long long hi) {
    throw RangeError("Range check error: index " + std::to_string(index) + " outside " +
                     std::to_string(lo) + ".." + std::to_string(hi));
}

void ThrowNarrowError(long long value, const char* target) {
    throw RangeError("Range check error: value " + std::to_string(value) + " does not fit " + target);
}

}  // namespace ecg
