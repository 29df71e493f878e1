// The session peer's keys and ciphers: its own key pair (key file or
// generated), the other side's public key, the session key with its packet
// digests, the Blowfish and triple-DES keys, and the encoding of packet
// bodies (compression, then cipher).
#include <zlib.h>

#include <cstring>
#include <new>

#include "base/clib/Md5.h"
#include "base/rsm/SysRSManager.h"
#include "base/sys/Lock.h"
#include "crypto/pki/Pki.h"
#include "crypto/symmetric/ByteOrder.h"
#include "net/transport/FileModes.h"
#include "net/transport/HostFiles.h"
#include "net/transport/skep/SkepCliModel.h"
#include "net/transport/skep/SkepPeer.h"

namespace {

constexpr BYTE kKeyFileMagic[4] = {'P', 'K', 'I', 0};
constexpr int kDigestMax = 64;    // SHA-512
constexpr int kSealHashType = 7;  // SHA-512
constexpr int kSessionKeyCapacity = kSkepSessionKeyMax + 1;
// An enciphered session key longer than this is no session key of any key
// type (RSA of 4096 bits gives 516 bytes).
constexpr int kLargestSealedSessionKey = 4096;
constexpr int kSwapClass = kPoolClasses - 1;
constexpr int kCompressModeNever = 0;
constexpr int kCompressModeFromMinimum = 1;

using crypto::LoadLe32;
using crypto::StoreLe32;
using crypto::WipeBytes;

bool SameBytes(const BYTE* a, const BYTE* b, int n) {
    BYTE diff = 0;
    for (int i = 0; i < n; ++i)
        diff |= static_cast<BYTE>(a[i] ^ b[i]);
    return diff == 0;
}

int RoundUp(int n, int nUnit) {
    return static_cast<int>((static_cast<long long>(n) + nUnit - 1) / nUnit * nUnit);
}

// A scratch buffer of the resource manager, given back when it goes: a
// block of the swap class (twice the buffer unit) when that holds the size,
// so that bodies never take the general heap; a larger body's capacity
// otherwise.
class ScratchBuffer {
public:
    ScratchBuffer(CSysRSManager* pManager, int nSize) : m_pManager(pManager) {
        if (m_pManager == nullptr || nSize <= 0) return;
        m_p = m_pManager->AllocPoolBlock(kSwapClass, &m_nSize);
        if (m_p != nullptr && m_nSize >= static_cast<DWORD>(nSize)) {
            m_nClass = kSwapClass;
            return;
        }
        if (m_p != nullptr) {
            int nClass = kSwapClass;
            m_pManager->FreeBuffer(&nClass, &m_p, &m_nSize);
        }
        m_p = m_pManager->AllocBuffer(static_cast<DWORD>(nSize), &m_nClass, &m_nSize);
    }
    ~ScratchBuffer() {
        if (m_p != nullptr) m_pManager->FreeBuffer(&m_nClass, &m_p, &m_nSize);
    }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    BYTE* Get() const { return static_cast<BYTE*>(m_p); }
    DWORD Size() const { return m_nSize; }

private:
    CSysRSManager* m_pManager;
    void* m_p = nullptr;
    int m_nClass = SPBUFT_NULL;
    DWORD m_nSize = 0;
};

// zlib streams made once per thread and reset for every body: making
// deflate's state (about 268 KB) anew for each body costs more than
// compressing a small one. The bytes are those of compress and uncompress.
class ZlibStreams {
public:
    ZlibStreams() = default;
    ~ZlibStreams() {
        if (m_bDeflate) deflateEnd(&m_deflate);
        if (m_bInflate) inflateEnd(&m_inflate);
    }
    ZlibStreams(const ZlibStreams&) = delete;
    ZlibStreams& operator=(const ZlibStreams&) = delete;

