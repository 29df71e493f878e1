// What the client families share privately: option keys compared by name,
// the host-state text, the code page of option texts and the size of a
// password area in a login body.
#pragma once

#include <cstring>

#include "base/sys/Types.h"

namespace tafamily {

// Whether an option key names pszName; a null key names nothing.
inline bool IsKey(const char* pszKey, const char* pszName) {
    return pszKey != nullptr && std::strcmp(pszKey, pszName) == 0;
}

inline constexpr char kTextHostOk[] =
    "\xb7\xfe\xce\xf1\xc6\xf7\xc1\xac\xbd\xd3\xd5\xfd\xb3\xa3\xa1\xa3";  // 服务器连接正常。
inline constexpr UINT kOptionCodePage = 936;
inline constexpr int kPasswordArea = 128;

}  // namespace tafamily
