// The chart view's state: construction, the caption labels, the breed key,
// the update protocol and release. The layout, mapping, paint and data
// halves live in the other EQimZstView*.cpp files.
#include "ui/intraday/EQimZstView.h"

#include "formula/MainCalcInterface.h"
#include "platform/ui/Font.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/PositionInfo.h"
#include "ui/config/ZbxxInfo.h"
#include "ui/intraday/DataDetailComponent.h"
#include "ui/intraday/ZstDelegate.h"
#include "ui/intraday/ZstIndicatorCalc.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimNSExtendedImage.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimNSViewEx.h"
#include "ui/util/BreedType.h"

namespace {

constexpr const char* kFlagFolder = "QimController_Resource";
constexpr float kLabelFontSize = 14;
constexpr float kCaptionFontSize = 12;
constexpr double kCloseSide = 32;
constexpr double kBrkfFullSide = 25;
constexpr double kDetailWidth = 80;
constexpr double kDetailHeight = 280;
constexpr int kCaptionLabelCount = 17;
constexpr int32_t kDefaultPaneCount = 5;

// Indexes drawn with the lead line, in their fixed order.
const std::vector<std::string>& LeadIndexCodes() {
    static const std::vector<std::string> codes = {
        "000016", "000010", "000905", "000017", "999999", "999998", "999997", "000001", "000002",
        "000003", "000300", "000903", "399106", "399905", "399107", "399108", "399001", "399002",
        "399003", "399101", "399006", "399004", "399100", "399300", "399903", "399102", "000688"};
    return codes;
}

std::vector<std::string> SplitAtComma(const std::string& text) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    size_t nStart = 0;
    for (;;) {
        const size_t nComma = text.find(',', nStart);
        pieces.push_back(text.substr(nStart, nComma - nStart));
        if (nComma == std::string::npos) break;
        nStart = nComma + 1;
    }
    return pieces;
}

std::vector<std::string> PeriodTitles(bool bFen, bool bQqbd) {
    const char* t5 = bFen ? "5分" : "5M";
    const char* t15 = bFen ? "15分" : "15M";
    const char* t30 = bFen ? "30分" : "30M";
    const char* t60 = bFen ? "60分" : "60M";
    if (bQqbd) return {"分时", "五日", t5, t15, t30, t60, "日K", "标的", "周K"};
    return {"分时", "五日", t5, t15, t30, t60, "日K", "周K", "月K"};
}

tk::CSize ImageSize(const tk::TRef<tk::CImage>& pImage) {
    return pImage ? pImage->Size() : tk::CSize();
}

}  // namespace

