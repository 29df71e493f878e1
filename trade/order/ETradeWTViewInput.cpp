// The order form's input helpers the lookups share.
#include <algorithm>

#include "trade/order/ETradeWTView.h"

int64_t ETradeWTView::GetRightSl(int64_t nSl) const {
    if (Qsjc() != "BRKG") return nSl;
    constexpr int64_t kAfterHoursCap = 1000000;
    constexpr int64_t kOtherCap = 1000000;
    constexpr int64_t kGrowthLimitCap = 300000;
    constexpr int64_t kGrowthMarketCap = 150000;
    constexpr int64_t kStarMarketCap = 50000;
    constexpr int64_t kStarLimitDefault = 100000;
    const bool bAfterHours = m_nsjwtfsdm == static_cast<int32_t>(EWtfsCode::kAfterHours);
    const bool bLimit = m_nsjwtfsdm == static_cast<int32_t>(EWtfsCode::kLimit);
    int64_t nCap = kOtherCap;
    if (bcybflag) {
        nCap = bAfterHours ? kAfterHoursCap : bLimit ? kGrowthLimitCap : kGrowthMarketCap;
    } else if (bkcbflag) {
        nCap = bAfterHours ? kAfterHoursCap
               : bLimit    ? (m_fzgsl > 0 ? m_fzgsl : kStarLimitDefault)
                           : kStarMarketCap;
    }
    return std::max<int64_t>(0, std::min(nSl, nCap));
}
