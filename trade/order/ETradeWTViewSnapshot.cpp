// The order form's own quote snapshot (4651 on the quote channel): the two
// requests, the answers with their checks, the default price, the
// protection price of a caged security and the limits handed to the
// bid/ask panel.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "trade/core/QimJyCoreV2.h"
#include "trade/order/ETradeWTView.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/stock/QimBaseInfoViewController.h"

namespace {

// Prices up to this value count as absent, and two prices closer than this count as equal. It lies
// well below the smallest price unit used here, 0.001.
constexpr double kSnapEps = 0.00001;
constexpr int32_t kSnapTypeIpo = 24;
constexpr int32_t kSnapTypeTransfer = 8;
// A market rule of this kind stands for the market number on the next line; both the request and
// the fallback of OnHQBaseRecive translate it that way.
constexpr int32_t kSnapKindNeeq = 12;
constexpr int32_t kSnapMarketNeeq = 44;
constexpr int32_t kSnapAfterHours = 10;
constexpr const char* kSnapAfterHoursName = "盘后定价委托";

// The first entry of a level list as a number (0 when there is none or it
// is no finite number).
double SnapLevel(const std::vector<std::string>& levels) {
    // Text that is no number already gives 0 from strtod, but "nan" or "inf" would parse, hence
    // the finite test below.
    const double f = levels.empty() ? 0 : std::strtod(levels.front().c_str(), nullptr);
    return std::isfinite(f) ? f : 0;
}

// A value that is no finite number (an answer's bad bytes) counts as none.
void SnapFinite(EQimSinHqInfo* pInfo) {
    // The level lists are not covered here; SnapLevel screens those when they are read.
    for (float* p : {&pInfo->closeP, &pInfo->openP, &pInfo->maxP, &pInfo->minP, &pInfo->nowP,
                     &pInfo->fztj, &pInfo->fdtj, &pInfo->zkts, &pInfo->fiopv}) {
        if (!std::isfinite(*p)) *p = 0;
    }
}

// The value as the form shows it, read back: the price rounded to its
// decimals.
double SnapRounded(double fValue, int32_t nDecimals) {
    // Working from the displayed value keeps the protection price in step with what the user sees,
    // instead of with hidden further decimals.
    return std::strtod(HubPriceText(fValue, HubDecimals(nDecimals)).c_str(), nullptr);
}

// x rounded to the unit 1/S: x × S, + 0.5, + 0.001, cut toward zero, ÷ S.
double SnapRoundUnit(double fValue, double fScale) {
    // The extra 0.001 catches products that fall just short of a half. 1.005 × 100 is 100.49999…
    // in binary; adding 0.501 gives just over 101, so the result is 1.01 and not 1.00. It suits
    // values that are not negative, as the cut goes toward zero.
    return std::trunc(fValue * fScale + 0.5 + 0.001) / fScale;
}

bool SnapSame(double a, double b) {
    return std::fabs(a - b) < kSnapEps;
}

}  // namespace

// --- Requests --------------------------------------------------------------------------

void ETradeWTView::OnQueryHq2() {
    if (!IsRightZqdm(m_strzqdm)) return;
    int32_t nMarket = m_nsuresetcode;
    // Only kind 12 is translated. For other rules, or with none, the market stays -1 and
    // SendSnapshot sends the request on the main quote channel.
    if (nMarket == -1) {
        const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
        const ScStrucInfoPtr rule =
            pCore != nullptr ? pCore->GetScStructInfo(m_strzqdm.c_str(), -1) : nullptr;
        if (rule && rule->nzhlb == kSnapKindNeeq) nMarket = kSnapMarketNeeq;
    }
    FetchBaseInfo(nMarket);
}

void ETradeWTView::FetchBaseInfo(int32_t setcode) {
    // The request number is echoed in the answer, and OnReceiveData uses it to choose between the
    // full handling here and the lighter refresh of FetchBaseInfo2.
    SendSnapshot(kSnapshotMask, kSnapshotReq, setcode);
}

