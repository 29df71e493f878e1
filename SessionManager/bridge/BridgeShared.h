// Small helpers that the bridge's source files share. Internal to the
// library; the library compiles in batches, so a file keeps its own helpers
// under names no other file of the library uses.
#pragma once

#include <string>

#include "SessionManager/bridge/SessionMgr.h"
#include "platform/NotificationPost.h"
#include "platform/Value.h"

namespace qim::bridge {

// The process-wide core facade.
inline SessionMgr& Mgr() {
    return SessionMgr::Instance();
}

// A C text as a string; a null pointer as the empty one.
inline std::string TextOrEmpty(const char* psz) {
    return psz != nullptr ? std::string(psz) : std::string();
}

// A text entry of a dictionary, set only when the text is not empty.
inline void SetNonEmptyText(platform::CValue& dict, const char* pszKey, const std::string& text) {
    if (!text.empty()) dict.Set(pszKey, platform::CValue::Text(text));
}

// A notification through the process's poster, when one is set.
inline void PostNotice(const char* pszName, const platform::CValue& userInfo) {
    if (platform::INotificationPoster* pPoster = platform::GetNotificationPoster())
        pPoster->PostNotification(pszName, userInfo);
}

}  // namespace qim::bridge
