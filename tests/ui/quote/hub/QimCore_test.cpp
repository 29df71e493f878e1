// The hub's construction and its two configuration steps on a scratch home:
// the shared objects, the registrations with the registry and the channels,
// the user formula file's placement, the request index, the colour-scheme
// switch and the red/green reversal.
#include <gtest/gtest.h>

#include "tests/ui/quote/hub/support/HubFixture.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/EComm.h"

namespace {

TEST_F(HubTest, ConstructionMakesTheSharedObjectsAndRegisters) {
    MakeHosts();
    QimCore& hub = MakeHub();
    EXPECT_TRUE(hub.GetColorInfo() && hub.GetColorInfo_Black() && hub.GetPosInfo());
    EXPECT_TRUE(hub.GetZXGProtocol() && hub.GetLastReviewProtocol() && hub.GetCustomSetting());
    EXPECT_TRUE(hub.GetMultiHqXmlUtil() && hub.GetQimUserInfo() && hub.GetTimeCfgInfo());
    EXPECT_TRUE(hub.GetZbxxInfo() && hub.GetFxtColorData() && hub.GetFxtColorData_Black());
    EXPECT_NE(hub.GetTCalc(), nullptr);
    EXPECT_EQ(hub.GetCustomSetting()->skin_foldername(), "white");
    EXPECT_EQ(hub.m_custom(), hub.GetCustomSetting());

    QimObject self;
    ASSERT_TRUE(hub.CenterobjectForKey("QimCoreHqProtocol", &self));
    EXPECT_EQ(self.As<QimCore>(), &hub);

    ASSERT_EQ(hub.g_pHqComm(), m_hosts->GetHqHostComm());
    ASSERT_EQ(hub.g_psfHqComm(), m_hosts->GetsfHqHostComm2());
    EXPECT_NE(hub.nwindindex(), 0);
    EXPECT_NE(hub.nsfwindindex(), 0);
    // A registry answers a registered receiver's own index again.
    EXPECT_EQ(m_hosts->GetHqHostComm()->areceiver()->SetWinobjs(&hub), hub.nwindindex());
    EXPECT_EQ(m_hosts->GetsfHqHostComm2()->areceiver()->SetWinobjs(&hub), hub.nsfwindindex());
}

}  // namespace
