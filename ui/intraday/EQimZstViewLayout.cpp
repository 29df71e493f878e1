// The pane layout pass: the metrics every pane rectangle and position is
// computed from (row unit, time-axis unit, blanks, title row, segment-bar
// height), the sub-views on top of the chart (segment bar, period labels,
// close button, bid/ask side panel, day-switch and side-panel icons), then
// the follow-up steps in their fixed order and an immediate redisplay.
//
// The pass keeps no state of its own and may run again from inside itself:
// the call-auction queries lay the view out when their setting changed.
// Metric arithmetic is single precision; the row unit is divided in double
// precision and stored as float, as the rest of the view expects.
#include <algorithm>
#include <cmath>

#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/PositionInfo.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimNSExtendedImage.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimNSViewEx.h"

namespace {

constexpr float kBottomBlank = 13;
constexpr float kBottomBlankSmall = 18;
constexpr float kBottomBlankNoAxis = 2;
// Row units of the panes: 4 for the price pane, 2 more for each sub-pane.
constexpr double kPriceRows = 4;
constexpr double kStandardRows = 6;
// Horizontal units the plot width is divided by: with 365 points between the blanks, a single day
// gets 365 / 6 = 60.83 per unit and the multi-day chart 365 / 5 = 73.
constexpr float kDayUnits = 6;
constexpr float kMultiDayUnits = 5;
// The caption row above every further sub-pane of the vertical layout.
constexpr float kSubCaption = 19;
constexpr int32_t kMaxSubPanes = 5;

constexpr int32_t kStdLeft = 3;
constexpr float kStdRight = 35;
constexpr float kStdTitle = 16;
constexpr float kButtonTitle = 20;
constexpr int32_t kBrkfLeft = 5;
constexpr float kBrkfRight = 5;
constexpr float kVertTitle = 14;
constexpr float kSmallVertTitle = 35;
constexpr float kHisVertTitle = 30;
constexpr float kTitle = 35;
constexpr float kHeriBrkfTitle = 47;
constexpr float kStyleZeroExtra = 5;
constexpr float kBrkfCompactSpace = 10;
constexpr float kHisHeriSpace = 31;
constexpr float kBrkfTitleGap = 4.5F;

constexpr float kSegHeight = 33;
constexpr float kSegItems = 12;
constexpr float kCloseWidth = 89;

constexpr float kPanelGap = 5;
// Serves twice: as the height of the bid/ask panel without tabs, and as the one remaining height
// at which LayoutSidePanel drops the tabs.
constexpr float kPanelNoTabHeight = 40;
constexpr float kPanelTickGap = 42;
constexpr float kPanelSpace = 10;

constexpr float kIconBrkf = 19;
constexpr float kIcon = 31;
constexpr float kIconShrink = 4;
constexpr float kIconBelow = 12;
constexpr float kLrIconBrkfHeight = 30;
constexpr float kLrIconBrkfWidth = 8;
// An image no taller than this counts as having no height, which keeps the aspect-ratio division
// in LayoutDayIcons away from zero.
constexpr float kMinImageHeight = 0.0001F;

constexpr int16_t kFuturesType = 102;
constexpr int16_t kNoLastVolType = 103;
constexpr int16_t kHkType = 101;
constexpr int32_t kHkTabMarket = 43;

// The row unit: a float numerator divided in double precision.
float RowUnit(float fSpace, double fRows) {
    return static_cast<float>(static_cast<double>(fSpace) / fRows);
}

// The BrKf layouts and the steps they share, over one view.
class LayoutPass {
public:
    explicit LayoutPass(EQimZstView& view) : v(view) {}

    // The three layouts are alternatives: OnReSize runs one of them per pass, after it has set the
    // side blanks and the column width.
    void LayoutBrkfCompact(float H, float bottom, double rows);
    void LayoutBrkfVertical(float W, float H, float bottom, double rows, int32_t n);
    void LayoutBrkfFlat(float W, float H, float bottom, double rows);

private:
    void ShowCloseButton(float W);
    void HideCloseImage();
    void LayoutSidePanel(float W, float H);
    void LayoutDayIcons(float W);

