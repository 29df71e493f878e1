// The push acknowledgement service ("PushMsgBackSvc"): a process-wide hook
// on every session that answers a push of type 105 asking for a receipt
// with the named call "CMS.1040" carrying the message id. The push itself
// always goes on to the client.
#pragma once

#include <string>

#include "SessionManager/DataServiceBase.h"

namespace qim::mobile {

class CPushMsgBackSvc : public CDataServiceBase {
public:
    CPushMsgBackSvc(IMBClient* pClient, IAppCore* pAppCore);
    ~CPushMsgBackSvc() override;

    static const ServiceClassRecord* GetClassRecord();

    int OnJobAns(ISession* pSession, HookEvent* pEvent) override;
    int OnSessionLoginSuccess(ISession*) override { return 0; }

    // The receipt body of a push body (GBK JSON): [{"msg_id":content}] in
    // compact form, or "" when the push asks for none ("recv_type" not the
    // integer 1, or no JSON object).
    static std::string ReceiptBody(const char* pData, int nLength);
};

}  // namespace qim::mobile
