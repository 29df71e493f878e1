// The frame's window buttons (close, minimise, zoom, full screen) and the
// groups that share one hover state between the buttons of an identifier:
// hovering over any button of a group shows the rollover image on all of
// them. A button shows one image by state: rollover while its group has the
// pointer and it is enabled, else in the key window the active image
// (enabled) or the inactive one (disabled), else the not-key image; the
// pressed image while a press on it is held.
//
// Groups live in a table keyed by identifier, a shared object of the
// process (platform/SharedObjects.h); each button holds its group, which so
// outlives the table's release while buttons of it remain.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/controls/Button.h"

// Posted on the default centre with the group as object whenever its
// capture count changes.
inline constexpr const char* kWfWindowButtonGroupDidUpdateRolloverStateNotification =
    "WfWindowButtonGroupDidUpdateRolloverStateNotification";

class WfWindowButtonGroup {
public:
    // The group of the identifier, made on first use; "" names the default
    // group.
    static WfWindowButtonGroup* groupWithIdentifier(const std::string& identifier);
    // The same group, held.
    static std::shared_ptr<WfWindowButtonGroup> HeldGroup(const std::string& identifier);
    static constexpr const char* kDefaultIdentifier = "com.qim.shell.window-buttons";

    const std::string& identifier() const { return m_identifier; }
    int64_t numberOfCaptures() const { return m_nCaptures; }
    // Negative and unchanged values are ignored; otherwise stores the value
    // and posts the update notification.
    void setNumberOfCaptures(int64_t n);
    void didCaptureMousePointer() { setNumberOfCaptures(m_nCaptures + 1); }
    void didReleaseMousePointer() { setNumberOfCaptures(m_nCaptures - 1); }
    bool shouldDisplayRollOver() const { return m_nCaptures > 0; }
    void resetMouseCaptures() { setNumberOfCaptures(0); }

    explicit WfWindowButtonGroup(std::string identifier) : m_identifier(std::move(identifier)) {}
    WfWindowButtonGroup(const WfWindowButtonGroup&) = delete;
    WfWindowButtonGroup& operator=(const WfWindowButtonGroup&) = delete;

private:
    std::string m_identifier;
    int64_t m_nCaptures = 0;
};

// The kinds of the program's own buttons, numbered as the frame names them.
enum EWfWindowButtonKind : int {
    kWfButtonClose = 0,
    kWfButtonMinimize = 1,
    kWfButtonZoom = 2,
    kWfButtonFullScreen = 7,
};

class WfWindowButton : public tk::CButton {
public:
    WfWindowButton(tk::CSize size, const std::string& groupIdentifier);
    ~WfWindowButton() override;
    static tk::TRef<WfWindowButton> windowButtonWithSize(tk::CSize size,
                                                         const std::string& groupIdentifier);
    // A button of the kind with the program's drawn images: a coloured disc
    // (grey when the window is not key or the button is disabled), with the
    // kind's mark while hovered and darker while pressed.
    static tk::TRef<WfWindowButton> standardButton(EWfWindowButtonKind nKind, tk::CSize size,
                                                   const std::string& groupIdentifier);

    const std::string& groupIdentifier() const { return m_groupIdentifier; }
    WfWindowButtonGroup* group() const { return m_pGroup.get(); }

    // --- images (held; null shows nothing) ---
    tk::CImage* activeImage() const { return m_pActive.get(); }
    void setActiveImage(tk::CImage* p);
    tk::CImage* activeNotKeyWindowImage() const { return m_pNotKey.get(); }
    void setActiveNotKeyWindowImage(tk::CImage* p);
    tk::CImage* inactiveImage() const { return m_pInactive.get(); }
    void setInactiveImage(tk::CImage* p);
    tk::CImage* rolloverImage() const { return m_pRollover.get(); }
    void setRolloverImage(tk::CImage* p);
    tk::CImage* pressedImage() const { return m_pPressed.get(); }
    void setPressedImage(tk::CImage* p) { m_pPressed = p; }
    // The image shown now (not counting a held press).
    tk::CImage* shownImage() const { return m_pShown.get(); }

    void updateRollOverImage();
    void updateImage();
    void updateActiveImage();
    // The current tracking area: the bounds grown by 4 on every side, made
    // once the button is in a window; null before.
    tk::CTrackingArea* mouseTrackingArea() const { return m_pTrackingArea.get(); }

    void SetEnabled(bool bEnabled) override;
    void UpdateTrackingAreas() override;
    void ViewWillMoveToWindow(tk::CWindow* pWindow) override;
    void ViewDidMoveToWindow() override;
    void MouseEntered(const tk::CEvent& e) override;
    void MouseExited(const tk::CEvent& e) override;
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;

private:
    void Show(tk::CImage* p);
    // The notification handlers: the group's hover state changed; the
    // window became or ceased to be key; it was minimised; it enters or
    // leaves full screen.
    void windowButtonGroupDidUpdateRolloverStateNotification();
    void windowDidChangeFocus_But();
    void windowDidMiniaturize_But();
    void windowWillEnterFullScreen_But();
    void windowWillExitFullScreen_But();

    std::string m_groupIdentifier;
    std::shared_ptr<WfWindowButtonGroup> m_pGroup;
    tk::TRef<tk::CImage> m_pActive, m_pNotKey, m_pInactive, m_pRollover, m_pPressed;
    tk::TRef<tk::CImage> m_pShown;
    tk::TRef<tk::CTrackingArea> m_pTrackingArea;
    tk::CWindow* m_pObservedWindow = nullptr;  // not owned; whose notifications we take
};