    // Results go straight into the view's fields, and the helpers read them back from there. A
    // layout must therefore settle titleHeight and m_nzqheight before it calls ShowCloseButton or
    // LayoutSidePanel.
    EQimZstView& v;
};

// 8. The BrKf layout, compact.
void LayoutPass::LayoutBrkfCompact(float H, float bottom, double rows) {
    zst::Hide(v.m_kcbphview.get());
    zst::HideZero(v.m_zqlabel.get());
    v.titleHeight = 0;
    v.m_nzqheight = 0;
    zst::Hide(v.m_zqsegment.get());
    // Neither a title nor a segment bar is subtracted, since both were just set to 0. With H 200,
    // bottom 13 and 6 rows the unit is (200 - 10 - 13) / 6 = 29.5.
    v.perSecHeight = RowUnit(H - kBrkfCompactSpace - bottom, rows);
    zst::HideZero(v.m_prelabel.get());
    zst::HideZero(v.m_nextlabel.get());
}

// 9. The BrKf layout, vertical.
void LayoutPass::LayoutBrkfVertical(float W, float H, float bottom, double rows, int32_t n) {
    CustomSetting& custom = *v.m_custom;
    const bool bBrkf = custom.bbrkfflag() != 0;

    // Replaces the general BrKf type that OnReSize has just set, so this has to come after the
    // common part.
    if (v.zstCross)
        v.zstCross->typeFlag =
            v.m_bduorzst ? EQimCrossView::kTypeZstVertDays : EQimCrossView::kTypeZstVert;
    zst::HideZero(v.m_zqlabel.get());
    zst::HideZero(v.m_prelabel.get());
    zst::HideZero(v.m_nextlabel.get());
    v.m_nzqheight = 0;
    // A starting value: the branches below may keep it, replace it with 35 or 30, or set it to 0.
    v.titleHeight = kVertTitle;
    if (bBrkf && !v.m_bheriflag) {
        // The 14 point caption survives here if the call-auction flag or the right-hand layout
        // applies; otherwise the row is given up. IsRightLay2 is reached just for a single-day,
        // non-history chart with its setting on, because the conditions before it short-circuit.
        const bool bJhjj = v.IsJhjjFlag2();
        const bool bLayRight = !v.m_bduorzst && !v.m_bhisflag && custom.blayzs_gnflag() &&
                               v.IsRightLay2() && !v.m_bdpydflag;
        if (!bJhjj && !bLayRight) v.titleHeight = 0;
    }
    const float up = v.GetNoffset1();
    const float gap = v.GetNoffset2();

    if (!v.m_bqimvertmode_hisflag && !v.m_bsmallqimvertflag) {
        // N counts the row units and K the caption rows between sub-panes. With n = 3, N is 2 * 3
        // + 4 = 10 and K is 19 * 2 = 38. Hidden sub-panes or a maximised price pane leave N at 4
        // and K at 0.
        double N = kPriceRows;
        float K = 0;
        if (!v.m_bhideftflag && !(v.m_bftmaxflag && v.m_nftmaxindex == 0)) {
            N = 2.0 * n + kPriceRows;
            K = kSubCaption * static_cast<float>(n - 1);
        }
        const double divisor = v.m_bhideftflag ? kPriceRows : N;
        if (!v.m_babl2flag) {
            // With H 600, both offsets 0, title 14, bottom 13 and three sub-panes this gives (600
            // - 14 - 13 - 38) / 10 = 53.5.
            v.perSecHeight = RowUnit(H - up - gap - v.titleHeight - bottom - K, divisor);
        } else if (!v.m_bexpandflag && !v.m_bduorzst) {
            // This branch leaves out the first offset and the caption rows, and divides by the
            // fixed row count instead of N.
            const float space = H - gap - bottom - v.titleHeight;
            // A quarter of the space is the same as four price rows: 500 points give 125 for a
            // maximised price pane, against 500 / 6 = 83.33 with the standard six rows.
            v.perSecHeight = v.m_bftmaxflag && v.m_nftmaxindex == 0
                                 ? static_cast<float>(static_cast<double>(space) * 0.25)
                                 : RowUnit(space, rows);
        } else {
            // A fixed 19 point caption is reserved here in place of titleHeight, which keeps the
            // value chosen above.
            v.perSecHeight = RowUnit(H - gap - kSubCaption - bottom - K, divisor);
        }
    } else if (!v.m_bnoaxisflag && v.m_bsmallqimvertflag && v.m_btitleflag) {
        // Title and row unit change together: the height stored for the title must be the one
        // taken out of the row space, or the panes would no longer fit below it.
        v.titleHeight = kSmallVertTitle;
        v.perSecHeight = RowUnit(H - gap - bottom - kSmallVertTitle, rows);
    } else if ((bBrkf || custom.m_bfxtls_textflag()) && v.m_bqimvertmode_hisflag) {
        v.titleHeight = kHisVertTitle;
        v.perSecHeight = RowUnit(H - gap - bottom - kHisVertTitle, rows);
    } else {
        // No title is subtracted, so titleHeight is cleared to match; the panel and icon steps
        // below read it as the top edge.
        v.perSecHeight = RowUnit(H - gap - bottom, rows);
        v.titleHeight = 0;
    }

    zst::HideZero(v.m_zqsegment.get());

    // The button is as high as titleHeight, so it is placed after the branches above have made
    // their final choice.
    if (v.m_bqimvertmode_hisflag && (bBrkf || custom.m_bfxtls_textflag()))
        ShowCloseButton(W);
    else
        zst::Hide(v.closeButton.get());

    // The panel takes its top and height from titleHeight and m_nzqheight, and the icons take
    // theirs from the price pane, so both come after the row unit is known.
    LayoutSidePanel(W, H);
    LayoutDayIcons(W);
}

// 10. The BrKf layout, not vertical.
void LayoutPass::LayoutBrkfFlat(float W, float H, float bottom, double rows) {
    CustomSetting& custom = *v.m_custom;
    const bool bBrkf = custom.bbrkfflag() != 0;

    zst::Hide(v.m_plrview.get());
    zst::Hide(v.m_plrview2.get());
    zst::Hide(v.pkleftview.get());
    zst::Hide(v.pkrightview.get());
    zst::Hide(v.m_kcbphview.get());

    // The strip height is both subtracted from the row space below and used as the height of the
    // bar and the period labels; 0 gives its space back to the panes.
    v.m_nzqheight = v.m_bhisflag || v.m_bnozqseg ? 0 : kSegHeight;
    const float zq = v.m_nzqheight;
    if (v.m_bqimvertmode_hisflag || !v.m_btitleflag) {
        v.titleHeight = 0;
    } else {
        // Gives 47 or 35, and 52 or 40 when m_nstyle() is 0. Without eGetData the extra 5 is not
        // added.
        v.titleHeight = bBrkf && v.m_bheriflag ? kHeriBrkfTitle : kTitle;
        if (v.eGetData && v.eGetData->m_nstyle() == 0) v.titleHeight += kStyleZeroExtra;
    }

    const float up = v.GetNoffset1();
    const float gap = v.GetNoffset2();
    // History mode reserves a fixed 31 points instead of a title. In the last case H 320, title
    // 35, strip 33 and bottom 13 leave 320 - 35 - 4.5 - 33 - 10 - 13 = 224.5, or 37.42 for each of
    // six rows.
    if (v.m_bqimvertmode_hisflag)
        v.perSecHeight = RowUnit(H - kHisHeriSpace - zq - bottom, rows);
    else if (v.m_bheriflag)
        v.perSecHeight = RowUnit(H - v.titleHeight - up - zq - bottom - gap, rows);
    else
        v.perSecHeight =
            RowUnit(H - v.titleHeight - kBrkfTitleGap - zq - kBrkfCompactSpace - bottom, rows);

    v.m_fjhjjviewalpha = 0;
    zst::Hide(v.m_pjhjjview.get());

    // The segment bar covers the bottom strip but for three item widths
    // (and 3) at the right end, where the period labels go.
    const float lb = bBrkf && v.m_bheriflag ? 0.0F : static_cast<float>(v.m_nleftblank);
    // One twelfth of the width between the blanks, less 3. With W 667 and lb 0, s is 664 / 12 =
    // 55.33. The bar below then gets 667 - 166 - 3 = 498, exactly nine item widths, leaving three
    // for the labels.
    const float s = (W - 2 * lb - 3) / kSegItems;
    if (v.m_zqsegment) {
        EFxtSegment& seg = *v.m_zqsegment;
        // The bar's item width is whole points, 55 for 55.33, while its frame and the labels keep
        // the fraction.
        const auto nWidth = static_cast<int32_t>(s);
        const tk::CRect bar(lb, H - zq, W - 3 * s - 3 - 2 * lb, zq);
        // A bar whose frame and item width stay keeps its items where they
        // are: placing them again measures every title.
        const bool bSame = !seg.m_bdynawidth && seg.m_nsegwidth == nWidth && seg.Frame() == bar;
        // bSame must be worked out before this call, because it compares the item width the bar
        // had on entry with the new one.
        seg.SetSegWidth(nWidth);
        if (!bSame) seg.SetFrame(bar);
        QimNSViewEx::bringSubviewToFront(v, &seg);
        seg.SelSegment(v.m_bduorzst ? 1 : 0);
        seg.SetAlpha(1);
    }

    // Without a segment bar, or in vertical history mode, the button and its image are reduced to
    // nothing; otherwise the button takes the title row's height settled above.
    if (v.m_bnozqseg || v.m_bqimvertmode_hisflag) {
        zst::HideZero(v.closeButton.get());
        if (v.closeButton) HideCloseImage();
    } else {
        ShowCloseButton(W);
    }

    if (!v.m_bheriflag || v.m_bhisflag) {
        zst::HideZero(v.m_zqlabel.get());
        zst::HideZero(v.m_prelabel.get());
        zst::HideZero(v.m_nextlabel.get());
    } else {
        const float y0 = H - zq;
        // The three labels are laid from the right edge inwards, one point apart. With W 667, lb 0
        // and s 55.33 they start at 611.67, 555.33 and 499, just right of the bar's end at 498.
        zst::Place(v.m_nextlabel.get(), W - lb - s, y0, s, zq);
        zst::Show(v.m_nextlabel.get());
        zst::Place(v.m_prelabel.get(), W - lb - 1 - 2 * s, y0, s, zq);
        zst::Show(v.m_prelabel.get());
        QimNSViewEx::bringSubviewToFront(v, v.m_nextlabel.get());
        QimNSViewEx::bringSubviewToFront(v, v.m_prelabel.get());
        if (v.m_zqlabel) {
            v.m_zqlabel->SetFrame(tk::CRect(W - lb - 2 - 3 * s, y0, s, zq));
            const tk::CRect L = v.m_zqlabel->Frame();
            if (tk::CView* pMarker = v.m_zqlabel->ViewWithTag(EQimZstView::kTagZqTriangle)) {
                const tk::CSize m = pMarker->Frame().size;
                const float e = v.m_posInfo->GGHQ2_Edge();
                const std::optional<tk::CFontDesc>& font = v.m_zqlabel->font();
                const double t =
                    QimNSString::sizeWithMyFont(v.m_zqlabel->text(), font ? &*font : nullptr,
                                                custom.fiosversion())
                        .height;
                // The marker's lower edge meets the lower edge of the vertically centred text. For
                // a label 55 by 33, text 15 high, marker 6 by 5 and e = 10, x is 55 - 8 = 47 and y
                // is 24 - 5 = 19.
                pMarker->SetFrame(tk::CRect(L.size.width - (e + m.width) / 2,
                                            (L.size.height + t) / 2 - m.height, m.width, m.height));
                QimNSViewEx::bringSubviewToFront(*v.m_zqlabel, pMarker);
            }
            QimNSViewEx::bringSubviewToFront(v, v.m_zqlabel.get());
            v.m_zqlabel->SetAlpha(1);
        }
    }

    // Comes last because the panel is fitted between the title row and the bottom strip, whose
    // heights were chosen above.
    LayoutSidePanel(W, H);
}

// The close button at the top right, title row high, its image centred.
void LayoutPass::ShowCloseButton(float W) {
    if (!v.closeButton) return;
    zst::Show(v.closeButton.get());
    v.closeButton->SetFrame(tk::CRect(W - kCloseWidth, 0, kCloseWidth, v.titleHeight));
    if (tk::CView* pImage = v.closeButton->ViewWithTag(EQimZstView::kTagCloseImage)) {
        // The image size is looked up once and kept on the view. A failed lookup is kept too, as a
        // zero size, so later passes do not search again while the value stays set.
        if (!v.m_closeimagesize) {
            tk::TRef<tk::CImage> pClose =
                v.m_SDKDelegate ? v.m_SDKDelegate->GetQimSkinImg2("QimCore", "sclose") : nullptr;
            // The named image is the fallback both for a missing delegate and for a delegate that
            // returns no image.
            if (!pClose) pClose = QimNSExtendedImage::QimimageNamed("sclose");
            v.m_closeimagesize = pClose ? pClose->Size() : tk::CSize();
        }
        const tk::CSize size = *v.m_closeimagesize;
        pImage->SetFrame(tk::CRect((kCloseWidth - size.width) / 2,
                                   (v.titleHeight - size.height) / 2, size.width, size.height));
    }
    QimNSViewEx::bringSubviewToFront(v, v.closeButton.get());
}

// Reads closeButton without testing it, so the caller has to make sure that it is set, as
// LayoutBrkfFlat does.
void LayoutPass::HideCloseImage() {
    if (tk::CView* pImage = v.closeButton->ViewWithTag(EQimZstView::kTagCloseImage))
        pImage->SetFrame(tk::CRect());
}

// 11. The bid/ask side panel with its tab bar and tick view.
void LayoutPass::LayoutSidePanel(float W, float H) {
    // The multi-day and history charts have no side panel. Returning here leaves the three views'
    // frames as they were.
    if (!v.m_bhavemmpflag || v.m_bduorzst || v.m_bhisflag) {
        zst::Hide(v.m_mmpview);
        zst::Hide(v.m_segview);
        zst::Hide(v.m_tickview);
        return;
    }
    const bool bBrkf = v.m_custom->bbrkfflag() != 0;
    const int16_t t = v.getMarketTypeFromSetCode(static_cast<int16_t>(v.m_nsetcode));
    const float g = v.m_posInfo->GGKTab_Height();
    const float e = v.m_posInfo->GGKPanKou_Edge();
    const float zq = v.m_nzqheight;
    const float right = v.m_nrightblank;
    const float title = v.titleHeight;
    // Height left for the content under a tab bar g high: with H 320, title 40, strip 33 and g 30
    // it is 320 - 40 - 10 - 33 - 30 = 207.
    const float a = H - title - kPanelSpace - zq - g;
    // The third case exempts one set code: type 101 without the m_bl2flag counts as a no-tab
    // market unless the set code is 43.
    const bool bNoTabMarket = t == kFuturesType || t == kNoLastVolType ||
                              (!v.m_bl2flag && t == kHkType && v.m_nsetcode != kHkTabMarket);
    // The market test matters outside BrKf mode alone; in BrKf mode every market keeps its tabs
    // unless the height left is exactly 40.
    const bool bTabs = !(bNoTabMarket && !bBrkf) && a != kPanelNoTabHeight;
    // The panel starts 5 points inside the right blank and ends at the view's edge: W 667 and a
    // blank of 125 give x = 547 and a width of 120.
    const float x = W - right + kPanelGap;

    if (bTabs) {
        zst::Place(v.m_segview, x + e, title, right - kPanelGap - 2 * e, g);
        zst::Show(v.m_segview);
        zst::Place(v.m_mmpview, x, title + g, right - kPanelGap, a);
        zst::Place(v.m_tickview, x, title + g, right - kPanelGap, a);
        // Both content views have the same frame, so m_npkindex decides which one is visible: 0
        // for the bid/ask panel, anything else for the tick view. The other stays placed but
        // transparent and at the back.
        tk::CView* pFront = v.m_npkindex != 0 ? v.m_tickview : v.m_mmpview;
        tk::CView* pBack = v.m_npkindex != 0 ? v.m_mmpview : v.m_tickview;
        if (pFront) {
            pFront->SetAlpha(1);
            QimNSViewEx::bringSubviewToFront(v, pFront);
        }
        if (pBack) {
            pBack->SetAlpha(0);
            QimNSViewEx::sendSubviewToBack(v, pBack);
        }
        // Raised after the content view, so that the tab bar ends up in front of it.
        if (v.m_segview) QimNSViewEx::bringSubviewToFront(v, v.m_segview);
    } else {
        if (v.m_segview) {
            zst::HideZero(v.m_segview);
            QimNSViewEx::sendSubviewToBack(v, v.m_segview);
        }
        zst::Place(v.m_mmpview, x, title, right - kPanelGap, kPanelNoTabHeight);
        // Without tabs both views show at once, stacked: the panel takes 40 points and the tick
        // view starts at 42, which leaves a gap of 2.
        zst::Place(v.m_tickview, x, title + kPanelTickGap, right - kPanelGap,
                   H - title - zq - kPanelNoTabHeight);
        zst::Show(v.m_mmpview);
        zst::Show(v.m_tickview);
        if (v.m_mmpview) QimNSViewEx::bringSubviewToFront(v, v.m_mmpview);
        if (v.m_tickview) QimNSViewEx::bringSubviewToFront(v, v.m_tickview);
    }
}

// 12. Day-switch and side-panel icons of the vertical layout.
void LayoutPass::LayoutDayIcons(float W) {
    const bool bBrkf = v.m_custom->bbrkfflag() != 0;
    const float right = v.m_nrightblank;
    const float psw = v.perSecWidth;
    const float B = v.GetZtZbBottom();
    const float P = v.GetZtZbHeight();

    // Vertical history mode shows the day-switch pair and hides the side-panel pair; the ordinary
    // vertical chart below does the reverse.
    if (v.m_bqimvertmode_hisflag) {
        const float fSide = bBrkf ? kIconBrkf : kIcon;
        // The drawn side is 15 or 27 points, 4 less than the nominal one, yet the BrKf offset
        // below still counts the nominal 19.
        const float side = fSide - kIconShrink;
        zst::Hide(v.m_plrview.get());
        zst::Hide(v.m_plrview2.get());
        const float x0 = (W - right) - 1.5F * psw;
        if (bBrkf) {
            // With W 375, right blank 5 and psw 60, x0 is 280, so the left icon starts at 280 - 30
            // - 19 - 4 = 227 and the right one at 375 - 90 - 5 + 10 = 290.
            zst::Place(v.pkleftview.get(), x0 - 30 - fSide - 4, B + kIconBelow, side, side);
            zst::Place(v.pkrightview.get(), W - 1.5F * psw - right + 10, B + kIconBelow, side,
                       side);
        } else {
            zst::Place(v.pkleftview.get(), x0, B + kIconBelow, side, side);
            zst::Place(v.pkrightview.get(), W - kIcon - right, B + kIconBelow, side, side);
        }
        for (tk::CView* pIcon : {static_cast<tk::CView*>(v.pkleftview.get()),
                                 static_cast<tk::CView*>(v.pkrightview.get())}) {
            if (!pIcon) continue;
            pIcon->SetAlpha(1);
            QimNSViewEx::bringSubviewToFront(v, pIcon);
        }
        return;
    }
    if (v.m_bhisflag) {
        zst::Hide(v.m_plrview.get());
        zst::Hide(v.m_plrview2.get());
        zst::Hide(v.pkleftview.get());
        zst::Hide(v.pkrightview.get());
        return;
    }

    float h = kLrIconBrkfHeight;
    float w = kLrIconBrkfWidth;
    if (!bBrkf) {
        h = kIcon;
        const tk::CSize img = v.m_leftimage ? v.m_leftimage->Size() : tk::CSize();
        // Keeps the image's proportions at a height of 31: a 20 by 40 image gives 15.5. A missing
        // image has no height and so gives a width of 0.
        w = img.height > kMinImageHeight ? h * static_cast<float>(img.width / img.height) : 0.0F;
    }
    // BrKf centres the icon on the price pane: with bottom 300, height 200 and h 30, y is 300 -
    // 100 - 15 = 185. Otherwise the icon's top sits on the pane's lower edge.
    const float y = bBrkf ? B - P / 2 - h / 2 : B;
    zst::Place(v.m_plrview.get(), W - right - w + 0.5F, y, w, h);
    zst::Place(v.m_plrview2.get(), static_cast<float>(v.m_nleftblank), y, w, h);
    if (v.m_plrview) QimNSViewEx::bringSubviewToFront(v, v.m_plrview.get());
    if (v.m_plrview2) QimNSViewEx::bringSubviewToFront(v, v.m_plrview2.get());
    zst::Hide(v.pkleftview.get());
    zst::Hide(v.pkrightview.get());
    // The icons are placed in either case and differ just in alpha: each needs its own flag above
    // 0 and the shared setting switched on.
    const bool bShowLr = v.m_custom->m_bshowlrflag() != 0;
    if (v.m_plrview) v.m_plrview->SetAlpha(v.m_nlrflag > 0 && bShowLr ? 1.0F : 0.0F);
    if (v.m_plrview2) v.m_plrview2->SetAlpha(v.m_nlrflag2 > 0 && bShowLr ? 1.0F : 0.0F);
}

}  // namespace

