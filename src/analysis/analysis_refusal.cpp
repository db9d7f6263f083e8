/*
 * Records which check refused an ECG and later puts that refusal into words. RefuseAnalysis raises
 * the abort flag and fills the current record in the work area; AnalysisRefusalText reads it back,
 * together with the record kept from the signal preparation, and words both through CheckText. The
 * two calls share nothing but the work area, so the text must be taken before that is reset for
 * the next ECG.
 */
#include "analysis/analysis_refusal.h"

#include "analysis/work_area.h"
#include "base/text_encoding.h"

namespace ecg {
namespace {

std::string GroupText(int16_t group) { return "lead group " + std::to_string(group); }

std::string LeadText(int16_t lead) {
    // Keeps a lead outside 1..12, such as the 0 of a check not tied to one lead, from indexing the
    // name table; it is printed as a number instead.
    if (lead < 1 || lead > kLeadCount) return "lead " + std::to_string(lead);
    return "lead " + Cp1251FieldToString(WA().layout.LeadNames[lead]);
}

std::string CheckText(const RefusalRecord& r) {
    const int16_t group = r.Group, lead = r.Lead;
    switch (r.Check) {
        case RefusalCheck::kNone:
            return "no check named";
        case RefusalCheck::kLeadLayout:
            return "the lead layout cannot be read: a channel slot names no lead 1..12";
        case RefusalCheck::kNoQrsFound:
            return "no QRS complex found in " + GroupText(group) +
                   ": none of its first ranked leads has an R or S wave";
        case RefusalCheck::kFewComplexes:
            return "fewer than 3 QRS complexes in " + GroupText(group);
        case RefusalCheck::kLowQrsAmplitude:
            return "the QRS complexes of " + GroupText(group) + " are below 180 uV in its leading lead";
        case RefusalCheck::kFewNormalBeats:
            return "fewer than 2 normal beats per 10 s in " + GroupText(group);
        case RefusalCheck::kNoMeanRr:
            return "no mean RR interval";
        case RefusalCheck::kNoReferencedCycle:
            return "no normal cycle with a reference point in " + GroupText(group);
        case RefusalCheck::kFewDelineatedCycles:
            return "fewer than 2 delineated cycles per 10 s in " + LeadText(lead);
        case RefusalCheck::kNoLeadingLead:
            return "no lead of " + GroupText(group) + " has a usable cycle to lead the delineation";
        case RefusalCheck::kFlatAveragedCycle:
            return "the averaged cycle of " + LeadText(lead) + " cannot be delineated and is flat";
        case RefusalCheck::kUnclearLeads:
            return "more than two leads whose averaged cycle cannot be delineated (the third: " + LeadText(lead) +
                   ")";
        case RefusalCheck::kNoPWaveCycles:
            return "no cycle of " + GroupText(group) + " to find the characteristic P wave in";
        case RefusalCheck::kNoPWaveFewCycles:
            return "no P wave, and most cycles set apart in " + LeadText(lead);
        case RefusalCheck::kDenseArtefacts:
            return "stimulus artefacts too dense to bridge: they would take more than a quarter of the record";
        case RefusalCheck::kSpikeTrainLeftIn:
            return "a train of narrow spikes, alike in most leads of a group, left in the signal faster than 300 per "
                   "minute";
    }
    // Reached only by a value that matches no enumerator, which the int16_t base type allows: a
    // stored 99 gives "check 99".
    return "check " + std::to_string(static_cast<int>(r.Check));
}

}  // namespace

// The last call wins: a second refusal replaces the first record whole, while Preparation stays as
// it was.
void RefuseAnalysis(RefusalCheck check, int16_t group, int16_t lead) {
    WorkArea& wa = WA();
    wa.run.AbortFlag = 1;
    wa.refusal.Refused = RefusalRecord{check, group, lead};
}

// Every check not listed, kNone included, gives false.
bool RefusesWithoutLine(RefusalCheck check) {
    return check == RefusalCheck::kNoQrsFound || check == RefusalCheck::kFewNormalBeats ||
           check == RefusalCheck::kNoMeanRr;
}

std::string AnalysisRefusalText() {
    const AnalysisRefusal& r = WA().refusal;
    // With nothing refused this starts as "no check named".
    std::string text = CheckText(r.Refused);
    // The preparation's refusal, where it was another check than the one
    // the stages made again.
    const RefusalRecord& p = r.Preparation;
    // The lead is not compared: the same check on the same group but another lead adds nothing,
    // while kNoQrsFound in group 1 and then in group 2 names both.
    if (p.Check != RefusalCheck::kNone && (p.Check != r.Refused.Check || p.Group != r.Refused.Group))
        text += " (the signal preparation refused first: " + CheckText(p) + ")";
    return text;
}

}  // namespace ecg
