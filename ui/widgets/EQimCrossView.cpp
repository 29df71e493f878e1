/*
 * Lays tagged labels and cross-hair strokes over a chart, using fields written by the owner and
 * answers from a weakly held delegate. refreshShow is the main path: it lays out the history link,
 * the price tag, the change and time tags and the volume text, then reorders the window among its
 * siblings and marks strokes for repaint. SetFrame runs the same layout steps with bRefresh false,
 * so the labels are placed on the texts they already have. Segments turns the fields into strokes
 * for both marking and drawing, and m_painted remembers the strokes on screen so that a later move
 * can erase them. The owner therefore sets the fields first and calls refreshShow afterwards.
 */
#include "ui/widgets/EQimCrossView.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/ui/Font.h"
#include "platform/ui/StyledText.h"
#include "platform/ui/TextMeasurer.h"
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
// Rows in the price area. Segments draws the same area as 4 * R, so the two must change together
// or the price tag's limit leaves the line's end.
constexpr float kPriceSections = 4;
// Closing prices at or below this count as absent, which keeps the change calculation from
// dividing by zero.
constexpr float kMinClose = 0.0001F;
// The candlestick chart's period codes the link reads.
constexpr int32_t kPeriodDay = 4;
// Both vertical codes show a link below the main pane, but the open and close state in
// m_bhiszstflag is switched for 1004 alone.
constexpr int32_t kPeriodVertDay = 1004;
constexpr int32_t kPeriodVertOther = 1005;

// Hiding sets alpha to 0 and leaves the label a sub-view, so Label still finds it and a later
// layout can show it again. An empty frame also drops the area it took up.
void Hide(NSLabel* pLabel, bool bEmptyFrame) {
    if (pLabel == nullptr) return;
    pLabel->setAlpha(0);
    if (bEmptyFrame) pLabel->SetFrame(tk::CRect());
}

// Pass bSigned for positive values only: a negative number brings its own minus, and the signed
// format would put a plus before it. 5 gives "+5.00%" when signed, and -5 gives "-5.00%" unsigned.
std::string Percent(float fValue, bool bSigned) {
    char buf[64];
    std::snprintf(buf, sizeof buf, bSigned ? "+%.2f%%" : "%.2f%%", static_cast<double>(fValue));
    return buf;
}

// The text of the dated history link as runs: "<font color=#RRGGBB>…</font>"
// parts in their colour, the rest in the label's; none for a text without
// such parts or with one that is not well formed.
std::optional<tk::CStyledText> LinkRuns(const std::string& text, const tk::CFontDesc& font,
                                        const tk::CColor& plain) {
    static constexpr std::string_view kOpen = "<font color=#";
    static constexpr std::string_view kClose = "</font>";
    constexpr size_t kHex = 6;
    if (text.find(kOpen) == std::string::npos) return std::nullopt;
    tk::CStyledText out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find(kOpen, i);
        if (open == std::string::npos) {
            out.Append(text.substr(i), font, plain);
            break;
        }
        if (open > i) out.Append(text.substr(i, open - i), font, plain);
        const size_t hex = open + kOpen.size();
        // Six digits and the '>' must fit before they are read; the length test comes first so
        // that the index after it stays inside the text.
        if (hex + kHex + 1 > text.size() || text[hex + kHex] != '>') return std::nullopt;
        unsigned int rgb = 0;
        for (size_t k = 0; k < kHex; ++k) {
            const char c = text[hex + k];
            const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                          : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                                                                      : -1;
            if (d < 0) return std::nullopt;
            // Each digit shifts the earlier ones up four bits, so "FF8000" becomes 0xFF8000 and
            // splits below into red 255, green 128 and blue 0.
            rgb = rgb * 16 + static_cast<unsigned int>(d);
        }
        const size_t body = hex + kHex + 1;
        const size_t close = text.find(kClose, body);
        if (close == std::string::npos) return std::nullopt;
        const tk::CColor c = tk::CColor::Rgb(((rgb >> 16) & 0xFF) / 255.0,
                                             ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
        if (close > body) out.Append(text.substr(body, close - body), font, c);
        // The search goes on behind the closing tag, so each pass consumes at least one whole part
        // and the loop ends. Parts are not nested: the first closing tag ends the run.
        i = close + kClose.size();
    }
    return out;
}

