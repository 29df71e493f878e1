/*
 * Reduces an element of a document and its subtree to a short digest that depends on a
 * process-wide key. GetItemFingerprint finds the element, has AppendItem walk it in document order
 * and write lines through AppendLine into one growing block, enciphers that block in place and
 * hashes it with MD5. Block, capacity and used count travel together by pointer through the walk.
 * The key sits behind its own lock and is copied out for each fingerprint, so a new key affects
 * the fingerprints that fetch it afterwards.
 */
#include "data/xml/XmlFingerprint.h"

#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/Md5.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/Verify.h"
#include "base/sys/Lock.h"
#include "crypto/symmetric/Blowfish.h"

namespace {

constexpr int kGrowth = 10240;
constexpr int kLineFrame = 6;  // "<", ":", ">", CR, LF and the zero
constexpr int kHexDigits = 32;

// The key setting, guarded by its own section.
class CFingerprintKey {
public:
    CFingerprintKey() {
        InitializeCriticalSection(&m_cs);
        // Set enters m_cs, so the section has to be initialized first.
        Set(XML_FINGERPRINT_DEFAULT_KEY);
    }
    ~CFingerprintKey() {
        clibSecureZero(m_szKey, sizeof(m_szKey));
        DeleteCriticalSection(&m_cs);
    }

    // A shorter key must not leave the old one's tail behind.
    void Set(const char* pszKey) {
        CAutoLock lock(&m_cs);
        clibSecureZero(m_szKey, sizeof(m_szKey));
        // There is no length check here: XmlSetFingerprintKey has already limited the text to 72
        // characters, which fill the 73 bytes with their zero.
        std::strcpy(m_szKey, pszKey);
    }
    void Get(char* pszBuffer, int nSize) {
        CAutoLock lock(&m_cs);
        clibSafeSprintf(pszBuffer, nSize, "%s", m_szKey);
    }

private:
    CRITICAL_SECTION m_cs;
    char m_szKey[XML_FINGERPRINT_MAX_KEY + 1];
};

CFingerprintKey& Key() {
    static CFingerprintKey s_key;
    return s_key;
}

// Appends one line, growing the block first when it lacks the room.
bool AppendLine(const char* pszName, const char* pszText, char** ppszBuffer, int* pnCapacity,
                int* pnUsed) {
    if (pszName == nullptr) pszName = "";
    if (pszText == nullptr) pszText = "";
    long long nNeed =
        static_cast<long long>(std::strlen(pszName)) + std::strlen(pszText) + kLineFrame;
    // The room needed counts the terminator, while *pnUsed does not, so the next line overwrites
    // the old zero. With 10200 of 10240 bytes used, a line needing 50 finds 40 and the block grows
    // to 20480. The sum is made in long long so that it cannot overflow before the limit is
    // tested.
    if (*pnCapacity - *pnUsed < nNeed) {
        long long nNewCapacity = *pnCapacity + (nNeed >= kGrowth ? nNeed : kGrowth);
        char* pszNew = nNewCapacity <= 0x7FFFFFFF
                           ? static_cast<char*>(
                                 clibMalloc(static_cast<size_t>(nNewCapacity), __FILE__, __LINE__))
                           : nullptr;
        CLIB_VERIFY_TEXT(pszNew != nullptr, "(*lppszBuffer)!=NULL");
        // The old block is still in place and still belongs to the caller, who has to free it
        // after a failure too.
        if (pszNew == nullptr) return false;
        if (*pnUsed > 0) std::memcpy(pszNew, *ppszBuffer, static_cast<size_t>(*pnUsed));
        clibFree(*ppszBuffer, __FILE__, __LINE__);
        *ppszBuffer = pszNew;
        *pnCapacity = static_cast<int>(nNewCapacity);
    }
    *pnUsed += clibSafeSprintf(*ppszBuffer + *pnUsed, *pnCapacity - *pnUsed, "<%s:%s>\r\n", pszName,
                               pszText);
    return true;
}

bool AppendItem(const CXMLCore& xml, HXMLITEM hItem, char** ppszBuffer, int* pnCapacity,
                int* pnUsed, bool bWithAttributes, int nDepth) {
    // A text item gets no line of its own: ItemText has already put a leading text child on its
    // parent's line.
    if (hItem == nullptr || xml.ItemType(hItem) == XIT_TEXT) return true;
    if (nDepth > kXmlMaxDepth) return false;
    if (!AppendLine(xml.ItemName(hItem), xml.ItemText(hItem), ppszBuffer, pnCapacity, pnUsed))
        return false;
    if (bWithAttributes) {
        for (HXMLATTR hAttr = xml.FirstAttr(hItem); hAttr != nullptr; hAttr = xml.NextAttr(hAttr)) {
            if (!AppendLine(xml.AttrName(hAttr), xml.AttrValue(hAttr), ppszBuffer, pnCapacity,
                            pnUsed))
                return false;
        }
    }
    for (HXMLITEM hChild = xml.Child(hItem); hChild != nullptr; hChild = xml.NextSibling(hChild)) {
        if (!AppendItem(xml, hChild, ppszBuffer, pnCapacity, pnUsed, bWithAttributes, nDepth + 1))
            return false;
    }
    return true;
}

}  // namespace

