// The client list: identity rules, the active client of a host type, the
// logged-in tests, logging out, the combo lines of the fund accounts, and
// the small stateless services.
#include <algorithm>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/ThreadCheck.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoop.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/util/QimUtil.h"

namespace {

// Makes a missing text equal to an empty one, so the comparisons below treat a client without a
// branch like one whose branch is "".
std::string Text(const std::optional<std::string>& text) {
    return text.value_or("");
}

// Whether the client fits the requested host type H.
bool Fits(const QimTC50ClientInfo& client, uint64_t nHostType) {
    // 8 acts as a wildcard on both sides: as the request it fits every client, and as the client's
    // login host it fits whatever its credit flag allows. With flag 1 and login host 8 a client
    // fits request 1 but not 0; with flag 1 and login host 0 it fits neither.
    if (nHostType == 8) return true;
    const int64_t nLoginHost = client.inputsave.hostType;
    return static_cast<uint64_t>(static_cast<int64_t>(client.CreditFlag())) == nHostType &&
           (static_cast<uint64_t>(nLoginHost) == nHostType || nLoginHost == 8);
}

// Compares what was typed at login: broker, account, account type and branch. The host type is
// left out, so IsAccountActiveAnyHost can use the test alone and MatchesKey can add Fits to it.
bool SameLogin(const QimTC50ClientInfo& client, uint64_t nQsid, const std::string& account,
               uint64_t nAccountType, const std::string& branch) {
    return client.qsid == nQsid && Text(client.inputsave.account) == account &&
           static_cast<uint64_t>(static_cast<int64_t>(client.inputsave.accoutType)) ==
               nAccountType &&
           Text(client.inputsave.virtualbranchId) == branch;
}

bool MatchesKey(const QimTC50ClientInfo& client, uint64_t nQsid, const std::string& account,
                uint64_t nHostType, uint64_t nAccountType, const std::string& branch) {
    return SameLogin(client, nQsid, account, nAccountType, branch) && Fits(client, nHostType);
}

// Compares the customer the session belongs to, not the login input: two sessions opened with
// different login accounts still match when customer, branch, main fund account and credit flag
// agree. Both clients need a khh() and a mainzjzh(), as both are dereferenced.
bool SameCustomer(const QimTC50ClientInfo& a, const QimTC50ClientInfo& b) {
    return a.qsid == b.qsid && Text(a.khh()->account) == Text(b.khh()->account) &&
           Text(a.khh()->branchId) == Text(b.khh()->branchId) &&
           Text(a.mainzjzh()->account) == Text(b.mainzjzh()->account) &&
           a.CreditFlag() == b.CreditFlag();
}

}  // namespace

// Session ids stay unique in the list because a client whose session is already held is refused,
// as is a null one. The new client goes to the back, so it does not displace a client that is
// already active for its host type.
bool QimJyCoreV2::AddClient(const QimTC50ClientInfoPtr& client) {
    TK_CHECK_MAIN_THREAD(false);
    if (!client || GetClientInfo(static_cast<uint64_t>(static_cast<int64_t>(client->sessionid))))
        return false;
    m_clientinfos.push_back(client);
    return true;
}

// The signed session id is widened with its sign, so a caller has to widen the same way, as
// AddClient does, for a negative id to be found.
QimTC50ClientInfoPtr QimJyCoreV2::GetClientInfo(uint64_t nSession) const {
    TK_CHECK_MAIN_THREAD(nullptr);
    for (const QimTC50ClientInfoPtr& p : m_clientinfos)
        if (static_cast<uint64_t>(static_cast<int64_t>(p->sessionid)) == nSession) return p;
    return nullptr;
}

QimTC50ClientInfoPtr QimJyCoreV2::GetMainClientInfo() const {
    TK_CHECK_MAIN_THREAD(nullptr);
    return m_clientinfos.empty() ? nullptr : m_clientinfos.front();
}

