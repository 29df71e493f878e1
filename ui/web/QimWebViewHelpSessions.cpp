// The bridge's calls carried on the trading, information and quote
// sessions. They answer nothing yet: the session road comes with the
// trading bridge.
#include "ui/web/QimWebViewHelp.h"

void QimWebViewHelp::handleCallUinfo(const std::string&, int32_t, const std::string&,
                                     const std::string&, const std::string&, const QimJyClientInfo*,
                                     QimWebView*, QIMCoreSDKDelegate*, uint64_t) {}

void QimWebViewHelp::handleCall(const std::string&, int32_t, const std::string&, int32_t,
                                const platform::CValue&, const std::string&, const std::string&) {}

void QimWebViewHelp::handleQQCall(const std::string&, int32_t, const std::string&,
                                  const std::string&, const platform::CValue&, const std::string&,
                                  const std::string&) {}

void QimWebViewHelp::CallTQL(const DSWebParam&, const std::string&) {}

void QimWebViewHelp::GetXGNum(const DSWebParam&, const std::string&) {}

void QimWebViewHelp::GetXmlBlock(const std::string&, const std::string&) {}