EQimZstView::EQimZstView(const tk::CRect& frame, float fTitleHeight, float fTitleFont,
                         float fBtnFont, std::shared_ptr<EQimGetData> getdata,
                         QIMCoreSDKDelegateios* pSdk, const std::string& zqdm, int32_t nSetcode,
                         bool bHeriflag, bool bQqbdflag, bool bGgflag)
    : tk::CView(frame) {
    // 1. Services.
    if (auto* pCore = dynamic_cast<QimCore*>(pSdk)) m_appDelegate = pCore->maccoresdk();
    m_SDKDelegate = pSdk;
    m_custom = pSdk ? pSdk->GetCustomSetting() : nullptr;
    if (!m_custom) m_custom = std::make_shared<CustomSetting>();
    if (pSdk) {
        m_ColourInfo = bHeriflag && !m_custom->m_bbwflag_heri() ? pSdk->GetColorInfo_Black()
                                                                : pSdk->GetColorInfo();
        m_posInfo = pSdk->GetPosInfo();
    }
    if (!m_posInfo) m_posInfo = std::make_shared<PositionInfo>();
    eGetData = std::move(getdata);

    // 2. Plain fields.
    m_bheriflag = bHeriflag;
    m_bqqbdflag = bQqbdflag;
    m_bggflag = bGgflag;
    m_zqdm = zqdm;
    m_nsetcode = nSetcode;
    titleHeight = fTitleHeight;
    titleFont = fTitleFont;
    btnFont = fBtnFont;
    m_bshowabjhjj = m_custom->bJhjj_showflag() != 0;
    m_nftmaxindex = m_custom->nftmaxindex_zst();
    m_nlrflag = m_custom->m_bzstinitlrflag() ? m_custom->nzstlrflag() : 1;
    m_nlrflag2 = m_custom->m_bzstinitlrflag2() ? m_custom->nzstlrflag2() : 2;
    SetBackgroundColor(tk::CColor::Clear());

    // 3. Margins and units.
    viewWidth = static_cast<int32_t>(frame.size.width);
    viewHeight = static_cast<int32_t>(frame.size.height);
    perSecHeight = static_cast<float>(
        (static_cast<double>(viewHeight) - 2.0 * titleHeight - static_cast<double>(m_fbotblank)) /
        (m_bhideftflag ? 4.0 : 6.0));
    perSecWidth =
        (static_cast<float>(viewWidth) - static_cast<float>(m_nleftblank) - m_nrightblank) / 6.0F;

    // 4. Collections.
    m_MinuteData.reserve(kMinuteCapacity);
    m_MinuteData_LayZs.reserve(kMinuteCapacity);
    m_JhjjData.reserve(kJhjjCapacity);
    m_PzxhData.reserve(kSignalCapacity);
    m_5zstans.jyminlen = 240;

    // 6. Lead-line indexes.
    m_lxzsarr = LeadIndexCodes();

    // 7. Call-auction proportions (the settings keep njhjjrate at 2 or more).
    const double fRate = m_custom->njhjjrate();
    m_ftotalnum = static_cast<float>(fRate * 6.0 / (fRate - 1.0));
    m_fbaserate = m_ftotalnum - 6;

    // 8. Security identity.
    if (pSdk) {
        m_gglb = std::string(pSdk->GetBreedTypeStr3(static_cast<int16_t>(nSetcode), zqdm));
        m_zqlb = std::string(pSdk->GetZqTypeStr4(static_cast<int16_t>(nSetcode), zqdm));
    }
    m_bkcbflag = m_gglb == "KCB" || m_gglb == "CYB";
    m_strbreedlb = GetZBSys_BreedType(zqdm, nSetcode);

    // 9. Common indicators.
    std::shared_ptr<ZbxxInfo> pZbxx = pSdk ? pSdk->GetZbxxInfo() : nullptr;
    m_zstzbarr.reserve(kZbListCapacity);
    if (pZbxx) {
        for (std::string& piece : SplitAtComma(pZbxx->GetZstFtCyZb(m_strbreedlb).value_or("")))
            m_zstzbarr.push_back(std::move(piece));
    }
    m_tcalc = pSdk ? pSdk->GetTCalc() : nullptr;

    // 10. Default indicators, panes 2, 1, 0, 3, 4, 5.
    const int32_t k = m_bggflag ? kDefaultPaneCount : m_custom->nftnum_zst();
    if (pZbxx) {
        if (k >= 2) SetInitZb(pZbxx->GetZstFtZb_Def(m_strbreedlb).value_or(""), 2);
        SetInitZb(m_custom->m_bxcssxsflag() ? std::string("VOL")
                                            : pZbxx->GetZstFt1Zb_Def(m_strbreedlb).value_or(""),
                  1);
        SetInitZb(pZbxx->GetZstZtZb_Def(m_strbreedlb).value_or(""), 0);
        if (k >= 3) SetInitZb(pZbxx->GetZstFt3Zb_Def(m_strbreedlb).value_or(""), 3);
        if (k >= 4) SetInitZb(pZbxx->GetZstFt4Zb_Def(m_strbreedlb).value_or(""), 4);
        if (k >= 5) SetInitZb(pZbxx->GetZstFt5Zb_Def(m_strbreedlb).value_or(""), 5);
    }
    if (m_tcalc) {
        if (const tag_INDEXINFO* pVol = m_tcalc->FindFormula(0, "VOL"))
            m_nvolzbindex = pVol->nIndexNo;
    }

    // 11.
    layoutLabel();
    GenZbName();
    nlastsecwidth = -1;

    // 12-13. "周期", "上一只", "下一只".
    const tk::TWeakRef<EQimZstView> weak(this);
    auto makeTitleLabel = [&](const char* pszText, void (EQimZstView::*pAction)()) {
        auto pLabel = tk::MakeRef<NSLabelEx>(tk::CRect(5.5, 0, 100, 33));
        pLabel->setText(pszText);
        if (m_ColourInfo) {
            pLabel->setBackgroundColor(m_ColourInfo->GGHQ4_LabBackColor());
            pLabel->setTextColor(m_ColourInfo->GGHQ4_LabTxtColor());
        }
        pLabel->setFont(tk::SystemFont(kLabelFontSize));
        pLabel->setAlignment(zst::kAlignCentre);
        pLabel->setUserInteractionEnabled(true);
        pLabel->initWithTarget(this, [weak, pAction](tk::CView*) {
            if (tk::TRef<EQimZstView> pView = weak.Get()) (pView.get()->*pAction)();
        });
        return pLabel;
    };
    m_zqlabel = makeTitleLabel("周期", &EQimZstView::OnZqClick);
    {
        tk::TRef<tk::CImage> pTria = pSdk ? pSdk->GetQimSkinImg2("QimCore", "vtria") : nullptr;
        const tk::CSize img = ImageSize(pTria);
        const tk::CSize text = QimNSString::sizeWithMyFont(m_zqlabel->text(), &*m_zqlabel->font(),
                                                           m_custom->fiosversion());
        const tk::CRect label = m_zqlabel->Frame();
        auto pTriaView = tk::MakeRef<QimNSImageView>(
            tk::CRect(label.size.width - (img.width + m_posInfo->GGHQ2_Edge()) / 2,
                      (label.size.height + text.height) / 2 - img.height, img.width, img.height));
        pTriaView->SetImage(pTria);
        pTriaView->SetTag(kTagZqTriangle);
        m_zqlabel->AddSubview(pTriaView);
        AddSubview(m_zqlabel);
        QimNSViewEx::bringSubviewToFront(*m_zqlabel, pTriaView);
    }
    m_prelabel = makeTitleLabel("上一只", &EQimZstView::OnPreClick);
    AddSubview(m_prelabel);
    m_nextlabel = makeTitleLabel("下一只", &EQimZstView::OnNextClick);
    AddSubview(m_nextlabel);

    // 14-15. The period segment bar, hidden.
    m_bhave5zstflag = true;
    m_zqsegment = tk::MakeRef<EFxtSegment>(tk::CRect(), false,
                                           PeriodTitles(m_custom->bminute_fen() != 0, m_bqqbdflag),
                                           eGetData, 0, 1, false, false, pSdk);
    m_zqsegment->m_delegate.Set(this);
    m_zqsegment->bscrollflag = true;
    m_zqsegment->SetAlpha(0);
    m_zqsegment->bfillresetflag = true;
    m_zqsegment->SetFontSize(static_cast<int32_t>(kLabelFontSize));
    AddSubview(m_zqsegment);
    InitFzList();

    // 16. The first layout pass, then the caption labels.
    SetFrame(frame);
    titleArray.reserve(kZbListCapacity);
    initTitleArray();
    m_AnalyseData.clear();
    m_ZbData.clear();
    m_ZbDataMid.clear();
    m_ZbDataTop.clear();
    m_ZbDataf3.clear();
    m_ZbDataf4.clear();
    m_ZbDataf5.clear();

    auto makeImageButton = [&](tk::TRef<tk::CImage> pImage, const tk::CRect& r, int nTag,
                               float fAlpha, void (EQimZstView::*pAction)()) {
        auto pView = tk::MakeRef<QimNSImageView>(r);
        pView->SetImage(pImage);
        pView->SetTag(nTag);
        pView->setAlpha(fAlpha);
        pView->setUserInteractionEnabled(true);
        pView->initWithTarget(this, [weak, pAction](tk::CView*) {
            if (tk::TRef<EQimZstView> p = weak.Get()) (p.get()->*pAction)();
        });
        AddSubview(pView);
        return pView;
    };
    auto skinImage = [&](const char* pszFolder, const char* pszName) -> tk::TRef<tk::CImage> {
        return pSdk ? pSdk->GetQimSkinImg2(pszFolder, pszName) : nullptr;
    };

    // 17. Day arrows, only when the "kleft" image exists.
    if (!pkleftview) {
        if (tk::TRef<tk::CImage> pLeft = skinImage("QimCore", "kleft")) {
            const double s = GetNoffset2() - 4;
            pkleftview =
                makeImageButton(pLeft, tk::CRect(0, 0, s, s), kTagKLeft, 0, &EQimZstView::OnKLeft);
            pkrightview = makeImageButton(skinImage("QimCore", "kright"), tk::CRect(0, 0, s, s),
                                          kTagKRight, 0, &EQimZstView::OnKRight);
        }
    }

    // 18. Full-screen button.
    if (!pfullview) {
        tk::TRef<tk::CImage> pFull = skinImage("QimCore", "fullscreen");
        const tk::CSize img = ImageSize(pFull);
        m_fullviewrect = m_custom->bbrkfflag() ? tk::CRect(0, 0, kBrkfFullSide, kBrkfFullSide)
                                               : tk::CRect(0, 0, static_cast<float>(img.width),
                                                           static_cast<float>(img.height));
        pfullview =
            makeImageButton(pFull, m_fullviewrect, kTagFullScreen, 1, &EQimZstView::OnFullScreen);
    }

    // 19. The detail box, made but not added.
    detailShowFlag = false;
    detailComponent = tk::MakeRef<DataDetailComponent>(
        tk::CRect(0, viewHeight - kDetailHeight, kDetailWidth, kDetailHeight), pSdk);

    // 20. After-hours button.
    if (!m_kcbphview) {
        tk::TRef<tk::CImage> pKcb = skinImage("QimCore", "kcbphimg");
        const tk::CSize img = ImageSize(pKcb);
        m_kcbphviewrect =
            tk::CRect(0, 0, static_cast<float>(img.width), static_cast<float>(img.height));
        m_kcbphview =
            makeImageButton(pKcb, m_kcbphviewrect, kTagKcbPh, 0, &EQimZstView::OnKcbPhView);
    }

    // 21. The six own-stock badges of the broker edition, hidden.
    if (m_custom->bbrkfflag()) {
        static const std::pair<const char*, int> kFlags[] = {
            {"zxg_flag_r", kTagFlagR},     {"zxg_flag_q", kTagFlagQ},
            {"zxg_flag_hk", kTagFlagHk},   {"zxg_flag_us", kTagFlagUs},
            {"zxg_flag_new", kTagFlagNew}, {"zxg_flag_newest", kTagFlagNewest}};
        for (const auto& [pszName, nTag] : kFlags) {
            tk::TRef<tk::CImage> pFlag = skinImage(kFlagFolder, pszName);
            const tk::CSize img = ImageSize(pFlag);
            auto pView = tk::MakeRef<QimNSImageView>(tk::CRect(0, 9, img.width, img.height));
            pView->SetImage(pFlag);
            pView->SetTag(nTag);
            pView->setAlpha(0);
            AddSubview(pView);
        }
    }

    // 22. The menu, and the cross-hair window a moment later.
    ResetMenu();
    m_crosstimer = tk::CRunLoop::Main().ScheduleTimer(kCrossDelay, false, [weak](tk::CTimer&) {
        if (tk::TRef<EQimZstView> p = weak.Get()) p->GenZstCross();
    });

    // 23. Observers.
    AddObservers();
    // A cursor move repaints strips of the chart: they come from the
    // picture of the day, drawn again only when the view is marked (new
    // minutes, a resize, a scheme, a layout through Display).
    SetKeepsImage(true);
}

