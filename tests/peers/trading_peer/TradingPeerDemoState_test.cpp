// The demo account's state file: the book's state read back as it was
// written, the next day from the last one's positions, every broken file
// refused with its line and reason, and the file kept whole and private.
#include "tests/peers/trading_peer/TradingPeerDemoState.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ScratchDir.h"

namespace {

using namespace tradingpeer;

constexpr const char* kDay = "20260105";

// The state of a demo book after its fresh day and one order more.
DemoState AfterADay(const DemoCentre& centre) {
    // The tests need this state to hold at least one order, one fill and one purchase of the day;
    // ReadsBackWhatItWrote asserts that before it relies on them.
    DemoBook book(centre);
    book.StartFills(kMarketDefaultSeed, 10 * 3600);
    book.StartDemo(kDay, {});
    book.OpenDay();
    return book.State();
}

// Swaps the first match only. When from is missing the test is marked failed and the text comes
// back unchanged, so a case cannot quietly run on the good file. Calls are nested below: the inner
// one breaks a single line, the outer one puts that line back into the whole text.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t nAt = text.find(from);
    EXPECT_NE(nAt, std::string::npos) << from;
    if (nAt != std::string::npos) text.replace(nAt, from.size(), to);
    return text;
}

// The first line of text that starts with prefix.
std::string LineOf(const std::string& text, const std::string& prefix) {
    // The leading newline keeps a prefix from matching in the middle of a record; it also means
    // the very first line of the text is never found.
    const size_t nAt = text.find("\n" + prefix);
    if (nAt == std::string::npos) return "";
    // The count leaves out both newlines: in "a\nday x\n" nAt is 1 and the next newline is at 7,
    // so 7 - 1 - 1 = 5 characters, "day x", are returned.
    return text.substr(nAt + 1, text.find('\n', nAt + 1) - nAt - 1);
}

TEST(DemoState, ReadsBackWhatItWrote) {
    const DemoCentre centre(kMarketDefaultSeed);
    const DemoState state = AfterADay(centre);
    // Without these three the round trip could pass on empty lists, with no order, fill or bought
    // record ever parsed.
    ASSERT_FALSE(state.orders.empty());
    ASSERT_FALSE(state.fills.empty());
    ASSERT_FALSE(state.boughtToday.empty());
    const std::string text = DemoStateText(state);
    DemoState read;
    std::string why;
    ASSERT_TRUE(ParseDemoState(text, centre, &read, &why)) << why << "\n" << text;
    // Comparing the texts covers every written value at once. The position names are not in the
    // file, so they are checked on their own below.
    EXPECT_EQ(DemoStateText(read), text);
    EXPECT_EQ(read.day, kDay);
    EXPECT_EQ(read.nNextContract, state.nNextContract);
    ASSERT_EQ(read.positions.size(), state.positions.size());
    // The names come from the market, in GB18030.
    EXPECT_EQ(read.positions[0].nameGb, state.positions[0].nameGb);
    EXPECT_FALSE(read.positions[0].nameGb.empty());

    // A book restored from it is the book that wrote it.
    DemoBook book(centre);
    // The same seed, second and day as in AfterADay, so that a difference in the text can only
    // come from the restored state.
    book.StartFills(kMarketDefaultSeed, 10 * 3600);
    book.StartDemo(kDay, {});
    book.Restore(read);
    EXPECT_EQ(DemoStateText(book.State()), text);
}

TEST(DemoState, TheNextDayStartsFromTheLastOnesPositions) {
    const DemoCentre centre(kMarketDefaultSeed);
    const DemoState last = AfterADay(centre);
    const DemoState next = NextDemoDay(last, "20260106");
    EXPECT_EQ(next.day, "20260106");
    EXPECT_TRUE(next.orders.empty());
    EXPECT_TRUE(next.fills.empty());
    EXPECT_TRUE(next.boughtToday.empty());
    EXPECT_EQ(next.nNextContract, 1);
    // An assertion that ends the test, because the loop indexes both lists with the same i.
    ASSERT_EQ(next.funds.size(), last.funds.size());
    for (size_t i = 0; i < next.funds.size(); ++i) {
        EXPECT_EQ(next.funds[i].nBalance, last.funds[i].nBalance);
        // Compared with the last balance, not the last available amount: money still held by
        // yesterday's orders has to be free again.
        EXPECT_EQ(next.funds[i].nAvailable, last.funds[i].nBalance);
    }
    ASSERT_EQ(next.positions.size(), last.positions.size());
    for (size_t i = 0; i < next.positions.size(); ++i) {
        const DemoPosition& p = next.positions[i];
        EXPECT_EQ(p.nQuantity, last.positions[i].nQuantity);
        EXPECT_EQ(p.nSellable, p.bFrozen ? 0 : p.nQuantity) << p.code;
    }
}

