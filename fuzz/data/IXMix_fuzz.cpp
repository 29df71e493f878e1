// An IX text from arbitrary bytes: read in place or copied (first byte, bit
// 0), written in every form, merged into a caller's buffer that already
// holds the same bytes, its cached fields saved and, last, split into the
// value table. Nothing may be read outside the bytes or written outside the
// buffers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/ix/WtCache.h"
#include "fuzz/data/IXFormsFuzz.h"

namespace {

void Merge(const CIXCommon& ix, ixfuzz::Input& input, bool bWithCallerText) {
    DWORD dwLength = bWithCallerText ? input.Size() + 1 : 0;
    DWORD dwCapacity = ix.GetMergeLength(dwLength);
    char* pBuffer = static_cast<char*>(std::malloc(dwCapacity > 0 ? dwCapacity : 1));
    if (pBuffer == nullptr) return;
    if (bWithCallerText) {
        std::memcpy(pBuffer, input.Data(), input.Size());
        pBuffer[input.Size()] = '\0';
    }
    DWORD dwBefore = dwLength;
    if (ix.MergeTo(pBuffer, dwCapacity, &dwLength)) {
        ixfuzz::Check(dwLength <= dwCapacity && dwLength >= 1 && pBuffer[dwLength - 1] == '\0');
    } else {
        ixfuzz::Check(dwLength == dwBefore);
    }
    std::free(pBuffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > ixfuzz::kMaxInput) return 0;
    ixfuzz::Input input(data, size);
    CWtCache cache;
    BYTE abyCookies[128] = {};
    CIXCommon ix(&ixfuzz::Dict(), (data[0] & 2) ? &cache : nullptr);
    if (data[0] & 4) ix.SetCookiesBuffer(abyCookies, sizeof(abyCookies), 0);
    if (!ix.LoadFromMIX((data[0] & 1) != 0, "201", input.Data(), input.Size())) return 0;
    ixfuzz::WriteEverything(ix);
    Merge(ix, input, false);
    Merge(ix, input, true);
    ix.SaveCacheFields((data[0] & 8) != 0);
    if (ix.ConvertMatrix()) {
        for (DWORD r = 0; r <= ix.GetMatrixRowCount(); ++r) {
            for (DWORD c = 0; c <= ix.GetMatrixColCount(); ++c) {
                const char* p = ix.GetMatrixValue(r, c);
                if (p != nullptr) ixfuzz::Check(std::strlen(p) < ix.GetBufferCapacity() + 1);
            }
        }
    }
    return 0;
}
