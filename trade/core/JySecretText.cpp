/*
 * Seals and opens short texts under one process-wide key. Set builds a single buffer, Get reads
 * the same layout back, and Matches compares through Get. Copies and moves carry the sealed bytes
 * as they are, which works because all holders share the key. Assignments and Set wipe the old
 * bytes before they store new ones.
 */
#include "trade/core/JySecretText.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "base/clib/Alloc.h"
#include "platform/Random.h"

namespace {

constexpr size_t kKeySize = 32;
// Twelve bytes is OpenSSL's default nonce length for GCM, so Set and Get need no call to set it.
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

uint8_t g_key[kKeySize];
std::once_flag g_keyOnce;

void WipeKey() {
    clibSecureZero(g_key, sizeof(g_key));
}

const uint8_t* Key() {
    std::call_once(g_keyOnce, [] {
        // Without random bytes the process stops, since the key would otherwise stay all zeros.
        if (!platform::FillRandom(g_key, sizeof(g_key))) std::abort();
        std::atexit(WipeKey);
    });
    return g_key;
}

struct CipherContext {
    CipherContext() : p(EVP_CIPHER_CTX_new()) {}
    ~CipherContext() { EVP_CIPHER_CTX_free(p); }
    EVP_CIPHER_CTX* p;
};

}  // namespace

JySecretText& JySecretText::operator=(const JySecretText& other) {
    // Self-assignment has to be caught, because Wipe would destroy the source before it is copied.
    if (this != &other) {
        Wipe();
        m_sealed = other.m_sealed;
        m_bSet = other.m_bSet;
    }
    return *this;
}

JySecretText::JySecretText(JySecretText&& other) noexcept
    : m_sealed(std::move(other.m_sealed)), m_bSet(other.m_bSet) {
    other.m_sealed.clear();
    other.m_bSet = false;
}

JySecretText& JySecretText::operator=(JySecretText&& other) noexcept {
    if (this != &other) {
        Wipe();
        m_sealed = std::move(other.m_sealed);
        m_bSet = other.m_bSet;
        other.m_sealed.clear();
        other.m_bSet = false;
    }
    return *this;
}

void JySecretText::Wipe() {
    // clear() leaves the old bytes in the buffer, so they are zeroed while the size is still
    // known.
    if (!m_sealed.empty()) clibSecureZero(m_sealed.data(), m_sealed.size());
    m_sealed.clear();
    m_bSet = false;
}

void JySecretText::Set(std::optional<std::string_view> plain) {
    Wipe();
    // No text leaves the holder unset, whereas an empty text is sealed like any other and counts
    // as set.
    if (!plain) return;
    // A text of 8 bytes takes 12 + 8 + 16 = 36 bytes.
    std::vector<uint8_t> sealed(kNonceSize + plain->size() + kTagSize);
    if (!platform::FillRandom(sealed.data(), kNonceSize)) std::abort();
    CipherContext ctx;
    int nOut = 0;
    bool bOk = ctx.p != nullptr &&
               EVP_EncryptInit_ex(ctx.p, EVP_aes_256_gcm(), nullptr, Key(), sealed.data()) == 1;
    if (bOk && !plain->empty()) {
        bOk = EVP_EncryptUpdate(ctx.p, sealed.data() + kNonceSize, &nOut,
                                reinterpret_cast<const uint8_t*>(plain->data()),
                                static_cast<int>(plain->size())) == 1;
    }
    int nFinal = 0;
    bOk = bOk && EVP_EncryptFinal_ex(ctx.p, sealed.data() + kNonceSize + nOut, &nFinal) == 1 &&
          EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_GET_TAG, kTagSize,
                              sealed.data() + kNonceSize + plain->size()) == 1;
    // Encryption in memory does not fail short of a broken library; holding
    // the text unprotected is not an option.
    if (!bOk) std::abort();
    m_sealed = std::move(sealed);
    m_bSet = true;
}

bool JySecretText::HoldsText() const {
    // A sealed empty text is exactly 28 bytes long, so only a longer buffer holds a byte of text.
    return m_bSet && m_sealed.size() > kNonceSize + kTagSize;
}

std::optional<std::string> JySecretText::Get() const {
    // The size test also keeps the subtraction below from wrapping.
    if (!m_bSet || m_sealed.size() < kNonceSize + kTagSize) return std::nullopt;
    const size_t nText = m_sealed.size() - kNonceSize - kTagSize;
    std::string plain(nText, '\0');
    CipherContext ctx;
    int nOut = 0;
    bool bOk = ctx.p != nullptr &&
               EVP_DecryptInit_ex(ctx.p, EVP_aes_256_gcm(), nullptr, Key(), m_sealed.data()) == 1;
    if (bOk && nText > 0) {
        bOk = EVP_DecryptUpdate(ctx.p, reinterpret_cast<uint8_t*>(plain.data()), &nOut,
                                m_sealed.data() + kNonceSize, static_cast<int>(nText)) == 1;
    }
    uint8_t tag[kTagSize];
    std::copy(m_sealed.end() - kTagSize, m_sealed.end(), tag);
    int nFinal = 0;
    bOk = bOk && EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
          EVP_DecryptFinal_ex(ctx.p, reinterpret_cast<uint8_t*>(plain.data()) + nOut, &nFinal) == 1;
    // GCM hands out the plain bytes before the tag is checked, so after a failure they are zeroed
    // and not returned.
    if (!bOk) {
        clibSecureZero(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

bool JySecretText::Matches(std::string_view typed) const {
    std::optional<std::string> held = Get();
    if (!held) return false;
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
    // sides.
    bool bEqual = held->size() == typed.size() &&
                  CRYPTO_memcmp(held->data(), typed.data(), typed.size()) == 0;
    // The opened copy is wiped on a match and on a mismatch alike, which is why the result is
    // stored first.
    clibWipe(held);
    return bEqual;
}
