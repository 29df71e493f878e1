// The fastest quote-host search.
#include "trade/login/QimTradeLoginHq.h"

namespace {
const std::vector<std::shared_ptr<TradeSiteHq>> kNoSites;
}  // namespace

void QimTradeLoginHq::initHQPara() {}
void QimTradeLoginHq::OnConSfHq() {}
bool QimTradeLoginHq::FindFastedHqSite() {
    return true;
}
bool QimTradeLoginHq::FindFastedsfHqSite() {
    return true;
}
void QimTradeLoginHq::signalHqlock() {}
void QimTradeLoginHq::DoAfterFindHqBest(const std::string& strWinner) {
    (void)strWinner;
}
void QimTradeLoginHq::DoAfterFindsfHqBest(const std::string& strWinner) {
    (void)strWinner;
}
std::vector<uint8_t> QimTradeLoginHq::getHostBaseDataReqEx2() const {
    return {};
}
void QimTradeLoginHq::HideTradeBox() {}
void QimTradeLoginHq::ShowTradeBox() {}
void QimTradeLoginHq::OnQuitSfHq() {}
void QimTradeLoginHq::CancelQuoteLogin() {}

const std::vector<std::shared_ptr<TradeSiteHq>>& QimTradeLoginHq::m_tradesites() const {
    return m_pSearch ? m_pSearch->sites : kNoSites;
}

const std::vector<std::shared_ptr<TradeSiteHq>>& QimTradeLoginHq::m_sftradesites() const {
    return m_pSfSearch ? m_pSfSearch->sites : kNoSites;
}
