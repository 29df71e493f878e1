// The order form's security information (function 1124): the name, the
// funds, the default price and the unit of the security, its risk
// disclosure (a plain alert, or BRKF's structured popup that may be signed),
// the fixed price of pledge codes, the reverse-repo label, and the
// maximum-quantity or quote query that follows.
#include <algorithm>
#include <any>
#include <cinttypes>
#include <cstdio>

#include "base/clib/LogFile.h"
#include "platform/ui/controls/Alert.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/WtAnswerText.h"
#include "ui/stock/ETWltpview.h"
#include "ui/widgets/QimWindowController.h"

namespace {

constexpr int32_t kTagZqxx = 51;
constexpr int32_t kAlertTagYesNo = 118;
constexpr int32_t kAlertTagOk = 119;
constexpr int32_t kSignRequest = 168;
constexpr int32_t kSignBsFlag = 8;
constexpr double kPopupWidth = 514;
constexpr double kPopupHeight = 320;
constexpr size_t kPopupPieces = 7;

// The pieces of a disclosure before each "{T}", at most seven; the text
// after the last marker is not a piece.
std::vector<std::string> ZqxxPieces(const std::string& text) {
    std::vector<std::string> pieces;
    size_t nStart = 0;
    while (pieces.size() < kPopupPieces) {
        const size_t nMark = text.find("{T}", nStart);
        if (nMark == std::string::npos) break;
        pieces.push_back(text.substr(nStart, nMark - nStart));
        nStart = nMark + 3;
    }
    pieces.resize(kPopupPieces);
    return pieces;
}

// The structured popup with the form as its owner, held weakly: a form
// that has gone hears nothing.
class WtRiskPopup : public ETWltpview, public wltpDelegate {
public:
    WtRiskPopup(const std::string& title, QimCore* hub, ETradeWTView* pForm)
        : ETWltpview(tk::CRect(0, 0, kPopupWidth, kPopupHeight), 10, kPopupWidth - 20, title, hub),
          m_form(pForm) {}
    void OnWltpAction(bool bAccepted, int32_t nRiskflag) override {
        if (tk::TRef<ETradeWTView> p = m_form.Get()) p->OnWltpAction(bAccepted, nRiskflag);
    }

private:
    tk::TWeakRef<ETradeWTView> m_form;
};

}  // namespace

bool ETradeWTView::PriceFieldPositive() const {
    if (!gppriceText) return false;
    return WtPriceUnits(WtTextDecimal(gppriceText->StringValue()), m_xsflag) > 0;
}

void ETradeWTView::OnQueryZqxx() {
    std::vector<WtField> fields;
    fields.push_back({140, m_strzqdm});
    int32_t nFlag = 0;
    if (m_nhostype == static_cast<int32_t>(EWtHostType::kCredit)) {
        getMRMCFlag();
        nFlag = m_strMRMCFlag;
        const bool bBuy = tradeTypes == wtkind::kTypeBuy || tradeTypes == wtkind::kTypeRzBuy;
        fields.push_back({166, std::string(bBuy ? "-1" : "0")});
        fields.push_back({1223, std::string("1")});
        fields.push_back({213, std::string("X")});
        fields.push_back({113, std::string("0")});
        fields.push_back({1217, std::string("SDX.QUERY,")});
    } else {
        nFlag = static_cast<int32_t>(GetBsFlag());
        fields.push_back({166, std::string("0")});
        fields.push_back({113, std::string("0")});
        fields.push_back({213, std::string("G")});
        fields.push_back({1299, std::string("2")});
        fields.push_back({1223, std::string("1")});
        fields.push_back({1217, std::string("SDX.QUERY,")});
    }
    fields.push_back({362, FeatureIdField(true)});
    fields.push_back({130, std::to_string(nFlag)});
    SendRequest(*RequestRow(kTagZqxx), fields);
}

void ETradeWTView::OnRecvZqxx1(platform::CValue* pAnswer, platform::CValue* pOption) {
    std::shared_ptr<ParseRecv> parsed = PassAnswer(kTagZqxx, pAnswer, pOption);
    if (!parsed) return;
    RelayAnswer("MSG_RECV_ZQXX", std::move(parsed), pOption);
}

