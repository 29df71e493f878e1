/*
 * Shows an image in a rectangle that ImageRect() works out afresh from the bounds, the image size
 * and the scaling mode, and turns a click into the control's action.
 */
#include "platform/ui/controls/ImageView.h"

#include <algorithm>

#include "platform/ui/MainThread.h"

namespace tk {

CImageView::CImageView(const CRect& frame) : CControl(frame) {}

void CImageView::SetImage(CImage* pImage) {
    TK_CHECK_MAIN_THREAD();
    m_pImage = pImage;
    SetNeedsDisplay();
}

void CImageView::SetImageScaling(EImageScaling nScaling) {
    TK_CHECK_MAIN_THREAD();
    m_nScaling = nScaling;
    SetNeedsDisplay();
}

CRect CImageView::ImageRect() const {
    CRect b = Bounds();
    if (!m_pImage || m_pImage->IsEmpty()) return CRect();
    CSize s = m_pImage->Size();
    if (m_nScaling == kScaleAxesIndependently) return b;
    double k = 1;
    // The smaller ratio makes both sides fit: a 200 by 100 image in a 100 by 100 view gets k = 0.5
    // and is drawn 100 by 50, 25 from the top and bottom. The size test avoids dividing by zero.
    if (s.width > 0 && s.height > 0 &&
        (m_nScaling == kScaleProportionallyUpOrDown ||
         (m_nScaling == kScaleProportionallyDown &&
          (s.width > b.Width() || s.height > b.Height()))))
        k = std::min(b.Width() / s.width, b.Height() / s.height);
    double w = s.width * k, h = s.height * k;
    return CRect(b.MidX() - w / 2, b.MidY() - h / 2, w, h);
}

void CImageView::MouseUp(const CEvent& e) {
    if (IsEnabled() && HasAction() &&
        MouseInRect(ConvertPointFromView(e.ptWindow, nullptr), Bounds()))
        SendAction();
    else
        CControl::MouseUp(e);
}

void CImageView::DrawRect(IDrawContext& ctx, const CRect&) {
    CRect r = ImageRect();
    // Also covers a missing image, for which ImageRect() is empty, so m_pImage is not null below.
    if (r.IsEmpty()) return;
    ctx.DrawImage(*m_pImage, r, IsEnabled() ? 1.0 : 0.5);
}

}  // namespace tk