QimTC50ClientInfoPtr QimJyCoreV2::GetClientInfoByKey(uint64_t nQsid, const std::string& account,
                                                     uint64_t nHostType, uint64_t nAccountType,
                                                     const std::string& branch) const {
    TK_CHECK_MAIN_THREAD(nullptr);
    for (const QimTC50ClientInfoPtr& p : m_clientinfos)
        if (MatchesKey(*p, nQsid, account, nHostType, nAccountType, branch)) return p;
    return nullptr;
}

// The order of m_clientinfos is the activation order: the first client with the right credit flag
// is the active one, and 8 takes the front client. Unlike Fits, this ignores the login host type.
QimTC50ClientInfoPtr QimJyCoreV2::GetActiveClient(uint64_t nHostType) const {
    TK_CHECK_MAIN_THREAD(nullptr);
    for (const QimTC50ClientInfoPtr& p : m_clientinfos) {
        if (nHostType == 8 ||
            static_cast<uint64_t>(static_cast<int64_t>(p->CreditFlag())) == nHostType)
            return p;
    }
    return nullptr;
}

// Makes a client active by moving it to the front. False means no client has the key, and then
// neither the list nor the page changes.
bool QimJyCoreV2::SetActiveClientInfo(uint64_t nQsid, const std::string& account,
                                      uint64_t nHostType, uint64_t nAccountType,
                                      const std::string& branch, bool bPop) {
    TK_CHECK_MAIN_THREAD(false);
    auto it = std::find_if(m_clientinfos.begin(), m_clientinfos.end(), [&](const auto& p) {
        return MatchesKey(*p, nQsid, account, nHostType, nAccountType, branch);
    });
    if (it == m_clientinfos.end()) return false;
    // Rotating, unlike swapping, keeps the order of the others: moving C in A, B, C gives C, A, B,
    // so the next active client of another host type stays the same.
    std::rotate(m_clientinfos.begin(), it, it + 1);
    if (bPop) PopToRoot();
    return true;
}

// Moves every session of the customer to the front, one after the other, so the last match ends up
// first: with B and D matching, A, B, C, D becomes B, A, C, D and then D, B, A, C.
bool QimJyCoreV2::SetActiveClientInfo2(const QimTC50ClientInfo& client) {
    TK_CHECK_MAIN_THREAD(false);
    // A snapshot: moving clients does not skip or repeat any of them.
    const std::vector<QimTC50ClientInfoPtr> snapshot = m_clientinfos;
    for (const QimTC50ClientInfoPtr& p : snapshot) {
        if (!SameCustomer(*p, client)) continue;
        // Positions shift with each move, so the client is looked up again by pointer in the live
        // list.
        auto it = std::find(m_clientinfos.begin(), m_clientinfos.end(), p);
        if (it != m_clientinfos.end()) std::rotate(m_clientinfos.begin(), it, it + 1);
    }
    return false;
}

// Account, account type and credit flag must agree first; the input's host type is compared with
// the client's credit flag here.
bool QimJyCoreV2::IsClientLogined(const JYInputSave& input) const {
    TK_CHECK_MAIN_THREAD(false);
    for (const QimTC50ClientInfoPtr& p : m_clientinfos) {
        if (Text(p->inputsave.account) != Text(input.account) ||
            p->inputsave.accoutType != input.accoutType || p->CreditFlag() != input.hostType)
            continue;
        // For account types 0 and 9 that is enough. Other types also need the login host to be the
        // same or 8: type 1 with host type 1 is not matched by a client that logged in with host
        // 0.
        if (input.accoutType == 0 || input.accoutType == 9) return true;
        if (p->inputsave.hostType == input.hostType || p->inputsave.hostType == 8) return true;
    }
    return false;
}

bool QimJyCoreV2::IsClientLogined2(const QimTC50ClientInfo& client) const {
    TK_CHECK_MAIN_THREAD(false);
    return std::any_of(m_clientinfos.begin(), m_clientinfos.end(),
                       [&](const auto& p) { return SameCustomer(*p, client); });
}

