/*
 * Converts lengths, counts and times into device units or text, and loads the first fixed-size
 * record of a patient file into memory. Both readers share one routine that copies raw bytes, so
 * the destination's packed layout has to match the file byte for byte. Conversions report a bad
 * range by exception, the readers by errno value.
 */
#include "records/shared_declarations.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>

#include "base/rounding.h"
#include "records/patient_info.h"

namespace ecg {

int32_t MmToDeviceUnits(double mm, double unitsPerInch) {
    const int32_t units = RoundHalfEven(mm * unitsPerInch / 25.4);
    // Tested after rounding, so a tiny negative length that rounds to 0 passes.
    if (units < 0) throw RangeError("Range check error: " + std::to_string(units) + " device units");
    return units;
}

double DeviceUnitsToMm(int32_t units, double unitsPerInch) { return units * 25.4 / unitsPerInch; }

namespace {

std::string PadLeft(uint32_t value, int width, char pad) {
    std::string s = std::to_string(value);
    // Text already at or over the width is returned whole, never cut.
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), pad);
    return s;
}

// Reads the first `size` bytes of a file; 0 or the errno of the failing step.
int ReadFirstRecord(const std::string& path, void* out, std::size_t size) {
    // Cleared because a file that is merely too short need not set errno; the short read then
    // yields EIO instead of a stale code.
    errno = 0;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return errno ? errno : ENOENT;
    // On a short read the destination may already be partly overwritten.
    if (std::fread(out, 1, size, f.get()) != size) return errno ? errno : EIO;
    return 0;
}

}  // namespace

std::string IntToStrBlankPadded(uint32_t value, int width) { return PadLeft(value, width, ' '); }
std::string IntToStrZeroPadded(uint32_t value, int width) { return PadLeft(value, width, '0'); }

std::string MinutesToText(int32_t minutes) {
    if (minutes < 0) return {};
    const auto two = [](int32_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return two(minutes / 60) + ":" + two(minutes % 60);
}

int32_t TimeOfDayToSeconds(TDateTime t) {
    int y, m, d, h, n, s, ms;
    DecodeDateTime(t, y, m, d, h, n, s, ms);
    return h * 3600 + n * 60 + s;
}

int ReadUidRecord(const std::string& folder, TECG_Unique_Descriptor& out) {
    return ReadFirstRecord(folder + "uid.dta", &out, sizeof out);
}

int ReadFirstPatientRecord(const std::string& folder, Ishod& out) {
    return ReadFirstRecord(folder + "dan.dta", out.Data(), Ishod::kSize);
}

}  // namespace ecg