EQimZstView::~EQimZstView() {
    predealloc();
    if (m_crosstimer) m_crosstimer->Invalidate();
    m_crosstimer.reset();
    RemoveObservers();
    if (m_zqsegment) m_zqsegment->PreRemove();
}

void EQimZstView::AddObservers() {
    tk::CNotificationCenter& centre = tk::CNotificationCenter::Default();
    const tk::TWeakRef<EQimZstView> weak(this);
    auto bind = [weak](void (EQimZstView::*pHandler)(const tk::CNotification&)) {
        return [weak, pHandler](const tk::CNotification& n) {
            if (tk::TRef<EQimZstView> p = weak.Get()) (p.get()->*pHandler)(n);
        };
    };
    centre.AddObserver(this, kMsgGgHqTitle, nullptr, bind(&EQimZstView::OnGgHqTitle));
    centre.AddObserver(this, kMsgAddGroup, nullptr, bind(&EQimZstView::OnAddGroup));
    centre.AddObserver(this, kMsgDelGroup, nullptr, bind(&EQimZstView::OnDelGroup));
    centre.AddObserver(this, kMsgZxgChange, nullptr, bind(&EQimZstView::OnZxgChange));
    centre.AddObserver(this, kMsgBaseHq, nullptr, bind(&EQimZstView::OnHqBaseInfo));
}

