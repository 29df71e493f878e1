// Hands addresses to the desktop's default application through GIO.
#include <gio/gio.h>
#include <gtk/gtk.h>

#include "platform/ui/gtk/GtkBackend.h"

namespace tk {

bool CGtkBackend::OpenInDefaultApp(const std::string& strUri) {
    // GTK 4.8 has no URI launcher yet; GIO picks the handler by the
    // address's scheme (by the file's type for "file:").
    char* pszScheme = g_uri_parse_scheme(strUri.c_str());
    if (pszScheme == nullptr) return false;  // not an address: nothing could take it
    g_free(pszScheme);
    GdkDisplay* pDisplay = gdk_display_get_default();
    GdkAppLaunchContext* pContext =
        pDisplay ? gdk_display_get_app_launch_context(pDisplay) : nullptr;
    GError* pError = nullptr;
    bool bOk =
        g_app_info_launch_default_for_uri(
            strUri.c_str(), pContext ? G_APP_LAUNCH_CONTEXT(pContext) : nullptr, &pError) != FALSE;
    if (pError) g_error_free(pError);  // the caller hears of it as false
    if (pContext) g_object_unref(pContext);
    return bOk;
}

}  // namespace tk
