/*
 * Draws an empty chart frame, a price pane with horizontal division lines, and hosts a chip
 * distribution panel at its right edge. InitWithGGInfos stores the security and asks the session
 * bridge for its day bars; the answer passes through OnChipBars and BarsFromAnswer into m_chips,
 * and ShowChips then has the panel show them. The chip flag in m_chips steers both the width of
 * the pane and the visibility of the panel. LayOutChips must therefore run after each change of
 * that flag or of the frame, and before ShowChips, which reads the panel's alpha.
 */
#include "ui/stock/QimEmptyFxtView.h"

#include <algorithm>
#include <cmath>

#include "SessionManager/bridge/SessionMgrBridge.h"

#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimPageMessage.h"

using platform::CValue;

// A null hub is allowed: the chip settings keep their defaults, there are no colours, and chips
// stay off. Chips are switched on last because EnableCmfb uses m_chipview, which has to exist by
// then.
QimEmptyFxtView::QimEmptyFxtView(const tk::CRect& frame, QIMCoreSDKDelegateios* pHub, bool bGgflag)
    : IQimFxtView(frame), m_pHub(pHub), m_bGgflag(bGgflag) {
    if (m_pHub != nullptr) m_colordata = m_pHub->GetFxtColorData();
    bool bChipFunction = false;
    if (m_pHub != nullptr)
        if (std::shared_ptr<CustomSetting> pCustom = m_pHub->GetCustomSetting()) {
            m_chips.SetSettings(ChipSettings::From(*pCustom));
            bChipFunction = pCustom->bmobilechip_gnflag() != 0;
        }
    m_chipview = tk::MakeRef<EChipView>(tk::CRect(), m_colordata, m_pHub, true);
    m_chipview->m_pparent = this;
    m_chipview->m_pparent2 = this;
    AddSubview(m_chipview);
    if (m_bGgflag && bChipFunction) EnableCmfb(true);
}

void QimEmptyFxtView::SetFrame(const tk::CRect& frame) {
    IQimFxtView::SetFrame(frame);
    LayOutChips();
}

// The order matters: LayOutChips reads the new flag and sets the panel's alpha, and ShowChips does
// its work only at alpha 1. The redraw is needed because the pane gains or loses the width of the
// chip area.
void QimEmptyFxtView::EnableCmfb(bool bOn) {
    m_chips.EnableCmfb(bOn);
    LayOutChips();
    ShowChips();
    SetNeedsDisplay();
}

void QimEmptyFxtView::SetChipBars(std::vector<Analyse_Unit> bars, const EQimSinHqInfo& info) {
    m_chips.SetQuote(info);
    m_chips.SetBars(std::move(bars));
    ShowChips();
}

// Day bars are asked for whatever period the chart is switched to, so m_nPeriod and m_nMulnum play
// no part here.
CValue QimEmptyFxtView::ChipBarRequest() const {
    CValue ask = CValue::Dictionary();
    ask.Set("ZQSETCODE", CValue::Integer(m_nSetcode));
    ask.Set("ZQCODE", CValue::Text(m_code));
    ask.Set("LINETYPE", CValue::Integer(kPeriodDay));
    ask.Set("MULNUM", CValue::Integer(1));
    ask.Set("STARTXH", CValue::Integer(0));
    ask.Set("WANTNUM", CValue::Integer(kChipBarCount));
    return ask;
}

void QimEmptyFxtView::RequestChipBars() {
    if (!m_bSecurity || m_code.empty() || !m_chips.IsChipFlag() || m_pHub == nullptr) return;
    SessionMgrBridge* pBridge = m_pHub->GetSessionMgr();
    if (pBridge == nullptr) return;
    // The answer may arrive after the view is gone, so the callback holds it weakly and does
    // nothing once it has been destroyed.
    tk::TWeakRef<QimEmptyFxtView> weak(this);
    auto cb = qim::bridge::SessionCallParam::MakeCall([weak](CValue* pAnswer, CValue*) {
        QimEmptyFxtView* p = weak.Get();
        if (p == nullptr || pAnswer == nullptr || !pAnswer->IsDictionary()) return;
        if (const CValue* pData = pAnswer->Find("KEY_DATA")) p->OnChipBars(*pData);
    });
    pBridge->GetFXTInfo(ChipBarRequest(), 0, 0, 0, std::move(cb));
}

