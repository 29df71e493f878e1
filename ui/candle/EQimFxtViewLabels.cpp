// The chart view's caption labels: made once at construction (moving-average
// row, date labels, price marks, date box, information row, axis labels and
// one caption row per pane), and their colours after a scheme change.
#include <string>

#include "platform/ui/Font.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimNSExtendedImage.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/widgets/QimBaseViews.h"

namespace {

constexpr unsigned long kLineBreakClip = 2;
constexpr double kBorder = 0.5;
// Caption rows hold 16 value labels, so palette indices are wrapped to this size before the colour
// record is read. Raising it above the number of entries in HQ_ZBCOLOR would read past them.
constexpr size_t kPaletteSize = 6;
constexpr int32_t kBadgeCount = 6;
constexpr const char* kBadgeGroup = "QimController_Resource";
// The position in this list is also the tag offset: entry k becomes the view tagged kTagBadge + k.
// Reordering the names changes which picture a tag finds.
constexpr const char* kBadges[kBadgeCount] = {"zxg_flag_r",  "zxg_flag_q",   "zxg_flag_hk",
                                              "zxg_flag_us", "zxg_flag_new", "zxg_flag_newest"};
constexpr double kTriangleInset = 2;

using Field = const _EQIMCOLORREF tagEQIMCLRCFG::*;

}  // namespace

namespace {

// Colours of the scheme record, fetched anew for each label; none without a
// colour store.
struct CaptionColours {
    // Borrowed, not owned: both users build this struct on the stack for the length of one call on
    // the view itself.
    const EQimFxtView& v;
    // The argument is a pointer to a member of the colour record, so one reader serves all the
    // named colours. The empty result is passed on to the label as "no colour".
    std::optional<tk::CColor> Cfg(Field f) const {
        if (!v.eGetData) return std::nullopt;
        return EQimGetData::GetNSColor(v.eGetData->Colorcfg().*f);
    }
    // The index wraps round the palette: k = 7 reads entry 1 and k = 15 reads entry 3, so value
    // labels six apart in a row share a colour.
    std::optional<tk::CColor> Zb(size_t k) const {
        if (!v.eGetData) return std::nullopt;
        return EQimGetData::GetNSColor(v.eGetData->Colorcfg().HQ_ZBCOLOR[k % kPaletteSize]);
    }
    bool Framed() const { return v.m_custom && v.m_custom->m_bZstFxtBtn_Frame() != 0; }
};

// Builds a label and adds it to the view before returning it. A caller may drop the result, as the
// price marks do, and find the label again by tag.
tk::TRef<NSLabelEx> MakeLabel(EQimFxtView& v, const tk::CRect& r, float fFont,
                              const std::string& text, std::optional<tk::CColor> fg, long nAlign,
                              std::optional<tk::CColor> bg = tk::CColor::Clear()) {
    auto p = tk::MakeRef<NSLabelEx>(r);
    p->setFont(tk::SystemFont(fFont));
    p->setText(text);
    p->setTextColor(std::move(fg));
    p->setBackgroundColor(std::move(bg));
    p->setAlignment(nAlign);
    v.AddSubview(p);
    return p;
}

}  // namespace

