// Runs tests/peers/tpjy_peer for a test (see JournaledPeer.h) with a journal
// of the request rows of its named calls. Define QIM_TPJY_PEER as the
// program's path; link qim_peer_frame.
#pragma once

#include <string>
#include <vector>

#include "tests/peers/common/RowJournal.h"
#include "tests/support/JournaledPeer.h"
#include "tests/support/ScratchDir.h"

#ifndef QIM_TPJY_PEER
#error "QIM_TPJY_PEER names the tpjy_peer program"
#endif

class TpjyPeer : public JournaledPeer {
public:
    TpjyPeer() : JournaledPeer(QIM_TPJY_PEER, "tpjy") {}

    bool Start(const std::vector<std::string>& options = {}) {
        std::vector<std::string> args = options;
        args.push_back("--rows=" + RowsPath());
        return !m_rows.Path().empty() && JournaledPeer::Start(args);
    }
    // One row per named call, its name under "@call", in the order received.
    std::string RowsPath() const { return m_rows / "rows.txt"; }
    std::vector<peer::JournalRow> Rows() const { return peer::ReadRowJournal(RowsPath()); }
    // The rows of the calls of that name.
    std::vector<peer::JournalRow> RowsOf(const std::string& call) const {
        std::vector<peer::JournalRow> out;
        for (const peer::JournalRow& row : Rows())
            if (row.Get("@call") == call) out.push_back(row);
        return out;
    }
    std::vector<std::string> CallNames() const {
        std::vector<std::string> names;
        for (const peer::JournalRow& row : Rows())
            names.push_back(row.Get("@call"));
        return names;
    }

private:
    ScratchDir m_rows;
};
