// Text functions of the bridge.
#include "SessionManager/bridge/BridgeText.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "SessionManager/HQHelpers.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/Md5.h"
#include "base/clib/ValueText.h"
#include "crypto/symmetric/Blowfish.h"
#include "crypto/symmetric/DesCipher.h"
#include "platform/TextConv.h"
#include "ui/util/Base64Buf.h"

namespace qim::bridge {

namespace {

struct KeySettings {
    std::mutex lock;
    // Obfuscation the servers rely on, not a secret of ours: the default
    // of the setting.
    std::string strMNTrade = "WQRZ&!4093&58";
    std::string strBlowfish = "qv!{^7%k2re]tm!ws--{";
};

KeySettings& Keys() {
    static KeySettings s_keys;
    return s_keys;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void SetMNTradeKeyText(const std::string& strKey) {
    std::lock_guard<std::mutex> lock(Keys().lock);
    Keys().strMNTrade = strKey;
}

std::string MNTradeKeyText() {
    std::lock_guard<std::mutex> lock(Keys().lock);
    return Keys().strMNTrade;
}

void SetBlowfishKeyText(const std::string& strKey) {
    std::lock_guard<std::mutex> lock(Keys().lock);
    Keys().strBlowfish = strKey;
}

std::string BlowfishKeyText() {
    std::lock_guard<std::mutex> lock(Keys().lock);
    return Keys().strBlowfish;
}

std::string DesHexCrypt(const std::string& strData, const std::string& strKey, bool bEncrypt) {
    if (strData.empty() || strKey.empty()) return std::string();
    if (bEncrypt) {
        const size_t n = (strData.size() + 23) / 24 * 24;
        std::vector<BYTE> out(n);
        int nOut = static_cast<int>(n);
        if (::DESEncryptBuffer(strKey.c_str(), static_cast<int>(strKey.size()),
                               reinterpret_cast<const BYTE*>(strData.data()),
                               static_cast<int>(strData.size()), out.data(), &nOut) != 0) {
            return std::string();
        }
        std::string hex;
        char sz[3];
        for (int i = 0; i < nOut; ++i) {
            std::snprintf(sz, sizeof(sz), "%02x", out[static_cast<size_t>(i)]);
            hex += sz;
        }
        return hex;
    }
    if (strData.size() % 8 != 0) return std::string();
    const size_t n = strData.size() / 2;
    std::vector<BYTE> in(n);
    for (size_t i = 0; i < n; ++i) {
        int hi = HexDigit(strData[2 * i]);
        int lo = HexDigit(strData[2 * i + 1]);
        in[i] = hi < 0 || lo < 0 ? 0xFF : static_cast<BYTE>(hi * 16 + lo);
    }
    // One byte more than the deciphered data: the text always ends.
    std::vector<BYTE> out(strData.size() + 1, 0);
    if (::DESDecryptBuffer(strKey.c_str(), static_cast<int>(strKey.size()), in.data(),
                           static_cast<int>(n), out.data(), static_cast<int>(out.size())) != 0) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(out.data()));
}

void BlowfishEncodeText(const std::string& strText, char* pszOut, size_t nSize) {
    if (pszOut == nullptr || nSize == 0) return;
    char work[1024 + 8] = {};
    std::snprintf(work, 1024, "%s_end", strText.c_str());
    const int nLength = static_cast<int>(std::strlen(work)) / 8 * 8 + 8;
    const std::string strKey = BlowfishKeyText();
    CBlowfish cipher(strKey.data(), static_cast<int>(strKey.size()));
    std::string hex;
    if (cipher.Encrypt(work, nLength)) {
        char szHex[2048];
        if (static_cast<size_t>(nLength) * 2 < sizeof(szHex) &&
            clibBinToHex(work, nLength, szHex, static_cast<int>(sizeof(szHex))) != nullptr) {
            hex = szHex;
        }
    }
    std::snprintf(pszOut, nSize, "%s", hex.c_str());
}

std::string ZipBase64DecodeStr(const std::string& strText) {
    TClibStr str = qim::mobile::ZipBase64Decode(strText.c_str());
    return std::string(str.Str(), static_cast<size_t>(str.GetLength()));
}

std::string MNTradePassword(const std::string& strText) {
    if (strText.empty()) return std::string();
    // Sized from the text: every length gets its form and nothing is
    // written past the buffer.
    const size_t n = (strText.size() + 23) / 24 * 24;
    std::vector<BYTE> buf(n, 0);
    std::memcpy(buf.data(), strText.data(), strText.size());
    const std::string strKey = MNTradeKeyText();
    CDesCipher cipher(strKey.c_str(), 3);
    if (!cipher.Encrypt(buf.data(), static_cast<int>(n))) return std::string();
    char* pszBase64 = Base64EncodeBuf(buf.data(), n);
    if (pszBase64 == nullptr) return std::string();
    std::string out(pszBase64);
    std::free(pszBase64);
    return out;
}

std::optional<std::string> DesEncrypt(const std::optional<std::string>& text,
                                      const std::optional<std::string>& key) {
    if (!text) return std::nullopt;
    if (!key) return std::string();
    return DesHexCrypt(*text, *key, true);
}

std::optional<std::string> DesDecrypt(const std::optional<std::string>& text,
                                      const std::optional<std::string>& key) {
    if (!text) return std::nullopt;
    if (!key) return std::string();
    return DesHexCrypt(*text, *key, false);
}

std::optional<std::string> BlowfishCrypto(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    std::vector<char> out(4096, 0);
    BlowfishEncodeText(*text, out.data(), out.size());
    return std::string(out.data());
}

std::optional<std::string> ChangeZipBase64ToStr(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    const std::string bytes = ZipBase64DecodeStr(*text);
    if (bytes.empty()) return std::nullopt;
    std::string out;
    if (!platform::DecodeText(bytes, platform::TextEncoding::kGb18030, &out) || out.empty())
        return std::nullopt;
    return out;
}

std::string SessionMgrBridge::GetMd5Str(const std::string& strPath) {
    FILE* pFile = std::fopen(strPath.c_str(), "rb");
    if (pFile == nullptr) return std::string();
    clibMD5Context ctx;
    clibMD5Init(&ctx);
    unsigned char buf[65536];
    bool bOk = true;
    for (;;) {
        size_t n = std::fread(buf, 1, sizeof(buf), pFile);
        if (n > 0) clibMD5Update(&ctx, buf, static_cast<UINT>(n));
        // A short read ends the loop: the end of the file, an error, or a
        // file cut while it is read (an error answers "").
        if (n < sizeof(buf)) {
            bOk = std::ferror(pFile) == 0;
            break;
        }
    }
    std::fclose(pFile);
    if (!bOk) return std::string();
    BYTE digest[16];
    clibMD5Final(digest, &ctx);
    char sz[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(sz + 2 * i, 3, "%02x", digest[i]);
    return sz;
}

std::optional<std::string> SessionMgrBridge::GetMNTradePassword(const std::string& strText) {
    if (strText.empty()) return std::nullopt;
    return MNTradePassword(strText);
}

}  // namespace qim::bridge
