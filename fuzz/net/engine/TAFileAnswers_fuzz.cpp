// The file service's answer readers: the first byte picks the reader (the
// one-pass download header, the resumable one, a block packet, the upload
// head answer, the resume side file), the rest is the answer body or the
// side file. Every reader stays inside the bytes it is given.
#include <cstdint>
#include <vector>

#include "net/engine/families/TAFileJobs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    // A copy of exactly the body, so that a read past it is caught.
    std::vector<BYTE> body(data + 1, data + size);
    const BYTE* p = body.empty() ? nullptr : body.data();
    const DWORD n = static_cast<DWORD>(body.size());
    switch (data[0] % 5) {
        case 0:
        case 1: {
            tafile::DownloadHeader header;
            tafile::ReadDownloadHeader(p, n, data[0] % 5 == 1, &header);
            break;
        }
        case 2: {
            DWORD nIndex = 0, nLength = 0;
            const BYTE* pData = nullptr;
            if (tafile::ReadBlock(p, n, &nIndex, &nLength, &pData)) {
                BYTE b = 0;
                for (DWORD i = 0; i < nLength; ++i)
                    b = static_cast<BYTE>(b ^ pData[i]);
                volatile BYTE sink = b;
                (void)sink;
            }
            break;
        }
        case 3: {
            tafile::HeadAnswer answer;
            tafile::ReadHeadAnswer(p, n, &answer);
            break;
        }
        default: {
            tafile::ResumeRecord record;
            record.Load(p, n);
            // A record that loads names blocks inside the file it describes.
            if (record.nReceived != 0 &&
                (record.nBlockSize == 0 || record.nNextBlock >= record.nBlockCount ||
                 record.nReceived >= record.nFileSize)) {
                __builtin_trap();
            }
            break;
        }
    }
    return 0;
}
