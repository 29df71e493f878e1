/*
 * Converts, packs, tests and cuts texts, and reads the security out of binary quote requests. Each
 * function works on its arguments and local buffers, with constant tables as the sole shared data,
 * and reports failure as an empty text or 0. The two Base64 functions form a pair, but the decoder
 * bounds its output by a multiple of its input, so a text that shrank further than that does not
 * come back.
 */
#include "SessionManager/HQHelpers.h"

#include <zlib.h>

#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "SessionManager/HQRecords.h"
#include "base/clib/Base64.h"

namespace qim::mobile {

// The initials of the level-2 characters (generated table).
extern const char g_szPinyinLevel2[kPinyinLevel2Count + 1];

namespace {

constexpr int kSmallText = 128;       // below it the buffers are three times the text
constexpr int kInflateFactor = 30;    // inflated bytes per Base64 character at most
constexpr int kSplitPieceMax = 4095;  // characters kept of one piece

// First character of each initial among the level-1 characters, as first
// byte x 100 + second byte so that the values follow code order.
struct PinyinRow {
    int nCode;
    char chLetter;
};
constexpr PinyinRow kPinyinLevel1[] = {
    {176 * 100 + 161, 'A'}, {176 * 100 + 197, 'B'}, {178 * 100 + 193, 'C'}, {180 * 100 + 238, 'D'},
    {182 * 100 + 234, 'E'}, {183 * 100 + 162, 'F'}, {184 * 100 + 193, 'G'}, {185 * 100 + 254, 'H'},
    {187 * 100 + 247, 'J'}, {191 * 100 + 166, 'K'}, {192 * 100 + 172, 'L'}, {194 * 100 + 232, 'M'},
    {196 * 100 + 195, 'N'}, {197 * 100 + 182, 'O'}, {197 * 100 + 190, 'P'}, {198 * 100 + 218, 'Q'},
    {200 * 100 + 187, 'R'}, {200 * 100 + 246, 'S'}, {203 * 100 + 250, 'T'}, {205 * 100 + 218, 'W'},
    {206 * 100 + 244, 'X'}, {209 * 100 + 185, 'Y'}, {212 * 100 + 209, 'Z'}};
constexpr int kLevel1First = 176 * 100 + 161;  // B0A1
constexpr int kLevel1Last = 215 * 100 + 249;   // D7F9
constexpr int kLevel2Lead = 0xD8;
constexpr int kLevel2Trail = 0xA1;
constexpr int kRowSize = 94;

// The initial of a double-byte character, or 0 when it has none.
char PinyinInitial(unsigned char b1, unsigned char b2) {
    // For trail bytes 161 to 254, a span of 94, the factor 100 keeps rows apart: 176,254 gives
    // 17854, below 177,161 with 17861.
    const int nCode = b1 * 100 + b2;
    if (nCode >= kLevel1First && nCode <= kLevel1Last) {
        char ch = 0;
        // Rows ascend, so the last one not above the code wins: 176,196 gives 17796 and stays 'A',
        // 176,197 gives 17797 and is 'B'.
        for (const PinyinRow& row : kPinyinLevel1) {
            if (row.nCode > nCode) break;
            ch = row.chLetter;
        }
        return ch;
    }
    // Rows of 94 places from D8A1: D9A1 is index 94 and F7FE is 31 * 94 + 93 = 3007, the last
    // letter of the table. D7FA gives -94 + 89 = -5 and so has no initial.
    const int nIndex = (b1 - kLevel2Lead) * kRowSize + (b2 - kLevel2Trail);
    if (nIndex >= 0 && nIndex < kPinyinLevel2Count) return g_szPinyinLevel2[nIndex];
    return 0;
}

bool IsHeadAFunction(int nFuncID) {
    switch (nFuncID) {
        case 4650:
        case 4653:
        case 4654:
        case 4655:
        case 4668:
        case 4669:
        case 4670:
        case 4671:
        case 4674:
        case 4679:
            return true;
        default:
            return false;
    }
}

}  // namespace

const char* GBKToPinyinInitials(const char* pszText, char* pszBuffer, int nSize, bool bStrict) {
    if (pszBuffer == nullptr || nSize <= 0) return "";
    std::memset(pszBuffer, 0, static_cast<size_t>(nSize));
    // Room for every letter and the terminator.
    if (pszText == nullptr || std::strlen(pszText) >= static_cast<size_t>(nSize)) return pszBuffer;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText);
    // Each step writes one character for one or two bytes read, so the output cannot outgrow the
    // text, and the zeroed buffer supplies the terminator.
    char* pOut = pszBuffer;
    while (*p != 0) {
        if (*p < 0x80) {
            *pOut++ = static_cast<char>(std::toupper(*p++));
            continue;
        }
        // A lead byte needs its trail byte; one at the end has no character.
        const char ch = p[1] != 0 ? PinyinInitial(p[0], p[1]) : 0;
        if (ch == 0 && bStrict) {
            // Letters already written are wiped too, so a strict failure leaves no partial result
            // in the caller's buffer.
            std::memset(pszBuffer, 0, static_cast<size_t>(nSize));
            return "";
        }
        *pOut++ = ch != 0 ? ch : '#';
        // After a lone lead byte only one byte is skipped, which lands on the terminator instead
        // of beyond it.
        p += p[1] != 0 ? 2 : 1;
    }
    return pszBuffer;
}

