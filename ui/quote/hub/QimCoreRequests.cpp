// Request routing, answer dispatch and the answer receivers of the hub.
#include <cstdio>
#include <cstdlib>

#include "platform/MainThread.h"
#include "platform/ThreadCheck.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"

namespace {

// The 16-bit request index of counter value n, read signed.
int16_t RequestIndex(int32_t nFunc, int64_t n) {
    return static_cast<int16_t>(static_cast<uint16_t>((nFunc + n) & 0xFFFF));
}

// Sender and answer compute the key from the same signed 16 bits, so a
// counter value past 32,767 still finds its entry.
std::string RequestKey(int32_t nFunc, int32_t nIndex) {
    return std::to_string(int64_t{static_cast<int16_t>(nIndex)} - nFunc);
}

bool IsMainMarket(int32_t nMarket) {
    return nMarket == -1 || QimQuoteHosts::IsHsjSc(nMarket);
}

// The option's "INDEX" as an integer: a number, or a text read as far as it
// holds digits; 0 otherwise.
long OptionIndex(const QimObjectDict& option) {
    auto it = option.find("INDEX");
    if (it == option.end()) return 0;
    const platform::CValue& v = it->second.value();
    if (v.Kind() == platform::ValueKind::kText) return std::strtol(v.AsText().c_str(), nullptr, 10);
    return static_cast<long>(v.AsInteger());
}

// Where a forwarding receiver finds the view it calls.
enum class ForwardTarget {
    kRegistered,  // the object registered under the view key
    kGgFxtView,   // the option's "GGFXTVIEW", once the key is registered
    kF10View,     // the option's "F10VIEW", likewise
};

struct Forward {
    std::string_view receiver;
    const char* keyPrefix;
    ForwardTarget eTarget;
    std::string_view selector;
    void (IQimCoreReceiver::*pfn)(const QimObject&, const QimObjectDict*);
    bool bPassOption;
};

const Forward kForwards[] = {
    {"OnHQFxtRecive1", "QimGgFxtView_", ForwardTarget::kGgFxtView,
     "OnHQFxtRecive1:Option:", &IQimCoreReceiver::OnHQFxtRecive1, true},
    {"OnHQFxtRecive8", "QimGgFxtView_", ForwardTarget::kGgFxtView,
     "OnHQFxtRecive:Option:", &IQimCoreReceiver::OnHQFxtRecive, true},
    {"OnHQTickRecive", "QimTickView_", ForwardTarget::kRegistered,
     "OnHQTickRecive:Option:", &IQimCoreReceiver::OnHQTickRecive, false},
    {"OnGbbqReceive", "QimGbbqView_", ForwardTarget::kRegistered,
     "OnGbbqReceive:Option:", &IQimCoreReceiver::OnGbbqReceive, false},
    {"OnGetF10Txt", "QimF10View_", ForwardTarget::kF10View,
     "OnGetF10Txt:Option:", &IQimCoreReceiver::OnGetF10Txt, true},
    {"OnGetF10CFG", "QimF10View_", ForwardTarget::kF10View,
     "OnGetF10CFG:Option:", &IQimCoreReceiver::OnGetF10CFG, true},
};

}  // namespace

// --- Routing -----------------------------------------------------------------

EComm* QimCore::MainChannel() {
    QimQuoteHosts* pHosts = m_appDelegate();
    if (m_f.g_pHqComm == nullptr && pHosts != nullptr) {
        m_f.g_pHqComm = pHosts->GetHqHostComm();
        if (m_f.g_pHqComm != nullptr) m_f.nwindindex = RegisterWith(m_f.g_pHqComm);
    }
    return m_f.g_pHqComm;
}

