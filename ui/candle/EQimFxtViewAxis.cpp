// The chart view's axis labels: texts, fonts and, in the full layouts,
// frames of the price, volume and indicator scales, the dates of the first
// and last bar in view and the provider tip. Runs under the data side's
// redraw.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/Font.h"
#include "platform/ui/TextMeasurer.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/ZstShared.h"

namespace {

// Width of the vertical layout's price label strip; the labels themselves are 4 narrower, so 86.
constexpr float kVertBlank = 90;
constexpr double kPaneLabelWidth = 150;
constexpr int32_t kTipMarket = 101;
constexpr const char* kTipText = "行情由Qim公司提供";

// The largest of nFrom … 9 points at which the text fits W, else 8.
void Fit(NSLabelEx* p, int nFrom, double fWidth) {
    // With no text there is nothing to measure, and the label keeps the font it has.
    if (p == nullptr || p->text().empty()) return;
    p->setFont(tk::SystemFont(tk::FitFontSize(tk::TextMeasurer(), p->text(), tk::SystemFont(11),
                                              fWidth, nFrom, 9, 8, tk::kFitAtMost)));
}

// Fits the text to the label's present frame less 2, so it has to run after both the text and the
// frame are set.
void FitAxis(NSLabelEx* p) {
    if (p != nullptr) Fit(p, 11, p->Frame().size.width - 2);
}

std::string DateText(int32_t nDate) {
    char buf[16];
    // Keeps month and day only, with the leading zero: 20240315 becomes "0315".
    std::snprintf(buf, sizeof buf, "%04i", nDate % 10000);
    return buf;
}

}  // namespace

