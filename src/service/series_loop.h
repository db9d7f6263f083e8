// The series loop of a list request.
#pragma once

#include "records/base64.h"

namespace ecg {

class TCGMProcessor;

void fillDinamicParams(TCGMProcessor& proc);

// The item that the answer compares the last item of a list with: the
// nearest item before it that the series loop neither found refused nor
// failed to load, and not a paced item when the last item is not paced;
// null for a list of one item, when there is none, or when the last item
// was read as a recording that holds no ECG (it is compared with nothing).
const TByteArray* AnswerEarlierItem(const TCGMProcessor& proc);

}  // namespace ecg
