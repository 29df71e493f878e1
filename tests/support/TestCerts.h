// Certificates made at test time with libcrypto: a test CA, a server
// certificate for localhost and 127.0.0.1 signed by it, and the bad ones (an
// untrusted CA's, an expired one, one for another name). Written as PEM files
// into a folder; nothing is kept in the tree.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <string>

// Make builds two self-signed CAs and one server key, then has NewCert issue each leaf from a
// table row and writes it through WriteCert and WriteKey. Only the first CA reaches the disk, so a
// client that trusts ca.pem finds no issuer for the "untrusted" leaf. File names are appended
// straight to dir, which therefore needs its final "/". The first failure stops further writing,
// but files already written stay.
class TestCerts {
public:
    // Writes ca.pem, and for each server certificate NAME: NAME.pem (the
    // certificate) and NAME.key: "good", "untrusted", "expired", "othername".
    // False when anything fails.
    static bool Make(const std::string& dir) {
        EVP_PKEY* pCaKey = NewKey();
        EVP_PKEY* pRogueKey = NewKey();
        EVP_PKEY* pServerKey = NewKey();
        X509* pCa = NewCert(pCaKey, pCaKey, nullptr, "qim test CA", nullptr, 0, 3650, true);
        X509* pRogue = NewCert(pRogueKey, pRogueKey, nullptr, "rogue CA", nullptr, 0, 3650, true);
        // The CA keys need no check here, since NewCert returns null for a null key; the server
        // key has not been used yet, so it is tested directly.
        bool bOk = pCa != nullptr && pRogue != nullptr && pServerKey != nullptr &&
                   WriteCert(dir + "ca.pem", pCa);
        struct Leaf {
            const char* pszName;
            X509* pIssuer;
            EVP_PKEY* pIssuerKey;
            const char* pszAltNames;
            long nFromDays;
            long nDays;
        };
        // Each bad leaf differs from "good" in one respect: its issuer, its dates or its
        // alternative names. "expired" starts 30 days ago and lasts 10, so it ended 20 days ago.
        const Leaf leaves[] = {
            {"good", pCa, pCaKey, "DNS:localhost,IP:127.0.0.1", 0, 365},
            {"untrusted", pRogue, pRogueKey, "DNS:localhost,IP:127.0.0.1", 0, 365},
            {"expired", pCa, pCaKey, "DNS:localhost,IP:127.0.0.1", -30, 10},
            {"othername", pCa, pCaKey, "DNS:other.test", 0, 365},
        };
        for (const Leaf& leaf : leaves) {
            if (!bOk) break;
            X509* pCert = NewCert(pServerKey, leaf.pIssuerKey, leaf.pIssuer, "qim test server",
                                  leaf.pszAltNames, leaf.nFromDays, leaf.nDays, false);
            bOk = pCert != nullptr && WriteCert(dir + leaf.pszName + ".pem", pCert) &&
                  WriteKey(dir + leaf.pszName + ".key", pServerKey);
            X509_free(pCert);
        }
        // Reached on failure too: the OpenSSL free functions accept null, so whatever was made is
        // released.
        X509_free(pCa);
        X509_free(pRogue);
        EVP_PKEY_free(pCaKey);
        EVP_PKEY_free(pRogueKey);
        EVP_PKEY_free(pServerKey);
        return bOk;
    }

private:
    static EVP_PKEY* NewKey() { return EVP_EC_gen("P-256"); }

    // A null pIssuer means self-signed: the certificate's own name and extensions then serve as
    // the issuer's. The caller owns the result.
    static X509* NewCert(EVP_PKEY* pKey, EVP_PKEY* pIssuerKey, X509* pIssuer, const char* pszCn,
                         const char* pszAltNames, long nFromDays, long nDays, bool bCa) {
        static long s_nSerial = 1;
        X509* pCert = X509_new();
        if (pCert == nullptr || pKey == nullptr || pIssuerKey == nullptr) return nullptr;
        // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
        X509_set_version(pCert, 2);
        // The counter runs on across calls, so certificates of one issuer get different serials;
        // the first Make gives the CAs 1 and 2 and the leaves 3 to 6.
        ASN1_INTEGER_set(X509_get_serialNumber(pCert), s_nSerial++);
        // Offsets are seconds from now; -30 days becomes -2592000.
        X509_gmtime_adj(X509_getm_notBefore(pCert), nFromDays * 86400);
        X509_gmtime_adj(X509_getm_notAfter(pCert), (nFromDays + nDays) * 86400);
        X509_set_pubkey(pCert, pKey);
        // This points into the certificate, so adding the CN changes the subject in place. It must
        // come before the issuer name is set, which copies it when self-signed.
        X509_NAME* pName = X509_get_subject_name(pCert);
        X509_NAME_add_entry_by_txt(pName, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(pszCn), -1, -1, 0);
        X509_set_issuer_name(pCert, pIssuer != nullptr ? X509_get_subject_name(pIssuer) : pName);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, pIssuer != nullptr ? pIssuer : pCert, pCert, nullptr, nullptr, 0);
        bool bOk =
            AddExt(pCert, &ctx, NID_basic_constraints, bCa ? "critical,CA:TRUE" : "CA:FALSE");
        if (bCa) bOk = bOk && AddExt(pCert, &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
        if (pszAltNames != nullptr)
            bOk = bOk && AddExt(pCert, &ctx, NID_subject_alt_name, pszAltNames);
        // Signing comes last because the signature covers the names, dates, key and extensions set
        // above.
        if (!bOk || X509_sign(pCert, pIssuerKey, EVP_sha256()) == 0) {
            X509_free(pCert);
            return nullptr;
        }
        return pCert;
    }
    static bool AddExt(X509* pCert, X509V3_CTX* pCtx, int nNid, const char* pszValue) {
        X509_EXTENSION* pExt = X509V3_EXT_conf_nid(nullptr, pCtx, nNid, pszValue);
        if (pExt == nullptr) return false;
        // X509_add_ext stores a copy, so the extension is freed here whether or not it was added.
        bool bOk = X509_add_ext(pCert, pExt, -1) == 1;
        X509_EXTENSION_free(pExt);
        return bOk;
    }
    static bool WriteCert(const std::string& path, X509* pCert) {
        FILE* f = std::fopen(path.c_str(), "w");
        if (f == nullptr) return false;
        bool bOk = PEM_write_X509(f, pCert) == 1;
        // fclose comes first in the test so that the file is closed even after a failed write, and
        // an error while flushing counts as failure.
        return std::fclose(f) == 0 && bOk;
    }
    static bool WriteKey(const std::string& path, EVP_PKEY* pKey) {
        FILE* f = std::fopen(path.c_str(), "w");
        if (f == nullptr) return false;
        // With no cipher and no passphrase the key is written unencrypted, so a server can load it
        // without a prompt.
        bool bOk = PEM_write_PrivateKey(f, pKey, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        return std::fclose(f) == 0 && bOk;
    }
};
