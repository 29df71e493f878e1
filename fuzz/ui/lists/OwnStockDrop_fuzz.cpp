// Arbitrary bytes as an own-stock table's drop text and as a group's
// add-record side file. The drop text is read against a table of five
// securities: it names one of them or nothing, never a row past the end;
// a text the table writes for rows chosen from the input reads back as the
// first of them. The side file reads as a dictionary of texts, and what is
// written from it reads back the same. Nothing may crash.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/ui/lists/ListsFuzzScene.h"
#include "tests/support/ScratchDir.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/lists/QimZXGTableViewController.h"

namespace {

const std::vector<platform::CValue>& Rows() {
    static const std::vector<platform::CValue> s_rows = [] {
        std::vector<platform::CValue> rows;
        const std::pair<int, const char*> keys[] = {
            {1, "600000"}, {0, "000001"}, {31, "00700"}, {1, "600000"}, {74, "A B"}};
        for (const auto& [nMarket, pszCode] : keys) {
            platform::CValue row = platform::CValue::Dictionary();
            row.Set("ZQCODE", platform::CValue::Text(pszCode));
            row.Set("ZQSETCODE", platform::CValue::Integer(nMarket));
            rows.push_back(row);
        }
        return rows;
    }();
    return s_rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    listsfuzz::TheScene();
    const std::string text(reinterpret_cast<const char*>(pData), nSize);

    for (const char* pszGroup : {"zxg", ""}) {
        const std::optional<int> n =
            QimZXGTableViewController::ParseDragText(text, Rows(), pszGroup);
        if (n && (*n < 0 || *n >= static_cast<int>(Rows().size()))) __builtin_trap();
    }
    // Rows chosen by the first bytes, written and read back.
    std::vector<int> chosen;
    for (size_t i = 0; i < nSize && i < 3; ++i) {
        const int nRow = pData[i] % 5;
        bool bSeen = false;
        for (int c : chosen)
            bSeen = bSeen || c == nRow;
        if (!bSeen) chosen.push_back(nRow);
    }
    if (!chosen.empty()) {
        const std::string group = text.substr(std::min<size_t>(nSize, 3));
        const std::string drag = QimZXGTableViewController::MakeDragText(Rows(), chosen, group);
        const std::optional<int> back =
            QimZXGTableViewController::ParseDragText(drag, Rows(), group);
        // Rows 0 and 3 hold the same security: either reads as itself.
        if (!back || *back != chosen[0]) __builtin_trap();
    }

    static ScratchDir s_dir;
    const std::string file = s_dir / "zxg.blkdict";
    const std::string copy = s_dir / "copy.blkdict";
    std::remove(copy.c_str());
    if (!ScratchDir::Write(file, text)) return 0;
    const platform::CValue dict = QimZXGManager::LoadSideFile(file);
    if (!dict.IsDictionary()) __builtin_trap();
    for (size_t i = 0; i < dict.Count(); ++i) {
        if (dict.ValueAt(i).Kind() != platform::ValueKind::kText) __builtin_trap();
    }
    if (QimZXGManager::SaveSideFile(copy, dict) && QimZXGManager::LoadSideFile(copy) != dict)
        __builtin_trap();
    return 0;
}
