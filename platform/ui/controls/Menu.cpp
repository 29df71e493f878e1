/*
 * Shows menus in pop-up windows of their own and runs them as a modal loop, and keeps the item
 * lists and the main menu. PopUpAtPoint puts a CTracking on its stack, points g_pTracking at it,
 * opens the root window and blocks in RunModalForWindow. Meanwhile the menu views take the mouse
 * and keys, opening and closing submenu levels through OpenMenuWindow and CloseFromLevel. A choice
 * is only recorded in the shared state; closing the root window ends the loop, and the action runs
 * after the windows and g_pTracking are gone. Changes to the main menu's own item list go to the
 * observer.
 */
#include "platform/ui/controls/Menu.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Window.h"

namespace tk {

namespace {

constexpr double kItemHeight = 22;
constexpr double kSeparatorHeight = 9;
constexpr double kMarginLeft = 22;   // room for the check mark
constexpr double kMarginRight = 22;  // room for the submenu arrow
constexpr double kMinWidth = 120;
constexpr double kPadY = 4;
const CColor kMenuBack = CColor::White(0.97);
const CColor kMenuBorder = CColor::White(0.7);
const CColor kHighlight = CColor::Rgb(0.2, 0.47, 0.92);

CFontDesc MenuFont() {
    return SystemFont(13);
}

class CMenuView;

// The state of one tracking run: the open menu windows, root first.
struct CTracking {
    // Entry i here and entry i of views belong to the same menu level, so the two are pushed and
    // popped together.
    std::vector<TRef<CWindow>> windows;
    std::vector<CMenuView*> views;  // owned by their windows
    TRef<CMenuItem> pChosen;
    CMenu* pRoot = nullptr;
};

// Points at the local CTracking of the running PopUpAtPoint, and being non-null is also the mark
// that a menu is open. It must be cleared before that call returns.
CTracking* g_pTracking = nullptr;  // main thread only

TRef<CMenu>& MainMenuRef() {
    static TRef<CMenu>* s_p = new TRef<CMenu>();  // lives for the process
    return *s_p;
}

// Never freed, so that the hook stays usable whatever the order in which statics are destroyed at
// exit.
std::function<void()>& MainMenuObserver() {
    static auto* s_p = new std::function<void()>();
    return *s_p;
}

void OpenMenuWindow(CMenu* pMenu, CPoint ptTopLeftScreen, CWindow* pParent);
void CloseFromLevel(size_t nLevel);

// Draws one menu and takes the mouse and keys for it.
class CMenuView : public CView {
public:
    CMenuView(CMenu* pMenu, size_t nLevel) : m_pMenu(pMenu), m_nLevel(nLevel) {}

    bool IsFlipped() const override { return true; }
    bool AcceptsFirstResponder() const override { return true; }

    // Must walk the items by the same rules as ItemRect, or the window would not fit its rows. Two
    // plain items and a separator give 2 * 4 + 2 * 22 + 9 = 61 high; separators do not count
    // towards the width.
    static CSize SizeFor(CMenu* pMenu) {
        double w = kMinWidth, h = 2 * kPadY;
        for (auto& p : pMenu->Items()) {
            if (p->IsHidden()) continue;
            if (p->IsSeparator()) {
                h += kSeparatorHeight;
                continue;
            }
            w = std::max(w, TextMeasurer().MeasureLine(p->Title(), MenuFont()).width + kMarginLeft +
                                kMarginRight);
            h += kItemHeight;
        }
        return {w, h};
    }

    // The item rectangle of index n (hidden items have none).
    CRect ItemRect(int n) const {
        // Adds up the heights of the visible rows above item n. With a plain item, a separator and
        // a plain item, index 2 starts at 4 + 22 + 9 = 35. A hidden or out-of-range index falls
        // through to the empty rectangle.
        double y = kPadY;
        for (int i = 0; i < m_pMenu->NumberOfItems(); ++i) {
            CMenuItem* p = m_pMenu->ItemAtIndex(i);
            if (p->IsHidden()) continue;
            double h = p->IsSeparator() ? kSeparatorHeight : kItemHeight;
            if (i == n) return CRect(0, y, Bounds().Width(), h);
            y += h;
        }
        return CRect();
    }

    // Separators and disabled items are returned as well; Highlight and Choose sort out what may
    // happen with them. A point on no item gives -1.
    int ItemAt(CPoint pt) const {
        for (int i = 0; i < m_pMenu->NumberOfItems(); ++i)
            if (MouseInRect(pt, ItemRect(i))) return i;
        return -1;
    }

