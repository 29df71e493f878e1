// QimVCProtocol: the entry through which a page receives a page message
// (a dictionary with "MSGTYPE", see QimPageMessage.h). Every page adopts it
// through QimMacBaseViewController; a container's vcdelegate names its
// parent by this interface.
//
// Threads: main thread only; a call returns once the whole tree below the
// receiver has run its OnPushVC.
#pragma once

#include "platform/Value.h"

class QimVCProtocol {
public:
    virtual ~QimVCProtocol();
    // A message arrived. The dictionary is the sender's or the router's copy;
    // a receiver that keeps it or changes it copies it first.
    virtual void OnPushVC(const platform::CValue& msg) = 0;
};
