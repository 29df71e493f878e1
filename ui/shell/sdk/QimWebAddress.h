// Opening addresses that come from outside the program (a broker's answer):
// only web addresses ("http:" and "https:", in any case) go to the default
// browser, so that such an address never starts a file or another program.
//
// Main thread only.
#pragma once

#include <string>
#include <string_view>

bool QimIsWebAddress(std::string_view url);
// Opens a web address in the default browser; false, with nothing opened,
// for any other address or when nothing took it.
bool QimOpenWebAddress(const std::string& url);
