// The drawing view's frame, strips and chip host, the repaint entry and the
// paint order, and its housekeeping.
#include "ui/candle/DataFxtDrawViewEx.h"

#include <cmath>

#include "formula/FormulaTypes.h"
#include "formula/MainCalcInterface.h"
#include "platform/ThreadCheck.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtChipHost.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/stock/EChipView.h"

namespace {

// The strip starts with an empty rectangle and stays invisible until a layout method gives it a
// frame. The number goes into both the view's tag and ntag, which are separate.
tk::TRef<QimNSView> MakeStrip(int nTag, const tk::CColor& back) {
    tk::TRef<QimNSView> p = tk::MakeRef<QimNSView>(tk::CRect());
    p->SetTag(nTag);
    p->ntag = nTag;
    p->SetBackgroundColor(back);
    return p;
}

}  // namespace

// Without a hub the calculator, settings, position and colour pointers stay null, and the methods
// here test for that before use. The owner is also null until setM_pparent is called, so layout
// and painting have little to do before then.
DataFxtDrawViewEx::DataFxtDrawViewEx(const tk::CRect& frame, std::shared_ptr<EQimGetData> getdata,
                                     QIMCoreSDKDelegateios* pHub, bool bHeriflag)
    : QimNSView(frame), m_rect(frame), m_SDKDelegate(pHub), eGetData(std::move(getdata)) {
    TK_CHECK_MAIN_THREAD();
    if (m_SDKDelegate != nullptr) {
        m_tcalc = m_SDKDelegate->GetTCalc();
        m_custom = m_SDKDelegate->GetCustomSetting();
        m_posInfo = m_SDKDelegate->GetPosInfo();
        // The black scheme needs bHeriflag and the setting m_bbwflag_heri at zero; missing
        // settings count as zero. The settings therefore have to be fetched before this line.
        const bool bBlack = bHeriflag && !(m_custom && m_custom->m_bbwflag_heri() != 0);
        m_colorInfo = bBlack ? m_SDKDelegate->GetColorInfo_Black() : m_SDKDelegate->GetColorInfo();
    }
    pimagearr.reserve(100);
    const tk::CColor back = EQimGetData::GetNSColor(Colours().HQ_BACKCOLOR);
    m_leftview = MakeStrip(kLeftStripTag, back);
    AddSubview(m_leftview.get());
    m_nleftviewtag = m_leftview->Tag();
    m_rightview = MakeStrip(kRightStripTag, back);
    AddSubview(m_rightview.get());
    m_nrightviewtag = m_rightview->Tag();
    // The layer's opacity is the toolkit's business: a view paints what
    // its DrawRect fills.
    // A cursor move repaints strips of the chart: they come from the
    // picture of the bars, drawn again only when the view is marked (new
    // bars, a pan or zoom through drawTheView, a resize, a scheme, panes
    // laid out again by the chart's setShowStyle).
    SetKeepsImage(true);
}

// Stops the pending chip update and takes the placed marks out of the view before the members go.
DataFxtDrawViewEx::~DataFxtDrawViewEx() {
    if (m_chipTimer) m_chipTimer->Invalidate();
    for (const tk::TRef<tk::CView>& p : pimagearr)
        p->RemoveFromSuperview();
    pimagearr.clear();
}

const tagEQIMCLRCFG& DataFxtDrawViewEx::Colours() const {
    return eGetData ? eGetData->Colorcfg() : zst::NoColours();
}

// The owner is not retained. An existing chip view is pointed at the new owner's chip host, or at
// null, so that it does not go on reading through the previous chart.
void DataFxtDrawViewEx::setM_pparent(EQimFxtView* pOwner) {
    m_pparent = pOwner;
    // The chip view reads the chart through the chart's chip host.
    if (m_chipview) {
        m_chipview->m_pparent = (pOwner != nullptr ? &pOwner->ChipHost() : nullptr);
        m_chipview->setM_chipdelegate(m_chipview->m_pparent);
    }
}

