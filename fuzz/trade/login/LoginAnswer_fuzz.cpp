// Arbitrary texts as the answers of the trading login: the first byte picks
// the answer (login 100 or holder accounts 1122), the broker code, the
// session (an attempt's or a held account's) and the shape of the callback
// parameter; the rest is the answer's data set. Whatever the text, the page
// ends idle, a record with a customer number also has a main fund account,
// and the held account stays a well-formed record.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/QimTradeLoginControllerV2.h"
#include "ui/config/CustomSetting.h"

namespace {

using platform::CValue;

struct Scene {
    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
    std::shared_ptr<qim::bridge::SessionMgrBridge> bridge;
    std::unique_ptr<QimJyCoreV2> core;
    std::shared_ptr<CustomSetting> custom;
};

Scene& TheScene() {
    static Scene* s_pScene = [] {
        auto* p = new Scene;  // lives for the run
        tk::CRunLoop::SetMain(&p->loop);
        platform::SetMainThread(&p->mainThread);
        // A bridge without sessions: commits and requests go nowhere.
        p->bridge = std::make_shared<qim::bridge::SessionMgrBridge>();
        p->core = std::make_unique<QimJyCoreV2>();
        p->core->SetSysSessionMgr(p->bridge.get());
        p->custom = std::make_shared<CustomSetting>();
        p->custom->setM_bsavejyzh(0);  // no accounts-used-before file written
        p->core->setM_custom(p->custom);
        return p;
    }();
    return *s_pScene;
}

void CheckRecord(const QimTC50ClientInfo& a) {
    if (a.khh() && !a.mainzjzh()) abort();
    if (a.subzjzh) {
        for (const ZHInfoPtr& z : *a.subzjzh)
            if (!z) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize == 0 || nSize > (1 << 16)) return 0;
    Scene& scene = TheScene();
    static const char* const kBrokers[] = {"QIM", "BRKB", "BRKE", "BRKL", "BRKN", "BRKA"};
    const uint8_t nPick = pData[0];
    scene.custom->setM_qsjc(kBrokers[(nPick >> 1) % 6]);
    const bool bHeld = (nPick & 0x10) != 0;
    auto held = std::make_shared<QimTC50ClientInfo>();
    held->sessionid = 9;
    ZHInfo main;
    main.account = "F0";
    held->setMainzjzh(main);
    held->setKhh(main);
    if (bHeld) scene.core->AddClient(held);

    QimTradeLoginControllerV2 page(scene.core.get(), scene.bridge.get(), scene.custom);
    page.selectHostType = (nPick >> 5) & 1;
    // A held account's login again may reach a page that made no attempt.
    const bool bAttempt = !bHeld || (nSize & 1) == 0;
    if (bAttempt) page.toDoLogin("LOGIN1", "pw");  // no broker: the attempt's record only
    const QimTC50ClientInfoPtr a = page.m_clientinfo();
    if (bAttempt && !a) abort();
    if (a) a->sessionid = 5;

    CValue answer = CValue::Dictionary();
    answer.Set("ERR_CODE", CValue::Integer((nPick & 0x40) != 0 ? -1 : 0));
    answer.Set("KEY_DATA",
               CValue::Text(std::string(reinterpret_cast<const char*>(pData + 1), nSize - 1)));
    const int64_t nSession = bHeld ? 9 : 5;
    if ((nPick & 1) == 0) {
        // Parameter arrays of every length up to four, and one of the wrong kind.
        CValue param = CValue::Array(4);
        const int nLength = (nPick >> 6) + ((nPick & 0x80) != 0 ? 1 : 0);
        if (nLength > 0) param.Append(CValue::Integer(nSession));
        if (nLength > 1) param.Append(CValue::Integer(1));
        if (nLength > 2) param.Append(CValue::Bool(bHeld));
        if (nLength > 3) param.Append(CValue::Text("42"));
        page.OnLoginJy(answer, nLength == 0 ? CValue::Text("x") : param);
    } else {
        page.OnGDDM(answer, CValue::Integer(nSession));
    }
    if (page.IsBusy()) abort();
    if (a) CheckRecord(*a);
    CheckRecord(*held);
    scene.core->QuitAllClientList();
    return 0;
}