void ETradeWTView::OnRecvZqxx(const tk::CNotification& n) {
    if (n.object != this) return;
    auto it = n.userInfo.find("RESULT");
    if (it == n.userInfo.end()) return;
    const auto* pParsed = std::any_cast<std::shared_ptr<ParseRecv>>(&it->second);
    if (pParsed == nullptr || !*pParsed) return;
    // The modal steps below may drop the notification's holder.
    const std::shared_ptr<ParseRecv> parsed = *pParsed;
    ApplyZqxx(*parsed);
}

void ETradeWTView::ApplyZqxx(const ParseRecv& r) {
    const std::string qsjc = Qsjc();
    if (r.bsucflag && r.nrownum > 0) {
        if (tradeTypes != wtkind::kTypeXgsg) {
            if (!m_strzqmc.empty())
                OnShowGpName2();
            else
                OnShowGpName(r.getFieldData(0, 141));
        }
        const std::string funds = r.getFieldData(0, 301);
        if (moneynumText) moneynumText->SetStringValue(funds.empty() ? "0.00" : funds);
        if (tradeTypes == wtkind::kTypeXqhq && qsjc == "BRKE" && maxbuysellLabel) {
            char szText[32];
            std::snprintf(szText, sizeof szText, "%" PRId64, WtTextInteger(funds));
            maxbuysellLabel->SetStringValue(szText);
        }
        const double fPrice = WtTextDecimal(r.getFieldData(0, 145));
        if (fPrice > 0 && gppriceText && !(m_bhqbasejgflag && PriceFieldPositive())) {
            char szPrice[64];
            std::snprintf(szPrice, sizeof szPrice, "%.*f",
                          std::clamp(m_xsflag, 0, wtkind::kMaxDecimals), fPrice);
            gppriceText->SetStringValue(szPrice);
        }
        m_strjydw = r.getFieldData(0, 133);
        if (!m_strjydw.empty()) {
            if (m_strjydw == "股" || m_strjydw == "手" || m_strjydw == "张" || m_strjydw == "份")
                UpdateGzdwFromStrDw(m_strjydw, m_setcode);
            else
                m_strjydw.clear();
        }
        if (unitNumLabel) unitNumLabel->SetStringValue(r.getFieldData(0, 187));
        if (qsjc == "BRKF") {
            const bool bOld = m_bphbjshowflag;
            m_bphbjshowflag = WtTextInteger(r.getFieldData(0, 252)) != 0;
            if (bOld != m_bphbjshowflag && ntag != wtkind::kTagPhBuy && ntag != wtkind::kTagPhSell)
                ReinitSjwtfs();
        }
        int32_t nRisk = static_cast<int32_t>(WtTextInteger(r.getFieldData(0, 1223)));
        if (tradeTypes != wtkind::kTypeBuy && tradeTypes != wtkind::kTypePpBuy) nRisk = 0;
        ShowRiskDisclosure(nRisk, r.getFieldData(0, 149), r.getFieldData(0, 1284));
        if (!m_bpopupflag) FocusPrice();
    }

    if (m_bzyck || m_bzyrk) {
        if (gppriceText) gppriceText->SetStringValue("1.000");
        m_bOnlyRunOne = true;
    }
    FocusPrice();

    const std::string days = r.bsucflag && r.nrownum > 0 ? r.getFieldData(0, 1092) : "";
    if (isGZNHG && (!days.empty() || qsjc == "BRKO")) {
        if (gztsLabel) {
            double y = 5;
            if (doneButton) {
                y = doneButton->Frame().origin.y - 32;
                if (y < 5) y = 5;
            }
            if (m_nhostype == static_cast<int32_t>(EWtHostType::kCredit)) y -= 26;
            gztsLabel->SetFrame(tk::CRect(30, y, 200, 26));
            gztsLabel->SetStringValue("实际占款天数：" + days);
            gztsLabel->SetHidden(false);
        }
        m_bOnlyRunOne = true;
    } else if (gztsLabel) {
        gztsLabel->SetFrame(tk::CRect());
        gztsLabel->SetStringValue("");
        gztsLabel->SetHidden(true);
    }

    if (PriceFieldPositive()) {
        if (m_bOnlyRunOne) {
            OnGpMaxBuySell();
            m_bOnlyRunOne = false;
        }
    } else {
        OnQueryHq();
    }
}

