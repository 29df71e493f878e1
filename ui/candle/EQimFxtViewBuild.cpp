// The chart view's construction steps after its field values: the security's
// class, the drawing view, the first pane geometry, the caption labels, the
// period bar, the indicator lists and defaults, the function labels, the two
// layout passes and the deferred cross-hair window; the breed label of the
// indicator defaults.
#include <algorithm>
#include <array>
#include <string>

#include "formula/MainCalcInterface.h"
#include "platform/ui/Font.h"
#include "ui/candle/DataFxtDetailComponent.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/PositionInfo.h"
#include "ui/config/ZbxxInfo.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimNSViewEx.h"
#include "ui/util/BreedType.h"
#include "ui/widgets/EFxtSegment.h"
#include "ui/widgets/EQimCrossView.h"
#include "ui/widgets/QimBaseViews.h"

namespace {

constexpr float kFunctionFont = 14;
constexpr float kSmallFunctionFont = 11;
constexpr int32_t kSegmentItemWidth = 89;
// Index of the daily title in the nine-title bar: two intraday and four minute titles fill 0 to 5.
constexpr int32_t kSelectedDay = 6;
constexpr double kButtonBorder = 0.5;

// Keeps empty pieces: "A,,B" gives three pieces, a trailing comma adds an empty last one, and an
// empty text gives a single empty piece.
std::vector<std::string> SplitAtComma(const std::string& text) {
    std::vector<std::string> out;
    size_t nStart = 0;
    while (nStart <= text.size()) {
        const size_t nComma = text.find(',', nStart);
        const size_t nEnd = nComma == std::string::npos ? text.size() : nComma;
        out.push_back(text.substr(nStart, nEnd - nStart));
        if (nComma == std::string::npos) break;
        nStart = nComma + 1;
    }
    return out;
}

tk::CSize ImageSize(const tk::TRef<tk::CImage>& p) {
    // A missing picture counts as 0 by 0, so the frame arithmetic that follows needs no null test.
    return p ? p->Size() : tk::CSize();
}

}  // namespace

// Returns the breed key that the indicator defaults are looked up by. The market class goes in
// directly; m_gglb is offered through the callback, and only for markets that IsHsjSc accepts. It
// reads m_gglb, so that field must be filled first.
std::string EQimFxtView::GetZBSys_BreedType(const std::string& code, int32_t nSetcode) const {
    (void)code;
    return zst::BreedKey(
        GetBigMarketType(static_cast<int16_t>(nSetcode)), [&]() -> std::optional<std::string> {
            // The app delegate answers when there is one; otherwise the static host function does.
            const bool bHsj = m_appDelegate != nullptr ? m_appDelegate->IsHsjSc(nSetcode)
                                                       : QimQuoteHosts::IsHsjSc(nSetcode);
            if (!bHsj) return std::nullopt;
            return m_gglb;
        });
}

