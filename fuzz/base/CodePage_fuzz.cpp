// Every converter over arbitrary bytes, into targets of every small size:
// nothing may be written past a target or read past the input.
#include <cstdint>
#include <vector>

#include "base/clib/CodePage.h"
#include "base/str/ClibStr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096 * 3) return 0;
    // The first byte picks the target size; the rest is the text.
    int nCap = data[0] % 64;
    const char* psz = reinterpret_cast<const char*>(data + 1);
    int nLen = static_cast<int>(size - 1);
    if (nLen == 0) return 0;

    std::vector<WCHAR> units(static_cast<size_t>(nCap) + 1);
    std::vector<char> bytes(static_cast<size_t>(nCap) + 1);
    clibGbkToUcs2(psz, nLen, units.data(), nCap);
    clibUtf8ToUcs2(psz, nLen, units.data(), nCap);
    clibGbkToUtf8(psz, nLen, bytes.data(), nCap);
    clibUtf8ToGbk(psz, nLen, bytes.data(), nCap);

    std::vector<WCHAR> wide(static_cast<size_t>(nLen) / 2 + 1);
    for (size_t i = 0; i + 1 < wide.size(); ++i) {
        wide[i] = static_cast<WCHAR>(data[1 + 2 * i] | data[2 + 2 * i] << 8);
    }
    int nUnits = static_cast<int>(wide.size()) - 1;
    clibUcs2ToUtf8(wide.data(), nUnits, bytes.data(), nCap);
    clibUcs2ToGbk(wide.data(), nUnits, bytes.data(), nCap);

    for (UINT cp : {936u, 65001u}) {
        std::vector<char> out(static_cast<size_t>(nCap) + 1);
        clibConvertCodePageEx(psz, nLen, cp, out.data(), nCap + 1, cp == 936 ? 65001 : 936);
    }
    TClibStr s;
    s.AssignFromUTF8(psz, nLen, 936);
    TClibStr w(wide.data(), nUnits);
    return 0;
}
