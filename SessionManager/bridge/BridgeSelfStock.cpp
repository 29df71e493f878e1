// The own-stock operations of the bridge (OperateZXG): list and group edits
// handed to the process-wide own-stock service, the interface's limits,
// the notifications that keep open pages current, and the membership cache.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SessionManager/bridge/BridgeShared.h"
#include "SessionManager/bridge/BridgeText.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/NotificationPost.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "ui/util/TextCodec.h"

namespace qim::bridge {

namespace {

constexpr size_t kMaxGroups = 400;
constexpr int64_t kMaxEntries = 700;
constexpr size_t kMaxGroupNameBytes = 48;
constexpr int kGroupListBuffer = 40960;
constexpr int kEntryListBuffer = 20480;
constexpr char kLimitText[] =
    "\xe8\xaf\xb7\xe6\xb3\xa8\xe6\x84\x8f\xef\xbc\x8c\xe6\x82\xa8\xe6\xb7\xbb\xe5\x8a\xa0\xe7\x9a"
    "\x84\xe8\x87\xaa\xe9\x80\x89\xe8\x82\xa1\xe5\xb7\xb2\xe7\xbb\x8f\xe8\xbe\xbe\xe5\x88\xb0\xe4"
    "\xba\x86\xe4\xb8\x8a\xe9\x99\x90"
    "700"
    "\xe5\x8f\xaa\xef\xbc\x8c\xe4\xb8\x8d\xe8\x83\xbd\xe5\x86\x8d\xe6\xb7\xbb\xe5\x8a\xa0\xe4\xba"
    "\x86!";  // the 700-entry notice, UTF-8

qim::mobile::IDataService* SelfStockService() {
    return SessionMgr::Instance().AppCore().CreateService(nullptr, "SelfStockDS");
}

std::string TextOf(const CValue& req, const char* pszKey) {
    const CValue* p = req.Find(pszKey);
    if (p == nullptr) return {};
    if (p->Kind() == platform::ValueKind::kText) return p->AsText();
    if (p->Kind() == platform::ValueKind::kInteger) return std::to_string(p->AsInteger());
    return {};
}

int64_t IntOf(const CValue& v) {
    if (v.Kind() == platform::ValueKind::kText) return std::atoll(v.AsText().c_str());
    if (v.Kind() == platform::ValueKind::kReal) return static_cast<int64_t>(v.AsReal());
    if (v.Kind() == platform::ValueKind::kBool) return v.AsBool() ? 1 : 0;
    return v.AsInteger();
}

int64_t IntOf(const CValue& req, const char* pszKey) {
    const CValue* p = req.Find(pszKey);
    return p != nullptr ? IntOf(*p) : 0;
}

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char sz[8];
            std::snprintf(sz, sizeof(sz), "\\u%04x", c);
            out += sz;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

// The value as JSON text (UTF-8).
void AppendJson(std::string& out, const CValue& v) {
    switch (v.Kind()) {
        case platform::ValueKind::kArray:
            out += '[';
            for (size_t i = 0; i < v.Count(); ++i) {
                if (i != 0) out += ',';
                AppendJson(out, v.At(i));
            }
            out += ']';
            return;
        case platform::ValueKind::kDictionary:
            out += '{';
            for (size_t i = 0; i < v.Count(); ++i) {
                if (i != 0) out += ',';
                AppendJsonString(out, v.KeyAt(i));
                out += ':';
                AppendJson(out, v.ValueAt(i));
            }
            out += '}';
            return;
        case platform::ValueKind::kText:
            AppendJsonString(out, v.AsText());
            return;
        case platform::ValueKind::kInteger:
            out += std::to_string(v.AsInteger());
            return;
        case platform::ValueKind::kReal:
            out += std::to_string(v.AsReal());
            return;
        case platform::ValueKind::kBool:
            out += v.AsBool() ? "true" : "false";
            return;
        default:
            out += "null";
    }
}

std::string JsonOf(const CValue& v) {
    return ValueToJsonText(v);
}

// A service answer read back: GB18030 text as UTF-8, empty when it does
// not decode.
std::string FromService(const std::vector<char>& buffer) {
    std::optional<std::string> utf8 =
        DecodeBytes(std::string_view(buffer.data()), platform::TextEncoding::kGb18030);
    return utf8 ? std::move(*utf8) : std::string();
}

int64_t GroupItemCount(qim::mobile::IDataService* pService, const std::string& group,
                       const std::string& markets) {
    int nCount = 0;
    if (pService != nullptr)
        pService->SetOpt("GetGroupItemNum", UTF8ToGBK(group).c_str(), markets.c_str(), &nCount);
    return nCount;
}

// One own-stock operation: the request with what every operation reads
// of it, the service (null when it cannot be made) and the bridge, whose
// membership cache the edits drop.
struct ZxgCall {
    SessionMgrBridge& bridge;
    CValue& cache;  // the bridge's membership cache, group to "<code>_<market>" keys
    const CValue& req;
    const std::string& group;
    const std::string& groupGbk;
    qim::mobile::IDataService* pService;
};

bool Quiet(const CValue& req) {
    const CValue* pQuiet = req.Find("NOMESSAGE");
    return pQuiet != nullptr && IntOf(*pQuiet) != 0;
}

CValue CreateGroup(const ZxgCall& c) {
    CValue query = CValue::Dictionary();
    query.Set("MSGTYPE", CValue::Text("GetAllGroup"));
    const CValue all = c.bridge.OperateZXG(query);
    if (all.IsArray() && all.Count() >= kMaxGroups) return CValue::Bool(false);
    if (c.group.empty() || c.group.size() > kMaxGroupNameBytes || c.pService == nullptr)
        return CValue::Bool(false);
    return CValue::Bool(c.pService->SetOpt("CreateGroup", c.groupGbk.c_str(), "") == 0);
}

CValue DelGroup(const ZxgCall& c) {
    c.bridge.ResetZXGCache();
    if (c.pService != nullptr && !c.group.empty())
        c.pService->SetOpt("DelGroup", c.groupGbk.c_str());
    return CValue();
}

CValue GetAllGroup(const ZxgCall& c) {
    if (c.pService == nullptr) return CValue();
    // Zeroed before every call: a service that writes nothing leaves no
    // earlier answer behind.
    std::vector<char> buffer(kGroupListBuffer + 1, '\0');
    c.pService->SetOpt("GetAllGroup", buffer.data(), kGroupListBuffer);
    const std::string text = FromService(buffer);
    if (text.empty()) return CValue();
    CValue parsed = JsonTextToValue(text);
    CValue out = CValue::Array();
    if (!parsed.IsArray()) return out;
    for (size_t i = 0; i < parsed.Count(); ++i) {
        const CValue& g = parsed.At(i);
        if (!g.IsDictionary()) continue;
        const CValue* pCode = g.Find("GroupName");
        if (pCode == nullptr ||
            (pCode->Kind() == platform::ValueKind::kText && pCode->AsText() == "JY_WDCC"))
            continue;
        out.Append(g);
    }
    return out;
}

CValue ResetZxgData(const ZxgCall& c) {
    if (c.pService != nullptr) c.pService->SetOpt("ResetZxgData");
    return CValue();
}

CValue SetAllGroup(const ZxgCall& c) {
    c.bridge.ResetZXGCache();
    const CValue* pInfos = c.req.Find("GroupInfos");
    if (c.pService != nullptr && pInfos != nullptr)
        c.pService->SetOpt("SetAllGroup", UTF8ToGBK(JsonOf(*pInfos)).c_str());
    return CValue();
}

CValue ReNameGroup(const ZxgCall& c) {
    c.bridge.ResetZXGCache();
    if (c.pService == nullptr) return CValue::Bool(false);
    const std::string newName = UTF8ToGBK(TextOf(c.req, "GroupNameNew"));
    return CValue::Bool(c.pService->SetOpt("ReNameGroup", c.groupGbk.c_str(), newName.c_str()) ==
                        0);
}

// One code ("AddZXG") or an array of market and code pairs ("AddZXGArr"),
// refused with the pop-up once the list would pass 700 entries.
CValue AddEntries(const ZxgCall& c, bool bArray) {
    c.bridge.ResetZXGCache();
    const int64_t nCount = GroupItemCount(c.pService, c.group, "[]");
    const CValue* pArr = c.req.Find("SECUARR");
    const size_t nAdd = bArray ? (pArr != nullptr && pArr->IsArray() ? pArr->Count() : 0) : 1;
    const bool bOver =
        bArray ? nCount + static_cast<int64_t>(nAdd) > kMaxEntries : nCount >= kMaxEntries;
    if (bOver) {
        CValue info = CValue::Dictionary();
        info.Set("OBJECT", CValue::Text(kLimitText));
        PostNotice("MSG_POPUP_INFO", info);
        return CValue::Bool(false);
    }
    int nResult = 1;
    if (bArray) {
        if (nAdd == 0) return CValue::Bool(false);
        const std::string json = JsonOf(*pArr);
        if (json.empty()) return CValue::Bool(false);
        if (c.pService != nullptr)
            nResult = c.pService->SetOpt("AddZxgArr", c.groupGbk.c_str(), UTF8ToGBK(json).c_str());
    } else {
        const std::string code = TextOf(c.req, "ZQCODE");
        if (code.empty()) return CValue();
        if (c.pService != nullptr)
            nResult = c.pService->SetOpt("AddZXG", c.groupGbk.c_str(), UTF8ToGBK(code).c_str(),
                                         static_cast<int>(IntOf(c.req, "ZQSETCODE")));
    }
    // Only what the service stored is reported as added.
    if (nResult != 0) return CValue::Bool(false);
    if (!Quiet(c.req)) PostNotice("MSG_ZXG_ADD", c.req);
    return CValue::Bool(true);
}

CValue AddZXG(const ZxgCall& c) {
    return AddEntries(c, false);
}

CValue AddZXGArr(const ZxgCall& c) {
    return AddEntries(c, true);
}

CValue DelZXG(const ZxgCall& c) {
    c.bridge.ResetZXGCache();
    const std::string code = TextOf(c.req, "ZQCODE");
    if (!code.empty()) {
        if (c.pService != nullptr)
            c.pService->SetOpt("DelZXG", c.groupGbk.c_str(), UTF8ToGBK(code).c_str(),
                               static_cast<int>(IntOf(c.req, "ZQSETCODE")));
        if (!Quiet(c.req)) PostNotice("MSG_ZXG_DEL", c.req);
    }
    return CValue();
}

CValue GetAllZXG(const ZxgCall& c) {
    if (c.pService == nullptr) return CValue::Dictionary();
    std::vector<char> buffer(kEntryListBuffer + 1, '\0');
    c.pService->SetOpt("GetAllZXG", c.groupGbk.c_str(), buffer.data(), kEntryListBuffer);
    const std::string text = FromService(buffer);
    if (text.empty()) return CValue::Dictionary();
    return JsonTextToValue(text);
}

CValue GetGroupItemNum(const ZxgCall& c) {
    const CValue* pMarkets = c.req.Find("SETCODEARR");
    const std::string markets = pMarkets != nullptr ? JsonOf(*pMarkets) : "[]";
    return CValue::Integer(GroupItemCount(c.pService, c.group, markets));
}

CValue SetAllZXG(const ZxgCall& c) {
    c.bridge.ResetZXGCache();
    const CValue* pArr = c.req.Find("SECUARR");
    if (c.pService != nullptr) {
        if (pArr != nullptr && pArr->IsArray() && pArr->Count() > 0)
            c.pService->SetOpt("SetAllZXG", c.groupGbk.c_str(), UTF8ToGBK(JsonOf(*pArr)).c_str());
        else
            c.pService->SetOpt("DelAllZXG", c.groupGbk.c_str(), 1);
    }
    PostNotice("MSG_ZXG_CHANGE", c.req);
    return CValue();
}

CValue DelAllZXG(const ZxgCall& c) {
    c.bridge.ResetZXGCache();
    if (c.pService != nullptr)
        c.pService->SetOpt("DelAllZXG", c.groupGbk.c_str(),
                           static_cast<int>(IntOf(c.req, "SYNCMODE")));
    PostNotice("MSG_ZXG_CHANGE", c.req);
    return CValue();
}

// The group's membership keys ("<code>_<market>"), read once and kept
// until an edit drops the cache.
CValue MembershipKeys(const ZxgCall& c) {
    CValue query = CValue::Dictionary();
    query.Set("MSGTYPE", CValue::Text("GetAllZXG"));
    query.Set("GroupName", CValue::Text(c.group));
    const CValue entries = c.bridge.OperateZXG(query);
    CValue keys = CValue::Dictionary();
    if (!entries.IsArray()) return keys;
    for (size_t i = 0; i < entries.Count(); ++i) {
        const CValue& e = entries.At(i);
        std::string entryKey = "_0";
        if (e.IsArray() && e.Count() >= 2) {
            const CValue& code = e.At(1);
            entryKey = (code.Kind() == platform::ValueKind::kText ? code.AsText() : "") + "_" +
                       std::to_string(IntOf(e.At(0)));
        }
        keys.Set(entryKey, CValue::Text(""));
    }
    return keys;
}

CValue ExistZXG(const ZxgCall& c) {
    if (c.group.empty()) return CValue();
    const std::string key =
        TextOf(c.req, "ZQCODE") + "_" + std::to_string(IntOf(c.req, "ZQSETCODE"));
    if (c.cache.Find(c.group) == nullptr) c.cache.Set(c.group, MembershipKeys(c));
    const CValue* pGroup = c.cache.Find(c.group);
    return pGroup != nullptr && pGroup->Find(key) != nullptr ? CValue::Bool(true) : CValue();
}

// "MSGTYPE" to its operation; a type not listed answers null.
struct ZxgOperation {
    std::string_view type;
    CValue (*pfn)(const ZxgCall&);
};
constexpr ZxgOperation kZxgOperations[] = {
    {"CreateGroup", CreateGroup},
    {"DelGroup", DelGroup},
    {"GetAllGroup", GetAllGroup},
    {"ResetZxgData", ResetZxgData},
    {"SetAllGroup", SetAllGroup},
    {"ReNameGroup", ReNameGroup},
    {"AddZXG", AddZXG},
    {"AddZXGArr", AddZXGArr},
    {"DelZXG", DelZXG},
    {"GetAllZXG", GetAllZXG},
    {"GetGroupItemNum", GetGroupItemNum},
    {"SetAllZXG", SetAllZXG},
    {"DelAllZXG", DelAllZXG},
    {"ExistZXG", ExistZXG},
};

}  // namespace

std::string ValueToJsonText(const CValue& value) {
    std::string out;
    AppendJson(out, value);
    return out;
}

CValue SessionMgrBridge::OperateZXG(const CValue& req) {
    TK_CHECK_MAIN_THREAD({});
    const std::string type = TextOf(req, "MSGTYPE");
    const std::string group = TextOf(req, "GroupName");
    const std::string groupGbk = UTF8ToGBK(group);
    qim::mobile::IDataService* pService = SelfStockService();
    for (const ZxgOperation& op : kZxgOperations)
        if (op.type == type)
            return op.pfn(ZxgCall{*this, m_zxgCache, req, group, groupGbk, pService});
    return CValue();
}

}  // namespace qim::bridge