    // Moves the highlight and makes the open submenus match it. -1 clears it, since ItemAtIndex
    // then gives null and no submenu opens. The early return keeps repeated mouse moves over one
    // item from closing and reopening its submenu.
    void Highlight(int n) {
        if (n == m_nHighlighted) return;
        m_nHighlighted = n;
        SetNeedsDisplay();
        // Submenus of the previous item go first, because OpenMenuWindow takes the new level from
        // the number of views still open.
        CloseFromLevel(m_nLevel + 1);
        CMenuItem* p = m_pMenu->ItemAtIndex(n);
        if (p && p->HasSubmenu() && p->IsEnabled()) {
            CRect r = ConvertRectToView(ItemRect(n), nullptr);
            CWindow* pWindow = Window();
            // Screen y grows upwards, so MaxY is the top of the item. Adding kPadY lines the
            // submenu's first row up with it: for an item top at 500 the submenu's top is at 504,
            // and its first row starts 4 below that. The 2 makes the windows overlap slightly.
            CPoint ptTop = pWindow->ConvertPointToScreen({r.MaxX() - 2, r.MaxY() + kPadY});
            OpenMenuWindow(p->Submenu(), ptTop, pWindow);
        }
    }

    void Choose(int n) {
        CMenuItem* p = m_pMenu->ItemAtIndex(n);
        // A submenu's parent item cannot be chosen, and a null item covers a release outside the
        // rows, where n is -1.
        if (p == nullptr || !p->IsEnabled() || p->HasSubmenu() || g_pTracking == nullptr) return;
        // Recorded before the cancel, since PopUpAtPoint reads it once the modal run has ended.
        g_pTracking->pChosen = p;
        CMenu::CancelTracking();
    }

    void MouseMoved(const CEvent& e) override {
        int n = ItemAt(ConvertPointFromView(e.ptWindow, nullptr));
        // Off the rows the highlight stays, so an open submenu survives the pointer's way across
        // the padding or out of this menu.
        if (n >= 0) Highlight(n);
    }
    void MouseDown(const CEvent& e) override { MouseMoved(e); }
    void MouseUp(const CEvent& e) override {
        Choose(ItemAt(ConvertPointFromView(e.ptWindow, nullptr)));
    }
    void RightMouseDown(const CEvent& e) override { MouseMoved(e); }
    void RightMouseUp(const CEvent& e) override { MouseUp(e); }

    void KeyDown(const CEvent& e) override {
        int n = m_pMenu->NumberOfItems();
        // Looks for the next enabled, visible item in direction nDir, wrapping at the ends. It
        // tries up to n places and changes nothing if none fits; in an empty menu the loop does
        // not run, so there is no remainder by zero.
        auto Step = [&](int nDir) {
            for (int k = 1; k <= n; ++k) {
                // With nothing highlighted, the start is -1 going down and 0 going up, so the
                // first try is the first or the last item. For n = 5, down from 4 gives (4 + 1 +
                // 10) % 5 = 0, and up from none gives (0 - 1 + 10) % 5 = 4. Adding 2 * n keeps the
                // left side of % from going negative.
                int i = ((m_nHighlighted < 0 ? (nDir > 0 ? -1 : 0) : m_nHighlighted) + nDir * k +
                         2 * n) %
                        n;
                CMenuItem* p = m_pMenu->ItemAtIndex(i);
                if (!p->IsSeparator() && !p->IsHidden() && p->IsEnabled()) {
                    Highlight(i);
                    return;
                }
            }
        };
        switch (e.nKeyCode) {
            case kKeyDownArrow:
                Step(1);
                break;
            case kKeyUpArrow:
                Step(-1);
                break;
            case kKeyRightArrow:
                // The submenu is already open if the highlighted item has one. Its highlight is
                // cleared and it is handed a Down key, which lands on its first enabled item.
                if (m_nLevel + 1 < g_pTracking->views.size()) {
                    g_pTracking->windows[m_nLevel + 1]->MakeKeyAndOrderFront();
                    g_pTracking->views[m_nLevel + 1]->Highlight(-1);
                    g_pTracking->views[m_nLevel + 1]->KeyDown([&] {
                        CEvent d = e;
                        d.nKeyCode = kKeyDownArrow;
                        return d;
                    }());
                }
                break;
            case kKeyLeftArrow:
                if (m_nLevel > 0) {
                    // Closes this menu's own level and gives the keys back to the parent menu; the
                    // root has no parent and ignores the key.
                    CloseFromLevel(m_nLevel);
                }
                break;
            case kKeyReturn:
            case kKeyPadEnter:
            case kKeySpace:
                Choose(m_nHighlighted);
                break;
            case kKeyEscape:
                CMenu::CancelTracking();
                break;
            default:
                break;
        }
    }

