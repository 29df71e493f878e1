// The chart view's layout pass: the frame-derived sizes, the pane rectangles
// of the classic layout (also in two-pane mode) and of the vertical layout,
// the period bar with the labels on it, the cross-hair window's rectangles,
// the caption rows packed to their texts and the name labels' visibility.
// Sums are formed in single precision, as the sizes are floats.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/ui/Font.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/PositionInfo.h"
#include "ui/intraday/ZstShared.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimNSViewEx.h"
#include "ui/widgets/EFxtSegment.h"
#include "ui/widgets/EQimCrossView.h"
#include "ui/widgets/QimBaseViews.h"

namespace {

// Height of the period bar when it sits under the price pane. setShowStyle uses 0 instead when
// m_bvert_midzq is off, so the bar then takes no room from the panes.
constexpr float kMidZqHeight = 22;
// Caption row height of the vertical layout. With m_bzblaytx set the row height is 0, and
// LayoutCaptions puts the captions inside the panes instead of above them.
constexpr float kVertTitle = 19;
constexpr float kTimeRow = 15;
constexpr double kDetailW = 150;
constexpr double kDetailH = 220;
constexpr double kLabelColumn = 150;
// Floor for a name label's width, applied before 2 is added: a text 40 wide gives a label of 55, a
// text 70 wide one of 72.
constexpr float kNameMinWidth = 53;

tk::CRect R(float x, float y, float w, float h) {
    return tk::CRect(x, y, w, h);
}

// Accepts null, so results of get(), axis() and ViewWithTag() can be passed straight in when a
// label may not exist.
void Place(tk::CView* p, const tk::CRect& r) {
    if (p != nullptr) p->SetFrame(r);
}

// Clears the frame as well as the alpha. Whoever shows the view again must set both; a new frame
// alone leaves it invisible.
void HideValue(tk::CView* p) {
    if (p == nullptr) return;
    p->SetFrame(tk::CRect());
    p->SetAlphaValue(0);
}

void HideLabel(NSLabelEx* p) {
    if (p == nullptr) return;
    p->SetFrame(tk::CRect());
    p->setAlpha(0);
}

}  // namespace

// ---------------------------------------------------------------------------
// The pass.

void EQimFxtView::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    m_rect = frame;
    // Until drawView exists only the base frame and m_rect are kept. The pane rectangles stay as
    // they were, so a later call is needed to lay the chart out.
    if (!drawView) return;
    ++m_nlayoutcount;
    const size_t nBars = m_AnalyseData.size();
    ProcessGnBtn();

    // setShowStyle reads viewWidth, viewHeight and m_chipwidth from the members, so they must be
    // set before it is called.
    viewWidth = static_cast<float>(frame.size.width);
    viewHeight = static_cast<float>(frame.size.height);
    m_chipwidth = viewWidth * (m_posInfo ? m_posInfo->SP_Width2() : 0.0F);
    // An eighth of the height left after 220 is taken off: a view 620 high gives 50. The
    // cross-hair window receives it as its row height.
    perSecHeight = (viewHeight - 200 - 20) * 0.125F;
    perSecWidth = viewWidth / 3;
    // A provisional value: both branches of setShowStyle replace it, and LayoutCaptions reads the
    // replaced one.
    drawWidth = static_cast<float>(frame.size.width - 5 - m_nleftblank - 4);

    // The cross-hair window and the captions below are placed from the pane rectangles, so this
    // has to come before them.
    setShowStyle(m_nShowStyle);

    if (EQimCrossView* pCross = CrossView()) {
        pCross->perRowHeight = perSecHeight;
        pCross->SetFrame(tk::CRect(kLineRect.origin.x, kLineRect.origin.y, kLineRect.size.width,
                                   GetCrossHeight()));
        pCross->topRect = kLineRect;
        pCross->midRect = volRect;
        pCross->btmRect = zbRect;
        pCross->SetHeriflag(m_bheriflag);
    }
    LayoutCaptions();
    drawView->SetFrame(tk::CRect(0, 0, frame.size.width, frame.size.height));
    ShowCaptionNames(nBars);
    display2();
}

