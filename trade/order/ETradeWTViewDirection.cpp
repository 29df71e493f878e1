// The order form's face for its kind and direction: which controls stand
// on the form or in its sub-form, their rows, the captions and colours of
// the direction, and the direction flag the requests carry.
#include <algorithm>
#include <array>
#include <string>

#include "base/coll/OneOf.h"
#include "platform/ui/Window.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/OrderViewShared.h"
#include "ui/config/ConfigValues.h"
#include "ui/util/skin/QimColorSet.h"

using namespace order_view;

namespace {

constexpr int kPriceIndex = 3;
constexpr int kMaxIndex = 5;
constexpr double kLowestY = 5;
constexpr double kTipWidth = 210;

}  // namespace

EWtBsFlag ETradeWTView::GetBsFlag() {
    if (ntag == wtkind::kTagPhBuy) return EWtBsFlag::kAfterHoursBuy;
    if (ntag == wtkind::kTagPhSell) return EWtBsFlag::kAfterHoursSell;
    if (tradeTypes == wtkind::kTypeKzzzg) return EWtBsFlag::kConvert;
    if (tradeTypes == wtkind::kTypeZqhs) return EWtBsFlag::kPutBack;
    int32_t c = 0;
    if (bjfsCombobox && bjfsCombobox->Superview() == this) {
        const std::vector<std::string>& names = m_setcode != 0 ? m_shsjwtfsmc : m_szsjwtfsmc;
        const auto it = std::find(names.begin(), names.end(), bjfsCombobox->StringValue());
        m_nsjfsindex = it == names.end() ? 0 : static_cast<int32_t>(it - names.begin());
        // The code lists may be shorter than the names: an index past them
        // reads code 0.
        const std::vector<std::string>* pCodes = m_setcode == 1   ? &m_nshsjwtfsdm
                                                 : m_setcode == 0 ? &m_nszsjwtfsdm
                                                                  : nullptr;
        if (pCodes != nullptr && static_cast<size_t>(m_nsjfsindex) < pCodes->size()) {
            c = qimcfg::TextInt32((*pCodes)[static_cast<size_t>(m_nsjfsindex)]);
        }
    }
    const bool bAfterHours = c == static_cast<int32_t>(EWtfsCode::kAfterHours);
    const bool bPhBroker = IsOneOf(Qsjc(), {"BRKF", "BRKG", "BRKB"});
    if (ntag == wtkind::kTagBuy) {
        if (bAfterHours) return bPhBroker ? EWtBsFlag::kAfterHoursBuy : EWtBsFlag::kBuy;
        return m_bsjwtflag ? EWtBsFlag::kMarketBuy : EWtBsFlag::kBuy;
    }
    if (ntag == wtkind::kTagSell) {
        if (bAfterHours) return bPhBroker ? EWtBsFlag::kAfterHoursSell : EWtBsFlag::kSell;
        return m_bsjwtflag ? EWtBsFlag::kMarketSell : EWtBsFlag::kSell;
    }
    return EWtBsFlag::kBuy;
}

void ETradeWTView::PutOn(tk::CView* pView, tk::CView* pParent) {
    if (pView == nullptr || pParent == nullptr) return;
    m_placed.push_back(pView);
    // A control already where it belongs stays (same place, same order).
    if (pView->Superview() != pParent) pParent->AddSubview(pView);
}

void ETradeWTView::ShowOnly(tk::CView* pSubForm) {
    for (tk::CView* p :
         {DBPHZView.get(), XJHKView.get(), XQHQView.get(), XGSGView.get(), HYZQView.get()}) {
        if (p != nullptr) p->SetHidden(p != pSubForm);
    }
}

