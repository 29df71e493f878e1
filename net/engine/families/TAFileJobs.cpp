/*
 * Four file transfers against a remote store run here as job classes over one named call each, or
 * a series of them. An _set call fills in the paths, OnExecute checks the local side and sends the
 * opening body, and OnAnswer takes the replies. Both downloads feed each packet through
 * TakePackets and OnFragment to their own TakePacket, header first and then the blocks in order.
 * One upload keeps its blocks in a pending and an in-flight list and sends them itself; the other
 * sends a new job per block, made by a client filter. The tafile functions hold the byte layouts,
 * so a changed offset there must match what the peer reads. Success is declared after the last
 * block's digest has matched or the server has accepted the commit.
 */
#include "net/engine/families/TAFileJobs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <new>

#include "base/clib/AtomicFile.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/ValueText.h"
#include "net/engine/base/TABytes.h"
#include "net/engine/base/TAEngineBase.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/base/TAFamily.h"
#include "net/engine/base/TALog.h"
#include "net/engine/base/TAPeer.h"
#include "net/engine/families/TAClientMC.h"
#include "net/engine/families/TAFamilyShared.h"
#include "net/transport/skep/SkepTypes.h"

TA_IMPLEMENT_RTCLASS_ABSTRACT(CTAJob_TFSBase, CTAJob_InetTQL)
TA_IMPLEMENT_RTCLASS(CTAJob_TFSDelete, CTAJob_TFSBase)
TA_IMPLEMENT_RTCLASS(CTAJob_TFSDownLoad, CTAJob_TFSBase)
TA_IMPLEMENT_RTCLASS(CTAJob_TFSDownLoadEx, CTAJob_TFSBase)
TA_IMPLEMENT_RTCLASS(CTAJob_TFSUpLoadEx, CTAJob_TFSBase)
TA_IMPLEMENT_RTCLASS(CTAJob_TFSUpLoad, CTAJob_TFSBase)