// Measures from the top of the price pane to the bottom of the lowest pane on show, then adds
// timeheight for the time row. It reads the rectangles that setShowStyle left, so it is valid only
// after that call.
float EQimFxtView::GetCrossHeight() const {
    const float fTop = static_cast<float>(kLineRect.origin.y);
    float h = 0;
    // A maximised pane is the only one to cover. The list has no price pane, so indexes 1 to 5 map
    // to entries 0 to 4. Another index leaves h at 0 and the result is just timeheight.
    if (m_bftmaxflag) {
        const tk::CRect* panes[] = {&volRect, &zbRect, &zbf3Rect, &zbf4Rect, &zbf5Rect};
        if (m_nftmaxindex == 0)
            h = static_cast<float>(kLineRect.size.height);
        else if (m_nftmaxindex >= 1 && m_nftmaxindex <= 5)
            h = Bottom(*panes[m_nftmaxindex - 1]) - fTop;
    } else if (m_bqimvertmode) {
        // The price pane's height is the fallback when no lower pane is tall enough. The scan runs
        // from the bottom pane upwards, so the first hit is the lowest one shown.
        h = static_cast<float>(kLineRect.size.height);
        for (const tk::CRect* p : {&zbf5Rect, &zbf4Rect, &zbf3Rect, &zbRect, &volRect}) {
            if (p->size.height > kPaneShown) {
                h = Bottom(*p) - fTop;
                break;
            }
        }
    } else {
        // Works with two panes as well as three: volRect is empty in two-pane mode, but zbRect is
        // the bottom pane in both.
        h = Bottom(zbRect) - fTop;
    }
    return h + timeheight;
}

// ---------------------------------------------------------------------------
// Pane rectangles.

