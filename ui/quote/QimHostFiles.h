// Files of the quote host over a quote channel: the file information (4629:
// the length and MD5 text) and the file parts (4631) as request bodies and
// answer readers, the test whether a local copy is the host's file, and the
// state of one file fetched in parts. Every answer field goes through the
// bounded reads, so a short or hostile body gives zeros or a failed part,
// never a read outside the body.
//
// Stateless functions: any thread may call them. A CHostFileFetch is used by
// one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace qimhostfile {

constexpr int16_t kFuncFileInfo = 4629;
constexpr int16_t kFuncFilePart = 4631;
constexpr size_t kFileNameField = 100;
constexpr uint32_t kFilePartMax = 30000;
// A host file above this is not fetched: no file a client asks for comes
// near it.
constexpr int64_t kFileLenMax = 64 * 1024 * 1024;

struct FileInfoAnswer {
    int32_t nLength = 0;
    uint8_t nDigestFlag = 0;
    std::string strDigest;  // up to a zero byte or the body's end
};
FileInfoAnswer ReadFileInfo(std::span<const uint8_t> body);

struct FilePartAnswer {
    bool bOk = false;  // result 1 and a length that fits the body
    std::string bytes;
};
FilePartAnswer ReadFilePart(std::span<const uint8_t> body);

// Request bodies; empty when the name does not fit its field (99 bytes and
// the zero).
std::vector<uint8_t> FileLenReq(const std::string& strFile);
std::vector<uint8_t> FilePartReq(const std::string& strFile, uint32_t nPos, uint32_t nWant);

// Whether the file at strPath is the host's file of the answer: a regular
// file that opens, of the answer's length, and with the answer's digest
// unless the host sends none (flag 0 or an empty text). fnMd5 gives a
// file's MD5 as hexadecimal text; it is asked only when the size matches.
bool IsCurrentFile(const std::string& strPath, const FileInfoAnswer& info,
                   const std::function<std::string(const std::string&)>& fnMd5);

// One file fetched in parts: the bytes still due and the bytes so far.
class CHostFileFetch {
public:
    enum class EStep {
        kFailed,     // the host's part failed (its result, or a length beyond the body)
        kMalformed,  // more bytes than are due, or none while some are due
        kMore,       // ask for the part at Pos() of Want() bytes
        kDone,       // Data() holds the whole file
    };

    // Starts over for a file of nLength bytes; false (and idle) for a
    // length outside 1 to kFileLenMax.
    bool Start(int32_t nLength);
    // The part's answer. Every step but kMore leaves the fetch idle; the
    // data of a kDone stay until Clear or the next Start.
    EStep Take(std::span<const uint8_t> body);
    void Clear();

    bool Active() const { return m_bActive; }
    uint32_t Left() const { return m_nLeft; }
    uint32_t Pos() const { return static_cast<uint32_t>(m_data.size()); }
    uint32_t Want() const { return m_nLeft < kFilePartMax ? m_nLeft : kFilePartMax; }
    const std::vector<uint8_t>& Data() const { return m_data; }

private:
    bool m_bActive = false;
    uint32_t m_nLeft = 0;
    std::vector<uint8_t> m_data;
};

}  // namespace qimhostfile
