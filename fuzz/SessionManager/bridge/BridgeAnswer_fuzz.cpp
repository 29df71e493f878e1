// Outside answers through the bridge's answer path: a job of the quote
// session, with the options an engine sets from what a server sent (error
// type, code and text, name, job text, body), is queued on the session as
// a message of the kind the input picks and drained by the session's
// handler, which builds its answer dictionary, routes local names and
// reads connection events.
//
// Input: byte 0 the kind (and bit 7 job type 2 in place of 5), byte 1 the
// job class, bytes 2 and 3 error type and code; then the error text, the
// name and the job text, each ended by a zero byte; the rest is the body.
#include <cstdint>
#include <string>

#include "SessionManager/SessionManager.h"
#include "fuzz/SessionManager/bridge/BridgeFuzzCore.h"
#include "net/engine/base/TAInterfaces.h"

namespace {

// The quote session's cluster: a host nothing listens on (refused).
const char kVerav[] =
    "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<TAEngine><ClusterGroup>"
    "<Cluster ID=\"100\"><Host ID=\"1\" Name=\"a\" Addr=\"127.0.0.1\" Port=\"1\"/></Cluster>"
    "</ClusterGroup></TAEngine>\n";

const char* const kClasses[] = {"CTAJob_InetTQL", "CTAJob_RAW", "CTAJob_Redirect",
                                "CTAJob_TFSDownLoadEx"};
const int kKinds[] = {qim::mobile::SMK_JobAnswer, qim::mobile::SMK_Disconnected,
                      qim::mobile::SMK_Kickout, qim::mobile::SMK_Push};

// The next piece up to a zero byte (all that is left when there is none).
std::string Piece(const uint8_t*& p, const uint8_t* pEnd) {
    const uint8_t* pStart = p;
    while (p < pEnd && *p != 0)
        ++p;
    std::string piece(reinterpret_cast<const char*>(pStart), static_cast<size_t>(p - pStart));
    if (p < pEnd) ++p;
    return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 4 || nSize > 1 << 17) return 0;
    bridgefuzz::Core* pCore = bridgefuzz::StartCore(kVerav);
    if (pCore == nullptr) return 0;
    qim::bridge::SessionMgr& mgr = qim::bridge::SessionMgr::Instance();
    if (mgr.GetSession(0) == nullptr) pCore->bridge->ConnectSession(0, nullptr);
    qim::mobile::ISession* pSession = mgr.GetSession(0);
    if (pSession == nullptr) return 0;

    const uint8_t* p = pData + 4;
    const uint8_t* pEnd = pData + nSize;
    const std::string errInfo = Piece(p, pEnd);
    const std::string name = Piece(p, pEnd);
    const std::string jobText = Piece(p, pEnd);
    const std::string body(reinterpret_cast<const char*>(p), static_cast<size_t>(pEnd - p));

    const int nJobType = (pData[0] & 0x80) != 0 ? 2 : 5;
    qim::verav::IJob* pJob = pSession->CreateJob(kClasses[pData[1] % 4], pData[1] >> 2, nJobType);
    if (pJob == nullptr) return 0;
    pJob->Set("ErrType", static_cast<int>(static_cast<int8_t>(pData[2])));
    pJob->Set("ErrCode", static_cast<int>(static_cast<int8_t>(pData[3])));
    pJob->Set("ErrInfo", errInfo.c_str());
    if (!name.empty()) pJob->Set("Name", name.c_str());
    pJob->Set("JobDataString", jobText.c_str());
    if (!body.empty()) pJob->Set("Body", body.data(), static_cast<int>(body.size()));
    qim::mobile::SessionMsg msg;
    msg.nKind = kKinds[(pData[0] & 0x7F) % 4];
    msg.pSession = pSession;
    msg.pJob = pJob;
    pSession->PostMsg(msg, 0);  // the queue takes its own reference
    pJob->Release();
    pCore->bridge->OnHQNotify(0);
    return 0;
}
