// What the price pane's pass draws over the bars besides the candles: the
// open price gaps, the user's own trades of a day with the holding cost,
// the trade-date and ex-rights marks (clickable views placed for one pass),
// and the ex-rights table the ex-rights marks open.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <typeinfo>

#include "platform/ThreadCheck.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/ZstDeals.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/QimWindowController.h"

namespace {

// Draws the marks that lie over the candles and opens the ex-rights table from them. PrepareMarks
// has to run first in a pass: it finds the stock's deal record and cost, which DrawSlotMarks then
// uses bar by bar and DrawCostLine once. Own trades, gaps and the cost line are painted into the
// context, while trade-date and ex-rights marks are child views that go through PlaceMark, which
// takes over an equal view of the last pass from m_lastmarks. DropStaleMarks ends the exchange by
// removing the views that were not taken over. A click either changes the selected date and
// redraws, or leads to PopUpCqcx.
constexpr float kGapFont = 11;
constexpr float kLeastBand = 0.5F;
constexpr float kMarkGap = 20;   // an own-trade mark's distance from the bar
// Must stay below kMarkGap, so that some length is left for the line from the dot to the mark.
constexpr float kDotOffset = 4;  // the dot's distance from the bar
constexpr float kDotRadius = 2;
constexpr float kPaneMargin = 2;  // marks stay this far inside the pane
constexpr float kSamePrice = 0.0001F;
constexpr float kLeastMark = 8;  // a trade-date mark's least size
constexpr float kSelectedScale = 1.3F;
constexpr float kCqcxSide = 8;
constexpr float kCqcxClickSide = 18;
constexpr double kCostDash = 5;
constexpr int32_t kDayPeriod = 4;
constexpr double kCqcxTableWidth = 320, kCqcxTableHeight = 200;
constexpr double kCqcxWindowWidth = 325, kCqcxWindowHeight = 595;

bool HasDate(const platform::CValue& list, int32_t nDate) {
    if (!list.IsArray()) return false;
    for (const platform::CValue& v : list.Elements())
        if (DealInt(&v) == nDate) return true;
    return false;
}

// The images by literal name, so that the image check sees every name.
tk::TRef<tk::CImage> OwnTradeImage(QIMCoreSDKDelegateios* pHub, const CDealSum& deals) {
    if (pHub == nullptr) return nullptr;
    if (deals.bBuy && deals.bSell) return pHub->GetQimSkinImg2("QimCore", "btn_jy_t");
    if (deals.bBuy) return pHub->GetQimSkinImg2("QimCore", "btn_jy_b");
    // Sells alone end here; the caller asks for an image only when at least one of the two flags
    // is set.
    return pHub->GetQimSkinImg2("QimCore", "btn_jy_s");
}

tk::TRef<tk::CImage> TradeDateImage(QIMCoreSDKDelegateios* pHub, bool bBuy, bool bSell,
                                    bool bSelected) {
    if (pHub == nullptr) return nullptr;
    // A day with both kinds has no selected image, so its selection shows only in the larger size
    // DrawSlotMarks gives it.
    if (bBuy && bSell) return pHub->GetQimSkinImg2("QimCore", "Jy_T");
    if (bBuy)
        return bSelected ? pHub->GetQimSkinImg2("QimCore", "Jy_B_p")
                         : pHub->GetQimSkinImg2("QimCore", "Jy_B");
    return bSelected ? pHub->GetQimSkinImg2("QimCore", "Jy_S_p")
                     : pHub->GetQimSkinImg2("QimCore", "Jy_S");
}

tk::CColor Colour(const std::shared_ptr<ColourInfo>& info, ColourInfo::ColourId id) {
    return info ? info->GetColour(id).value_or(tk::CColor::Black()) : tk::CColor::Black();
}

}  // namespace

