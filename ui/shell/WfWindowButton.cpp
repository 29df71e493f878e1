/*
 * Draws the window buttons' images and picks which one each button shows. Buttons with the same
 * identifier hold one WfWindowButtonGroup, whose capture count is their shared hover state. A
 * pointer entering or leaving changes the count, the group posts a notification, and each button
 * observing that group chooses its image again through updateRollOverImage. Key window changes
 * reach the same choice through updateImage, and Show is the single place where the shown image is
 * replaced. Minimising, full-screen changes and the end of a live resize set the count back to 0.
 */
#include "ui/shell/WfWindowButton.h"

#include <cairo.h>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/SharedObjects.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "platform/ui/cairo/CairoContext.h"

namespace {

// The tracking area reaches this far beyond the bounds, so that the gaps
// between the buttons of a row count as inside.
constexpr double kTrackingOutset = 4;
// Images are drawn at twice their point size (sharp on scaled screens).
constexpr int kImageScale = 2;

using GroupMap = std::map<std::string, std::shared_ptr<WfWindowButtonGroup>>;

GroupMap& Groups() {
    static platform::TSharedSlot<GroupMap> s_slot;
    return s_slot.Get([] { return std::make_unique<GroupMap>(); });
}

// The states of a drawn button image.
enum EImageState : int {
    kImageActive,
    kImageNotKey,
    kImageInactive,
    kImageRollover,
    kImagePressed
};

tk::CColor KindColor(EWfWindowButtonKind nKind) {
    switch (nKind) {
        case kWfButtonClose:
            return tk::CColor::Rgb255(255, 95, 87);
        case kWfButtonMinimize:
            return tk::CColor::Rgb255(254, 188, 46);
        case kWfButtonZoom:
        case kWfButtonFullScreen:
            return tk::CColor::Rgb255(40, 200, 64);
    }
    // Reached only by a value outside the enumeration; the switch covers the named kinds.
    return tk::CColor::White(0.8);
}

// The kind's mark, shown while hovered or pressed: a cross, a bar, a plus or
// two corners.
void DrawMark(tk::IDrawContext& ctx, EWfWindowButtonKind nKind, const tk::CRect& disc) {
    // The mark scales with the disc: a disc 12 wide gives r = 3, so the cross spans 6 points each
    // way about the centre.
    double cx = disc.MidX(), cy = disc.MidY(), r = disc.Width() * 0.25;
    ctx.SetStrokeColor(tk::CColor::White(0.15, 0.8));
    ctx.SetLineWidth(1.1);
    ctx.BeginPath();
    switch (nKind) {
        case kWfButtonClose:
            ctx.MoveTo(cx - r, cy - r);
            ctx.LineTo(cx + r, cy + r);
            ctx.MoveTo(cx - r, cy + r);
            ctx.LineTo(cx + r, cy - r);
            break;
        case kWfButtonMinimize:
            ctx.MoveTo(cx - r - 0.5, cy);
            ctx.LineTo(cx + r + 0.5, cy);
            break;
        case kWfButtonZoom:
            ctx.MoveTo(cx - r - 0.5, cy);
            ctx.LineTo(cx + r + 0.5, cy);
            ctx.MoveTo(cx, cy - r - 0.5);
            ctx.LineTo(cx, cy + r + 0.5);
            break;
        case kWfButtonFullScreen:
            // Two open corners at opposite ends of a diagonal, each with arms 2.5 long; the second
            // is the first turned by half a circle about the centre.
            ctx.MoveTo(cx - r, cy - r + 2.5);
            ctx.LineTo(cx - r, cy - r);
            ctx.LineTo(cx - r + 2.5, cy - r);
            ctx.MoveTo(cx + r, cy + r - 2.5);
            ctx.LineTo(cx + r, cy + r);
            ctx.LineTo(cx + r - 2.5, cy + r);
            break;
    }
    ctx.StrokePath();
}

// A disc centred in an image of the button's size, in the state's colours.
tk::TRef<tk::CImage> DrawnImage(EWfWindowButtonKind nKind, tk::CSize size, EImageState nState) {
    // The bitmap is counted in pixels, while SetSize below gives the image its size in points: a
    // 14 by 16 button gets 28 by 32 pixels and still draws at 14 by 16.
    int w = int(size.width * kImageScale), h = int(size.height * kImageScale);
    tk::TRef<tk::CImage> pImage = tk::MakeRef<tk::CImage>(w, h);
    if (pImage->IsEmpty()) return pImage;
    pImage->SetSize(size);
    auto* pData = reinterpret_cast<unsigned char*>(pImage->Pixels());
    // The surface draws straight into the image's own pixels and does not own them, so pImage must
    // stay alive until the surface is destroyed.
    cairo_surface_t* pSurface =
        cairo_image_surface_create_for_data(pData, CAIRO_FORMAT_ARGB32, w, h, pImage->Stride());
    cairo_t* cr = cairo_create(pSurface);
    // From here on coordinates are in points, and cairo maps each to two pixels.
    cairo_scale(cr, kImageScale, kImageScale);
    {
        // The block ends the wrapper's life before cairo_destroy releases the cairo_t it was
        // given.
        tk::CCairoContext ctx(cr);
        // Leaves at least one point free around the disc: a size of 14 by 16 gives d = 12 and a
        // disc at (1, 2).
        double d = std::min(size.width, size.height) - 2;
        tk::CRect disc((size.width - d) / 2, (size.height - d) / 2, d, d);
        tk::CColor fill = KindColor(nKind);
        if (nState == kImageNotKey || nState == kImageInactive) fill = tk::CColor::White(0.8);
        if (nState == kImagePressed)
            fill = tk::CColor::Rgb(fill.r * 0.75, fill.g * 0.75, fill.b * 0.75);
        ctx.SetFillColor(fill);
        ctx.BeginPath();
        ctx.AddEllipseInRect(disc);
        ctx.FillPath();
        ctx.SetStrokeColor(tk::CColor::White(0, 0.12));
        ctx.SetLineWidth(0.5);
        ctx.BeginPath();
        // Insetting by half the line width keeps the 0.5 wide outline within the disc's edge.
        ctx.AddEllipseInRect(disc.Inset(0.25, 0.25));
        ctx.StrokePath();
        if (nState == kImageRollover || nState == kImagePressed) DrawMark(ctx, nKind, disc);
    }
    cairo_destroy(cr);
    // Flushing completes pending drawing, so that the pixels are final before the image is handed
    // out.
    cairo_surface_flush(pSurface);
    cairo_surface_destroy(pSurface);
    return pImage;
}

}  // namespace

