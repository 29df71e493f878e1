// Named notifications as the core posts them to the interface ("MSG_TC_KICKOUT",
// "MSG_ZXG_SYNC_RESULT", ...): a name, no object and a dictionary of user
// information. The interface toolkit installs its notification centre here at
// start-up; the core only posts. One process-wide instance.
#pragma once

#include <string>

#include "platform/Value.h"

namespace platform {

class INotificationPoster {
public:
    virtual ~INotificationPoster() = default;
    // Delivers the notification on the calling thread; userInfo is a
    // dictionary or null.
    virtual void PostNotification(const std::string& strName, const CValue& userInfo) = 0;
};

// The installed poster, or null (a post then goes nowhere).
INotificationPoster* GetNotificationPoster();
// Installs pPoster (not owned; null removes it) and returns the one
// installed before. Meant for start-up and tests.
INotificationPoster* SetNotificationPoster(INotificationPoster* pPoster);

}  // namespace platform
