// An archive of arbitrary bytes read by the ZIP reader: opened from the
// stream or from memory, names located (the index walk), every entry read
// in pieces and closed. Nothing may crash or read outside the file.
//
// The first byte picks memory mode and the piece size; the rest is the
// archive as it lies on disk.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "SessionManager/UnzipFileEx.h"
#include "fuzz/FuzzFiles.h"

using qim::mobile::CUnzipFileEx;

namespace {

const std::string& ArchivePath() {
    static const std::string s_path = [] {
        const std::string dir = qimfuzz::MakeScratchFolder();
        return (dir.empty() ? std::string("/tmp/") : dir) + "a.zip";
    }();
    return s_path;
}

// Reads the open entry in pieces, at most 4 MB in all (an entry may claim
// far more).
void Drain(CUnzipFileEx& zip, uint32_t nPiece) {
    static char s_buffer[65536];
    size_t nTotal = 0;
    int n;
    while (nTotal < (4u << 20) && (n = zip.ReadCurrentFile(s_buffer, nPiece)) > 0)
        nTotal += static_cast<size_t>(n);
    zip.Tell();
    zip.Eof();
    zip.CloseCurrentFile();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1) return 0;
    const bool bMemory = (pData[0] & 1) != 0;
    const uint32_t nPiece = 1u + (pData[0] >> 1) * 509u;
    FILE* fp = std::fopen(ArchivePath().c_str(), "wb");
    if (fp == nullptr) return 0;
    std::fwrite(pData + 1, 1, nSize - 1, fp);
    std::fclose(fp);

    CUnzipFileEx zip;
    if (!zip.Open(ArchivePath().c_str(), bMemory)) return 0;
    uint64_t nEntries = 0;
    zip.GetGlobalInfo(&nEntries, nullptr);
    char szComment[64];
    zip.GetGlobalComment(szComment, sizeof(szComment));
    // Names of the first entries, then each looked up (index hits and walks).
    std::string names[8];
    int nNames = 0;
    int nWalked = 0;
    for (bool bOk = zip.GoToFirstFile(); bOk && nWalked < 4096; bOk = zip.GoToNextFile()) {
        ++nWalked;
        CUnzipFileEx::FileInfo info;
        char szName[300];
        char extra[64];
        if (!zip.GetCurrentFileInfo(&info, szName, sizeof(szName), extra, sizeof(extra), nullptr,
                                    0))
            break;
        if (nNames < 8) names[nNames++] = szName;
        if (zip.OpenCurrentFile()) {
            char local[32];
            zip.GetLocalExtrafield(local, sizeof(local));
            Drain(zip, nPiece);
        }
    }
    for (int i = nNames; i-- > 0;) {
        if (zip.LocateFile(names[i].c_str()) && zip.OpenCurrentFile()) Drain(zip, nPiece);
    }
    zip.LocateFile("missing/name");
    zip.BuildIndex();
    zip.Close();
    return 0;
}
