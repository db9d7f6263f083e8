// Copy of an index range between two checked arrays with one check for the
// whole range instead of one per element.  It fails as the element-wise loop
// `for (x = first; x <= last; ++x) to[x] = from[x];` would: the elements
// before the first bad index are copied, then the same RangeError (that
// index, the bounds of the array whose access fails first, the source's
// read coming before the target's write) is thrown.
#pragma once

#include <algorithm>

#include "base/checked.h"

namespace ecg {

template <typename To, typename From>
void CopyCheckedRange(To& to, const From& from, long long first, long long last) {
    if (first > last) return;
    if (first < From::low()) ThrowIndexError(first, From::low(), From::high());
    if (first < To::low()) ThrowIndexError(first, To::low(), To::high());
    const long long end = std::min({last, From::high(), To::high()});
    if (first <= end) std::copy(&from[first], &from[first] + (end - first + 1), &to[first]);
    if (end < last) {
        const long long bad = std::max(first, end + 1);
        if (bad > From::high()) ThrowIndexError(bad, From::low(), From::high());
        ThrowIndexError(bad, To::low(), To::high());
    }
}

// Read access to the elements of a checked array whose index range a loop
// has checked once (Covers) or that an earlier checked access has proven:
// element i without a check of its own, the same element the checked access
// reads.
template <typename Array>
class CheckedRangeView {
public:
    CheckedRangeView(const Array& a, long long first) : base_(&a[first]), first_(first) {}
    const typename Array::value_type& operator[](long long i) const { return base_[i - first_]; }

    // Whether first..last all lie inside the array's bounds.
    static bool Covers(long long first, long long last) { return first >= Array::low() && last <= Array::high(); }

private:
    const typename Array::value_type* base_;
    long long first_;
};

}  // namespace ecg
