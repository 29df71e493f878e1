// What the list pages' peer tests share: the hub's service object handing
// out the test's bridge, and the demo customer's holder accounts put on the
// client as the login leaves them (kinds 40 and 41 left out).
#pragma once

#include <memory>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "tests/peers/trading_peer/TradingPeerMarket.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "trade/core/ZHInfo.h"

namespace querytest {

class ListPeerSdk : public FakeSdkDelegate {
public:
    SessionMgrBridge* GetSessionMgr() override { return bridge; }
    SessionMgrBridge* bridge = nullptr;  // not owned
};

inline void AddDemoHolders(QimTC50ClientInfo& client, const tradingpeer::DemoCustomer& customer) {
    for (const tradingpeer::DemoHolder& h : customer.holders) {
        if (h.nKind == 40 || h.nKind == 41) continue;
        auto gd = std::make_shared<GDInfo>();
        gd->gddm = h.code;
        gd->gdmc = "N";
        gd->zhlb = h.nKind;
        gd->zjzh = h.fund == "0" ? std::string() : h.fund;
        gd->xwdm = h.seat;
        gd->xyjyflag = h.nCredit;
        gd->yxgflag = h.bound == "0" ? 0 : 1;
        (h.nCredit != 0 ? client.xygdinfo : client.gdinfo)->push_back(gd);
    }
}

}  // namespace querytest