void ETradeWTView::FetchBaseInfo2(int32_t setcode) {
    SendSnapshot(kRefreshMask, kRefreshReq, setcode);
}

void ETradeWTView::FetchBaseInfo21() {
    FetchBaseInfo2(m_nsuresetcode);
}

void ETradeWTView::SendSnapshot(uint64_t nMask, int16_t nReq, int32_t setcode) {
    const bool bGgL2 = qimcore != nullptr && qimcore->GetGgL2Hqflag();
    const bool bBrkf = m_custom && m_custom->bbrkfflag() != 0;
    const std::string body = HubMaskRequest(
        nMask, std::vector<HubMaskKey>{{HubSentMarket(setcode, bGgL2, bBrkf), m_strzqdm}}, 0, 1);
    // The channel follows the market asked for, not the one written.
    if (setcode == -1 || (m_appDelegate != nullptr && m_appDelegate->IsHsjSc(setcode))) {
        if (g_pHqComm != nullptr)
            g_pHqComm->AsyncSendData(body.data(), body.size(), static_cast<int16_t>(nwindindex),
                                     nReq);
        // Returns even when there is no connection; the extended channel is no substitute for
        // these markets.
        return;
    }
    if (g_psfHqComm != nullptr && g_psfHqComm->m_bloginflag()) {
        g_psfHqComm->AsyncSendData(body.data(), body.size(), static_cast<int16_t>(nsfwindindex),
                                   nReq);
        return;
    }
    // Asking the shell brings up the extended host's login; the next
    // request goes out on the connection it answers.
    if (m_appDelegate == nullptr) return;
    g_psfHqComm = m_appDelegate->GetsfHqHostComm();
    // Registers the form with the connection and keeps the number, which the extended channel's
    // sends pass along. This call itself sends no snapshot.
    if (g_psfHqComm != nullptr) nsfwindindex = g_psfHqComm->areceiver()->SetWinobjs(this);
}

// --- Answers ---------------------------------------------------------------------------

void ETradeWTView::OnReceiveData(int32_t nFirst, int32_t nSecond, const HqResultData& result) {
    // An answer carries the function and the echoed index; the other
    // statuses the index in flight alone.
    const int32_t nReq = result.resultStat == 1 ? nSecond : nFirst;
    if (nReq != kSnapshotReq && nReq != kRefreshReq) return;
    if (result.resultStat != 1) {
        // Only a failed first snapshot turns to the trading centre. Clearing the flag first keeps
        // a second failure from scheduling the query again.
        if (nReq == kSnapshotReq && m_bfirstqueryflag) {
            m_bfirstqueryflag = false;
            CxScLater();
        }
        return;
    }
    platform::CValue answer = platform::CValue::Dictionary();
    answer.Set("ERR_CODE", platform::CValue::Integer(0));
    answer.Set("KEY_DATA", platform::CValue::Bytes(result.resultData));
    platform::CValue option = platform::CValue::Dictionary();
    option.Set("INDEX", platform::CValue::Text(std::to_string(nReq)));
    // Code and session are filled in from the form itself, so on this path they always agree in
    // SnapshotPasses. What tells an answer for an earlier code apart is the comparison with
    // head.code in the two handlers.
    option.Set("ZQCODE", platform::CValue::Text(m_strzqdm));
    option.Set("SESSIONID",
               platform::CValue::Text(std::to_string(m_pclient ? m_pclient->sessionid : 0)));
    if (nReq == kSnapshotReq) {
        OnHQBaseRecive(answer, option);
    } else {
        OnHQBaseRecive2(answer, option);
    }
}

