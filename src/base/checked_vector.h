// Checked element access of a growable list (the items of a series, their
// snapshots): an index outside the list throws `RangeError` as the fixed
// arrays do.
#pragma once

#include <cstddef>
#include <vector>

#include "base/checked.h"

namespace ecg {

template <typename T>
T& ItemAt(std::vector<T>& v, long long k) {
    if (k < 0 || k >= static_cast<long long>(v.size())) ThrowIndexError(k, 0, static_cast<long long>(v.size()) - 1);
    return v[static_cast<std::size_t>(k)];
}

template <typename T>
const T& ItemAt(const std::vector<T>& v, long long k) {
    if (k < 0 || k >= static_cast<long long>(v.size())) ThrowIndexError(k, 0, static_cast<long long>(v.size()) - 1);
    return v[static_cast<std::size_t>(k)];
}

}  // namespace ecg