TClibStr ZipBase64Encode(const char* pszText) {
    if (pszText == nullptr) return TClibStr();
    const size_t nLength = std::strlen(pszText);
    // Short texts can grow when packed, hence the larger buffer: 127 bytes get 381, 128 bytes get
    // 128.
    const size_t nBuffer = nLength < kSmallText ? 3 * nLength : nLength;
    if (nBuffer == 0 || nBuffer > 0x7fffffff) return TClibStr();
    std::vector<BYTE> packed(nBuffer);
    uLongf nPacked = nBuffer;
    if (compress(packed.data(), &nPacked, reinterpret_cast<const Bytef*>(pszText), nLength) !=
        Z_OK) {
        return TClibStr();
    }
    std::vector<char> text(nBuffer);
    // The Base64 form is a third longer than the packed bytes but gets a buffer of the same size,
    // so a text of 1000 bytes must pack into about 750.
    const int n = clibBase64Encode(packed.data(), static_cast<int>(nPacked), text.data(),
                                   static_cast<int>(nBuffer));
    if (n <= 0) return TClibStr();
    return TClibStr(text.data(), n);
}

TClibStr ZipBase64Decode(const char* pszText) {
    if (pszText == nullptr || *pszText == '\0') return TClibStr();
    const size_t nLength = std::strlen(pszText);
    // Keeps nLength * kInflateFactor within an int, as the result's length is passed on as one.
    if (nLength > 0x7fffffff / kInflateFactor) return TClibStr();
    // One more byte than the text for the terminating zero the decoder writes.
    std::vector<BYTE> packed(nLength + 1);
    const int nPacked = clibBase64Decode(pszText, packed.data(), static_cast<int>(packed.size()));
    if (nPacked <= 0) return TClibStr();
    // A fixed bound instead of a growing buffer: 100 Base64 characters may inflate to 3000 bytes,
    // and uncompress fails beyond that.
    std::vector<char> plain(nLength * kInflateFactor);
    uLongf nPlain = plain.size();
    if (uncompress(reinterpret_cast<Bytef*>(plain.data()), &nPlain, packed.data(),
                   static_cast<uLong>(nPacked)) != Z_OK) {
        return TClibStr();
    }
    return TClibStr(plain.data(), static_cast<int>(nPlain));
}

int FileExists(const char* pszPath) {
    if (pszPath == nullptr) return 0;
    // The test is a real open, so a file that exists but may not be read also gives 0.
    FILE* pFile = std::fopen(pszPath, "rb");
    if (pFile == nullptr) return 0;
    std::fclose(pFile);
    return 1;
}

