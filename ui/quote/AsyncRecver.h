// The receiver registry of a quote channel and the small records that travel
// between the channel and its receivers.
//
// A receiver registers with a channel's registry once and gets its object
// index, which it sends in every request; the channel hands each answer,
// time-out or disconnect notice to the registry with an object index and the
// registry calls the receiver registered under it. The registry does not own
// its receivers: a receiver withdraws from every registry it joined when it
// is destroyed (CAsyncRecvObject does it), so a late answer reaches nobody.
// Indexes lie within 1 to kMaxObjIndex, the range the signed 16-bit header
// field carries; once the last one is given out the next free one from 1 is
// used, and 0 (which nothing answers) when all are in use.
//
// clang-format off
// Selectors and methods:
//   AsyncRecver  SetWinobjs:                       SetWinobjs
//                OnReceive:reqid:assID:hqResult:   OnReceive
//                OnReceive:reqid:parser:           OnReceive
//   receivers    OnReceiveData:FuncID:HqResult:    OnReceiveData
//                OnReceiveData:parser:             OnReceiveData
//   AsyncSendData initWithData:reqIndex:data:      AsyncSendData (constructor)
// clang-format on
//
// Threads: registration and withdrawal may come from any thread (winlock,
// and one lock of all registries for the links both ways, taken first); a
// look-up is one atomic load. Deliveries (OnReceive) run on the main thread
// and check it (platform/ThreadCheck.h): receivers are destroyed there, so a
// delivery from elsewhere could reach one that is going. Receivers are
// called with no lock held, so a receiver may register further objects from
// its handler.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/sys/ThreadSafety.h"

// One delivery to a receiver.
struct HqResultData {
    int32_t receiveLen = 0;  // body bytes in resultData; 0 for every status but 1
    // 1 complete answer; 0 time-out (also a failed connection or a refused
    // tunnel); -1 an answer without usable bytes; -2 connection lost.
    int32_t resultStat = 0;
    std::string resultData;  // the inflated body; empty when receiveLen is 0
};

// One request in a channel's queue.
struct AsyncSendData {
    AsyncSendData(int16_t nObj, int16_t nReq, std::string data)
        : nobjIndex(nObj), nreqIndex(nReq), senddata(std::move(data)) {}
    int16_t nobjIndex;
    int16_t nreqIndex;
    bool bsended = false;  // written, its answer awaited
    std::string senddata;  // the 10-byte header and the body
};

// The info byte of both headers, least significant bit first. Requests
// carry 0; of an answer only theCompressed is looked at.
struct TagInfoByte {
    uint8_t theVersion = 0;      // bits 0-3
    bool theCompressed = false;  // bit 4: the body is zlib-compressed
    bool theEncrypted = false;   // bit 5
    bool isMobile = false;       // bit 6
    bool theReserved = false;    // bit 7
    static TagInfoByte FromByte(uint8_t b) {
        TagInfoByte info;
        info.theVersion = static_cast<uint8_t>(b & 0x0F);
        info.theCompressed = (b & 0x10) != 0;
        info.theEncrypted = (b & 0x20) != 0;
        info.isMobile = (b & 0x40) != 0;
        info.theReserved = (b & 0x80) != 0;
        return info;
    }
};

// The request header as a record (the channel writes its header directly).
struct TagReqHeader {
    uint8_t info = 12;
    uint8_t priority = 0;
    int32_t mainID = 1;
    int32_t assisID = 1;
    int32_t packetLen = 10;
    int32_t rawLen = 10;
};

class AsyncRecver;

// The receiver methods' defaults; every receiver derives from this class.
// Not copyable: a copy would not be registered.
// Guards the links between registries and receivers in both directions, so
// that a receiver and a registry that go at the same time never meet half
// gone. Taken before any registry's winlock.
extern CMutex g_recvLinkLock;

class CAsyncRecvObject {
public:
    CAsyncRecvObject() = default;
    // Withdraws from every registry the object joined.
    virtual ~CAsyncRecvObject();
    CAsyncRecvObject(const CAsyncRecvObject&) = delete;
    CAsyncRecvObject& operator=(const CAsyncRecvObject&) = delete;

    // For status 1: the function number and the echoed request index; for
    // the other statuses: the request index in flight and 0.
    virtual void OnReceiveData(int32_t /*nReqId*/, int32_t /*nFuncId*/,
                               const HqResultData& /*result*/) {}
    virtual bool OnReceiveData(int32_t /*nReqId*/, void* /*pParser*/) { return true; }

private:
    friend class AsyncRecver;
    std::set<AsyncRecver*> m_joined GUARDED_BY(g_recvLinkLock);
};

class AsyncRecver {
public:
    static constexpr int32_t kMaxObjIndex = 32767;

    AsyncRecver();
    // Every receiver forgets this registry.
    ~AsyncRecver();
    AsyncRecver(const AsyncRecver&) = delete;
    AsyncRecver& operator=(const AsyncRecver&) = delete;

    // The receiver's index (the one it already has when registered before);
    // 0 when every index is in use. pObject is not owned.
    int32_t SetWinobjs(CAsyncRecvObject* pObject);
    // Calls the receiver of nObjIndex, if any; true (false: refused off the
    // main thread).
    bool OnReceive(int32_t nObjIndex, int32_t nReqId, int32_t nAssId, const HqResultData& result);
    bool OnReceive(int32_t nObjIndex, int32_t nReqId, void* pParser);

    // Number of receivers registered now.
    size_t Count() const;

private:
    friend class CAsyncRecvObject;
    void Withdraw(CAsyncRecvObject* pObject) REQUIRES(g_recvLinkLock);
    CAsyncRecvObject* Find(int32_t nObjIndex) const;

    mutable CMutex winlock ACQUIRED_AFTER(g_recvLinkLock);
    // The receiver of each index (null: none); written under winlock, read
    // without it, so that a delivery costs one load.
    std::unique_ptr<std::atomic<CAsyncRecvObject*>[]> winobjs;
    std::map<CAsyncRecvObject*, int32_t> indexOf GUARDED_BY(winlock);
    int32_t objIndex GUARDED_BY(winlock) = 1;  // the next to try
};
