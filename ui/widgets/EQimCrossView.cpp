#include "ui/widgets/EQimCrossView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/Font.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimActivity.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/widgets/DrawHelpers.h"

namespace {

constexpr double kLabelFont = 12;
constexpr double kTimeFont = 9;
constexpr double kLinkSide = 20;
constexpr double kVolumeWidth = 200;
constexpr double kVolumeHeight = 30;
constexpr float kPriceSections = 4;
constexpr float kMinClose = 0.0001F;

void Hide(NSLabel* pLabel, bool bEmptyFrame) {
    if (pLabel == nullptr) return;
    pLabel->setAlpha(0);
    if (bEmptyFrame) pLabel->SetFrame(tk::CRect());
}

std::string Percent(float fValue, bool bSigned) {
    char buf[64];
    std::snprintf(buf, sizeof buf, bSigned ? "+%.2f%%" : "%.2f%%", static_cast<double>(fValue));
    return buf;
}

}  // namespace

EQimCrossView::EQimCrossView(const tk::CRect& frame, float fPerRowHeight,
                             std::shared_ptr<EQimGetData> getdata, QIMCoreSDKDelegateios* pSdk,
                             bool bHeriflag)
    : QimNSView(frame) {
    m_custom = pSdk ? pSdk->GetCustomSetting() : nullptr;
    if (!m_custom) m_custom = std::make_shared<CustomSetting>();
    if (pSdk) {
        m_ColourInfo = bHeriflag && !m_custom->m_bbwflag_heri() ? pSdk->GetColorInfo_Black()
                                                                : pSdk->GetColorInfo();
    }
    m_bheriflag = bHeriflag;
    perRowHeight = fPerRowHeight;
    eGetData = std::move(getdata);
    viewWidth = static_cast<float>(frame.size.width);
    viewHeight = frame.size.height;
    SetBackgroundColor(tk::CColor::Clear());

    const double w = frame.size.width;
    auto colour = [&](auto pick) -> std::optional<tk::CColor> {
        if (!m_ColourInfo) return std::nullopt;
        return pick(*m_ColourInfo);
    };
    const auto labBack = colour([](const ColourInfo& c) { return c.GGHQ4_LabBackColor(); });
    const auto labText = colour([](const ColourInfo& c) { return c.GGHQ4_LabTxtColor(); });
    const auto hstBack = colour([](const ColourInfo& c) { return c.GGK_HstBackColor(); });
    const auto hstText = colour([](const ColourInfo& c) { return c.GGK_HstTxtColor(); });
    auto make = [&](int nTag, const tk::CRect& r, const char* pszText,
                    std::optional<tk::CColor> back, std::optional<tk::CColor> text, double fFont,
                    long nAlign) {
        auto pLabel = tk::MakeRef<NSLabel>(r);
        pLabel->SetTag(nTag);
        pLabel->setText(pszText);
        pLabel->setBackgroundColor(std::move(back));
        pLabel->setTextColor(std::move(text));
        pLabel->setFont(tk::SystemFont(fFont));
        pLabel->setAlignment(nAlign);
        pLabel->setAlpha(0);
        AddSubview(pLabel);
        return pLabel;
    };
    const tk::CRect link((w - kLinkSide) / 2, -kLinkSide, kLinkSide, kLinkSide);
    const tk::CRect tag(1, 0, kLinkSide, kLinkSide);
    const bool bBrkf = m_custom->bbrkfflag() != 0;
    const tk::TWeakRef<EQimCrossView> weak(this);
    auto linkClick = [weak](tk::CView*) {
        if (tk::TRef<EQimCrossView> p = weak.Get()) p->OnHisZst();
    };
    auto pLink = make(kTagHisLink, link, "历", labBack, labText, kLabelFont, tk::kAlignCenter);
    pLink->setUserInteractionEnabled(true);
    pLink->initWithTarget(this, linkClick);
    if (bBrkf || m_custom->m_bfxtls_textflag()) {
        auto pDated =
            make(kTagHisLinkDated, link, "历", hstBack, hstText, kLabelFont, tk::kAlignCenter);
        pDated->setUserInteractionEnabled(true);
        pDated->initWithTarget(this, linkClick);
    }
    make(kTagVolume, tk::CRect((w - kVolumeWidth) / 2, -kLinkSide, kVolumeWidth, kVolumeHeight), "",
         tk::CColor::Clear(), tk::CColor::Rgb(1, 1, 0), kLabelFont, tk::kAlignLeft);
    make(kTagPrice, tag, "", labBack, labText, kLabelFont, tk::kAlignCenter);
    if (bBrkf) {
        make(kTagChange, tag, "", hstBack, hstText, kLabelFont, tk::kAlignCenter);
        make(kTagTime, tag, "", hstBack, hstText, kTimeFont, tk::kAlignCenter);
    }
}

NSLabel* EQimCrossView::Label(int nTag) const {
    for (const tk::TRef<tk::CView>& p : Subviews())
        if (p->Tag() == nTag) return dynamic_cast<NSLabel*>(p.get());
    return nullptr;
}

