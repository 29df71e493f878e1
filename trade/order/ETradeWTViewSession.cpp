// The order form's binding to its trading session (after a login or a
// change of the host type), the security and page state another page hands
// over, and the end of every trading session.
#include <string>

#include "trade/core/QimJyCoreV2.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/WtAnswerText.h"
#include "trade/order/WtHandOver.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"

namespace {

// The holder-account kind and the credit flag decide with the holder code
// whether the form's account stayed the same.
bool SeSameHolder(const GDInfoPtr& a, const GDInfoPtr& b) {
    // A missing holder on either side counts as a change, and so do two empty codes, so the caller
    // clears the form when it cannot tell that the account stayed the same.
    if (!a || !b) return false;
    const std::string code = a->gddm.value_or("");
    return !code.empty() && code == b->gddm.value_or("") && a->zhlb == b->zhlb &&
           a->xyjyflag == b->xyjyflag;
}

}  // namespace

void ETradeWTView::OnUserLogin() {
    using namespace wtkind;
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    QimTC50ClientInfoPtr client =
        pCore != nullptr ? pCore->GetActiveClient(static_cast<uint64_t>(m_nhostype)) : nullptr;
    if (!client) {
        // Without an active client the holder goes together with the client it belonged to. What
        // is typed in the form stays.
        m_pclient = nullptr;
        m_gdmx = nullptr;
        return;
    }
    if (client == m_pclient) {
        // The old holder has to be kept before AutoResetGd, which may put another one in m_gdmx.
        // The comparison is by content, so a holder list that was loaded anew with the same
        // account does not cost the user the input.
        const GDInfoPtr before = m_gdmx;
        AutoResetGd();
        if (!SeSameHolder(before, m_gdmx)) cleanscreen();
        return;
    }
    // Set before the calls below, because the account number for the key is read through
    // m_pclient. The holder is dropped as it came from the previous client.
    m_pclient = std::move(client);
    m_gdmx = nullptr;
    GetServerTradeCCf();
    if (tradeTypes == kTypeDbphz && m_nhostype == 1) {
        // The memory is kept per account: an account "1001" would have the key "1001_dbphz", so
        // another account's login does not find these entries.
        const std::string key = m_pclient->GetCurZjzh(1) + "_dbphz";
        if (!HasDbpMemory(key)) {
            // Returns with the lock screen requested and skips onviewWillAppear, so the page is
            // not refreshed until there is remembered data for the account.
            if (m_dbpDelegate != nullptr) m_dbpDelegate->SwitchDbpLockScreen();
            return;
        }
        if (m_dbpDelegate != nullptr) m_dbpDelegate->SwitchDbpLockScreen2();
        ApplyDbpMemory(key);
    }
    // A form that is not fully opaque has taken over the new client by now, but its fields are
    // neither cleared nor refreshed.
    if (AlphaValue() != 1) return;
    if (tradeTypes == kTypeXgsg) {
        m_strzqdm.clear();
        for (tk::CTextField* p : {static_cast<tk::CTextField*>(gpcodeText.get()),
                                  maxbuysellLabel.get(), moneynumText.get()})
            if (p != nullptr) p->SetStringValue("");
    }
    onviewWillAppear();
}

