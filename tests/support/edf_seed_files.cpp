/*
 * Assembles small EdfFile descriptions under file names, varying the layout from one to the next:
 * the annotation signal first or last, lead groups in the recording field, several forms of the
 * patient field, the record length. The local Leads helper supplies their signals. The results are
 * descriptions, which BuildEdf turns into bytes.
 */
#include "support/edf_seed_files.h"

#include "support/synthetic_edf.h"

namespace ecg::test {
namespace {

EdfFile Leads(std::initializer_list<int> leads, int samples_per_record, int records) {
    EdfFile f;
    f.record_count = records;
    for (const int lead : leads) {
        EdfSignal s;
        s.label = LeadLabel(lead);
        s.samples_per_record = samples_per_record;
        // The record size doubles as the sampling rate, which matches the default duration of one
        // second.
        s.samples = SyntheticLead(lead, samples_per_record * records, samples_per_record);
        f.signals.push_back(s);
    }
    return f;
}

}  // namespace

std::vector<std::pair<std::string, EdfFile>> EdfSeedFiles() {
    std::vector<std::pair<std::string, EdfFile>> seeds;
    seeds.emplace_back("edf_3leads_250.edf", Leads({1, 2, 3}, 250, 1));

    EdfFile annotation_first = Leads({1, 2}, 250, 1);
    annotation_first.patient = "X M 01.02.1950 Name";
    InsertAnnotationSignal(annotation_first, 0, 20);
    seeds.emplace_back("edfplus_annotation_first.edf", annotation_first);

    EdfFile annotation_last = Leads({2}, 250, 2);
    annotation_last.patient = "X F 02-JAN-1951 Name";
    annotation_last.recording = "Startdate 02-AUG-2024 X X X";
    // With one lead present, position 1 is the end of the list.
    InsertAnnotationSignal(annotation_last, 1, 20);
    seeds.emplace_back("edfplus_annotation_last.edf", annotation_last);

    EdfFile two_groups = Leads({1, 2}, 500, 1);
    two_groups.recording = "G G1(I,II,III,V1,V2,V3) G2(R,L,F,V4,V5,V6)";
    two_groups.patient = "code_name_x_F_05.06.1977";
    seeds.emplace_back("edf_2groups_500.edf", two_groups);

    EdfFile three_groups = Leads({7, 1, 6}, 360, 1);
    three_groups.recording = "G1(I,II,III,aVR) G2(aVL,aVF,V1,V2) G3(V3,V4,V5,V6)";
    seeds.emplace_back("edf_3groups_360.edf", three_groups);

    EdfFile two_second_records = Leads({5}, 2000, 1);
    // 2000 samples over 2 s make the 1000 per second of the file name.
    two_second_records.duration_text = "2";
    two_second_records.start_date = "31.12.23";
    seeds.emplace_back("edf_1000_2s_record.edf", two_second_records);
    return seeds;
}

std::vector<std::pair<std::string, EdfFile>> RequestSeedFiles() {
    SyntheticEcgOptions o;
    o.sample_rate = 250;
    o.duration_s = 10.0;
    o.heart_rate_bpm = 72.0;
    o.noise_uv = 8.0;
    o.seed = 41;
    return {{"ecg_12leads_10s_250.edf", SyntheticEcgToEdf(GenerateSyntheticEcg(o))}};
}

}  // namespace ecg::test
