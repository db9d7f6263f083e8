#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/checked_copy.h"

using namespace ecg;

namespace {

// The element-wise loop the range copy stands for: its failure text, or "".
template <typename To, typename From>
std::string LoopCopy(To& to, const From& from, long long first, long long last) {
    try {
        for (long long x = first; x <= last; ++x) to[x] = from[x];
    } catch (const RangeError& e) {
        return e.what();
    }
    return "";
}

template <typename To, typename From>
std::string RangeCopy(To& to, const From& from, long long first, long long last) {
    try {
        CopyCheckedRange(to, from, first, last);
    } catch (const RangeError& e) {
        return e.what();
    }
    return "";
}

template <typename To>
void ExpectSameAsLoop() {
    CheckedArray<int16_t, 1, 10> from;
    for (int i = 1; i <= 10; ++i) from[i] = static_cast<int16_t>(7 * i);
    // Every range around both arrays' bounds, empty and reversed ones too.
    for (long long first = -2; first <= 14; ++first)
        for (long long last = -2; last <= 14; ++last) {
            To a, b;
            const std::string loop = LoopCopy(a, from, first, last);
            const std::string range = RangeCopy(b, from, first, last);
            EXPECT_EQ(range, loop) << first << ".." << last;
            EXPECT_TRUE(a == b) << first << ".." << last;
        }
}

}  // namespace

// The copy and its failure (the index, whose bounds, the part copied before)
// equal those of the element-wise loop, for a target that starts before,
// after or with the source and ends before or after it.
TEST(CheckedCopy, RangeCopyEqualsTheElementLoop) {
    ExpectSameAsLoop<CheckedArray<int16_t, 2, 12>>();
    ExpectSameAsLoop<CheckedArray<int16_t, 0, 8>>();
    ExpectSameAsLoop<CheckedArray<int16_t, 1, 10>>();
}

// A range view covers exactly the ranges whose every index the checked
// access accepts, and reads the element the checked access reads (the view
// may start anywhere inside the array).
TEST(CheckedCopy, RangeViewReadsTheCheckedElements) {
    using Array = CheckedArray<int16_t, 2, 12>;
    Array a;
    for (int i = 2; i <= 12; ++i) a[i] = static_cast<int16_t>(-5 * i);
    for (long long first = -1; first <= 14; ++first)
        for (long long last = first; last <= 14; ++last) {
            bool every = true;
            for (long long x = first; x <= last; ++x) {
                try {
                    (void)a[x];
                } catch (const RangeError&) {
                    every = false;
                }
            }
            EXPECT_EQ(CheckedRangeView<Array>::Covers(first, last), every) << first << ".." << last;
            if (!every) continue;
            const CheckedRangeView<Array> view(a, first);
            for (long long x = first; x <= last; ++x) {
                EXPECT_EQ(view[x], a[x]) << x;
                EXPECT_EQ(&view[x], &a[x]) << x;
            }
        }
}