namespace {

// The skin look-up loads a new image each time: images compare by pixels.
bool SameImage(const tk::CImage* pA, const tk::CImage* pB) {
    if (pA == nullptr || pB == nullptr) return pA == pB;
    // The pixel sizes are compared first because std::equal reads as many pixels from pB as pA
    // holds.
    return pA->PixelWidth() == pB->PixelWidth() && pA->PixelHeight() == pB->PixelHeight() &&
           pA->Size() == pB->Size() &&
           std::equal(pA->Pixels(),
                      pA->Pixels() + static_cast<size_t>(pA->PixelWidth()) * pA->PixelHeight(),
                      pB->Pixels());
}

// Decides whether an old view can stand in for a new one, click action included. The image has to
// be part of the test: at the least size, a trade-date mark and an ex-rights mark of one bar have
// the same class, frame and tag, and only the picture tells them apart.
bool SameMark(const tk::CView& a, const tk::CView& b) {
    if (typeid(a) != typeid(b) || a.Frame() != b.Frame() || a.Tag() != b.Tag()) return false;
    const auto* pA = dynamic_cast<const tk::CImageView*>(&a);
    const auto* pB = dynamic_cast<const tk::CImageView*>(&b);
    return pA == nullptr || SameImage(pA->Image().get(), pB->Image().get());
}

}  // namespace

// Marks are matched by their place in the order of the pass: the nth mark placed is compared with
// the nth of the last pass only. One mark more or less near the start therefore shifts the later
// ones, and those are built anew. The view must be complete when it comes here, since its frame,
// tag and image decide the match.
void DataFxtDrawViewEx::PlaceMark(tk::CView* pView) {
    const size_t n = pimagearr.size();
    if (n < m_lastmarks.size() && m_lastmarks[n] && SameMark(*m_lastmarks[n], *pView)) {
        pimagearr.push_back(std::move(m_lastmarks[n]));
        // The emptied entry tells DropStaleMarks that this view is still in use; otherwise it
        // would be taken off the screen.
        m_lastmarks[n] = nullptr;
        return;
    }
    AddSubview(pView);
    pimagearr.emplace_back(pView);
    BringSubviewToFront(pView);
}

// Has to run after the last PlaceMark of a pass, as until then an old mark may still be taken
// over.
void DataFxtDrawViewEx::DropStaleMarks() {
    for (const tk::TRef<tk::CView>& p : m_lastmarks)
        if (p) p->RemoveFromSuperview();
    m_lastmarks.clear();
}

// ---------------------------------------------------------------------------
// Gap marks.

