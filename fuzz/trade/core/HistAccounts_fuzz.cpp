// Arbitrary bytes as the accounts-used-before file "tradehisacc.plist" of a
// core's documents folder. What reads is kept as read (anything else as
// none); then the first entry found is used again, removed and the list
// cleared, each change saved and read back by a new core as it stands.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "platform/desktop/PropertyList.h"
#include "trade/core/QimJyCoreV2.h"

namespace {

// The scratch home and documents folders of the run.
const QimJyCoreV2::Folders& HistFolders() {
    static const QimJyCoreV2::Folders s_folders{qimfuzz::MakeScratchFolder(),
                                                qimfuzz::MakeScratchFolder()};
    return s_folders;
}

// A field of an entry as a number, whatever kind the file gave it; callers
// hand the core identifiers of the signed range only.
uint64_t HistNumber(const platform::CValue& v) {
    const int64_t n = v.Kind() == platform::ValueKind::kText
                          ? std::strtoll(v.AsText().c_str(), nullptr, 10)
                          : v.AsInteger();
    return n < 0 ? 0 : static_cast<uint64_t>(n);
}

// A new core reads back what the core holds, when the core's value could
// be written at all (otherwise the file keeps what was there before).
void CheckSaved(const QimJyCoreV2& core) {
    std::string text;
    if (!platform::WritePropertyList(core.histAccountInfo(), &text)) return;
    QimJyCoreV2 again(HistFolders());
    again.LoadHistAccountInfo();
    if (again.histAccountInfo() != core.histAccountInfo()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QimJyCoreV2::Folders& folders = HistFolders();
    if (!qimfuzz::WriteInput(folders.documents + "tradehisacc.plist", data, size)) return 0;

    QimJyCoreV2 core(folders);
    core.LoadHistAccountInfo();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::CValue parsed;
    if (!platform::ReadPropertyList(text, &parsed) || !parsed.IsDictionary())
        parsed = platform::CValue();
    if (core.histAccountInfo() != parsed) __builtin_trap();

    // The first entry of the first list, as the login sheet offers it.
    const platform::CValue* pEntry = nullptr;
    std::string hostKey;
    for (const auto& item : parsed.Entries()) {
        if (item.Value().IsArray() && item.Value().Count() > 0) {
            pEntry = &item.Value().At(0);
            hostKey = std::string(item.Key());
            break;
        }
    }
    const uint64_t nQsid = pEntry ? HistNumber(pEntry->Get("qsid")) : 999;
    const std::string account = pEntry ? pEntry->Get("account").AsText() : "";
    const uint64_t nHostType = pEntry ? HistNumber(platform::CValue::Text(hostKey)) : 0;
    const uint64_t nAccountType = pEntry ? HistNumber(pEntry->Get("accouttype")) : 0;
    std::string branch = pEntry ? pEntry->Get("virtualbranchid").AsText() : "";
    if (branch.empty()) branch = "1";
    const std::string useAccount = account.empty() ? std::string("10001") : account;

    // Used again: first in its host's list, saved.
    core.AddHistAccountInfo(nQsid, useAccount, nHostType, nAccountType, branch, "khh");
    const platform::CValue& list = core.histAccountInfo().Get(std::to_string(nHostType));
    if (!list.IsArray() || list.Count() == 0 || list.At(0).Get("account").AsText() != useAccount)
        __builtin_trap();
    CheckSaved(core);

    // Removed: one entry fewer in that list.
    const size_t nBefore = list.Count();
    core.DelHistAccountInfo(nQsid, useAccount, nHostType, nAccountType, branch);
    if (core.histAccountInfo().Get(std::to_string(nHostType)).Count() != nBefore - 1)
        __builtin_trap();
    CheckSaved(core);

    core.DelAllHistAccountInfo();
    if (!core.histAccountInfo().IsDictionary() || core.histAccountInfo().Count() != 0)
        __builtin_trap();
    CheckSaved(core);
    return 0;
}
