// trading_peer's login and calls over loopback, spoken to with the peers'
// own family-14 frames and IX data sets written with the fixture
// dictionaries: the login of 3006 with its protected fields (the account from a file
// only its owner can reach, or refused with the reason), the dictionary
// information of 3007 and the pieces of 3014, the simple and function calls
// with the paged query, the password change and the errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "data/ix/IXCodec.h"
#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"
#include "tests/peers/common/TagArea.h"
#include "tests/peers/common/TradingClient.h"
#include "tests/peers/trading_peer/TradingPeerCalls.h"
#include "tests/peers/trading_peer/TradingPeerData.h"
#include "tests/peers/trading_peer/TradingPeerMix.h"
#include "tests/peers/trading_peer/TradingPeerTestSets.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TradingPeer.h"

namespace {

using namespace tradingpeer;
using namespace tradingpeer_test;
using peer::TradingAnswer;
using peer::TradingClient;

// Each dictionary is loaded on first use and kept for the whole run. The returned references stay
// good because a std::map does not move its entries when others are added. A failed load is
// recorded as a test failure, and as long as pDict is still null the next call tries again.
const PeerDict& Fixture(const char* pszName) {
    static std::map<std::string, PeerDict> s_dicts;
    PeerDict& dict = s_dicts[pszName];
    if (!dict.pDict) {
        EXPECT_TRUE(LoadPeerDict(std::string(QIM_PEER_FIXTURES "/") + pszName, &dict));
    }
    return dict;
}
const PeerDict& TableDict() {
    return Fixture("trading_dict.xml");
}
// Used for the login and, in FunctionCall, for simple calls of type 0; function calls of type 0
// read with TableDict instead.
const PeerDict& LoginDict() {
    return Fixture("trading_login_dict.xml");
}
const PeerDict& AuxDict() {
    return Fixture("trading_aux_dict.xml");
}

// The option blocks of the login (32 bytes), simple call (28) and function
// call (27) with the function type and ID in their places.
std::string LoginOption(uint16_t nFunction) {
    std::string o(kLoginOption, '\0');
    // The function ID sits at bytes 7 and 8; the other bytes stay zero.
    peer::Put16(reinterpret_cast<uint8_t*>(o.data()) + 7, nFunction);
    return o;
}
// The two forms differ by one byte of offset: a simple call has its type at byte 2 and the
// function at 3, a function call has them at 1 and 2.
std::string CallOption(bool bSimple, uint8_t nType, uint16_t nFunction) {
    std::string o(bSimple ? kSimpleOption : kFunctionOption, '\0');
    o[bSimple ? 2 : 1] = static_cast<char>(nType);
    peer::Put16(reinterpret_cast<uint8_t*>(o.data()) + (bSimple ? 3 : 2), nFunction);
    return o;
}

// Holds one peer process and one connection at a time. Call is the raw exchange; Login and
// FunctionCall build on it, compare the peer's journal with the bytes sent and split the answer
// into return code and data set.
class TradingPeerCallsTest : public testing::Test {
protected:
    // A fresh peer (the last one ends) and a connection to it.
    bool Start(const std::vector<std::string>& options) {
        // The old client goes before the old peer, and the assignment below destroys the old peer
        // before Start launches the new one, so two peers do not run side by side.
        m_pClient.reset();
        m_pPeer = std::make_unique<TradingPeer>();
        m_pClient = std::make_unique<TradingClient>();
        // The port is asked for only after a successful start, as && stops at the first failure.
        return m_pPeer->Start(options) && m_pClient->Connect(m_pPeer->Port());
    }
    // One request, one answer: the answer must carry the transaction ID that Send gave out. The
    // checks do not stop the test, so a caller still gets whatever was received and has to check
    // its length before reading fields.
    TradingAnswer Call(uint16_t nCommand, const std::string& option, const std::string& body) {
        TradingAnswer answer;
        uint32_t nId = m_pClient->Send(nCommand, option, body);
        EXPECT_NE(nId, 0u);
        EXPECT_TRUE(m_pClient->Receive(&answer));
        EXPECT_EQ(answer.header.nTransId, nId);
        return answer;
    }
    // A login of function 100 or 98; the answer's return code and data set.
    ReadAnswer Login(uint16_t nFunction, const std::string& uid, const std::string& password,
                     bool bProtect, int32_t* pnReturnCode) {
        // The two login functions name the same inputs differently: 98 takes the account in 1237
        // and the password in 1238, while 100 uses 120 and 134.
        const bool b98 = nFunction == 98;
        // Of the three fields only the password can be protected; bProtect = false sends it in
        // clear.
        std::string text = RequestText(*LoginDict().pDict, nFunction,
                                       {{b98 ? 1237 : 120, uid, false},
                                        {b98 ? 1238 : 134, password, bProtect},
                                        {1248, "client text", false}});
        const std::string option = LoginOption(nFunction);
        const std::string body = WithLength(text);
        TradingAnswer answer = Call(kLoginCommand, option, body);
        // The journal holds the request as sent.
        const auto journal = m_pPeer->Journal();
        EXPECT_FALSE(journal.empty());
        if (!journal.empty()) {
            EXPECT_EQ(journal.back().option, option);
            EXPECT_EQ(journal.back().body, body);
        }
        EXPECT_EQ(answer.header.nCommand, kLoginCommand);
        // The return code is at bytes 8 to 11 and the data set starts at 12. On a shorter answer
        // *pnReturnCode is left as it was, which is why callers expecting 0 mostly start it at 1.
        if (answer.body.size() < 16) return {};
        *pnReturnCode = static_cast<int32_t>(CallsAt32(answer.body, 8));
        // An answer is read with the structure numbered one above its request: 100 answers as 101,
        // 98 as 99.
        return ReadSet(*LoginDict().pDict, static_cast<WORD>(nFunction + 1),
                       answer.body.substr(12));
    }
    // A call of command 4000 (or 3013); the return code and data set.
    ReadAnswer FunctionCall(uint16_t nFunction,
                            const std::vector<std::tuple<WORD, std::string, bool>>& fields,
                            int32_t* pnReturnCode, bool bSimple = false, uint8_t nType = 0) {
        // Any type other than 0 selects the second dictionary, whichever command carries the call.
        // The same dictionary has to write the request and read the answer, since the field layout
        // comes from it.
        const CIXDict& dict = nType != 0 ? *AuxDict().pDict
                              : bSimple  ? *LoginDict().pDict
                                         : *TableDict().pDict;
        const std::string option = CallOption(bSimple, nType, nFunction);
        const std::string body = WithLength(RequestText(dict, nFunction, fields));
        TradingAnswer answer =
            Call(bSimple ? kSimpleCallCommand : kFunctionCallCommand, option, body);
        const auto journal = m_pPeer->Journal();
        EXPECT_FALSE(journal.empty());
        if (!journal.empty()) {
            EXPECT_EQ(journal.back().option, option);
            EXPECT_EQ(journal.back().body, body);
        }
        EXPECT_EQ(answer.header.nCommand, bSimple ? kSimpleCallCommand : kFunctionCallCommand);
        // A simple answer has four bytes ahead of the return code, a function answer none. So the
        // code is at 4 or 0 and the data set at 8 or 4, and the shortest body accepted is 12 or 8
        // bytes.
        const size_t nAt = bSimple ? 4 : 0;
        if (answer.body.size() < nAt + 8) return {};
        *pnReturnCode = static_cast<int32_t>(CallsAt32(answer.body, nAt));
        return ReadSet(dict, static_cast<WORD>(nFunction + 1), answer.body.substr(nAt + 4));
    }

