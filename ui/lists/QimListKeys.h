// The keys of the quote rows the lists read and write, as compile-time keys
// of the value tree, and the small readers of row values the list files
// share.
#pragma once

#include <string>
#include <string_view>

#include "platform/Value.h"

namespace qimlist::keys {

inline constexpr platform::CKey kAmount("AMOUNT");
inline constexpr platform::CKey kClose("CLOSE");
inline constexpr platform::CKey kErrCode("ERR_CODE");
inline constexpr platform::CKey kHsl("HSL");
inline constexpr platform::CKey kKeyData("KEY_DATA");
inline constexpr platform::CKey kLb("LB");
inline constexpr platform::CKey kLtgb("LTGB");
inline constexpr platform::CKey kLtsz("LTSZ");
inline constexpr platform::CKey kMax("MAX");
inline constexpr platform::CKey kMgjzc("MGJZC");
inline constexpr platform::CKey kMgsy("MGSY");
inline constexpr platform::CKey kMin("MIN");
inline constexpr platform::CKey kNow("NOW");
inline constexpr platform::CKey kNowVol("NOWVOL");
inline constexpr platform::CKey kOpen("OPEN");
inline constexpr platform::CKey kSjing("SJING");
inline constexpr platform::CKey kSyl("SYL");
inline constexpr platform::CKey kTarget("TARGET");
inline constexpr platform::CKey kVol("VOL");
inline constexpr platform::CKey kXsFlag("XSFLAG");
inline constexpr platform::CKey kZangsu("ZANGSU");
inline constexpr platform::CKey kZd("ZD");
inline constexpr platform::CKey kZdf("ZDF");
inline constexpr platform::CKey kZf("ZF");
inline constexpr platform::CKey kZgb("ZGB");
inline constexpr platform::CKey kZqCode("ZQCODE");
inline constexpr platform::CKey kZqFlag("ZQFLAG");
inline constexpr platform::CKey kZqName("ZQNAME");
inline constexpr platform::CKey kZqSetcode("ZQSETCODE");
inline constexpr platform::CKey kZsz("ZSZ");

// A change or value not above this counts as none (flat, empty).
inline constexpr double kFlat = 0.00001;

// A text value's text; any other kind, and a missing entry, answer "".
inline std::string TextOf(const platform::CValue& v) {
    return v.Kind() == platform::ValueKind::kText ? v.AsText() : std::string();
}
inline std::string TextOf(const platform::CValue& row, const platform::CKey& key) {
    return TextOf(row.Get(key));
}
inline std::string TextOf(const platform::CValue& row, const char* pszKey) {
    return TextOf(row.Get(std::string_view(pszKey)));
}

}  // namespace qimlist::keys