bool ETradeWTView::SnapshotPasses(const platform::CValue& option, int32_t nIndex) const {
    if (!option.IsDictionary() || !m_pclient) return false;
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    const int64_t nSession = qimcfg::EntryInteger(option.Get("SESSIONID"));
    // The negative test guards the cast to unsigned, and the pointer comparison ties the answer to
    // the form's present client.
    if (pCore == nullptr || nSession < 0 ||
        pCore->GetClientInfo(static_cast<uint64_t>(nSession)) != m_pclient)
        return false;
    return qimcfg::EntryInteger(option.Get("INDEX")) == nIndex &&
           option.Get("ZQCODE").AsText() == m_strzqdm;
}

void ETradeWTView::CxScLater() {
    // A form released before the delay gets no call.
    tk::TWeakRef<ETradeWTView> weak(this);
    tk::CRunLoop::Main().PerformAfterDelay(kCxScDelay, this, [weak] {
        if (tk::TRef<ETradeWTView> p = weak.Get()) p->OnCxSc();
    });
}

float ETradeWTView::GetFixValue(float fValue, int32_t xsflag) {
    return QimBaseInfoViewController::GetFixValue(fValue, xsflag);
}

void ETradeWTView::OnHQBaseRecive(const platform::CValue& answer, const platform::CValue& option) {
    if (!SnapshotPasses(option, kSnapshotReq)) return;
    // An empty or failed answer falls back in the same way as a failed status in OnReceiveData,
    // once per first query.
    if (!answer.IsDictionary() || answer.Count() == 0 ||
        qimcfg::EntryInteger(answer.Get("ERR_CODE")) != 0) {
        if (m_bfirstqueryflag) {
            m_bfirstqueryflag = false;
            CxScLater();
        }
        return;
    }
    ++m_nSnapshotsTaken;
    // For these offers the quote does not write or clear the price field, though the unit price is
    // still updated.
    const bool bIpoOffer = tradeTypes == kSnapTypeIpo && m_nzqsgflag >= 2 && m_nzqsgflag <= 5;
    const std::string& data = answer.Get("KEY_DATA").AsText();
    const std::span<const uint8_t> body = QimByteSpan(data);
    const BaseInfoAnswer head = ReadBaseInfoHead(body);

    // There is data but no entry in it, so the host answered without knowing the code. Only the
    // first query goes this way.
    if (!data.empty() && head.nCount <= 0 && m_bfirstqueryflag) {
        // Unknown to the quote host: the trading centre's market rule, or
        // the centre itself.
        m_bfirstqueryflag = false;
        const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
        const ScStrucInfoPtr rule =
            pCore != nullptr ? pCore->GetScStructInfo(m_strzqdm.c_str(),
                                                      GetDomainFromCode(m_strzqdm, m_nsuresetcode))
                             : nullptr;
        // With neither a rule nor a known market nothing can be settled here, so the centre is
        // asked and the typed price is left alone.
        if (!rule && m_nsuresetcode <= -1) {
            CxScLater();
            return;
        }
        if (gppriceText && !bIpoOffer) gppriceText->SetStringValue("");
        m_strzqmc.clear();
        if (!rule) {
            OnUpdateSetCode(m_nsuresetcode, true);
        } else {
            // The decimals count as settled only when the rule names exactly this code. Otherwise
            // they are used for now, and m_bsurexsflag stays false so that a later answer can
            // replace them.
            const bool bSame = rule->zqdm.value_or("") == m_strzqdm;
            if (!m_bsurexsflag) {
                // If the rule's value gives no usable number of decimals the present ones are
                // kept.
                m_xsflag = WtPriceDecimals(rule->nxsflag).value_or(m_xsflag);
                UpdateXsflag();
                if (bSame) m_bsurexsflag = true;
            }
            if (rule->nzhlb == kSnapKindNeeq) {
                OnUpdateSetCode(kSnapMarketNeeq, true);
            } else {
                OnUpdateSetCode(rule->setcode, bSame);
            }
        }
        FocusPrice();
        // A one-time request: the flag is cleared before the call, so that a further answer does
        // not repeat it in this branch.
        if (m_bOnlyRunOne) {
            m_bOnlyRunOne = false;
            OnGpMaxBuySell();
        }
        return;
    }

    if (!data.empty() && head.nCount > 0) {
        // An answer for a code the user has since left ends here, before any member or the panel
        // is changed.
        if (head.code != m_strzqdm) return;
        EQimSinHqInfo info;
        info.setcode = head.nMarket;
        info.gpcode = head.code;
        info.gpname = head.name;
        ReadBaseInfoValues(body, head.nMask, &info);
        // Has to run before the values are used: a value that is not finite would otherwise carry
        // through the rounding and comparisons below.
        SnapFinite(&info);

        m_nksszt = info.ksszt;
        // The decimals are stored first because GetFixValue below works with them. The flag set
        // next keeps CxScLater from being scheduled at the end.
        m_xsflag = info.xsflag;
        m_bsurexsflag = true;
        UpdateXsflag();
        for (float* p : {&info.closeP, &info.openP, &info.maxP, &info.minP, &info.nowP})
            *p = GetFixValue(*p, m_xsflag);

        // After hours a STAR or growth-board security trades at the fixed
        // price only.
        const std::string_view breed =
            qimcore != nullptr
                ? qimcore->GetBreedTypeStr3(static_cast<int16_t>(head.nMarket), m_strzqdm)
                : std::string_view();
        // The empty name label limits this to the time before a name is shown, so later snapshots
        // do not undo the order type the user chose. For that reason the block stands before
        // OnShowGpName.
        if ((breed == "KCB" || breed == "CYB") && (info.ksszt == 7 || info.ksszt == 11) &&
            (!gpnameLabel || gpnameLabel->text().empty()) && (ntag == 0 || ntag == 1) &&
            IsPhBjShowFlag()) {
            const std::vector<std::string>& codes = breed == "KCB" ? m_nshsjwtfsdm : m_nszsjwtfsdm;
            for (size_t i = 0; i < codes.size(); ++i) {
                // The list's position is stored along with the type because the two must describe
                // the same entry. If the list has no "10", the order type stays unchanged.
                if (codes[i] != "10") continue;
                m_nsjfsindex = static_cast<int32_t>(i);
                m_bsjwtflag = false;
                m_nsjwtfsdm = kSnapAfterHours;
                if (bjfsCombobox) bjfsCombobox->SetStringValue(kSnapAfterHoursName);
                break;
            }
        }

        // The first answer is compared only with the preset market. Later ones must differ from
        // the current market as well, which avoids resetting it with each snapshot.
        if (m_bfirstqueryflag) {
            m_bfirstqueryflag = false;
            if (tradeTypes != kSnapTypeIpo) OnShowGpName(head.name);
            if (head.nMarket != m_nsuresetcode) OnUpdateSetCode(head.nMarket, true);
        } else if (head.nMarket != m_setcode && head.nMarket != m_nsuresetcode) {
            OnUpdateSetCode(head.nMarket, true);
        }

        // A price that was typed or handed over stays; only an empty field gets a default.
        if (gppriceText && gppriceText->StringValue().empty()) {
            const double fAsk1 = SnapLevel(info.sellP);
            const double fBid1 = SnapLevel(info.buyP);
            // A buyer starts from the lowest offer, a seller from the highest bid.
            double fPrice = IsBuyGn() ? fAsk1 : fBid1;
            const double fStart = fPrice;
            const bool bFundOther = head.nMarket == 0 && breed == "ABOTHER" && qimcore != nullptr &&
                                    qimcore->GetZqTypeStr4(0, m_strzqdm) == "ZQOTHER";
            // Types 40 and 41 use the close even if there is a level. Otherwise an existing level
            // stays, and the fallbacks apply only without one: with no ask, a last price of 10.20
            // and a close of 10.00, a buyer gets 10.20; without a last price, 10.00.
            if (tradeTypes == 40 || tradeTypes == 41) {
                fPrice = info.closeP;
            } else if (bFundOther && fStart <= kSnapEps && info.fiopv > kSnapEps) {
                fPrice = info.fiopv;
            } else if (info.nowP > kSnapEps && fStart <= kSnapEps) {
                fPrice = info.nowP;
            } else if (info.closeP > kSnapEps && fStart <= kSnapEps) {
                fPrice = info.closeP;
            }
            // Overrides whatever was chosen above, including a bid or ask level: the last price
            // comes first, then the close.
            if (m_nsjwtfsdm == kSnapAfterHours) {
                if (info.nowP > kSnapEps) {
                    fPrice = info.nowP;
                } else if (info.closeP > kSnapEps) {
                    fPrice = info.closeP;
                }
            }
            const std::string shown = gppriceText->StringValue();
            if (IsRightZqdm(m_strzqdm) &&
                (shown.empty() || std::strtod(shown.c_str(), nullptr) <= kSnapEps) &&
                fPrice > kSnapEps) {
                if (!bIpoOffer) {
                    // Marks the price as coming from the quote; SetZqInfo takes the mark back for
                    // a new code.
                    m_bhqbasejgflag = true;
                    gppriceText->SetStringValue(HubPriceText(fPrice, HubDecimals(m_xsflag)));
                }
                UpdateUnitPrice();
            }
        }

        // Kept in members because UpdateMmp reads them from there. fkcbxj is emptied first and
        // then set by UpdateProtectionPrice if the security has a bound.
        fztjg = info.fztj;
        fdtjg = info.fdtj;
        fkcbxj = 0;
        fzkts = info.zkts;
        UpdateProtectionPrice(info, head.nMarket, m_xsflag);
        if (m_bOnlyRunOne) {
            m_bOnlyRunOne = false;
            OnGpMaxBuySell();
        } else if (tradeTypes != kSnapTypeTransfer) {
            FocusPrice();
            OnGpMaxBuySell();
        }
    }

    // Reached with unsettled decimals when the answer had no usable entry; the centre is then
    // asked for them.
    if (!m_bsurexsflag) CxScLater();
    // Stays last, because the panel is given the limits, bound and market that the steps above
    // have set.
    UpdateMmp();
}

