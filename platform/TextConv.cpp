#include "platform/TextConv.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

enum Direction { kToGbk, kToGb18030, kFromGbk, kFromGb18030, kDirections };

// One thread's descriptors, opened on first use and closed with the thread.
class CConverters {
public:
    CConverters() {
        for (iconv_t& cd : m_cd)
            cd = kNoConverter;
    }
    ~CConverters() {
        for (iconv_t cd : m_cd) {
            if (cd != kNoConverter) iconv_close(cd);
        }
    }
    CConverters(const CConverters&) = delete;
    CConverters& operator=(const CConverters&) = delete;

    // The descriptor in its initial shift state; kNoConverter when the C
    // library cannot convert between the two. A conversion that stops
    // short puts its descriptor back with Rewind; one that ends whole
    // leaves it in that state already, so the common case costs no call.
    iconv_t Get(Direction eDirection) {
        iconv_t& cd = m_cd[eDirection];
        if (cd == kNoConverter) {
            static const char* const kNames[kDirections][2] = {
                {"GBK", "UTF-8"}, {"GB18030", "UTF-8"}, {"UTF-8", "GBK"}, {"UTF-8", "GB18030"}};
            cd = iconv_open(kNames[eDirection][0], kNames[eDirection][1]);
        }
        return cd;
    }

private:
    iconv_t m_cd[kDirections];
};

iconv_t Converter(Direction eDirection) {
    thread_local CConverters converters;
    return converters.Get(eDirection);
}

void Rewind(iconv_t cd) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
}

// Output bytes per input byte that always suffice: UTF-8 to GBK or GB18030
// never grows a text; GBK (2 bytes) to UTF-8 gives 3, GB18030's 4-byte
// characters give at most 4.
constexpr size_t kGrowthNum = 3;
constexpr size_t kGrowthDen = 2;
constexpr size_t kSlack = 16;

// Converts as far as it goes. Returns true when all input was converted;
// otherwise the output holds what came before the failing sequence.
bool Run(iconv_t cd, std::string_view in, size_t nCapacity, std::string* pOut) {
    pOut->resize(nCapacity);
    char* pIn = const_cast<char*>(in.data());
    size_t nInLeft = in.size();
    char* pDst = pOut->data();
    size_t nOutLeft = pOut->size();
    bool bWhole = true;
    while (nInLeft > 0) {
        if (iconv(cd, &pIn, &nInLeft, &pDst, &nOutLeft) != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) {
            // The estimate was short after all: grow and go on.
            size_t nUsed = static_cast<size_t>(pDst - pOut->data());
            pOut->resize(pOut->size() * 2 + kSlack);
            pDst = pOut->data() + nUsed;
            nOutLeft = pOut->size() - nUsed;
            continue;
        }
        bWhole = false;  // EILSEQ or EINVAL (a sequence cut at the end)
        break;
    }
    pOut->resize(static_cast<size_t>(pDst - pOut->data()));
    return bWhole;
}

// Texts whose converted form surely fits this go through a buffer on the
// stack, so the output is allocated once, at its final size (most texts
// are names and codes of a few characters).
constexpr size_t kStackOut = 256;

bool Strict(Direction eDirection, std::string_view in, size_t nCapacity, std::string* pOut) {
    pOut->clear();
    if (in.empty()) return true;
    iconv_t cd = Converter(eDirection);
    if (cd == kNoConverter) return false;
    if (nCapacity <= kStackOut) {
        char buf[kStackOut];
        char* pIn = const_cast<char*>(in.data());
        size_t nInLeft = in.size();
        char* pDst = buf;
        size_t nOutLeft = sizeof(buf);
        if (iconv(cd, &pIn, &nInLeft, &pDst, &nOutLeft) != static_cast<size_t>(-1)) {
            pOut->assign(buf, static_cast<size_t>(pDst - buf));
            return true;
        }
        const bool bShort = errno == E2BIG;
        Rewind(cd);
        if (!bShort) return false;
        // Longer than the estimate (UTF-8 texts of two-byte characters
        // made GB18030): again from the start, growing as it goes.
        nCapacity = kStackOut * 2;
    }
    if (!Run(cd, in, nCapacity, pOut)) {
        Rewind(cd);
        pOut->clear();
        return false;
    }
    return true;
}