bool EQimCrossView::Brkf() const {
    return m_custom && m_custom->bbrkfflag() != 0;
}

tk::CSize EQimCrossView::Measure(const std::string& text, const NSLabel& label) const {
    const tk::CFontDesc font = label.font().value_or(tk::SystemFont(kLabelFont));
    return QimNSString::sizeWithMyFont(text, &font, m_custom ? m_custom->fiosversion() : 0);
}

// ---------------------------------------------------------------------------
// Layout

void EQimCrossView::SetFrame(const tk::CRect& frame) {
    QimNSView::SetFrame(frame);
    viewWidth = static_cast<float>(frame.size.width);
    viewHeight = frame.size.height;
    // The constructor's own frame comes before the labels.
    if (Label(kTagPrice) == nullptr) return;
    LayoutHisLink();
    const tk::CRect price = LayoutPriceTag(false);
    LayoutChangeAndTime(false, price);
    LayoutVolume(false);
}

void EQimCrossView::refreshShow() {
    LayoutHisLink();
    const tk::CRect price = LayoutPriceTag(true);
    LayoutChangeAndTime(true, price);
    LayoutVolume(true);
    if (tk::CView* pSuper = Superview()) {
        if (showFlag)
            pSuper->BringSubviewToFront(this);
        else
            pSuper->SendSubviewToBack(this);
    }
    SetNeedsDisplay();
}

void EQimCrossView::LayoutHisLink() {
    // The history link belongs to the candlestick chart; the intraday chart
    // keeps both labels hidden.
    Hide(Label(kTagHisLink), false);
    Hide(Label(kTagHisLinkDated), false);
}

tk::CRect EQimCrossView::LayoutPriceTag(bool bRefresh) {
    NSLabel* pTag = Label(kTagPrice);
    if (pTag == nullptr) return {};
    if (!showFlag) {
        Hide(pTag, true);
        return {};
    }
    if (bRefresh) {
        // A price that is no number (a flat or unset range) shows no text.
        pTag->setText(std::isfinite(m_fyprice) ? HubPriceText(m_fyprice, HubDecimals(nxsflag))
                                               : std::string());
    }
    const std::string& text = pTag->text();
    const tk::CSize size = Measure(text.empty() ? kEmptyPriceSample : text, *pTag);
    const float h = static_cast<float>(size.height);
    float y = yPos - h / 2 - 1;
    const bool bClamp = typeFlag == kTypeZst || typeFlag == kTypeZstVert ||
                        typeFlag == kTypeZstVertDays ||
                        (typeFlag == kTypeZstBrkf && (m_bheriflag || !bRefresh));
    if (!m_bzstflag) {
        y = std::max(y, 1.0F);
        const float limit = static_cast<float>(topRect.size.height) - h - 1;
        if (limit <= y) y = limit;
    } else if (bClamp) {
        y = std::max(y, titleHeight + 1);
        const float limit = kPriceSections * perRowHeight + titleHeight - h - 1;
        if (limit <= y) y = limit;
    }
    const tk::CRect frame(0, y, size.width + 5, size.height + 2);
    pTag->SetFrame(frame);
    pTag->setAlpha(1);
    BringSubviewToFront(pTag);
    return frame;
}

void EQimCrossView::LayoutChangeAndTime(bool bRefresh, const tk::CRect& price) {
    NSLabel* pChange = Label(kTagChange);
    NSLabel* pTime = Label(kTagTime);
    const bool bTypes = bRefresh ? (typeFlag == kTypeZstBrkf || typeFlag == kTypeZstVert ||
                                    typeFlag == kTypeZstVertDays)
                                 : (typeFlag == kTypeZstVert || typeFlag == kTypeZstVertDays);
    if (!showFlag || !Brkf() || !m_bzstflag || !bTypes || pChange == nullptr || pTime == nullptr) {
        Hide(pChange, true);
        Hide(pTime, true);
        return;
    }
    if (bRefresh) {
        if (!std::isfinite(m_fyprice)) {
            m_fyzf = 0;
            pChange->setText("");
        } else if (m_fclosep > kMinClose) {
            m_fyzf = (m_fyprice - m_fclosep) * 100 / m_fclosep;
            pChange->setText(Percent(m_fyzf, m_fyzf > 0));
        } else {
            m_fyzf = 0;
            pChange->setText(Percent(m_fyzf, false));
        }
        pTime->setText(m_strtime);
    }
    const std::string& change = pChange->text();
    const tk::CSize priceSize = Measure(change.empty() ? kEmptyPriceSample : change, *pChange);
    const double w2 = priceSize.width;
    pChange->SetFrame(tk::CRect(viewWidth - w2 - 5, price.origin.y, w2 + 5, price.size.height));
    pChange->setAlpha(1);
    BringSubviewToFront(pChange);

    const tk::CSize t = Measure(pTime->text(), *pTime);
    const float W = static_cast<float>(t.width) + 5;
    const float x0 = xPos + fjhjj_offset;
    const float L = std::max(5.0F, x0 - W / 2);
    const float x = viewWidth < W + L ? x0 - W : L;
    pTime->SetFrame(tk::CRect(x, GetZbBottom() + 1, W, t.height));
    if (bRefresh) {
        pTime->setAlpha(1);
        BringSubviewToFront(pTime);
    }
}

