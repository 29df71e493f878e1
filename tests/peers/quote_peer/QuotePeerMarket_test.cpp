// quote_peer's market mode: the market generated from a seed, its walk, the
// answers it gives through the scenario's machinery, and the peer started
// with "--market" over loopback until its standard input closes.
#include "tests/peers/quote_peer/QuotePeerMarket.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "tests/peers/common/QuoteLoginAnswers.h"
#include "tests/peers/common/TestBytes.h"
#include "tests/peers/quote_peer/QuotePeerLogin.h"
#include "tests/peers/quote_peer/QuotePeerScript.h"
#include "tests/support/KeyedPeer.h"
#include "tests/support/PlainSocket.h"

// Checks the generated market at three depths: the walk's own state, the answers a Scenario or
// ListBook builds from it in memory, and a spawned peer asked over a socket. The in-process tests
// turn a MarketWalk into scenario lines or lists, send raw request bytes and read the answers at
// fixed byte offsets. A step of the walk changes an answer only once the lists are taken from it
// again. The process tests go through MarketPeer, which must be started before a command or port
// is used and whose closed input is the signal to end.
extern char** environ;

namespace {

using namespace testbytes;
using quotepeer::MarketSecurity;
using quotepeer::MarketWalk;
using quotepeer::Scenario;

struct IndexCase {
    int nMarket;
    const char* pszCode;
    const char* pszName;
};
// The order matters: the index strip test expects these to be the walk's first three securities,
// entry i here being security i there.
constexpr IndexCase kIndexes[] = {
    {1, "999999", "上证指数"},
    {0, "399001", "深证成指"},
    {0, "399006", "创业板指"},
};

// Asks for every field, since all 32 mask bits are set. The strip test then overwrites the mask in
// the finished request with a narrower one.
std::string MaskRequest(const std::vector<std::pair<int16_t, std::string>>& keys) {
    return FieldMaskRequest(~0u, 0, keys);
}

std::vector<std::pair<int16_t, std::string>> IndexKeys() {
    std::vector<std::pair<int16_t, std::string>> keys;
    for (const IndexCase& c : kIndexes)
        keys.push_back({static_cast<int16_t>(c.nMarket), c.pszCode});
    return keys;
}

// ASSERT_TRUE returns from this helper only. After a refused line the rest are not applied, the
// test is marked failed, and the caller still goes on with a half-filled scenario.
void ApplyAll(Scenario* p, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::string why;
        ASSERT_TRUE(p->Apply(line, false, &why)) << line.substr(0, 60) << ": " << why;
    }
}

