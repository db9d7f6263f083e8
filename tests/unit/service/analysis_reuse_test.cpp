// Reuse within a request: a recording imported, prepared or interpreted
// again from exactly the same inputs gets the results of the first import,
// preparation or interpretation, byte for byte what doing it again gives;
// any input that differs is worked afresh.  Lists answer the same with and
// without the reuse, and leave the same work area and patient objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/log.h"
#include "base/process_context.h"
#include "conclusion/conclusion_area.h"
#include "records/base64.h"
#include "records/edf_import.h"
#include "service/analysis_reuse.h"
#include "service/analysis_runner.h"
#include "service/process_context.h"
#include "service/processor.h"
#include "service/request_driver.h"
#include "service/series_loop.h"
#include "support/default_tables_test.h"
#include "support/edf_builder.h"
#include "support/process_state.h"
#include "support/synthetic_edf.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using Document = nlohmann::ordered_json;

// A recording at 250 per second with a little noise.
SyntheticEcgOptions Options(double rate, uint32_t seed) {
    SyntheticEcgOptions o;
    o.heart_rate_bpm = rate;
    o.noise_uv = 8.0;
    o.seed = seed;
    return o;
}

// The item document of a generated recording with the EDF patient field
// `patient_field`, its EDF file changed by `edit` before it is written.
Document Item(const SyntheticEcgOptions& o, const char* date, int id,
              const std::function<void(EdfFile&)>& edit = nullptr,
              const char* patient_field = "X M 15.06.1950 X") {
    SyntheticEdfOptions edf;
    edf.patient = patient_field;
    EdfFile file = SyntheticEcgToEdf(GenerateSyntheticEcg(o), edf);
    if (edit) edit(file);
    Document item = Document::parse(ItemDocument(BuildEdf(file), date, id));
    item["debug"] = false;
    return item;
}

Document Recording(double rate, uint32_t seed, int id = 1, const char* date = "07.06.2024 10:15:00",
                   const char* patient_field = "X M 15.06.1950 X") {
    return Item(Options(rate, seed), date, id, nullptr, patient_field);
}

TByteArray Bytes(const Document& item) {
    const std::string text = item.dump();
    return TByteArray(text.begin(), text.end());
}

template <typename T>
void AppendBytes(std::vector<uint8_t>& out, const T& value) {
    const auto* first = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), first, first + sizeof(T));
}

// A sample block of a patient object: whether it was made, and its samples.
void AppendBlock(std::vector<uint8_t>& out, const OnDemandBlock<LeadSamples>& block) {
    out.push_back(block.Made() ? 1 : 0);
    if (block.Made()) AppendBytes(out, *block);
}

// What the import and the preparation leave in a patient object: every
// field and sample block (the patient-file store, which no request touches,
// apart).
std::vector<uint8_t> PatientImage(const TPacientInfo& p) {
    std::vector<uint8_t> out;
    AppendBytes(out, p.EcgId);
    AppendBytes(out, p.BirthDay);
    AppendBytes(out, p.BirthMonth);
    AppendBytes(out, p.BirthYear);
    AppendBytes(out, p.PatientRecord);
    AppendBytes(out, p.EcgDateTime);
    AppendBytes(out, p.EcgExtra1);
    AppendBytes(out, p.EcgExtra2);
    AppendBytes(out, p.ChannelLeadCodes);
    AppendBytes(out, p.ConclusionCodes);
    AppendBytes(out, p.PatientCode1);
    AppendBytes(out, p.PatientCode2);
    AppendBytes(out, p.SignalSeconds);
    AppendBytes(out, p.ChannelCount);
    AppendBytes(out, p.AnalysisPatientRecord);
    AppendBytes(out, p.LeadLayout.GroupLeadCount);
    AppendBytes(out, p.LeadLayout.LeadOrderList);
    AppendBytes(out, p.LeadLayout.LayoutValue);
    AppendBytes(out, p.LeadLayout.LayoutMode);
    AppendBlock(out, p.RawSignal);
    AppendBlock(out, p.PreparedSignal);
    AppendBlock(out, p.PreparedSignalCopy);
    AppendBytes(out, p.SignalSampleRate);
    AppendBytes(out, p.ImportedSampleCount);
    AppendBytes(out, p.SeriesItemNumber);
    AppendBytes(out, p.LeadsPerGroup);
    AppendBytes(out, p.LeadGroupCount);
    return out;
}

