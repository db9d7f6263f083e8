// EDF export helper: life of the helper and the patient it may carry, and
// the patient identification field built from that patient.
#include <cstdio>

#include "records/edf_export_helper.h"
#include "records/patient_record.h"
#include "records/string_helpers.h"

namespace ecg {

TEDFExportHelper::TEDFExportHelper() = default;
TEDFExportHelper::~TEDFExportHelper() = default;

void TEDFExportHelper::SetPatient(const TPatient& patient) {
    export_patient_ = std::make_unique<TPatient>();
    export_patient_->AssignPatient(patient);
    has_patient_ = true;
}

// With a patient: the joined name parts, "_", the sex letter, "_", the birth
// date dd.mm.yyyy and "_".  Without one: " _", "M_01012001_" and "_".
std::string TEDFExportHelper::PatientFieldText() const {
    if (!has_patient_ || !export_patient_) return " _M_01012001__";
    const TPatient& p = *export_patient_;
    std::string surname, name, patronymic;
    p.SplitPatientFullName(surname, name, patronymic);
    int y, m, d;
    DecodeDate(p.GetPatientBirthDate(), y, m, d);
    char date[40];
    std::snprintf(date, sizeof date, "%.2d.%.2d.%.4d", d, m, y);
    return TMyStringHelper::JoinFIO(surname, name, patronymic) + "_" + p.GetGenderLetter() + "_" + date + "_";
}

}  // namespace ecg