void ETradeWTView::dealBorS() {
    if (gpnumdwLabel) gpnumdwLabel->SetStringValue("股");
    const std::array<tk::CView*, 21> moved = {
        priceUnitLabel.get(), gddmCombobox.get(),     gpcodeText.get(),   numStepper.get(),
        moneynumText.get(),   maxbuysellLabel.get(),  allnumButton.get(), gpnumdwLabel.get(),
        gpnumText.get(),      gpnumdwLabel2.get(),    gpnameLabel.get(),  bjfsCombobox.get(),
        xjhkpriceText.get(),  xjhkpriceStepper.get(), gppriceText.get(),  priceStepper.get(),
        xjwtLabel.get(),      m_wcdbbl.get(),         yqxfLabel2.get(),   phktip2.get(),
        gpnumdwLabel3.get()};
    // Every control the face places is taken off first; one that goes back
    // to the same view is simply left there, the others leave at the end.
    m_placed.clear();
    m_placed.reserve(moved.size());
    const tk::CColor sell = SellTxtColor(QimColorSet::sharedInstance());
    const double w = GetWtWidth();
    const double H = Frame().size.height;
    if (gpcodeText) gpcodeText->SetFrame(tk::CRect(kFieldX, H - 57, w, kRowHeight));
    if (gddmCombobox) gddmCombobox->SetFrame(tk::CRect(kFieldX, H - 31, w, kRowHeight));
    if (IsSpecialView()) {
        PlaceSubFormKind(sell, w, H);
    } else {
        PlaceOrdinaryKind(sell, w, H);
    }
    for (tk::CView* p : moved) {
        if (p == nullptr || p->Superview() == nullptr) continue;
        if (std::find(m_placed.begin(), m_placed.end(), p) == m_placed.end()) {
            p->RemoveFromSuperview();
        }
    }
}

