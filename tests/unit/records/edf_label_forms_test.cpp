// EDF files labelled in the forms devices and converters write, read as the
// same file under the standard labels; and the chest leads at other
// positions than V1..V6 (right-sided, posterior), which are never read as
// one of the twelve leads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/edf_reader.h"
#include "support/edf_builder.h"
#include "support/edf_import_fixture.h"

using namespace ecg;
using namespace ecg::test;

namespace {

const char* const kLeadNames[] = {"I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6"};
const std::vector<int> kStandard = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const std::vector<int> kChestFirst = {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};

// The signals of `control` of the given leads, in that order, each
// labelled `form` with "%" replaced by the lead's name (the builder keeps
// the field's first 16 bytes); "" keeps the labels.
EdfFile Stored(const EdfFile& control, const std::vector<int>& leads, const std::string& form = "") {
    EdfFile f = control;
    f.signals.clear();
    for (const int lead : leads) {
        f.signals.push_back(control.signals[static_cast<std::size_t>(lead - 1)]);
        if (form.empty()) continue;
        std::string label = form;
        label.replace(label.find('%'), 1, kLeadNames[lead - 1]);
        f.signals.back().label = label;
    }
    return f;
}

}  // namespace

// Every form of the label grammar, stored in the standard order and chest
// leads first, is read as the same file under the standard labels ("ECG
// I-Ref" .. "ECG V6-Ref"), sample for sample and lead code for lead code:
// the labels place every signal.
TEST(EdfLabelForms, DeviceFormsReadAsTheStandardLabels) {
    const char* const forms[] = {
        "ECG Lead %",
        "ECG Chan %",
        "%-Ref(mV)",
        "ECG %-Reference",  // cut by the 16-byte field
        "ECG %-",
        "ECG %.",
        "ECG % [mV]",
        "ECG % mV",
        "%Ref",
        "%_Ref",
        "% uV Ref",
        "ECG %\xc2\xa0(mV)",
        "\xce\xf2\xe2. %",             // Отв. in Windows-1251
        "\xd0\x9e\xd1\x82\xd0\xb2. %",  // Отв. in UTF-8
    };
    const EdfFile control = TwelveLeadEdf(250, 2);
    for (const auto& [order, leads] : {std::pair{"standard order", kStandard}, std::pair{"chest first", kChestFirst}}) {
        SCOPED_TRACE(order);
        const ImportResult want = ImportBytes(BuildEdf(Stored(control, leads)));
        for (const char* form : forms) {
            SCOPED_TRACE(form);
            const std::vector<uint8_t> bytes = BuildEdf(Stored(control, leads, form));
            const auto h = ReadEdfLayout(bytes);
            EXPECT_TRUE(h->SlotsPlacedByOrder().empty());
            EXPECT_TRUE(h->SlotsLeftOut().empty());
            EXPECT_FALSE(h->ReadByPosition());
            ExpectSameLeads(*ImportBytes(bytes).patient, *want.patient);
        }
        // A blank between the V and the chest lead's number.
        EdfFile f = Stored(control, leads);
        for (std::size_t s = 0; s < f.signals.size(); ++s)
            if (leads[s] >= 7) f.signals[s].label = "ECG V " + std::to_string(leads[s] - 6);
        SCOPED_TRACE("ECG V 1");
        ExpectSameLeads(*ImportBytes(BuildEdf(f)).patient, *want.patient);
    }
}

// A bipolar derivation of two of the twelve leads names neither: "ECG V2-V1"
// in the place of V2 of a chest-first file is never read as V2 by its label
// (it goes to V2 as the one signal the others leave, in the chest-first
// order they follow, as any label that names no lead).
TEST(EdfLabelForms, BipolarDerivationNamesNoLead) {
    const EdfFile control = TwelveLeadEdf(250, 2);
    EdfFile f = Stored(control, kChestFirst, "ECG %");
    f.signals[1].label = "ECG V2-V1";
    const auto h = ReadEdfLayout(BuildEdf(f));
    EXPECT_EQ(h->GetLabelLeads()[1], 0);
    EXPECT_EQ(h->SlotsPlacedByOrder(), std::vector<int>{2});
}

// Twelve signals of which some are chest leads at other positions than
// V1..V6 (the right-sided V3R..V6R in the slots of V3..V6, the posterior
// V7..V9 in those of V4..V6, in one or two lead groups), and eight signals
// of which one is V2R: those signals are left out, never placed by order,
// and the file is read as the leads placed, each under its own lead code,
// holding its own signal.
TEST(EdfLabelForms, OtherChestPositionsAreLeftOut) {
    const EdfFile control = TwelveLeadEdf(500, 2);
    struct Case {
        const char* name;
        std::vector<int> stored;             // the control's lead of every signal
        std::vector<std::string> relabel;    // by signal: "" keeps "ECG <lead>-Ref"
        const char* recording;
        std::vector<int> left_out;           // slots
        std::vector<int> leads;              // the lead code of every channel
    } cases[] = {
        {"right-sided", kStandard, {"", "", "", "", "", "", "", "", "ECG V3R", "ECG V4R", "ECG V5R", "ECG V6R"}, "G",
         {9, 10, 11, 12}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"right-sided, two groups", kStandard,
         {"", "", "", "", "", "", "", "", "ECG V3R-Ref", "ECG V4R-Ref", "ECG V5R-Ref", "ECG V6R-Ref"},
         kTwoGroupsRecordingField, {9, 10, 11, 12}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"posterior", kStandard, {"", "", "", "", "", "", "", "", "", "ECG V7", "ECG V8", "ECG V9"}, "G",
         {10, 11, 12}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"eight, chest first, V2R", {7, 8, 9, 10, 11, 12, 1, 2}, {"", "ECG V2R"}, "G", {2},
         {1, 2, 7, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdfFile f = Stored(control, c.stored);
        f.recording = c.recording;
        for (std::size_t s = 0; s < c.relabel.size(); ++s)
            if (!c.relabel[s].empty()) f.signals[s].label = c.relabel[s];
        const std::vector<uint8_t> bytes = BuildEdf(f);
        const auto h = ReadEdfLayout(bytes);
        EXPECT_EQ(h->SlotsLeftOut(), c.left_out);
        EXPECT_TRUE(h->SlotsPlacedByOrder().empty());
        EXPECT_TRUE(h->PlacedLeadsOnly());
        for (const int slot : c.left_out)
            EXPECT_EQ(h->Placement().Slot(slot).because, LeftOutBecause::kOtherChestPosition) << "slot " << slot;
        const ImportResult r = ImportBytes(bytes);
        EXPECT_EQ(r.patient->LeadGroupCount, 1);
        ExpectPlacedLeads(*r.patient, control, c.leads, 1000);
    }
}

// A file whose every label names a chest lead at another position holds no
// lead to read: refused, saying so.
TEST(EdfLabelForms, OnlyOtherChestPositionsAreRefused) {
    EdfFile f = Stored(TwelveLeadEdf(250, 2), {7, 8, 9});
    f.signals[0].label = "ECG V7";
    f.signals[1].label = "ECG V8";
    f.signals[2].label = "ECG V9";
    EXPECT_EQ(ImportFailure(BuildEdf(f)),
              "ERROR edfimporthelper EDF file holds no signal read as one of the twelve leads: every label names a "
              "chest lead at another position than V1-V6");
}
