// The session model's root certificates and key store: root public keys
// loaded from files and the signatures they verify, the client's key pairs
// cached per key type and size and stored enciphered in the registry
// emulation, and the external store and resource files beside them.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <new>

#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "crypto/pki/Pki.h"
#include "crypto/symmetric/Blowfish.h"
#include "crypto/symmetric/ByteOrder.h"
#include "net/transport/HostFiles.h"
#include "net/transport/Registry.h"
#include "net/transport/skep/SkepCliModel.h"

namespace {

constexpr char kRegistryRoot[] = "SOFTWARE";
constexpr char kKeySection[] = "PKI";
constexpr char kKeyValueFormat[] = "SKEY-%d-%d";
constexpr char kExternalSection[] = "External";
constexpr char kRootPattern[] = "%s*.pfx";
constexpr char kResourceFormat[] = "%s%s.bin";
constexpr int kRootFileKeyType = kPkiTypeRsa;
constexpr BYTE kRootFileHashType = 7;  // SHA-512
constexpr int kValueNameSize = 32;
constexpr int kExternalKeySize = kSkepKeyTextSize + 16;

using crypto::LoadLe32;
using crypto::StoreLe32;
using crypto::WipeBytes;

void StoreLe64(BYTE* p, uint64_t n) {
    StoreLe32(p, static_cast<uint32_t>(n));
    StoreLe32(p + 4, static_cast<uint32_t>(n >> 32));
}

// A path that had to be cut is no path to use.
template <class... ARGS>
bool FormatPath(char (&szPath)[MAX_PATH], const char* pszFormat, ARGS... args) {
    return clibSafeSprintf(szPath, MAX_PATH, pszFormat, args...) < MAX_PATH;
}

CBlowfish KeyedWith(const char* pszText) {
    return CBlowfish(pszText, static_cast<int>(std::strlen(pszText)));
}

// The external store's key: the prefix followed by the byte count.
CBlowfish ExternalKey(const char* pszPrefix, int nCount) {
    char szKey[kExternalKeySize];
    clibSafeSprintf(szKey, sizeof(szKey), "%s%d", pszPrefix, nCount);
    CBlowfish key = KeyedWith(szKey);
    WipeBytes(szKey, sizeof(szKey));
    return key;
}

// Whole 8-byte blocks; a shorter tail stays as it is.
int WholeBlocks(int nLength) {
    return nLength / kBlowfishBlock * kBlowfishBlock;
}

// A regular file of at most nLargest bytes, whole; false when it cannot be
// read. An empty file gives an empty array.
bool ReadSmallFile(const char* pszPath, int nLargest, TClibArray<BYTE>& bytes) {
    bytes.RemoveAll();
    int fd = open(pszPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool bOk = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= nLargest;
    if (bOk && st.st_size > 0) {
        const int nLength = static_cast<int>(st.st_size);
        bytes.SetSize(nLength);
        bOk = bytes.GetSize() == nLength;
        int nDone = 0;
        while (bOk && nDone < nLength) {
            ssize_t n = read(fd, bytes.GetData() + nDone, static_cast<size_t>(nLength - nDone));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) bOk = false;
            if (n > 0) nDone += static_cast<int>(n);
        }
        if (!bOk) bytes.RemoveAll();
    }
    close(fd);
    return bOk;
}

}  // namespace

CSkepKeyStore::CSkepKeyStore() : m_aRoots(kSkepRootGrowBy), m_pSlots(nullptr) {
    clibInitCriticalSection(TRUE, &m_csStore);
}

CSkepKeyStore::~CSkepKeyStore() {
    if (m_pSlots != nullptr) {
        WipeBytes(m_pSlots, static_cast<size_t>(kSkepKeySlots) * kSkepKeyRecordSize);
        delete[] m_pSlots;
    }
    DeleteCriticalSection(&m_csStore);
}

BYTE* CSkepKeyStore::Slot(int nSlot) {
    if (nSlot < 0 || nSlot >= kSkepKeySlots) return nullptr;
    if (m_pSlots == nullptr) {
        m_pSlots =
            new (std::nothrow) BYTE[static_cast<size_t>(kSkepKeySlots) * kSkepKeyRecordSize]();
        if (m_pSlots == nullptr) return nullptr;
    }
    return m_pSlots + static_cast<size_t>(nSlot) * kSkepKeyRecordSize;
}