// What an analysis leaves for the later steps: the whole work area, the
// conclusion result, channel 0 of the conclusion store, both patient
// objects and what the import and the preparation write into the
// processor.
struct Outcome {
    std::unique_ptr<WorkArea> wa = std::make_unique<WorkArea>();
    ConclusionResult result;
    std::vector<std::string> lines;
    std::vector<uint8_t> current, previous;
    bool test_signal = false;
    TDateTime edf_birth_date = 0;
};

// A layout record with its padding bytes 0.  The preparation copies the
// patient object's record whole, padding included, and what the padding holds
// depends on the memory the patient object was made in; nothing reads it.
void ClearPadding(Otved& record) {
    const Otved fields = record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.GroupLeadCount = fields.GroupLeadCount;
    record.LeadOrderList = fields.LeadOrderList;
    record.LayoutValue = fields.LayoutValue;
    record.LayoutMode = fields.LayoutMode;
}

// The snapshots' members byte for byte, without the padding between them: a
// copy of a snapshot need not carry its padding bytes.
bool SameSnapshot(TDinamicParams a, TDinamicParams b) {
    ClearPadding(a.dp_oo);
    ClearPadding(b.dp_oo);
    const auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    return same(a.dp_din1, b.dp_din1) && same(a.dp_zakl_text, b.dp_zakl_text) && same(a.dp_zu, b.dp_zu) &&
           same(a.dp_tpr, b.dp_tpr) && same(a.dp_x6, b.dp_x6) && same(a.dp_rr, b.dp_rr) &&
           same(a.dp_cikl, b.dp_cikl) && same(a.dp_stat_z, b.dp_stat_z) && same(a.dp_rez_din, b.dp_rez_din) &&
           same(a.dp_oo, b.dp_oo) && a.dp_consulting == b.dp_consulting && a.dp_base == b.dp_base &&
           same(a.dp_rezdin_op, b.dp_rezdin_op) && a.dp_takt == b.dp_takt &&
           same(a.dp_reserve_text, b.dp_reserve_text) && same(a.dp_zu_din, b.dp_zu_din);
}

Outcome Take(const TCGMProcessor& proc) {
    Outcome o;
    std::memcpy(static_cast<void*>(o.wa.get()), &WA(), sizeof(WorkArea));
    ClearPadding(o.wa->prep.CurrentLeadSetup);
    o.result = CA().ecg.result;
    o.lines = TConclLogger::GetInstance().Lines(ONEECG);
    o.current = PatientImage(*proc.CurrentPatient);
    o.previous = PatientImage(*proc.PreviousPatient);
    o.test_signal = proc.TestSignalFlag;
    o.edf_birth_date = proc.EdfBirthDate;
    return o;
}

void ExpectSame(const Outcome& a, const Outcome& b) {
    EXPECT_EQ(std::memcmp(a.wa.get(), b.wa.get(), sizeof(WorkArea)), 0);
    EXPECT_EQ(std::memcmp(&a.result, &b.result, sizeof(ConclusionResult)), 0);
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_TRUE(a.current == b.current);
    EXPECT_TRUE(a.previous == b.previous);
    EXPECT_EQ(a.test_signal, b.test_signal);
    EXPECT_EQ(a.edf_birth_date, b.edf_birth_date);
}

class AnalysisReuseTest : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        BaseProcess().MainLog = std::make_unique<TMyLog>();
    }
    ScopedWorkDir dir;
};

// One item loaded and analysed as the current ECG, as the series loop does.
void LoadAndAnalyse(TCGMProcessor& proc, const TByteArray& item) {
    ConclClear(ONEECG);
    InitStandardECGORVEX(proc);
    LoadECGDataORVEX(proc, item, *proc.CurrentPatient);
    RunAnalysis(proc);
}

// What one step took again instead of doing it: imports, preparations and
// interpretations.
struct Reused {
    int imports = 0, preparations = 0, interpretations = 0;
    bool operator==(const Reused&) const = default;
};

void PrintTo(const Reused& r, std::ostream* os) {
    *os << "{" << r.imports << ", " << r.preparations << ", " << r.interpretations << "}";
}

Reused Counts(const AnalysisReuse& reuse) {
    return {reuse.ImportsReused(), reuse.PreparationsReused(), reuse.InterpretationsReused()};
}

