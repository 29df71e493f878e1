// The second half of the layout pass: where the small labels on the chart
// stand. PlaceTopLabels puts the call-auction caption and the overlaid
// index's labels (before the time axis and the legends are laid out);
// PlaceScaleLabels puts the scale labels, the volume and open-interest
// captions, the level-2 switch, the full-screen button, the after-hours view
// and the index name (after them). Only frames, visibility, alignment, fixed
// texts and one font change here; the value texts come from the scales.
//
// A label or view that does not exist counts as having the zero frame.
#include <cmath>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/TextMeasurer.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstShared.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimNSViewEx.h"
#include "ui/util/QimUtil.h"

namespace {

constexpr double kBarHeight = 17;
constexpr double kJhjjWide = 55;
constexpr double kJhjjNarrow = 45;
constexpr double kScaleWidth = 150;
constexpr double kCaptionX = 19;
constexpr double kCaptionPad = 5;
constexpr float kMeasureFont = 12;
constexpr float kMarkerInset = 5;
constexpr float kMarkerInsetBrkf = 1;
constexpr double kNameWidth = 55;
constexpr double kNameGap = 5;

constexpr const char* kExpand = "展开";
constexpr const char* kCollapse = "收缩";

// Index-name font sizes tried largest first; the last one is taken unmeasured.
constexpr int kNameFontLargest = 11;
constexpr int kNameFontSmallest = 9;
constexpr double kNameFontLast = 8;

tk::CRect FrameOf(const tk::CView* pView) {
    return pView ? pView->Frame() : tk::CRect();
}

// Frames and alpha values are set only when they change: a label marks
// itself for redisplay at every move, and most passes move nothing.
void Zero(tk::CView* pView) {
    zst::PlaceIfChanged(pView, tk::CRect());
}

void Hide(tk::CView* pView) {
    if (pView && pView->Alpha() != 0) pView->SetAlpha(0);
}

void HideZero(tk::CView* pView) {
    Zero(pView);
    Hide(pView);
}

void ShowFront(tk::CView& parent, tk::CView* pView) {
    if (!pView) return;
    if (pView->Alpha() != 1) pView->SetAlpha(1);
    const auto& subviews = parent.Subviews();
    if (subviews.empty() || subviews.back().get() != pView)
        QimNSViewEx::bringSubviewToFront(parent, pView);
}

void Align(NSLabelEx* pLabel, long nAlign) {
    if (pLabel) pLabel->setAlignment(nAlign);
}

bool Shown(const tk::CView* pView) {
    return pView && pView->Alpha() == 1;
}

// The values the placement steps share, read once per step.
struct Metrics {
    explicit Metrics(EQimZstView& v)
        : W(static_cast<float>(v.viewWidth)),
          left(static_cast<float>(v.m_nleftblank)),
          right(v.m_nrightblank),
          title(v.titleHeight),
          psh(v.perSecHeight),
          bBrkf(v.m_custom && v.m_custom->bbrkfflag() != 0),
          bXcssxs(v.m_custom && v.m_custom->m_bxcssxsflag() != 0),
          bLayzs(v.m_custom && v.m_custom->blayzs_gnflag() != 0),
          b3zst(v.m_custom && v.m_custom->b3zstfxtflag() != 0),
          fVersion(v.eGetData ? static_cast<float>(v.eGetData->fiosversion()) : 0) {
        lw = (bBrkf ? 80.0F : 55.0F) - (bXcssxs ? 5.0F : 0.0F);
    }

    float W, left, right, title, psh;
    bool bBrkf, bXcssxs, bLayzs, b3zst;
    float fVersion;
    float lw;
};

// The marker inside the overlay button, inset from its right edge and
// centred vertically.
void PlaceLayMarker(EQimZstView& v, float fInset) {
    if (!v.m_laylabel) return;
    tk::CView* pMarker = v.m_laylabel->ViewWithTag(EQimZstView::kTagLayMarker);
    if (!pMarker || pMarker == v.m_laylabel.get()) return;
    const tk::CRect L = v.m_laylabel->Frame();
    const tk::CSize m = pMarker->Frame().size;
    pMarker->SetFrame(tk::CRect(L.size.width - m.width - fInset, (L.size.height - m.height) / 2,
                                m.width, m.height));
    QimNSViewEx::bringSubviewToFront(*v.m_laylabel, pMarker);
}

}  // namespace

