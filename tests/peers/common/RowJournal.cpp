#include "tests/peers/common/RowJournal.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace peer {
namespace {

std::string Escape(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto n = static_cast<unsigned char>(c);
        if (n <= ' ' || n >= 0x7F || c == '%' || c == '=') {
            out += '%';
            out += kHex[n >> 4];
            out += kHex[n & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

RowJournal::~RowJournal() {
    if (m_fp != nullptr) std::fclose(m_fp);
}

bool RowJournal::Open(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (path.empty()) return true;
    m_fp = std::fopen(path.c_str(), "w");
    return m_fp != nullptr;
}

void RowJournal::Record(int nListener, const std::vector<DataRow>& rows) {
    std::lock_guard<std::mutex> lock(m_lock);
    const std::string head =
        "R=" + std::to_string(++m_nRequests) + " L=" + std::to_string(nListener);
    if (m_fp == nullptr) return;
    std::string text;
    for (const DataRow& row : rows) {
        text += head;
        for (const auto& [key, value] : row) {
            text += ' ';
            text += Escape(key);
            text += '=';
            text += Escape(value);
        }
        text += "\n";
    }
    if (rows.empty()) text = head + "\n";
    std::fwrite(text.data(), 1, text.size(), m_fp);
    std::fflush(m_fp);
}

std::string JournalRow::Get(const std::string& key) const {
    for (const auto& [name, value] : fields) {
        if (name == key) return value;
    }
    return {};
}

std::vector<JournalRow> ReadRowJournal(const std::string& path) {
    std::vector<JournalRow> rows;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string r, l;
        if (!(words >> r >> l) || r.rfind("R=", 0) != 0 || l.rfind("L=", 0) != 0) continue;
        JournalRow row;
        row.nRequest = std::atoi(r.c_str() + 2);
        row.nListener = std::atoi(l.c_str() + 2);
        for (std::string word; words >> word;) {
            const size_t nEq = word.find('=');
            if (nEq == std::string::npos) continue;
            row.fields.emplace_back(Unescape(word.substr(0, nEq)), Unescape(word.substr(nEq + 1)));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace peer
