// The web engine (WebKitGTK with its JavaScriptCore), loaded when the first
// web view is made or its site data is cleared, not linked: the engine's
// libraries cost a session some 30 MB of memory at start, and a session
// that shows no web page should not pay them.
//
// Main thread only, as every web view call.
#pragma once

#include <jsc/jsc.h>
#include <webkit/webkit.h>

namespace tk {

// The engine's functions this backend calls.
#define QIM_WEBKIT_FUNCTIONS(X)                                      \
    X(webkit_web_view_new)                                           \
    X(webkit_web_view_get_settings)                                  \
    X(webkit_web_view_stop_loading)                                  \
    X(webkit_web_view_load_html)                                     \
    X(webkit_web_view_load_uri)                                      \
    X(webkit_web_view_reload)                                        \
    X(webkit_web_view_get_uri)                                       \
    X(webkit_web_view_get_title)                                     \
    X(webkit_web_view_set_background_color)                          \
    X(webkit_web_view_evaluate_javascript)                           \
    X(webkit_web_view_evaluate_javascript_finish)                    \
    X(webkit_settings_set_user_agent)                                \
    X(webkit_settings_get_user_agent)                                \
    X(webkit_settings_set_javascript_can_open_windows_automatically) \
    X(webkit_settings_set_enable_javascript_markup)                  \
    X(webkit_script_dialog_get_dialog_type)                          \
    X(webkit_script_dialog_get_message)                              \
    X(webkit_policy_decision_use)                                    \
    X(webkit_policy_decision_ignore)                                 \
    X(webkit_response_policy_decision_is_mime_type_supported)        \
    X(webkit_navigation_policy_decision_get_navigation_action)       \
    X(webkit_navigation_action_get_request)                          \
    X(webkit_navigation_action_get_frame_name)                       \
    X(webkit_navigation_action_get_navigation_type)                  \
    X(webkit_uri_request_get_uri)                                    \
    X(webkit_network_session_get_default)                            \
    X(webkit_network_session_get_website_data_manager)               \
    X(webkit_website_data_manager_clear)                             \
    X(webkit_website_data_manager_clear_finish)                      \
    X(jsc_context_new)                                               \
    X(jsc_context_check_syntax)                                      \
    X(jsc_value_is_string)                                           \
    X(jsc_value_is_undefined)                                        \
    X(jsc_value_to_string)                                           \
    X(jsc_value_to_json)

struct CWebKitLib {
#define QIM_WEBKIT_POINTER(name) decltype(&::name) name = nullptr;
    QIM_WEBKIT_FUNCTIONS(QIM_WEBKIT_POINTER)
#undef QIM_WEBKIT_POINTER
};

// The engine, loaded on the first call; null when it cannot be loaded or
// lacks one of the functions (the reason is logged once, and web views then
// stay without an engine). Kept for the process once loaded.
const CWebKitLib* WebKitLib();

}  // namespace tk
