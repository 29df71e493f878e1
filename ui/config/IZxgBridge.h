// The core bridge's own-stock calls as the configuration objects make them.
// The bridge itself lives above this library, so the service object that
// hands out the bridge (GetSessionMgr) also offers these two calls and
// forwards them to it; the objects here find them on the service object.
//
// Threads: main thread only, as the bridge.
#pragma once

#include <string>

#include "platform/Value.h"

class IConfigServices;

class IZxgBridge {
public:
    virtual ~IZxgBridge() = default;

    // The bridge's own-stock operation entry: "MSGTYPE" names the operation
    // ("AddZXG", "DelZXG", "ExistZXG", "ResetZxgData", ...); the answer as
    // the bridge gives it.
    virtual platform::CValue OperateZXG(const platform::CValue& req) = 0;
    // The folder of the own-stock list files, created when missing; empty
    // when the bridge names none.
    virtual std::string GetZxgPath() = 0;

    // The own-stock calls of a service object; null when it offers none.
    static IZxgBridge* Of(IConfigServices* pServices);
};