    void ViewDidMoveToWindow() override {
        // Loops over a copy because removing an area changes the list. Dropping the old areas
        // first keeps them from piling up when the view changes windows.
        for (auto& p : std::vector<TRef<CTrackingArea>>(TrackingAreas()))
            RemoveTrackingArea(p);
        if (Window())
            AddTrackingArea(MakeRef<CTrackingArea>(
                CRect(), kTrackMouseMoved | kTrackActiveAlways | kTrackInVisibleRect, this,
                nullptr));
    }

    void DrawRect(IDrawContext& ctx, const CRect&) override {
        CRect b = Bounds();
        ctx.SetFillColor(kMenuBack);
        ctx.FillRect(b);
        ctx.SetStrokeColor(kMenuBorder);
        ctx.SetLineWidth(1);
        // A stroke of width 1 is centred on its path, so the half-unit inset keeps the border
        // wholly inside the view.
        ctx.StrokeRect(b.Inset(0.5, 0.5));
        CFontDesc font = MenuFont();
        CFontMetrics fm = TextMeasurer().Metrics(font);
        for (int i = 0; i < m_pMenu->NumberOfItems(); ++i) {
            CMenuItem* p = m_pMenu->ItemAtIndex(i);
            if (p->IsHidden()) continue;
            CRect r = ItemRect(i);
            if (p->IsSeparator()) {
                ctx.SetFillColor(kMenuBorder);
                ctx.FillRect(CRect(r.MinX() + 1, r.MidY(), r.Width() - 2, 1));
                continue;
            }
            // A disabled item or a separator can hold the highlight index but is not drawn lit.
            bool bLit = i == m_nHighlighted && p->IsEnabled();
            if (bLit) {
                ctx.SetFillColor(kHighlight);
                ctx.FillRect(r.Inset(1, 0));
            }
            CColor text = !p->IsEnabled() ? CColor::White(0.6)
                          : bLit          ? CColor::White(1)
                                          : CColor::Black();
            double ty = r.MidY() - fm.lineHeight / 2;
            // A positive state draws the check mark and a negative one a dash, both in the left
            // margin that SizeFor reserves.
            if (p->State() != 0)
                ctx.DrawText(p->State() > 0 ? "\xE2\x9C\x93" : "-",  // "✓"
                             CRect(r.MinX() + 6, ty, kMarginLeft - 6, fm.lineHeight),
                             {font, text, kAlignLeft, kBreakClip});
            ctx.DrawText(p->Title(),
                         CRect(r.MinX() + kMarginLeft, ty, r.Width() - kMarginLeft - kMarginRight,
                               fm.lineHeight),
                         {font, text, kAlignLeft, kBreakTruncateTail});
            if (p->HasSubmenu()) {
                ctx.SetFillColor(text);
                ctx.BeginPath();
                // The arrow is 5 wide and starts 12 from the right edge, inside kMarginRight, so
                // it does not meet the title.
                double ax = r.MaxX() - 12, ay = r.MidY();
                ctx.MoveTo(ax, ay - 4);
                ctx.LineTo(ax + 5, ay);
                ctx.LineTo(ax, ay + 4);
                ctx.ClosePath();
                ctx.FillPath();
            }
        }
    }