void EQimCrossView::LayoutVolume(bool bRefresh) {
    NSLabel* pVol = Label(kTagVolume);
    if (pVol == nullptr) return;
    if (bRefresh && (!showFlag || !m_bzstflag)) {
        pVol->setAlpha(0);
        SendSubviewToBack(pVol);
        return;
    }
    float g = typeFlag == kTypeZstVert ? 39.0F : typeFlag == kTypeZstVertDays ? 12.0F : 5.0F;
    if (bRefresh && m_bheriflag && !(Brkf() && m_bduorzst)) g = 19;
    const float w4 = static_cast<float>(Measure(pVol->text(), *pVol).width);
    const float fRoom = bRefresh ? w4 + xPos + 10 : w4 + xPos + 10 + fjhjj_offset;
    float x = 0;
    if (viewWidth > fRoom) {
        x = xPos + 3 + fjhjj_offset;
        pVol->setAlignment(tk::kAlignLeft);
    } else {
        x = xPos - 203 + fjhjj_offset;
        pVol->setAlignment(tk::kAlignRight);
    }
    pVol->SetFrame(
        tk::CRect(x, (4.5F * perRowHeight + titleHeight + g) + 2, kVolumeWidth, kVolumeHeight));
    if (bRefresh) {
        pVol->setAlpha(1);
        BringSubviewToFront(pVol);
    }
}

// ---------------------------------------------------------------------------
// Values and delegate questions

void EQimCrossView::SetVol(const std::string& text) {
    if (NSLabel* p = Label(kTagVolume)) p->setText(text);
}

void EQimCrossView::setvolColor(std::optional<tk::CColor> colour) {
    if (NSLabel* p = Label(kTagVolume)) p->setTextColor(std::move(colour));
}

float EQimCrossView::GetZbBottom() {
    if (auto pDelegate = m_crossdelegate.Get()) {
        for (int32_t n = 5; n >= 0; --n) {
            const tk::CRect r = pDelegate->GetZstZbRect(n);
            if (r.size.height != 0) return static_cast<float>(r.origin.y + r.size.height - 0.5);
        }
    }
    return titleHeight + 4.5F;
}

void EQimCrossView::OnHisZst() {
    // The intraday chart opens no history chart from the cursor; the link
    // serves the candlestick chart alone.
}

void EQimCrossView::RightMouseDown(const tk::CEvent& e) {
    QimReportUserActivity();
    if (tk::CView* pSuper = Superview()) pSuper->RightMouseDown(e);
}

// ---------------------------------------------------------------------------
// Drawing

void EQimCrossView::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    (void)rDirty;
    if (!showFlag) return;
    if ((typeFlag == kTypeFxt || typeFlag == kTypeFxtDyna) &&
        xPos >= topRect.origin.x + topRect.size.width)
        return;
    ctx.SaveGState();
    if (m_ColourInfo && m_ColourInfo->GGK_CrossColor())
        ctx.SetStrokeColor(*m_ColourInfo->GGK_CrossColor());
    ctx.SetLineJoin(tk::kLineJoinRound);
    ctx.SetLineWidth(Brkf() ? 0.5 : 1.0);
    ctx.BeginPath();
    auto segment = [&](double x1, double y1, double x2, double y2) {
        if (ContextMoveToPointIfValid(ctx, x1, y1)) ContextAddLineToPointIfValid(ctx, x2, y2);
    };
    const float x0 = xPos + fjhjj_offset;
    const float T = titleHeight;
    const float R = perRowHeight;
    switch (typeFlag) {
        case kTypeZst:
            segment(x0, T, x0, T + 4 * R);
            segment(x0, 2 * T + 4 * R, x0, 2 * T + 6 * R);
            break;
        case kTypeZstBrkf: {
            const float g = m_bheriflag ? 19.0F : 5.0F;
            segment(x0, T, x0, T + 4 * R);
            segment(x0, T + 4 * R + g, x0, T + 6 * R + g);
            const float y = std::min(std::max(yPos, T), T + 4 * R);
            segment(0, y, viewWidth, y);
            break;
        }
        case kTypeZstVert:
        case kTypeZstVertDays:
            segment(x0, T, x0, T + 4 * R);
            if (auto pDelegate = m_crossdelegate.Get()) {
                for (int32_t n = 1; n <= 5; ++n) {
                    const tk::CRect r = pDelegate->GetZstZbRect(n);
                    if (r.size.height != 0) segment(x0, r.origin.y, x0, r.origin.y + r.size.height);
                }
            }
            segment(0, yPos, viewWidth, yPos);
            break;
        default:
            break;
    }
    if (!ctx.IsPathEmpty()) ctx.StrokePath();
    ctx.RestoreGState();
}
