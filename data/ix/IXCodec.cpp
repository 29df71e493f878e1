#include "data/ix/IXCodec.h"

#include <cstring>

#include "base/clib/Alloc.h"
#include "crypto/symmetric/Blowfish.h"
#include "data/ix/IXByteScan.h"
#include "data/ix/IXLog.h"
#include "data/ix/ixfunc.h"

namespace {

// The default protection key: 15 characters and their NUL, 16 bytes.
constexpr char kDefaultProtectKey[] = "Kq7&mZr!pW3e$Lx";
constexpr int kDefaultProtectKeyLength = sizeof(kDefaultProtectKey);
static_assert(kDefaultProtectKeyLength == 16, "the default key holds its NUL");

constexpr int kBlock = 8;
constexpr int kLengthPrefix = 2;

// Trace texts of the pipeline; they never carry the value.
// CIXCommon::IXTryEncode:加密失败
constexpr char kEncipherFailed[] =
    "CIXCommon::IXTryEncode:"
    "\xbc\xd3\xc3\xdc\xca\xa7\xb0\xdc";
// CIXCommon::IXTryEncode:BASE64编码失败
constexpr char kBase64EncodeFailed[] =
    "CIXCommon::IXTryEncode:BASE64"
    "\xb1\xe0\xc2\xeb\xca\xa7\xb0\xdc";
// CIXCommon::IXTryEncode:转义编码失败
constexpr char kEscapeFailed[] =
    "CIXCommon::IXTryEncode:"
    "\xd7\xaa\xd2\xe5\xb1\xe0\xc2\xeb\xca\xa7\xb0\xdc";
// CIXCommon::IXDecode:转义解码失败
constexpr char kUnescapeFailed[] =
    "CIXCommon::IXDecode:"
    "\xd7\xaa\xd2\xe5\xbd\xe2\xc2\xeb\xca\xa7\xb0\xdc";
// CIXCommon::IXDecode:BASE64解码失败
constexpr char kBase64DecodeFailed[] =
    "CIXCommon::IXDecode:BASE64"
    "\xbd\xe2\xc2\xeb\xca\xa7\xb0\xdc";
// CIXCommon::IXDecode:长度不正确,解密失败
constexpr char kBlockLengthWrong[] =
    "CIXCommon::IXDecode:"
    "\xb3\xa4\xb6\xc8\xb2\xbb\xd5\xfd\xc8\xb7"
    ","
    "\xbd\xe2\xc3\xdc\xca\xa7\xb0\xdc";
// CIXCommon::IXDecode:解密失败
constexpr char kDecipherFailed[] =
    "CIXCommon::IXDecode:"
    "\xbd\xe2\xc3\xdc\xca\xa7\xb0\xdc";
// CIXCommon::IXDecode:解密长度异常
constexpr char kPrefixWrong[] =
    "CIXCommon::IXDecode:"
    "\xbd\xe2\xc3\xdc\xb3\xa4\xb6\xc8\xd2\xec\xb3\xa3";
// CIXCommon::IXDecode:字符串包含有太多转义字
constexpr char kTooManyEscapes[] =
    "CIXCommon::IXDecode:"
    "\xd7\xd6\xb7\xfb\xb4\xae\xb0\xfc\xba\xac\xd3\xd0\xcc\xab\xb6\xe0\xd7\xaa\xd2\xe5\xd7\xd6";

CBlowfish& ProtectContext() {
    static CBlowfish s_Context(kDefaultProtectKey, kDefaultProtectKeyLength);
    return s_Context;
}

// Keys the context before main, so that threads find it ready.
[[maybe_unused]] const bool g_bContextReady = (ProtectContext(), true);

// A work area that stays on the stack for the usual short values.
class WorkArea {
public:
    WorkArea() = default;
    ~WorkArea() { clibFreeBlock(m_pHeap); }
    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;

