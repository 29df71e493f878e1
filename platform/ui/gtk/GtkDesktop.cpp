/*
 * Copies two desktop preferences, the title-bar double-click action and the dark appearance, into
 * the toolkit, once at the start and again on each change signal. The handlers ignore the signal's
 * arguments and run the same read functions as the start does, so a value is worked out in one
 * place. WatchDesktopSettings connects the signals before it reads.
 */
#include "platform/ui/gtk/GtkDesktop.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstring>

namespace tk::gtkdesktop {

namespace {

constexpr const char* kInterfaceSchema = "org.gnome.desktop.interface";
constexpr const char* kColorSchemeKey = "color-scheme";

GSettings* g_pInterface = nullptr;  // the desktop's interface settings, when installed; main thread
bool g_bWatching = false;           // main thread

// Where the schema is installed with the key; null otherwise (GSettings
// aborts on a schema it cannot find, so it is looked up first).
GSettings* OpenInterfaceSettings() {
    GSettingsSchemaSource* pSource = g_settings_schema_source_get_default();
    if (!pSource) return nullptr;
    GSettingsSchema* pSchema = g_settings_schema_source_lookup(pSource, kInterfaceSchema, TRUE);
    if (!pSchema) return nullptr;
    // The key is checked too, because GSettings also aborts when asked for a key its schema lacks.
    bool bHasKey = g_settings_schema_has_key(pSchema, kColorSchemeKey);
    g_settings_schema_unref(pSchema);
    return bHasKey ? g_settings_new(kInterfaceSchema) : nullptr;
}

void ReadDoubleClick() {
    GtkSettings* pSettings = gtk_settings_get_default();
    if (!pSettings) return;
    // Stays null when the setting holds no string; DoubleClickActionFor and g_free both accept
    // that.
    char* psz = nullptr;
    g_object_get(pSettings, "gtk-titlebar-double-click", &psz, nullptr);
    SetTitleBarDoubleClickAction(DoubleClickActionFor(psz));
    g_free(psz);
}

void ReadDark() {
    gboolean bPreferDark = FALSE;
    if (GtkSettings* pSettings = gtk_settings_get_default())
        g_object_get(pSettings, "gtk-application-prefer-dark-theme", &bPreferDark, nullptr);
    bool bDark = bPreferDark;
    if (g_pInterface) {
        char* psz = g_settings_get_string(g_pInterface, kColorSchemeKey);
        // Either source is enough for dark: with GTK's preference off, "prefer-dark" still gives
        // true, and any other scheme leaves GTK's answer standing.
        bDark = bDark || (psz && std::strcmp(psz, "prefer-dark") == 0);
        g_free(psz);
    }
    SetDarkAppearance(bDark);
}

void OnDoubleClickChanged(GObject*, GParamSpec*, gpointer) {
    ReadDoubleClick();
}
void OnDarkChanged(GObject*, GParamSpec*, gpointer) {
    ReadDark();
}
void OnColorSchemeChanged(GSettings*, const char*, gpointer) {
    ReadDark();
}

}  // namespace

ETitleBarDoubleClick DoubleClickActionFor(const char* pszSetting) {
    if (!pszSetting) return kTitleBarDoubleClickNone;
    if (std::strcmp(pszSetting, "minimize") == 0) return kTitleBarDoubleClickMinimize;
    if (std::strcmp(pszSetting, "toggle-maximize") == 0) return kTitleBarDoubleClickZoom;
    // Any other action, such as "lower", counts as none.
    return kTitleBarDoubleClickNone;
}

void WatchDesktopSettings() {
    // Handlers are connected once only; a repeated call just reads the values again.
    if (!g_bWatching) {
        g_bWatching = true;
        if (GtkSettings* pSettings = gtk_settings_get_default()) {
            g_signal_connect(pSettings, "notify::gtk-titlebar-double-click",
                             G_CALLBACK(OnDoubleClickChanged), nullptr);
            g_signal_connect(pSettings, "notify::gtk-application-prefer-dark-theme",
                             G_CALLBACK(OnDarkChanged), nullptr);
        }
        g_pInterface = OpenInterfaceSettings();  // lives for the process
        if (g_pInterface)
            g_signal_connect(g_pInterface, "changed::color-scheme",
                             G_CALLBACK(OnColorSchemeChanged), nullptr);
    }
    ReadDoubleClick();
    // Must follow the connection above: GSettings reports changes of a key only once it has been
    // read with a handler connected.
    ReadDark();
}

}  // namespace tk::gtkdesktop
