/*
 * Hands an address to the default browser once its scheme has passed a prefix test.
 */
#include "ui/shell/sdk/QimWebAddress.h"

#include "platform/ui/controls/Workspace.h"

bool QimIsWebAddress(std::string_view url) {
    auto starts = [url](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            // Folds ASCII capitals by hand, so the locale plays no part: "HTTPS:" matches
            // "https:".
            const char c = url[i] >= 'A' && url[i] <= 'Z' ? static_cast<char>(url[i] + 32) : url[i];
            if (c != prefix[i]) return false;
        }
        return true;
    };
    return starts("http:") || starts("https:");
}

bool QimOpenWebAddress(const std::string& url) {
    return QimIsWebAddress(url) && tk::OpenUrlInDefaultApp(url);
}