    // At least nSize bytes; NULL when no memory could be had.
    BYTE* Reserve(int nSize) {
        if (nSize <= static_cast<int>(sizeof(m_abyLocal))) return m_abyLocal;
        if (nSize > m_nHeap) {
            clibFreeBlock(m_pHeap);
            m_pHeap = static_cast<BYTE*>(clibAllocBlock(nSize));
            m_nHeap = m_pHeap != nullptr ? nSize : 0;
        }
        return m_pHeap;
    }

private:
    BYTE m_abyLocal[512];
    BYTE* m_pHeap = nullptr;
    int m_nHeap = 0;
};

// The hex-escape form of callers: a backslash and two hex digits stand for
// one byte; GBK characters are copied whole.
int ReadHexValues(const BYTE* p, int n, BYTE* pOut) {
    int nOut = 0;
    for (int i = 0; i < n;) {
        int nChar = IXGbkCharLength(p + i, n - i);
        if (nChar > 1) {
            std::memcpy(pOut + nOut, p + i, static_cast<size_t>(nChar));
            nOut += nChar;
            i += nChar;
            continue;
        }
        if (p[i] == '\\' && i + 2 < n) {
            char szHex[2] = {static_cast<char>(p[i + 1]), static_cast<char>(p[i + 2])};
            BYTE b = 0;
            if (IXHexDecode(szHex, 2, &b) == 1) {
                pOut[nOut++] = b;
                i += 3;
                continue;
            }
        }
        // A backslash without two hex digits stands for itself.
        pOut[nOut++] = p[i++];
    }
    return nOut;
}

// The reverse: control bytes and single-byte backslashes as "\XX"; -1 when
// the result would pass nLimit.
int WriteHexValues(const BYTE* p, int n, BYTE* pOut, int nLimit) {
    static const char kHex[] = "0123456789ABCDEF";
    int nOut = 0;
    for (int i = 0; i < n;) {
        int nChar = IXGbkCharLength(p + i, n - i);
        if (nChar == 1 && (p[i] < 0x20 || p[i] == '\\')) {
            if (nOut + 3 > nLimit) return -1;
            pOut[nOut++] = '\\';
            pOut[nOut++] = static_cast<BYTE>(kHex[p[i] >> 4]);
            pOut[nOut++] = static_cast<BYTE>(kHex[p[i] & 15]);
            ++i;
            continue;
        }
        if (nOut + nChar > nLimit) return -1;
        std::memcpy(pOut + nOut, p + i, static_cast<size_t>(nChar));
        nOut += nChar;
        i += nChar;
    }
    return nOut;
}

// 1: internal 936 to transfer 950; -1: 950 to 936; 0: no hook.
int HookDirection(const IXCodecOptions& opt) {
    if (opt.nCodePage == CP_GBK && opt.nTransCodePage == CP_BIG5) return 1;
    if (opt.nCodePage == CP_BIG5 && opt.nTransCodePage == CP_GBK) return -1;
    return 0;
}

// Runs the hook from pIn into pOut (nLength + 1 bytes); returns the length.
int RunHook(int nHook, const BYTE* pIn, int nLength, BYTE* pOut) {
    const char* pszIn = reinterpret_cast<const char*>(pIn);
    char* pszOut = reinterpret_cast<char*>(pOut);
    return nHook > 0 ? IXConvert936To950(pszIn, nLength, pszOut, nLength + 1)
                     : IXConvert950To936(pszIn, nLength, pszOut, nLength + 1);
}

// Most values are a few bytes: those are copied in place, not through a
// library call each.
constexpr int kShortValue = 32;

bool HasEscape(const char* p, int nLength) {
    return nLength > 0 && IXFindByte(p, p + nLength, '\\') != nullptr;
}

// The areas may overlap (a caller may decode in place).
void CopyBytes(BYTE* pOut, const char* p, int nLength) {
    if (nLength > kShortValue || (pOut < reinterpret_cast<const BYTE*>(p) + nLength &&
                                  reinterpret_cast<const BYTE*>(p) < pOut + nLength)) {
        std::memmove(pOut, p, static_cast<size_t>(nLength));
        return;
    }
    int i = 0;
    for (; nLength - i >= 8; i += 8)
        std::memcpy(pOut + i, p + i, 8);
    for (; i < nLength; ++i)
        pOut[i] = static_cast<BYTE>(p[i]);
}

bool FailEncode(DWORD dwFatal, const char* pszText, DWORD* pdwFatal) {
    if (pdwFatal != nullptr) *pdwFatal = dwFatal;
    IXTrace("%s\n", pszText);
    return false;
}

bool FailDecode(const char* pszText) {
    IXTrace("%s\n", pszText);
    return false;
}

// The steps of IXDecodeValue in work areas of nArea bytes. A function of its
// own, so that the plain values do not pay for setting up the work areas.
[[gnu::noinline]] bool DecodeSteps(const IXCodecOptions& opt, const char* pEncoded, int nLength,
                                   int nArea, bool bDecipher, bool bBase64, bool bConvert,
                                   void* pOut, WORD wCapacity, WORD* pwWritten) {
    WorkArea first, second;
    BYTE* pFirst = first.Reserve(nArea);
    BYTE* pSecond = second.Reserve(nArea);
    if (pFirst == nullptr || pSecond == nullptr) {
        return FailDecode(kUnescapeFailed);
    }

    int n = IXUnescape(pEncoded, nLength, pFirst, nArea);
    if (n < 0) return FailDecode(kUnescapeFailed);
    const BYTE* p = pFirst;

    if (bBase64 && n > 0) {
        int nBytes = IXBase64Decode(reinterpret_cast<const char*>(pFirst), n, pSecond, nArea);
        if (nBytes < 0) return FailDecode(kBase64DecodeFailed);
        std::memcpy(pFirst, pSecond, static_cast<size_t>(nBytes));
        n = nBytes;
    }

    if (bDecipher) {
        if (n == 0 || n % kBlock != 0) {
            return FailDecode(kBlockLengthWrong);
        }
        if (!ProtectContext().Decrypt(pFirst, n)) {
            return FailDecode(kDecipherFailed);
        }
        int nValue = pFirst[0] | pFirst[1] << 8;
        if (nValue > n - kLengthPrefix) {
            return FailDecode(kPrefixWrong);
        }
        p = pFirst + kLengthPrefix;
        n = nValue;
    }

    int nHook = HookDirection(opt);
    if (bConvert && nHook != 0 && n > 0) {
        if (RunHook(-nHook, p, n, pSecond) == n) p = pSecond;
    }

    if (opt.bHexValues && n > 0) {
        BYTE* pTarget = p == pSecond ? pFirst : pSecond;
        n = WriteHexValues(p, n, pTarget, nArea);
        if (n < 0) {
            return FailDecode(kTooManyEscapes);
        }
        p = pTarget;
    }

    int nCopy = n < wCapacity ? n : wCapacity;
    if (nCopy > 0) {
        if (pOut == nullptr) return false;
        std::memmove(pOut, p, static_cast<size_t>(nCopy));
    }
    if (pwWritten != nullptr) *pwWritten = static_cast<WORD>(nCopy);
    return true;
}

}  // namespace

