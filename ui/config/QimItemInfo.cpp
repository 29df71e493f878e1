/*
 * Gives each caller a fresh list of its own, so that records holding lists by reference do not
 * start out sharing one, and cuts text at commas.
 */
#include "ui/config/QimItemInfo.h"

QimItemList NewItemList() {
    return std::make_shared<std::vector<QimItemRef>>();
}

QimTextList NewTextList() {
    return std::make_shared<std::vector<std::string>>();
}

std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> pieces;
    size_t nStart = 0;
    for (;;) {
        const size_t nComma = text.find(',', nStart);
        // The rest is a piece even when empty: "a," gives "a" and "".
        if (nComma == std::string::npos) {
            pieces.push_back(text.substr(nStart));
            return pieces;
        }
        pieces.push_back(text.substr(nStart, nComma - nStart));
        nStart = nComma + 1;
    }
}