// Creates the chip view on first need; later calls return at once. It may run before an owner is
// set: the host is then null and setM_pparent supplies it.
void DataFxtDrawViewEx::InitChipView() {
    TK_CHECK_MAIN_THREAD();
    if (m_chipview) return;
    const tk::CColor back = EQimGetData::GetNSColor(Colours().CMFB_BackColor);
    m_chipviewback = MakeStrip(kChipBackTag, back);
    m_chipview = tk::MakeRef<EChipView>(tk::CRect(), eGetData, m_SDKDelegate,
                                        m_pparent != nullptr && m_pparent->m_bheriflag);
    m_chipview->SetTag(kChipTag);
    m_chipview->ntag = kChipTag;
    m_chipview->m_pparent2 = this;
    m_chipview->SetBackgroundColor(back);
    m_chipview->m_pparent = (m_pparent != nullptr ? &m_pparent->ChipHost() : nullptr);
    m_chipview->setM_chipdelegate(m_chipview->m_pparent);
    // The background goes in first, so that the chip view lies above it.
    m_rightview->AddSubview(m_chipviewback.get());
    m_rightview->AddSubview(m_chipview.get());
    m_nchipbacktag = m_chipviewback->Tag();
    m_nchiptag = m_chipview->Tag();
}

// Lays out the strips and chip view from the owner's rectangles, so the owner must have updated
// its panes before calling this. Without an owner only the frame is stored.
void DataFxtDrawViewEx::SetFrame(const tk::CRect& frame) {
    TK_CHECK_MAIN_THREAD();
    QimNSView::SetFrame(frame);
    m_rect = frame;
    if (m_pparent == nullptr) return;
    const EQimFxtView& o = *m_pparent;
    // Outside dynamic mode the strips keep the frames they had. Inside it, with the price pane at
    // x 50 and 600 wide in a view of 760, the left strip is 47 wide and the right one starts at
    // 650.5 with a width of 109.5.
    if (o.m_bdynaMode && m_leftview) {
        m_leftview->SetFrame(
            tk::CRect(0, 0, o.kLineRect.origin.x - 3, o.zbRect.origin.y + o.zbRect.size.height));
        const float x = static_cast<float>(o.kLineRect.origin.x + o.kLineRect.size.width + 0.5);
        m_rightview->SetFrame(tk::CRect(x, 0, frame.size.width - x, o.GetZbBot()));
    }
    // The chip view does not exist until InitChipView has run.
    if (!m_chipview) return;
    if (o.m_bmobilechipflag) {
        m_chipview->UpdateHeriflag(o.m_bheriflag);
        const bool bBrkf = m_custom && m_custom->bbrkfflag() != 0;
        const float top =
            static_cast<float>(o.kLineRect.origin.y) - (bBrkf ? o.titleHeight_chip : o.titleHeight);
        const float y0 = top + 0.5F;
        // Read back from the right strip, which is why that strip has to be placed first.
        const double w = m_rightview->Frame().size.width;
        // The bottom edge ends half a unit below the panes: with y0 at 10.5 and the panes ending
        // at 400 the height is 390, which reaches 400.5.
        const double h = (o.GetZbBot() - y0) + 0.5F;
        m_chipviewback->SetFrame(tk::CRect(0, y0, w, h));
        m_chipview->SetFrame(tk::CRect(5, y0, w - 10, h));
        m_chipviewback->SetAlpha(1);
        m_chipview->SetAlpha(1);
        m_rightview->BringSubviewToFront(m_chipviewback.get());
        m_rightview->BringSubviewToFront(m_chipview.get());
    } else {
        m_chipviewback->SetFrame(tk::CRect());
        m_chipview->SetFrame(tk::CRect());
        // The alpha is more than appearance: drawTheView, drawChip and ShowChipInfo take an alpha
        // of exactly 1 as the sign that the chip view is in use, so a partly transparent one would
        // stop updating.
        m_chipviewback->SetAlpha(0);
        m_chipview->SetAlpha(0);
    }
}

