// Heads of range answers: arbitrary bytes read as the downloader reads an
// answer's head (status, ETag or Last-Modified, Content-Range, Connection)
// and its Content-Length against the range asked for. Nothing may read
// outside the head, and no length beyond the range may pass.
//
// The first two bytes give the range length asked for (in KiB); the rest
// is the head.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "SessionManager/HttpDownFile.h"

using qim::mobile::CHttpDownFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 2) return 0;
    const int nRange = (pData[0] | pData[1] << 8) * 1024;
    const std::string head(reinterpret_cast<const char*>(pData + 2), nSize - 2);
    CHttpDownFile::Answer answer;
    CHttpDownFile::ParseHead(head, &answer);
    std::string text;
    const int nMax = nRange + qim::mobile::kDownHeadRoom;
    int nLength = CHttpDownFile::ContentLength(head, nMax, &text);
    if (nLength > nMax) std::abort();
    CHttpDownFile::HeaderValue(head, "X-Any");
    return 0;
}
