// The one road of a trade list page's request to the trading centre (and
// the two small readers the list pages share): the
// request (function and fields, TradeQueryCatalogue.h's QueryRequest) built
// on the trade core's data set field by field and handed to the bridge's
// TCJYCall5xHJob with a callback record {"INDEX", "SESSIONID"}; and the two
// numbers an answer's callback record carries back.
//
// Secrets: a request carries the session's password; the request text is
// overwritten once the bridge took it and nothing of it is logged. A log
// line names the page, the function, the index and the session only.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Value.h"
#include "platform/ui/NotificationCenter.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "trade/query/TradeQueryCatalogue.h"

class QIMCoreSDKDelegate;
class QimJyCoreV2;

namespace tradequery {

using AnswerCallback = std::function<void(platform::CValue* pAnswer, platform::CValue* pOption)>;

// Builds the request for the client's session and host type (starting from
// the holder code when the request names one) and sends it with the index
// in its callback record. False when nothing left: function 0, no bridge,
// no data set or text, or the bridge refused. pszPage names the page in the
// log line.
bool SendTradeRequest(QIMCoreSDKDelegate* sdk, QimJyCoreV2& core, const QimTC50ClientInfo& client,
                      int32_t nHostType, const QueryRequest& request, int32_t nIndex,
                      AnswerCallback onAnswer, const char* pszPage);

// The trade core's active client of the host type (none without a core or
// for a negative host type).
QimTC50ClientInfoPtr ActiveClient(int32_t nHostType);

// The text a notification carries: its data as text, or the data's
// "OBJECT" text; "" otherwise.
std::string NotificationText(const tk::CNotification& n);

// The session id and the index of an answer's callback record; -1 when
// absent or not a number.
int64_t AnswerSession(const platform::CValue* pOption);
int32_t AnswerIndex(const platform::CValue* pOption);

}  // namespace tradequery
