#include "ui/lists/QimZXGGroups.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/NotificationCenter.h"
#include "ui/config/IZxgBridge.h"
#include "ui/lists/QimZXGManager.h"

using platform::CValue;

namespace qimlist {

std::string GroupLimitText() {
    char sz[64];
    std::snprintf(sz, sizeof(sz), "目前只支持%i组自定义分组!", kMaxUserGroups);
    return sz;
}

CValue AllGroups(IConfigServices* pSdk) {
    IZxgBridge* pBridge = IZxgBridge::Of(pSdk);
    if (pBridge == nullptr) return CValue::Array();
    CValue req = CValue::Dictionary();
    req.Set("MSGTYPE", CValue::Text("GetAllGroup"));
    CValue groups = pBridge->OperateZXG(req);
    return groups.IsArray() ? groups : CValue::Array();
}

std::string GroupKeyOfTitle(IConfigServices* pSdk, const std::string& title) {
    if (title == kDefaultGroupTitle) return QimZXGManager::kDefaultGroup;
    const CValue groups = AllGroups(pSdk);
    for (size_t i = 0; i < groups.Count(); ++i) {
        if (groups.At(i).Get("Name").AsText() == title)
            return groups.At(i).Get("GroupName").AsText();
    }
    return {};
}

ENewGroup CreateGroup(IConfigServices* pSdk, const std::string& name) {
    if (std::all_of(name.begin(), name.end(), [](char c) { return c == ' '; }))
        return ENewGroup::kBlank;
    IZxgBridge* pBridge = IZxgBridge::Of(pSdk);
    CValue req = CValue::Dictionary();
    req.Set("MSGTYPE", CValue::Text("CreateGroup"));
    req.Set("GroupName", CValue::Text(name));
    if (pBridge == nullptr || !pBridge->OperateZXG(req).AsBool()) return ENewGroup::kRefused;
    // The name travels as the notification's value (an object is compared
    // by identity only).
    tk::CNotificationCenter::Default().Post("ADDZXGROUP2", nullptr, CValue::Text(name));
    return ENewGroup::kCreated;
}

}  // namespace qimlist
