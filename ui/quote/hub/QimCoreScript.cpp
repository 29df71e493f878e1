// The page-script bridge (placeholder body until the translator lands).
#include "ui/quote/hub/QimCore.h"

std::optional<QimObjectDict> QimCore::webView(tk::CWebView*, const std::string&) {
    return std::nullopt;
}
