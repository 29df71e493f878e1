/*
 * Finds the own-stock groups that hold a security, and adds and removes securities in the store
 * while recording adds in a side file per group. An add goes from AddZXG to the store, then to the
 * hub's price fetch, whose answer returns through CAddPriceReceiver and OnHQMmpRecive to
 * AddZxgDict; without the hub's protocol object AddZXG calls AddZxgDict directly. One request
 * dictionary travels that whole way, so its keys are both the store's input and the source of the
 * side-file entry. Removals reuse their store request in the same manner. ReadSideFile sorts a
 * file into four states, on which adding an entry, removing one and saving a whole dictionary base
 * what they may do to it.
 */
#include "ui/lists/QimZXGManager.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <optional>

#include "base/clib/DateTime.h"
#include "base/clib/PercentEscape.h"
#include "platform/Clock.h"
#include "platform/ThreadCheck.h"
#include "platform/desktop/PropertyList.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RefObject.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/IConfigServices.h"
#include "ui/config/IZxgBridge.h"
#include "ui/config/QIMZXGProtocol.h"
#include "ui/lists/QimListKeys.h"
#include "ui/quote/hub/QimCore.h"

using namespace qimlist::keys;

using platform::CValue;
using platform::ValueKind;

namespace {

constexpr int64_t kDefaultGroupFirst = 8001;
constexpr int64_t kDefaultGroupLast = 8006;
// Markets below this number key their entries without "#".
constexpr uint64_t kPlainKeyMarkets = 3;
// RespondsTo compares the whole text, colons included, so the receiver answers to this exact
// spelling only.
constexpr const char* kReceiverSelector = "OnHQMmpRecive:Option:";

// The bridge's own-stock calls: the service object's, else the hub's.
IZxgBridge* Bridge(IConfigServices* pSdk) {
    // Null comes back when neither object offers the calls, so each caller has to be ready for it.
    if (IZxgBridge* p = IZxgBridge::Of(pSdk)) return p;
    return IZxgBridge::Of(IConfigServices::Hub());
}

CValue Request(const char* pszType, const std::string& group) {
    CValue req = CValue::Dictionary();
    req.Set("MSGTYPE", CValue::Text(pszType));
    req.Set("GroupName", CValue::Text(group));
    return req;
}

// AddZxgDict and DelZxgDict read "GroupName", "ZQCODE" and "ZQSETCODE" back out of this dictionary
// to find the file and the entry, so a key renamed here must be renamed there too.
CValue SecurityRequest(const char* pszType, const std::string& group, const std::string& code,
                       int32_t nSetcode) {
    CValue req = Request(pszType, group);
    req.Set("ZQCODE", CValue::Text(code));
    req.Set("ZQSETCODE", CValue::Integer(nSetcode));
    return req;
}

bool InMarkets(int64_t nSetcode, std::initializer_list<uint64_t> markets) {
    const auto n = static_cast<uint64_t>(nSetcode);
    return std::find(markets.begin(), markets.end(), n) != markets.end();
}

// ManagerToday's local date as "yyyyMMdd".
std::string ManagerToday() {
    const auto now = static_cast<time_t>(platform::CurrentClock().WallSeconds());
    return std::to_string(clibTimeToDate(now));
}

// A group name that, used as it stands, could name a file elsewhere or
// stop the name early.
bool NeedsEscape(std::string_view name) {
    // The length 3 is given because the set itself contains a NUL; built from the bare literal,
    // the view would end before it and NUL would not be searched for.
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return true;
    // "." and ".." need the escape while "a.b" does not. The empty name is excluded first, since
    // find_first_not_of gives npos for it as well.
    return !name.empty() && name.find_first_not_of('.') == std::string_view::npos;
}

std::string Escaped(std::string_view piece) {
    // A percent escape turns one byte into at most three, and one more holds the end byte: a piece
    // of 4 bytes gets a buffer of 13.
    std::string buffer(piece.size() * 3 + 1, '\0');
    const std::string text(piece);
    const int n = clibUrlEscape(text.c_str(), buffer.data(), static_cast<int>(buffer.size()));
    // Cuts the buffer to the length the call returned; a result of zero or below yields an empty
    // piece.
    buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buffer;
}

// The states are kept apart because writers treat them differently: a missing file may be created,
// an unreadable one must be left alone, a damaged one is moved aside first, and a read one can be
// edited.
enum class ESideFile { kMissing, kUnreadable, kDamaged, kRead };

// The side file as it is now: missing (or a folder), unreadable, damaged
// (read but no dictionary) or read into *pDict.
ESideFile ReadSideFile(const std::string& path, CValue* pDict) {
    struct stat st {};
    // stat follows symbolic links, so a link that leads nowhere counts as missing.
    if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return ESideFile::kMissing;
    const std::optional<std::string> text = qimcfg::ReadFileText(path);
    if (!text) return ESideFile::kUnreadable;
    // After kDamaged *pDict may hold a value that is no dictionary, so it is to be used only after
    // kRead.
    if (!platform::ReadPropertyList(*text, pDict) || !pDict->IsDictionary())
        return ESideFile::kDamaged;
    return ESideFile::kRead;
}

// The hub's fetch answers here and is handed to the manager with the add
// request and the service object it was made with.
class CAddPriceReceiver : public tk::CRefObject, public IQimCoreReceiver {
public:
    explicit CAddPriceReceiver(IConfigServices* pSdk) : m_pSdk(pSdk) {}
    bool RespondsTo(std::string_view selector) const override {
        return selector == kReceiverSelector;
    }
    void OnHQMmpRecive(const QimObjectDict& result, const QimObject& option) override {
        // The option is the add request with its "DATE" already set, so an answer that arrives
        // after midnight still records the day of the add.
        QimZXGManager::OnHQMmpRecive(result, option.value(), m_pSdk);
    }

private:
    IConfigServices* m_pSdk;  // not owned; the shell and the hub outlive the fetch
};

// The hub's quote protocol object, when the hub registered one.
QimCore* HqProtocol() {
    auto* pHub = dynamic_cast<QIMCoreSDKDelegateios*>(IConfigServices::Hub());
    if (pHub == nullptr) return nullptr;
    QimObject object;
    // Null from here makes AddZXG record the add at once with an empty price instead of waiting
    // for a fetch.
    if (!pHub->CenterobjectForKey(QimCore::kHqProtocolKey, &object)) return nullptr;
    return object.As<QimCore>();
}

}  // namespace

