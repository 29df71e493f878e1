// The send of a view's quote request on one of its two channels: the main
// host's for the markets it serves, else the extended host's while that is
// logged in. Otherwise the shell is asked for the extended channel again,
// which offers its login; the view registers there when the channel is new
// and the request is dropped (the next refresh sends it).
//
// Main thread only, as the channels' callers.
#pragma once

#include <cstdint>
#include <string_view>

class CAsyncRecvObject;
class EComm;
class QIMCoreSDKDelegate;

struct QimViewChannels {
    EComm*& rpMain;  // the main host's channel and the view's index there
    int32_t& rnMainIndex;
    EComm*& rpExt;  // the extended host's
    int32_t& rnExtIndex;
};

// True when the request went to a channel.
bool QimSendOnViewChannel(const QimViewChannels& channels, bool bMain, std::string_view body,
                          int16_t nReq, QIMCoreSDKDelegate* pShell, CAsyncRecvObject* pView);