void EQimFxtView::setShowStyle(int16_t nStyle) {
    m_nShowStyle = nStyle;
    // The drawing view keeps a picture of the bars: panes moved without a
    // new range pass (a caption row that grew, a function label shown)
    // must draw it again, or the old panes stay on the screen.
    const std::array<tk::CRect, 6> before = {kLineRect, volRect,  zbRect,
                                             zbf3Rect,  zbf4Rect, zbf5Rect};
    // The bars also depend on the price scale, so a changed scale has to drop the picture even
    // when no rectangle moved.
    const float fPriceUnitBefore = m_PricePerUnit;
    EQimCrossView* pCross = CrossView();
    // Vertical mode and two-pane mode exclude each other. Clearing the flag here means
    // LayoutCaptions never takes its two-pane branch while m_bqimvertmode is set.
    if (m_bqimvertmode) {
        if (pCross != nullptr) pCross->m_btwomode = false;
        m_btwomode = false;
    }
    const float vw = viewWidth;
    const float vh = viewHeight;
    const CustomSetting* pSet = m_custom.get();
    const bool bLaytx = pSet != nullptr && pSet->m_bzblaytx() != 0;
    auto axis = [&](size_t i) -> NSLabelEx* {
        return i < axisArray.size() ? axisArray[i].get() : nullptr;
    };

    // The branch hangs on m_bdynaMode and m_bzsmode together, whereas GetCrossHeight,
    // LayoutCaptions and ShowCaptionNames test m_bqimvertmode. A change to one of these flags has
    // to keep the others in step.
    if (!(m_bdynaMode && m_bzsmode)) {
        // The classic layout.
        if (m_bnotitleflag) dateHeight = 0;
        const float tH = titleHeight, dH = dateHeight, lb = m_nleftblank, rb = m_nrightblank;
        const float dw = vw - rb - lb - 4;
        drawWidth = dw;
        for (NSLabelEx* p :
             {m_fqlabel.get(), m_laylabel.get(), m_zsnameLabel.get(), m_fqlabelBack.get(),
              m_laylabelBack.get(), m_zsnamelabelBack.get(), m_chiplabel.get(), m_hplabel.get(),
              m_zqlabel.get(), m_zblabel.get(), m_prelabel.get(), m_nextlabel.get()})
            HideValue(p);
        // The classic layout has no such panes; emptying them removes what an earlier vertical
        // pass left behind.
        zbf3Rect = zbf4Rect = zbf5Rect = tk::CRect();
        const float W = dw - 2 - lb;
        float q = 0;
        if (!m_btwomode) {
            // The height is split into 18 parts, 10 for the price pane and 4 for each lower pane,
            // after four caption rows and the date row. With vh 440, tH 15 and dH 20, q is 20, the
            // price unit 25 and zbh 80: price runs from 30 to 230, volume to 325, the indicator to
            // 420, and the dates fill the last 20.
            q = (vh - 4 * tH - dH) / 18;
            m_fPerUnitHeight = 10 * q * 0.125F;
            m_zbrectHeight = 4 * q;
            m_bshowmidzbflag = true;
            const float pu = m_fPerUnitHeight, zbh = m_zbrectHeight;
            kLineRect = R(lb + 1, 2 * tH, W, 8 * pu);
            // In this layout a lower rectangle includes its own caption row, hence the height tH +
            // zbh and the extra tH in the axis label positions below. The vertical layout starts
            // its rectangles under the caption row.
            volRect = R(lb + 1, 2 * tH + 8 * pu, W, tH + zbh);
            zbRect = R(lb + 1, 3 * tH + 8 * pu + zbh, W, tH + zbh);
        } else {
            m_bshowmidzbflag = false;
            // Without the volume pane there are 14 parts and three caption rows: vh 345, tH 15 and
            // dH 20 give q 20 again.
            q = (vh - 3 * tH - dH) / 14;
            m_fPerUnitHeight = 10 * q * 0.125F;
            m_zbrectHeight = 4 * q;
            const float pu = m_fPerUnitHeight, zbh = m_zbrectHeight;
            kLineRect = R(lb + 1, 2 * tH, W, 8 * pu);
            volRect = tk::CRect();
            const float fTop = 2 * tH + 8 * pu;
            zbRect = R(lb + 1, fTop, W, tH + zbh);
        }
        InfoRect = R(1, 1, static_cast<float>(Bounds().size.width) - 2 * btnHeight, tH);
        // The date row starts where the indicator pane ends, which is why dH was taken off the
        // height before it was divided.
        const float fDate = Bottom(zbRect);
        Place(minDate.get(), R(lb, fDate, 65, dH));
        Place(maxDate.get(), R(lb + static_cast<float>(zbRect.size.width) - 45, fDate, 45, dH));
        const float x0 = dw + 2;
        const float pu = m_fPerUnitHeight;
        const float kY = static_cast<float>(kLineRect.origin.y);
        const float vY = static_cast<float>(volRect.origin.y);
        const float zY = static_cast<float>(zbRect.origin.y);
        if (!m_btwomode) {
            for (size_t i = 0; i < 5; ++i)
                Place(axis(i), R(x0, kY + static_cast<float>(i + 1) * pu - 11, rb - 1, 20));
            for (size_t k = 0; k < 2; ++k)
                Place(axis(5 + k), R(x0, vY + tH + static_cast<float>(k) * pu - 11, rb - 1, 20));
            Place(ViewWithTag(kTagVolUnit), R(x0, vY + tH + 2 * pu - 13, rb - 3, 20));
            for (size_t k = 0; k < 3; ++k)
                Place(axis(8 + k), R(x0, zY + tH + static_cast<float>(k) * pu - 11, rb - 1, 20));
        } else {
            for (size_t i : {0, 3, 6})
                Place(axis(i), R(x0, kY + static_cast<float>(i + 1) * pu - 11, rb - 1, 20));
            for (size_t i : {1, 2, 4, 5})
                Place(axis(i), tk::CRect());
            Place(ViewWithTag(kTagVolUnit), tk::CRect());
            auto left = [&](size_t i, const tk::CRect& r) {
                if (NSLabelEx* p = axis(i)) {
                    p->SetFrame(r);
                    p->setAlignment(zst::kAlignLeft);
                }
            };
            // The indicator keeps one label at its top and one at its bottom. LayoutCaptions
            // places labels 8 to 12 again in two-pane mode, where m_bzblaytx can move them inside
            // the pane.
            left(8, R(x0, zY + tH, rb - 1, 10));
            left(9, tk::CRect());
            left(10, R(x0, zY + m_zbrectHeight + tH - 10, rb - 1, 10));
            left(11, tk::CRect());
            left(12, tk::CRect());
        }
        ProcessFqLabel();
    } else {
        // The vertical layout.
        if (pCross != nullptr) pCross->typeFlag = EQimCrossView::kTypeFxtDyna;
        // These are members, not locals: the blanks, title and time heights written here stay in
        // force for the caption pass and for the next SetFrame, which reads m_nleftblank.
        m_nleftblank = 0;
        m_nrightblank = 0;
        m_nzqheight = m_bvert_midzq ? kMidZqHeight : 0;
        titleHeight = bLaytx ? 0 : kVertTitle;
        drawWidth = vw - 2;
        timeheight = kTimeRow;
        // The right blank makes room for a strip m_chipwidth wide, and W below shrinks by it. All
        // of these conditions must hold, otherwise the panes use the full width.
        if (pSet != nullptr && pSet->bmobilechip_gnflag() != 0 && m_bggflag && m_bmobilechipflag &&
            !m_bjyanalyseflag) {
            m_nrightblank = m_chipwidth;
            titleHeight_chip = titleHeight;
        }
        const float tH = titleHeight, lb = m_nleftblank, rb = m_nrightblank;
        const float th = timeheight, zqh = m_nzqheight, bs = m_zbbottomspace;
        const int32_t n = m_nftnum;
        const float fn = static_cast<float>(n);
        // The price pane takes 8 units and each of the n lower panes 4, after n + 1 caption rows,
        // the time row, the period bar and the bottom space. With vh 422, n 2, tH 19, th 15, zqh
        // 22 and bs 8, 320 is left for 16 units, so a unit is 20.
        m_fPerUnitHeight = (vh - (fn + 1) * tH - th - zqh - bs) / (4 * fn + 8);
        // With m_bhideftflag the pane takes over its caption row. At tH 19 and unit 20 it is 99
        // high and starts at B instead of B + 19, so the first lower pane still ends at the same
        // place.
        m_zbrectHeight = 4 * m_fPerUnitHeight + (m_bhideftflag ? tH : 0);
        const float W = vw - 2 - lb - rb;
        kLineRect = R(lb + 1, tH, W, 8 * m_fPerUnitHeight);
        // With m_bfxt_bottime set the time row is not kept between the price pane and the lower
        // ones. They move up by th, and the height already reserved in the unit formula is left
        // free at the bottom.
        const float t = pSet != nullptr && pSet->m_bfxt_bottime() != 0 ? 0 : th;
        // Bottom of the block holding the price pane, time row and period bar. In the example
        // above B is 218, so the lower panes run from 237 to 317 and from 336 to 416. The extra 2
        // comes out of the bottom space.
        const float B = 8 * m_fPerUnitHeight + tH + t + zqh + 2;
        tk::CRect* lower[] = {&volRect, &zbRect, &zbf3Rect, &zbf4Rect, &zbf5Rect};
        bool* flags[] = {&m_bshowmidzbflag, &m_bshowbotzbflag, &m_bshowf3zbflag, &m_bshowf4zbflag,
                         &m_bshowf5zbflag};
        if (!m_bftmaxflag) {
            const float zbh = m_zbrectHeight;
            for (int32_t k = 0; k < 5; ++k) {
                // The first lower pane is shown whatever m_nftnum is; pane k needs a count of at
                // least k + 1.
                const bool bShown = k == 0 || n >= k + 1;
                *flags[k] = bShown;
                if (!bShown) {
                    *lower[k] = tk::CRect();
                    continue;
                }
                const float fk = static_cast<float>(k);
                float y = B + (fk + 1) * tH + fk * zbh;
                if (k == 0 && m_bhideftflag) y = B;
                *lower[k] = R(lb + 1, y, W, zbh);
            }
        } else {
            const float zbh = m_zbrectHeight;
            // Covers the lower panes and the caption rows between them. With two panes of 80 and
            // tH 19 it is 179 high, from 237 to 416, the same bottom edge as without maximising.
            const tk::CRect room = R(lb + 1, B + tH, W, fn * zbh + (fn - 1) * tH);
            for (int32_t k = 0; k < 5; ++k) {
                *lower[k] = tk::CRect();
                *flags[k] = false;
            }
            // Maximising the price pane needs a new unit, because the lower panes and their
            // caption rows no longer take any height: in the example 358 / 8, or 44.75.
            if (m_nftmaxindex == 0) {
                m_fPerUnitHeight = (vh - tH - th - zqh - bs) * 0.125F;
                kLineRect = R(lb + 1, tH, W, 8 * m_fPerUnitHeight);
                m_zbrectHeight = 0;
            } else {
                // An index above the number of panes falls back to the first lower pane, so the
                // room is still filled.
                const int32_t k = m_nftmaxindex >= 2 && m_nftmaxindex <= 5 && n >= m_nftmaxindex
                                      ? m_nftmaxindex - 1
                                      : 0;
                *lower[k] = room;
                *flags[k] = true;
                // The axis label pairs below use m_zbrectHeight to find the pane's bottom, so it
                // must be the room's height and not that of a single pane.
                m_zbrectHeight = static_cast<float>(room.size.height);
            }
        }

        // Axis labels.
        for (size_t i = 0; i < 7; ++i)
            if (NSLabelEx* p = axis(i))
                p->setAlignment(bLaytx ? zst::kAlignRight : zst::kAlignLeft);
        Place(axis(7), tk::CRect());
        float Y = static_cast<float>(volRect.origin.y);
        if (m_bftmaxflag) {
            // Here the price pane is entry 0, so m_nftmaxindex is used directly, unlike the list
            // in GetCrossHeight.
            const tk::CRect* tops[] = {&kLineRect, &volRect,  &zbRect,
                                       &zbf3Rect,  &zbf4Rect, &zbf5Rect};
            if (m_nftmaxindex == 0)
                Y = 0;
            else if (m_nftmaxindex >= 1 && m_nftmaxindex <= 5)
                Y = static_cast<float>(tops[m_nftmaxindex]->origin.y);
        }
        // With m_bzblaytx the label column lies inside the pane and ends 1 short of its right
        // edge: an edge at 399 gives x 248 and a column ending at 398.
        const float x = bLaytx ? static_cast<float>(kLineRect.origin.x + kLineRect.size.width) -
                                     static_cast<float>(kLabelColumn) - 1
                               : 1;
        const long nAlign = bLaytx ? zst::kAlignRight : zst::kAlignLeft;
        const float zbh = m_zbrectHeight;
        // Places the upper and lower scale labels of a pane. The upper starts 4 above the top; the
        // lower starts 16 above the bottom and, being 20 high, reaches 4 past it. A pane from 237
        // to 317 gets labels at 233 and 301.
        auto pair = [&](size_t nUpper, size_t nLower, float fTop) {
            for (auto [i, y] : {std::pair{nUpper, fTop - 4}, std::pair{nLower, fTop + zbh - 16}}) {
                if (NSLabelEx* p = axis(i)) {
                    p->SetFrame(R(x, y, static_cast<float>(kLabelColumn), 20));
                    p->setAlignment(nAlign);
                }
            }
        };
        pair(8, 10, Y);
        Place(axis(9), tk::CRect());
        // While a pane is maximised all pairs take the same Y, as just one pane is open.
        pair(11, 12, m_bftmaxflag ? Y : static_cast<float>(zbRect.origin.y));
        if (axisArray.size() >= 14) {
            if (n >= 3) pair(13, 14, m_bftmaxflag ? Y : static_cast<float>(zbf3Rect.origin.y));
            if (n >= 4) pair(15, 16, m_bftmaxflag ? Y : static_cast<float>(zbf4Rect.origin.y));
            if (n >= 5) pair(17, 18, m_bftmaxflag ? Y : static_cast<float>(zbf5Rect.origin.y));
        }
        InfoRect = tk::CRect();
        Place(minDate.get(), tk::CRect());
        Place(maxDate.get(), tk::CRect());

        // The period bar.
        const float xl = lb;
        float s = 0;
        if (!m_bvert_midzq) {
            // The bar covers nine of twelve equal parts: vw 399 and xl 0 give parts of 33 and a
            // bar 297 wide. zqh is 0 in this branch, so it has no height.
            s = (vw - 2 * xl - 3) / 12;
            if (m_zqsegment) {
                m_zqsegment->SetSegWidth(static_cast<int32_t>(s));
                m_zqsegment->SetFrame(R(xl, vh - zqh, vw - 2 * xl - 3 - 3 * s, zqh));
            }
        } else {
            // At least 1, so an empty list or an empty first row cannot lead to a division by
            // zero.
            size_t m = m_vertbreedsarr.empty() ? 1 : std::max<size_t>(m_vertbreedsarr[0].size(), 1);
            const float p = std::max(static_cast<float>(m), static_cast<float>(m_nmidzqcount));
            s = (vw - 2 * xl) / p;
            if (m_zqsegment) {
                m_zqsegment->SetSegWidth(static_cast<int32_t>(s));
                // The bar goes into the gap that B reserved through zqh, just below the price
                // pane.
                m_zqsegment->SetFrame(R(xl, Bottom(kLineRect) + 1, vw - 2 * xl, zqh));
            }
        }
        ProcessFqLabel();
        BringSubViews();

        // The labels and buttons riding on the bar.
        HideLabel(m_prelabel.get());
        HideLabel(m_nextlabel.get());
        if (!m_bvert_midzq) {
            HideLabel(m_zqlabel.get());
            if (m_zblabel) m_zblabel->setAlpha(0);
            for (QimNSImageView* p : {paddview.get(), psubview.get()})
                if (p != nullptr) p->setAlpha(0);
            for (int32_t nTag : {kTagAddLabel, kTagSubLabel})
                if (tk::CView* p = ViewWithTag(nTag)) p->SetAlpha(0);
        } else {
            if (m_zblabel) m_zblabel->setAlpha(0);
            const tk::CRect bar = m_zqsegment ? m_zqsegment->Frame() : tk::CRect();
            const float xb = static_cast<float>(bar.origin.x);
            const float yb = static_cast<float>(bar.origin.y);
            // The segment was given a whole-number width, so the labels must step by the same one.
            // With 7 cells in 400, s is 57.14; unrounded, cell 6 would start at 342.86 while the
            // bar draws it at 342.
            s = static_cast<float>(static_cast<int32_t>(s));
            if (m_zqlabel) {
                // A negative index means the entry is not on the bar, and its label is hidden.
                const int32_t i = GetZqIndex("More");
                if (i < 0) {
                    HideLabel(m_zqlabel.get());
                } else {
                    m_zqlabel->SetFrame(R(xb + static_cast<float>(i) * s, yb, s, zqh));
                    m_zqlabel->setAlpha(1);
                    const float fIos = m_custom ? m_custom->fiosversion() : 0;
                    const tk::CSize ts = QimNSString::sizeWithMyFont(
                        m_zqlabel->text(), m_zqlabel->font() ? &*m_zqlabel->font() : nullptr, fIos);
                    const tk::CRect L = m_zqlabel->Frame();
                    if (tk::CView* pTria = m_zqlabel->ViewWithTag(kTagZqTriangle)) {
                        // Subviews are placed in the label's own coordinates. (L + ts) / 2 is the
                        // right end of a centred text, so the triangle follows 3 behind it: a
                        // label 57 wide with a text of 24 puts it at 43.5.
                        const tk::CSize is = pTria->Frame().size;
                        pTria->SetFrame(tk::CRect((L.size.width + ts.width) * 0.5 + 3,
                                                  (L.size.height - is.height) * 0.5, is.width,
                                                  is.height));
                        QimNSViewEx::bringSubviewToFront(*m_zqlabel, pTria);
                    }
                    if (tk::CView* pLine = m_zqlabel->ViewWithTag(kTagZqUnderline)) {
                        // The underline reaches 5 past the text on both sides but never beyond the
                        // label: 34 wide from 11.5 for the same text.
                        const float u = std::min(static_cast<float>(ts.width) + 10,
                                                 static_cast<float>(L.size.width));
                        pLine->SetFrame(R((static_cast<float>(L.size.width) - u) * 0.5F,
                                          static_cast<float>(L.size.height) - 1, u, 1));
                        QimNSViewEx::bringSubviewToFront(*m_zqlabel, pLine);
                    }
                }
            }
            // Lays one bar cell: the text label fills it and the image is centred in it. If the
            // entry is missing, both are made invisible and their frames emptied.
            auto button = [&](const char* pszId, int32_t nTag, QimNSImageView* pButton) {
                tk::CView* pLabel = ViewWithTag(nTag);
                const int32_t i = GetZqIndex(pszId);
                if (i < 0) {
                    for (tk::CView* p : {pLabel, static_cast<tk::CView*>(pButton)})
                        if (p != nullptr) {
                            p->SetAlpha(0);
                            p->SetFrame(tk::CRect());
                        }
                    return;
                }
                const float X = xb + static_cast<float>(i) * s;
                if (pLabel != nullptr) {
                    pLabel->SetFrame(R(X, yb, s, zqh));
                    pLabel->SetAlpha(1);
                }
                if (pButton != nullptr) {
                    const tk::CSize bs2 = pButton->Frame().size;
                    // The image keeps its present size, limited to the cell. A positive size from
                    // m_posInfo replaces that and is not limited.
                    float ih = std::min(zqh, static_cast<float>(bs2.height));
                    float iw = std::min(s, static_cast<float>(bs2.width));
                    if (m_posInfo && m_posInfo->GGUnitFXT_IconY() > 0)
                        ih = m_posInfo->GGUnitFXT_IconY();
                    if (m_posInfo && m_posInfo->GGUnitFXT_IconX() > 0)
                        iw = m_posInfo->GGUnitFXT_IconX();
                    pButton->SetFrame(R(X + (s - iw) * 0.5F, yb + (zqh - ih) * 0.5F, iw, ih));
                    pButton->setAlpha(1);
                }
            };
            button("BTN_FXT_FD", kTagAddLabel, paddview.get());
            button("BTN_FXT_SX", kTagSubLabel, psubview.get());
        }
        BringSubViews();
    }

    // The common tail.
    if (pCross != nullptr) {
        // Passes on the new pane rectangles for callers that come here without SetFrame. The
        // window's own frame is not touched; SetFrame sets that.
        pCross->topRect = kLineRect;
        pCross->midRect = volRect;
        pCross->btmRect = zbRect;
        pCross->f3Rect = zbf3Rect;
        pCross->f4Rect = zbf4Rect;
        pCross->f5Rect = zbf5Rect;
    }
    leftDetailRect = tk::CRect(kLineRect.origin.x, kLineRect.origin.y, kDetailW, kDetailH);
    rightDetailRect = tk::CRect(kLineRect.origin.x + kLineRect.size.width - kDetailW,
                                kLineRect.origin.y, kDetailW, kDetailH);
    // An arrow view counts as shown only at an alpha of exactly 1; one of the two is enough.
    const bool bArrow = (m_plrview && m_plrview->AlphaValue() == 1) ||
                        (m_plrview2 && m_plrview2->AlphaValue() == 1);
    if (bArrow && m_bshowzoomflag) UpdateLrFrame();
    // The price scale follows the pane's new height at once: callers such
    // as the cross-hair's creation lay the panes out again without a new
    // range pass, and the bars would be drawn on the old height's scale.
    ScaleFactors();
    // Taken after ScaleFactors so that the comparison sees the final price unit along with the
    // final rectangles.
    const std::array<tk::CRect, 6> after = {kLineRect, volRect,  zbRect,
                                            zbf3Rect,  zbf4Rect, zbf5Rect};
    if (after != before || m_PricePerUnit != fPriceUnitBefore) DropChartImage();
}

