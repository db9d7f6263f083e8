#include "base/conclusion_store.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/recommendations/recommendations.h"

namespace ecg {

// This build composes no recommendation block: channel 2 stays clear, the
// grade 0 and the recommendation record empty.
void ComposeRecommendations(int16_t n, const SeriesItems& items) {
    if (n < 1) return;
    ConclClear(TAKTECG);
    auto& carried = CA().carried;
    carried.RecommendationGrade = 0;
    carried.RecommendationRecord = Zaklu{};
    if (static_cast<std::size_t>(n) >= items.Snapshots.size())
        ThrowIndexError(n, 0, static_cast<long long>(items.Snapshots.size()) - 1);
    TDinamicParams& snap = items.Snapshots[static_cast<std::size_t>(n)];
    snap.dp_takt = 0;
    snap.dp_zu_din = carried.RecommendationRecord;
}

}  // namespace ecg