namespace {

using tafamily::IsKey;

constexpr int kTACodeFailed = 10003;
constexpr WORD kCmdCall = 9803;
constexpr WORD kTagDelete = 3505;
constexpr WORD kTagDownload = 3502;
constexpr WORD kTagDownloadEx = 3506;
constexpr WORD kTagHead = 3503;
constexpr WORD kTagBlock = 3504;
constexpr UINT kLocalCodePage = 54936;  // GB18030
constexpr int kLocalPathArea = 3072;
constexpr size_t kDigestRead = 4096;
// CTAJob_TFSUpLoadEx uses this both as its lower limit and as the room it takes off the segment
// size to get its block size.
constexpr DWORD kSmallestUploadBuffer = 512;
constexpr DWORD kSmallestChainBuffer = 2557;
constexpr mode_t kNewFileMode = 0600;

// Failure numbers of the resumable download.
constexpr int kExGood = -1;
// A server's refusal byte, 1 to 255, travels in the same int as these codes. Success and a
// malformed packet are therefore negative, where no byte can be mistaken for them.
constexpr int kExDataError = -2;
constexpr int kExBadBlock = 254;
constexpr int kExFileError = 250;
constexpr int kExDigest = 213;

constexpr char kNameDelete[] = "QIMDFS.Delete";
constexpr char kNameDownload[] = "QIMDFS.DownLoad";
constexpr char kNameDownloadEx[] = "QIMDFS.DownLoadEX";
constexpr char kNameHead[] = "QIMDFS.UpLoadHead";
constexpr char kNameBlock[] = "QIMDFS.UpLoadBody";
constexpr char kNameCommit[] = "QIMDFS.UpLoadOver";

constexpr char kTextDataIsError[] = "Data is Error";
constexpr char kTextDataError[] = "Data Error";
constexpr char kTextDownloadFailed[] = "DownLoad File Failed";
constexpr char kTextUploadFailed[] = "UpLoad File Failed";

using tabytes::Get16;
using tabytes::Get32;
using tabytes::Get64;
using tabytes::Put16;
using tabytes::Put32;
using tabytes::Put64;

// A text into a NUL-padded field, cut to the field.
void PutText(BYTE* p, size_t nField, const char* psz) {
    // A null text gives an all-zero field. A text that fills the field leaves no NUL behind it, so
    // a reader must bound its search by the field, as ReadHeadAnswer does.
    std::memset(p, 0, nField);
    if (psz != nullptr) std::memcpy(p, psz, std::min(nField, std::strlen(psz)));
}

// Looks at 32 characters at most and stops at the first that is not a hex digit. A NUL is such a
// character, so a shorter text is not read past its end.
bool IsDigestText(const char* psz) {
    for (int i = 0; i < tafile::kDigestText; ++i) {
        const char c = psz[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// Rounds up without forming n + d - 1, which could overflow: 1000 by 300 gives 3 and a rest, hence
// 4; 900 by 300 gives 3; 0 gives 0. The divisor must not be 0, so callers test their block size
// first.
uint64_t CeilDiv(uint64_t n, uint64_t d) {
    return n / d + (n % d != 0 ? 1 : 0);
}

// Reads exactly n bytes at the offset; false on a short read.
bool ReadAt(int fd, BYTE* p, size_t n, uint64_t nOffset) {
    // pread may return less than was asked for, so the loop goes on until all is there. It leaves
    // the descriptor's own position alone, so digesting and block reads can share one descriptor.
    // A return of 0 means the file ended early.
    while (n > 0) {
        ssize_t nRead = pread(fd, p, n, static_cast<off_t>(nOffset));
        if (nRead < 0 && errno == EINTR) continue;
        if (nRead <= 0) return false;
        p += nRead;
        n -= static_cast<size_t>(nRead);
        nOffset += static_cast<uint64_t>(nRead);
    }
    return true;
}

// The counterpart of ReadAt: partial writes are continued at the advanced offset, and a call
// broken off by a signal is repeated. A length of 0 succeeds without touching the file.
bool WriteAt(int fd, const BYTE* p, size_t n, uint64_t nOffset) {
    while (n > 0) {
        ssize_t nWritten = pwrite(fd, p, n, static_cast<off_t>(nOffset));
        if (nWritten < 0 && errno == EINTR) continue;
        if (nWritten <= 0) return false;
        p += nWritten;
        n -= static_cast<size_t>(nWritten);
        nOffset += static_cast<uint64_t>(nWritten);
    }
    return true;
}

// The MD5 of the first nSize bytes as 32 upper-case hex digits; false when
// the file holds fewer.
bool DigestOf(int fd, uint64_t nSize, char* pszHex) {
    // Reads from offset 0 in pieces of 4096 bytes; 10000 bytes go in as 4096, 4096 and 1808. The
    // caller's buffer needs 33 bytes, for the digits and the NUL. A size of 0 reads nothing and
    // gives the digest of empty input.
    clibMD5Context md5;
    clibMD5Init(&md5);
    BYTE ab[kDigestRead];
    for (uint64_t nAt = 0; nAt < nSize;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof(ab), nSize - nAt));
        if (!ReadAt(fd, ab, n, nAt)) return false;
        clibMD5Update(&md5, ab, static_cast<UINT>(n));
        nAt += n;
    }
    clibBin16 digest;
    clibMD5Final(digest.bytes, &md5);
    clibBin16ToHex(&digest, pszHex, tafile::kDigestText + 1);
    return true;
}

// Takes a pointer so that the caller's descriptor becomes -1. A later call then does nothing
// instead of closing a number the process may have given to another file.
void CloseFd(int* pfd) {
    if (*pfd >= 0) close(*pfd);
    *pfd = -1;
}

// Opens a regular file for reading only: no device, no pipe.
int OpenRegularForReading(const std::string& path) {
    if (path.empty()) return -1;
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a pipe. The type is then
    // tested on the open descriptor, not the path, so the object tested is the one that gets read.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

uint64_t SizeOf(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

}  // namespace

// The wire records.

namespace tafile {

// Layout: result byte at 0, digest at 1 to 32, file size at 33, block count at 41 and, in the
// resumable form, block size at 43. A result of 0 means success. The output is cleared first, so
// fields not reached read as 0.
HeaderStatus ReadDownloadHeader(const BYTE* p, DWORD n, bool bResumable, DownloadHeader* pHeader) {
    std::memset(pHeader, 0, sizeof(*pHeader));
    const DWORD nNeeded = bResumable ? kDownloadExHeader : kDownloadHeader;
    if (p == nullptr || n < 1) return kHeaderShort;
    pHeader->bResult = p[0];
    // The resumable form accepts a refusal of a single byte, while the plain form wants the full
    // header before it looks at the result. A one-byte packet holding 5 is thus refused here but
    // too short there.
    if (bResumable && pHeader->bResult != 0) return kHeaderRefused;
    if (n < nNeeded) return kHeaderShort;
    if (pHeader->bResult != 0) return kHeaderRefused;
    std::memcpy(pHeader->szDigest, p + 1, kDigestText);
    pHeader->nFileSize = Get64(p + 33);
    pHeader->nBlockCount = Get16(p + 41);
    pHeader->nBlockSize = bResumable ? Get16(p + 43) : 0;
    // Later arithmetic relies on these being non-zero: the plain download takes the last index as
    // count minus 1, which would wrap for 0, and the resumable one derives offsets from the block
    // size.
    if (pHeader->nFileSize == 0 || pHeader->nBlockCount == 0 ||
        (bResumable && pHeader->nBlockSize == 0)) {
        return kHeaderEmpty;
    }
    return kHeaderGood;
}

// Index at 0, length at 4, data behind the header. The data pointer leads into the packet, so it
// lives no longer than the packet does. The outputs are set on success alone, and bytes behind the
// data are ignored.
bool ReadBlock(const BYTE* p, DWORD n, DWORD* pnIndex, DWORD* pnLength, const BYTE** ppData) {
    if (p == nullptr || n < kBlockHeader) return false;
    const DWORD nLength = Get32(p + 4);
    // The sum is made in 64 bits because the length comes from the wire. For a length of
    // 0xFFFFFFFF a 32-bit sum would wrap to a small number and pass the test.
    if (static_cast<uint64_t>(nLength) + kBlockHeader > n) return false;
    *pnIndex = Get32(p);
    *pnLength = nLength;
    *ppData = p + kBlockHeader;
    return true;
}

// Result at 0, upload id at 1 to 8, server block size at 9 to 12, path from 13. Fewer than 9 bytes
// cannot hold the id and give false, but bResult is still filled from the first byte because
// TakeAnswer puts it in its failure text. Without bytes 9 to 12 the default block size stands.
bool ReadHeadAnswer(const BYTE* p, DWORD n, HeadAnswer* pAnswer) {
    pAnswer->bResult = p != nullptr && n > 0 ? p[0] : 0;
    pAnswer->nUploadId = 0;
    pAnswer->nServerBlock = kDefaultServerBlock;
    pAnswer->strPath.clear();
    if (p == nullptr || n < 9) return false;
    pAnswer->nUploadId = Get64(p + 1);
    if (n >= 13) pAnswer->nServerBlock = Get32(p + 9);
    // The path is read from long answers alone. Its field ends at 13 + 256 = 269, so with more
    // than 396 bytes the search for the NUL stays inside the answer. A path that fills the field
    // has no NUL and is taken at full length.
    if (n > 396) {
        const BYTE* pPath = p + 13;
        const void* pEnd = std::memchr(pPath, 0, kPathField);
        const size_t nPath = pEnd != nullptr ? static_cast<const BYTE*>(pEnd) - pPath : kPathField;
        pAnswer->strPath.assign(reinterpret_cast<const char*>(pPath), nPath);
    }
    return true;
}

// The all-zero record stands for "start from the beginning"; CTAJob_TFSDownLoadEx tests nReceived
// for it.
void ResumeRecord::Clear() {
    std::memset(szDigest, 0, sizeof(szDigest));
    nFileSize = nReceived = 0;
    nBlockCount = nNextBlock = nBlockSize = 0;
}

// The input comes from a file on disk and may be short or altered, so it is accepted whole or not
// at all. For 2500 bytes in blocks of 1000 the count must be 3; a next block of 2 then needs
// exactly 2000 received bytes. A next block of 3 would mean a finished transfer and is dropped.
void ResumeRecord::Load(const BYTE* p, size_t n) {
    Clear();
    if (p == nullptr || n < kSize) return;
    std::memcpy(szDigest, p, kDigestText);
    szDigest[kDigestText] = '\0';
    nFileSize = Get64(p + 40);
    nReceived = Get64(p + 48);
    nBlockCount = Get32(p + 56);
    nNextBlock = Get32(p + 60);
    nBlockSize = Get32(p + 64);
    // Nothing received is nothing to resume from; otherwise every block
    // before the next one is whole, and the transfer is not done.
    const bool bConsistent = nReceived > 0 && IsDigestText(szDigest) && nBlockSize > 0 &&
                             nBlockCount > 0 && nNextBlock < nBlockCount &&
                             nReceived == static_cast<uint64_t>(nNextBlock) * nBlockSize &&
                             nReceived < nFileSize && CeilDiv(nFileSize, nBlockSize) == nBlockCount;
    if (!bConsistent) Clear();
}

// Mirrors the offsets of Load, and both must change together. The digest is stored without a NUL,
// and clearing the buffer first gives the gap between bytes 32 and 40 a fixed content.
void ResumeRecord::Store(BYTE* p) const {
    std::memset(p, 0, kSize);
    std::memcpy(p, szDigest, kDigestText);
    Put64(p + 40, nFileSize);
    Put64(p + 48, nReceived);
    Put32(p + 56, nBlockCount);
    Put32(p + 60, nNextBlock);
    Put32(p + 64, nBlockSize);
}

// Tag at 0, path at 2 to 257, the cache flag at 258. The caller's buffer must hold all of it, as
// with the other builders, which take no length.
void BuildDeleteBody(BYTE* p, const char* pszRemote, bool bOnlyCache) {
    Put16(p, kTagDelete);
    PutText(p + 2, kPathField, pszRemote);
    p[258] = bOnlyCache ? 1 : 0;
}

void BuildDownloadBody(BYTE* p, const char* pszRemote) {
    Put16(p, kTagDownload);
    PutText(p + 2, kPathField, pszRemote);
    std::memset(p + 258, 0, 32);
}

// Has the digest where the plain download body has 32 zero bytes, followed by the next block
// wanted at 290 and the block count at 294. A cleared record puts zeros in all three, which asks
// for the file from block 0.
void BuildDownloadExBody(BYTE* p, const char* pszRemote, const ResumeRecord& record) {
    Put16(p, kTagDownloadEx);
    PutText(p + 2, kPathField, pszRemote);
    std::memcpy(p + 258, record.szDigest, kDigestText);
    Put32(p + 290, record.nNextBlock);
    Put32(p + 294, record.nBlockCount);
}

// Tag at 0, cover flag at 2, path at 3, digest at 259, file size at 291, block count at 299, flag
// at 303 and 32 zero bytes from 305. The digest fills its field completely, so no NUL follows it.
void BuildHeadBody(BYTE* p, bool bCover, const char* pszRemote, const char* pszDigest,
                   uint64_t nFileSize, DWORD nBlockCount, WORD wFlag) {
    Put16(p, kTagHead);
    p[2] = bCover ? 1 : 0;
    PutText(p + 3, kPathField, pszRemote);
    PutText(p + 259, kDigestText, pszDigest);
    Put64(p + 291, nFileSize);
    Put32(p + 299, nBlockCount);
    Put16(p + 303, wFlag);
    std::memset(p + 305, 0, 32);
}

// Writes 18 bytes: tag, upload id at 2, index at 10, length at 14. The block's data goes right
// behind them.
void BuildBlockPrefix(BYTE* p, uint64_t nUploadId, DWORD nIndex, DWORD nLength) {
    Put16(p, kTagBlock);
    Put64(p + 2, nUploadId);
    Put32(p + 10, nIndex);
    Put32(p + 14, nLength);
}

// The server's separator is the vertical bar, so both kinds of slash become one: "/a/b\c.txt"
// turns into "|a|b|c.txt". Null becomes an empty path.
std::string RemotePath(const char* pszPath) {
    std::string path = pszPath != nullptr ? pszPath : "";
    std::replace(path.begin(), path.end(), '/', '|');
    std::replace(path.begin(), path.end(), '\\', '|');
    return path;
}

}  // namespace tafile

// CTAJob_TFSBase.

bool CTAJob_TFSBase::SetPathKey(const char* pszKey, va_list args) {
    // An argument is drawn from args only after a key has matched. On false the list is untouched,
    // and the caller can hand it to the next class, which reads the argument with its own type.
    if (IsKey(pszKey, "TFSParamRemotePath")) {
        m_strRemote = tafile::RemotePath(va_arg(args, const char*));
    } else if (IsKey(pszKey, "TFSParamLocalPath")) {
        const char* psz = va_arg(args, const char*);
        m_strLocal = psz != nullptr ? psz : "";
    } else {
        return false;
    }
    return true;
}

// Local paths arrive in kLocalCodePage, while the file calls here get UTF-8. An empty result means
// no path or one that could not be converted; the jobs treat both as a file that cannot be opened.
std::string CTAJob_TFSBase::LocalPathUtf8() const {
    if (m_strLocal.empty()) return std::string();
    char szPath[kLocalPathArea];
    if (clibAnsiToUtf8(m_strLocal.c_str(), kLocalCodePage, szPath, sizeof(szPath)) <= 0)
        return std::string();
    return szPath;
}

// Ends the job with a client error, so callers return right after it. The text is cut to the
// buffer and passed on through "%s", because it may hold a local path whose percent signs must not
// be read as format.
void CTAJob_TFSBase::Fail(int nCode, const char* pszFormat, ...) {
    char szText[kTAErrInfoMax + 1];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    CompleteEx(kTAErrClient, nCode, "%s", szText);
}

void CTAJob_TFSBase::SendCall(const BYTE* pBody, DWORD nBody) {
    SetBody(pBody, static_cast<int>(nBody));
    CTAJob_InetTQL::OnExecute();
}

// The combined key takes two strings, remote path first and local path second. The order in which
// they are drawn is the order in which the caller has to pass them.
bool CTAJob_TFSBase::SetDownloadKey(const char* pszKey, va_list args) {
    if (!IsKey(pszKey, "TFSParam")) return SetPathKey(pszKey, args);
    m_strRemote = tafile::RemotePath(va_arg(args, const char*));
    const char* psz = va_arg(args, const char*);
    m_strLocal = psz != nullptr ? psz : "";
    return true;
}

// Answers both size keys for the three transfer classes that know a size. On a key of another name
// no argument is drawn, so the base class can still read it; a null target is skipped.
bool CTAJob_TFSBase::GetSizeKey(const char* pszKey, va_list args, uint64_t nFull,
                                uint64_t nCurrent) {
    const bool bFull = IsKey(pszKey, "TFSFullSize");
    if (!bFull && !IsKey(pszKey, "TFSCurrSize")) return false;
    if (DWORD* p = va_arg(args, DWORD*)) *p = static_cast<DWORD>(bFull ? nFull : nCurrent);
    return true;
}

// Returns false when the job has ended meanwhile; the caller must then return without touching the
// job's results. The function object belongs to the caller's stack, so m_pTake is set just for the
// base call, during which OnFragment uses it, and is cleared before anything else happens.
bool CTAJob_TFSBase::TakePackets(CSkepPeer* pSkepPeer, SKEP_TRANSACTION* pTrans,
                                 const std::function<bool(const BYTE*, DWORD)>& take) {
    // Each packet is taken as the answer step checks it (OnFragment), and
    // progress told once it is taken.
    m_pTake = &take;
    m_bTakeStopped = false;
    CTABinaryJob::OnAnswer(pSkepPeer, pTrans);
    m_pTake = nullptr;
    // The caller may read an ended job at once: the destructor frees the rest.
    if (IsCompleted()) return false;
    // The option and body pointers are cleared with this step, since they may lead into packets of
    // the answer that are given up here.
    KeepAnswerAndFreePackets();
    PointOption(nullptr, 0);
    PointBody(nullptr, 0);
    return true;
}

bool CTAJob_TFSBase::OnFragment(CTAPeer* pPeer, SKEP_MSG* pMsg) {
    // Jobs that read their answer whole keep it as a named call does.
    if (m_pTake == nullptr) return CTAJob_InetTQL::OnFragment(pPeer, pMsg);
    // After one refusal the take function is not called again for this answer. The first failure
    // is therefore the one reported, and no later block is written behind a gap.
    if (m_bTakeStopped) return false;
    DWORD nOption = 0, nBody = 0;
    BYTE *pOption = nullptr, *pBody = nullptr;
    LocateFragment(pPeer, pMsg, &pOption, &nOption, &pBody, &nBody);
    if (!(*m_pTake)(pBody, nBody)) {
        m_bTakeStopped = true;
        return false;
    }
    return true;
}

void CTAJob_TFSBase::NotifyProgress() {
    if (m_pfnNotify != nullptr) m_pfnNotify(ToIJob(), m_pNotifyValue);
}

// CTAJob_TFSDelete.

CTAJob_TFSDelete::CTAJob_TFSDelete() {
    m_strName = kNameDelete;
    m_bComposite = false;
    TALogPrintf(kTALogDebug, "CTAJob_TFSDelete(),0x%p", static_cast<void*>(this));
}

CTAJob_TFSDelete::~CTAJob_TFSDelete() {
    TALogPrintf(kTALogDebug, "~CTAJob_TFSDelete(),0x%p", static_cast<void*>(this));
}

void CTAJob_TFSDelete::_set(const char* pszKey, va_list args) {
    if (IsKey(pszKey, "TFSParam")) {
        m_strRemote = tafile::RemotePath(va_arg(args, const char*));
        // A bool or BYTE passed through "..." arrives as an int, so it has to be drawn as one.
        m_bOnlyCache = va_arg(args, int) != 0;
    } else if (IsKey(pszKey, "TFSParamOnlyCache")) {
        m_bOnlyCache = va_arg(args, int) != 0;
    } else if (IsKey(pszKey, "TFSParamRemotePath")) {
        m_strRemote = tafile::RemotePath(va_arg(args, const char*));
    } else {
        CTAJob_InetTQL::_set(pszKey, args);
    }
}

void CTAJob_TFSDelete::OnExecute() {
    BYTE abBody[tafile::kDeleteBody];
    tafile::BuildDeleteBody(abBody, m_strRemote.c_str(), m_bOnlyCache);
    SendCall(abBody, sizeof(abBody));
}

// Success is an answer of exactly one byte with the value 0. Another length counts as malformed,
// another value as a refusal. Nothing is judged before the last packet is in, or once the base
// class has ended the job itself.
void CTAJob_TFSDelete::OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    CTAJob_InetTQL::OnAnswer(pPeer, pTrans);
    if (IsCompleted() || !m_bAnswerDone) return;
    const bool bSized = m_pBody != nullptr && m_nBody == 1;
    const bool bDeleted = bSized && m_pBody[0] == 0;
    // Both verdicts are formed before this, because the body can no longer be read once the
    // pointer is cleared.
    PointOption(nullptr, 0);
    PointBody(nullptr, 0);
    if (!bSized) {
        Fail(kTACodeFailed, "%s", kTextDataIsError);
    } else if (!bDeleted) {
        Fail(kTACodeFailed, "%s", "Delete File Failed");
    }
}

// CTAJob_TFSDownLoad.

CTAJob_TFSDownLoad::CTAJob_TFSDownLoad() {
    m_strName = kNameDownload;
    m_bNoEncrypt = true;
    TALogPrintf(kTALogDebug, "CTAJob_TFSDownLoad(),0x%p", static_cast<void*>(this));
}

CTAJob_TFSDownLoad::~CTAJob_TFSDownLoad() {
    m_pFile.reset();  // a download that did not finish leaves no file
    TALogPrintf(kTALogDebug, "~CTAJob_TFSDownLoad(),0x%p", static_cast<void*>(this));
}

void CTAJob_TFSDownLoad::_set(const char* pszKey, va_list args) {
    if (!SetDownloadKey(pszKey, args)) CTAJob_InetTQL::_set(pszKey, args);
}

void CTAJob_TFSDownLoad::_get(const char* pszKey, va_list args) {
    // Progress is estimated from the block index, not counted in bytes. With 1000 bytes and a last
    // index of 3, block 2 gives 1000 / 3 * 2 = 666. A last index of 0 would divide by zero, so a
    // file of one block reports its full size.
    const uint64_t nCurrent =
        m_nLastBlock == 0 ? m_nFileSize : m_nFileSize / m_nLastBlock * m_nCurrentBlock;
    if (!GetSizeKey(pszKey, args, m_nFileSize, nCurrent)) CTAJob_InetTQL::_get(pszKey, args);
}

// The local file is created before anything is sent, so a path that cannot be written fails
// without a request. The running digest must also be started before the first packet arrives.
void CTAJob_TFSDownLoad::OnExecute() {
    const std::string path = LocalPathUtf8();
    m_pFile = std::make_unique<CAtomicFile>();
    if (path.empty() || !m_pFile->Create(path.c_str(), kNewFileMode, CAtomicFile::kReplaceLinks)) {
        m_pFile.reset();
        Fail(kTACodeFailed, "DownLoad Failed. OpenFile %s", m_strLocal.c_str());
        return;
    }
    clibMD5Init(&m_md5);
    BYTE abBody[tafile::kDownloadBody];
    tafile::BuildDownloadBody(abBody, m_strRemote.c_str());
    SendCall(abBody, sizeof(abBody));
}

// Before m_bHeader is set a packet must be the header; after that, each is one block. False comes
// with a text in *ppszFailure. A failed block also sets m_bFailed, which makes every later packet
// fail, since the file and the running digest could no longer agree.
bool CTAJob_TFSDownLoad::TakePacket(const BYTE* pBody, DWORD nBody, const char** ppszFailure) {
    *ppszFailure = kTextDownloadFailed;
    if (pBody == nullptr || nBody == 0 || m_bFailed) {
        *ppszFailure = kTextDataIsError;
        return false;
    }
    if (!m_bHeader) {
        tafile::DownloadHeader header;
        switch (tafile::ReadDownloadHeader(pBody, nBody, false, &header)) {
            case tafile::kHeaderShort:
                *ppszFailure = kTextDataIsError;
                return false;
            case tafile::kHeaderRefused:
                *ppszFailure = "DownLoad File Failed, Result";
                return false;
            case tafile::kHeaderEmpty:
                *ppszFailure = "DownLoad File Failed, FileSize";
                return false;
            case tafile::kHeaderGood:
                break;
        }
        std::memcpy(m_szDigest, header.szDigest, sizeof(m_szDigest));
        m_nFileSize = header.nFileSize;
        // Kept as an index: 4 announced blocks give 3. The count cannot be 0 here, because such a
        // header was answered with kHeaderEmpty.
        m_nLastBlock = header.nBlockCount - 1;
        m_bHeader = true;
        return true;
    }
    DWORD nIndex = 0, nLength = 0;
    const BYTE* pData = nullptr;
    // Blocks come in order, none beyond the announced ones and no bytes
    // beyond the announced size: anything else is a server fault, not data.
    const DWORD nExpected = m_bFirstBlockTaken ? m_nCurrentBlock + 1 : 0;
    // The order of the tests matters. The write comes last, so a block that fails a check never
    // reaches the file. m_bFirstBlockTaken tells "nothing yet" from "block 0 taken", as
    // m_nCurrentBlock alone cannot. The subtraction does not wrap, because m_nWritten never passes
    // the announced size.
    if (m_pFile == nullptr || m_bVerified ||
        !tafile::ReadBlock(pBody, nBody, &nIndex, &nLength, &pData) || nIndex != nExpected ||
        nIndex > m_nLastBlock || nLength > m_nFileSize - m_nWritten ||
        (nLength > 0 && !m_pFile->Write(pData, nLength))) {
        m_bFailed = true;
        return false;
    }
    // Digesting the bytes as they pass spares reading the file again at the end. That works
    // because this job always begins at block 0, unlike the resumable one.
    clibMD5Update(&m_md5, pData, nLength);
    m_nWritten += nLength;
    m_nCurrentBlock = nIndex;
    m_bFirstBlockTaken = true;
    if (nIndex != m_nLastBlock) return true;
    clibBin16 digest;
    clibMD5Final(digest.bytes, &m_md5);
    char szHex[tafile::kDigestText + 1];
    clibBin16ToHex(&digest, szHex, sizeof(szHex));
    // The whole digest must match, case and all: a short or empty digest
    // text verifies nothing.
    if (m_nWritten != m_nFileSize || std::memcmp(szHex, m_szDigest, tafile::kDigestText) != 0) {
        m_bFailed = true;
        return false;
    }
    m_bVerified = true;
    return true;
}

void CTAJob_TFSDownLoad::OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    const char* pszFailure = nullptr;
    auto take = [this, &pszFailure](const BYTE* pBody, DWORD nBody) {
        const char* psz = nullptr;
        if (TakePacket(pBody, nBody, &psz)) return true;
        pszFailure = psz;
        return false;
    };
    // False means the job is already over, and a second completion from here would be one too
    // many.
    if (!TakePackets(pPeer, pTrans, take)) return;
    // The last packet came: the file takes the local name only when it was
    // all there and verified.
    if (pszFailure == nullptr && m_bAnswerDone &&
        (!m_bVerified || m_pFile == nullptr || !m_pFile->Commit())) {
        pszFailure = kTextDownloadFailed;
    }
    if (pszFailure != nullptr) {
        // The unfinished file is dropped before the failure is reported, so a caller told of it
        // does not find the job still holding the file.
        m_pFile.reset();
        Fail(kTACodeFailed, "%s", pszFailure);
    }
}

// CTAJob_TFSDownLoadEx.

CTAJob_TFSDownLoadEx::CTAJob_TFSDownLoadEx() {
    m_strName = kNameDownloadEx;
    m_bNoEncrypt = true;
    m_record.Clear();
    TALogPrintf(kTALogDebug, "CTAJob_TFSDownLoadEx(),0x%p", static_cast<void*>(this));
}

// The last chance to keep progress: a job given up midway leaves its record behind. After
// FinishFile the flag is down and nothing is written.
CTAJob_TFSDownLoadEx::~CTAJob_TFSDownLoadEx() {
    CloseFile();
    if (m_bKeepSideFile) SaveSideFile();
    TALogPrintf(kTALogDebug, "~CTAJob_TFSDownLoadEx(),0x%p", static_cast<void*>(this));
}

void CTAJob_TFSDownLoadEx::_set(const char* pszKey, va_list args) {
    if (!SetDownloadKey(pszKey, args)) CTAJob_InetTQL::_set(pszKey, args);
}

void CTAJob_TFSDownLoadEx::_get(const char* pszKey, va_list args) {
    if (!GetSizeKey(pszKey, args, m_record.nFileSize, m_record.nReceived))
        CTAJob_InetTQL::_get(pszKey, args);
}

void CTAJob_TFSDownLoadEx::CloseFile() {
    CloseFd(&m_fd);
}

// Writes just when blocks arrived since the last save, so a job that ends right after a save does
// not store the same record twice.
void CTAJob_TFSDownLoadEx::PrepareResult() {
    if (m_bKeepSideFile && m_record.nReceived != m_nSavedReceived) SaveSideFile();
}

// The record goes to the local path with ".cfg" appended, replacing the old one as a whole on
// Commit. Its result is not checked, because the transfer itself does not depend on the record.
void CTAJob_TFSDownLoadEx::SaveSideFile() {
    const std::string path = LocalPathUtf8();
    if (path.empty()) return;
    BYTE abRecord[tafile::ResumeRecord::kSize];
    m_record.Store(abRecord);
    // Noted before the write is tried. A write that fails is thus not repeated at the next packet,
    // but after the next step of received bytes or at the end.
    m_nSavedReceived = m_record.nReceived;
    CAtomicFile file;
    file.SetFlushToDisk(false);  // a lost record only costs a transfer from the start
    if (file.Create((path + ".cfg").c_str(), kNewFileMode, CAtomicFile::kReplaceLinks)) {
        file.Write(abRecord, sizeof(abRecord));
        file.Commit();
    }
}

// Runs in two stages. A usable side file gives the record, and the local file is opened as it is
// if it still fits; otherwise the record is cleared and the file is created or emptied. The
// request carries whatever record is left, so server and local file start at the same block.
void CTAJob_TFSDownLoadEx::OnExecute() {
    const std::string path = LocalPathUtf8();
    m_record.Clear();
    if (!path.empty()) {
        // A link is not followed, and a pipe does not block the open. Whatever is not a regular
        // file is ignored, which leaves the cleared record and a start from the beginning.
        int fdSide = open((path + ".cfg").c_str(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
        struct stat st;
        if (fdSide >= 0 && fstat(fdSide, &st) == 0 && S_ISREG(st.st_mode)) {
            BYTE abRecord[tafile::ResumeRecord::kSize];
            ssize_t n = read(fdSide, abRecord, sizeof(abRecord));
            // A failed read counts as 0 bytes; Load clears the record for that as for any short
            // file.
            m_record.Load(abRecord, n > 0 ? static_cast<size_t>(n) : 0);
        }
        if (fdSide >= 0) close(fdSide);
    }
    if (m_record.nReceived != 0) {
        // Appends go only to a file of ours that no other name shares.
        m_fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
        struct stat st;
        // The file must hold at least the bytes the record claims. With 2000 received and 1500 on
        // disk the missing 500 would never be asked for again. A longer file is accepted, as
        // FinishFile cuts it.
        if (m_fd < 0 || fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
            st.st_nlink != 1 || static_cast<uint64_t>(st.st_size) < m_record.nReceived) {
            CloseFile();
            m_record.Clear();
        }
    }
    // The baseline for later saves: on a resumed transfer the step counts from what was already
    // recorded, not from 0.
    m_nSavedReceived = m_record.nReceived;
    // Reached with no record and with one just discarded, so the open for a new start stands in
    // one place. O_TRUNC removes old content that would not belong to the new transfer.
    if (m_record.nReceived == 0) {
        struct stat st;
        if (!path.empty()) {
            m_fd = open(path.c_str(),
                        O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK,
                        kNewFileMode);
        }
        if (m_fd >= 0 && (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))) CloseFile();
        if (m_fd < 0) {
            Fail(kTACodeFailed, "DownLoad Failed. OpenFile %s", m_strLocal.c_str());
            return;
        }
    }
    BYTE abBody[tafile::kDownloadExBody];
    tafile::BuildDownloadExBody(abBody, m_strRemote.c_str(), m_record);
    SendCall(abBody, sizeof(abBody));
}

// Reads the whole file back from disk, because a resumed job has not seen the blocks of earlier
// runs. The digest is compared without regard to case. On a mismatch both the file and its record
// are gone, so the next attempt starts at block 0.
int CTAJob_TFSDownLoadEx::FinishFile() {
    // Cleared before the side file is removed; otherwise PrepareResult or the destructor would
    // write it again for a finished transfer.
    m_bKeepSideFile = false;
    unlink(SideFilePath().c_str());
    char szHex[tafile::kDigestText + 1];
    // Bytes of an older, longer file behind the end do not belong to it.
    const bool bSame = ftruncate(m_fd, static_cast<off_t>(m_record.nFileSize)) == 0 &&
                       DigestOf(m_fd, m_record.nFileSize, szHex) &&
                       strncasecmp(szHex, m_record.szDigest, tafile::kDigestText) == 0;
    CloseFile();
    if (bSame) {
        m_bVerified = true;
        return kExGood;
    }
    unlink(LocalPathUtf8().c_str());
    return kExDigest;
}

// Gives kExGood or the number OnAnswer puts in the failure text. A refused header returns the
// server's own byte, and a short or empty one returns 0. Blocks are accepted strictly in order,
// starting with the one the request named.
int CTAJob_TFSDownLoadEx::TakePacket(const BYTE* pBody, DWORD nBody) {
    if (pBody == nullptr || nBody == 0) return kExDataError;
    if (m_bExpectHeader) {
        tafile::DownloadHeader header;
        switch (tafile::ReadDownloadHeader(pBody, nBody, true, &header)) {
            case tafile::kHeaderRefused:
                return header.bResult;
            case tafile::kHeaderShort:
            case tafile::kHeaderEmpty:
                return 0;
            case tafile::kHeaderGood:
                break;
        }
        // The server's values replace those of the loaded record, but nNextBlock and nReceived
        // stay. On a resumed transfer the first block behind the header must therefore be the
        // recorded next one.
        std::memcpy(m_record.szDigest, header.szDigest, tafile::kDigestText);
        m_record.szDigest[tafile::kDigestText] = '\0';
        m_record.nFileSize = header.nFileSize;
        m_record.nBlockCount = header.nBlockCount;
        m_record.nBlockSize = header.nBlockSize;
        m_bExpectHeader = false;
        return kExGood;
    }
    DWORD nIndex = 0, nLength = 0;
    const BYTE* pData = nullptr;
    // A block needs at least one byte behind its 8 bytes of index and length. Once the file is
    // verified its descriptor is closed, so every further block is refused.
    if (m_bVerified || nBody < 9 || !tafile::ReadBlock(pBody, nBody, &nIndex, &nLength, &pData) ||
        nIndex != m_record.nNextBlock || nIndex >= m_record.nBlockCount ||
        nLength > m_record.nBlockSize) {
        return kExBadBlock;
    }
    // The position follows from the index: with blocks of 1000 bytes, block 2 goes to offset 2000.
    const uint64_t nOffset = static_cast<uint64_t>(nIndex) * m_record.nBlockSize;
    // The first test keeps the subtraction from wrapping. In a file of 2500 bytes, block 2 at
    // offset 2000 may bring 500 bytes at most.
    if (nOffset > m_record.nFileSize || nLength > m_record.nFileSize - nOffset) return kExBadBlock;
    if (m_fd < 0 || !WriteAt(m_fd, pData, nLength, nOffset)) return kExFileError;
    // The record moves on only after the write succeeded, so it never claims bytes the file does
    // not have.
    m_record.nNextBlock += 1;
    m_record.nReceived += nLength;
    if (nIndex + 1 == m_record.nBlockCount) return FinishFile();
    // From here on there is progress worth keeping. The last block does not come this far, since
    // FinishFile has already dealt with it.
    m_bKeepSideFile = true;
    return kExGood;
}

void CTAJob_TFSDownLoadEx::OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    int nFailure = kExGood;
    auto take = [this, &nFailure](const BYTE* pBody, DWORD nBody) {
        nFailure = TakePacket(pBody, nBody);
        return nFailure == kExGood;
    };
    if (!TakePackets(pPeer, pTrans, take)) return;
    // The answer ended cleanly but before the last announced block, which is no complete file.
    if (nFailure == kExGood && m_bAnswerDone && !m_bVerified) nFailure = kExBadBlock;
    // What arrived so far stays resumable, whatever ends the job later: the
    // record follows every MiB (a file rewritten per block would cost more
    // than the block), and is written whole when the job ends.
    constexpr uint64_t kSideFileStep = 1 << 20;
    // With blocks of 65000 bytes the step is reached at 17 blocks: 16 make 1040000 bytes, just
    // under 1048576. A failure saves at once, whatever the distance.
    if (m_bKeepSideFile &&
        (nFailure != kExGood || m_record.nReceived - m_nSavedReceived >= kSideFileStep)) {
        SaveSideFile();
    }
    if (nFailure == kExDataError) {
        Fail(kTACodeFailed, "%s", kTextDataError);
    } else if (nFailure != kExGood) {
        Fail(kTACodeFailed, "DownLoad File Failed, %u", static_cast<unsigned>(nFailure));
    }
}

// CTAJob_TFSUpLoadEx.

CTAJob_TFSUpLoadEx::CTAJob_TFSUpLoadEx() {
    m_strName = kNameHead;
    m_bNoEncrypt = true;
    TALogPrintf(kTALogDebug, "CTAJob_TFSUpLoadEx(),0x%p", static_cast<void*>(this));
}

CTAJob_TFSUpLoadEx::~CTAJob_TFSUpLoadEx() {
    CloseFile();
    TALogPrintf(kTALogDebug, "~CTAJob_TFSUpLoadEx(),0x%p", static_cast<void*>(this));
}

void CTAJob_TFSUpLoadEx::CloseFile() {
    CloseFd(&m_fd);
}

// The combined key draws remote path, local path and cover flag, in that order. Keys not known
// here go to SetPathKey and then to the base class, with args still untouched.
void CTAJob_TFSUpLoadEx::_set(const char* pszKey, va_list args) {
    if (IsKey(pszKey, "TFSParam")) {
        m_strRemote = tafile::RemotePath(va_arg(args, const char*));
        const char* psz = va_arg(args, const char*);
        m_strLocal = psz != nullptr ? psz : "";
        // Just the low byte of the int counts, so 1 is true and 256 is false.
        m_bCover = static_cast<BYTE>(va_arg(args, int)) != 0;
    } else if (IsKey(pszKey, "TFSParamCover")) {
        m_bCover = static_cast<BYTE>(va_arg(args, int)) != 0;
    } else if (IsKey(pszKey, "TFSParamFlag")) {
        m_nFlag = static_cast<DWORD>(va_arg(args, int));
    } else if (IsKey(pszKey, "RetryCount")) {
        m_nRetryCount = static_cast<DWORD>(va_arg(args, int));
    } else if (IsKey(pszKey, "RateControl")) {
        m_nRateControl = static_cast<DWORD>(va_arg(args, int));
    } else if (!SetPathKey(pszKey, args)) {
        CTAJob_InetTQL::_set(pszKey, args);
    }
}

// The current size is the file size less the bytes still queued, so blocks in flight already count
// as sent. The server path falls back to the requested one when the server named none. It is
// copied without a NUL; the caller takes the length from the second argument and provides room for
// 256 bytes.
void CTAJob_TFSUpLoadEx::_get(const char* pszKey, va_list args) {
    if (GetSizeKey(pszKey, args, m_nFileSize, m_nFileSize - m_nPendingBytes)) return;
    if (!IsKey(pszKey, "TFSServerPath")) {
        CTAJob_InetTQL::_get(pszKey, args);
        return;
    }
    char* pszBuffer = va_arg(args, char*);
    int* pnLength = va_arg(args, int*);
    const std::string& path = m_strServerPath.empty() ? m_strRemote : m_strServerPath;
    // Server paths have at most 256 bytes; so has what is copied.
    const size_t n = std::min<size_t>(path.size(), tafile::kPathField);
    if (pszBuffer != nullptr) std::memcpy(pszBuffer, path.data(), n);
    if (pnLength != nullptr) *pnLength = static_cast<int>(n);
}

// Does all local checks before the head request: open, segment size, file size, digest. The
// descriptor stays open for the block reads that follow the head's answer.
void CTAJob_TFSUpLoadEx::OnExecute() {
    m_fd = OpenRegularForReading(LocalPathUtf8());
    if (m_fd < 0) {
        Fail(kTACodeFailed, "%s", "Can Not Open File");
        return;
    }
    m_nFileSize = SizeOf(m_fd);
    const DWORD nBuffer = m_pEngine != nullptr ? m_pEngine->m_nReqSegmentSize : 0;
    if (nBuffer < kSmallestUploadBuffer) {
        Fail(kTACodeFailed, "%s", "ReqBufSize is illegal");
        return;
    }
    // The segment must also carry the call's own parts, so 512 bytes are set aside: a segment of
    // 4096 leaves blocks of 3584. A segment of exactly 512 leaves 0 and is refused below, before
    // the division.
    m_nBlockSize = nBuffer - kSmallestUploadBuffer;
    // Sizes from 4 GiB up are refused: 4294967295 bytes pass, 4294967296 do not.
    if ((m_nFileSize >> 32) != 0) {
        Fail(kTACodeFailed, "%s", "File is too big");
        return;
    }
    if (m_nBlockSize == 0) {
        Fail(kTACodeFailed, "%s", "ReqBufSize is illegal");
        return;
    }
    char szDigest[tafile::kDigestText + 1];
    if (!DigestOf(m_fd, m_nFileSize, szDigest)) {
        Fail(kTACodeFailed, "%s", "fread failed");
        return;
    }
    BYTE abBody[tafile::kHeadBody];
    tafile::BuildHeadBody(abBody, m_bCover, m_strRemote.c_str(), szDigest, m_nFileSize,
                          static_cast<DWORD>(CeilDiv(m_nFileSize, m_nBlockSize)),
                          static_cast<WORD>(m_nFlag));
    // The head counts as the first request. TakeAnswer sets m_nAnswered to 1 for its answer, so
    // the two counters agree before the first block goes out.
    m_nSent = 1;
    SendCall(abBody, sizeof(abBody));
}

// Takes the answer to the head or to one block. OnAnswer judges by *pnCode, which must stay 0 on
// success and be non-zero on failure. The body must hold at least one byte, which the caller has
// checked.
bool CTAJob_TFSUpLoadEx::TakeAnswer(SKEP_TRANSACTION* pTrans, const BYTE* pBody, DWORD nBody,
                                    int* pnCode, std::string* pText) {
    auto failed = [&](int nCode, const char* pszText) {
        *pnCode = nCode;
        *pText = pszText;
        return false;
    };
    char szText[128];
    auto numbered = [&](unsigned nResult) {
        std::snprintf(szText, sizeof(szText), "UpLoad File Failed! %u", nResult);
        return failed(kTACodeUnpack, szText);
    };
    if (m_bExpectHead) {
        tafile::HeadAnswer head;
        if (!tafile::ReadHeadAnswer(pBody, nBody, &head)) return numbered(head.bResult);
        if (head.bResult != 0) return failed(kTACodeFailed, kTextUploadFailed);
        // Without a block size nothing could be cut, and without an id no
        // block could be sent.
        if (head.nServerBlock == 0 || head.nUploadId == 0) return numbered(0);
        m_nUploadId = head.nUploadId;
        m_strServerPath = head.strPath;
        m_nAnswered = 1;
        m_bExpectHead = false;
        // The smaller limit of the two sides decides. It must be settled before the file is cut
        // below, and it is not 0, since both values have been tested.
        m_nBlockSize = std::min(m_nBlockSize, head.nServerBlock);
        // Cuts the file into whole blocks and a rest. 10000 bytes in blocks of 3584 give blocks 0
        // and 1 at offsets 0 and 3584, and block 2 at 7168 with 2832 bytes. An empty file queues
        // nothing and goes straight to the commit.
        const uint64_t nWhole = m_nFileSize / m_nBlockSize;
        for (uint64_t i = 0; i < nWhole; ++i)
            m_pending.push_back({i * m_nBlockSize, m_nBlockSize, static_cast<DWORD>(i), 0});
        if (const DWORD nRest = static_cast<DWORD>(m_nFileSize % m_nBlockSize))
            m_pending.push_back({nWhole * m_nBlockSize, nRest, static_cast<DWORD>(nWhole), 0});
        TALogPrintf(kTALogDebug, "CTAJob_TFSUpLoadEx, File Block=%u",
                    static_cast<unsigned>(m_pending.size()));
        return true;
    }
    m_nAnswered += 1;
    // Several blocks can be out at once and their answers need not come in order, so the
    // transaction id tells which one is meant. An answer that fits none fails the job.
    auto it = std::find_if(m_inFlight.begin(), m_inFlight.end(),
                           [pTrans](const Block& b) { return b.nTransId == pTrans->nTransId; });
    if (it == m_inFlight.end()) return failed(kTACodeFailed, kTextUploadFailed);
    // A copy, because erasing the entry makes the iterator invalid while a refused block is still
    // needed for the queue.
    const Block block = *it;
    m_inFlight.erase(it);
    if (pBody[0] == 0) {
        m_nRetries = 0;
        return true;
    }
    // Counts refusals in a row over all blocks, as any accepted block resets it. With a retry
    // count of 3 the third refusal ends the job; with 0 or 1 the first does.
    m_nRetries += 1;
    if (m_nRetries >= m_nRetryCount) {
        std::snprintf(szText, sizeof(szText), "UpLoad File Failed! %u, retry count=%u",
                      static_cast<unsigned>(pBody[0]), static_cast<unsigned>(m_nRetries));
        return failed(kTACodeFailed, szText);
    }
    // A refused block goes to the back of the queue, so the others are sent before it is tried
    // again. Its index and offset stay, so the order does not matter to the content.
    m_pending.push_back(block);
    TALogPrintf(kTALogDebug, "CTAJob_TFSUpLoad<0x%p>:\tretry send block =%u",
                static_cast<void*>(this), static_cast<unsigned>(block.nIndex));
    return true;
}

// Handles its packets itself instead of going through TakePackets, because one job has many
// transactions. Each packet is decoded, then read as the commit's answer or given to TakeAnswer.
// Afterwards the next request is sent if the window allows it.
void CTAJob_TFSUpLoadEx::OnAnswer(CSkepPeer* pSkepPeer, SKEP_TRANSACTION* pTrans) {
    if (!CheckTransaction(pTrans, nullptr, nullptr, nullptr, 0)) {
        CompleteTransactionError(pTrans);
        return;
    }
    auto* pPeer = dynamic_cast<CTAPeer*>(pSkepPeer);
    if (pPeer == nullptr) {
        CompleteEx(kTAErrClient, kTACodeUnpack, "%s", kTATextUnpack);
        return;
    }
    // The chain belongs to this method from here on, so each way out has to go through release
    // first. Body pointers lead into it and are dead afterwards; failure texts are kept in copies.
    SKEP_MSG* pChain = pPeer->TakeCompleteMessages(pTrans, FALSE);
    auto release = [this, &pChain] {
        if (pChain != nullptr && m_pCliModel != nullptr) m_pCliModel->FreeMsgChain(&pChain);
        PointOption(nullptr, 0);
        PointBody(nullptr, 0);
    };
    // Fixed before the loop, from the state in which the answer arrived. The commit is sent only
    // with both lists empty, so an answer that finds them so after m_bCommitSent is the commit's.
    const bool bCommit = m_bCommitSent && m_inFlight.empty() && m_pending.empty();
    for (SKEP_MSG* pMsg = pChain; pMsg != nullptr; pMsg = pMsg->pNext) {
        int nType = 0, nCode = 0;
        char szText[kJobErrInfoSize] = "";
        if (!DecodeAndCheck(pTrans, pPeer, pMsg, &nType, &nCode, szText, sizeof(szText))) {
            release();
            CompleteEx(nType, nCode, "%s", szText);
            return;
        }
        DWORD nOption = 0, nBody = 0;
        BYTE *pOption = nullptr, *pBody = nullptr;
        const bool bPlaced =
            CTAFamily::LocateAnswer(static_cast<int>(pPeer->GetFamily()), pMsg->m_pBuf,
                                    pMsg->nLength, &nOption, &nBody, &pOption, &pBody);
        // The commit is not counted in m_nSent, so the counters are equal exactly when the head
        // and all blocks have been answered.
        if (bCommit && pMsg->nStep >= kTALastFragment && m_nSent == m_nAnswered) {
            // The commit's answer: a result byte other than 0 is a refusal.
            const bool bRefused = bPlaced && pBody != nullptr && nBody > 0 && pBody[0] != 0;
            m_wLastCmd = pMsg->wPacket;
            release();
            if (bRefused) {
                Fail(kTACodeFailed, "%s", kTextUploadFailed);
            } else {
                m_bAnswerDone = true;
            }
            return;
        }
        int nFailCode = 0;
        std::string failure;
        if (!bPlaced || pBody == nullptr || nBody == 0) {
            // An answer that says nothing would leave its block in flight for good.
            nFailCode = kTACodeUnpack;
            failure = "UpLoad File Failed! 0";
        } else {
            TakeAnswer(pTrans, pBody, nBody, &nFailCode, &failure);
        }
        if (nFailCode != 0) {
            release();
            Fail(nFailCode, "%s", failure.c_str());
            return;
        }
        // Summed anew from the queue, because the packet may have filled it from the head or put a
        // refused block back.
        m_nPendingBytes = 0;
        for (const Block& block : m_pending)
            m_nPendingBytes += block.nLength;
        NotifyProgress();
    }
    release();
    // A window of 0 would never send again: one request may always be out.
    const DWORD nWindow = std::max<DWORD>(m_nRateControl, 1);
    // Limits the requests without an answer. With a window of 4, 10 sent and 6 answered give 10 <
    // 10 and nothing goes out; the seventh answer lets the next one go. After the commit m_fd is
    // -1, which stops all further sending.
    if (m_nUploadId != 0 && m_fd >= 0 && m_nSent < nWindow + m_nAnswered) {
        SendNextBlock(pPeer);
    }
}

// Sends the first queued block, or the commit when nothing is left. The block is read straight
// into the request's body, so no buffer of its own is needed.
void CTAJob_TFSUpLoadEx::SendNextBlock(CTAPeer* pPeer) {
    constexpr DWORD kOption = sizeof(kNameBlock);
    static_assert(sizeof(kNameBlock) == sizeof(kNameCommit), "one option length");
    const bool bBlock = !m_pending.empty();
    // The commit waits for the blocks in flight, because one of them may still be refused and have
    // to be sent again.
    if (!bBlock && !m_inFlight.empty()) return;
    CTAIdentity* pId = GetTAClient() != nullptr ? GetTAClient()->GetIdentity() : nullptr;
    const int nCipher = bBlock || pId == nullptr ? 0 : pId->m_bEncryptLv;
    const DWORD nBody =
        bBlock ? tafile::kBlockPrefix + m_pending.front().nLength : tafile::kCommitBody;
    // Both names take 18 bytes with their NUL, so one option length serves either; the assertion
    // above guards this if a name is changed.
    const Request request = BuildRequest(pPeer, kCmdCall, TACipherModeOf(nCipher),
                                         bBlock ? kNameBlock : kNameCommit, kOption, nBody);
    if (request.eFault == RequestFault::kOptionRoom) {
        Fail(kTACodeTooLarge, "%s", kTATextTooLarge);
        return;
    }
    if (request.pTrans == nullptr) {
        Fail(kTACodeNoTransaction, "%s", kTextUploadFailed);
        return;
    }
    SKEP_TRANSACTION* pTrans = request.pTrans;
    BYTE* pBody = request.pBody;
    if (!bBlock) {
        Put64(pBody, m_nUploadId);
        // Tells OnAnswer how to read the next answer. Closing the file along with it keeps a
        // second commit from being sent.
        m_bCommitSent = true;
        CloseFile();
        SendTransaction(pTrans, pPeer, 0);
        return;
    }
    Block block = m_pending.front();
    tafile::BuildBlockPrefix(pBody, m_nUploadId, block.nIndex, block.nLength);
    if (!ReadAt(m_fd, pBody + tafile::kBlockPrefix, block.nLength, block.nOffset)) {
        // The transaction was built but not sent, so it must be given back here. The block is
        // still at the head of the queue, as it is removed only after a good read.
        pPeer->FreeTransaction(pTrans);
        Fail(kTACodeFailed, "%s", "fread failed");
        return;
    }
    m_pending.pop_front();
    m_nPendingBytes -= block.nLength;
    // The id is known only now that the request exists. It has to be in the list before sending,
    // since TakeAnswer looks the block up by it.
    block.nTransId = pTrans->nTransId;
    m_inFlight.push_back(block);
    m_nSent += 1;
    TALogPrintf(kTALogDebug, "CTAJob_TFSUpLoad<0x%p>:\tSend Fragment=%u, Send Size=%u",
                static_cast<void*>(this), static_cast<unsigned>(block.nIndex),
                static_cast<unsigned>(block.nLength));
    SendTransaction(pTrans, pPeer, SKEPF_NO_ENCRYPT);
}

// CTAJob_TFSUpLoad.

CTAJob_TFSUpLoad::CTAJob_TFSUpLoad() {
    m_strName = kNameHead;
    m_bComposite = false;
    m_bNoEncrypt = true;
    TALogPrintf(kTALogDebug, "CTAJob_TFSUpLoad(),0x%p", static_cast<void*>(this));
}

CTAJob_TFSUpLoad::~CTAJob_TFSUpLoad() {
    ReleaseFile();
    RestoreFilter();
    TALogPrintf(kTALogDebug, "~CTAJob_TFSUpLoad(),0x%p", static_cast<void*>(this));
}

void CTAJob_TFSUpLoad::_set(const char* pszKey, va_list args) {
    if (IsKey(pszKey, "TFSParam")) {
        m_strRemote = tafile::RemotePath(va_arg(args, const char*));
        const char* psz = va_arg(args, const char*);
        m_strLocal = psz != nullptr ? psz : "";
        m_bCover = static_cast<BYTE>(va_arg(args, int)) != 0;
        // Marks the job that opens the chain. The jobs FilterChain makes for blocks and commit are
        // not given this key; they send the body that was set for them.
        m_bContinuation = false;
    } else if (IsKey(pszKey, "TFSParamCover")) {
        m_bCover = static_cast<BYTE>(va_arg(args, int)) != 0;
    } else if (!SetPathKey(pszKey, args)) {
        CTAJob_InetTQL::_set(pszKey, args);
    }
}

// Ends the reading side of the chain. FilterChain takes a closed file or a missing buffer as the
// sign that nothing more is to be sent. Repeated calls find -1 and null and do nothing.
void CTAJob_TFSUpLoad::ReleaseFile() {
    CloseFd(&m_fd);
    delete[] m_pBlockBuffer;
    m_pBlockBuffer = nullptr;
}

// Puts back the filter that was in place before the upload. The flag is cleared first, so the call
// from the destructor does nothing after an earlier one from FilterChain.
void CTAJob_TFSUpLoad::RestoreFilter() {
    if (!m_bFilterInstalled) return;
    m_bFilterInstalled = false;
    CTAClient* pClient = GetTAClient();
    if (pClient == nullptr) return;
    pClient->RemoveJobFilter(RTCLASS(CTAJob_TFSUpLoad));
    PFN_JOBFILTERPROC pfnOld = nullptr;
    void* pOldValue = nullptr;
    pClient->SwapJobFilterProc(m_pfnSaved, m_pSavedValue, &pfnOld, &pOldValue);
    // Another chain installed after this one keeps its place.
    if (pfnOld != &FilterChain || pOldValue != this)
        pClient->SwapJobFilterProc(pfnOld, pOldValue, nullptr, nullptr);
}

// The first job opens and digests the file, installs the filter and sends the head; a continuation
// just sends its body. The filter must be in place before the head goes out, since it is what
// turns the finished head into the first block.
void CTAJob_TFSUpLoad::OnExecute() {
    if (m_bContinuation) {
        CTAJob_InetTQL::OnExecute();  // the body the chain set
        return;
    }
    m_fd = OpenRegularForReading(LocalPathUtf8());
    if (m_fd < 0) {
        Fail(kTACodeFailed, "%s", kTextUploadFailed);
        return;
    }
    auto* pClient = dynamic_cast<CTAClientMC*>(GetTAClient());
    if (m_pEngine == nullptr || pClient == nullptr) {
        Fail(kTACodeFailed, "%s", "Client is NULL");
        return;
    }
    // The segment must be larger than 2557 bytes, so 2558 is the smallest that passes. Unlike
    // CTAJob_TFSUpLoadEx, this class then uses a fixed block size.
    if (m_pEngine->m_nReqSegmentSize <= kSmallestChainBuffer) {
        Fail(kTACodeFailed, "%s", "ReqBufSize is illegal");
        return;
    }
    m_nBlockSize = kChainBlock;
    m_nFileSize = SizeOf(m_fd);
    char szDigest[tafile::kDigestText + 1];
    if (!DigestOf(m_fd, m_nFileSize, szDigest)) {
        Fail(kTACodeFailed, "%s", kTextUploadFailed);
        return;
    }
    BYTE abBody[tafile::kHeadBody];
    tafile::BuildHeadBody(abBody, m_bCover, m_strRemote.c_str(), szDigest, m_nFileSize,
                          static_cast<DWORD>(CeilDiv(m_nFileSize, m_nBlockSize)), 0);
    // One chain per client: the client keeps a single chain's first job.
    PFN_JOBFILTERPROC pfnOld = nullptr;
    void* pOldValue = nullptr;
    pClient->SwapJobFilterProc(&FilterChain, this, &pfnOld, &pOldValue);
    // Finding FilterChain already installed means another upload is under way on this client. Its
    // entry is put back unchanged and this job fails. m_bFilterInstalled is still false, so
    // RestoreFilter will not disturb the running chain.
    if (pfnOld == &FilterChain) {
        pClient->SwapJobFilterProc(pfnOld, pOldValue, nullptr, nullptr);
        Fail(kTACodeFailed, "%s", kTextUploadFailed);
        return;
    }
    m_pfnSaved = pfnOld;
    m_pSavedValue = pOldValue;
    m_bFilterInstalled = true;
    pClient->AddJobFilter(RTCLASS(CTAJob_TFSUpLoad));
    SendCall(abBody, sizeof(abBody));
}

// A continuation checks just for a refusal. The first job takes the upload id from the head's
// answer and prepares the buffer the whole chain shares.
void CTAJob_TFSUpLoad::OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    CTAJob_InetTQL::OnAnswer(pPeer, pTrans);
    if (IsCompleted() || !m_bAnswerDone) return;
    const bool bGood = m_pBody != nullptr && m_nBody > 0 && m_pBody[0] == 0;
    if (m_bContinuation) {
        // A block or the commit the server refused.
        if (m_pBody != nullptr && m_nBody > 0 && !bGood)
            Fail(kTACodeFailed, "%s", kTextUploadFailed);
        return;
    }
    if (!m_bHeadPending) return;
    m_bHeadPending = false;
    // The id lies at bytes 1 to 8, so at least 9 bytes are needed.
    if (!bGood || m_nBody <= 8) {
        Fail(kTACodeFailed, "%s", kTextUploadFailed);
        return;
    }
    m_nUploadId = Get64(m_pBody + 1);
    // The 18 bytes of the block prefix and a full block fit, with one byte to spare. The commit
    // body is built in the same buffer.
    m_pBlockBuffer = new (std::nothrow) BYTE[m_nBlockSize + 19];
    if (m_pBlockBuffer == nullptr) Fail(kTACodeNoTransaction, "%s", kTextUploadFailed);
}