// Only the first client that fits the host type decides. If A and B both fit and A stands in
// front, asking for B gives false although B is logged in; IsAccountActiveAnyHost finds it at any
// position.
bool QimJyCoreV2::IsAccountActive(uint64_t nQsid, const std::string& account, uint64_t nHostType,
                                  uint64_t nAccountType, const std::string& branch) const {
    TK_CHECK_MAIN_THREAD(false);
    for (const QimTC50ClientInfoPtr& p : m_clientinfos) {
        if (Fits(*p, nHostType)) return SameLogin(*p, nQsid, account, nAccountType, branch);
    }
    return false;
}

bool QimJyCoreV2::IsAccountActiveAnyHost(uint64_t nQsid, const std::string& account,
                                         uint64_t nAccountType, const std::string& branch) const {
    TK_CHECK_MAIN_THREAD(false);
    return std::any_of(m_clientinfos.begin(), m_clientinfos.end(), [&](const auto& p) {
        return SameLogin(*p, nQsid, account, nAccountType, branch);
    });
}

// Ends the session through the bridge and leaves m_clientinfos alone; the callers remove the
// record. Host type 4 has a quit call of its own. Without a bridge nothing is sent, yet the
// callers still drop their records.
void QimJyCoreV2::QuitSession(const QimTC50ClientInfo& client) {
    if (m_sessionmgrPro == nullptr) return;
    if (client.inputsave.hostType == 4) {
        m_sessionmgrPro->TPJYQuit_M2(client.sessionid);
    } else {
        m_sessionmgrPro->TCJYSessionQuit(client.sessionid);
    }
}

void QimJyCoreV2::PopToRoot() {
    if (tradeFrameDelegate != nullptr && tradeFrameDelegate->RespondsToPopToRoot())
        tradeFrameDelegate->popToRootViewController();
}

// Called once the list is empty. The lock is lifted and both last-operation times, one from the
// wall clock and one from the run loop, restart together, so idle time from the old sessions does
// not carry over.
void QimJyCoreV2::ResetLockAfterLastClient() {
    m_bLocked = false;
    tk::CRunLoop& loop = tk::CRunLoop::Main();
    m_nLastOperWall = loop.Clock().WallSeconds();
    m_fLastOper = loop.Now();
}

// Ends the session, removes the record, then updates the page and the lock. The session is ended
// even if the record is not in the list.
bool QimJyCoreV2::QuitClientRecord(const QimTC50ClientInfoPtr& client, bool bPop) {
    TK_CHECK_MAIN_THREAD(false);
    if (!client) return false;
    QuitSession(*client);
    // Matched by session id and not by pointer, so another record of the same session is removed
    // too. The client argument may refer to an element of m_clientinfos, as in QuitClient, so it
    // must not be read after the erase.
    auto it = std::find_if(m_clientinfos.begin(), m_clientinfos.end(),
                           [&](const auto& p) { return p->sessionid == client->sessionid; });
    if (it != m_clientinfos.end()) m_clientinfos.erase(it);
    if (bPop) PopToRoot();
    // Tested after the erase, so quitting the last client also resets the lock; while others
    // remain, the lock stays as it is.
    if (m_clientinfos.empty()) ResetLockAfterLastClient();
    return false;
}

// All sessions are ended before the list is cleared, and the snapshot keeps the records alive and
// the loop steady meanwhile. The page and the lock are reset even when no client was logged in.
bool QimJyCoreV2::QuitAllClientList() {
    TK_CHECK_MAIN_THREAD(false);
    const std::vector<QimTC50ClientInfoPtr> snapshot = m_clientinfos;
    for (const QimTC50ClientInfoPtr& p : snapshot)
        QuitSession(*p);
    m_clientinfos.clear();
    PopToRoot();
    ResetLockAfterLastClient();
    return true;
}

