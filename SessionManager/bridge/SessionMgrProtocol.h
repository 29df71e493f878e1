// SessionMgrProtocol: the core bridge as the pages and services hold it.
// The bridge (SessionMgrBridge.h) is the one object behind it; a header that
// only keeps the pointer includes this one and not the bridge's own.
#pragma once

namespace qim::bridge {

class SessionMgrBridge;
using SessionMgrProtocol = SessionMgrBridge;

}  // namespace qim::bridge