// The length of the valid UTF-8 sequence at p (0 when invalid).
size_t SequenceLength(const unsigned char* p, const unsigned char* pEnd) {
    unsigned char c = p[0];
    size_t nLen;
    uint32_t nMin;
    uint32_t nValue;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        nLen = 2;
        nMin = 0x80;
        nValue = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        nLen = 3;
        nMin = 0x800;
        nValue = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        nLen = 4;
        nMin = 0x10000;
        nValue = c & 0x07;
    } else {
        return 0;
    }
    if (static_cast<size_t>(pEnd - p) < nLen) return 0;
    for (size_t i = 1; i < nLen; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        nValue = (nValue << 6) | (p[i] & 0x3F);
    }
    if (nValue < nMin || nValue > 0x10FFFF) return 0;
    if (nValue >= 0xD800 && nValue <= 0xDFFF) return 0;
    return nLen;
}

// The first byte at or after p that is not ASCII (pEnd when none is).
const unsigned char* SkipAscii(const unsigned char* p, const unsigned char* pEnd) {
    // Eight bytes at a time.
    while (pEnd - p >= 8) {
        uint64_t nWord;
        std::memcpy(&nWord, p, sizeof(nWord));
        if ((nWord & 0x8080808080808080ULL) != 0) break;
        p += 8;
    }
    while (p < pEnd && *p < 0x80)
        ++p;
    return p;
}

bool IsAscii(std::string_view bytes) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    return SkipAscii(p, p + bytes.size()) == p + bytes.size();
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* pEnd = p + bytes.size();
    while (p < pEnd) {
        p = SkipAscii(p, pEnd);
        if (p >= pEnd) break;
        size_t nLen = SequenceLength(p, pEnd);
        if (nLen == 0) return false;
        p += nLen;
    }
    return true;
}

std::string Utf8ToGbkPrefix(std::string_view utf8) {
    std::string out;
    if (utf8.empty()) return out;
    iconv_t cd = Converter(kToGbk);
    if (cd == kNoConverter) return out;
    if (!Run(cd, utf8, utf8.size() + kSlack, &out)) Rewind(cd);
    // A U+0000 in the text ends it, as the first zero of a C text would.
    size_t nZero = out.find('\0');
    if (nZero != std::string::npos) out.resize(nZero);
    return out;
}

bool EncodeText(std::string_view utf8, TextEncoding eTo, std::string* pOut) {
    switch (eTo) {
        case TextEncoding::kUtf8:
            if (!IsValidUtf8(utf8)) {
                pOut->clear();
                return false;
            }
            pOut->assign(utf8);
            return true;
        case TextEncoding::kGbk:
            return Strict(kToGbk, utf8, utf8.size() + kSlack, pOut);
        case TextEncoding::kGb18030:
            return Strict(kToGb18030, utf8, utf8.size() + kSlack, pOut);
    }
    pOut->clear();
    return false;
}

bool DecodeText(std::string_view bytes, TextEncoding eFrom, std::string* pOut) {
    // Every encoding here reads ASCII as itself: most quote texts (codes,
    // plain names) need no converter and no scratch buffer.
    if (IsAscii(bytes)) {
        pOut->assign(bytes);
        return true;
    }
    size_t nCapacity = bytes.size() / kGrowthDen * kGrowthNum + kSlack;
    switch (eFrom) {
        case TextEncoding::kUtf8:
            if (!IsValidUtf8(bytes)) {
                pOut->clear();
                return false;
            }
            pOut->assign(bytes);
            return true;
        case TextEncoding::kGbk:
            return Strict(kFromGbk, bytes, nCapacity, pOut);
        case TextEncoding::kGb18030:
            return Strict(kFromGb18030, bytes, nCapacity, pOut);
    }
    pOut->clear();
    return false;
}

}  // namespace platform