bool QimJyCoreV2::QuitAllMNJYClient() {
    TK_CHECK_MAIN_THREAD(false);
    // Collected first, because QuitClientRecord erases from m_clientinfos and would upset a loop
    // over it.
    std::vector<QimTC50ClientInfoPtr> simulated;
    for (const QimTC50ClientInfoPtr& p : m_clientinfos)
        if (p->inputsave.hostType == 99) simulated.push_back(p);
    // Only the first quit returns to the root page; repeating it for each client would be
    // needless. The notification below is posted even when no client had host type 99.
    for (size_t i = 0; i < simulated.size(); ++i)
        QuitClientRecord(simulated[i], i == 0);
    tk::CNotificationCenter::Default().Post("MSG_MNJY_QUIT_ALL");
    return true;
}

// Ends the first client that has the key. The local pointer keeps the record alive while it is
// taken out of the list; the result tells whether one was found.
bool QimJyCoreV2::QuitClientByKey(uint64_t nQsid, const std::string& account, uint64_t nHostType,
                                  uint64_t nAccountType, const std::string& branch) {
    QimTC50ClientInfoPtr p = GetClientInfoByKey(nQsid, account, nHostType, nAccountType, branch);
    if (!p) return false;
    QuitClientRecord(p, true);
    return true;
}

namespace {

// The first fund account (main before subs, clients in order) whose combo
// line is the text.
std::pair<QimTC50ClientInfoPtr, ZHInfoPtr> FindComboLine(
    const std::vector<QimTC50ClientInfoPtr>& clients, const std::string& line,
    const std::string& qsjc) {
    // Each line is formatted anew and compared as a whole, so qsjc must be the broker text the
    // line was made with. If two accounts give the same line, the earlier one wins.
    for (const QimTC50ClientInfoPtr& p : clients) {
        if (p->GetFormatComboZjzh(qsjc, *p->mainzjzh()) == line) return {p, p->mainzjzh()};
        for (const ZHInfoPtr& sub : *p->subzjzh)
            if (p->GetFormatComboZjzh(qsjc, *sub) == line) return {p, sub};
    }
    return {nullptr, nullptr};
}

}  // namespace

// A line of a sub account also leads to the client that owns it.
QimTC50ClientInfoPtr QimJyCoreV2::GetClientInfo2Record(const std::string& line,
                                                       const std::string& qsjc) const {
    TK_CHECK_MAIN_THREAD(nullptr);
    return FindComboLine(m_clientinfos, line, qsjc).first;
}

// qsjc serves only to find the line; the display text of the returned record is built with
// BrokerCode(). The record is a copy and does not follow later changes to the client.
std::optional<QimJyClientInfo> QimJyCoreV2::GetClientInfo2(const std::string& line,
                                                           const std::string& qsjc) {
    QimTC50ClientInfoPtr p = GetClientInfo2Record(line, qsjc);
    if (!p) return std::nullopt;
    return SeamRecord(*p, BrokerCode());
}

// Stores the chosen account as the client's current one, in the field its flag selects: 0 sets
// curptzjzh and 1 sets curxyzjzh. An account with another flag, or an unknown line, changes
// nothing.
void QimJyCoreV2::ResetClientInfo_Curzjzh(const std::string& line, const std::string& qsjc) {
    TK_CHECK_MAIN_THREAD();
    auto [client, account] = FindComboLine(m_clientinfos, line, qsjc);
    if (!client) return;
    if (account->xyjyflag == 0) client->curptzjzh = Text(account->account);
    if (account->xyjyflag == 1) client->curxyzjzh = Text(account->account);
}

// Turns the current account number the client keeps for a host type into its account record. The
// flag must match as well as the number, and the main account is tried before the subs. Null means
// there is no client or no such account.
ZHInfoPtr QimJyCoreV2::GetCurZjzh(const QimTC50ClientInfo* pClient, int32_t nHostType) const {
    if (pClient == nullptr) return nullptr;
    const std::string current = pClient->GetCurZjzh(nHostType);
    const ZHInfoPtr& main = pClient->mainzjzh();
    if (main->xyjyflag == nHostType && Text(main->account) == current) return main;
    for (const ZHInfoPtr& sub : *pClient->subzjzh)
        if (sub->xyjyflag == nHostType && Text(sub->account) == current) return sub;
    return nullptr;
}

