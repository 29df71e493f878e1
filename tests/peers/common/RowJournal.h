// The journal of the data-set rows a peer received (the rows of push
// subscriptions, for instance), one line per row, written as the rows come:
//
//   R=<request> L=<listener> KEY=VALUE KEY=VALUE ...
//
// Requests are numbered from 1 in the order they came; a request without
// rows writes one line without fields. Keys and values are the data set's,
// with the bytes up to ' ', '%', '=' and from 0x7F on written as %XX.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace peer {

// The fields of one row, in the data set's order.
using DataRow = std::vector<std::pair<std::string, std::string>>;

class RowJournal {
public:
    RowJournal() = default;
    ~RowJournal();
    RowJournal(const RowJournal&) = delete;
    RowJournal& operator=(const RowJournal&) = delete;

    // An empty path keeps no journal; false when the file cannot be made.
    bool Open(const std::string& path);
    // The rows of one request. Any thread.
    void Record(int nListener, const std::vector<DataRow>& rows);

private:
    std::mutex m_lock;
    FILE* m_fp = nullptr;  // guarded by m_lock
    int m_nRequests = 0;   // guarded by m_lock
};

struct JournalRow {
    int nRequest = 0;
    int nListener = -1;
    DataRow fields;
    // The value of a field; empty when the row has none.
    std::string Get(const std::string& key) const;
};

// The rows of a journal file, in order; lines that do not parse are skipped.
std::vector<JournalRow> ReadRowJournal(const std::string& path);

}  // namespace peer