    // Declared before the client so that it is destroyed after it: the connection closes while the
    // peer still exists.
    std::unique_ptr<TradingPeer> m_pPeer;
    std::unique_ptr<TradingClient> m_pClient;
};

TEST_F(TradingPeerCallsTest, LoginChecksTheAccount) {
    // nReturnCode is the number in front of the data set and nReturnNo the one inside it. The
    // cases keep them apart: a wrong password still has return code 0, and the negative return
    // code comes with a normal set and one row.
    struct Case {
        const char* pszName;
        std::vector<std::string> options;
        uint16_t nFunction;
        const char* pszPassword;
        bool bProtect;
        int32_t nReturnCode;
        int nReturnNo;
        size_t nRows;
    };
    // Every case logs in as kAccount. In the last one the peer knows only 770007, so even the
    // right password of kAccount is refused.
    const Case cases[] = {
        {"100", {}, 100, kPassword, true, 0, 0, 1},
        {"98", {}, 98, kPassword, true, 0, 0, 1},
        {"wrong password", {}, 100, "nope", true, 0, kBadPasswordNo, 0},
        // A password sent in clear is not the protected one.
        {"clear password", {}, 100, kPassword, false, 0, kBadPasswordNo, 0},
        {"negative return code", {"--login=retcode"}, 100, kPassword, true, kLoginReturnCode, 0, 1},
        {"no rows", {"--login=norows"}, 100, kPassword, true, 0, 0, 0},
        {"other account", {"--account=770007,x"}, 100, kPassword, true, 0, kBadPasswordNo, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(Start(c.options));
        // Starts at 1 so that an expected 0 must have come from the answer.
        int32_t nReturnCode = 1;
        ReadAnswer a = Login(c.nFunction, kAccount, c.pszPassword, c.bProtect, &nReturnCode);
        ASSERT_TRUE(a.bOpen);
        EXPECT_EQ(nReturnCode, c.nReturnCode);
        EXPECT_EQ(a.nReturnNo, c.nReturnNo);
        ASSERT_EQ(a.rows.size(), c.nRows);
        // The bad password number is negative, so the sign tells a refusal from a login. With "no
        // rows" the login succeeds and the message is still the full one; only the total and the
        // rows are 0.
        if (c.nReturnNo < 0) {
            EXPECT_EQ(a.message, kBadPasswordText);
            EXPECT_EQ(a.nTotal, 0);
        } else {
            // On success the message is a comma list of 7, account, customer name and customer
            // code, and the set's cookies repeat it.
            EXPECT_EQ(a.message,
                      std::string("7,") + kAccount + "," + kCustomerName + "," + kCustomerCode);
            EXPECT_EQ(a.nTotal, static_cast<int>(c.nRows));
            EXPECT_EQ(a.cookies, a.message);
        }
        // Refused logins and the login without rows have nothing further to compare; rows[0] would
        // not exist.
        if (c.nRows == 0) continue;
        const Row& row = a.rows[0];
        // 120, 122, 125, 149, 1212, 1215, 1218, 1234, 1248; 98 also the
        // nested set's 1240 to 1242 (empty without --nested).
        EXPECT_EQ(row.size(), c.nFunction == 98 ? 12u : 9u);
        EXPECT_EQ(row.at(120), kAccount);
        EXPECT_EQ(row.at(122), kCustomerName);
        EXPECT_EQ(row.at(1212), "7");
        EXPECT_EQ(row.at(1248), kLoginText);
    }
}

TEST_F(TradingPeerCallsTest, ProtectedFieldsFollowTheProtectionKey) {
    const std::string key = "other protect key";
    // The peer gets another key while this process still protects with the default one, so the
    // first login has to fail although the password is right.
    ASSERT_TRUE(Start({"--protect-key=" + key}));
    int32_t nReturnCode = 0;
    // Protected with the default key: not the password.
    EXPECT_EQ(Login(100, kAccount, kPassword, true, &nReturnCode).nReturnNo, kBadPasswordNo);
    // The key is process-wide state used when the request is written. It is put back to the
    // default right after the login and before the checks, so that later tests in the same run are
    // not protected with this key.
    IXSetProtectKey(key.data(), static_cast<int>(key.size()));
    ReadAnswer a = Login(100, kAccount, kPassword, true, &nReturnCode);
    IXSetProtectKey(nullptr, 0);
    EXPECT_EQ(a.nReturnNo, 0);
    EXPECT_EQ(a.rows.size(), 1u);
}

TEST_F(TradingPeerCallsTest, PasswordChangeTakesEffect) {
    // One peer serves the whole test, because the new password has to last from the change to the
    // logins that follow.
    ASSERT_TRUE(Start({}));
    int32_t nReturnCode = 0;
    // The old password must match.
    ReadAnswer a = FunctionCall(
        106, {{120, kAccount, false}, {134, "nope", true}, {136, "new-1", true}}, &nReturnCode);
    EXPECT_EQ(a.nReturnNo, kBadPasswordNo);
    // Same request with the right old password: field 134 is the old one and 136 the new one, both
    // protected. The refused attempt before it must not have changed anything, or this one would
    // fail too.
    a = FunctionCall(106, {{120, kAccount, false}, {134, kPassword, true}, {136, "new-1", true}},
                     &nReturnCode);
    EXPECT_EQ(a.nReturnNo, 0);
    ASSERT_EQ(a.rows.size(), 1u);
    // Both directions are checked: the old password stops working and the new one works.
    EXPECT_EQ(Login(100, kAccount, kPassword, true, &nReturnCode).nReturnNo, kBadPasswordNo);
    EXPECT_EQ(Login(100, kAccount, "new-1", true, &nReturnCode).nReturnNo, 0);
}

// The account from a file of the user's own, the password off the command
// line: its line's account and password log in, the default ones no more.
TEST_F(TradingPeerCallsTest, AccountFileGivesTheLogin) {
    ScratchDir dir;
    const std::string option =
        TradingPeer::AccountFileOption(dir / "account", "770007", "file pw-1357");
    // An empty option means that the account file could not be set up, so the test stops before
    // starting a peer without it.
    ASSERT_FALSE(option.empty());
    ASSERT_TRUE(Start({option}));
    int32_t nReturnCode = 1;
    // The right default login is refused first, which shows that the file replaces the default
    // account and does not add a second one.
    EXPECT_EQ(Login(100, kAccount, kPassword, true, &nReturnCode).nReturnNo, kBadPasswordNo);
    ReadAnswer a = Login(100, "770007", "file pw-1357", true, &nReturnCode);
    EXPECT_EQ(a.nReturnNo, 0);
    ASSERT_EQ(a.rows.size(), 1u);
    EXPECT_EQ(a.rows[0].at(120), "770007");
}

// The peer run to its refusal: its exit status and what it printed.
struct PeerEnd {
    // Stays -1 if the command could not be run or did not end by a normal exit, so it cannot be
    // mistaken for the status 2 of a refusal.
    int nStatus = -1;
    std::string output;
};
// Meant for options that the peer refuses: it reads until the peer's output ends, so it returns
// only when the peer does. Each option is put in single quotes for the shell and must not contain
// one itself.
PeerEnd RunPeer(const std::vector<std::string>& options) {
    PeerEnd end;
    std::string command = std::string("'") + QIM_TRADING_PEER + "'";
    for (const std::string& option : options)
        command += " '" + option + "'";
    // Standard error joins standard output so that the reason is caught wherever it is printed,
    // and standard input is empty so that the peer cannot wait for the terminal.
    command += " </dev/null 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return end;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), pipe)) > 0)
        end.output.append(buf, n);
    // pclose both waits for the process and gives its wait status, which has to be unpacked before
    // it can be compared with an exit status.
    const int nWait = pclose(pipe);
    end.nStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : -1;
    return end;
}

// A file others may read or write, or one without an account and a password,
// ends the peer at start with the reason, never with the file's text.
TEST(TradingPeerAccountFile, RefusesFilesOthersCanReachAndLinesWithoutAnAccount) {
    // The password put into the files. It is looked for in the output of each case, where it must
    // not appear.
    constexpr const char* kSecret = "secret-1357";
    const std::string line = std::string("770007 ") + kSecret + "\n";
    const std::string kOthers = "can be read or written by others";
    const std::string kNoLine = "holds no line";
    struct Case {
        const char* pszName;
        mode_t mode;
        std::string text;
        std::string why;
    };
    // The first four files have a good line, and each adds one permission bit to the owner's 0600,
    // so only the mode can be the reason. The others have a good mode and a bad text. In "empty
    // password" a second line follows, which must not be taken for the password. "too long" starts
    // with the good line and runs to 19 + 5000 = 5019 bytes, so its length alone decides.
    const Case cases[] = {
        {"group reads", 0640, line, kOthers + " (mode 0640)"},
        {"group writes", 0620, line, kOthers + " (mode 0620)"},
        {"world reads", 0604, line, kOthers + " (mode 0604)"},
        {"world writes", 0602, line, kOthers + " (mode 0602)"},
        {"empty", 0600, "", kNoLine},
        {"no password", 0600, "770007\n", kNoLine},
        {"empty password", 0600, "770007 \nnext line\n", kNoLine},
        {"no account", 0600, std::string(" ") + kSecret + "\n", kNoLine},
        {"password alone", 0600, std::string(kSecret) + "\n", kNoLine},
        {"too long", 0600, line + std::string(5000, 'x'), "is too long"},
    };
    ScratchDir dir;
    const std::string path = dir / "account";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(ScratchDir::Write(path, c.text));
        // The mode is set after writing, independent of the umask. Each mode leaves the owner
        // reading and writing, so the next case can rewrite the same file.
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        const PeerEnd end = RunPeer({"--account-file=" + path});
        // Status 2 is the refusal at start; any other ending, a crash included, fails here with
        // the peer's output shown.
        EXPECT_EQ(end.nStatus, 2) << end.output;
        EXPECT_NE(end.output.find("trading_peer: the account file " + path + " " + c.why),
                  std::string::npos)
            << end.output;
        EXPECT_EQ(end.output.find(kSecret), std::string::npos) << end.output;
    }
    // Neither a missing file nor a folder is read.
    PeerEnd end = RunPeer({"--account-file=" + dir / "none"});
    EXPECT_EQ(end.nStatus, 2);
    EXPECT_NE(end.output.find("cannot open the account file " + dir / "none"), std::string::npos)
        << end.output;
    // The scratch folder itself serves as the path; it can be opened but is not a regular file,
    // which gives a reason of its own.
    end = RunPeer({"--account-file=" + dir.Path()});
    EXPECT_EQ(end.nStatus, 2);
    EXPECT_NE(end.output.find("is not a regular file"), std::string::npos) << end.output;
    // Nor does the old option's refusal show its password.
    end = RunPeer({std::string("--account=") + kSecret});
    EXPECT_EQ(end.nStatus, 2);
    EXPECT_NE(end.output.find("bad option --account"), std::string::npos) << end.output;
    EXPECT_EQ(end.output.find(kSecret), std::string::npos) << end.output;
}

// A login rows file the peer cannot use ends it at start with the reason:
// a malformed line, a field outside the login answer, no market mode.
TEST(TradingPeerLoginRowsOption, RefusesFilesItCannotAnswerWith) {
    ScratchDir dir;
    // The folder with the peer's keys. Cases about the rows' content or the mode pass it so that
    // the keys are not what the peer complains about.
    const std::string keydir = "--keydir=" + KeyedPeer::KeyFolder();
    struct Case {
        const char* pszName;
        const char* pszText;
        std::vector<std::string> options;
        std::string why;
    } const cases[] = {
        {"malformed line",
         "120=C1\n125\n",
         {"--market"},
         "trading_peer: the login rows file " + dir / "rows" +
             ", line 2: \"125\" is no FIELD=VALUE pair"},
        {"field outside the answer",
         "120=C1|1223=1\n",
         {"--market", keydir},
         "trading_peer: --login-rows: row 1 names field 1223, which the login answer 101 "
         "does not hold"},
        {"no market mode", "120=C1\n", {keydir}, "--login-rows need --market"},
    };
    // The rows file is rewritten for each case under the same name, and its option is added after
    // the case's own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(ScratchDir::Write(dir / "rows", c.pszText));
        std::vector<std::string> options = c.options;
        options.push_back("--login-rows=" + dir / "rows");
        const PeerEnd end = RunPeer(options);
        EXPECT_EQ(end.nStatus, 2) << end.output;
        EXPECT_NE(end.output.find(c.why), std::string::npos) << end.output;
    }
    // Here the mode is right and the file is missing, so the reason has to be the failed open.
    const PeerEnd end = RunPeer({"--market", "--login-rows=" + dir / "none"});
    EXPECT_EQ(end.nStatus, 2);
    EXPECT_NE(end.output.find("cannot open the login rows file " + dir / "none"), std::string::npos)
        << end.output;
}