// Two walks of one seed must stay equal through five steps, not only at generation, so the steps
// may draw from nothing but the seed. The third walk guards against a generator that ignores its
// seed.
TEST(QuotePeerMarket, TheSameSeedMakesTheSameMarketAndWalk) {
    MarketWalk a(7, 300), b(7, 300), other(8, 300);
    for (int i = 0; i < 5; ++i) {
        a.Step();
        b.Step();
        other.Step();
    }
    ASSERT_EQ(a.Securities().size(), 300u + MarketWalk::kStarStocks);
    ASSERT_EQ(b.Securities().size(), 300u + MarketWalk::kStarStocks);
    bool bDiffers = false;
    std::set<std::string> keys, names;
    int nMarkets[2] = {0, 0};
    for (size_t i = 0; i < a.Securities().size(); ++i) {
        const MarketSecurity& x = a.Securities()[i];
        const MarketSecurity& y = b.Securities()[i];
        EXPECT_EQ(std::tie(x.nMarket, x.code, x.name, x.spell, x.nClose, x.nLast, x.nVolume),
                  std::tie(y.nMarket, y.code, y.name, y.spell, y.nClose, y.nLast, y.nVolume));
        const MarketSecurity& z = other.Securities()[i];
        // One difference anywhere is enough, because some entries, such as the indexes, carry the
        // same code and name whatever the seed.
        bDiffers = bDiffers || x.code != z.code || x.name != z.name || x.nLast != z.nLast;
        // Codes and names are each the market's own; the walk keeps to 10%.
        EXPECT_TRUE(keys.insert(std::to_string(x.nMarket) + x.code).second) << x.code;
        EXPECT_TRUE(names.insert(x.name).second) << x.name;
        // Must stay an ASSERT ahead of the count below: the market is used as an index into an
        // array of two.
        ASSERT_TRUE(x.nMarket == 0 || x.nMarket == 1);
        ++nMarkets[x.nMarket];
        // Prices are whole hundredths and the division rounds down: a close of 1234 (12.34) allows
        // a move of at most 123.
        EXPECT_LE(std::abs(x.nLast - x.nClose), x.nClose / 10) << x.code;
        EXPECT_GE(x.nHigh, x.nLast);
        EXPECT_LE(x.nLow, x.nLast);
        // Four characters of three UTF-8 bytes each, four initials.
        EXPECT_EQ(x.name.size(), 12u) << x.code;
        EXPECT_TRUE(std::regex_match(x.spell, std::regex("[A-Z]{4}"))) << x.spell;
    }
    EXPECT_TRUE(bDiffers);
    EXPECT_GT(nMarkets[0], 100);
    EXPECT_GT(nMarkets[1], 100);
    // Counts outside the bounds are taken to them.
    EXPECT_EQ(MarketWalk(7, 0).Securities().size(), 3u);
    // The cap applies to the generated securities and the star stocks come on top of it. At the
    // lower bound of three there are none, so that market holds just three.
    EXPECT_EQ(MarketWalk(7, 1000000).Securities().size(),
              size_t{MarketWalk::kMaxCount + MarketWalk::kStarStocks});
}

// Rebuilds the generated part with the shared generator, using the same seed and count, and
// compares it entry by entry. Star stocks that were mixed in, or that shifted the generator's
// draws, would break the match.
TEST(QuotePeerMarket, StarStocksComeAfterTheGeneratedOnes) {
    MarketWalk walk(7, 300);
    // The generated securities are those of the shared generator, as the
    // trading peer makes them.
    peer::MarketDraws draws(7);
    const std::vector<MarketSecurity> generated = peer::GenerateMarket(draws, 300);
    // Bound once and read again after the steps, so Securities must hand out the walk's own vector
    // for the later loop to see the moved prices.
    const std::vector<MarketSecurity>& all = walk.Securities();
    ASSERT_EQ(all.size(), generated.size() + MarketWalk::kStarStocks);
    for (size_t i = 0; i < generated.size(); ++i) {
        EXPECT_EQ(std::tie(all[i].nMarket, all[i].code, all[i].name, all[i].nClose),
                  std::tie(generated[i].nMarket, generated[i].code, generated[i].name,
                           generated[i].nClose));
    }
    // A floor for the first code. Each code must be greater than the one before it, which also
    // rules out duplicates; comparing as text orders them as numbers because the codes have equal
    // length.
    std::string last = "688000";
    for (size_t i = generated.size(); i < all.size(); ++i) {
        const MarketSecurity& s = all[i];
        SCOPED_TRACE(s.code);
        EXPECT_EQ(s.nMarket, 1);
        EXPECT_FALSE(s.bIndex);
        EXPECT_EQ(s.code.substr(0, 3), "688");
        EXPECT_GT(s.code, last);
        last = s.code;
        EXPECT_GE(s.nIndustry, 0);
        EXPECT_FALSE(s.nameGb.empty());
    }
    // They walk too, within 10% of their close.
    for (int i = 0; i < 50; ++i)
        walk.Step();
    // A single moved stock is enough, as another may happen to stand at its close again after 50
    // steps.
    bool bMoved = false;
    for (size_t i = generated.size(); i < all.size(); ++i) {
        bMoved = bMoved || all[i].nLast != all[i].nClose;
        EXPECT_LE(std::abs(all[i].nLast - all[i].nClose), all[i].nClose / 10);
    }
    EXPECT_TRUE(bMoved);
}

