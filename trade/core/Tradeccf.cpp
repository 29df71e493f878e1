/*
 * Sets the trade defaults and tests codes against lists, by whole code or by prefix.
 */
#include "trade/core/Tradeccf.h"

#include <algorithm>

namespace {

// A list that is not set holds nothing.
bool Holds(const std::optional<std::vector<std::string>>& list, const std::string& code) {
    return list && std::find(list->begin(), list->end(), code) != list->end();
}

// The code must go on after the prefix: "104" itself fails, "1041" passes.
bool StartsLonger(const std::string& code, const std::string& prefix) {
    return prefix.size() < code.size() && code.starts_with(prefix);
}

}  // namespace

// Replaces both code lists but leaves zyckgpdms alone. As "88" is in both, Islcgsdm and
// IsExceptLcgsdm each accept it afterwards.
void Tradeccf::loadTradeccf() {
    bweaktip = false;
    nszgzdw = 0;
    nshgzdw = 1;
    m_bjjzndtex = true;
    nLSWTJGTS = 31;
    m_bAllowBjnull = 0;
    lcgsdm = std::vector<std::string>{"88", "98"};
    exceptlcgsdm = std::vector<std::string>{"88"};
}

bool Tradeccf::Islcgsdm(const std::string& code) const {
    return Holds(lcgsdm, code);
}

bool Tradeccf::IsExceptLcgsdm(const std::string& code) const {
    return Holds(exceptlcgsdm, code);
}

bool Tradeccf::IsZyckgpdm(const std::string& code) const {
    if (code.empty()) return false;
    for (const char* pszPrefix : {"09", "104", "105", "106", "107"})
        if (StartsLonger(code, pszPrefix)) return true;
    // Configured prefixes only add to the fixed ones above.
    if (zyckgpdms) {
        for (const std::string& prefix : *zyckgpdms)
            if (StartsLonger(code, prefix)) return true;
    }
    return false;
}
