// The file service of the INET family's servers: delete a remote file,
// download it in one pass or resumably (the progress kept in a side file
// beside the local file), and upload it in blocks, either windowed in one job
// or through the client's job chain, one job per block.
//
// Every job is a named call. Local paths are the caller's (GB18030); the
// jobs create nothing outside the local path's folder, follow no link when
// creating, and create files readable by their owner alone. A download that
// fails never reports success; the one-pass download writes a temporary file
// that replaces the local file only once its digest matched.
//
// The jobs run on the I/O thread of their client.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "base/clib/CodePage.h"
#include "base/clib/Md5.h"
#include "net/engine/base/TAClient.h"
#include "net/engine/families/TAInetJobs.h"

class CAtomicFile;

// The wire records of the file service, little-endian.
namespace tafile {

constexpr int kPathField = 256;
constexpr int kDigestText = 32;
constexpr DWORD kDeleteBody = 259;
constexpr DWORD kDownloadBody = 290;
constexpr DWORD kDownloadExBody = 298;
constexpr DWORD kHeadBody = 337;
constexpr DWORD kBlockPrefix = 18;
constexpr DWORD kCommitBody = 8;
constexpr DWORD kDownloadHeader = 43;
constexpr DWORD kDownloadExHeader = 47;
constexpr DWORD kBlockHeader = 8;
constexpr DWORD kDefaultServerBlock = 2046;

// The header packet of a download.
struct DownloadHeader {
    BYTE bResult;
    char szDigest[kDigestText + 1];
    uint64_t nFileSize;
    DWORD nBlockCount;
    DWORD nBlockSize;  // 0 for the one-pass download, which is not told
};

// How a header packet reads.
enum HeaderStatus {
    kHeaderGood,
    kHeaderShort,    // fewer bytes than the header has
    kHeaderRefused,  // a result other than 0
    kHeaderEmpty,    // size, block count or (resumable download) block size 0
};
// The one-pass header (43 bytes) or the resumable one (47 bytes).
HeaderStatus ReadDownloadHeader(const BYTE* p, DWORD n, bool bResumable, DownloadHeader* pHeader);

// A block packet: index, length, data; false when the data is not all there.
bool ReadBlock(const BYTE* p, DWORD n, DWORD* pnIndex, DWORD* pnLength, const BYTE** ppData);

// The answer to an upload's head.
struct HeadAnswer {
    BYTE bResult;
    uint64_t nUploadId;
    DWORD nServerBlock;   // 2046 when the answer does not say
    std::string strPath;  // the server's path, when the answer holds one
};
// False below 9 bytes.
bool ReadHeadAnswer(const BYTE* p, DWORD n, HeadAnswer* pAnswer);

// The side file of a resumable download ("<local path>.cfg").
struct ResumeRecord {
    static constexpr size_t kSize = 72;
    char szDigest[kDigestText + 1];
    uint64_t nFileSize;
    uint64_t nReceived;
    DWORD nBlockCount;
    DWORD nNextBlock;
    DWORD nBlockSize;

    void Clear();
    // From a side file's bytes. A short file keeps nothing; a record whose
    // fields contradict each other (a hand-edited or damaged file) is
    // cleared too, so that the transfer starts over.
    void Load(const BYTE* p, size_t n);
    void Store(BYTE* p) const;
};

// The file-service request bodies, into a buffer of the body's size.
void BuildDeleteBody(BYTE* p, const char* pszRemote, bool bOnlyCache);
void BuildDownloadBody(BYTE* p, const char* pszRemote);
void BuildDownloadExBody(BYTE* p, const char* pszRemote, const ResumeRecord& record);
void BuildHeadBody(BYTE* p, bool bCover, const char* pszRemote, const char* pszDigest,
                   uint64_t nFileSize, DWORD nBlockCount, WORD wFlag);
void BuildBlockPrefix(BYTE* p, uint64_t nUploadId, DWORD nIndex, DWORD nLength);

// The remote path as sent: '/' and '\' become '|'.
std::string RemotePath(const char* pszPath);

}  // namespace tafile

// The common part of the file-service jobs: the remote and local paths.
class CTAJob_TFSBase : public CTAJob_InetTQL {
    TA_DECLARE_RTCLASS()

private:
    const std::function<bool(const BYTE*, DWORD)>* m_pTake = nullptr;  // while taking
    bool m_bTakeStopped = false;

protected:
    // A path key of the class's table; false for other keys.
    bool SetPathKey(const char* pszKey, va_list args);
    // The keys of the downloads: the path keys and "TFSParam" (remote, local).
    bool SetDownloadKey(const char* pszKey, va_list args);
    // "TFSFullSize" and "TFSCurrSize" (low 32 bits); false for other keys.
    static bool GetSizeKey(const char* pszKey, va_list args, uint64_t nFull, uint64_t nCurrent);
    // The local path in UTF-8; empty when it does not convert.
    std::string LocalPathUtf8() const;
    // Complete with error type 7.
    void Fail(int nCode, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));
    // The call with the body the job prepared, sent in clear when the class
    // says so.
    void SendCall(const BYTE* pBody, DWORD nBody);
    void NotifyProgress();
    // The binary job's answer step, then each new packet's body to take (no
    // body for a packet that does not place) until it says stop, progress
    // told after each; the packets are freed. False when the answer step
    // ended the job.
    bool TakePackets(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans,
                     const std::function<bool(const BYTE*, DWORD)>& take);
    bool OnFragment(CTAPeer* pPeer, SKEP_MSG* pMsg) override;

    std::string m_strRemote;
    std::string m_strLocal;
};

