#include "results/html/conclusion_html.h"

#include "records/base64.h"
#include "results/html/html_fragments.h"

namespace ecg {

std::string ComposeConclusionHtml(uint8_t error_code) {
    std::string html;
    if (error_code != 0) {
        html = std::string(html::kErrorOpen) + std::to_string(error_code) + std::string(html::kErrorClose);
    } else {
        // The header first: it may fail (an axis class out of range), and
        // then channel 0 is left for the next reader.
        html = ComposeMeasurementsHeader();
        html += GetDecisionMainString();
    }
    return html.empty() ? std::string() : TEncDecHelper::EncodeString(html);
}

}  // namespace ecg
