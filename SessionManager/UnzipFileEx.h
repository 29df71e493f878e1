// CUnzipFileEx: reads entries of a ZIP archive for the protected resource
// store, through a file stream or from a copy of the whole archive in
// memory. The walk, the checks and inflation are minizip's (over an input
// object of our own); on top of them the reader remembers where each entry
// name lies in the central directory, so a package queried many times by
// name is walked at most once. One object serves one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include <unzip.h>

namespace qim::mobile {

// Last-error codes of the reader.
enum {
    kUnzipBadParam = -102,    // invalid parameter, or no entry current or open
    kUnzipBadArchive = -103,  // damaged or unsupported archive or entry
    kUnzipCrcError = -105,    // CRC-32 mismatch after an entry was read to its end
};

class CUnzipFileEx {
public:
    // The input: a C stream opened "rb", or a copy of the whole file.
    class CStdInFile {
    public:
        CStdInFile() = default;
        ~CStdInFile() { Close(); }
        CStdInFile(const CStdInFile&) = delete;
        CStdInFile& operator=(const CStdInFile&) = delete;

        // Closes what was open and opens the file; with bMemory the whole
        // file is read into memory (reading goes through the stream when it
        // cannot be read whole). The stream stays open in both cases.
        bool Open(const char* pszPath, bool bMemory);
        void Close();
        bool IsClosed() const { return m_pFile == nullptr; }
        bool IsInMemory() const { return m_pMemory != nullptr; }
        const char* GetFilePath() const { return m_szPath; }
        // Bytes read (0 when nothing is open).
        uint32_t Read(void* pBuffer, uint32_t nCount);
        // From the start of the file.
        bool Seek(uint64_t nOffset);
        uint64_t Tell() const;
        uint64_t GetLength() const;
        // Into the memory copy (never past its end) or the stream; true when
        // all bytes were taken.
        bool Write(const void* pData, uint32_t nCount);

    private:
        char m_szPath[260] = "";  // at most 259 characters
        FILE* m_pFile = nullptr;
        unsigned char* m_pMemory = nullptr;
        uint64_t m_nPos = 0;
        uint64_t m_nSize = 0;
    };

    // The current entry's central record.
    struct FileInfo {
        uint16_t nVersion;
        uint16_t nVersionNeeded;
        uint16_t nFlag;
        uint16_t nMethod;
        uint32_t nDosDate;  // DOS date (high half) and time (low half)
        uint32_t nCrc;
        uint64_t nCompressedSize;
        uint64_t nUncompressedSize;
        uint16_t nNameLength;
        uint16_t nExtraLength;
        uint16_t nCommentLength;
        uint16_t nDiskStart;
        uint16_t nInternalAttr;
        uint32_t nExternalAttr;
        time_t tModified;  // the DOS date and time in local time
    };

    CUnzipFileEx();
    explicit CUnzipFileEx(const char* pszPath);
    ~CUnzipFileEx();
    CUnzipFileEx(const CUnzipFileEx&) = delete;
    CUnzipFileEx& operator=(const CUnzipFileEx&) = delete;

    // Fails when an input is already open or the file cannot be opened; a
    // damaged archive sets kUnzipBadArchive. The first entry becomes
    // current.
    bool Open(const char* pszPath, bool bMemory);
    void Close();
    bool IsClosed() const { return m_hZip == nullptr; }

    bool GoToFirstFile();
    bool GoToNextFile();
    // Makes the entry of exactly that name current (see the name index).
    bool LocateFile(const char* pszName);
    // Records every entry name, then returns to the entry current before.
    bool BuildIndex();
    bool GetCurrentFileInfo(FileInfo* pInfo, char* pszName, uint32_t nNameSize, void* pExtra,
                            uint32_t nExtraSize, char* pszComment, uint32_t nCommentSize);
    uint64_t GetCurrentFileSize();

    bool OpenCurrentFile();
    // Bytes read; -1 (kUnzipBadParam) without an open entry; 0 for no
    // buffer or size; a negative zlib code on an inflate error.
    int ReadCurrentFile(void* pBuffer, uint32_t nSize);
    // False with kUnzipCrcError when the entry was read to its end and its
    // CRC-32 differs.
    bool CloseCurrentFile();
    int GetLocalExtrafield(void* pBuffer, uint32_t nSize);
    bool GetGlobalComment(char* pszComment, uint32_t nSize);
    bool GetGlobalInfo(uint64_t* pnEntries, uint32_t* pnCommentLength);
    int64_t Tell();
    bool Eof();

    void SetLastError(int nCode) { m_nLastError = nCode; }
    int GetLastError() const { return m_nLastError; }
    bool IsInMemory() const { return m_input.IsInMemory(); }
    // Central records read by name searches so far (a walk of the whole
    // directory reads each record once).
    uint64_t GetRecordsWalked() const { return m_nRecordsWalked; }

private:
    struct EntryPos {
        uint64_t nOffset;  // of the central record
        uint64_t nNumber;  // from 0
    };

    bool CurrentPos(EntryPos& pos);
    bool GoTo(const EntryPos& pos);
    // Walks on from the resume point recording names; true when pszName
    // (null: none) was met, with that entry current.
    bool WalkFor(const char* pszName);

    CStdInFile m_input;
    unzFile m_hZip = nullptr;
    bool m_bCurrent = false;  // an entry is current
    bool m_bEntryOpen = false;
    int m_nLastError = 0;
    std::unordered_map<std::string, EntryPos> m_mapNames;
    bool m_bResume = false;  // a resume point is set
    EntryPos m_resume{0, 0};
    bool m_bIndexComplete = false;
    uint64_t m_nRecordsWalked = 0;
};

}  // namespace qim::mobile