bool QimZXGManager::isInZXG(IConfigServices* pSdk, const std::string& code, int32_t nSetcode,
                            const std::string& groupName) {
    TK_CHECK_MAIN_THREAD({});
    std::string group = groupName;
    const int64_t nValue = qimcfg::TextInteger(groupName);
    // "8003" is looked up as "zxg", while "8007" is taken as a group name of its own.
    if (group.empty() || (nValue >= kDefaultGroupFirst && nValue <= kDefaultGroupLast))
        group = kDefaultGroup;
    // This asks the store for every group's entries even though one group is wanted, so a call
    // costs as much as getZXGGroupName itself.
    const std::vector<std::string> holders = getZXGGroupName(pSdk, code, nSetcode);
    return std::find(holders.begin(), holders.end(), group) != holders.end();
}

std::vector<std::string> QimZXGManager::getZXGGroupName(IConfigServices* pSdk,
                                                        const std::string& code, int32_t nSetcode) {
    TK_CHECK_MAIN_THREAD({});
    std::vector<std::string> result;
    IZxgBridge* pBridge = Bridge(pSdk);
    if (pBridge == nullptr) return result;
    CValue query = CValue::Dictionary();
    query.Set("MSGTYPE", CValue::Text("GetAllGroup"));
    const CValue groups = pBridge->OperateZXG(query);
    // The default group is put in by hand, ahead of the names from GetAllGroup, so it is searched
    // even when the store lists no groups.
    std::vector<std::string> names = {kDefaultGroup};
    for (size_t i = 0; i < groups.Count(); ++i)
        names.push_back(TextOf(groups.At(i), "GroupName"));
    for (const std::string& name : names) {
        const CValue entries = pBridge->OperateZXG(Request("GetAllZXG", name));
        if (!entries.IsArray()) continue;
        for (size_t i = 0; i < entries.Count(); ++i) {
            const CValue& e = entries.At(i);
            // An entry is an array with the market first and the code second, the shape
            // SeedDefaultGroup also builds. Anything else is skipped, so At(1) below has an
            // element to read.
            if (!e.IsArray() || e.Count() < 2) continue;
            if (qimcfg::EntryInteger(e.At(0)) != nSetcode) continue;
            if (e.At(1).Kind() == ValueKind::kText && e.At(1).AsText() == code)
                result.push_back(name);
        }
    }
    return result;
}