    // The stream of the input into at most nCapacity bytes; false when it
    // does not fit.
    bool Compress(BYTE* pOut, int nCapacity, const BYTE* pIn, int nLength, int* pnOut) {
        if (!m_bDeflate) {
            m_bDeflate = deflateInit(&m_deflate, Z_DEFAULT_COMPRESSION) == Z_OK;
            if (!m_bDeflate) return false;
        } else if (deflateReset(&m_deflate) != Z_OK) {
            return false;
        }
        return Run(&m_deflate, pOut, nCapacity, pIn, nLength, pnOut, true);
    }
    // The data of one whole stream (bytes after its end are ignored) into at
    // most nCapacity bytes; false for a damaged or cut stream or one that
    // does not fit.
    bool Uncompress(BYTE* pOut, int nCapacity, const BYTE* pIn, int nLength, int* pnOut) {
        if (!m_bInflate) {
            m_bInflate = inflateInit(&m_inflate) == Z_OK;
            if (!m_bInflate) return false;
        } else if (inflateReset(&m_inflate) != Z_OK) {
            return false;
        }
        return Run(&m_inflate, pOut, nCapacity, pIn, nLength, pnOut, false);
    }

private:
    static bool Run(z_stream* pStream, BYTE* pOut, int nCapacity, const BYTE* pIn, int nLength,
                    int* pnOut, bool bDeflate) {
        pStream->next_in = const_cast<BYTE*>(pIn);
        pStream->avail_in = static_cast<uInt>(nLength);
        pStream->next_out = pOut;
        pStream->avail_out = static_cast<uInt>(nCapacity);
        int rc = bDeflate ? deflate(pStream, Z_FINISH) : inflate(pStream, Z_FINISH);
        if (rc != Z_STREAM_END) return false;
        *pnOut = static_cast<int>(nCapacity - pStream->avail_out);
        return true;
    }

    z_stream m_deflate = {};
    z_stream m_inflate = {};
    bool m_bDeflate = false;
    bool m_bInflate = false;
};

thread_local ZlibStreams t_zlib;

// The digest of the bytes appended after them; false without room.
bool AppendDigest(THashRender* pHash, BYTE* pBuffer, int nLength, int nCapacity, int* pnLength) {
    const int nDigest = pHash != nullptr ? pHash->DigestSize() : 0;
    if (nDigest <= 0 || nDigest > nCapacity - nLength) return false;
    if (!pHash->Update(pBuffer, static_cast<UINT>(nLength)) || !pHash->Final(pBuffer + nLength)) {
        return false;
    }
    *pnLength = nLength + nDigest;
    return true;
}

// Checks the trailing digest of the bytes before it; their length, or -1.
int CheckDigest(THashRender* pHash, const BYTE* pBuffer, int nLength) {
    const int nDigest = pHash != nullptr ? pHash->DigestSize() : 0;
    if (nDigest <= 0 || nDigest > nLength || nDigest > kDigestMax) return -1;
    const int nData = nLength - nDigest;
    BYTE abDigest[kDigestMax];
    if (!pHash->Update(pBuffer, static_cast<UINT>(nData)) || !pHash->Final(abDigest)) return -1;
    return SameBytes(abDigest, pBuffer + nData, nDigest) ? nData : -1;
}

}  // namespace

SKEP_PEERKEYS::SKEP_PEERKEYS()
    : nPkiType(0),
      bSizeIndex(0),
      bCipherType(0),
      bKept(0),
      bDigestBefore(0),
      bDigestAfter(0),
      bHashType(0),
      bOwnKeys(0),
      abOwnKeys{},
      bBlowfishKey(0),
      des("", kSkepPeerDesMode),
      bDesKey(0),
      bPeerKey(0),
      abPeerKey{},
      abPeerKeyDigest{},
      bSessionKey(0),
      nSessionKeyLength(0),
      abSessionKey{} {}

SKEP_PEERKEYS::~SKEP_PEERKEYS() {
    WipeBytes(abOwnKeys, sizeof(abOwnKeys));
    WipeBytes(abSessionKey, sizeof(abSessionKey));
}

void SKEP_PEERKEYS::ClearOwnKeys() {
    WipeBytes(abOwnKeys, sizeof(abOwnKeys));
    bOwnKeys = 0;
}