void EQimZstView::RemoveObservers() {
    tk::CNotificationCenter::Default().RemoveObserver(this);
}

void EQimZstView::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    m_rect = frame;
    m_mmpwidth = m_posInfo->HP_Width1() * static_cast<float>(frame.size.width);
    OnReSize();
}

void EQimZstView::initTitleArray() {
    titleArray.clear();
    const bool bColours = eGetData != nullptr;
    const tagEQIMCLRCFG cfg = bColours ? eGetData->colorcfg() : tagEQIMCLRCFG{};
    auto colour = [&](const _EQIMCOLORREF& c) -> std::optional<tk::CColor> {
        if (!bColours) return std::nullopt;
        return EQimGetData::GetNSColor(c);
    };
    auto make = [&](const _EQIMCOLORREF& text) {
        auto pLabel = tk::MakeRef<NSLabelEx>(tk::CRect());
        pLabel->setFont(tk::SystemFont(kCaptionFontSize));
        pLabel->setText("");
        pLabel->setBackgroundColor(tk::CColor::Clear());
        pLabel->setAlignment(zst::kAlignLeft);
        pLabel->setTextColor(colour(text));
        AddSubview(pLabel);
        return pLabel;
    };
    auto caption = [&](int n) {
        tk::TRef<NSLabelEx> pLabel;
        if (n <= 11) {
            pLabel = make(cfg.HQ_GRAPHCOLOR);
        } else if (n == 12 || n == 13) {
            pLabel = make(cfg.HQ_FXTZQSEG_TXTCOLOR2);
            pLabel->setBackgroundColor(
                colour(n == 12 ? cfg.HQ_FXTZQSEG_BACKCOLOR2 : cfg.HQ_FXTZQSEG_LINECOLOR));
            pLabel->setAlignment(zst::kAlignCentre);
        } else {
            pLabel = make(cfg.HQ_LEVELCOLOR);
        }
        titleArray.push_back(pLabel);
    };
    caption(0);
    lOpen = make(cfg.HQ_LEVELCOLOR);
    caption(1);
    lHigh = make(cfg.HQ_LEVELCOLOR);
    caption(2);
    lLow = make(cfg.HQ_LEVELCOLOR);
    for (int n = 3; n < kCaptionLabelCount; ++n)
        caption(n);
    lClose = make(cfg.HQ_LEVELCOLOR);

    if (!closeButton) {
        closeButton = tk::MakeRef<tk::CButton>(
            tk::CRect(viewWidth - kCloseSide, 0, kCloseSide, kCloseSide), "");
        closeButton->SetButtonType(tk::kButtonToggle);
        const tk::TWeakRef<EQimZstView> weak(this);
        closeButton->SetAction([weak](tk::CControl*) {
            if (tk::TRef<EQimZstView> p = weak.Get()) p->OnExitFullScreen();
        });
        closeButton->SetAlpha(0);
        tk::TRef<tk::CImage> pClose = QimNSExtendedImage::QimimageNamed("sclose");
        const tk::CSize img = ImageSize(pClose);
        auto pImage = tk::MakeRef<QimNSImageView>(tk::CRect(
            (kCloseSide - img.width) / 2, (kCloseSide - img.height) / 2, img.width, img.height));
        pImage->SetImage(pClose);
        pImage->SetTag(kTagCloseImage);
        closeButton->AddSubview(pImage);
        AddSubview(closeButton);
    }
}

