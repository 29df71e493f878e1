// Own-stock entries as both lists keep them: dictionaries with "ZQCODE"
// (text), "ZQSETCODE" (market number), "TARGET" (0 for markets 0 to 2, 1 for
// the others) and optionally "ZQNAME"; further keys are kept as they are.
// "ZQSETCODE" and "TARGET" compare by their integer value (a number and a
// decimal text of the same value are equal; missing is 0).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Value.h"

namespace qimcfg {

// The longest code the lists take, in bytes of UTF-8.
constexpr size_t kMaxOwnStockCodeBytes = 99;

// The entry's code when it holds one as a text; none otherwise.
std::optional<std::string> EntryCode(const platform::CValue& entry);
// The code up to its first NUL; none when what is left is longer than the
// lists take.
std::optional<std::string> NormalisedCode(std::string_view code);
// Whether two entries denote the same security: equal codes (a missing code
// equals none), equal "TARGET" and equal "ZQSETCODE".
bool SameSecurity(const platform::CValue& a, const platform::CValue& b);

}  // namespace qimcfg
