#include "results/html/conclusion_html.h"

#include "records/base64.h"

namespace ecg {

void ComposeConclusionHtml(std::string& out, uint8_t mode) {
    const std::string html = mode == 0 ? std::string("<html><body><p>Заключение</p></body></html>")
                                       : "<html><body><p>Error " + std::to_string(mode) + "</p></body></html>";
    out = TEncDecHelper::EncodeString(html);
}

}  // namespace ecg