// The same steps on a processor that reuses and on one that does not, with
// the process state brought back between the two: the outcome after every
// step is the same.  Returns per step what it reused.
std::vector<Reused> CompareSteps(const std::vector<std::function<void(TCGMProcessor&)>>& steps) {
    std::vector<Outcome> plain;
    {
        TCGMProcessor proc;
        for (const auto& step : steps) {
            step(proc);
            plain.push_back(Take(proc));
        }
    }
    ResetProcessState();
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    TCGMProcessor proc;
    KeepRepeatedWork(proc);
    std::vector<Reused> reused;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        const Reused before = Counts(*proc.Reuse);
        steps[k](proc);
        const Reused after = Counts(*proc.Reuse);
        reused.push_back({after.imports - before.imports, after.preparations - before.preparations,
                          after.interpretations - before.interpretations});
        ExpectSame(Take(proc), plain[k]);
    }
    ResetProcessState();
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    return reused;
}

constexpr Reused kNothing{0, 0, 0};
constexpr Reused kEverything{1, 1, 1};

TEST_F(AnalysisReuseTest, TheSameItemAgainTakesTheFirstImportPreparationAndInterpretation) {
    const TByteArray item = Bytes(Recording(72, 3));
    const auto step = [&](TCGMProcessor& proc) { LoadAndAnalyse(proc, item); };
    // The second analysis starts from what the first left in the carried
    // parts (the measurement record, the lead counts, the conclusion code
    // list of the patient record), none of which the preparation or the
    // driver reads before writing it.
    EXPECT_EQ(CompareSteps({step, step, step}), (std::vector<Reused>{kNothing, kEverything, kEverything}));
    // The prepared signals go back into the patient object whatever it held.
    const auto changed_then_step = [&](TCGMProcessor& proc) {
        (*proc.CurrentPatient->PreparedSignal)[1][1] += 1;
        (*proc.CurrentPatient->PreparedSignalCopy)[2][2] += 1;
        LoadAndAnalyse(proc, item);
    };
    EXPECT_EQ(CompareSteps({step, changed_then_step}), (std::vector<Reused>{kNothing, kEverything}));
}

