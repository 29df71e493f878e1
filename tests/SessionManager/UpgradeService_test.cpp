// The upgrade service: the readers of its file-transfer answers, the paths
// a server may choose, the one package check (signature, authenticated MD5
// or the explicit opt-out) as a table, and the transfer on the real engine
// against quote_peer's 9911 answers: a package in 61,440-byte blocks with
// its progress, refused and deleted unless verified, write failures and
// damaged answers ending the run so that the next request starts.
#include "SessionManager/UpgradeService.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/LocalCfg.h"
#include "base/clib/Md5.h"
#include "crypto/pki/Pki.h"
#include "net/engine/base/TACluster.h"
#include "tests/SessionManager/CoreRoadFixture.h"
#include "tests/net/support/HttpPeer.h"
#include "tests/support/ZipMaker.h"

namespace {

using namespace qim::mobile;

// Lays out the 22-byte head of a transfer answer: the total length in bytes 0 to 3 and the block
// length in bytes 20 and 21, both low byte first, the rest zero. nBlock is written as given and
// not taken from data, so a case can claim 4 bytes while carrying 3.
std::string Answer(uint32_t nTotal, uint16_t nBlock, const std::string& data) {
    std::string head(22, '\0');
    for (int i = 0; i < 4; ++i)
        head[i] = static_cast<char>(nTotal >> (8 * i));
    head[20] = static_cast<char>(nBlock);
    head[21] = static_cast<char>(nBlock >> 8);
    return head + data;
}

std::string Upper(std::string text) {
    for (char& ch : text)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The cast through unsigned char is needed because std::toupper is undefined for a negative
    // char other than EOF.
    return text;
}

// Covers both ends of the transfer format: the reader against short, lying and oversized answers,
// then the exact bytes of a request.
TEST(UpgradeReaders, TransferAnswersAndRequests) {
    struct Case {
        std::string answer;
        bool bOk;
        int nBlock;
    } cases[] = {
        {Answer(10, 3, "abc"), true, 3},
        {Answer(10, 0, ""), true, 0},
        {Answer(10, 4, "abc"), false, 0},                // claims more than it carries
        {Answer(10, 3, "abc").substr(0, 21), false, 0},  // head cut short
        {"", false, 0},
        {Answer(0x80000000u, 1, "a"), false, 0},  // a length no int holds
    };
    for (const Case& c : cases) {
        UpgradeAnswerHead head;
        const BYTE* pBlock = nullptr;
        EXPECT_EQ(
            CUpgradeService::ReadTransferAnswer(reinterpret_cast<const BYTE*>(c.answer.data()),
                                                static_cast<int>(c.answer.size()), &head, &pBlock),
            c.bOk)
            << c.answer.size();
        // The block length is compared only for accepted answers; for a refused one the table's 0
        // is a filler and nothing is asserted about the head.
        if (c.bOk) {
            EXPECT_EQ(head.nBlock, c.nBlock);
        }
    }
    // Digest bytes 1 to 16 are all different, so the checks of req[58] == 1 and req[73] == 16 pin
    // both ends of the field. A digest shifted by one byte would fail them.
    BYTE digest[16];
    for (int i = 0; i < 16; ++i)
        digest[i] = static_cast<BYTE>(i + 1);
    // Offset 122880 is two blocks of 61440, so this is the request for the third block of a
    // 300000-byte file. The 74 bytes hold the command from 0, the name from 16, the offset from
    // 48, the block size from 52, the total from 54 and the digest from 58.
    std::vector<BYTE> req = CUpgradeService::BuildTransferRequest(
        "a-name-longer-than-thirty-one-characters.zip", 122880, 300000, digest);
    ASSERT_EQ(req.size(), 74u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(req.data())), "Update");
    // The 44-character name must be cut to 31 so that byte 47 stays zero. Without that terminator
    // the string would run on into the offset field, whose low byte is 0 for 122880, and measure
    // 32.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(req.data()) + 16).size(), 31u);
    // Three bytes are enough to compare here, as both 122880 and 300000 are below 2^24.
    EXPECT_EQ(req[48] | req[49] << 8 | req[50] << 16, 122880);
    EXPECT_EQ(req[52] | req[53] << 8, 61440);
    EXPECT_EQ(req[54] | req[55] << 8 | req[56] << 16, 300000);
    EXPECT_EQ(req[58], 1);
    EXPECT_EQ(req[73], 16);
}