// Walks axisArray once; a label's index decides its role. Labels 0 to 6 carry prices (5 and 6
// volumes in the plain single layout), 7 to 10 belong to the first panes and 11 onwards to the
// sub-panes. Only the vertical and the header layout place the price labels; the plain one writes
// their texts and leaves their frames.
void EQimFxtView::drawAxis() {
    const bool bVert = m_bqimvertmode;
    const bool bHeader = m_bdynaMode && m_bzsmode;
    const bool bFull = bVert || bHeader;
    const bool bLaytx = m_custom && m_custom->m_bzblaytx() != 0;
    const float B = bVert ? kVertBlank : m_nleftblank;
    const float R = static_cast<float>(kLineRect.origin.x + kLineRect.size.width);
    const size_t C = axisArray.size();
    // Guarded because C is unsigned: with fewer than two labels C - 2 would wrap to a huge count.
    // With 19 labels a layout that is not vertical uses the first 17.
    const size_t N = bVert ? 11 : (C >= 2 ? C - 2 : 0);
    const bool bIndex = currInfo.zsflag;
    // An index whose top price is above 1000 is written without decimals; otherwise the security's
    // own precision applies.
    const int32_t d = bIndex && m_MaxPrice > 1000 ? 0 : currInfo.dataPreMac;
    const float fRange = m_MaxPrice - m_MinPrice;
    const float pu = m_fPerUnitHeight;
    const std::optional<tk::CColor> colour =
        eGetData
            ? std::optional<tk::CColor>(EQimGetData::GetNSColor(eGetData->Colorcfg().HQ_TIMECOLOR))
            : std::nullopt;
    // Maps a fraction of the pane, counted from the top, to a price: with 12 at the top and 8 at
    // the bottom, 0.25 gives 11.
    auto price = [&](float fStep) { return GetMainAxis(d, m_MaxPrice - fStep * fRange); };

    // Pane labels 8 to 10 of the pane P.
    const bool bVolPane = bVert;
    // The rectangle, the pane number and the formula below must name the same pane: the volume
    // pane (1) in the vertical layout, otherwise the first indicator pane (2).
    const tk::CRect& P = bVolPane ? volRect : zbRect;
    const int32_t nPaneP = bVolPane ? 1 : 2;
    const int32_t nFormulaP = bVolPane ? m_nmidzbindex : m_nbotzbindex;
    auto paneLabel = [&](size_t i, NSLabelEx& L) {
        // While one pane is maximised these labels stay blank; subPane supplies that pane's labels
        // in the vertical layout.
        if (m_bftmaxflag) {
            L.setText("");
            return;
        }
        if (P.size.height <= kPaneShown) {
            L.SetFrame(tk::CRect());
        } else if (bVert) {
            // On the right, 151 is the label width of 150 plus a gap of 1 to the edge R.
            const double x = bLaytx ? R - 151 : m_nleftblank + 1;
            L.setAlignment(bLaytx ? zst::kAlignRight : zst::kAlignLeft);
            if (i == 8) L.SetFrame(tk::CRect(x, P.origin.y - 4, kPaneLabelWidth, 20));
            if (i == 9) L.SetFrame(tk::CRect());
            if (i == 10)
                L.SetFrame(tk::CRect(x, P.origin.y + m_zbrectHeight - 16, kPaneLabelWidth, 20));
        }
        // Blanks every label without a usable height, which includes those given an empty frame
        // just above, such as label 9 in the vertical layout.
        if (L.Frame().size.height < kPaneShown) {
            L.setText("");
            return;
        }
        // A pane that runs the volume formula takes the volume scale, with top and bottom only.
        // Any other formula is asked for position 0, 1 or 2, that is i - 8.
        if (nFormulaP == m_nvolzbindex)
            L.setText(i == 8 ? GetVolAxis(true) : i == 9 ? std::string() : GetVolAxis(false));
        else
            L.setText(GetZbAxis(nPaneP, static_cast<int32_t>(i) - 8));
    };

    // Sub-pane labels 11 to 18 of the vertical layout.
    struct Sub {
        // Points at a rectangle of the view itself, so it stays valid while the label is handled.
        const tk::CRect* rect;
        int32_t nPane;
        int32_t nFormula;
        bool bShown;
    };
    auto subPane = [&](size_t i) -> Sub {
        const tk::CRect* rects[] = {&zbRect, &zbf3Rect, &zbf4Rect, &zbf5Rect};
        const int32_t formulas[] = {m_nbotzbindex, m_nf3zbindex, m_nf4zbindex, m_nf5zbindex};
        // Two labels share a pane: 11 and 12 give k = 0, 13 and 14 give k = 1. The label index has
        // to stay within 11 to 18, since k picks from arrays of four.
        const size_t k = (i - 11) / 2;
        if (m_bftmaxflag) {
            // A maximised pane uses labels 11 and 12 alone; the later pairs report not shown, and
            // the caller then leaves the rest of the record unread.
            if (k > 0) return {&zbRect, 0, 0, false};
            const int32_t n = m_nftmaxindex;
            // Panes 2 to 5 sit at n - 2 in the arrays, so pane 4 takes zbf4Rect. Any other number
            // falls to the volume pane below.
            if (n >= 2 && n <= 5) {
                const tk::CRect* r = rects[n - 2];
                return {r, n, formulas[n - 2], r->size.height >= kPaneShown};
            }
            return {&volRect, n, m_nmidzbindex, volRect.size.height >= kPaneShown};
        }
        const tk::CRect* r = rects[k];
        // The first sub-pane needs only its height; the others also need enough panes in use, so k
        // = 1 asks for m_nftnum of at least 3.
        const bool bShown =
            r->size.height >= kPaneShown && (k == 0 || m_nftnum >= static_cast<int32_t>(k) + 2);
        return {r, static_cast<int32_t>(k) + 2, formulas[k], bShown};
    };

    // The label whose font is still to be fitted. Fitting waits until the next turn, as a label
    // gets its text and frame on several paths; those that leave it blank by continue keep this
    // null.
    NSLabelEx* pFit = nullptr;
    for (size_t i = 0; i < C; ++i) {
        FitAxis(pFit);
        pFit = nullptr;
        NSLabelEx& L = *axisArray[i];
        // In this mode labels end at two per pane plus nine: with three panes, 15 and up are
        // blanked. The 64-bit product cannot overflow.
        if (m_bdynaMode && static_cast<int64_t>(i) >= 2 * static_cast<int64_t>(m_nftnum) + 9) {
            L.setText("");
            continue;
        }
        L.setTextColor(colour);
        // Set on each pass, so a label hidden for one period reappears for the next.
        L.setAlpha(i == 4 && !m_bdynaMode && !bIndex && periodIndex == 4 ? 0 : 1);
        if (!bVert && i >= N) {
            // Not reached by this layout: no stale text of another one.
            L.setText("");
            continue;
        }
        if (bFull && i <= 6) {
            if (i == 1 || i == 3) {
                L.setText("");
                continue;
            }
            // k counts eighths of the price pane. It gives both the price and the height, so the
            // text matches its line: label 4 has k = 4, the middle price at 4 * pu.
            const float k = i == 0 ? 0.0F : i == 2 ? 2.0F : i == 4 ? 4.0F : i == 5 ? 6.0F : 8.0F;
            L.setText(price(k / 8));
            // Measured after the text is set, because the inner labels are centred on their line.
            // The two end labels are 20 high and shifted instead, reaching 4 beyond the pane's
            // edge.
            const float h = i == 0 || i == 6
                                ? 20.0F
                                : static_cast<float>(
                                      tk::TextMeasurer().MeasureLine(L.text(), *L.font()).height);
            float y = static_cast<float>(kLineRect.origin.y) + k * pu - h / 2;
            if (i == 0) y = static_cast<float>(kLineRect.origin.y) - 4;
            if (i == 6) y = static_cast<float>(kLineRect.origin.y) + 8 * pu - 16;
            if (bLaytx) {
                // Ends 1 short of the right edge: with B = 90 the label starts at R - 87 and is 86
                // wide.
                L.SetFrame(tk::CRect(R - B + 3, y, B - 4, h));
                L.setAlignment(zst::kAlignRight);
            } else {
                L.SetFrame(tk::CRect(1, y, B - 4, h));
            }
            pFit = &L;
            continue;
        }
        if (i == 7 && bFull) {
            L.setText("");
        } else if (i <= 4) {
            // The top edge itself gets no label: label 0 stands one step down, at 1/8 of the range
            // in the two-pane mode and 1/6 otherwise.
            L.setText(price(static_cast<float>(i + 1) / (m_btwomode ? 8.0F : 6.0F)));
        } else if (i <= 6) {
            if (m_btwomode) {
                L.setText(price(static_cast<float>(i + 1) / 8.0F));
            } else {
                // Called for its effect, as the result is not used here; it has to come before the
                // division by fVolUnit.
                GetVolUnit(m_MaxVol);
                const double v = m_AnalyseData.empty()
                                     ? 0
                                     : m_MaxVol / m_fvolunit / fVolUnit * (i == 5 ? 1.0 : 0.5);
                char buf[48];
                std::snprintf(buf, sizeof buf, "%.0f", v);
                L.setText(m_AnalyseData.empty() ? "" : buf);
            }
        } else if (i == 7) {
            L.setText(m_btwomode ? std::string() : GetVolAxis(false));
        } else if (i <= 10) {
            paneLabel(i, L);
        } else if (!bVert) {
            L.setText("");
        } else {
            const Sub s = subPane(i);
            const bool bFirst = (i - 11) % 2 == 0;
            if (!s.bShown) {
                L.setText("");
                L.SetFrame(tk::CRect());
            } else {
                if (s.nFormula == m_nvolzbindex)
                    L.setText(GetVolAxis(bFirst));
                else
                    L.setText(GetZbAxis(s.nPane, bFirst ? 0 : 2));
                if (bHeader) {
                    const tk::CRect f = L.Frame();
                    const double y =
                        bFirst ? s.rect->origin.y - 4 : s.rect->origin.y + m_zbrectHeight - 16;
                    if (bLaytx) {
                        L.SetFrame(tk::CRect(R - f.size.width - 1, y, f.size.width, f.size.height));
                        L.setAlignment(zst::kAlignRight);
                    } else {
                        L.SetFrame(tk::CRect(1, y, f.size.width, f.size.height));
                    }
                }
            }
        }
        pFit = &L;
    }
    // The loop fits a label only on the following turn, so the last one is done here.
    FitAxis(pFit);

    // The dates of the first and last bar in view.
    const int32_t nBars = static_cast<int32_t>(m_AnalyseData.size());
    if (maxDate) {
        const int32_t nEnd = m_LeftNum + m_DrawNum;
        maxDate->setText(
            nEnd > 0 && nBars > 0
                ? DateText(m_AnalyseData[static_cast<size_t>(std::min(nEnd - 1, nBars - 1))].date)
                : std::string());
    }
    if (minDate)
        minDate->setText(m_LeftNum >= 0 && m_LeftNum < nBars
                             ? DateText(m_AnalyseData[static_cast<size_t>(m_LeftNum)].date)
                             : std::string());

    // The provider tip.
    if (!ggtiplabel) return;
    if (eGetData && eGetData->m_nggqsflag() == 1 &&
        getMarketTypeFromSetCode(static_cast<int16_t>(m_nsetcode)) == kTipMarket) {
        ggtiplabel->setText(m_delegate != nullptr && m_delegate->IsRealGgHq() ? kTipText : "");
        ggtiplabel->setAlpha(1);
        const tk::CRect f(kLineRect.origin.x + 10, kLineRect.origin.y + 20, 200, titleHeight);
        ggtiplabel->SetFrame(f);
        // Fitted only after the frame is set, to 198 of its 200 width; an empty tip is skipped by
        // Fit.
        Fit(ggtiplabel.get(), 10, std::floor(f.size.width) - 2);
    } else {
        ggtiplabel->setAlpha(0);
    }
}
