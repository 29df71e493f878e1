// quote_peer's answers of the quote login on its channel listeners: the base
// data, the code-table pages of Shenzhen and Shanghai (4682) and of the
// extended markets (9205) from a list of securities, and the file
// information and parts (4629, 4631) of named files, with the malformed
// variants a hostile host sends. Scenario lines (words split at blanks):
//
//   base [result=N] [error=N] [major=N] [minor=N] [forced=N] [date=YYYYMMDD]
//        [time=HHMMSS] [day=N] [sz=N] [sh=N]
//        the base-data answer (default: result 1, every other field 0);
//        sz and sh are the counts it reports (default: the securities of
//        markets 0 and 1 in the list)
//   security MARKET CODE NAME [spell=TEXT]
//        a security of market 0 or 1; NAME and TEXT in UTF-8, sent as GB18030
//   securities MARKET N [from=NUMBER]
//        N generated securities: codes NUMBER, NUMBER+1 ... (six digits;
//        default 1 for market 0, 600000 for market 1), names "证券" and the
//        code's last four digits, initials "ZQ" and those digits
//   sfsecurity CODE NAME [big=N] [setcode=N] [doc=N] [subtype=N] [spell=TEXT]
//        [unit=F] [amounit=F] [cjl=N] [submarket=N] [rate=N] [minrate=N]
//        [updown=N] [b63=N]
//        an extended-market security (9205 record fields)
//   sfsecurities N [setcode=N]   N generated extended-market securities
//   page 4682|9205 [at=OFFSET] [count=N] [empty]
//        the pages (those asked at OFFSET only, with at=) malformed: the
//        count field written as N whatever records follow, or no records
//        and a count of 0 (a page adding nothing)
//   file NAME [text=TEXT|hex=HEX|size=N] [length=N] [digest=lower|upper|none|
//        nozero|TEXT] [flag=N] [parterror=K] [partlen=N|+N] [partover=N]
//        a file of the host (NAME as the requests name it): its contents
//        (size=N: N bytes 'a' + i mod 26), the length the information
//        reports (default the contents' size; 0: the host has no such file),
//        the digest (lower: MD5 in lower-case hex, the default; upper: in
//        upper case; none: flag 0 and no text; nozero: lower case without the
//        terminating zero; else the text as given), the digest flag written
//        as N whatever the digest (default 0 for none, else 1), part K (from
//        1) answered
//        with result 0, every part's length field written as N or as the
//        bytes carried plus N, every part carrying N bytes more than asked
//        for (as far as the contents reach)
//
// Parts carry the wanted bytes from the asked offset, as far as the contents
// reach, and pages the wanted records from the asked offset, as far as the
// list reaches; neither more than one answer's 65,535 bytes of body hold. A file the scenario does
// not name has length 0 and no digest; its parts answer result 0.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/peers/common/QuoteLoginAnswers.h"

namespace quotepeer {

struct LoginFile {
    std::string contents;
    bool bLength = false;  // else the contents' size
    int32_t nLength = 0;
    enum Digest { kLower, kUpper, kNone, kNoZero, kText } digest = kLower;
    std::string digestText;  // kText
    int nFlag = -1;          // -1: by the digest
    int nPartError = 0;      // the part (from 1) answered with result 0
    bool bPartLength = false;
    bool bPartLengthAdded = false;  // nPartLength is added to the bytes' size
    int64_t nPartLength = 0;
    uint32_t nPartOver = 0;  // bytes beyond those asked for
};

struct PageFault {
    int64_t nAt = -1;  // -1: every page
    bool bCount = false;
    int64_t nCount = 0;
    bool bEmpty = false;
};

// Any thread.
class LoginScenario {
public:
    // Whether the line's verb is one of this file's.
    static bool Takes(const std::string& verb);
    // One line (its words); false with the reason.
    bool Apply(const std::vector<std::string>& words, std::string* pError);

    // The answer body of a login request: false for another function or a
    // request shorter than its table.
    bool Answer(uint16_t nFunction, const std::string& request, std::string* pBody);
    // The base-data answer as the scenario stands.
    std::string BaseData() const;

    // UTF-8 to GB18030; the text unchanged when it does not convert.
    static std::string ToGb18030(const std::string& utf8);
    static std::string Md5Hex(const std::string& data, bool bUpper);

private:
    std::string FileLen(const std::string& name) const;
    std::string FilePart(const peer::FileRequest& request);
    std::string Page(uint16_t nFunction, const peer::StockChainRequest& request) const;

    mutable std::mutex m_lock;
    peer::BaseDataAnswer m_base;                              // guarded by m_lock
    bool m_bShenzhen = false;                                 // guarded by m_lock; sz= given
    bool m_bShanghai = false;                                 // guarded by m_lock; sh= given
    std::vector<peer::StockEntry> m_markets[2];               // guarded by m_lock
    std::vector<peer::SfStockEntry> m_sf;                     // guarded by m_lock
    std::map<uint16_t, std::vector<PageFault>> m_pageFaults;  // guarded by m_lock
    std::map<std::string, LoginFile> m_files;                 // guarded by m_lock
    // The parts served so far per file name, so that parterror=K finds K.
    std::map<std::string, int> m_parts;  // guarded by m_lock
};

}  // namespace quotepeer
