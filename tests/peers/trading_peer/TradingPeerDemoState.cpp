/*
 * Keeps the demo account's state as a text file: a header line, then one record per line, its
 * words parted by single spaces. SaveDemoState writes what DemoStateText makes; LoadDemoState
 * reads the file and ParseDemoState passes its lines through Record and ReadRecord, which check
 * them against the centre's customer and market. The word order in DemoStateText and the indices
 * in ReadRecord describe the same layout and have to change together. A load that fails can leave
 * the state half filled, so it counts only after kLoaded. NextDemoDay derives a new day's opening
 * state from the last one.
 */
#include "tests/peers/trading_peer/TradingPeerDemoState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace tradingpeer {
namespace {

constexpr size_t kMaxWord = 32;
// Up to 999999999999999, well inside int64_t, so the digit loop in Record::Number cannot overflow.
constexpr size_t kMaxDigits = 15;
// The bounds of a price (hundredths) and a quantity: their product, and
// sums of a few of them, stay within int64_t.
constexpr int64_t kMaxPrice = 100000000;
// The largest price times the largest quantity is 10^8 * 10^10 = 10^18; nine such products still
// fit below the int64_t limit of about 9.2 * 10^18.
constexpr int64_t kMaxQuantity = 10000000000;
constexpr int kStateDaySeconds = 24 * 3600;

// An empty field needs a visible word: written as nothing it would leave two spaces in a row,
// which SplitWords turns into an empty word and Record::Text refuses. Text maps "-" back to "".
std::string Word(const std::string& s) {
    return s.empty() ? "-" : s;
}

std::string Flag(bool b) {
    return b ? "1" : "0";
}

// One record's words and the checks of each.
class Record {
public:
    Record(std::vector<std::string> words, std::string* pWhy)
        : m_words(std::move(words)), m_pWhy(pWhy) {}

    // Has to pass before a word after the first is read, because the readers below index m_words
    // unchecked. Callers chain the checks with ||, so a wrong count stops the rest.
    bool Count(size_t n) { return m_words.size() == n || Fail("wrong number of words"); }
    const std::string& Kind() const { return m_words[0]; }
    // The word at i ("-" gives "").
    bool Text(size_t i, std::string* p) {
        const std::string& w = m_words[i];
        if (w.empty() || w.size() > kMaxWord) return Fail("a bad word");
        for (char c : w)
            if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                  c == '-'))
                return Fail("a bad word");
        *p = w == "-" ? "" : w;
        return true;
    }
    // Digits alone are taken, so a negative number cannot be read. A negative nMax, the default,
    // leaves the digit count as the one limit; *p is set on success only.
    bool Number(size_t i, int64_t* p, int64_t nMax = -1) {
        const std::string& w = m_words[i];
        if (w.empty() || w.size() > kMaxDigits) return Fail("a bad number");
        int64_t n = 0;
        for (char c : w) {
            if (c < '0' || c > '9') return Fail("a bad number");
            n = n * 10 + (c - '0');
        }
        if (nMax >= 0 && n > nMax) return Fail("a number out of range");
        *p = n;
        return true;
    }
    // nMax is itself an int, so a value that passes the range check fits the cast.
    bool Int(size_t i, int* p, int nMax) {
        int64_t n = 0;
        if (!Number(i, &n, nMax)) return false;
        *p = static_cast<int>(n);
        return true;
    }
    // A limit of 1 leaves 0 and 1 as the accepted values; 2 is out of range rather than true.
    bool Bool(size_t i, bool* p) {
        int n = 0;
        if (!Int(i, &n, 1)) return false;
        *p = n == 1;
        return true;
    }
    // Keeps the first reason and returns false, so it can end a condition. The string behind
    // m_pWhy therefore has to be empty when a record starts.
    bool Fail(const char* pszWhy) {
        if (m_pWhy->empty()) *m_pWhy = pszWhy;
        return false;
    }

private:
    std::vector<std::string> m_words;
    std::string* m_pWhy;
};

// Does not merge spaces: "a  b" gives "a", "" and "b", and an empty line gives one empty word, so
// Kind has a word to return. For the last word nSpace is npos, and substr stops at the end of the
// line.
std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t nAt = 0;
    for (;;) {
        const size_t nSpace = line.find(' ', nAt);
        words.push_back(line.substr(nAt, nSpace - nAt));
        if (nSpace == std::string::npos) return words;
        nAt = nSpace + 1;
    }
}

const DemoHolder* StateHolderOf(const DemoCustomer& c, const std::string& code, int nCredit) {
    for (const DemoHolder& h : c.holders)
        if (h.code == code && h.nCredit == nCredit) return &h;
    return nullptr;
}