// Runs with the upload's first job as pUserValue and a finished job as pJob, and decides what
// follows. 0 with *ppNextJob set continues the chain, 0 without it ends it, and another value
// reports a failure or, as kTAChainPass, that the job is not this chain's concern.
int CTAJob_TFSUpLoad::FilterChain(void* pUserValue, qim::verav::IJob* pJob,
                                  qim::verav::IJob** ppNextJob) {
    auto* pUpload = static_cast<CTAJob_TFSUpLoad*>(pUserValue);
    CTAEngineBase* pEngine = pUpload->GetEngine();
    CTAClient* pClient = pUpload->GetTAClient();
    if (pEngine == nullptr || pClient == nullptr) return kTACodeFailed;
    if (dynamic_cast<CTAClientMC*>(pClient) == nullptr) {
        pUpload->Fail(kTACodeFailed, "%s", "Client is NULL");
        return kTACodeFailed;
    }
    const char* pszClass = nullptr;
    pJob->Get("ObjClsName", &pszClass);
    if (pszClass == nullptr) return kTACodeFailed;
    auto* pDone = dynamic_cast<CTAJob_TFSUpLoad*>(pJob);
    // Jobs of other classes, and uploads of no chain of this job, go on.
    if (pDone == nullptr || (pDone != pUpload && pDone->m_pChainOwner != pUpload)) {
        if (pUpload->m_pfnSaved != nullptr)
            return pUpload->m_pfnSaved(pUpload->m_pSavedValue, pJob, ppNextJob);
        return kTAChainPass;
    }
    int nErrType = 0;
    pJob->Get("ErrType", &nErrType);
    // A failed head, block or commit ends the chain with its own error type. File, buffer and
    // filter are given back before returning.
    if (nErrType != 0) {
        pUpload->ReleaseFile();
        pUpload->RestoreFilter();
        return nErrType;
    }
    // The normal end: the file was closed when the commit was made, so the job finishing now is
    // that commit. A head whose buffer could not be had ends here as well.
    if (pUpload->m_fd < 0 || pUpload->m_pBlockBuffer == nullptr) {
        pUpload->RestoreFilter();
        pUpload->PointOption(nullptr, 0);
        pUpload->PointBody(nullptr, 0);
        return 0;
    }
    auto* pNext = dynamic_cast<CTAJob_TFSUpLoad*>(
        pEngine->NewJobOfClass(pClient, RTCLASS(CTAJob_TFSUpLoad), 0));
    if (pNext == nullptr) {
        pUpload->ReleaseFile();
        pUpload->RestoreFilter();
        return kTACodeNoTransaction;
    }
    // Without this mark the filter would not recognise the job when it finishes and would pass it
    // on as a stranger.
    pNext->m_pChainOwner = pUpload;
    BYTE* pBuffer = pUpload->m_pBlockBuffer;
    // Never more than the size announced in the head.
    const uint64_t nLeft = pUpload->m_nFileSize - pUpload->m_nBytesSent;
    // With a block size of 2000, a file of 5000 bytes gives 2000, 2000, 1000 and then 0. At 0
    // nothing is read, nRead stays 0 and the commit follows.
    const DWORD nWant = static_cast<DWORD>(std::min<uint64_t>(pUpload->m_nBlockSize, nLeft));
    ssize_t nRead = 0;
    if (nWant > 0) {
        do {
            nRead = pread(pUpload->m_fd, pBuffer + tafile::kBlockPrefix, nWant,
                          static_cast<off_t>(pUpload->m_nBytesSent));
        } while (nRead < 0 && errno == EINTR);
    }
    if (nRead > 0) {
        const DWORD n = static_cast<DWORD>(nRead);
        // The length is what was really read, not what was asked for, so a short read gives a
        // smaller block and the next one starts right behind it.
        tafile::BuildBlockPrefix(pBuffer, pUpload->m_nUploadId, pUpload->m_nNextBlock++, n);
        pNext->m_strName = kNameBlock;
        pNext->SetBody(pBuffer, static_cast<int>(tafile::kBlockPrefix + n));
        pUpload->m_nBytesSent += n;
    } else if (nRead == 0 && pUpload->m_nBytesSent == pUpload->m_nFileSize) {
        Put64(pBuffer, pUpload->m_nUploadId);
        pNext->m_strName = kNameCommit;
        pNext->SetBody(pBuffer, static_cast<int>(tafile::kCommitBody));
        // Frees the buffer pBuffer leads to, so the commit body has to be set before this. The
        // closed file tells the next call that the commit was the last job.
        pUpload->ReleaseFile();
    } else {
        // The file shrank or stopped reading while it was sent.
        pNext->_release();
        // The job that just finished had succeeded, so the failure is written into it; otherwise
        // the upload would end without an error to read.
        if (auto* pLast = dynamic_cast<CTAOriginJob*>(pJob))
            pLast->SetErrorFields(kTAErrClient, kTACodeFailed, kTextUploadFailed);
        pUpload->ReleaseFile();
        pUpload->RestoreFilter();
        return kTACodeFailed;
    }
    *ppNextJob = pNext->ToIJob();
    return 0;
}