void IXSetProtectKey(const void* pKey, int nLength) {
    if (pKey == nullptr || nLength <= 0) {
        pKey = kDefaultProtectKey;
        nLength = kDefaultProtectKeyLength;
    }
    ProtectContext().SetKey(pKey, nLength);
}

int IXConvertChineseCodePage(const IXCodecOptions& opt, char* pszText, int nLength, int nCapacity,
                             int nDirection) {
    int nHook = HookDirection(opt);
    if (nHook == 0 || pszText == nullptr || nLength <= 0) return nLength;
    if (nDirection != 0) nHook = -nHook;
    WorkArea work;
    BYTE* pCopy = work.Reserve(nLength + 1);
    if (pCopy == nullptr) return nLength;
    std::memcpy(pCopy, pszText, static_cast<size_t>(nLength));
    pCopy[nLength] = 0;
    const char* pszCopy = reinterpret_cast<const char*>(pCopy);
    return nHook > 0 ? IXConvert936To950(pszCopy, nLength, pszText, nCapacity)
                     : IXConvert950To936(pszCopy, nLength, pszText, nCapacity);
}

namespace {

// The last step of every value: its bytes escaped into the output.
bool EscapeInto(const BYTE* p, int n, char* pszOut, int nCapacity, int* pnWritten, int* pnNeeded,
                DWORD* pdwFatal) {
    int nWritten = IXEscape(p, n, pszOut, nCapacity);
    if (nWritten < 0) {
        if (pnNeeded != nullptr) *pnNeeded = 2 * n;
        return FailEncode(IXFATAL_ESCAPE, kEscapeFailed, pdwFatal);
    }
    if (pnWritten != nullptr) *pnWritten = nWritten;
    return true;
}

// A value that takes steps before the escape (hex form, code-page hook,
// encipherment, base64), each into a work area of its own. Apart from the
// plain path: most values of every request take none of them.
[[gnu::noinline]] bool EncodeWithSteps(const IXCodecOptions& opt, const BYTE* p, int n,
                                       bool bEncipher, bool bBase64, bool bConvert, char* pszOut,
                                       int nCapacity, int* pnWritten, int* pnNeeded,
                                       DWORD* pdwFatal) {
    WorkArea hex, hook, block, base64;

    if (opt.bHexValues && n > 0) {
        BYTE* pOut = hex.Reserve(n);
        if (pOut == nullptr) return FailEncode(IXFATAL_ESCAPE, kEscapeFailed, pdwFatal);
        n = ReadHexValues(p, n, pOut);
        p = pOut;
    }

    const int nHook = HookDirection(opt);
    if (bConvert && nHook != 0 && n > 0) {
        BYTE* pOut = hook.Reserve(n + 1);
        if (pOut != nullptr && RunHook(nHook, p, n, pOut) == n) p = pOut;
    }

    if (bEncipher) {
        int nBlock = (n + kLengthPrefix + kBlock - 1) / kBlock * kBlock;
        BYTE* pOut = nBlock < kIXCodecLimit ? block.Reserve(nBlock) : nullptr;
        if (pOut == nullptr) {
            return FailEncode(IXFATAL_ENCRYPT, kEncipherFailed, pdwFatal);
        }
        std::memset(pOut, 0, static_cast<size_t>(nBlock));
        pOut[0] = static_cast<BYTE>(n);
        pOut[1] = static_cast<BYTE>(n >> 8);
        if (n > 0) std::memcpy(pOut + kLengthPrefix, p, static_cast<size_t>(n));
        if (!ProtectContext().Encrypt(pOut, nBlock)) {
            return FailEncode(IXFATAL_ENCRYPT, kEncipherFailed, pdwFatal);
        }
        p = pOut;
        n = nBlock;
    }

    if (bBase64 && n > 0) {
        int nText = (n + 2) / 3 * 4;
        BYTE* pOut = nText < kIXCodecLimit ? base64.Reserve(nText + 1) : nullptr;
        if (pOut == nullptr ||
            IXBase64Encode(p, n, reinterpret_cast<char*>(pOut), nText + 1) != nText) {
            return FailEncode(IXFATAL_BASE64, kBase64EncodeFailed, pdwFatal);
        }
        p = pOut;
        n = nText;
    }
    return EscapeInto(p, n, pszOut, nCapacity, pnWritten, pnNeeded, pdwFatal);
}

}  // namespace

