// Arbitrary field-mask answers through the answer cache's split storage on
// a real database file in a scratch folder: short answers, counts beyond
// the body and odd masks must store nothing or whole rows, never read past
// the answer.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "SessionManager/DataCache.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/XLog.h"
#include "tests/SessionManager/CoreFixture.h"

using namespace qim::mobile;

namespace {

class ScratchCore : public FakeAppCore {
public:
    ScratchCore() {
        char szTemplate[] = "/tmp/qim-fuzz-XXXXXX";
        if (mkdtemp(szTemplate) != nullptr) m_tmp = std::string(szTemplate) + "/";
        std::string cfg = m_tmp + "syscfg.json";
        FILE* fp = std::fopen(cfg.c_str(), "wb");
        if (fp != nullptr) {
            std::fputs("{\"Public\":{\"UserNewCache\":1}}", fp);
            std::fclose(fp);
        }
        m_sys = std::make_unique<CCfgJson>(CfgType_Json, cfg.c_str(), false, true);
    }
    ~ScratchCore() {
        std::remove((m_tmp + "CacheData.db").c_str());
        std::remove((m_tmp + "syscfg.json").c_str());
        rmdir(m_tmp.c_str());
    }
    TClibStr GetTmpPath() override { return TClibStr(m_tmp.c_str()); }
    ILocalCfg* GetSystemCfg() override { return m_sys.get(); }

private:
    std::string m_tmp;
    std::unique_ptr<CCfgJson> m_sys;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 1 << 14) return 0;
    XLogSetLevel(-1);
    // Made once; destroyed at exit (the cache first), which removes the folder.
    static ScratchCore s_core;
    static CDataCache s_cache(nullptr, &s_core);
    std::vector<BYTE> answer(pData, pData + nSize);
    CCacheItem item;
    item.strFuncKey = nSize > 0 && (pData[0] & 1) ? "4652" : "4651";
    CCacheInfo info;
    s_cache.StoreSplitAnswer(item, answer.empty() ? nullptr : answer.data(),
                             static_cast<int>(answer.size()), info);
    return 0;
}
