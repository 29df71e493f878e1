// A configuration file of arbitrary bytes loaded as JSON, XML or an
// enciphered (".dax") file of either, then read, changed and written back:
// nothing may crash or read outside the file's bytes.
//
// The first byte picks the kind and whether the file is enciphered; the rest
// is the file as it lies on disk.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "SessionManager/LocalCfg.h"
#include "fuzz/FuzzFiles.h"

using namespace qim::mobile;

namespace {

const std::string& Folder() {
    static const std::string s_folder = [] {
        const std::string dir = qimfuzz::MakeScratchFolder();
        return dir.empty() ? std::string("/tmp/") : dir;
    }();
    return s_folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1) return 0;
    const bool bXml = (pData[0] & 1) != 0;
    const bool bDax = (pData[0] & 2) != 0;
    const std::string path = Folder() + "c." + (bDax ? "dax" : bXml ? "xml" : "json");
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) return 0;
    std::fwrite(pData + 1, 1, nSize - 1, fp);
    std::fclose(fp);
    {
        CLocalCfgBase* pCfg;
        if (bXml) {
            pCfg = new CCfgXML(CfgType_Xml, path.c_str(), bDax, false);
        } else {
            pCfg = new CCfgJson(CfgType_Json, path.c_str(), bDax, false);
        }
        char sz[64];
        pCfg->GetString("Public", "LogLevel", sz, sizeof(sz), -1, FALSE);
        pCfg->GetIntDef("/", "BestHost", 3, -1, FALSE);
        pCfg->GetCount("/", "BestHost", FALSE);
        pCfg->GetString("BestHost", "1", sz, sizeof(sz), 0, FALSE);
        pCfg->GetCfgText();
        char szData[256];
        pCfg->GetCfgData(szData, sizeof(szData));
        pCfg->SetInt("VeravSet/HostSet", "100", 2, -1, FALSE);
        pCfg->FlushCfg(TRUE);
        pCfg->ReloadCfg(TRUE);
        delete pCfg;
    }
    unlink(path.c_str());
    return 0;
}