// One line's record into the state; false with the record's reason set.
bool ReadRecord(Record& r, const DemoCentre& centre, DemoState* p) {
    const DemoCustomer& customer = centre.Customer();
    const std::string& kind = r.Kind();
    if (kind == "day") {
        if (!r.Count(2) || !r.Text(1, &p->day)) return false;
        return IsDemoDay(p->day) || r.Fail("a bad day");
    }
    if (kind == "next") return r.Count(2) && r.Number(1, &p->nNextContract, kMaxQuantity);
    if (kind == "fund") {
        DemoFundAccount f;
        bool bCredit = false;
        if (!r.Count(5) || !r.Text(1, &f.account) || !r.Bool(2, &bCredit) ||
            !r.Number(3, &f.nBalance) || !r.Number(4, &f.nAvailable))
            return false;
        f.nCredit = bCredit ? 1 : 0;
        // The account must be one of the customer's, matched by number and credit flag together,
        // and may appear once. Its currency is not in the file and is taken from the customer's
        // own entry.
        for (const DemoFundAccount& known : customer.funds) {
            if (known.account != f.account || known.nCredit != f.nCredit) continue;
            for (const DemoFundAccount& seen : p->funds)
                if (seen.account == f.account && seen.nCredit == f.nCredit)
                    return r.Fail("a fund account twice");
            f.nCurrency = known.nCurrency;
            p->funds.push_back(f);
            return true;
        }
        return r.Fail("not a fund account of the customer");
    }
    if (kind == "position") {
        DemoPosition q;
        bool bCredit = false;
        if (!r.Count(11) || !r.Int(1, &q.nMarket, 2) || !r.Text(2, &q.code) ||
            !r.Text(3, &q.holder) || !r.Text(4, &q.fund) || !r.Text(5, &q.seat) ||
            !r.Bool(6, &bCredit) || !r.Number(7, &q.nQuantity, kMaxQuantity) ||
            !r.Number(8, &q.nCost, kMaxPrice) || !r.Number(9, &q.nSellable, kMaxQuantity) ||
            !r.Bool(10, &q.bFrozen))
            return false;
        q.nCredit = bCredit ? 1 : 0;
        const peer::MarketSecurity* s = centre.Find(q.code, q.nMarket);
        if (s == nullptr) return r.Fail("a code the market lacks");
        if (StateHolderOf(customer, q.holder, q.nCredit) == nullptr)
            return r.Fail("not a holder of the customer");
        // An empty position is not a valid record, and no more can be sellable than is held: 300
        // held with 400 sellable is refused.
        if (q.nQuantity == 0 || q.nSellable > q.nQuantity) return r.Fail("a bad quantity");
        // The name is not stored in the file; it comes from the market entry found above.
        q.nameGb = s->nameGb;
        p->positions.push_back(std::move(q));
        return true;
    }
    if (kind == "order") {
        BookOrder o;
        int nFunction = 0;
        bool bCredit = false;
        // The record's kind and 15 fields. The 0xFFFF limit on the function number makes the later
        // cast to uint16_t lossless.
        if (!r.Count(16) || !r.Text(1, &o.contract) || !r.Int(2, &nFunction, 0xFFFF) ||
            !r.Text(3, &o.code) || !r.Text(4, &o.holder) || !r.Text(5, &o.fund) ||
            !r.Bool(6, &bCredit) || !r.Int(7, &o.nFlag, 0xFFFF) || !r.Bool(8, &o.bSell) ||
            !r.Number(9, &o.nPrice, kMaxPrice) || !r.Number(10, &o.nQuantity, kMaxQuantity) ||
            !r.Number(11, &o.nFilled, kMaxQuantity) || !r.Bool(12, &o.bCancelled) ||
            !r.Bool(13, &o.bMarket) || !r.Bool(14, &o.bAfterHours) ||
            !r.Int(15, &o.nSecond, kStateDaySeconds - 1))
            return false;
        o.nFunction = static_cast<uint16_t>(nFunction);
        o.nCredit = bCredit ? 1 : 0;
        int64_t nContract = 0;
        // Word 1 was taken as text above; reading it again as a number proves it is 1 to 15
        // digits. ParseDemoState relies on this when it calls stoll on the contract, which would
        // throw on letters or on an empty text.
        if (!r.Number(1, &nContract)) return false;
        if (o.nFunction != 202 && o.nFunction != 204 && o.nFunction != 1384)
            return r.Fail("not an order function");
        if (centre.Find(o.code) == nullptr) return r.Fail("a code the market lacks");
        if (StateHolderOf(customer, o.holder, o.nCredit) == nullptr)
            return r.Fail("not a holder of the customer");
        if (o.nQuantity == 0 || o.nFilled > o.nQuantity) return r.Fail("a bad quantity");
        for (const BookOrder& seen : p->orders)
            if (seen.contract == o.contract) return r.Fail("a contract twice");
        p->orders.push_back(std::move(o));
        return true;
    }
    if (kind == "fill") {
        BookFill f;
        if (!r.Count(8) || !r.Text(1, &f.contract) || !r.Text(2, &f.code) ||
            !r.Text(3, &f.holder) || !r.Bool(4, &f.bSell) || !r.Number(5, &f.nPrice, kMaxPrice) ||
            !r.Number(6, &f.nQuantity, kMaxQuantity) || !r.Int(7, &f.nSecond, kStateDaySeconds - 1))
            return false;
        if (centre.Find(f.code) == nullptr) return r.Fail("a code the market lacks");
        if (f.nQuantity == 0) return r.Fail("a bad quantity");
        p->fills.push_back(std::move(f));
        return true;
    }
    if (kind == "bought") {
        std::string code, holder;
        int64_t n = 0;
        if (!r.Count(4) || !r.Text(1, &code) || !r.Text(2, &holder) ||
            !r.Number(3, &n, kMaxQuantity))
            return false;
        if (centre.Find(code) == nullptr) return r.Fail("a code the market lacks");
        // Records for the same code and holder add up: 100 and then 200 give 300.
        p->boughtToday[{code, holder}] += n;
        return true;
    }
    return r.Fail("an unknown record");
}

}  // namespace

