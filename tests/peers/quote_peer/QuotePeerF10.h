// quote_peer's company information on its channel listeners: per security
// a title index (4611) over one generated GB18030 text file held in the
// peer, and the slice of that file a chapter request (4612) names by path,
// offset and length. Each chapter is a heading, a few paragraphs and a
// table drawn with box-drawing characters ("┌─┬─┐", "│", "├─┼─┤",
// "└─┴─┘") and the full-width bar "｜". The market mode serves every
// security of its market with kDefaultTitles chapters. Bytes:
// tests/peers/common/F10Answers.h. Scenario lines (also taken as commands):
//
//   f10 MARKET CODE [titles=N]
//        the security served, with N chapters (0 to kMaxTitles, default
//        kDefaultTitles; 0 answers a title index without titles).
//   f10fault 4611|4612 [status=0|-1|-2] [count=N] [code=TEXT] [market=N]
//          [length=N] [half] [times=N] | f10fault FUNC clear
//        the function's answers made faulty: status 0 none (the client's
//        time-out), -1 a body that does not inflate, -2 the connection
//        closed; count the title count written as N (i16); code and market
//        the 4612 answer's security written so; length the 4612 length
//        field written as N (i16) over the same bytes; half the slice cut
//        to end on the first byte of a double-byte character; times only
//        the next N answers (default: all until "clear").
//   f10clear   the scenario's securities and faults go.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/peers/common/F10Answers.h"

namespace quotepeer {

struct ChannelRule;

// Any thread.
class F10Book {
public:
    static constexpr int kDefaultTitles = 10;
    static constexpr int kMaxTitles = 20;

    static bool Takes(const std::string& verb);
    bool Apply(const std::vector<std::string>& words, std::string* pError);
    // The market mode's securities (market, code).
    void SetMarket(std::vector<std::pair<int, std::string>> securities);

    // A 4611 or 4612 request of a served security: its body and fault
    // written into *pRule; false otherwise, *pRule as it was.
    bool Answer(const std::string& request, ChannelRule* pRule);

    // The generated file of a security and its chapters (also for tests).
    struct File {
        std::string path;
        std::string bytes;  // GB18030
        std::vector<peer::F10Title> titles;
    };
    static File MakeFile(int nMarket, const std::string& code, int nTitles);
    // The length of bytes cut to end on the lead byte of the last
    // double-byte character (the bytes as they are without one).
    static size_t HalfCharacterCut(const std::string& gb);

private:
    using Key = std::pair<int, std::string>;
    struct Fault {
        int nStatus = 1;
        bool bCount = false;
        int16_t nCount = 0;
        bool bCode = false;
        std::string code;
        bool bMarket = false;
        int16_t nMarket = 0;
        bool bLength = false;
        int16_t nLength = 0;
        bool bHalf = false;
        long nTimes = -1;
    };
    bool ApplyFault(const std::vector<std::string>& words, std::string* pError);
    // Under m_lock.
    const File* FileOf(const Key& key);

    std::mutex m_lock;
    std::map<Key, int> m_titles;         // guarded by m_lock
    std::set<Key> m_market;              // guarded by m_lock
    std::map<Key, File> m_files;         // guarded by m_lock
    std::map<uint16_t, Fault> m_faults;  // guarded by m_lock
};

}  // namespace quotepeer
