// The order form's one road to the trading centre: the request table, the
// sender and the answer gate every lookup of the form goes through.
//
// Secrets: a request text carries the session's password (and, for the
// collateral transfer, the counterpart's); no text or field value of a
// request or an answer is logged or kept. A log line names the function,
// the routing tag and the session only.
#include <algorithm>
#include <array>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/LogFile.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/WtAnswerParams.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/TradeFeatureIds.h"
#include "ui/util/IXCommon.h"

namespace {

using Row = ETradeWTView::WtRequestRow;
using Begin = ETradeWTView::EWtBegin;

// The routing tags of the form's requests.
const std::array<Row, 9> kRequestRows = {{
    {62, 102, &ETradeWTView::OnCxScRecv, Begin::kPlain, true, false},
    {4, 102, &ETradeWTView::OnRecvHqInfo, Begin::kPlain, true, false},
    {6, 1114, &ETradeWTView::OnRecvGfcx, Begin::kPlain, false, false},
    {5, 110, &ETradeWTView::OnRecvMaxBuySell, Begin::kHolder, true, true},
    {112, 110, &ETradeWTView::OnRecvMaxBuySell2, Begin::kHolder, true, true},
    {147, 1386, &ETradeWTView::OnRecvMaxBuySell3, Begin::kHolder, true, true},
    {133, 178, &ETradeWTView::OnRecvScInfo, Begin::kHolder, true, false},
    {51, 1124, &ETradeWTView::OnRecvZqxx1, Begin::kHolder, true, false},
    {113, 110, &ETradeWTView::OnRecvXyXjHkCx, Begin::kPlain, false, false},
}};

using wtanswer::IsTimeOutAnswer;
using wtanswer::ParamText;
using wtanswer::ReadInt;

// Clearing the vector alone would free the strings with their text still in memory, so each value
// is wiped first. Fields without a value are skipped.
void Wipe(std::vector<ETradeWTView::WtField>& fields) {
    for (ETradeWTView::WtField& f : fields) {
        if (f.value) clibWipe(*f.value);
    }
    fields.clear();
}

}  // namespace

// The pointer refers to the constant table and stays valid for the whole run. An unknown tag gives
// null.
const ETradeWTView::WtRequestRow* ETradeWTView::RequestRow(int32_t nTag) {
    for (const Row& row : kRequestRows)
        if (row.nTag == nTag) return &row;
    return nullptr;
}

// The clients are compared as objects, so the form stops sending once another client becomes
// active for its host type, even if the form still holds its own.
bool ETradeWTView::IsCurClient() const {
    if (!m_pclient) return false;
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    return pCore != nullptr &&
           pCore->GetActiveClient(static_cast<uint64_t>(m_nhostype)) == m_pclient;
}

std::unique_ptr<IXCommon> ETradeWTView::CreateMMIx() const {
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    if (pCore == nullptr || !m_pclient) return nullptr;
    return pCore->Create5XCommon(static_cast<uint64_t>(m_pclient->sessionid), m_nhostype);
}

std::string ETradeWTView::FeatureIdField(bool bEmptyTest) const {
    // A feature id from the menu goes before the computed one. The empty test applies to the
    // menu's id only: with bEmptyTest set and IsQsFeatureIDNULL true, an empty text is sent.
    if (!menuFeatureID.empty()) return bEmptyTest && IsQsFeatureIDNULL() ? "" : menuFeatureID;
    return FeatureIdWithPlatform(IsPcKcbMode(), GetFeatureID());
}

OptText ETradeWTView::BuildRequestText(const WtRequestRow& row,
                                       std::vector<WtField>& fields) const {
    // Each way out of this method leaves the fields wiped and empty, so a caller cannot send the
    // same vector twice.
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    if (pCore == nullptr || !m_pclient) {
        Wipe(fields);
        return std::nullopt;
    }
    const auto nSession = static_cast<uint64_t>(m_pclient->sessionid);
    std::unique_ptr<IXCommon> ix;
    // A holder request opens with the account and account type in inputSave, or with an empty text
    // and 0 when there is none. The other requests open with the session and host type alone.
    if (row.eBegin == EWtBegin::kHolder) {
        ix = pCore->Create5XCommon5(nSession, m_nhostype,
                                    inputSave ? inputSave->gddm.value_or("") : std::string(),
                                    inputSave ? inputSave->accoutType : 0);
    } else {
        ix = CreateMMIx();
    }
    if (!ix) {
        Wipe(fields);
        return std::nullopt;
    }
    for (const WtField& f : fields)
        ix->SetItemValue2(f.nField, f.value, 0);
    // The fields are no longer needed once the builder has them, so they are wiped before the text
    // is closed and read out.
    Wipe(fields);
    ix->AddEOL();
    ix->SetEOR();
    return ix->GetMobIXStr();
}