// Unlike SetFrame, this places the right strip in every mode and creates the chip view when it is
// missing. It works from the stored m_rect, so a new size has to go through SetFrame first.
void DataFxtDrawViewEx::UpdateRightView() {
    TK_CHECK_MAIN_THREAD();
    if (m_pparent == nullptr) return;
    const EQimFxtView& o = *m_pparent;
    const float x = static_cast<float>(o.kLineRect.origin.x + o.kLineRect.size.width + 0.5);
    // Comes before the chip layout, which takes its width from this frame.
    m_rightview->SetFrame(tk::CRect(x, 0, m_rect.size.width - x, o.GetZbBot()));
    InitChipView();
    if (o.m_bmobilechipflag) {
        m_chipview->UpdateHeriflag(o.m_bheriflag);
        m_chipview->m_pparent = (m_pparent != nullptr ? &m_pparent->ChipHost() : nullptr);
        const bool bBrkf = m_custom && m_custom->bbrkfflag() != 0;
        const float top =
            static_cast<float>(o.kLineRect.origin.y) - (bBrkf ? o.titleHeight_chip : o.titleHeight);
        const float y0 = top + 0.5F;
        const double w = m_rightview->Frame().size.width;
        const double h = (o.GetZbBot() - y0) + 0.5F;
        m_chipviewback->SetFrame(tk::CRect(0, y0, w, h));
        m_chipview->SetFrame(tk::CRect(5, y0, w - 10, h));
        m_chipviewback->SetAlpha(1);
        m_chipview->SetAlpha(1);
        m_rightview->BringSubviewToFront(m_chipviewback.get());
        m_rightview->BringSubviewToFront(m_chipview.get());
    } else {
        m_chipviewback->SetFrame(tk::CRect());
        m_chipview->SetFrame(tk::CRect());
        m_chipviewback->SetAlpha(0);
        m_chipview->SetAlpha(0);
    }
}

// While the chart is dragged a bar may be partly in view at an edge, so the range widens. The end
// is exclusive. With 50 slots, a positive offset and bars to the left it is -1 to 51; a negative
// offset gives 0 to 51. Zooming keeps the end at 50. drawTheView and drawKLine share it, so the
// scale is tested on the same slots that are painted.
void DataFxtDrawViewEx::SlotRange(int32_t* pStart, int32_t* pEnd) const {
    const EQimFxtView& o = *m_pparent;
    int32_t n = o.m_DrawNum;
    int32_t start = 0;
    if (o.m_fklineoffset > 0 && o.m_LeftNum > 0) {
        start = -1;
        if (!o.m_bzoomflag) ++n;
    } else if (o.m_fklineoffset < 0) {
        if (!o.m_bzoomflag) ++n;
    }
    *pStart = start;
    *pEnd = n;
}

