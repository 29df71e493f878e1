// The order form's reaction to a change of the security's market: the
// hosting page told, the holder account re-chosen, the market rule and the
// board flags read again, the market-order methods rebuilt.
#include "trade/core/QimJyCoreV2.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/TradeCodeRules.h"
#include "ui/quote/hub/QimCore.h"

// Brings the form in line with a new market code for the current security. A confirmed code is
// kept in m_nsuresetcode, OnUpdateSetCode2 then does the work, and a valid security code leads on
// to OnQueryScInfo. OnUpdateSetCode2 sets m_setcode first because the page message, the holder
// choice, the rule lookup and the breed flags all take it, and calls ReinitSjwtfs last because
// that reads the flags.
void ETradeWTView::OnUpdateSetCode(int32_t setcode, bool sureflag) {
    if (sureflag) m_nsuresetcode = setcode;
    OnUpdateSetCode2(setcode, sureflag);
    if (sureflag && IsRightZqdm(m_strzqdm)) OnQueryScInfo();
}

void ETradeWTView::OnUpdateSetCode3(int32_t setcode, bool sureflag) {
    OnUpdateSetCode(setcode, sureflag);
}

void ETradeWTView::OnUpdateSetCode2(int32_t setcode, bool /*sureflag*/) {
    m_nlastsetcode = m_setcode;
    m_setcode = setcode;
    if (m_nsjwtfsdm != 0 && m_nsjwtfsdm != 10 && gppriceText) gppriceText->SetStringValue("");
    m_bOnlyRunOne = true;

    if (vcdelegate != nullptr) {
        platform::CValue param = platform::CValue::Dictionary();
        param.Set("ZQCODE", platform::CValue::Text(m_strzqdm));
        param.Set("ZQNAME", platform::CValue::Text(m_strzqmc));
        param.Set("SETCODE", platform::CValue::Text(std::to_string(m_setcode)));
        param.Set("ZQSETCODE", platform::CValue::Text(std::to_string(m_setcode)));
        platform::CValue msg = platform::CValue::Dictionary();
        msg.Set("MSGTYPE", platform::CValue::Text("GGVIEW"));
        msg.Set("PARAM0", std::move(param));
        vcdelegate->OnPushVC(msg);
    }

    m_gdmx = AutoChangeGddm(m_gdmx, m_strzqdm, static_cast<uint8_t>(m_nhostype), m_setcode);
    ResetGdmxInfo();

    // The collateral transfer's counterpart holder of the same kind.
    if (tradeTypes == 8 && !DBPHZGDDMArray.empty()) {
        const int32_t nKind = m_gdmx ? m_gdmx->zhlb : 0;
        size_t nPos = 0;
        // The first record of the holder's kind wins, and its position also picks the entry shown
        // from DBPHZGDDMArray. Without a match saveDate keeps its earlier values.
        for (; nPos < DBPHZptgddmarr.size(); ++nPos) {
            const platform::CValue& record = DBPHZptgddmarr[nPos];
            if (std::atoi(record.Get("zhlb").AsText().c_str()) != nKind) continue;
            saveDate->DBPHZ_ptgddm = record.Get("gddm").AsText();
            saveDate->DBPHZ_xw = record.Get("xw").AsText();
            saveDate->DBPHZ_zhlb = record.Get("zhlb").AsText();
            break;
        }
        if (nPos < DBPHZGDDMArray.size() && PTgddmCombobox)
            PTgddmCombobox->SetStringValue(DBPHZGDDMArray[nPos]);
    }

    inputSave->accoutType = static_cast<int16_t>(m_gdmx ? m_gdmx->zhlb : 0);
    inputSave->gddm = m_gdmx ? m_gdmx->gddm.value_or("") : std::string();

    m_bolhg = false;
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    const ScStrucInfoPtr rule =
        pCore != nullptr ? pCore->GetScStructInfo(m_strzqdm.c_str(), m_setcode) : nullptr;
    if (rule) {
        // Decimals follow the rule until one whose zqdm equals the current code has been applied;
        // m_bsurexsflag then holds them fixed.
        if (!m_bsurexsflag) {
            m_xsflag = WtPriceDecimals(rule->nxsflag).value_or(m_xsflag);
            UpdateXsflag();
            if (rule->zqdm.value_or("") == m_strzqdm) m_bsurexsflag = true;
        }
        m_bolzq = rule->ngzbz >= 0;
        UpdateMmp();
        m_bolhg = rule->ngzbz == 3;
        SetPledgeAndUnit(UpdateGzdwFromStrDw("", m_setcode));
    }

    m_blastkcbflag = bkcbflag;
    SetBreedFlags(m_setcode);
    // The breed flags outrank the rule: ngzbz 3 sets both booleans above, yet both end false here.
    if (bkcbflag || bcybflag) {
        m_bolzq = false;
        m_bolhg = false;
    }

    // ReinitSjwtfs may itself overwrite m_setcode, with 1 under bkcbflag or 0 under bcybflag, so
    // the market can differ afterwards from the one passed in.
    if (Qsjc() != "BRKD" && ntag != 27 && ntag != 28) ReinitSjwtfs();
}

// The leading :: reaches the free function; without it the method would call itself without end.
int32_t ETradeWTView::GetSetCodeFromZhlb(int32_t zhlb) const {
    return ::GetSetCodeFromZhlb(zhlb);
}