void DataFxtDrawViewEx::drawQuekou(tk::IDrawContext& ctx) {
    if (m_pparent == nullptr || !m_custom) return;
    const EQimFxtView& o = *m_pparent;
    // 1.
    if (BarsHidden() || m_custom->nmaxqknum() <= 0 || !o.m_bshowqkflag) return;
    const int32_t nMax = m_custom->nmaxqknum();
    // 2.
    const float w = Get5Rate(o.m_dWidth * 0.5F);
    int32_t n = o.m_DrawNum;
    int32_t s0 = 0;
    if (!o.m_bzoomflag) {
        // A shift by part of a slot brings one more bar into view. A positive offset moves the
        // bars right, so slot -1 enters on the left, which needs a bar before m_LeftNum; a
        // negative offset opens a slot on the right.
        if (o.m_fklineoffset > 0 && o.m_LeftNum >= 1) {
            ++n;
            s0 = -1;
        } else if (o.m_fklineoffset < 0) {
            ++n;
        }
    }
    // Decimals outside 0 to 5 count as 2: they become a format's precision.
    const int32_t nDecimals = HubDecimals(o.currInfo.xsflag);
    const auto label = [&](float a, float b) {
        return HubPriceText(a, nDecimals) + "-" + HubPriceText(b, nDecimals);
    };
    ctx.SetShouldAntialias(true);
    const tagEQIMCLRCFG& c = Colours();
    const tk::CColor fill = EQimGetData::GetNSColor(c.GGK_QK);
    const tk::CColor textColour = EQimGetData::GetNSColor(c.HQ_TIMECOLOR2);
    const tk::CFontDesc font = QimNSFont::qimFontOfSize(kGapFont, false);
    const float fIos = m_custom->fiosversion();
    const bool bLabels = m_custom->bshowqkdata() != 0;
    const float L = static_cast<float>(o.kLineRect.origin.x);
    const float right = L + static_cast<float>(o.kLineRect.size.width);
    const int64_t nBars = static_cast<int64_t>(o.m_AnalyseData.size());

    // 3. Newest base slots first.
    int32_t nDrawn = 0;
    // Starts at the last slot but one, since the last has no later bar to form a gap with. Going
    // backwards lets the limit nMax keep the newest gaps.
    for (int32_t j = n - 2; j >= s0; --j) {
        if (o.m_LeftNum < 0 || nDrawn >= nMax) break;
        const int64_t k = static_cast<int64_t>(o.m_LeftNum) + j;
        // Slots past the bars held are skipped, so the gaps among the bars
        // still show when the window has more slots than bars.
        if (k < 0 || k >= nBars) continue;
        const Analyse_Unit& B = o.m_AnalyseData[static_cast<size_t>(k)];
        // 4.
        bool bUp = true, bDown = true, bCompared = false;
        float U = std::numeric_limits<float>::max();
        float D = std::numeric_limits<float>::lowest();
        // A gap stays open only while the later bars in view all lie beyond the base bar; bars to
        // the right of the window do not count. With a base high of 10 and later lows of 10.5,
        // 10.2 and 10.8, U ends at 10.2 and the gap is 10 to 10.2. A later low of 10 or less
        // closes it, and the loop stops once both directions are closed.
        for (int32_t i = j + 1; i < n && (bUp || bDown); ++i) {
            const int64_t kc = static_cast<int64_t>(o.m_LeftNum) + i;
            if (kc >= nBars) break;
            const Analyse_Unit& C = o.m_AnalyseData[static_cast<size_t>(kc)];
            bCompared = true;
            if (bUp) {
                if (C.lowp > B.highp)
                    U = std::min(U, C.lowp);
                else
                    bUp = false;
            }
            if (bDown) {
                if (C.highp < B.lowp)
                    D = std::max(D, C.highp);
                else
                    bDown = false;
            }
        }
        // A bar with none after it in view has no gap to show.
        if (!bCompared || (!bUp && !bDown)) continue;
        // 5.
        const float x0 = L + static_cast<float>(j) * o.dPer + 2 + o.m_fklineoffset + 2 * w;
        float y, h;
        // The band keeps half a unit clear of both prices: with U at y 100 and the base high at
        // 110 it runs from 100.5 to 109.5. A gap of one unit or less would leave no height, hence
        // kLeastBand.
        if (bUp) {
            const float yU = getYPos(U, 1);
            y = yU + 0.5F;
            h = std::max(kLeastBand, getYPos(B.highp, 1) - 1 - yU);
        } else {
            const float yB = getYPos(B.lowp, 1);
            y = yB + 0.5F;
            h = std::max(kLeastBand, getYPos(D, 1) - 1 - yB);
        }
        // Counted before the check on the numbers, so a gap that cannot be drawn still uses up one
        // of the nMax places.
        ++nDrawn;
        if (!std::isfinite(x0) || !std::isfinite(y) || !std::isfinite(h)) continue;
        // Set again for each gap because the labels below change the fill colour.
        ctx.SetFillColor(fill);
        ctx.FillRect(tk::CRect(x0, y, right - x0, h));
        // 6.
        if (!bLabels) continue;
        ctx.SetStrokeColor(textColour);
        ctx.SetFillColor(textColour);
        // An upward gap has its text begin at the band's lower edge, a downward one has it end at
        // the upper edge, which is why the text height is measured there. Both name the higher
        // price first.
        if (bUp) {
            QimNSString::drawAtMyPoint(label(U, B.highp), ctx,
                                       tk::CPoint{x0 + 2, getYPos(B.highp, 1)}, &font, fIos,
                                       &textColour);
        } else {
            const std::string text = label(B.lowp, D);
            const tk::CSize size = QimNSString::sizeWithMyFont(text, &font, fIos);
            QimNSString::drawAtMyPoint(
                text, ctx, tk::CPoint{x0 + 2, getYPos(B.lowp, 1) - static_cast<float>(size.height)},
                &font, fIos, &textColour);
        }
    }
}

// ---------------------------------------------------------------------------
// Own trades, trade dates, ex-rights days and the cost line.