TEST_F(AnalysisReuseTest, AnyInputThatDiffersIsWorkedAgain) {
    struct Case {
        const char* name;
        std::function<void(Document&)> change;
        Reused reused;  // by the changed item
    };
    const Document base = Recording(72, 3);
    // A switch of the item document leaves its recording as it was: the
    // import is taken again, what follows it is not.
    const std::vector<Case> cases = {
        {"pacemaker switch", [](Document& d) { d["ivr"] = "1"; }, {1, 0, 0}},
        {"verification switch", [](Document& d) { d["Poverka"] = true; }, {1, 0, 0}},
        {"ECG number", [](Document& d) { d["Id"] = 7; }, {1, 0, 0}},
        {"another recording", [](Document& d) { d = Recording(72, 4); }, kNothing},
        {"another heart rate", [](Document& d) { d = Recording(95, 3); }, kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document other = base;
        c.change(other);
        const TByteArray first = Bytes(base), second = Bytes(other);
        // The first item twice, so that its second analysis is the one
        // reused; then the changed item, then the first one again.
        const auto once = [&](TCGMProcessor& p) { LoadAndAnalyse(p, first); };
        const auto changed = [&](TCGMProcessor& p) { LoadAndAnalyse(p, second); };
        EXPECT_EQ(CompareSteps({once, once, changed, once}),
                  (std::vector<Reused>{kNothing, kEverything, c.reused, {1, 0, 0}}));
    }
}

TEST_F(AnalysisReuseTest, AnEarlierEcgOfAComparisonIsKeptApartFromTheCurrentOne) {
    const TByteArray a = Bytes(Recording(72, 3, 1, "01.06.2024 09:00:00"));
    const TByteArray b = Bytes(Recording(80, 5, 2, "07.06.2024 10:15:00"));
    // b compared with a, three times, as the series loop, the series step and
    // the driver do; then a alone as the current ECG.
    const auto compare = [&](TCGMProcessor& p) {
        ConclClear(ONEECG);
        InitStandardECGORVEX(p);
        LoadECGDataORVEX(p, b, *p.CurrentPatient);
        LoadPreviousECGData(p, a, *p.PreviousPatient);
        RunAnalysis(p);
    };
    const auto alone = [&](TCGMProcessor& p) {
        p.PreviousPatient->EcgId = 0;
        LoadAndAnalyse(p, a);
    };
    // The earlier ECG is prepared afresh once more in the second comparison:
    // its patient object's layout code, which the standard setup copies from
    // the current one, was 0 in the first and is 1 from then on.  Then a as
    // the current ECG is imported again, but its preparation as the earlier
    // ECG is not that of a current one.
    EXPECT_EQ(CompareSteps({compare, compare, compare, alone}),
              (std::vector<Reused>{kNothing, {2, 1, 1}, {2, 2, 2}, {1, 0, 0}}));
    // b compared with another earlier ECG: its own preparation and
    // interpretation are taken again, with the earlier ECG's measurements of
    // this comparison.
    const TByteArray c = Bytes(Recording(95, 4, 3, "03.06.2024 11:00:00"));
    const auto compare_with_c = [&](TCGMProcessor& p) {
        ConclClear(ONEECG);
        InitStandardECGORVEX(p);
        LoadECGDataORVEX(p, b, *p.CurrentPatient);
        LoadPreviousECGData(p, c, *p.PreviousPatient);
        RunAnalysis(p);
    };
    EXPECT_EQ(CompareSteps({compare, compare, compare_with_c}),
              (std::vector<Reused>{kNothing, {2, 1, 1}, {1, 1, 1}}));
}

// A list request's work as the entry does it, on a processor with or
// without the reuse: the answer, every snapshot, and what the list leaves in
// the work area, the conclusion result and the patient objects.
struct ListRun {
    std::string answer;
    std::vector<TDinamicParams> snapshots;
    Outcome end;
    Reused made, reused;
};

ListRun RunList(const std::vector<TByteArray>& items, bool reuse) {
    ListRun run;
    TCGMProcessor proc;
    if (reuse) KeepRepeatedWork(proc);
    SetWorkPaths(proc);
    proc.Items = items;
    const std::size_t n = items.size();
    proc.Snapshots.assign(n, TDinamicParams{});
    ServiceProcess().SeriesItemDates.assign(n, 0.0);
    ServiceProcess().SeriesItemNumbers.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        ServiceProcess().SeriesItemDates[i] = ReadInputDateTime(proc, items[i]);
        ServiceProcess().SeriesItemNumbers[i] = static_cast<int32_t>(i + 1);
    }
    fillDinamicParams(proc);
    ProcessECG(proc, run.answer, items[n - 1], AnswerEarlierItem(proc));
    run.snapshots = proc.Snapshots;
    run.end = Take(proc);
    if (proc.Reuse) {
        const AnalysisReuse& r = *proc.Reuse;
        run.made = {r.ImportsMade(), r.PreparationsMade(), r.InterpretationsMade()};
        run.reused = Counts(r);
    }
    return run;
}

struct ListRuns {
    ListRun plain, kept;
};

// The list worked without the reuse, then with it, each from a fresh
// process state: both answer the same, make the same snapshots and leave
// the same state.
ListRuns CompareList(const std::vector<TByteArray>& items) {
    ListRuns runs;
    runs.plain = RunList(items, false);
    ResetProcessState();
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    runs.kept = RunList(items, true);
    ResetProcessState();
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    EXPECT_FALSE(runs.plain.answer.empty());
    EXPECT_EQ(runs.kept.answer, runs.plain.answer);
    EXPECT_EQ(runs.kept.snapshots.size(), runs.plain.snapshots.size());
    for (std::size_t k = 0; k < std::min(runs.kept.snapshots.size(), runs.plain.snapshots.size()); ++k)
        EXPECT_TRUE(SameSnapshot(runs.kept.snapshots[k], runs.plain.snapshots[k])) << "snapshot of item " << k + 1;
    ExpectSame(runs.kept.end, runs.plain.end);
    return runs;
}

