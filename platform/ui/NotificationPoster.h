// The core's notification posts (platform/NotificationPost.h) delivered by
// the toolkit's default notification centre: the name, no object, every
// entry of the user information under its key as a platform::CValue, and
// the whole dictionary as the notification's data.
#pragma once

#include "platform/NotificationPost.h"

namespace tk {

class CNotificationCenterPoster : public platform::INotificationPoster {
public:
    void PostNotification(const std::string& strName, const platform::CValue& userInfo) override;
};

}  // namespace tk
