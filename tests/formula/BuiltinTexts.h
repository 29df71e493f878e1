// The texts of the engine's built-in indicator formulas with their
// parameters and output lines, as the tests read them: drawn from the
// engine's own table (formula/BuiltinFormulas.h), so that there is one
// source. GBK. MA, VOL, MACD, KDJ, RSI, BOLL, CPBS and GSTQ come first, in
// that order; the other formulas with a text follow in table order.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "formula/BuiltinFormulas.h"

struct BuiltinText {
    const char* pszCode;
    std::vector<std::string> params;
    const char* pszText;
    std::vector<std::string> lines;  // expected output-line names ("" unnamed)
};

inline const std::vector<BuiltinText>& BuiltinTexts() {
    static const std::vector<BuiltinText> s_texts = [] {
        static const char* const s_apszFirst[] = {"MA",  "VOL",  "MACD", "KDJ",
                                                  "RSI", "BOLL", "CPBS", "GSTQ"};
        auto make = [](const tag_FmlBuiltinFormula& entry) {
            BuiltinText text{entry.pszCode, {}, entry.pszText, {}};
            for (int k = 0; k < entry.nParaNum; ++k)
                text.params.emplace_back(entry.aPara[k].pszName);
            for (int k = 0; k < entry.nLineNum; ++k)
                text.lines.emplace_back(entry.apszLine[k]);
            return text;
        };
        auto isFirst = [](const char* pszCode) {
            for (const char* psz : s_apszFirst) {
                if (std::strcmp(psz, pszCode) == 0) return true;
            }
            return false;
        };
        std::vector<BuiltinText> texts;
        for (const char* pszCode : s_apszFirst) {
            for (int i = 0; i < kFmlBuiltinCount; ++i) {
                const tag_FmlBuiltinFormula& entry = *FmlGetBuiltinFormula(i);
                if (std::strcmp(entry.pszCode, pszCode) == 0) texts.push_back(make(entry));
            }
        }
        for (int i = 0; i < kFmlBuiltinCount; ++i) {
            const tag_FmlBuiltinFormula& entry = *FmlGetBuiltinFormula(i);
            if (entry.pszText != nullptr && !isFirst(entry.pszCode)) texts.push_back(make(entry));
        }
        return texts;
    }();
    return s_texts;
}
