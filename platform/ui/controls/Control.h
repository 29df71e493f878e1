// The base of the controls: a view with a value, an enabled state, a font,
// an alignment and an action sent to a target when the user works it.
//
// The action is a callback holding its target (std::function); the control
// owns the callback, not what it captures beyond that. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace tk {

class CMenu;

// The state of a button or menu item: a check mark when on.
enum EControlState : int { kStateMixed = -1, kStateOff = 0, kStateOn = 1 };

class CControl : public CView {
public:
    using Action = std::function<void(CControl*)>;

    explicit CControl(const CRect& frame = CRect());
    ~CControl() override;

    // The context menu (held by the control): a right click shows it.
    CMenu* Menu() const;
    void SetMenu(CMenu* pMenu);
    // The menu for a right click at e; the control's menu by default.
    virtual CMenu* MenuForEvent(const CEvent& e);
    void RightMouseDown(const CEvent& e) override;

    bool IsEnabled() const { return m_bEnabled; }
    virtual void SetEnabled(bool bEnabled);
    // The action and whether it is set; SendAction calls it with this
    // control (nothing when none is set). False when no action ran.
    void SetAction(Action fn) { m_fnAction = std::move(fn); }
    bool HasAction() const { return bool(m_fnAction); }
    bool SendAction();

    // The text value (a label's or field's text, a button's title).
    const std::string& StringValue() const { return m_strValue; }
    virtual void SetStringValue(const std::string& strValue);
    // The value read as a number (0 when the text does not start with one).
    int IntValue() const;
    double DoubleValue() const;

    const CFontDesc& Font() const { return m_font; }
    virtual void SetFont(const CFontDesc& font);
    ETextAlign Alignment() const { return m_nAlignment; }
    virtual void SetAlignment(ETextAlign nAlign);
    ELineBreak LineBreakMode() const { return m_nLineBreak; }
    void SetLineBreakMode(ELineBreak nMode);
    const CColor& TextColor() const { return m_textColor; }
    void SetTextColor(const CColor& color);

    // Whether the control is drawn pressed (a button while the mouse is
    // down on it).
    bool IsHighlighted() const { return m_bHighlighted; }
    void SetHighlighted(bool b);

    // The size that shows the whole content (text and padding).
    virtual CSize FittingSize() const;
    void SizeToFit() { SetFrameSize(FittingSize()); }

protected:
    // Disabled controls draw their text in this colour.
    static CColor DisabledTextColor() { return CColor::White(0.55); }

private:
    Action m_fnAction;
    TRef<CMenu> m_pMenu;
    std::string m_strValue;
    CFontDesc m_font = SystemFont(13);
    ETextAlign m_nAlignment = kAlignLeft;
    ELineBreak m_nLineBreak = kBreakClip;
    CColor m_textColor = CColor::Black();
    bool m_bEnabled = true;
    bool m_bHighlighted = false;
};

}  // namespace tk
