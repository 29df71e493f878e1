#include "ui/shell/sdk/QimAES128.h"

#include <array>
#include <cstring>
#include <vector>

#include "crypto/symmetric/Aes128Ecb.h"
#include "platform/TextConv.h"
#include "ui/shell/sdk/QimHexText.h"

namespace {

// The key text in 16 zero bytes; false when it does not fit.
bool MakeKey(const std::string& strKey, std::array<BYTE, kAes128KeySize>& key) {
    key.fill(0);
    if (strKey.size() > key.size()) return false;
    std::memcpy(key.data(), strKey.data(), strKey.size());
    return true;
}

}  // namespace

std::optional<std::string> QimAES128::AES128Encrypt(const std::string& strText,
                                                    const std::string& strKey) {
    std::array<BYTE, kAes128KeySize> key;
    if (!MakeKey(strKey, key)) return std::nullopt;
    std::vector<BYTE> out(strText.size() + kAes128Block);
    const int nOut = Aes128EcbEncrypt(key.data(), reinterpret_cast<const BYTE*>(strText.data()),
                                      strText.size(), out.data(), out.size());
    if (nOut < 0) return std::nullopt;
    return QimHexText::hexStringFromData(out.data(), static_cast<size_t>(nOut));
}

std::optional<std::string> QimAES128::AES128Decrypt(const std::string& strHex,
                                                    const std::string& strKey) {
    std::array<BYTE, kAes128KeySize> key;
    if (!MakeKey(strKey, key)) return std::nullopt;
    const std::vector<uint8_t> cipher = QimHexText::dataForHexString(strHex);
    std::vector<BYTE> out(cipher.size() + kAes128Block);
    const int nOut =
        Aes128EcbDecrypt(key.data(), cipher.data(), cipher.size(), out.data(), out.size());
    if (nOut < 0) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(nOut));
    if (!platform::IsValidUtf8(text)) return std::nullopt;
    return text;
}