    CMenu* Menu() const { return m_pMenu; }

private:
    CMenu* m_pMenu;  // not owned; held by the tracking run
    size_t m_nLevel;
    int m_nHighlighted = -1;
};

void OpenMenuWindow(CMenu* pMenu, CPoint ptTopLeft, CWindow* pParent) {
    if (g_pTracking == nullptr) return;
    // Must come before SizeFor, as the delegate may change the items that are measured.
    if (pMenu->Delegate()) pMenu->Delegate()->MenuNeedsUpdate(pMenu);
    CSize size = CMenuView::SizeFor(pMenu);
    CRect rScreen = MainScreenVisibleFrame();
    CRect r(ptTopLeft.x, ptTopLeft.y - size.height, size.width, size.height);
    // Kept on the screen: moved up when it would run off the bottom, left
    // when off the right edge.
    if (r.MinY() < rScreen.MinY())
        r.origin.y = std::min(rScreen.MinY(), rScreen.MaxY() - r.Height());
    // The limits also settle menus larger than the screen: the left edge and the top stay visible.
    // On a screen from 0 to 800, a menu 900 high gets y = min(0, -100) = -100, so its top is at
    // 800.
    if (r.MaxX() > rScreen.MaxX())
        r.origin.x = std::max(rScreen.MinX(), rScreen.MaxX() - r.Width());
    TRef<CWindow> pWindow = MakeRef<CWindow>(r, kStylePopUp);
    pWindow->SetParentWindow(pParent);
    // The count before the push is the new view's level: 0 for the root, 1 for its submenu.
    TRef<CMenuView> pView = MakeRef<CMenuView>(pMenu, g_pTracking->views.size());
    pView->SetFrame(CRect(CPoint(), size));
    pWindow->ContentView()->AddSubview(pView);
    g_pTracking->windows.push_back(pWindow);
    g_pTracking->views.push_back(pView);
    pWindow->MakeKeyAndOrderFront();
    pWindow->MakeFirstResponder(pView);
}

void CloseFromLevel(size_t nLevel) {
    if (g_pTracking == nullptr) return;
    // Closes the deepest level first and leaves the root window open even for level 0, because the
    // modal run hangs on it; PopUpAtPoint takes the root down itself.
    while (g_pTracking->windows.size() > std::max<size_t>(nLevel, 1)) {
        // Holds the window across OrderOut, after the list has let go of it.
        TRef<CWindow> p = g_pTracking->windows.back();
        g_pTracking->windows.pop_back();
        g_pTracking->views.pop_back();
        p->OrderOut();
    }
    if (!g_pTracking->windows.empty() && nLevel > 0)
        g_pTracking->windows.back()->MakeKeyAndOrderFront();
}

}  // namespace

// --- items ---

CMenuItem::CMenuItem(const std::string& strTitle, Action fn, int nTag)
    : m_strTitle(strTitle), m_fnAction(std::move(fn)), m_nTag(nTag) {}

TRef<CMenuItem> CMenuItem::Separator() {
    TRef<CMenuItem> p = MakeRef<CMenuItem>();
    p->m_bSeparator = true;
    return p;
}

void CMenuItem::SetSubmenu(CMenu* pMenu) {
    m_pSubmenu = pMenu;
    // Only an empty title is filled in; a later change of the item's title does not reach the
    // submenu.
    if (pMenu && pMenu->Title().empty()) pMenu->SetTitle(m_strTitle);
}

bool CMenuItem::Perform() {
    if (!IsEnabled() || !m_fnAction) return false;
    // The action may remove this item from its menu or replace the item's action, so both the item
    // and a copy of the function are held while it runs.
    TRef<CMenuItem> keep(this);
    Action fn = m_fnAction;
    fn(this);
    return true;
}

// --- menus ---

CMenu::~CMenu() {
    // Items can outlive the menu through other references, so their unowned back links are
    // cleared.
    for (auto& p : m_items)
        p->m_pMenu = nullptr;
}

CMenuItem* CMenu::ItemAtIndex(int n) const {
    return n >= 0 && n < NumberOfItems() ? m_items[size_t(n)].get() : nullptr;
}

// Separators are skipped because they carry the default tag 0 and would otherwise answer a search
// for 0.
CMenuItem* CMenu::ItemWithTag(int nTag) const {
    for (auto& p : m_items)
        if (p->Tag() == nTag && !p->IsSeparator()) return p.get();
    return nullptr;
}

CMenuItem* CMenu::ItemWithTitle(const std::string& s) const {
    for (auto& p : m_items)
        if (p->Title() == s && !p->IsSeparator()) return p.get();
    return nullptr;
}

int CMenu::IndexOfItem(const CMenuItem* pItem) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == pItem) return int(i);
    return -1;
}

int CMenu::IndexOfItemWithSubmenu(const CMenu* pMenu) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->Submenu() == pMenu) return int(i);
    return -1;
}

CMenuItem* CMenu::AddItem(const std::string& strTitle, CMenuItem::Action fn, int nTag) {
    TK_CHECK_MAIN_THREAD(nullptr);
    TRef<CMenuItem> p = MakeRef<CMenuItem>(strTitle, std::move(fn), nTag);
    AddItem(p);
    return p.get();
}

