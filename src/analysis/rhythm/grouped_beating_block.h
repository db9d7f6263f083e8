// Mobitz type 2 block conducted 3:2: pauses of two conducted intervals that
// hold a P wave in step with the P waves around them.
#pragma once

#include <cstdint>

namespace ecg {

// Sets the Mobitz type 2 flag where a lead group shows two such pauses
// (none beside fibrillation or flutter).
void MarkGroupedBeatingBlock();

// With the Mobitz type 2 flag set, the atrial interval (samples) of the
// pauses of two conducted intervals: a third of the last conducted
// interval and the pause after it, averaged over two pauses or more; else
// 0.
int32_t GroupedBeatingAtrialInterval();

}  // namespace ecg
