// The company pages of quote_peer's market mode: HTML files of our own that
// the quote-file functions (4629, 4631) serve with digest flag 1 and the MD5
// (QuotePeerLogin.h's "file" lines): rodadi/1_<code>.htm for the first
// kShanghaiPages stocks of Shanghai, rodadi/1_999999.htm for the indexes,
// and rodadi_hk/<code>.htm for the codes of kHongKongCodes. Each page names
// its security and links the style sheet "glweb.css" beside it.
//
// Stateless: any thread may call them.
#pragma once

#include <string>
#include <vector>

#include "tests/peers/quote_peer/QuotePeerMarket.h"

namespace quotepeer {

constexpr size_t kShanghaiPages = 8;
constexpr const char* kHongKongCodes[] = {"00700", "00005", "09988"};

// The page of a security (UTF-8).
std::string CompanyPage(const std::string& code, const std::string& name);
// The scenario lines of the market's company pages.
std::vector<std::string> CompanyPageLines(const MarketWalk& walk);

}  // namespace quotepeer
