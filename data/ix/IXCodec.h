// The value pipeline of the IX data set: every value, key and message
// written into an IX text passes hex-escape form, code-page hook, protection
// (Blowfish over a length-prefixed block), Base64 and the IX escaping; every
// value read passes the reverse. The data set's IXTryEncode, IXEncode and
// IXDecode run these with its own style and dictionary.
//
// Protected values are enciphered with one process-wide Blowfish context
// keyed with the protection key, a setting whose default is the key every
// peer uses. Values never reach the trace: failures name only the step.
#pragma once

#include "base/sys/Types.h"

// Every length inside the pipeline is 16-bit.
constexpr int kIXCodecLimit = 65536;
// The longest value that can be protected and Base64-encoded.
constexpr int kIXMaxProtectedValue = 49142;

// Fatal codes of an encoding failure (the data set keeps them).
enum : DWORD {
    IXFATAL_ENCRYPT = 2,
    IXFATAL_BASE64 = 3,
    IXFATAL_ESCAPE = 4,
};

// What the pipeline takes from the data set.
struct IXCodecOptions {
    bool bHexValues = false;  // values are handed in and out with hex escapes
    UINT nCodePage = 0;       // the dictionary's internal code page; 0 without one
    UINT nTransCodePage = 0;  // the dictionary's transfer code page
};

// Replaces the protection key (bytes taken cyclically); NULL or a length of
// 0 restores the default. A setting for start-up: it must not change while
// other threads encode or decode.
void IXSetProtectKey(const void* pKey, int nLength);

// Encodes wLength value bytes into pszOut (NUL-terminated). On success
// *pnWritten is the length; on failure *pdwFatal is one of IXFATAL_* and,
// when only the output was too small, *pnNeeded twice the length to escape.
bool IXTryEncodeValue(const IXCodecOptions& opt, const void* pValue, WORD wLength, bool bEncipher,
                      bool bBase64, bool bConvert, char* pszOut, int nCapacity, int* pnWritten,
                      int* pnNeeded, DWORD* pdwFatal);

// Decodes nLength encoded bytes into pOut (not terminated); a longer value
// is cut to wCapacity. False for an undecodable escape, broken Base64 or a
// protected block whose length or prefix does not fit.
bool IXDecodeValue(const IXCodecOptions& opt, const char* pEncoded, int nLength, bool bDecipher,
                   bool bBase64, bool bConvert, void* pOut, WORD wCapacity, WORD* pwWritten);

// True when IXDecodeValue gives a value without escape, Base64 or
// protection as its bytes stand: no hex values, and no code-page hook when
// bConvert.
bool IXDecodesAsStored(const IXCodecOptions& opt, bool bConvert);

// The code-page hook on a text in place (nCapacity bytes): nDirection 0 from
// the internal to the transfer code page, otherwise back. Returns the
// length after the hook (unchanged when the pair is not 936/950).
int IXConvertChineseCodePage(const IXCodecOptions& opt, char* pszText, int nLength, int nCapacity,
                             int nDirection);
