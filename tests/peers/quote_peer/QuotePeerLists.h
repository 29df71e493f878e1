// quote_peer's quote lists on its channel listeners (and in its redirects,
// QuotePeerMain.cpp): ranking pages (4652),
// the field-mask quote of listed securities (4651; the recently viewed send
// it with request index 4651 to the main host and 14651 to the
// extended-market host), block rankings with their leading stocks (4657)
// and new shares (4658), answered from a table of securities the scenario
// gives (and, in the market mode, the generated market's table, replaced
// every second). The bytes are those of tests/peers/common/QuoteListAnswers.h.
// Every listener answers from the same table; the request journal tells
// which listener a request reached. Scenario lines (also taken as commands):
//
//   list MARKET CODE [name=TEXT|namehex=HEX] [domain=N,...] [sub=TEXT]
//        [FIELD=VALUE]...
//        a security of the lists (a later line for the same key changes it).
//        TEXT in UTF-8, sent as GB18030; namehex: the name's bytes as given
//        (a name that is no GB18030 text). domain: the lists it is in
//        (default ListDomains); sub: its sub-code (at most 11 bytes).
//        FIELD: a field name of the masks' bit table (CLOSE, NOW, VOL,
//        XSFLAG, ZANGSU, WTB, ...; LEAD and WFSY name one field), its value
//        a number (an integer field's is truncated and held within 32
//        bits). Fields not given are 0, XSFLAG 2.
//   listblock MARKET CODE [name=TEXT|namehex=HEX] [type=N] [close=F] [now=F]
//        [speed=F] [domain=N] [lead=MARKET,CODE|lead=none]
//        a block: its type (default 0), prices and rise speed, its members
//        (the list securities of domain N, none by default) and its leading
//        stock: the named list security (an unknown one, or none, gives an
//        empty record), else the member with the largest change.
//   listnew MARKET CODE [name=TEXT|namehex=HEX] [i24=N] [f28=F] [f32=F]
//        [i36=N] [f40=F] [i44=N] [f48=F] [i52=N]
//        a new share, after those before; the numbers go to the record's
//        offsets they name
//        (market mode: i24 subscription code, f28 issue price-earnings
//        ratio, f32 issue price, i36 subscription date, f40 allotment rate
//        in percent (0 before it is known), i44 subscription limit, f48 the
//        industry's price-earnings ratio, i52 listing date (0 before it is
//        known); the row elements 0 to 4 are then subscription code, code,
//        name, limit and issue ratio)
//   listfault 4651|4652|4657|4658 [tail] [count=N] [head=N] [cut=N]
//        [names=empty|bad] [times=N]  |  listfault FUNC clear
//        the function's answers made faulty: tail, no rows (a header only,
//        as past the end); count, the count field written as N (signed: a
//        count above the data or below 0); head, the block ranking's value
//        at 0 written as N; cut, the body N bytes short (a block's record
//        cut short); names, every name empty or its bytes led by 0xFF (no
//        GB18030 text); times, only the next N answers (default: all until
//        "clear")
//   listclear   the scenario's securities, blocks, new shares and faults go
//
// The answers:
//   4652 the securities of the request's domain (and sub-code, when it has
//        one), sorted by the request's column (SortValue; sort type 1
//        descending, 2 ascending, ties and sort type 0 in table order: the
//        scenario's lines in order, then the market's by market and code),
//        the rows from the first row asked, as many as wanted and as fit an
//        answer; the masks are the request's as far as their bits name
//        fields. A page past the end holds the header only.
//   4651 every security the request names, in its order: a listed one with
//        its name and values, another with its key only; answered only when
//        the request names at least one listed security (else the quote
//        book's answer, QuotePeerQuotes.h); as many as fit an answer. A key
//        of market -1 names the first listed security of its code in any
//        market, answered with that security's market. INSIDE and OUTSIDE
//        go out as unsigned counts here, as floats in the 4652 rows.
//   4657 the blocks of the request's type (type 0: every block), sorted by
//        change (latest over previous close) or rise speed, descending
//        unless asked ascending, at most the number wanted; rise speeds are
//        0 unless asked for; the value at 0 is 1.
//   4658 the new shares in table order.
// A time-out and a disconnect with a request in flight are channel rules:
// "chan 4652 silent" and "chan 4652 close" (QuotePeerChannel.h).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/peers/common/QuoteListAnswers.h"