void DataFxtDrawViewEx::drawTheView() {
    TK_CHECK_MAIN_THREAD();
    if (m_pparent != nullptr) {
        EQimFxtView& o = *m_pparent;
        int32_t start = 0, n = 0;
        SlotRange(&start, &n);
        // The pane that shows the volume indicator bounds the volumes too.
        const bool abShow[] = {o.m_bshowtopzbflag, o.m_bshowmidzbflag, o.m_bshowbotzbflag,
                               o.m_bshowf3zbflag,  o.m_bshowf4zbflag,  o.m_bshowf5zbflag};
        // The three arrays run in the same pane order and are read with one index; a change to one
        // has to be made in the others.
        const int32_t anIndex[] = {o.m_ntopzbindex, o.m_nmidzbindex, o.m_nbotzbindex,
                                   o.m_nf3zbindex,  o.m_nf4zbindex,  o.m_nf5zbindex};
        const float afMax[] = {o.m_MaxZb_top, o.m_MaxZb_mid, o.m_MaxZb,
                               o.m_MaxZb_f3,  o.m_MaxZb_f4,  o.m_MaxZb_f5};
        bool bVolLimit = false;
        float fVolLimit = 0;
        for (int k = 0; k < 6; ++k) {
            if (abShow[k] && anIndex[k] == o.m_nvolzbindex) {
                bVolLimit = true;
                // The pane's maximum is in volume units, so it is multiplied back to compare with
                // raw volumes: a unit of 100 and a maximum of 50 allow volumes up to 5000. The
                // first shown pane with the volume indicator decides.
                fVolLimit = o.GetVolUnit() * afMax[k];
                break;
            }
        }
        const int32_t nBars = static_cast<int32_t>(o.m_AnalyseData.size());
        for (int32_t i = start; i < n; ++i) {
            const int32_t k = o.m_LeftNum + i;
            if (o.m_LeftNum < 0 || k >= nBars) break;
            if (k < 0) continue;
            const Analyse_Unit& bar = o.m_AnalyseData[static_cast<size_t>(k)];
            // One bar outside is enough: the owner recalculates and the search ends. This has to
            // happen before Display, because drawKLine leaves out bars that exceed the price
            // scale.
            if (bar.highp > o.m_MaxPrice || bar.lowp < o.m_MinPrice || bar.volumn > o.m_MaxVol ||
                (bVolLimit && bar.volumn > fVolLimit)) {
                o.calIt();
                o.CalcMaxMin();
                break;
            }
        }
    }
    // Everything placed over the bars goes; the strips and chips stay.
    std::vector<tk::TRef<tk::CView>> remove;
    // The views are collected first and removed afterwards, since removing them while walking the
    // list of subviews would change that list.
    for (const tk::TRef<tk::CView>& p : Subviews()) {
        if (p.get() == m_chipview.get() || p.get() == m_chipviewback.get() ||
            p.get() == m_leftview.get() || p.get() == m_rightview.get())
            continue;
        remove.push_back(p);
    }
    for (const tk::TRef<tk::CView>& p : remove)
        p->RemoveFromSuperview();
    Display();
    if (m_chipview && m_chipview->Alpha() == 1.0) {
        // A repaint within the delay cancels the pending update, so a quick run of them, as in a
        // pan, leads to one chip update after the last.
        if (m_chipTimer) m_chipTimer->Invalidate();
        // The weak reference lets the view be destroyed while the timer is pending; the callback
        // then does nothing.
        const tk::TWeakRef<DataFxtDrawViewEx> weak(this);
        m_chipTimer = tk::CRunLoop::Main().ScheduleTimer(kChipDelay, false, [weak](tk::CTimer&) {
            if (tk::TRef<DataFxtDrawViewEx> p = weak.Get()) p->drawChip();
        });
    }
}

void DataFxtDrawViewEx::drawChip() {
    TK_CHECK_MAIN_THREAD();
    // Tested again here because the chip view may have been hidden or the owner cleared during the
    // delay.
    if (!m_chipview || m_chipview->Alpha() != 1.0 || m_pparent == nullptr) return;
    m_chipview->setM_chipdelegate(&m_pparent->ChipHost());
    // A chart emptied (its security gone) has no cursor bar: the rows and
    // panel of the security before would stay otherwise.
    if (m_pparent->m_AnalyseData.empty()) {
        m_chipview->ClearShown();
        return;
    }
    // The chip view counts from the first bar in view: a cursor on bar 130 with bar 100 leftmost
    // gives 30.
    m_chipview->ShowChipInfo(m_pparent->GetCursor() - m_pparent->m_LeftNum);
}

// Shows a bar picked by the caller, at once and without the cursor. It passes the index on as it
// is, and accepts a missing owner, in which case the chip view gets a null host.
void DataFxtDrawViewEx::ShowChipInfo(int32_t nIndex) {
    TK_CHECK_MAIN_THREAD();
    if (!m_chipview || m_chipview->Alpha() != 1.0) return;
    m_chipview->setM_chipdelegate(m_pparent != nullptr ? &m_pparent->ChipHost() : nullptr);
    m_chipview->ShowChipInfo2(nIndex);
    m_rightview->BringSubviewToFront(m_chipview.get());
}

void DataFxtDrawViewEx::UpdateAll() {}