// Gives the usable rows in the order of the answer. Anything without a list gives an empty vector,
// which later clears the panel.
std::vector<Analyse_Unit> QimEmptyFxtView::BarsFromAnswer(const CValue& data) {
    std::vector<Analyse_Unit> bars;
    const CValue* pList = data.IsDictionary() ? data.Find("list") : nullptr;
    if (pList == nullptr || !pList->IsArray()) return bars;
    bars.reserve(pList->Count());
    for (size_t i = 0; i < pList->Count(); ++i) {
        const CValue& row = pList->At(i);
        if (!row.IsDictionary()) continue;
        Analyse_Unit b;
        b.date = static_cast<int32_t>(row.Get("ymd").AsInteger());
        b.openp = static_cast<float>(row.Get("open").AsReal());
        b.highp = static_cast<float>(row.Get("high").AsReal());
        b.lowp = static_cast<float>(row.Get("low").AsReal());
        b.closep = static_cast<float>(row.Get("close").AsReal());
        b.amount = static_cast<float>(row.Get("amount").AsReal());
        b.volumn = static_cast<float>(row.Get("volume").AsInteger());
        b.fSettle = static_cast<float>(row.Get("settle").AsReal());
        // A row is dropped whole when a price, the volume or the settle value is not finite, or
        // when its high is not above 0, so there may be fewer bars than rows.
        const bool bFinite = std::isfinite(b.openp) && std::isfinite(b.highp) &&
                             std::isfinite(b.lowp) && std::isfinite(b.closep) &&
                             std::isfinite(b.volumn) && std::isfinite(b.fSettle);
        if (!bFinite || b.highp <= 0) continue;
        bars.push_back(b);
    }
    return bars;
}

void QimEmptyFxtView::OnChipBars(const CValue& data) {
    if (!m_bSecurity || !data.IsDictionary()) return;
    // A late answer for the security shown before is not this one's.
    if (data.Get("code").AsText() != m_code ||
        data.Get("setcode").AsInteger() != static_cast<int64_t>(m_nSetcode))
        return;
    EQimSinHqInfo info;
    info.gpcode = m_code;
    info.setcode = m_nSetcode;
    std::vector<Analyse_Unit> bars = BarsFromAnswer(data);
    // The capital used for the turnover comes from the settle field of the last bar kept. Without
    // bars it stays at its default.
    if (!bars.empty()) info.ActiveCapital = bars.back().fSettle;
    SetChipBars(std::move(bars), info);
    SetNeedsDisplay();
}

void QimEmptyFxtView::LayOutChips() {
    const tk::CRect pane = PricePane();
    if (!m_chips.IsChipFlag() || pane.IsEmpty()) {
        m_chipview->SetFrame(tk::CRect());
        // Alpha 0 is more than looks: ShowChips takes it as the sign that the panel is hidden and
        // skips the calculation.
        m_chipview->SetAlpha(0);
        return;
    }
    const double x = Bounds().Width() - kChipAreaWidth;
    // The panel also covers the strip beside the title. With bounds starting at 0, pane.Y() equals
    // kTitleHeight, so y is 0.5 and h equals pane.MaxY(); the panel ends half a point below the
    // pane.
    const double y = static_cast<float>(pane.Y() - kTitleHeight + 0.5);
    const double h = pane.MaxY() - y + 0.5;
    m_chipview->UpdateHeriflag(true);
    m_chipview->SetFrame(tk::CRect(x + 5, y, kChipAreaWidth - 10, h));
    m_chipview->SetAlpha(1);
    BringSubviewToFront(m_chipview.get());
}

void QimEmptyFxtView::ShowChips() {
    if (m_chips.m_AnalyseData.empty()) {
        m_chipview->ClearShown();
        return;
    }
    if (m_chipview->Alpha() != 1) return;
    // The panel takes the bar's index counted from the first visible bar: cursor bar 99 with
    // m_LeftNum 20 gives 79.
    m_chipview->ShowChipInfo2(m_chips.GetCursor() - m_chips.m_LeftNum);
}

std::string QimEmptyFxtView::GetAxisPrice(int32_t n) const {
    if (m_chips.m_AnalyseData.empty()) return std::string();
    const float fMax = m_chips.m_MaxPrice;
    const float fMin = m_chips.m_MinPrice;
    // Label 0 is the highest price and label 8 the lowest. With a range of 8 to 12, label 2 is 12
    // - 2 * 4 / 8 = 11.
    const float m = fMax - static_cast<float>(n) * (fMax - fMin) / 8;
    // Labels lose their decimals only when the index flag is set and the top price exceeds 1000;
    // otherwise the security's own decimals count.
    const int32_t d =
        m_chips.currInfo.zsflag && fMax > 1000 ? 0 : HubDecimals(m_chips.currInfo.xsflag);
    return HubPriceText(m, d);
}

