// The configuration service (per-user settings, "CfgData" inside the home
// folder, requests that reach elsewhere refused before anything is opened)
// and the password crypto service (stored passwords by type, the Blowfish
// text encoding under the key setting at every length).
#include "SessionManager/CfgService.h"
#include "SessionManager/CryptoService.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "SessionManager/AppInfo.h"
#include "SessionManager/LocalCfg.h"
#include "base/clib/Base64.h"
#include "tests/SessionManager/CoreFixture.h"
#include "tests/support/BlowfishOracle.h"
#include "tests/support/ScratchAppInfo.h"
#include "tests/support/ScratchDir.h"

namespace {

using namespace qim::mobile;

// A client that only has a QIMID and a user folder.
class UserClient : public IMBClient {
public:
    UserClient(IAppCore* pCore, const std::string& qimid, const std::string& folder)
        : m_pCore(pCore), m_qimid(qimid), m_folder(folder) {}
    int SetOpt(const char*, ...) override { return 0; }
    int GetOpt(const char*, ...) override { return 0; }
    // The client is a plain member of HomeCore, so its lifetime follows the core's; AddRef and
    // Release count nothing and never delete it.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    ISession* GetSession() override { return nullptr; }
    int GetFlags() override { return 0; }
    // The folder has to end with a slash, since OpenUserCfg puts the file name straight behind it.
    TClibStr GetUserPath() override { return TClibStr(m_folder.c_str()); }
    TClibStr GetUserDataPath() override { return GetUserPath(); }
    ILocalCfg* GetUserSetCfg() override { return nullptr; }
    ILocalCfg* GetCacheCfg() override { return nullptr; }
    ILocalCfg* GetUserMemCacheCfg() override { return nullptr; }
    // Counts the call before opening, so a test can prove that a refused request never got this
    // far. The name is joined as it comes, "../" included; turning such names away is left to the
    // service.
    ILocalCfg* OpenUserCfg(const char* pszName, int nType, BOOL bNoSave) override {
        ++nOpens;
        return m_pCore->GetDataModel()->OpenCfg((m_folder + pszName).c_str(), nType, bNoSave);
    }
    void CloseUserCfg(const char*) override {}
    void AddEventHook(IEventHook*) override {}
    void DelEventHook(IEventHook*) override {}
    int RegCfgHook(const char*, ICfgHook*) override { return 0; }
    int UnRegCfgHook(const char*, ICfgHook*) override { return 0; }
    IDataService* CreateService(const char*) override { return nullptr; }
    void SetLoginInfo(const char*, const char*, const char*, int) override {}
    int GetQSID() override { return 0; }
    TClibStr GetBranchID() override { return TClibStr(); }
    TClibStr GetUserID() override { return TClibStr(); }
    TClibStr GetQIMID() override { return TClibStr(m_qimid.c_str()); }
    TClibStr GetSessionName() override { return TClibStr("HQSession"); }
    int nOpens = 0;

private:
    // Not owned: HomeCore passes itself in and holds this client as a member, so the pointer stays
    // valid as long as the client does.
    IAppCore* m_pCore;
    std::string m_qimid, m_folder;
};

// A core with a home folder, configurations opened through its model, and
// one client.
class HomeCore : public FakeAppCore {
public:
    // The client gets "this" while the core is still being built. That works because its
    // constructor only stores the pointer; it must not call the core from there.
    explicit HomeCore(const std::string& home)
        : m_info(home), m_home(home), m_client(this, "u1", home + "user/user_u1/") {}
    TClibStr GetHomePath() override { return TClibStr(m_home.c_str()); }
    IAppInfo* GetAppInfo() override { return &m_info; }
    // A null base means the home folder; otherwise the base and the name are joined without adding
    // a slash. Like the client's counter, nOpens goes up before the file is touched.
    ILocalCfg* OpenCfg(const char* pszName, int nType, const char* pszBase, BOOL bNoSave) override {
        ++nOpens;
        std::string path = (pszBase != nullptr ? std::string(pszBase) : m_home) + pszName;
        return GetDataModel()->OpenCfg(path.c_str(), nType, bNoSave);
    }
    // Knows "u1" only and gives null for other ids, which is how the tests get a request for a
    // missing client. The id itself must not be null, as a std::string is built from it.
    IMBClient* FindClientByQIMID(const char* pszQIMID) override {
        return std::string(pszQIMID) == "u1" ? &m_client : nullptr;
    }
    ScratchAppInfo m_info;
    std::string m_home;
    UserClient m_client;
    int nOpens = 0;
};

class CfgServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The trailing slash is kept in m_home because the tests and HomeCore build paths by
        // appending to it.
        m_home = m_dir / "home/";
        ASSERT_EQ(mkdir(m_home.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((m_dir / "elsewhere").c_str(), 0755), 0);
        m_core = std::make_unique<HomeCore>(m_home);
        // mkdir makes only the last folder of a path, so "user" must exist by now. Nothing in
        // SetUp creates it directly, so this line has to stay after the construction of HomeCore.
        ASSERT_EQ(mkdir((m_home + "user/user_u1").c_str(), 0755), 0);
        // Registration comes first: the data model is asked for the service by name right after
        // it.
        RegisterUtilServices(m_core.get());
        m_pService = m_core->GetDataModel()->CreateService(nullptr, "CfgService");
        ASSERT_NE(m_pService, nullptr);
    }
    // Sends one JSON request with its length given explicitly and returns the service's result. In
    // these tests a refused request gives 1; a request carried out gives 0.
    int Cfg(const std::string& request, char* pszOut, int nSize) {
        return m_pService->GetOpt("CfgData", request.c_str(), static_cast<int>(request.size()),
                                  pszOut, nSize);
    }