void ETradeWTView::PlaceSubFormKind(const tk::CColor& sell, double w, double H) {
    (void)sell;
    const double h = m_fxjhkViewHeight;
    auto maxRow = [&](tk::CView* pPanel, int r) {
        PutOn(maxbuysellLabel.get(), pPanel);
        PutOn(allnumButton.get(), pPanel);
        PutOn(gpnumdwLabel.get(), pPanel);
        if (maxbuysellLabel) {
            maxbuysellLabel->SetFrame(tk::CRect(kFieldX, ValueY(h, r), w - 51, kValueHeight));
        }
        if (allnumButton) allnumButton->SetFrame(tk::CRect(w + 20, ValueY(h, r) - 4, 50, 30));
        if (gpnumdwLabel) {
            gpnumdwLabel->SetFrame(tk::CRect(w + kFieldX, ValueY(h, r), kUnitWidth, kValueHeight));
        }
    };
    auto numRow = [&](tk::CView* pPanel, int r) {
        PutOn(gpnumText.get(), pPanel);
        PutOn(numStepper.get(), pPanel);
        PutOn(gpnumdwLabel2.get(), pPanel);
        const double y = RowY(h, r);
        if (gpnumText) gpnumText->SetFrame(tk::CRect(kFieldX, y, w - kUnitWidth, kRowHeight));
        if (numStepper) numStepper->SetFrame(tk::CRect(w + 50, y + 2, kUnitWidth, kValueHeight));
        if (gpnumdwLabel2) {
            gpnumdwLabel2->SetFrame(tk::CRect(w + kFieldX, y + 2, kUnitWidth, kValueHeight));
        }
    };
    auto codeRow = [&](tk::CView* pPanel, int r) {
        PutOn(gpcodeText.get(), pPanel);
        PutOn(gpnameLabel.get(), pPanel);
        const tk::CRect frame(kFieldX, RowY(h, r), w, kRowHeight);
        if (gpcodeText) gpcodeText->SetFrame(frame);
        if (gpnameLabel) gpnameLabel->SetFrame(frame);
    };
    auto holderRow = [&](tk::CView* pPanel, int r) {
        PutOn(gddmCombobox.get(), pPanel);
        if (gddmCombobox) gddmCombobox->SetFrame(tk::CRect(kFieldX, RowY(h, r), w, kRowHeight));
    };
    (void)H;
    switch (tradeTypes) {
        case wtkind::kTypeDbphz: {
            tk::CView* pPanel = DBPHZView.get();
            ShowOnly(pPanel);
            const int nShift = IsOneOf(Qsjc(), {"BRKB", "BRKC"}) ? 1 : 0;
            holderRow(pPanel, 2 - nShift);
            codeRow(pPanel, 4 - nShift);
            maxRow(pPanel, 5 - nShift);
            numRow(pPanel, 6 - nShift);
            showType = 1;
            break;
        }
        case wtkind::kTypeXjhk:
        case wtkind::kTypeHkrqfy: {
            tk::CView* pPanel = XJHKView.get();
            ShowOnly(pPanel);
            PutOn(xjhkpriceText.get(), pPanel);
            PutOn(xjhkpriceStepper.get(), pPanel);
            PutOn(pPanel, this);
            showType = 0;
            if (xjhkpriceText && xjhkpriceText->Window() != nullptr) {
                xjhkpriceText->Window()->MakeFirstResponder(xjhkpriceText.get());
            }
            break;
        }
        case wtkind::kTypeXqhq: {
            tk::CView* pPanel = XQHQView.get();
            ShowOnly(pPanel);
            holderRow(pPanel, 1);
            codeRow(pPanel, 2);
            maxRow(pPanel, 3);
            numRow(pPanel, 4);
            showType = 1;
            break;
        }
        case wtkind::kTypeXgsg: {
            // Rows 3 to 5 show the new share's price and bounds (a typed price
            // in row 3 for the public offerings); funds, maximum and
            // quantity follow in rows 6 to 8.
            tk::CView* pPanel = XGSGView.get();
            ShowOnly(pPanel);
            holderRow(pPanel, 1);
            codeRow(pPanel, 2);
            const bool bOffering = m_nzqsgflag >= 2 && m_nzqsgflag <= 5;
            int r = 3;
            if (bOffering) {
                PutOn(gppriceText.get(), pPanel);
                PutOn(priceStepper.get(), pPanel);
                PutOn(priceUnitLabel.get(), pPanel);
                if (gppriceText) {
                    gppriceText->SetFrame(
                        tk::CRect(kFieldX, RowY(h, r), w - kUnitWidth, kRowHeight));
                }
                if (priceStepper) {
                    priceStepper->SetFrame(
                        tk::CRect(w + 50, ValueY(h, r), kUnitWidth, kValueHeight));
                }
                if (priceUnitLabel) {
                    priceUnitLabel->SetFrame(
                        tk::CRect(w + kFieldX, ValueY(h, r), kUnitWidth, kValueHeight));
                }
                ++r;
            }
            r = 6;
            PutOn(moneynumText.get(), pPanel);
            if (moneynumText)
                moneynumText->SetFrame(tk::CRect(kFieldX, ValueY(h, r), w, kValueHeight));
            ++r;
            if (m_nzqsgflag != static_cast<int32_t>(EWtSgFlag::kIpoNoMax)) maxRow(pPanel, r++);
            numRow(pPanel, r);
            PlaceXgsgRows(w, h);
            showType = 0;
            break;
        }
        default: {  // contract extension
            tk::CView* pPanel = HYZQView.get();
            ShowOnly(pPanel);
            if (!IsOneOf(Qsjc(), {"BRKB", "BRKG", "BRKA"}) && gpnumText) {
                PutOn(gpnumText.get(), pPanel);
                gpnumText->SetFrame(tk::CRect(kFieldX, h - 31, 140, kRowHeight));
                if (gpnumText->Window() != nullptr) {
                    gpnumText->Window()->MakeFirstResponder(gpnumText.get());
                }
            }
            showType = 0;
            break;
        }
    }
}

