/*
 * Mirrors the toolkit's main menu in a GTK popover menu bar. A rebuild walks the menu tree,
 * numbers its plain items in order and names an action after each number, so that activating the
 * action leads back to the item. The menu model, the actions and the item list must therefore be
 * replaced together. Bars enter a list shared by the process, which lets one call rebuild them
 * all.
 */
#include "platform/ui/gtk/GtkMenuBar.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace tk {

namespace {

// Never freed, so a bar destroyed during static destruction still finds the list.
std::vector<CGtkMenuBar*>& Bars() {
    static auto* s_p = new std::vector<CGtkMenuBar*>();  // main thread only
    return *s_p;
}

}  // namespace

CGtkMenuBar::CGtkMenuBar(GtkWidget* pBox, GtkWidget* pWindow)
    : m_pActions(g_simple_action_group_new()) {
    // Made from an empty model: GTK refuses a null one with a critical message.
    GMenu* pEmpty = g_menu_new();
    m_pBar = gtk_popover_menu_bar_new_from_model(G_MENU_MODEL(pEmpty));
    g_object_unref(pEmpty);
    gtk_box_prepend(GTK_BOX(pBox), m_pBar);
    gtk_widget_insert_action_group(pWindow, "tkmenu", G_ACTION_GROUP(m_pActions));
    Bars().push_back(this);
    Rebuild();
}

CGtkMenuBar::~CGtkMenuBar() {
    std::erase(Bars(), this);
    g_object_unref(m_pActions);
}

void CGtkMenuBar::RebuildAll() {
    for (CGtkMenuBar* p : Bars())
        p->Rebuild();
}

void CGtkMenuBar::Activate(GSimpleAction* pAction, GVariant*, gpointer p) {
    auto* self = static_cast<CGtkMenuBar*>(p);
    const char* pszName = g_action_get_name(G_ACTION(pAction));
    size_t n = size_t(std::strtoul(pszName + 5, nullptr, 10));  // "item-N"
    if (n >= self->m_items.size()) return;
    // Perform may change the main menu and bring on a rebuild that empties m_items; this reference
    // keeps the item alive through the call.
    TRef<CMenuItem> keep = self->m_items[n];
    keep->Perform();
}

// Returns a new reference that the caller must release. Submenus recurse into the same m_items, so
// the numbers run on across the whole bar.
GMenu* CGtkMenuBar::Build(CMenu* pMenu) {
    if (pMenu->Delegate()) pMenu->Delegate()->MenuNeedsUpdate(pMenu);
    GMenu* pModel = g_menu_new();
    GMenu* pSection = g_menu_new();
    auto Flush = [&] {
        // Empty sections are dropped, so leading, trailing or doubled separators leave no blank
        // group.
        if (g_menu_model_get_n_items(G_MENU_MODEL(pSection)) > 0)
            g_menu_append_section(pModel, nullptr, G_MENU_MODEL(pSection));
        g_object_unref(pSection);
        pSection = g_menu_new();
    };
    for (auto& p : pMenu->Items()) {
        if (p->IsHidden()) continue;
        if (p->IsSeparator()) {
            Flush();
            continue;
        }
        if (p->HasSubmenu()) {
            GMenu* pSub = Build(p->Submenu());
            g_menu_append_submenu(pSection, p->Title().c_str(), G_MENU_MODEL(pSub));
            g_object_unref(pSub);
            continue;
        }
        std::string strName = "item-" + std::to_string(m_items.size());
        m_items.push_back(p);
        // Any nonzero State() shows as checked. The mark stays until the next rebuild, because
        // GSimpleAction does not toggle a boolean state itself when "activate" has a handler.
        GSimpleAction* pAction = p->State() != 0
                                     ? g_simple_action_new_stateful(strName.c_str(), nullptr,
                                                                    g_variant_new_boolean(TRUE))
                                     : g_simple_action_new(strName.c_str(), nullptr);
        g_simple_action_set_enabled(pAction, p->IsEnabled());
        g_signal_connect(pAction, "activate", G_CALLBACK(Activate), this);
        g_action_map_add_action(G_ACTION_MAP(m_pActions), G_ACTION(pAction));
        g_object_unref(pAction);
        std::string strDetailed = "tkmenu." + strName;
        g_menu_append(pSection, p->Title().c_str(), strDetailed.c_str());
    }
    Flush();
    // Flush leaves a fresh section behind each time; the last one stays unused.
    g_object_unref(pSection);
    return pModel;
}

void CGtkMenuBar::Rebuild() {
    // The old names follow from the size of m_items, so the actions must go before the list is
    // cleared: 3 items mean item-0 to item-2.
    for (size_t i = 0; i < m_items.size(); ++i)
        g_action_map_remove_action(G_ACTION_MAP(m_pActions), ("item-" + std::to_string(i)).c_str());
    m_items.clear();
    CMenu* pMain = MainMenu();
    if (!pMain) {
        GMenu* pEmpty = g_menu_new();
        gtk_popover_menu_bar_set_menu_model(GTK_POPOVER_MENU_BAR(m_pBar), G_MENU_MODEL(pEmpty));
        g_object_unref(pEmpty);
        gtk_widget_set_visible(m_pBar, FALSE);
        return;
    }
    // The bar shows the main menu's items that hold menus.
    GMenu* pModel = g_menu_new();
    for (auto& p : pMain->Items()) {
        if (p->IsHidden() || !p->HasSubmenu()) continue;
        GMenu* pSub = Build(p->Submenu());
        g_menu_append_submenu(pModel, p->Title().c_str(), G_MENU_MODEL(pSub));
        g_object_unref(pSub);
    }
    gtk_popover_menu_bar_set_menu_model(GTK_POPOVER_MENU_BAR(m_pBar), G_MENU_MODEL(pModel));
    g_object_unref(pModel);
    gtk_widget_set_visible(m_pBar, TRUE);
}

}  // namespace tk
