// Every converter over arbitrary bytes, into targets of every small size:
// nothing may be written past a target or read past the input. GBK written
// from UTF-8 or UTF-16 holds whole characters only: every byte of 0x80 and
// above is a lead byte with its trail byte. UTF-8 written from GBK or UTF-16
// is valid: iconv reads it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/clib/CodePage.h"
#include "base/str/ClibStr.h"
#include "tests/support/IconvOracle.h"

namespace {

void CheckWholeGbk(const std::vector<char>& gbk, int nLength) {
    for (int i = 0; i < nLength; ++i) {
        unsigned char b = static_cast<unsigned char>(gbk[static_cast<size_t>(i)]);
        if (b < 0x80) continue;
        if (b == 0x80 || b == 0xFF || i + 1 >= nLength) abort();
        unsigned char trail = static_cast<unsigned char>(gbk[static_cast<size_t>(++i)]);
        if (trail < 0x40 || trail == 0xFF) abort();
    }
}

void CheckValidUtf8(const std::vector<char>& utf8, int nLength) {
    if (nLength < 0 || !iconvoracle::IsValidUtf8(std::string(utf8.data(), nLength))) abort();
}

}  // namespace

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

    // Whole conversions into a target of the counted size.
    std::vector<char> whole(static_cast<size_t>(clibUtf8ToGbk(psz, nLen, nullptr, 0)) + 1);
    CheckWholeGbk(whole, clibUtf8ToGbk(psz, nLen, whole.data(), static_cast<int>(whole.size())));
    whole.assign(static_cast<size_t>(clibUcs2ToGbk(wide.data(), nUnits, nullptr, 0)) + 1, 0);
    CheckWholeGbk(whole,
                  clibUcs2ToGbk(wide.data(), nUnits, whole.data(), static_cast<int>(whole.size())));
    whole.assign(static_cast<size_t>(clibGbkToUtf8(psz, nLen, nullptr, 0)) + 1, 0);
    CheckValidUtf8(whole, clibGbkToUtf8(psz, nLen, whole.data(), static_cast<int>(whole.size())));
    whole.assign(static_cast<size_t>(clibUcs2ToUtf8(wide.data(), nUnits, nullptr, 0)) + 1, 0);
    CheckValidUtf8(
        whole, clibUcs2ToUtf8(wide.data(), nUnits, whole.data(), static_cast<int>(whole.size())));
    // Character by character, as the XML writer steps through its pieces.
    for (int i = 0; i < nLen;) {
        clibCharBytes(936, psz + i, nLen - i);
        int n = clibCharBytes(65001, psz + i, nLen - i);
        i += n > 0 && n <= nLen - i ? n : nLen - i;
    }

    for (UINT cp : {936u, 65001u}) {
        std::vector<char> out(static_cast<size_t>(nCap) + 1);
        clibConvertCodePageEx(psz, nLen, cp, out.data(), nCap + 1, cp == 936 ? 65001 : 936);
        // Into UTF-8 from either: a character cut by the size leaves blanks.
        CheckValidUtf8(out, clibConvertCodePageEx(psz, nLen, cp, out.data(), nCap + 1, CP_UTF8));
    }
    TClibStr s;
    s.AssignFromUTF8(psz, nLen, 936);
    TClibStr w(wide.data(), nUnits);
    return 0;
}