// Two rules for names that come from the server: an unpack path must resolve below the home
// folder, and a file name is reduced to its last component. Both functions signal refusal with an
// empty string, so a caller has to test for that before using the result.
TEST(UpgradeReaders, ServerChosenPathsStayInTheHomeFolder) {
    const std::string home = "/srv/home/";
    // Accepted paths come back with a closing slash, and an empty path means the home folder
    // itself. A ".." component is refused wherever it stands, and a backslash counts as a
    // separator, so "web\..\..\x" is refused just like its slash form. A "." component is kept as
    // it is.
    struct Case {
        const char* pszUnZip;
        const char* pszTarget;  // empty: refused
    } cases[] = {
        {"", "/srv/home/"},
        {"web", "/srv/home/web/"},
        {"web/js/", "/srv/home/web/js/"},
        {"./web", "/srv/home/./web/"},
        {"../x", ""},
        {"web/../../x", ""},
        {"web\\..\\..\\x", ""},
        {"/etc", ""},
        {"\\etc", ""},
        {"..", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUpgradeService::TargetFolder(home, c.pszUnZip), c.pszTarget) << c.pszUnZip;
    // Everything up to the last slash is dropped, for plain paths and URLs alike. If what is left
    // is empty, "." or "..", there is no usable file name and the result is empty.
    struct Name {
        const char* pszFile;
        const char* pszLocal;
    } names[] = {
        {"pkg.zip", "pkg.zip"},
        {"dir/sub/pkg.zip", "pkg.zip"},
        {"http://host:8080/files/p.zip", "p.zip"},
        {"http://host/files/..", ""},
        {"http://host/files/", ""},
        {"..", ""},
        {".", ""},
        {"", ""},
    };
    for (const Name& n : names)
        EXPECT_EQ(CUpgradeService::LocalName(n.pszFile), n.pszLocal) << n.pszFile;
}

// A key pair of type 0; the public blob written as the key file.
// The cache of known packages: the list sent with each query and the
// trimming of the section to the 30 newest members.
class UpgradeCacheTest : public ::testing::Test {
protected:
    std::string Tmp() { return m_dir.Path(); }
    // A member of "Upgrade" as the service writes it.
    static std::string Member(const std::string& name, const std::string& md5,
                              const std::string& file, long long nTime, int nLen = 0,
                              int nDown = 0) {
        // The time is written as a JSON string but the two lengths as numbers. The defaults of 0
        // and 0 describe a member without any recorded download progress.
        return "\"" + name + "\":{\"FileName\":\"" + file + "\",\"URLType\":0,\"CurMD5\":\"" + md5 +
               "\",\"DownCPLTime\":\"" + std::to_string(nTime) +
               "\",\"FileLen\":" + std::to_string(nLen) +
               ",\"AlreadyDownLen\":" + std::to_string(nDown) + "}";
    }
    std::string Md5In(CCfgJson& cfg, const std::string& name) {
        char sz[64];
        // The result is turned into a std::string by the return, before the local buffer goes out
        // of scope.
        return cfg.GetString(("Upgrade/" + name).c_str(), "CurMD5", sz, sizeof(sz), -1, FALSE);
    }
    ScratchDir m_dir;
};

// A known package is sent with its digest unless its file is missing and its recorded time is
// recent; then the digest is sent empty and also cleared in the cache, so the server can offer the
// package again. The member named like the device is left out of the list but keeps its digest.
TEST_F(UpgradeCacheTest, ModuleInfoListsKnownPackagesAndForgetsRecentlyLostFiles) {
    const long long nNow = 2000000000;
    ASSERT_TRUE(ScratchDir::Write(Tmp() + "web.zip", "x"));
    ASSERT_TRUE(ScratchDir::Write(Tmp() + "deep.zip", "x"));
    const std::string path = Tmp() + "datacache.json";
    // "edge" and "old" sit on the two sides of the limit. Neither file exists, but an age of 17999
    // still clears the digest, while an age of 18000 keeps it. The file name ".." of "climb" has
    // no usable last component and is treated as a lost file.
    ASSERT_TRUE(ScratchDir::Write(path, "{\"UserData\":{\"Account\":\"a\"},\"Upgrade\":{" +
                                            Member("DEV", "FW", "dev.zip", nNow) + "," +
                                            Member("web", "AA", "web.zip", nNow - 100) + "," +
                                            // found under the last component, where downloads land
                                            Member("deep", "DD", "sub/deep.zip", nNow - 100) + "," +
                                            Member("gone", "BB", "gone.zip", nNow - 100) + "," +
                                            Member("edge", "EE", "edge.zip", nNow - 17999) + "," +
                                            Member("old", "CC", "old.zip", nNow - 18000) + "," +
                                            Member("climb", "GG", "..", nNow - 5) + "}}"));
    CCfgJson cfg(CfgType_Json, path.c_str(), false, false);
    // The entries follow the order of the section, and an entry without a digest keeps its comma,
    // as in "gone,;".
    EXPECT_EQ(CUpgradeService::BuildModuleInfo(&cfg, "DEV", Tmp(), nNow),
              "web,AA;deep,DD;gone,;edge,;old,CC;climb,;");
    // The forgotten digests are gone from the cache too; the device's stays.
    EXPECT_EQ(Md5In(cfg, "gone"), "");
    EXPECT_EQ(Md5In(cfg, "edge"), "");
    EXPECT_EQ(Md5In(cfg, "old"), "CC");
    EXPECT_EQ(Md5In(cfg, "DEV"), "FW");

    // No section, and a list longer than the field: whole entries only.
    CCfgJson empty(CfgType_MemCache, (Tmp() + "none.json").c_str(), false, false);
    EXPECT_EQ(CUpgradeService::BuildModuleInfo(&empty, "DEV", Tmp(), nNow), "");
    // Each entry takes 60 to 62 bytes: a name of 26 to 28, a comma, 32 digest characters and a
    // semicolon. All 400 would need 24690 bytes. The time of 1 makes the members old, so their
    // digests stay in the list although p.zip does not exist.
    std::string many = "{\"Upgrade\":{";
    for (int i = 0; i < 400; ++i)
        many += (i ? "," : "") + Member("package-with-a-long-name-" + std::to_string(i),
                                        std::string(32, 'F'), "p.zip", 1);
    ASSERT_TRUE(ScratchDir::Write(Tmp() + "many.json", many + "}}"));
    CCfgJson big(CfgType_Json, (Tmp() + "many.json").c_str(), false, false);
    std::string info = CUpgradeService::BuildModuleInfo(&big, "DEV", Tmp(), nNow);
    EXPECT_LE(info.size(), 8191u);
    // Entries 0 to 132 add up to 8136 bytes and the next one would pass 8191. The lower bound
    // catches a list that is cut much too early, and the closing semicolon shows that no entry was
    // split.
    EXPECT_GT(info.size(), 8000u);
    EXPECT_EQ(info.back(), ';');
    // A position of 0 means the list begins with the first member, so the cut falls at the end.
    EXPECT_EQ(info.find("package-with-a-long-name-0," + std::string(32, 'F') + ";"), 0u);
}

// The section starts with 33 members. Dropping the finished "a.zip" leaves 32, and the two oldest,
// p1 and p2, then go to reach 30.
TEST_F(UpgradeCacheTest, TrimmingKeepsTheThirtyNewestAndDropsFinishedZips) {
    // p1..p31 finished at 2, 4, .., 62; an unfinished "b.ZIP" at 31 is kept
    // by its time, a finished "a.zip", the newest of all, goes first.
    std::string text = "{\"Region\":{\"city\":\"c\"},\"Upgrade\":{" +
                       Member("a.zip", "Z", "a.zip", 1000, 5, 5) + "," +
                       Member("b.ZIP", "Y", "b.ZIP", 31, 9, 3);
    for (int i = 1; i <= 31; ++i)
        text += "," + Member("p" + std::to_string(i), "M" + std::to_string(i), "p.bin", 2 * i);
    const std::string path = Tmp() + "datacache.json";
    ASSERT_TRUE(ScratchDir::Write(path, text + "}}"));
    CCfgJson cfg(CfgType_Json, path.c_str(), false, false);
    // True reports that the section was changed. The result is saved by the call itself, which is
    // why the checks below can open the same path with a second object.
    ASSERT_TRUE(CUpgradeService::TrimUpgradeSection(&cfg));

    // Newest first: p31 to p16 have times 62 to 32, "b.ZIP" comes next with 31, then p15 to p3
    // with 30 to 6. That is 16 + 1 + 13 = 30 names.
    std::vector<std::string> expected;
    for (int i = 31; i >= 16; --i)
        expected.push_back("p" + std::to_string(i));
    expected.push_back("b.ZIP");
    for (int i = 15; i >= 3; --i)
        expected.push_back("p" + std::to_string(i));
    // What the file now holds, read back from disk.
    CCfgJson again(CfgType_Json, path.c_str(), false, false);
    TClibArray<TClibStr> names;
    ASSERT_EQ(again.GetMemberNames("Upgrade", names, FALSE), 30);
    std::vector<std::string> got;
    for (int i = 0; i < names.GetSize(); ++i)
        got.emplace_back(names[i].Str());
    // The comparison includes the order, so the trimmed section must be written back newest first
    // and not just with the right members.
    EXPECT_EQ(got, expected);
    EXPECT_EQ(Md5In(again, "p31"), "M31");
    // The kept members carry their other fields over unchanged, and sections beside "Upgrade"
    // survive the rewrite.
    EXPECT_EQ(again.GetInt("Upgrade/b.ZIP", "FileLen", -1, FALSE), 9);
    char sz[16];
    EXPECT_STREQ(again.GetString("Region", "city", sz, sizeof(sz), -1, FALSE), "c");

    // Thirty members or fewer: left as they are.
    EXPECT_FALSE(CUpgradeService::TrimUpgradeSection(&again));
    // A missing configuration is answered with false, the same as a section that needs no
    // trimming.
    EXPECT_FALSE(CUpgradeService::TrimUpgradeSection(nullptr));
}

// A signing key for the tests: Make writes the public half where the service will look for it, and
// the private half stays in this object for Sign. Make has to succeed before Sign is called.
struct SignKey {
    BYTE abPublic[1024] = {};
    BYTE abPrivate[3072] = {};
    bool Make(const std::string& path) {
        if (PkiGenerateKeyPair(abPublic, abPrivate, 0, 2, FALSE, TRUE) != 0) return false;
        // The size is asked for with the same two values, 0 and 2, that the pair was generated
        // with. Only that many bytes of the 1024-byte buffer are the key blob, and only they are
        // written to the file.
        int n = PkiGetKeyBlobSize(0, 2, TRUE);
        return ScratchDir::Write(
            path, std::string(reinterpret_cast<char*>(abPublic), static_cast<size_t>(n)));
    }
    std::string Sign(const std::string& data) {
        std::vector<BYTE> sign(1024);
        int n =
            PkiSignDigest(reinterpret_cast<const BYTE*>(data.data()), static_cast<int>(data.size()),
                          sign.data(), 1024, 0, abPrivate, 5, FALSE);
        // A failed signing gives an empty string. The check table writes no \".sig\" file for an
        // empty signature, so the \"good signature\" case would then fail instead of passing by
        // accident.
        return n > 0 ? std::string(reinterpret_cast<char*>(sign.data()), static_cast<size_t>(n))
                     : std::string();
    }
};

// The table fixes the order of the check. With a key file set, the signature alone decides: 1 if
// it is missing or wrong, even with a matching digest or the opt-out. Without a key, a digest must
// match, or the result is 2. Only with neither does the opt-out choose between 0 and 3.
TEST(UpgradeCheck, OneCheckBeforeAnyInstall) {
    ScratchDir dir;
    const std::string prog = dir.Path() + "prog/";
    mkdir(prog.c_str(), 0755);
    const std::string pkg = dir.Path() + "p.zip";
    const std::string data = zipmaker::Bytes(5000, 3);
    ASSERT_TRUE(ScratchDir::Write(pkg, data));
    SignKey key, foreign;
    ASSERT_TRUE(key.Make(prog + "upgrade.key"));
    ASSERT_TRUE(foreign.Make(dir.Path() + "foreign.key"));
    char szMD5[33];
    clibMD5HexOfBuffer(data.data(), static_cast<int>(data.size()), szMD5);
    std::string flipped = data;
    // Changing one bit keeps the length at 5000, so only a check of the content can tell the two
    // versions apart.
    flipped[100] ^= 1;

    struct Case {
        const char* pszWhat;
        std::string strKey;
        std::string strSign;  // written as the ".sig" file when not empty
        std::string strMD5;
        bool bAllow;
        int nResult;
    } cases[] = {
        {"authenticated digest", "", "", szMD5, false, 0},
        {"digest in upper case", "", "", Upper(szMD5), false, 0},
        {"another digest", "", "", std::string(32, '0'), true, 2},
        {"no digest, no key", "", "", "", false, 3},
        {"no digest, opt-out", "", "", "", true, 0},
        {"good signature", prog + "upgrade.key", key.Sign(data), "", false, 0},
        {"signature of other bytes", prog + "upgrade.key", key.Sign(flipped), "", false, 1},
        {"foreign signature", prog + "upgrade.key", foreign.Sign(data), "", false, 1},
        {"missing signature", prog + "upgrade.key", "", "", true, 1},
        {"key but digest only", prog + "upgrade.key", "", szMD5, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // The cases share one package path, so the signature file of the case before is removed
        // first. Otherwise a case without a signature would be checked against a leftover one. The
        // call simply fails when there is none, and its result is ignored.
        std::remove((pkg + ".sig").c_str());
        if (!c.strSign.empty()) {
            ASSERT_TRUE(ScratchDir::Write(pkg + ".sig", c.strSign));
        }
        UpgradeCheckInput in;
        in.strFile = pkg;
        in.strKeyFile = c.strKey;
        // The signature path is set in every case; whether a signature is present depends only on
        // the file having been written above.
        in.strSignFile = pkg + ".sig";
        in.strMD5 = c.strMD5;
        in.bAllowUnverified = c.bAllow;
        EXPECT_EQ(CUpgradeService::CheckPackage(in), c.nResult);
    }
    // A flipped byte against the authenticated digest.
    ASSERT_TRUE(ScratchDir::Write(pkg, flipped));
    UpgradeCheckInput in;
    in.strFile = pkg;
    in.strMD5 = szMD5;
    EXPECT_EQ(CUpgradeService::CheckPackage(in), 2);

    // Where the key file may lie.
    EXPECT_TRUE(CUpgradeService::IsTrustedKeyFile("upgrade.key", prog));
    EXPECT_TRUE(CUpgradeService::IsTrustedKeyFile(prog + "upgrade.key", prog));
    EXPECT_FALSE(CUpgradeService::IsTrustedKeyFile(dir.Path() + "foreign.key", prog));
    EXPECT_FALSE(CUpgradeService::IsTrustedKeyFile("../foreign.key", prog));
    // Mode 0664 lets the group write the key file, which is enough to refuse it. The mode goes
    // back to 0644 before the folder is tried, so that the next refusal can come only from the
    // folder's own 0775.
    chmod((prog + "upgrade.key").c_str(), 0664);
    EXPECT_FALSE(CUpgradeService::IsTrustedKeyFile("upgrade.key", prog));
    chmod((prog + "upgrade.key").c_str(), 0644);
    chmod(prog.c_str(), 0775);
    EXPECT_FALSE(CUpgradeService::IsTrustedKeyFile("upgrade.key", prog));
    chmod(prog.c_str(), 0755);
}

class UpgradeRoadTest : public CoreRoadTest {
protected:
    // Brings up the peer, the core, a logged-in session and the upgrade service, in that order,
    // because each step uses the one before. The served folder is made first since the peer's
    // script names it, but the package files can be added after Start. syscfg is the configuration
    // the core starts with, and fault names the damage the peer does to its 9911 answers.
    void Start(const std::string& syscfg, const std::string& fault = "") {
        m_served = Home() + "served/";
        mkdir(m_served.c_str(), 0755);
        StartPeer("cluster 1\nfunc 9911 files=" + m_served +
                  (fault.empty() ? "" : " fault=" + fault) + "\n");
        StartCore(syscfg);
        m_pSession = NewSession("HQSession");
        ASSERT_NE(m_pSession, nullptr);
        LogIn(m_pSession);
        m_pService = m_core.CreateService(ClientOf(m_pSession), "UpgradeService");
        ASSERT_NE(m_pService, nullptr);
        // Messages from the login are taken and thrown away, so that Count and WaitBody see only
        // what the upgrade run sends.
        Drain();
        m_taken.clear();
    }
    // Waits for the notification whose body holds the text.
    bool WaitBody(const std::string& text, TakenMsg* pOut = nullptr) {
        // The messages taken so far are searched before a new one is waited for, so an earlier
        // match is found as well, and the first one wins. The fresh message is not looked at
        // directly; the next pass finds it in m_taken, where WaitMsg is relied on to record it.
        // Clear m_taken before waiting for the same text from a second run.
        for (int i = 0; i < 50; ++i) {
            for (const TakenMsg& m : m_taken) {
                if (m.strBody.find(text) != std::string::npos) {
                    if (pOut != nullptr) *pOut = m;
                    return true;
                }
            }
            TakenMsg msg;
            if (!WaitMsg(m_pSession, qim::mobile::SMK_JobAnswer, &msg)) return false;
        }
        return false;
    }
    // Counts messages that hold the text, not occurrences within one. Only messages already taken
    // are seen, so wait for the end of the run before relying on the number.
    int Count(const std::string& text) const {
        int n = 0;
        for (const TakenMsg& m : m_taken)
            n += m.strBody.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    // A single-package run of the file.
    void Run(const std::string& name, uint64_t nReqNo) {
        // Option "Param" with 1 names the package directly, and "ExpandParam" 0 leaves out the
        // server query. The ASSERT macros return only from this helper; the calling test goes on
        // and notices through its own waits.
        ASSERT_EQ(m_pService->SetOpt("Param", 1, name.c_str(), "1.0"), 0);
        ASSERT_EQ(m_pService->SetOpt("ExpandParam", 0, 0), 0);
        ASSERT_EQ(m_pService->SendRequest(nReqNo, "", 0), 0);
    }
    std::string Tmp() const { return Home() + "tmp/"; }
    // The notification that ends the run: an error, or the last "UPDS_Done".
    TakenMsg WaitEnd(const char* pszDone = "UpdateState") {
        // Unlike WaitBody this looks only at messages that arrive from now on, so the ending
        // message must not have been taken already. It gives up after 20 messages or a timeout,
        // records a failure and returns the last message it has.
        TakenMsg msg;
        for (int i = 0; i < 20; ++i) {
            if (!WaitMsg(m_pSession, qim::mobile::SMK_JobAnswer, &msg)) break;
            if (msg.nErrType != 0 || msg.strBody.find(pszDone) != std::string::npos) return msg;
        }
        ADD_FAILURE() << "the run did not end";
        return msg;
    }
    // The file names of the 9911 requests the peer received, in order.
    std::vector<std::string> TransferNames() {
        // A body of 74 bytes is the size of one transfer request, and its name field covers bytes
        // 16 to 47. strnlen keeps the read inside those 32 bytes even if no terminator is there. A
        // package of several blocks appears once per block.
        std::vector<std::string> names;
        for (const peer::JournalEntry& e : m_peer.Journal()) {
            if (e.Command() == 9911 && e.body.size() == 74)
                names.emplace_back(e.body.data() + 16, strnlen(e.body.data() + 16, 32));
        }
        return names;
    }

    std::string m_served;
    ISession* m_pSession = nullptr;
    IDataService* m_pService = nullptr;
};

// The whole path of one package without a server list: blocks fetched, progress reported, file
// stored, version recorded. It has neither a key nor an authenticated digest, so it passes only
// because of the opt-out in the configuration.
TEST_F(UpgradeRoadTest, PackageInBlocksInstalledOnlyWhenAllowed) {
    Start("{\"Public\":{\"UpgradeAllowUnverified\":1}}");
    const std::string data = zipmaker::Bytes(130000, 4);
    ASSERT_TRUE(ScratchDir::Write(m_served + "fw.zip", data));
    Run("fw.zip", 901);
    ASSERT_TRUE(WaitBody("UpdateState"));
    EXPECT_EQ(Count("AlreadDownLen"), 3);  // 61,440 + 61,440 + 7,120
    // The progress value is the running sum and not the size of the last block, so the full 130000
    // appears exactly once.
    EXPECT_EQ(Count("\"AlreadDownLen\":130000"), 1);
    EXPECT_EQ(ScratchDir::Read(Tmp() + "fw.zip"), data);
    std::string cache = ScratchDir::Read(Tmp() + "datacache.json");
    EXPECT_NE(cache.find("CurFrameworkVer"), std::string::npos) << cache;
    EXPECT_NE(cache.find("130000"), std::string::npos) << cache;
    // Free for the next request.
    m_taken.clear();
    // The second run would be refused if the first had left the service busy. m_taken was cleared
    // because WaitBody would otherwise be satisfied by the first run's message.
    Run("fw.zip", 902);
    EXPECT_TRUE(WaitBody("UpdateState"));
}

// The same kind of run without the opt-out: all blocks arrive, but nothing vouches for the bytes,
// so the file is deleted, the cache gets no digest and the caller receives an error.
TEST_F(UpgradeRoadTest, UnverifiedPackageRefusedAndDeleted) {
    Start("{\"Public\":{}}");
    ASSERT_TRUE(ScratchDir::Write(m_served + "fw.zip", zipmaker::Bytes(70000, 4)));
    Run("fw.zip", 903);
    TakenMsg msg;
    ASSERT_TRUE(WaitBody("\"FSize\":70000"));
    ASSERT_TRUE(WaitMsg(m_pSession, qim::mobile::SMK_JobAnswer, &msg));
    // Progress messages may still come before the verdict, so up to five more are taken until one
    // carries an error.
    for (int i = 0; i < 5 && msg.nErrType == 0; ++i)
        ASSERT_TRUE(WaitMsg(m_pSession, qim::mobile::SMK_JobAnswer, &msg));
    EXPECT_EQ(msg.nErrType, -1);
    EXPECT_EQ(Count("UpdateState"), 0);
    EXPECT_FALSE(ScratchDir::Exists(Tmp() + "fw.zip"));
    std::string cache = ScratchDir::Read(Tmp() + "datacache.json");
    // A "CurMD5" left in the cache would mark the refused package as installed in later
    // comparisons.
    EXPECT_EQ(cache.find("CurMD5"), std::string::npos) << cache;
    // The run was reset: a new request is accepted.
    EXPECT_EQ(m_pService->SendRequest(904, "", 0), 0);
}

class UpgradeFaultTest : public UpgradeRoadTest,
                         public ::testing::WithParamInterface<const char*> {};

// The opt-out is switched on so that the package check cannot be what fails; the error has to come
// from the damaged answer itself. The last request proves that the run was reset and did not stay
// waiting for another block.
TEST_P(UpgradeFaultTest, DamagedAnswersEndTheRunAndFreeTheService) {
    Start("{\"Public\":{\"UpgradeAllowUnverified\":1}}", GetParam());
    ASSERT_TRUE(ScratchDir::Write(m_served + "fw.zip", zipmaker::Bytes(70000, 4)));
    Run("fw.zip", 905);
    TakenMsg msg;
    bool bError = false;
    for (int i = 0; i < 8 && !bError; ++i) {
        ASSERT_TRUE(WaitMsg(m_pSession, qim::mobile::SMK_JobAnswer, &msg));
        bError = msg.nErrType != 0;
    }
    EXPECT_TRUE(bError);
    EXPECT_EQ(Count("UpdateState"), 0);
    // A return of 0 is the proof that no run is in progress any more; the outcome of this new
    // request does not matter here.
    EXPECT_EQ(m_pService->SendRequest(906, "", 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, UpgradeFaultTest,
                         ::testing::Values("short",    // a head under 22 bytes
                                           "overlong"  // a block claiming more than its body
                                           ));

TEST_F(UpgradeRoadTest, PackageFileThatCannotBeCreatedEndsTheRun) {
    Start("{\"Public\":{\"UpgradeAllowUnverified\":1}}");
    ASSERT_TRUE(ScratchDir::Write(m_served + "fw.zip", zipmaker::Bytes(70000, 4)));
    // A folder (not empty, so not removable as a partial file) where the
    // package file should go.
    mkdir((Tmp() + "fw.zip").c_str(), 0755);
    // The file inside makes removing the folder fail, so the service can neither open the package
    // file nor clear the way for it.
    ASSERT_TRUE(ScratchDir::Write(Tmp() + "fw.zip/keep", "x"));
    Run("fw.zip", 907);
    TakenMsg msg;
    bool bError = false;
    for (int i = 0; i < 8 && !bError; ++i) {
        ASSERT_TRUE(WaitMsg(m_pSession, qim::mobile::SMK_JobAnswer, &msg));
        bError = msg.nErrType != 0;
    }
    EXPECT_EQ(msg.nErrType, -1);
    EXPECT_EQ(Count("UpdateState"), 0);
    EXPECT_EQ(m_pService->SendRequest(908, "", 0), 0);
}

}  // namespace

namespace {

std::string Md5Of(const std::string& data) {
    char szMD5[33];
    clibMD5HexOfBuffer(data.data(), static_cast<int>(data.size()), szMD5);
    return szMD5;
}

// Runs that start from a server query. Each row of rows.txt describes one package, and the
// packages themselves still come through 9911 from the served folder.
class UpgradeListTest : public UpgradeRoadTest {
protected:
    // The peer answering the query from rows and 9911 from "served/".
    void StartList(const std::string& syscfg, const std::string& rows,
                   const std::string& fault = "") {
        m_served = Home() + "served/";
        mkdir(m_served.c_str(), 0755);
        // The path of rows.txt goes into the peer's script, but the rows are read when a query
        // comes in. Tests can therefore start with an empty list, build their packages, and write
        // the real rows with the right digests before calling Query.
        ASSERT_TRUE(ScratchDir::Write(Home() + "rows.txt", rows));
        StartPeer("cluster 1\ncall VersionAdm2:QueryUpgradeInfo rows=" + Home() +
                  "rows.txt\nfunc 9911 files=" + m_served +
                  (fault.empty() ? "" : " fault=" + fault) + "\n");
        StartCore(syscfg);
        m_pSession = NewSession("HQSession");
        ASSERT_NE(m_pSession, nullptr);
        // A keyed session: the key exchange after the checked touch.
        m_pSession->GetNetClient()->Set("EncryptLv", 2);
        LogIn(m_pSession);
        m_pService = m_core.CreateService(ClientOf(m_pSession), "UpgradeService");
        ASSERT_NE(m_pService, nullptr);
        Drain();
        m_taken.clear();
    }
    void Query(uint64_t nReqNo) {
        // An empty name with "Param" 0 asks for the server's list. The version given here reaches
        // the server as "ClientVer", and the last value of "ExpandParam" as "GetFrame", which is 0
        // for an ordinary module list.
        ASSERT_EQ(m_pService->SetOpt("Param", 0, "", "2.5"), 0);
        ASSERT_EQ(m_pService->SetOpt("ExpandParam", 1, 0), 0);
        ASSERT_EQ(m_pService->SendRequest(nReqNo, "", 0), 0);
    }
};

// Three packages show the three outcomes for a target folder: "web" is unpacked, "cfg" is copied
// whole because of its UNZip value 2, and "evil" has a folder that climbs out of the home folder
// and leaves nothing behind. The last one does not stop the run from reaching "AllDone".
TEST_F(UpgradeListTest, ModuleListUnzippedCopiedAndConfinedToTheHomeFolder) {
    StartList("{\"Public\":{\"UpgradeAllowUnverified\":1}}", "");
    ASSERT_TRUE(zipmaker::Make(m_served + "web.zip", {{"index.html", "<p>", 6},
                                                      {"js/a.js", zipmaker::Bytes(90000, 2), 6}}));
    ASSERT_TRUE(zipmaker::Make(m_served + "cfg.zip", {{"c.json", "{}", 0}}));
    ASSERT_TRUE(zipmaker::Make(m_served + "evil.zip", {{"e.txt", "out", 0}}));
    auto md5 = [&](const char* pszName) { return Md5Of(ScratchDir::Read(m_served + pszName)); };
    // The rows are built only now because each digest is taken from the finished zip in the served
    // folder. An empty UNZip field, as for "web", also means unpack.
    const std::string rows = "PKGType=1|PKGName=web|PKGFileName=web.zip|PKGMD5=" + md5("web.zip") +
                             "|UnZipPath=web|PKGSize=0|UpType=1|VersionST=1|URLType=0|UNZip=\n"
                             "PKGType=1|PKGName=cfg|PKGFileName=cfg.zip|PKGMD5=" +
                             md5("cfg.zip") +
                             "|UnZipPath=mods|PKGSize=0|UpType=1|VersionST=1|URLType=0|UNZip=2\n"
                             "PKGType=1|PKGName=evil|PKGFileName=evil.zip|PKGMD5=" +
                             md5("evil.zip") +
                             "|UnZipPath=../x|PKGSize=0|UpType=2|VersionST=1|URLType=0|UNZip=1\n";
    ASSERT_TRUE(ScratchDir::Write(Home() + "rows.txt", rows));
    Query(950);
    ASSERT_TRUE(WaitBody("AllDone"));
    EXPECT_EQ(Count("STRUCT=UPDS_Start"), 1);
    // Done is sent twice: once when the UpType 1 packages are finished, and again with "AllDone"
    // after the UpType 2 package.
    EXPECT_EQ(Count("STRUCT=UPDS_Done"), 2);
    TakenMsg first;
    // All messages are in m_taken by now and the search runs from the start, so this picks the
    // first of the two. Its package list already names all three files, including the one of
    // UpType 2.
    ASSERT_TRUE(WaitBody("STRUCT=UPDS_Done", &first));
    EXPECT_NE(first.strBody.find("web.zip,cfg.zip,evil.zip,"), std::string::npos);
    EXPECT_EQ(ScratchDir::Read(Home() + "web/js/a.js"), zipmaker::Bytes(90000, 2));
    EXPECT_EQ(ScratchDir::Read(Home() + "web/index.html"), "<p>");
    EXPECT_EQ(ScratchDir::Read(Home() + "mods/cfg.zip"), ScratchDir::Read(m_served + "cfg.zip"));
    EXPECT_NE(ScratchDir::Read(Home() + "mods/loadsetting.json").find("\"CurUseName\""),
              std::string::npos);
    // Nothing of the package whose folder climbs out.
    EXPECT_FALSE(ScratchDir::Exists(Home() + "../x/e.txt"));
    EXPECT_FALSE(ScratchDir::Exists(Home() + "x/e.txt"));
    const std::string cache = ScratchDir::Read(Home() + "tmp/datacache.json");
    EXPECT_NE(cache.find(md5("web.zip")), std::string::npos) << cache;
    // The query's fields.
    std::vector<peer::JournalRow> asked = m_peer.Rows();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().Get("ClientVer"), "2.5");
    EXPECT_EQ(asked.back().Get("GetFrame"), "0");
    EXPECT_EQ(asked.back().Get("ClientType"), "0");
}

// Without the opt-out, the digests of a query answer received on a
// verified, keyed session vouch for the packages; a package whose bytes
// differ from its digest is refused, deleted, and nothing of it installed.
TEST_F(UpgradeListTest, AuthenticatedDigestInstallsAndAFlippedByteIsRefused) {
    StartList("{\"Public\":{}}", "");
    int nSecured = 0;
    m_pSession->GetNetClient()->Get("Secured", &nSecured);
    // Checked first, because on a session that is not secured the listed digests would not count
    // and the good package would be refused for a reason this test is not about.
    ASSERT_EQ(nSecured, 1) << "the test session is not verified and keyed";
    ASSERT_TRUE(zipmaker::Make(m_served + "good.zip", {{"g.txt", "good", 0}}));
    ASSERT_TRUE(zipmaker::Make(m_served + "bad.zip", {{"b.txt", "bad", 0}}));
    std::string bad = ScratchDir::Read(m_served + "bad.zip");
    const std::string badMD5 = Md5Of(bad);
    // The digest was taken a step earlier from the unchanged file, so the list and the served
    // bytes now disagree by one bit while the length stays the same.
    bad[bad.size() / 2] ^= 1;  // served bytes that differ from the listed digest
    ASSERT_TRUE(ScratchDir::Write(m_served + "bad.zip", bad));
    const std::string rows = "PKGType=1|PKGName=good|PKGFileName=good.zip|PKGMD5=" +
                             Md5Of(ScratchDir::Read(m_served + "good.zip")) +
                             "|UnZipPath=g|PKGSize=0|UpType=1|VersionST=1|URLType=0|UNZip=1\n"
                             "PKGType=1|PKGName=bad|PKGFileName=bad.zip|PKGMD5=" +
                             badMD5 +
                             "|UnZipPath=b|PKGSize=0|UpType=1|VersionST=1|URLType=0|UNZip=1\n";
    ASSERT_TRUE(ScratchDir::Write(Home() + "rows.txt", rows));
    Query(955);
    TakenMsg msg;
    bool bError = false;
    // The run ends in an error and "AllDone" never comes, so the loop waits for the first message
    // with an error type and steps over the good package's progress.
    for (int i = 0; i < 10 && !bError; ++i) {
        ASSERT_TRUE(WaitMsg(m_pSession, qim::mobile::SMK_JobAnswer, &msg));
        bError = msg.nErrType != 0;
    }
    EXPECT_EQ(msg.nErrType, -1);
    // The good package comes first in the list and is complete before the bad one fails; a later
    // refusal does not undo it.
    EXPECT_EQ(ScratchDir::Read(Home() + "g/g.txt"), "good");
    EXPECT_FALSE(ScratchDir::Exists(Home() + "b/b.txt"));
    EXPECT_FALSE(ScratchDir::Exists(Home() + "tmp/bad.zip"));
    const std::string cache = ScratchDir::Read(Home() + "tmp/datacache.json");
    // "CurMD5" only for the package installed.
    const size_t nFirst = cache.find("\"CurMD5\"");
    EXPECT_NE(nFirst, std::string::npos) << cache;
    // The second search starts one character after the first hit, so together the two prove
    // exactly one "CurMD5" in the file.
    EXPECT_EQ(cache.find("\"CurMD5\"", nFirst + 1), std::string::npos) << cache;
    EXPECT_EQ(Count("AllDone"), 0);
    // The run ended and was reset.
    EXPECT_EQ(m_pService->SendRequest(956, "", 0), 0);
}

// A partial file of 122,880 bytes from an earlier run: continued at that
// offset of the reopened file when the stored "Hash" is the listed MD5,
// fetched again from 0 otherwise; the package installs whole either way.
class UpgradeResumeTest : public UpgradeListTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UpgradeResumeTest, PartialFileContinuedOnlyForTheSameDigest) {
    const bool bSame = GetParam();
    const std::string data = zipmaker::Bytes(200000, 6);
    std::string zip;
    // The package, the partial file and the cache must all exist before StartList, which needs the
    // digest for its rows and starts the core on this home folder. StartList makes the served
    // folder again; that call fails because it is there, and its result is ignored.
    mkdir((Home() + "served").c_str(), 0755);
    ASSERT_TRUE(zipmaker::Make(Home() + "served/res.zip", {{"r.bin", data, 0}}));
    zip = ScratchDir::Read(Home() + "served/res.zip");
    const std::string md5 = Md5Of(zip);
    mkdir((Home() + "tmp").c_str(), 0755);
    // 122880 bytes are exactly two blocks of 61440, and \"AlreadyDownLen\" in the cache says the
    // same. Only \"Hash\" differs between the two parameter values, so it alone decides between
    // continuing and starting over.
    ASSERT_TRUE(ScratchDir::Write(Home() + "tmp/res.zip", zip.substr(0, 122880)));
    ASSERT_TRUE(ScratchDir::Write(Home() + "tmp/datacache.json",
                                  "{\"Upgrade\":{\"res\":{\"AlreadyDownLen\":122880,\"FileLen\":" +
                                      std::to_string(zip.size()) + ",\"Hash\":\"" +
                                      (bSame ? md5 : std::string(32, 'A')) + "\"}}}"));
    StartList("{\"Public\":{}}", "PKGType=1|PKGName=res|PKGFileName=res.zip|PKGMD5=" + md5 +
                                     "|UnZipPath=res|PKGSize=" + std::to_string(zip.size()) +
                                     "|UpType=1|VersionST=1|URLType=0|UNZip=1\n");
    Query(970);
    ASSERT_TRUE(WaitBody("AllDone"));
    std::vector<uint32_t> offsets;
    for (const peer::JournalEntry& e : m_peer.Journal()) {
        if (e.Command() == 9911 && e.body.size() == 74) {
            const auto* p = reinterpret_cast<const uint8_t*>(e.body.data()) + 48;
            // The offset is put together low byte first. The top byte is cast to unsigned before
            // its shift, as shifting it as an int could reach the sign bit.
            offsets.push_back(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
        }
    }
    ASSERT_FALSE(offsets.empty());
    EXPECT_EQ(offsets.front(), bSame ? 122880u : 0u);
    // The entry is stored without compression, so the zip is slightly larger than 200000 bytes.
    // From 122880 the rest takes one full block and one short one; from 0 it takes three full
    // blocks, 184320 bytes, and a short fourth.
    EXPECT_EQ(offsets.size(), bSame ? 2u : 4u);
    EXPECT_EQ(ScratchDir::Read(Home() + "res/r.bin"), data);
}

INSTANTIATE_TEST_SUITE_P(Hash, UpgradeResumeTest, ::testing::Values(true, false));

// An HTTP package on a keyed session: with the server's ETag taking the
// place of the listed MD5 (the default) nothing vouches for the bytes and
// the package is refused; with "HttpDownNoUserETag" the listed MD5 stays
// and the package installs.
class UpgradeHttpTest : public UpgradeListTest, public ::testing::WithParamInterface<bool> {};

// The listed MD5 is right in both runs and so are the served bytes. What changes is whether that
// MD5 survives the HTTP answer or gives way to the ETag, and this session has neither a signing
// key nor the opt-out to fall back on.
TEST_P(UpgradeHttpTest, InstalledOnlyWithTheListedDigest) {
    const bool bNoETag = GetParam();
    ScratchDir files;
    ASSERT_TRUE(zipmaker::Make(files.Path() + "h.zip", {{"h.bin", zipmaker::Bytes(90000, 9), 0}}));
    const std::string zip = ScratchDir::Read(files.Path() + "h.zip");
    HttpPeer http;
    ASSERT_TRUE(http.Start({"files=" + files.Path()}));
    const std::string url = "http://127.0.0.1:" + std::to_string(http.Port(0)) + "/files/h.zip";
    StartList(bNoETag ? "{\"Public\":{\"HttpDownNoUserETag\":1}}" : "{\"Public\":{}}",
              "PKGType=1|PKGName=h|PKGFileName=" + url + "|PKGMD5=" + Md5Of(zip) +
                  "|UnZipPath=h|PKGSize=0|UpType=1|VersionST=1|URLType=2|UNZip=1\n");
    Query(980);
    TakenMsg msg;
    bool bEnd = false;
    // Either ending is accepted here, an error or \"AllDone\", so the branch below can say which
    // one belongs to which setting.
    for (int i = 0; i < 12 && !bEnd; ++i) {
        ASSERT_TRUE(WaitMsg(m_pSession, qim::mobile::SMK_JobAnswer, &msg));
        bEnd = msg.nErrType != 0 || msg.strBody.find("AllDone") != std::string::npos;
    }
    ASSERT_TRUE(bEnd);
    if (bNoETag) {
        EXPECT_EQ(msg.nErrType, 0);
        EXPECT_EQ(ScratchDir::Read(Home() + "h/h.bin"), zipmaker::Bytes(90000, 9));
    } else {
        EXPECT_EQ(msg.nErrType, -1);
        EXPECT_FALSE(ScratchDir::Exists(Home() + "h/h.bin"));
        EXPECT_FALSE(ScratchDir::Exists(Home() + "tmp/h.zip"));
    }
    EXPECT_EQ(m_pService->SendRequest(981, "", 0), 0);
}

INSTANTIATE_TEST_SUITE_P(ETag, UpgradeHttpTest, ::testing::Values(true, false));

// Without the query, "upgrade.json" is fetched first and names, per
// device, the packages; those already installed with the listed digest are
// not fetched again, and a list without this device is an error.
TEST_F(UpgradeListTest, OldModeFetchesTheListAndInstallsWhatChanged) {
    // The cache is written before the core starts, with \"same\" as a finished package: digest ABC
    // and 3 of 3 bytes.
    mkdir((Home() + "tmp").c_str(), 0755);
    ASSERT_TRUE(ScratchDir::Write(Home() + "tmp/datacache.json",
                                  "{\"Upgrade\":{\"same\":{\"CurMD5\":\"ABC\",\"FileLen\":3,"
                                  "\"AlreadyDownLen\":3}}}"));
    StartList("{\"Public\":{\"UpgradeAllowUnverified\":1,\"DeviceName\":\"QIMT\"}}", "");
    ASSERT_TRUE(zipmaker::Make(m_served + "web.zip", {{"index.html", "<p>", 6}}));
    ASSERT_TRUE(ScratchDir::Write(m_served + "b.json", "{}"));
    // Builds one entry of the list with the field names of upgrade.json, which differ from those
    // of the query rows: \"MD5\", \"FName\" and \"UPType\".
    auto item = [](const std::string& md5, const char* pszFile, const char* pszPath, int nUp) {
        return "{\"MD5\":\"" + md5 + "\",\"FName\":\"" + pszFile + "\",\"UnZipPath\":\"" + pszPath +
               "\",\"UPType\":" + std::to_string(nUp) + "}";
    };
    // \"b\" stands first with UPType 2, so that sorting shows in the result, and \"same\" gives
    // its digest in lower case, so that it matches the cached ABC only if case is ignored. The
    // entry under \"OTHER\" belongs to another device than the configured QIMT and must not be
    // fetched.
    ASSERT_TRUE(ScratchDir::Write(
        m_served + "upgrade.json",
        "{\"OTHER\":{\"SubMM\":{\"x\":" + item("00", "x.zip", "", 1) +
            "}},\"QIMT\":{\"SubMM\":{\"b\":" + item("11", "b.json", "", 2) +
            ",\"same\":" + item("abc", "same.zip", "", 1) + ",\"web\":" +
            item(Md5Of(ScratchDir::Read(m_served + "web.zip")), "web.zip", "web", 1) + "}}}"));
    // With \"ExpandParam\" 0 and no package named through \"Param\", the service falls back to
    // fetching the list file itself.
    ASSERT_EQ(m_pService->SetOpt("ExpandParam", 0, 0), 0);
    ASSERT_EQ(m_pService->SendRequest(970, "", 0), 0);
    TakenMsg done;
    ASSERT_TRUE(WaitBody("AllDone", &done));
    // UpType 1 first; the unchanged package is left out.
    EXPECT_NE(done.strBody.find("web.zip,b.json,"), std::string::npos) << done.strBody;
    EXPECT_EQ(done.strBody.find("same.zip"), std::string::npos);
    EXPECT_EQ(ScratchDir::Read(Home() + "web/index.html"), "<p>");
    EXPECT_TRUE(ScratchDir::Exists(Home() + "tmp/upgrade.json"));
    EXPECT_FALSE(ScratchDir::Exists(Home() + "x.zip"));

    // A list that does not name this device.
    ASSERT_TRUE(ScratchDir::Write(m_served + "upgrade.json",
                                  "{\"OTHER\":{\"SubMM\":{\"x\":" + item("00", "x.zip", "", 1) +
                                      "}},\"QIMT\":{\"SubMM\":{}}}"));
    // Without this the \"AllDone\" of the first run would still be counted at the end. The options
    // are not set again; the service keeps them from one request to the next.
    m_taken.clear();
    ASSERT_EQ(m_pService->SendRequest(971, "", 0), 0);
    TakenMsg msg;
    // Progress of the list's own download comes first.
    for (int i = 0; i < 8 && msg.nErrType == 0; ++i)
        ASSERT_TRUE(WaitMsg(m_pSession, qim::mobile::SMK_JobAnswer, &msg));
    // QIMT is present in the second list, but with an empty \"SubMM\", and that is already enough
    // for the error.
    EXPECT_EQ(msg.nErrType, -1);
    EXPECT_NE(msg.strErrInfo.find("\xc9\xe8\xb1\xb8"), std::string::npos);  // "device ..."
    EXPECT_EQ(Count("AllDone"), 0);
    // The service is free again.
    EXPECT_EQ(m_pService->SendRequest(972, "", 0), 0);
}

TEST_F(UpgradeListTest, QueryRefusedAndEmptyLists) {
    // 31 known packages: the query trims them to the 30 newest and lists those.
    mkdir((Home() + "tmp").c_str(), 0755);
    std::string cache = "{\"Upgrade\":{";
    std::string expected;
    // Times run from 10 to 310, so m1 is the oldest and the one to be trimmed. Each later member
    // is put in front of expected, which gives m31 first and m2 last, the newest-first order the
    // trimming leaves behind.
    for (int i = 1; i <= 31; ++i) {
        cache += (i > 1 ? "," : "") + std::string("\"m") + std::to_string(i) +
                 "\":{\"CurMD5\":\"H" + std::to_string(i) + "\",\"DownCPLTime\":\"" +
                 std::to_string(i * 10) + "\"}";
        if (i > 1) expected = "m" + std::to_string(i) + ",H" + std::to_string(i) + ";" + expected;
    }
    ASSERT_TRUE(ScratchDir::Write(Home() + "tmp/datacache.json", cache + "}}"));
    StartList("{\"Public\":{}}", "return=-7;no upgrade for you\n");
    Query(960);
    TakenMsg msg;
    ASSERT_TRUE(WaitMsg(m_pSession, qim::mobile::SMK_JobAnswer, &msg));
    EXPECT_EQ(msg.nErrType, -7);
    EXPECT_EQ(msg.strErrInfo, "no upgrade for you");  // the server's own words
    std::vector<peer::JournalRow> asked = m_peer.Rows();
    ASSERT_FALSE(asked.empty());
    // The list sent with the query is taken after the trimming. The digests are still in it
    // although no package files exist, since these old times are far outside the range in which a
    // lost file is forgotten.
    EXPECT_EQ(asked.back().Get("ModuleInfo"), expected);
    EXPECT_EQ(ScratchDir::Read(Home() + "tmp/datacache.json").find("\"m1\""), std::string::npos);
    // A long message is cut to 127 bytes between two characters; a refusal
    // without one gets the general text.
    std::string wide;
    // 70 characters of two bytes each make 140 bytes, clearly over the limit of 127.
    for (int i = 0; i < 70; ++i)
        wide += "\xd6\xd0";
    struct Refusal {
        std::string message;
        int nReturn;
        std::string expected;
    } const refusals[] = {
        {"x" + wide, -8, "x" + wide.substr(0, 126)},
        {"", -9, "\xce\xc4\xbc\xfe\xcf\xc2\xd4\xd8\xca\xa7\xb0\xdc"},  // download failed
    };
    uint64_t nReqNo = 962;
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.nReturn);
        ASSERT_TRUE(ScratchDir::Write(Home() + "rows.txt",
                                      "return=" + std::to_string(r.nReturn) +
                                          (r.message.empty() ? "" : ";" + r.message) + "\n"));
        Query(nReqNo++);
        ASSERT_TRUE(WaitMsg(m_pSession, qim::mobile::SMK_JobAnswer, &msg));
        // The server's own return value is passed on as the error type, not replaced by the
        // general -1.
        EXPECT_EQ(msg.nErrType, r.nReturn);
        EXPECT_EQ(msg.strErrInfo, r.expected);
    }
    // An empty list: no start, one done with nothing in it.
    ASSERT_TRUE(ScratchDir::Write(Home() + "rows.txt", ""));
    m_taken.clear();
    Query(961);
    ASSERT_TRUE(WaitBody("STRUCT=UPDS_Done"));
    EXPECT_EQ(Count("STRUCT=UPDS_Start"), 0);
}

// Keys of "Public"/"UpgradeSignKey" are looked for in a folder of the
// test's own for the life of the object.
class KeyFolder {
public:
    // The key folder is one setting for the whole class CUpgradeService, so two of these objects
    // must not be alive at once. Create it before the request whose check needs the key. The
    // destructor body runs before m_dir is destroyed, so the setting is taken back while the
    // folder still exists.
    KeyFolder() { CUpgradeService::SetKeyFolder(m_dir.Path().c_str()); }
    ~KeyFolder() { CUpgradeService::SetKeyFolder(""); }
    std::string Path() const { return m_dir.Path(); }

private:
    ScratchDir m_dir;
};

// A package named by the caller, whose digest comes only with the transfer:
// with a signing key set, its ".sig" is fetched the same way and decides,
// whatever digest the transfer's head carries.
struct SignedCase {
    // Also becomes the name of the test case, with other characters turned into underscores, so it
    // must stay unique after that change.
    const char* pszWhat;
    const char* pszFault;  // quote_peer's 9911 fault
    const char* pszSign;   // "good", "other" (a signature of other bytes), "none"
    bool bInstalls;
    // The default lets most cases leave the name out; only the case about the length of the name
    // sets it.
    const char* pszName = "fw.zip";
};

class UpgradeSignedTest : public UpgradeRoadTest,
                          public ::testing::WithParamInterface<SignedCase> {};

// The configuration has a key and no opt-out, so the only way to an install is a valid signature.
// The fault \"md5\" damages just the digest in the head and must not matter, while \"flip\"
// changes the package and must be caught.
TEST_P(UpgradeSignedTest, SignatureFetchedWithThePackageDecides) {
    const SignedCase& c = GetParam();
    KeyFolder keys;
    SignKey key;
    ASSERT_TRUE(key.Make(keys.Path() + "upgrade.key"));
    Start("{\"Public\":{\"UpgradeSignKey\":\"upgrade.key\"}}", c.pszFault);
    const std::string name = c.pszName;
    const std::string data = zipmaker::Bytes(70000, 5);
    ASSERT_TRUE(ScratchDir::Write(m_served + name, data));
    if (std::strcmp(c.pszSign, "none") != 0) {
        ASSERT_TRUE(
            ScratchDir::Write(m_served + name + ".sig",
                              key.Sign(std::strcmp(c.pszSign, "good") == 0 ? data : data + "x")));
    }
    Run(name, 910);
    TakenMsg end = WaitEnd();
    const std::vector<std::string> names = TransferNames();
    ASSERT_FALSE(names.empty());
    // A ".sig" name longer than the request's name field is never asked
    // for (cut short, it would name another file).
    const bool bSigFits = name.size() + 4 <= 31;
    // 70000 bytes are one block of 61440 and one of 8560. The signature is asked for only after
    // the package is complete, so it must be the last name.
    EXPECT_EQ(names.size(), bSigFits ? 3u : 2u);  // two blocks, then the ".sig"
    EXPECT_EQ(names.back(), bSigFits ? name + ".sig" : name);
    const std::string cache = ScratchDir::Read(Tmp() + "datacache.json");
    if (c.bInstalls) {
        EXPECT_EQ(end.nErrType, 0);
        EXPECT_EQ(ScratchDir::Read(Tmp() + name), data);
        EXPECT_NE(cache.find("CurFrameworkVer"), std::string::npos) << cache;
    } else {
        EXPECT_EQ(end.nErrType, -1);
        EXPECT_FALSE(ScratchDir::Exists(Tmp() + name));
        EXPECT_EQ(cache.find("CurMD5"), std::string::npos) << cache;
    }
    // The fetched signature file is removed after the check, whichever way it went.
    EXPECT_FALSE(ScratchDir::Exists(Tmp() + name + ".sig"));
    EXPECT_EQ(m_pService->SendRequest(911, "", 0), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, UpgradeSignedTest,
    ::testing::Values(SignedCase{"good", "", "good", true},
                      SignedCase{"wrong digest in the head", "md5", "good", true},
                      SignedCase{"a flipped byte", "flip", "good", false},
                      SignedCase{"signature of other bytes", "", "other", false},
                      SignedCase{"no signature", "", "none", false},
                      SignedCase{"a name too long for its signature", "", "good", false,
                                 "a-package-named-in-31-chars.zip"}),
    [](const ::testing::TestParamInfo<SignedCase>& info) {
        std::string name = info.param.pszWhat;
        // GoogleTest allows only letters, digits and underscores in the name of a parameterised
        // case.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// An HTTP package whose ETag took the place of its digest: its signature,
// fetched from the same server, vouches for it.
TEST_F(UpgradeListTest, HttpPackageInstalledWithItsSignature) {
    // The listed digest is replaced by the ETag here, as \"HttpDownNoUserETag\" is not set, and
    // there is no opt-out either. The install therefore rests on the signature, which is served
    // under the package's URL with \".sig\" added.
    KeyFolder keys;
    SignKey key;
    ASSERT_TRUE(key.Make(keys.Path() + "upgrade.key"));
    ScratchDir files;
    ASSERT_TRUE(zipmaker::Make(files.Path() + "s.zip", {{"s.bin", zipmaker::Bytes(90000, 3), 0}}));
    const std::string zip = ScratchDir::Read(files.Path() + "s.zip");
    ASSERT_TRUE(ScratchDir::Write(files.Path() + "s.zip.sig", key.Sign(zip)));
    HttpPeer http;
    ASSERT_TRUE(http.Start({"files=" + files.Path()}));
    const std::string url = "http://127.0.0.1:" + std::to_string(http.Port(0)) + "/files/s.zip";
    StartList("{\"Public\":{\"UpgradeSignKey\":\"upgrade.key\"}}",
              "PKGType=1|PKGName=s|PKGFileName=" + url + "|PKGMD5=" + Md5Of(zip) +
                  "|UnZipPath=s|PKGSize=0|UpType=1|VersionST=1|URLType=2|UNZip=1\n");
    Query(982);
    TakenMsg end = WaitEnd("AllDone");
    EXPECT_EQ(end.nErrType, 0);
    EXPECT_EQ(ScratchDir::Read(Home() + "s/s.bin"), zipmaker::Bytes(90000, 3));
    EXPECT_FALSE(ScratchDir::Exists(Tmp() + "s.zip.sig"));
}

// A package of a queried list kept in a server folder: the download lands
// under its last name component, and that file is what the listed digest
// is checked against. The digest of the transfer's head counts for nothing;
// a flipped byte is caught.
class UpgradeTransferFaultTest : public UpgradeListTest,
                                 public ::testing::WithParamInterface<const char*> {};

// The three faults separate what counts from what does not: with none, or with a wrong digest in
// the transfer's head, the package installs, since the MD5 from the list is the one compared. With
// a flipped byte that same MD5 no longer matches.
TEST_P(UpgradeTransferFaultTest, ListedDigestDecidesForAPackageInAFolder) {
    const std::string fault = GetParam();
    StartList("{\"Public\":{}}", "", fault);
    // StartList has just made the served folder, and mkdir creates one level at a time, hence the
    // two calls in this order.
    mkdir((m_served + "pkgs").c_str(), 0755);
    mkdir((m_served + "pkgs/v2").c_str(), 0755);
    const std::string content = zipmaker::Bytes(100000, 7);
    ASSERT_TRUE(zipmaker::Make(m_served + "pkgs/v2/mod.zip", {{"m.bin", content, 0}}));
    const std::string md5 = Md5Of(ScratchDir::Read(m_served + "pkgs/v2/mod.zip"));
    ASSERT_TRUE(ScratchDir::Write(
        Home() + "rows.txt", "PKGType=1|PKGName=mod|PKGFileName=pkgs/v2/mod.zip|PKGMD5=" + md5 +
                                 "|UnZipPath=mod|PKGSize=0|UpType=1|VersionST=1|URLType=0|"
                                 "UNZip=1\n"));
    Query(985);
    TakenMsg end = WaitEnd("AllDone");
    const std::string cache = ScratchDir::Read(Tmp() + "datacache.json");
    if (fault != "flip") {
        EXPECT_EQ(end.nErrType, 0);
        EXPECT_EQ(ScratchDir::Read(Home() + "mod/m.bin"), content);
        EXPECT_NE(cache.find("\"CurMD5\""), std::string::npos) << cache;
        // The downloaded package stays in the temporary folder after the install, under
        // \"mod.zip\" alone. No copy of the server's folders is made there, as the check on
        // \"pkgs\" below confirms.
        EXPECT_TRUE(ScratchDir::Exists(Tmp() + "mod.zip"));
    } else {
        EXPECT_EQ(end.nErrType, -1);
        EXPECT_FALSE(ScratchDir::Exists(Home() + "mod/m.bin"));
        EXPECT_FALSE(ScratchDir::Exists(Tmp() + "mod.zip"));
        EXPECT_EQ(cache.find("\"CurMD5\""), std::string::npos) << cache;
    }
    EXPECT_FALSE(ScratchDir::Exists(Tmp() + "pkgs"));
    EXPECT_EQ(m_pService->SendRequest(986, "", 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, UpgradeTransferFaultTest, ::testing::Values("", "md5", "flip"));

// With the frame flag, the framework row (VersionST 2, PKGType 0) is
// fetched alone, wherever the server lists it, and completes the run with
// its version recorded.
TEST_F(UpgradeListTest, FrameworkRowDownloadedAlone) {
    StartList("{\"Public\":{}}", "");
    const std::string fw = zipmaker::Bytes(70000, 8);
    ASSERT_TRUE(ScratchDir::Write(m_served + "fw.bin", fw));
    ASSERT_TRUE(zipmaker::Make(m_served + "web.zip", {{"index.html", "<p>", 6}}));
    // The common end of the two module rows; each row supplies the part up to its digest. They
    // stand before and after the framework row, so taking simply the first or the last row would
    // fetch the wrong file.
    const std::string web = "|UnZipPath=web|PKGSize=0|UpType=1|VersionST=1|URLType=0|UNZip=1\n";
    ASSERT_TRUE(
        ScratchDir::Write(Home() + "rows.txt",
                          "PKGType=1|PKGName=web|PKGFileName=web.zip|PKGMD5=" +
                              Md5Of(ScratchDir::Read(m_served + "web.zip")) + web +
                              "PKGType=0|PKGName=QIMFW|PKGFileName=fw.bin|PKGMD5=" + Md5Of(fw) +
                              "|UnZipPath=|PKGSize=70000|UpType=1|VersionST=2|URLType=0|UNZip=1\n"
                              "PKGType=1|PKGName=web2|PKGFileName=web.zip|PKGMD5=00" +
                              web));
    ASSERT_EQ(m_pService->SetOpt("Param", 0, "", "2.5"), 0);
    // The second value, 1, is the frame flag. It reaches the server as \"GetFrame\" and makes the
    // service pick the framework row out of the answer.
    ASSERT_EQ(m_pService->SetOpt("ExpandParam", 1, 1), 0);
    ASSERT_EQ(m_pService->SendRequest(987, "", 0), 0);
    // A framework run ends with the plain \"UpdateState\" message, and neither \"UPDS_Start\" nor
    // \"AllDone\" is sent, so the default text of WaitEnd is the right one here.
    TakenMsg end = WaitEnd();
    EXPECT_EQ(end.nErrType, 0);
    EXPECT_NE(end.strBody.find("\"PkgList\":\"fw.bin,\""), std::string::npos) << end.strBody;
    EXPECT_EQ(Count("AllDone"), 0);
    EXPECT_EQ(Count("STRUCT=UPDS_Start"), 0);
    for (const std::string& name : TransferNames())
        EXPECT_EQ(name, "fw.bin");
    EXPECT_FALSE(ScratchDir::Exists(Home() + "web/index.html"));
    CCfgJson cache(CfgType_Json, (Tmp() + "datacache.json").c_str(), false, false);
    char sz[64];
    // The version recorded for the framework is the MD5 of its file, kept under the row's package
    // name.
    EXPECT_EQ(
        std::string(cache.GetString("Upgrade/QIMFW", "CurFrameworkVer", sz, sizeof(sz), -1, FALSE)),
        Md5Of(fw));
    std::vector<peer::JournalRow> asked = m_peer.Rows();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().Get("GetFrame"), "1");
    EXPECT_EQ(m_pService->SendRequest(988, "", 0), 0);
}

// A list that starts with a package of UpType 2: the caller is told it is
// done before anything is fetched; "AllDone" follows the last package.
TEST_F(UpgradeListTest, FirstPackageOfUpTypeTwoReportsDoneBeforeAnyDownload) {
    StartList("{\"Public\":{}}", "");
    ASSERT_TRUE(zipmaker::Make(m_served + "a.zip", {{"a.txt", "a", 0}}));
    ASSERT_TRUE(zipmaker::Make(m_served + "b.zip", {{"b.txt", "b", 0}}));
    // Both rows have UpType 2, so no package of UpType 1 is there to be waited for and the first
    // Done can be sent at once.
    auto row = [&](const char* pszName) {
        return std::string("PKGType=1|PKGName=") + pszName + "|PKGFileName=" + pszName +
               ".zip|PKGMD5=" + Md5Of(ScratchDir::Read(m_served + pszName + ".zip")) +
               "|UnZipPath=late|PKGSize=0|UpType=2|VersionST=1|URLType=0|UNZip=1\n";
    };
    ASSERT_TRUE(ScratchDir::Write(Home() + "rows.txt", row("a") + row("b")));
    Query(989);
    TakenMsg end = WaitEnd("AllDone");
    EXPECT_EQ(end.nErrType, 0);
    EXPECT_NE(end.strBody.find("\"UpdateState\":1"), std::string::npos) << end.strBody;
    // The size of m_taken stands for \"not found\". The loop runs backwards and overwrites each
    // index on a match, so both end up at the first message of their kind.
    size_t nDone = m_taken.size(), nProgress = m_taken.size();
    for (size_t i = m_taken.size(); i-- > 0;) {
        if (m_taken[i].strBody.find("STRUCT=UPDS_Done") != std::string::npos) nDone = i;
        if (m_taken[i].strBody.find("STRUCT=UPDS_progress") != std::string::npos) nProgress = i;
    }
    ASSERT_LT(nDone, m_taken.size());
    EXPECT_LT(nDone, nProgress);
    // The early Done carries state 0 and no \"AllDone\"; the one that ends the run carries state
    // 1.
    EXPECT_NE(m_taken[nDone].strBody.find("\"UpdateState\":0"), std::string::npos);
    EXPECT_EQ(m_taken[nDone].strBody.find("AllDone"), std::string::npos);
    EXPECT_EQ(Count("STRUCT=UPDS_Done"), 2);
    EXPECT_EQ(ScratchDir::Read(Home() + "late/b.txt"), "b");
}

// A package whose name holds "verav" gives the engine the configuration
// it unpacked, at once.
TEST_F(UpgradeListTest, VeravPackageGivesTheEngineItsReloadedConfiguration) {
    // The package name is written \"Verav-Hosts\" with a capital, so the match on \"verav\" has to
    // ignore case. The engine must show the new configuration by the end of the run, without a new
    // session or a restart.
    StartList("{\"Public\":{}}", "");
    std::string xml = VeravText();
    const std::string cluster = "<Cluster ID=\"1\">";
    ASSERT_NE(xml.find(cluster), std::string::npos);
    // Adding just a name to cluster 1 leaves the rest of the configuration as it was and gives a
    // value that can be seen from outside the engine.
    xml.replace(xml.find(cluster), cluster.size(), "<Cluster ID=\"1\" Name=\"reloaded\">");
    ASSERT_TRUE(zipmaker::Make(m_served + "hosts.zip", {{"verav.xml", xml, 6}}));
    ASSERT_TRUE(ScratchDir::Write(Home() + "rows.txt",
                                  "PKGType=1|PKGName=Verav-Hosts|PKGFileName=hosts.zip|PKGMD5=" +
                                      Md5Of(ScratchDir::Read(m_served + "hosts.zip")) +
                                      "|UnZipPath=syscfg|PKGSize=0|UpType=1|VersionST=1|URLType=0|"
                                      "UNZip=1\n"));
    auto* pFacade = static_cast<qim::verav::Engine*>(m_pSession->GetEngine());
    ASSERT_NE(pFacade, nullptr);
    CTACluster* pBefore = pFacade->GetEngine()->FindCluster(1);
    ASSERT_NE(pBefore, nullptr);
    // Makes sure the name is not there beforehand, so that finding it later can only come from the
    // reload.
    EXPECT_STRNE(pBefore->m_strName.Str(), "reloaded");
    Query(990);
    TakenMsg end = WaitEnd("AllDone");
    EXPECT_EQ(end.nErrType, 0);
    EXPECT_EQ(ScratchDir::Read(Home() + "syscfg/verav.xml"), xml);
    // The cluster is looked up again because a reload may replace the object; pBefore should not
    // be used past this point.
    CTACluster* pAfter = pFacade->GetEngine()->FindCluster(1);
    ASSERT_NE(pAfter, nullptr);
    EXPECT_STREQ(pAfter->m_strName.Str(), "reloaded");
}

}  // namespace