void ETradeWTView::OnHQBaseRecive2(const platform::CValue& answer, const platform::CValue& option) {
    if (!SnapshotPasses(option, kRefreshReq)) return;
    if (!answer.IsDictionary() || answer.Count() == 0 ||
        qimcfg::EntryInteger(answer.Get("ERR_CODE")) != 0) {
        // Unlike the full snapshot, a failed refresh does not ask the trading centre.
        m_bfirstqueryflag = false;
        return;
    }
    const std::string& data = answer.Get("KEY_DATA").AsText();
    ++m_nSnapshotsTaken;
    const std::span<const uint8_t> body = QimByteSpan(data);
    const BaseInfoAnswer head = ReadBaseInfoHead(body);
    if (head.nCount <= 0 || head.code != m_strzqdm) return;
    EQimSinHqInfo info;
    info.setcode = head.nMarket;
    ReadBaseInfoValues(body, head.nMask, &info);
    SnapFinite(&info);
    // Works with the answer's own decimals without storing them. A refresh renews limits and bound
    // only and leaves the price field, name, market and focus alone.
    for (float* p : {&info.closeP, &info.openP, &info.maxP, &info.minP, &info.nowP})
        *p = GetFixValue(*p, info.xsflag);
    fkcbxj = 0;
    fztjg = info.fztj;
    fdtjg = info.fdtj;
    fzkts = info.zkts;
    UpdateProtectionPrice(info, head.nMarket, info.xsflag);
    UpdateMmp();
}