std::string EQimZstView::GetZBSys_BreedType(const std::string& code, int32_t nSetcode) {
    (void)code;
    return zst::BreedKey(GetBigMarketType(static_cast<int16_t>(nSetcode)),
                         [&]() -> std::optional<std::string> {
                             if (m_appDelegate && m_appDelegate->IsHsjSc(nSetcode)) return m_gglb;
                             return std::nullopt;
                         });
}

bool EQimZstView::IsNoJhjjAndLayflag() {
    const bool a = IsJhjjFlag2();
    bool lay = false;
    if (!m_bduorzst && !m_bhisflag)
        lay = m_custom->blayzs_gnflag() && IsRightLay2() && !m_bdpydflag;
    if (a || lay) return false;
    return m_custom->bbrkfflag() || (!m_bqimvertmode && !m_bheriflag);
}

void EQimZstView::preUpdate() {
    m_bupdateflag = false;
}

void EQimZstView::BeginUpdate() {
    m_bupdateflag = true;
    if (m_pretimer) m_pretimer->Invalidate();
    const tk::TWeakRef<EQimZstView> weak(this);
    m_pretimer = tk::CRunLoop::Main().ScheduleTimer(kUpdateInterval, true, [weak](tk::CTimer&) {
        if (tk::TRef<EQimZstView> p = weak.Get()) p->BringFront();
    });
    SetNeedsDisplay();
}