    // Declared before m_core and therefore destroyed after it, so the scratch folder outlives the
    // core that has files in it.
    ScratchDir m_dir;
    std::string m_home;
    std::unique_ptr<HomeCore> m_core;
    IDataService* m_pService = nullptr;
};

TEST_F(CfgServiceTest, ReadsAndWritesFilesBelowTheHomeFolder) {
    ASSERT_TRUE(ScratchDir::Write(m_home + "syscfg.json", "{\"Public\":{\"MachInfo\":\"mi\"}}"));
    char sz[64] = "untouched";
    EXPECT_EQ(Cfg("{\"CfgType\":0,\"RelativeName\":\"syscfg.json\",\"CfgHomeType\":\"" + m_home +
                      "\",\"OperActive\":\"Get\",\"Path\":\"Public\",\"Key\":\"MachInfo\"}",
                  sz, sizeof(sz)),
              0);
    EXPECT_STREQ(sz, "mi");
    // "Set" without "Flush" writes the file at once.
    EXPECT_EQ(Cfg("{\"CfgType\":0,\"RelativeName\":\"sub.json\",\"CfgHomeType\":\"" + m_home +
                      "\",\"OperActive\":\"Set\",\"Path\":\"A\",\"Key\":\"k\",\"Value\":\"v1\"}",
                  sz, sizeof(sz)),
              0);
    // Looks at the file on disk rather than asking the service again, which could be answered from
    // memory.
    EXPECT_NE(ScratchDir::Read(m_home + "sub.json").find("v1"), std::string::npos);
    // A user's file through the QIMID.
    EXPECT_EQ(Cfg("{\"CfgType\":0,\"QIMID\":\"u1\",\"RelativeName\":\"mine.json\","
                  "\"OperActive\":\"Set\",\"Path\":\"P\",\"Key\":\"k\",\"Value\":\"uv\"}",
                  sz, sizeof(sz)),
              0);
    // No CfgHomeType was sent here: with a QIMID the base is the client's own folder, so the file
    // lands under user_u1.
    EXPECT_NE(ScratchDir::Read(m_home + "user/user_u1/mine.json").find("uv"), std::string::npos);
    // Per-user settings in the application's user folder.
    EXPECT_EQ(m_pService->SetOpt("SetUserCfg", "Sec", "Key", "val", "Root"), 0);
    char szUser[32] = "";
    EXPECT_EQ(m_pService->GetOpt("GetUserCfg", "Sec", "Key", "dflt", szUser,
                                 static_cast<int>(sizeof(szUser)), "Root"),
              0);
    EXPECT_STREQ(szUser, "val");
    // A missing key is no error: the call still returns 0 and the caller's default is copied out.
    EXPECT_EQ(m_pService->GetOpt("GetUserCfg", "Sec", "None", "dflt", szUser,
                                 static_cast<int>(sizeof(szUser)), "Root"),
              0);
    EXPECT_STREQ(szUser, "dflt");
    EXPECT_EQ(m_pService->GetOpt("NoSuchKey"), 1);
    // Text that does not parse gives 0, not the 1 of a refused request, so a result of 0 alone
    // does not prove that something was read or written.
    EXPECT_EQ(Cfg("not json", sz, sizeof(sz)), 0);
}

