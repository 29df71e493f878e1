#include "ui/quote/AsyncRecver.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/ThreadChecks.h"

namespace {

class Counter : public CAsyncRecvObject {
public:
    void OnReceiveData(int32_t nReqId, int32_t nFuncId, const HqResultData& result) override {
        calls.push_back({nReqId, nFuncId, result.resultStat});
    }
    struct Call {
        int32_t nFirst, nSecond, nStat;
    };
    std::vector<Call> calls;
};

// A receiver that keeps the defaults.
class Silent : public CAsyncRecvObject {};

HqResultData Status(int32_t nStat) {
    HqResultData r;
    r.resultStat = nStat;
    return r;
}

TEST(AsyncRecver, IndexesStartAtOnePerRegistryAndUnknownIndexesCallNobody) {
    AsyncRecver main, sf;
    Counter a, b;
    EXPECT_EQ(main.SetWinobjs(&a), 1);
    EXPECT_EQ(main.SetWinobjs(&b), 2);
    EXPECT_EQ(sf.SetWinobjs(&b), 1);
    // Registered again: the same index, not a second one.
    EXPECT_EQ(main.SetWinobjs(&a), 1);
    EXPECT_EQ(main.Count(), 2u);

    EXPECT_TRUE(main.OnReceive(0, 4650, 1, Status(1)));
    EXPECT_TRUE(main.OnReceive(3, 4650, 1, Status(1)));
    EXPECT_TRUE(a.calls.empty());
    EXPECT_TRUE(b.calls.empty());
    EXPECT_TRUE(main.OnReceive(2, 4650, 7, Status(1)));
    ASSERT_EQ(b.calls.size(), 1u);
    EXPECT_EQ(b.calls[0].nFirst, 4650);
    EXPECT_EQ(b.calls[0].nSecond, 7);

    // A receiver without its own handler ignores what it is given.
    Silent s;
    int32_t nSilent = main.SetWinobjs(&s);
    EXPECT_TRUE(main.OnReceive(nSilent, 4650, 1, Status(1)));
    EXPECT_TRUE(main.OnReceive(nSilent, 4650, nullptr));
}

TEST(AsyncRecver, ReceiverDestroyedIsNeverCalledAgain) {
    AsyncRecver main, sf;
    int32_t nMain = 0, nSf = 0;
    {
        auto p = std::make_unique<Counter>();
        nMain = main.SetWinobjs(p.get());
        nSf = sf.SetWinobjs(p.get());
    }
    // Under ASan a call into the freed receiver would be reported.
    EXPECT_TRUE(main.OnReceive(nMain, 4650, 1, Status(1)));
    EXPECT_TRUE(sf.OnReceive(nSf, 4650, 1, Status(0)));
    EXPECT_EQ(main.Count(), 0u);
    EXPECT_EQ(sf.Count(), 0u);

    // A registry that goes first is forgotten by its receivers.
    Counter survivor;
    {
        AsyncRecver shortLived;
        shortLived.SetWinobjs(&survivor);
    }
    int32_t nSurvivor = main.SetWinobjs(&survivor);
    ASSERT_GT(nSurvivor, 0);
    main.OnReceive(nSurvivor, 4650, 1, Status(1));
    EXPECT_EQ(survivor.calls.size(), 1u);
}

TEST(AsyncRecver, IndexesStayWithinTheSignedSixteenBitRange) {
    AsyncRecver registry;
    std::vector<std::unique_ptr<Counter>> receivers;
    for (int32_t i = 1; i <= AsyncRecver::kMaxObjIndex; ++i) {
        receivers.push_back(std::make_unique<Counter>());
        ASSERT_EQ(registry.SetWinobjs(receivers.back().get()), i);
    }
    // All in use: 0, which nothing answers.
    Counter extra;
    EXPECT_EQ(registry.SetWinobjs(&extra), 0);
    // A withdrawn index is given out again, the next free one from 1.
    receivers[4].reset();
    receivers[9].reset();
    EXPECT_EQ(registry.SetWinobjs(&extra), 5);
    Counter another;
    EXPECT_EQ(registry.SetWinobjs(&another), 10);
    registry.OnReceive(5, 1, 2, Status(1));
    EXPECT_EQ(extra.calls.size(), 1u);
}

// A receiver that registers another object from inside its handler.
class Spawner : public CAsyncRecvObject {
public:
    explicit Spawner(AsyncRecver* p) : m_pRegistry(p) {}
    void OnReceiveData(int32_t, int32_t, const HqResultData&) override {
        child = std::make_unique<Counter>();
        nChild = m_pRegistry->SetWinobjs(child.get());
    }
    AsyncRecver* m_pRegistry;
    std::unique_ptr<Counter> child;
    int32_t nChild = 0;
};

TEST(AsyncRecver, HandlerMayRegisterFurtherObjects) {
    AsyncRecver registry;
    Spawner s(&registry);
    int32_t n = registry.SetWinobjs(&s);
    EXPECT_TRUE(registry.OnReceive(n, 4650, 1, Status(1)));
    EXPECT_EQ(s.nChild, 2);
    registry.OnReceive(2, 4651, 3, Status(1));
    ASSERT_EQ(s.child->calls.size(), 1u);
    EXPECT_EQ(s.child->calls[0].nFirst, 4651);
}

TEST(AsyncRecver, RecordDefaults) {
    TagReqHeader h;
    EXPECT_EQ(h.info, 12);
    EXPECT_EQ(h.priority, 0);
    EXPECT_EQ(h.mainID, 1);
    EXPECT_EQ(h.assisID, 1);
    EXPECT_EQ(h.packetLen, 10);
    EXPECT_EQ(h.rawLen, 10);
    AsyncSendData d(3, 4, "bytes");
    EXPECT_FALSE(d.bsended);
    HqResultData r;
    EXPECT_EQ(r.receiveLen, 0);
    EXPECT_EQ(r.resultStat, 0);
    EXPECT_TRUE(r.resultData.empty());
}

// The info byte's fields, least significant bit first: the version in the
// low four bits, then one flag per bit.
TEST(AsyncRecver, InfoByteFields) {
    struct Case {
        uint8_t b;
        uint8_t nVersion;
        bool bCompressed, bEncrypted, bMobile, bReserved;
    } cases[] = {
        {0x00, 0, false, false, false, false}, {0x0F, 15, false, false, false, false},
        {0x10, 0, true, false, false, false},  {0x20, 0, false, true, false, false},
        {0x40, 0, false, false, true, false},  {0x80, 0, false, false, false, true},
        {0x9C, 12, true, false, false, true},  {0xFF, 15, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.b));
        const TagInfoByte info = TagInfoByte::FromByte(c.b);
        EXPECT_EQ(info.theVersion, c.nVersion);
        EXPECT_EQ(info.theCompressed, c.bCompressed);
        EXPECT_EQ(info.theEncrypted, c.bEncrypted);
        EXPECT_EQ(info.isMobile, c.bMobile);
        EXPECT_EQ(info.theReserved, c.bReserved);
    }
}