// ---------------------------------------------------------------------------
// Caption rows.

void EQimFxtView::LayoutCaptions() {
    const float fIos = m_custom ? m_custom->fiosversion() : 0;
    const tk::CFontDesc f11 = tk::SystemFont(11);
    const bool bFrame = m_custom && m_custom->m_bZstFxtBtn_Frame() != 0;
    const bool bLaytx = m_custom && m_custom->m_bzblaytx() != 0;
    const auto labText = m_ColourInfo ? m_ColourInfo->GGHQ4_LabTxtColor() : std::nullopt;
    const auto labBack = m_ColourInfo ? m_ColourInfo->GGHQ4_LabBackColor() : std::nullopt;
    const float tH = titleHeight;
    auto measure = [&](const std::string& s) {
        return s.empty() ? tk::CSize() : QimNSString::sizeWithMyFont(s, &f11, fIos);
    };
    // The row height h of a name label and its size.
    auto nameSize = [&](const NSLabelEx& name, const char* pszDefault) {
        // The default text is only measured, to reserve a width for an unnamed label; it is not
        // written to the label.
        const tk::CSize ts = measure(name.text().empty() ? std::string(pszDefault) : name.text());
        // Fills the caption row less 2, but never cuts the text: when titleHeight is 0 the text's
        // own height decides.
        const float h = std::max(tH - 2, static_cast<float>(ts.height));
        const float w = std::max(kNameMinWidth, static_cast<float>(ts.width)) + 2;
        return std::pair{w, h};
    };
    auto standard = [&](NSLabelEx& p) {
        p.setTextColor(labText);
        // With the frame setting on, the label keeps the background it already has and only the
        // text colour is set.
        if (!bFrame) p.setBackgroundColor(labBack);
    };
    // Each value label starts 5 after the one before, on the name's line. A name at 6 that is 55
    // wide puts the first value at 66; if that is 30 wide, the next starts at 101.
    auto chain = [&](const NSLabelEx& name, std::array<tk::TRef<NSLabelEx>, 16>& row, float h) {
        tk::CRect prev = name.Frame();
        const double y = prev.origin.y;
        for (tk::TRef<NSLabelEx>& p : row) {
            if (!p) {
                prev = tk::CRect();
                continue;
            }
            const double x = prev.origin.x + prev.size.width + 5;
            p->SetFrame(tk::CRect(x, y, measure(p->text()).width, h));
            prev = p->Frame();
        }
    };

    if (m_btwomode) {
        const float x0 = drawWidth + 2;
        // Right edge less the label width and 1 more, so the labels end just inside the pane: an
        // edge at 325 and a right blank of 50 give 275, and the label ends at 324.
        const float xr =
            static_cast<float>(kLineRect.origin.x + kLineRect.size.width) - (m_nrightblank - 1) - 1;
        const float fx = bLaytx ? xr : x0;
        const float w = m_nrightblank - 1;
        auto put = [&](size_t i, const tk::CRect& r) {
            if (i >= axisArray.size()) return;
            axisArray[i]->setAlignment(bLaytx ? zst::kAlignRight : zst::kAlignLeft);
            axisArray[i]->SetFrame(r);
        };
        const float zY = static_cast<float>(zbRect.origin.y);
        put(8, R(fx, zY + tH, w, 10));
        put(9, tk::CRect());
        put(10, R(fx, zY + m_zbrectHeight + tH - 10, w, 10));
        put(11, tk::CRect());
        put(12, tk::CRect());
    } else if (prevol) {
        const auto [w, h] = nameSize(*prevol, "VOL");
        const float fPlain = static_cast<float>(volRect.origin.y) - h - 1;
        // A name already on its line above the pane is left alone together with its value row.
        // With m_bzblaytx in vertical mode the name sits inside the pane instead, never on that
        // line, so the row is packed on each pass.
        if (static_cast<float>(prevol->Frame().origin.y) != fPlain) {
            const float x =
                IsHavePrview2() ? GetKLineDateLeft2() : static_cast<float>(volRect.origin.x) + 5;
            const float y =
                m_bqimvertmode && bLaytx ? static_cast<float>(volRect.origin.y) + 1 : fPlain;
            prevol->SetFrame(R(x, y, w, h));
            standard(*prevol);
            chain(*prevol, vols, h);
        }
    }
    if (prezb) {
        const auto [w, h] = nameSize(*prezb, "MACD(5,10,20)");
        const float zx = static_cast<float>(zbRect.origin.x) + 5;
        const float zy = static_cast<float>(zbRect.origin.y);
        if (m_bqimvertmode) {
            prezb->SetFrame(R(zx, bLaytx ? zy + 1 : zy - h - 1, w, h));
            standard(*prezb);
        } else if (m_btwomode && !m_bdynaMode) {
            // In classic two-pane mode zbRect begins with its caption row, so the name goes to the
            // top of the rectangle itself.
            prezb->SetFrame(R(zx, zy, w, h));
            prezb->setBackgroundColor(tk::CColor::Clear());
        } else {
            prezb->SetFrame(R(zx, zy - h - 1, w, h));
            standard(*prezb);
        }
        chain(*prezb, zbs, h);
    }
    if (!m_bqimvertmode) return;
    const float kx = static_cast<float>(kLineRect.origin.x) + 5;
    if (mainzb) {
        const auto [w, h] = nameSize(*mainzb, "MA");
        // With a caption row of 19 and a label 17 high both cases give 1. The fixed 1 is needed
        // when the row height is 0, where the formula would place the label above the view.
        mainzb->SetFrame(R(kx, bLaytx ? 1 : tH - h - 1, w, h));
        standard(*mainzb);
        chain(*mainzb, mainzbs, h);
    }
    struct Sub {
        NSLabelEx* name;
        std::array<tk::TRef<NSLabelEx>, 16>* row;
        const tk::CRect* rect;
    };
    const Sub subs[] = {{prezbf3.get(), &zbf3s, &zbf3Rect},
                        {prezbf4.get(), &zbf4s, &zbf4Rect},
                        {prezbf5.get(), &zbf5s, &zbf5Rect}};
    // N is both the pane's number and the count of lower panes it needs, so pane 3 is entry 0 of
    // subs and requires m_nftnum of at least 3.
    for (int32_t N = 3; N <= 5; ++N) {
        const Sub& sub = subs[N - 3];
        if (sub.name == nullptr) continue;
        if (m_nftnum < N) {
            sub.name->SetFrame(tk::CRect());
            continue;
        }
        const auto [w, h] = nameSize(*sub.name, "MACD");
        const float ry = static_cast<float>(sub.rect->origin.y);
        sub.name->SetFrame(R(kx, bLaytx ? ry + 1 : ry - h - 1, w, h));
        standard(*sub.name);
        chain(*sub.name, *sub.row, h);
    }
    if (m_fqlabel) standard(*m_fqlabel);
    if (m_zsnameLabel) {
        m_zsnameLabel->setBackgroundColor(tk::CColor::Clear());
        m_zsnameLabel->setTextColor(m_ColourInfo ? m_ColourInfo->PZDJSZ_FxtDjColor1()
                                                 : std::nullopt);
    }
    for (NSLabelEx* p : {m_laylabel.get(), m_chiplabel.get(), m_hplabel.get()})
        if (p != nullptr) standard(*p);
    if (m_hplabel) {
        m_hplabel->setText("");
        HideLabel(m_hplabel.get());
    }
}

