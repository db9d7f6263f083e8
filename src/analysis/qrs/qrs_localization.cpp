// QRS localization on the work lead: entry, isoline line and main scan.
//
// The routine runs in four phases on one window of LeadWorkBuffer:
//   1. the main scan (here): every rise and fall of the window is traced, and
//      the largest fall is chosen as the main fall; its apex is the main peak;
//   2. the onset search (qrs_onset_search.cpp): down the main peak's left
//      flank to its foot and on to the QRS onset;
//   3. the end search (qrs_end_search.cpp): from the bottom of the main fall
//      up towards the isoline to the QRS end, extended over further descents;
//   4. the final onset checks (qrs_onset_checks.cpp): an early separate wave
//      that the onset search took in is dropped again.
//
// The isoline line of the lead and cycle is the straight line through the
// mean of the five samples around its reference r with the cycle's slope:
// L(x) = (x - r) x slope + base, in single precision.  Walks compare samples
// with it (or with a substitute level where the line is missing).
#include "analysis/qrs/qrs_localization.h"

#include "analysis/qrs/qrs_walks.h"
#include "base/checked.h"

namespace ecg {

bool HasIsolineLine(const QrsScan& scan) {
    const BeatPassTables& b = WA().beatpass;
    return b.LeadIsolineLength[scan.lead][scan.cycle] > 0 &&
           b.LeadIsolineSlope[scan.lead][scan.cycle] > kNoSlope &&
           b.LeadIsolineReference[scan.lead][scan.cycle] > 2;
}

bool IsolineLineMissing(const QrsScan& scan) {
    const BeatPassTables& b = WA().beatpass;
    return b.LeadIsolineLength[scan.lead][scan.cycle] == 0 ||
           b.LeadIsolineSlope[scan.lead][scan.cycle] == kNoSlope;
}

void EvaluateIsolineLevel(const QrsScan& scan, int32_t x, float offset, float no_line) {
    AnalysisScratch& s = WA().scratch;
    if (!HasIsolineLine(scan)) {
        s.IsolineLevel = no_line;
        return;
    }
    const BeatPassTables& b = WA().beatpass;
    const int32_t ref = b.LeadIsolineReference[scan.lead][scan.cycle];
    const float slope = b.LeadIsolineSlope[scan.lead][scan.cycle];
    const float level = static_cast<float>(x - ref) * slope + s.TempReal2;
    s.IsolineLevel = level + offset;
}

bool WithinOfIsoline(int32_t sample, float b) {
    const float iso = WA().scratch.IsolineLevel;
    const float w = static_cast<float>(sample);
    return iso - b < w && w < iso + b;
}

bool NearerIsoline(int32_t a, int32_t b) {
    const float iso = WA().scratch.IsolineLevel;
    const float da = static_cast<float>(a) - iso;
    const float db = static_cast<float>(b) - iso;
    return (da < 0 ? -da : da) < (db < 0 ? -db : db);
}

bool SteepRise(const QrsRise& rise) {
    return static_cast<double>(rise.height) / static_cast<double>(rise.apex - rise.foot) > 2.0;
}

namespace {

// The isoline base level: the mean of the five samples centred on the
// reference, summed in single precision; 0 without a line.
void SetIsolineBase(const QrsScan& scan) {
    AnalysisScratch& s = WA().scratch;
    s.TempReal2 = 0.0f;
    if (!HasIsolineLine(scan)) return;
    const int32_t ref = WA().beatpass.LeadIsolineReference[scan.lead][scan.cycle];
    float sum = 0.0f;
    for (int32_t x = ref - 2; x <= ref + 2; ++x) sum += static_cast<float>(W(x));
    s.TempReal2 = sum / 5.0f;
}

// A rise found between its foot side q and its top side p: p settles on the
// top of the step and climbs to the apex, q descends to the foot.  The rise
// becomes the last rise, the one before it the previous rise.
void TraceRise(QrsScan& scan, int32_t& p, int32_t q) {
    // Back from the top side over samples at least as high, also two at a
    // time while the foot side stays clear.
    for (;;) {
        while (W(p - 1) >= W(p)) --p;
        if (p - 2 > q && W(p - 2) >= W(p)) {
            p -= 2;
            continue;
        }
        break;
    }
    // Climb to the apex.
    while (p + 3 <= scan.end) {
        if (W(p + 1) > W(p) + 1) { p += 1; continue; }
        if (W(p + 2) > W(p) + 2) { p += 2; continue; }
        if (W(p + 2) < W(p) - 4 && W(p + 2) < W(p + 1)) break;
        if (W(p + 3) > W(p) + 4) { p += 3; continue; }
        if (p + 5 > scan.end) break;
        if (W(p + 4) > W(p) + 4) { p += 3; continue; }
        if (W(p + 5) > W(p) + 4) { p += 3; continue; }
        break;
    }
    // Descend to the foot.
    while (q - 3 >= scan.start) {
        if (W(q - 1) < W(q) - 1) { q -= 1; continue; }
        if (W(q - 2) < W(q) - 2) { q -= 2; continue; }
        if (W(q - 2) > W(q) + 4 && W(q - 2) > W(q - 1)) break;
        if (W(q - 3) < W(q) - 8) { q -= 3; continue; }
        if (q - 5 < scan.start) break;
        if (W(q - 4) < W(q) - 4) { q -= 3; continue; }
        if (W(q - 5) < W(q) - 4) { q -= 3; continue; }
        break;
    }
    scan.previous_rise = scan.last_rise;
    scan.last_rise.apex = ToInt16(p);
    scan.last_rise.foot = ToInt16(q);
    scan.last_rise.height = ToInt16(W(p) - W(q));
}

// The top of a fall moves right over samples at least as high, also two at a
// time while the bottom side stays clear.
void SettleFallTop(int32_t& p, int32_t q) {
    for (;;) {
        while (W(p + 1) >= W(p)) ++p;
        if (p + 2 <= q && W(p + 2) >= W(p)) {
            p += 2;
            continue;
        }
        break;
    }
}

// Any sample from p - 1 down to p - span is below the level.
bool AnySampleBelow(int32_t p, int32_t span, int32_t level) {
    for (int32_t x = p - 1; x >= p - span; --x)
        if (W(x) < level) return true;
    return false;
}

// Climb the top p leftwards to the apex of the wave whose descent was found.
// Returns true when it jumped 10 or 15 samples back onto a higher part of the
// same wave: the top then settles again before the climb goes on.
bool ClimbFallApex(const QrsScan& scan, int32_t& p) {
    const int32_t start = scan.start;
    for (;;) {
        EvaluateIsolineLevel(scan, p, 0.0f, -32000.0f);
        const float iso = WA().scratch.IsolineLevel;
        if (p - 3 < start) return false;
        if (W(p - 1) > W(p) && p > scan.fused_onset) { p -= 1; continue; }
        if (W(p - 1) > W(p) + 1) { p -= 1; continue; }
        if (W(p - 2) > W(p) + 2) { p -= 2; continue; }
        if (W(p - 2) < W(p) - 4 && W(p - 2) < W(p - 1)) return false;
        if (W(p - 3) > W(p) + 4) { p -= 3; continue; }
        if (p - 15 < start && static_cast<float>(W(p)) > iso - 12.0f) return false;
        if (p - 5 < start) return false;
        if (W(p - 4) > W(p) + 4) { p -= 3; continue; }
        if (W(p - 5) > W(p) + 4) { p -= 3; continue; }
        if (p - 20 < start) return false;
        if (W(p - 10) > W(p) + 5) {
            if (AnySampleBelow(p, 9, W(p) - 5)) return false;
            p -= 10;
            return true;
        }
        if (p - 25 < start) return false;
        if (W(p - 15) > W(p) + 5) {
            if (AnySampleBelow(p, 14, W(p) - 5)) return false;
            p -= 15;
            return true;
        }
        return false;
    }
}

// Descend the bottom q rightwards; without an isoline line the level test
// compares with 600.
void DescendFallBottom(const QrsScan& scan, int32_t& q) {
    const int32_t end = scan.end;
    for (;;) {
        EvaluateIsolineLevel(scan, q, 0.0f, 600.0f);
        const float iso = WA().scratch.IsolineLevel;
        if (q + 3 > end) return;
        if (W(q + 1) < W(q) - 1) { q += 1; continue; }
        if (W(q + 2) < W(q) - 2) { q += 2; continue; }
        if (W(q + 2) > W(q) + 4 && W(q + 2) > W(q + 1)) return;
        if (W(q + 3) < W(q) - 8) { q += 3; continue; }
        if (W(q + 1) < W(q) &&
            (W(q + 2) > W(q + 1) + 3 || W(q + 3) > W(q + 1) + 3 || W(q + 4) > W(q + 1) + 3)) {
            q += 1;
            continue;
        }
        if (W(q + 2) < W(q) && (W(q + 3) > W(q + 2) + 3 || W(q + 4) > W(q + 2) + 3) &&
            W(q + 5) + 4 > W(q + 2)) {
            q += 2;
            continue;
        }
        if (static_cast<float>(W(q)) < iso) return;
        if (q + 5 > end) return;
        if (W(q + 4) < W(q) - 4) { q += 3; continue; }
        if (W(q + 5) < W(q) - 4) { q += 3; continue; }
        return;
    }
}

// The fall with apex p and bottom q against the main fall: a fall half as
// large again replaces it; so does one a little larger (above TempSum / 1.1)
// that is narrower by more than a factor 1.1 and starts higher.  A main fall
// replaced within 25 samples of its apex is kept as the earlier fall; a fall
// that does not replace it but begins within 30 samples of its apex is the
// later fall.
void ChooseMainFall(QrsScan& scan, int32_t p, int32_t q) {
    AnalysisScratch& s = WA().scratch;
    QrsLocalizationResults& r = WA().qrs;
    const int32_t a = W(p) - W(q);
    bool replace = static_cast<float>(s.TempSum) * 1.5f < static_cast<float>(a);
    if (!replace)
        replace = static_cast<long double>(a) > static_cast<long double>(s.TempSum) / static_cast<long double>(1.1) &&
                  static_cast<double>(scan.main_width) / static_cast<double>(q - p) > 1.1 &&
                  r.WorkQrsPoint4 > 0 && W(p) > W(r.WorkQrsPoint4);
    if (replace) {
        if (s.TempSum > 0 && p - r.WorkQrsPoint4 < 25) {
            scan.earlier_apex = ToInt16(r.WorkQrsPoint4);
            scan.earlier_bottom = ToInt16(r.WorkQrsPoint5);
            scan.earlier_amplitude = ToInt16(s.TempSum);
        }
        s.TempSum = a;
        scan.main_width = ToInt16(q - p);
        r.WorkQrsPoint4 = p;
        r.WorkQrsPoint5 = q;
    } else if (p - r.WorkQrsPoint4 < 30) {
        scan.later_apex = p;
    }
}

// A fall found between its top side p and its bottom side q.
void TraceFall(QrsScan& scan, int32_t& p, int32_t& q) {
    do {
        SettleFallTop(p, q);
    } while (ClimbFallApex(scan, p));
    DescendFallBottom(scan, q);
    ChooseMainFall(scan, p, q);
}

// The main scan: left to right over the window; at each position a rise
// (a sample up to 4 back more than 5 lower, only past the last rise's apex
// + 4) is traced first, else a fall (a sample up to 4 ahead more than 5
// lower).
void ScanRisesAndFalls(QrsScan& scan) {
    int32_t p = scan.start;
    while (p < scan.end - 5) {
        p += 1;
        if (p > scan.last_rise.apex + 4) {
            int32_t foot = 0;
            for (int32_t k = 1; k <= 4 && foot == 0; ++k)
                if (W(p - k) + 5 < W(p)) foot = p - k;
            if (foot != 0) {
                TraceRise(scan, p, foot);
                continue;
            }
        }
        for (int32_t k = 1; k <= 4; ++k) {
            if (W(p + k) + 5 < W(p)) {
                int32_t q = p + k;
                TraceFall(scan, p, q);
                p = q + 2;
                break;
            }
        }
    }
}

}  // namespace

void LocateQrsOnWorkLead(int32_t start, int32_t end, int32_t fused_onset, int16_t lead, int16_t cycle) {
    QrsScan scan;
    scan.start = start;
    scan.end = end;
    scan.fused_onset = fused_onset;
    scan.lead = lead;
    scan.cycle = cycle;

    AnalysisScratch& s = WA().scratch;
    SetIsolineBase(scan);
    s.SearchParam1 = 2;
    s.SearchParam2 = 4;
    s.SearchParam3 = 8;
    s.SearchParam4 = 5;
    s.TempSum = 0;
    WA().qrs = QrsLocalizationResults{};

    ScanRisesAndFalls(scan);
    if (s.TempSum == 0) return;  // no fall in the window: all nine stay 0

    SearchQrsOnset(scan);
    SearchQrsEnd(scan);
    CheckQrsOnset(scan);
}

}  // namespace ecg