TEST_F(CfgServiceTest, RequestsReachingOutsideOpenNothing) {
    const std::string elsewhere = m_dir / "elsewhere/";
    // The target exists and holds a value under the very path and key asked for, so a read that
    // got through would show up in the output instead of failing for want of a file.
    ASSERT_TRUE(ScratchDir::Write(elsewhere + "x.json", "{\"A\":{\"k\":\"secret\"}}"));
    const std::string cases[] = {
        // An absolute path elsewhere, as the name or as the base folder.
        "{\"RelativeName\":\"" + elsewhere + "x.json\",\"Path\":\"A\",\"Key\":\"k\"}",
        "{\"CfgHomeType\":\"" + elsewhere +
            "\",\"RelativeName\":\"x.json\",\"Path\":\"A\","
            "\"Key\":\"k\"}",
        "{\"CfgHomeType\":\"" + elsewhere +
            "\",\"RelativeName\":\"new.json\",\"OperActive\":"
            "\"Set\",\"Path\":\"A\",\"Key\":\"k\",\"Value\":\"v\"}",
        // Climbing out of the home folder.
        "{\"CfgHomeType\":\"" + m_home +
            "\",\"RelativeName\":\"../elsewhere/x.json\",\"Path\":"
            "\"A\",\"Key\":\"k\"}",
        "{\"CfgHomeType\":\"" + m_home +
            "\",\"RelativeName\":\"../elsewhere/made.json\","
            "\"OperActive\":\"Set\",\"Path\":\"A\",\"Key\":\"k\",\"Value\":\"v\"}",
        // A relative name without a base folder.
        "{\"RelativeName\":\"syscfg.json\",\"Path\":\"A\",\"Key\":\"k\"}",
        // A user's path climbing out of its folder.
        "{\"QIMID\":\"u1\",\"RelativeName\":\"../../../elsewhere/x.json\",\"Path\":\"A\","
        "\"Key\":\"k\"}",
        "{\"QIMID\":\"u1\",\"RelativeName\":\"../user_u2/x.json\",\"OperActive\":\"Set\","
        "\"Path\":\"A\",\"Key\":\"k\",\"Value\":\"v\"}",
        // A client that does not exist.
        "{\"QIMID\":\"nobody\",\"RelativeName\":\"x.json\",\"Path\":\"A\",\"Key\":\"k\"}",
    };
    for (const std::string& request : cases) {
        SCOPED_TRACE(request);
        // Filled afresh for each request, so the check below shows that a refusal leaves the
        // caller's buffer alone.
        char sz[64] = "untouched";
        EXPECT_EQ(Cfg(request, sz, sizeof(sz)), 1);
        EXPECT_STREQ(sz, "untouched");
    }
    // Two counters because there are two ways to a file: requests with a base folder go through
    // the core, those with a QIMID through the client. They are checked after the loop and so
    // cover all the requests.
    EXPECT_EQ(m_core->nOpens, 0);
    EXPECT_EQ(m_core->m_client.nOpens, 0);
    EXPECT_FALSE(ScratchDir::Exists(elsewhere + "new.json"));
    EXPECT_FALSE(ScratchDir::Exists(elsewhere + "made.json"));
    // The refused "Set" for the neighbouring user must not even leave a folder behind.
    EXPECT_FALSE(ScratchDir::Exists(m_home + "user/user_u2"));
}

