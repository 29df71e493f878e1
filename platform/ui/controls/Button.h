// Buttons: push buttons, on/off buttons, check boxes and radio buttons,
// with a title, an image or both. A press highlights the button while the
// mouse stays over it; releasing over it flips the state (for the kinds
// that have one) and sends the action. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/controls/Control.h"

namespace tk {

enum EButtonType : int {
    kButtonPush = 0,    // momentary: sends its action, keeps no state
    kButtonToggle = 1,  // a push button that stays on or off
    kButtonSwitch = 2,  // a check box
    kButtonRadio = 3,
};

class CButton : public CControl {
public:
    explicit CButton(const CRect& frame = CRect(), const std::string& strTitle = std::string());

    bool IsFlipped() const override { return true; }

    const std::string& Title() const { return StringValue(); }
    void SetTitle(const std::string& strTitle) { SetStringValue(strTitle); }
    EButtonType ButtonType() const { return m_nType; }
    void SetButtonType(EButtonType nType);
    EControlState State() const { return m_nState; }
    void SetState(EControlState nState);
    bool IsBordered() const { return m_bBordered; }
    void SetBordered(bool b);
    // Shown left of the title, or alone when the title is empty.
    const TRef<CImage>& Image() const { return m_pImage; }
    void SetImage(CImage* pImage);
    // Drawn in place of the image while the button is pressed (none: the
    // image stays).
    const TRef<CImage>& AlternateImage() const { return m_pAlternateImage; }
    void SetAlternateImage(CImage* pImage);
    // The key that clicks the button in its window (kKeyNone: none);
    // Return makes it the default button, drawn emphasised.
    uint16_t KeyEquivalent() const { return m_nKeyEquivalent; }
    void SetKeyEquivalent(uint16_t nKeyCode);

    // Clicks the button from code: flips the state and sends the action.
    void PerformClick();

    void MouseDown(const CEvent& e) override;
    void MouseDragged(const CEvent& e) override;
    void MouseUp(const CEvent& e) override;
    void DrawRect(IDrawContext& ctx, const CRect& rDirty) override;
    CSize FittingSize() const override;

private:
    void FlipState();
    void DrawMark(IDrawContext& ctx, const CRect& rBox);

    TRef<CImage> m_pImage;
    TRef<CImage> m_pAlternateImage;
    EButtonType m_nType = kButtonPush;
    EControlState m_nState = kStateOff;
    uint16_t m_nKeyEquivalent = kKeyNone;
    bool m_bBordered = true;
    bool m_bTracking = false;  // a press on the button is under way
};

}  // namespace tk