void ETradeWTView::PlaceOrdinaryKind(const tk::CColor& sell, double w, double H) {
    ShowOnly(nullptr);
    showType = 1;
    const std::string qsjc = Qsjc();
    const bool bBuy = IsBuyGn();
    const bool bRepay = qsjc == "BRKC" && tradeTypes == wtkind::kTypeMqhk;
    const bool bCredit = m_nhostype == static_cast<int32_t>(EWtHostType::kCredit);
    const bool bFunds =
        bBuy && ntag != wtkind::kTagRzBuy && !(tradeTypes == wtkind::kTypeMqhq && !MqhqHasKyzj());
    const bool bConvert = tradeTypes == wtkind::kTypeKzzzg || tradeTypes == wtkind::kTypeZqhs;

    for (tk::CView* p :
         {static_cast<tk::CView*>(gddmCombobox.get()), static_cast<tk::CView*>(gpcodeText.get()),
          static_cast<tk::CView*>(numStepper.get())}) {
        PutOn(p, this);
    }
    if (bFunds) PutOn(moneynumText.get(), this);
    for (tk::CView* p :
         {static_cast<tk::CView*>(maxbuysellLabel.get()),
          static_cast<tk::CView*>(allnumButton.get()), static_cast<tk::CView*>(gpnumdwLabel.get()),
          static_cast<tk::CView*>(gpnumText.get()), static_cast<tk::CView*>(gpnumdwLabel2.get()),
          static_cast<tk::CView*>(gpnameLabel.get())}) {
        PutOn(p, this);
    }
    if (IsHasBjfsCombo()) PutOn(bjfsCombobox.get(), this);
    for (tk::CView* p :
         {static_cast<tk::CView*>(gppriceText.get()), static_cast<tk::CView*>(priceStepper.get()),
          static_cast<tk::CView*>(priceUnitLabel.get()),
          static_cast<tk::CView*>(xjwtLabel.get())}) {
        PutOn(p, this);
    }
    if (bCredit) {
        if (bRepay) {
            for (tk::CView* p : {static_cast<tk::CView*>(xhkeLabel.get()),
                                 static_cast<tk::CView*>(yqxfLabel2.get()),
                                 static_cast<tk::CView*>(gpnumdwLabel3.get()),
                                 static_cast<tk::CView*>(phktip2.get())}) {
                PutOn(p, this);
            }
        }
        PutOn(m_wcdbbl.get(), this);
    } else if (bConvert) {
        PutOn(m_wcdbbl.get(), this);
    }

    auto caption = [&](int nTag, int nRow) {
        if (tk::CTextField* p = CaptionLabel(nTag)) {
            p->SetFrame(tk::CRect(leftBlankWidth, RowY(H, nRow), kCaptionWidth, kRowHeight));
        }
    };
    auto dropCaption = [&](int nTag) {
        if (tk::CTextField* p = CaptionLabel(nTag)) p->RemoveFromSuperview();
    };

    const int U = InitCtrlIndex2(kPriceIndex);
    if (bRepay) {
        caption(kCaptionTag + 3, 4);
        caption(kCaptionTag + 4, 5);
        if (tk::CTextField* p = CaptionLabel(kCaptionTag + 3)) p->SetStringValue("需还款额:");
        if (tk::CTextField* p = CaptionLabel(kCaptionTag + 4)) p->SetStringValue("逾期息费:");
        if (xhkeLabel) xhkeLabel->SetFrame(tk::CRect(kFieldX, H - 107, w, kValueHeight));
        if (yqxfLabel2) yqxfLabel2->SetFrame(tk::CRect(kFieldX, H - 133, w, kValueHeight));
        if (gpnumdwLabel3) {
            gpnumdwLabel3->SetFrame(tk::CRect(w + kFieldX, H - 133, kUnitWidth, kValueHeight));
        }
    }
    // The price row.
    caption(kCaptionTag + U, U + 1);
    if (gppriceText) {
        gppriceText->SetFrame(tk::CRect(kFieldX, RowY(H, U + 1), w - kUnitWidth, kRowHeight));
    }
    if (priceStepper) {
        priceStepper->SetFrame(tk::CRect(w + 50, ValueY(H, U + 1), kUnitWidth, kValueHeight));
    }
    if (priceUnitLabel) {
        priceUnitLabel->SetFrame(
            tk::CRect(w + kFieldX, ValueY(H, U + 1), kUnitWidth, kValueHeight));
    }
    int nMaxRow = 0;
    if (bBuy && bFunds) {
        caption(kCaptionTag + U + 1, U + 2);
        if (moneynumText)
            moneynumText->SetFrame(tk::CRect(kFieldX, ValueY(H, U + 2), w, kValueHeight));
        nMaxRow = U + 3;
        caption(kCaptionTag + U + 2, U + 3);
        caption(kCaptionTag + U + 3, U + 4);
    } else if (bBuy) {
        nMaxRow = U + 2;
        caption(kCaptionTag + U + 1, U + 2);
        caption(kCaptionTag + U + 2, U + 3);
        dropCaption(kCaptionTag + U + 3);
    } else {
        dropCaption(kCaptionTag + U + 1);
        nMaxRow = U + 2;
        caption(kCaptionTag + U + 2, U + 2);
        caption(kCaptionTag + U + 3, U + 3);
    }
    const int nNumRow = nMaxRow + 1;
    const double yMax = ValueY(H, nMaxRow);
    if (maxbuysellLabel) maxbuysellLabel->SetFrame(tk::CRect(kFieldX, yMax, w - 51, kValueHeight));
    if (allnumButton) allnumButton->SetFrame(tk::CRect(w + 20, yMax - 4, 50, 30));
    if (gpnumdwLabel)
        gpnumdwLabel->SetFrame(tk::CRect(w + kFieldX, yMax, kUnitWidth, kValueHeight));
    const double yNum = RowY(H, nNumRow);
    if (gpnumText) gpnumText->SetFrame(tk::CRect(kFieldX, yNum, w - kUnitWidth, kRowHeight));
    if (numStepper) numStepper->SetFrame(tk::CRect(w + 50, yNum + 2, kUnitWidth, kValueHeight));
    if (gpnumdwLabel2) {
        gpnumdwLabel2->SetFrame(tk::CRect(w + kFieldX, yNum + 2, kUnitWidth, kValueHeight));
    }
    double yDone = yNum - 32;
    if (bBuy && showType == 0) yDone -= 30;
    if (doneButton) doneButton->SetFrame(tk::CRect(140, yDone, 70, 30));

    // Tips below the send button.
    if (bConvert && m_wcdbbl) {
        m_wcdbbl->bbiglabel = true;
        m_wcdbbl->btopflag = true;
        m_wcdbbl->setLineBreakMode(tk::kBreakWordWrap);
        m_wcdbbl->SetFrame(tk::CRect(leftBlankWidth, std::max(yDone - 110, kLowestY),
                                     kTipWidth - leftBlankWidth, 78));
        m_wcdbbl->setText(m_pclient ? m_pclient->m_strzghstip : std::string());
    }
    if (bRepay && phktip2) {
        phktip2->SetFrame(
            tk::CRect(leftBlankWidth, std::max(yDone - 62, kLowestY), w + 90 - leftBlankWidth, 52));
    }
    if (bCredit && m_wcdbbl) {
        const double yRatio = std::max(yDone - 32 - (bRepay ? 62 : 0), kLowestY);
        m_wcdbbl->SetFrame(tk::CRect(leftBlankWidth, yRatio, kTipWidth - leftBlankWidth, 22));
    }
    SetDirectionCaptions(sell, false);
}

