// EDF export helper with a patient: the patient identification field and
// the start date it brings.
#include <gtest/gtest.h>

#include "records/edf_export_helper.h"
#include "records/patient_record.h"

using namespace ecg;

namespace {

std::unique_ptr<TKxECGObj> TwelveLeads() {
    auto r = std::make_unique<TKxECGObj>();
    r->SetSize(12, 1, 250);
    for (int ch = 1; ch <= 12; ++ch) r->SetLeadNumber(ch, ch);
    r->SetGroupSize(12);
    return r;
}

std::string Padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

class EdfExportPatient : public ::testing::Test {
protected:
    void TearDown() override { SetNowForTesting(nullptr); }
};

}  // namespace

TEST_F(EdfExportPatient, PatientField) {
    struct Case {
        const char* name;
        TGenderEnum gender;
        std::string field;  // Windows-1251 bytes
    };
    const Case cases[] = {
        {"ivanov ivan", TGenderEnum::FEMALE, "IVANOV IVAN_\xC6_15.06.1950_"},
        {"  petrov p s ", TGenderEnum::MALE, "PETROV P S_M_15.06.1950_"},
        {"sidorov", TGenderEnum::UNDEFINED, "SIDOROV_M_15.06.1950_"},
    };
    auto record = TwelveLeads();
    for (const Case& c : cases) {
        TPatient patient;
        patient.SetPatientFullName(c.name);
        patient.SetPatientGender(c.gender);
        patient.SetPatientBirthDate(EncodeDate(1950, 6, 15));
        TEDFExportHelper helper;
        helper.SetEcg(*record);
        helper.SetPatient(patient);
        helper.SetRecordDate(ComposeDateTime(EncodeDate(2023, 12, 31), EncodeTime(23, 59, 58, 0)));
        EXPECT_TRUE(helper.HasPatient());
        const std::string h = helper.BuildEdfHeader(true);
        ASSERT_EQ(h.size(), 13u * 256);
        EXPECT_EQ(h.substr(8, 80), Padded(c.field, 80)) << c.name;
        EXPECT_EQ(h.substr(168, 16), "31.12.2323.59.58");
    }
}

// A name longer than the field is cut at 80 bytes; the header keeps its
// size and the fields after it their places.
TEST_F(EdfExportPatient, LongNameIsCut) {
    TPatient patient;
    patient.SetPatientFullName(std::string(100, 'x'));
    auto record = TwelveLeads();
    TEDFExportHelper helper;
    helper.SetEcg(*record);
    helper.SetPatient(patient);
    helper.SetRecordDate(0);
    const std::string h = helper.BuildEdfHeader(true);
    ASSERT_EQ(h.size(), 13u * 256);
    EXPECT_EQ(h.substr(8, 80), std::string(80, 'X'));
    EXPECT_EQ(h.substr(88, 8), Padded("", 8));
    EXPECT_EQ(h.substr(184, 8), Padded("3328", 8));
}

// Without a record date the start is the local date and time.
TEST_F(EdfExportPatient, StartWithoutRecordDate) {
    SetNowForTesting([] { return ComposeDateTime(EncodeDate(2025, 2, 3), EncodeTime(4, 5, 6, 0)); });
    auto record = TwelveLeads();
    TEDFExportHelper helper;
    helper.SetEcg(*record);
    EXPECT_EQ(helper.BuildEdfHeader(true).substr(168, 16), "03.02.2504.05.06");
}
