#include "ui/lists/QimZXGGroups.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/NotificationCenter.h"
#include "ui/config/IZxgBridge.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/quote/hub/QimCore.h"

using platform::CValue;

namespace qimlist {

namespace {

constexpr int kOkResult = 1000;
constexpr double kFieldWidth = 200;
constexpr double kFieldHeight = 24;
constexpr const char* kOk = "确定";
constexpr const char* kCancel = "取消";

}  // namespace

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

bool InGroup(const std::string& code, int32_t nMarket, const std::string& group) {
    if (code.empty()) return false;
    // The process-wide hub, as the own-stock helper reaches it.
    auto* pCore = dynamic_cast<QimCore*>(IConfigServices::Hub());
    return pCore != nullptr && pCore->IsRealInZxgWithGroup(code, nMarket, group) != 0;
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

bool AskNewGroup(IConfigServices* pSdk, const SheetFn& fnSheet, tk::TRef<tk::CTextField>* ppField,
                 std::function<void(const std::string&)> fnCreated) {
    if (AllGroups(pSdk).Count() >= static_cast<size_t>(kMaxUserGroups)) {
        fnSheet(GroupLimitText(), {kOk}, nullptr, nullptr);
        return false;
    }
    *ppField = tk::MakeRef<tk::CTextField>(tk::CRect(0, 0, kFieldWidth, kFieldHeight));
    (*ppField)->SetPlaceholderString("请输入中文或者英文");
    // The page's sheet drops the answer of a page that is gone, so the
    // field and the functions are still there when it comes.
    auto answer = [pSdk, fnSheet, ppField, fnCreated = std::move(fnCreated)](int nResult) {
        const std::string name = *ppField ? (*ppField)->StringValue() : std::string();
        if (nResult != kOkResult) return;
        switch (CreateGroup(pSdk, name)) {
            case ENewGroup::kBlank:
                fnSheet("输入不合规范，添加分组失败!", {kOk}, nullptr, nullptr);
                return;
            case ENewGroup::kRefused:
                fnSheet("添加失败，已有相同组名或拼音首字母相同!", {kOk}, nullptr, nullptr);
                return;
            case ENewGroup::kCreated:
                if (fnCreated) fnCreated(name);
                return;
        }
    };
    fnSheet("请输入分组名称", {kOk, kCancel}, std::move(answer), ppField->get());
    return true;
}

}  // namespace qimlist