BOOL XmlSetFingerprintKey(const char* pszKey) {
    if (pszKey == nullptr) pszKey = XML_FINGERPRINT_DEFAULT_KEY;
    size_t nLen = std::strlen(pszKey);
    if (nLen == 0 || nLen > XML_FINGERPRINT_MAX_KEY) return FALSE;
    Key().Set(pszKey);
    return TRUE;
}

void XmlGetFingerprintKey(char* pszBuffer, int nSize) {
    if (pszBuffer != nullptr && nSize > 0) Key().Get(pszBuffer, nSize);
}

bool AppendFingerprintText(const CXMLCore& xml, HXMLITEM hItem, char** ppszBuffer, int* pnCapacity,
                           int* pnUsed, bool bWithAttributes) {
    if (ppszBuffer == nullptr || pnCapacity == nullptr || pnUsed == nullptr) return false;
    return AppendItem(xml, hItem, ppszBuffer, pnCapacity, pnUsed, bWithAttributes, 0);
}

bool GetItemFingerprint(const CXMLCore& xml, const char* pszPath, char* pszOut, int nSize,
                        bool bWithAttributes) {
    // Clearing before the lookup means that a failure leaves an empty string, not an earlier
    // digest.
    if (pszOut != nullptr && nSize > 0) std::memset(pszOut, 0, static_cast<size_t>(nSize));
    HXMLITEM hItem = xml.FindByPath(pszPath);
    if (hItem == nullptr) return false;

    char* pszText = nullptr;
    int nCapacity = 0, nUsed = 0;
    if (!AppendFingerprintText(xml, hItem, &pszText, &nCapacity, &nUsed, bWithAttributes)) {
        clibFree(pszText, __FILE__, __LINE__);
        return false;
    }
    char szKey[XML_FINGERPRINT_MAX_KEY + 1];
    XmlGetFingerprintKey(szKey, sizeof(szKey));
    CBlowfish blowfish(szKey, static_cast<int>(std::strlen(szKey)));
    // The key copy on the stack is wiped as soon as the cipher has been set up from it.
    clibSecureZero(szKey, sizeof(szKey));
    // Whole blocks are enciphered; the last used mod 8 bytes stay plain.
    blowfish.Encrypt(pszText, nUsed / kBlowfishBlock * kBlowfishBlock);
    char szHex[kHexDigits + 1];
    clibMD5HexOfBuffer(pszText, nUsed, szHex);
    if (pszOut != nullptr && nSize > 0) clibSafeSprintf(pszOut, nSize, "%s", szHex);
    clibFree(pszText, __FILE__, __LINE__);
    return true;
}
