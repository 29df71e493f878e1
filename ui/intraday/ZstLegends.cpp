// The legends of the six panes: each pane's title and sixteen value labels
// in one row just above the pane. The layout pass places the row from the
// texts' widths or collapses it (OnResizeZb); the legends write the values
// of one minute into the value labels and re-place them from the title's
// frame (Show…ZbInfo).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/clib/CodePage.h"
#include "formula/FormulaTypes.h"
#include "formula/MainCalcInterface.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/ZbUnit.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimNSViewEx.h"

namespace {

using LegendRow = std::array<tk::TRef<NSLabelEx>, 16>;

// Row metrics of the layout pass.
constexpr double kLegendRowAbove = 17;  // the row's top above the pane's top edge
constexpr double kLegendRowHeight = 15;
constexpr double kLegendGap = 5;
constexpr double kLegendPad = 2;         // added to a text's width
constexpr double kLegendTitleMin = 53;   // least title text width counted
constexpr double kLegendTitleBrkf = 80;  // every title of panes 1 to 5 in the broker layout
constexpr double kLegendLeastHeight = 0.0001;
constexpr double kLegendArrowGap = 10;  // after the second switch arrow

// The pane's title and value labels; null for a number outside 0 to 5.
struct LegendPane {
    NSLabelEx* pTitle = nullptr;
    LegendRow* pValues = nullptr;
};

LegendPane LegendPaneOf(EQimZstView& v, int32_t nPane) {
    switch (nPane) {
        case 0:
            return {v.m_topzblabel.get(), &v.topzb};
        case 1:
            return {v.m_midzblabel.get(), &v.midzb};
        case 2:
            return {v.m_zblabel.get(), &v.zb};
        case 3:
            return {v.m_f3zblabel.get(), &v.f3zb};
        case 4:
            return {v.m_f4zblabel.get(), &v.f4zb};
        case 5:
            return {v.m_f5zblabel.get(), &v.f5zb};
        default:
            return {};
    }
}

// A control counts as shown while its alpha is exactly 1.
bool LegendShown(const tk::CView* pView) {
    return pView != nullptr && pView->Alpha() == 1.0F;
}

bool LegendBrkf(const EQimZstView& v) {
    return v.m_custom && v.m_custom->bbrkfflag() != 0;
}

// The width of a label's text in its own font (an empty text measures 0).
double LabelTextWidth(const NSLabelEx& label, float fVersion) {
    const std::optional<tk::CFontDesc>& font = label.font();
    return QimNSString::sizeWithMyFont(label.text(), font ? &*font : nullptr, fVersion).width;
}

float LayoutVersion(const EQimZstView& v) {
    return v.eGetData ? static_cast<float>(v.eGetData->fiosversion()) : 0;
}

// Lines up the title and the sixteen value labels of one pane.
void LayOutLegendRow(EQimZstView& v, int32_t nPane, const tk::CRect& rPane) {
    const LegendPane pane = LegendPaneOf(v, nPane);
    NSLabelEx* pTitle = pane.pTitle;
    if (pTitle == nullptr) return;
    const float fVersion = LayoutVersion(v);
    pTitle->setAlpha(1.0F);
    const double w = LabelTextWidth(*pTitle, fVersion);
    double x = v.m_nleftblank;
    if (nPane == 1 && LegendShown(v.m_plrview2.get())) {
        const tk::CRect arrow = v.m_plrview2->Frame();
        x = arrow.X() + arrow.Width() + kLegendArrowGap;
    }
    const double fWidth =
        LegendBrkf(v) && nPane != 0 ? kLegendTitleBrkf : std::max(kLegendTitleMin, w) + kLegendPad;
    const tk::CRect title(x, rPane.Y() - kLegendRowAbove, fWidth, kLegendRowHeight);
    zst::PlaceIfChanged(pTitle, title);
    if (nPane != 1) QimNSViewEx::bringSubviewToFront(v, pTitle);

    for (const tk::TRef<NSLabelEx>& pValue : *pane.pValues)
        if (pValue) pValue->setAlpha(1.0F);
    tk::CRect before = title;
    for (const tk::TRef<NSLabelEx>& pValue : *pane.pValues) {
        if (!pValue) continue;
        const tk::CRect r(before.X() + before.Width() + kLegendGap, title.Y(),
                          LabelTextWidth(*pValue, fVersion) + kLegendPad, title.Height());
        zst::PlaceIfChanged(pValue.get(), r);
        before = pValue->Frame();
    }
}

}  // namespace