void EQimZstView::PlaceTopLabels() {
    const Metrics m(*this);
    const bool bOwnDay = !m_bduorzst && !m_bhisflag;

    // 1. The call-auction caption.
    if (IsJhjjFlag2()) {
        if (m_bqimvertmode) {
            float x = m.W - m.right - kJhjjWide;
            if (m.bBrkf && bOwnDay && IsRightLay2()) x = m.bLayzs ? m.lw + 10 : 5;
            zst::PlaceIfChanged(m_jhjjlabel.get(), x, 1, kJhjjWide, kBarHeight);
        } else if (m_bheriflag) {
            float x = m.W - m.right - kJhjjWide;
            if (m.bBrkf && bOwnDay) x = m.bLayzs && IsRightLay2() ? m.lw + 10 : 5;
            zst::PlaceIfChanged(m_jhjjlabel.get(), x, GetZtZbTop() - 18, kJhjjWide, kBarHeight);
        } else {
            float x = m.W - m.right - 47;
            if (m_hplabel && Shown(m_hplabel.get()) &&
                (m_hplabel->text() == kExpand || m_hplabel->text() == kCollapse))
                x = m.W - m.right - 45 - static_cast<float>(FrameOf(m_plrview.get()).size.width) -
                    10 - 65;
            zst::PlaceIfChanged(m_jhjjlabel.get(), x, GetZbTop() + 1, kJhjjNarrow, kBarHeight);
        }
        ShowFront(*this, m_jhjjlabel.get());
    } else if (isggl2flag()) {
        zst::PlaceIfChanged(m_jhjjlabel.get(), m.W - m.right - kJhjjNarrow, 1, kJhjjNarrow,
                            kBarHeight);
        if (m_jhjjlabel) m_jhjjlabel->setText(zst::F("席位"));
        ShowFront(*this, m_jhjjlabel.get());
    } else {
        HideZero(m_jhjjlabel.get());
    }

    // 2. The overlaid index's labels.
    const bool bOverlay = !m_bduorzst && !m_bhisflag && m.bLayzs && IsRightLay2() && !m_bdpydflag;
    if ((m.bBrkf || m_bheriflag) && bOverlay) {
        const bool bJhjjShown = Shown(m_jhjjlabel.get());
        const float xJhjj = static_cast<float>(FrameOf(m_jhjjlabel.get()).origin.x);
        if (m_bheriflag) {
            const float x = bJhjjShown ? xJhjj - m.lw - 5 : m.bBrkf ? 5 : m.W - m.right - m.lw;
            zst::PlaceIfChanged(m_laylabel.get(), x, GetZtZbTop() - 18, m.lw, kBarHeight);
            if (m_laylabel) m_laylabel->SetAlpha(1);
            PlaceLayMarker(*this, kMarkerInset);
            ShowFront(*this, m_laylabel.get());
            if (m.bBrkf) {
                HideZero(m_zsnameLabel.get());
            } else {
                const tk::CRect L = FrameOf(m_laylabel.get());
                zst::PlaceIfChanged(m_zsnameLabel.get(), L.origin.x - kNameWidth - kNameGap,
                                    L.origin.y, kNameWidth, L.size.height);
                ShowFront(*this, m_zsnameLabel.get());
            }
        } else {
            const float x = bJhjjShown ? xJhjj - m.lw - 5 : 5;
            const float y = m.b3zst ? 1 : GetZbTop() + 1;
            zst::PlaceIfChanged(m_laylabel.get(), x, y, m.lw, kBarHeight);
            if (m_laylabel) m_laylabel->SetAlpha(1);
            PlaceLayMarker(*this, kMarkerInsetBrkf);
            ShowFront(*this, m_laylabel.get());
            HideZero(m_zsnameLabel.get());
        }
    } else {
        HideZero(m_laylabel.get());
        HideZero(m_zsnameLabel.get());
    }
}