bool QimCore::SendHubRequest(int32_t nFunc, int32_t nMarket, const std::string& body,
                             const QimObjectDictPtr& pParam, bool bIndexFirst) {
    std::string key;
    int16_t nReq = 0;
    auto takeIndex = [&] {
        nReq = RequestIndex(nFunc, GetLockIndex());
        key = RequestKey(nFunc, nReq);
        m_hqdict[key] = pParam;
    };
    if (bIndexFirst) takeIndex();

    EComm* pComm = nullptr;
    int32_t nObj = 0;
    if (IsMainMarket(nMarket)) {
        pComm = MainChannel();
        nObj = m_f.nwindindex;
    } else if (m_f.g_psfHqComm != nullptr && m_f.g_psfHqComm->m_bloginflag()) {
        pComm = m_f.g_psfHqComm;
        m_f.nsfwindindex = RegisterWith(pComm);
        nObj = m_f.nsfwindindex;
    } else if (QimQuoteHosts* pHosts = m_appDelegate()) {
        // Asking the table for the channel schedules its login prompt; the
        // next request tries again.
        m_f.g_psfHqComm = pHosts->GetsfHqHostComm();
    }

    bool bQueued = false;
    if (pComm != nullptr) {
        if (!bIndexFirst) takeIndex();
        bQueued = pComm->AsyncSendData(body.data(), body.size(), static_cast<int16_t>(nObj), nReq);
    }
    // A request that was not queued is never answered: its entry would
    // keep the view alive for good.
    if (!bQueued && !key.empty()) m_hqdict.erase(key);
    return bQueued;
}

bool QimCore::PostToMain(std::function<void()> fn) {
    platform::IMainThread* pMain = platform::GetMainThread();
    if (pMain == nullptr) return false;
    platform::TWeakPtr<QimCore> weak(this);
    pMain->Post([weak, fn = std::move(fn)] {
        if (weak.Get()) fn();
    });
    return true;
}

// --- Answer dispatch -----------------------------------------------------------

void QimCore::OnReceiveData(int32_t nFuncId, int32_t nReqId, const HqResultData& result) {
    TK_CHECK_MAIN_THREAD();
    // Time-outs, empty answers and lost connections carry no answer; their
    // entries stay (the request may still be answered by a later turn).
    if (result.resultStat <= 0) return;
    if (nFuncId != kFuncMmp && nFuncId != kFuncColumns) return;
    const std::string key = RequestKey(nFuncId, nReqId);
    auto it = m_hqdict.find(key);
    if (it == m_hqdict.end()) return;
    const QimObjectDictPtr pParam = it->second;
    platform::CValue answer = platform::CValue::Dictionary();
    answer.Set("ERR_CODE", platform::CValue::Integer(0));
    answer.Set("KEY_DATA", platform::CValue::Bytes(result.resultData));
    if (nFuncId == kFuncColumns) {
        OnReceiveHq2(answer, pParam);
    } else {
        OnHQMmpRecive1(answer, pParam);
    }
    m_hqdict.erase(key);
}

// --- Answer receivers ----------------------------------------------------------

void QimCore::Receive(std::string_view receiver, const QimObject& data,
                      const QimObjectDict* pOption) {
    if (pOption == nullptr) return;
    const long nIndex = OptionIndex(*pOption);
    for (const Forward& f : kForwards) {
        if (f.receiver != receiver) continue;
        QIMCoreSDKDelegateios* pSdk = m_f._m_sdkDelegate != nullptr ? m_f._m_sdkDelegate : this;
        QimObject registered;
        if (!pSdk->CenterobjectForKey(f.keyPrefix + std::to_string(nIndex), &registered)) return;
        QimObject target = registered;
        if (f.eTarget != ForwardTarget::kRegistered) {
            auto it =
                pOption->find(f.eTarget == ForwardTarget::kGgFxtView ? "GGFXTVIEW" : "F10VIEW");
            if (it == pOption->end()) return;
            target = it->second;
        }
        IQimCoreReceiver* pView = target.As<IQimCoreReceiver>();
        if (pView == nullptr || !pView->RespondsTo(f.selector)) return;
        (pView->*f.pfn)(data, f.bPassOption ? pOption : nullptr);
        return;
    }
    // The others only read the index: the views they served keep no
    // state here.
}

#define QIM_CORE_RECEIVER(name)                                               \
    void QimCore::name(const QimObject& data, const QimObjectDict* pOption) { \
        TK_CHECK_MAIN_THREAD();                                               \
        Receive(#name, data, pOption);                                        \
    }
#include "ui/quote/hub/QimCoreReceivers.def"
#undef QIM_CORE_RECEIVER