int IsPrintableAscii(const char* pszText) {
    if (pszText == nullptr) return 1;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText); *p; ++p) {
        if (*p < 32 || *p > 126) return 0;
    }
    return 1;
}

int HasNoUpperCase(const char* pszText) {
    if (pszText == nullptr) return 1;
    for (const char* p = pszText; *p; ++p) {
        if (*p >= 'A' && *p <= 'Z') return 0;
    }
    return 1;
}

int GetHQReqStockCode(int nFuncID, const BYTE* pReq, int nReqLen, char* pszCode, int nSize,
                      int* pnSetcode) {
    if (pReq == nullptr || pszCode == nullptr || nSize <= 0) return 0;
    if (IsHeadAFunction(nFuncID)) {
        if (nReqLen < kHQReqHeadSize) return 0;
        const char* pCode = reinterpret_cast<const char*>(pReq + kHQReqCode);
        size_t nCode = 0;  // a short loop: codes are a few characters
        // The code field may be filled to its end without a terminator, so its size bounds the
        // scan.
        while (nCode < kHQCodeSize && pCode[nCode] != '\0')
            ++nCode;
        const size_t nCopy = nCode < static_cast<size_t>(nSize - 1) ? nCode : nSize - 1;
        std::memcpy(pszCode, pCode, nCopy);
        pszCode[nCopy] = '\0';
        if (pnSetcode != nullptr) *pnSetcode = HQGetShort(pReq, kHQReqMarket);
        return 1;
    }
    if (nFuncID == kHQFuncMaskHQ) {
        if (nReqLen < kHQReqMaskCode + kHQCodeSize || nSize < kHQCodeSize) return 0;
        // With several securities in the request there is no single code to report.
        if (HQGetShort(pReq, kHQReqMaskCount) != 1) return 0;
        // The code bytes travel unchanged; the terminator is ours.
        const int nCopy = nSize > kHQCodeSize ? kHQCodeSize : kHQCodeSize - 1;
        std::memcpy(pszCode, pReq + kHQReqMaskCode, nCopy);
        pszCode[nCopy] = '\0';
        if (pnSetcode != nullptr) *pnSetcode = HQGetShort(pReq, kHQReqMaskMarket);
        return 1;
    }
    return 0;
}

int CountMaskFieldBytes(uint32_t nMaskLow, uint32_t nMaskHigh) {
    // Each set bit stands for one four-byte value: masks 0x7 and 0x1 give 4 * (3 + 1) = 16.
    return 4 * (std::popcount(nMaskLow) + std::popcount(nMaskHigh));
}

void SplitString(const char* pszText, const char* pszSep, TClibArray<TClibStr>& array) {
    array.RemoveAll();
    if (pszText == nullptr || *pszText == '\0') return;
    const size_t nSep = pszSep != nullptr ? std::strlen(pszSep) : 0;
    const char* p = pszText;
    for (;;) {
        const char* pEnd = nSep != 0 ? std::strstr(p, pszSep) : nullptr;
        size_t nPiece = pEnd != nullptr ? static_cast<size_t>(pEnd - p) : std::strlen(p);
        // The cut comes before the blanks are removed, so these count towards it: five blanks and
        // 4095 letters leave 4090 letters. What is cut off is dropped, since the next piece starts
        // after the separator.
        if (nPiece > kSplitPieceMax) nPiece = kSplitPieceMax;
        const char* pPiece = p;
        while (nPiece > 0 && (*pPiece == ' ' || *pPiece == '\t')) {
            ++pPiece;
            --nPiece;
        }
        const TClibStr piece(pPiece, static_cast<int>(nPiece));
        array.Add(piece.Str());
        // The test follows the Add, so the rest after the last separator is kept even when empty:
        // "a,,b" gives "a", "" and "b".
        if (pEnd == nullptr) break;
        p = pEnd + nSep;
    }
}

}  // namespace qim::mobile