void DataFxtDrawViewEx::PrepareMarks(MarkPass* pPass) {
    if (m_pparent == nullptr || !m_custom) return;
    const EQimFxtView& o = *m_pparent;
    pPass->bDayMarks = m_custom->m_bjymm_bst() != 0 && o.periodIndex == kDayPeriod;
    // The deal records serve the day marks and the cost line only, so with both turned off they
    // are not loaded at all.
    if (!pPass->bDayMarks && m_custom->m_bjymm_cbx() == 0) return;
    m_custom->OnAnalyLsjy(m_SDKDelegate);
    pPass->tree = m_custom->m_lsjydict();
    // Searches the pass's own tree, which therefore has to be filled first and kept as long as
    // pRecord is used.
    pPass->pRecord = FindDealRecord(pPass->tree, m_SDKDelegate, o.currInfo);
    if (pPass->pRecord == nullptr) return;
    pPass->fCost = DealFloat(pPass->pRecord->Find("cccbj"));
    // Both ends count as inside. With a view of 9.50 to 11.00, a cost of 9.20 gets no line, as it
    // would fall below the pane.
    pPass->bCostLine = o.m_MinPrice <= pPass->fCost && pPass->fCost <= o.m_MaxPrice;
}

// Needs m_pparent set and nBar within the bars held. The bar's own trades come first and rule out
// its trade-date mark; an ex-rights mark can join the former but not the latter.
void DataFxtDrawViewEx::DrawSlotMarks(tk::IDrawContext& ctx, const MarkPass& pass, int32_t nBar,
                                      float x, float yHigh, float yLow) {
    EQimFxtView& o = *m_pparent;
    const Analyse_Unit& bar = o.m_AnalyseData[static_cast<size_t>(nBar)];
    const float paneTop = static_cast<float>(o.kLineRect.origin.y);
    const float paneBottom = paneTop + static_cast<float>(o.kLineRect.size.height);

    // The own trades of the bar's day.
    CDealSum deals;
    if (pass.bDayMarks && pass.pRecord != nullptr) {
        const platform::CValue* pDates = pass.pRecord->Find("date");
        if (pDates != nullptr && pDates->IsArray()) {
            for (const platform::CValue& d : pDates->Elements()) {
                // The record lists its trading days under "date" and keeps each day's deals under
                // a key that is the date as decimal text.
                if (DealInt(&d) != bar.date) continue;
                const platform::CValue* pList = pass.pRecord->Find(std::to_string(bar.date));
                if (pList == nullptr || !pList->IsArray()) continue;
                for (const platform::CValue& deal : pList->Elements())
                    deals.Add(deal);
            }
        }
    }

    bool bTradeDateImage = false;
    if (deals.bBuy || deals.bSell) {
        // Only the image's height is used: the mark itself is drawn.
        const tk::TRef<tk::CImage> image = OwnTradeImage(m_SDKDelegate, deals);
        const float h = image ? static_cast<float>(image->Size().height) : 0;
        const float below = yLow + kMarkGap;
        const float above = yHigh - kMarkGap - h;
        float top;
        ColourInfo::ColourId colour;
        if (deals.bBuy && deals.bSell) {
            colour = ColourInfo::kColour_GGKEX_TColor;
            // Bought cheaper than sold puts the mark under the bar, anything else above it.
            top = deals.BuyAverage() < deals.SellAverage() ? below : above;
        } else {
            colour =
                deals.bBuy ? ColourInfo::kColour_GGKEX_BColor : ColourInfo::kColour_GGKEX_SColor;
            const float a = deals.bBuy ? deals.BuyAverage() : deals.SellAverage();
            // A price level with the close gives no side, so the day's direction decides: average
            // 10.00, close 10.00 and a previous close of 10.30 put the mark below. The first bar
            // is compared with itself and so gets its mark above.
            if (std::fabs(a - bar.closep) < kSamePrice) {
                const float prev =
                    o.m_AnalyseData[static_cast<size_t>(std::max(nBar - 1, 0))].closep;
                top = bar.closep < prev ? below : above;
            } else {
                top = a < bar.closep ? below : above;
            }
        }
        top = std::max(top, paneTop + kPaneMargin);
        // Applied last, so in a pane too low for the mark the bottom limit wins. With a pane from
        // 0 to 200 and a height of 16, top stays between 2 and 182.
        top = std::min(top, paneBottom - kPaneMargin - h);
        const tk::CColor c = Colour(m_colorInfo, colour);
        ctx.SetStrokeColor(c);
        ctx.SetFillColor(c);
        // Taken from the final top, not from the choice above, because the limits may have moved
        // the mark.
        const bool bBelow = top > yLow;
        const float yDot = bBelow ? yLow + kDotOffset : yHigh - kDotOffset;
        if (std::isfinite(x) && std::isfinite(yDot) && std::isfinite(top)) {
            ctx.BeginPath();
            ctx.AddArc(x, yDot, kDotRadius, 0, 2 * std::numbers::pi, false);
            ctx.DrawPath(tk::kPathFillStroke);
            ctx.SetLineWidth(1);
            ctx.BeginPath();
            ctx.MoveTo(x, yDot);
            // Stops at the mark's nearer edge: the upper one when it is below the bar, the lower
            // one when it is above.
            ctx.LineTo(x, bBelow ? top : top + h);
            ctx.DrawPath(tk::kPathStroke);
        }
    } else {
        const bool bBuy = HasDate(o.m_bsdict.Get("BUYFLAG"), bar.date);
        const bool bSell = HasDate(o.m_bsdict.Get("SELLFLAG"), bar.date);
        if (bBuy || bSell) {
            const bool bSelected = bar.date == o.ncurbsdate;
            // With 12 units per bar the mark is 11 wide, or 14.3 when selected, and is centred on
            // x in both cases.
            float s = o.dPer > kLeastMark ? o.dPer - 1 : kLeastMark;
            if (bSelected) s *= kSelectedScale;
            auto mark = tk::MakeRef<QimNSImageView>(
                tk::CRect(x - s / 2, paneBottom - kPaneMargin - s, s, s));
            mark->SetImage(TradeDateImage(m_SDKDelegate, bBuy, bSell, bSelected).get());
            // The tag carries the date to OnJyClick, which has no other link to the bar.
            mark->SetTag(bar.date);
            mark->setUserInteractionEnabled(true);
            mark->initWithTarget(this, [this](tk::CView* p) { OnJyClick(p); });
            PlaceMark(mark.get());
            bTradeDateImage = true;
        }
    }

    // The ex-rights mark, under a larger transparent click area.
    if (bTradeDateImage || !(bar.fSettle < 0) || !o.IsCqcxPeriod() || !m_custom ||
        m_custom->bfxt_cqcx() == 0 || !(o.m_bqimvertmode || o.m_bheriflag) || o.m_bdgtlmode ||
        o.currInfo.zsflag)
        return;
    auto click = tk::MakeRef<NSLabelEx>(
        tk::CRect(x - kCqcxClickSide / 2, paneBottom - 20, kCqcxClickSide, kCqcxClickSide));
    click->setBackgroundColor(tk::CColor::Clear());
    // The offset keeps this tag apart from that of the image for the same date; OnCqcxClick1 takes
    // it off again.
    click->SetTag(bar.date + kCqcxTagOffset);
    click->setUserInteractionEnabled(true);
    click->initWithTarget(this, [this](tk::CView* p) { OnCqcxClick1(p); });
    PlaceMark(click.get());
    auto image = tk::MakeRef<QimNSImageView>(
        tk::CRect(x - kCqcxSide / 2, paneBottom - 10, kCqcxSide, kCqcxSide));
    if (m_SDKDelegate != nullptr)
        image->SetImage(m_SDKDelegate->GetQimSkinImg2("QimCore", "cqcx_s").get());
    image->SetTag(bar.date);
    image->setUserInteractionEnabled(true);
    image->initWithTarget(this, [this](tk::CView* p) { OnCqcxClick(p); });
    // Placed after the label and so brought in front of it: the image handles its own 8 by 8 area
    // and the label the rest of the 18 by 18 around it. Both open the table for the same date.
    PlaceMark(image.get());
}