// The dated history link: its colour markup is drawn as colour.
class CrossLinkLabel : public NSLabel {
public:
    using NSLabel::NSLabel;
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override {
        const tk::CFontDesc font = this->font().value_or(tk::SystemFont(kLabelFont));
        const tk::CColor plain = getTextColor().value_or(tk::CColor::Rgb(1, 1, 1));
        const std::optional<tk::CStyledText> runs = LinkRuns(text(), font, plain);
        // Text without usable markup is left to the base label, which also paints the background
        // in that case.
        if (!runs) {
            NSLabel::DrawRect(ctx, rDirty);
            return;
        }
        const tk::CRect b = Bounds();
        if (const std::optional<tk::CColor>& back = getBackgroundColor()) {
            ctx.SetFillColor(*back);
            ctx.FillRect(b);
        }
        // The text is centred vertically by hand: a text 14 high in a label 20 high starts at 3.
        const double t = tk::TextMeasurer().MeasureText(runs->Text(), font, b.size.width).height;
        ctx.DrawStyledText(*runs, tk::CRect(0, (b.size.height - t) / 2, b.size.width, t),
                           tk::kAlignCenter, tk::kBreakClip);
    }
};

}  // namespace

EQimCrossView::EQimCrossView(const tk::CRect& frame, float fPerRowHeight,
                             std::shared_ptr<EQimGetData> getdata, QIMCoreSDKDelegateios* pSdk,
                             bool bHeriflag)
    : QimNSView(frame) {
    m_custom = pSdk ? pSdk->GetCustomSetting() : nullptr;
    // A default object stands in when there is no hub or the hub has no settings, so the rest of
    // the constructor can read m_custom without a test.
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
    // Without a colour scheme each pick gives no value, and the labels are made with unset
    // colours.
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
        tk::TRef<NSLabel> pLabel;
        // The dated link alone carries colour markup in its text, so it gets the label class that
        // can draw it.
        if (nTag == kTagHisLinkDated)
            pLabel = tk::MakeRef<CrossLinkLabel>(r);
        else
            pLabel = tk::MakeRef<NSLabel>(r);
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
    // The link starts above the window's top edge, at y -20, and invisible; LayoutHisLink gives it
    // its real place.
    const tk::CRect link((w - kLinkSide) / 2, -kLinkSide, kLinkSide, kLinkSide);
    const tk::CRect tag(1, 0, kLinkSide, kLinkSide);
    const bool bBrkf = m_custom->bbrkfflag() != 0;
    // The click handlers hold the window weakly, so they add no owner to it and do nothing once it
    // is gone.
    const tk::TWeakRef<EQimCrossView> weak(this);
    auto linkClick = [weak](tk::CView*) {
        if (tk::TRef<EQimCrossView> p = weak.Get()) p->OnHisZst();
    };
    auto pLink = make(kTagHisLink, link, "历", labBack, labText, kLabelFont, tk::kAlignCenter);
    pLink->setUserInteractionEnabled(true);
    pLink->initWithTarget(this, linkClick);
    // This is the same condition as DatedLink. The label is made only here, so a setting switched
    // on later finds no dated label, and LayoutHisLink then falls back to the plain link.
    if (bBrkf || m_custom->m_bfxtls_textflag()) {
        auto pDated =
            make(kTagHisLinkDated, link, "历", hstBack, hstText, kLabelFont, tk::kAlignCenter);
        pDated->setUserInteractionEnabled(true);
        pDated->initWithTarget(this, linkClick);
    }
    make(kTagVolume, tk::CRect((w - kVolumeWidth) / 2, -kLinkSide, kVolumeWidth, kVolumeHeight), "",
         tk::CColor::Clear(), tk::CColor::Rgb(1, 1, 0), kLabelFont, tk::kAlignLeft);
    make(kTagPrice, tag, "", labBack, labText, kLabelFont, tk::kAlignCenter);
    // The change and time tags exist only with this setting; LayoutChangeAndTime treats a missing
    // one as nothing to show.
    if (bBrkf) {
        make(kTagChange, tag, "", hstBack, hstText, kLabelFont, tk::kAlignCenter);
        make(kTagTime, tag, "", hstBack, hstText, kTimeFont, tk::kAlignCenter);
    }
}