void EQimZstView::PlaceScaleLabels() {
    const Metrics m(*this);
    const tk::CFontDesc measureFont = tk::SystemFont(kMeasureFont);
    const float B = GetZtZbBottom();
    const float P = GetZtZbHeight();
    const float T1 = GetZbTop();
    const float strip = IsJhjjFlag() ? m_fbaserate * mySecWidth : 0;

    // 3. The scale labels.
    if (!m_bbrkfmode) {
        const float X = m.W - m.right + 2;
        const float w = m.right - 3;
        const float h =
            static_cast<float>(QimNSString::sizeWithMyFont("111", &measureFont, m.fVersion).height);
        zst::PlaceIfChanged(aMaxP.get(), X, m.title / 2 + 7, w, m.title);
        zst::PlaceIfChanged(aBaseP.get(), X, m.title + P / 2 - m.title / 2, w, m.title);
        zst::PlaceIfChanged(aMinP.get(), X, P + (m.title - h) / 2, w, m.title);
        if (m_bqimvertmode)
            Zero(aMaxV.get());
        else
            zst::PlaceIfChanged(aMaxV.get(), X, 2 * m.title + P - (m.title - h) / 2, w, m.title);
        for (NSLabelEx* pLabel : {aBaseP.get(), aMaxP.get(), aMinP.get(), aMaxV.get()})
            Align(pLabel, zst::kAlignLeft);
        if (CCLLabel) {
            const double wText =
                QimNSString::sizeWithMyFont(CCLLabel->text(), &measureFont, m.fVersion).width;
            zst::PlaceIfChanged(CCLLabel.get(), kCaptionX, 4 * m.psh + m.title + 1,
                                std::trunc(wText + kCaptionPad), m.title - 2);
        }
        Zero(aMaxZf.get());
        Zero(aMinZf.get());
        Zero(afullTip.get());
        if (afullTip) afullTip->setText("");
    } else {
        const float x0 = 7 + strip;
        const tk::CFontDesc* pScaleFont = aMaxP && aMaxP->font() ? &*aMaxP->font() : nullptr;
        const float h =
            static_cast<float>(QimNSString::sizeWithMyFont("11.11", pScaleFont, m.fVersion).height);
        zst::PlaceIfChanged(aBaseP.get(), x0, m.title + P / 2 - h / 2 - 1, kScaleWidth, h);
        zst::PlaceIfChanged(aMaxP.get(), x0, m.title + 6, kScaleWidth, h);
        zst::PlaceIfChanged(aMinP.get(), x0, B - h, kScaleWidth, h);

        if (m_bqimvertmode) {
            zst::PlaceIfChanged(m_cjllabel.get(), m.left + strip + 2, T1 - 17, kScaleWidth, 19);
            const bool bOverlay = !m_bduorzst && m.bLayzs && !m_bhisflag && IsRightLay2();
            const float j = IsJhjjFlag2() && !m_bheriflag ? 60 : 0;
            if (!m_bqimvertmode_hisflag && !m_MinuteData.empty()) {
                if (!m_babl2flag) {
                    HideZero(m_hplabel.get());
                    if (bOverlay) {
                        if (m.bBrkf)
                            zst::PlaceIfChanged(m_laylabel.get(), 5, 1, m.lw, kBarHeight);
                        else
                            zst::PlaceIfChanged(m_laylabel.get(), m.W - kNameWidth - m.right - j, 1,
                                                kNameWidth, kBarHeight);
                        ShowFront(*this, m_laylabel.get());
                        if (m.bBrkf) {
                            HideZero(m_zsnameLabel.get());
                        } else {
                            zst::PlaceIfChanged(m_zsnameLabel.get(), m.W - 110 - 5 - m.right - j, 1,
                                                kNameWidth, kBarHeight);
                            ShowFront(*this, m_zsnameLabel.get());
                        }
                    } else {
                        HideZero(m_laylabel.get());
                        HideZero(m_zsnameLabel.get());
                    }
                } else {
                    if (m_hplabel) m_hplabel->setText(zst::F(m_bexpandflag ? kCollapse : kExpand));
                    zst::PlaceIfChanged(
                        m_hplabel.get(),
                        m.W - m.right - 45 -
                            static_cast<float>(FrameOf(m_plrview.get()).size.width) - 10,
                        T1 - 16, 45, 15);
                    ShowFront(*this, m_hplabel.get());
                    if (bOverlay) {
                        zst::PlaceIfChanged(m_laylabel.get(), m.W - kNameWidth - m.right - j, 1,
                                            kNameWidth, kBarHeight);
                        zst::PlaceIfChanged(m_zsnameLabel.get(), m.W - 110 - 5 - m.right - j, 1,
                                            kNameWidth, kBarHeight);
                        ShowFront(*this, m_laylabel.get());
                        ShowFront(*this, m_zsnameLabel.get());
                    } else {
                        HideZero(m_laylabel.get());
                        HideZero(m_zsnameLabel.get());
                    }
                    Hide(pkleftview.get());
                    Hide(pkrightview.get());
                    const float fLr = m_custom && m_custom->m_bshowlrflag() ? 1 : 0;
                    if (m_plrview) m_plrview->SetAlpha(fLr);
                    if (m_plrview2) m_plrview2->SetAlpha(fLr);
                }
            } else {
                if (m.bBrkf)
                    zst::PlaceIfChanged(m_cjllabel.get(), m.left + strip + 2, T1 - 3, 200, 19);
                Zero(m_hplabel.get());
                Zero(m_jhjjlabel.get());
                HideZero(m_laylabel.get());
                HideZero(m_zsnameLabel.get());
            }
            Zero(aMaxV.get());
        } else {
            HideZero(m_hplabel.get());
            Zero(m_cjllabel.get());
            if (m_bdpydflag)
                Zero(aMaxV.get());
            else
                zst::PlaceIfChanged(aMaxV.get(), x0, T1, kScaleWidth, h);
            if (!m.bBrkf && !m_bheriflag) {
                HideZero(m_laylabel.get());
                HideZero(m_zsnameLabel.get());
            }
        }

        const float xc = m.W - 200 - (m_bdynaMode ? m.right : 0);
        if (m.b3zst)
            zst::PlaceIfChanged(CCLLabel.get(), xc, T1 - 18 + (m_bysflag ? m.psh : 0), 190, 19);
        else
            zst::PlaceIfChanged(CCLLabel.get(), xc, T1 + 2, 190, h);
        for (NSLabelEx* pLabel : {aMaxP.get(), aMinP.get(), aMaxV.get()})
            Align(pLabel, zst::kAlignLeft);

        if (m_bdynaMode) {
            if (afullTip) afullTip->setText("");
            Zero(afullTip.get());
        } else if (m_bnofulltipflag) {
            ClearFullTip();
        } else if (afullTip) {
            afullTip->setText("");
            const tk::CRect minFrame = FrameOf(aMinP.get());
            zst::PlaceIfChanged(afullTip.get(), m.left + static_cast<float>(viewWidth / 2) - 75,
                                minFrame.origin.y, kScaleWidth, minFrame.size.height);
            afullTip->setAlignment(zst::kAlignCentre);
        }
        zst::PlaceIfChanged(aMaxZf.get(), m.W - m.right - 152, m.title + 6, kScaleWidth, h);
        zst::PlaceIfChanged(aMinZf.get(), m.W - m.right - 152, B - h, kScaleWidth, h);
        Align(aMaxZf.get(), zst::kAlignRight);
        Align(aMinZf.get(), zst::kAlignRight);
    }

    // 4. The full-screen button, centred on the gap above the reference
    // pane when it is not at the price pane's bottom left.
    if (pfullview) {
        const double fw = m_fullviewrect.size.width;
        const double fh = m_fullviewrect.size.height;
        if (!m_bhavefullflag) {
            HideZero(pfullview.get());
        } else if (!m.bBrkf && !m.bXcssxs) {
            zst::PlaceIfChanged(pfullview.get(), m.left + 50, B - fh - 5, fw, fh);
            ShowFront(*this, pfullview.get());
        } else {
            const tk::CRect R0 = GetZbRect(0);
            double ry = 0, rh = 0;
            if (m_bftmaxflag && m_nftmaxindex == 0) {
                ry = R0.origin.y + R0.size.height - 20;
                rh = R0.size.height;
            } else {
                int32_t nPane = 1;
                if (m_bftmaxflag)
                    nPane = m_nftmaxindex >= 1 && m_nftmaxindex <= 5 ? m_nftmaxindex : 2;
                const tk::CRect R = GetZbRect(nPane);
                ry = R.origin.y;
                rh = R.size.height;
            }
            const double yc = ry - (ry - R0.origin.y - R0.size.height) / 2 - fh / 2;
            zst::PlaceIfChanged(pfullview.get(), m.W - m.right - fw + 0.5, m.bXcssxs ? yc + rh : yc,
                                fw, fh);
            ShowFront(*this, pfullview.get());
        }
    }

    // 5. The after-hours view, only in the trading states that have after
    // hours.
    {
        const double kw = m_kcbphviewrect.size.width;
        const double kh = m_kcbphviewrect.size.height;
        zst::PlaceIfChanged(m_kcbphview.get(), m.W - m.right - kw - 2, B - kh - 12, kw, kh);
        m_kcbphviewrect = FrameOf(m_kcbphview.get());
        const bool bAfterHours = m_nksszt == 5 || m_nksszt == 7 || m_nksszt == 11;
        if (m_bkcbflag && !m_bhisflag && m_bshowkcbphflag && bAfterHours)
            ShowFront(*this, m_kcbphview.get());
        else
            Hide(m_kcbphview.get());
    }

    // 6. The index name: emptied where it would run into the top pane's
    // title, else shrunk until it fits.
    if (m_zsnameLabel && Shown(m_zsnameLabel.get()) && !m_zsnameLabel->text().empty()) {
        const tk::CRect top = FrameOf(m_topzblabel.get());
        const tk::CRect L = m_zsnameLabel->Frame();
        const double r = top.origin.x + top.size.width + 5;
        if (r > L.origin.x) {
            m_zsnameLabel->setText("");
        } else {
            const std::string text = "X " + (currInfo ? trim(currInfo->zsname_zst) : std::string());
            m_zsnameLabel->setText(text);
            const double fSize = tk::FitFontSize(
                tk::TextMeasurer(), text, tk::SystemFont(kNameFontLargest), L.size.width - 2,
                kNameFontLargest, kNameFontSmallest, kNameFontLast, tk::kFitAtMost);
            m_zsnameLabel->setFont(tk::SystemFont(fSize));
        }
    }
}
