/*
 * Fetches named files from the quote server block by block and hands each requester the whole
 * file, using the disk cache when the server's MD5 still matches. SetOptV files a request under
 * its number and SendRequest then asks for the file's information, so they must be called in that
 * order. OnJobData passes the answers to OnFileInfo, which serves the cached copy or starts the
 * download, and to OnFileBlock, which gathers blocks and asks for the next. The requests are
 * shared in m_mapRequests under m_lock; the lock is left before a job is sent or Finish is called,
 * so each step looks its request up again. Finish removes the request and posts its result or
 * error.
 */
#include "SessionManager/HQFileSvc.h"

#include <strings.h>

#include <cstring>
#include <ctime>

#include "SessionManager/HQHelpers.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "base/clib/FolderTree.h"
#include "base/clib/Md5.h"
#include "net/engine/base/TABytes.h"
#include "net/engine/base/TAInterfaces.h"

namespace qim::mobile {

using qim::verav::IJob;

namespace {

constexpr char kInfoFile[] = "HQFileInfo.json";
constexpr char kCacheFolder[] = "HQFileCache/";
constexpr size_t kNameField = 100;  // NUL-padded, at most 99 characters
// Six bytes come before the name field, 6 + 100 = 106. The block request below has fourteen before
// it, 14 + 100 = 114.
constexpr size_t kInfoBodySize = 106;
constexpr size_t kBlockBodySize = 114;
// Bounds both the server's MD5 text and the recorded one, whose buffer adds a byte for the NUL.
// The hex form of an MD5 takes 32 characters.
constexpr size_t kMaxMD5Text = 63;
// A quote file is a table or a text of a few megabytes at most: a length
// claimed beyond this is a damaged answer, not an allocation to make.
constexpr int kMaxFileLength = 64 << 20;

constexpr char kMsgMissingKey[] = "\xb2\xbb\xb4\xe6\xd4\xdaKey=%s";  // 不存在Key=%s
constexpr char kMsgNoRequest[] =
    "\xb2\xe9\xd5\xd2\xb4\xe6\xd4\xda\xd3\xb3\xc9\xe4\xca\xa7\xb0\xdc(%d)";  // 查找存在映射失败(%d)
constexpr char kTextNoFile[] = "\xce\xc4\xbc\xfe\xb2\xbb\xb4\xe6\xd4\xda";  // 文件不存在
constexpr char kTextBadState[] = "\xd7\xb4\xcc\xac\xb4\xed\xce\xf3";        // 状态错误
constexpr char kTextBadDownState[] =
    "\xcf\xc2\xd4\xd8\xd7\xb4\xcc\xac\xb4\xed\xce\xf3";               // 下载状态错误
constexpr char kTextNoJob[] = "Job\xc9\xea\xc7\xeb\xca\xa7\xb0\xdc";  // Job申请失败
constexpr char kTextBadDownload[] =
    "\xce\xc4\xbc\xfe\xcf\xc2\xd4\xd8\xca\xa7\xb0\xdc";  // 文件下载失败

// Reads a little-endian number byte by byte, so neither the alignment of p nor the byte order of
// the machine matters. The bytes 00 10 00 00 in hex give 4096. Each byte is widened to unsigned
// first, which keeps the shift by 24 out of a sign bit.
int32_t Get32(const BYTE* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}

// Writes no NUL itself: the caller must have zeroed the field. A longer name is cut to 99
// characters, which leaves the last byte as the terminator.
void PutName(BYTE* p, const std::string& strName) {
    std::memcpy(p, strName.data(), std::min(strName.size(), kNameField - 1));
}

const ServiceClassRecord g_hqFileRecord = {"CHQFileSvc", "HQFileSvc", &CreateServiceOf<CHQFileSvc>};

}  // namespace

CHQFileSvc::CHQFileSvc(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "HQFileSvc", kServiceHookFirst), m_pInfoCfg(nullptr) {
    if (pAppCore != nullptr) {
        pAppCore->AddGlobalEventHook(this);
        TClibStr strTmp = pAppCore->GetTmpPath();
        m_pInfoCfg = pAppCore->OpenCfg(kInfoFile, CfgType_Json, strTmp.Str(), FALSE);
    }
}

CHQFileSvc::~CHQFileSvc() {
    if (GetAppCore() != nullptr) GetAppCore()->DelGlobalEventHook(this);
}

const ServiceClassRecord* CHQFileSvc::GetClassRecord() {
    return &g_hqFileRecord;
}

// Leaves both results untouched when it returns false. The MD5 text needs no NUL: it ends at the
// first one, at the end of the answer or after 63 characters, so an answer of 41 bytes can hold 41
// - 9 = 32 characters.
bool CHQFileSvc::ReadFileInfo(const BYTE* pBody, int nLength, int* pnFileLength,
                              std::string* pMD5) {
    // The length at 4 and the MD5 text from 9: an answer without them is
    // refused, not read past its end.
    if (pBody == nullptr || nLength < 10) return false;
    *pnFileLength = Get32(pBody + 4);
    const char* pszText = reinterpret_cast<const char*>(pBody + 9);
    pMD5->assign(pszText,
                 strnlen(pszText, std::min<size_t>(static_cast<size_t>(nLength - 9), kMaxMD5Text)));
    return true;
}

// Finds the block's length at 4 and its bytes from 8. nRoom is what the file still lacks. An empty
// block is accepted, even with no room left, because it can end a file. The block pointer leads
// into pBody and is valid only as long as the answer is.
bool CHQFileSvc::ReadFileBlock(const BYTE* pBody, int nLength, int nRoom, const BYTE** ppBlock,
                               int* pnBlock) {
    if (pBody == nullptr || nLength < 8) return false;
    const int32_t nBlock = Get32(pBody + 4);
    // The block must lie within the answer and within the file.
    if (nBlock < 0 || nBlock > nLength - 8 || nBlock > nRoom) return false;
    *ppBlock = pBody + 8;
    *pnBlock = nBlock;
    return true;
}

// Whether the name can be joined to the cache folder and stay below it. Subfolders are allowed, so
// "a/b.dat" passes, while "/a", "a//b", "a/" and "../a" are refused for a leading slash, an empty
// part or a dot part.
bool CHQFileSvc::IsCacheableName(const std::string& strName) {
    if (strName.empty() || strName[0] == '/' || strName.find('\\') != std::string::npos)
        return false;
    size_t nStart = 0;
    for (;;) {
        size_t nEnd = strName.find('/', nStart);
        std::string part = strName.substr(nStart, nEnd == std::string::npos ? nEnd : nEnd - nStart);
        if (part.empty() || part == "." || part == "..") return false;
        if (nEnd == std::string::npos) return true;
        nStart = nEnd + 1;
    }
}

// Does not check the name, so callers ask IsCacheableName first. The pieces are joined as they
// are, which needs a temporary path that ends in a separator.
std::string CHQFileSvc::CachePath(const std::string& strName) {
    IAppCore* pCore = GetAppCore();
    if (pCore == nullptr) return std::string();
    TClibStr strTmp = pCore->GetTmpPath();
    return std::string(strTmp.Str()) + kCacheFolder + strName;
}

// The arguments after "DownFile" must be the name, the tag and the request number, in that order
// and of these types. Nothing is sent yet; SendRequest does that with the same number.
int CHQFileSvc::SetOptV(const char* pszKey, va_list args) {
    if (std::strcmp(pszKey, "DownFile") != 0) {
        XLOG(XLOG_NOTICE, 0, kMsgMissingKey, pszKey);
        return 0;
    }
    const char* pszName = va_arg(args, const char*);
    int nTag = va_arg(args, int);
    int nReqNo = va_arg(args, int);
    FileRequest request;
    request.strName = pszName != nullptr ? pszName : "";
    request.strKey = request.strName;
    // The key names the file's section in the info file and is kept apart from the name, which
    // goes to the server unchanged: "a/b.dat" is recorded under "a|b.dat".
    for (char& ch : request.strKey) {
        if (ch == '/') ch = '|';
    }
    request.nTag = nTag;
    if (m_pInfoCfg != nullptr) {
        char szMD5[kMaxMD5Text + 1] = "";
        m_pInfoCfg->GetString(request.strKey.c_str(), "LocalMD5", szMD5, sizeof(szMD5), -1, FALSE);
        request.strLocalMD5 = szMD5;
        // Until the server's length replaces it in OnFileInfo, nLength is the recorded length of
        // the cached copy.
        request.nLength = m_pInfoCfg->GetInt(request.strKey.c_str(), "FileLen", -1, FALSE);
    }
    SetJobData(static_cast<uint64_t>(nReqNo));
    CMutexLock lock(m_lock);
    // A second request with a number still in use replaces the first.
    m_mapRequests[static_cast<uint64_t>(nReqNo)] = std::move(request);
    return 0;
}

// Returns 1 when there is no client or the number was not filed by SetOptV. A failure to send
// still returns 0, because SendFileJob reports it through Finish.
int CHQFileSvc::SendRequest(uint64_t nJobData, const char*, int) {
    if (TakeClient() == nullptr) return 1;
    {
        CMutexLock lock(m_lock);
        if (m_mapRequests.count(nJobData) == 0) return 1;
    }
    SendFileJob(nJobData, kHQFileInfoFunc);
    return 0;
}

// Builds the body under the lock and sends after leaving it. When sending fails it finishes the
// request itself, so callers must not do so again. An unknown number returns false without a
// report.
bool CHQFileSvc::SendFileJob(uint64_t nReqNo, int nFunction) {
    std::vector<BYTE> body;
    {
        CMutexLock lock(m_lock);
        auto it = m_mapRequests.find(nReqNo);
        if (it == m_mapRequests.end()) return false;
        const FileRequest& request = it->second;
        if (nFunction == kHQFileInfoFunc) {
            body.assign(kInfoBodySize, 0);
            tabytes::Put16(body.data(), kHQFileInfoFunc);
            PutName(body.data() + 6, request.strName);
        } else {
            body.assign(kBlockBodySize, 0);
            tabytes::Put16(body.data(), kHQFileBlockFunc);
            tabytes::Put32(body.data() + 2, static_cast<uint32_t>(request.nTag));
            // The bytes received so far are the offset of the next block, so the same call serves
            // for the first block, at 0, and for each later one.
            tabytes::Put32(body.data() + 6, static_cast<uint32_t>(request.nReceived));
            tabytes::Put32(body.data() + 10, kHQFileBlockSize);
            PutName(body.data() + 14, request.strName);
        }
    }
    IJobPtr pJob;
    if (const ISessionPtr pSession = TakeSession())
        pJob = IJobPtr::Adopt(pSession->CreateJob("CTAJob_Redirect", nReqNo, 1));
    bool bSent = false;
    if (pJob != nullptr) {
        pJob->Set("ReqNo", nFunction);
        pJob->Set("Body", body.data(), static_cast<int>(body.size()));
        bSent = SendJob(pJob.Get(), nReqNo) == 0;
        pJob.Reset();
    }
    // Covers a missing session, a job that could not be made and a send that was refused.
    if (!bSent) Finish(nReqNo, -1, kTextNoJob);
    return bSent;
}

void CHQFileSvc::OnJobData(IJob* pJob, const char*, const char*, const BYTE* pBody, int nLength,
                           uint64_t nValue) {
    // A missing body or one of a single byte is taken as the server's word that it has no such
    // file.
    if (pBody == nullptr || nLength == 1) {
        Finish(nValue, -1, kTextNoFile);
        return;
    }
    int nFunction = 0;
    // The function number is the one SendFileJob set on the job; it is not read from the answer.
    pJob->Get("ReqNo", &nFunction);
    if (nFunction == kHQFileInfoFunc) {
        OnFileInfo(nValue, pBody, nLength);
    } else if (nFunction == kHQFileBlockFunc) {
        OnFileBlock(nValue, pBody, nLength);
    }
}

bool CHQFileSvc::OnJobError(IJob*, const char*, const char*, int, const char*, uint64_t nValue) {
    SetJobData(nValue);
    return false;
}

void CHQFileSvc::OnFileInfo(uint64_t nReqNo, const BYTE* pBody, int nLength) {
    int32_t nFileLength = 0;
    std::string strServerMD5;
    if (!ReadFileInfo(pBody, nLength, &nFileLength, &strServerMD5)) {
        Finish(nReqNo, -1, kTextBadDownload);
        return;
    }
    if (nFileLength == 0) {
        Finish(nReqNo, -1, kTextNoFile);
        return;
    }
    // Checked before the length is used below as the size of the buffer.
    if (nFileLength < 0 || nFileLength > kMaxFileLength) {
        Finish(nReqNo, -1, kTextBadDownload);
        return;
    }
    std::string strName;
    bool bFound = false, bSameMD5 = false;
    {
        CMutexLock lock(m_lock);
        auto it = m_mapRequests.find(nReqNo);
        if (it != m_mapRequests.end()) {
            bFound = true;
            strName = it->second.strName;
            // An empty recorded MD5 means there is no cached copy to compare. Without this test,
            // it would equal an empty text from the server.
            bSameMD5 = !it->second.strLocalMD5.empty() &&
                       strcasecmp(strServerMD5.c_str(), it->second.strLocalMD5.c_str()) == 0;
        }
    }
    if (!bFound) {
        Finish(nReqNo, -1, kTextBadState);
        return;
    }
    // The cached copy serves when the MD5 is the same and its length is
    // the one recorded with it.
    if (bSameMD5 && IsCacheableName(strName)) {
        TClibArray<BYTE> arData;
        bool bHit = false;
        // The file is read without the lock, so the request may have gone meanwhile and is looked
        // up again before it is filled.
        if (ReadWholeFile(arData, CachePath(strName).c_str())) {
            CMutexLock lock(m_lock);
            auto it = m_mapRequests.find(nReqNo);
            // nLength must still be the recorded length here, which is why the server's is stored
            // only after the cache has failed. A copy of another size falls through to the
            // download.
            if (it != m_mapRequests.end() && arData.GetSize() == it->second.nLength) {
                it->second.data.assign(arData.GetData(), arData.GetData() + arData.GetSize());
                it->second.nReceived = it->second.nLength;
                bHit = true;
            }
        }
        if (bHit) {
            Finish(nReqNo, 0, "");
            return;
        }
    }
    {
        CMutexLock lock(m_lock);
        auto it = m_mapRequests.find(nReqNo);
        if (it == m_mapRequests.end()) return;
        it->second.strServerMD5 = strServerMD5;
        it->second.nLength = nFileLength;
        it->second.nReceived = 0;
        // Sized for the whole file at once, so that OnFileBlock can copy each block straight to
        // its offset.
        it->second.data.assign(static_cast<size_t>(nFileLength), 0);
    }
    SendFileJob(nReqNo, kHQFileBlockFunc);
}

// Copies the block and sets flags under the lock, then acts on them after leaving it, since
// SendFileJob and Finish take the lock themselves.
void CHQFileSvc::OnFileBlock(uint64_t nReqNo, const BYTE* pBody, int nLength) {
    bool bMissing = false, bBad = false, bMore = false, bDone = false;
    std::string strName, strKey, strServerMD5;
    std::vector<BYTE> data;
    {
        CMutexLock lock(m_lock);
        auto it = m_mapRequests.find(nReqNo);
        if (it == m_mapRequests.end()) {
            bMissing = true;
        } else {
            FileRequest& request = it->second;
            const BYTE* pBlock = nullptr;
            int nBlock = 0;
            // The room given is the length less what has been received, which keeps the copy below
            // inside the buffer.
            if (!ReadFileBlock(pBody, nLength, request.nLength - request.nReceived, &pBlock,
                               &nBlock)) {
                bBad = true;
            } else {
                std::memcpy(request.data.data() + request.nReceived, pBlock,
                            static_cast<size_t>(nBlock));
                request.nReceived += nBlock;
                // A full block means more to ask for, and a shorter one ends the file. A file of
                // exactly two blocks therefore takes a third request, ended by an empty block.
                if (nBlock == kHQFileBlockSize) {
                    bMore = true;
                } else {
                    bDone = true;
                    strName = request.strName;
                    strKey = request.strKey;
                    strServerMD5 = request.strServerMD5;
                    if (request.nReceived == request.nLength) data = request.data;
                    // A short block that comes before the announced length is reached makes the
                    // download a failure.
                    bBad = request.nReceived != request.nLength;
                }
            }
        }
    }
    if (bMissing) {
        Finish(nReqNo, -1, kTextBadDownState);
        return;
    }
    if (bMore) {
        SendFileJob(nReqNo, kHQFileBlockFunc);
        return;
    }
    if (bBad || !bDone) {
        Finish(nReqNo, -1, kTextBadDownload);
        return;
    }
    // Only a whole file whose MD5 is the server's is answered and cached.
    char szMD5[33] = "";
    clibMD5HexOfBuffer(data.data(), static_cast<int>(data.size()), szMD5);
    // Compared without regard to case, since hex digits may be written in either.
    if (strcasecmp(szMD5, strServerMD5.c_str()) != 0) {
        Finish(nReqNo, -1, kTextBadDownload);
        return;
    }
    // A file whose name cannot be cached is still answered below; it is just not stored.
    if (IsCacheableName(strName)) {
        std::string strPath = CachePath(strName);
        // The path up to and including its last slash, so that a name with subfolders gets them
        // created.
        std::string strFolder = strPath.substr(0, strPath.rfind('/') + 1);
        clibCreateDirectories(strFolder.c_str());
        FILE* fp = std::fopen(strPath.c_str(), "wb");
        bool bWritten = false;
        if (fp != nullptr) {
            bWritten = std::fwrite(data.data(), 1, data.size(), fp) == data.size();
            // Buffered bytes may fail to reach the disk until the close, so its result counts too.
            // The close stands first in the condition: the other way round, a failed write would
            // skip it and leave the file open.
            bWritten = std::fclose(fp) == 0 && bWritten;
        }
        // Recorded only with the cache file it describes.
        if (bWritten && m_pInfoCfg != nullptr) {
            m_pInfoCfg->SetString(strKey.c_str(), "LocalMD5", strServerMD5.c_str(), -1, FALSE);
            m_pInfoCfg->SetInt(strKey.c_str(), "FileLen", static_cast<int>(data.size()), -1, FALSE);
            m_pInfoCfg->SetInt(strKey.c_str(), "UpdateTime", static_cast<int>(std::time(nullptr)),
                               -1, TRUE);
        } else if (!bWritten) {
            // A partly written file is removed so that a later request does not find it. The
            // request itself still succeeds, as its bytes are in memory.
            std::remove(strPath.c_str());
        }
    }
    Finish(nReqNo, 0, "");
}

// Ends a request with an error text when nCode is not 0, otherwise with the file's bytes. The
// request is moved out of the map under the lock, so a second call for the same number finds
// nothing and just logs.
void CHQFileSvc::Finish(uint64_t nReqNo, int nCode, const char* pszText) {
    FileRequest request;
    {
        CMutexLock lock(m_lock);
        auto it = m_mapRequests.find(nReqNo);
        if (it == m_mapRequests.end()) {
            XLOG(XLOG_WARN, 0, kMsgNoRequest, static_cast<int>(nReqNo));
            return;
        }
        request = std::move(it->second);
        m_mapRequests.erase(it);
    }
    if (nCode != 0) {
        SetJobData(nReqNo);
        // An error goes out as a local notification and needs no session here, unlike the file's
        // bytes below.
        PostLocalNotify("{}", "", "0", nCode, pszText, true);
        return;
    }
    const ISessionPtr pSession = TakeSession();
    if (pSession == nullptr) return;
    const IJobPtr pJob =
        IJobPtr::Adopt(pSession->CreateJob("CTAJob_InetTQL", nReqNo, pSession->GetState()));
    CORE_VERIFY_TEXT(pJob != nullptr, "pJob != NULL");
    if (pJob != nullptr) {
        pJob->Set("Name", "Local:HQFileSvc");
        // Both ways to success, the cached copy and the finished download, leave nReceived equal
        // to the size of data.
        const size_t nBytes = static_cast<size_t>(request.nReceived);
        pJob->Set("Body", request.data.data(), static_cast<int>(nBytes));
        SessionMsg msg;
        // Posted to the session as a job answer, so the file reaches the requester in the form of
        // an answer to a job with its request number.
        msg.nKind = SMK_JobAnswer;
        msg.pSession = pSession.Get();
        msg.pJob = pJob.Get();
        pSession->PostMsg(msg, 0);
    }
}

}  // namespace qim::mobile
