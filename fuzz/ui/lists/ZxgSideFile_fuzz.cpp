// Arbitrary bytes as an own-stock group's add-record side file, read by the
// own-stock helper's paths on the scene's real bridge: an add's record
// written over it, the record removed, the group emptied. Nothing may
// crash. A file that is no property-list dictionary is kept aside as
// "<file>.bad" with its bytes, and the new file holds the add alone; a
// dictionary keeps its entries, the add's record put in unless a value was
// there; the removal leaves no value under the key; emptying leaves an
// empty dictionary.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "fuzz/ui/lists/ListsFuzzScene.h"
#include "platform/desktop/PropertyList.h"
#include "ui/config/ConfigValues.h"
#include "ui/lists/QimZXGManager.h"

namespace {

using platform::CValue;
using platform::ValueKind;

constexpr const char* kGroup = "fuzz";
constexpr const char* kCode = "600000";
constexpr int32_t kMarket = 1;
constexpr const char* kValue = "20260615|10.50";

CValue Request() {
    CValue req = CValue::Dictionary();
    req.Set("MSGTYPE", CValue::Text("AddZXG"));
    req.Set("GroupName", CValue::Text(kGroup));
    req.Set("ZQCODE", CValue::Text(kCode));
    req.Set("ZQSETCODE", CValue::Integer(kMarket));
    req.Set("DATE", CValue::Text("20260615"));
    return req;
}

void WriteBytes(const std::string& path, const uint8_t* pData, size_t nSize) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) __builtin_trap();
    if (nSize > 0 && std::fwrite(pData, 1, nSize, f) != nSize) __builtin_trap();
    std::fclose(f);
}

// The file read back as a dictionary; a trap when it is none.
CValue ReadDict(const std::string& path) {
    const std::optional<std::string> text = qimcfg::ReadFileText(path);
    CValue dict;
    if (!text || !platform::ReadPropertyList(*text, &dict) || !dict.IsDictionary())
        __builtin_trap();
    return dict;
}

bool HasValue(const CValue* p) {
    return p != nullptr && !(p->Kind() == ValueKind::kText && p->AsText().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    listsfuzz::Scene& scene = listsfuzz::TheScene();
    IConfigServices* pSdk = scene.shell.get();
    const std::string path = QimZXGManager::SideFilePath(pSdk, kGroup);
    if (path.empty()) __builtin_trap();  // the scene's bridge names a folder
    const std::string aside = path + QimZXGManager::kDamagedSuffix;
    std::remove(aside.c_str());
    WriteBytes(path, pData, nSize);

    const std::string bytes(reinterpret_cast<const char*>(pData), nSize);
    CValue before;
    const bool bDict = platform::ReadPropertyList(bytes, &before) && before.IsDictionary();
    const std::string key = QimZXGManager::SecurityKey(kCode, kMarket);

    QimZXGManager::AddZxgDict("10.50", Request(), pSdk);
    const CValue after = ReadDict(path);
    if (!bDict) {
        // Kept aside whole; the new file holds the add alone.
        const std::optional<std::string> kept = qimcfg::ReadFileText(aside);
        if (!kept || *kept != bytes) __builtin_trap();
        if (after.Count() != 1 || after.Get(key).AsText() != kValue) __builtin_trap();
    } else {
        if (qimcfg::ReadFileText(aside)) __builtin_trap();
        for (const auto& entry : before.Entries()) {
            const CValue* p = after.Find(entry.Key());
            if (p == nullptr) __builtin_trap();
            if (entry.Key() != key && *p != *before.Find(entry.Key())) __builtin_trap();
        }
        const CValue* pOld = before.Find(key);
        const CValue& now = after.Get(key);
        if (HasValue(pOld) ? now != *pOld : now.AsText() != kValue) __builtin_trap();
    }

    QimZXGManager::DelZxgDict(Request(), pSdk);
    if (HasValue(ReadDict(path).Find(key))) __builtin_trap();

    // Emptying a group reads nothing: the file it leaves is an empty
    // dictionary whatever was there.
    WriteBytes(path, pData, nSize);
    QimZXGManager::DelAllZxgDict(Request(), pSdk);
    if (ReadDict(path).Count() != 0) __builtin_trap();
    return 0;
}