// --- the group ---

WfWindowButtonGroup* WfWindowButtonGroup::groupWithIdentifier(const std::string& identifier) {
    // The temporary holder ends with this line; the table's own reference keeps the group alive
    // behind the returned pointer. A caller that must outlast the table uses HeldGroup instead.
    return HeldGroup(identifier).get();
}

std::shared_ptr<WfWindowButtonGroup> WfWindowButtonGroup::HeldGroup(const std::string& identifier) {
    // The conditional yields a temporary string in both cases, and binding it to the reference
    // extends its life to the end of the function.
    const std::string& key = identifier.empty() ? std::string(kDefaultIdentifier) : identifier;
    // A new key creates an empty slot. Because p refers to that slot, the assignment below also
    // stores the group in the table.
    std::shared_ptr<WfWindowButtonGroup>& p = Groups()[key];
    if (!p) p = std::make_shared<WfWindowButtonGroup>(key);
    return p;
}

void WfWindowButtonGroup::setNumberOfCaptures(int64_t n) {
    // A release at count 0 asks for -1 and is dropped, so an exit event arriving after a reset
    // cannot push the count below 0. Skipping equal values avoids needless notifications.
    if (n < 0 || n == m_nCaptures) return;
    m_nCaptures = n;
    tk::CNotificationCenter::Default().Post(kWfWindowButtonGroupDidUpdateRolloverStateNotification,
                                            this);
}

// --- the button ---