void ETradeWTView::SetDirectionCaptions(const tk::CColor& sell, bool bFromMarket) {
    const bool bWithdraw = m_bolhg && m_bzyck;
    const bool bDeposit = m_bolhg && m_bzyrk;
    const bool bRepo = m_bolhg;
    const bool bProtect = IsProtectionPriceMode();
    auto set = [](tk::CTextField* p, const std::string& text, const tk::CColor* pColor) {
        if (p == nullptr) return;
        p->SetStringValue(text);
        if (pColor != nullptr) p->SetTextColor(*pColor);
    };
    auto button = [&](const std::string& title, const tk::CColor* pColor) {
        if (!doneButton) return;
        doneButton->SetTitle(title);
        doneButton->SetAlignment(tk::kAlignCenter);
        doneButton->SetTextColor(pColor != nullptr ? *pColor : tk::CColor::Black());
    };
    if (IsBuyGn()) {
        const tk::CColor red = Red();
        const int nPrice = InitCtrlIndex(kPriceIndex);
        const int nMax = InitCtrlIndex4(kMaxIndex);
        tk::CTextField* pPrice = CaptionLabel(kCaptionTag + nPrice);
        tk::CTextField* pMax = CaptionLabel(kCaptionTag + nMax);
        tk::CTextField* pNum = CaptionLabel(kCaptionTag + nMax + 1);
        if (!bFromMarket) {
            set(pPrice, "买入价格:", &red);
            set(pMax, "最大可买:", nullptr);
            set(pNum, "买入数量:", &red);
            button("买入下单", &red);
            return;
        }
        set(pPrice,
            bProtect    ? "保护限价:"
            : bWithdraw ? "出库价格:"
            : bRepo     ? "融资价格:"
                        : "买入价格:",
            &red);
        set(pMax,
            tradeTypes == wtkind::kTypeRzBuy ? "最大可融:"
            : bWithdraw                      ? "最大可出:"
            : bRepo                          ? "最大可融:"
                                             : "最大可买:",
            nullptr);
        set(pNum, bWithdraw ? "出库数量:" : bRepo ? "融资数量:" : "买入数量:", &red);
        button(bWithdraw ? "出库下单" : bRepo ? "融资下单" : "买入下单", &red);
        return;
    }
    const int nPrice = InitCtrlIndex2(kPriceIndex);
    const int nMax = InitCtrlIndex2(kMaxIndex);
    tk::CTextField* pPrice = CaptionLabel(kCaptionTag + nPrice);
    tk::CTextField* pMax = CaptionLabel(kCaptionTag + nMax);
    tk::CTextField* pNum = CaptionLabel(kCaptionTag + nMax + 1);
    const bool bConvert = tradeTypes == wtkind::kTypeKzzzg;
    const bool bPutBack = tradeTypes == wtkind::kTypeZqhs;
    if (bProtect) {
        set(pPrice, "保护限价:", &sell);
    } else if (tradeTypes == wtkind::kTypeXqhq) {
        set(pPrice, "还券数量:", nullptr);
    } else if (bPutBack) {
        set(pPrice, "回售价格:", nullptr);
    } else if (bConvert) {
        set(pPrice, "转股价格:", nullptr);
        if (gppriceText) gppriceText->SetEnabled(false);
    } else {
        set(pPrice, bDeposit ? "入库价格:" : bRepo ? "融券价格:" : "卖出价格:", &sell);
    }
    set(pMax,
        bConvert   ? "最大可转:"
        : bPutBack ? "最大可回:"
        : bDeposit ? "最大可入:"
        : bRepo    ? "最大可融:"
                   : "最大可卖:",
        nullptr);
    if (bConvert) {
        set(pNum, "转股数量:", nullptr);
    } else if (bPutBack) {
        set(pNum, "回售数量:", nullptr);
    } else {
        set(pNum, bDeposit ? "入库数量:" : bRepo ? "融券数量:" : "卖出数量:", &sell);
    }
    const std::string title = bConvert   ? "转股下单"
                              : bPutBack ? "回售下单"
                              : bDeposit ? "入库下单"
                              : bRepo    ? "融券下单"
                                         : "卖出下单";
    // After the market rules the conversion kinds get a plain title.
    button(title, bFromMarket && (bConvert || bPutBack) ? nullptr : &sell);
}

void ETradeWTView::dealTitleS() {
    if (tradeTypes == wtkind::kTypeDbphz) return;
    SetDirectionCaptions(SellTxtColor(QimColorSet::sharedInstance()), true);
    OnSjFsChange();
}