// --- The protection price ----------------------------------------------------------------

double ETradeWTView::ProtectionBound(const ProtectionInput& in) {
    // One price unit is 1/S: 0.001 when bKzz is set, else 0.01. With nUdUnit 10 and S 100 the
    // minimum distance fUnits is 0.10.
    const double S = in.bKzz ? 1000 : 100;
    const double u = 1 / S;
    const double fUnits = in.nUdUnit * u;
    // The base comes from the side the order would meet, then the opposite side, then the last
    // price, then the close. If all are absent there is no bound and 0 is returned.
    double fBase = in.bBuy ? in.fAsk1 : in.fBid1;
    if (fBase <= kSnapEps) fBase = in.bBuy ? in.fBid1 : in.fAsk1;
    if (fBase <= kSnapEps) fBase = in.fNow > kSnapEps ? in.fNow : in.fClose;
    if (fBase <= kSnapEps) return 0;
    double fBound = 0;
    if (in.bBuy) {
        if (!in.bBjag) {
            const double r = in.bRate2 ? in.fRate : 0.02;
            // The step is rounded before it is added. For a base of 10.00 at 0.02 it is 0.20 and
            // the bound 10.20.
            fBound = SnapRoundUnit(SnapRoundUnit(r * fBase, S) + fBase, S);
            // At low prices the step can round to nothing: 2 percent of 0.10 is 0.002, which
            // becomes 0. One unit is added then, giving 0.11.
            if (SnapSame(fBound, fBase)) fBound += u;
            // Widens the bound to the minimum distance. With 10 units of 0.01 a base of 1.00 first
            // gives 1.02 and is then raised to 1.10, while 10.00 keeps its 10.20.
            if (in.bRate1 && fBound > kSnapEps && fBound - fBase < fUnits - kSnapEps)
                fBound = fBase + fUnits;
        } else {
            // Cuts down to the unit, with 0.003 to absorb binary error: for 10.05 the product is
            // 1055.25, so the bound is 10.55.
            fBound = std::trunc(S * fBase * 1.05 + 0.003) / S;
            if (SnapSame(fBound, fBase)) fBound += u;
        }
        // Applied last, so the upper limit also holds against the minimum distance. A limit of 0
        // means none is known and is passed over.
        if (fBound > kSnapEps && in.fZtj > kSnapEps && in.fZtj < fBound) fBound = in.fZtj;
    } else {
        if (!in.bBjag) {
            // The rate is taken off here, so 10.00 gives 9.80 at the default 0.98.
            const double r = in.bRate2 ? 1 - in.fRate : 0.98;
            fBound = SnapRoundUnit(r * fBase, S);
            // One unit below the base, but not below one unit: a base of 0.01 stays at 0.01.
            if (SnapSame(fBound, fBase)) fBound = std::max(fBound - u, u);
            if (in.bRate1 && fBound > kSnapEps && fBase - fBound < fUnits - kSnapEps)
                fBound = fBase - fUnits;
        } else {
            // The counterpart of the buying side rounds up: for 10.05 the product is 954.75, 0.997
            // lifts it to 955.747 and the bound is 9.55. A product that is already whole stays.
            fBound = std::trunc(S * fBase * 0.95 + 0.997) / S;
            if (SnapSame(fBound, fBase)) fBound = std::max(fBound - u, u);
        }
        if (in.fDtj > kSnapEps && in.fDtj > fBound) fBound = in.fDtj;
    }
    // The minimum distance can push a low selling bound below zero: 0.05 less 0.10 is -0.05. That
    // is returned as 0, meaning no bound.
    return fBound < kSnapEps ? 0 : fBound;
}

