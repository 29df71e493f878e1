// UTF-8 walking for the text code of the toolkit.
#pragma once

#include <cstddef>
#include <string_view>

namespace tk {

// Decodes the character at s[*pPos] and moves *pPos past it; a malformed
// sequence yields U+FFFD and moves one byte.
char32_t NextChar(std::string_view s, size_t* pPos);

}  // namespace tk