WfWindowButton::WfWindowButton(tk::CSize size, const std::string& groupIdentifier)
    : tk::CButton(tk::CRect(tk::CPoint(), size)),
      m_groupIdentifier(groupIdentifier),
      m_pGroup(WfWindowButtonGroup::HeldGroup(groupIdentifier)) {
    SetButtonType(tk::kButtonPush);
    SetBordered(false);
    SetTitle(std::string());
    // Observing with the group as object leaves out the changes of other groups. m_pGroup keeps
    // that object alive for as long as the registration exists.
    tk::CNotificationCenter::Default().AddObserver(
        this, kWfWindowButtonGroupDidUpdateRolloverStateNotification, m_pGroup.get(),
        [this](const tk::CNotification&) {
            windowButtonGroupDidUpdateRolloverStateNotification();
        });
}

WfWindowButton::~WfWindowButton() {
    // The registered handlers capture this, so all of them, the group's and the window's, must go
    // before the button does.
    tk::CNotificationCenter::Default().RemoveObserver(this);
}

tk::TRef<WfWindowButton> WfWindowButton::windowButtonWithSize(tk::CSize size,
                                                              const std::string& groupIdentifier) {
    return tk::MakeRef<WfWindowButton>(size, groupIdentifier);
}

tk::TRef<WfWindowButton> WfWindowButton::standardButton(EWfWindowButtonKind nKind, tk::CSize size,
                                                        const std::string& groupIdentifier) {
    tk::TRef<WfWindowButton> p = windowButtonWithSize(size, groupIdentifier);
    p->setActiveImage(DrawnImage(nKind, size, kImageActive));
    p->setActiveNotKeyWindowImage(DrawnImage(nKind, size, kImageNotKey));
    p->setInactiveImage(DrawnImage(nKind, size, kImageInactive));
    p->setRolloverImage(DrawnImage(nKind, size, kImageRollover));
    p->setPressedImage(DrawnImage(nKind, size, kImagePressed));
    // The new button is in no window yet, so this shows the not-key image; ViewDidMoveToWindow
    // chooses again later.
    p->updateImage();
    return p;
}

void WfWindowButton::setActiveImage(tk::CImage* p) {
    m_pActive = p;
    updateRollOverImage();
}
void WfWindowButton::setActiveNotKeyWindowImage(tk::CImage* p) {
    m_pNotKey = p;
    updateRollOverImage();
}
void WfWindowButton::setInactiveImage(tk::CImage* p) {
    m_pInactive = p;
    updateRollOverImage();
}
void WfWindowButton::setRolloverImage(tk::CImage* p) {
    m_pRollover = p;
    updateRollOverImage();
}

void WfWindowButton::Show(tk::CImage* p) {
    // Compares pointers, so choosing the same image again costs no redraw. Callers can therefore
    // update freely, even twice for one event.
    if (p == m_pShown.get()) return;
    m_pShown = p;
    SetNeedsDisplay();
}

void WfWindowButton::updateRollOverImage() {
    // A disabled button keeps its ordinary image while the rest of its group shows the rollover.
    if (m_pGroup->shouldDisplayRollOver() && IsEnabled())
        Show(m_pRollover);
    else
        updateImage();
}

void WfWindowButton::updateImage() {
    tk::CWindow* pWindow = Window();
    if (pWindow && pWindow->IsKeyWindow())
        updateActiveImage();
    else
        Show(m_pNotKey);
}

void WfWindowButton::updateActiveImage() {
    Show(IsEnabled() ? m_pActive : m_pInactive);
}

void WfWindowButton::SetEnabled(bool bEnabled) {
    tk::CButton::SetEnabled(bEnabled);
    updateActiveImage();
}

void WfWindowButton::UpdateTrackingAreas() {
    // The old area must go first, or the button would get enter and exit events for both areas and
    // count the pointer twice. With buttons 6 points apart the grown areas overlap by 2, so a
    // pointer crossing the gap is still inside one of them.
    if (m_pTrackingArea) RemoveTrackingArea(m_pTrackingArea);
    m_pTrackingArea = tk::MakeRef<tk::CTrackingArea>(
        Bounds().Inset(-kTrackingOutset, -kTrackingOutset),
        tk::kTrackMouseEnteredAndExited | tk::kTrackActiveAlways, this, nullptr);
    AddTrackingArea(m_pTrackingArea);
}