void ETradeWTView::UpdateProtectionPrice(const EQimSinHqInfo& info, int32_t nMarket,
                                         int32_t nDecimals) {
    // Reset before the test, so that a security without a cage does not keep the previous one's
    // bound and direction.
    m_nkcbxjflag = 0;
    fkcbxj = 0;
    const std::string_view breed =
        qimcore != nullptr ? qimcore->GetBreedTypeStr3(static_cast<int16_t>(nMarket), m_strzqdm)
                           : std::string_view();
    // Breed, main-board flags, bbjagflag or a tip text are each enough to make a security caged.
    const bool bCaged = breed == "KCB" || breed == "CYB" || (m_bzczflag && bmainbzzflag) ||
                        bbjagflag || !m_strtip_jglz_tip.empty();
    if (ntag == kSnapTypeIpo || !bCaged) return;
    ProtectionInput in;
    in.bBuy = IsBuyGn();
    in.bBjag = bbjagflag;
    in.bKzz = bkzzflag;
    in.bRate1 = m_bkv_rangerate1;
    in.bRate2 = m_bkv_rangerate2;
    in.fRate = m_fjglz_rate;
    in.nUdUnit = m_njglz_udunit;
    // All six prices are rounded to the shown decimals before they enter the calculation, the
    // limits included, so that the comparisons are made between like values.
    in.fAsk1 = SnapRounded(SnapLevel(info.sellP), nDecimals);
    in.fBid1 = SnapRounded(SnapLevel(info.buyP), nDecimals);
    in.fNow = SnapRounded(info.nowP, nDecimals);
    in.fClose = SnapRounded(info.closeP, nDecimals);
    in.fZtj = SnapRounded(info.fztj, nDecimals);
    in.fDtj = SnapRounded(info.fdtj, nDecimals);
    // 1 for buying and 2 for selling. It is set even if the bound then turns out to be 0.
    m_nkcbxjflag = in.bBuy ? 1 : 2;
    // A bound beyond what the field holds (an answer's absurd price) is none.
    const double fBound = ProtectionBound(in);
    // The comparison comes before the cast because converting a double beyond float's range is
    // undefined; a NaN fails the comparison too and gives 0.
    fkcbxj = fBound <= std::numeric_limits<float>::max() ? static_cast<float>(fBound) : 0;
}