TEST_F(AnalysisReuseTest, ListsAnswerTheSameWithAndWithoutReuse) {
    const Document a = Recording(72, 3, 1, "01.06.2024 09:00:00");
    Document a_paced = a;
    a_paced["ivr"] = "1";
    a_paced["InputDateTime"] = "07.06.2024 10:15:00";
    const Document b = Recording(80, 5, 2, "07.06.2024 10:15:00");
    // A girl's recording, then the same recording with a patient field that
    // names neither sex nor birth date.
    const Document girl = Recording(50, 3, 1, "01.06.2024 09:00:00", "X F 15-JAN-2012 X");
    const Document unnamed = Recording(50, 3, 2, "07.06.2024 10:15:00", "X");
    struct Case {
        const char* name;
        std::vector<TByteArray> items;
        int analyses;  // interpretations a list of that length makes
        int reused_at_least;
    };
    const std::vector<Case> cases = {
        {"one item", {Bytes(a)}, 3, 1},
        {"two items", {Bytes(a), Bytes(b)}, 8, 3},
        {"the same recording with another switch", {Bytes(a), Bytes(a_paced)}, 8, 3},
        {"a patient field naming no sex after one naming it", {Bytes(girl), Bytes(unnamed)}, 8, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ListRun kept = CompareList(c.items).kept;
        EXPECT_EQ(kept.made.interpretations + kept.reused.interpretations, c.analyses);
        EXPECT_GE(kept.reused.interpretations, c.reused_at_least);
    }
}

// A list imports, prepares and interprets each recording once: the series
// loop, the series step and the driver each do all three for the item they
// are at and the item before it, but only the first of them does the work.
// Of two items, the first is prepared and interpreted once as the current
// ECG and once as the earlier ECG of the second.
TEST_F(AnalysisReuseTest, AListWorksEachRecordingOnce) {
    const Document a = Recording(72, 3, 1, "01.06.2024 09:00:00");
    const Document b = Recording(80, 5, 2, "07.06.2024 10:15:00");
    struct Case {
        const char* name;
        std::vector<TByteArray> items;
        Reused made, reused;
    };
    const std::vector<Case> cases = {
        {"one item", {Bytes(a)}, {1, 1, 1}, {2, 2, 2}},
        {"two items", {Bytes(a), Bytes(b)}, {2, 3, 3}, {6, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ListRun run = RunList(c.items, true);
        ResetProcessState();
        BaseProcess().MainLog = std::make_unique<TMyLog>();
        EXPECT_EQ(run.made, c.made);
        EXPECT_EQ(run.reused, c.reused);
    }
}

// An import taken again writes what the payload text always writes and
// what the kept import changed; a field that the kept import left as it
// found it must hold the same value, else the text is imported afresh.
// Either way the patient object is what importing the text again gives.
TEST_F(AnalysisReuseTest, AnImportTakenAgainLeavesWhatTheTextDoesNotWrite) {
    struct Case {
        const char* name;
        const char* patient_field;
        int reused;
        int birth_year;  // what GetBirthYear gives after either import
    };
    const std::vector<Case> cases = {
        {"sex and birth date given", "X M 15.06.1950 X", 1, 1950},
        // The four-digit year: its last two digits alone would read 2022.
        {"born in 1922", "X M 15.06.1922 X", 1, 1922},
        // A field that names none leaves the year the other item set.
        {"neither given", "X", 0, 1977},
    };
    // Another item's sex, birth date and recording, as the same patient
    // object may hold them before the text is imported again.
    const auto other_item = [](TPacientInfo& p, TDateTime& birth) {
        p.BirthDay = 29;
        p.BirthMonth = 2;
        p.SetBirthYear(77);
        p.AnalysisPatientRecord.SetText(Ishod::kSexLetter, Ishod::kSexLetterCapacity, "Ж");
        birth = 28184;
        p.SetEcgDateTime(45000.5);
        p.ImportedSampleCount = 10;
        (*p.RawSignal)[1][1] = 1234;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o;
        o.seed = 3;
        SyntheticEdfOptions edf;
        edf.patient = c.patient_field;
        const std::string text =
            TEncDecHelper::EncodeBytes(BuildEdf(SyntheticEcgToEdf(GenerateSyntheticEcg(o), edf)));

        TPacientInfo plain;
        TDateTime plain_birth = 0;
        ImportEDFBase64(text, plain, plain_birth);
        other_item(plain, plain_birth);
        ImportEDFBase64(text, plain, plain_birth);

        AnalysisReuse reuse;
        TPacientInfo kept;
        TDateTime kept_birth = 0;
        reuse.Import(text, kept, kept_birth);
        other_item(kept, kept_birth);
        reuse.Import(text, kept, kept_birth);

        EXPECT_EQ(reuse.ImportsReused(), c.reused);
        EXPECT_TRUE(PatientImage(kept) == PatientImage(plain));
        EXPECT_EQ(kept_birth, plain_birth);
        EXPECT_EQ(plain.GetBirthYear(), c.birth_year);
        EXPECT_EQ(kept.GetBirthYear(), c.birth_year);
    }
}

// Lists against the default tables, so that every item is concluded and
// compared with the one before it.
class AnalysisReuseListTest : public DefaultTablesTest {
protected:
    void SetUp() override {
        DefaultTablesTest::SetUp();
        BaseProcess().MainLog = std::make_unique<TMyLog>();
    }
};

// The edits of a generated recording's EDF file that the cases below use.
void InThreeGroupsOfFour(EdfFile& f) { f.recording = "G1(I,II,III,aVR) G2(aVL,aVF,V1,V2) G3(V3,V4,V5,V6)"; }
void RecordedOnTheFifth(EdfFile& f) { f.start_date = "05.06.24"; }
// Every lead a sawtooth of three samples: no beat for the R-peak detection
// of the preparation, which refuses the ECG.
void WithoutBeats(EdfFile& f) {
    for (EdfSignal& signal : f.signals)
        for (std::size_t i = 0; i < signal.samples.size(); ++i) signal.samples[i] = static_cast<int16_t>(10 * (i % 3));
}

// Lists in which a recording comes back after another item, or comes back
// with something besides its samples changed, or is refused: each answers,
// and leaves the work area and the patient objects, as it does when every
// step is worked afresh.
//  - An import taken again sets the group count of its own recording, not
//    that of the three-group form imported in between.
//  - The same samples under another recording date, prepared as the earlier
//    ECG, carry their own date into the earlier ECG's layout.
//  - A preparation taken again raises the test-signal flag as it did, though
//    the item in between left it down.
//  - A preparation taken again after a longer recording starts from the
//    per-ECG reset: no sample of the longer one stays above its end.
//  - A preparation that refused the ECG is made again each time: it stores no
//    prepared signals in the patient object.
TEST_F(AnalysisReuseListTest, ListsThatBringARecordingBackAnswerAsWithoutReuse) {
    const SyntheticEcgOptions normal = Options(72, 3);
    const Document a = Item(normal, "01.06.2024 09:00:00", 1);
    const Document b = Recording(80, 5, 2, "07.06.2024 10:15:00");
    // A clean 250-per-second recording reads as a stepped test signal: the
    // answer of a verification gives it the P wave of a reference signal.
    SyntheticEcgOptions clean;
    clean.heart_rate_bpm = 60;
    Document test_signal = Item(clean, "01.06.2024 09:00:00", 1);
    test_signal["Poverka"] = true;
    const Document refused = Item(normal, "01.06.2024 09:00:00", 1, WithoutBeats);
    SyntheticEcgOptions longer = normal;
    longer.duration_s = 20;
    struct Case {
        const char* name;
        std::vector<Document> items;
        const char* answer_holds;  // a text the answer holds, when not null
    };
    const std::vector<Case> cases = {
        {"the recording in three groups of four between two of one group",
         {a, Item(normal, "03.06.2024 09:00:00", 2, InThreeGroupsOfFour), a}, nullptr},
        {"the same samples and number recorded on another day, then the earlier ECG of the next item",
         {a, Item(normal, "05.06.2024 09:00:00", 1, RecordedOnTheFifth), b}, "\"date\" : \"5-6-24\""},
        {"a stepped test signal, another item, the test signal again", {test_signal, a, test_signal},
         "\"p\" : { \"units\" : \"сек\", \"value\" : \"0.075\" }"},
        {"a short recording, a long one, the short one again", {a, Item(longer, "03.06.2024 09:00:00", 2), a},
         nullptr},
        {"a refused recording, another item, the refused one again", {refused, b, refused}, "ОТКАЗ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TByteArray> items;
        for (const Document& item : c.items) items.push_back(Bytes(item));
        const ListRuns runs = CompareList(items);
        if (c.answer_holds) {
            EXPECT_NE(runs.plain.answer.find(c.answer_holds), std::string::npos) << runs.plain.answer;
        }
    }
}

}  // namespace