BOOL CSkepPeer::SetSecurity(int nPkiType, BYTE bSizeIndex, BYTE bCipherType, BYTE bKept,
                            BYTE bDigestBefore, BYTE bDigestAfter, BYTE bHashType,
                            const char* pszKeyFile) {
    CAutoLock lock(&m_csPeer);
    SKEP_PEERKEYS& k = m_Keys;
    k.nPkiType = nPkiType;
    k.bSizeIndex = bSizeIndex;
    k.bCipherType = bCipherType;
    k.bKept = bKept;
    k.bDigestBefore = bDigestBefore;
    k.bDigestAfter = bDigestAfter;
    k.bHashType = bHashType;
    // A new cipher type drops the cipher object; a session key already held
    // keys the new one, so that the key never stands without its cipher.
    k.session.SetCipherType(bCipherType);
    if (k.bSessionKey && !k.session.SetKey(k.abSessionKey, k.nSessionKeyLength)) {
        WipeBytes(k.abSessionKey, sizeof(k.abSessionKey));
        k.nSessionKeyLength = 0;
        k.bSessionKey = 0;
    }
    k.pHash.reset();
    if (bDigestBefore || bDigestAfter) {
        k.pHash.reset(new (std::nothrow) THashRender());
        if (k.pHash == nullptr) return FALSE;
        k.pHash->SetHashType(bHashType);
    }
    if (pszKeyFile == nullptr) return TRUE;
    if (LoadKeyFile(pszKeyFile)) return TRUE;
    return GenerateKeyPair() && SaveKeyFile(pszKeyFile);
}

void CSkepPeer::SetBlowfishKey(const char* pszKey) {
    CAutoLock lock(&m_csPeer);
    const char* psz = pszKey != nullptr ? pszKey : "";
    m_Keys.blowfish.SetKey(psz, static_cast<int>(std::strlen(psz)));
    m_Keys.bBlowfishKey = 1;
}

void CSkepPeer::SetDesKey(const char* pszKey, int nMode) {
    CAutoLock lock(&m_csPeer);
    m_Keys.des.SetKey(pszKey, nMode);
    m_Keys.bDesKey = 1;
}

BOOL CSkepPeer::SetPeerPublicKey(const BYTE* pBlob, int nLength) {
    CAutoLock lock(&m_csPeer);
    SKEP_PEERKEYS& k = m_Keys;
    std::memset(k.abPeerKey, 0, sizeof(k.abPeerKey));
    std::memset(k.abPeerKeyDigest, 0, sizeof(k.abPeerKeyDigest));
    k.bPeerKey = 0;
    if (pBlob != nullptr && nLength >= 1 && nLength <= kPkiPublicBlobArea) {
        std::memcpy(k.abPeerKey, pBlob, static_cast<size_t>(nLength));
        clibMD5OfBuffer(pBlob, nLength, k.abPeerKeyDigest);
        k.bPeerKey = 1;
    }
    return TRUE;
}

const BYTE* CSkepPeer::GetPeerKeyDigest() {
    return m_Keys.abPeerKeyDigest;
}

const BYTE* CSkepPeer::GetOwnKeys() {
    return m_Keys.abOwnKeys;
}

BOOL CSkepPeer::ExportPublicKey(BYTE* pOut, int* pnLength, BYTE* pSealed, int* pnSealedLength) {
    CAutoLock lock(&m_csPeer);
    SKEP_PEERKEYS& k = m_Keys;
    if (pOut == nullptr || pnLength == nullptr || !k.bBlowfishKey || !k.bOwnKeys || !k.bPeerKey) {
        return FALSE;
    }
    const int nBlob = PkiGetKeyBlobSize(k.nPkiType, k.bSizeIndex, TRUE);
    if (nBlob <= 0 || nBlob > kPkiPublicBlobArea || *pnLength < nBlob) return FALSE;
    if (pSealed != nullptr) {
        if (pnSealedLength == nullptr) return FALSE;
        int nSealed = PkiSealDigest(k.OwnPublic(), nBlob, pSealed, *pnSealedLength, k.nPkiType,
                                    k.abPeerKey, kSealHashType, FALSE);
        if (nSealed <= 0) return FALSE;
        *pnSealedLength = nSealed;
    }
    std::memcpy(pOut, k.OwnPublic(), static_cast<size_t>(nBlob));
    // A tail shorter than a block stays plain.
    const int nWhole = nBlob / kBlowfishBlock * kBlowfishBlock;
    if (!k.blowfish.Encrypt(pOut, nWhole)) return FALSE;
    *pnLength = nBlob;
    return TRUE;
}