bool QimZXGManager::AddZXG(IConfigServices* pSdk, const std::string& code, int32_t nSetcode,
                           const std::string& name, const std::string& groupName) {
    TK_CHECK_MAIN_THREAD({});
    (void)name;
    if (code.empty()) return false;
    const std::string group = groupName.empty() ? std::string(kDefaultGroup) : groupName;
    // A security already in the group returns here, before the store is asked, so its add record
    // stays as it is and no notification is posted.
    if (isInZXG(pSdk, code, nSetcode, group)) return true;
    IZxgBridge* pBridge = Bridge(pSdk);
    if (pBridge == nullptr) return false;
    CValue req = SecurityRequest("AddZXG", group, code, nSetcode);
    // A full group (or a name the store refuses) stores nothing: no record
    // of an add that did not happen, which would later hide the real one.
    if (!pBridge->OperateZXG(req).AsBool()) return false;
    // Set only after the store has answered: the date is meant for the side file and is not part
    // of what the store was sent.
    req.Set("DATE", CValue::Text(ManagerToday()));
    if (QimCore* pHub = HqProtocol()) {
        // The fetch is not waited for. The true returned below means that the store took the
        // security, not that the side file has been written.
        pHub->FetchHqInfo(nSetcode, code, 0, QimObject(tk::MakeRef<CAddPriceReceiver>(pSdk)),
                          QimObject(req));
    } else {
        AddZxgDict(std::string(), req, pSdk);
    }
    return true;
}

bool QimZXGManager::OnHQMmpRecive(const QimObjectDict& answer, const CValue& dict,
                                  IConfigServices* pSdk) {
    TK_CHECK_MAIN_THREAD({});
    std::string price;
    // A shorter answer only loses the price: with 5 entries, even if "NOW" is among them, the add
    // is still recorded, with an empty price.
    if (answer.size() >= kMinAnswerEntries) {
        auto it = answer.find("NOW");
        // A "NOW" that is not text, such as a number, also leaves the price empty.
        if (it != answer.end() && it->second.value().Kind() == ValueKind::kText)
            price = it->second.value().AsText();
    }
    AddZxgDict(price, dict, pSdk);
    return true;
}

void QimZXGManager::AddZxgDict(const std::string& price, const CValue& dict,
                               IConfigServices* pSdk) {
    TK_CHECK_MAIN_THREAD();
    const std::string group = TextOf(dict, "GroupName");
    const std::string key =
        SecurityKey(TextOf(dict, "ZQCODE"), qimcfg::EntryInt32(dict.Get("ZQSETCODE")));
    // With the price 12.34 the value is the date followed by "|12.34"; without a price it ends in
    // "|". Even that is not empty, so it counts as a finished entry and a later add does not fill
    // in the price.
    const std::string value = TextOf(dict, "DATE") + "|" + price;
    const std::string path = SideFilePath(pSdk, group);
    if (!path.empty()) {
        CValue file;
        switch (ReadSideFile(path, &file)) {
            case ESideFile::kUnreadable:
                // Perhaps only for now: what it holds stays for a later add.
                break;
            case ESideFile::kRead: {
                const CValue* pOld = file.Find(key);
                // Only an absent entry or an empty text may be written. A value of another kind
                // counts as taken and is kept.
                if (pOld != nullptr &&
                    !(pOld->Kind() == ValueKind::kText && pOld->AsText().empty()))
                    break;
                file.Set(key, CValue::Text(value));
                qimcfg::WritePlistFile(path, file);
                break;
            }
            case ESideFile::kDamaged: {
                // Kept aside for the user to recover what it held.
                const std::string aside = path + kDamagedSuffix;
                // When the rename fails the damaged file is still at path, and writing now would
                // destroy it, so the entry is given up.
                if (std::rename(path.c_str(), aside.c_str()) != 0) break;
                [[fallthrough]];
            }
            case ESideFile::kMissing: {
                // Also reached from the damaged case: the rename has freed the path, so the file
                // starts again with this one entry.
                CValue fresh = CValue::Dictionary();
                fresh.Set(key, CValue::Text(value));
                qimcfg::WritePlistFile(path, fresh);
                break;
            }
        }
    }
    // Posted whatever became of the side file, because the store's group has changed either way.
    // It comes after the write so that an observer that reads the file finds the new entry.
    CValue object = CValue::Dictionary();
    object.Set("groupName", CValue::Text(group));
    object.Set("data", dict);
    tk::CNotificationCenter::Default().Post(
        tk::CNotification(kChangeNotification, nullptr, {}, std::move(object)));
}