void EQimFxtView::ShowCaptionNames(size_t nBars) {
    // Without bars the names are given alpha 0 while their frames stay laid out, so they reappear
    // in place once data arrives.
    const float a = nBars != 0 ? 1.0F : 0.0F;
    auto set = [](NSLabelEx* p, float f) {
        if (p != nullptr) p->setAlpha(f);
    };
    set(mainzb.get(), a);
    // Outside vertical mode the names of panes 3 to 5 are hidden, while prevol and prezb keep the
    // alpha they have.
    if (!m_bqimvertmode) {
        for (NSLabelEx* p : {prezbf3.get(), prezbf4.get(), prezbf5.get()})
            set(p, 0);
        return;
    }
    // Only the maximised lower pane keeps its name; index 0 hides all five. mainzb was set above
    // and is not affected.
    if (m_bftmaxflag) {
        set(prevol.get(), m_nftmaxindex == 1 ? a : 0);
        set(prezbf3.get(), m_nftmaxindex == 3 ? a : 0);
        set(prezbf4.get(), m_nftmaxindex == 4 ? a : 0);
        set(prezb.get(), m_nftmaxindex == 2 ? a : 0);
        set(prezbf5.get(), m_nftmaxindex == 5 ? a : 0);
        return;
    }
    const int32_t n = m_nftnum;
    // A count outside 1 to 5 leaves the alphas of the lower names unchanged. For a single pane
    // with m_bhideftflag the volume name is hidden below, because the pane has taken over its
    // caption row.
    if (n < 1 || n > 5) return;
    set(prevol.get(), n == 1 && m_bhideftflag ? 0 : a);
    set(prezb.get(), n >= 2 ? a : 0);
    set(prezbf3.get(), n >= 3 ? a : 0);
    set(prezbf4.get(), n >= 4 ? a : 0);
    set(prezbf5.get(), n >= 5 ? a : 0);
}
