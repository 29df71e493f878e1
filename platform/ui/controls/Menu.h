// Menus: items with a title, a tag, an action, a check mark, an enabled
// state and an optional submenu; separators. A menu pops up as a context
// menu at an event or at a point of a view and tracks the mouse and keys
// until an item is chosen or the menu is dismissed (Esc, a press outside,
// the window closing); the chosen item's action runs after the menu has
// closed. The application's main menu is kept here for the backend to show.
//
// Ownership: a menu holds its items, an item its submenu; an item's menu
// link and a menu's delegate are not owned. Main thread only.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Event.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/controls/Control.h"

namespace tk {

class CMenu;
class CView;

class CMenuItem : public CRefObject {
public:
    using Action = std::function<void(CMenuItem*)>;

    explicit CMenuItem(const std::string& strTitle = std::string(), Action fn = nullptr,
                       int nTag = 0);
    static TRef<CMenuItem> Separator();

    const std::string& Title() const { return m_strTitle; }
    void SetTitle(const std::string& s) { m_strTitle = s; }
    int Tag() const { return m_nTag; }
    void SetTag(int n) { m_nTag = n; }
    void SetAction(Action fn) { m_fnAction = std::move(fn); }
    bool HasAction() const { return bool(m_fnAction); }
    // An item without an action and without a submenu shows disabled.
    bool IsEnabled() const { return m_bEnabled && !m_bSeparator && (m_fnAction || m_pSubmenu); }
    void SetEnabled(bool b) { m_bEnabled = b; }
    EControlState State() const { return m_nState; }  // a check mark when on
    void SetState(EControlState n) { m_nState = n; }
    bool IsHidden() const { return m_bHidden; }
    void SetHidden(bool b) { m_bHidden = b; }
    bool IsSeparator() const { return m_bSeparator; }
    CMenu* Submenu() const { return m_pSubmenu.get(); }
    void SetSubmenu(CMenu* pMenu);
    bool HasSubmenu() const { return bool(m_pSubmenu); }
    CMenu* Menu() const { return m_pMenu; }
    // A value the owner attaches (an account, a row ...).
    const std::any& RepresentedObject() const { return m_represented; }
    void SetRepresentedObject(std::any v) { m_represented = std::move(v); }

    // Runs the action (when enabled); false when none ran.
    bool Perform();

private:
    friend class CMenu;
    std::string m_strTitle;
    Action m_fnAction;
    TRef<CMenu> m_pSubmenu;
    CMenu* m_pMenu = nullptr;  // not owned: the menu holding the item
    std::any m_represented;
    int m_nTag = 0;
    EControlState m_nState = kStateOff;
    bool m_bEnabled = true;
    bool m_bHidden = false;
    bool m_bSeparator = false;
};

class IMenuDelegate {
public:
    virtual ~IMenuDelegate() = default;
    // Before the menu shows: the delegate may rebuild its items.
    virtual void MenuNeedsUpdate(CMenu*) {}
    virtual void MenuDidClose(CMenu*) {}
};

class CMenu : public CRefObject {
public:
    explicit CMenu(const std::string& strTitle = std::string()) : m_strTitle(strTitle) {}
    ~CMenu() override;

    const std::string& Title() const { return m_strTitle; }
    void SetTitle(const std::string& s) { m_strTitle = s; }
    IMenuDelegate* Delegate() const { return m_pDelegate; }
    void SetDelegate(IMenuDelegate* p) { m_pDelegate = p; }

    int NumberOfItems() const { return int(m_items.size()); }
    const std::vector<TRef<CMenuItem>>& Items() const { return m_items; }
    CMenuItem* ItemAtIndex(int n) const;
    CMenuItem* ItemWithTag(int nTag) const;
    CMenuItem* ItemWithTitle(const std::string& s) const;
    int IndexOfItem(const CMenuItem* pItem) const;  // -1 when absent
    // Adds an item (moved out of another menu when it is in one).
    void AddItem(CMenuItem* pItem) { InsertItem(pItem, NumberOfItems()); }
    CMenuItem* AddItem(const std::string& strTitle, CMenuItem::Action fn, int nTag = 0);
    void AddSeparator() { AddItem(CMenuItem::Separator()); }
    void InsertItem(CMenuItem* pItem, int nIndex);
    void RemoveItemAtIndex(int nIndex);
    void RemoveAllItems();
    // The index of the item in the menu bar that holds pMenu, -1 when none.
    int IndexOfItemWithSubmenu(const CMenu* pMenu) const;

    // Shows the menu with its top-left corner at the event's location in
    // pView's window and tracks it until it closes; runs the chosen item's
    // action. Returns the chosen item (null when dismissed).
    static CMenuItem* PopUpContextMenu(CMenu* pMenu, const CEvent& e, CView* pView);
    // The same at a point of pView (its coordinates).
    CMenuItem* PopUpAtPoint(CPoint ptInView, CView* pView);
    // Closes the menu that is being tracked (from an action or a timer).
    static void CancelTracking();
    // The menu being tracked now, or null.
    static CMenu* TrackedMenu();

private:
    std::string m_strTitle;
    std::vector<TRef<CMenuItem>> m_items;
    IMenuDelegate* m_pDelegate = nullptr;
};

// The application's menu bar (not owned here beyond a reference); the
// backend shows it over the main window. Setting one tells the backend.
CMenu* MainMenu();
void SetMainMenu(CMenu* pMenu);
// Called when the main menu or one of its items changed, so that a backend
// showing it rebuilds its copy.
void MainMenuChanged();
// The backend's hook for MainMenuChanged (null: none).
void SetMainMenuObserver(std::function<void()> fn);

}  // namespace tk
