#include "tests/peers/quote_peer/QuotePeerSubscribe.h"

#include "data/ix/IXCommon.h"
#include "tests/peers/common/RequestText.h"

namespace quotepeer {
namespace {

constexpr size_t kValueSize = 4096;
constexpr size_t kAnswerSize = 4096;

std::string Field(const peer::DataRow& row, const char* pszKey) {
    for (const auto& [key, value] : row) {
        if (key == pszKey) return value;
    }
    return {};
}

}  // namespace

bool ReadRequestRows(const std::string& structure, const std::string& body,
                     std::vector<peer::DataRow>* pRows, uint32_t* pnPkgOpt) {
    pRows->clear();
    size_t nLength = 0;
    std::vector<char> text = peer::RequestText(body, &nLength);
    CIXCommon ix;
    if (!ix.CreateStructToHostRead(structure.c_str(), text.data(), static_cast<DWORD>(nLength)))
        return false;
    *pnPkgOpt = ix.GetPkgOpt();
    std::vector<char> value(kValueSize);
    const DWORD dwRows = ix.GetRowCount();
    for (DWORD dwRow = 1; dwRow <= dwRows; ++dwRow) {
        if (!ix.MoveToLine(dwRow)) return false;
        peer::DataRow row;
        for (WORD w = 0; w < ix.GetFieldNum(); ++w) {
            const char* pszKey = ix.GetFieldKeyAt(w);
            const char* pszValue =
                ix.GetItemValueByExtIndex(w, value.data(), static_cast<WORD>(value.size()));
            row.emplace_back(pszKey != nullptr ? pszKey : std::to_string(ix.GetFieldIDAt(w)),
                             pszValue != nullptr ? pszValue : "");
        }
        pRows->push_back(std::move(row));
    }
    return true;
}

std::string ReturnAnswer(const std::string& structure, uint32_t nRequestOpt, int32_t nReturnNo,
                         const std::string& message) {
    std::vector<char> buffer(kAnswerSize + message.size());
    CIXCommon ix;
    if (!ix.CreateStructToHostWrite(structure.c_str(), buffer.data(),
                                    static_cast<DWORD>(buffer.size()), nRequestOpt, false) ||
        !ix.SetReturn(nReturnNo, message.c_str(), 0)) {
        return {};
    }
    return std::string(ix.GetBufferPtr(), ix.GetDataLength());
}

void Subscriptions::Take(const std::vector<peer::DataRow>& rows) {
    std::lock_guard<std::mutex> lock(m_lock);
    for (const peer::DataRow& row : rows) {
        const std::string key = Field(row, "CODE") + "," + Field(row, "SC");
        const std::string oper = Field(row, "OperType");
        if (oper == "1") m_keys.insert(key);
        if (oper == "0") m_keys.erase(key);
    }
}

std::vector<std::string> Subscriptions::Keys() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return {m_keys.begin(), m_keys.end()};
}

}  // namespace quotepeer
