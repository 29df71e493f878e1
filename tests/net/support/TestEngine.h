// A test engine for the session layer: a peer that speaks the test framing
// of tests/peers/skep_peer/SkepFrame.h through the four framing hooks, a
// caller that records every delivery, and the set-up of a resource manager,
// the language pack and a running model. It drives the layer over real
// sockets; the real framings are the network engine's.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/rsm/SysRSManager.h"
#include "data/lang/MLangMngr.h"
#include "net/transport/skep/SkepCliModel.h"
#include "net/transport/skep/SkepPeer.h"

// Polls until the condition holds; false when it still fails after the
// time-out. Byte counters and states change on I/O threads after a
// delivery, so a test reads them through this.
inline bool WaitUntil(const std::function<bool()>& condition, int nTimeoutMs = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// What one delivery carried.
struct TestDelivery {
    DWORD nKind = 0;
    DWORD nState = 0;
    DWORD nErrType = 0;
    DWORD nErrCode = 0;
    std::string strErrText;
    DWORD nTransId = 0;
    DWORD nUserValue = 0;
    // The complete answer messages taken at this delivery: step and body.
    std::vector<std::pair<DWORD, std::string>> answers;
    bool bThreadCtx = false;  // delivered on an I/O thread
};

// Records every transaction delivered to it. Reference counted; any thread.
class CTestRecorder : public CSkepCaller {
public:
    LONG AddRefCaller() override { return ++m_nRef; }
    LONG DelRefCaller() override {
        LONG n = --m_nRef;
        if (n == 0) Delete();
        return n;
    }
    void Delete() override { delete this; }
    void OnTransaction(IThdCtx* pCtx, CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;

    // Waits until at least n deliveries were recorded; false on time-out.
    bool WaitFor(size_t n, int nTimeoutMs = 10000);
    // Waits until at least n deliveries of the transaction id were recorded.
    bool WaitForId(DWORD nTransId, size_t n = 1, int nTimeoutMs = 10000);
    // Waits until a delivery of the transaction id carried an answer of the
    // step or above.
    bool WaitForStep(DWORD nTransId, DWORD nStep, int nTimeoutMs = 10000);
    // The deliveries of one transaction id, in order.
    std::vector<TestDelivery> ForId(DWORD nTransId);
    // The deliveries of one kind, in order.
    std::vector<TestDelivery> OfKind(DWORD nKind);
    std::vector<TestDelivery> Deliveries();
    size_t Count();

private:
    std::atomic<LONG> m_nRef{1};
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<TestDelivery> m_deliveries;
};

// Takes a delivered record's complete answers as (step, body) pairs.
TestDelivery DescribeDelivery(IThdCtx* pCtx, CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans);

// The test framing. Records delivered to the peer itself (unmatched packets,
// the established record) go to its recorder.
class CTestPeer : public CSkepPeer {
public:
    explicit CTestPeer(CSkepCliModel* pModel);
    ~CTestPeer() override;

    BOOL EncodeRequest(SKEP_TRANSACTION* pTrans, SKEP_MSG* pMsg) override;
    BOOL DecodeAnswer(SKEP_TRANSACTION*, SKEP_MSG*) override { return TRUE; }
    DWORD GetPacketSize(DWORD nCapacity, const BYTE* pBuffer, DWORD nHeld) override;
    BOOL MatchPacket(SKEP_TRANSACTION* pRecv, SKEP_TRANSACTION** ppTrans, WORD* pwPacket,
                     int* pnValue, DWORD* pnStep) override;
    void OnTransaction(IThdCtx* pCtx, CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;

    // The request with the command text as its body; NULL when no record or
    // buffer could be had.
    SKEP_TRANSACTION* MakeRequest(const std::string& body, WORD nFlags = 0, DWORD nUserValue = 0);
    // A request of exactly nBodySize bytes whose body starts with the command.
    SKEP_TRANSACTION* MakeSizedRequest(const std::string& command, size_t nBodySize,
                                       WORD nFlags = 0);

    CTestRecorder* Own() { return m_pOwn; }  // not owned by the caller

private:
    CTestRecorder* m_pOwn;  // held
};

// A resource manager with the buffer pools the model uses.
class TestResources {
public:
    TestResources();
    ~TestResources();
    CSysRSManager* Get() { return &m_manager; }

private:
    CSysRSManager m_manager;
};

// Makes the project's language pack the current one while it lives.
class TestLanguagePack {
public:
    TestLanguagePack();
    ~TestLanguagePack();

private:
    CMLangMngr m_mngr;
};

// A running model; shut down and released when it goes.
class TestModel {
public:
    explicit TestModel(CSysRSManager* pManager, int nThreads = 1, bool bStart = true);
    ~TestModel();
    CSkepCliModel* operator->() { return m_pModel; }
    CSkepCliModel* Get() { return m_pModel; }
    bool Start();

private:
    CSkepCliModel* m_pModel;
};

// The body of the first answer of a delivery ("" when none).
std::string FirstAnswerBody(const TestDelivery& delivery);