bool ETradeWTView::SendRequest(const WtRequestRow& row, std::vector<WtField>& fields) {
    // On false nothing was sent and no receiver will run, so a caller must not wait for an answer.
    if (!IsCurClient() || m_SessionMgrPro == nullptr) {
        Wipe(fields);
        return false;
    }
    OptText text = BuildRequestText(row, fields);
    if (!text) return false;
    // These entries come back with the answer as pOption, and PassAnswer compares them with the
    // form's state at that time. A lookup sent for 600000 is dropped if the user has typed 000001
    // meanwhile. The code and market are recorded only for rows that ask for them, so the other
    // answers survive such a change.
    platform::CValue param = platform::CValue::Dictionary();
    param.AppendTextEntry("INDEX", std::to_string(row.nTag));
    if (row.bCode) param.AppendTextEntry("ZQCODE", m_strzqdm);
    if (row.bSetcode) param.AppendTextEntry("ZQSETCODE", std::to_string(m_setcode));
    param.AppendTextEntry("SESSIONID", std::to_string(m_pclient->sessionid));
    // The record keeps the form alive until its answer is delivered.
    tk::TRef<ETradeWTView> self(this);
    // The receiver is copied out so that the callback does not hold a reference to the row
    // parameter.
    const WtReceiver pReceiver = row.pReceiver;
    auto cb = qim::bridge::SessionCallParam::MakeCall(
        [self, pReceiver](platform::CValue* pAnswer, platform::CValue* pOption) {
            (self.get()->*pReceiver)(pAnswer, pOption);
        },
        std::move(param));
    clibLogFile("order form: function %llu, tag %d, session %d\n",
                static_cast<unsigned long long>(row.nFunction), row.nTag, m_pclient->sessionid);
    m_SessionMgrPro->TCJYCall5xHJob(row.nFunction, *text, m_pclient->sessionid, std::move(cb));
    // The wipe has to follow the call, which takes the text as its argument, and comes before the
    // text's buffer is released on return.
    clibWipe(*text);
    ++m_nRequestsSent;
    return true;
}

std::shared_ptr<ParseRecv> ETradeWTView::PassAnswer(int32_t nTag, platform::CValue* pAnswer,
                                                    platform::CValue* pOption) const {
    const WtRequestRow* pRow = RequestRow(nTag);
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    if (pRow == nullptr || pCore == nullptr || !m_pclient) return nullptr;
    int64_t nSession = 0;
    // A missing or negative session fails here, before the cast to unsigned could turn it into a
    // huge id.
    if (!ReadInt(ParamText(pOption, "SESSIONID"), &nSession) || nSession < 0) return nullptr;
    const QimTC50ClientInfoPtr pClient = pCore->GetClientInfo(static_cast<uint64_t>(nSession));
    // The session must still lead to the very client object the form holds. An answer from a
    // session that has ended or been replaced is dropped.
    if (!pClient || pClient != m_pclient) return nullptr;
    int64_t nIndex = 0;
    if (!ReadInt(ParamText(pOption, "INDEX"), &nIndex) || nIndex != nTag) return nullptr;
    if (pRow->bCode && ParamText(pOption, "ZQCODE") != m_strzqdm) return nullptr;
    // The market is compared as it stands now: a request sent under market 0 is dropped once
    // m_setcode is 1.
    if (pRow->bSetcode) {
        int64_t nSetcode = 0;
        if (!ReadInt(ParamText(pOption, "ZQSETCODE"), &nSetcode) || nSetcode != m_setcode)
            return nullptr;
    }
    auto parsed = std::make_shared<ParseRecv>();
    // A null answer is parsed as an empty value, so the receivers get a ParseRecv in that case too
    // and need no null test of their own.
    parsed->parseit(pAnswer != nullptr ? *pAnswer : platform::CValue());
    if (IsTimeOutAnswer(*parsed)) return nullptr;
    // Only answers that passed each test are counted, so this can stay below m_nRequestsSent.
    ++m_nAnswersPassed;
    return parsed;
}

void ETradeWTView::RelayAnswer(const std::string& name, std::shared_ptr<ParseRecv> parsed,
                               const platform::CValue* pOption) {
    tk::CUserInfo info;
    // The parsed answer moves into the notification, and observers share it from there. The index
    // is added for MSG_RECV_TRADE alone.
    info["RESULT"] = std::move(parsed);
    if (name == "MSG_RECV_TRADE") info["INDEX"] = ParamText(pOption, "INDEX");
    tk::CNotificationCenter::Default().Post(name, this, std::move(info));
}