TEST_F(TradingPeerCallsTest, FunctionsAnswerTheirStructures) {
    // One peer carries all the failure settings at once, each bound to its function number: 1300
    // fails by return code, 908 by return number, 148 by an error answer. The other functions have
    // to go on working beside them.
    ASSERT_TRUE(Start({"--fail=1300:code", "--fail=908:number", "--fail=148:error=-5", "--rows=50",
                       "--error-flags=5"}));
    int32_t nReturnCode = 1;
    ReadAnswer a = FunctionCall(112, {{120, kAccount, false}}, &nReturnCode);
    EXPECT_EQ(nReturnCode, 0);
    ASSERT_EQ(a.rows.size(), 1u);
    EXPECT_EQ(a.rows[0].at(121), kCacheValue);  // the cached field

    a = FunctionCall(116, {{120, kAccount, false}}, &nReturnCode);
    ASSERT_EQ(a.rows.size(), 1u);
    EXPECT_EQ(a.rows[0].at(120), kAccount);

    // The 20-field call: 50 rows of the request's values.
    std::vector<std::tuple<WORD, std::string, bool>> fields;
    // Fields 2001 to 2020 alternate between plain digits and text: c = 0 puts "0" in 2001, c = 1
    // puts "v1" in 2002, and c = 19 puts "v19" in 2020.
    for (WORD c = 0; c < 20; ++c)
        fields.emplace_back(static_cast<WORD>(2001 + c),
                            c % 2 == 0 ? std::to_string(c) : "v" + std::to_string(c), false);
    a = FunctionCall(1200, fields, &nReturnCode);
    // The 50 comes from --rows. Looking at the last and the first row shows that the request's
    // values are repeated in both.
    ASSERT_EQ(a.rows.size(), 50u);
    EXPECT_EQ(a.rows[49].at(2002), "v1");
    EXPECT_EQ(a.rows[0].at(2020), "v19");

    // Failures: a negative return code, a negative return number.
    a = FunctionCall(1300, {{120, kAccount, false}}, &nReturnCode);
    EXPECT_EQ(nReturnCode, kFailReturnCode);
    a = FunctionCall(908, {{120, kAccount, false}}, &nReturnCode);
    // A failure by number leaves the return code at 0, so a client that looks at the return code
    // alone would miss it.
    EXPECT_EQ(nReturnCode, 0);
    EXPECT_EQ(a.nReturnNo, kFailReturnNo);
    EXPECT_EQ(a.message, kFailText);
    // An error answer of the code chosen, for a request that reads well.
    TradingAnswer refused =
        Call(kFunctionCallCommand, CallOption(false, 0, 148),
             WithLength(RequestText(*TableDict().pDict, 148, {{120, kAccount, false}})));
    EXPECT_EQ(refused.header.nCommand, peer::kF14ErrorCommand);
    // An error body has the code at bytes 16 to 19 and its text from byte 22. The length is
    // asserted first because the text is read from that offset up to its zero byte.
    ASSERT_GT(refused.body.size(), 22u);
    EXPECT_EQ(static_cast<int32_t>(CallsAt32(refused.body, 16)), -5);
    EXPECT_STREQ(refused.body.c_str() + 22, kFailText);

    // A simple call of type 1 reads with the second dictionary.
    a = FunctionCall(800, {{120, kAccount, false}, {3001, "600000", false}}, &nReturnCode, true, 1);
    EXPECT_EQ(nReturnCode, 0);
    ASSERT_EQ(a.rows.size(), 1u);
    // The price is made from the request: the value of 3001 with "-price" added, which proves that
    // both request and answer went through the second dictionary.
    EXPECT_EQ(a.rows[0].at(3002), "600000-price");

    // No structure for the function, or no dictionary for the type: 4200
    // with the flags byte, the code and the text.
    for (auto [nFunction, nType] : {std::pair<uint16_t, uint8_t>{999, 0}, {112, 6}}) {
        // The data is a single zero byte instead of a data set, because function 999 has no
        // structure and type 6 no dictionary to write one with.
        TradingAnswer answer = Call(kFunctionCallCommand, CallOption(false, nType, nFunction),
                                    WithLength(std::string(1, '\0')));
        EXPECT_EQ(answer.header.nCommand, peer::kF14ErrorCommand);
        ASSERT_GT(answer.body.size(), 22u);
        // The flags byte is the value given with --error-flags.
        EXPECT_EQ(answer.body[0], 5);
        EXPECT_EQ(static_cast<int32_t>(CallsAt32(answer.body, 16)), kUnknownCode);
        EXPECT_STREQ(answer.body.c_str() + 22, kUnknownFunctionText);
    }
    // A data length past the body is refused, and the connection goes on.
    std::string bad;
    // The length says 100 bytes but a single one follows.
    peer::Append32(&bad, 100);
    EXPECT_EQ(Call(kFunctionCallCommand, CallOption(false, 0, 112), bad + "x").header.nCommand,
              peer::kF14ErrorCommand);
    // A normal call on the same connection shows that the refusal did not close it or leave stray
    // bytes behind.
    a = FunctionCall(112, {{120, kAccount, false}}, &nReturnCode);
    EXPECT_EQ(a.rows.size(), 1u);
}

