// The cloud service's list helpers on arbitrary bytes: the list difference
// of two lists, the group index read as items, list lines, item keys and
// the local file a server-given title may name.
//
// Input: the last list and the current one as CR LF texts, split at the
// first byte 0xFF (the current list is empty when there is none); the whole
// input is also read as a group index and as a title.
#include <cstdint>
#include <set>
#include <string>

#include "SessionManager/DataService_FW.h"
#include "SessionManager/DataService_FWCloud.h"
#include "SessionManager/XLog.h"

using namespace qim::mobile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 1 << 14) return 0;
    XLogSetLevel(-1);
    const std::string input(reinterpret_cast<const char*>(pData), nSize);
    const size_t nSplit = input.find('\xff');
    const std::string lastText = input.substr(0, nSplit);
    const std::string curText =
        nSplit == std::string::npos ? std::string() : input.substr(nSplit + 1);
    const std::vector<std::string> last = ListTextLines(lastText);
    const std::vector<std::string> current = ListTextLines(curText);
    const CItemListDiff diff = CompareItemLists(last, current);
    const std::set<std::string> lastSet(last.begin(), last.end());
    const std::set<std::string> curSet(current.begin(), current.end());
    // Added items are new, removed ones gone, and none is empty.
    for (const std::string& item : diff.added)
        if (item.empty() || lastSet.count(item) != 0 || curSet.count(item) == 0) __builtin_trap();
    for (const std::string& item : diff.removed)
        if (item.empty() || curSet.count(item) != 0 || lastSet.count(item) == 0) __builtin_trap();
    if (diff.bReordered && !diff.added.empty()) __builtin_trap();
    // Whole records only, three texts each.
    const std::vector<std::string> items = GroupIndexItems(input);
    if (items.size() != nSize / kGroupRecordSize) __builtin_trap();
    // A title never names a file outside its folder.
    for (int nType = -1; nType < kCloudTypeCount; ++nType) {
        const std::string file = CloudFileName(nType, lastText);
        if (file.find('/') != std::string::npos || file.find('\\') != std::string::npos ||
            file == "." || file == "..")
            __builtin_trap();
        MakeItemKey(lastText.c_str(), nType);
    }
    return 0;
}
