// EDF leads placed by their labels: the label forms devices write, the
// eight independent leads read as twelve, and the log line that says how
// the labels placed the leads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/process_context.h"
#include "records/edf_reader.h"
#include "support/edf_builder.h"
#include "support/edf_import_fixture.h"
#include "support/process_state.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;

namespace {

const char* const kLeadNames[] = {"I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6"};
const char* const kTwoGroups = "G G1(I,II,III,V1,V2,V3) G2(R,L,F,V4,V5,V6)";
const std::vector<int> kChestFirst = {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};

std::string Name(int lead) { return kLeadNames[lead - 1]; }

std::string Cased(std::string s, bool upper) {
    for (char& c : s) c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                                  : std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Twelve leads of 1 microvolt per digital unit whose limb leads follow from
// I and II as the body gives them (III = II - I, aVR = -(I + II) / 2,
// aVL = I - II / 2, aVF = II - I / 2), rounded to the microvolt.
EdfFile ControlEdf(int samplesPerRecord, int records) {
    EdfFile f = TwelveLeadEdf(samplesPerRecord, records);
    const std::vector<int16_t>& one = f.signals[0].samples;
    const std::vector<int16_t>& two = f.signals[1].samples;
    for (std::size_t i = 0; i < one.size(); ++i) {
        const double I = one[i], II = two[i];
        f.signals[2].samples[i] = static_cast<int16_t>(std::lround(II - I));
        f.signals[3].samples[i] = static_cast<int16_t>(std::lround(-(I + II) / 2));
        f.signals[4].samples[i] = static_cast<int16_t>(std::lround(I - II / 2));
        f.signals[5].samples[i] = static_cast<int16_t>(std::lround(II - I / 2));
    }
    return f;
}

// "(stored: label, label, ...)" of the signals of `f` as the log names them.
std::string StoredLabelsOf(const EdfFile& f) {
    std::string stored;
    for (const EdfSignal& s : f.signals) stored += (stored.empty() ? "(stored: " : ", ") + s.label;
    return stored + ")";
}

// The signals of the given leads of `control`, in the order given.
EdfFile LeadsOf(const EdfFile& control, const std::vector<int>& leads) {
    EdfFile f = control;
    f.signals.clear();
    for (const int lead : leads) f.signals.push_back(control.signals[static_cast<std::size_t>(lead - 1)]);
    return f;
}

}  // namespace

// I, II and V1..V6, each once, in any order and any group count, read as the
// twelve leads of the control: the eight stored leads as they are, the four
// derived ones within one unit (10 microvolts) of the control's own.
TEST(EdfLeadLabels, EightIndependentLeadsReadAsTwelve) {
    struct Case {
        const char* name;
        std::vector<int> stored;
        int samples_per_record = 500;
        const char* recording = "G";
        int annotation_at = -1;                // position of an EDF+ annotation signal
        std::string (*label)(int lead) = nullptr;  // the label written; "ECG I-Ref" when none
    } cases[] = {
        {"I, II, V1..V6", {1, 2, 7, 8, 9, 10, 11, 12}},
        {"chest leads first", {7, 8, 9, 10, 11, 12, 1, 2}},
        {"shuffled, 250 per second", {11, 2, 7, 12, 1, 9, 10, 8}, 250},
        {"two lead groups", {1, 2, 7, 8, 9, 10, 11, 12}, 500, kTwoGroups},
        {"three lead groups, II first", {2, 1, 7, 8, 9, 10, 11, 12}, 500, "G1(I,II) G2(V1,V2) G3(V3,V4,V5,V6)"},
        {"annotation signal between, 1000 per second", {12, 1, 7, 2, 8, 9, 10, 11}, 1000, "G", 3},
        {"2000 per second, averaged", {9, 1, 8, 2, 7, 12, 11, 10}, 2000},
        {"labels in the forms devices write", {7, 8, 9, 10, 11, 12, 1, 2}, 500, "G", -1,
         [](int lead) { return lead % 2 ? "Lead " + Name(lead) : Cased(Name(lead), false); }},
        // Labels that name no lead: each such signal is read at the lead of
        // its position in the known order the others follow.
        {"V2 labelled \"ECG 8\"", {7, 8, 9, 10, 11, 12, 1, 2}, 500, "G", -1,
         [](int lead) { return lead == 8 ? std::string("ECG 8") : LeadLabel(lead); }},
        {"II labelled \"MLII\"", {1, 2, 7, 8, 9, 10, 11, 12}, 500, "G", -1,
         [](int lead) { return lead == 2 ? std::string("MLII") : LeadLabel(lead); }},
        {"V1 and V4 labelled \"X\"", {1, 2, 7, 8, 9, 10, 11, 12}, 500, "G", -1,
         [](int lead) { return lead == 7 || lead == 10 ? std::string("X") : LeadLabel(lead); }},
        {"I labelled \"X\" in two groups", {1, 2, 7, 8, 9, 10, 11, 12}, 250, kTwoGroups, -1,
         [](int lead) { return lead == 1 ? std::string("X") : "ECG" + Name(lead); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EdfFile control = ControlEdf(c.samples_per_record, 4);
        EdfFile f = LeadsOf(control, c.stored);
        f.recording = c.recording;
        if (c.label)
            for (std::size_t s = 0; s < f.signals.size(); ++s) f.signals[s].label = c.label(c.stored[s]);
        if (c.annotation_at >= 0) InsertAnnotationSignal(f, static_cast<std::size_t>(c.annotation_at), 20);
        const std::vector<uint8_t> bytes = BuildEdf(f);
        const auto h = ReadEdfLayout(bytes);
        EXPECT_TRUE(h->LimbLeadsDerived());
        EXPECT_FALSE(h->LeadsReorderedByLabels());
        EXPECT_EQ(h->GetEcg()->Info().RecordLeadCount, 12);

        const ImportResult want = ImportBytes(BuildEdf(control));
        const ImportResult got = ImportBytes(bytes);
        const TPacientInfo& p = *got.patient;
        EXPECT_EQ(p.ChannelCount, 12);
        EXPECT_EQ(p.LeadsPerGroup, 12);
        EXPECT_EQ(p.LeadGroupCount, 1);
        EXPECT_EQ(p.SignalSampleRate, want.patient->SignalSampleRate);
        ASSERT_EQ(p.ImportedSampleCount, want.patient->ImportedSampleCount);
        for (int ch = 1; ch <= 12; ++ch) EXPECT_EQ(p.ChannelLeadCodes[ch], ch);
        for (int lead = 1; lead <= 12; ++lead) {
            const bool derived = lead >= 3 && lead <= 6;
            int worst = 0;
            for (int i = 1; i <= p.ImportedSampleCount; ++i)
                worst = std::max(worst, std::abs((*p.RawSignal)[lead][i] - (*want.patient->RawSignal)[lead][i]));
            EXPECT_LE(worst, derived ? 1 : 0) << Name(lead);
        }
    }
}

// I, II and V1..V6 stored with some of the other limb leads (nine, ten or
// eleven signals, in any order) are read as the twelve leads: each limb
// lead the file holds as recorded (here a trace no derivation gives, so
// that a derived lead cannot pass for it), each one it does not hold derived
// from I and II within one unit of the control's own, every other lead as
// stored.
TEST(EdfLeadLabels, IndependentLeadsWithSomeLimbLeadsReadAsTwelve) {
    const EdfFile control = ControlEdf(500, 2);
    const ImportResult want = ImportBytes(BuildEdf(control));
    struct Case {
        const char* name;
        std::vector<int> stored;
        std::vector<int> derived;
    } cases[] = {
        {"nine: I, II, III, V1-V6", {1, 2, 3, 7, 8, 9, 10, 11, 12}, {4, 5, 6}},
        {"nine: aVF, chest leads first", {7, 8, 9, 10, 11, 12, 1, 2, 6}, {3, 4, 5}},
        {"ten: III, aVL, shuffled", {5, 9, 1, 12, 7, 3, 2, 10, 8, 11}, {4, 6}},
        {"eleven: no aVR", {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdfFile f = LeadsOf(control, c.stored);
        // A held limb lead carries V3's trace scaled by -1: no sum of I and
        // II gives it.
        for (std::size_t s = 0; s < f.signals.size(); ++s) {
            if (c.stored[s] < 3 || c.stored[s] > 6) continue;
            f.signals[s].samples = control.signals[8].samples;
            for (int16_t& v : f.signals[s].samples) v = static_cast<int16_t>(-v);
        }
        const auto h = ReadEdfLayout(BuildEdf(f));
        EXPECT_TRUE(h->LimbLeadsDerived());
        EXPECT_EQ(h->Placement().LeadsDerived(), c.derived);

        const ImportResult got = ImportBytes(BuildEdf(f));
        const TPacientInfo& p = *got.patient;
        ASSERT_EQ(p.ChannelCount, 12);
        EXPECT_EQ(p.LeadGroupCount, 1);
        ASSERT_EQ(p.ImportedSampleCount, want.patient->ImportedSampleCount);
        for (int ch = 1; ch <= 12; ++ch) EXPECT_EQ(p.ChannelLeadCodes[ch], ch);
        for (std::size_t s = 0; s < f.signals.size(); ++s) ExpectLeadHolds(p, c.stored[s], f.signals[s], 1000);
        for (const int lead : c.derived) {
            int worst = 0;
            for (int i = 1; i <= p.ImportedSampleCount; ++i)
                worst = std::max(worst, std::abs((*p.RawSignal)[lead][i] - (*want.patient->RawSignal)[lead][i]));
            EXPECT_LE(worst, 1) << Name(lead);
        }
    }
}

// Eight signals are the eight independent leads only where they are placed
// at I, II and V1..V6, by their labels or by their positions in a known
// order (a lead named twice, or labels that name no lead); eight placed at
// other leads, or some left out (their positions disagree with the order
// of the others), are read as the leads placed, in one group in the order
// of their leads, each channel under the lead code of its own lead.  Nine
// signals whose labels name nine leads, V6 not among them, are read as
// those leads alike.
TEST(EdfLeadLabels, EightSignalsAreReadAsTheLeadsPlaced) {
    const EdfFile control = ControlEdf(500, 2);
    struct Case {
        const char* name;
        std::vector<int> stored;
        std::vector<int> channels;  // the channel each signal is read at; 0 for none
        bool derived;
        std::string (*label)(int lead) = nullptr;  // the label written; "ECG I-Ref" when none
        std::vector<std::size_t> unnamed = {};     // signals (from 0) labelled "X"
    } cases[] = {
        {"V6 twice", {1, 2, 7, 8, 9, 10, 12, 12}, {1, 2, 7, 8, 9, 10, 11, 12}, true},
        {"V6 twice, I labelled \"X\"", {1, 2, 7, 8, 9, 10, 12, 12}, {1, 2, 7, 8, 9, 10, 11, 12}, true, nullptr,
         {0}},
        {"III in place of V6", {1, 2, 3, 7, 8, 9, 10, 11}, {1, 2, 3, 4, 5, 6, 7, 8}, false},
        {"nine signals without V6", {1, 2, 3, 7, 8, 9, 10, 11, 4}, {1, 2, 3, 5, 6, 7, 8, 9, 4}, false},
        {"III labelled \"ch3\"", {1, 2, 3, 7, 8, 9, 10, 11}, {1, 2, 0, 3, 4, 5, 6, 7}, false,
         [](int lead) { return lead == 3 ? std::string("ch3") : LeadLabel(lead); }},
        {"III labelled \"Lead 3\"", {1, 2, 3, 7, 8, 9, 10, 11}, {1, 2, 3, 4, 5, 6, 7, 8}, false,
         [](int lead) { return lead == 3 ? std::string("Lead 3") : LeadLabel(lead); }},
        {"shuffled, II labelled \"ch2\"", {11, 2, 7, 12, 1, 9, 10, 8}, {6, 0, 2, 7, 1, 4, 5, 3}, false,
         [](int lead) { return lead == 2 ? std::string("ch2") : LeadLabel(lead); }},
        {"shuffled, II labelled \"MLII\"", {11, 2, 7, 12, 1, 9, 10, 8}, {11, 2, 7, 12, 1, 9, 10, 8}, true,
         [](int lead) { return lead == 2 ? std::string("MLII") : LeadLabel(lead); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdfFile f = LeadsOf(control, c.stored);
        if (c.label)
            for (std::size_t s = 0; s < f.signals.size(); ++s) f.signals[s].label = c.label(c.stored[s]);
        for (const std::size_t s : c.unnamed) f.signals[s].label = "X";
        const auto h = ReadEdfLayout(BuildEdf(f));
        EXPECT_EQ(h->LimbLeadsDerived(), c.derived);
        const ImportResult r = ImportBytes(BuildEdf(f));
        const int channels =
            c.derived ? 12 : static_cast<int>(std::count_if(c.channels.begin(), c.channels.end(), [](int ch) { return ch != 0; }));
        ASSERT_EQ(r.patient->ChannelCount, channels);
        for (std::size_t s = 0; s < f.signals.size(); ++s) {
            if (c.channels[s] == 0) continue;
            ExpectLeadHolds(*r.patient, c.channels[s], f.signals[s], 1000);
            // The channel holding a signal carries the code of its lead.
            if (!c.derived) {
                EXPECT_EQ(r.patient->ChannelLeadCodes[c.channels[s]], c.stored[s]) << "channel " << c.channels[s];
            }
        }
        if (c.derived) {
            for (int ch = 1; ch <= channels; ++ch) EXPECT_EQ(r.patient->ChannelLeadCodes[ch], ch);
        }
    }
}

// A chest-first file whose labels are written in another form than
// "ECG V1-Ref" is placed by its labels.  A label that names no lead ("ch2",
// "ECG 10"), or a lead another label names too, leaves its signal to the lead
// of its position in the chest-first order the others follow, every other
// signal at the lead its label names; labels that name no lead at all leave
// the positions in force.
TEST(EdfLeadLabels, LabelFormsPlaceTheLeads) {
    struct Case {
        const char* name;
        std::string (*label)(int lead);
        std::vector<int> by_order;  // the slots placed by order
        bool overruled = false;     // a label names another lead than its signal's
        bool positions = false;     // read by position
    } cases[] = {
        {"V1", [](int lead) { return Name(lead); }, {}},
        {"v1", [](int lead) { return Cased(Name(lead), false); }, {}},
        {"Lead V1", [](int lead) { return "Lead " + Name(lead); }, {}},
        {"ECG V1-REF", [](int lead) { return "ECG " + Name(lead) + "-REF"; }, {}},
        {"ECG  V1-Ref", [](int lead) { return "ECG  " + Name(lead) + "-Ref"; }, {}},
        {"EKG V1", [](int lead) { return "EKG " + Cased(Name(lead), true); }, {}},
        {"ecg v1 - ref", [](int lead) { return " ecg " + Cased(Name(lead), false) + " - ref"; }, {}},
        {"ECGV1", [](int lead) { return "ECG" + Name(lead); }, {}},
        {"EKGV1", [](int lead) { return "EKG" + Name(lead); }, {}},
        {"ecgavr-ref", [](int lead) { return "ecg" + Cased(Name(lead), false) + "-ref"; }, {}},
        {"Lead_V1", [](int lead) { return "Lead_" + Name(lead); }, {}},
        {"LEAD-V1", [](int lead) { return "LEAD-" + Cased(Name(lead), true); }, {}},
        {"LeadV1", [](int lead) { return "Lead" + Name(lead); }, {}},
        {"EKG_V1-Ref", [](int lead) { return "EKG_" + Name(lead) + "-Ref"; }, {}},
        {"ECGII and ECGIII among ECG I-Ref",
         [](int lead) { return lead == 2 || lead == 3 ? "ECG" + Name(lead) : LeadLabel(lead); }, {}},
        {"MLII for II", [](int lead) { return lead == 2 ? std::string("MLII") : Name(lead); }, {}},
        {"ch2 for II", [](int lead) { return lead == 2 ? std::string("ch2") : Name(lead); }, {8}},
        {"ECG 10 for V4", [](int lead) { return lead == 10 ? std::string("ECG 10") : LeadLabel(lead); }, {4}},
        {"ECG 7 for V1", [](int lead) { return lead == 7 ? std::string("ECG 7") : LeadLabel(lead); }, {1}},
        {"a second I for II", [](int lead) { return lead == 2 ? std::string("ECG I ") : LeadLabel(lead); }, {7, 8},
         true},
        {"Lead_10 for V4", [](int lead) { return lead == 10 ? std::string("Lead_10") : "Lead_" + Name(lead); },
         {4}},
        {"ЭКГ V1 in Windows-1251", [](int lead) { return "\xdd\xca\xc3 " + Name(lead) + "-Ref"; }, {}},
        {"ЭКГ V1 in UTF-8", [](int lead) { return "\xd0\xad\xd0\x9a\xd0\x93 " + Name(lead); }, {}},
        {"экг v1 in UTF-8", [](int lead) { return "\xd1\x8d\xd0\xba\xd0\xb3 " + Cased(Name(lead), false); }, {}},
        {"DI, DII, DIII", [](int lead) { return lead <= 3 ? "D" + Name(lead) : Name(lead); }, {}},
        {"ECG D I, ECG D II, ECG D III", [](int lead) { return lead <= 3 ? "ECG D " + Name(lead) : LeadLabel(lead); },
         {}},
        {"no label names a lead", [](int lead) { return "ECG " + std::to_string(lead); }, {}, false, true},
    };
    const EdfFile control = TwelveLeadEdf(250, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdfFile f = LeadsOf(control, kChestFirst);
        for (std::size_t s = 0; s < f.signals.size(); ++s) f.signals[s].label = c.label(kChestFirst[s]);
        const std::vector<uint8_t> bytes = BuildEdf(f);
        const auto h = ReadEdfLayout(bytes);
        EXPECT_EQ(h->LeadsReorderedByLabels(), !c.positions && c.by_order.empty());
        EXPECT_EQ(h->SlotsPlacedByOrder(), c.by_order);
        EXPECT_EQ(h->LabelsOverruledByPositions(), c.overruled);
        const ImportResult r = ImportBytes(bytes);
        ASSERT_EQ(r.patient->ChannelCount, 12);
        for (int ch = 1; ch <= 12; ++ch) {
            const int lead = c.positions ? ch : kChestFirst[static_cast<std::size_t>(ch - 1)];
            EXPECT_EQ(r.patient->ChannelLeadCodes[ch], lead) << "channel " << ch;
            ExpectLeadHolds(*r.patient, lead, f.signals[static_cast<std::size_t>(ch - 1)], 500);
        }
    }
}

// Twelve signals whose labels name all leads but one (V2): that signal is
// read at the lead of its position in the order the others follow (the
// standard order) in one, two or three lead groups; stored in no known order
// (V6 first, I last) it is left out in every group count, the eleven leads
// placed read in one group in the order of their leads.
TEST(EdfLeadLabels, TheLeadLeftIsFilledOnlyByItsPosition) {
    const EdfFile control = TwelveLeadEdf(250, 2);
    for (const char* recording : {"G", kTwoGroups, "G1(I,II,III,aVR) G2(aVL,aVF,V1,V2) G3(V3,V4,V5,V6)"}) {
        SCOPED_TRACE(recording);
        EdfFile f = LeadsOf(control, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        f.recording = recording;
        f.signals[7].label = "ECG X-Ref";  // V2
        const auto h = ReadEdfLayout(BuildEdf(f));
        EXPECT_EQ(h->SlotsPlacedByOrder(), std::vector<int>{8});
        EXPECT_TRUE(h->SlotsLeftOut().empty());
        const ImportResult r = ImportBytes(BuildEdf(f));
        for (int lead = 1; lead <= 12; ++lead)
            ExpectLeadHolds(*r.patient, lead, f.signals[static_cast<std::size_t>(lead - 1)], 500);

        std::swap(f.signals[0], f.signals[11]);
        const auto swapped = ReadEdfLayout(BuildEdf(f));
        EXPECT_TRUE(swapped->SlotsPlacedByOrder().empty());
        EXPECT_EQ(swapped->SlotsLeftOut(), std::vector<int>{8});
        const ImportResult left = ImportBytes(BuildEdf(f));
        ASSERT_EQ(left.patient->ChannelCount, 11);
        EXPECT_EQ(left.patient->LeadGroupCount, 1);
        ExpectLeadHolds(*left.patient, 1, f.signals[11], 500);
        ExpectLeadHolds(*left.patient, 8, f.signals[8], 500);
        ExpectLeadHolds(*left.patient, 11, f.signals[0], 500);
    }
}

namespace {

class EdfLabelLog : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        BaseProcess().MainLog = std::make_unique<TMyLog>();
    }
    // The lines one import wrote, oldest first.
    std::vector<std::string> ImportLines(const EdfFile& f) {
        BaseProcess().MainLog->ClearLines();
        ImportBytes(BuildEdf(f));
        std::vector<std::string> lines = BaseProcess().MainLog->lines();
        std::reverse(lines.begin(), lines.end());
        return lines;
    }
    ScopedWorkDir dir_;
};

}  // namespace

// One line says how the labels placed the leads when they did more than
// confirm the positions, or that the positions placed them, naming the
// labels as stored; none otherwise.  The signals placed at their position
// in the order the others follow are listed, each with its label and the
// lead it is read as, on a line of their own.
TEST_F(EdfLabelLog, OneLineOnTheLabelPlacement) {
    const std::string kDerived = "EDF leads I, II and V1-V6 stored without III, aVR, aVL and aVF";
    const std::string kDerivedFrom = " derived from I and II";
    const std::string kReordered = "EDF leads stored in another order than their positions";
    const std::string kPositions = "the positions are used";
    const std::string kPlaced = "leads placed, each signal under its own lead: ";
    const std::string kByOrder = "placed by order at the leads left: ";
    const EdfFile control = ControlEdf(250, 2);
    struct Case {
        const char* name;
        std::vector<int> stored;
        std::string (*label)(int lead);
        std::string line;  // "" for none of the three
        std::string stored_labels;
        std::string by_order = "";  // the signals listed on the line of those placed by order
    } cases[] = {
        {"eight leads", {7, 8, 9, 10, 11, 12, 1, 2}, [](int lead) { return LeadLabel(lead); }, kDerived,
         "(stored: ECG V1-Ref, ECG V2-Ref, ECG V3-Ref, ECG V4-Ref, ECG V5-Ref, ECG V6-Ref, ECG I-Ref, ECG II-Ref)"},
        {"chest first, labels \"Lead V1\"", kChestFirst, [](int lead) { return "Lead " + Name(lead); }, kReordered,
         "(stored: Lead V1, Lead V2, Lead V3, Lead V4, Lead V5, Lead V6, Lead I, Lead II, Lead III, Lead aVR, "
         "Lead aVL, Lead aVF)"},
        {"chest first, labels \"Lead_V1\"", kChestFirst, [](int lead) { return "Lead_" + Name(lead); }, kReordered,
         "(stored: Lead_V1, Lead_V2, Lead_V3, Lead_V4, Lead_V5, Lead_V6, Lead_I, Lead_II, Lead_III, Lead_aVR, "
         "Lead_aVL, Lead_aVF)"},
        {"V1, V2, V3 read as their own leads", {7, 8, 9}, [](int lead) { return LeadLabel(lead); },
         "EDF recording read as the 3 leads placed, each signal under its own lead: signal 1 \"ECG V1-Ref\" as V1, "
         "signal 2 \"ECG V2-Ref\" as V2, signal 3 \"ECG V3-Ref\" as V3",
         "(stored: ECG V1-Ref, ECG V2-Ref, ECG V3-Ref)"},
        {"aVL alone, read as aVL", {5}, [](int lead) { return Name(lead); },
         "EDF recording read as the 1 leads placed, each signal under its own lead: signal 1 \"aVL\" as AVL",
         "(stored: aVL)"},
        {"V1, V2, V3 named by no label", {7, 8, 9}, [](int lead) { return "ch" + std::to_string(lead); }, kPositions,
         "(stored: ch7, ch8, ch9)"},
        {"standard order", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, [](int lead) { return LeadLabel(lead); }, "", ""},
        {"labels that name no lead", kChestFirst, [](int lead) { return "ECG " + std::to_string(lead); }, kPositions,
         "(stored: ECG 7, ECG 8, ECG 9, ECG 10, ECG 11, ECG 12, ECG 1, ECG 2, ECG 3, ECG 4, ECG 5, ECG 6)"},
        {"a label repeated", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 7}, [](int lead) { return LeadLabel(lead); }, "", "",
         "signal 7 \"ECG V1-Ref\" as V1, signal 12 \"ECG V1-Ref\" as V6; "},
        {"chest first, \"ch2\" for II", kChestFirst,
         [](int lead) { return lead == 2 ? std::string("ch2") : LeadLabel(lead); }, "", "",
         "signal 8 \"ch2\" as II; "},
        {"chest first, \"MLII\" for II", kChestFirst,
         [](int lead) { return lead == 2 ? std::string("MLII") : LeadLabel(lead); }, kReordered,
         "(stored: ECG V1-Ref, ECG V2-Ref, ECG V3-Ref, ECG V4-Ref, ECG V5-Ref, ECG V6-Ref, ECG I-Ref, MLII, "
         "ECG III-Ref, ECG aVR-Ref, ECG aVL-Ref, ECG aVF-Ref)"},
        {"chest first, labels \"Lead_V1\", \"Lead_10\" for V4", kChestFirst,
         [](int lead) { return lead == 10 ? std::string("Lead_10") : "Lead_" + Name(lead); }, "", "",
         "signal 4 \"Lead_10\" as V4; "},
        {"nine leads: III beside the eight", {1, 2, 3, 7, 8, 9, 10, 11, 12}, [](int lead) { return LeadLabel(lead); },
         "EDF leads I, II, III and V1-V6 stored without aVR, aVL and aVF; each signal placed at the lead its label "
         "names, aVR, aVL and aVF derived from I and II",
         "(stored: ECG I-Ref, ECG II-Ref, ECG III-Ref, ECG V1-Ref, ECG V2-Ref, ECG V3-Ref, ECG V4-Ref, ECG V5-Ref, "
         "ECG V6-Ref)"},
        {"eleven leads: no aVR", {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12}, [](int lead) { return Name(lead); },
         "EDF leads I, II, III, aVL, aVF and V1-V6 stored without aVR; each signal placed at the lead its label "
         "names, aVR derived from I and II",
         "(stored: I, II, III, aVL, aVF, V1, V2, V3, V4, V5, V6)"},
        {"eight leads, \"ECG 8\" for V2", {7, 8, 9, 10, 11, 12, 1, 2},
         [](int lead) { return lead == 8 ? std::string("ECG 8") : LeadLabel(lead); }, kDerived,
         "(stored: ECG V1-Ref, ECG 8, ECG V3-Ref, ECG V4-Ref, ECG V5-Ref, ECG V6-Ref, ECG I-Ref, ECG II-Ref)",
         "signal 2 \"ECG 8\" as V2; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdfFile f = LeadsOf(control, c.stored);
        for (std::size_t s = 0; s < f.signals.size(); ++s) f.signals[s].label = c.label(c.stored[s]);
        const std::vector<std::string> lines = ImportLines(f);
        std::vector<std::string> placement, by_order;
        for (const std::string& l : lines) {
            if (l.find(kDerivedFrom) != std::string::npos || l.find(kReordered) != std::string::npos ||
                l.find(kPositions) != std::string::npos || l.find(kPlaced) != std::string::npos)
                placement.push_back(l);
            if (l.find(kByOrder) != std::string::npos) by_order.push_back(l);
        }
        EXPECT_EQ(by_order.size(), c.by_order.empty() ? 0u : 1u);
        if (!c.by_order.empty() && !by_order.empty()) {
            const std::string& l = by_order[0];
            EXPECT_NE(l.find(kByOrder + c.by_order + "every other signal at the lead its label names"),
                      std::string::npos) << l;
            EXPECT_TRUE(l.ends_with(StoredLabelsOf(f))) << l;
        }
        if (c.line.empty()) {
            EXPECT_TRUE(placement.empty()) << placement.front();
            continue;
        }
        EXPECT_EQ(placement.size(), 1u);
        if (placement.empty()) continue;
        EXPECT_NE(placement[0].find(c.line), std::string::npos) << placement[0];
        EXPECT_TRUE(placement[0].ends_with(c.stored_labels)) << placement[0];
    }
}

// Fewer leads than twelve placed by their labels keep their own leads: the
// record holds them in one group in the order of their leads, channel k
// under the lead code of the k-th lead placed (never k), and holding that
// lead's signal.
TEST(EdfLeadLabels, FewerLeadsPlacedKeepTheirOwnLeadCodes) {
    const EdfFile control = ControlEdf(500, 2);
    struct Case {
        const char* name;
        std::vector<int> stored;
        std::vector<std::string> labels;  // by stored signal; "" for LeadLabel
        std::vector<int> leads;           // the lead code of every channel
    } cases[] = {
        {"aVR first, \"ch1\" and \"ch2\"", {4, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12}, {"", "ch1", "ch2"},
         {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"eight: III, aVR, aVL, aVF, V1-V4", {3, 4, 5, 6, 7, 8, 9, 10}, {}, {3, 4, 5, 6, 7, 8, 9, 10}},
        {"three: II, V1, V5", {2, 7, 11}, {}, {2, 7, 11}},
        {"three: V5, V1, II", {11, 7, 2}, {}, {2, 7, 11}},
        {"aVL alone", {5}, {}, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdfFile f = LeadsOf(control, c.stored);
        for (std::size_t s = 0; s < c.labels.size(); ++s)
            if (!c.labels[s].empty()) f.signals[s].label = c.labels[s];
        const ImportResult r = ImportBytes(BuildEdf(f));
        EXPECT_EQ(r.patient->LeadGroupCount, 1);
        ExpectPlacedLeads(*r.patient, control, c.leads, 1000);
    }
}

// Signals beside the twelve leads (a respiration trace at a rate and range
// of its own, a right-sided lead, a lead named again, further annotation
// signals), up to 24 signals in all, are left out: the record is the
// twelve leads of the control, sample for sample.
TEST(EdfLeadLabels, SignalsBesideTheTwelveLeadsAreLeftOut) {
    const EdfFile control = ControlEdf(500, 2);
    const ImportResult want = ImportBytes(BuildEdf(control));
    struct Case {
        const char* name;
        void (*edit)(EdfFile& f);
        std::vector<int> left_out;  // the slots left out
    } cases[] = {
        {"\"Resp\" last at 25 per second", [](EdfFile& f) { InsertOtherSignal(f, 12, "Resp", 25); }, {13}},
        {"\"ECG V4R\" among the chest leads", [](EdfFile& f) { InsertOtherSignal(f, 9, "ECG V4R", 500); }, {10}},
        {"two annotation signals", [](EdfFile& f) { InsertAnnotationSignal(f, 12, 60); InsertAnnotationSignal(f, 0, 60); },
         {}},
        {"V1 named again, chest leads first",
         [](EdfFile& f) {
             InsertOtherSignal(f, 12, "ECG V1", 500);
             std::rotate(f.signals.begin(), f.signals.begin() + 6, f.signals.end());
         },
         {7}},
        {"24 signals",
         [](EdfFile& f) {
             for (int k = 0; k < 11; ++k) InsertOtherSignal(f, 2 * static_cast<std::size_t>(k), "Aux" + std::to_string(k), 100);
             InsertAnnotationSignal(f, 5, 60);
         },
         {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdfFile f = control;
        c.edit(f);
        const std::vector<uint8_t> bytes = BuildEdf(f);
        const auto h = ReadEdfLayout(bytes);
        EXPECT_EQ(h->SlotsLeftOut(), c.left_out);
        EXPECT_EQ(h->GetEcg()->Info().RecordLeadCount, 12);
        ExpectSameLeads(*ImportBytes(bytes).patient, *want.patient, false);
    }
}