void CMenu::InsertItem(CMenuItem* pItem, int nIndex) {
    TK_CHECK_MAIN_THREAD();
    if (pItem == nullptr) return;
    // Leaving the old menu may drop the last other reference to the item.
    TRef<CMenuItem> keep(pItem);
    if (pItem->m_pMenu) pItem->m_pMenu->RemoveItemAtIndex(pItem->m_pMenu->IndexOfItem(pItem));
    // Clamped after the removal, which shortens the list when the item was already in this menu.
    // Moving A in A, B, C to index 2 leaves B, C and then gives B, C, A.
    nIndex = std::clamp(nIndex, 0, NumberOfItems());
    m_items.insert(m_items.begin() + nIndex, keep);
    pItem->m_pMenu = this;
    if (this == MainMenu()) MainMenuChanged();
}

void CMenu::RemoveItemAtIndex(int nIndex) {
    TK_CHECK_MAIN_THREAD();
    if (nIndex < 0 || nIndex >= NumberOfItems()) return;
    m_items[size_t(nIndex)]->m_pMenu = nullptr;
    m_items.erase(m_items.begin() + nIndex);
    if (this == MainMenu()) MainMenuChanged();
}

void CMenu::RemoveAllItems() {
    TK_CHECK_MAIN_THREAD();
    for (auto& p : m_items)
        p->m_pMenu = nullptr;
    m_items.clear();
    if (this == MainMenu()) MainMenuChanged();
}

// --- tracking ---

CMenuItem* CMenu::PopUpContextMenu(CMenu* pMenu, const CEvent& e, CView* pView) {
    if (pMenu == nullptr || pView == nullptr) return nullptr;
    return pMenu->PopUpAtPoint(pView->ConvertPointFromView(e.ptWindow, nullptr), pView);
}

CMenuItem* CMenu::PopUpAtPoint(CPoint ptInView, CView* pView) {
    TK_CHECK_MAIN_THREAD(nullptr);
    CWindow* pWindow = pView ? pView->Window() : nullptr;
    // A nested call from inside the modal run returns null and leaves the open menu alone.
    if (pWindow == nullptr || g_pTracking != nullptr) return nullptr;  // one menu at a time
    TRef<CMenu> keep(this);
    TRef<CWindow> keepWindow(pWindow);
    CTracking tracking;
    tracking.pRoot = this;
    g_pTracking = &tracking;
    CPoint ptWindow = pView->ConvertPointToView(ptInView, nullptr);
    OpenMenuWindow(this, pWindow->ConvertPointToScreen(ptWindow), pWindow);
    // Tested after opening, since the delegate may have just filled or emptied the menu. An empty
    // menu is taken down again without a modal run.
    if (NumberOfItems() > 0) {
        TRef<CWindow> pRoot = tracking.windows.front();
        CApplication::Shared().RunModalForWindow(pRoot);
    }
    CloseFromLevel(0);
    for (auto& p : tracking.windows)
        p->OrderOut();
    tracking.windows.clear();
    tracking.views.clear();
    // Cleared before the delegate and the action are called, so either of them can pop up another
    // menu.
    g_pTracking = nullptr;
    if (pWindow->IsVisible()) pWindow->MakeKeyAndOrderFront();
    if (m_pDelegate) m_pDelegate->MenuDidClose(this);
    TRef<CMenuItem> pChosen = tracking.pChosen;
    if (pChosen) pChosen->Perform();
    return pChosen.get();
}

void CMenu::CancelTracking() {
    TK_CHECK_MAIN_THREAD();
    // Only the root is closed here; PopUpAtPoint removes the submenu windows when its modal run
    // returns.
    if (g_pTracking == nullptr || g_pTracking->windows.empty()) return;
    TRef<CWindow> pRoot = g_pTracking->windows.front();
    pRoot->Close();  // ends the modal run of the root menu window
}

CMenu* CMenu::TrackedMenu() {
    return g_pTracking ? g_pTracking->pRoot : nullptr;
}

// --- the main menu ---

CMenu* MainMenu() {
    return MainMenuRef().get();
}

void SetMainMenu(CMenu* pMenu) {
    TK_CHECK_MAIN_THREAD();
    MainMenuRef() = pMenu;
    MainMenuChanged();
}

void MainMenuChanged() {
    if (MainMenuObserver()) MainMenuObserver()();
}

void SetMainMenuObserver(std::function<void()> fn) {
    // Installing a hook does not call it: a main menu set earlier is reported at the next change.
    MainMenuObserver() = std::move(fn);
}

}  // namespace tk