class CTAJob_TFSDelete : public CTAJob_TFSBase {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_TFSDelete();
    ~CTAJob_TFSDelete() override;
    void _set(const char* pszKey, va_list args) override;
    void OnExecute() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;

private:
    bool m_bOnlyCache = false;
};

class CTAJob_TFSDownLoad : public CTAJob_TFSBase {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_TFSDownLoad();
    ~CTAJob_TFSDownLoad() override;
    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    void OnExecute() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;

private:
    // One answer packet; false with the failure text set.
    bool TakePacket(const BYTE* pBody, DWORD nBody, const char** ppszFailure);

    char m_szDigest[tafile::kDigestText + 1] = "";
    uint64_t m_nFileSize = 0;
    uint64_t m_nWritten = 0;
    DWORD m_nLastBlock = 0;
    DWORD m_nCurrentBlock = 0;
    bool m_bHeader = false;
    bool m_bFirstBlockTaken = false;
    bool m_bVerified = false;
    bool m_bFailed = false;
    std::unique_ptr<CAtomicFile> m_pFile;  // the temporary file until it takes the local name
    clibMD5Context m_md5{};
};

class CTAJob_TFSDownLoadEx : public CTAJob_TFSBase {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_TFSDownLoadEx();
    ~CTAJob_TFSDownLoadEx() override;
    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    void OnExecute() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
    // However the job ends, its side file holds what arrived before the
    // caller gets the job.
    void PrepareResult() override;

    std::string SideFilePath() const { return LocalPathUtf8() + ".cfg"; }

private:
    // One answer packet: 0, or the number of the failure text.
    int TakePacket(const BYTE* pBody, DWORD nBody);
    int FinishFile();
    void SaveSideFile();
    void CloseFile();

    bool m_bExpectHeader = true;
    bool m_bVerified = false;
    int m_fd = -1;
    bool m_bKeepSideFile = false;
    uint64_t m_nSavedReceived = 0;  // bytes received as the side file last said
    tafile::ResumeRecord m_record{};
};

class CTAJob_TFSUpLoadEx : public CTAJob_TFSBase {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_TFSUpLoadEx();
    ~CTAJob_TFSUpLoadEx() override;
    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    void OnExecute() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;

    struct Block {
        uint64_t nOffset;
        DWORD nLength;
        DWORD nIndex;
        DWORD nTransId;  // of the request carrying it, while in flight
    };

private:
    // The head answer or a block answer; false with the failure's code and
    // text, with which the job ends once the answer is released.
    bool TakeAnswer(SKEP_TRANSACTION* pTrans, const BYTE* pBody, DWORD nBody, int* pnCode,
                    std::string* pText);
    void SendNextBlock(CTAPeer* pPeer);
    void CloseFile();

    std::string m_strServerPath;
    bool m_bCover = false;
    DWORD m_nFlag = 0;
    int m_fd = -1;
    DWORD m_nBlockSize = 0;
    uint64_t m_nFileSize = 0;
    bool m_bExpectHead = true;
    uint64_t m_nUploadId = 0;
    DWORD m_nRetryCount = 3;
    DWORD m_nRateControl = 13;
    DWORD m_nRetries = 0;
    DWORD m_nSent = 0;
    DWORD m_nAnswered = 0;
    uint64_t m_nPendingBytes = 0;
    bool m_bCommitSent = false;
    std::list<Block> m_pending;
    std::list<Block> m_inFlight;
};

class CTAJob_TFSUpLoad : public CTAJob_TFSBase {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_TFSUpLoad();
    ~CTAJob_TFSUpLoad() override;
    void _set(const char* pszKey, va_list args) override;
    void OnExecute() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;

    // The client's job-chain callback while an upload runs: one job per block,
    // then the commit.
    static int FilterChain(void* pUserValue, qim::verav::IJob* pJob, qim::verav::IJob** ppNextJob);

    static constexpr DWORD kChainBlock = 2046;

private:
    // Puts the client's callback back (once).
    void RestoreFilter();
    void ReleaseFile();

    bool m_bContinuation = true;
    CTAJob_TFSUpLoad* m_pChainOwner = nullptr;  // the first job of a block's chain; compared only
    bool m_bFilterInstalled = false;
    PFN_JOBFILTERPROC m_pfnSaved = nullptr;
    void* m_pSavedValue = nullptr;
    bool m_bCover = false;
    int m_fd = -1;
    DWORD m_nBlockSize = 0;
    BYTE* m_pBlockBuffer = nullptr;  // owned
    uint64_t m_nFileSize = 0;
    uint64_t m_nBytesSent = 0;
    bool m_bHeadPending = true;
    uint64_t m_nUploadId = 0;
    DWORD m_nNextBlock = 0;
};