void EQimZstView::BringFront() {
    if (m_bupdateflag) return;
    if (m_pretimer) m_pretimer->Invalidate();
    m_pretimer.reset();
    OnReSize();
}

void EQimZstView::OnFullScreen() {
    CloseZstCrosss();
    CacheViewImg(false);
    if (m_delegate) m_delegate->OnZstSingleClick();
}

void EQimZstView::UpdateSmallQimVert() {
    if (!m_bqimvertmode || !m_bsmallqimvertflag) return;
    m_bftmaxflag = true;
    m_nftmaxindex = 1;
    if (m_custom->bbrkfflag() && m_midzblabel) {
        m_midzblabel->SetBorderColor1(m_midzblabel->borderColor(), 0);
        if (tk::CView* pMarker = m_midzblabel->ViewWithTag(kTagMidZbMarker))
            pMarker->RemoveFromSuperview();
    }
}

void EQimZstView::predealloc() {
    if (m_pretimer) m_pretimer->Invalidate();
    m_pretimer.reset();
    titleArray.clear();
    {
        std::lock_guard<std::mutex> lock(dataCondition);
        m_MinuteData.clear();
        m_MinuteData_LayZs.clear();
        m_JhjjData.clear();
    }
    m_PzxhData.clear();
    m_pzxhdict = platform::CValue::Dictionary();
    m_AnalyseData.clear();
    m_ZbData.clear();
    m_ZbDataMid.clear();
    m_ZbDataTop.clear();
    m_ZbDataf3.clear();
    m_ZbDataf4.clear();
    m_ZbDataf5.clear();
    m_mmpview = nullptr;
    m_segview = nullptr;
    m_tickview = nullptr;
    // The formula engine's quote snapshot goes with the view.
    ZstSetCalcSnapshot(nullptr);
}