// Checks the form, not the calendar: eight digits, a first digit other than 0, month 1 to 12, and
// day 1 to 31 whatever the month. The digit test comes first so that stoi cannot throw.
bool IsDemoDay(const std::string& text) {
    if (text.size() != 8) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const int nMonth = std::stoi(text.substr(4, 2)), nDay = std::stoi(text.substr(6, 2));
    return text[0] != '0' && nMonth >= 1 && nMonth <= 12 && nDay >= 1 && nDay <= 31;
}

// Amounts are written as whole numbers and flags as 0 or 1, the forms Record reads. An account's
// currency and a position's name are left out because loading restores them. An order's time below
// 0 is written as 0, since a minus sign would make the line unreadable.
std::string DemoStateText(const DemoState& state) {
    std::string text = std::string(kDemoStateHeader) + "\n";
    text += "day " + state.day + "\n";
    text += "next " + std::to_string(state.nNextContract) + "\n";
    for (const DemoFundAccount& f : state.funds) {
        text += "fund " + Word(f.account) + " " + Flag(f.nCredit == 1) + " " +
                std::to_string(f.nBalance) + " " + std::to_string(f.nAvailable) + "\n";
    }
    for (const DemoPosition& q : state.positions) {
        text += "position " + std::to_string(q.nMarket) + " " + Word(q.code) + " " +
                Word(q.holder) + " " + Word(q.fund) + " " + Word(q.seat) + " " +
                Flag(q.nCredit == 1) + " " + std::to_string(q.nQuantity) + " " +
                std::to_string(q.nCost) + " " + std::to_string(q.nSellable) + " " +
                Flag(q.bFrozen) + "\n";
    }
    for (const BookOrder& o : state.orders) {
        text += "order " + Word(o.contract) + " " + std::to_string(o.nFunction) + " " +
                Word(o.code) + " " + Word(o.holder) + " " + Word(o.fund) + " " +
                Flag(o.nCredit == 1) + " " + std::to_string(o.nFlag) + " " + Flag(o.bSell) + " " +
                std::to_string(o.nPrice) + " " + std::to_string(o.nQuantity) + " " +
                std::to_string(o.nFilled) + " " + Flag(o.bCancelled) + " " + Flag(o.bMarket) + " " +
                Flag(o.bAfterHours) + " " + std::to_string(std::max(o.nSecond, 0)) + "\n";
    }
    for (const BookFill& f : state.fills) {
        text += "fill " + Word(f.contract) + " " + Word(f.code) + " " + Word(f.holder) + " " +
                Flag(f.bSell) + " " + std::to_string(f.nPrice) + " " + std::to_string(f.nQuantity) +
                " " + std::to_string(f.nSecond) + "\n";
    }
    for (const auto& [key, n] : state.boughtToday)
        text +=
            "bought " + Word(key.first) + " " + Word(key.second) + " " + std::to_string(n) + "\n";
    return text;
}