float QimEmptyFxtView::GetAxisTop(int32_t n) const {
    // The chart draws no axis labels: the label frame counts 0 high. The
    // labels follow the chip rows, which stop above the panel.
    return ChartAxisLabelTop(n, KLineHeight() / 8, 0);
}

void QimEmptyFxtView::SetFxtMode(int32_t nMode) {
    m_nMode = nMode;
    SetNeedsDisplay();
}

void QimEmptyFxtView::HideFtflag(bool bHide) {
    m_bHideFt = bHide;
    SetNeedsDisplay();
}

void QimEmptyFxtView::changeScheme() {
    if (m_pHub != nullptr) m_colordata = m_pHub->GetFxtColorData();
    SetNeedsDisplay();
}

void QimEmptyFxtView::cleanscreen() {
    // The flag is tested before it is reset, so clearing an already empty view doesn't replace the
    // bars again. Once it is false, OnChipBars also drops an answer still on its way.
    if (m_bSecurity) SetChipBars({}, EQimSinHqInfo());
    m_bSecurity = false;
    m_code.clear();
    m_name.clear();
    m_nSetcode = 0;
    SetNeedsDisplay();
}

// Only the first entry is used. The security's fields must be set before RequestChipBars, because
// both the request and the check of its answer read them.
void QimEmptyFxtView::InitWithGGInfos(const CValue& arr) {
    if (!arr.IsArray() || arr.Count() == 0 || !arr.At(0).IsDictionary()) {
        cleanscreen();
        return;
    }
    const CValue& secu = arr.At(0);
    m_bSecurity = true;
    m_code = secu.Get(qimmsg::kZqCode).AsText();
    m_name = secu.Get(qimmsg::kZqName).AsText();
    m_nSetcode = qimcfg::EntryInt32(secu.Get(qimmsg::kZqSetCode));
    SetNeedsDisplay();
    RequestChipBars();
}

// No bars are asked for here, since the chip panel works on day bars in any period.
void QimEmptyFxtView::SwitchFxt(int32_t nPeriod, int32_t nMulnum) {
    if (nPeriod == m_nPeriod) return;
    m_nPeriod = nPeriod;
    m_nMulnum = nMulnum;
    SetNeedsDisplay();
}

bool QimEmptyFxtView::callfunc(const CValue& msg) {
    // "REFHQ" asks for the bars again: a chart without a source has none to
    // ask for. The page sends it on showing the chart: chip bars that came
    // while the chart was hidden were not calculated then (a repeat only
    // shows what is calculated).
    (void)msg;
    if (Alpha() != 0 && !m_chips.m_AnalyseData.empty()) ShowChips();
    return true;
}

int32_t QimEmptyFxtView::Divisions() const {
    return m_nMode == 0 || m_nMode == 5 ? kTwoPaneDivisions : kDivisions;
}

// Gives an empty rectangle when the title, date and chip areas leave no room. LayOutChips then
// hides the panel, and DrawRect paints the background alone.
tk::CRect QimEmptyFxtView::PricePane() const {
    const tk::CRect bounds = Bounds();
    const double fHeight = bounds.Height() - kTitleHeight - kDateHeight;
    const double fWidth = bounds.Width() - (m_chips.IsChipFlag() ? kChipAreaWidth : 0);
    if (fHeight <= 0 || fWidth <= 0) return tk::CRect();
    return tk::CRect(bounds.X(), bounds.Y() + kTitleHeight, fWidth, fHeight);
}

void QimEmptyFxtView::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    (void)rDirty;
    if (!m_colordata) return;
    const tagEQIMCLRCFG& colours = m_colordata->Colorcfg();
    ctx.SetFillColor(EQimGetData::GetNSColor(colours.HQ_BACKCOLOR));
    ctx.FillRect(Bounds());
    const tk::CRect pane = PricePane();
    if (pane.IsEmpty()) return;
    ctx.SaveGState();
    // Without antialiasing the thin lines stay sharp; the saved state keeps this setting from
    // reaching later drawing.
    ctx.SetShouldAntialias(false);
    ctx.SetStrokeColor(EQimGetData::GetNSColor(colours.HQ_AXISCOLOR));
    ctx.SetLineWidth(1);
    ctx.BeginPath();
    ctx.AddRect(pane);
    const int32_t nDivisions = Divisions();
    const double fStep = pane.Height() / nDivisions;
    for (int32_t i = 1; i < nDivisions; ++i) {
        const double y = pane.Y() + fStep * i;
        ctx.MoveTo(pane.X(), y);
        ctx.LineTo(pane.X() + pane.Width(), y);
    }
    ctx.StrokePath();
    ctx.RestoreGState();
}
