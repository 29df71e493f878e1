#include "SessionManager/UnzipFileEx.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace qim::mobile {

namespace {

constexpr size_t kMaxName = 255;  // longer names are refused (-102)

// minizip's low-level calls over our input object: the object is already
// open, so "open" hands it back and "close" leaves it to its owner.
voidpf ZCALLBACK InputOpen(voidpf opaque, const void*, int) {
    return opaque;
}

uLong ZCALLBACK InputRead(voidpf, voidpf stream, void* buf, uLong size) {
    return static_cast<CUnzipFileEx::CStdInFile*>(stream)->Read(buf, static_cast<uint32_t>(size));
}

uLong ZCALLBACK InputWrite(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T ZCALLBACK InputTell(voidpf, voidpf stream) {
    return static_cast<CUnzipFileEx::CStdInFile*>(stream)->Tell();
}

long ZCALLBACK InputSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* pInput = static_cast<CUnzipFileEx::CStdInFile*>(stream);
    uint64_t nBase = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
        nBase = pInput->Tell();
    } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
        nBase = pInput->GetLength();
    } else if (origin != ZLIB_FILEFUNC_SEEK_SET) {
        return -1;
    }
    return pInput->Seek(nBase + offset) ? 0 : -1;
}

int ZCALLBACK InputClose(voidpf, voidpf) {
    return 0;
}

int ZCALLBACK InputError(voidpf, voidpf) {
    return 0;
}

time_t DosDateToTime(uint32_t nDosDate) {
    struct tm t = {};
    t.tm_sec = static_cast<int>(2 * (nDosDate & 0x1F));
    t.tm_min = static_cast<int>((nDosDate >> 5) & 0x3F);
    t.tm_hour = static_cast<int>((nDosDate >> 11) & 0x1F);
    t.tm_mday = static_cast<int>((nDosDate >> 16) & 0x1F);
    t.tm_mon = static_cast<int>((nDosDate >> 21) & 0x0F) - 1;
    t.tm_year = static_cast<int>(((nDosDate >> 25) & 0x7F) + 80);
    t.tm_isdst = -1;
    return mktime(&t);
}

}  // namespace

// ---- CStdInFile -------------------------------------------------------------

bool CUnzipFileEx::CStdInFile::Open(const char* pszPath, bool bMemory) {
    Close();
    if (pszPath == nullptr || std::strlen(pszPath) >= sizeof(m_szPath)) return false;
    std::strcpy(m_szPath, pszPath);
    m_pFile = std::fopen(pszPath, "rb");
    if (m_pFile == nullptr) return false;
    if (bMemory) {
        struct stat st;
        if (fstat(fileno(m_pFile), &st) == 0 && st.st_size >= 0) {
            const uint64_t nLength = static_cast<uint64_t>(st.st_size);
            m_pMemory = new (std::nothrow) unsigned char[nLength + 1];
            if (m_pMemory != nullptr) {
                size_t nRead = std::fread(m_pMemory, 1, nLength, m_pFile);
                if (nRead == nLength) {
                    m_nSize = nLength;
                } else {
                    // Not readable whole: the stream serves.
                    delete[] m_pMemory;
                    m_pMemory = nullptr;
                }
            }
        }
        std::fseek(m_pFile, 0, SEEK_SET);
    }
    m_nPos = 0;
    return true;
}

void CUnzipFileEx::CStdInFile::Close() {
    if (m_pFile != nullptr) std::fclose(m_pFile);
    m_pFile = nullptr;
    delete[] m_pMemory;
    m_pMemory = nullptr;
    m_nPos = 0;
    m_nSize = 0;
}

uint32_t CUnzipFileEx::CStdInFile::Read(void* pBuffer, uint32_t nCount) {
    if (m_pMemory != nullptr) {
        if (m_nPos >= m_nSize) return 0;
        uint64_t n = std::min<uint64_t>(nCount, m_nSize - m_nPos);
        std::memcpy(pBuffer, m_pMemory + m_nPos, n);
        m_nPos += n;
        return static_cast<uint32_t>(n);
    }
    if (m_pFile == nullptr) return 0;
    return static_cast<uint32_t>(std::fread(pBuffer, 1, nCount, m_pFile));
}