void DataFxtDrawViewEx::DrawCostLine(tk::IDrawContext& ctx, const MarkPass& pass) {
    // The cost is also worked out when only the day marks are on, so the line's own setting has to
    // be tested again here.
    if (!pass.bCostLine || !m_custom || m_custom->m_bjymm_cbx() == 0) return;
    const EQimFxtView& o = *m_pparent;
    const float y = getYPos(pass.fCost, 1);
    if (!std::isfinite(y)) return;
    ctx.SetStrokeColor(Colour(m_colorInfo, ColourInfo::kColour_GGKEX_CbxColor));
    const double dash[] = {kCostDash};
    ctx.SetLineDash(0, dash, 1);
    const float L = static_cast<float>(o.kLineRect.origin.x);
    ctx.BeginPath();
    ctx.MoveTo(L + 1, y);
    ctx.LineTo(L + static_cast<float>(o.kLineRect.size.width) - 2, y);
    ctx.DrawPath(tk::kPathStroke);
    // The dash belongs to the context and would otherwise carry over to whatever is stroked next.
    ctx.SetLineDash(0, nullptr, 0);
}

// ---------------------------------------------------------------------------
// Clicks on the marks and the ex-rights table.

void DataFxtDrawViewEx::OnJyClick(tk::CView* pMark) {
    TK_CHECK_MAIN_THREAD();
    if (m_pparent == nullptr || pMark == nullptr) return;
    EQimFxtView& o = *m_pparent;
    o.ResetTouch();
    const int32_t nDate = pMark->Tag();
    // A second click on the selected date clears the selection. The changed date alters the mark's
    // size, so the next pass fails to match the old view and replaces it.
    o.ncurbsdate = o.ncurbsdate == nDate ? -1 : nDate;
    drawTheView();
}

