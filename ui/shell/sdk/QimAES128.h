// The interface's two AES-128 text operations: AES-128 in ECB mode with
// PKCS#7 padding (crypto/symmetric/Aes128Ecb.h), cipher texts written as
// upper-case hexadecimal. The key is the key text's UTF-8 bytes in 16 zero
// bytes. Nothing of the program calls them yet. Stateless; any thread.
#pragma once

#include <optional>
#include <string>

class QimAES128 {
public:
    // The text's UTF-8 bytes enciphered, as QimHexText::hexStringFromData
    // writes them; none for a key longer than 16 bytes (it is not cut, so
    // two keys never encipher alike by sharing their first 16 bytes) or when
    // the cipher fails.
    static std::optional<std::string> AES128Encrypt(const std::string& strText,
                                                    const std::string& strKey);
    // The inverse: the hexadecimal text read by QimHexText::dataForHexString,
    // deciphered and read as UTF-8; none for a key longer than 16 bytes, a
    // damaged cipher text (no whole blocks, bad padding) or a result that is
    // no UTF-8 text.
    static std::optional<std::string> AES128Decrypt(const std::string& strHex,
                                                    const std::string& strKey);

    QimAES128() = delete;
};
