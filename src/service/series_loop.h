// The series loop of a list request.
#pragma once

namespace ecg {

class TCGMProcessor;

void fillDinamicParams(TCGMProcessor& proc);

}  // namespace ecg