// Returns the first sub-view with the tag, or null when that view is not an NSLabel. Callers test
// for null because some labels depend on settings.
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
    LayoutHisLink(false);
    // The price tag is laid out before the change tag, which takes its vertical position and
    // height from the returned frame.
    const tk::CRect price = LayoutPriceTag(false);
    LayoutChangeAndTime(false, price);
    LayoutVolume(false);
}

void EQimCrossView::refreshShow() {
    // This runs before the layout steps because they read m_bhiszstflag for the link's text. The
    // flag is cleared before the delegate is called, so a nested refreshShow does not report the
    // closing twice.
    if (!showFlag && !m_bzstflag && m_bhiszstflag && Period() == kPeriodVertDay) {
        // Hidden: a history chart opened from the link closes with it.
        m_bhiszstflag = false;
        if (NSLabel* pLink = Label(kTagHisLink)) pLink->setText(GetLiStr());
        if (auto pDelegate = m_crossdelegate.Get()) pDelegate->OnHideHisZst();
    }
    LayoutHisLink(true);
    const tk::CRect price = LayoutPriceTag(true);
    LayoutChangeAndTime(true, price);
    LayoutVolume(true);
    if (tk::CView* pSuper = Superview()) {
        if (showFlag)
            pSuper->BringSubviewToFront(this);
        else
            pSuper->SendSubviewToBack(this);
    }
    // Marking comes last and compares with the strokes of the previous call, so one refreshShow
    // covers both the old and the new cross-hair.
    MarkLines();
}

int32_t EQimCrossView::Period() {
    auto pDelegate = m_crossdelegate.Get();
    return pDelegate ? pDelegate->GetPeriod() : 0;
}

bool EQimCrossView::DatedLink() const {
    return m_custom && (m_custom->bbrkfflag() != 0 || m_custom->m_bfxtls_textflag() != 0);
}