// Clears *pState first and fills it line by line, so after false it holds the records read before
// the failure. *pError is set only on failure.
bool ParseDemoState(const std::string& text, const DemoCentre& centre, DemoState* pState,
                    std::string* pError) {
    *pState = DemoState{};
    // Starting from 0, which the final check refuses, keeps a default from passing for a number
    // read from the file.
    pState->nNextContract = 0;
    size_t nAt = 0;
    int nLine = 0;
    bool bNext = false;
    auto fail = [&](const std::string& why) {
        *pError = "line " + std::to_string(nLine) + ": " + why;
        return false;
    };
    while (nAt < text.size()) {
        ++nLine;
        const size_t nEnd = text.find('\n', nAt);
        // The last line needs its line end too, so a text cut off in the middle of a line is
        // refused, not read as a shorter record.
        if (nEnd == std::string::npos) return fail("no end of line");
        const std::string line = text.substr(nAt, nEnd - nAt);
        nAt = nEnd + 1;
        if (nLine == 1) {
            if (line != kDemoStateHeader) return fail("not a demo account's state");
            continue;
        }
        // Fresh for each line, because Fail does not replace a reason already there.
        std::string why;
        Record r(SplitWords(line), &why);
        if (!ReadRecord(r, centre, pState)) return fail(why);
        bNext = bNext || r.Kind() == "next";
    }
    ++nLine;
    if (nLine == 1) return fail("empty");
    if (pState->day.empty()) return fail("no day");
    if (!bNext || pState->nNextContract < 1) return fail("no next contract");
    // Checked after the loop because the "next" record may follow the orders. With 8 as the next
    // number, contract 7 passes and 8 is refused, so the next number handed out cannot repeat a
    // stored one.
    for (const BookOrder& o : pState->orders)
        if (std::stoll(o.contract) >= pState->nNextContract)
            return fail("a contract at or above the next one");
    return true;
}

// Carries over funds and positions only; orders, fills, the bought-today amounts and the next
// contract number start from DemoState's defaults. With no open orders left, the whole balance is
// available again, and yesterday's purchases become sellable: 500 held with 300 sellable opens
// with 500, or with 0 if frozen. The last state is not changed.
DemoState NextDemoDay(const DemoState& last, const std::string& day) {
    DemoState next;
    next.day = day;
    next.funds = last.funds;
    for (DemoFundAccount& f : next.funds)
        f.nAvailable = f.nBalance;
    next.positions = last.positions;
    for (DemoPosition& q : next.positions)
        q.nSellable = q.bFrozen ? 0 : q.nQuantity;
    return next;
}

DemoStateLoad LoadDemoState(const std::string& path, const DemoCentre& centre, DemoState* pState,
                            std::string* pError) {
    // O_NOFOLLOW refuses a path whose last part is a symbolic link. O_NONBLOCK keeps the open of a
    // named pipe from waiting for a writer, so the file type test below is reached.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    // A missing file is a normal first start, not an error: state and error text stay untouched.
    if (fd < 0 && errno == ENOENT) return DemoStateLoad::kNone;
    auto broken = [&](const std::string& why) {
        *pError = "the demo state " + path + ": " + why;
        return DemoStateLoad::kBroken;
    };
    if (fd < 0) return broken(std::strerror(errno));
    struct stat st = {};
    // Asks about the open descriptor, not the path, so the answer holds for the very file that is
    // read even if the path is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return broken("not a regular file");
    }
    if (static_cast<size_t>(st.st_size) > kMaxDemoStateBytes) {
        close(fd);
        return broken("too long");
    }
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return broken(std::strerror(errno));
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        // Tested again while reading, because the file can grow after its size was taken.
        if (text.size() > kMaxDemoStateBytes) {
            close(fd);
            return broken("too long");
        }
    }
    close(fd);
    std::string why;
    if (!ParseDemoState(text, centre, pState, &why)) return broken(why);
    return DemoStateLoad::kLoaded;
}

bool SaveDemoState(const std::string& path, const DemoState& state, std::string* pError) {
    const std::string text = DemoStateText(state);
    // The text goes to a neighbour in the same directory, so the rename stays on one file system
    // and replaces the old state in one step; a reader finds the old file or the new one, not a
    // half-written one.
    const std::string tmp = path + ".tmp";
    // O_TRUNC clears what an interrupted run may have left in the temporary file. The mode applies
    // only when the file is created.
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *pError = tmp + ": " + std::strerror(errno);
        return false;
    }
    // write may take less than it was given, so the loop goes on from nDone until the whole text
    // is out.
    size_t nDone = 0;
    while (nDone < text.size()) {
        const ssize_t n = write(fd, text.data() + nDone, text.size() - nDone);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *pError = tmp + ": " + std::strerror(errno);
            // Comes after the message is built, since close and unlink can change errno.
            close(fd);
            unlink(tmp.c_str());
            return false;
        }
        nDone += static_cast<size_t>(n);
    }
    // close can still report a failed write, so the rename happens only after it succeeds. If
    // either fails, the temporary file is removed and the previous state stays in place.
    if (close(fd) != 0 || rename(tmp.c_str(), path.c_str()) != 0) {
        *pError = path + ": " + std::strerror(errno);
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace tradingpeer
