/*
 * Builds the HTML company pages and wraps each one in a "file" scenario line, walking the market's
 * securities in order and then adding the index page and the Hong Kong pages.
 */
#include "tests/peers/quote_peer/QuotePeerCompanyPages.h"

#include "tests/peers/common/InetFrame.h"

namespace quotepeer {
namespace {

// The page goes in as hex because its spaces and line breaks would otherwise split the scenario
// line.
std::string FileLine(const std::string& name, const std::string& page) {
    return "file " + name + " hex=" + peer::ToHex(page) + " digest=lower flag=1";
}

}  // namespace

std::string CompanyPage(const std::string& code, const std::string& name) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
           "<link rel=\"stylesheet\" type=\"text/css\" href=\"glweb.css\">"
           "<title>" +
           code + "</title></head>\n<body><h1 class=\"name\">" + name + " " + code +
           "</h1>\n<p class=\"note\">公司简况：本页由测试行情服务生成。</p>\n"
           "<table class=\"facts\"><tr><td>代码</td><td>" +
           code + "</td></tr></table>\n</body></html>\n";
}

std::vector<std::string> CompanyPageLines(const MarketWalk& walk) {
    std::vector<std::string> lines;
    size_t nShanghai = 0;
    for (const MarketSecurity& s : walk.Securities()) {
        // The count rises only for accepted stocks, so indexes and other markets do not use up the
        // kShanghaiPages places.
        if (s.nMarket != 1 || s.bIndex || nShanghai >= kShanghaiPages) continue;
        ++nShanghai;
        lines.push_back(FileLine("rodadi/1_" + s.code + ".htm", CompanyPage(s.code, s.name)));
    }
    lines.push_back(FileLine("rodadi/1_999999.htm", CompanyPage("999999", "上证指数")));
    for (const char* psz : kHongKongCodes)
        lines.push_back(
            FileLine(std::string("rodadi_hk/") + psz + ".htm", CompanyPage(psz, "港股")));
    return lines;
}

}  // namespace quotepeer
