// The query view's margin panels and borrowing form: which one a tag shows,
// where its view goes, which show method takes which answer of the panel's
// chain, the scheme change and the form's clearing.
#include "platform/ui/MainThread.h"
#include "trade/query/ETradeUserInfoView.h"

namespace {

// Except for kQueryFunds, these values serve both as WTtag2, which picks the panel, and as nIndex,
// which says which query an answer belongs to. kQueryFunds is compared with nIndex alone.
constexpr int32_t kQueryFunds = 10;
constexpr int32_t kQueryXyzhxx = 183;
constexpr int32_t kQueryYdrqjr = 191;
constexpr int32_t kQueryRzfz = 233;
constexpr int32_t kQueryRqfz = 234;
constexpr int32_t kQueryFzgl = 235;

}  // namespace

// Stores a new panel in the member that belongs to WTtag2 and leaves the other panel members as
// they are. A tag without a panel returns false before the scroll view is touched, so its current
// document stays.
bool ETradeUserInfoView::MakePanel() {
    tk::CView* pPanelView = nullptr;
    switch (WTtag2) {
        case kQueryXyzhxx:
            m_kcxyzhxxVc = tk::MakeRef<CKcXyZhxxCxView>();
            pPanelView = m_kcxyzhxxVc->View();
            break;
        case kQueryRzfz:
            m_kfrzfzVc = tk::MakeRef<CKfRzfzView>();
            pPanelView = m_kfrzfzVc->View();
            break;
        case kQueryRqfz:
            m_kfrqfzVc = tk::MakeRef<CKfRqfzView>();
            pPanelView = m_kfrqfzVc->View();
            break;
        case kQueryFzgl:
            m_kffzglVc = tk::MakeRef<CKfFzglView>();
            pPanelView = m_kffzglVc->View();
            break;
        case kQueryYdrqjr:
            m_kexyydrqjrVc = tk::MakeRef<CKeXyYdrqjrView>(m_sdkdelegate);
            m_kexyydrqjrVc->vcdelegate = vcdelegate;
            pPanelView = m_kexyydrqjrVc->View();
            break;
        default:
            return false;
    }
    // Without a scroll view the panel is still created and held, and the result is still true; it
    // just has no place on screen.
    if (scrollView) scrollView->SetDocumentView(pPanelView);
    return true;
}

// The result tells the caller whether the answer was taken. WTtag2 picks the panel and nIndex the
// show method, so one answer plays different parts: index 234 goes to ShowInfo2 under tag 233, but
// to ShowInfo under tag 234.
bool ETradeUserInfoView::ShowPanelAnswer(int32_t nIndex, const ParseRecv& parser) {
    TK_CHECK_MAIN_THREAD(false);
    switch (WTtag2) {
        case kQueryXyzhxx:
            if (!m_kcxyzhxxVc) return false;
            // This panel has a single show method, so nIndex is not looked at.
            m_kcxyzhxxVc->ShowInfo(parser);
            return true;
        case kQueryRzfz:
            if (!m_kfrzfzVc) return false;
            if (nIndex == kQueryRzfz) m_kfrzfzVc->ShowInfo(parser);
            if (nIndex == kQueryRqfz) m_kfrzfzVc->ShowInfo2(parser);
            return nIndex == kQueryRzfz || nIndex == kQueryRqfz;
        case kQueryRqfz:
            if (!m_kfrqfzVc) return false;
            if (nIndex == kQueryRqfz) m_kfrqfzVc->ShowInfo(parser);
            if (nIndex == kQueryRzfz) m_kfrqfzVc->ShowInfo2(parser);
            return nIndex == kQueryRzfz || nIndex == kQueryRqfz;
        case kQueryFzgl:
            if (!m_kffzglVc) return false;
            if (nIndex == kQueryFzgl) m_kffzglVc->ShowInfo(parser);
            if (nIndex == kQueryRqfz) m_kffzglVc->ShowInfo2(parser);
            if (nIndex == kQueryFunds) m_kffzglVc->ShowInfo3(parser);
            return nIndex == kQueryFzgl || nIndex == kQueryRqfz || nIndex == kQueryFunds;
        default:
            return false;
    }
}

void ETradeUserInfoView::PanelChangeScheme() {
    TK_CHECK_MAIN_THREAD();
    // The panels in the view's order; only the first one there is.
    if (m_kcxyzhxxVc) {
        m_kcxyzhxxVc->changescheme();
        return;
    }
    if (m_kexyydrqjrVc) {
        m_kexyydrqjrVc->changescheme();
        return;
    }
    // The casts give the list one element type, which the range loop needs. A panel that was not
    // made stays null through the cast and is passed over.
    for (CMarginPanel* p : {static_cast<CMarginPanel*>(m_kfrzfzVc.get()),
                            static_cast<CMarginPanel*>(m_kfrqfzVc.get()),
                            static_cast<CMarginPanel*>(m_kffzglVc.get())}) {
        if (p != nullptr) {
            p->changescheme();
            return;
        }
    }
}

void ETradeUserInfoView::CleanBorrowingForm() {
    if (m_kexyydrqjrVc) m_kexyydrqjrVc->cleanscreen3();
}