// Host type 8, the wildcard of the lookups above, has no name and gives an empty text, like any
// unknown value.
std::string QimJyCoreV2::GetHostDesTxt(uint64_t nHostType) {
    switch (nHostType) {
        case 0:
            return "普通";
        case 1:
            return "信用";
        case 2:
            return "期货";
        case 3:
            return "港股";
        case 4:
            return "期权";
        case 99:
            return "模拟";
        default:
            return "";
    }
}

// The letter test comes before the length tests, so "ABCDE" gives 11 while "12345" gives 8. Six
// characters are told apart by the first: 6 gives 9, 2 or 9 gives 10, the rest 12. An empty code
// or any other length gives 8.
int32_t QimJyCoreV2::getGGType(const std::string& code) {
    if (!code.empty() && ((code[0] >= 'A' && code[0] <= 'Z') || (code[0] >= 'a' && code[0] <= 'z')))
        return 11;
    if (code.size() == 5) return 8;
    if (code.size() == 6) {
        if (code[0] == '6') return 9;
        if (code[0] == '2' || code[0] == '9') return 10;
        return 12;
    }
    return 8;
}

// Returns the bare prefix, not the id: "Stock.buy.x" gives "Stock.buy". The match is
// case-sensitive, and as no prefix begins another, their order does not matter.
std::optional<std::string> QimJyCoreV2::getTradeHardCodeFunc(const std::string& id) {
    for (const char* pszPrefix : {"Stock.buy", "Stock.sell", "Credit.buy", "Credit.sell"})
        if (id.starts_with(pszPrefix)) return std::string(pszPrefix);
    return std::nullopt;
}

std::optional<std::string> QimJyCoreV2::HideFirstName(const std::optional<std::string>& name) {
    if (!name || name->empty()) return std::nullopt;
    // The first character, whole (UTF-8).
    size_t nLength = 1;
    // The lead byte gives the length, tested from the highest range down: 0xE6 is below 0xF0 but
    // not below 0xE0, so three bytes are kept. Cutting by single bytes would split the character.
    // Two asterisks follow whatever the name's length, so "abcdef" becomes "a**".
    const auto c = static_cast<unsigned char>((*name)[0]);
    if (c >= 0xF0) {
        nLength = 4;
    } else if (c >= 0xE0) {
        nLength = 3;
    } else if (c >= 0xC0) {
        nLength = 2;
    }
    return name->substr(0, nLength) + "**";
}

// A PageID in preParam takes precedence over the item: itemID "12" gives "Mobile.12" only if
// preParam has none. With neither the result is empty.
std::string QimJyCoreV2::GenPageID(const std::string& preParam, const std::string& itemID) {
    std::string page = QimUtil::GetRunParamValue("PageID", preParam).value_or("");
    if (!page.empty()) return page;
    if (!itemID.empty()) return "Mobile." + itemID;
    return "";
}

// --- The seam's view -----------------------------------------------------------

namespace {

QimJyZjzhInfo SeamAccount(const ZHInfo& info) {
    return QimJyZjzhInfo{Text(info.account), Text(info.accountname), info.xyjyflag};
}

}  // namespace