bool CUnzipFileEx::CStdInFile::Seek(uint64_t nOffset) {
    if (m_pMemory != nullptr) {
        m_nPos = nOffset;
        return true;
    }
    if (m_pFile == nullptr) return false;
    return fseeko(m_pFile, static_cast<off_t>(nOffset), SEEK_SET) == 0;
}

uint64_t CUnzipFileEx::CStdInFile::Tell() const {
    if (m_pMemory != nullptr) return m_nPos;
    if (m_pFile == nullptr) return 0;
    off_t n = ftello(m_pFile);
    return n < 0 ? 0 : static_cast<uint64_t>(n);
}

uint64_t CUnzipFileEx::CStdInFile::GetLength() const {
    if (m_pMemory != nullptr) return m_nSize;
    if (m_pFile == nullptr) return 0;
    struct stat st;
    if (fstat(fileno(m_pFile), &st) != 0 || st.st_size < 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

bool CUnzipFileEx::CStdInFile::Write(const void* pData, uint32_t nCount) {
    if (m_pMemory != nullptr) {
        if (m_nPos >= m_nSize) return nCount == 0;
        uint64_t n = std::min<uint64_t>(nCount, m_nSize - m_nPos);
        std::memcpy(m_pMemory + m_nPos, pData, n);
        m_nPos += n;
        return n == nCount;
    }
    if (m_pFile == nullptr) return false;
    return std::fwrite(pData, 1, nCount, m_pFile) == nCount;
}

// ---- CUnzipFileEx ---------------------------------------------------------

CUnzipFileEx::CUnzipFileEx() = default;

CUnzipFileEx::CUnzipFileEx(const char* pszPath) {
    Open(pszPath, false);
}

CUnzipFileEx::~CUnzipFileEx() {
    Close();
}

bool CUnzipFileEx::Open(const char* pszPath, bool bMemory) {
    if (m_hZip != nullptr || !m_input.IsClosed()) return false;
    if (pszPath == nullptr) {
        m_nLastError = kUnzipBadParam;
        return false;
    }
    if (!m_input.Open(pszPath, bMemory)) return false;
    zlib_filefunc64_def funcs = {InputOpen, InputRead,  InputWrite, InputTell,
                                 InputSeek, InputClose, InputError, &m_input};
    // minizip finds and checks the end record, the bytes before the archive
    // included; a file it cannot read as an archive is damaged.
    m_hZip = unzOpen2_64(pszPath, &funcs);
    if (m_hZip == nullptr) {
        m_input.Close();
        m_nLastError = kUnzipBadArchive;
        return false;
    }
    m_mapNames.clear();
    m_bResume = false;
    m_bIndexComplete = false;
    unz_global_info64 gi;
    m_bCurrent = unzGetGlobalInfo64(m_hZip, &gi) == UNZ_OK && gi.number_entry > 0 &&
                 unzGoToFirstFile(m_hZip) == UNZ_OK;
    m_nLastError = 0;
    return true;
}

void CUnzipFileEx::Close() {
    if (m_hZip != nullptr) {
        if (m_bEntryOpen) unzCloseCurrentFile(m_hZip);
        unzClose(m_hZip);
    }
    m_hZip = nullptr;
    m_bEntryOpen = false;
    m_bCurrent = false;
    m_input.Close();
}

bool CUnzipFileEx::GoToFirstFile() {
    if (m_hZip == nullptr) {
        m_nLastError = kUnzipBadParam;
        return false;
    }
    int nErr = unzGoToFirstFile(m_hZip);
    m_bCurrent = nErr == UNZ_OK;
    if (nErr != UNZ_OK && nErr != UNZ_END_OF_LIST_OF_FILE) m_nLastError = kUnzipBadArchive;
    return m_bCurrent;
}

bool CUnzipFileEx::GoToNextFile() {
    if (m_hZip == nullptr || !m_bCurrent) {
        m_nLastError = kUnzipBadParam;
        return false;
    }
    int nErr = unzGoToNextFile(m_hZip);
    m_bCurrent = nErr == UNZ_OK;
    if (nErr != UNZ_OK && nErr != UNZ_END_OF_LIST_OF_FILE) m_nLastError = kUnzipBadArchive;
    return m_bCurrent;
}

bool CUnzipFileEx::CurrentPos(EntryPos& pos) {
    unz64_file_pos p;
    if (!m_bCurrent || unzGetFilePos64(m_hZip, &p) != UNZ_OK) return false;
    pos.nOffset = p.pos_in_zip_directory;
    pos.nNumber = p.num_of_file;
    return true;
}

bool CUnzipFileEx::GoTo(const EntryPos& pos) {
    unz64_file_pos p;
    p.pos_in_zip_directory = pos.nOffset;
    p.num_of_file = pos.nNumber;
    m_bCurrent = unzGoToFilePos64(m_hZip, &p) == UNZ_OK;
    return m_bCurrent;
}

bool CUnzipFileEx::WalkFor(const char* pszName) {
    int nErr;
    if (m_bResume) {
        // The resume point is the entry met last; the walk goes on after it.
        nErr = GoTo(m_resume) ? unzGoToNextFile(m_hZip) : UNZ_BADZIPFILE;
    } else {
        nErr = unzGoToFirstFile(m_hZip);
    }
    for (; nErr == UNZ_OK; nErr = unzGoToNextFile(m_hZip)) {
        m_bCurrent = true;
        char szName[kMaxName + 2];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_hZip, &info, szName, sizeof(szName), nullptr, 0, nullptr,
                                    0) != UNZ_OK)
            break;
        ++m_nRecordsWalked;
        EntryPos pos;
        if (!CurrentPos(pos)) break;
        m_resume = pos;
        m_bResume = true;
        if (info.size_filename < sizeof(szName)) {
            m_mapNames[szName] = pos;
            if (pszName != nullptr && std::strcmp(szName, pszName) == 0) return true;
        }
    }
    if (nErr == UNZ_END_OF_LIST_OF_FILE) {
        m_bIndexComplete = true;
    } else {
        m_nLastError = kUnzipBadArchive;
    }
    return false;
}

