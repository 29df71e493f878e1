/*
 * Codes packet bodies in both directions. Encode compresses first and enciphers second, and Decode
 * undoes the two in reverse order. Each cipher is refused until its setter has supplied a key. The
 * session path wraps its cipher in up to two digests, which share one hash object, so calls on a
 * coder must not overlap.
 */
#include "tests/peers/common/BodyCoder.h"

#include <zlib.h>

#include "tests/peers/common/InetFrame.h"

#include <cstring>

namespace peer {

namespace {

constexpr int kBlowfishUnit = 8;
constexpr size_t kDigestMax = 64;

// Gives the next multiple of nUnit: 13 with unit 8 is 20 / 8 * 8 = 16. A multiple stays as it is,
// and 0 stays 0.
size_t RoundUp(size_t n, size_t nUnit) {
    return (n + nUnit - 1) / nUnit * nUnit;
}

}  // namespace

bool ZlibCompress(const std::string& in, std::string* pOut) {
    // compressBound gives the worst case, so the buffer suffices even for data that does not
    // shrink; compress then replaces nOut with the size really used.
    uLongf nOut = compressBound(static_cast<uLong>(in.size()));
    std::string out(nOut, '\0');
    if (compress(reinterpret_cast<Bytef*>(out.data()), &nOut,
                 reinterpret_cast<const Bytef*>(in.data()),
                 static_cast<uLong>(in.size())) != Z_OK) {
        return false;
    }
    out.resize(nOut);
    *pOut = std::move(out);
    return true;
}

bool ZlibUncompress(const std::string& in, size_t nLimit, std::string* pOut) {
    // nLimit is allocated in full up front and is also the cap on the output, so it has to be a
    // sensible size.
    std::string out(nLimit, '\0');
    z_stream z = {};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // The whole stream has to inflate in this one call. A truncated stream or one that gives more
    // than nLimit bytes does not reach Z_STREAM_END and is refused below.
    int rc = inflate(&z, Z_FINISH);
    size_t nOut = out.size() - z.avail_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return false;
    out.resize(nOut);
    *pOut = std::move(out);
    return true;
}

// m_des is constructed before a key is known; m_bDesKey stays false until SetDesKey, and cipher 3
// is refused until then.
BodyCoder::BodyCoder() : m_des("", kDesMode) {}

void BodyCoder::SetPacketKey(const std::string& key) {
    m_blowfish.SetKey(key.data(), static_cast<int>(key.size()));
    m_bPacketKey = true;
}

void BodyCoder::SetDesKey(const std::string& key) {
    // Unlike the packet key, this key is passed without its length.
    m_des.SetKey(key.c_str(), kDesMode);
    m_bDesKey = true;
}

bool BodyCoder::SetSession(int nCipherType, const std::string& key, bool bDigestBefore,
                           bool bDigestAfter, int nHashType) {
    // Cleared first, so that a failed call leaves no session at all rather than an old flag over a
    // half-changed cipher.
    m_bSession = false;
    m_session.SetCipherType(nCipherType);
    if (!m_session.SetKey(reinterpret_cast<const BYTE*>(key.data()), static_cast<int>(key.size())))
        return false;
    m_bDigestBefore = bDigestBefore;
    m_bDigestAfter = bDigestAfter;
    // The hash type matters only when a digest is wanted; otherwise nHashType is not looked at.
    if ((bDigestBefore || bDigestAfter) && !m_hash.SetHashType(nHashType)) return false;
    m_bSession = true;
    return true;
}

bool BodyCoder::PacketDecryptUnits(std::string* p) const {
    if (!m_bPacketKey) return false;
    // Rounds down, so 20 bytes give 16 to decipher and the last 4 stay untouched.
    const int nWhole = static_cast<int>(p->size() / kBlowfishUnit * kBlowfishUnit);
    return m_blowfish.Decrypt(p->data(), nWhole);
}

bool BodyCoder::PacketEncryptUnits(std::string* p) const {
    if (!m_bPacketKey) return false;
    const int nWhole = static_cast<int>(p->size() / kBlowfishUnit * kBlowfishUnit);
    return m_blowfish.Encrypt(p->data(), nWhole);
}

bool BodyCoder::SessionEncrypt(std::string* p) {
    // Digests whatever the string holds at the time. Both digests may run on m_hash in one call,
    // so Final has to leave it ready for the next Update.
    auto appendDigest = [this](std::string* s) {
        BYTE abDigest[kDigestMax];
        if (!m_hash.Update(reinterpret_cast<const BYTE*>(s->data()),
                           static_cast<UINT>(s->size())) ||
            !m_hash.Final(abDigest)) {
            return false;
        }
        s->append(reinterpret_cast<char*>(abDigest), static_cast<size_t>(m_hash.DigestSize()));
        return true;
    };
    if (m_bDigestBefore && !appendDigest(p)) return false;
    const size_t nPlain = p->size();
    // Room for the cipher to add padding: with a block of 8, 20 plain bytes get 20 + 16 + 16 = 52.
    std::string out(nPlain + 2 * static_cast<size_t>(m_session.BlockSize()) + 16, '\0');
    int n = m_session.Encrypt(reinterpret_cast<const BYTE*>(p->data()), static_cast<int>(nPlain),
                              reinterpret_cast<BYTE*>(out.data()), static_cast<int>(out.size()));
    // No output counts as a failure only when there was something to encipher; an empty body stays
    // empty.
    if (n <= 0 && nPlain > 0) return false;
    out.resize(static_cast<size_t>(n < 0 ? 0 : n));
    *p = std::move(out);
    if (m_bDigestAfter && !appendDigest(p)) return false;
    return true;
}

bool BodyCoder::SessionDecrypt(std::string* p) {
    auto checkDigest = [this](std::string* s) {
        const size_t nDigest = static_cast<size_t>(m_hash.DigestSize());
        // The size is checked before the subtraction, which would wrap around for a body shorter
        // than its digest.
        if (nDigest == 0 || nDigest > kDigestMax || s->size() < nDigest) return false;
        const size_t nData = s->size() - nDigest;
        BYTE abDigest[kDigestMax];
        if (!m_hash.Update(reinterpret_cast<const BYTE*>(s->data()), static_cast<UINT>(nData)) ||
            !m_hash.Final(abDigest) || std::memcmp(abDigest, s->data() + nData, nDigest) != 0) {
            return false;
        }
        s->resize(nData);
        return true;
    };
    // The outer digest covers the enciphered bytes, so it is checked and cut off before
    // deciphering; the inner one can be checked only afterwards.
    if (m_bDigestAfter && !checkDigest(p)) return false;
    std::string out(p->size() + 16, '\0');
    int n = m_session.Decrypt(reinterpret_cast<const BYTE*>(p->data()), static_cast<int>(p->size()),
                              reinterpret_cast<BYTE*>(out.data()), static_cast<int>(out.size()));
    if (n < 0) return false;
    out.resize(static_cast<size_t>(n));
    *p = std::move(out);
    if (m_bDigestBefore && !checkDigest(p)) return false;
    return true;
}

// Works on a copy and writes *pOut only on success. A compression kind other than 0 or kZlib is
// refused.
bool BodyCoder::Encode(const std::string& plain, int nCompress, int nCipher, std::string* pOut) {
    std::string body = plain;
    if (nCompress == kZlib) {
        if (!ZlibCompress(plain, &body)) return false;
    } else if (nCompress != 0) {
        return false;
    }
    switch (nCipher) {
        case kCipherNone:
            break;
        case kCipherSession:
            if (!m_bSession || !SessionEncrypt(&body)) return false;
            break;
        case kCipherBlowfish:
            if (!m_bPacketKey) return false;
            // Zero padding fills the last unit, 13 bytes becoming 16. The padded body does not
            // record how much was added: Decode relies on the raw length or on the end of the zlib
            // stream.
            body.resize(RoundUp(body.size(), kBlowfishUnit), '\0');
            if (!m_blowfish.Encrypt(body.data(), static_cast<int>(body.size()))) return false;
            break;
        case kCipherDes:
            if (!m_bDesKey) return false;
            // The unit here is 48 bytes, so a 50-byte body grows to 96.
            body.resize(RoundUp(body.size(), kDesUnit), '\0');
            if (!m_des.Encrypt(body.data(), static_cast<int>(body.size()))) return false;
            break;
        default:
            return false;
    }
    *pOut = std::move(body);
    return true;
}

bool BodyCoder::Decode(const std::string& packed, int nCompress, int nCipher, size_t nRaw,
                       std::string* pOut) {
    std::string body = packed;
    switch (nCipher) {
        case kCipherNone:
            break;
        case kCipherSession:
            if (!m_bSession || !SessionDecrypt(&body)) return false;
            break;
        case kCipherBlowfish:
            if (!m_bPacketKey || !m_blowfish.Decrypt(body.data(), static_cast<int>(body.size())))
                return false;
            break;
        case kCipherDes:
            if (!m_bDesKey || !m_des.Decrypt(body.data(), static_cast<int>(body.size())))
                return false;
            break;
        default:
            return false;
    }
    // Inflating comes after deciphering, and padding behind the stream's end does no harm. nRaw is
    // only an upper limit here.
    if (nCompress == kZlib) return ZlibUncompress(body, nRaw, pOut);
    if (nCompress != 0) return false;
    // Only the two padded ciphers are cut: 16 deciphered bytes with nRaw 13 lose 3. For a plain or
    // session body nRaw is not compared.
    if (nCipher != kCipherNone && nCipher != kCipherSession) {
        if (nRaw > body.size()) return false;
        body.resize(nRaw);  // padding of the block cipher
    }
    *pOut = std::move(body);
    return true;
}

}  // namespace peer