// Flattens a client into plain values, with missing texts as "". The session id is written as
// decimal text, the key by which GetFormatComboZjzh and QuitClient find the live client again.
QimJyClientInfo QimJyCoreV2::SeamRecord(const QimTC50ClientInfo& client, const std::string& qsjc) {
    QimJyClientInfo info;
    info.mainzjzh = SeamAccount(*client.mainzjzh());
    for (const ZHInfoPtr& sub : *client.subzjzh)
        info.subzjzh.push_back(SeamAccount(*sub));
    info.khh = Text(client.khh()->account);
    info.khhname = Text(client.khh()->accountname);
    info.hostType = client.inputsave.hostType;
    info.accoutType = client.inputsave.accoutType;
    info.account = Text(client.inputsave.account);
    info.virtualbranchId = Text(client.inputsave.virtualbranchId);
    info.qsid = client.qsid;
    info.curptzjzh = client.curptzjzh;
    info.curxyzjzh = client.curxyzjzh;
    info.sessionid = std::to_string(client.sessionid);
    info.displayText = client.GetFormatComboZjzh(qsjc, *client.mainzjzh());
    return info;
}

// Rebuilds the whole view in list order, so m_seamClients[i] describes m_clientinfos[i];
// GetActiveClientInfo relies on these equal positions.
void QimJyCoreV2::RefreshSeamClients() {
    m_seamClients.clear();
    const std::string qsjc = BrokerCode();
    for (const QimTC50ClientInfoPtr& p : m_clientinfos)
        m_seamClients.push_back(SeamRecord(*p, qsjc));
}

// The pointer leads into m_seamClients and holds only until the next refresh, which this method
// and GetAllClientInfo both start. Copy the record to keep it longer.
const QimJyClientInfo* QimJyCoreV2::GetActiveClientInfo(int32_t nKind) {
    TK_CHECK_MAIN_THREAD(nullptr);
    RefreshSeamClients();
    for (size_t i = 0; i < m_clientinfos.size(); ++i) {
        if (nKind == 8 || m_clientinfos[i]->CreditFlag() == nKind) return &m_seamClients[i];
    }
    return nullptr;
}

std::vector<QimJyClientInfo> QimJyCoreV2::GetAllClientInfo() {
    TK_CHECK_MAIN_THREAD({});
    RefreshSeamClients();
    return m_seamClients;
}

// A live session gives a freshly formatted line of its main account; once it has quit, the text
// stored in the caller's record is used.
std::string QimJyCoreV2::GetFormatComboZjzh(const std::string& brokerCode,
                                            const QimJyClientInfo& client) {
    TK_CHECK_MAIN_THREAD({});
    for (const QimTC50ClientInfoPtr& p : m_clientinfos) {
        if (std::to_string(p->sessionid) == client.sessionid)
            return p->GetFormatComboZjzh(brokerCode, *p->mainzjzh());
    }
    return client.displayText;
}

// Looks only at the accounts of the given session, and both number and flag must match. A session
// that has quit or an account it lacks gives an empty text, with no fallback to displayText.
std::string QimJyCoreV2::GetFormatComboZjzh(const std::string& brokerCode,
                                            const QimJyClientInfo& client,
                                            const QimJyZjzhInfo& account) {
    TK_CHECK_MAIN_THREAD({});
    for (const QimTC50ClientInfoPtr& p : m_clientinfos) {
        if (std::to_string(p->sessionid) != client.sessionid) continue;
        if (Text(p->mainzjzh()->account) == account.zjzh &&
            p->mainzjzh()->xyjyflag == account.xyjyflag)
            return p->GetFormatComboZjzh(brokerCode, *p->mainzjzh());
        for (const ZHInfoPtr& sub : *p->subzjzh)
            if (Text(sub->account) == account.zjzh && sub->xyjyflag == account.xyjyflag)
                return p->GetFormatComboZjzh(brokerCode, *sub);
        return {};
    }
    return {};
}

// The record is only a copy, so its session id is used to find the live client; if that has
// already quit, nothing happens.
void QimJyCoreV2::QuitClient(const QimJyClientInfo& client) {
    TK_CHECK_MAIN_THREAD();
    for (const QimTC50ClientInfoPtr& p : m_clientinfos) {
        if (std::to_string(p->sessionid) == client.sessionid) {
            // QuitClientRecord erases from the list this loop walks, so its iterators are no
            // longer valid and the return has to follow at once.
            QuitClientRecord(p, true);
            return;
        }
    }
}