BOOL CSkepCliModel::AppendRootCert(const char* pszName, int nKeyType, BYTE bHashType,
                                   const BYTE* pBlob, int nLength) {
    if (pBlob == nullptr || nLength <= 0 || nLength > kPkiPublicBlobArea) return FALSE;
    SKEP_ROOTCERT root = {};
    if (pszName != nullptr) std::strncpy(root.szName, pszName, kSkepRootNameSize - 1);
    root.nKeyType = nKeyType;
    root.bHashType = bHashType;
    root.nLength = nLength;
    std::memcpy(root.abKey, pBlob, static_cast<size_t>(nLength));
    const int nBefore = m_KeyStore.m_aRoots.GetSize();
    m_KeyStore.m_aRoots.Add(root);
    return m_KeyStore.m_aRoots.GetSize() > nBefore ? TRUE : FALSE;
}

BOOL CSkepCliModel::AppendRootCertFromFile(const char* pszPath) {
    if (pszPath == nullptr) return FALSE;
    const char* pszBase = std::strrchr(pszPath, '/');
    pszBase = pszBase != nullptr ? pszBase + 1 : pszPath;
    char szName[kSkepRootNameSize] = {};
    size_t nName = std::strcspn(pszBase, ".");
    if (nName == 0) return FALSE;
    if (nName >= sizeof(szName)) nName = sizeof(szName) - 1;
    std::memcpy(szName, pszBase, nName);
    TClibArray<BYTE> bytes;
    if (!ReadSmallFile(pszPath, kPkiPublicBlobArea, bytes) || bytes.GetSize() == 0) return FALSE;
    return AppendRootCert(szName, kRootFileKeyType, kRootFileHashType, bytes.GetData(),
                          bytes.GetSize());
}

