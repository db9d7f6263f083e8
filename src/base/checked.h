// Checked primitives shared by the whole library: the range-error failure,
// fixed arrays that keep their declared index origin and check every access,
// and narrowing / summing helpers that refuse to wrap silently.
//
// Every array of the analysis work area is declared through `CheckedArray`
// with the bounds the algorithms use (1-based leads and samples, 0-based cycle
// tables where cycle 0 is the averaged cycle).  An index outside the bounds is
// never undefined behaviour: it throws `RangeError`, which the guards of the
// request driver turn into the error result of the request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace ecg {

// The run-time range / overflow check failure of the library.
class RangeError : public std::runtime_error {
public:
    explicit RangeError(const std::string& what) : std::runtime_error(what) {}
};

[[noreturn]] void ThrowIndexError(long long index, long long lo, long long hi);
[[noreturn]] void ThrowNarrowError(long long value, const char* target);

// Fixed array indexed Lo..Hi inclusive.  Nest it for several dimensions:
// CheckedArray<CheckedArray<int16_t, 1, 70000>, 1, 12> samples; samples[lead][n].
template <typename T, long long Lo, long long Hi>
class CheckedArray {
    static_assert(Hi >= Lo, "empty checked array");

public:
    using value_type = T;
    static constexpr long long kLow = Lo;
    static constexpr long long kHigh = Hi;
    static constexpr std::size_t kCount = static_cast<std::size_t>(Hi - Lo + 1);

    T& operator[](long long i) {
        if (i < Lo || i > Hi) ThrowIndexError(i, Lo, Hi);
        return data_[static_cast<std::size_t>(i - Lo)];
    }
    const T& operator[](long long i) const {
        if (i < Lo || i > Hi) ThrowIndexError(i, Lo, Hi);
        return data_[static_cast<std::size_t>(i - Lo)];
    }

    static constexpr long long low() { return Lo; }
    static constexpr long long high() { return Hi; }
    static constexpr std::size_t size() { return kCount; }

    // Whole-array fill: every element, nested arrays included, set to v.
    // An integer row whose value has every byte alike (zero, or any value of
    // a one-byte type) is set by one memset: the same bytes as the element
    // loop, far cheaper in a build without optimisation or with the
    // address checks on every store.
    template <typename V>
    void Fill(const V& v) {
        if constexpr (std::is_class_v<T> && !std::is_same_v<T, V>) {
            for (auto& e : data_) e.Fill(v);
        } else {
            if constexpr (std::is_integral_v<T>) {
                const T t = v;
                if (sizeof(T) == 1 || t == T{0}) {
                    unsigned char byte;
                    std::memcpy(&byte, &t, 1);
                    std::memset(data_, byte, sizeof data_);
                    return;
                }
            }
            for (auto& e : data_) e = v;
        }
    }

    T* begin() { return data_; }
    T* end() { return data_ + kCount; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + kCount; }

    // Integer elements are equal exactly when their bytes are: one memcmp.
    bool operator==(const CheckedArray& o) const {
        if constexpr (std::is_integral_v<T>) return std::memcmp(data_, o.data_, sizeof data_) == 0;
        for (std::size_t i = 0; i < kCount; ++i)
            if (!(data_[i] == o.data_[i])) return false;
        return true;
    }

private:
    T data_[kCount]{};
};

// Narrowing with a check: the value must fit the target type.
template <typename To, typename From>
To CheckedNarrow(From v) {
    static_assert(std::is_integral_v<To>);
    if constexpr (std::is_floating_point_v<From>) {
        if (!(v >= static_cast<From>(std::numeric_limits<To>::min()) &&
              v <= static_cast<From>(std::numeric_limits<To>::max())))
            ThrowNarrowError(0, "integer");
        return static_cast<To>(v);
    } else {
        using Wide = std::conditional_t<std::is_signed_v<From>, long long, unsigned long long>;
        const Wide w = static_cast<Wide>(v);
        if constexpr (std::is_signed_v<From>) {
            if constexpr (std::is_signed_v<To>) {
                if (w < static_cast<long long>(std::numeric_limits<To>::min()) ||
                    w > static_cast<long long>(std::numeric_limits<To>::max()))
                    ThrowNarrowError(static_cast<long long>(w), sizeof(To) == 1 ? "int8" : sizeof(To) == 2 ? "int16" : "int32");
            } else {
                if (w < 0 || static_cast<unsigned long long>(w) > std::numeric_limits<To>::max())
                    ThrowNarrowError(static_cast<long long>(w), sizeof(To) == 1 ? "byte" : sizeof(To) == 2 ? "uint16" : "uint32");
            }
        } else {
            if (w > static_cast<unsigned long long>(std::numeric_limits<To>::max()))
                ThrowNarrowError(static_cast<long long>(w), "unsigned target");
        }
        return static_cast<To>(v);
    }
}

inline int16_t ToInt16(long long v) { return CheckedNarrow<int16_t>(v); }
inline int8_t ToInt8(long long v) { return CheckedNarrow<int8_t>(v); }
inline uint8_t ToByte(long long v) { return CheckedNarrow<uint8_t>(v); }
inline uint16_t ToWord(long long v) { return CheckedNarrow<uint16_t>(v); }
inline int32_t ToInt32(long long v) { return CheckedNarrow<int32_t>(v); }
// Heights and differences of samples kept in 16 bits: a value beyond the
// range (a rail-to-rail artefact) is held at -32767 or 32767, symmetric so
// that its magnitude is still representable.
inline int16_t SaturateInt16(long long v) {
    return static_cast<int16_t>(v < -32767 ? -32767 : (v > 32767 ? 32767 : v));
}

// Checked 32-bit arithmetic: the result must stay in the signed 32-bit range.
inline int32_t AddInt32(long long a, long long b) { return ToInt32(a + b); }
inline int32_t SubInt32(long long a, long long b) { return ToInt32(a - b); }
inline int32_t MulInt32(long long a, long long b) {
    long long r;
    if (__builtin_mul_overflow(a, b, &r)) ThrowNarrowError(0, "int32 product");
    return ToInt32(r);
}

// Integer division that never traps: a zero divisor is a range error.
inline long long CheckedDiv(long long a, long long b) {
    if (b == 0) throw RangeError("Division by zero");
    if (a == std::numeric_limits<long long>::min() && b == -1) ThrowNarrowError(0, "int64 quotient");
    return a / b;
}
inline long long CheckedMod(long long a, long long b) {
    if (b == 0) throw RangeError("Division by zero");
    if (b == -1) return 0;
    return a % b;
}

// Decimal constants of extended-precision arithmetic.  The analysis computes
// in long double, and a decimal constant there is the double nearest the
// decimal, widened: Extended(0.8) * 100 compares as slightly above 80,
// Extended(1.2) * 100 as slightly below 120.  Write such a constant as
// Extended(0.8) inside an expression, or as a double literal initialising a
// long double constant (constexpr long double kShare = 0.8;); never with an L suffix,
// the nearest long double, which decides exact ties the other way.
// Extended() also keeps a product with integer operands in long double, where
// 0.8 * 100 in double would round to exactly 80.
constexpr long double Extended(double decimal) { return decimal; }

}  // namespace ecg
