#include "tests/peers/common/RequestJournal.h"

#include <fstream>
#include <sstream>

#include "tests/peers/common/InetFrame.h"

namespace peer {

RequestJournal::~RequestJournal() {
    if (m_fp != nullptr) std::fclose(m_fp);
}

bool RequestJournal::Open(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (path.empty()) return true;
    m_fp = std::fopen(path.c_str(), "w");
    return m_fp != nullptr;
}

void RequestJournal::Record(int nListener, const std::string& header, const std::string& option,
                            const std::string& body, int nConnection) {
    {
        // Without a journal the hex text of every packet is not made: the
        // benchmarks' peers run without one.
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_fp == nullptr) return;
    }
    std::string line = "L=" + std::to_string(nListener) + " H=" + ToHex(header) +
                       " O=" + ToHex(option) + " B=" + ToHex(body) +
                       (nConnection >= 0 ? " C=" + std::to_string(nConnection) : "") + "\n";
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_fp == nullptr) return;
    std::fwrite(line.data(), 1, line.size(), m_fp);
    std::fflush(m_fp);
}

uint16_t JournalEntry::Command() const {
    if (header.size() < 12) return 0;
    return Get16(reinterpret_cast<const uint8_t*>(header.data()) + 10);
}

int16_t ObjIndexOf(const JournalEntry& e) {
    if (e.header.size() < 3) return 0;
    return static_cast<int16_t>(Get16(reinterpret_cast<const uint8_t*>(e.header.data()) + 1));
}

int16_t ReqIndexOf(const JournalEntry& e) {
    if (e.header.size() < 5) return 0;
    return static_cast<int16_t>(Get16(reinterpret_cast<const uint8_t*>(e.header.data()) + 3));
}

std::vector<JournalEntry> ReadJournal(const std::string& path) {
    std::vector<JournalEntry> entries;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string l, h, o, b;
        if (!(fields >> l >> h >> o) || l.rfind("L=", 0) != 0 || h.rfind("H=", 0) != 0 ||
            o.rfind("O=", 0) != 0) {
            continue;
        }
        fields >> b;  // an empty body leaves "B=" alone on the line
        if (b.rfind("B=", 0) != 0) {
            // An empty body: the next word is the connection, if any.
            if (b.rfind("C=", 0) != 0) continue;
            std::string c = b;
            b = "B=";
            fields.clear();
            fields.str(c);
        }
        std::string c;
        fields >> c;
        JournalEntry e;
        e.nListener = std::atoi(l.c_str() + 2);
        e.header = FromHex(h.substr(2));
        e.option = FromHex(o.substr(2));
        e.body = FromHex(b.substr(2));
        if (c.rfind("C=", 0) == 0) e.nConnection = std::atoi(c.c_str() + 2);
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace peer
