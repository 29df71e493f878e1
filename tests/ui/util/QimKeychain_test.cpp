#include "ui/util/QimKeychain.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "base/clib/GlobalDirs.h"
#include "base/clib/LogFile.h"
#include "platform/desktop/Keychain.h"
#include "tests/support/ScratchDir.h"

namespace {

using platform::CValue;

// Every kind the value tree has but null (lists hold no null).
CValue EveryKind() {
    CValue v = CValue::Dictionary();
    v.Set("bool", CValue::Bool(true));
    v.Set("int", CValue::Integer(-5));
    v.Set("real", CValue::Real(2.25));
    v.Set("text", CValue::Text("\xE4\xB8\xAD"));
    v.Set("bytes", CValue::Bytes(std::string("\x00\x01", 2)));
    CValue list = CValue::Array();
    list.Append(CValue::Integer(1));
    v.Set("list", list);
    return v;
}

class Keychain : public ::testing::Test {
protected:
    void SetUp() override {
        clibSetUsersDir(m_users.Path().c_str());
        // The Secret Service run says so; every other run has no session
        // bus, and the file store stands in.
        bool bSecretService = std::getenv("QIM_TEST_SECRET_SERVICE") != nullptr;
        auto store = platform::OpenKeychain();
        ASSERT_EQ(store->Kind(), bSecretService ? platform::KeychainStoreKind::kSecretService
                                                : platform::KeychainStoreKind::kFileStore);
    }
    ScratchDir m_users;
};

TEST_F(Keychain, StoresReadsAndDeletesValuesOfEveryKind) {
    const CValue values[] = {CValue::Bool(false), CValue::Integer(INT64_MAX), CValue::Real(-0.5),
                             CValue::Text(""),    CValue::Bytes("\xFF", 1),   CValue::Array(),
                             EveryKind()};
    for (const CValue& value : values) {
        EXPECT_EQ(QimKeychain::setValue(CValue::Text("first"), "qim.kc.value"), 1);
        EXPECT_EQ(QimKeychain::setValue(value, "qim.kc.value"), 1);  // replaces
        std::optional<CValue> back = QimKeychain::valueForKey("qim.kc.value");
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, value);
    }
    EXPECT_EQ(QimKeychain::deleteValueForKey("qim.kc.value"), 1);
    EXPECT_FALSE(QimKeychain::valueForKey("qim.kc.value"));
    EXPECT_EQ(QimKeychain::deleteValueForKey("qim.kc.value"), 0);
    EXPECT_FALSE(QimKeychain::valueForKey("qim.kc.never"));

    // With an access group: used as given, and apart from the item without.
    EXPECT_EQ(QimKeychain::setValue(CValue::Integer(1), "qim.kc.g", std::string("grp")), 1);
    EXPECT_FALSE(QimKeychain::valueForKey("qim.kc.g"));
    EXPECT_EQ(QimKeychain::valueForKey("qim.kc.g", std::string("grp")), CValue::Integer(1));
    EXPECT_EQ(QimKeychain::deleteValueForKey("qim.kc.g", std::string("grp")), 1);
}

TEST_F(Keychain, UnstorableValuesAreLoggedWithoutTheValue) {
    std::string log;
    char szPath[1024] = {};
    clibGetLogFilePath(szPath, sizeof(szPath));
    std::string before = ScratchDir::Read(szPath);
    EXPECT_EQ(QimKeychain::setValue(CValue::Text("SECRET-VALUE\x01"), "qim.kc.bad"), 0);
    EXPECT_EQ(QimKeychain::setValue(CValue(), "qim.kc.null"), 0);
    std::string after = ScratchDir::Read(szPath);
    ASSERT_GE(after.size(), before.size());
    std::string added = after.substr(before.size());
    EXPECT_NE(added.find("archived failure value qim.kc.bad"), std::string::npos) << added;
    EXPECT_NE(added.find("qim.kc.null"), std::string::npos);
    EXPECT_EQ(added.find("SECRET-VALUE"), std::string::npos);
    EXPECT_FALSE(QimKeychain::valueForKey("qim.kc.bad"));
    // A value that cannot be stored leaves the stored one.
    ASSERT_EQ(QimKeychain::setValue(CValue::Integer(7), "qim.kc.keep"), 1);
    EXPECT_EQ(QimKeychain::setValue(CValue(), "qim.kc.keep"), 0);
    EXPECT_EQ(QimKeychain::valueForKey("qim.kc.keep"), CValue::Integer(7));
    QimKeychain::deleteValueForKey("qim.kc.keep");
}

TEST_F(Keychain, QueriesAndAccessGroups) {
    CValue query = QimKeychain::getKeychainQuery("k", std::nullopt);
    EXPECT_EQ(query.Get("class").AsText(), "genp");
    EXPECT_EQ(query.Get("service").AsText(), "k");
    EXPECT_EQ(query.Get("account").AsText(), "k");
    EXPECT_EQ(query.Find("accessgroup"), nullptr);
    query = QimKeychain::getKeychainQuery("k", std::string("team.group"));
    EXPECT_EQ(query.Get("accessgroup").AsText(), "team.group");
    EXPECT_FALSE(QimKeychain::getBundleSeedIdentifier());
    EXPECT_FALSE(QimKeychain::getFullAccessGroup("group"));
}

TEST(DeviceId, FromEachFileRoot) {
    ScratchDir users;
    clibSetUsersDir(users.Path().c_str());
    ScratchDir withDmi;
    mkdir((withDmi.Path() + "sys").c_str(), 0755);
    mkdir((withDmi.Path() + "sys/class").c_str(), 0755);
    mkdir((withDmi.Path() + "sys/class/dmi").c_str(), 0755);
    mkdir((withDmi.Path() + "sys/class/dmi/id").c_str(), 0755);
    ASSERT_TRUE(ScratchDir::Write(withDmi / "sys/class/dmi/id/product_uuid",
                                  "4c4c4544-0042-3510-8052-b4c04f4e4d32\n"));
    EXPECT_EQ(QimKeychain::MakeQimIDFV(withDmi.Path()),
              "QimMac_4C4C4544-0042-3510-8052-B4C04F4E4D32");

    // Neither source: a random UUID, kept, so a restart gives the same one.
    ScratchDir bare;
    std::string first = QimKeychain::MakeQimIDFV(bare.Path());
    std::string second = QimKeychain::MakeQimIDFV(bare.Path());
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.size(), std::string("QimMac_").size() + 36);
    EXPECT_EQ(first.rfind("QimMac_", 0), 0u);
    EXPECT_NE(first, "QimMac_642CD4CE-EFEA-4DD3-8ABB-DAE65914D380");
    // Another machine (another data folder) gets another one.
    ScratchDir otherUsers;
    clibSetUsersDir(otherUsers.Path().c_str());
    EXPECT_NE(QimKeychain::MakeQimIDFV(bare.Path()), first);

    // The cached identifier stays the same.
    EXPECT_EQ(QimKeychain::getQimIDFV(), QimKeychain::getQimIDFV());
}

}  // namespace