TEST(QuotePeerMarket, TheIndexesAreThereWithTheirNamesInTheCodeTables) {
    MarketWalk walk(MarketWalk::kDefaultSeed, MarketWalk::kDefaultCount);
    Scenario s;
    ApplyAll(&s, walk.ScenarioLines("7.05"));
    for (const IndexCase& c : kIndexes) {
        SCOPED_TRACE(c.pszCode);
        const MarketSecurity* pFound = nullptr;
        for (const MarketSecurity& m : walk.Securities()) {
            // Market and code are matched together, since a code is unique only within its market.
            // The pointer stays good because the walk is not stepped in this test.
            if (m.nMarket == c.nMarket && m.code == c.pszCode) pFound = &m;
        }
        ASSERT_NE(pFound, nullptr);
        EXPECT_EQ(pFound->name, c.pszName);
        EXPECT_TRUE(pFound->bIndex);

        // The market's code table names it, in GB18030.
        std::string request(15, '\0');
        PutU16(&request, 0, 4682);
        request[2] = static_cast<char>(c.nMarket);
        PutU32(&request, 7, 5000);
        std::string page;
        ASSERT_TRUE(s.Login().Answer(4682, request, &page));
        bool bListed = false;
        // Records follow the head without gaps, and the bound keeps a cut-off last record from
        // being read. Within a record the code is at 1 (6 bytes), the name at 7 (16 bytes) and the
        // spelling at 23 (8 bytes), so 1 + 6 = 7 and 7 + 16 = 23.
        for (size_t at = peer::kStockChainHead; at + peer::kStockRecordSize <= page.size();
             at += peer::kStockRecordSize) {
            if (TextAt(page, at + 1, 6) != c.pszCode) continue;
            bListed = true;
            EXPECT_EQ(TextAt(page, at + 7, 16), quotepeer::LoginScenario::ToGb18030(c.pszName));
            EXPECT_EQ(TextAt(page, at + 23, 8), pFound->spell);
        }
        EXPECT_TRUE(bListed);
    }
    // The base data: the client's version, so no update, and the counts.
    std::string base;
    // The request gives the version as one number, 7 * 100 + 5 = 705, which matches the "7.05" the
    // scenario lines were made with. The answer returns it as two words.
    ASSERT_TRUE(s.Login().Answer(4623, peer::BaseDataRequestBody("999", 705), &base));
    EXPECT_EQ(U16At(base, 5), 7);
    EXPECT_EQ(U16At(base, 7), 5);
    EXPECT_EQ(ByteAt(base, 9), 0);
    // Market 0 is counted and market 1 taken as the remainder, so the two counts in the answer
    // must add up to the whole market.
    size_t nShenzhen = 0;
    for (const MarketSecurity& m : walk.Securities())
        nShenzhen += m.nMarket == 0 ? 1 : 0;
    EXPECT_EQ(U32At(base, 79), nShenzhen);
    EXPECT_EQ(U32At(base, 83), walk.Securities().size() - nShenzhen);
}

// The minor word is the second part read as two decimal places: "2.5" gives 50, "7.05" gives 5,
// and "12.345" is cut to 34. A third part is ignored, a missing second part gives 0, and a number
// too large is refused like text.
TEST(QuotePeerMarket, ClientVersionsGiveTheBaseDataWords) {
    struct Case {
        const char* pszVersion;
        bool bOk;
        int nMajor, nMinor;
    } const cases[] = {
        {"7.05", true, 7, 5},  {"1.0.3", true, 1, 0},        {"2.5", true, 2, 50},
        {"3", true, 3, 0},     {"12.345", true, 12, 34},     {"", false, 0, 0},
        {"v1.0", false, 0, 0}, {"99999999999", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszVersion);
        // Starting at -1, which no row expects, shows up a success that leaves a word unwritten.
        int nMajor = -1, nMinor = -1;
        EXPECT_EQ(MarketWalk::VersionWords(c.pszVersion, &nMajor, &nMinor), c.bOk);
        if (!c.bOk) {
            // A refused version must give no lines at all, so the caller can tell it from a
            // market. The words are not checked in this case; the zeros in those rows only fill
            // the table.
            EXPECT_TRUE(MarketWalk(1, 3).ScenarioLines(c.pszVersion).empty());
            continue;
        }
        EXPECT_EQ(nMajor, c.nMajor);
        EXPECT_EQ(nMinor, c.nMinor);
    }
}

