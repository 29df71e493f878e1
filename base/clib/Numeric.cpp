#include "base/clib/Numeric.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

template <typename V, typename K>
void SortByKey(V* pValues, const K* pKeys, int nCount, BOOL bAscending) {
    if (nCount <= 0 || pValues == nullptr || pKeys == nullptr) return;
    std::vector<std::pair<V, K>> pairs;
    pairs.reserve(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
        pairs.emplace_back(pValues[i], pKeys[i]);
    if (bAscending) {
        std::sort(pairs.begin(), pairs.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
    } else {
        std::sort(pairs.begin(), pairs.end(),
                  [](const auto& a, const auto& b) { return a.second > b.second; });
    }
    for (int i = 0; i < nCount; ++i)
        pValues[i] = pairs[static_cast<size_t>(i)].first;
}

// Truncation toward zero into 32 bits; out-of-range values saturate instead
// of being undefined.
int32_t TruncateToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace

extern "C" void clibSortIntsByKey32(int32_t* pValues, const uint32_t* pKeys, int nCount,
                                    BOOL bAscending) {
    SortByKey(pValues, pKeys, nCount, bAscending);
}

extern "C" void clibSortIntsByKey64(int32_t* pValues, const int64_t* pKeys, int nCount,
                                    BOOL bAscending) {
    SortByKey(pValues, pKeys, nCount, bAscending);
}

extern "C" void clibSortPtrsByKey32(void** pValues, const uint32_t* pKeys, int nCount,
                                    BOOL bAscending) {
    SortByKey(pValues, pKeys, nCount, bAscending);
}

extern "C" void clibSortPtrsByKey64(void** pValues, const int64_t* pKeys, int nCount,
                                    BOOL bAscending) {
    SortByKey(pValues, pKeys, nCount, bAscending);
}

extern "C" double clibRoundDecimals(int d, double x) {
    double factor = std::pow(10.0, d);
    return TruncateToInt32(x * factor + 0.5) / factor;
}

extern "C" double clibFloorDecimals(int d, double x) {
    double factor = std::pow(10.0, d);
    return std::floor(x * factor) / factor;
}

extern "C" double clibCeilDecimals(int d, double x) {
    double factor = std::pow(10.0, d);
    return std::ceil(x * factor) / factor;
}

extern "C" double clibOffsetByRatio(int d, double x, double ratio) {
    double factor = std::pow(10.0, d);
    double change = std::fabs(ratio) * x;
    if (!(ratio > 0.00001)) change = -change;
    return x + TruncateToInt32(change * factor + 0.5) / factor;
}
