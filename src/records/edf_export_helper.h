// EDF export of one ECG record: the record as an EDF file in memory at 250
// samples per second, returned as base64 text, optionally wrapped in an item
// document of the request format.
//
// The file (n channels, S seconds, header of (n + 1) x 256 bytes):
//   patient    with a patient: "SURNAME NAME PATRONYMIC_<sex>_dd.mm.yyyy_",
//              without one: " _M_01012001__"
//   recording  "G G1(I,II,III,V1,V2,V3) G2(R,L,F,V4,V5,V6)" for n / group
//              size = 2 lead groups, a blank for any other count
//   start      the record date when one was given, else the local time now
//   signals    "ECG <lead>-Ref", mV, -12.0..12.0 over -12000..12000 digital
//              (1 digital unit = 1 uV), "NF:off"
//   data       10 x the stored sample (10 uV units) of the channel's lead
//              number; sample p = Start + 250 r + j of second r, j = 1..250,
//              is written while p <= End x 250 and 0 after it.  Every channel
//              covers S seconds: S one-second records, or one record of S s.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/datetime.h"
#include "records/base64.h"
#include "records/ecg_record.h"

namespace ecg {

class TPatient;

class TEDFExportHelper {
public:
    TEDFExportHelper();
    ~TEDFExportHelper();
    TEDFExportHelper(const TEDFExportHelper&) = delete;
    TEDFExportHelper& operator=(const TEDFExportHelper&) = delete;

    // Keeps a copy of the record: its header as `Assign` copies it, and its
    // samples exactly as they stand.
    void SetEcg(TKxECGObj& record);
    void SetPatient(const TPatient& patient);
    void SetRecordDate(TDateTime date);

    // The header text in Windows-1251 bytes, (n + 1) x 256 of them.  A group
    // size of 0 is a division error; more than 12 channels, or a lead number
    // outside 1..12, a RangeError.
    std::string BuildEdfHeader(bool oneSecondRecords) const;
    // The whole file.  A tenfold sample outside 16 bits is a RangeError.
    TByteArray ExportEdfBytes(int32_t start, int32_t end, bool oneSecondRecords);
    std::string ExportEdfBase64(int32_t start, int32_t end, bool oneSecondRecords);
    // Item document: "InputDateTime", "Description", "PrintFrom", "Type",
    // "Data" (the first 10 s at most) and the four empty "pred" members.
    std::string GetSendJson();

    int32_t ExportStartSecond() const { return export_start_second_; }
    int32_t ExportEndSecond() const { return export_end_second_; }
    bool HasPatient() const { return has_patient_; }

private:
    const TKxECGObj& Record() const;
    // The patient identification before its conversion to Windows-1251.
    std::string PatientFieldText() const;

    std::unique_ptr<TKxECGObj> export_ecg_;
    int32_t export_start_second_ = 0;
    int32_t export_end_second_ = 0;
    bool has_patient_ = false;
    std::unique_ptr<TPatient> export_patient_;
    TDateTime export_record_date_ = 0;
    bool has_record_date_ = false;
};

// Description of the item document for a kind of recording (TECG_Type).
std::string EcgTypeDescription(int32_t ecgType);

}  // namespace ecg
