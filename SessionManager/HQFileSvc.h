// The quote-file service "HQFileSvc": fetches named files from the quote
// servers over the session (function 4629 for a file's length and MD5, 4631
// for its blocks), keeps a copy of each in "HQFileCache/" of the temporary
// folder with its MD5 in "HQFileInfo.json", and answers the caller with the
// file's bytes, from the cache when the server reports the same MD5. A file
// is cached only when every byte arrived and its MD5 matches; a name that
// could reach outside the cache folder is never a cache path.
#pragma once

#include <cstdarg>
#include <map>
#include <string>
#include <vector>

#include "SessionManager/DataServiceBase.h"
#include "base/sys/ThreadSafety.h"

namespace qim::mobile {

class ILocalCfg;

constexpr int kHQFileInfoFunc = 4629;
constexpr int kHQFileBlockFunc = 4631;
constexpr int kHQFileBlockSize = 30000;

class CHQFileSvc : public CDataServiceBase {
public:
    CHQFileSvc(IMBClient* pClient, IAppCore* pAppCore);
    ~CHQFileSvc() override;

    int SetOptV(const char* pszKey, va_list args) override;
    int GetOptV(const char*, va_list) override { return 0; }
    int SendRequest(uint64_t nJobData, const char* pszText, int nFlag) override;
    void OnJobData(qim::verav::IJob* pJob, const char* pszClassName, const char* pszName,
                   const BYTE* pBody, int nLength, uint64_t nValue) override;
    bool OnJobError(qim::verav::IJob* pJob, const char* pszClassName, const char* pszName,
                    int nErrType, const char* pszErrInfo, uint64_t nValue) override;

    static const ServiceClassRecord* GetClassRecord();
    // A 4629 answer: the file's length and the server's MD5 text. False for
    // an answer shorter than its fields.
    static bool ReadFileInfo(const BYTE* pBody, int nLength, int* pnFileLength, std::string* pMD5);
    // A 4631 answer: the block's bytes. False when the answer is shorter
    // than its fields or than the block it claims, or the block is longer
    // than the nRoom bytes the file has left.
    static bool ReadFileBlock(const BYTE* pBody, int nLength, int nRoom, const BYTE** ppBlock,
                              int* pnBlock);
    // Whether a file name may be a path below the cache folder: relative,
    // and no empty, "." or ".." component.
    static bool IsCacheableName(const std::string& strName);

private:
    struct FileRequest {
        std::string strName;
        std::string strKey;  // the name with "/" as "|"
        std::string strLocalMD5;
        std::string strServerMD5;
        int nLength = 0;
        int nReceived = 0;
        std::vector<BYTE> data;
        int nTag = 0;
    };

    void OnFileInfo(uint64_t nReqNo, const BYTE* pBody, int nLength);
    void OnFileBlock(uint64_t nReqNo, const BYTE* pBody, int nLength);
    // Sends the request's next 4631 (or its 4629); false after finishing
    // it with "Job申请失败".
    bool SendFileJob(uint64_t nReqNo, int nFunction);
    void Finish(uint64_t nReqNo, int nCode, const char* pszText);
    std::string CachePath(const std::string& strName);

    ILocalCfg* m_pInfoCfg;  // "HQFileInfo.json"; owned by the model
    CMutex m_lock;
    std::map<uint64_t, FileRequest> m_mapRequests GUARDED_BY(m_lock);
};

}  // namespace qim::mobile
