// Synthetic 12-lead ECGs written as EDF/EDF+ files and request documents.
#pragma once

#include <string>
#include <vector>

#include "support/edf_builder.h"
#include "support/synthetic_ecg.h"

namespace ecg::test {

struct SyntheticEdfOptions {
    bool edf_plus = false;                 // add an annotation signal (EDF+)
    std::size_t annotation_position = 12;  // where the annotation signal stands
    std::string patient = "X M 15.06.1950 X";
    std::string start_date = "07.06.24";
    std::string start_time = "10.15.00";
};

// One EDF file of 1-second records; samples in 10-microvolt units are written
// as digital values of 1 microvolt (physical range +-12 mV over +-12000).
EdfFile SyntheticEcgToEdf(const SyntheticEcg& ecg, const SyntheticEdfOptions& options = {});

// An item document around the base64 of the EDF file.
std::string ItemDocument(const std::vector<uint8_t>& edf, const std::string& input_date_time, int id);

// The example requests of the project, made from the generator.
std::string ExampleShortItem();
std::string ExampleListRequest();

}  // namespace ecg::test
