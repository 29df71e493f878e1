#include "platform/ui/NotificationPoster.h"

#include "platform/ui/NotificationCenter.h"

namespace tk {

void CNotificationCenterPoster::PostNotification(const std::string& strName,
                                                 const platform::CValue& userInfo) {
    CUserInfo info;
    for (size_t i = 0; i < userInfo.Count() && userInfo.IsDictionary(); ++i)
        info[std::string(userInfo.KeyAt(i))] = userInfo.ValueAt(i);
    CNotificationCenter::Default().Post(strName, nullptr, userInfo, std::move(info));
}

}  // namespace tk
