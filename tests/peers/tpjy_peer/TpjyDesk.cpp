#include "tests/peers/tpjy_peer/TpjyDesk.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "data/ix/IXCommon.h"
#include "data/ix/IXFormat.h"
#include "data/ix/IXTypes.h"
#include "tests/peers/common/RequestText.h"

namespace tpjypeer {
namespace {

constexpr size_t kValueSize = 4096;
constexpr size_t kAnswerRoom = 4096;
// The package options of a request written without a dictionary, with
// field keys: the form an answer takes when the request cannot be read.
constexpr uint32_t kDefaultRequestOpt = 0xB12;
// Fields named by a key get IDs from here.
constexpr uint16_t kKeyedFieldBase = 9000;

bool IsNumber(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Reply Refused(const Request& request, int nReturnNo, const std::string& message) {
    Reply reply;
    reply.body = AnswerText(request.structure.empty() ? "0" : request.structure,
                            request.nPkgOpt != 0 ? request.nPkgOpt : kDefaultRequestOpt, {},
                            nReturnNo, message);
    return reply;
}

bool Listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The value of a login's terminal field after the client replaced the
// address placeholder in it: the text around the placeholder kept.
bool MatchesTerminal(const std::string& sent, const std::string& login) {
    const std::string placeholder = kPlaceholder;
    if (sent.find(placeholder) != std::string::npos) return false;
    const size_t nAt = login.find(placeholder);
    if (nAt == std::string::npos) return sent == login;
    const std::string head = login.substr(0, nAt);
    const std::string tail = login.substr(nAt + placeholder.size());
    return sent.size() >= head.size() + tail.size() && sent.compare(0, head.size(), head) == 0 &&
           sent.compare(sent.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string Request::Get(const std::string& name) const {
    auto it = fields.find(name);
    return it != fields.end() ? it->second : std::string();
}

bool ReadRequest(const std::string& body, Request* pRequest) {
    *pRequest = Request();
    size_t nLength = 0;
    std::vector<char> text = peer::RequestText(body, &nLength);
    CIXCommon ix;
    if (nLength == 0 || !ix.CreateStructToHostRead("", text.data(), static_cast<DWORD>(nLength)))
        return false;
    pRequest->structure = ix.GetStructName();
    pRequest->nPkgOpt = ix.GetPkgOpt();
    if (ix.GetRowCount() < 1 || !ix.MoveToLine(1)) return true;
    pRequest->bRow = true;
    std::vector<char> value(kValueSize);
    for (WORD w = 0; w < ix.GetFieldNum(); ++w) {
        const char* pszKey = ix.GetFieldKeyAt(w);
        const char* pszValue =
            ix.GetItemValueByExtIndex(w, value.data(), static_cast<WORD>(value.size()));
        const std::string id = std::to_string(ix.GetFieldIDAt(w));
        const std::string v = pszValue != nullptr ? pszValue : "";
        const std::string key = pszKey != nullptr && *pszKey != '\0' ? pszKey : id;
        pRequest->row.emplace_back(key, v);
        pRequest->fields[id] = v;
        pRequest->fields[key] = v;
    }
    return true;
}

std::string AnswerText(const std::string& structure, uint32_t nRequestOpt,
                       const std::vector<AnswerField>& row, int nReturnNo,
                       const std::string& message) {
    size_t nSize = kAnswerRoom + message.size();
    for (const AnswerField& f : row)
        nSize += 2 * (f.name.size() + f.value.size()) + 64;
    std::vector<char> buffer(nSize);
    CIXCommon ix;
    if (!ix.CreateStructToHostWrite(structure.c_str(), buffer.data(),
                                    static_cast<DWORD>(buffer.size()), nRequestOpt, false)) {
        return {};
    }
    // Full field descriptions: they carry the cache flags.
    ix.ModifyPkgOpt(IXPKGOPT_FIELDINFOS | IXPKGOPT_FIELDKEYS, 0);
    uint16_t nNextKeyed = kKeyedFieldBase;
    for (const AnswerField& f : row) {
        IXFieldInfo info{};
        const bool bNumber = IsNumber(f.name);
        info.m_wFieldID = bNumber ? static_cast<WORD>(std::atoi(f.name.c_str()))
                                  : static_cast<WORD>(nNextKeyed++);
        info.m_cDataType = QIM_DT_STRING;
        info.m_cCache = f.bCache ? 1 : 0;
        IXSetCaption(info, f.name.c_str());
        if (!ix.AddField(&info, bNumber ? nullptr : f.name.c_str(), 0)) return {};
    }
    if (!row.empty()) {
        for (const AnswerField& f : row) {
            if (!ix.AddItemValue(f.value.c_str())) return {};
        }
        if (!ix.AddEOL()) return {};
    }
    if (!ix.SetReturn(nReturnNo, message.c_str(), row.empty() ? 0 : 1)) return {};
    return std::string(ix.GetBufferPtr(), ix.GetDataLength());
}

bool Desk::TakeOption(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(m_lock);
    const size_t nComma = value.find(',');
    if (key == "--fail" || key == "--error") {
        if (nComma == std::string::npos || nComma == 0) return false;
        (key == "--fail" ? m_fail : m_error)[value.substr(0, nComma)] =
            std::atoi(value.c_str() + nComma + 1);
    } else if (key == "--silent" && !value.empty()) {
        m_silent.push_back(value);
    } else if (key == "--drop" && !value.empty()) {
        m_drop.push_back(value);
    } else if (key == "--relogin" && value == "token") {
        m_bStrictRelogin = true;
    } else if (key == "--expect112") {
        const size_t nEq = value.find('=');
        if (nEq == std::string::npos || !IsNumber(value.substr(0, nEq))) return false;
        m_expect112[value.substr(0, nEq)] = value.substr(nEq + 1);
    } else {
        return false;
    }
    return true;
}

Reply Desk::Call(const std::string& name, const std::string& body, Link* pLink,
                 peer::DataRow* pRow) {
    Request request;
    const bool bRead = ReadRequest(body, &request);
    pRow->clear();
    pRow->emplace_back("@call", name);
    pRow->insert(pRow->end(), request.row.begin(), request.row.end());
    Reply reply;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (Listed(m_drop, name)) {
            reply.action = Reply::kDrop;
            return reply;
        }
        if (Listed(m_silent, name)) {
            reply.action = Reply::kSilent;
            return reply;
        }
        if (auto it = m_error.find(name); it != m_error.end()) {
            reply.action = Reply::kError;
            reply.nCode = it->second;
            reply.body = "call refused";
            return reply;
        }
        if (auto it = m_fail.find(name); it != m_fail.end()) {
            const int nReturnNo = it->second;
            lock.unlock();
            return Refused(request, nReturnNo, "failed " + std::to_string(nReturnNo));
        }
    }
    if (!bRead || !request.bRow) return Refused(request, kBadRequestNo, "no data set row");
    const size_t nColon = name.find(':');
    const std::string function = nColon == std::string::npos ? "" : name.substr(nColon + 1);
    if (name.find(":login") != std::string::npos) return SignOn(request);
    if (function == "100") return Login(request, pLink);
    if (function == "112") return Fetch(request, pLink);
    return Other(request, *pLink);
}

Reply Desk::Login(const Request& request, Link* pLink) {
    const std::string account = request.Get("120");
    if (account.empty()) return Refused(request, kBadPasswordNo, "no account");
    for (uint16_t id : {kSessionField, kFetchField}) {
        if (request.Has(std::to_string(id)))
            return Refused(request, kStaleFieldNo, "login carries field " + std::to_string(id));
    }
    if (request.Get("134") != kPasswordPrefix + account)
        return Refused(request, kBadPasswordNo, "bad account or password");
    std::string token, session;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const std::string last = m_tokens[account];
        if (request.Get("1214") == "1") {
            if (last.empty() || request.Get("1248") != last)
                return Refused(request, kReloginNo, "re-login without the token");
        } else if (m_bStrictRelogin && !last.empty()) {
            return Refused(request, kReloginNo, "re-login expected");
        }
        ++m_nIssued;
        token = "T" + account + "-" + std::to_string(m_nIssued);
        session = "S" + std::to_string(m_nIssued);
        m_tokens[account] = token;
    }
    pLink->account = account;
    pLink->session = session;
    pLink->fetched.clear();
    pLink->login = request.fields;
    Reply reply;
    reply.body = AnswerText(request.structure, request.nPkgOpt,
                            {{"120", account}, {"1248", token}, {"1211", session, true}}, 0, "");
    return reply;
}

Reply Desk::Fetch(const Request& request, Link* pLink) {
    std::string why;
    const std::string account = pLink->account;
    const bool b1235 = request.Has("1235"), b1292 = request.Has("1292");
    const std::string terminal = b1235 ? "1235" : "1292";
    if (account.empty()) {
        why = "no login on the connection";
    } else if (request.Get("120") != account) {
        why = "field 120 is not the account";
    } else if (request.Get("125") != "9") {
        why = "field 125 is not 9";
    } else if (request.Get("134") != kPasswordPrefix + account) {
        why = "field 134 is not the password";
    } else if (request.Get("1210") != pLink->login["1210"]) {
        why = "field 1210 is not the login's";
    } else if (b1235 && b1292) {
        why = "both terminal fields";
    } else if ((b1235 || b1292) &&
               !MatchesTerminal(request.Get(terminal), pLink->login[terminal])) {
        why = "field " + terminal + " is not the login's";
    } else if (request.Get(std::to_string(kSessionField)) != pLink->session) {
        why = "cache field 1211 is not the login's";
    } else if (request.Has(std::to_string(kFetchField)) &&
               request.Get(std::to_string(kFetchField)) != pLink->fetched) {
        why = "stale cache field 1213";
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& [id, value] : m_expect112) {
            if (why.empty() && request.Get(id) != value) why = "field " + id + " is not " + value;
        }
    }
    if (!why.empty()) return Refused(request, kFetchCheckNo, "112: " + why);
    std::string fetched;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        fetched = "F" + std::to_string(++m_nIssued);
    }
    pLink->fetched = fetched;
    Reply reply;
    reply.body = AnswerText(request.structure, request.nPkgOpt,
                            {{"120", account}, {"1213", fetched, true}}, 0, "");
    return reply;
}

Reply Desk::SignOn(const Request& request) {
    const std::string user = request.Get(kUserIdField);
    if (user.empty()) return Refused(request, kBadPasswordNo, "no user_id");
    Reply reply;
    reply.body = AnswerText(request.structure, request.nPkgOpt, {{kUserIdField, user}}, 0, "");
    return reply;
}

Reply Desk::Other(const Request& request, const Link& link) {
    if ((!link.session.empty() && request.Get(std::to_string(kSessionField)) != link.session) ||
        (!link.fetched.empty() && request.Get(std::to_string(kFetchField)) != link.fetched)) {
        return Refused(request, kCacheFieldNo, "call without the cache fields");
    }
    std::vector<AnswerField> row;
    for (const auto& [key, value] : request.row)
        row.push_back({key, value, false});
    Reply reply;
    reply.body = AnswerText(request.structure, request.nPkgOpt, row, 0, "");
    return reply;
}

}  // namespace tpjypeer
