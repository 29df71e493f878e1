// What the query pages' end-to-end benchmarks stand on: trading_peer's demo
// centre started with the benchmark's options, the shared objects, the hub
// over the fixture's bridge with no broker code, the demo customer's holder
// accounts on the logged-in client and the trade core shared. Each
// benchmark program keeps one for its life; the page it derives with goes
// first (the derived part is torn down before this one).
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "tests/trade/core/peer/ClientPeerFixture.h"
#include "tests/trade/query/peer/ListPeerFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"

class QueryWorld : public ClientInfoPeerTest {
public:
    explicit QueryWorld(const char* pszName) : m_pszName(pszName) { SetUp(); }
    ~QueryWorld() override {
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_custom.reset();
        m_pShared.reset();
        TearDown();
    }
    void TestBody() override {}

protected:
    // Starts the centre and readies the rest; fnBeforeHub runs before the
    // shared objects are made, fnHub once the hub stands. False (and said)
    // when something failed.
    bool StartWorld(const std::vector<std::string>& options,
                    const std::function<void()>& fnBeforeHub = {},
                    const std::function<void(QimCore&)>& fnHub = {}) {
        Start(options);
        if (HasFailure()) {
            Fail("the centre did not start");
            return false;
        }
        if (fnBeforeHub) fnBeforeHub();
        m_pShared = std::make_unique<platform::CSharedObjects>();
        m_sdk.bridge = m_bridge.get();
        QimCore* pHub = QimCore::sharedInstanceios(&m_sdk);
        if (pHub == nullptr) {
            Fail("no hub");
            return false;
        }
        if (fnHub) fnHub(*pHub);
        m_custom = pHub->GetCustomSetting();
        m_custom->setM_qsjc("");
        querytest::AddDemoHolders(*client, customer);
        client->m_bconlogflag = true;
        QimJyCoreV2::SetSharedInstance(core.get());
        return true;
    }
    void Fail(const std::string& what) const {
        std::fprintf(stderr, "%s bench: %s\n", m_pszName, what.c_str());
    }

    querytest::ListPeerSdk m_sdk;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::shared_ptr<CustomSetting> m_custom;

private:
    const char* m_pszName;
};
