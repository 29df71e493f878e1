// Answers of the quote-file functions: arbitrary bytes read as a 4629
// answer (length and MD5 text) and as a 4631 block against a file of a
// given room, the block then copied as the service copies it. Nothing may
// read outside the answer or write outside the file's bytes.
//
// The first byte picks the room left in the file (its multiples of 1,000);
// the rest is the answer body.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/HQFileSvc.h"

using qim::mobile::CHQFileSvc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1) return 0;
    const int nRoom = pData[0] * 1000;
    const BYTE* pBody = pData + 1;
    const int nLength = static_cast<int>(nSize - 1);
    // An exact-size copy, so that a read past the answer is caught.
    std::vector<BYTE> body(pBody, pBody + nLength);
    int nFileLength = 0;
    std::string md5;
    CHQFileSvc::ReadFileInfo(body.data(), nLength, &nFileLength, &md5);
    const BYTE* pBlock = nullptr;
    int nBlock = 0;
    if (CHQFileSvc::ReadFileBlock(body.data(), nLength, nRoom, &pBlock, &nBlock)) {
        std::vector<BYTE> file(static_cast<size_t>(nRoom));
        if (nBlock > 0) std::memcpy(file.data(), pBlock, static_cast<size_t>(nBlock));
    }
    CHQFileSvc::IsCacheableName(std::string(reinterpret_cast<const char*>(pBody), nLength));
    return 0;
}
