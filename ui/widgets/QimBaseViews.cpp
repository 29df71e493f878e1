/*
 * Offers mouse-ups to the shared click handling first and passes them to the toolkit's base only
 * when TakeMouseUp declines; QimNSView applies a new frame before its delegate hears of it.
 */
#include "ui/widgets/QimBaseViews.h"

QimNSImageView::QimNSImageView(const tk::CRect& frame) : tk::CImageView(frame) {
    SetTag(0);
    InitAlphaProperty(0);
}

void QimNSImageView::MouseUp(const tk::CEvent& e) {
    if (!TakeMouseUp()) tk::CImageView::MouseUp(e);
}

QimNSView::QimNSView(const tk::CRect& frame) : tk::CView(frame) {
    InitAlphaProperty(0);
}

void QimNSView::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    if (m_delegate) m_delegate->ResetFrame(Frame());
}

void QimNSView::MouseUp(const tk::CEvent& e) {
    if (!TakeMouseUp()) tk::CView::MouseUp(e);
}

void QimAlphaView::MouseUp(const tk::CEvent&) {
    if (m_delegate) m_delegate->OnClickAlpha2();
}