// ---- Password crypto ----------------------------------------------------

class CryptoServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUtilServices(&m_core);
        m_pService = m_core.GetDataModel()->CreateService(nullptr, "CryptoSvr");
        ASSERT_NE(m_pService, nullptr);
    }
    // The key text is set through a free function and not on the service, so it would outlast the
    // fixture. Passing null here keeps one test's key from reaching the next, which expects the
    // default.
    void TearDown() override { CryptoSetBlowfishKeyText(nullptr); }
    // Runs the service's encoding, as hex for nHex 1 and Base64 for 0. The buffer is filled with
    // 'X' so that a missing terminator would show as extra characters in the result.
    std::string Encode(const std::string& text, int nHex, int nOutSize = 4096) {
        std::string out(static_cast<size_t>(nOutSize), 'X');
        EXPECT_EQ(m_pService->GetOpt("BlowfishCrypto", text.c_str(), nHex, out.data(), nOutSize),
                  0);
        return out.c_str();
    }
    // The oracle's bytes for the text under the key.
    static std::string Expected(const std::string& text, const std::string& key) {
        // The text gets the "_end" mark before the cut to 1023 bytes, so a long text loses part or
        // all of the mark: 1019 characters still keep it whole, 5000 keep none of it.
        std::string padded = (text + "_end").substr(0, 1023);
        // Rounds up to the next multiple of 8 and adds a full block when the length already is
        // one, so at least one zero byte always follows. "abc" makes 7 bytes and then 8; four
        // characters make 8 and then 16.
        padded.resize(padded.size() / 8 * 8 + 8, '\0');
        bforacle::Cipher c = bforacle::Cipher::Keyed(key.data(), key.size());
        // Encrypts in place; Blowfish works on 8-byte blocks, which the padding above guarantees.
        c.Encrypt(reinterpret_cast<uint8_t*>(padded.data()), padded.size());
        return padded;
    }
    static std::string Hex(const std::string& bytes) {
        static const char kDigits[] = "0123456789ABCDEF";
        std::string s;
        // The bytes are taken as unsigned: with a signed char, values from 0x80 up would shift to
        // a negative index. 0xAB gives "AB".
        for (unsigned char ch : bytes) {
            s += kDigits[ch >> 4];
            s += kDigits[ch & 15];
        }
        return s;
    }

    FakeAppCore m_core;
    IDataService* m_pService = nullptr;
};

