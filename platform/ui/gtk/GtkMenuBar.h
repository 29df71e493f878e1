// The application's main menu as a GTK menu bar: a menu model with one
// action per item (in the action group "tkmenu"), rebuilt whenever the
// main menu changes. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "platform/ui/controls/Menu.h"

namespace tk {

class CGtkMenuBar {
public:
    // Puts a menu bar for the main menu into pBox (first child) and its
    // actions on pWindow.
    CGtkMenuBar(GtkWidget* pBox, GtkWidget* pWindow);
    ~CGtkMenuBar();
    CGtkMenuBar(const CGtkMenuBar&) = delete;
    CGtkMenuBar& operator=(const CGtkMenuBar&) = delete;

    // Builds the model again from the main menu (hidden when there is none).
    void Rebuild();
    // Every menu bar of the process, rebuilt after a change of the main menu.
    static void RebuildAll();

private:
    GMenu* Build(CMenu* pMenu);
    static void Activate(GSimpleAction* pAction, GVariant*, gpointer p);

    GtkWidget* m_pBar;                     // owned by its box
    GSimpleActionGroup* m_pActions;        // a reference of ours
    std::vector<TRef<CMenuItem>> m_items;  // by action number
};

}  // namespace tk
