#include "ui/config/QIMZXGMgr.h"

#include <sys/stat.h>

#include <utility>

#include "base/clib/FolderTree.h"
#include "platform/NotificationPost.h"
#include "platform/ThreadCheck.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/IConfigServices.h"
#include "ui/config/IZxgBridge.h"
#include "ui/config/OwnStockEntry.h"
#include "ui/util/QimUtil.h"

using platform::CValue;
using platform::ValueKind;

namespace {

// Fields of every own-stock entry, read on each membership question.
constexpr platform::CKey kCodeKey("ZQCODE");
constexpr platform::CKey kSetcodeKey("ZQSETCODE");

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

CValue Entry(const char* pszCode, const char* pszName, int nSetcode) {
    CValue entry = CValue::Dictionary();
    entry.Set("ZQCODE", CValue::Text(pszCode));
    entry.Set("ZQNAME", CValue::Text(pszName));
    entry.Set("ZQSETCODE", CValue::Integer(nSetcode));
    entry.Set("TARGET", CValue::Integer(0));
    return entry;
}

// The group a request names: "zxg" when it names none.
std::string GroupOf(const CValue& args) {
    const CValue& group = args.Get("GroupName");
    if (group.Kind() == ValueKind::kText && !group.AsText().empty()) return group.AsText();
    return "zxg";
}

bool HasKeys(const CValue& args, std::initializer_list<const char*> keys) {
    if (!args.IsDictionary()) return false;
    for (const char* pszKey : keys)
        if (args.Find(pszKey) == nullptr || args.Get(pszKey).IsNull()) return false;
    return true;
}

// The request for the bridge: the type, the group and the named keys copied.
CValue BridgeRequest(const char* pszType, const CValue& args,
                     std::initializer_list<const char*> keys) {
    CValue req = CValue::Dictionary();
    req.Set("MSGTYPE", CValue::Text(pszType));
    for (const char* pszKey : keys) {
        if (std::string_view(pszKey) == "GroupName") {
            req.Set("GroupName", CValue::Text(GroupOf(args)));
        } else {
            req.Set(pszKey, args.Get(pszKey).DeepCopy());
        }
    }
    return req;
}

}  // namespace

QIMZXGMgr::QIMZXGMgr() : QIMZXGMgr(QimUtil::GetUnZipPath(), QimUtil::GetHomePath()) {}

QIMZXGMgr::QIMZXGMgr(std::string unzipPath, std::string homePath)
    : m_unzipPath(std::move(unzipPath)), m_homePath(std::move(homePath)) {
    const std::string local = LocalListPath();
    if (!m_unzipPath.empty() && FileExists(local)) {
        if (auto list = qimcfg::ReadPlistFile(local, ValueKind::kArray)) m_array = list->DeepCopy();
        return;
    }
    const std::string shipped = m_homePath + "user/zxg.plist";
    if (!m_homePath.empty() && FileExists(shipped)) {
        if (auto list = qimcfg::ReadPlistFile(shipped, ValueKind::kArray))
            m_array = list->DeepCopy();
        if (m_array.Count() != 0) Store();
        return;
    }
    m_array.Append(Entry("999999", "上证指数", 1));
    m_array.Append(Entry("399001", "深证成指", 0));
    Store();
}

void QIMZXGMgr::SetNotify(std::shared_ptr<QIMZXGChangeProtocol> pNotify) {
    TK_CHECK_MAIN_THREAD();
    m_notify = std::move(pNotify);
}

bool QIMZXGMgr::Store() {
    if (m_unzipPath.empty()) return false;
    clibCreatePrivateDirectories(m_unzipPath.c_str());
    return qimcfg::WritePlistFile(LocalListPath(), m_array);
}

void QIMZXGMgr::TellListener() {
    if (m_notify && m_notify->RespondsToZxgChange()) m_notify->zxgChange(m_array);
}