void ETradeWTView::SetZqInfo(const platform::CValue& info) {
    const std::string code = qimitem::Text(info, "ZQCODE");
    // The same code means that nothing is taken over, not even a different price or saveDate in
    // the same message.
    if (code == m_strzqdm) return;
    m_strzqdm = code;
    if (gpcodeText) gpcodeText->SetStringValue(code);
    const std::string name = qimitem::Text(info, "ZQNAME");
    // From here the market is unknown again (-1), the decimals are unsettled and no price has come
    // from a quote. Left at their old values, these would apply the previous security's market and
    // decimals to the new code.
    m_nsuresetcode = -1;
    m_bsurexsflag = false;
    m_bhqbasejgflag = false;
    m_ncmindex = -1;
    const std::string market = qimitem::Text(info, "ZQSETCODE");
    if (!market.empty()) {
        // Only 0 to 2 are accepted, and only if the shell confirms the market. A "7" leaves
        // m_nsuresetcode at -1, and OnQueryHq2 then tries the market rule.
        const auto n = static_cast<int32_t>(WtTextInteger(market));
        if (n >= 0 && n < 3 && m_appDelegate != nullptr && m_appDelegate->IsHsjSc(n))
            m_nsuresetcode = n;
    }
    if (m_nsuresetcode >= 0) OnUpdateSetCode3(m_nsuresetcode, true);
    OnShowGpName(name);
    // An empty price field is also the condition under which OnHQBaseRecive fills in a default
    // price.
    for (tk::CTextField* p : {static_cast<tk::CTextField*>(gppriceText.get()), moneynumText.get(),
                              maxbuysellLabel.get()})
        if (p != nullptr) p->SetStringValue("");
    // Has to come before bSecond is worked out, since it puts the handed-over arrayData in place
    // that the test looks at.
    SyncSaveDate(info);
    const bool bSecond = tradeTypes == wtkind::kTypeXgsg && saveDate &&
                         saveDate->arrayData.IsArray() && gpnameLabel &&
                         !gpnameLabel->text().empty();
    onviewWillAppear2();
    if (WtTextInteger(qimitem::Text(info, "SDPRICEFLAG")) != 0) {
        m_bprePriceflag = true;
        // Written after the field was cleared above. Once it holds text, the snapshot's default
        // price leaves it alone.
        if (gppriceText) gppriceText->SetStringValue(qimitem::Text(info, "SDPRICE"));
        UpdateUnitPrice();
    }
    // The handed-over state is already shown at this point; an invalid code only stops the query.
    if (!IsRightZqdm(code)) return;
    if (bSecond) {
        QueryGpInfo2();
    } else {
        QueryGpInfo();
    }
}