namespace quotepeer {

// This program's list domains (the shipped zone file names them).
constexpr int kDomainShanghaiA = 1;  // market 1, codes 6xxxxx
constexpr int kDomainShenzhenA = 2;  // market 0, codes 00xxxx and 30xxxx
constexpr int kDomainGrowth = 3;     // market 0, codes 30xxxx
constexpr int kDomainAShares = 4;    // both A lists
constexpr int kDomainIndexes = 5;    // market 1 codes 000xxx and 999xxx, market 0 codes 39xxxx
// The block type of the industry blocks of the market mode.
constexpr int kBlockTypeIndustry = 2;

// The domains of a security by its market and code.
std::vector<int> ListDomains(int nMarket, const std::string& code);

struct ListSecurity {
    peer::SecurityKey key;
    std::string name;  // the bytes sent (GB18030)
    std::vector<int> domains;
    std::string subCode;
    std::array<double, peer::kFieldBits> values{};  // by bit, mask 2's from 32
    ListSecurity();                                 // XSFLAG 2, the rest 0
    double Value(const char* pszField) const;       // 0 for a name without a bit
    void SetValue(const char* pszField, double value);
};

struct ListBlock {
    peer::SecurityKey key;
    std::string name;  // the bytes sent (GB18030)
    int nType = 0;
    float fClose = 0, fNow = 0, fSpeed = 0;
    int nDomain = -1;  // the members' domain; -1: none
    enum Lead { kBestMember, kNamed, kNone } lead = kBestMember;
    peer::SecurityKey leadKey;  // kNamed
};

// The table the market mode hands over.
struct ListTable {
    std::vector<ListSecurity> securities;
    std::vector<ListBlock> blocks;
    std::vector<peer::NewShareRecord> newShares;
};

// The value a sort column gives a security, the way the lists show it:
// price (NOW, or CLOSE when NOW is 0), change, change in percent, amplitude,
// tradable market value and price-to-book derived; false for a column
// without a numeric rule (1 name and 9999 code sort by their bytes).
bool SortValue(const ListSecurity& s, int nColumn, double* pValue);

// Any thread.
class ListBook {
public:
    static bool Takes(const std::string& verb);
    // One line of this file's (its words); false with the reason, nothing
    // changed.
    bool Apply(const std::vector<std::string>& words, std::string* pError);
    // The market's table, replacing the one before.
    void SetMarket(ListTable table);

    // The answer of a list request: false when the function is none of the
    // lists', the request is shorter than its table, or (4651) it names no
    // listed security.
    bool Answer(uint16_t nFunction, const std::string& request, std::string* pBody);

private:
    struct Fault {
        bool bTail = false;
        bool bCount = false;
        int16_t nCount = 0;
        bool bHead = false;
        int16_t nHead = 0;
        size_t nCut = 0;
        enum Names { kKeep, kEmpty, kBad } names = kKeep;
        long nTimes = -1;  // -1: every answer
    };
    using Key = std::pair<int, std::string>;

    bool ApplyList(const std::vector<std::string>& words, std::string* pError);
    bool ApplyBlock(const std::vector<std::string>& words, std::string* pError);
    bool ApplyNew(const std::vector<std::string>& words, std::string* pError);
    bool ApplyFault(const std::vector<std::string>& words, std::string* pError);

    // Under m_lock: the scenario's entries, then the market's not shadowed.
    std::vector<const ListSecurity*> Securities() const;
    const ListSecurity* FindLocked(const peer::SecurityKey& key) const;
    // Under m_lock: the fault of the function for this answer (counted).
    Fault TakeFault(uint16_t nFunction);

    static std::string FaultyName(const std::string& name, const Fault& f);
    // A field-mask answer of the rows, the values written as that answer
    // has them; a null row is the key of keys[i] alone.
    static std::string FieldRows(peer::FieldAnswer answer, uint32_t nMask1, uint32_t nMask2,
                                 const std::vector<const ListSecurity*>& rows, const Fault& f,
                                 const std::vector<peer::SecurityKey>& keys = {});
    std::string Ranking(const peer::RankingRequest& r, const Fault& f) const;
    std::string Blocks(const peer::BlockRankingRequest& r, const Fault& f) const;
    std::string NewShares(const Fault& f) const;

    mutable std::mutex m_lock;
    std::vector<ListSecurity> m_securities;         // guarded by m_lock
    std::vector<ListBlock> m_blocks;                // guarded by m_lock
    std::vector<peer::NewShareRecord> m_newShares;  // guarded by m_lock
    ListTable m_market;                             // guarded by m_lock
    std::map<Key, size_t> m_marketIndex;            // guarded by m_lock
    std::map<uint16_t, Fault> m_faults;             // guarded by m_lock
};

}  // namespace quotepeer