BOOL CSkepPeer::SetSessionKey(const BYTE* pKey, int nLength) {
    CAutoLock lock(&m_csPeer);
    SKEP_PEERKEYS& k = m_Keys;
    WipeBytes(k.abSessionKey, sizeof(k.abSessionKey));
    k.nSessionKeyLength = 0;
    k.bSessionKey = 0;
    k.session.SetCipherType(k.bCipherType);
    if (pKey == nullptr) return TRUE;
    if (nLength <= 0 || nLength > kLargestSealedSessionKey) return FALSE;
    // Deciphered in a copy: the caller's buffer never holds the plain key.
    BYTE abWork[kLargestSealedSessionKey];
    std::memcpy(abWork, pKey, static_cast<size_t>(nLength));
    int n = PrivateDecrypt(abWork, nLength, kSessionKeyCapacity);
    BOOL bOk = FALSE;
    if (n >= 1 && n <= kSkepSessionKeyMax && k.session.SetKey(abWork, n)) {
        std::memcpy(k.abSessionKey, abWork, static_cast<size_t>(n));
        k.nSessionKeyLength = n;
        k.bSessionKey = 1;
        bOk = TRUE;
    } else {
        k.session.SetCipherType(k.bCipherType);
    }
    WipeBytes(abWork, sizeof(abWork));
    return bOk;
}

BOOL CSkepPeer::LoadKeyFile(const char* pszPath) {
    CAutoLock lock(&m_csPeer);
    SKEP_PEERKEYS& k = m_Keys;
    k.ClearOwnKeys();
    int nFile = 0;
    BYTE* pFile = ReadFileToBuffer(pszPath, &nFile);
    if (pFile == nullptr) return FALSE;
    const int nPublic = PkiGetKeyBlobSize(k.nPkiType, k.bSizeIndex, TRUE);
    const int nPrivate = PkiGetKeyBlobSize(k.nPkiType, k.bSizeIndex, FALSE);
    bool bOk = nFile >= kSkepKeyFileHeader && std::memcmp(pFile, kKeyFileMagic, 4) == 0;
    if (bOk) {
        const uint32_t nType = LoadLe32(pFile + 4);
        const uint32_t nBits = LoadLe32(pFile + 8);
        const uint32_t n = LoadLe32(pFile + 12);
        const uint32_t m = LoadLe32(pFile + 16);
        bOk = n >= 1 && n <= static_cast<uint32_t>(kPkiPublicBlobArea) && m >= 1 &&
              m <= static_cast<uint32_t>(kPkiPrivateBlobArea) &&
              kSkepKeyFileHeader + n + m == static_cast<uint32_t>(nFile) &&
              nType == static_cast<uint32_t>(k.nPkiType) &&
              nBits == static_cast<uint32_t>(PkiGetKeyBits(k.nPkiType, k.bSizeIndex)) &&
              n == static_cast<uint32_t>(nPublic) && m == static_cast<uint32_t>(nPrivate);
    }
    if (bOk) {
        std::memcpy(k.OwnPublic(), pFile + kSkepKeyFileHeader, static_cast<size_t>(nPublic));
        std::memcpy(k.OwnPrivate(), pFile + kSkepKeyFileHeader + nPublic,
                    static_cast<size_t>(nPrivate));
        bOk = PkiCheckKeyPair(k.nPkiType, k.OwnPublic(), k.OwnPrivate());
        if (!bOk) k.ClearOwnKeys();
        k.bOwnKeys = bOk ? 1 : 0;
    }
    WipeBytes(pFile, static_cast<size_t>(nFile));
    FreeFileBuffer(pFile);
    return bOk ? TRUE : FALSE;
}

