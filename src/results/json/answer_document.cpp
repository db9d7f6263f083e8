// The JSON answer document: one object whose members are, in this order,
//   "anamnesis"                     the patient data block
//   "mainParameters"                BuildMainParameters (sets HeartRate, the
//                                   test-signal category and, for a test
//                                   signal, the reference amplitudes, before
//                                   the later members read the record)
//   "parametersTable"               BuildParametersTable
//   "FullParam"                     the analysis snapshot of the request
//   "decision"                      BuildDecision
//   "dynamicDecision", "dynamicDecisionwithBaseECG",
//   "dynamicDecisionwitSeriesECG", "dynamicRec"
//                                   only when the request holds an earlier ECG
//   "commonRec"                     the common recommendation
//   "abnormalityCodes"              the result codes
//   "EKCodes"                       the dotted codes, when there are any
//   "rohmineCodes"                  the two-digit codes (also when empty)
//   "rrIntervals"                   RR text of lead group 1 (also when empty)
//   "rrIntervals_previous"          RR text of the earlier ECG, when not empty
//                                   and the answer names the earlier ECG
//   "rrIntervals2"                  RR text of lead group 2, when not empty
//   "shortComment"                  the patient record's comment, when not empty
// Every number is a JSON string of its decimal text; the answer's own layout
// (RenderAnswerText) renders the tree.  Nothing here catches a failure: the
// request's guard reports it.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "base/log.h"
#include "base/phrase_table.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/inference.h"
#include "conclusion/process_context.h"
#include "results/code_lists/code_lists.h"
#include "results/json/json_answer.h"

