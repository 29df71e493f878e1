// The program's configuration step that makes the process-wide hub, played
// on a scratch home as the start will play it: the hub made by the first
// sharedInstanceios with the shell's service object before the core starts
// and before the channels exist, the settings taken from it, the formula
// engine open on the documents folder's user formula file, and no quote
// asked for while the channels' gate is closed.
//
// The hub of the process is made once: this is the binary's one case that
// asks for it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/formula/EngineFixture.h"
#include "tests/ui/quote/hub/support/HubFixture.h"
#include "ui/config/CustomSetting.h"

namespace fs = std::filesystem;

namespace {

TEST_F(HubTest, TheProgramMakesTheHubOnceBeforeTheCoreStarts) {
    // The data package's user formulas, shipped in the unpack folder.
    {
        CMainCalcInterface engine;
        ASSERT_EQ(engine.OpenFormulaFile((m_home / "scratch.dat").c_str()), 1);
        UserFormula formula("USRPKG", "X:MA(CLOSE,N);", {{"N", 1, 100, 1, 5}});
        ASSERT_EQ(engine.AddUserFormula(formula.Get()), 1);
        ASSERT_EQ(engine.SaveFormulaFileAs((QimUtil::GetUnZipPath() + "PriGS.dat").c_str()), 1);
    }

    // Configuration step 1: the hub with the shell's service object, before
    // the core starts; the shell takes its settings from the hub.
    m_services = std::make_unique<HubServices>(m_bridge, nullptr);
    QimCore* pHub = QimCore::sharedInstanceios(m_services.get());
    ASSERT_NE(pHub, nullptr);
    std::shared_ptr<CustomSetting> pSettings = pHub->GetCustomSetting();
    ASSERT_TRUE(pSettings);
    EXPECT_EQ(pHub->maccoresdk(), m_services.get());
    EXPECT_EQ(IConfigServices::Hub(), pHub);
    EXPECT_EQ(pHub->m_sdkDelegate(), pHub);
    EXPECT_EQ(pHub->g_pHqComm(), nullptr);  // the channels come later
    EXPECT_TRUE(pHub->GetColorInfo() && pHub->GetColorInfo_Black() && pHub->GetZbxxInfo());

    // A later call, with whatever a view holds, answers the same hub.
    HubServices other(m_bridge, nullptr);
    EXPECT_EQ(QimCore::sharedInstanceios(&other), pHub);
    EXPECT_EQ(QimCore::sharedInstanceios(nullptr), pHub);
    EXPECT_EQ(pHub->maccoresdk(), m_services.get());

    // The user formula file moved to the documents folder, the engine open
    // on it with the shipped formula.
    const std::string documentsCopy = QimUtil::GetAppDocumentsPath() + "PriGS.dat";
    EXPECT_TRUE(fs::is_regular_file(documentsCopy));
    EXPECT_FALSE(fs::exists(QimUtil::GetUnZipPath() + "PriGS.dat"));
    EXPECT_EQ(std::string(pHub->GetTCalc()->GetFormulaFilePath()), documentsCopy);
    EXPECT_NE(pHub->GetTCalc()->FindFormula(0, "USRPKG"), nullptr);

    // The core starts and the channels come; their gate stays closed until
    // the quote login, and the hub sends nothing meanwhile.
    Start("cluster 1\n");
    MakeHosts();
    pHub->FetchHqInfo(1, "600000", 5, QimObject(CValue::Text("view")), QimObject());
    pHub->FetchHqInfo2("{\"StkInfo\":[{\"Code\":\"600000\",\"SetCode\":1}],\"ColID\":[2,4]}",
                       QimObject(CValue::Text("view")), QimObject());
    m_loop.RunUntil([] { return false; }, m_loop.Now() + 0.3);
    for (const peer::JournalEntry& entry : m_peer.Journal()) {
        const std::string& body = entry.body;
        const int nFunc = body.size() >= 2 ? static_cast<unsigned char>(body[0]) |
                                                 static_cast<unsigned char>(body[1]) << 8
                                           : 0;
        EXPECT_TRUE(nFunc != 4650 && nFunc != 4651) << "function " << nFunc;
    }

    // The case's objects go; the process-wide hub stays without them.
    pHub->setMaccoresdk(nullptr);
    IConfigServices::SetHub(nullptr);
}

}  // namespace