// The answers that the mobile-form jobs turn into MIX text: wide rows in
// pages whose merged text is far beyond 64 KB, and a refusal whose message
// holds '%'.
TEST_F(TradingPeerCallsTest, WideRowsAndPercentRefusal) {
    ASSERT_TRUE(Start({}));
    // Each case lists the sizes of the pages that hold rows. Asking for 250 rows must give 100,
    // 100 and 50, so the last page may be short.
    const struct {
        const char* pszRows;  // field 2001; NULL: the default
        std::vector<size_t> pages;
    } cases[] = {
        {nullptr, std::vector<size_t>(10, kWidePageRows)},
        {"250", {100, 100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszRows != nullptr ? c.pszRows : "default");
        std::string position = "P";
        std::vector<size_t> pages;
        int nRows = 0;
        // The limit of 20 keeps a peer that never sends an empty page from looping the test
        // forever. The default case needs 11 rounds: ten pages and the empty one.
        for (int i = 0; i < 20; ++i) {
            std::vector<std::tuple<WORD, std::string, bool>> fields = {{120, kAccount, false},
                                                                       {1207, position, false}};
            if (c.pszRows != nullptr) fields.emplace_back(2001, c.pszRows, false);
            int32_t nReturnCode = 1;
            ReadAnswer a = FunctionCall(kWideFunction, fields, &nReturnCode);
            ASSERT_TRUE(a.bOpen);
            EXPECT_EQ(nReturnCode, 0);
            // The end is an empty page with an empty next position. The loop leaves before the
            // page is counted, so the expected lists have no trailing 0.
            if (a.rows.empty()) {
                EXPECT_EQ(a.nextPage, "");
                break;
            }
            pages.push_back(a.rows.size());
            // The first row is checked in its first column and the last row in its twentieth, both
            // against the running row number. A page that overlaps or skips rows therefore shows
            // up at once.
            EXPECT_EQ(a.rows[0].at(2001), WideValue(nRows, 0));
            EXPECT_EQ(a.rows.back().at(2020), WideValue(nRows + int(a.rows.size()) - 1, 19));
            nRows += static_cast<int>(a.rows.size());
            // The next position is "P" and the number of rows received so far: with 250 rows P100,
            // P200 and P250, the last of which fetches the empty page.
            EXPECT_EQ(a.nextPage, "P" + std::to_string(nRows));
            position = a.nextPage;
        }
        EXPECT_EQ(pages, c.pages);
    }
    // Checks the generated text itself: row 999, column 4 has a '%' and the full width, so the
    // pages above really contain such values.
    EXPECT_NE(WideValue(999, 4).find('%'), std::string::npos);
    EXPECT_EQ(WideValue(999, 4).size(), kWideValueSize);

    int32_t nReturnCode = 1;
    ReadAnswer a = FunctionCall(kPercentFunction, {{120, kAccount, false}}, &nReturnCode);
    EXPECT_EQ(nReturnCode, 0);
    // The refusal is carried by the return number with a return code of 0, and the message must
    // arrive with its '%' signs unchanged.
    EXPECT_EQ(a.nReturnNo, kPercentReturnNo);
    EXPECT_EQ(a.message, kPercentText);
    EXPECT_TRUE(a.rows.empty());
}

TEST_F(TradingPeerCallsTest, PagedQueryEndsWithAnEmptyPage) {
    // bById tells how the client moves on: by the position named in the answer, or by its own
    // count of rows.
    struct Case {
        const char* pszPaged;
        bool bById;
        int nTotal;
    };
    // Both cases have 450 rows. The second one claims a total of 500, so a client that waited for
    // the total would never finish; the empty page is what ends the query.
    const Case cases[] = {{"450,pid", true, 0}, {"450,count,total=500", false, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszPaged);
        ASSERT_TRUE(Start({std::string("--paged=") + c.pszPaged}));
        std::string position = "P";
        std::vector<size_t> pages;
        int nRows = 0;
        for (int i = 0; i < 10; ++i) {
            int32_t nReturnCode = 1;
            ReadAnswer a =
                FunctionCall(1122, {{120, kAccount, false}, {1207, position, false}}, &nReturnCode);
            ASSERT_TRUE(a.bOpen);
            // Counted before the check for an empty page, so the expected list ends in 0, unlike
            // that of the wide rows.
            pages.push_back(a.rows.size());
            if (!a.rows.empty()) {
                // The values follow the row number over all pages: the second page starts at row
                // 200, with 20000 in 2001 and "r200c1" in 2002.
                EXPECT_EQ(a.rows[0].at(2001), std::to_string(nRows * 100));
                EXPECT_EQ(a.rows[0].at(2002), "r" + std::to_string(nRows) + "c1");
            }
            nRows += static_cast<int>(a.rows.size());
            if (a.rows.empty()) {
                EXPECT_EQ(a.nextPage, "");
                break;
            }
            if (c.bById) {
                EXPECT_EQ(a.nextPage, "P" + std::to_string(nRows));
                position = a.nextPage;
            } else {
                EXPECT_EQ(a.nTotal, c.nTotal);
                // By count, the position is the plain number of rows received, "200" after the
                // first page, without the "P".
                position = std::to_string(nRows);
            }
        }
        EXPECT_EQ(pages, (std::vector<size_t>{200, 200, 50, 0}));
    }
}

// Splits the answer into its tagged sections. Twelve fixed bytes come first: two constant values
// and the length of the rest, which must match exactly. A shorter body gives an empty map, so the
// checks on single sections fail instead of reading past the end.
std::map<uint8_t, std::string> DictInfoSections(const TradingAnswer& answer) {
    std::map<uint8_t, std::string> sections;
    EXPECT_EQ(answer.header.nCommand, kDictInfoCommand);
    if (answer.body.size() < 12) return sections;
    EXPECT_EQ(CallsAt32(answer.body, 0), kDictInfoValue16);
    EXPECT_EQ(CallsAt32(answer.body, 4), kDictInfoValue20);
    EXPECT_EQ(CallsAt32(answer.body, 8), answer.body.size() - 12);
    EXPECT_TRUE(peer::ParseTagArea(answer.body.substr(12), &sections));
    return sections;
}

TEST_F(TradingPeerCallsTest, DictionaryInformationCarriesOrAnnouncesTheDictionaries) {
    // nFirstDict is the section of the first dictionary; the second one is three further on, so 17
    // goes with 20 and 35 with 38.
    struct Case {
        std::vector<std::string> options;
        size_t nBody;
        uint8_t nFirstDict;  // 0: section 39 instead
    };
    // Capability 0x800 moves the dictionaries to the other sections, and 0x400 changes the request
    // length that the peer accepts. With download, section 39 only announces them.
    const Case cases[] = {{{}, kDictInfoBody, 17},
                          {{"--caps=0x800"}, kDictInfoBody, 35},
                          {{"--caps=0x400"}, kDictInfoLongBody, 17},
                          {{"--dictinfo=download"}, kDictInfoBody, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nFirstDict);
        ASSERT_TRUE(Start(c.options));
        // A body of the other length is refused.
        EXPECT_EQ(
            Call(kDictInfoCommand, std::string(4, '\0'),
                 std::string(c.nBody == kDictInfoBody ? kDictInfoLongBody : kDictInfoBody, '\0'))
                .header.nCommand,
            peer::kF14ErrorCommand);
        // The proper request goes over the same connection as the refused one, which therefore has
        // to be still open.
        auto sections = DictInfoSections(
            Call(kDictInfoCommand, std::string(4, '\0'), std::string(c.nBody, '\0')));
        // The text sections include a closing zero byte. Looking up a missing section gives an
        // empty string, so its absence fails the comparison.
        EXPECT_EQ(sections[11], std::string(kServerText11) + '\0');
        EXPECT_EQ(sections[13], std::string(kServerText13) + '\0');
        EXPECT_EQ(sections[16], std::string(kClientConfig) + '\0');
        EXPECT_EQ(sections[21], std::string(kBranchName) + '\0');
        // Presence is tested with count here because operator[] would itself add the section it
        // looks for.
        if (c.nFirstDict == 0) {
            EXPECT_EQ(sections.count(39), 1u);
            EXPECT_EQ(sections.count(17), 0u);
            continue;
        }
        EXPECT_EQ(sections.count(39), 0u);
        EXPECT_EQ(sections[c.nFirstDict], TableDict().binary);
        EXPECT_EQ(sections[c.nFirstDict + 3], AuxDict().binary);
        // The raw binary form: the field count first, no option word. It
        // reads back whole as the dictionary; the extension block at its end
        // is the only part the raw reader leaves.
        const std::string& binary = sections[c.nFirstDict];
        ASSERT_GE(binary.size(), 2u);
        EXPECT_EQ(peer::Get16(reinterpret_cast<const uint8_t*>(binary.data())),
                  TableDict().pDict->GetFieldCount());
        CIXDict back(1, 1);
        DWORD dwUsed = 0;
        ASSERT_TRUE(
            back.ImportFromBuf(binary.data(), static_cast<DWORD>(binary.size()), true, &dwUsed));
        // What the reader used and the extension block must add up to the section exactly, so no
        // other bytes are left over.
        EXPECT_EQ(dwUsed + kIXDictExtensionSize, binary.size());
        EXPECT_NE(back.GetStructInfo(1123), nullptr);
    }
}

// Builds the 29-byte request: the type at byte 4, the digest of the dictionary held at 5 to 20,
// four zero bytes, and from 25 the number of bytes already received. An empty digest is sent as 16
// zero bytes.
std::string DictDataRequest(uint8_t nType, const std::string& digest, uint32_t nReceived) {
    std::string body(5, '\0');
    body[4] = static_cast<char>(nType);
    body += digest.empty() ? std::string(16, '\0') : digest;
    peer::Append32(&body, 0);
    peer::Append32(&body, nReceived);
    return body;
}

struct Piece {
    std::string digest;
    uint32_t nTotal = 0, nOffset = 0;
    std::string data;
};

// The answer has the digest in its first 16 bytes, then the total size, the offset and the length
// of this piece, then the data. A body too short for the fixed part gives a blank Piece, which the
// callers' checks on digest or data catch.
Piece ReadPiece(const TradingAnswer& answer) {
    Piece p;
    EXPECT_EQ(answer.header.nCommand, kDictDataCommand);
    if (answer.body.size() < kDictDataFixed) return p;
    p.digest = answer.body.substr(0, 16);
    p.nTotal = CallsAt32(answer.body, 16);
    p.nOffset = CallsAt32(answer.body, 20);
    EXPECT_EQ(CallsAt32(answer.body, 24), answer.body.size() - kDictDataFixed);
    p.data = answer.body.substr(kDictDataFixed);
    return p;
}

TEST_F(TradingPeerCallsTest, DictionaryDataComesInPieces) {
    ASSERT_TRUE(Start({"--piece=700"}));
    // Types 1 and 2 both deliver the second dictionary.
    for (uint8_t nType : {0, 1, 2}) {
        SCOPED_TRACE(static_cast<int>(nType));
        const PeerDict& expected = nType == 0 ? TableDict() : AuxDict();
        std::string received;
        // The number of bytes received so far is the next offset asked for. The limit of 100
        // rounds allows up to 70000 bytes at 700 a piece and keeps a faulty answer from looping
        // forever.
        for (int i = 0; i < 100 && received.size() < expected.binary.size(); ++i) {
            Piece p =
                ReadPiece(Call(kDictDataCommand, "",
                               DictDataRequest(nType, "", static_cast<uint32_t>(received.size()))));
            EXPECT_EQ(p.digest, expected.digest);
            EXPECT_EQ(p.nTotal, expected.binary.size());
            EXPECT_EQ(p.nOffset, received.size());
            // An empty piece before the end would not move the offset forward, so the test stops
            // here.
            ASSERT_FALSE(p.data.empty());
            EXPECT_LE(p.data.size(), 700u);
            received += p.data;
        }
        EXPECT_EQ(received, expected.binary);
        // A client holding this digest is current: piece length 0.
        Piece current =
            ReadPiece(Call(kDictDataCommand, "", DictDataRequest(nType, expected.digest, 0)));
        // The digest is sent even when there is no data, so the client can confirm that it is
        // current.
        EXPECT_EQ(current.digest, expected.digest);
        EXPECT_TRUE(current.data.empty());
    }
    // Type 3 and a wrong body length are refused.
    EXPECT_EQ(Call(kDictDataCommand, "", DictDataRequest(3, "", 0)).header.nCommand,
              peer::kF14ErrorCommand);
    // One byte short of the 29 that DictDataRequest builds.
    EXPECT_EQ(Call(kDictDataCommand, "", std::string(28, '\0')).header.nCommand,
              peer::kF14ErrorCommand);
}

TEST_F(TradingPeerCallsTest, DictionaryDataVariants) {
    {
        ASSERT_TRUE(Start({"--piece=500", "--download=baddigest"}));
        Piece first = ReadPiece(Call(kDictDataCommand, "", DictDataRequest(0, "", 0)));
        Piece second = ReadPiece(Call(kDictDataCommand, "", DictDataRequest(0, "", 500)));
        EXPECT_EQ(first.digest, TableDict().digest);
        // Only the later piece has the wrong digest; the first one matches the dictionary, so a
        // client has to compare the digest on each piece to notice.
        EXPECT_NE(second.digest, first.digest);
        EXPECT_EQ(second.nOffset, 500u);
    }
    ASSERT_TRUE(Start({"--download=huge"}));
    Piece p = ReadPiece(Call(kDictDataCommand, "", DictDataRequest(0, "", 0)));
    // The announced total is above 16 MB (16 << 20 = 16777216 bytes) although a normal piece comes
    // with it, so a client meets the size before it has received much.
    EXPECT_GT(p.nTotal, 16u << 20);
    EXPECT_FALSE(p.data.empty());
}

}  // namespace
