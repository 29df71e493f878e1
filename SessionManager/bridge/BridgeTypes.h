// The records the interface hands the core bridge: the callback record of a
// request or a connect (SessionCallParam: the object and its parameter held
// strongly, the method to call on it), and the receiver records of the
// bridge's notifications, whose receiver is held weakly (a receiver that has
// gone receives nothing). Every record is called on the main thread only,
// and an answer calls its record at most once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Value.h"

namespace qim::bridge {

using platform::CValue;

// A method of the callback object: the answer dictionary and the record's
// parameter for an answer; one value (text or null) for a connect result.
// Null pointers stand for nil.
using Selector = std::function<void(CValue* pFirst, CValue* pSecond)>;

struct SessionCallParam {
    std::shared_ptr<void> CallBackObj;  // kept alive while the record is
    Selector Sel;                       // empty: the object does not respond
    CValue Param;

    // A record calling pfn on obj.
    template <class T>
    static std::shared_ptr<SessionCallParam> Make(const std::shared_ptr<T>& obj,
                                                  void (T::*pfn)(CValue*, CValue*),
                                                  CValue param = CValue()) {
        auto p = std::make_shared<SessionCallParam>();
        p->CallBackObj = obj;
        T* pObj = obj.get();
        p->Sel = [pObj, pfn](CValue* a, CValue* b) { (pObj->*pfn)(a, b); };
        p->Param = std::move(param);
        return p;
    }
    // A record whose object is fn itself, for a caller the record must not
    // keep: fn first tests, through a weak reference, that its caller lives.
    static std::shared_ptr<SessionCallParam> MakeCall(Selector fn, CValue param = CValue()) {
        auto p = std::make_shared<SessionCallParam>();
        auto pFn = std::make_shared<Selector>(std::move(fn));
        p->Sel = [pCall = pFn.get()](CValue* a, CValue* b) { (*pCall)(a, b); };
        p->CallBackObj = std::move(pFn);
        p->Param = std::move(param);
        return p;
    }
    bool RespondsToSelector() const { return CallBackObj != nullptr && static_cast<bool>(Sel); }
};
using SessionCallParamPtr = std::shared_ptr<SessionCallParam>;

// The receivers of the bridge's notifications, one protocol per kind. Every
// method is optional: RespondsTo names the ones an object implements (by
// selector, for example "OnPushNotify:Param:"), and only those are called.
// One object may adopt several; its one RespondsTo serves them all.

// Pushes: "PUSH_DATA", "PUSH_TYPE" and, where the session says so,
// "KEY_SESSIONID" and "PUSH_VIEWID".
class PushNotifyProtocol {
public:
    virtual ~PushNotifyProtocol() = default;
    virtual bool RespondsTo(std::string_view selector) const = 0;
    virtual void OnPushNotify(CValue& /*push*/, const CValue& /*param*/) {}
};

// Upgrade progress (answer dictionaries).
class UpdateNotifyProtocol {
public:
    virtual ~UpdateNotifyProtocol() = default;
    virtual bool RespondsTo(std::string_view selector) const = 0;
    virtual void OnStart(CValue& /*answer*/, const CValue& /*param*/) {}
    virtual void OnProcess(CValue& /*answer*/, const CValue& /*param*/) {}
    virtual void OnUpdateDone(CValue& /*answer*/, const CValue& /*param*/) {}
};

// Own-stock synchronisation results (answer dictionaries).
class SelfStockNotifyProtocol {
public:
    virtual ~SelfStockNotifyProtocol() = default;
    virtual bool RespondsTo(std::string_view selector) const = 0;
    virtual void OnSelfStockDone(CValue& /*answer*/, const CValue& /*param*/) {}
};

// Cached-quote notices of one page: the page/view/batch of a refresh, an
// update time, and the quote data notices by kind ("TickUpdate",
// "ZSTUpdate", "CombHQUpdate", "HQINFOUpdate", "QueueUpdate" name
// OnTickUpdate:Setcode:Param: and the others).
class HQCacheNotifyProtocol {
public:
    virtual ~HQCacheNotifyProtocol() = default;
    virtual bool RespondsTo(std::string_view selector) const = 0;
    virtual void OnHQViewRefresh(const CValue& /*req*/, const CValue& /*param*/) {}
    virtual void OnHQUpdateTime(const CValue& /*time*/, int /*pageID*/, const CValue& /*param*/) {}
    virtual void OnTickUpdate(const CValue& /*code*/, int /*setcode*/, const CValue& /*param*/) {}
    virtual void OnZSTUpdate(const CValue& /*code*/, int /*setcode*/, const CValue& /*param*/) {}
    virtual void OnCombHQUpdate(const CValue& /*code*/, int /*setcode*/, const CValue& /*param*/) {}
    virtual void OnHQInfoUpdate(const CValue& /*code*/, int /*setcode*/, const CValue& /*param*/) {}
    virtual void OnQueueUpdate(const CValue& /*code*/, int /*setcode*/, const CValue& /*param*/) {}
};

// Session messages.
class SessionMsgNotifyProtocol {
public:
    virtual ~SessionMsgNotifyProtocol() = default;
    virtual bool RespondsTo(std::string_view selector) const = 0;
    virtual void OnSessionMsgLevel2ConnectOK(CValue& /*dict*/, const CValue& /*param*/) {}
};

// A receiver of every kind and of the io-control events: code 100 with its
// text, and toasts (code 101).
class IBridgeNotify : public PushNotifyProtocol,
                      public UpdateNotifyProtocol,
                      public SelfStockNotifyProtocol,
                      public HQCacheNotifyProtocol,
                      public SessionMsgNotifyProtocol {
public:
    bool RespondsTo(std::string_view selector) const override = 0;
    virtual void OnIOCtrlNotify(int /*code*/, const CValue& /*data*/, const CValue* /*param*/) {}
    virtual void OnShowToast(const CValue& /*text*/, const CValue* /*param*/) {}
};

// A receiver slot of one protocol: notify held weakly, Param strongly.
// Receivers are handed in as std::shared_ptr, so std::weak_ptr observes them.
template <class Protocol>
struct TNotifyParam {
    std::weak_ptr<Protocol> notify;
    CValue Param;
    // The receiver when it is alive and implements the selector, else null.
    std::shared_ptr<Protocol> Responding(std::string_view selector) const {
        std::shared_ptr<Protocol> p = notify.lock();
        return p != nullptr && p->RespondsTo(selector) ? p : nullptr;
    }
};
using PushNotifyParam = TNotifyParam<PushNotifyProtocol>;
using UpdateNotifyParam = TNotifyParam<UpdateNotifyProtocol>;
using SelfStockNotifyParam = TNotifyParam<SelfStockNotifyProtocol>;
using SessionMsgNotifyParam = TNotifyParam<SessionMsgNotifyProtocol>;
struct HQCacheNotifyParam : TNotifyParam<HQCacheNotifyProtocol> {
    uint64_t pageID = 0;
};

// The page, view and batch of a cached quote request or a page refresh.
struct HQCacheReqParam {
    uint64_t pageID = 0;
    uint64_t viewID = 0;
    uint64_t batchID = 0;
};

// The level-2 vendor's delegate: takes the quote-stream calls and the
// vendor's notices instead of the core when it is set.
class QimSZCloudeSDKProtocol {
public:
    virtual ~QimSZCloudeSDKProtocol() = default;
    virtual bool RespondsTo(std::string_view selector) const = 0;
    // DelegateHQStream:Data:SessionType:CallBackParam:
    virtual long DelegateHQStream(const std::string& /*name*/, const CValue& /*data*/,
                                  int /*sessionType*/, const SessionCallParamPtr& /*cb*/) {
        return 0;
    }
    // DelegateCall: with the parsed notice.
    virtual void DelegateCall(const CValue& /*notice*/) {}
    // DelegateHQPBJson:JsonStr:SessionType:CallBackParam:
    virtual long DelegateHQPBJson(const std::string& /*name*/, const std::string& /*json*/,
                                  int /*sessionType*/, const SessionCallParamPtr& /*cb*/) {
        return 0;
    }
    // DelegateHQStreamSubscribeStock:Setcode:Target:SessionType:CallBackParam:
    // and DelegateHQStreamUnSubscribeStock:...: (cb may be null).
    virtual bool DelegateHQStreamSubscribeStock(const std::string& /*code*/, int64_t /*setcode*/,
                                                uint64_t /*target*/, int /*sessionType*/,
                                                const SessionCallParamPtr& /*cb*/) {
        return false;
    }
    virtual bool DelegateHQStreamUnSubscribeStock(const std::string& /*code*/, int64_t /*setcode*/,
                                                  uint64_t /*target*/, int /*sessionType*/,
                                                  const SessionCallParamPtr& /*cb*/) {
        return false;
    }
    // DelegateHQStreamSetNotify:
    virtual void DelegateHQStreamSetNotify(const PushNotifyParam& /*notify*/) {}
};

}  // namespace qim::bridge