void WfWindowButton::ViewWillMoveToWindow(tk::CWindow* pWindow) {
    tk::CButton::ViewWillMoveToWindow(pWindow);
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    if (m_pObservedWindow) {
        // Removes by name and window, so the observation of the group survives the move. The list
        // must match the registrations below: a name missing here would leave a handler on the
        // former window.
        for (const char* name :
             {tk::kWindowDidBecomeKeyNotification, tk::kWindowDidResignKeyNotification,
              tk::kWindowDidMiniaturizeNotification, tk::kWindowWillEnterFullScreenNotification,
              tk::kWindowWillExitFullScreenNotification, tk::kWindowDidEndLiveResizeNotification})
            center.RemoveObserver(this, name, m_pObservedWindow);
    }
    m_pObservedWindow = pWindow;
    if (!pWindow) return;
    auto fnFocus = [this](const tk::CNotification&) { windowDidChangeFocus_But(); };
    center.AddObserver(this, tk::kWindowDidBecomeKeyNotification, pWindow, fnFocus);
    center.AddObserver(this, tk::kWindowDidResignKeyNotification, pWindow, fnFocus);
    center.AddObserver(this, tk::kWindowDidMiniaturizeNotification, pWindow,
                       [this](const tk::CNotification&) { windowDidMiniaturize_But(); });
    // Hover also ends when the window's size was dragged: the pointer left
    // the buttons without passing their edges.
    center.AddObserver(this, tk::kWindowDidEndLiveResizeNotification, pWindow,
                       [this](const tk::CNotification&) { m_pGroup->resetMouseCaptures(); });
    center.AddObserver(this, tk::kWindowWillEnterFullScreenNotification, pWindow,
                       [this](const tk::CNotification&) { windowWillEnterFullScreen_But(); });
    center.AddObserver(this, tk::kWindowWillExitFullScreenNotification, pWindow,
                       [this](const tk::CNotification&) { windowWillExitFullScreen_But(); });
}

void WfWindowButton::ViewDidMoveToWindow() {
    tk::CButton::ViewDidMoveToWindow();
    // Also called when the button has left its window; then there is nothing to track.
    if (Window()) {
        UpdateTrackingAreas();
        updateImage();
    }
}

void WfWindowButton::windowButtonGroupDidUpdateRolloverStateNotification() {
    updateRollOverImage();
}

void WfWindowButton::windowDidChangeFocus_But() {
    updateImage();
}

// Hover ends where the pointer can no longer leave the buttons in the usual
// way: the window went away.
void WfWindowButton::windowDidMiniaturize_But() {
    m_pGroup->resetMouseCaptures();
}

void WfWindowButton::windowWillEnterFullScreen_But() {
    m_pGroup->resetMouseCaptures();
    SetHidden(true);
}

void WfWindowButton::windowWillExitFullScreen_But() {
    m_pGroup->resetMouseCaptures();
    SetHidden(false);
}

void WfWindowButton::MouseEntered(const tk::CEvent& e) {
    (void)e;  // the base would pass it up the chain
    // The count change already updates the group's buttons by notification. The call after it
    // covers the case where the count did not change, and costs nothing if the image is already
    // right.
    m_pGroup->didCaptureMousePointer();
    updateRollOverImage();
}

void WfWindowButton::MouseExited(const tk::CEvent& e) {
    (void)e;
    m_pGroup->didReleaseMousePointer();
    updateRollOverImage();
}

void WfWindowButton::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    (void)rDirty;
    // A held press wins over the hover and key-window choice without changing m_pShown, so the
    // earlier image returns on release. Without a pressed image the shown one stays.
    tk::CImage* p = IsHighlighted() && m_pPressed ? m_pPressed.get() : m_pShown.get();
    if (!p || p->IsEmpty()) return;
    tk::CRect b = Bounds();
    tk::CSize is = p->Size();
    // The image is centred at its own size and not stretched, so one smaller than the button
    // leaves an even margin.
    ctx.DrawImage(
        *p, tk::CRect(b.MidX() - is.width / 2, b.MidY() - is.height / 2, is.width, is.height));
}