void EQimZstView::ZeroZbLabel(int32_t nPane) {
    const LegendPane pane = LegendPaneOf(*this, nPane);
    if (pane.pValues == nullptr) return;
    zst::PlaceIfChanged(pane.pTitle, tk::CRect());
    for (const tk::TRef<NSLabelEx>& pValue : *pane.pValues) {
        zst::Hide(pValue.get());
        zst::PlaceIfChanged(pValue.get(), tk::CRect());
    }
}

void EQimZstView::OnResizeZb() {
    // The legend switch: only the vertical mode or the horizontal layout
    // shows legends, never a past day or the small vertical chart, and
    // nothing before the first minute.
    const bool bOn = (m_bqimvertmode || m_bheriflag) && !m_bhisflag && !m_bqimvertmode_hisflag &&
                     !m_bsmallqimvertflag && !m_MinuteData.empty();
    for (int32_t nPane : {2, 3, 4, 5}) {
        const tk::CRect r = GetZbRect(nPane);
        if (r.Height() > kLegendLeastHeight && bOn)
            LayOutLegendRow(*this, nPane, r);
        else
            ZeroZbLabel(nPane);
    }
    // The small vertical chart keeps its volume legend.
    const tk::CRect rMid = GetZbRect(1);
    if (rMid.Height() > kLegendLeastHeight && (bOn || m_bsmallqimvertflag) && !m_bsmallxcmode)
        LayOutLegendRow(*this, 1, rMid);
    else
        ZeroZbLabel(1);
    const tk::CRect rTop = GetZbRect(0);
    if (rTop.Height() > kLegendLeastHeight && bOn && !LegendBrkf(*this))
        LayOutLegendRow(*this, 0, rTop);
    else
        ZeroZbLabel(0);
}

// --- The pane legends ---------------------------------------------------------