bool CUnzipFileEx::LocateFile(const char* pszName) {
    if (m_hZip == nullptr || pszName == nullptr || std::strlen(pszName) > kMaxName) {
        m_nLastError = kUnzipBadParam;
        return false;
    }
    if (!m_bCurrent) return false;
    auto it = m_mapNames.find(pszName);
    if (it != m_mapNames.end()) return GoTo(it->second);
    if (m_bIndexComplete) return false;
    EntryPos before;
    bool bBefore = CurrentPos(before);
    if (WalkFor(pszName)) return true;
    // Not there: the entry current before the call stays current.
    if (bBefore) GoTo(before);
    return false;
}

bool CUnzipFileEx::BuildIndex() {
    if (m_hZip == nullptr) {
        m_nLastError = kUnzipBadParam;
        return false;
    }
    EntryPos before;
    bool bBefore = CurrentPos(before);
    if (!m_bIndexComplete) WalkFor(nullptr);
    if (bBefore) {
        GoTo(before);
    } else {
        m_bCurrent = false;
    }
    return m_bIndexComplete;
}

bool CUnzipFileEx::GetCurrentFileInfo(FileInfo* pInfo, char* pszName, uint32_t nNameSize,
                                      void* pExtra, uint32_t nExtraSize, char* pszComment,
                                      uint32_t nCommentSize) {
    if (m_hZip == nullptr || !m_bCurrent) {
        m_nLastError = kUnzipBadParam;
        return false;
    }
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(m_hZip, &info, pszName, nNameSize, pExtra, nExtraSize, pszComment,
                                nCommentSize) != UNZ_OK) {
        m_nLastError = kUnzipBadArchive;
        return false;
    }
    if (pInfo != nullptr) {
        pInfo->nVersion = static_cast<uint16_t>(info.version);
        pInfo->nVersionNeeded = static_cast<uint16_t>(info.version_needed);
        pInfo->nFlag = static_cast<uint16_t>(info.flag);
        pInfo->nMethod = static_cast<uint16_t>(info.compression_method);
        pInfo->nDosDate = static_cast<uint32_t>(info.dosDate);
        pInfo->nCrc = static_cast<uint32_t>(info.crc);
        pInfo->nCompressedSize = info.compressed_size;
        pInfo->nUncompressedSize = info.uncompressed_size;
        pInfo->nNameLength = static_cast<uint16_t>(info.size_filename);
        pInfo->nExtraLength = static_cast<uint16_t>(info.size_file_extra);
        pInfo->nCommentLength = static_cast<uint16_t>(info.size_file_comment);
        pInfo->nDiskStart = static_cast<uint16_t>(info.disk_num_start);
        pInfo->nInternalAttr = static_cast<uint16_t>(info.internal_fa);
        pInfo->nExternalAttr = static_cast<uint32_t>(info.external_fa);
        pInfo->tModified = DosDateToTime(pInfo->nDosDate);
    }
    return true;
}

