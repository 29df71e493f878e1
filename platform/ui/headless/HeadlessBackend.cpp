/*
 * Gives each window a cairo image surface in place of a screen, and turns calls from whoever holds
 * the host into window events. Invalidation leaves the dirty area with the window. Render, called
 * directly or through DisplayNow, has the window draw that area into the surface, and PixelAt,
 * Snapshot and WritePng read what the last Render left there. Mouse and key calls fill a CEvent
 * with the main run loop's time and hand it to the window's SendEvent.
 */
#include "platform/ui/headless/HeadlessBackend.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ui/RunLoop.h"
#include "platform/ui/cairo/CairoContext.h"
#include "platform/ui/cairo/PngImage.h"

namespace tk {

// Scales that are not finite, not above zero or above 4 fall back to 1: 0, -2, 5 and NaN give 1,
// while 4 is kept.
CHeadlessBackend::CHeadlessBackend(double fScale)
    : m_fScale(std::isfinite(fScale) && fScale > 0 && fScale <= 4 ? fScale : 1) {}

std::unique_ptr<IWindowHost> CHeadlessBackend::CreateWindowHost(CWindow* pWindow) {
    return std::make_unique<CHeadlessWindowHost>(pWindow, m_fScale);
}

CRect CHeadlessBackend::VisibleScreenFrame() {
    if (m_rVisible.IsEmpty()) return m_rScreen;
    CRect r = m_rVisible.Intersection(m_rScreen);
    // A visible part that lies wholly off the screen counts as none set, so the caller gets the
    // full screen and not an empty rectangle.
    return r.IsEmpty() ? m_rScreen : r;
}

CHeadlessWindowHost::CHeadlessWindowHost(CWindow* pWindow, double fScale)
    : m_pWindow(pWindow), m_fScale(fScale) {
    // Asks the window for its content size, so pWindow must not be null and must be able to answer
    // while its host is still being constructed.
    MakeSurface();
}

CHeadlessWindowHost::~CHeadlessWindowHost() {
    cairo_surface_destroy(m_pSurface);
}

CHeadlessWindowHost* CHeadlessWindowHost::Of(const CWindow* pWindow) {
    // dynamic_cast of a null pointer gives null, so a window without a host needs no test of its
    // own.
    return pWindow ? dynamic_cast<CHeadlessWindowHost*>(pWindow->Host()) : nullptr;
}

void CHeadlessWindowHost::MakeSurface() {
    // The constructor comes here with no surface yet, a resize with the old one. A pointer taken
    // from Surface() before a resize must not be used after it.
    if (m_pSurface) cairo_surface_destroy(m_pSurface);
    CSize size = m_pWindow->ContentSize();
    constexpr double kMaxPixels = 16384;
    // Clamped before the cast to int, so an empty window still gets one pixel and no side passes
    // 16384. Rounding up covers part pixels: 100.5 points at scale 1.5 are 150.75, so 151 pixels.
    int w = int(std::ceil(std::clamp(size.width * m_fScale, 1.0, kMaxPixels)));
    int h = int(std::ceil(std::clamp(size.height * m_fScale, 1.0, kMaxPixels)));
    m_pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // A new image surface starts out transparent, so the next Render has to paint everything, not
    // just the window's dirty rectangles.
    m_bAllDirty = true;
}

void CHeadlessWindowHost::Invalidate(const CRect&) {
    // The window keeps the dirty area; Render paints it on demand.
}

void CHeadlessWindowHost::FrameChanged(const CRect& rContent) {
    int w = cairo_image_surface_get_width(m_pSurface);
    int h = cairo_image_surface_get_height(m_pSurface);
    // Compared in whole pixels: going from 100.2 to 100.8 points at scale 1 keeps the 101-pixel
    // surface and what is painted on it.
    if (std::ceil(rContent.size.width * m_fScale) != w ||
        std::ceil(rContent.size.height * m_fScale) != h)
        MakeSurface();
}

void CHeadlessWindowHost::MiniaturizedChanged(bool bMiniaturized) {
    m_requests.push_back(bMiniaturized ? "miniaturize" : "deminiaturize");
}

void CHeadlessWindowHost::FullScreenChanged(bool bFullScreen) {
    m_requests.push_back(bFullScreen ? "fullscreen" : "exit-fullscreen");
}

bool CHeadlessWindowHost::ZoomChanged(bool bZoomed) {
    m_requests.push_back(bZoomed ? "zoom" : "unzoom");
    return false;
}

bool CHeadlessWindowHost::BeginInteractiveMove() {
    m_requests.push_back("move");
    // The request is recorded even when the answer is false, so a test sees the attempt either
    // way.
    return m_bTakesMoves;
}

void CHeadlessWindowHost::Render() {
    CSize size = m_pWindow->ContentSize();
    std::vector<CRect> dirty =
        m_bAllDirty ? std::vector<CRect>{CRect(CPoint(), size)} : m_pWindow->DirtyRects();
    // Cleared before drawing, so a surface replaced during Draw sets it again and the next Render
    // paints that one in full.
    m_bAllDirty = false;
    cairo_t* cr = cairo_create(m_pSurface);
    cairo_scale(cr, m_fScale, m_fScale);
    {
        // The block ends ctx before cairo_destroy releases the cr it was built on.
        CCairoContext ctx(cr);
        m_pWindow->Draw(ctx, dirty);
    }
    cairo_destroy(cr);
    // Cairo asks for a flush before the pixel memory is read directly, as PixelAt and Snapshot do.
    cairo_surface_flush(m_pSurface);
    ++m_nRenders;
}

CColor CHeadlessWindowHost::PixelAt(double x, double y) const {
    // At scale 2, x = 10.75 falls in pixel 21. A plain cast would turn -0.3 into pixel 0; floor
    // gives -1, which the range test below turns away.
    int px = int(std::floor(x * m_fScale)), py = int(std::floor(y * m_fScale));
    int w = cairo_image_surface_get_width(m_pSurface);
    int h = cairo_image_surface_get_height(m_pSurface);
    if (!(px >= 0 && py >= 0 && px < w && py < h)) return CColor::Clear();
    const unsigned char* pRow = cairo_image_surface_get_data(m_pSurface) +
                                size_t(py) * cairo_image_surface_get_stride(m_pSurface);
    // An ARGB32 pixel is one 32-bit word in native byte order with alpha on top, so it is copied
    // whole and taken apart by shifts.
    uint32_t v;
    std::memcpy(&v, pRow + size_t(px) * 4, 4);
    double a = ((v >> 24) & 0xff) / 255.0;
    if (a == 0) return CColor::Clear();
    // Cairo stores colours multiplied by alpha. The word 0x80800000 has a = 128/255, and its red
    // divided by a comes back as 1. Alpha 0 has returned above, so this never divides by zero.
    auto ch = [&](int shift) { return ((v >> shift) & 0xff) / 255.0 / a; };
    return {ch(16), ch(8), ch(0), a};
}

TRef<CImage> CHeadlessWindowHost::Snapshot() const {
    int w = cairo_image_surface_get_width(m_pSurface);
    int h = cairo_image_surface_get_height(m_pSurface);
    TRef<CImage> pImage = MakeRef<CImage>(w, h);
    pImage->SetSize(m_pWindow->ContentSize());
    const unsigned char* pData = cairo_image_surface_get_data(m_pSurface);
    int nStride = cairo_image_surface_get_stride(m_pSurface);
    // Copied row by row, because cairo's stride is in bytes and may exceed w * 4, while the
    // image's rows follow each other every w pixels.
    for (int y = 0; y < h; ++y)
        std::memcpy(pImage->Pixels() + size_t(y) * w, pData + size_t(y) * nStride, size_t(w) * 4);
    return pImage;
}

bool CHeadlessWindowHost::WritePng(const std::string& strPath) const {
    return cairo_surface_write_to_png(m_pSurface, strPath.c_str()) == CAIRO_STATUS_SUCCESS;
}

CPoint CHeadlessWindowHost::FromTop(CPoint pt) const {
    // In a window 600 points high, a point 20 from the top has y = 580.
    return {pt.x, m_pWindow->ContentSize().height - pt.y};
}

void CHeadlessWindowHost::Send(EEventType nType, CPoint pt, TFlags<EModifierFlag> nFlags,
                               int nClicks) {
    CEvent e;
    e.nType = nType;
    e.ptWindow = pt;
    e.nFlags = nFlags;
    e.fTimestamp = CRunLoop::Main().Now();
    e.nClickCount = nClicks;
    e.nButton = (nType == kEventRightMouseDown || nType == kEventRightMouseUp ||
                 nType == kEventRightMouseDragged)
                    ? 1
                    : 0;
    m_pWindow->SendEvent(e);
}

void CHeadlessWindowHost::MouseDown(CPoint pt, int nClicks, TFlags<EModifierFlag> nFlags) {
    Send(kEventLeftMouseDown, pt, nFlags, nClicks);
}
void CHeadlessWindowHost::MouseUp(CPoint pt, int nClicks, TFlags<EModifierFlag> nFlags) {
    Send(kEventLeftMouseUp, pt, nFlags, nClicks);
}
void CHeadlessWindowHost::MouseDragged(CPoint pt, TFlags<EModifierFlag> nFlags) {
    Send(kEventLeftMouseDragged, pt, nFlags, 0);
}
void CHeadlessWindowHost::MouseMoved(CPoint pt, TFlags<EModifierFlag> nFlags) {
    Send(kEventMouseMoved, pt, nFlags, 0);
}
void CHeadlessWindowHost::RightMouseDown(CPoint pt, TFlags<EModifierFlag> nFlags) {
    Send(kEventRightMouseDown, pt, nFlags, 1);
}
void CHeadlessWindowHost::RightMouseUp(CPoint pt, TFlags<EModifierFlag> nFlags) {
    Send(kEventRightMouseUp, pt, nFlags, 1);
}

void CHeadlessWindowHost::ScrollWheel(CPoint pt, double fDeltaX, double fDeltaY,
                                      TFlags<EModifierFlag> nFlags) {
    CEvent e;
    e.nType = kEventScrollWheel;
    e.ptWindow = pt;
    e.nFlags = nFlags;
    e.fTimestamp = CRunLoop::Main().Now();
    e.fDeltaX = fDeltaX;
    e.fDeltaY = fDeltaY;
    m_pWindow->SendEvent(e);
}

void CHeadlessWindowHost::Swipe(CPoint pt, double fDeltaX, double fDeltaY) {
    CEvent e;
    e.nType = kEventSwipe;
    e.ptWindow = pt;
    e.fTimestamp = CRunLoop::Main().Now();
    e.fDeltaX = fDeltaX;
    e.fDeltaY = fDeltaY;
    m_pWindow->SendEvent(e);
}

void CHeadlessWindowHost::SendKey(EEventType nType, uint16_t nKeyCode, const std::string& strChars,
                                  TFlags<EModifierFlag> nFlags, bool bRepeat) {
    CEvent e;
    e.nType = nType;
    // A key event carries no point of its own, so it takes the pointer's place as the window knows
    // it.
    e.ptWindow = m_pWindow->MouseLocationOutsideOfEventStream();
    e.nFlags = nFlags;
    e.fTimestamp = CRunLoop::Main().Now();
    e.nKeyCode = nKeyCode;
    e.strCharacters = strChars;
    // Both texts are the caller's strChars whatever nFlags holds. Nothing is derived from the
    // modifiers, so a caller that presses shift must pass the shifted text itself.
    e.strCharactersIgnoringModifiers = strChars;
    e.bRepeat = bRepeat;
    m_pWindow->SendEvent(e);
}

void CHeadlessWindowHost::KeyDown(uint16_t nKeyCode, const std::string& strChars,
                                  TFlags<EModifierFlag> nFlags, bool bRepeat) {
    SendKey(kEventKeyDown, nKeyCode, strChars, nFlags, bRepeat);
}

void CHeadlessWindowHost::KeyUp(uint16_t nKeyCode, const std::string& strChars,
                                TFlags<EModifierFlag> nFlags) {
    SendKey(kEventKeyUp, nKeyCode, strChars, nFlags, false);
}

}  // namespace tk