namespace {

constexpr double kLegendMeasureSize = 12;  // the value labels' measuring font
constexpr double kLegendSubPaneBack = 2;   // the expand label's x less this, maximised sub-pane
constexpr double kLegendRowBack = 5;       // a control's x less this
constexpr const char* kLegendExpand = "展开";
constexpr const char* kLegendCollapse = "收缩";
// The volume value's font sizes in the broker layout, largest first; the
// last resort is not tried.
constexpr std::array<double, 3> kLegendFitSizes = {11, 10, 9};
constexpr double kLegendSmallestSize = 8;

std::string LegendCode(const tag_INDEXINFO& r) {
    return zst::EngineText(r.acCode, sizeof(r.acCode));
}

int32_t LegendLineCount(const tag_INDEXINFO& r) {
    return std::min<int32_t>(r.nLineNum, kFmlMaxLines);
}

// The minute's unit of a results list: a negative index or one past the
// last is the last; none for an empty list.
const zb_Unit* LegendUnit(const std::vector<zb_Unit>& list, int32_t nIndex) {
    if (list.empty()) return nullptr;
    const size_t nLast = list.size() - 1;
    if (nIndex < 0 || static_cast<size_t>(nIndex) > nLast) return &list[nLast];
    return &list[static_cast<size_t>(nIndex)];
}

void SetLegendText(NSLabelEx* pLabel, const std::string& text) {
    if (pLabel != nullptr && pLabel->text() != text) pLabel->setText(text);
}

void BlankLegendRow(LegendRow& row, size_t nFirst) {
    for (size_t i = nFirst; i < row.size(); ++i)
        SetLegendText(row[i].get(), std::string());
}

// The pane's formula record by the rule the indicator run uses: its index
// while the formula there carries the title's code name, else the code
// name (the index then follows the record). None when neither gives one.
const tag_INDEXINFO* LegendRecord(EQimZstView& v, int32_t& nIndex, const NSLabelEx* pTitle) {
    if (v.m_tcalc == nullptr) return nullptr;
    const tag_INDEXINFO* p = nullptr;
    const ZbPaneLookup eFound =
        ZbFindPaneFormula(v.m_tcalc, nIndex, pTitle ? pTitle->textgs : std::string(), &p);
    return eFound == ZbPaneLookup::kByNumber || eFound == ZbPaneLookup::kByName ? p : nullptr;
}

bool IsExpandText(const std::string& text) {
    return text == kLegendExpand || text == kLegendCollapse || text == zst::F(kLegendExpand) ||
           text == zst::F(kLegendCollapse);
}

bool ShowsExpandLabel(const EQimZstView& v) {
    return LegendShown(v.m_hplabel.get()) && IsExpandText(v.m_hplabel->text());
}

std::string LegendNumber(double f, int nDecimals) {
    const int n = std::snprintf(nullptr, 0, "%.*f", nDecimals, f);
    if (n <= 0) return std::string();
    std::string s(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(s.data(), s.size(), "%.*f", nDecimals, f);
    s.resize(static_cast<size_t>(n));
    return s;
}

// How a value of the row reads: as a volume, else with two (or three)
// decimals; the line name first unless hidden.
struct LegendTextRule {
    bool bVolume = false;
    int nDecimals = 2;
};

std::string LegendValueText(EQimZstView& v, const std::string& name, float fValue,
                            const LegendTextRule& rule) {
    if (rule.bVolume) return name + " " + v.formatVol(fValue);
    return name + " " + LegendNumber(fValue, rule.nDecimals);
}

// The line name shown in the legend: none for the moving averages and the
// volume indicator.
std::string LegendLineName(const tag_INDEXINFO& r, int32_t k, bool bNames) {
    if (!bNames) return std::string();
    return zst::EngineText(r.aLine[k].acName, sizeof(r.aLine[k].acName));
}

bool LegendHidesNames(const tag_INDEXINFO& r) {
    const std::string code = LegendCode(r);
    return code == "MA" || code == "VOL";
}

// Writes the value labels nFirst to 16 of a row from the output line at or
// after nFrom, each placed 5 points after the one before (pBefore for the
// first), with the y and height of the row's first label; a label past the
// limit L, and every later one, is left empty.
void WriteLegendValues(EQimZstView& v, const tag_INDEXINFO& r, const zb_Unit* pUnit, LegendRow& row,
                       size_t nFirst, int32_t nFrom, const tk::CView* pBefore, double L,
                       const LegendTextRule& rule, float fVersion) {
    const bool bNames = !LegendHidesNames(r);
    const int32_t nCount = LegendLineCount(r);
    const tk::CFontDesc font = QimNSFont::qimFontOfSize(kLegendMeasureSize, false);
    const tk::CRect first = row[0] ? row[0]->Frame() : tk::CRect();
    int32_t k = nFrom - 1;
    for (size_t i = nFirst; i < row.size(); ++i) {
        NSLabelEx* p = row[i].get();
        k = v.GetFirstLineIndex(&r, k + 1, pUnit);
        if (p == nullptr) continue;
        if (k < 0 || k >= nCount || pUnit == nullptr) {
            SetLegendText(p, std::string());
            continue;
        }
        const std::string T =
            v.IsNanZb(*pUnit, k)
                ? std::string()
                : LegendValueText(v, LegendLineName(r, k, bNames), v.GetZbValue(*pUnit, k), rule);
        const double w = QimNSString::sizeWithMyFont(T, &font, fVersion).width;
        const tk::CRect before = pBefore ? pBefore->Frame() : tk::CRect();
        zst::PlaceIfChanged(
            p, tk::CRect(before.X() + before.Width() + kLegendGap, first.Y(), w, first.Height()));
        p->setTextColor(v.GetLineColor(&r, k));
        SetLegendText(p, p->Frame().X() + p->Frame().Width() <= L ? T : std::string());
        pBefore = p;
    }
}

// One indicator sub-pane's legend (panes 2 to 5).
void ShowSubPaneLegend(EQimZstView& v, int32_t nPane, const std::vector<zb_Unit>& list,
                       NSLabelEx* pTitle, LegendRow& row, int32_t& nIndex, int32_t nMinute) {
    const zb_Unit* pUnit = LegendUnit(list, nMinute);
    if ((v.m_bftmaxflag && v.m_nftmaxindex != nPane) || v.m_bhideftflag || pUnit == nullptr) {
        BlankLegendRow(row, 0);
        return;
    }
    const tag_INDEXINFO* pRecord = LegendRecord(v, nIndex, pTitle);
    if (pRecord == nullptr) {
        BlankLegendRow(row, 0);
        return;
    }
    double L = static_cast<double>(v.viewWidth) - v.m_nrightblank;
    if (v.m_bftmaxflag && v.m_nftmaxindex == nPane && ShowsExpandLabel(v))
        L = v.m_hplabel->Frame().X() - kLegendSubPaneBack;
    const LegendTextRule rule{nIndex == v.m_nvolzbindex, 2};
    WriteLegendValues(v, *pRecord, pUnit, row, 0, 0, pTitle, L, rule, LayoutVersion(v));
}

float SettingsVersion(const EQimZstView& v) {
    return v.m_custom ? v.m_custom->fiosversion() : 0;
}

ColourInfo::Colour LegendVolumeColour(const EQimZstView& v) {
    return v.m_ColourInfo ? v.m_ColourInfo->GGKPanKou_VolumeColor() : std::nullopt;
}

bool LegendXcssxs(const EQimZstView& v) {
    return v.m_custom && v.m_custom->m_bxcssxsflag() != 0;
}

}  // namespace

void EQimZstView::ShowZbInfo(int32_t nIndex) {
    ShowSubPaneLegend(*this, 2, m_ZbData, m_zblabel.get(), zb, m_nbotzbindex, nIndex);
}

void EQimZstView::Showf3ZbInfo(int32_t nIndex) {
    ShowSubPaneLegend(*this, 3, m_ZbDataf3, m_f3zblabel.get(), f3zb, m_nf3zbindex, nIndex);
}

void EQimZstView::Showf4ZbInfo(int32_t nIndex) {
    ShowSubPaneLegend(*this, 4, m_ZbDataf4, m_f4zblabel.get(), f4zb, m_nf4zbindex, nIndex);
}

void EQimZstView::Showf5ZbInfo(int32_t nIndex) {
    ShowSubPaneLegend(*this, 5, m_ZbDataf5, m_f5zblabel.get(), f5zb, m_nf5zbindex, nIndex);
}

void EQimZstView::ShowMidZbInfo(int32_t nIndex) {
    NSLabelEx* pTitle = m_midzblabel.get();
    NSLabelEx* pFirst = midzb[0].get();
    if (pTitle == nullptr || pFirst == nullptr) return;
    const bool bBrkf = LegendBrkf(*this);
    const bool bXcssxs = LegendXcssxs(*this);
    auto volumeTitle = [&] {
        SetLegendText(pTitle, zst::F(bBrkf ? "成交量" : bXcssxs ? "现量" : "分时成交量"));
        pTitle->textgs = "VOL";
    };

    // 1-2. The minute's unit; none in the history modes, when another pane
    // fills the chart or the sub-panes are hidden.
    const zb_Unit* pUnit = LegendUnit(m_ZbDataMid, nIndex);
    if ((m_bftmaxflag && m_nftmaxindex != 1) || m_bhideftflag || m_bhisflag ||
        m_bqimvertmode_hisflag)
        pUnit = nullptr;
    // 3. The volume pane goes on without a unit: its title and one value.
    bool bVolume = m_nmidzbindex == m_nvolzbindex;
    if (pUnit == nullptr || bVolume) {
        if (bVolume) volumeTitle();
        BlankLegendRow(midzb, 1);
        if (!bVolume) {
            SetLegendText(pFirst, std::string());
            return;
        }
    }
    // 4. The formula.
    const tag_INDEXINFO* pRecord = LegendRecord(*this, m_nmidzbindex, pTitle);
    if (pRecord == nullptr) {
        if (bVolume) volumeTitle();
        BlankLegendRow(midzb, 0);
        return;
    }
    bVolume = m_nmidzbindex == m_nvolzbindex;
    // 5. The right limit steps back for the controls at the row's end.
    double L = static_cast<double>(viewWidth) - m_nrightblank;
    if (ShowsExpandLabel(*this))
        L = m_hplabel->Frame().X() - kLegendRowBack;
    else if (LegendShown(m_plrview.get()) && !bBrkf)
        L = m_plrview->Frame().X() - kLegendRowBack;
    else if (LegendShown(pfullview.get()) && bBrkf)
        L = pfullview->Frame().X() - kLegendRowBack;

    // 6-7. The first label's text.
    const float fVersion = SettingsVersion(*this);
    const bool bNames = !LegendHidesNames(*pRecord);
    const int32_t k = GetFirstLineIndex(pRecord, 0, pUnit);
    if (k < 0 || k >= LegendLineCount(*pRecord) || pUnit == nullptr) {
        SetLegendText(pFirst, std::string());
    } else {
        std::string T;
        const tk::CRect title = pTitle->Frame();
        if (!IsNanZb(*pUnit, k)) {
            const float fValue = GetZbValue(*pUnit, k);
            if (!bVolume) {
                T = LegendValueText(*this, LegendLineName(*pRecord, k, bNames), fValue, {});
            } else if (bXcssxs) {
                T = formatVol(fValue);
            } else if (bBrkf) {
                T = zst::F("量:") + GetJsHq(9) + "  " + zst::F("现手:") + formatVol(fValue) + "  " +
                    zst::F("均价:") + GetJsHq(16);
                // The broker layout shrinks the font until the text fits
                // before the limit; 8 points when none of 11, 10, 9 does.
                const double x0 = title.X() + pTitle->Bounds().Width() + kLegendGap;
                const double fFit = L - kLegendRowBack - x0 - kLegendPad;
                double fSize = kLegendSmallestSize;
                for (double fTry : kLegendFitSizes) {
                    const tk::CFontDesc font = QimNSFont::qimFontOfSize(fTry, false);
                    if (QimNSString::sizeWithMyFont(T, &font, fVersion).width <= fFit) {
                        fSize = fTry;
                        break;
                    }
                }
                pFirst->setFont(QimNSFont::qimFontOfSize(fSize, false));
            } else {
                T = LegendLineName(*pRecord, k, bNames) + " " + formatVol(fValue);
            }
        }
        // 8-11. Measured in its own font, placed after the title (after
        // the title's text under the average-price setting), coloured, fitted.
        const std::optional<tk::CFontDesc>& font = pFirst->font();
        const double w = QimNSString::sizeWithMyFont(T, font ? &*font : nullptr, fVersion).width;
        const double fAfter =
            bXcssxs ? LabelTextWidth(*pTitle, fVersion) : pTitle->Bounds().Width();
        const tk::CRect own = pFirst->Frame();
        zst::PlaceIfChanged(pFirst,
                            tk::CRect(title.X() + kLegendGap + fAfter, own.Y(), w, own.Height()));
        pFirst->setTextColor(bVolume && (bBrkf || bXcssxs) ? LegendVolumeColour(*this)
                                                           : GetLineColor(pRecord, k));
        SetLegendText(pFirst,
                      pFirst->Frame().X() + pFirst->Frame().Width() <= L ? T : std::string());
    }
    // 12-13. A volume pane carries one value; another indicator goes on.
    if (bVolume) return;
    WriteLegendValues(*this, *pRecord, pUnit, midzb, 1, k + 1, pFirst, L, {}, fVersion);
}

void EQimZstView::ShowTopZbInfo(int32_t nIndex) {
    // In these modes the price pane has no legend row: nothing is touched.
    if (m_bhisflag || m_bqimvertmode_hisflag || m_bsmallqimvertflag || LegendBrkf(*this)) return;
    NSLabelEx* pTitle = m_topzblabel.get();
    NSLabelEx* pFirst = topzb[0].get();
    if (pTitle == nullptr || pFirst == nullptr) return;
    const zb_Unit* pUnit = LegendUnit(m_ZbDataTop, nIndex);
    double L = static_cast<double>(viewWidth) - m_nrightblank;
    if (LegendShown(m_zsnameLabel.get()) && !m_zsnameLabel->text().empty())
        L = m_zsnameLabel->Frame().X() - kLegendRowBack;
    else if (LegendShown(m_laylabel.get()))
        L = m_laylabel->Frame().X() - kLegendRowBack;
    else if (LegendShown(m_jhjjlabel.get()))
        L = m_jhjjlabel->Frame().X() - kLegendRowBack;
    const float fVersion = SettingsVersion(*this);

    if (pUnit == nullptr) {
        // No indicator results: the average price under its setting.
        if (LegendXcssxs(*this)) {
            const std::string T = GetJsHq(16);
            const tk::CFontDesc font = QimNSFont::qimFontOfSize(kLegendMeasureSize, false);
            const double w = QimNSString::sizeWithMyFont(T, &font, fVersion).width;
            const tk::CRect own = pFirst->Frame();
            zst::PlaceIfChanged(
                pFirst,
                tk::CRect(pTitle->Frame().X() + LabelTextWidth(*pTitle, fVersion) + kLegendGap,
                          own.Y(), w, own.Height()));
            pFirst->setTextColor(LegendVolumeColour(*this));
            SetLegendText(pFirst,
                          pFirst->Frame().X() + pFirst->Frame().Width() <= L ? T : std::string());
            BlankLegendRow(topzb, 1);
        } else {
            BlankLegendRow(topzb, 0);
        }
        return;
    }
    const tag_INDEXINFO* pRecord = LegendRecord(*this, m_ntopzbindex, pTitle);
    if (pRecord == nullptr) {
        BlankLegendRow(topzb, 0);
        return;
    }
    // Funds and repurchases priced to three decimals show their moving
    // averages so under the setting.
    const bool bThree = LegendCode(*pRecord) == "MA" && m_custom &&
                        m_custom->m_bjjzq_maxsflag_3() != 0 && currInfo &&
                        HubDecimals(currInfo->xsflag) >= 3 && IsJjzqflag();
    const LegendTextRule rule{m_ntopzbindex == m_nvolzbindex, bThree ? 3 : 2};
    WriteLegendValues(*this, *pRecord, pUnit, topzb, 0, 0, pTitle, L, rule, fVersion);
}
