/*
 * Sends a trade request through the session bridge and reads back what comes with its answer.
 * SendTradeRequest packs the fields, attaches the index and session to the callback and hands the
 * text over. AnswerIndex and AnswerSession recover those two values, so a page can match an answer
 * to its request.
 */
#include "trade/query/TradeQuerySend.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/LogFile.h"
#include "platform/MainThread.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/WtAnswerParams.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/IXCommon.h"

namespace tradequery {

bool SendTradeRequest(QIMCoreSDKDelegate* sdk, QimJyCoreV2& core, const QimTC50ClientInfo& client,
                      int32_t nHostType, const QueryRequest& request, int32_t nIndex,
                      AnswerCallback onAnswer, const char* pszPage) {
    TK_CHECK_MAIN_THREAD(false);
    QimCore* pHub = sdk != nullptr ? QimCore::sharedInstanceios(sdk) : nullptr;
    SessionMgrBridge* pBridge = pHub != nullptr ? pHub->GetSessionMgr() : nullptr;
    // A missing delegate or hub has already led to a null bridge, so this one test covers the
    // whole chain.
    if (request.nFunction == 0 || pBridge == nullptr) return false;
    const auto nSession = static_cast<uint64_t>(client.sessionid);
    std::unique_ptr<IXCommon> ix =
        request.beginHolder
            ? core.Create5XCommon5(nSession, nHostType, *request.beginHolder, request.nBeginZhlb)
            : core.Create5XCommon(nSession, nHostType);
    if (!ix) return false;
    for (const QueryField& f : request.fields)
        ix->SetItemValue2(f.nField, f.value, 0);
    // The line and the record are ended after the last field and before the text is taken.
    ix->AddEOL();
    ix->SetEOR();
    OptText text = ix->GetMobIXStr();
    if (!text) return false;
    platform::CValue param = platform::CValue::Dictionary();
    // These key names must match the ones AnswerIndex and AnswerSession read.
    param.AppendTextEntry("INDEX", std::to_string(nIndex));
    param.AppendTextEntry("SESSIONID", std::to_string(client.sessionid));
    auto cb = qim::bridge::SessionCallParam::MakeCall(std::move(onAnswer), std::move(param));
    clibLogFile("%s: function %u, index %d, session %d\n", pszPage,
                static_cast<unsigned>(request.nFunction), nIndex, client.sessionid);
    const long nSent =
        pBridge->TCJYCall5xHJob(request.nFunction, *text, client.sessionid, std::move(cb));
    // Wipes this copy of the request, and must follow the call that is given it.
    std::fill(text->begin(), text->end(), '\0');
    return nSent != 0;
}

QimTC50ClientInfoPtr ActiveClient(int32_t nHostType) {
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    // Negative types are refused first, as the cast would make them huge.
    if (pCore == nullptr || nHostType < 0) return nullptr;
    return pCore->GetActiveClient(static_cast<uint64_t>(nHostType));
}

std::string NotificationText(const tk::CNotification& n) {
    if (n.data.Kind() == platform::ValueKind::kText) return n.data.AsText();
    const platform::CValue& v = n.data.Get("OBJECT");
    return v.Kind() == platform::ValueKind::kText ? v.AsText() : std::string();
}

// Missing, unreadable and negative values all give -1; session 0 is accepted.
int64_t AnswerSession(const platform::CValue* pOption) {
    int64_t n = -1;
    if (!wtanswer::ReadInt(wtanswer::ParamText(pOption, "SESSIONID"), &n) || n < 0) return -1;
    return n;
}

int32_t AnswerIndex(const platform::CValue* pOption) {
    int64_t n = -1;
    // The range is checked in 64 bits before narrowing: 2147483648 gives -1.
    if (!wtanswer::ReadInt(wtanswer::ParamText(pOption, "INDEX"), &n) || n < INT32_MIN ||
        n > INT32_MAX)
        return -1;
    return static_cast<int32_t>(n);
}

}  // namespace tradequery
