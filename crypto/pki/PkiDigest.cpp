// The digest operations of the public-key layer (sign, verify, seal and
// check a digest text) and the key cache of PkiSealNewPublicKey.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/clib/ValueText.h"
#include "base/clib/Verify.h"
#include "base/sys/Lock.h"
#include "base/sys/SysApi.h"
#include "crypto/pki/Pki.h"
#include "crypto/symmetric/HashRender.h"

namespace {

constexpr int kHashArea = 513;  // the digest's hex text and its zero
constexpr int kNoHash = -1;
constexpr int kSealCacheSize = 128;

// Clears a byte vector before it goes.
struct SecretBytes {
    std::vector<BYTE> v;
    ~SecretBytes() {
        if (!v.empty()) {
            volatile BYTE* p = v.data();
            for (size_t i = 0; i < v.size(); ++i)
                p[i] = 0;
        }
    }
};

// The text that is signed or sealed. False when it cannot be made.
bool MakeDigestText(const BYTE* pData, int nLength, int nHashType, BOOL bHex, SecretBytes* pText) {
    if (nLength < 0 || (pData == nullptr && nLength > 0)) return false;
    if (nHashType != kNoHash) {
        THashRender hash;
        hash.SetHashType(nHashType);
        BYTE abDigest[kHashArea] = {};
        const int nSize = hash.DigestSize();
        if (nSize * 2 + 1 >= kHashArea) {
            clibVerifyFailed("", 0, "HashRender.DigestSize()*2+1<size_of(acHashData)");
            return false;
        }
        hash.Update(pData, static_cast<UINT>(nLength));
        hash.Final(abDigest);
        char szHex[kHashArea] = {};
        clibBinToHex(abDigest, nSize, szHex, sizeof(szHex));
        pText->v.assign(szHex, szHex + 2 * nSize);
        return true;
    }
    if (bHex && nLength > 0) {
        std::vector<char> hex(2 * static_cast<size_t>(nLength) + 1);
        if (clibBinToHex(pData, nLength, hex.data(), static_cast<int>(hex.size())) != hex.data()) {
            return false;
        }
        pText->v.assign(hex.begin(), hex.end() - 1);
        return true;
    }
    pText->v.assign(pData, pData + nLength);
    return true;
}

typedef int (*PFNINPLACE)(int nType, BYTE* pBuffer, int nLength, int nCapacity, const BYTE* pKey);

// Sign and seal: the text enciphered in the caller's buffer.
int EncipherText(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity, int nType,
                 const BYTE* pKey, int nHashType, BOOL bHex, const char* pszKeyCheck,
                 PFNINPLACE pfnEncipher) {
    if (pKey == nullptr) {
        clibVerifyFailed("", 0, pszKeyCheck);
        return 0;
    }
    try {
        SecretBytes text;
        if (!MakeDigestText(pData, nLength, nHashType, bHex, &text)) return -1;
        const int t = static_cast<int>(text.v.size());
        if (pOut == nullptr || nCapacity <= 0 ||
            nCapacity < PkiGetCipherSize(nType, pKey, FALSE, t) || nCapacity < t) {
            return 0;
        }
        if (t > 0) std::memcpy(pOut, text.v.data(), static_cast<size_t>(t));
        return pfnEncipher(nType, pOut, t, nCapacity, pKey);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// Verify and check: whether the enciphered text deciphers to the text.
BOOL DecipherMatches(const BYTE* pData, int nLength, const BYTE* pSign, int nSignLen, int nType,
                     const BYTE* pKey, int nHashType, BOOL bHex, const char* pszKeyCheck,
                     PFNINPLACE pfnDecipher) {
    if (pKey == nullptr) {
        clibVerifyFailed("", 0, pszKeyCheck);
        return FALSE;
    }
    if (pSign == nullptr || nSignLen <= 0) return FALSE;
    try {
        SecretBytes text;
        if (!MakeDigestText(pData, nLength, nHashType, bHex, &text)) return FALSE;
        const int nSize = PkiGetCipherSize(nType, pKey, FALSE, nSignLen);
        if (nSize < nSignLen) return FALSE;
        SecretBytes work;
        work.v.assign(static_cast<size_t>(nSize), 0);
        std::memcpy(work.v.data(), pSign, static_cast<size_t>(nSignLen));
        const int n = pfnDecipher(nType, work.v.data(), nSignLen, nSize, pKey);
        return n >= 0 && static_cast<size_t>(n) == text.v.size() &&
                       (n == 0 ||
                        std::memcmp(work.v.data(), text.v.data(), static_cast<size_t>(n)) == 0)
                   ? TRUE
                   : FALSE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

// The process-wide cache of PkiSealNewPublicKey; entries are never removed.
class SealCache {
public:
    SealCache() { clibInitCriticalSection(TRUE, &m_cs); }
    ~SealCache() {
        volatile BYTE* p = reinterpret_cast<volatile BYTE*>(m_aEntries.get());
        for (size_t i = 0; i < sizeof(Entry) * kSealCacheSize; ++i)
            p[i] = 0;
        DeleteCriticalSection(&m_cs);
    }
    SealCache(const SealCache&) = delete;
    SealCache& operator=(const SealCache&) = delete;

    static SealCache& Get() {
        static SealCache s_Cache;
        return s_Cache;
    }

    // Copies a cached pair of the type and size into the areas.
    bool Find(int nType, int nSizeIndex, BYTE* pPublic, BYTE* pPrivate) {
        CAutoLock lock(&m_cs);
        Entry* pEntry = Lookup(nType, nSizeIndex);
        if (pEntry == nullptr) return false;
        std::memcpy(pPublic, pEntry->abPublic, kPkiPublicBlobArea);
        std::memcpy(pPrivate, pEntry->abPrivate, kPkiPrivateBlobArea);
        return true;
    }

    // Replaces the pair another thread cached meanwhile, or appends it while
    // there is room.
    void Store(int nType, int nSizeIndex, const BYTE* pPublic, const BYTE* pPrivate) {
        CAutoLock lock(&m_cs);
        Entry* pEntry = Lookup(nType, nSizeIndex);
        if (pEntry == nullptr) {
            if (m_nCount >= kSealCacheSize) return;
            pEntry = &m_aEntries[static_cast<size_t>(m_nCount++)];
            pEntry->nType = nType;
            pEntry->nSizeIndex = nSizeIndex;
        }
        std::memcpy(pEntry->abPublic, pPublic, kPkiPublicBlobArea);
        std::memcpy(pEntry->abPrivate, pPrivate, kPkiPrivateBlobArea);
    }

private:
    struct Entry {
        int nType;
        int nSizeIndex;
        BYTE abPublic[kPkiPublicBlobArea];
        BYTE abPrivate[kPkiPrivateBlobArea];
    };

    Entry* Lookup(int nType, int nSizeIndex) {
        for (int i = 0; i < m_nCount; ++i) {
            Entry& e = m_aEntries[static_cast<size_t>(i)];
            if (e.nType == nType && e.nSizeIndex == nSizeIndex) return &e;
        }
        return nullptr;
    }

    CRITICAL_SECTION m_cs;
    std::unique_ptr<Entry[]> m_aEntries{new Entry[kSealCacheSize]()};  // guarded by m_cs
    int m_nCount = 0;                                                  // guarded by m_cs
};

}  // namespace

int PkiSignDigest(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity, int nType,
                  const BYTE* pPriKey, int nHashType, BOOL bHex) {
    return EncipherText(pData, nLength, pOut, nCapacity, nType, pPriKey, nHashType, bHex,
                        "pPriKey!=NULL", PkiPrivateEncrypt);
}

int PkiSealDigest(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity, int nType,
                  const BYTE* pPubKey, int nHashType, BOOL bHex) {
    return EncipherText(pData, nLength, pOut, nCapacity, nType, pPubKey, nHashType, bHex,
                        "pPubKey!=NULL", PkiPublicEncrypt);
}

BOOL PkiVerifyDigest(const BYTE* pData, int nLength, const BYTE* pSign, int nSignLen, int nType,
                     const BYTE* pPubKey, int nHashType, BOOL bHex) {
    return DecipherMatches(pData, nLength, pSign, nSignLen, nType, pPubKey, nHashType, bHex,
                           "pPubKey!=NULL", PkiPublicDecrypt);
}

BOOL PkiCheckSealedDigest(const BYTE* pData, int nLength, const BYTE* pSealed, int nSealedLen,
                          int nType, const BYTE* pPriKey, int nHashType, BOOL bHex) {
    return DecipherMatches(pData, nLength, pSealed, nSealedLen, nType, pPriKey, nHashType, bHex,
                           "pPriKey!=NULL", PkiPrivateDecrypt);
}

BOOL PkiSealNewPublicKey(int nType, int nSizeIndex, const BYTE* pPeerPubKey, BYTE* pOut,
                         int nCapacity, int nHashType, BYTE* pPubArea, BYTE* pPriArea,
                         int* pnOutLen) {
    if (pPeerPubKey == nullptr || pOut == nullptr || pPubArea == nullptr || pPriArea == nullptr) {
        return FALSE;
    }
    SealCache& cache = SealCache::Get();
    if (!cache.Find(nType, nSizeIndex, pPubArea, pPriArea)) {
        // Generated outside the lock: two threads may both make a pair, and
        // the later one replaces the cached pair.
        std::memset(pPubArea, 0, kPkiPublicBlobArea);
        std::memset(pPriArea, 0, kPkiPrivateBlobArea);
        if (PkiGenerateKeyPair(pPubArea, pPriArea, nType, nSizeIndex, FALSE, FALSE) != 0) {
            return FALSE;
        }
        cache.Store(nType, nSizeIndex, pPubArea, pPriArea);
    }
    const int nLen = PkiGetKeyBlobSize(nType, nSizeIndex, TRUE);
    const int n =
        PkiSealDigest(pPubArea, nLen, pOut, nCapacity, nType, pPeerPubKey, nHashType, TRUE);
    if (pnOutLen != nullptr) *pnOutLen = n;
    return TRUE;
}