bool QIMZXGMgr::AddZXG(const CValue& entry) {
    TK_CHECK_MAIN_THREAD({});
    const std::optional<std::string> raw = qimcfg::EntryCode(entry);
    if (!raw) return false;
    const std::optional<std::string> code = qimcfg::NormalisedCode(*raw);
    if (!code) return false;
    if (m_array.Count() >= kMaxEntries) return false;
    CValue added = entry.DeepCopy();
    added.Set("ZQCODE", CValue::Text(*code));
    for (size_t i = 0; i < m_array.Count(); ++i)
        if (qimcfg::SameSecurity(m_array.At(i), added)) return false;
    m_array.InsertAt(0, added);
    if (!Store()) return false;
    TellListener();
    return true;
}

bool QIMZXGMgr::DelZXG(const CValue& entry) {
    TK_CHECK_MAIN_THREAD({});
    if (!entry.IsDictionary()) return false;
    for (size_t i = 0; i < m_array.Count(); ++i) {
        if (!qimcfg::SameSecurity(m_array.At(i), entry)) continue;
        m_array.RemoveAt(i);
        if (!Store()) return false;
        TellListener();
        return true;
    }
    return false;
}

bool QIMZXGMgr::IsInZXG(const CValue& entry) {
    TK_CHECK_MAIN_THREAD({});
    if (!entry.IsDictionary()) return false;
    for (size_t i = 0; i < m_array.Count(); ++i)
        if (qimcfg::SameSecurity(m_array.At(i), entry)) return true;
    return false;
}

bool QIMZXGMgr::ReplaceZXG(const CValue& list) {
    TK_CHECK_MAIN_THREAD({});
    if (!list.IsArray() || list.Count() > kMaxEntries) return false;
    m_array = list.DeepCopy();
    if (!Store()) return false;
    if (!m_notify || !m_notify->RespondsToZxgChange()) return false;
    m_notify->zxgChange(m_array);
    return true;
}

bool QIMZXGMgr::IsInZXG2(const std::string& code, int32_t nSetcode) {
    TK_CHECK_MAIN_THREAD({});
    if (code.empty()) return false;
    const std::optional<std::string> normal = qimcfg::NormalisedCode(code);
    if (!normal) return false;
    // Compared in place: copying each code cost more than the scan.
    for (size_t i = 0; i < m_array.Count(); ++i) {
        const CValue& item = m_array.At(i);
        const CValue& itemCode = item.Get(kCodeKey);
        if (itemCode.Kind() != ValueKind::kText || itemCode.AsText() != *normal) continue;
        if (nSetcode == -1 || qimcfg::EntryInteger(item.Get(kSetcodeKey)) == nSetcode) return true;
    }
    return false;
}

bool QIMZXGMgr::AddZXG3(const CValue& args, IConfigServices* pSdk) {
    TK_CHECK_MAIN_THREAD({});
    if (!HasKeys(args, {"Name", "ZQCODE", "ZQSETCODE"})) return false;
    IZxgBridge* pBridge = IZxgBridge::Of(pSdk);
    if (pBridge == nullptr) return false;
    const CValue req = BridgeRequest("AddZXG", args, {"Name", "GroupName", "ZQCODE", "ZQSETCODE"});
    pBridge->OperateZXG(req);
    CValue object = CValue::Dictionary();
    object.Set("groupName", req.Get("GroupName"));
    object.Set("data", args);
    if (platform::INotificationPoster* pPoster = platform::GetNotificationPoster())
        pPoster->PostNotification("Notification_ZXGChange", object);
    return true;
}

bool QIMZXGMgr::DelZXG3(const CValue& args, IConfigServices* pSdk) {
    TK_CHECK_MAIN_THREAD({});
    if (!HasKeys(args, {"ZQCODE", "ZQSETCODE"})) return false;
    IZxgBridge* pBridge = IZxgBridge::Of(pSdk);
    if (pBridge == nullptr) return false;
    pBridge->OperateZXG(BridgeRequest("DelZXG", args, {"GroupName", "ZQCODE", "ZQSETCODE"}));
    return true;
}

bool QIMZXGMgr::IsInZXG3(const CValue& args, IConfigServices* pSdk) {
    TK_CHECK_MAIN_THREAD({});
    if (pSdk == nullptr || !args.IsDictionary()) return false;
    const std::optional<std::string> code = qimcfg::EntryCode(args);
    if (!code) return false;
    return pSdk->isInZXG(*code, qimcfg::EntryInt32(args.Get("ZQSETCODE")), GroupOf(args));
}