void QimZXGManager::DelZxgDict(const CValue& dict, IConfigServices* pSdk) {
    TK_CHECK_MAIN_THREAD();
    const std::string path = SideFilePath(pSdk, TextOf(dict, "GroupName"));
    if (path.empty()) return;
    CValue file;
    // Only a file that was read in full can be rewritten without one entry. In the other states
    // there is nothing to remove, and the file is not moved aside or replaced.
    if (ReadSideFile(path, &file) != ESideFile::kRead) return;
    const std::string key =
        SecurityKey(TextOf(dict, "ZQCODE"), qimcfg::EntryInt32(dict.Get("ZQSETCODE")));
    const CValue* pOld = file.Find(key);
    // Nothing to forget means no write; an empty text already counts as no record in AddZxgDict.
    if (pOld == nullptr || (pOld->Kind() == ValueKind::kText && pOld->AsText().empty())) return;
    file.Remove(key);
    qimcfg::WritePlistFile(path, file);
}

void QimZXGManager::DelAllZxgDict(const CValue& dict, IConfigServices* pSdk) {
    TK_CHECK_MAIN_THREAD();
    const std::string path = SideFilePath(pSdk, TextOf(dict, "GroupName"));
    if (path.empty()) return;
    struct stat st {};
    // A group without a side file does not get one here, since a missing file already means no
    // records.
    if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;
    // The file stays in place holding an empty dictionary; it is not deleted.
    qimcfg::WritePlistFile(path, CValue::Dictionary());
}

void QimZXGManager::deleteZXGFromGroup(IConfigServices* pSdk,
                                       const std::vector<std::string>& groups,
                                       const std::string& code, int32_t nSetcode) {
    TK_CHECK_MAIN_THREAD();
    IZxgBridge* pBridge = Bridge(pSdk);
    for (const std::string& group : groups) {
        const CValue req = SecurityRequest("DelZXG", group, code, nSetcode);
        // The store is asked first and its answer is not looked at; the add record goes in either
        // case. Without a bridge the loop has no effect, because SideFilePath then returns an
        // empty path. A group listed twice is harmless to the side file: the second pass finds no
        // entry.
        if (pBridge != nullptr) pBridge->OperateZXG(req);
        DelZxgDict(req, pSdk);
    }
}

void QimZXGManager::deleteAllZXGFromGroup(IConfigServices* pSdk,
                                          const std::vector<std::string>& groups) {
    TK_CHECK_MAIN_THREAD();
    IZxgBridge* pBridge = Bridge(pSdk);
    for (const std::string& group : groups) {
        // No security is named: DelAllZxgDict needs only "GroupName" to find the file.
        const CValue req = Request("DelAllZXG", group);
        if (pBridge != nullptr) pBridge->OperateZXG(req);
        DelAllZxgDict(req, pSdk);
    }
}

bool QimZXGManager::SeedDefaultGroup(IConfigServices* pSdk) {
    TK_CHECK_MAIN_THREAD({});
    IZxgBridge* pBridge = Bridge(pSdk);
    auto* pHub = dynamic_cast<QIMCoreSDKDelegateios*>(IConfigServices::Hub());
    if (pBridge == nullptr || pHub == nullptr) return false;
    const std::string folder = pBridge->GetZxgPath();
    if (folder.empty()) return false;
    // The store reads the list under either case of its name; an empty file
    // is a list the user emptied.
    for (const char* pszName : {"zxg.blk", "ZXG.blk"}) {
        struct stat st {};
        // lstat looks at the name itself, so even a link that leads nowhere counts as an existing
        // list and stops the seeding. The name is appended without a separator, so the folder has
        // to end in one.
        if (lstat((folder + pszName).c_str(), &st) == 0) return false;
    }
    const std::shared_ptr<QIMZXGProtocol> pLocal = pHub->GetZXGProtocol();
    if (!pLocal) return false;
    const CValue list = pLocal->GetAllZXG();
    CValue pairs = CValue::Array();
    for (size_t i = 0; i < list.Count(); ++i) {
        const std::string code = TextOf(list.At(i), "ZQCODE");
        // An entry without a code names no security and is left out; the others keep their order.
        if (code.empty()) continue;
        CValue pair = CValue::Array();
        pair.Append(CValue::Integer(qimcfg::EntryInt32(list.At(i).Get("ZQSETCODE"))));
        pair.Append(CValue::Text(code));
        pairs.Append(std::move(pair));
    }
    // With nothing to hand over no request is sent, so the store is left as it was and a later
    // call can still seed it.
    if (pairs.Count() == 0) return false;
    CValue req = Request("AddZXGArr", kDefaultGroup);
    req.Set("SECUARR", std::move(pairs));
    req.Set("NOMESSAGE", CValue::Bool(true));
    // The list goes to the store in one request, not through AddZXG, so the seeded securities get
    // no side-file entries and no price fetch.
    return pBridge->OperateZXG(req).AsBool();
}

