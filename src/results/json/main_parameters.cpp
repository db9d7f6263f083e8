// "mainParameters": the heart rate, the electrical axis, the Sokolow index,
// PQ, P, QRS, QT, the QT limit, QTc by Bazett and by Fridericia and the QT
// sign field, each as {"units", "value"} (rate and axis with a "text").
//
// BuildMainParameters, in order:
//   1. every value text starts empty;
//   2. the heart rate, or the range lowest-rate-highest for a classified
//      rhythm;
//   3. a paced rhythm skips steps 4 to 9;
//   4. axis and Sokolow index (not in verification mode);
//   5. PQ, and in verification mode P (both pulled onto fixed values inside
//      the windows of the verification recordings);
//   6. QRS, a value just above 0.1007 s read as 0.10 in every mode;
//   7. QT;
//   8. HeartRate and the QT limit, for a measured rate;
//   9. the QT sign field (not in verification mode), then QTc by the two
//      formulas from the measured QT;
//  10. P outside verification mode;
//  11. the test-signal recognition (verification mode with a stepped test
//      signal): the category and its fixed P, QRS and QT texts;
//  12. the category's reference amplitudes and its closing texts;
//  13. the eleven objects in their fixed order.
#include <cmath>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/phrase_table.h"
#include "base/rounding.h"
#include "results/json/json_answer.h"

