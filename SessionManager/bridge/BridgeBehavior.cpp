// The bridge's behaviour-analysis entries: a notification for the interface,
// then one record for the statistics service.
#include <optional>
#include <string>

#include "SessionManager/bridge/BridgeShared.h"
#include "SessionManager/bridge/SessionMgr.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/NotificationPost.h"
#include "platform/ThreadCheck.h"

namespace qim::bridge {

using platform::CValue;

void SessionMgrBridge::SetBehaviorAnalysisData(const std::optional<std::string>& pageID,
                                               const std::optional<std::string>& pageName,
                                               const std::optional<std::string>& funcID,
                                               const std::optional<std::string>& funcName,
                                               const std::optional<std::string>& oper,
                                               const std::optional<std::string>& param,
                                               const std::optional<std::string>& otherParam) {
    TK_CHECK_MAIN_THREAD();
    if (!pageID || !pageName || !funcID || !funcName || !oper || !param || !otherParam) return;
    CValue info = CValue::Dictionary();
    info.Set("PageID", CValue::Text(*pageID));
    info.Set("PageName", CValue::Text(*pageName));
    info.Set("FuncID", CValue::Text(*funcID));
    info.Set("FuncName", CValue::Text(*funcName));
    info.Set("Oper", CValue::Text(*oper));
    info.Set("Param", CValue::Text(*param));
    info.Set("OtherParam", CValue::Text(*otherParam));
    PostNotice("MSG_BEHAVIOR_ANALYSIS", info);
    // The type-6 client while its login is kept, else type 7 (never both).
    Mgr().SetBehaviorAnalysisData(m_dictTPSerLoginCB != nullptr ? 6 : 7, *pageID, *pageName,
                                  *funcID, *funcName, *oper, *param, *otherParam);
}

void SessionMgrBridge::SetBehaviorLogininfo(const std::optional<std::string>& funcID,
                                            const std::optional<std::string>& funcName,
                                            const std::optional<std::string>& param) {
    TK_CHECK_MAIN_THREAD();
    if (!funcID || !funcName || !param) return;
    CValue info = CValue::Dictionary();
    info.Set("FuncID", CValue::Text(*funcID));
    info.Set("FuncName", CValue::Text(*funcName));
    info.Set("Param", CValue::Text(*param));
    PostNotice("MSG_BEHAVIOR_LOGIN", info);
    Mgr().SetBehaviorLoginInfo(m_dictTPSerLoginCB != nullptr ? 6 : 7, *funcID, *funcName, *param);
}

}  // namespace qim::bridge