TEST(QuotePeerMarket, HspyDatHasOneWellFormedLinePerSecurity) {
    MarketWalk walk(3, 250);
    const std::string dat = walk.HspyDat();
    ASSERT_GE(dat.size(), 2u);
    EXPECT_EQ(dat.substr(dat.size() - 2), "\r\n");
    std::vector<std::string> lines;
    for (size_t from = 0; from < dat.size();) {
        const size_t end = dat.find("\r\n", from);
        // Must stop the test here: with npos, end + 2 would wrap round to 1 and the loop would
        // start over without end.
        ASSERT_NE(end, std::string::npos);
        lines.push_back(dat.substr(from, end - from));
        from = end + 2;
    }
    ASSERT_EQ(lines.size(), walk.Securities().size());
    // Up to eight letters, the width of the spelling field in the code table's records.
    const std::regex shape("[01]\\|[0-9]{6}\\|[A-Z]{1,8}");
    for (size_t i = 0; i < lines.size(); ++i) {
        const MarketSecurity& m = walk.Securities()[i];
        EXPECT_TRUE(std::regex_match(lines[i], shape)) << lines[i];
        EXPECT_EQ(lines[i], std::to_string(m.nMarket) + "|" + m.code + "|" + m.spell);
    }

    // Served as the file checks ask for it; every other file has length 0.
    Scenario s;
    ApplyAll(&s, walk.ScenarioLines("1.0.3"));
    // Asks for a file's information by name. The name is written over the zero bytes from 6 on, so
    // the request keeps its 106 bytes and the name stays zero-padded; the file's length is at 4 in
    // the answer.
    auto info = [&](const std::string& name) {
        std::string r(106, '\0');
        PutU16(&r, 0, 4629);
        r.replace(6, name.size(), name);
        std::string answer;
        EXPECT_TRUE(s.Login().Answer(4629, r, &answer));
        return answer;
    };
    EXPECT_EQ(U32At(info("qimbase/hspy.dat"), 0 + 4), dat.size());
    // The last name is the served file without its folder: it must count as unknown, so the whole
    // path is compared.
    for (const char* psz : {"syscfg/verav.xml", "dngueg/QimMac_eTrade.xml", "hspy.dat"})
        EXPECT_EQ(U32At(info(psz), 4), 0u) << psz;
    std::string part(114, '\0');
    PutU16(&part, 0, 4631);
    PutU16(&part, 2, 1);
    PutU32(&part, 10, 30000);
    part.replace(14, 16, "qimbase/hspy.dat");
    std::string answer;
    ASSERT_TRUE(s.Login().Answer(4631, part, &answer));
    EXPECT_EQ(U32At(answer, 0), 1u);
    // The file's bytes start after an 8-byte head, and at this market size one request brings the
    // whole file.
    EXPECT_EQ(answer.substr(8), dat);
}