void CSkepCliModel::AppendRootCertFromDir(const char* pszFolder) {
    if (pszFolder == nullptr) return;
    char szPattern[MAX_PATH];
    if (!FormatPath(szPattern, kRootPattern, pszFolder)) return;
    WIN32_FIND_DATA find;
    HANDLE hFind = FindFirstFile(szPattern, &find);
    if (hFind == nullptr) return;
    do {
        if (find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        char szPath[MAX_PATH];
        if (FormatPath(szPath, "%s%s", pszFolder, find.cFileName)) AppendRootCertFromFile(szPath);
    } while (FindNextFile(hFind, &find));
    FindClose(hFind);
}

const SKEP_ROOTCERT* CSkepCliModel::FindRootCert(const char* pszName) {
    if (pszName == nullptr) return nullptr;
    for (int i = 0; i < m_KeyStore.m_aRoots.GetSize(); ++i) {
        const SKEP_ROOTCERT& root = m_KeyStore.m_aRoots[i];
        if (strcasecmp(root.szName, pszName) == 0) return &root;
    }
    return nullptr;
}

BOOL CSkepCliModel::VerifyByRootCert(const char* pszName, const BYTE* pData, int nLength,
                                     const BYTE* pSign, int nSignLength) {
    const SKEP_ROOTCERT* pRoot = FindRootCert(pszName);
    if (pRoot == nullptr) return m_bPassUnknownRoot && nSignLength == 0 ? TRUE : FALSE;
    return PkiVerifyDigest(pData, nLength, pSign, nSignLength, pRoot->nKeyType, pRoot->abKey,
                           pRoot->bHashType, FALSE);
}

BOOL CSkepCliModel::LoadPKIKeyPair(int nType, int nSizeIndex, BYTE* pPublic, BYTE* pPrivate) {
    if (pPublic == nullptr || pPrivate == nullptr || nType < 0 || nType >= kPkiTypeCount ||
        nSizeIndex < 0 || nSizeIndex >= PkiSizeTableOf(nType).nCount) {
        return FALSE;
    }
    CAutoLock lock(m_KeyStore.GetLock());
    BYTE* pSlot = m_KeyStore.Slot(nType + kSkepKeySlotsPerSize * nSizeIndex);
    if (pSlot == nullptr) return FALSE;
    if (pSlot[0] == 0) {
        CRegistry registry("", FALSE, kRegistryRoot);
        registry.SetKeyName(m_szRegistryKey);
        char szValue[kValueNameSize];
        clibSafeSprintf(szValue, sizeof(szValue), kKeyValueFormat, nType, nSizeIndex);
        const CBlowfish key = KeyedWith(m_szKeyStoreText);
        BYTE abRecord[kSkepKeyRecordSize];
        bool bGood = false;
        if (registry.ReadBinaryFixed(kKeySection, szValue, abRecord, kSkepKeyRecordSize, nullptr)) {
            key.Decrypt(abRecord, kSkepKeyRecordSize);
            bGood = abRecord[0] != 0 &&
                    LoadLe32(abRecord + kSkepKeyRecordType) == static_cast<uint32_t>(nType) &&
                    abRecord[kSkepKeyRecordSizeIndex] == nSizeIndex &&
                    PkiCheckKeyPair(nType, abRecord + kSkepKeyRecordPublic,
                                    abRecord + kSkepKeyRecordPrivate);
        }
        if (!bGood) {
            // Missing, damaged or of another pair: a new one replaces it.
            std::memset(abRecord, 0, sizeof(abRecord));
            abRecord[0] = 1;
            StoreLe32(abRecord + kSkepKeyRecordType, static_cast<uint32_t>(nType));
            abRecord[kSkepKeyRecordSizeIndex] = static_cast<BYTE>(nSizeIndex);
            StoreLe64(abRecord + kSkepKeyRecordTime, static_cast<uint64_t>(std::time(nullptr)));
            if (PkiGenerateKeyPair(abRecord + kSkepKeyRecordPublic,
                                   abRecord + kSkepKeyRecordPrivate, nType, nSizeIndex, FALSE,
                                   FALSE) != 0) {
                WipeBytes(abRecord, sizeof(abRecord));
                return FALSE;
            }
            BYTE abSealed[kSkepKeyRecordSize];
            std::memcpy(abSealed, abRecord, sizeof(abSealed));
            key.Encrypt(abSealed, kSkepKeyRecordSize);
            // A failed write is not the caller's concern: the pair serves
            // this process all the same.
            if (registry.WriteBinary(kKeySection, szValue, abSealed, kSkepKeyRecordSize)) {
                registry.KeepPrivate();
            }
            WipeBytes(abSealed, sizeof(abSealed));
        }
        std::memcpy(pSlot, abRecord, kSkepKeyRecordSize);
        WipeBytes(abRecord, sizeof(abRecord));
    }
    std::memcpy(pPublic, pSlot + kSkepKeyRecordPublic, kPkiPublicBlobArea);
    std::memcpy(pPrivate, pSlot + kSkepKeyRecordPrivate, kPkiPrivateBlobArea);
    return TRUE;
}

BOOL CSkepCliModel::ExternalStore(const char* pszName, const TClibArray<BYTE>& bytes) {
    const int nCount = bytes.GetSize();
    if (nCount <= 0) return FALSE;
    TClibArray<BYTE> sealed;
    sealed.Copy(bytes);
    if (sealed.GetSize() != nCount) return FALSE;
    ExternalKey(m_szExternalKeyPrefix, nCount).Encrypt(sealed.GetData(), WholeBlocks(nCount));
    CAutoLock lock(m_KeyStore.GetLock());
    CRegistry registry("", FALSE, kRegistryRoot);
    registry.SetKeyName(m_szRegistryKey);
    if (!registry.WriteBinary(kExternalSection, pszName, sealed)) return FALSE;
    registry.KeepPrivate();
    return TRUE;
}

BOOL CSkepCliModel::ExternalLoad(const char* pszName, TClibArray<BYTE>& bytes) {
    bytes.RemoveAll();
    CAutoLock lock(m_KeyStore.GetLock());
    CRegistry registry("", FALSE, kRegistryRoot);
    registry.SetKeyName(m_szRegistryKey);
    if (!registry.ReadBinary(kExternalSection, pszName, bytes)) return FALSE;
    const int nCount = bytes.GetSize();
    ExternalKey(m_szExternalKeyPrefix, nCount).Decrypt(bytes.GetData(), WholeBlocks(nCount));
    return TRUE;
}

BOOL CSkepCliModel::LoadResourceFile(const char* pszName, TClibArray<BYTE>& bytes) {
    bytes.RemoveAll();
    // The name names a file of the resource folder, never another folder.
    if (pszName == nullptr || pszName[0] == '\0' || std::strpbrk(pszName, "/\\") != nullptr) {
        return FALSE;
    }
    char szPath[MAX_PATH];
    if (!FormatPath(szPath, kResourceFormat, m_szResourceDir, pszName)) return FALSE;
    return ReadSmallFile(szPath, INT32_MAX, bytes) ? TRUE : FALSE;
}
