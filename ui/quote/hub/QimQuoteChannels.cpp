/*
 * Hands a view's request to the channel that fits, with the view's index there; the channel fields
 * are references, so a replaced extended channel and its index land in the view's own variables.
 */
#include "ui/quote/hub/QimQuoteChannels.h"

#include "ui/quote/AsyncRecver.h"
#include "ui/quote/EComm.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"

bool QimSendOnViewChannel(const QimViewChannels& channels, bool bMain, std::string_view body,
                          int16_t nReq, QIMCoreSDKDelegate* pShell, CAsyncRecvObject* pView) {
    if (bMain) {
        if (channels.rpMain == nullptr) return false;
        return channels.rpMain->AsyncSendData(body.data(), body.size(),
                                              static_cast<int16_t>(channels.rnMainIndex), nReq);
    }
    if (channels.rpExt != nullptr && channels.rpExt->m_bloginflag())
        return channels.rpExt->AsyncSendData(body.data(), body.size(),
                                             static_cast<int16_t>(channels.rnExtIndex), nReq);
    if (pShell != nullptr) {
        EComm* pComm = pShell->GetsfHqHostComm();
        // The view registers only on a channel it does not hold yet, so this test must come before
        // rpExt is overwritten.
        if (pComm != nullptr && pComm != channels.rpExt)
            channels.rnExtIndex = pComm->areceiver()->SetWinobjs(pView);
        if (pComm != nullptr) channels.rpExt = pComm;
    }
    return false;
}