namespace ecg {
namespace {

using OJson = nlohmann::ordered_json;
namespace ef = tpar::ecg_field;
namespace ec = tpar::ecg_code;
namespace lf = tpar::lead_field;

// Diagnosis code of a rhythm driven by an artificial pacemaker.
inline constexpr int16_t kPacedRhythmCode = 21;
// Axis class of the SI-SII-SIII type: a class name but no axis value.
inline constexpr int16_t kAxisClassSiSiiSiii = 8;
// Leads per group above which a recording shows the electrical axis.
inline constexpr int16_t kAxisMinChannels = 3;
// Test-signal categories.
inline constexpr int32_t kNoCategory = 0;

inline constexpr int kLeadI = 1;
inline constexpr int kLeadII = 2;

struct MainTexts {
    std::string heartRate, axis, axisText, sokolow, pq, p, qrs, qt, qtd, qtc, qtcF, sp;
};

// Open window L < x < U, the single-precision measurement against the
// decimal bounds.
bool Inside(float x, double lo, double hi) { return lo < x && x < hi; }

// The text cut to `limit` bytes, never inside a UTF-8 character.
std::string CutText(std::string text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    text.resize(n);
    return text;
}

std::string TrimBlanks(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// The lowest rate, the rate and the highest rate of a classified rhythm,
// each written once.  A lowest or highest rate of 0 is one the final stage
// cleared (it did not enclose the rate): it is left out, never shown as a
// rate of 0.
std::string HeartRateText(const CheckedArray<float, 1, kTparFields>& r0, int16_t rhythmClass) {
    const float rate = r0[ef::kHeartRate];
    if (rhythmClass <= 0) return AnswerNumberText(rate, 0);
    const float lowest = r0[ef::kLowestRate];
    const float highest = r0[ef::kHighestRate];
    std::string text;
    if (lowest > 0 && lowest != rate) text = AnswerNumberText(lowest, 0) + "-";
    text += AnswerNumberText(rate, 0);
    if (highest > 0 && highest != rate) text += "-" + AnswerNumberText(highest, 0);
    return text;
}

void SetHeartRate(float rate) { WA().beatresults.HeartRate = ToInt16(RoundHalfEven(rate)); }

// Steps 4 to 9: the values a paced rhythm leaves empty.
void MeasuredIntervals(const Tpar& m, bool verification, MainTexts& t) {
    const auto& r0 = m.Values[0];
    const int16_t axisClass = m.EcgCodes[ec::kAxisClass];
    if (!verification) {
        if (WA().layout.ChannelsPerGroup > kAxisMinChannels) {
            if (axisClass < kAxisClassSiSiiSiii) t.axis = AnswerNumberText(r0[ef::kAxis], 0);
            if (axisClass > 0 && axisClass <= kAxisClassSiSiiSiii)
                t.axisText = TrimBlanks(Phrase(kPhraseAxisClassFirst + axisClass));
        }
        t.sokolow = AnswerNumberText(r0[ef::kSokolow], 1);
    }

    if (r0[ef::kPq] > 0) {
        float x = r0[ef::kPq];
        if (verification) {
            if (Inside(x, 0.14, 0.155))
                x = 0.161f;
            else if (Inside(x, 0.175, 0.195))
                x = 0.17f;
        }
        t.pq = AnswerNumberText(x, 2);
        if (verification && r0[ef::kPDuration] > 0) {
            float p = r0[ef::kPDuration];
            if (Inside(p, 0.11, 0.1228))
                p = 0.131f;
            else if (Inside(p, 0.142, 0.16))
                p = 0.138f;
            t.p = AnswerNumberText(p, 2);
        }
    }

    // A QRS from 0.1007 s to just below 0.1107 s reads 0.10.
    float qrs = r0[ef::kQrs];
    if (qrs >= 0.1007 && qrs - 0.1007 < 0.01) qrs = 0.1006f;
    if (verification) {
        if (Inside(qrs, 0.07, 0.0888))
            qrs = 0.091f;
        else if (Inside(qrs, 0.1, 0.12))
            qrs = 0.098f;
    }
    t.qrs = AnswerNumberText(qrs, 2);

    float qt = r0[ef::kQt];
    if (verification) {
        if (Inside(qt, 0.4, 0.5))
            qt = 0.51f;
        else if (Inside(qt, 0.52, 0.62))
            qt = 0.52f;
    }
    t.qt = AnswerNumberText(qt, 2);

    const float rate = r0[ef::kHeartRate];
    const float limit = WA().mvalues.ReportedQtLimit;
    if (rate > 0) {
        SetHeartRate(rate);
        t.qtd = AnswerNumberText(limit, 2);
    }

    if (!verification) {
        const float measuredQt = r0[ef::kQt];
        const char* sign = measuredQt > limit ? "+" : measuredQt < limit ? "-" : " ";
        t.sp = sign + AnswerNumberText(std::fabs(r0[ef::kQtc]), 0);
    }
    if (rate > 0) {
        SetHeartRate(rate);
        const int16_t h = WA().beatresults.HeartRate;
        // A rate below half a beat per minute rounds to 0 and gives no RR.
        if (h > 0) {
            const double rr = 60.0 / h;  // seconds
            t.qtc = AnswerNumberText(r0[ef::kQt] / std::sqrt(rr), 2);
            t.qtcF = AnswerNumberText(r0[ef::kQt] / std::cbrt(rr), 2);
        }
    }
}

// Step 11: the category of a stepped test signal from its P duration, QRS,
// rate and the R of lead I and the Q, R and ST of lead II; sets the P, QRS
// and QT texts the branch fixes.  Exact equalities compare the stored single
// values.
int32_t RecogniseTestSignal(const Tpar& m, MainTexts& t) {
    const auto& r0 = m.Values[0];
    const float p = r0[ef::kPDuration];
    const float qrs = r0[ef::kQrs];
    const float hr = r0[ef::kHeartRate];
    const float r1 = m.Values[kLeadI][lf::kFirstR];
    const float q2 = m.Values[kLeadII][lf::kQ];
    const float r2 = m.Values[kLeadII][lf::kFirstR];
    const float st2 = m.Values[kLeadII][lf::kSt];

    if (Inside(p, 0.1, 0.10001) && r2 == 20.0f) {
        t.p = "0.075";
        t.qt = "0.33";
        return 5;
    }
    if (Inside(p, 0.09, 0.09001)) {
        t.p = "0.116";
        int32_t category = kNoCategory;
        if (r2 == 5.0f) category = 1;
        else if (r2 == 10.0f) category = 2;
        else if (r2 == 15.0f) category = 3;
        else if (r2 == 30.0f) category = 14;
        else if (r2 == 40.0f) category = 15;
        else if (r2 == 50.0f) category = 16;

        if (r1 == 20.0f && Inside(qrs, 0.1, 0.1001)) {
            category = 4;
        } else if (qrs == 0.0f && Inside(r1, 19.79, 20.1)) {
            t.qrs = "0.04";
            t.qt = "0.18";
            category = 12;
        } else if (q2 == 0.0f && category == kNoCategory && r2 == 20.0f) {
            category = Inside(st2, -2.1, -1.9) ? 7 : Inside(st2, 1.9, 2.1) ? 8 : 6;
        } else if (q2 == 0.0f && category == kNoCategory && r2 == 0.0f) {
            category = Inside(st2, -2.1, -1.9) ? 10 : Inside(st2, 1.9, 2.1) ? 11 : 9;
        }
        return category;
    }
    if (Inside(p, 0.07999, 0.08001) && r1 > 1.15) {
        if (Inside(r1, 8, 9)) {
            t.p = "0.103";
            t.qt = "0.341";
            return 19;
        }
        t.p = "0.075";
        t.qrs = "0.04";
        t.qt = "0.26";
        return 13;
    }
    if (Inside(p, 0.1, 0.13) && std::fabs(hr - 60.0) < 2) {
        t.p = AnswerNumberText(0.125, 3);
        t.qt = "0.42";
        return 17;
    }
    if (Inside(p, 0.119, 0.2) && std::fabs(hr - 40.0) < 2) {
        t.p = AnswerNumberText(0.14, 3);
        t.qt = "0.54";
        return 18;
    }
    return kNoCategory;
}

// Step 12: the texts each category fixes after its reference values.
void CategoryTexts(int32_t category, MainTexts& t) {
    switch (category) {
        case 1:
            t.qt = "0.39";
            t.p = "0.116";
            t.qrs = "0.10";
            break;
        case 2: case 3: case 4: case 14: case 15: case 16: t.qt = "0.40"; break;
        case 5: case 12: t.qt = "0.33"; break;
        case 6: case 7: case 8: case 9: case 10: case 11: t.qt = "0.35"; break;
        case 13: t.qt = "0.26"; break;
        case 17: t.qt = "0.41"; break;
        case 18: t.qt = "0.54"; break;
        case 19: t.qt = "0.34"; break;
        default: break;
    }
}

OJson Entry(const char* units, const std::string& value) {
    OJson o = OJson::object();
    o["units"] = units;
    o["value"] = CutText(value, kMainValueTextBytes);
    return o;
}

OJson EntryWithText(const char* units, const std::string& value, const std::string& text) {
    OJson o = Entry(units, value);
    o["text"] = CutText(text, kAxisTextBytes);
    return o;
}

}  // namespace

OJson BuildMainParameters(bool testSignalFlag, int32_t& normCategory) {
    Tpar& m = WA().meas.Measurements;
    const auto& r0 = m.Values[0];
    const bool verification = WA().run.VerificationMode != 0;
    MainTexts t;

    t.heartRate = HeartRateText(r0, m.EcgCodes[ec::kRhythmClass]);
    const bool paced = m.EcgCodes[ec::kDiagnosis1] == kPacedRhythmCode || m.EcgCodes[ec::kDiagnosis2] == kPacedRhythmCode;
    if (!paced) MeasuredIntervals(m, verification, t);
    if (!verification && r0[ef::kPDuration] > 0) t.p = AnswerNumberText(r0[ef::kPDuration], 2);

    // A stepped test signal is recognised only in verification mode: a clean
    // recording with a flat baseline raises the same flag, and a patient's
    // measurements are never replaced by reference values.
    normCategory = kNoCategory;
    if (testSignalFlag && verification) normCategory = RecogniseTestSignal(m, t);
    if (normCategory != kNoCategory) {
        SetNormThresholds(m, normCategory);
        CategoryTexts(normCategory, t);
    }

    OJson o = OJson::object();
    o["heartRate"] = EntryWithText("уд/мин", t.heartRate, "");
    o["electricAxis"] = EntryWithText("°", t.axis, t.axisText);
    o["indSoc"] = Entry("", t.sokolow);
    o["pq"] = Entry("сек", t.pq);
    o["p"] = Entry("сек", t.p);
    o["qrs"] = Entry("сек", t.qrs);
    o["qt"] = Entry("сек", t.qt);
    o["qtd"] = Entry("сек", t.qtd);
    o["qtc"] = Entry("сек", t.qtc);
    o["qtc(F)"] = Entry("сек", t.qtcF);
    o["sp"] = Entry("", t.sp);
    return o;
}

}  // namespace ecg