void DataFxtDrawViewEx::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    TK_CHECK_MAIN_THREAD();
    QimNSView::DrawRect(ctx, rDirty);
    // The toolkit's text is never transformed: no text matrix to reset.
    ctx.SetLineJoin(tk::kLineJoinRound);
    // Valid only while this method runs; both ways out set it back to null, and a new return has
    // to do the same.
    m_context = &ctx;
    ctx.SetStrokeColor(tk::CColor::Clear());
    ctx.SetFillColor(tk::CColor::Clear());
    // Covers the whole view and not just the dirty rectangle, and happens even when there is no
    // data to paint.
    ctx.FillRect(tk::CRect(0, 0, m_rect.size.width, m_rect.size.height));
    if (!dataFlag || m_pparent == nullptr) {
        m_context = nullptr;
        return;
    }
    const EQimFxtView& o = *m_pparent;
    {
        // Colours, line widths and other state set for the price pane are undone before the
        // sub-panes are drawn.
        tk::CSaveGState save(ctx);
        drawKLine(ctx);
    }
    // Gives a sub-pane its own saved state too. The last argument is the pane number that the
    // value mappings use; number 0, the price pane, is painted from within drawKLine.
    auto pane = [&](const tk::CRect& r, const std::vector<zb_Unit>& data, int32_t nIndex,
                    int32_t nPane) {
        tk::CSaveGState save(ctx);
        drawZb(ctx, r, data, nIndex, nPane);
    };
    if (o.m_bqimvertmode) {
        if (o.m_bshowmidzbflag) pane(o.volRect, o.m_ZbDataMid, o.m_nmidzbindex, 1);
        if (o.m_bshowbotzbflag) pane(o.zbRect, o.m_ZbData, o.m_nbotzbindex, 2);
        if (o.m_bshowf3zbflag) pane(o.zbf3Rect, o.m_ZbDataf3, o.m_nf3zbindex, 3);
        if (o.m_bshowf4zbflag) pane(o.zbf4Rect, o.m_ZbDataf4, o.m_nf4zbindex, 4);
        if (o.m_bshowf5zbflag) pane(o.zbf5Rect, o.m_ZbDataf5, o.m_nf5zbindex, 5);
    } else if (!o.m_bdynaMode) {
        if (o.m_bshowbotzbflag) {
            // In this mode the caption takes the top of the pane, so the drawing area starts below
            // it: a pane at 300 with a height of 100 and a caption of 20 leaves 320 to 400.
            const tk::CRect r(o.zbRect.origin.x, o.zbRect.origin.y + o.titleHeight,
                              o.zbRect.size.width, o.zbRect.size.height - o.titleHeight);
            pane(r, o.m_ZbData, o.m_nbotzbindex, 2);
        }
    } else if (o.m_bshowbotzbflag) {
        pane(o.zbRect, o.m_ZbData, o.m_nbotzbindex, 2);
    } else if (o.m_bshowmidzbflag) {
        // Dynamic mode paints a single sub-pane: the volume rectangle gets its turn only when the
        // bottom indicator is switched off.
        pane(o.volRect, o.m_ZbDataMid, o.m_nmidzbindex, 1);
    }
    m_context = nullptr;
}

// The owner's m_bjzflag forces dots whatever the market code; otherwise the code alone decides.
// The answer changes the whole course of drawKLine, which then draws no candles, slot marks, gap
// marks or top indicator.
bool DataFxtDrawViewEx::IsDotLine(int32_t nSetcode) const {
    if (m_pparent != nullptr && m_pparent->m_bjzflag) return true;
    switch (nSetcode) {
        case 33:
        case 34:
        case 38:
        case 56:
        case 57:
        case 58:
            return true;
        default:
            return false;
    }
}

float DataFxtDrawViewEx::Get5Rate(float fValue) {
    return EQimFxtView::Get5Rate(fValue);
}

// Null without a calculator, so callers have to test the result, as BarsHidden does.
const tag_INDEXINFO* DataFxtDrawViewEx::Formula(int32_t nIndex) const {
    return m_tcalc != nullptr ? m_tcalc->GetFormulaAt(kFmlGroupIndicator, nIndex) : nullptr;
}