// A market of thousands with a pinyin file of a megabyte (what the session
// start's benchmark asks for): every code and name once, the file the
// market's lines again from the first, whole, until it is large enough.
TEST(QuotePeerMarket, ALargeMarketAndAPaddedHspyDat) {
    MarketWalk walk(MarketWalk::kDefaultSeed, 5000);
    ASSERT_EQ(walk.Securities().size(), 5000u + MarketWalk::kStarStocks);
    std::set<std::string> keys, names;
    for (const MarketSecurity& m : walk.Securities()) {
        EXPECT_TRUE(keys.insert(std::to_string(m.nMarket) + m.code).second) << m.code;
        EXPECT_TRUE(names.insert(m.name).second) << m.code;
    }
    const std::string once = walk.HspyDat();
    // The edges of the padding: a size equal to the plain file adds nothing, and one byte more
    // already adds a whole line.
    struct Case {
        size_t nAsked;
        bool bPadded;
    } const cases[] = {{0, false}, {once.size(), false}, {once.size() + 1, true}, {1 << 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nAsked);
        walk.SetHspyBytes(c.nAsked);
        const std::string dat = walk.HspyDat();
        ASSERT_EQ(dat.substr(0, once.size()), once);
        if (!c.bPadded) {
            EXPECT_EQ(dat, once);
            continue;
        }
        // Past the size by less than one line; the lines after the first
        // round are the first round's again.
        EXPECT_GE(dat.size(), c.nAsked);
        // A line has at most 1 + 1 + 6 + 1 + 8 + 2 = 19 bytes (market, bar, code, bar, spelling,
        // line end), so 24 leaves a little room.
        EXPECT_LT(dat.size(), c.nAsked + 24);
        const std::string rest = dat.substr(once.size());
        EXPECT_EQ(rest.substr(rest.size() - 2), "\r\n");
        // Compares round by round, the last one possibly cut short. With a plain file of 100 bytes
        // and a rest of 250, the rounds start at 0, 100 and 200, and the last compares 50 bytes.
        for (size_t at = 0; at < rest.size(); at += once.size())
            EXPECT_EQ(rest.substr(at, once.size()), once.substr(0, rest.size() - at));
    }
}

// The mask of the bottom bar's index strip: previous close, open, last,
// turnover and decimals.
constexpr uint32_t kStripMask = 0x80000093;
// The date the lists' tables are made for.
constexpr uint32_t kMarketToday = 20260105;

TEST(QuotePeerMarket, IndexQuotesCarryTheWalkAndMoveEachSecond) {
    MarketWalk walk(MarketWalk::kDefaultSeed, MarketWalk::kDefaultCount);
    Scenario s;
    ApplyAll(&s, walk.ScenarioLines("1.0.3"));
    std::string combined;
    ASSERT_TRUE(s.Book().Answer(4650, QuoteRequest(4650, 1, "999999", 42), &combined));

    std::vector<std::pair<int16_t, std::string>> keys = IndexKeys();
    keys.push_back({1, "000000"});  // not in the market: no name, no values
    std::string request = MaskRequest(keys);
    PutU32(&request, 2, kStripMask);
    PutU32(&request, 6, 0);
    // A row is market (2), code (22) and name (44), then 4 bytes for each bit set in the mask,
    // lowest bit first. The strip's mask has bits 0, 1, 4, 7 and 31, so five values and 88 bytes.
    const size_t nRow = 68 + 4 * 5;
    std::string before;
    quotepeer::ListBook lists;
    for (int nSecond = 0; nSecond < 4; ++nSecond) {
        SCOPED_TRACE(nSecond);
        // The lists hold the market as it stood when given, so they are set again after every
        // step; otherwise the prices below would lag behind the walk.
        lists.SetMarket(walk.Lists(kMarketToday));
        std::string answer;
        ASSERT_TRUE(lists.Answer(4651, request, &answer));
        ASSERT_EQ(answer.size(), 26 + 4 * nRow);
        EXPECT_EQ(U32At(answer, 0), kStripMask);
        EXPECT_EQ(U16At(answer, 24), 4);
        for (size_t i = 0; i < 3; ++i) {
            const IndexCase& c = kIndexes[i];
            SCOPED_TRACE(c.pszCode);
            const MarketSecurity& m = walk.Securities()[i];
            ASSERT_EQ(m.code, c.pszCode);
            const size_t at = 26 + i * nRow;
            EXPECT_EQ(U16At(answer, at), c.nMarket);
            EXPECT_EQ(TextAt(answer, at + 2, 22), c.pszCode);
            EXPECT_EQ(TextAt(answer, at + 24, 44), quotepeer::LoginScenario::ToGb18030(c.pszName));
            EXPECT_FLOAT_EQ(FloatAt(answer, at + 68), m.nClose / 100.0f);
            // The open is expected to equal the previous close, as the walk begins there.
            EXPECT_FLOAT_EQ(FloatAt(answer, at + 72), m.nClose / 100.0f);
            EXPECT_FLOAT_EQ(FloatAt(answer, at + 76), m.nLast / 100.0f);
            EXPECT_GT(FloatAt(answer, at + 80), 0.0f);
            EXPECT_EQ(U32At(answer, at + 84), 2u);
            // An index moves every second.
            if (!before.empty()) {
                // Compares the raw bits, so the smallest change counts, where a float comparison
                // with tolerance could miss it. The first round has nothing to compare with.
                EXPECT_NE(U32At(answer, at + 76), U32At(before, at + 76));
            }
        }
        // The unknown code still takes up a row, with an empty name and five zero values, so that
        // rows keep matching the request's keys by position.
        EXPECT_EQ(TextAt(answer, 26 + 3 * nRow + 24, 44), "");
        EXPECT_EQ(answer.substr(26 + 3 * nRow + 68), std::string(20, '\0'));
        before = answer;
        walk.Step();
    }
    // Requests it cannot take.
    std::string answer;
    // With no known security among its keys the request is refused, although the same key beside
    // three known ones got an empty row above.
    EXPECT_FALSE(lists.Answer(4651, MaskRequest({{1, "000000"}}), &answer));
    EXPECT_FALSE(lists.Answer(4651, request.substr(0, request.size() - 1), &answer));
    EXPECT_FALSE(lists.Answer(4651, std::string(23, '\0'), &answer));
}

