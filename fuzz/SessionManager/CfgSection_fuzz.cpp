// Section paths, keys and row indexes from arbitrary bytes on an in-memory
// JSON configuration: reads and writes through the section walk, with the
// document written out and parsed again at the end.
//
// Input: the first byte is the row index (0xFF: none) and the operation
// mix; the rest is "section\nkey\nvalue" (missing parts are empty).
#include <cstdint>
#include <string>

#include "SessionManager/LocalCfg.h"

using namespace qim::mobile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1) return 0;
    const int nIndex = pData[0] == 0xFF ? -1 : (pData[0] & 0x0F);
    const bool bNumbers = (pData[0] & 0x10) != 0;
    std::string text(reinterpret_cast<const char*>(pData + 1), nSize - 1);
    std::string parts[3];
    for (int i = 0, at = 0; i < 3; ++i) {
        size_t nl = i < 2 ? text.find('\n', static_cast<size_t>(at)) : std::string::npos;
        if (static_cast<size_t>(at) > text.size()) break;
        parts[i] =
            text.substr(static_cast<size_t>(at),
                        nl == std::string::npos ? std::string::npos : nl - static_cast<size_t>(at));
        if (nl == std::string::npos) break;
        at = static_cast<int>(nl) + 1;
    }
    const char* pszSection = parts[0].c_str();
    const char* pszKey = parts[1].c_str();
    CCfgJson cfg(CfgType_MemCache, "/nonexistent/memcache.json", false, true);
    char sz[128];
    cfg.GetString(pszSection, pszKey, sz, sizeof(sz), nIndex, FALSE);
    if (bNumbers) {
        cfg.SetInt(pszSection, pszKey, static_cast<int>(nSize), nIndex, FALSE);
        cfg.SetFloat(pszSection, pszKey, 1.25f, nIndex, FALSE);
    } else {
        cfg.SetString(pszSection, pszKey, parts[2].c_str(), nIndex, FALSE);
    }
    cfg.AddNode(pszSection, pszKey, FALSE);
    cfg.AddArrayItem(pszSection, pszKey, FALSE);
    cfg.GetCount(pszSection, pszKey, FALSE);
    cfg.GetIntDef(pszSection, pszKey, 7, nIndex, FALSE);
    cfg.DeleteData(pszSection, pszKey, nIndex, FALSE);
    TClibStr strText = cfg.GetCfgText();
    CCfgJson again(CfgType_MemCache, "/nonexistent/memcache.json", false, true);
    again.SetCfgText(strText.Str());
    return 0;
}