TEST_F(CryptoServiceTest, PasswordsByTypeAndReplacement) {
    char sz[258] = "untouched";
    // Nothing is stored for the account yet, so the call returns 1 and leaves the buffer as it
    // was.
    EXPECT_EQ(m_pService->GetOpt("TradeCrypto", "acct", 1, sz, static_cast<int>(sizeof(sz))), 1);
    EXPECT_STREQ(sz, "untouched");
    EXPECT_EQ(m_pService->SetOpt("TradeCrypto", "acct", "abc"), 0);
    EXPECT_EQ(m_pService->GetOpt("TradeCrypto", "acct", 1, sz, static_cast<int>(sizeof(sz))), 0);
    EXPECT_STREQ(sz, "abc");
    // Type 0 returns the password in its stored form, where type 1 returned the plain text.
    EXPECT_EQ(m_pService->GetOpt("TradeCrypto", "acct", 0, sz, static_cast<int>(sizeof(sz))), 0);
    std::string stored = sz;
    EXPECT_NE(stored, "abc");
    unsigned char decoded[256];
    EXPECT_GT(clibBase64Decode(stored.c_str(), decoded, sizeof(decoded)), 0);  // Base64 text
    // A second set for the same account replaces the first, and ';' and '=' inside the password
    // come back unchanged.
    EXPECT_EQ(m_pService->SetOpt("TradeCrypto", "acct", "new;pw=1"), 0);
    EXPECT_EQ(m_pService->GetOpt("TradeCrypto", "acct", 1, sz, static_cast<int>(sizeof(sz))), 0);
    EXPECT_STREQ(sz, "new;pw=1");
    // A long password is kept whole; one no data set can hold leaves the
    // stored one in place.
    const std::string strLong(400, 'p');
    EXPECT_EQ(m_pService->SetOpt("TradeCrypto", "acct", strLong.c_str()), 0);
    std::vector<char> out(1024);
    EXPECT_EQ(
        m_pService->GetOpt("TradeCrypto", "acct", 1, out.data(), static_cast<int>(out.size())), 0);
    EXPECT_EQ(std::string(out.data()), strLong);
    const std::string strHuge(70000, 'h');
    // The result is deliberately left unchecked; what counts is that the next read still returns
    // the 400 characters stored before.
    m_pService->SetOpt("TradeCrypto", "acct", strHuge.c_str());
    EXPECT_EQ(
        m_pService->GetOpt("TradeCrypto", "acct", 1, out.data(), static_cast<int>(out.size())), 0);
    EXPECT_EQ(std::string(out.data()), strLong);
    EXPECT_EQ(m_pService->SetOpt("BlowfishKey", 7), 0);
    EXPECT_EQ(m_pService->GetOpt("OtherCrypto"), 0);
    // Unknown names give 0 here, unlike the configuration service, which answers 1.
    EXPECT_EQ(m_pService->GetOpt("Unknown"), 0);
}

TEST_F(CryptoServiceTest, BlowfishCryptoAtEveryLengthUnderTheKeySetting) {
    // The key in force while none has been set; the loop passes only if the service falls back to
    // this same text.
    const std::string key = "qv!{^7%k2re]tm!ws--{";
    // Text lengths with the size of their encoded bytes, chosen around the block edges and the
    // cut: 1011 is the last length that fits 1016 bytes, and from 1012 on the size stays at 1024.
    struct Case {
        size_t nText;
        size_t nBytes;
    } cases[] = {{3, 8}, {4, 16}, {12, 24}, {1011, 1016}, {1012, 1024}, {1019, 1024}, {5000, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nText);
        std::string text(c.nText, 'p');
        std::string want = Expected(text, key);
        // Checks the oracle's own padding against the table first, so a wrong expectation is not
        // mistaken for a wrong encoding.
        ASSERT_EQ(want.size(), c.nBytes);
        EXPECT_EQ(Encode(text, 1), Hex(want));
        std::string b64 = Encode(text, 0);
        // Base64 turns every started group of 3 bytes into 4 characters: 8 bytes give 12, 1024
        // give 1368. An exact match also rules out line breaks in the text.
        EXPECT_EQ(b64.size(), 4 * ((c.nBytes + 2) / 3));
        std::string bytes(c.nBytes + 3, '\0');
        EXPECT_EQ(clibBase64Decode(b64.c_str(), bytes.data(), static_cast<int>(bytes.size())),
                  static_cast<int>(c.nBytes));
        EXPECT_EQ(bytes.substr(0, c.nBytes), want);
    }
    // A short output buffer gets the first size - 1 characters.
    EXPECT_EQ(Encode("abc", 1, 5), Hex(Expected("abc", key)).substr(0, 4));
    // The key is a setting.
    CryptoSetBlowfishKeyText("another key");
    // The service was created in SetUp, before this key was set, so the key must be read at each
    // call and not kept from creation.
    EXPECT_EQ(Encode("abc", 1), Hex(Expected("abc", "another key")));
    // The free function uses the same key setting as the service; true asks for hex.
    EXPECT_EQ(BlowfishEncodeKeyed("abc", true), Hex(Expected("abc", "another key")));
}

}  // namespace