// Builds the view in an order that later steps depend on: breed labels before indicator lists, a
// provisional geometry before the layout passes, and sub-views from back to front. SetFrame runs
// twice, once before and once after the function labels exist.
void EQimFxtView::BuildViews(const tk::CRect& frame) {
    QIMCoreSDKDelegateios* pSdk = m_SDKDelegate;
    const CustomSetting* pSet = m_custom.get();
    const float W = static_cast<float>(frame.size.width);
    const float H = static_cast<float>(frame.size.height);

    // The security's class, its breed label and tool lists.
    const int16_t nMarket = static_cast<int16_t>(m_nsetcode);
    // Comes first, because GetZBSys_BreedType may read m_gglb and GetBreedsArr takes it. The
    // resulting m_strbreedlb selects the common indicator list further down.
    m_gglb = pSdk != nullptr ? std::string(pSdk->GetBreedTypeStr3(nMarket, m_zqdm)) : "";
    m_strbreedlb = GetZBSys_BreedType(m_zqdm, m_nsetcode);
    m_vertbreedsarr = GetBreedsArr(m_gglb);

    // The drawing view, the first sub-view.
    auto pDraw = tk::MakeRef<DataFxtDrawViewEx>(tk::CRect(0, 0, W, H), eGetData, pSdk, m_bheriflag);
    pDraw->setM_pparent(this);
    pDraw->m_delegate = nullptr;
    drawView = pDraw;
    AddSubview(drawView);

    // The first pane geometry (the layout passes below replace it).
    perSecHeight = (H - 200 - 20) * 0.125F;
    perSecWidth = W / 3;
    drawWidth = W - 5 - 4;
    const float tH = titleHeight;
    // What remains after four title rows and the date row is cut into ten units: six for price,
    // two for volume, two for the indicator. With H = 500 and titles and date 20 each, pu is 40,
    // the panes start at 40, 280 and 380, and the last ends at 480, above the date row.
    const float pu = (H - 4 * tH - dateHeight) / 10;
    m_fPerUnitHeight = pu;
    kLineRect = tk::CRect(0, 2 * tH, drawWidth, 6 * pu);
    volRect = tk::CRect(0, 2 * tH + 6 * pu, drawWidth, 2 * pu + tH);
    zbRect = tk::CRect(0, 8 * pu + 3 * tH, drawWidth, 2 * pu + tH);
    zbIndex = 1;
    InfoRect = tk::CRect(0, 1, W - 2 * btnHeight, tH);
    // Without position data the field keeps the value it had.
    if (m_posInfo) m_dropcellheight = m_posInfo->Pop_News_Height();

    detailView = tk::MakeRef<DataFxtDetailComponent>(tk::CRect(), pSdk);
    m_bdrawrightflag = true;

    ggtiplabel = tk::MakeRef<NSLabelEx>(tk::CRect());
    ggtiplabel->setTextColor(eGetData ? std::optional<tk::CColor>(EQimGetData::GetNSColor(
                                            eGetData->Colorcfg().HQ_GRAPHCOLOR))
                                      : std::nullopt);
    ggtiplabel->setText(zst::F(""));
    ggtiplabel->setBackgroundColor(tk::CColor::Clear());
    ggtiplabel->setAlignment(zst::kAlignLeft);
    AddSubview(ggtiplabel);

    layoutLabel();
    pickIndex = 0;
    nSelectIndex = 0;
    m_bhave5zstflag = true;

    // The period bar.
    const bool bFen = pSet != nullptr && pSet->bminute_fen() != 0;
    static const std::array<const char*, 4> kFen{"5分", "15分", "30分", "60分"};
    static const std::array<const char*, 4> kM{"5M", "15M", "30M", "60M"};
    std::vector<std::string> titles{"分时", "五日"};
    // The setting changes only how the minute periods are written; their number and order are the
    // same, so the indexes hold for both.
    for (const char* p : bFen ? kFen : kM)
        titles.emplace_back(p);
    // Replaces the whole list, so with the middle period bar neither intraday nor minute titles
    // remain.
    if (m_bvert_midzq)
        titles = {"日线", "周线", "月线"};
    else
        titles.insert(titles.end(), {"日K", "周K", "月K"});
    m_zqsegment = tk::MakeRef<EFxtSegment>(tk::CRect(), false, titles, eGetData, kSelectedDay, 1,
                                           false, false, pSdk);
    m_zqsegment->m_delegate.Set(this);
    m_zqsegment->SetSegWidth(kSegmentItemWidth);
    m_zqsegment->bfillresetflag = true;
    m_zqsegment->SetFontSize(kSegmentFont);
    AddSubview(m_zqsegment);

    // Indicator name lists, the volume formula and unit.
    std::shared_ptr<ZbxxInfo> pZbxx = pSdk != nullptr ? pSdk->GetZbxxInfo() : nullptr;
    // An empty result, whether from a missing table or a breed without an entry, leads to the full
    // formula list of the engine.
    const std::string common = pZbxx ? pZbxx->GetFxtFtCyZb(m_strbreedlb).value_or("") : "";
    zbywArray.clear();
    zbnameArray.clear();
    if (!common.empty()) {
        for (std::string& piece : SplitAtComma(common)) {
            const tag_INDEXINFO* p = m_tcalc ? m_tcalc->FindFormula(0, piece.c_str()) : nullptr;
            // A code the engine does not know still gets an entry, with an empty name. zbywArray
            // and zbnameArray are read by the same index and must stay equally long.
            zbnameArray.push_back(p ? zst::EngineText(p->acName, sizeof p->acName) : "");
            // Moved only after the lookup above has used the text.
            zbywArray.push_back(std::move(piece));
        }
    } else if (m_tcalc != nullptr) {
        for (int32_t i = 0, n = m_tcalc->GetFormulaCount(0); i < n; ++i) {
            const tag_INDEXINFO* p = m_tcalc->GetFormulaAt(0, i);
            // Skipped for both arrays at once, which keeps codes and names paired.
            if (p == nullptr) continue;
            zbywArray.push_back(zst::EngineText(p->acCode, sizeof p->acCode));
            zbnameArray.push_back(zst::EngineText(p->acName, sizeof p->acName));
        }
    }
    if (m_tcalc != nullptr) {
        if (const tag_INDEXINFO* pVol = m_tcalc->FindFormula(0, "VOL"))
            m_nvolzbindex = pVol->nIndexNo;
    }
    m_fvolunit = 1;
    if (!m_zqdm.empty() && m_tcalc != nullptr)
        m_fvolunit = std::max(1.0F, m_tcalc->GetVolUnitOfSecurity(nMarket, m_zqdm.c_str()));

    // Default indicators: pane 1, 2, 3 to 5, then 0.
    SetInitZb(BreedDefault(1), 1);
    // Takes the pane count as it stands after pane 1 has its indicator and before the other panes
    // get theirs.
    m_nlastftnum = m_nftnum;
    for (int32_t nPane : {2, 3, 4, 5, 0})
        SetInitZb(BreedDefault(nPane), nPane);

    // First layout pass. The function labels are not made yet, so the same frame is applied again
    // at the end.
    SetFrame(frame);
    m_nzqzbindex = 0;

    // The function labels, in the order they overlap.
    const bool bFrame = pSet != nullptr && pSet->m_bZstFxtBtn_Frame() != 0;
    const auto back = m_ColourInfo ? m_ColourInfo->GGHQ4_LabBackColor() : std::nullopt;
    const auto text = m_ColourInfo ? m_ColourInfo->GGHQ4_LabTxtColor() : std::nullopt;
    const tk::TWeakRef<EQimFxtView> weak(this);
    // Makes one function label: text, colours, font and a click that runs pAction on the view. It
    // does not add the label, since the caller's AddSubview order decides what overlaps what.
    auto make = [&](const tk::CRect& r, const std::string& strText, std::optional<tk::CColor> bg,
                    std::optional<tk::CColor> fg, float fFont, void (EQimFxtView::*pAction)(),
                    float fAlpha, bool bFramed) {
        auto p = tk::MakeRef<NSLabelEx>(r);
        p->setText(strText);
        p->setBackgroundColor(std::move(bg));
        p->setTextColor(std::move(fg));
        p->setFont(tk::SystemFont(fFont));
        p->setAlignment(zst::kAlignCentre);
        p->setUserInteractionEnabled(true);
        p->initWithTarget(this, [weak, pAction](tk::CView*) {
            // The click holds the view weakly, so a label that outlives it does nothing; while the
            // action runs, v keeps the view alive.
            if (tk::TRef<EQimFxtView> v = weak.Get()) (v.get()->*pAction)();
        });
        // An alpha of 0 creates the label hidden.
        if (fAlpha == 0) p->setAlpha(0);
        // Both the label and the setting must ask for the frame; the border then replaces the
        // background colour passed in.
        if (bFramed && bFrame) {
            p->setBackgroundColor(tk::CColor::Clear());
            p->SetBorderColor1(m_ColourInfo ? m_ColourInfo->GGHQ4_BtnFrameColor2() : std::nullopt,
                               kButtonBorder);
        }
        return p;
    };
    const tk::CRect def(5.5, 0, 100, 33);
    const tk::CColor clear = tk::CColor::Clear();
    m_prelabel = make(def, "上一只", back, text, kFunctionFont, &EQimFxtView::OnPreClick, 1, false);
    AddSubview(m_prelabel);
    m_nextlabel =
        make(def, "下一只", back, text, kFunctionFont, &EQimFxtView::OnNextClick, 1, false);
    AddSubview(m_nextlabel);
    // Added after the two step labels and so above them; OnClickAlpha brings those that are shown
    // back to the front. It starts as OnClickAlpha leaves it, with an empty frame and alpha 0.
    m_alphaView = tk::MakeRef<QimAlphaView>(tk::CRect());
    m_alphaView->SetBackgroundColor(tk::CColor::Rgb(0, 0, 0, 0.2));
    m_alphaView->m_delegate = this;
    m_alphaView->SetAlphaValue(0);
    AddSubview(m_alphaView);

    const tagEQIMCLRCFG* pCfg = eGetData ? &eGetData->Colorcfg() : nullptr;
    auto cfg = [&](const _EQIMCOLORREF tagEQIMCLRCFG::*pField) -> std::optional<tk::CColor> {
        // Without colour settings the label gets no colour at all instead of a default one.
        if (pCfg == nullptr) return std::nullopt;
        return EQimGetData::GetNSColor(pCfg->*pField);
    };
    m_zqlabel = make(def, m_strzq, cfg(&tagEQIMCLRCFG::HQ_FXTZQSEG_BACKCOLOR2),
                     cfg(&tagEQIMCLRCFG::HQ_FXTZQSEG_TXTCOLOR2), kFunctionFont,
                     &EQimFxtView::OnZqClick, 1, false);
    {
        tk::TRef<tk::CImage> pTria = pSdk ? pSdk->GetQimSkinImg2("QimCore", "vtria") : nullptr;
        const tk::CSize img = ImageSize(pTria);
        const float fIos = pSet != nullptr ? pSet->fiosversion() : 0;
        // Measured with the font that make has just set; the triangle and the underline are both
        // placed by this size.
        const tk::CSize ts =
            QimNSString::sizeWithMyFont(m_zqlabel->text(), &*m_zqlabel->font(), fIos);
        const tk::CRect L = m_zqlabel->Frame();
        const double fEdge = m_posInfo ? m_posInfo->GGHQ2_Edge() : 0;
        // The lower edge of the triangle meets that of the centred text: with text 17 high in a
        // label of 33 the text ends at 25, so a picture 6 high starts at 19.
        auto pTriaView = tk::MakeRef<QimNSImageView>(
            tk::CRect(L.size.width - (img.width + fEdge) / 2,
                      (ts.height + L.size.height) / 2 - img.height, img.width, img.height));
        pTriaView->SetImage(pTria);
        // The tag is how OnClickAlpha and RecolourFunctionLabels find the triangle again, as no
        // field keeps it.
        pTriaView->SetTag(kTagZqTriangle);
        // The text width plus 10, but no wider than the label: text of 60 in a label of 100 gives
        // a line of 70 starting at 15.
        const float w =
            std::min(static_cast<float>(ts.width + 10), static_cast<float>(L.size.width));
        auto pLine =
            tk::MakeRef<tk::CView>(tk::CRect((L.size.width - w) / 2, L.size.height - 1, w, 1));
        pLine->SetTag(kTagZqUnderline);
        pLine->SetBackgroundColor(tk::CColor::Clear());
        m_zqlabel->AddSubview(pTriaView);
        m_zqlabel->AddSubview(pLine);
        QimNSViewEx::bringSubviewToFront(*m_zqlabel, pTriaView.get());
    }
    AddSubview(m_zqlabel);

    // The extra periods (the breed's own with the middle period bar).
    m_fzarr = platform::CValue::Array();
    m_fzhtmlarr = platform::CValue::Array();
    m_fzvaluearr = platform::CValue::Array();
    if (!m_bvert_midzq) {
        for (const char* p : {"1分", "120分", "季K", "年K"})
            m_fzarr.Append(platform::CValue::Text(p));
        for (const char* p : {"LAB_FXT_1", "LAB_FXT_120", "LAB_FXT_3Y", "LAB_FXT_12Y"})
            m_fzhtmlarr.Append(platform::CValue::Text(p));
        // Keeps the value list as long as the others; OnSelFz sets entries 0 to 3 itself and does
        // not read these values.
        for (int i = 0; i < 4; ++i)
            m_fzvaluearr.Append(platform::CValue::Text("0"));
    }

    m_zblabel = make(def, "指标", back, text, kFunctionFont, &EQimFxtView::OnZbClick, 1, false);
    AddSubview(m_zblabel);
    // A clear label with the same click action as m_fqlabel, added first so that it lies beneath.
    // The overlay, index name and adjustment labels all come in such pairs.
    m_fqlabelBack =
        make(def, "", clear, text, kSmallFunctionFont, &EQimFxtView::OnFqClick, 0, false);
    AddSubview(m_fqlabelBack);
    // fqFlag is used as an index unchecked here, so it must already be a valid position in
    // fqArray.
    m_fqlabel = make(def, fqArray[static_cast<size_t>(fqFlag)], back, text, kSmallFunctionFont,
                     &EQimFxtView::OnFqClick, 0, true);
    AddSubview(m_fqlabel);
    m_laylabelBack =
        make(def, "", clear, text, kSmallFunctionFont, &EQimFxtView::OnLayClick, 0, false);
    AddSubview(m_laylabelBack);
    m_laylabel = make(tk::CRect(5.5, 0, 80, 33), "叠加", back, text, kSmallFunctionFont,
                      &EQimFxtView::OnLayClick, 0, true);
    AddSubview(m_laylabel);
    m_zsnamelabelBack =
        make(def, "", clear, text, kSmallFunctionFont, &EQimFxtView::OnLayNameClick, 0, false);
    AddSubview(m_zsnamelabelBack);
    // Gets a clear background in the framed look but no border, so the choice is made here and
    // bFramed is false.
    m_zsnameLabel = make(def, "", bFrame ? std::optional<tk::CColor>(clear) : back, text,
                         kSmallFunctionFont, &EQimFxtView::OnLayNameClick, 0, false);
    m_zsnameLabel->SetTag(kTagZsName);
    AddSubview(m_zsnameLabel);
    m_chiplabel = make(tk::CRect(5.5, 0, 55, 33), "筹码    ", back, text, kSmallFunctionFont,
                       &EQimFxtView::OnChipClick, 0, true);
    {
        tk::TRef<tk::CImage> pShow = pSdk ? pSdk->GetQimSkinImg2("QimCore", "chip_show") : nullptr;
        tk::TRef<tk::CImage> pHide = pSdk ? pSdk->GetQimSkinImg2("QimCore", "chip_hide") : nullptr;
        // Both pictures share this frame, which is sized by the one for showing; a picture 10 wide
        // starts at 42, 3 short of the label's right edge.
        const tk::CSize img = ImageSize(pShow);
        const tk::CRect L = m_chiplabel->Frame();
        auto pChip = tk::MakeRef<QimNSImageView>(
            tk::CRect(55 - img.width - 3, (L.size.height - img.height) / 2, img.width, img.height));
        // The picture shows what a click would do: with the chips on, it is the one for hiding.
        pChip->SetImage(m_bmobilechipflag ? pHide : pShow);
        pChip->SetTag(kTagChipImage);
        m_chiplabel->AddSubview(pChip);
        QimNSViewEx::bringSubviewToFront(*m_chiplabel, pChip.get());
    }
    AddSubview(m_chiplabel);
    m_hplabel = make(def, "", back, text, kHpFont, &EQimFxtView::OnHpClick, 0, true);
    m_hplabel->SetTag(kTagHp);
    AddSubview(m_hplabel);

    // Second layout pass, now that the function labels and their tags exist.
    SetFrame(frame);

    // The cross-hair window a moment later (held weakly).
    tk::CRunLoop::Main().ScheduleTimer(kRedrawDelay, false, [weak](tk::CTimer&) {
        // If the view is gone when the timer fires, nothing happens.
        if (tk::TRef<EQimFxtView> p = weak.Get()) p->GenFxtCross();
    });
}

