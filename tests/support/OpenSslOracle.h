// OpenSSL's libcrypto as a test oracle and benchmark anchor: ECB ciphers and
// digests by name, with the legacy provider loaded for Blowfish and RC2.
// Only tests and benchmarks include this; the code under test never calls
// OpenSSL.
#pragma once

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/provider.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace oracle {

// Loads the default and legacy providers once and unloads them at exit;
// false when the legacy one is missing (Blowfish and RC2 then cannot be
// checked).
inline bool LoadProviders() {
    struct Providers {
        OSSL_PROVIDER* pDefault = OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER* pLegacy = OSSL_PROVIDER_load(nullptr, "legacy");
        ~Providers() {
            if (pLegacy != nullptr) OSSL_PROVIDER_unload(pLegacy);
            if (pDefault != nullptr) OSSL_PROVIDER_unload(pDefault);
        }
    };
    static const Providers s_Providers;
    return s_Providers.pLegacy != nullptr;
}

// An ECB cipher context without padding, keyed once.
class EcbCipher {
public:
    // nRc2Bits > 0 sets RC2's effective key bits.
    EcbCipher(const char* pszName, const uint8_t* pKey, size_t nKeyLen, bool bEncrypt,
              int nRc2Bits = 0) {
        LoadProviders();
        m_pCipher = EVP_CIPHER_fetch(nullptr, pszName, nullptr);
        m_pCtx = EVP_CIPHER_CTX_new();
        if (m_pCipher == nullptr || m_pCtx == nullptr) return;
        int nEnc = bEncrypt ? 1 : 0;
        if (EVP_CipherInit_ex2(m_pCtx, m_pCipher, nullptr, nullptr, nEnc, nullptr) != 1) return;
        if (EVP_CIPHER_CTX_set_key_length(m_pCtx, static_cast<int>(nKeyLen)) != 1) return;
        if (nRc2Bits > 0) {
            unsigned int nBits = static_cast<unsigned int>(nRc2Bits);
            OSSL_PARAM params[] = {OSSL_PARAM_construct_uint(OSSL_CIPHER_PARAM_RC2_KEYBITS, &nBits),
                                   OSSL_PARAM_construct_end()};
            if (EVP_CIPHER_CTX_set_params(m_pCtx, params) != 1) return;
        }
        if (EVP_CipherInit_ex2(m_pCtx, nullptr, pKey, nullptr, nEnc, nullptr) != 1) return;
        EVP_CIPHER_CTX_set_padding(m_pCtx, 0);
        m_bReady = true;
    }
    ~EcbCipher() {
        EVP_CIPHER_CTX_free(m_pCtx);
        EVP_CIPHER_free(m_pCipher);
    }
    EcbCipher(const EcbCipher&) = delete;
    EcbCipher& operator=(const EcbCipher&) = delete;

    bool Ready() const { return m_bReady; }

    // Whole blocks from pIn to pOut; false on failure.
    bool Run(const uint8_t* pIn, size_t nLen, uint8_t* pOut) {
        if (!m_bReady) return false;
        int nOut = 0;
        return EVP_CipherUpdate(m_pCtx, pOut, &nOut, pIn, static_cast<int>(nLen)) == 1 &&
               static_cast<size_t>(nOut) == nLen;
    }

    std::vector<uint8_t> Run(const std::vector<uint8_t>& in) {
        std::vector<uint8_t> out(in.size());
        if (!Run(in.data(), in.size(), out.data())) out.clear();
        return out;
    }

private:
    EVP_CIPHER* m_pCipher = nullptr;
    EVP_CIPHER_CTX* m_pCtx = nullptr;
    bool m_bReady = false;
};

// The digest of a buffer; empty on failure.
inline std::vector<uint8_t> Digest(const char* pszName, const uint8_t* pData, size_t nLen) {
    LoadProviders();
    std::vector<uint8_t> out(EVP_MAX_MD_SIZE);
    unsigned int nOut = 0;
    EVP_MD* pMd = EVP_MD_fetch(nullptr, pszName, nullptr);
    if (pMd == nullptr) return {};
    bool bOk = EVP_Digest(pData, nLen, out.data(), &nOut, pMd, nullptr) == 1;
    EVP_MD_free(pMd);
    if (!bOk) return {};
    out.resize(nOut);
    return out;
}

}  // namespace oracle