// Works by successive overwriting: provisional metrics come first, one layout branch replaces
// those it owns, and the tail hands the result to the dependent views. Many steps read fields that
// an earlier step wrote, so their order is part of the result.
void EQimZstView::OnReSize() {
    // Counts every entry, nested passes included.
    ++m_nlayoutpasses;
    CustomSetting& custom = *m_custom;
    const bool bBrkf = custom.bbrkfflag() != 0;

    // 1. Size.
    viewWidth = static_cast<int32_t>(std::trunc(m_rect.size.width));
    // Fractions of a point are cut off, not rounded: a height of 320.7 is laid out as 320.
    viewHeight = static_cast<int32_t>(std::trunc(m_rect.size.height));
    const float W = static_cast<float>(viewWidth);
    const float H = static_cast<float>(viewHeight);

    // 2. Bottom blank.
    m_fbotblank = m_bsmallxcmode ? kBottomBlankSmall : kBottomBlank;
    // The last assignment that applies wins: a hidden time axis overrides the height from
    // m_posInfo, which in turn overrides the 13 or 18 chosen first.
    if (m_bdpydflag) m_fbotblank = m_posInfo->HQDPZSTSZ_TimeHeight();
    if (!m_bshowTimeAxis) m_fbotblank = kBottomBlankNoAxis;
    const float bottom = m_fbotblank;

    // 3. Provisional metrics from what the fields hold on entry.
    const double rows = m_bhideftflag ? kPriceRows : kStandardRows;
    const float units = m_bduorzst ? kMultiDayUnits : kDayUnits;
    // titleHeight is still the one left by the previous pass. With H 320, title 16, bottom 13 and
    // 6 rows this is (320 - 32 - 13) / 6 = 45.83.
    perSecHeight = RowUnit(H - 2 * titleHeight - bottom, rows);
    perSecWidth = (W - static_cast<float>(m_nleftblank) - m_nrightblank) / units;

    // 4. The cross-hair window's type, then the indicator slots. A pane
    // count from the settings outside 0..5 is held to that range: the
    // vertical row count below must not reach 0.
    if (zstCross) {
        // A default for the standard layouts; the BrKf part and its vertical form overwrite it
        // later in the pass.
        zstCross->typeFlag = EQimCrossView::kTypeZst;
        zstCross->SetHeriflag(m_bheriflag);
    }
    const int32_t n = std::clamp(GetFtNum(), 0, kMaxSubPanes);
    // Outside the ordinary vertical mode exactly one of the middle and bottom slots is on, and the
    // further three are off whatever n is.
    if (!m_bqimvertmode || m_bqimvertmode_hisflag) {
        m_bshowtopzbflag = true;
        if (m_bdpydflag) {
            m_bshowtopzbflag = false;
            m_bshowmidzbflag = true;
            m_bshowbotzbflag = false;
        } else if (m_bheriflag) {
            m_bshowmidzbflag = true;
            m_bshowbotzbflag = false;
        } else {
            m_bshowmidzbflag = false;
            m_bshowbotzbflag = true;
        }
        m_bshowf3zbflag = m_bshowf4zbflag = m_bshowf5zbflag = false;
    } else {
        m_bshowtopzbflag = !m_bsmallqimvertflag;
        if (m_bftmaxflag) {
            // With a maximised pane just the slot of that index is on; index 0, the price pane,
            // turns all five sub-pane slots off.
            const int32_t i = m_nftmaxindex;
            m_bshowmidzbflag = i == 1;
            m_bshowbotzbflag = i == 2;
            m_bshowf3zbflag = i == 3;
            m_bshowf4zbflag = i == 4;
            m_bshowf5zbflag = i == 5;
        } else {
            m_bshowmidzbflag = true;
            // Slots open in order with the pane count: n = 3 turns on the bottom and f3 slots next
            // to the middle one and leaves f4 and f5 off.
            m_bshowbotzbflag = n >= 2;
            m_bshowf3zbflag = n >= 3;
            m_bshowf4zbflag = n >= 4;
            m_bshowf5zbflag = n >= 5;
        }
    }
    // Placed after both branches because it overrides whatever they chose for the top slot.
    if (bBrkf || custom.m_bxcssxsflag()) m_bshowtopzbflag = false;

    if (!m_bbrkfmode) {
        if (!m_bdynaMode) {
            // 5. Standard layout, compact form. An open cross-hair window
            // closes and the host's delegates hear of it.
            zst::HideZero(m_zqlabel.get());
            zst::HideZero(m_prelabel.get());
            zst::HideZero(m_nextlabel.get());
            m_nleftblank = kStdLeft;
            m_nrightblank = kStdRight;
            perSecWidth = (W - kStdLeft - kStdRight) / units;
            titleHeight = kStdTitle;
            zst::HideZero(m_zqsegment.get());
            zst::Hide(fxtbut.get());
            if (zstCross && zstCross->showFlag) {
                // Cleared before the delegates are called, so UpdateCrossInfo is passed false. A
                // later pass finds the window closed and notifies nobody.
                zstCross->showFlag = false;
                if (m_zstfsviewDelegate) m_zstfsviewDelegate->ShowZstFsView(false);
                if (m_zstfdDdeDelegate)
                    m_zstfdDdeDelegate->UpdateCrossInfo(zstCross->showFlag, zstCross->xPos);
            }
            perSecHeight = RowUnit(H - 2 * kStdTitle - bottom, rows);
            zst::Hide(m_mmpview);
            zst::Hide(m_segview);
            zst::Hide(m_tickview);
            m_nzqheight = 0;
        } else if (m_bhasfxtbut) {
            // 6. Standard layout with the chart button.
            zst::HideZero(m_zqlabel.get());
            zst::HideZero(m_prelabel.get());
            zst::HideZero(m_nextlabel.get());
            m_nleftblank = kStdLeft;
            m_nrightblank = kStdRight;
            perSecWidth = (W - kStdLeft - kStdRight) / units;
            zst::HideZero(m_zqsegment.get());
            zst::Show(fxtbut.get());
            m_nzqheight = 0;
            titleHeight = kButtonTitle;
            perSecHeight = RowUnit(H - 2 * kButtonTitle - bottom, rows);
            if (fxtbut) {
                // The button fills the right blank, 35 wide, with 2 points free above and below it
                // inside the 20 point title row.
                zst::Place(fxtbut.get(), W - m_nrightblank, 2, m_nrightblank, titleHeight - 4);
                QimNSViewEx::bringSubviewToFront(*this, fxtbut.get());
            }
            zst::Hide(m_mmpview);
            zst::Hide(m_segview);
            zst::Hide(m_tickview);
        }
        // Dynamic without the chart button: the provisional metrics stand.
    } else {
        // 7. The BrKf layout, common part.
        if (zstCross) zstCross->typeFlag = EQimCrossView::kTypeZstBrkf;
        m_nleftblank = kBrkfLeft;
        // The wide blank is reserved under the same flags that let LayoutSidePanel show the panel,
        // plus m_bdynaMode. Keep the two conditions in step, since the panel is fitted into
        // m_nrightblank.
        m_nrightblank =
            m_bhavemmpflag && m_bdynaMode && !m_bduorzst && !m_bhisflag ? m_mmpwidth : kBrkfRight;
        perSecWidth = (W - kBrkfLeft - m_nrightblank) / units;
        m_bhasfxtbut = false;

        LayoutPass pass(*this);
        // The compact form is tested first, so it wins over m_bqimvertmode; a small vertical view
        // is exempt and goes on to the tests below.
        if (!m_bdynaMode && !m_bsmallqimvertflag)
            pass.LayoutBrkfCompact(H, bottom, rows);
        else if (m_bqimvertmode)
            pass.LayoutBrkfVertical(W, H, bottom, rows, n);
        else
            pass.LayoutBrkfFlat(W, H, bottom, rows);
    }

    // 13. Tail: the cross-hair window's row unit, title height, strip
    // offset and frame.
    if (zstCross) {
        // Copied after the layout branches, so the cross-hair window gets the final row unit and
        // not the provisional one.
        zstCross->perRowHeight = perSecHeight;
        zstCross->titleHeight = GetZtZbTop();
    }
    float fStrip = 0;
    // A call-auction strip changes the column width: the plot is divided by m_ftotalnum instead of
    // 6 or 5. With 365 points, a total of 7.3 and a base rate of 1.3, a unit is 50 and the strip
    // 65. Without the strip fStrip stays 0, which clears the window's old offset.
    if (IsJhjjFlag()) {
        perSecWidth = (W - static_cast<float>(m_nleftblank) - m_nrightblank) / m_ftotalnum;
        mySecWidth = perSecWidth;
        fStrip = m_fbaserate * perSecWidth;
    }
    if (zstCross) {
        zstCross->fjhjj_offset = fStrip;
        zstCross->SetFrame(CrossFrame(true));
    }
    // From here on the metrics are final for this pass; the redisplay stays last so that it
    // follows all the placing and calculating steps.
    PlaceTopLabels();
    setTimeAxiesLabel();
    OnResizeZb();
    PlaceScaleLabels();
    UpdateLrFrame();
    calIt();
    Display();
}