BOOL CSkepPeer::SaveKeyFile(const char* pszPath) {
    CAutoLock lock(&m_csPeer);
    SKEP_PEERKEYS& k = m_Keys;
    if (!k.bOwnKeys || pszPath == nullptr) return FALSE;
    const int nPublic = PkiGetKeyBlobSize(k.nPkiType, k.bSizeIndex, TRUE);
    const int nPrivate = PkiGetKeyBlobSize(k.nPkiType, k.bSizeIndex, FALSE);
    if (nPublic < 1 || nPublic > kPkiPublicBlobArea || nPrivate < 1 ||
        nPrivate > kPkiPrivateBlobArea) {
        return FALSE;
    }
    BYTE abFile[kSkepKeyFileHeader + kPkiPublicBlobArea + kPkiPrivateBlobArea];
    std::memcpy(abFile, kKeyFileMagic, 4);
    StoreLe32(abFile + 4, static_cast<uint32_t>(k.nPkiType));
    StoreLe32(abFile + 8, static_cast<uint32_t>(PkiGetKeyBits(k.nPkiType, k.bSizeIndex)));
    StoreLe32(abFile + 12, static_cast<uint32_t>(nPublic));
    StoreLe32(abFile + 16, static_cast<uint32_t>(nPrivate));
    std::memcpy(abFile + kSkepKeyFileHeader, k.OwnPublic(), static_cast<size_t>(nPublic));
    std::memcpy(abFile + kSkepKeyFileHeader + nPublic, k.OwnPrivate(),
                static_cast<size_t>(nPrivate));
    BOOL bOk = WriteBufferToFile(pszPath, abFile, kSkepKeyFileHeader + nPublic + nPrivate);
    WipeBytes(abFile, sizeof(abFile));
    if (!bOk) return FALSE;
    // The private key is in the clear: a file that was readable by others
    // before it was replaced becomes the owner's alone.
    return KeepFileToOwner(pszPath);
}

BOOL CSkepPeer::GenerateKeyPair() {
    CAutoLock lock(&m_csPeer);
    SKEP_PEERKEYS& k = m_Keys;
    k.ClearOwnKeys();
    if (PkiGenerateKeyPair(k.OwnPublic(), k.OwnPrivate(), k.nPkiType, k.bSizeIndex, FALSE, FALSE) !=
            0 ||
        !PkiCheckKeyPair(k.nPkiType, k.OwnPublic(), k.OwnPrivate())) {
        k.ClearOwnKeys();
        return FALSE;
    }
    k.bOwnKeys = 1;
    return TRUE;
}

void CSkepPeer::SetKeyPair(const BYTE* pPublic, const BYTE* pPrivate) {
    CAutoLock lock(&m_csPeer);
    SKEP_PEERKEYS& k = m_Keys;
    k.ClearOwnKeys();
    if (pPublic == nullptr || pPrivate == nullptr) return;
    std::memcpy(k.OwnPublic(), pPublic, kPkiPublicBlobArea);
    std::memcpy(k.OwnPrivate(), pPrivate, kPkiPrivateBlobArea);
    k.bOwnKeys = 1;
}

int CSkepPeer::PeerPublicEncrypt(BYTE* pBuffer, int nLength, int nCapacity) {
    CAutoLock lock(&m_csPeer);
    if (!m_Keys.bPeerKey) return -1;
    return PkiPublicEncrypt(m_Keys.nPkiType, pBuffer, nLength, nCapacity, m_Keys.abPeerKey);
}

int CSkepPeer::PrivateDecrypt(BYTE* pBuffer, int nLength, int nCapacity) {
    CAutoLock lock(&m_csPeer);
    if (!m_Keys.bOwnKeys) return -1;
    return PkiPrivateDecrypt(m_Keys.nPkiType, pBuffer, nLength, nCapacity, m_Keys.OwnPrivate());
}

int CSkepPeer::OwnPublicEncrypt(BYTE* pBuffer, int nLength, int nCapacity) {
    CAutoLock lock(&m_csPeer);
    if (!m_Keys.bOwnKeys) return -1;
    return PkiPublicEncrypt(m_Keys.nPkiType, pBuffer, nLength, nCapacity, m_Keys.OwnPublic());
}

int CSkepPeer::SessionEncrypt(BYTE* pBuffer, int nLength, int nCapacity) {
    CAutoLock lock(&m_csPeer);
    SKEP_PEERKEYS& k = m_Keys;
    if (!k.bSessionKey || k.session.BlockSize() <= 0 || pBuffer == nullptr || nLength < 0 ||
        nLength > nCapacity) {
        return -1;
    }
    int n = nLength;
    if (k.bDigestBefore && !AppendDigest(k.pHash.get(), pBuffer, n, nCapacity, &n)) return -1;
    n = k.session.Encrypt(pBuffer, n, nullptr, nCapacity);
    if (n < 0) return -1;
    if (k.bDigestAfter && !AppendDigest(k.pHash.get(), pBuffer, n, nCapacity, &n)) return -1;
    return n;
}

