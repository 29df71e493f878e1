// The decoders and parsers of outside texts over arbitrary bytes, into
// buffers of every small size: nothing may be written past a buffer or read
// past the text.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/clib/Base64.h"
#include "base/clib/DateTime.h"
#include "base/clib/Escape.h"
#include "base/clib/IpAddr.h"
#include "base/clib/JsonEscape.h"
#include "base/clib/PathFunc.h"
#include "base/clib/TextSplit.h"
#include "base/clib/Url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8192) return 0;
    // The first byte picks the buffer size; the rest is the text.
    int nSize = data[0] % 64 + 1;
    // The string adds a terminator for the calls that take psz alone. A zero byte inside the input
    // ends the text for them, while nLen counts past it: after a first byte of 63, the bytes 'A',
    // 0, 'B' give nSize 64 and nLen 3, but psz reads as "A".
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* psz = text.c_str();
    int nLen = static_cast<int>(text.size());

    // Exactly nSize bytes on the heap, from 1 to 64, so that AddressSanitizer can see a write one
    // byte past the end.
    std::vector<char> out(static_cast<size_t>(nSize));
    clibBase64Decode(psz, out.data(), nSize);
    clibUrlDecodeForm(psz, out.data(), nSize);
    clibXmlDecode(out.data(), nSize, psz, nLen);
    clibUnescapeRecordText(psz, out.data(), nSize);
    clibUnescapeBytes(psz, out.data(), nSize);
    clibEscapeRecordTextTo(TRUE, psz, nLen, out.data(), nSize);
    clibUrlEncode(psz, out.data(), nSize);
    clibJsonUnescape(psz, out.data(), nSize);
    clibJsonEscape(psz, out.data(), nSize);
    clibGetKeyValue(psz, out.data(), nSize, "key", ";", '=', TRUE);
    clibMakeFullPath("/base/dir/", psz, out.data(), nSize);

    std::string work = text;
    std::vector<char> inplace(work.begin(), work.end());
    // At least two zero bytes follow the text, since nSize is 1 or more. The first call is given
    // the whole length with this padding; the next two get no length and work on what the call
    // before them left.
    inplace.resize(inplace.size() + static_cast<size_t>(nSize) + 1, '\0');
    clibUnescapeRecordTextInPlace(inplace.data(), static_cast<int>(inplace.size()));
    clibUrlDecodeInPlace(inplace.data());
    clibJsonUnescapeInPlace(inplace.data());

    char* items[8];
    work = text;
    // Each splitter gets a fresh copy in writable memory, as the one before may have changed it.
    clibSplitStr(work.data(), ',', TRUE, items, 8);
    char* names[8];
    char* values[8];
    work = text;
    clibSplitSections(work.data(), nLen, names, values, 8);

    // clibSplitUrl is passed no sizes, so these arrays must keep the sizes its header defines.
    char scheme[CLIB_URL_SCHEME_SIZE], host[CLIB_URL_HOST_SIZE];
    char folder[CLIB_URL_PATH_SIZE], path[CLIB_URL_PATH_SIZE], file[CLIB_URL_PATH_SIZE];
    char fragment[CLIB_URL_PATH_SIZE], user[CLIB_URL_USER_SIZE], password[CLIB_URL_USER_SIZE];
    WORD nPort = 0;
    BYTE bUserInfo = 0;
    clibSplitUrl(psz, scheme, host, &nPort, folder, path, file, fragment, &bUserInfo, user,
                 password);
    // Here the sizes are passed, and the text may be far longer than 16 or 8 bytes.
    char hostOut[16], portOut[8];
    clibSplitHostPortTo(psz, hostOut, sizeof(hostOut), portOut, sizeof(portOut), FALSE);

    // The results are dropped: these calls are run only for what they read.
    clibStrToIPAddr(psz);
    clibStrToIPv4Range(psz);
    clibIPRange range;
    clibStrToIPRange(psz, &range);
    clibStrToMac(psz);
    clibRfcDateToUtc(psz);
    clibHttpDateToTime(psz);
    clibStrToTime(psz);
    clibParseBuildDate(psz, nullptr);
    return 0;
}
