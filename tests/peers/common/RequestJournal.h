// The journal of the requests a peer received, one line per request, for
// byte-exact checks in the tests:
//
//   L=<listener> H=<header hex> O=<option hex> B=<body hex> [C=<connection>]
//
// The connection number (the quote channel's listeners write it) counts the
// peer's connections from 1.
// The header is as received; the body is the decoded one (deciphered and
// inflated). Lines are written whole and flushed, so a test may read the
// file while the peer runs.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace peer {

class RequestJournal {
public:
    RequestJournal() = default;
    ~RequestJournal();
    RequestJournal(const RequestJournal&) = delete;
    RequestJournal& operator=(const RequestJournal&) = delete;

    // An empty path keeps no journal; false when the file cannot be made.
    bool Open(const std::string& path);
    // Any thread.
    void Record(int nListener, const std::string& header, const std::string& option,
                const std::string& body, int nConnection = -1);

private:
    std::mutex m_lock;
    FILE* m_fp = nullptr;  // guarded by m_lock
};

struct JournalEntry {
    int nListener = -1;
    std::string header;
    std::string option;
    std::string body;
    int nConnection = -1;      // -1: not written
    uint16_t Command() const;  // of a family-11 or family-14 request header
};

// The object index and the request index of a quote-channel request header
// (little-endian at bytes 1 and 3); 0 for a header too short to hold them.
int16_t ObjIndexOf(const JournalEntry& e);
int16_t ReqIndexOf(const JournalEntry& e);

// The entries of a journal file, in order; lines that do not parse are skipped.
std::vector<JournalEntry> ReadJournal(const std::string& path);

}  // namespace peer
