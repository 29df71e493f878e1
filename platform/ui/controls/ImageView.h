// A view that shows an image, scaled to fit as its scaling mode says and
// centred. It sends its action on a click when one is set. Main thread only.
#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/controls/Control.h"

namespace tk {

enum EImageScaling : int {
    kScaleProportionallyDown = 0,  // shrink to fit, keeping the proportions
    kScaleAxesIndependently = 1,   // fill the view
    kScaleNone = 2,
    kScaleProportionallyUpOrDown = 3,
};

class CImageView : public CControl {
public:
    explicit CImageView(const CRect& frame = CRect());

    const TRef<CImage>& Image() const { return m_pImage; }
    void SetImage(CImage* pImage);
    EImageScaling ImageScaling() const { return m_nScaling; }
    void SetImageScaling(EImageScaling nScaling);
    // Where the image is drawn, in the view's coordinates.
    CRect ImageRect() const;

    void MouseUp(const CEvent& e) override;
    void DrawRect(IDrawContext& ctx, const CRect& rDirty) override;

private:
    TRef<CImage> m_pImage;
    EImageScaling m_nScaling = kScaleProportionallyDown;
};

}  // namespace tk
