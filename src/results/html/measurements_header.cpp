// The header of the conclusion HTML: the main measurements of the current
// ECG from row 0 and the whole-ECG codes of its measurement record.
//
//   first line   "ЧСС= " heart rate, or lowest-highest when the rhythm class
//                is above 0, " уд/мин "; "PQ=" with the per-cycle PQ range
//                when one was measured, and "P=", only when PQ was
//                measured; "QRS=", "QT="
//   second line  "Эл.ось " degrees "°-" (axis classes below 8) and the class
//                name (classes above 0)
// A paced ECG (diagnosis code 21 among the whole-ECG codes) shows the heart
// rate alone: its intervals and axis are those of the stimulated complexes.
// Rates are written without decimals, intervals in seconds with three.
#include <string>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "records/patient_info.h"
#include "records/tpar.h"
#include "results/html/conclusion_html.h"
#include "results/html/html_fragments.h"

namespace ecg {
namespace {

namespace field = tpar::ecg_field;
namespace code = tpar::ecg_code;

// Highest electrical-axis class (SI-SII-SIII), which has a name but no
// degrees.
constexpr int kAxisClassSiSiiSiii = 8;

std::string Number(float value, int decimals) { return FloatToStrPadded(0, decimals, value); }
std::string Rate(float value) { return Number(value, 0); }
std::string Seconds(float value) { return Number(value, 3); }

std::string Value(const std::string& text) {
    return std::string(html::kValueOpen) + text + std::string(html::kValueClose);
}
std::string Black(std::string_view text) {
    return std::string(html::kBlackOpen) + std::string(text) + std::string(html::kFontClose);
}

bool Paced(const Tpar& m) {
    return m.EcgCodes[code::kDiagnosis1] == Ishod::kPacemakerDiagnosis ||
           m.EcgCodes[code::kDiagnosis2] == Ishod::kPacemakerDiagnosis;
}

// A lowest or highest rate of 0 was cleared for not enclosing the rate: the
// header then shows the rate, never a range from or to 0.
bool RateRangeKept(const Tpar& m) {
    return m.Values[0][field::kLowestRate] > 0 && m.Values[0][field::kHighestRate] > 0;
}

// The heart rate alone, for a paced ECG.
std::string PacedHeader(const Tpar& m) {
    const auto& row = m.Values[0];
    std::string h = std::string(html::kHeaderStart) + "ЧСС" + "= ";
    if (m.EcgCodes[code::kRhythmClass] > 0 && RateRangeKept(m)) {
        h += "</font>" + std::string(html::kValueOpen) + Rate(row[field::kLowestRate]) + "</font>" +
             std::string(html::kBlackOpen) + "-</font>" + std::string(html::kValueOpen) +
             Rate(row[field::kHighestRate]) + "</font>" + std::string(html::kBlackOpen);
    } else {
        h += Rate(row[field::kHeartRate]);
    }
    h += "</font>" + std::string(html::kValueOpen) + " уд/мин</font>";
    return h;
}

std::string IntervalsLine(const Tpar& m) {
    const auto& row = m.Values[0];
    std::string h = std::string(html::kHeaderStart) + "ЧСС" + "= </font>";
    if (m.EcgCodes[code::kRhythmClass] > 0 && RateRangeKept(m))
        h += Value(Rate(row[field::kLowestRate])) + Black("-") + Value(Rate(row[field::kHighestRate]));
    else
        h += Value(Rate(row[field::kHeartRate]));
    h += Black(" уд/мин ");
    if (row[field::kPq] > 0) {
        h += Black("PQ=") + Value(Seconds(row[field::kPq]));
        if (row[field::kSmallestPq] > 0)
            h += Black(" - ") + Value(Seconds(row[field::kSmallestPq])) + Black(" - ") +
                 Value(Seconds(row[field::kLargestPq]));
        h += Black("с ");
        // P is shown only beside a measured PQ.
        if (row[field::kPDuration] > 0) h += Black("P=") + Value(Seconds(row[field::kPDuration])) + Black("с ");
    }
    h += Black("QRS=") + Value(Seconds(row[field::kQrs])) + Black("с ");
    h += Black("QT=") + Value(Seconds(row[field::kQt])) + Black("с ") + "</div>";
    return h;
}

std::string AxisLine(const Tpar& m) {
    const int axis_class = m.EcgCodes[code::kAxisClass];
    if (axis_class > kAxisClassSiSiiSiii) ThrowIndexError(axis_class, 0, kAxisClassSiSiiSiii);
    std::string h = "<div>" + Black("Эл.ось ");
    if (axis_class < kAxisClassSiSiiSiii) h += Value(Rate(m.Values[0][field::kAxis])) + Black("°-");
    if (axis_class > 0) h += Value(Phrase(kPhraseAxisClassFirst + axis_class));
    h += "</font></div>";
    return h;
}

}  // namespace

std::string ComposeMeasurementsHeader() {
    const Tpar& m = WA().meas.Measurements;
    if (Paced(m)) return PacedHeader(m);
    // The axis line first: a class out of range fails before any text.
    const std::string axis = AxisLine(m);
    return IntervalsLine(m) + axis;
}

}  // namespace ecg
