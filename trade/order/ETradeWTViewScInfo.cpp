// The order form's market information (function 178): where the code
// trades (the choice when it names a Shanghai and a Shenzhen security), its
// decimals, quantity bounds and steps, bond flags, protection-price
// parameters and tips, and the market-order methods the trading centre
// accepts; the trade core's market rules when the centre gives no rows.
// The lookup ends with the method re-selected, the pledge flags and the
// unit set, and the security-information request.
#include <algorithm>
#include <charconv>
#include <optional>
#include <tuple>
#include <utility>

#include "base/clib/LogFile.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/controls/Alert.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/WtAnswerText.h"
#include "ui/quote/hub/QimCore.h"

namespace {

constexpr int32_t kTagScInfo = 133;
constexpr int32_t kAlertTagChoice = 15;
constexpr double kFetchDelay = 0.021;
// The choice alert has three title slots, so a fourth or later row is not offered.
constexpr size_t kChoiceRows = 3;
// The same method is tested as the number 10 where m_nsjwtfsdm is compared, so the two forms must
// stay in step.
constexpr const char* kAfterHoursCode = "10";
constexpr const char* kAfterHoursName = "盘后定价委托";

int32_t ScInt(const std::string& text) {
    return static_cast<int32_t>(WtTextInteger(text));
}

// The price decimals of a field; none when it is empty, no number or
// outside the form's bound.
std::optional<int32_t> ScDecimals(const std::string& text) {
    // An empty or non-numeric text leaves an error code and gives none. A leading number is
    // enough: "2.5" is read as 2, because the parse stops at the point.
    int64_t n = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    return r.ec == std::errc() ? WtPriceDecimals(n) : std::nullopt;
}

// A "," list with one trailing "," dropped.
std::vector<std::string> ScList(std::string text) {
    std::vector<std::string> out;
    // "0,10," gives "0" and "10", while "" and "," give an empty list. Empty items in the middle
    // are kept, since codes and names are paired by position and a dropped item would shift the
    // rest.
    if (!text.empty() && text.back() == ',') text.pop_back();
    if (text.empty()) return out;
    size_t nStart = 0;
    for (;;) {
        const size_t nComma = text.find(',', nStart);
        out.push_back(text.substr(nStart, nComma - nStart));
        if (nComma == std::string::npos) break;
        nStart = nComma + 1;
    }
    return out;
}

std::string ScTipText(const std::string& text) {
    return WtLineBreaks(text, "\n");
}

// The two tips of a "{T}" pair; a missing one is empty.
std::pair<std::string, std::string> ScTipPair(const std::string& text) {
    // "A{T}B" gives A for buying and B for selling. Without the mark the whole text becomes the
    // buy tip and the sell tip stays empty.
    const size_t nMark = text.find("{T}");
    if (nMark == std::string::npos) return {ScTipText(text), ""};
    return {ScTipText(text.substr(0, nMark)), ScTipText(text.substr(nMark + 3))};
}

int32_t ScIndexOf(const std::vector<std::string>& list, const std::string& item) {
    const auto it = std::find(list.begin(), list.end(), item);
    return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

}  // namespace

void ETradeWTView::OnQueryScInfo() {
    std::vector<WtField> fields;
    fields.push_back({140, m_strzqdm});
    if (tradeTypes == wtkind::kTypeKzzzg || tradeTypes == wtkind::kTypeZqhs)
        fields.push_back({110, std::string("E")});
    fields.push_back({362, FeatureIdField(false)});
    if (Qsjc() == "BRKD") fields.push_back({130, std::string("-1")});
    SendRequest(*RequestRow(kTagScInfo), fields);
}

void ETradeWTView::OnRecvScInfo(platform::CValue* pAnswer, platform::CValue* pOption) {
    const std::shared_ptr<ParseRecv> parsed = PassAnswer(kTagScInfo, pAnswer, pOption);
    if (!parsed) return;
    const ParseRecv& r = *parsed;
    // Only the branch without rows needs this. There the rule's market replaces m_setcode before
    // the unit is worked out, and the unit is still asked for the market the lookup began with.
    const int32_t nOldSetcode = m_setcode;
    int32_t nUnit = 0;
    if (r.bsucflag && r.nrownum > 0) {
        const std::string code = r.getFieldData(0, 140);
        // An answer for another code ends the lookup here, so the closing steps and the
        // security-information request do not run for it.
        if (ntag != wtkind::kTagXgsg && !code.empty() && code != m_strzqdm) return;
        int32_t nRow = -1;
        // A single row is taken as it is. With several, an earlier choice in m_ncmindex picks the
        // row, and -1 means the user has not been asked yet. When no row is settled, nRow stays -1
        // and the lookup still finishes with unit 0.
        if (r.nrownum == 1) {
            nRow = 0;
        } else if (m_ncmindex == -1) {
            // Once the alert has been shown, the user's choice decides how to go on, so this
            // answer is not processed further.
            if (OfferSecurityChoice(r, pAnswer)) return;
        } else if (m_ncmindex < r.nrownum) {
            nRow = m_ncmindex;
        }
        if (nRow >= 0) {
            const int32_t nMarket = ScInt(r.getFieldData(nRow, 100));
            // The market is set before ProcessHsCm runs, because the method lists chosen there
            // depend on m_setcode.
            if (nMarket != m_nsuresetcode) {
                m_nsuresetcode = nMarket;
                m_setcode = nMarket;
            }
            nUnit = ProcessHsCm(r, nRow);
        }
    } else {
        const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
        const ScStrucInfoPtr rule =
            pCore != nullptr ? pCore->GetScStructInfo(m_strzqdm.c_str(), m_setcode) : nullptr;
        m_bolhg = false;
        if (rule) {
            if (!m_bsurexsflag) {
                // Decimals outside the form's bound leave the present value in place.
                m_xsflag = WtPriceDecimals(rule->nxsflag).value_or(m_xsflag);
                UpdateXsflag();
            }
            // Only a rule that names this very code confirms the decimals. A rule for anything
            // else supplies them provisionally, and a later answer may still replace them.
            if (rule->zqdm.value_or("") == m_strzqdm) m_bsurexsflag = true;
            m_setcode = rule->setcode;
            // A value of -1 sets neither flag, 0 sets m_bolzq alone, and 3 sets both.
            m_bolzq = rule->ngzbz >= 0;
            m_bolhg = rule->ngzbz == 3;
            nUnit = UpdateGzdwFromStrDw("", nOldSetcode);
            m_fzdsl = rule->nsbxx;
            m_fzgsl = rule->nsbsx;
            iVolSpinBuy = 100;
            iVolSpinSell = 100;
            // The price step is one unit of the last decimal: with m_xsflag at 2 it goes from 1 to
            // 0.1 to 0.01, and with 0 it stays 1. The clamp keeps a decimals value out of range
            // from spoiling the loop.
            float fStep = 1;
            for (int32_t i = 0; i < std::clamp(m_xsflag, 0, wtkind::kMaxDecimals); ++i)
                fStep /= 10;
            m_dPriceSpinBuy = fStep;
            m_dPriceSpinSell = fStep;
        }
        // This follows the rule because the rule may have changed m_setcode, and the breed is
        // looked up by market and code.
        SetBreedFlags(m_setcode);
        if (Qsjc() != "BRKD" && ntag != wtkind::kTagPhBuy && ntag != wtkind::kTagPhSell)
            ReinitSjwtfs();
    }
    ProcessOtherScinfo(nUnit);
}

bool ETradeWTView::OfferSecurityChoice(const ParseRecv& r, platform::CValue* pAnswer) {
    std::string titles[kChoiceRows];
    bool bAny = false;
    for (size_t i = 0; i < kChoiceRows && static_cast<int64_t>(i) < r.nrownum; ++i) {
        const std::string market = r.getFieldData(static_cast<int64_t>(i), 100);
        // Only rows of market 0 or 1 get a title. If none of the first three qualifies, the method
        // returns false without an alert and the caller goes on without a row.
        if (market != "0" && market != "1") continue;
        titles[i] = std::string(market == "0" ? "深市" : "沪市") + "  " +
                    r.getFieldData(static_cast<int64_t>(i), 141);
        bAny = true;
    }
    if (!bAny) return false;
    // The answer is parsed again into a member before the alert opens, because the caller's parsed
    // copy is const and lives only as long as the receiver, while the choice refers to these rows.
    m_hscmparsers = std::make_unique<ParseRecv>();
    m_hscmparsers->parseit(pAnswer != nullptr ? *pAnswer : platform::CValue());
    const std::string info = m_strzqdm.empty()
                                 ? std::string("请选择要交易的股票!")
                                 : "证券代码" + m_strzqdm + "对应多只股票，\n请选择要交易的股票!";
    // The results stay tied to the rows (1, 0, -1) whatever titles are
    // left out.
    tk::TRef<tk::CAlert> alert =
        tk::CAlert::AlertWithMessage("提示", titles[0], titles[1], titles[2], info);
    handleResult(alert->RunModal(), kAlertTagChoice);
    return true;
}

// The flag needs both the row's "1" and the client's own permission; either alone leaves it false.
void ETradeWTView::ReadProtectionParams(const ParseRecv& r, int32_t nRow) {
    m_bzczflag = r.getFieldData(nRow, 1099) == "1" && m_pclient && m_pclient->zczbjfsfromtc;
    // "range=5,ratio=2" gives m_njglz_udunit 5 and m_fjglz_rate 0.02. A range under 1 becomes 10.
    // A ratio of 0.005 is 0.00005 after the division, under the floor, and so becomes 0.02. Items
    // without "=" are skipped, and a key that is absent leaves its flag and value as they were.
    for (const std::string& item : ScList(r.getFieldData(nRow, 1098))) {
        const size_t nEq = item.find('=');
        if (nEq == std::string::npos) continue;
        const std::string key = item.substr(0, nEq);
        const double f = WtTextDecimal(item.substr(nEq + 1));
        if (key == "range") {
            m_bkv_rangerate1 = true;
            m_njglz_udunit = f < 1 ? 10 : static_cast<int32_t>(f);
        } else if (key == "ratio") {
            m_bkv_rangerate2 = true;
            m_fjglz_rate = static_cast<float>(f / 100 < 0.0001 ? 0.02 : f / 100);
        }
    }
}

void ETradeWTView::ScheduleFetchBaseInfo() {
    // Callers must read the protection parameters and the tip first, since these decide whether a
    // fetch is needed at all.
    if (!m_bzczflag && m_strtip_jglz_tip.empty()) return;
    // A weak reference lets the form be destroyed while the call is pending; the delayed call then
    // finds nothing and ends.
    tk::TWeakRef<ETradeWTView> weak(this);
    tk::CRunLoop::Main().PerformAfterDelay(kFetchDelay, this, [weak] {
        if (tk::TRef<ETradeWTView> p = weak.Get()) p->FetchBaseInfo21();
    });
}

// All five flags are set on each call, so none is left over from the previous code. Without
// qimcore both texts are empty and every flag becomes false.
void ETradeWTView::SetBreedFlags(int32_t nSetcode) {
    std::string breed, type;
    if (qimcore != nullptr) {
        const auto n = static_cast<int16_t>(nSetcode);
        breed = std::string(qimcore->GetBreedTypeStr3(n, m_strzqdm));
        type = std::string(qimcore->GetZqTypeStr4(n, m_strzqdm));
    }
    bcybflag = breed == "CYB";
    bkcbflag = breed == "KCB";
    bbjagflag = breed == "BZAG";
    bmainbzzflag = breed == "AGG";
    bkzzflag = type == "KZZ";
}

int32_t ETradeWTView::ProcessHsCm(const ParseRecv& r, int32_t nRow) {
    // The result is a unit for SetPledgeAndUnit, and a rejected row reports 0.
    if (!r.bsucflag || r.nrownum <= 0 || nRow < 0 || nRow >= r.nrownum) return 0;
    const std::string code = r.getFieldData(0, 140);
    if (ntag != wtkind::kTagXgsg && !code.empty() && code != m_strzqdm) return 0;
    ResetGdmxInfo();
    const int32_t nMarket = ScInt(r.getFieldData(nRow, 100));
    ReadProtectionParams(r, nRow);
    // Decimals the form cannot hold count as absent: the quote and the
    // market rules may still give them.
    const std::optional<int32_t> nDecimals = ScDecimals(r.getFieldData(nRow, 1228));
    // Decimals confirmed earlier, for instance by the code check, are not replaced.
    if (!m_bsurexsflag && nDecimals) {
        m_xsflag = *nDecimals;
        m_bsurexsflag = true;
        UpdateXsflag();
    }
    const std::string bond = r.getFieldData(nRow, 958);
    // Field 958 is read on the same scale as the rule's ngzbz: 0 or more sets m_bolzq and exactly
    // 3 sets m_bolhg too. The test for an empty text keeps a blank field from setting either flag,
    // whatever number it would read as.
    m_bolzq = !bond.empty() && ScInt(bond) >= 0;
    m_bolhg = ScInt(bond) == 3 && !bond.empty();
    // The tips are read from row 0, whichever row was chosen.
    std::tie(m_strtip_jglz_buy, m_strtip_jglz_sell) = ScTipPair(r.getFieldData(0, 251));
    std::tie(m_strtip_jglz_buy_zczsj, m_strtip_jglz_sell_zczsj) = ScTipPair(r.getFieldData(0, 252));
    m_strtip_jglz_tip = ScTipText(r.getFieldData(0, 253));
    m_strtip_xntip = ScTipText(r.getFieldData(0, 250));
    const std::string qsjc = Qsjc();
    // For this trade type at BRKF a fixed warning replaces the tip the centre sent.
    if (tradeTypes == wtkind::kTypeDbphz && qsjc == "BRKF") {
        m_strtip_xntip =
            "温馨提示:如果您输入的普通股东和普通席位错误，将会造成您划转的证券不能及时到账，"
            "因此在使用该功能时请您务必和您账户所在营业部服务人员确认划转的普通股东和普通席位"
            "是否正确。";
    }
    // This has to come after m_bzczflag and m_strtip_jglz_tip are set, because both are tested
    // there.
    ScheduleFetchBaseInfo();

    m_fzdsl = ScInt(r.getFieldData(nRow, 962));
    m_fzgsl = ScInt(r.getFieldData(nRow, 961));
    iVolSpinBuy = ScInt(r.getFieldData(nRow, 963));
    iVolSpinSell = ScInt(r.getFieldData(nRow, 964));
    m_dPriceSpinSell = static_cast<float>(WtTextDecimal(r.getFieldData(nRow, 227)));
    m_dPriceSpinBuy = static_cast<float>(WtTextDecimal(r.getFieldData(nRow, 226)));
    SetBreedFlags(nMarket);
    if (bkcbflag || bcybflag) {
        m_bolzq = false;
        m_bolhg = false;
    }

    // The breed flags and m_bzczflag must be set by now, as they decide whether the centre's
    // methods are used.
    if (qsjc != "BRKD") ApplyCentreMethods(r, nRow, nMarket);

    const std::string unit = r.getFieldData(nRow, 133);
    // A blank unit falls back on the core's rule, whose ngzbz then also replaces the two bond
    // flags set above.
    if (!unit.empty()) return UpdateGzdwFromStrDw(unit, nMarket);
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    const ScStrucInfoPtr rule =
        pCore != nullptr ? pCore->GetScStructInfo(m_strzqdm.c_str(), nMarket) : nullptr;
    if (!rule) return 0;
    m_bolzq = rule->ngzbz >= 0;
    m_bolhg = rule->ngzbz == 3;
    return UpdateGzdwFromStrDw("", nMarket);
}

void ETradeWTView::ApplyCentreMethods(const ParseRecv& r, int32_t nRow, int32_t nMarket) {
    const bool bPh = ntag == wtkind::kTagPhBuy || ntag == wtkind::kTagPhSell;
    // Without one of these breeds or the protection flag, the centre's lists are ignored and
    // ReinitSjwtfs is called instead. Forms with a Ph tag keep their lists in both cases.
    if (!bkcbflag && !bcybflag && !m_bzczflag) {
        if (!bPh) ReinitSjwtfs();
        return;
    }
    if (bPh) return;
    const bool bShenzhen = bcybflag || (m_bzczflag && m_setcode == 0);
    // These are references to the form's own lists, so the assignments below change the form
    // directly.
    std::vector<std::string>& codes = bShenzhen ? m_nszsjwtfsdm : m_nshsjwtfsdm;
    std::vector<std::string>& names = bShenzhen ? m_szsjwtfsmc : m_shsjwtfsmc;
    std::vector<std::string> newCodes = ScList(r.getFieldData(nRow, 166));
    std::vector<std::string> newNames = ScList(r.getFieldData(nRow, 194));
    // Codes and names go by index: lists of different lengths would pair
    // a name with another method's code.
    if (!newCodes.empty() && !newNames.empty() && newCodes.size() != newNames.size()) {
        clibLogFile("order form: method lists of %zu codes and %zu names ignored\n",
                    newCodes.size(), newNames.size());
        ReinitSjwtfs();
        return;
    }
    if (!newCodes.empty()) codes = std::move(newCodes);
    if (tradeTypes == wtkind::kTypeRzBuy || tradeTypes == wtkind::kTypeRqSell ||
        tradeTypes == wtkind::kTypeKzzzg || tradeTypes == wtkind::kTypeZqhs || newNames.empty()) {
        ReinitSjwtfs();
        return;
    }
    names = std::move(newNames);
    const bool bCredit = m_nhostype == static_cast<int32_t>(EWtHostType::kCredit);
    // What happens to the after-hours method depends on three things. With m_bsdmmgnflag off, it
    // is removed on credit forms with one of the four tags below. With it on, markets other than 1
    // stay unchanged, and in market 1 a credit form loses the method while other forms gain it.
    if (!m_bsdmmgnflag) {
        const bool bRemove = ntag == wtkind::kTagBuy || ntag == wtkind::kTagSell ||
                             ntag == wtkind::kTagMqhk || ntag == wtkind::kTagMqhq;
        if (!bRemove) return;
    } else if (nMarket != 1) {
        return;
    } else if (!bCredit) {
        // The test prevents a second entry when the centre already listed the method. Code and
        // name are appended together to keep the pairs aligned.
        if (ScIndexOf(m_nshsjwtfsdm, kAfterHoursCode) < 0) {
            m_nshsjwtfsdm.push_back(kAfterHoursCode);
            m_shsjwtfsmc.push_back(kAfterHoursName);
        }
        return;
    }
    if (!bCredit) return;
    // The same index is erased from both lists so that the pairs stay aligned. {"0","10"} becomes
    // {"0"}, and a list holding only "10" becomes {"0"} with the limit-order name, so the form is
    // not left without a method.
    auto remove = [](std::vector<std::string>& c, std::vector<std::string>& n) {
        const int32_t i = ScIndexOf(c, kAfterHoursCode);
        if (i < 0) return;
        c.erase(c.begin() + i);
        if (static_cast<size_t>(i) < n.size()) n.erase(n.begin() + i);
        if (c.empty()) c = {"0"};
        if (n.empty()) n = {"限价委托"};
    };
    if (bkcbflag) remove(m_nshsjwtfsdm, m_shsjwtfsmc);
    if (bcybflag) remove(m_nszsjwtfsdm, m_szsjwtfsmc);
}

void ETradeWTView::ProcessHsCm2(const ParseRecv* pParsed, int32_t nRow) {
    if (pParsed == nullptr) return;
    const ParseRecv& r = *pParsed;
    if (!r.bsucflag || r.nrownum <= 0 || nRow < 0 || nRow >= r.nrownum) return;
    const std::string code = r.getFieldData(0, 140);
    if (ntag != wtkind::kTagXgsg && !code.empty() && code != m_strzqdm) return;
    const int32_t nMarket = ScInt(r.getFieldData(nRow, 100));
    ReadProtectionParams(r, 0);
    // The chosen row is kept so that OnRecvScInfo, on getting several rows again, takes this one
    // instead of asking a second time. It must be set before the lookup restarts.
    m_ncmindex = nRow;
    m_nsuresetcode = nMarket;
    // OnRecvHqInfo fills only an empty price field, so the old price has to go for the chosen
    // security to get its own default.
    if (gppriceText) gppriceText->SetStringValue("");
    ScheduleFetchBaseInfo();
    ApplyQueryListRow(m_strzqdm);
    RestartLookup();
}

void ETradeWTView::ProcessOtherScinfo(int32_t nUnit) {
    UpdateMmp();
    // Market 44 uses the Shenzhen method lists. A market in neither group has no lists and gets
    // null pointers below.
    const bool bShenzhen = m_setcode == 0 || m_setcode == 44;
    const bool bShanghai = m_setcode == 1;
    if ((bcybflag || bkcbflag) && (m_nksszt == 7 || m_nksszt == 11)) {
        const std::vector<std::string>& codes = bcybflag ? m_nszsjwtfsdm : m_nshsjwtfsdm;
        const int32_t i = ScIndexOf(codes, kAfterHoursCode);
        if (i >= 0) {
            m_nsjfsindex = i;
            m_bsjwtflag = false;
        }
    }
    // Code 10 is tested by itself because m_bsjwtflag is cleared for it further down, yet its
    // selection still has to be checked against the new lists.
    if (m_bsjwtflag || m_nsjwtfsdm == 10) {
        const bool bBrkg = Qsjc() == "BRKG";
        const std::vector<std::string>* pCodes =
            bShenzhen ? &m_nszsjwtfsdm : (bShanghai ? &m_nshsjwtfsdm : nullptr);
        const std::vector<std::string>* pNames =
            bShenzhen ? &m_szsjwtfsmc : (bShanghai ? &m_shsjwtfsmc : nullptr);
        bool bDisplay = true;
        // After a market change, or at BRKG, the selection returns to code "0". If only bkcbflag
        // changed, the current code is looked up in the new list: 10 in {"0","10"} gives index 1,
        // and a code no longer listed gives 0. Otherwise the selection stays and the display is
        // not touched.
        if (m_nlastsetcode != m_setcode || bBrkg) {
            if (pCodes != nullptr) {
                if (const int32_t i = ScIndexOf(*pCodes, "0"); i >= 0) m_nsjfsindex = i;
            }
        } else if (m_blastkcbflag != bkcbflag) {
            const int32_t i =
                pCodes != nullptr ? ScIndexOf(*pCodes, std::to_string(m_nsjwtfsdm)) : -1;
            m_nsjfsindex = std::max(i, 0);
        } else {
            bDisplay = false;
        }
        if (bDisplay) {
            if (pNames != nullptr) {
                if (m_nsjfsindex >= 0 && static_cast<size_t>(m_nsjfsindex) < pNames->size()) {
                    const auto i = static_cast<size_t>(m_nsjfsindex);
                    if (bjfsCombobox) bjfsCombobox->SetStringValue((*pNames)[i]);
                    // A name without a matching code counts as method 0. The flag then becomes
                    // true for codes from 1 up, except 10.
                    m_nsjwtfsdm = i < pCodes->size() ? ScInt((*pCodes)[i]) : 0;
                    m_bsjwtflag = m_nsjwtfsdm >= 1 && m_nsjwtfsdm != 10;
                } else {
                    // An index beyond the new list falls back to the first entry, or to an empty
                    // name and method 0 when there are no names.
                    m_bsjwtflag = false;
                    m_nsjfsindex = 0;
                    const bool bNone = pNames->empty();
                    if (bjfsCombobox) bjfsCombobox->SetStringValue(bNone ? "" : pNames->front());
                    m_nsjwtfsdm = bNone || pCodes->empty() ? 0 : ScInt(pCodes->front());
                }
            }
            OnSjFsChange();
        }
    }
    // The flag is stored only after the comparison above, so the next lookup can tell whether it
    // has changed.
    m_blastkcbflag = bkcbflag;

    // This must run before the labels are written, because it sets the m_ngzdw they show.
    SetPledgeAndUnit(nUnit);
    dealTitleS();
    const char* pszUnit = m_ngzdw == 1 ? "手" : (m_ngzdw == 0 ? "股" : "张");
    for (tk::CTextField* pLabel : {gpnumdwLabel.get(), gpnumdwLabel2.get()})
        if (pLabel != nullptr) pLabel->SetStringValue(pszUnit);
    OnQueryZqxx();
}

void ETradeWTView::SetPledgeAndUnit(int32_t nUnit) {
    // Pledge codes are recognised in market 1 only. Such a code sets m_bzyck on a buy form and
    // m_bzyrk on any other, so the two are never true together, and either one also turns m_bolhg
    // on.
    const bool bPledge = m_setcode == 1 && tradeccf && tradeccf->IsZyckgpdm(m_strzqdm);
    m_bzyck = bPledge && IsBuyGn();
    m_bzyrk = bPledge && !IsBuyGn();
    if (m_bzyck || m_bzyrk) m_bolhg = true;
    // A negative unit keeps the previous m_ngzdw. Otherwise a bond or pledge code in market 0 or 1
    // gets 2 for unit 0 and 1 for any other unit, while everything else gets 0. A bond in market 1
    // with unit 0 is therefore labelled 张, and an ordinary share 股 whatever the unit.
    if (nUnit >= 0) {
        m_ngzdw = 0;
        if ((m_bolzq || m_bzyck || m_bzyrk) && (m_setcode == 0 || m_setcode == 1))
            m_ngzdw = nUnit == 0 ? 2 : 1;
    }
}