// Receivers are destroyed on the main thread, so deliveries run there too:
// from a worker a delivery stops, or (where checks refuse) reaches nobody;
// registration stays open to any thread.
using AsyncRecverDeathTest = ::testing::Test;

TEST_F(AsyncRecverDeathTest, DeliveriesStopOffTheMainThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AsyncRecver registry;
    Counter c;
    const int32_t n = registry.SetWinobjs(&c);
    EXPECT_DEATH(StopOnWorker([&] { registry.OnReceive(n, 4650, 1, Status(1)); }),
                 StoppedOffMainThread("OnReceive"));
    EXPECT_DEATH(StopOnWorker([&] { registry.OnReceive(n, 4650, nullptr); }),
                 StoppedOffMainThread("OnReceive"));
}

TEST(AsyncRecver, DeliveryOffTheMainThreadIsRefusedAndRegistrationIsNot) {
    CheckActionScope refuse(platform::kThreadCheckRefuse);
    AsyncRecver registry;
    Counter c;
    int32_t n = 0;
    bool bDelivered = true;
    RunOnWorker([&] {
        n = registry.SetWinobjs(&c);
        bDelivered = registry.OnReceive(n, 4650, 1, Status(1));
    });
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(bDelivered);
    EXPECT_TRUE(c.calls.empty());
    EXPECT_TRUE(registry.OnReceive(n, 4650, 1, Status(1)));
    EXPECT_EQ(c.calls.size(), 1u);
}

}  // namespace