uint64_t CUnzipFileEx::GetCurrentFileSize() {
    unz_file_info64 info;
    if (m_hZip == nullptr || !m_bCurrent ||
        unzGetCurrentFileInfo64(m_hZip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return 0;
    return info.uncompressed_size;
}

bool CUnzipFileEx::OpenCurrentFile() {
    if (m_hZip == nullptr || !m_bCurrent) {
        m_nLastError = kUnzipBadParam;
        return false;
    }
    if (m_bEntryOpen) CloseCurrentFile();
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(m_hZip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        (info.compression_method != 0 && info.compression_method != Z_DEFLATED)) {
        m_nLastError = kUnzipBadArchive;
        return false;
    }
    if (unzOpenCurrentFile(m_hZip) != UNZ_OK) {
        m_nLastError = kUnzipBadArchive;
        return false;
    }
    m_bEntryOpen = true;
    return true;
}

int CUnzipFileEx::ReadCurrentFile(void* pBuffer, uint32_t nSize) {
    if (m_hZip == nullptr || !m_bEntryOpen) {
        m_nLastError = kUnzipBadParam;
        return -1;
    }
    if (pBuffer == nullptr || nSize == 0) return 0;
    // minizip's reads are counted in a signed int.
    if (nSize > 0x7FFFFFFF) nSize = 0x7FFFFFFF;
    return unzReadCurrentFile(m_hZip, pBuffer, nSize);
}

bool CUnzipFileEx::CloseCurrentFile() {
    if (m_hZip == nullptr || !m_bEntryOpen) {
        m_nLastError = kUnzipBadParam;
        return false;
    }
    m_bEntryOpen = false;
    int nErr = unzCloseCurrentFile(m_hZip);
    if (nErr == UNZ_CRCERROR) {
        m_nLastError = kUnzipCrcError;
        return false;
    }
    return nErr == UNZ_OK;
}

int CUnzipFileEx::GetLocalExtrafield(void* pBuffer, uint32_t nSize) {
    if (m_hZip == nullptr || !m_bEntryOpen) {
        m_nLastError = kUnzipBadParam;
        return -1;
    }
    return unzGetLocalExtrafield(m_hZip, pBuffer, nSize);
}

bool CUnzipFileEx::GetGlobalComment(char* pszComment, uint32_t nSize) {
    if (m_hZip == nullptr || pszComment == nullptr) {
        m_nLastError = kUnzipBadParam;
        return false;
    }
    return unzGetGlobalComment(m_hZip, pszComment, nSize) >= 0;
}

bool CUnzipFileEx::GetGlobalInfo(uint64_t* pnEntries, uint32_t* pnCommentLength) {
    unz_global_info64 gi;
    if (m_hZip == nullptr || unzGetGlobalInfo64(m_hZip, &gi) != UNZ_OK) {
        m_nLastError = kUnzipBadParam;
        return false;
    }
    if (pnEntries != nullptr) *pnEntries = gi.number_entry;
    if (pnCommentLength != nullptr) *pnCommentLength = static_cast<uint32_t>(gi.size_comment);
    return true;
}

int64_t CUnzipFileEx::Tell() {
    if (m_hZip == nullptr || !m_bEntryOpen) {
        m_nLastError = kUnzipBadParam;
        return -1;
    }
    return unztell64(m_hZip);
}

bool CUnzipFileEx::Eof() {
    if (m_hZip == nullptr || !m_bEntryOpen) {
        m_nLastError = kUnzipBadParam;
        return true;
    }
    return unzeof(m_hZip) == 1;
}

}  // namespace qim::mobile
