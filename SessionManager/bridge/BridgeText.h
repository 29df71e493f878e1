// Text and cipher functions of the bridge, for the bridge itself and for the
// interface (which reaches them through the wrappers below). Byte strings in
// and out; no state between calls except the key settings.
#pragma once

#include <optional>
#include <string>

#include "platform/Value.h"

namespace qim::bridge {

// DES over hex text: enciphers the data (zero-padded to 8 bytes) with the
// first 8 bytes of the key into lower-case hex, or deciphers such hex
// (length a multiple of 8) back to the text before its first zero byte.
// Empty for missing data or key, and for hex of a wrong length.
std::string DesHexCrypt(const std::string& strData, const std::string& strKey, bool bEncrypt);
// Blowfish (ECB) of text + "_end", zero-padded by 1 to 8 bytes, under the
// key of the password crypto service, as upper-case hex cut to nSize - 1.
void BlowfishEncodeText(const std::string& strText, char* pszOut, size_t nSize);
// Base64 decoding, then zlib inflation, as bytes.
std::string ZipBase64DecodeStr(const std::string& strText);
// The simulated-trading form of a password: DES (mode 3) under the
// simulated-trading key over the text zero-padded to 24 bytes, as Base64.
// Empty for an empty text.
std::string MNTradePassword(const std::string& strText);

// The simulated-trading key setting; it defaults to the text the servers
// expect. (The Blowfish key is the password crypto service's setting.)
void SetMNTradeKeyText(const std::string& strKey);
std::string MNTradeKeyText();

// The JSON object of a quote service's notice: the field "Content" (UTF-8,
// at most 1024 bytes) of the first row of an IX answer whose return number
// is 0; null for anything else.
platform::CValue ReadQuoteNotice(const std::string& strBody);
// The value as compact UTF-8 JSON text (null, booleans, numbers, texts,
// arrays and dictionaries in their order).
std::string ValueToJsonText(const platform::CValue& value);
// UTF-8 JSON text as a value; null when it does not parse.
platform::CValue JsonTextToValue(const std::string& strText);

// The interface utility layer's cipher wrappers.
// DesEncrypt:Key: and DesDecrypt:Key: (none for a missing text).
std::optional<std::string> DesEncrypt(const std::optional<std::string>& text,
                                      const std::optional<std::string>& key);
std::optional<std::string> DesDecrypt(const std::optional<std::string>& text,
                                      const std::optional<std::string>& key);
// BlowfishCrypto: (none for an empty text).
std::optional<std::string> BlowfishCrypto(const std::optional<std::string>& text);
// ChangeZipBase64ToStr: decoded as GB18030 (none when empty or invalid).
std::optional<std::string> ChangeZipBase64ToStr(const std::optional<std::string>& text);

}  // namespace qim::bridge
