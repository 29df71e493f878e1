/*
 * Saves one record (a name, a type and four parallel number lists) to a keyed archive and rebuilds
 * it from there. The lists are flattened into numbered keys plus one count, so writer and reader
 * must agree on key stems and on numbering from 1. Values are held as doubles but leave as 32-bit
 * integers, so fractions don't survive a round trip.
 */
#include "ui/quote/Zbxxmx.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "ui/quote/QimKeyedCoder.h"

namespace {

constexpr const char* kZbNameKey = "Zbxxmxzbname";
constexpr const char* kTypeKey = "Zbxxmxzbtype";
constexpr const char* kCountKey = "ZbxxmxNum";

std::string NumberedKey(const char* pszStem, size_t n) {
    char sz[48];
    std::snprintf(sz, sizeof(sz), "%s%zu", pszStem, n);
    return sz;
}

}  // namespace

// Cuts toward zero and clamps first, because casting an out-of-range double or NaN is undefined:
// -2.9 gives -2, 3e9 gives 2147483647.
int32_t ZbxxmxWhole(double f) {
    if (std::isnan(f)) return 0;
    if (f <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (f >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(f);
}

Zbxxmx::Zbxxmx() {
    nMaxarr.reserve(kListCapacity);
    nMinarr.reserve(kListCapacity);
    nParamarr.reserve(kListCapacity);
    nDefaultarr.reserve(kListCapacity);
}

// A 0 may mean a bad index or a stored zero.
int32_t Zbxxmx::Entry(const std::vector<double>& list, int32_t nIndex) {
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= list.size()) return 0;
    return ZbxxmxWhole(list[nIndex]);
}

void Zbxxmx::encodeWithCoder(QimKeyedCoder& coder) const {
    coder.encodeObject(std::optional<std::string>(zbName), kZbNameKey);
    coder.encodeInt32(nzbType, kTypeKey);
    const std::pair<const char*, const std::vector<double>*> lists[] = {
        {"ZbxxmxzbMax", &nMaxarr},
        {"ZbxxmxzbMin", &nMinarr},
        {"ZbxxmxzbParam", &nParamarr},
        {"ZbxxmxzbDefault", &nDefaultarr},
    };
    for (const auto& [pszStem, pList] : lists)
        for (size_t i = 0; i < pList->size(); ++i)
            coder.encodeInt32(ZbxxmxWhole((*pList)[i]), NumberedKey(pszStem, i + 1));
    // The default list's length decides how many entries all four lists get on reading.
    coder.encodeInt32(static_cast<int32_t>(nDefaultarr.size()), kCountKey);
}

Zbxxmx Zbxxmx::initWithCoder(const QimKeyedCoder& coder) {
    Zbxxmx record;
    record.zbName = coder.decodeStringForKey(kZbNameKey).value_or(std::string());
    // Keeps only the low 16 bits: 65537 becomes 1.
    record.nzbType = static_cast<int16_t>(coder.decodeInt32ForKey(kTypeKey));
    int32_t nCount = coder.decodeInt32ForKey(kCountKey);
    // A damaged count must not make lists the archive never held.
    size_t n = nCount < 0 ? 0 : std::min(static_cast<size_t>(nCount), coder.Count());
    for (size_t i = 1; i <= n; ++i) {
        record.nMaxarr.push_back(coder.decodeInt32ForKey(NumberedKey("ZbxxmxzbMax", i)));
        record.nMinarr.push_back(coder.decodeInt32ForKey(NumberedKey("ZbxxmxzbMin", i)));
        record.nDefaultarr.push_back(coder.decodeInt32ForKey(NumberedKey("ZbxxmxzbDefault", i)));
        record.nParamarr.push_back(coder.decodeInt32ForKey(NumberedKey("ZbxxmxzbParam", i)));
    }
    return record;
}