void ETradeWTView::SyncSaveDate(const platform::CValue& info) {
    // Without a saveDate of its own the form takes nothing, including the userselflag entry.
    if (!saveDate) return;
    DateSave& d = *saveDate;
    const platform::CValue& source = info.Get("saveDate");
    if (source.IsDictionary()) {
        const DateSave s = WtSaveDateFromValue(source);
        d.m_nzqdmindex = s.m_nzqdmindex;
        if (tradeTypes == wtkind::kTypeDbphz) {
            // With a loaded list the handed-over counterpart is taken only if it is found there.
            // Without a match the form's own three values stay as they are; with an empty list
            // they are accepted unchecked.
            if (!DBPHZGDDMArray.empty()) {
                for (size_t n = 0; n < DBPHZptgddmarr.size(); ++n) {
                    const platform::CValue& e = DBPHZptgddmarr[n];
                    // All three parts must agree, and an absent value compares as empty text.
                    if (e.Get("zhlb").AsText() != s.DBPHZ_zhlb.value_or("") ||
                        e.Get("xw").AsText() != s.DBPHZ_xw.value_or("") ||
                        e.Get("gddm").AsText() != s.DBPHZ_ptgddm.value_or(""))
                        continue;
                    d.DBPHZ_zhlb = e.Get("zhlb").AsText();
                    d.DBPHZ_xw = e.Get("xw").AsText();
                    d.DBPHZ_ptgddm = e.Get("gddm").AsText();
                    // The two arrays run in parallel, so the shown text is taken at the same
                    // index, guarded in case the display array is shorter.
                    if (n < DBPHZGDDMArray.size() && PTgddmCombobox)
                        PTgddmCombobox->SetStringValue(DBPHZGDDMArray[n]);
                    break;
                }
            } else {
                d.DBPHZ_zhlb = s.DBPHZ_zhlb;
                d.DBPHZ_xw = s.DBPHZ_xw;
                d.DBPHZ_ptgddm = s.DBPHZ_ptgddm;
                if (PTgddmCombobox) PTgddmCombobox->SetStringValue(s.DBPHZ_ptgddm.value_or(""));
            }
        }
        m_buserselflag = WtTextInteger(qimitem::Text(info, "userselflag")) != 0;
        d.xwdm = s.xwdm;
        d.xgsg_ed_sz = s.xgsg_ed_sz;
        d.xgsg_ed_sh = s.xgsg_ed_sh;
        d.xgsg_ed_shkcb = s.xgsg_ed_shkcb;
        d.xgsg_ed_szcyb = s.xgsg_ed_szcyb;
        d.m_bcybedflag = s.m_bcybedflag;
        const int64_t nQueryTag = WtTextInteger(qimitem::Text(info, "querytag"));
        // Only these two query tags also move the holder; with others the form keeps the one it
        // has.
        if (nQueryTag == 146 || nQueryTag == 6) {
            d.strgddm = s.strgddm;
            d.nzhlb = s.nzhlb;
            const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
            GDInfoPtr found;
            // The holder list is searched only while the form's client is still the active one and
            // a code was handed over.
            if (pCore != nullptr && m_pclient &&
                pCore->GetActiveClient(static_cast<uint64_t>(m_nhostype)) == m_pclient &&
                !d.strgddm.empty()) {
                if (const GDInfoList list = GetMMGdInfos()) {
                    for (const GDInfoPtr& gd : *list) {
                        if (gd && gd->gddm.value_or("") == d.strgddm && gd->zhlb == d.nzhlb) {
                            found = gd;
                            break;
                        }
                    }
                }
            }
            // Assigned even when nothing was found: the holder is then null and ResetGdmxInfo
            // still runs, so the previous holder does not linger.
            m_gdmx = found;
            ResetGdmxInfo();
        }
        // The positions are taken only from a handed-over saveDate, while the two arrays at the
        // end are replaced in either case.
        d.m_nkmslindex = s.m_nkmslindex;
        d.m_nxgsg_nameindex = s.m_nxgsg_nameindex;
        d.m_nxgsg_sgjgindex = s.m_nxgsg_sgjgindex;
        d.m_nxgsg_sgxxindex = s.m_nxgsg_sgxxindex;
        d.m_nxgsg_msgsindex = s.m_nxgsg_msgsindex;
        d.m_nxgsg_sgsxindex = s.m_nxgsg_sgsxindex;
        d.m_nxgsg_zhlbindex = s.m_nxgsg_zhlbindex;
        d.m_nxgsg_sclbindex = s.m_nxgsg_sclbindex;
        d.m_nxgsg_zdksindex = s.m_nxgsg_zdksindex;
        d.m_nxgsg_kcbxgsgedindex = s.m_nxgsg_kcbxgsgedindex;
        d.m_nxgsg_jgxxindex = s.m_nxgsg_jgxxindex;
        d.m_nxgsg_jgsxindex = s.m_nxgsg_jgsxindex;
        d.m_nxgsg_xtparamindex = s.m_nxgsg_xtparamindex;
        d.m_nxgsg_fxztindex = s.m_nxgsg_fxztindex;
        d.m_nxgsg_fxrqindex = s.m_nxgsg_fxrqindex;
        d.m_nxgsg_ksrqindex = s.m_nxgsg_ksrqindex;
        d.m_nxgsg_zzrqindex = s.m_nxgsg_zzrqindex;
    } else {
        m_buserselflag = WtTextInteger(qimitem::Text(info, "userselflag")) != 0;
    }
    d.arrayDataDBPHZ = info.Get("arrayDataDBPHZ");
    d.arrayData = info.Get("arrayData");
}

void ETradeWTView::OnQuitJy(const tk::CNotification& n) {
    // Other quit texts are ignored, so the remembered counterpart data survives them.
    if (WtObjectText(n) != qimnote::kQuitAllAccountsText) return;
    // The remembered counterpart data goes with the last session.
    m_dbpcachedict = platform::CValue::Dictionary();
    cleanscreen3();
}
