// XML texts of arbitrary bytes through the reader, in the core's code page
// and into UTF-8, then written back in every form and read again. The bytes
// also go through the INI and JSON imports. No crash, no leak, and a loaded
// document always saves at the size its size query gave.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/xml/Xml.h"

namespace {

std::string SaveAs(CXML& xml, UINT nFileCodePage) {
    int nNeeded = 0;
    if (!xml.SaveToBuffer(nullptr, 0, &nNeeded, 936, nFileCodePage) || nNeeded <= 0) return "";
    std::string buf(static_cast<size_t>(nNeeded), '\0');
    int nLength = 0;
    bool bOk = xml.SaveToBuffer(buf.data(), nNeeded, &nLength, 936, nFileCodePage);
    // A GBK text always fits the size its query gave.
    if (nFileCodePage == 936 && (!bOk || nLength != nNeeded - 1)) __builtin_trap();
    if (!bOk) return "";
    buf.resize(static_cast<size_t>(nLength));
    return buf;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1u << 20)) return 0;
    const char* pText = reinterpret_cast<const char*>(pData);
    int nLength = static_cast<int>(nSize);
    for (UINT nCodePage : {936u, 65001u}) {
        CXML xml("ROOT", 936);
        if (!xml.LoadFromBuffer(pText, nLength, nCodePage)) continue;
        xml.FindByPath("//a/b");
        xml.GetChildByIndex(xml.GetRootItem(), nullptr, 3, false);
        for (UINT nFile : {936u, 65001u, 1200u, 1201u}) {
            std::string saved = SaveAs(xml, nFile);
            CXML back("ROOT", 936);
            back.LoadFromBuffer(saved.data(), static_cast<int>(saved.size()), 936);
        }
        CXML other("ROOT", 936);
        other.MergeDocument(nullptr, &xml, nullptr, true, false);
        other.MergeDocument(nullptr, &xml, nullptr, false, true);
    }
    CXML imports("ROOT", 936);
    imports.ImportIniText(imports.GetRootItem(), pText, nLength, 936);
    imports.ImportJson(imports.GetRootItem(), pText, nLength);
    return 0;
}