// Frames are worked out here from the pane rectangles, titleHeight, drawWidth, InfoRect and
// m_fPerUnitHeight, so these must be set beforehand. Each run adds new sub-views, and clearing
// titleArray and axisArray takes nothing out of the view, so this belongs to construction; for a
// scheme change call RelayoutLabel, which keeps the labels.
void EQimFxtView::layoutLabel() {
    const CaptionColours c{*this};
    const float fIos = m_custom ? m_custom->fiosversion() : 0;
    const tk::CFontDesc f12 = tk::SystemFont(12);
    // Widths are measured at size 12 while the moving-average and first information labels draw at
    // size 10, which leaves slack after the text.
    const double wMA = QimNSString::sizeWithMyFont("MA20 ", &f12, fIos).width;
    const double tH = titleHeight;

    // 1. The moving-average row.
    const auto ma = [&](tk::TRef<NSLabelEx>& pre, tk::TRef<NSLabelEx>& val, double dPre,
                        double dVal, size_t k) {
        pre = MakeLabel(*this, tk::CRect(kLineRect.origin.x + dPre, tH, wMA, tH), 10, "",
                        c.Cfg(&tagEQIMCLRCFG::HQ_GRAPHCOLOR), zst::kAlignLeft);
        val = MakeLabel(*this, tk::CRect(kLineRect.origin.x + dVal, tH, wMA, tH), 10, " ", c.Zb(k),
                        zst::kAlignLeft);
    };
    // Only the first average has separate places for its two labels. With wMA = 30 they start at 0
    // and 30 from the pane's left, while the pair for 10 shares 60 and the pair for 20 shares 90.
    ma(preMa5, pMA5, 0, wMA, 0);
    ma(preMa10, pMA10, 2 * wMA, 2 * wMA, 1);
    ma(preMa20, pMA20, 3 * wMA, 3 * wMA, 2);
    // The averages for 60, 120 and 240 use one slot and one palette entry. Text in more than one
    // of them at a time would overprint.
    ma(preMa60, pMA60, 4 * wMA, 4 * wMA, 3);
    ma(preMa120, pMA120, 4 * wMA, 4 * wMA, 3);
    ma(preMa240, pMA240, 4 * wMA, 4 * wMA, 3);

    // 2. Date labels.
    const double zbBottom = zbRect.origin.y + zbRect.size.height + 1;
    minDate = MakeLabel(*this, tk::CRect(0, zbBottom, 50, dateHeight), 10, "",
                        c.Cfg(&tagEQIMCLRCFG::HQ_TIMECOLOR), zst::kAlignLeft);
    // The frame runs past the pane's width: for a width of 300 it spans 270 to 320, and right
    // alignment puts the end of the date at 320.
    maxDate = MakeLabel(*this, tk::CRect(zbRect.size.width - 30, zbBottom, 50, dateHeight), 10, "",
                        c.Cfg(&tagEQIMCLRCFG::HQ_TIMECOLOR), zst::kAlignRight);

    // 3. Price marks, found by tag.
    for (int32_t nTag : {kTagHigh, kTagLow})
        MakeLabel(*this, tk::CRect(), 10, "", c.Cfg(&tagEQIMCLRCFG::HQ_GRAPHCOLOR),
                  zst::kAlignCentre)
            ->SetTag(nTag);

    // 4, 5. Date box, change box and the date box's frame.
    lDate = MakeLabel(*this, tk::CRect(), 12, "", c.Cfg(&tagEQIMCLRCFG::HQ_GRAPHCOLOR),
                      zst::kAlignCentre);
    lZaf = MakeLabel(*this, tk::CRect(), 12, "", c.Cfg(&tagEQIMCLRCFG::HQ_GRAPHCOLOR),
                     zst::kAlignCentre);
    {
        // No member keeps this view; the tag is the way back to it. Its frame is empty here, like
        // those of the date and change boxes.
        auto pFrame = tk::MakeRef<QimNSImageView>(tk::CRect());
        pFrame->SetTag(kTagDateBox);
        pFrame->SetImage(QimNSExtendedImage::QimimageNamed("cur3.png"));
        AddSubview(pFrame);
    }

    // 6. The information row.
    titleArray.clear();
    const double c1 = QimNSString::sizeWithMyFont(zst::FOrKey("开 "), &f12, fIos).width;
    const double c2 = QimNSString::sizeWithMyFont(zst::FOrKey(" 开 "), &f12, fIos).width;
    const tk::CRect I = InfoRect;
    // The row is four equal cells, each a caption followed by its value. With a width of 320 and
    // c1 = 20, the first caption covers 0 to 20 and its value starts at 21 and is q - c1 = 60
    // wide.
    const double q = I.size.width / 4;
    auto title = [&](const tk::CRect& r, float fFont, Field fg, long nAlign,
                     std::optional<tk::CColor> bg = tk::CColor::Clear()) {
        // The order of these calls fixes each label's index in titleArray: the four cell captions
        // take 0 to 3 and the last call below takes 18. Inserting a call in the middle shifts
        // every later index. The returned frame lets the value label be placed against its
        // caption.
        titleArray.push_back(MakeLabel(*this, r, fFont, "", c.Cfg(fg), nAlign, std::move(bg)));
        return titleArray.back()->Frame();
    };
    auto level = [&](const tk::CRect& left, double w) {
        return MakeLabel(
            *this, tk::CRect(left.origin.x + left.size.width + 1, I.origin.y, w, I.size.height), 10,
            "", c.Cfg(&tagEQIMCLRCFG::HQ_LEVELCOLOR), zst::kAlignLeft);
    };
    const Field kGraph = &tagEQIMCLRCFG::HQ_GRAPHCOLOR;
    tk::CRect r =
        title(tk::CRect(I.origin.x, I.origin.y, c1, I.size.height), 10, kGraph, zst::kAlignLeft);
    lOpen = level(r, q - c1);
    r = title(tk::CRect(I.origin.x + q, I.origin.y, c2, I.size.height), 10, kGraph,
              zst::kAlignLeft);
    lHigh = level(r, q - c2);
    r = title(tk::CRect(I.origin.x + 2 * q, I.origin.y, c2, I.size.height), 10, kGraph,
              zst::kAlignLeft);
    lLow = level(r, q - c2);
    // Kept in its own variable because the value beside this caption, lClose, is made only after
    // the remaining titles.
    const tk::CRect r3 = title(tk::CRect(I.origin.x + 3 * q, I.origin.y, c2, I.size.height), 10,
                               kGraph, zst::kAlignLeft);
    // From here on the titles get empty frames; only their index, font, colours and alignment are
    // settled now.
    title(tk::CRect(), 10, kGraph, zst::kAlignLeft);
    title(tk::CRect(), 10, kGraph, zst::kAlignLeft);
    title(tk::CRect(), 10, &tagEQIMCLRCFG::FULLFXT_LABELNAMECOLOR, zst::kAlignLeft);
    title(tk::CRect(), 10, kGraph, zst::kAlignLeft);
    for (int i = 0; i < 3; ++i)
        title(tk::CRect(), 12, kGraph, zst::kAlignLeft);
    title(tk::CRect(), 12, &tagEQIMCLRCFG::HQ_TIMECOLOR2, zst::kAlignCentre);
    // Acts on the label pushed last, so it must directly follow the call that made it.
    titleArray.back()->SetBorderColor1(c.Cfg(&tagEQIMCLRCFG::HQ_FXTHERICOLOR), 1);
    title(tk::CRect(), 12, &tagEQIMCLRCFG::HQ_FXTZQSEG_TXTCOLOR2, zst::kAlignCentre,
          c.Cfg(&tagEQIMCLRCFG::HQ_FXTZQSEG_BACKCOLOR2));
    title(tk::CRect(), 12, &tagEQIMCLRCFG::HQ_FXTZQSEG_TXTCOLOR2, zst::kAlignCentre,
          c.Cfg(&tagEQIMCLRCFG::HQ_FXTZQSEG_LINECOLOR));
    for (int i = 0; i < 3; ++i)
        title(tk::CRect(), 12, &tagEQIMCLRCFG::HQ_LEVELCOLOR, zst::kAlignLeft);
    title(tk::CRect(), 12, &tagEQIMCLRCFG::HQ_FXTZQSEG_TXTCOLOR2, zst::kAlignLeft,
          c.Cfg(&tagEQIMCLRCFG::HQ_FXTZQSEG_LINECOLOR));
    title(tk::CRect(), 12, kGraph, zst::kAlignRight);
    lClose = level(r3, q - c2);
    // The badges the title row shows beside the name, transparent until then.
    for (int32_t k = 0; k < kBadgeCount; ++k) {
        auto pBadge = tk::MakeRef<QimNSImageView>(tk::CRect());
        pBadge->SetTag(kTagBadge + k);
        // Without a delegate the badge is still made and tagged, with no image, so a lookup by tag
        // finds a view either way.
        pBadge->SetImage(m_SDKDelegate ? m_SDKDelegate->GetQimSkinImg2(kBadgeGroup, kBadges[k])
                                       : nullptr);
        pBadge->setAlpha(0);
        AddSubview(pBadge);
    }

    // 7. Axis labels.
    axisArray.clear();
    const float pu = m_fPerUnitHeight;
    const double x = drawWidth + 2;
    const double rb = m_nrightblank;
    auto axis = [&](double y, double w, double h, int32_t nTag, bool bClip) {
        auto p = MakeLabel(*this, tk::CRect(x, y, w, h), 11, "",
                           c.Cfg(&tagEQIMCLRCFG::HQ_TIMECOLOR), zst::kAlignLeft);
        if (nTag != 0) p->SetTag(nTag);
        if (bClip) p->setLineBreakMode(kLineBreakClip);
        axisArray.push_back(p);
    };
    // A label 20 high placed 10 above its line is centred on it. With the pane at y = 20 and pu =
    // 30, the first spans 40 to 60 around the line at 50. These take indices 0 to 4 in axisArray;
    // the volume labels follow as 5 to 7.
    for (int i = 1; i <= 5; ++i)
        axis(kLineRect.origin.y + static_cast<float>(i) * pu - 10, rb, 20, 0, false);
    axis(tH + volRect.origin.y + 0 * pu - 10, rb, 20, kTagVol0, false);
    axis(tH + volRect.origin.y + 1 * pu - 10, rb, 20, kTagVol1, false);
    axis(tH + volRect.origin.y + 2 * pu - 15, rb, 20, kTagVolUnit, false);
    // These are 10 high, so the same offset of 10 rests their lower edge on the line instead of
    // centring them. They take indices 8 to 10.
    for (int i = 0; i < 3; ++i)
        axis(tH + zbRect.origin.y + static_cast<float>(i) * pu - 10, rb - 1, 10, 0, true);
    // The first three of these eight have the same frames as the three labels above; they differ
    // only by index, 11 to 18 in axisArray.
    for (int i = 0; i < 8; ++i)
        axis(tH + zbRect.origin.y + static_cast<float>(i) * pu - 10, rb - 1, 10, 0, true);

    // 8 to 11. The pane caption rows.
    const tk::TWeakRef<EQimFxtView> weak(this);
    // Makes one tappable pane caption. An alpha of 0 creates it hidden, which is how all but the
    // main pane's caption start. The alignment passed in holds only while no frame is drawn, since
    // framing centres the text.
    auto name = [&](const tk::CRect& nr, int32_t nTag, float fAlpha, long nAlign, bool bFramed,
                    void (EQimFxtView::*pAction)()) {
        auto p = tk::MakeRef<NSLabelEx>(nr);
        p->setFont(tk::SystemFont(11));
        p->setText("");
        if (nTag != 0) p->SetTag(nTag);
        p->setAlpha(fAlpha);
        p->setTextColor(c.Cfg(kGraph));
        p->setBackgroundColor(tk::CColor::Clear());
        p->setAlignment(nAlign);
        p->setUserInteractionEnabled(true);
        // The handler is held by a sub-view of this view, so it captures a weak reference: a
        // strong one would form a cycle and keep the chart alive. A tap after the chart is gone
        // does nothing.
        p->initWithTarget(this, [weak, pAction](tk::CView*) {
            if (tk::TRef<EQimFxtView> pv = weak.Get()) (pv.get()->*pAction)();
        });
        // The action doubles as the caption's identity: only the volume and first indicator
        // captions can get the triangle.
        if (pAction == &EQimFxtView::OnSelVolZb || pAction == &EQimFxtView::OnSelZb) {
            if (bFramed && c.Framed()) {
                p->setAlignment(zst::kAlignCentre);
                p->setBackgroundColor(tk::CColor::Clear());
                p->SetBorderColor1(
                    m_ColourInfo ? m_ColourInfo->GGHQ4_BtnFrameColor2() : std::nullopt, kBorder);
            }
            // The broker layout marks the two selectable headers.
            if (m_custom && m_custom->bbrkfflag() != 0) {
                tk::TRef<tk::CImage> pImg =
                    m_SDKDelegate ? m_SDKDelegate->GetQimSkinImg2("QimCore", "lay_triangle")
                                  : nullptr;
                const tk::CSize is = pImg ? pImg->Size() : tk::CSize();
                // Coordinates are relative to the caption, which becomes the parent. For a caption
                // of 100 by 18 and an image of 8 by 6, the triangle sits at x = 90, y = 6. Without
                // an image the size is zero, but the tagged view is still added.
                auto pTria = tk::MakeRef<QimNSImageView>(
                    tk::CRect(nr.size.width - is.width - kTriangleInset,
                              (nr.size.height - is.height) * 0.5, is.width, is.height));
                pTria->SetImage(pImg);
                pTria->SetTag(kTagLayTriangle);
                p->AddSubview(pTria);
            }
        } else if (bFramed && c.Framed()) {
            p->setAlignment(zst::kAlignCentre);
            p->setBackgroundColor(tk::CColor::Clear());
            p->SetBorderColor1(m_ColourInfo ? m_ColourInfo->GGHQ4_BtnFrameColor2() : std::nullopt,
                               kBorder);
        }
        AddSubview(p);
        return p;
    };
    // Fills all 16 slots of a row, whatever number the pane's indicator uses, so later code can
    // index any of them once the row has been made.
    auto values = [&](std::array<tk::TRef<NSLabelEx>, 16>& row, const tk::CRect& R, double y,
                      bool bVolume) {
        const double w3 = R.size.width / 3 - 2;
        for (size_t k = 0; k < row.size(); ++k) {
            double vx = 0;
            double w = w3;
            if (bVolume) {
                // For a pane at x = 0 with a width of 300, the first three start at 1, 101 and
                // 201; the rest start at 301, just beyond the pane's right edge.
                vx = k < 3 ? R.origin.x + static_cast<double>(k) * R.size.width / 3 + 1
                           : R.origin.x + R.size.width + 1;
            } else if (k < 2) {
                // The left third is left to the pane's caption. For the same 300 wide pane, values
                // 0 and 1 both start at 101, value 2 at 201, and the others share 226 with a width
                // of 73.
                vx = R.origin.x + R.size.width / 3 + 1;
            } else if (k == 2) {
                vx = R.origin.x + 2 * R.size.width / 3 + 1;
            } else {
                vx = R.origin.x + 3 * R.size.width / 4 + 1;
                w = R.size.width / 4 - 2;
            }
            row[k] =
                MakeLabel(*this, tk::CRect(vx, y, w, tH - 1), 11, "", c.Zb(k), zst::kAlignLeft);
        }
    };
    const double B = [](const tk::CRect& R) { return R.size.width / 3 - 2; }(volRect);
    prevol = name(tk::CRect(volRect.origin.x + 1, 1, B, 17), kTagPrevol, 0, zst::kAlignLeft, true,
                  &EQimFxtView::OnSelVolZb);
    values(vols, volRect, volRect.origin.y, true);
    prezb = name(tk::CRect(zbRect.origin.x + 1, zbRect.origin.y, zbRect.size.width / 3 - 2, 18),
                 kTagPrezb, 0, zst::kAlignLeft, true, &EQimFxtView::OnSelZb);
    values(zbs, zbRect, zbRect.origin.y, false);
    // Decides how many panes get captions: 4, for example, makes the rows for the third and fourth
    // and leaves the fifth's references null. Without settings the count is 2 and none of the
    // extra rows is made.
    const int32_t n = m_bggflag ? 5 : (m_custom ? m_custom->nftnum_fxt() : 2);
    // The extra panes have no rectangle of their own here; their rows start out hidden or blank
    // over the first indicator pane.
    const tk::CRect sub(zbRect.origin.x + 1, zbRect.origin.y, zbRect.size.width / 3 - 2, tH - 1);
    if (n >= 3) {
        // Passes false for the frame, so this caption stays left-aligned and unframed even when
        // the frame setting is on.
        prezbf3 = name(sub, 0, 0, zst::kAlignLeft, false, &EQimFxtView::OnSelZbf3);
        values(zbf3s, zbRect, zbRect.origin.y, false);
    }
    if (n >= 4) {
        prezbf4 = name(sub, 0, 0, zst::kAlignCentre, true, &EQimFxtView::OnSelZbf4);
        values(zbf4s, zbRect, zbRect.origin.y, false);
    }
    if (n >= 5) {
        prezbf5 = name(sub, 0, 0, zst::kAlignCentre, true, &EQimFxtView::OnSelZbf5);
        values(zbf5s, zbRect, zbRect.origin.y, false);
    }
    mainzb = name(tk::CRect(kLineRect.origin.x + 1, 1, kLineRect.size.width / 3 - 2, tH - 1), 0, 1,
                  zst::kAlignCentre, true, &EQimFxtView::OnSelMainZb);
    values(mainzbs, kLineRect, 1, false);
}