// --- The bid/ask panel --------------------------------------------------------------------

void ETradeWTView::UpdateMmp() {
    // Without a panel to receive it the message is not built.
    if (vcdelegate == nullptr) return;
    const int32_t nDecimals = HubDecimals(m_xsflag);
    platform::CValue d = platform::CValue::Dictionary();
    d.Set("ZTJ", platform::CValue::Text(HubPriceText(fztjg, nDecimals)));
    d.Set("DTJ", platform::CValue::Text(HubPriceText(fdtjg, nDecimals)));
    d.Set("BHXJ", platform::CValue::Text(HubPriceText(fkcbxj, nDecimals)));
    // The panel gets flag and price separately, so it can tell an uncaged security (0) from a
    // caged one whose price is 0.
    d.Set("BHXJFLAG", platform::CValue::Text(std::to_string(m_nkcbxjflag)));
    d.Set("BHXJTIP", platform::CValue::Text(m_strtip_jglz_tip));
    d.Set("ZKTS", platform::CValue::Text(HubPriceText(fzkts, nDecimals)));
    d.Set("ZCZFLAG", platform::CValue::Text(m_bzczflag ? "1" : "0"));
    d.Set("JGLZ_UDUNIT", platform::CValue::Text(std::to_string(m_njglz_udunit)));
    d.Set("KV_RANGERATE1", platform::CValue::Text(m_bkv_rangerate1 ? "1" : "0"));
    d.Set("KV_RANGERATE2", platform::CValue::Text(m_bkv_rangerate2 ? "1" : "0"));
    d.Set("JGLZ_RATE", platform::CValue::Text(HubPriceText(m_fjglz_rate, 2)));
    // Sent as "1" only if fzkts also holds a real value, not on m_bolzq alone.
    d.Set("ZQFLAG", platform::CValue::Text(m_bolzq && fzkts > kSnapEps ? "1" : "0"));
    d.Set("ZQCODE", platform::CValue::Text(m_strzqdm));
    d.Set("ZQSETCODE", platform::CValue::Text(std::to_string(m_setcode)));
    platform::CValue msg = platform::CValue::Dictionary();
    msg.Set("MSGTYPE", platform::CValue::Text("MMP_ZDX"));
    // The dictionary is moved into the message, so entries have to be set before this line.
    msg.Set("PARAM0", std::move(d));
    vcdelegate->OnPushVC(msg);
}