bool IXTryEncodeValue(const IXCodecOptions& opt, const void* pValue, WORD wLength, bool bEncipher,
                      bool bBase64, bool bConvert, char* pszOut, int nCapacity, int* pnWritten,
                      int* pnNeeded, DWORD* pdwFatal) {
    if (pnWritten != nullptr) *pnWritten = 0;
    if (pnNeeded != nullptr) *pnNeeded = 0;
    const BYTE* p = static_cast<const BYTE*>(pValue);
    int n = p != nullptr ? wLength : 0;
    if (bEncipher ||
        (n > 0 && (bBase64 || opt.bHexValues || (bConvert && HookDirection(opt) != 0))))
        return EncodeWithSteps(opt, p, n, bEncipher, bBase64, bConvert, pszOut, nCapacity,
                               pnWritten, pnNeeded, pdwFatal);
    return EscapeInto(p, n, pszOut, nCapacity, pnWritten, pnNeeded, pdwFatal);
}

bool IXDecodesAsStored(const IXCodecOptions& opt, bool bConvert) {
    return !opt.bHexValues && (!bConvert || HookDirection(opt) == 0);
}

bool IXDecodeValue(const IXCodecOptions& opt, const char* pEncoded, int nLength, bool bDecipher,
                   bool bBase64, bool bConvert, void* pOut, WORD wCapacity, WORD* pwWritten) {
    if (pwWritten != nullptr) *pwWritten = 0;
    if (pEncoded == nullptr || nLength < 0) nLength = 0;
    // Room for any result of the steps below, a multiple of the block.
    long long nWork = (3LL * (12LL * nLength / 8) + 11) / kBlock * kBlock;
    if (nWork > 0x7FFFFFF0LL) return FailDecode(kUnescapeFailed);
    // A plain value (no step but the unescaping, and nothing to unescape)
    // is its own bytes: rows are read value by value, so this is the usual
    // case.
    if (!bBase64 && !bDecipher && IXDecodesAsStored(opt, bConvert) &&
        !HasEscape(pEncoded, nLength)) {
        int nCopy = nLength < wCapacity ? nLength : wCapacity;
        if (nCopy > 0) {
            if (pOut == nullptr) return false;
            CopyBytes(static_cast<BYTE*>(pOut), pEncoded, nCopy);
        }
        if (pwWritten != nullptr) *pwWritten = static_cast<WORD>(nCopy);
        return true;
    }
    return DecodeSteps(opt, pEncoded, nLength, static_cast<int>(nWork), bDecipher, bBase64,
                       bConvert, pOut, wCapacity, pwWritten);
}
