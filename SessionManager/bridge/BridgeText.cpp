// Text functions of the bridge.
#include "SessionManager/bridge/BridgeText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "SessionManager/CryptoService.h"
#include "SessionManager/DataService_HQ.h"
#include "SessionManager/HQHelpers.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/Md5.h"
#include "base/clib/ValueText.h"
#include "base/sys/ThreadSafety.h"
#include "crypto/symmetric/DesCipher.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "ui/util/Base64Buf.h"
#include "ui/util/BrokerFile.h"
#include "ui/util/QimUtil.h"

namespace qim::bridge {

namespace {

struct KeySettings {
    CMutex lock;
    // Obfuscation the servers rely on, not a secret of ours: the default
    // of the setting.
    std::string strMNTrade GUARDED_BY(lock) = "WQRZ&!4093&58";
};

KeySettings& Keys() {
    static KeySettings s_keys;
    return s_keys;
}

constexpr size_t kBlowfishHexSize = 2048;
constexpr int kPasswordBufferSize = 258;
constexpr char kEncryptName[] = "#PASSWORD#";

// A password read from the crypto service; the buffer is wiped.
std::string ReadTradeCrypto(qim::mobile::IDataService* pService, const char* pszName, int nMode) {
    char szValue[kPasswordBufferSize] = {};
    pService->GetOpt("TradeCrypto", pszName, nMode, szValue, static_cast<int>(sizeof(szValue)));
    szValue[sizeof(szValue) - 1] = 0;
    std::string strValue(szValue);
    volatile char* p = szValue;
    for (size_t i = 0; i < sizeof(szValue); ++i)
        p[i] = 0;
    return strValue;
}

std::string FormatPrice(double dValue, int nDecimals) {
    char sz[128];
    std::snprintf(sz, sizeof(sz), "%.*f", nDecimals, dValue);
    return sz;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void SetMNTradeKeyText(const std::string& strKey) {
    KeySettings& keys = Keys();
    CMutexLock lock(keys.lock);
    keys.strMNTrade = strKey;
}

std::string MNTradeKeyText() {
    KeySettings& keys = Keys();
    CMutexLock lock(keys.lock);
    return keys.strMNTrade;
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
    std::string hex = qim::mobile::BlowfishEncodeKeyed(strText.c_str(), true);
    // The hex text has a 2048-byte buffer: 1024 enciphered bytes give none.
    if (hex.size() >= kBlowfishHexSize) hex.clear();
    std::snprintf(pszOut, nSize, "%s", hex.c_str());
    qim::mobile::WipeText(hex);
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
    // Plain reads: the start-up check digests several files, and a stream's
    // buffer would only be copied through.
    const int fd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    clibMD5Context ctx;
    clibMD5Init(&ctx);
    unsigned char buf[65536];
    bool bOk = true;
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof(buf));
        if (n < 0 && errno == EINTR) continue;
        // An error (the path is a folder, say) answers "".
        if (n < 0) bOk = false;
        if (n <= 0) break;
        clibMD5Update(&ctx, buf, static_cast<UINT>(n));
    }
    close(fd);
    if (!bOk) return std::string();
    BYTE digest[16];
    clibMD5Final(digest, &ctx);
    char sz[33];
    clibMD5DigestToHex(digest, sz);
    return sz;
}

std::optional<std::string> SessionMgrBridge::GetMNTradePassword(const std::string& strText) {
    if (strText.empty()) return std::nullopt;
    return MNTradePassword(strText);
}

std::string SessionMgr::Encrypt(const std::string& strText) {
    if (strText.empty()) return std::string();
    qim::mobile::IDataService* pService = m_appCore.CreateService(nullptr, "CryptoSvr");
    if (pService == nullptr) return std::string();
    pService->SetOpt("TradeCrypto", kEncryptName, strText.c_str());
    return ReadTradeCrypto(pService, kEncryptName, 0);
}

void SessionMgr::SavePassword(const std::string& strName, const std::string& strValue) {
    if (strName.empty() || strValue.empty()) return;
    qim::mobile::IDataService* pService = m_appCore.CreateService(nullptr, "CryptoSvr");
    if (pService != nullptr) pService->SetOpt("TradeCrypto", strName.c_str(), strValue.c_str());
}

std::string SessionMgr::GetPassword(const std::string& strName, bool bSec) {
    if (strName.empty()) return std::string();
    qim::mobile::IDataService* pService = m_appCore.CreateService(nullptr, "CryptoSvr");
    if (pService == nullptr) return std::string();
    return ReadTradeCrypto(pService, strName.c_str(), bSec ? 0 : 1);
}

std::pair<std::string, std::string> SessionMgr::GetSecuZDT(const std::string& strCode,
                                                           const std::string& strName, int nSetcode,
                                                           double dClose, int nDecimals) {
    if (strCode.empty() || strName.empty())
        return {FormatPrice(0, nDecimals), FormatPrice(0, nDecimals)};
    const auto nMarket = static_cast<int16_t>(nSetcode);
    const auto fClose = static_cast<float>(dClose);
    const float fUp = qim::mobile::CalcPriceLimit(strCode.c_str(), strName.c_str(), nMarket, true,
                                                  nDecimals, fClose);
    const float fDown = qim::mobile::CalcPriceLimit(strCode.c_str(), strName.c_str(), nMarket,
                                                    false, nDecimals, fClose);
    return {FormatPrice(fUp, nDecimals), FormatPrice(fDown, nDecimals)};
}

std::optional<std::string> SessionMgrBridge::Encrypt(const std::string& strText) {
    TK_CHECK_MAIN_THREAD({});
    std::string strForm = SessionMgr::Instance().Encrypt(strText);
    if (strForm.empty()) return std::nullopt;
    return strForm;
}

void SessionMgrBridge::SavePassword(const std::string& strName, const std::string& strValue) {
    TK_CHECK_MAIN_THREAD();
    SessionMgr::Instance().SavePassword(strName, strValue);
}

std::optional<std::string> SessionMgrBridge::GetPassword(const std::string& strName, bool bSec) {
    TK_CHECK_MAIN_THREAD({});
    std::string strValue = SessionMgr::Instance().GetPassword(strName, bSec);
    if (strValue.empty()) return std::nullopt;
    return strValue;
}

std::vector<std::string> SessionMgrBridge::GetSecuZDT(const std::string& strCode,
                                                      const std::string& strName, int nSetcode,
                                                      double dClose, int nDecimals) {
    TK_CHECK_MAIN_THREAD({});
    auto [strUp, strDown] =
        SessionMgr::Instance().GetSecuZDT(strCode, strName, nSetcode, dClose, nDecimals);
    return {strUp, strDown};
}

std::vector<std::string> SessionMgrBridge::GetSecuZDT(const std::string& strCode,
                                                      const std::string& strName, int nSetcode,
                                                      double dClose) {
    TK_CHECK_MAIN_THREAD({});
    return GetSecuZDT(strCode, strName, nSetcode, dClose, 2);
}

int64_t SessionMgrBridge::UseMapFindYYBID(int32_t nQsId, const std::string& strZjzh) {
    if (strZjzh.empty()) return -1;
    const std::string strPath = QimUtil::GetHomePath() + "jycfg/eTrade.xml";
    // A fresh table every call: the file may have changed since the last one.
    auto pTable = std::make_unique<BrokerBranchTable>();
    if (!LoadBrokerBranchTable(strPath.c_str(), pTable.get(), nQsId)) return -1;
    return FindBranchByAccount(pTable.get(), strZjzh.c_str());
}

}  // namespace qim::bridge
