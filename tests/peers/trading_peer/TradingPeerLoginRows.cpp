/*
 * Turns the text of a login rows file into a LoginRows value and checks its field IDs against a
 * dictionary structure. ReadLoginRowsFile loads the file under a size limit and hands the text to
 * ParseLoginRows, which sends each line by its first character to the row or the header parser.
 * Values are converted to GB18030 on the way in. Errors travel upwards as text: the line parsers
 * give the reason, ParseLoginRows adds the line number and ReadLoginRowsFile the path.
 * CheckLoginRowFields is a separate step on the parsed rows, as parsing knows no dictionary.
 */
#include "tests/peers/trading_peer/TradingPeerLoginRows.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "data/ix/IXTypes.h"
#include "tests/peers/common/MarketGenerator.h"

namespace tradingpeer {

namespace {

// A whole decimal number of [nMin, nMax]: an optional '-' and digits only.
bool ParseWhole(const std::string& text, long long nMin, long long nMax, long long* pOut) {
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    // Refuses an empty text and a lone '-'. Ten digits are enough for any 32-bit number and keep n
    // far from overflowing; leading zeros count towards them.
    if (i == text.size() || text.size() - i > 10) return false;
    long long n = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        n = n * 10 + (text[i] - '0');
    }
    if (text[0] == '-') n = -n;
    if (n < nMin || n > nMax) return false;
    *pOut = n;
    return true;
}

bool HasControl(const std::string& text) {
    // Read as unsigned, because the bytes of UTF-8 characters from 0x80 up would be negative in a
    // signed char and pass for control characters. Tabs are refused too.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// One "F=V|F=V" line into row; false with the reason.
bool ParseRow(const std::string& line, std::map<WORD, std::string>* pRow, std::string* pWhy) {
    // For "166=|8=x" the first pair ends at 4 and is "166=" with an empty value; the next starts
    // at 5. A '|' at the end of the line leaves one more, empty pair, which is refused for lacking
    // '='.
    size_t nAt = 0;
    for (;;) {
        size_t nEnd = line.find('|', nAt);
        if (nEnd == std::string::npos) nEnd = line.size();
        const std::string pair = line.substr(nAt, nEnd - nAt);
        // Only the first '=' separates, so a value may itself contain one.
        const size_t nEq = pair.find('=');
        if (nEq == std::string::npos) {
            *pWhy = "\"" + pair + "\" is no FIELD=VALUE pair";
            return false;
        }
        long long nField = 0;
        if (!ParseWhole(pair.substr(0, nEq), 1, 0xFFFF, &nField)) {
            *pWhy = "field \"" + pair.substr(0, nEq) + "\" is no field ID from 1 to 65535";
            return false;
        }
        const std::string value = pair.substr(nEq + 1);
        if (HasControl(value)) {
            *pWhy = "the value of field " + std::to_string(nField) + " holds a control character";
            return false;
        }
        std::string gb;
        // Converted after the line is split: in UTF-8 the byte of '|' is always that character,
        // while in GB18030 it can be the second byte of another one.
        if (!peer::TryToGb18030(value, &gb)) {
            *pWhy = "the value of field " + std::to_string(nField) + " is not UTF-8 text";
            return false;
        }
        // emplace keeps the first value and reports the repeat. The key is the number, so "8" and
        // "08" are the same field.
        if (!pRow->emplace(static_cast<WORD>(nField), std::move(gb)).second) {
            *pWhy = "field " + std::to_string(nField) + " is named twice";
            return false;
        }
        if (nEnd == line.size()) return true;
        nAt = nEnd + 1;
    }
}

// One "name=value" header line into rows; false with the reason.
bool ParseHeader(const std::string& line, std::set<std::string>* pSeen, LoginRows* pRows,
                 std::string* pWhy) {
    const size_t nEq = line.find('=');
    const std::string name = line.substr(0, nEq);
    if (nEq == std::string::npos || (name != "code" && name != "return" && name != "message")) {
        *pWhy = "\"" + name + "\" is no header (code=, return= or message=)";
        return false;
    }
    // Remembered by name, since the stored values cannot show a repeat: "code=0" looks the same as
    // the default.
    if (!pSeen->insert(name).second) {
        *pWhy = "header " + name + " comes twice";
        return false;
    }
    const std::string value = line.substr(nEq + 1);
    if (name == "message") {
        std::string gb;
        if (HasControl(value) || !peer::TryToGb18030(value, &gb)) {
            *pWhy = "the message is not UTF-8 text without control characters";
            return false;
        }
        // An empty "message=" still sets the optional, which keeps it distinct from a file without
        // that header.
        pRows->message = std::move(gb);
        return true;
    }
    long long n = 0;
    // Only code and return get here, and the bounds make both casts below lossless.
    if (!ParseWhole(value, INT32_MIN, INT32_MAX, &n)) {
        *pWhy = name + " \"" + value + "\" is no 32-bit whole number";
        return false;
    }
    if (name == "code")
        pRows->nReturnCode = static_cast<int32_t>(n);
    else
        pRows->nReturnNo = static_cast<int>(n);
    return true;
}

}  // namespace

bool ParseLoginRows(const std::string& text, LoginRows* pOut, std::string* pError) {
    // Filled locally and moved out at the end, so a failure on a late line leaves *pOut untouched.
    // A text without any rows or headers succeeds with the defaults.
    LoginRows rows;
    std::set<std::string> seen;
    size_t nAt = 0;
    for (int nLine = 1; nAt < text.size(); ++nLine) {
        size_t nEnd = text.find('\n', nAt);
        if (nEnd == std::string::npos) nEnd = text.size();
        std::string line = text.substr(nAt, nEnd - nAt);
        nAt = nEnd + 1;
        // Done before the blank test so that an empty line ending in "\r\n" is skipped, and before
        // the values are checked for control characters.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::string why;
        const unsigned char c = static_cast<unsigned char>(line[0]);
        bool bOk = false;
        if (c >= '0' && c <= '9') {
            std::map<WORD, std::string> row;
            bOk = ParseRow(line, &row, &why);
            // Tested before adding: 1000 rows are accepted and the next well-formed one is
            // refused.
            if (bOk && rows.rows.size() == kMaxLoginRows) {
                why = "more than " + std::to_string(kMaxLoginRows) + " rows";
                bOk = false;
            }
            if (bOk) rows.rows.push_back(std::move(row));
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            bOk = ParseHeader(line, &seen, &rows, &why);
        } else {
            why = "neither a row (FIELD=VALUE|...) nor a header (name=value)";
        }
        if (!bOk) {
            *pError = "line " + std::to_string(nLine) + ": " + why;
            return false;
        }
    }
    *pOut = std::move(rows);
    return true;
}

bool ReadLoginRowsFile(const std::string& path, LoginRows* pOut, std::string* pError) {
    const std::string named = "the login rows file " + path;
    // Not blocking: a fifo in the file's place must not hold the start.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        *pError = "cannot open " + named + ": " + std::strerror(errno);
        return false;
    }
    // From here the stream owns the descriptor and closes it on every return; only when fdopen
    // fails must it be closed by hand.
    std::unique_ptr<FILE, int (*)(FILE*)> file(fdopen(fd, "rb"), &std::fclose);
    if (!file) {
        close(fd);
        *pError = "cannot read " + named;
        return false;
    }
    struct stat st = {};
    // Asked of the open descriptor, so the file checked is the file read. Folders and fifos can be
    // opened for reading and are turned away here.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *pError = named + " is not a regular file";
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) {
        text.append(buffer, n);
        // Checked after each block, so at most one buffer is read beyond the limit; a file of
        // exactly the limit passes.
        if (text.size() > kMaxLoginRowsFile) {
            *pError = named + " is longer than " + std::to_string(kMaxLoginRowsFile) + " bytes";
            return false;
        }
    }
    // fread returns 0 both at the end and on an error; without this a partly read file would be
    // parsed as a whole one.
    if (std::ferror(file.get())) {
        *pError = "cannot read " + named;
        return false;
    }
    std::string why;
    if (!ParseLoginRows(text, pOut, &why)) {
        *pError = named + ", " + why;
        return false;
    }
    return true;
}

bool CheckLoginRowFields(const CIXDict& dict, WORD wStructID, const LoginRows& rows,
                         std::string* pError) {
    constexpr int kMaxFields = 1024;
    std::vector<IXFieldRef> refs(kMaxFields);
    std::vector<WORD> positions(kMaxFields);
    WORD wCount = 0;
    // Looked up before any row is seen, so a missing structure fails even when there are no rows.
    if (!dict.GetStructInfoWithMap(wStructID, kMaxFields, refs.data(), positions.data(), &wCount,
                                   false)) {
        *pError = "the login dictionary has no answer structure " + std::to_string(wStructID);
        return false;
    }
    std::set<WORD> fields;
    for (WORD w = 0; w < wCount; ++w)
        fields.insert(refs[w].m_wFieldID);
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        // The number reported counts answer rows from 1, not lines of the file: comments, blank
        // lines and headers are not included.
        for (const auto& [wField, value] : rows.rows[i]) {
            if (fields.count(wField) == 0) {
                *pError = "row " + std::to_string(i + 1) + " names field " +
                          std::to_string(wField) + ", which the login answer " +
                          std::to_string(wStructID) + " does not hold";
                return false;
            }
        }
    }
    return true;
}

}  // namespace tradingpeer