namespace ecg {
namespace {

using OJson = nlohmann::ordered_json;

inline constexpr int kResultCodes = 10;
// The lowest dynamics code of a change (1 is an improvement).
inline constexpr uint8_t kFirstChangeCode = 2;
// The conclusion level that asks for the recording to be repeated.
inline constexpr uint8_t kRecordAgainLevel = 8;

// The text of a number member.
template <typename T>
std::string Decimal(T v) {
    return std::to_string(v);
}

// The sex letter of a man in the record the analysis reads; any other letter
// is analysed as a woman's (the measurement record's sex code 2).
inline constexpr const char* kManLetter = "М";

// "gender": the sex the analysis used, read from the record it was given:
// "1" for a man, "0" for a woman.
const char* Gender(const TPacientInfo& patient) {
    const std::string letter = patient.AnalysisPatientRecord.GetText(Ishod::kSexLetter, Ishod::kSexLetterCapacity);
    return letter == kManLetter ? "1" : "0";
}

OJson Anamnesis(const TPacientInfo& patient) {
    // The diagnosis codes stand twice: as the code and as its text.
    OJson diagnoses = OJson::object();
    diagnoses["code1"] = Decimal(patient.GetDiagnosisCode1());
    diagnoses["text1"] = Decimal(patient.GetDiagnosisCode1());
    diagnoses["code2"] = Decimal(patient.GetDiagnosisCode2());
    diagnoses["text2"] = Decimal(patient.GetDiagnosisCode2());
    OJson o = OJson::object();
    o["gender"] = Gender(patient);
    o["age"] = Decimal(WA().patient.PatientAge);
    o["constitution"] = Decimal(patient.GetConstitution());
    o["systolic"] = Decimal(patient.GetSystolic());
    o["diastolic"] = Decimal(patient.GetDiastolic());
    o["diagnoses"] = std::move(diagnoses);
    o["clientType"] = Decimal(static_cast<int>(ConclusionProcess().ClientType));
    return o;
}

OJson Recommendation(uint8_t code, std::string_view text) {
    OJson o = OJson::object();
    o["code"] = Decimal(static_cast<int>(code));
    o["text"] = std::string(text);
    return o;
}

std::string JoinCodes(const std::vector<std::string>& codes) {
    std::string text;
    for (std::size_t k = 0; k < codes.size(); ++k) {
        if (k > 0) text += ',';
        text += codes[k];
    }
    return text;
}

}  // namespace

OJson CommonRecommendation(bool hasEarlierEcg, uint8_t level, uint8_t dynamicsCode) {
    // A comparison that set no dynamics code, or only that of an improvement
    // (1), leaves the level's advice: the improvement is no normal variant.
    // A change never lowers the advice of the reported ECG's own findings
    // (a new minor finding beside a known urgent one stays urgent); the
    // refusal (0) and the request to record again (8) give way to it.
    uint8_t grade = level;
    if (hasEarlierEcg && dynamicsCode >= kFirstChangeCode)
        grade = level == 0 || level == kRecordAgainLevel ? dynamicsCode : std::max(level, dynamicsCode);
    return Recommendation(grade, RecommendationTexts[grade]);
}

OJson DynamicsRecommendation(bool comparisonRan, uint8_t dynamicsCode) {
    if (!comparisonRan) return Recommendation(0, "");
    return Recommendation(dynamicsCode, DynamicsRecommendationTexts[dynamicsCode]);
}

std::string AbnormalityCodesText(const Zaklu& conclusion) {
    std::string text = Decimal(static_cast<int>(conclusion.Codes[1]));
    for (int slot = 2; slot <= kResultCodes; ++slot) {
        if (conclusion.Codes[slot] != 0) text += "," + Decimal(static_cast<int>(conclusion.Codes[slot]));
    }
    return text;
}

void CreateDiagnJSON(AnswerRequest& request, std::string& answer) {
    const ConclusionResult& result = CA().ecg.result;
    const Zaklu& conclusion = result.CoreConclusion;
    const bool has_earlier = request.previous.EcgId != 0;
    // A refused reported ECG names no earlier ECG in its comparison objects
    // and gives no earlier RR text, unless it reports a comparison (the rate
    // change of a paced rhythm), which names the ECG it was compared with.
    const bool names_earlier = AnswerNamesEarlierEcg();
    const TPacientInfo* compared = names_earlier ? &request.previous : nullptr;

    OJson doc = OJson::object();
    doc["anamnesis"] = Anamnesis(request.current);
    doc["mainParameters"] = BuildMainParameters(request.testSignalFlag, request.normCategory);
    doc["parametersTable"] = BuildParametersTable(request.testSignalFlag, request.debugLog);
    doc["FullParam"] = PreRenderedAnswerText(request.writeFullParamText());
    doc["decision"] = BuildDecision(conclusion);
    if (has_earlier) {
        doc["dynamicDecision"] = BuildDynamicDecision(compared, result.DynamicsRecommendationCode, 0);
        doc["dynamicDecisionwithBaseECG"] = BuildDynamicDecision(compared, result.DynamicsRecommendationCode, 1);
        doc["dynamicDecisionwitSeriesECG"] = BuildSeriesDynamicDecision(result.DynamicsRecommendationCode);
        doc["dynamicRec"] = DynamicsRecommendation(result.ComparisonRan != 0, result.DynamicsRecommendationCode);
    }
    doc["commonRec"] = CommonRecommendation(has_earlier, conclusion.Level, result.DynamicsRecommendationCode);
    doc["abnormalityCodes"] = AbnormalityCodesText(conclusion);

    const CodeListSource codes = CurrentCodeListSource();
    const std::string ek_codes = JoinCodes(BuildEKCodes(codes));
    if (!ek_codes.empty()) doc["EKCodes"] = ek_codes;
    const std::string two_digit_codes = BuildRohmineCodes(codes);
    doc["rohmineCodes"] = two_digit_codes;
    WriteLog("rohmineCodes: " + two_digit_codes);

    doc["rrIntervals"] = GroupRrText(1);
    if (names_earlier && !request.rrIntervalsPrevious.empty()) doc["rrIntervals_previous"] = request.rrIntervalsPrevious;
    request.rrIntervals2Text = GroupRrText(2);
    if (!request.rrIntervals2Text.empty()) doc["rrIntervals2"] = request.rrIntervals2Text;
    const std::string comment = request.current.GetCommentText();
    if (!comment.empty()) doc["shortComment"] = comment;

    answer = RenderAnswerText(doc);
}

}  // namespace ecg
