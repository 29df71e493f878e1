// The chart view as the click catcher's owner: a click on the catcher (or a
// period choice) closes the drop-down, and the period bar's controls that
// are shown come back above the catcher.
#include "platform/ThreadCheck.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/shell/sdk/QimNSViewEx.h"

namespace {

bool Shown(const tk::CView* p) {
    return p != nullptr && p->AlphaValue() == 1;
}

}  // namespace

void EQimFxtView::OnClickAlpha() {
    TK_CHECK_MAIN_THREAD();
    if (m_alphaView) {
        m_alphaView->SetFrame(tk::CRect());
        m_alphaView->SetAlphaValue(0);
        QimNSViewEx::sendSubviewToBack(*this, m_alphaView.get());
    }
    auto front = [this](tk::CView* p) {
        if (Shown(p)) QimNSViewEx::bringSubviewToFront(*this, p);
    };
    front(m_zqsegment.get());
    front(m_prelabel.get());
    front(m_nextlabel.get());
    if (Shown(m_zqlabel.get())) {
        front(m_zqlabel.get());
        if (tk::CView* pTria = m_zqlabel->ViewWithTag(kTagZqTriangle))
            QimNSViewEx::bringSubviewToFront(*m_zqlabel, pTria);
    }
    // A zoom button's click label goes first, so the button stays above it.
    if (Shown(paddview.get())) {
        if (tk::CView* pLabel = ViewWithTag(kTagAddLabel))
            QimNSViewEx::bringSubviewToFront(*this, pLabel);
        front(paddview.get());
    }
    if (Shown(psubview.get())) {
        if (tk::CView* pLabel = ViewWithTag(kTagSubLabel))
            QimNSViewEx::bringSubviewToFront(*this, pLabel);
        front(psubview.get());
    }
}

void EQimFxtView::OnClickAlpha2() {
    TK_CHECK_MAIN_THREAD();
    if (isOpened) OnClickFz();
    OnClickAlpha();
}