void EQimFxtView::GenFxtCross() {
    // Makes the window once; a later call, such as the timer's after an earlier one, changes
    // nothing.
    if (fxtCross) return;
    // Takes its place and the pane rectangles below from the current geometry, so the panes must
    // have been laid out before this runs.
    auto pCross = tk::MakeRef<EQimCrossView>(
        tk::CRect(kLineRect.origin.x, kLineRect.origin.y, kLineRect.size.width, GetCrossHeight()),
        perSecHeight, eGetData, m_SDKDelegate, m_bheriflag);
    pCross->m_btwomode = m_btwomode;
    pCross->titleHeight = titleHeight;
    pCross->topRect = kLineRect;
    pCross->midRect = volRect;
    pCross->btmRect = zbRect;
    pCross->f3Rect = zbf3Rect;
    pCross->f4Rect = zbf4Rect;
    pCross->f5Rect = zbf5Rect;
    pCross->typeFlag = EQimCrossView::kTypeFxt;
    pCross->m_crossdelegate.Set(this);
    // An index always passes 0 here; other securities pass their own flag.
    pCross->nxsflag = currInfo.zsflag ? 0 : currInfo.xsflag;
    // Half the bar width: bars 8 wide give 4.
    pCross->dPer = m_dWidth * 0.5F;
    fxtCross = pCross;
    AddSubview(fxtCross);
    setShowStyle(m_nShowStyle);
    // The window was just added on top of all other sub-views, so the stacking order is restored
    // last.
    BringSubViews();
}