// Changes colours only; frames, texts and alpha stay as they are, so it can run while the chart is
// showing. ReinitWithBackColor calls it after a scheme change.
void EQimFxtView::RelayoutLabel() {
    const CaptionColours c{*this};
    const Field kGraph = &tagEQIMCLRCFG::HQ_GRAPHCOLOR;
    // Labels that were never made are null and skipped, which also covers the value rows of panes
    // left out by layoutLabel.
    auto text = [](const tk::TRef<NSLabelEx>& p, std::optional<tk::CColor> col) {
        if (p) p->setTextColor(std::move(col));
    };
    text(preMa5, c.Cfg(kGraph));
    text(pMA5, c.Zb(0));
    text(pMA10, c.Zb(1));
    text(pMA20, c.Zb(2));
    text(pMA60, c.Zb(3));
    text(minDate, c.Cfg(&tagEQIMCLRCFG::HQ_TIMECOLOR));
    text(maxDate, c.Cfg(&tagEQIMCLRCFG::HQ_TIMECOLOR));
    // The price marks have no member, so they are looked up by tag; the cast gives null both for a
    // missing view and for one of another type.
    for (int32_t nTag : {kTagHigh, kTagLow})
        if (auto* p = dynamic_cast<NSLabelEx*>(ViewWithTag(nTag))) p->setTextColor(c.Cfg(kGraph));
    text(lDate, c.Cfg(kGraph));
    text(lZaf, c.Cfg(kGraph));
    for (const auto& p : titleArray)
        text(p, c.Cfg(kGraph));
    for (const auto& p : axisArray)
        text(p, c.Cfg(&tagEQIMCLRCFG::HQ_TIMECOLOR));
    auto row = [&](const tk::TRef<NSLabelEx>& pName,
                   const std::array<tk::TRef<NSLabelEx>, 16>& vals) {
        if (pName) {
            pName->setTextColor(m_ColourInfo ? m_ColourInfo->GGHQ4_LabTxtColor() : std::nullopt);
            // A framed caption keeps the clear background it was given when made; only unframed
            // ones take the scheme's label background.
            if (!c.Framed())
                pName->setBackgroundColor(m_ColourInfo ? m_ColourInfo->GGHQ4_LabBackColor()
                                                       : std::nullopt);
        }
        for (size_t k = 0; k < vals.size(); ++k)
            text(vals[k], c.Zb(k));
    };
    row(prevol, vols);
    row(prezb, zbs);
    // Outside the vertical mode the work ends here, so the main pane's caption row and the extra
    // panes are recoloured only in that mode.
    if (!m_bqimvertmode) return;
    row(mainzb, mainzbs);
    // Pointers to the members, so no label reference or 16-entry row is copied to build the table.
    const std::array<
        std::pair<const tk::TRef<NSLabelEx>*, const std::array<tk::TRef<NSLabelEx>, 16>*>, 3>
        subs{{{&prezbf3, &zbf3s}, {&prezbf4, &zbf4s}, {&prezbf5, &zbf5s}}};
    for (int32_t N = 3; N <= 5; ++N) {
        // Panes count from 3, hence the index N - 3. With m_nftnum = 4, entries 0 and 1 are
        // recoloured and the loop leaves at N = 5.
        if (m_nftnum < N) return;
        row(*subs[static_cast<size_t>(N - 3)].first, *subs[static_cast<size_t>(N - 3)].second);
    }
}
