// Reading the trading answers of the login (100 and 1122): a row's field as
// GB18030 text of at most 256 bytes (2048 for the broker's messages), and
// the integer value of a text (0 for an empty or non-numeric one).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ui/util/IXCommon.h"

namespace qimlogin {

inline constexpr int64_t kRowText = 256;
inline constexpr int64_t kMessageText = 2048;
// The terminal tag and the capability list of 100 and 1122 (trailing comma
// included).
inline constexpr const char* kTerminalTag = "verav";
inline constexpr const char* kCapabilities = "1,KCB,GZ,CYBXG,BJS,#0300000100#,";

inline std::string TextOf(IXCommon& ix, int64_t nField, int64_t nMax = kRowText) {
    return ix.GetItemValue2(nField, 0, TextEncoding::kGb18030, nMax).value_or("");
}

inline int32_t IntOf(const std::string& text) {
    return static_cast<int32_t>(std::atol(text.c_str()));
}

}  // namespace qimlogin