// Gives the existing labels fresh colours without rebuilding them. It repeats the choices
// BuildViews made for each label, so a label added or changed there has to be matched here.
void EQimFxtView::RecolourFunctionLabels() {
    const bool bFrame = m_custom && m_custom->m_bZstFxtBtn_Frame() != 0;
    const auto back = m_ColourInfo ? m_ColourInfo->GGHQ4_LabBackColor() : std::nullopt;
    const auto text = m_ColourInfo ? m_ColourInfo->GGHQ4_LabTxtColor() : std::nullopt;
    const std::optional<tk::CColor> clear = tk::CColor::Clear();
    // As made: the framed look keeps a clear background inside its border.
    auto colour = [&](const tk::TRef<NSLabelEx>& p, bool bBack, bool bFramed) {
        // Labels not made yet are passed over, so this can also run before BuildViews.
        if (!p) return;
        p->setTextColor(text);
        if (bFramed && bFrame) {
            p->setBackgroundColor(clear);
            p->SetBorderColor1(m_ColourInfo ? m_ColourInfo->GGHQ4_BtnFrameColor2() : std::nullopt,
                               kButtonBorder);
        } else {
            p->setBackgroundColor(bBack ? back : clear);
        }
    };
    // The three groups mirror the arguments given to make: background without frame, background
    // with optional frame, and the clear labels that lie beneath others.
    for (const tk::TRef<NSLabelEx>* p : {&m_prelabel, &m_nextlabel, &m_zblabel})
        colour(*p, true, false);
    for (const tk::TRef<NSLabelEx>* p : {&m_fqlabel, &m_laylabel, &m_chiplabel, &m_hplabel})
        colour(*p, true, true);
    for (const tk::TRef<NSLabelEx>* p : {&m_fqlabelBack, &m_laylabelBack, &m_zsnamelabelBack})
        colour(*p, false, false);
    // Same choice as in BuildViews: clear in the framed look, otherwise the common background,
    // with no border in either.
    colour(m_zsnameLabel, !bFrame, false);
    // The period label's triangle is a picture of the skin.
    if (m_zqlabel && m_SDKDelegate != nullptr) {
        // The tag lookup returns a plain view; the cast yields null if there is none or it is no
        // image view, and the picture is then left alone.
        if (auto* pTria = dynamic_cast<QimNSImageView*>(m_zqlabel->ViewWithTag(kTagZqTriangle))) {
            tk::TRef<tk::CImage> img = m_SDKDelegate->GetQimSkinImg2("QimCore", "vtria");
            pTria->SetImage(img.get());
        }
    }
}
