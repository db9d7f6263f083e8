#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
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

namespace {

// Fills the array with v, then checks every element against v as the
// element-wise assignment converts it, and that == agrees with the
// element-wise comparison against a copy changed in one element.
template <typename T, typename V>
void ExpectFillAndEqualityAsTheLoop(V v) {
    using Row = CheckedArray<T, 1, 9>;
    CheckedArray<Row, 0, 3> a;
    for (long long r = 0; r <= 3; ++r)
        for (long long i = 1; i <= 9; ++i) a[r][i] = static_cast<T>(r * 10 + i);
    a.Fill(v);
    T expected{};
    expected = v;
    for (long long r = 0; r <= 3; ++r)
        for (long long i = 1; i <= 9; ++i) EXPECT_EQ(a[r][i], expected) << +v << " " << r << "," << i;
    auto b = a;
    EXPECT_TRUE(a == b) << +v;
    for (long long r = 0; r <= 3; ++r)
        for (long long i : {1LL, 5LL, 9LL}) {
            auto c = a;
            c[r][i] = static_cast<T>(expected + 1);
            EXPECT_FALSE(a == c) << +v << " " << r << "," << i;
            EXPECT_FALSE(c[r] == a[r]) << +v << " " << r << "," << i;
            EXPECT_TRUE(c[r == 0 ? 1 : 0] == a[r == 0 ? 1 : 0]) << +v << " " << r << "," << i;
        }
}

}  // namespace

// A whole-array fill sets every element of every nested row to the value as
// assigning it would convert it (zero, negative, wide, one-byte values), and
// equality is that of every element.
TEST(CheckedCopy, FillAndEqualityMatchTheElementLoop) {
    for (int v : {0, 1, -1, 255, -32768, 32767, 0x0101})
        ExpectFillAndEqualityAsTheLoop<int16_t>(static_cast<int16_t>(v));
    for (int v : {0, 7, -1, 200, 256, 0x1234})
        ExpectFillAndEqualityAsTheLoop<uint8_t>(static_cast<uint8_t>(v));
    for (long long v : {0LL, -2LL, 70000LL, 0x01010101LL}) ExpectFillAndEqualityAsTheLoop<int32_t>(v);
    for (int v : {0, 3, -3}) ExpectFillAndEqualityAsTheLoop<float>(v);
    // Signed zeros and not-a-number compare as the element loop compares them.
    CheckedArray<float, 1, 4> z, m;
    z.Fill(0.0f);
    m.Fill(-0.0f);
    EXPECT_TRUE(z == m);
    m[2] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(m == m);
}