void DataFxtDrawViewEx::OnCqcxClick(tk::CView* pMark) {
    if (pMark != nullptr) PopUpCqcx(pMark->Tag());
}

void DataFxtDrawViewEx::OnCqcxClick1(tk::CView* pMark) {
    if (pMark != nullptr) PopUpCqcx(pMark->Tag() - kCqcxTagOffset);
}

// The table is made at the first click and kept, so later clicks only give it a new date and
// stock.
void DataFxtDrawViewEx::GenCqcxView() {
    if (m_cqcxview) return;
    m_cqcxview =
        GetCqcxTableMaker()(tk::CRect(0, 0, kCqcxTableWidth, kCqcxTableHeight), 0, m_SDKDelegate);
}

void DataFxtDrawViewEx::PopUpCqcx(int32_t nDate) {
    TK_CHECK_MAIN_THREAD();
    if (m_pparent == nullptr) return;
    EQimFxtView& o = *m_pparent;
    o.ResetTouch();
    GenCqcxView();
    if (!m_cqcxview) return;
    m_cqcxview->setCurDate(nDate);
    const std::string code = o.currInfo.gpcode.value_or("");
    if (code.empty()) return;
    QimWindowController* pRunner = QimWindowController::sharedInstance();
    if (pRunner == nullptr) return;
    pRunner->SetWindowTitle(o.currInfo.gpname.value_or("") + "  " + code + " 除权除息");
    pRunner->SetWindowFrame(tk::CRect(0, 0, kCqcxWindowWidth, kCqcxWindowHeight));
    pRunner->setM_delegate(this);
    // Set before the window runs, because OnCloseWindowController ignores a close while the flag
    // is down.
    m_bcqcxflag = true;
    m_cqcxview->setM_zqdm(code);
    m_cqcxview->setM_nsetcode(o.currInfo.setcode);
    m_cqcxview->OnViewWillAppear();
    pRunner->RunFeModal(m_cqcxview->view());
}

void DataFxtDrawViewEx::OnCloseWindowController() {
    // The flag pairs each appearance of the table with one disappearance; a repeated close, or one
    // without the table open, does nothing.
    if (!m_bcqcxflag) return;
    m_bcqcxflag = false;
    if (m_cqcxview) m_cqcxview->OnViewWillDisappear();
}
