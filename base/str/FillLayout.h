// Message layouts in the "%@" form of the trading texts: each "%@" takes the
// next argument in order. Any thread may call it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The layout with its "%@" marks replaced by the arguments in order; marks
// beyond the last argument become empty, arguments beyond the last mark are
// left out. Inserted texts are never searched again.
std::string FillLayout(std::string_view layout, std::initializer_list<std::string_view> args);