void ETradeWTView::ShowRiskDisclosure(int32_t nRisk, const std::string& text,
                                      const std::string& id) {
    const std::string qsjc = Qsjc();
    if (text.empty() || qsjc == "BRKG") return;
    const bool bBrkf = qsjc == "BRKF";
    if (!bBrkf || nRisk == 3) {
        m_strmessagetitle = id;
        const std::string info = WtLineBreaks(text, "\r") + "\r\r";
        tk::TRef<tk::CAlert> alert =
            bBrkf ? tk::CAlert::AlertWithMessage("提示", "是", "否", "", info)
                  : tk::CAlert::AlertWithMessage("提示", "确定", "", "", info);
        const int nResult = alert->RunModal();
        handleResult(nResult, bBrkf ? kAlertTagYesNo : kAlertTagOk);
        m_bpopupflag = true;
        return;
    }
    if (nRisk != 2 && nRisk != 4 && nRisk != 5) return;
    m_strmessagetitle = id;
    const std::vector<std::string> pieces = ZqxxPieces(text);
    int32_t nButtons = 1;
    std::string name1 = pieces[5], name2;
    if (pieces[4] == "2") {
        nButtons = 2;
        if (const size_t nComma = pieces[5].find(','); nComma != std::string::npos) {
            name1 = pieces[5].substr(0, nComma);
            name2 = pieces[5].substr(nComma + 1);
        }
    }
    if (m_pwltpview) m_pwltpview->RemoveFromSuperview();
    tk::TRef<WtRiskPopup> popup = tk::MakeRef<WtRiskPopup>(pieces[6], qimcore, this);
    m_pwltpview = popup;
    popup->SetButtonInfo(nButtons, name1, name2);
    popup->Setcontent(WtLineBreaks(pieces[3], "<br>"));
    popup->setNriskflag(nRisk);
    // The address is the centre's: the popup opens web addresses alone.
    popup->SetLinkInfo(pieces[1], pieces[2]);
    popup->setMywltpDelegate(popup.get());
    m_bpopupflag = true;
    QimWindowController* pRunner = QimWindowController::sharedInstance();
    if (pRunner == nullptr) return;
    pRunner->SetWindowTitle(pieces[6]);
    pRunner->SetWindowFrame(tk::CRect(0, 0, kPopupWidth, kPopupHeight));
    pRunner->setM_delegate(popup.get());
    pRunner->RunFeModal(popup.get());
}

void ETradeWTView::OnWltpAction(bool bAccepted, int32_t nRiskflag) {
    UpdateOperTime();
    if (!bAccepted) {
        cleanscreen();
        if (nRiskflag == -1) return;
    } else if (nRiskflag == 2) {
        sendTradeWTData(kSignRequest, m_strmessagetitle, "", 0, kSignBsFlag, 0, 0, "");
    }
    if (QimWindowController* pRunner = QimWindowController::sharedInstance())
        pRunner->CloseWindow();
}

bool ETradeWTView::HandleLookupAlert(int32_t nResult, int32_t nTag) {
    switch (nTag) {
        case 15: {
            // Default, alternate and other button: rows 0, 1 and 2.
            const int32_t nRow = nResult == tk::kAlertDefaultReturn     ? 0
                                 : nResult == tk::kAlertAlternateReturn ? 1
                                 : nResult == tk::kAlertOtherReturn     ? 2
                                                                        : -1;
            if (nRow >= 0) ProcessHsCm2(m_hscmparsers.get(), nRow);
            return true;
        }
        case kAlertTagYesNo:
            m_bpopupflag = false;
            if (nResult == tk::kAlertAlternateReturn) cleanscreen();
            return true;
        case kAlertTagOk:
            m_bpopupflag = false;
            return true;
        default:
            return false;
    }
}
