#include "tests/peers/usersvc_peer/AccountCheck.h"

#include "base/str/ClibStr.h"
#include "data/ix/IXCommon.h"

namespace usersvc {

std::string Field(const peer::DataRow& row, const char* pszKey) {
    for (const auto& [key, value] : row) {
        if (key == pszKey) return value;
    }
    return {};
}

std::string WriteAnswer(const std::string& structure, uint32_t nOpt, int32_t nReturn,
                        const std::string& message, const std::vector<std::string>& columns,
                        const std::vector<peer::DataRow>& rows, bool bMix) {
    size_t nSize = 4096 + message.size();
    for (const peer::DataRow& row : rows)
        for (const auto& [k, v] : row)
            nSize += 2 * (k.size() + v.size()) + 8;
    std::vector<char> buffer(nSize);
    CIXCommon ix;
    if (!ix.CreateStructToHostWrite(structure.c_str(), buffer.data(),
                                    static_cast<DWORD>(buffer.size()), nOpt, false))
        return {};
    ix.ModifyPkgOpt(IXPKGOPT_FIELDKEYS, IXPKGOPT_FIELDINFOS);
    if (!rows.empty()) {
        for (const std::string& c : columns)
            ix.AddField(c.c_str());
        for (const peer::DataRow& row : rows) {
            for (const std::string& c : columns)
                ix.AddItemValue(Field(row, c.c_str()).c_str());
            ix.AddEOL();
        }
    }
    if (!ix.SetReturn(nReturn, message.c_str(), static_cast<int>(rows.size()))) return {};
    if (!bMix) return std::string(ix.GetBufferPtr(), ix.GetDataLength());
    TClibStr str;
    if (!ix.SaveToJSONMIX(false, structure.c_str(), str)) return {};
    return str.Str();
}

AccountCheck CheckAccount(const peer::DataRow& req, uint32_t nOpt, bool bMix) {
    static const char kName[] = "ACL.checkuser";
    AccountCheck check;
    const std::string token = Field(req, "Token");
    if (token == kBadToken) {
        check.answer = WriteAnswer(kName, nOpt, kBadTokenReturn, "token refused", {}, {}, bMix);
        return check;
    }
    const bool bGuest = Field(req, "LoginType") == "99";
    std::string account = Field(req, "InputZH");
    if (account.empty() && Field(req, "SSOMode") == "2" && token.rfind("tok-", 0) == 0)
        account = token.substr(4);
    if (bGuest && account.empty()) account = "guest";
    peer::DataRow row = {{"QIMID", account}, {"ZH", account}, {"YYB", "8"}, {"QSID", "16"}};
    if (!bGuest) {
        row.emplace_back("Token", "tok-" + account);
        row.emplace_back("OID", "oid-" + account);
    }
    check.account = account;
    check.answer = WriteAnswer(kName, nOpt, 0, "", {"QIMID", "ZH", "YYB", "QSID", "Token", "OID"},
                               {row}, bMix);
    return check;
}

}  // namespace usersvc
