// The heading of the comparison and the line of interval changes: how PQ,
// P, QRS, QT, QTc, the heart rate and the electrical axis of the whole ECG
// moved since the earlier ECG.  A change is written only where it is not 0;
// an interval that either ECG did not measure (0) is left out, since the
// difference against nothing is no change.  The axis is written beyond 2
// degrees either way, 0 degrees being a real axis.
#include <cmath>
#include <string>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/datetime.h"
#include "base/phrase_table.h"
#include "conclusion/dynamics/dynamics.h"

namespace ecg {
namespace {

constexpr int kComparedWith = 748;  // "По сравнению с ЭКГ  N "
constexpr int kHeartRateName = 750; // "ЧСС"
constexpr int kAxisName = 760;      // "   Эл.о "
constexpr const char* kNewBlockMark = "8";
constexpr const char* kSectionMark = "3";
// The heading stands 12 blanks in.
constexpr int kHeadingIndent = 12;
// Axis changes of up to this many degrees are within the measurement.
constexpr long double kAxisTolerance = 2;

long double Now(int field) { return WA().meas.Measurements.Values[0][field]; }
long double Before(int field) { return WA().meas.PreviousMeasurements.Values[0][field]; }
bool BothMeasured(int field) { return Now(field) != 0 && Before(field) != 0; }

// An interval change in seconds: "-0.01", "+0.02".
std::string DurationText(long double d) { return d <= 0 ? FloatToStrPadded(5, 2, d) : "+" + FloatToStrPadded(4, 2, d); }
// A change in whole units: "-10", "+ 5".
std::string WholeText(long double d) { return d <= 0 ? FloatToStrPadded(3, 0, d) : "+" + FloatToStrPadded(2, 0, d); }
// The QTc change with three decimals.
std::string QtcText(long double d) { return d <= 0 ? FloatToStrPadded(0, 3, d) : "+" + FloatToStrPadded(0, 3, d); }

void Put(const std::string& text) { ConclWrite(ONEECG, text); }

void WriteChangedValues() {
    using namespace tpar::ecg_field;
    if (Now(kPq) > 0 && Before(kPq) > 0) {
        const long double pq = Now(kPq) - Before(kPq);
        if (pq != 0) Put("PQ " + DurationText(pq));
        const long double p = Now(kPDuration) - Before(kPDuration);
        if (Now(kPDuration) > 0 && Before(kPDuration) > 0 && p != 0) Put("   P " + DurationText(p));
    }
    const long double qrs = Now(kQrs) - Before(kQrs);
    if (BothMeasured(kQrs) && qrs != 0) Put("   QRS " + DurationText(qrs));
    const long double qt = Now(kQt) - Before(kQt);
    if (BothMeasured(kQt) && qt != 0) Put("   QT " + DurationText(qt));
    const long double qtc = Now(kQtc) - Before(kQtc);
    if (BothMeasured(kQtc) && qtc != 0) Put("   QTc " + QtcText(qtc));
    const long double rate = Now(kHeartRate) - Before(kHeartRate);
    if (BothMeasured(kHeartRate) && rate != 0) Put("   " + Phrase(kHeartRateName) + " " + WholeText(rate));
    const long double axis = Now(kAxis) - Before(kAxis);
    if (std::fabs(axis) > kAxisTolerance) Put(Phrase(kAxisName) + WholeText(axis));
}

}  // namespace

void WriteComparisonHeading() {
    const EarlierEcgLayout& earlier = WA().earlier;
    ConclWriteLn(ONEECG, kNewBlockMark);
    ConclWriteLn(ONEECG, kSectionMark);
    ConclWriteLn(ONEECG, std::string(kHeadingIndent, ' ') + Phrase(kComparedWith) +
                             IntToStrPadded(earlier.PreviousEcgNumber, 0) + "  от " +
                             ShortDateText(earlier.PreviousEcgDate));
}

void WriteIntervalChanges() {
    WriteComparisonHeading();
    ConclWriteFalse(ONEECG);
    WriteChangedValues();
    ConclWriteLn(ONEECG, "");
    ConclWriteTrue(ONEECG);
}

}  // namespace ecg
