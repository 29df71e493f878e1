// Outside answer texts through the bridge's text table: the input is read
// as an answer data set of a structure of three fields (the answer text a
// trading server sends, after the engine's decoding), as it stands and
// behind the header line such answers carry, and written as the table
// trading answers carry.
#include <cstdint>
#include <string>

#include "SessionManager/XLog.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"
#include "tests/data/ix/IXCommonFixtures.h"

namespace {

CIXDict& Dict() {
    static CIXDict* s_pDict = [] {
        auto* pDict = new CIXDict(1, 1);
        IXFieldInfo infos[3] = {};
        const WORD ids[3] = {5, 6, 7};
        for (int i = 0; i < 3; ++i) {
            infos[i].m_wFieldID = ids[i];
            infos[i].m_cDataType = QIM_DT_STRING;
            infos[i].m_szCaption[0] = static_cast<char>('a' + i);
            infos[i].m_cHidden = static_cast<BYTE>(i);
        }
        pDict->RegisterFieldInfos(infos, 3, false);
        pDict->RegisterStruct(99, ids, 3, false);
        return pDict;
    }();
    return *s_pDict;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 1 << 18) return 0;
    qim::mobile::XLogSetLevel(-1);
    const std::string input(reinterpret_cast<const char*>(pData), nSize);
    for (std::string text : {input, HeaderLine(2338, "99") + input}) {
        CIXCommon ix(&Dict());
        if (ix.CreateStructToNodeRead(99, text.data(), static_cast<DWORD>(text.size()))) {
            ix.InitFieldInfosFromDict();
            qim::bridge::SessionMgrBridge::GetIXString(&ix);
        }
    }
    return 0;
}
