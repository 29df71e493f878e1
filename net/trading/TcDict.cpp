#include "net/trading/TcDict.h"

#include "base/sys/SysApi.h"

CTcDict::CTcDict() : m_nRefs(1), m_Dict(0, 0) {
    m_Dict.Clear(true);
}

CTcDict::~CTcDict() {}

CTcDict* CTcDict::AddRef() {
    InterlockedIncrement(&m_nRefs);
    return this;
}

LONG CTcDict::Release() {
    LONG nLeft = InterlockedDecrement(&m_nRefs);
    if (nLeft == 0) delete this;
    return nLeft;
}
