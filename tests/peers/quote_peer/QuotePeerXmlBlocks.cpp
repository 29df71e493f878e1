#include "tests/peers/quote_peer/QuotePeerXmlBlocks.h"

#include <cstring>

namespace quotepeer {

namespace {

constexpr size_t kCodeAt = 4;
constexpr size_t kCodeBytes = 22;
constexpr size_t kNameAt = 28;
constexpr size_t kNameBytes = 21;
constexpr size_t kAnswerHead = 23;

std::string Field(const std::string& bytes, size_t nAt, size_t nSize) {
    const std::string field = bytes.substr(nAt, nSize);
    return field.substr(0, field.find('\0'));
}

}  // namespace

void XmlBlocks::SetMarket(const std::vector<peer::MarketSecurity>& securities) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_securities = securities;
    m_bMarket = true;
}

std::string XmlBlocks::Text(const peer::MarketSecurity& s, const std::string& block) {
    const char* pszBusiness =
        s.nIndustry >= 0 && static_cast<size_t>(s.nIndustry) < std::size(peer::kMarketBusinesses)
            ? peer::kMarketBusinesses[s.nIndustry].pszText
            : nullptr;
    if (block == "公司概况") {
        if (pszBusiness == nullptr) return s.name + "（" + s.code + "）是交易所编制的股价指数。";
        return s.name + "（" + s.code + "）是一家" + pszBusiness + "行业的上市公司，总部位于" +
               (s.nMarket == 1 ? "上海。" : "深圳。");
    }
    if (block == "主营业务" && pszBusiness != nullptr)
        return std::string(pszBusiness) + "相关产品的研发、生产与销售。";
    return std::string();
}

std::string XmlBlocks::AnswerBytes(const std::string& textGb) {
    std::string out(kAnswerHead, '\0');
    const uint32_t n = static_cast<uint32_t>(textGb.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(n >> (8 * i)));
    return out + textGb;
}

bool XmlBlocks::Answer(const std::string& request, std::string* pAnswer) const {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_bMarket) return false;
    std::string text;
    if (request.size() >= kRequestSize) {
        const int nMarket = static_cast<uint8_t>(request[2]) | static_cast<uint8_t>(request[3])
                                                                   << 8;
        const std::string code = Field(request, kCodeAt, kCodeBytes);
        const std::string block = Field(request, kNameAt, kNameBytes);
        for (const peer::MarketSecurity& s : m_securities) {
            if (s.nMarket == nMarket && s.code == code) {
                text = Text(s, block);
                break;
            }
        }
    }
    *pAnswer = AnswerBytes(text.empty() ? std::string() : peer::ToGb18030(text));
    return true;
}

XmlBlocks& TheXmlBlocks() {
    static XmlBlocks s_blocks;
    return s_blocks;
}

}  // namespace quotepeer
