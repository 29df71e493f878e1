// The cloud task's answer handlers on arbitrary bytes: the whole-upload
// answer, the incremental answer (content, storage types, Base64 and zlib
// payloads), the delete answer and the download answer (rows, content
// repair, dates), each on a task of a service without a
// core, so that nothing is written anywhere.
//
// Input: the answer text; its first byte picks the item's data type. Each
// answer is read as it comes and behind the header line the writer makes.
#include <cstdint>
#include <string>

#include "SessionManager/DataService_FWCloud.h"
#include "SessionManager/XLog.h"
#include "tests/data/ix/IXCommonFixtures.h"

using namespace qim::mobile;

namespace {

// One answer handed to a fresh task of the function's handler.
void ReadAnswer(CCloudSvc* pService, const std::string& info, const char* pszFunc,
                const std::string& answer) {
    CCloudSyncTask task(pService, nullptr, nullptr, 1);
    task.SetTaskInfo(info.c_str(), 9, false);  // a kind that prepares nothing
    const std::string func = pszFunc;
    if (func == "SHARE:clouddata")
        task.OnCloudDataAns(pszFunc, answer.data(), static_cast<int>(answer.size()));
    else if (func == "PData.SynchCloud")
        task.OnIncrementalAns(pszFunc, answer.data(), static_cast<int>(answer.size()));
    else if (func == "SHARE:queryclouddetail")
        task.OnQueryDetailAns(pszFunc, answer.data(), static_cast<int>(answer.size()));
    else
        task.OnDeleteAns(pszFunc, answer.data(), static_cast<int>(answer.size()));
    if (!task.m_bFinished) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize == 0 || nSize > 1 << 16) return 0;
    XLogSetLevel(-1);
    static CCloudSvc* s_pService = new CCloudSvc(nullptr, nullptr);
    const int nType = pData[0] % 4;
    const std::string answer(reinterpret_cast<const char*>(pData + 1), nSize - 1);
    static const char* const kTitles[] = {"MA_1", "zxg", "blocknew.cfg", "GB"};
    static const char* const kFiles[] = {"ZBSJXXXXXXMA_1.blk", "zxg.blk", "blocknew.cfg", "GB.blk"};
    const std::string info = std::string("{\"Title\":\"") + kTitles[nType] +
                             "\",\"DataType\":" + std::to_string(nType) + ",\"FileName\":\"" +
                             kFiles[nType] + "\",\"DataID\":\"d1\"}";
    for (const char* pszFunc : {"SHARE:clouddata", "PData.SynchCloud", "SHARE:deleteclouddata",
                                "SHARE:queryclouddetail"}) {
        for (const std::string& text : {answer, HeaderLine(2850, pszFunc) + answer})
            ReadAnswer(s_pService, info, pszFunc, text);
    }
    // The line merge keeps every local line in front of what it adds.
    const size_t nHalf = answer.size() / 2;
    const std::string local = answer.substr(0, nHalf);
    std::string merged = local;
    MergeLines(answer.substr(nHalf), merged);
    if (local.find('\0') == std::string::npos && merged.compare(0, local.size(), local) != 0)
        __builtin_trap();
    CloudTimeOf(answer);
    return 0;
}
