// Small text helpers the skin readers share.
#pragma once

#include <string>
#include <string_view>

namespace skin {

// The entry of a colour or size set that stands for every item it does not name.
inline constexpr char kDefaultItem[] = "Default";

// The text as a quoted JSON string (UTF-8, control characters escaped).
void AppendJsonString(std::string& out, std::string_view text);
// The leading decimal number of a text, as the interface's number reads
// take it (blanks skipped, the rest ignored; "0x1F" reads 0); 0 when there
// is none.
double LeadingNumber(const std::string& text);

}  // namespace skin
