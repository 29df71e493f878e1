// The form's trading-centre configuration file, quantity units, code rules
// and feature ids: the form's state handed to the rules of TradeCcfFile,
// TradeCodeRules and TradeFeatureIds.
#include <optional>

#include "trade/core/QimJyCoreV2.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/TradeCcfFile.h"
#include "trade/order/TradeCodeRules.h"
#include "trade/order/TradeFeatureIds.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"

namespace {

const std::vector<ScStrucInfoPtr>& MarketRules() {
    static const std::vector<ScStrucInfoPtr> kNone;
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    return pCore ? pCore->scinfos() : kNone;
}

}  // namespace

void ETradeWTView::GetServerTradeCCf() {
    // The home folder is worked out only for a session whose file is unread.
    if (m_pclient == nullptr || m_pclient->breadflag1) return;
    ::GetServerTradeCCf(m_pclient.get(), QimUtil::GetHomePath(), m_custom.get());
}

int32_t ETradeWTView::UpdateGzdwFromStrDw(const std::string& dw, int32_t setcode) {
    TradeQtyUnit unit{m_ngzdw, m_bolzq, m_strjydw};
    const int32_t n = ::UpdateGzdwFromStrDw(dw, setcode, m_pclient.get(), &unit);
    if (n != -1) return n;
    m_ngzdw = unit.m_ngzdw;
    m_bolzq = unit.m_bolzq;
    m_strjydw = unit.m_strjydw;
    for (tk::CTextField* pLabel : {gpnumdwLabel.get(), gpnumdwLabel2.get()})
        if (pLabel != nullptr) pLabel->SetStringValue(m_strjydw);
    return -1;
}

bool ETradeWTView::IsDigitDw(const std::string& dw) const {
    return ::IsDigitDw(dw);
}

void ETradeWTView::UpdateSzzqxsflag() {
    if (m_xsflag != 4 || m_setcode != 0 || qimcore == nullptr) return;
    const auto setcode = static_cast<int16_t>(m_setcode);
    if (qimcore->GetBreedTypeStr3(setcode, m_strzqdm) == "ABOTHER" &&
        qimcore->GetZqTypeStr4(setcode, m_strzqdm) == "ZQOTHER")
        m_xsflag = 3;
}

void ETradeWTView::UpdateXsflag() {
    UpdateSzzqxsflag();
    m_priceFormatter = customTextFieldFormatter();
    m_priceFormatter.maxLength = 9;
    m_priceFormatter.showDot = true;
    m_priceFormatter.ndotnum = m_xsflag;
    if (gppriceText) gppriceText->SetFormatter(&m_priceFormatter);
}

int32_t ETradeWTView::GetDomainFromCode(const std::string& code, int32_t setcode) const {
    return ::GetDomainFromCode(MarketRules(), code, setcode);
}

int32_t ETradeWTView::GetScNoZS_FromCode(const std::string& code, int32_t setcode) const {
    return ::GetScNoZS_FromCode(MarketRules(), code, setcode);
}

std::string ETradeWTView::GetFeatureID() const {
    return std::string(::GetFeatureID(tradeTypes, ntag, m_nhostype));
}

bool ETradeWTView::IsQsFeatureIDNULL() const {
    return ::IsQsFeatureIDNULL(Qsjc(), m_nhostype, ntag);
}