int CSkepPeer::SessionDecrypt(BYTE* pBuffer, int nLength, int nCapacity) {
    CAutoLock lock(&m_csPeer);
    SKEP_PEERKEYS& k = m_Keys;
    if (!k.bSessionKey || k.session.BlockSize() <= 0 || pBuffer == nullptr || nLength < 0 ||
        nLength > nCapacity) {
        return -1;
    }
    int n = nLength;
    if (k.bDigestAfter && (n = CheckDigest(k.pHash.get(), pBuffer, n)) < 0) return -1;
    n = k.session.Decrypt(pBuffer, n, nullptr, nCapacity);
    if (n < 0) return -1;
    if (k.bDigestBefore && (n = CheckDigest(k.pHash.get(), pBuffer, n)) < 0) return -1;
    return n;
}

BOOL CSkepPeer::BlowfishEncrypt(BYTE* pBuffer, int nLength) {
    CAutoLock lock(&m_csPeer);
    if (!m_Keys.bBlowfishKey || pBuffer == nullptr || nLength < 0) return FALSE;
    return m_Keys.blowfish.Encrypt(pBuffer, nLength) ? TRUE : FALSE;
}

BOOL CSkepPeer::BlowfishDecrypt(BYTE* pBuffer, int nLength) {
    CAutoLock lock(&m_csPeer);
    if (!m_Keys.bBlowfishKey || pBuffer == nullptr || nLength < 0) return FALSE;
    return m_Keys.blowfish.Decrypt(pBuffer, nLength) ? TRUE : FALSE;
}

BOOL CSkepPeer::DesEncrypt(BYTE* pBuffer, int nLength) {
    CAutoLock lock(&m_csPeer);
    if (!m_Keys.bDesKey || pBuffer == nullptr || nLength < 0 || nLength % kSkepDesUnit != 0) {
        return FALSE;
    }
    return m_Keys.des.Encrypt(pBuffer, nLength) ? TRUE : FALSE;
}

BOOL CSkepPeer::DesDecrypt(BYTE* pBuffer, int nLength) {
    CAutoLock lock(&m_csPeer);
    if (!m_Keys.bDesKey || pBuffer == nullptr || nLength < 0 || nLength % kSkepDesUnit != 0) {
        return FALSE;
    }
    return m_Keys.des.Decrypt(pBuffer, nLength) ? TRUE : FALSE;
}

int CSkepPeer::GetDesBlockSize() {
    CAutoLock lock(&m_csPeer);
    return m_Keys.bDesKey ? m_Keys.des.GetBlockSize() : 0;
}

BOOL CSkepPeer::DesEncryptUnits(BYTE* pBuffer, int nLength) {
    CAutoLock lock(&m_csPeer);
    if (!m_Keys.bDesKey || pBuffer == nullptr || nLength < 0) return FALSE;
    return m_Keys.des.Encrypt(pBuffer, nLength) ? TRUE : FALSE;
}

BOOL CSkepPeer::DesDecryptUnits(BYTE* pBuffer, int nLength) {
    CAutoLock lock(&m_csPeer);
    if (!m_Keys.bDesKey || pBuffer == nullptr || nLength < 0) return FALSE;
    return m_Keys.des.Decrypt(pBuffer, nLength) ? TRUE : FALSE;
}