// Every break of a good file, one at a time: refused, the reason on its
// line.
TEST(DemoState, BrokenFilesAreRefusedWithTheirLine) {
    const DemoCentre centre(kMarketDefaultSeed);
    const std::string good = DemoStateText(AfterADay(centre));
    const std::string fund = LineOf(good, "fund ");
    const std::string position = LineOf(good, "position ");
    const std::string order = LineOf(good, "order ");
    ASSERT_FALSE(fund.empty());
    ASSERT_FALSE(position.empty());
    ASSERT_FALSE(order.empty());
    // Its code and holder are looked up in the first position line, so the customer's first
    // position must also be the first one written; otherwise Replaced() reports a miss.
    const DemoPosition& p = centre.Customer().positions[0];
    // The name only labels a failure; pszWhy is a part of the expected reason, not the whole of
    // it.
    struct Case {
        const char* name;
        std::string text;
        const char* pszWhy;
    };
    // Values sit just past a rule where they can: 100000001 hundredths is one above 1,000,000
    // yuan, 20261341 has month 13 and day 41, and "next 2" leaves room for contract 1 alone. The
    // sixteen zeros are still worth zero, so it is their length that is refused. LineOf() gives
    // lines without their newline, which is why the doubled records add one between them.
    const Case cases[] = {
        {"empty", "", "line 1: empty"},
        {"another file", Replaced(good, kDemoStateHeader, "qim-demo-state 2"),
         "line 1: not a demo account's state"},
        {"no end of line", good.substr(0, good.size() - 1), "no end of line"},
        {"no day", Replaced(good, "day " + std::string(kDay) + "\n", ""), "no day"},
        {"a bad day", Replaced(good, kDay, "20261341"), "line 2: a bad day"},
        {"no next", Replaced(good, LineOf(good, "next ") + "\n", ""), "no next contract"},
        {"an unknown record", good + "cash 100\n", "an unknown record"},
        {"a number with a sign", Replaced(good, fund, Replaced(fund, " 0 ", " -1 ")),
         "a bad number"},
        {"a long number", Replaced(good, fund, Replaced(fund, " 0 ", " 0000000000000000 ")),
         "a bad number"},
        {"two blanks", Replaced(good, fund, Replaced(fund, " ", "  ")), "wrong number of words"},
        {"a word too many", Replaced(good, fund, fund + " 7"), "wrong number of words"},
        {"another fund account", Replaced(good, fund, Replaced(fund, "fund 1", "fund 3")),
         "not a fund account of the customer"},
        {"a fund account twice", Replaced(good, fund, fund + "\n" + fund), "twice"},
        {"a price out of range",
         Replaced(good, order,
                  Replaced(order, " " + std::to_string(AfterADay(centre).orders[0].nPrice) + " ",
                           " 100000001 ")),
         "a number out of range"},
        {"a code the market lacks", Replaced(good, position, Replaced(position, p.code, "999998")),
         "a code the market lacks"},
        {"another holder", Replaced(good, position, Replaced(position, p.holder, "X123")),
         "not a holder of the customer"},
        {"a bad character", Replaced(good, position, Replaced(position, p.holder, "../x")),
         "a bad word"},
        {"an order of another function",
         Replaced(good, order, Replaced(order, "order 1 202", "order 1 200")),
         "not an order function"},
        {"a contract past the next", Replaced(good, LineOf(good, "next "), "next 2"),
         "a contract at or above the next one"},
        {"a contract twice", Replaced(good, order, order + "\n" + order), "a contract twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, since a refused parse leaves the state unspecified and an old
        // reason could satisfy the next check.
        DemoState state;
        std::string why;
        EXPECT_FALSE(ParseDemoState(c.text, centre, &state, &why));
        EXPECT_NE(why.find(c.pszWhy), std::string::npos) << why;
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(why.rfind("line ", 0), 0u) << why;
    }
    // A filled quantity above the order's own.
    DemoState state = AfterADay(centre);
    // Broken in the state rather than in the text; one more than the order's quantity is the
    // smallest excess.
    state.orders[0].nFilled = state.orders[0].nQuantity + 1;
    DemoState read;
    std::string why;
    EXPECT_FALSE(ParseDemoState(DemoStateText(state), centre, &read, &why));
    EXPECT_NE(why.find("a bad quantity"), std::string::npos) << why;
}

TEST(DemoState, TheFileIsKeptWholeAndPrivate) {
    const DemoCentre centre(kMarketDefaultSeed);
    ScratchDir dir;
    const std::string path = dir / "trading-state";
    DemoState state;
    std::string why;
    // Nothing has been written to the new folder yet, and a missing file must be told apart from a
    // broken one.
    EXPECT_EQ(LoadDemoState(path, centre, &state, &why), DemoStateLoad::kNone);
    const DemoState kept = AfterADay(centre);
    ASSERT_TRUE(SaveDemoState(path, kept, &why)) << why;
    struct stat st = {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    ASSERT_EQ(LoadDemoState(path, centre, &state, &why), DemoStateLoad::kLoaded) << why;
    EXPECT_EQ(DemoStateText(state), DemoStateText(kept));

    // Broken: cut short, a folder, too long; the reason names the file.
    { std::ofstream(path, std::ios::trunc) << DemoStateText(kept).substr(0, 40); }
    EXPECT_EQ(LoadDemoState(path, centre, &state, &why), DemoStateLoad::kBroken);
    EXPECT_NE(why.find(path), std::string::npos) << why;
    { std::ofstream(path, std::ios::trunc) << std::string(kMaxDemoStateBytes + 1, 'x'); }
    // One byte above the limit; the reason must be the length and not the unreadable first line.
    EXPECT_EQ(LoadDemoState(path, centre, &state, &why), DemoStateLoad::kBroken);
    EXPECT_NE(why.find("too long"), std::string::npos) << why;
    const std::string folder = dir / "folder";
    std::filesystem::create_directory(folder);
    EXPECT_EQ(LoadDemoState(folder, centre, &state, &why), DemoStateLoad::kBroken);
    // A folder in the way of the write: the file stays as it was.
    EXPECT_FALSE(SaveDemoState(folder, kept, &why));
    // The temporary file is written beside the folder, so it is the rename onto a directory that
    // the system refuses.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