void EQimCrossView::LayoutHisLink(bool bRefresh) {
    NSLabel* pLink = Label(kTagHisLink);
    NSLabel* pDated = Label(kTagHisLinkDated);
    // A hidden cross-hair or an intraday chart is treated as period 0, which falls into the branch
    // that hides both links without asking the delegate.
    const int32_t P = showFlag && !m_bzstflag ? Period() : 0;
    const bool bVert = P == kPeriodVertDay || P == kPeriodVertOther;
    if (P != kPeriodDay && !bVert) {
        // The intraday chart and a hidden cross-hair keep both hidden.
        Hide(pLink, false);
        Hide(pDated, false);
        return;
    }
    // This is the x at which Segments draws the kTypeFxtDyna line, plus the offset. With xPos 100
    // and no offset, cx is 99 and the 20 wide link starts at 89, centred on the line; near the
    // left edge it stops at 5.
    const float cx = std::max(2.0F, xPos - 1 + fjhjj_offset);
    const float lx = std::max(cx - 10, 5.0F);
    const float H = static_cast<float>(topRect.size.height);
    auto show = [this](NSLabel* p, const tk::CRect& r) {
        if (p == nullptr) return;
        p->SetFrame(r);
        p->setAlpha(1);
        BringSubviewToFront(p);
    };
    if (P == kPeriodDay) {
        const float y = bRefresh ? H - 28 : static_cast<float>(btmRect.origin.y) - 18;
        show(pLink, tk::CRect(lx, y, kLinkSide, kLinkSide));
        Hide(pDated, false);
        return;
    }
    if (DatedLink() && pDated != nullptr) {
        if (bRefresh) pDated->setText(m_bhiszstflag ? GetLiStr2() : GetLiStr());
        // The width comes from GetLiStr3 because the label's own text contains markup, which would
        // be measured as if it were visible. The 10 points are padding.
        const float U = static_cast<float>(Measure(GetLiStr3(), *pDated).width) + 10;
        float X = std::max(cx - U / 2, 5.0F);
        // The right limit is applied last and so wins over the left margin of 5. With a main pane
        // from 0 to 320 and U 90, the label starts at 225 at most.
        const float fLimit = static_cast<float>(topRect.origin.x + topRect.size.width) - U - 5;
        if (fLimit <= X) X = fLimit;
        float B = GetFxtZbBottom();
        if (auto pDelegate = m_crossdelegate.Get(); pDelegate && pDelegate->GetTimeFlag() == 1)
            B -= 20;
        show(pDated, tk::CRect(X, B + 1, U, kLinkSide));
        if (!bRefresh) Hide(pLink, true);
        return;
    }
    // The plain link sits 2 points below the main pane. With a maximised pane it moves inside
    // instead: for H 200 it covers 178 to 198.
    float y = H + 2;
    if (bRefresh) {
        auto pDelegate = m_crossdelegate.Get();
        if (pDelegate && pDelegate->IsFtMaxFlag()) y = H - 22;
    }
    show(pLink, tk::CRect(lx, y, kLinkSide, kLinkSide));
    Hide(pDated, false);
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
    // Decides whether the tag is kept within the price rows on an intraday chart. kTypeZstBrkf is
    // held there during a refresh only in the landscape layout, but always when the frame changes.
    const bool bClamp = typeFlag == kTypeZst || typeFlag == kTypeZstVert ||
                        typeFlag == kTypeZstVertDays ||
                        (typeFlag == kTypeZstBrkf && (m_bheriflag || !bRefresh));
    if (!m_bzstflag) {
        y = std::max(y, 1.0F);
        const float limit = static_cast<float>(topRect.size.height) - h - 1;
        if (limit <= y) y = limit;
    } else if (bClamp) {
        y = std::max(y, titleHeight + 1);
        // With rows of 30, a title of 20 and a tag 14 high, y stays between 21 and 125, so the tag
        // does not cover the title or pass the last price row.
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
    // kTypeZstBrkf counts on a refresh but not on a frame change, so for that kind SetFrame hides
    // both tags until the next refreshShow.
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
            // The change against the previous close in percent: price 10.5 and close 10 give 5,
            // shown as "+5.00%". Without a usable close the text is "0.00%", and for a price that
            // is no number it is empty.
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
    // The time tag is centred under the line but starts no further left than 5. If it would then
    // pass the right edge, it goes wholly left of the line: in a view 300 wide with W 50 and x0
    // 290, L is 265 and x becomes 240.
    const float L = std::max(5.0F, x0 - W / 2);
    const float x = viewWidth < W + L ? x0 - W : L;
    pTime->SetFrame(tk::CRect(x, GetZbBottom() + 1, W, t.height));
    // A frame change only moves the time tag; whether it is visible was settled by the last
    // refresh.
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
    // The gap between the price rows and the volume text depends on the kind. In landscape a
    // refresh replaces it with 19, the gap Segments leaves there for kTypeZstBrkf.
    float g = typeFlag == kTypeZstVert ? 39.0F : typeFlag == kTypeZstVertDays ? 12.0F : 5.0F;
    if (bRefresh && m_bheriflag && !(Brkf() && m_bduorzst)) g = 19;
    const float w4 = static_cast<float>(Measure(pVol->text(), *pVol).width);
    const float fRoom = bRefresh ? w4 + xPos + 10 : w4 + xPos + 10 + fjhjj_offset;
    float x = 0;
    // The text goes right of the cursor when it fits, otherwise left. In a view 320 wide, a text
    // 100 wide at xPos 250 needs 360, so the label starts at 47 and ends at 247, and right
    // alignment keeps the text 3 points from the line.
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
    // The text's width decides the side of the cursor in LayoutVolume, so set the text before
    // refreshShow; on its own this call does not move the label.
    if (NSLabel* p = Label(kTagVolume)) p->setText(text);
}

void EQimCrossView::setvolColor(std::optional<tk::CColor> colour) {
    if (NSLabel* p = Label(kTagVolume)) p->setTextColor(std::move(colour));
}

float EQimCrossView::GetZbBottom() {
    if (auto pDelegate = m_crossdelegate.Get()) {
        // Searching from the highest pane number down makes the first pane with a height the
        // lowest one shown.
        for (int32_t n = 5; n >= 0; --n) {
            const tk::CRect r = pDelegate->GetZstZbRect(n);
            if (r.size.height != 0) return static_cast<float>(r.origin.y + r.size.height - 0.5);
        }
    }
    return titleHeight + 4.5F;
}

float EQimCrossView::GetFxtZbBottom() const {
    // The panes are tried from the bottom up, and the main pane's own height is the answer when
    // none of them has one. Subtracting the main pane's top turns owner coordinates into the
    // window's.
    for (const tk::CRect* r : {&f5Rect, &f4Rect, &f3Rect, &btmRect, &midRect}) {
        if (r->size.height != 0)
            return static_cast<float>(r->origin.y + r->size.height - 0.5 - topRect.origin.y);
    }
    return static_cast<float>(topRect.size.height - 0.5);
}

void EQimCrossView::OnHisZst() {
    if (!showFlag || m_bzstflag) return;
    auto pDelegate = m_crossdelegate.Get();
    if (!pDelegate) return;
    const int32_t P = pDelegate->GetPeriod();
    if (P == kPeriodDay) {
        pDelegate->OnHisZst();
        return;
    }
    // The day chart above opens the history without keeping a state; from here on the click is a
    // toggle and is answered for code 1004 only.
    if (P != kPeriodVertDay) return;
    // The delegate may let the window go.
    const tk::TRef<EQimCrossView> keep(this);
    if (m_bhiszstflag)
        pDelegate->OnHideHisZst();
    else
        pDelegate->OnHisZst();
    // The flag changes after the delegate call, so during the call it still holds the old state.
    // The texts are built afterwards because GetLiStr2 belongs to the open state.
    m_bhiszstflag = !m_bhiszstflag;
    const std::string text = m_bhiszstflag ? GetLiStr2() : GetLiStr();
    if (NSLabel* pLink = Label(kTagHisLink)) pLink->setText(text);
    if (DatedLink())
        if (NSLabel* pDated = Label(kTagHisLinkDated)) pDated->setText(text);
}

void EQimCrossView::CloseHisZst() {
    if (m_bzstflag || !m_bhiszstflag || Period() != kPeriodVertDay) return;
    // Clearing the flag first makes a nested call from the delegate return at the test above.
    m_bhiszstflag = false;
    if (NSLabel* pLink = Label(kTagHisLink)) pLink->setText(GetLiStr());
    if (auto pDelegate = m_crossdelegate.Get()) pDelegate->OnHideHisZst();
}

namespace {

struct LinkDate {
    int y, m, d;
};

// Splits a decimal yyyymmdd number by integer division. The default nhisdate of -1 gives 0, 0 and
// -1.
LinkDate SplitDate(int32_t n) {
    const int y = n / 10000;
    const int m = (n - 10000 * y) / 100;
    return {y, m, n - 10000 * y - 100 * m};
}

// Gives the six hex digits that LinkRuns reads back. Fractions are cut, not rounded: 0.5 becomes
// 127, written "7F". A missing colour becomes black, "000000".
std::string HexColour(const std::optional<tk::CColor>& c) {
    const tk::CColor v = c.value_or(tk::CColor::Rgb(0, 0, 0));
    auto part = [](double f) { return static_cast<int>(f * 255); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", part(v.r), part(v.g), part(v.b));
    return buf;
}

}  // namespace

std::string EQimCrossView::GetLiStr() {
    if (!DatedLink()) return "历";
    const LinkDate t = SplitDate(nhisdate);
    char buf[160];
    if (Period() == kPeriodVertDay) {
        const std::string c = HexColour(m_ColourInfo ? m_ColourInfo->HQXZZBEX_SzBtnTxtColor()
                                                     : std::optional<tk::CColor>());
        std::snprintf(buf, sizeof buf, "%04i/%02i/%02i>><font color=#%s>历</font>", t.y, t.m, t.d,
                      c.c_str());
    } else {
        // The dated label's background is made from this same colour, so the two outer marks blend
        // into it and act as padding around the date.
        const std::string c = HexColour(m_ColourInfo ? m_ColourInfo->GGK_HstBackColor()
                                                     : std::optional<tk::CColor>());
        std::snprintf(buf, sizeof buf,
                      "<font color=#%s>一</font>%04i/%02i/%02i<font color=#%s>一</font>", c.c_str(),
                      t.y, t.m, t.d, c.c_str());
    }
    return buf;
}

// The dated text is the same whether the history is open or closed; only the plain link changes
// its character.
std::string EQimCrossView::GetLiStr2() {
    return DatedLink() ? GetLiStr() : "关";
}

// Must keep the same visible characters as GetLiStr in both forms, or the dated label gets a width
// that does not suit its text.
std::string EQimCrossView::GetLiStr3() {
    if (!DatedLink()) return "关";
    const LinkDate t = SplitDate(nhisdate);
    char buf[64];
    std::snprintf(buf, sizeof buf,
                  Period() == kPeriodVertDay ? "%04i/%02i/%02i>>历" : "一%04i/%02i/%02i一", t.y,
                  t.m, t.d);
    return buf;
}

void EQimCrossView::RightMouseDown(const tk::CEvent& e) {
    QimReportUserActivity();
    if (tk::CView* pSuper = Superview()) pSuper->RightMouseDown(e);
}

// ---------------------------------------------------------------------------
// Drawing

std::vector<EQimCrossView::CSegment> EQimCrossView::Segments() {
    std::vector<CSegment> out;
    if (!showFlag) return out;
    // On the candlestick kinds a cursor at or beyond the main pane's right edge draws nothing, not
    // even the horizontal line.
    if ((typeFlag == kTypeFxt || typeFlag == kTypeFxtDyna) &&
        xPos >= topRect.origin.x + topRect.size.width)
        return out;
    auto segment = [&](double x1, double y1, double x2, double y2) {
        out.push_back({x1, y1, x2, y2});
    };
    const float x0 = xPos + fjhjj_offset;
    const float T = titleHeight;
    const float R = perRowHeight;
    switch (typeFlag) {
        case kTypeFxt: {
            const float x = xPos + 3;
            // Strokes of the lower panes start titleHeight below the pane's top, which leaves the
            // title strip free. This kind has no horizontal line.
            segment(x, topRect.origin.y, x, topRect.origin.y + topRect.size.height);
            if (!m_btwomode)
                segment(x, midRect.origin.y + T, x, midRect.origin.y + midRect.size.height);
            segment(x, btmRect.origin.y + T, x, btmRect.origin.y + btmRect.size.height);
            break;
        }
        case kTypeFxtDyna: {
            const float x = std::max(2.0F, xPos - 1);
            // Pane rectangles come in the owner's coordinates, so the main pane's top is taken off
            // each of them and the main stroke itself starts at 0.
            const double fTop = topRect.origin.y;
            segment(x, 0, x, topRect.size.height);
            for (const tk::CRect* r : {&midRect, &btmRect, &f3Rect, &f4Rect, &f5Rect}) {
                if (r->size.height != 0)
                    segment(x, r->origin.y - fTop, x, r->origin.y + r->size.height - fTop);
            }
            segment(0, yPos, viewWidth, yPos);
            break;
        }
        case kTypeZst:
            // With T 20 and R 30 the strokes run from 20 to 140 and from 160 to 220; the space
            // between them is one title height.
            segment(x0, T, x0, T + 4 * R);
            segment(x0, 2 * T + 4 * R, x0, 2 * T + 6 * R);
            break;
        case kTypeZstBrkf: {
            const float g = m_bheriflag ? 19.0F : 5.0F;
            segment(x0, T, x0, T + 4 * R);
            segment(x0, T + 4 * R + g, x0, T + 6 * R + g);
            // The horizontal line stays inside the price rows: with T 20 and R 30, a yPos of 200
            // is drawn at 140.
            const float y = std::min(std::max(yPos, T), T + 4 * R);
            segment(0, y, viewWidth, y);
            break;
        }
        case kTypeZstVert:
        case kTypeZstVertDays:
            segment(x0, T, x0, T + 4 * R);
            if (auto pDelegate = m_crossdelegate.Get()) {
                // Pane 0 is left out because the stroke over the price rows already covers it.
                // These rectangles are in the window's coordinates and need no shift.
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
    return out;
}

void EQimCrossView::MarkSegments(const std::vector<CSegment>& segments) {
    for (const CSegment& s : segments) {
        // A coordinate that is infinite or not a number gives no usable rectangle, so such a
        // stroke is not marked.
        if (!std::isfinite(s.x1) || !std::isfinite(s.y1) || !std::isfinite(s.x2) ||
            !std::isfinite(s.y2))
            continue;
        // The stroke's half width and its anti-aliased edge pixel.
        const tk::CRect r(
            std::min(s.x1, s.x2) - kStrokeMargin, std::min(s.y1, s.y2) - kStrokeMargin,
            std::fabs(s.x2 - s.x1) + 2 * kStrokeMargin, std::fabs(s.y2 - s.y1) + 2 * kStrokeMargin);
        SetNeedsDisplayInRect(r);
    }
}

void EQimCrossView::MarkLines() {
    std::vector<CSegment> now = Segments();
    // The old strokes must be marked before m_painted is replaced; otherwise the previous
    // cross-hair would stay on the chart.
    MarkSegments(m_painted);
    MarkSegments(now);
    m_painted = std::move(now);
}

void EQimCrossView::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    (void)rDirty;
    // The strokes are worked out anew, so a field changed since the last MarkLines already shows
    // here. That is why they are added to m_painted instead of being taken from it.
    const std::vector<CSegment> segments = Segments();
    // What a pass painted must go with the next move, whatever it was.
    for (const CSegment& s : segments)
        if (std::find(m_painted.begin(), m_painted.end(), s) == m_painted.end())
            m_painted.push_back(s);
    if (segments.empty()) return;
    ctx.SaveGState();
    if (m_ColourInfo && m_ColourInfo->GGK_CrossColor())
        ctx.SetStrokeColor(*m_ColourInfo->GGK_CrossColor());
    ctx.SetLineJoin(tk::kLineJoinRound);
    ctx.SetLineWidth(Brkf() ? 0.5 : 1.0);
    ctx.BeginPath();
    // The end point is added only when the start was accepted, so a rejected start cannot join
    // this stroke to the end of the one before.
    for (const CSegment& s : segments)
        if (ContextMoveToPointIfValid(ctx, s.x1, s.y1))
            ContextAddLineToPointIfValid(ctx, s.x2, s.y2);
    if (!ctx.IsPathEmpty()) ctx.StrokePath();
    ctx.RestoreGState();
}