BOOL CSkepPeer::EncodeBody(BYTE* pBody, int nLength, int nCapacity, DWORD nFlags, int* pnCompress,
                           int* pnCipher, int* pnOutLength) {
    if (pBody == nullptr || pnCompress == nullptr || pnCipher == nullptr ||
        pnOutLength == nullptr || nLength < 0 || nLength > nCapacity) {
        return FALSE;
    }
    CAutoLock lock(&m_csPeer);
    const int nMode = m_PeerOpt.nCompressMode;
    int nCompress = SKEPZ_ZLIB;
    if (nMode == kCompressModeNever) {
        nCompress = SKEPZ_NONE;
    } else if (nMode == kCompressModeFromMinimum && nLength < m_PeerOpt.nCompressMin) {
        nCompress = SKEPZ_NONE;
    }
    if (nFlags & SKEPF_COMPRESS) nCompress = SKEPZ_ZLIB;
    if (nFlags & SKEPF_NO_ENCRYPT) *pnCipher = SKEPB_PLAIN;
    *pnCompress = nCompress;
    int n = nLength;
    *pnOutLength = n;

    if (nCompress == SKEPZ_ZLIB) {
        ScratchBuffer scratch(m_pCliModel != nullptr ? m_pCliModel->GetRSManager() : nullptr,
                              nCapacity);
        if (scratch.Get() == nullptr) return FALSE;
        int nPacked = 0;
        if (!t_zlib.Compress(scratch.Get(), nCapacity, pBody, n, &nPacked)) return FALSE;
        std::memcpy(pBody, scratch.Get(), static_cast<size_t>(nPacked));
        n = nPacked;
        *pnOutLength = n;
    }

    int nUnit = 0;
    switch (*pnCipher) {
        case SKEPB_PLAIN:
            return TRUE;
        case SKEPB_SESSION:
            n = SessionEncrypt(pBody, n, nCapacity);
            if (n < 0) return FALSE;
            *pnOutLength = n;
            return TRUE;
        case SKEPB_BLOWFISH:
            nUnit = kBlowfishBlock;
            break;
        case SKEPB_DES:
            nUnit = kSkepDesUnit;
            break;
        default:
            return FALSE;
    }
    const int nPadded = RoundUp(n, nUnit);
    if (nPadded > nCapacity) return FALSE;
    // The padding goes out enciphered: it must not carry what the buffer
    // held before.
    std::memset(pBody + n, 0, static_cast<size_t>(nPadded - n));
    BOOL bOk =
        nUnit == kBlowfishBlock ? BlowfishEncrypt(pBody, nPadded) : DesEncrypt(pBody, nPadded);
    if (!bOk) return FALSE;
    *pnOutLength = nPadded;
    return TRUE;
}

BOOL CSkepPeer::DecodeBody(BYTE* pBody, int nLength, int nCapacity, int nCompress, int nCipher,
                           int* pnOutLength) {
    if (pBody == nullptr || pnOutLength == nullptr || nLength < 0 || nLength > nCapacity) {
        return FALSE;
    }
    CAutoLock lock(&m_csPeer);
    int n = nLength;
    *pnOutLength = n;
    switch (nCipher) {
        case SKEPB_PLAIN:
            break;
        case SKEPB_SESSION:
            n = SessionDecrypt(pBody, n, nCapacity);
            if (n < 0) return FALSE;
            break;
        case SKEPB_BLOWFISH:
            if (!BlowfishDecrypt(pBody, n)) return FALSE;
            break;
        case SKEPB_DES:
            if (!DesDecrypt(pBody, n)) return FALSE;
            break;
        default:
            return FALSE;
    }
    *pnOutLength = n;
    if (nCompress == SKEPZ_NONE) return TRUE;
    if (nCompress != SKEPZ_ZLIB) return FALSE;
    ScratchBuffer scratch(m_pCliModel != nullptr ? m_pCliModel->GetRSManager() : nullptr,
                          nCapacity);
    if (scratch.Get() == nullptr) return FALSE;
    // Never more than the body's capacity, however much the data claims.
    int nPlain = 0;
    if (!t_zlib.Uncompress(scratch.Get(), nCapacity, pBody, n, &nPlain)) return FALSE;
    std::memcpy(pBody, scratch.Get(), static_cast<size_t>(nPlain));
    *pnOutLength = nPlain;
    return TRUE;
}

BOOL CSkepPeer::CheckKindPair(int nFirst, int nSecond) {
    return (nSecond == 5 || nSecond == 6) && nFirst != 1 ? FALSE : TRUE;
}

int CSkepPeer::GetPkiType() {
    CAutoLock lock(&m_csPeer);
    return m_Keys.nPkiType;
}

BYTE CSkepPeer::GetPkiSizeIndex() {
    CAutoLock lock(&m_csPeer);
    return m_Keys.bSizeIndex;
}

BYTE CSkepPeer::GetSessionCipherType() {
    CAutoLock lock(&m_csPeer);
    return m_Keys.bCipherType;
}

BYTE CSkepPeer::GetKeptByte() {
    CAutoLock lock(&m_csPeer);
    return m_Keys.bKept;
}

BYTE CSkepPeer::GetDigestBefore() {
    CAutoLock lock(&m_csPeer);
    return m_Keys.bDigestBefore;
}

BYTE CSkepPeer::GetDigestAfter() {
    CAutoLock lock(&m_csPeer);
    return m_Keys.bDigestAfter;
}

BYTE CSkepPeer::GetHashType() {
    CAutoLock lock(&m_csPeer);
    return m_Keys.bHashType;
}