// The peer as a process: its standard input and output by pipes.
class MarketPeer {
public:
    ~MarketPeer() {
        // The guard matters beyond tidiness: kill with -1 would signal every process the user may
        // signal. The wait after the kill keeps a dead child from lingering in the process table.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_fdIn >= 0) close(m_fdIn);
        if (m_out != nullptr) fclose(m_out);
    }
    // The engine tests' keys are added here.
    bool Start(std::vector<std::string> args) {
        if (KeyedPeer::KeyFolder().empty()) return false;
        args.push_back("--keydir=" + KeyedPeer::KeyFolder());
        int aIn[2], aOut[2];
        if (pipe(aIn) != 0 || pipe(aOut) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, aIn[0], 0);
        posix_spawn_file_actions_adddup2(&actions, aOut[1], 1);
        // The child must not keep the write end of its own input, or it would never see the end of
        // input when the test closes its side.
        posix_spawn_file_actions_addclose(&actions, aIn[1]);
        posix_spawn_file_actions_addclose(&actions, aOut[0]);
        // Holds pointers into the strings of args, so args must not change from here until the
        // spawn. The list has to end with a null pointer.
        std::vector<char*> argv = {const_cast<char*>(QIM_QUOTE_PEER)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int nRc =
            posix_spawn(&m_pid, QIM_QUOTE_PEER, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // With the child's ends closed here, a peer that exits early gives end of file to
        // ReadLine. Were the output's write end still open in this process, that read would wait
        // for ever.
        close(aIn[0]);
        close(aOut[1]);
        // Stored before the result is checked, so that the destructor closes both pipes after a
        // failed start too.
        m_fdIn = aIn[1];
        m_out = fdopen(aOut[0], "r");
        if (nRc != 0 || m_out == nullptr) return false;
        // The peer's first line is its ports, separated by blanks. A peer that stops before
        // printing it gives an empty line, hence no ports and a failed start.
        std::string line = ReadLine();
        std::istringstream in(line);
        for (int nPort; in >> nPort;)
            m_ports.push_back(nPort);
        return !m_ports.empty();
    }
    // Keeps the newline, so expected replies end in "\n"; gives an empty string at end of file.
    std::string ReadLine() {
        char sz[4096];
        return fgets(sz, sizeof(sz), m_out) == nullptr ? std::string() : std::string(sz);
    }
    // One command, one reply line: a reply of more lines would leave the rest to be taken as the
    // answer to the next command.
    std::string Command(const std::string& line) {
        const std::string text = line + "\n";
        if (write(m_fdIn, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return "";
        return ReadLine();
    }
    // Closes its input and waits for its end, at most a minute (a peer that
    // ignores the close fails the test instead of hanging it): the exit
    // status, or -1.
    int CloseInputAndWait() {
        close(m_fdIn);
        m_fdIn = -1;
        // 6000 rounds of 10 ms make the minute. When it runs out the process id is kept, so the
        // destructor still kills the peer.
        for (int i = 0; i < 6000; ++i) {
            int nStatus = 0;
            if (waitpid(m_pid, &nStatus, WNOHANG) == m_pid) {
                // Once waited for, the id may be given to another process, so it is forgotten
                // before the destructor can signal it.
                m_pid = -1;
                return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
            }
            timespec ts = {0, 10 * 1000 * 1000};
            nanosleep(&ts, nullptr);
        }
        return -1;
    }
    unsigned short Port(size_t i) const {
        return i < m_ports.size() ? static_cast<unsigned short>(m_ports[i]) : 0;
    }

private:
    pid_t m_pid = -1;
    int m_fdIn = -1;
    // Owns the read end of the output pipe; fclose closes the descriptor with it.
    FILE* m_out = nullptr;
    std::vector<int> m_ports;
};

TEST(QuotePeerMarket, ThePeerServesTheMarketUntilItsInputCloses) {
    MarketPeer peer;
    ASSERT_TRUE(peer.Start({"--market=5", "--client-version=1.0.3"}));
    EXPECT_EQ(peer.Command("hosts"), "ok 100.1 100.2 101.1 200.1 300.1 500.1 501.1\n");

    // The indexes' field-mask quote on a channel host of cluster 100.
    PlainSocket s = PlainSocket::Connect(peer.Port(0));
    ASSERT_TRUE(s.IsOpen());
    // Limits each receive to 10 seconds, so a silent peer ends in a short read and a failed check
    // instead of a hang.
    timeval bound = {10, 0};
    setsockopt(s.Fd(), SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
    const std::string body = MaskRequest(IndexKeys());
    // Sends the same request again over the one connection. The 16-byte head carries the function
    // at 10 and the body's length at 12; any failure gives an empty string, which the size checks
    // catch.
    auto ask = [&] {
        if (!s.SendAll(ChannelRequest(body, 5, 9))) return std::string();
        const std::string head = s.RecvExactly(16);
        if (head.size() != 16 || U16At(head, 10) != 4651) return std::string();
        return s.RecvExactly(U16At(head, 12));
    };
    const std::string answer = ask();
    ASSERT_GE(answer.size(), 26u + 3 * 68);
    EXPECT_EQ(U16At(answer, 24), 3);
    EXPECT_EQ(TextAt(answer, 26 + 2, 22), "999999");
    // The walk's values, not the builder's marks (0xEE......).
    EXPECT_NE(ByteAt(answer, 26 + 68 + 3), 0xEE);
    // The peer's clock moves the walk each second: the last price (bit 4)
    // of "999999" changes within half a minute.
    const size_t nLastAt = 26 + 68 + 4 * 4;
    bool bMoved = false;
    // At most 300 rounds of 100 ms, the half minute; it stops at the first change.
    for (int i = 0; i < 300 && !bMoved; ++i) {
        const std::string later = ask();
        ASSERT_EQ(later.size(), answer.size());
        bMoved = later.substr(nLastAt, 4) != answer.substr(nLastAt, 4);
        if (!bMoved) {
            timespec ts = {0, 100 * 1000 * 1000};
            nanosleep(&ts, nullptr);
        }
    }
    EXPECT_TRUE(bMoved);

    // The peer has no idle limit: it ends when its input closes, with 0.
    EXPECT_EQ(peer.CloseInputAndWait(), 0);
}

TEST(QuotePeerMarket, ABadClientVersionStopsThePeerAtStart) {
    MarketPeer peer;
    EXPECT_FALSE(peer.Start({"--market", "--client-version=beta"}));
    // Start is false for other failures too. The exit status 2 shows that the peer ran and ended
    // by itself, as a killed or hanging one would give -1.
    EXPECT_EQ(peer.CloseInputAndWait(), 2);
}

}  // namespace