// The four market lists share no number, so at most one of these tests is true for a market, and a
// number such as 3 passes none. The comparison uses all 64 bits: 4294967296 is not mistaken for
// market 0.
bool QimZXGManager::isHuShenStock(int64_t nSetcode) {
    return InMarkets(nSetcode, {0, 1, 2, 33, 34, 56, 57, 58});
}

bool QimZXGManager::isQiHuoStock(int64_t nSetcode) {
    return InMarkets(nSetcode, {28, 29, 30, 42, 46, 47, 50, 60});
}

bool QimZXGManager::isHKStock(int64_t nSetcode) {
    return InMarkets(nSetcode, {22, 27, 31, 32, 43, 48, 49, 71});
}

bool QimZXGManager::isUSStock(int64_t nSetcode) {
    return InMarkets(nSetcode, {74});
}

std::string QimZXGManager::SecurityKey(const std::string& code, int32_t nSetcode) {
    // Market 1 with "600000" gives "1600000", market 31 with "00700" gives "31#00700". Without the
    // "#" the latter would equal market 3 with "100700". A negative market becomes a large
    // unsigned number and so gets the "#".
    const bool bPlain = static_cast<uint32_t>(nSetcode) < kPlainKeyMarkets;
    return std::to_string(nSetcode) + (bPlain ? "" : "#") + code;
}

std::string QimZXGManager::SideFileName(std::string_view groupName) {
    if (!NeedsEscape(groupName)) return std::string(groupName) + kSideFileSuffix;
    // A NUL byte ends the escape's input text, so each piece between them
    // is escaped on its own and the NUL written as its escape.
    std::string out;
    // For "a", NUL, "b" the first round finds the NUL at 1, adds "a" and "%00" and goes on at 2;
    // the second finds none, adds "b" and stops, giving "a%00b.blkdict".
    size_t nAt = 0;
    for (;;) {
        const size_t nNul = groupName.find('\0', nAt);
        // With npos as the count substr takes the rest of the name.
        out += Escaped(groupName.substr(nAt, nNul == std::string_view::npos ? nNul : nNul - nAt));
        if (nNul == std::string_view::npos) break;
        out += "%00";
        // After a NUL at the very end nAt equals the size; find then gives npos and substr an
        // empty piece, so the loop still ends properly.
        nAt = nNul + 1;
    }
    return out + kSideFileSuffix;
}

CValue QimZXGManager::LoadSideFile(const std::string& path) {
    CValue file;
    // Kept apart from file because a failed read may leave something else in that one; the early
    // return hands back this empty dictionary.
    CValue dict = CValue::Dictionary();
    if (path.empty() || ReadSideFile(path, &file) != ESideFile::kRead) return dict;
    for (size_t i = 0; i < file.Count(); ++i) {
        // Callers can rely on each value being text.
        if (file.ValueAt(i).Kind() == ValueKind::kText) dict.Set(file.KeyAt(i), file.ValueAt(i));
    }
    return dict;
}

bool QimZXGManager::SaveSideFile(const std::string& path, const CValue& dict) {
    if (path.empty()) return false;
    CValue file;
    // The old content is read only to learn its state and is not merged: entries the caller wants
    // to keep must be in dict.
    switch (ReadSideFile(path, &file)) {
        case ESideFile::kUnreadable:
            return false;
        case ESideFile::kDamaged: {
            const std::string aside = path + kDamagedSuffix;
            // Writing over the damaged file would lose what it held, so a failed rename ends the
            // save.
            if (std::rename(path.c_str(), aside.c_str()) != 0) return false;
            break;
        }
        case ESideFile::kMissing:
        case ESideFile::kRead:
            break;
    }
    return qimcfg::WritePlistFile(path, dict);
}

std::string QimZXGManager::SideFilePath(IConfigServices* pSdk, const std::string& groupName) {
    IZxgBridge* pBridge = Bridge(pSdk);
    if (pBridge == nullptr) return std::string();
    const std::string folder = pBridge->GetZxgPath();
    if (folder.empty()) return std::string();
    // The folder is joined without a separator, so it must bring its own at the end; otherwise the
    // file would land beside the folder under a longer name.
    return folder + SideFileName(groupName);
}
