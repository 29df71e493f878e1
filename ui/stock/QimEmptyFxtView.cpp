#include "ui/stock/QimEmptyFxtView.h"

#include <algorithm>

#include "ui/config/ConfigValues.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimPageMessage.h"

using platform::CValue;

QimEmptyFxtView::QimEmptyFxtView(const tk::CRect& frame, QIMCoreSDKDelegateios* pHub, bool bGgflag)
    : IQimFxtView(frame), m_pHub(pHub), m_bGgflag(bGgflag) {
    if (m_pHub != nullptr) m_colordata = m_pHub->GetFxtColorData();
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
    m_bSecurity = false;
    m_code.clear();
    m_name.clear();
    m_nSetcode = 0;
    SetNeedsDisplay();
}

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
}

void QimEmptyFxtView::SwitchFxt(int32_t nPeriod, int32_t nMulnum) {
    if (nPeriod == m_nPeriod) return;
    m_nPeriod = nPeriod;
    m_nMulnum = nMulnum;
    SetNeedsDisplay();
}

bool QimEmptyFxtView::callfunc(const CValue& msg) {
    // "REFHQ" asks for the bars again: a chart without a source has none to
    // ask for.
    (void)msg;
    return true;
}

int32_t QimEmptyFxtView::Divisions() const {
    return m_nMode == 0 || m_nMode == 5 ? kTwoPaneDivisions : kDivisions;
}

tk::CRect QimEmptyFxtView::PricePane() const {
    const tk::CRect bounds = Bounds();
    const double fHeight = bounds.Height() - kTitleHeight - kDateHeight;
    if (fHeight <= 0 || bounds.Width() <= 0) return tk::CRect();
    return tk::CRect(bounds.X(), bounds.Y() + kTitleHeight, bounds.Width(), fHeight);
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
