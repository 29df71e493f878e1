/*
 * Holds the data a test peer serves during login (base data, two market lists, an sf list and
 * named files) and answers requests from it. Apply takes one script line already split into words
 * and stores it; Answer decodes a request body, picks the handler by function number and builds
 * the reply. Both work on the same lists, page faults and files under m_lock, so a script line can
 * change the data between two requests. File transfer carries state: asking for a file's length
 * resets its part counter, and each later part request advances it.
 */
#include "tests/peers/quote_peer/QuotePeerLogin.h"

#include "tests/peers/common/MarketGenerator.h"

#include <iconv.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "tests/peers/common/InetFrame.h"
#include "tests/peers/quote_peer/QuotePeerScript.h"

namespace quotepeer {

namespace {

// Bounds the count of a single generating line, not the list: several lines may together add more
// than this.
constexpr long kMaxSecurities = 100000;
constexpr long kMaxFileSize = 64L * 1024 * 1024;
constexpr long kFirstShenzhen = 1;
constexpr long kFirstShanghai = 600000;
constexpr long kCodeLimit = 999999;
// The channel's answer header counts the body in 16 bits: a page or part
// carries no more than one answer holds, as a host must.
constexpr size_t kMaxAnswerBody = 0xFFFF;
// The fixed head is subtracted first and the division rounds down, so a full page ends on a whole
// record and still fits the 16-bit body length.
constexpr uint32_t kMaxStockRecords =
    (kMaxAnswerBody - peer::kStockChainHead) / peer::kStockRecordSize;
constexpr uint32_t kMaxSfStockRecords =
    (kMaxAnswerBody - peer::kSfStockChainHead) / peer::kSfStockRecordSize;
constexpr uint32_t kMaxPartBytes = kMaxAnswerBody - peer::kFilePartHead;

bool ParseI32(const std::string& text, long* pn) {
    return ParseLong(text, INT32_MIN, INT32_MAX, pn);
}

// Pads with leading zeros to six digits, so 1 becomes "000001" and 600000 stays as it is.
std::string Code6(long n) {
    char sz[16];
    std::snprintf(sz, sizeof(sz), "%06ld", n);
    return sz;
}

// The contents depend on the size alone, so a test can work out the expected bytes: size 28 gives
// a to z followed by "ab".
std::string GeneratedContents(size_t nSize) {
    std::string s(nSize, '\0');
    for (size_t i = 0; i < nSize; ++i)
        s[i] = static_cast<char>('a' + i % 26);
    return s;
}

}  // namespace

// Lists the verbs Apply understands. Apply treats any verb it does not test for as "file", so a
// caller has to ask here first, and a new verb needs both an entry here and a branch there.
bool LoginScenario::Takes(const std::string& verb) {
    for (const char* psz :
         {"base", "security", "securities", "sfsecurity", "sfsecurities", "page", "file"}) {
        if (verb == psz) return true;
    }
    return false;
}

std::string LoginScenario::ToGb18030(const std::string& utf8) {
    return peer::ToGb18030(utf8);
}

// The hex text is forced to the requested case whatever case ToHex produces. The cast to unsigned
// char matters because toupper and tolower are undefined for negative char values.
std::string LoginScenario::Md5Hex(const std::string& data, bool bUpper) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int nDigest = 0;
    EVP_Digest(data.data(), data.size(), digest, &nDigest, EVP_md5(), nullptr);
    std::string hex = peer::ToHex(digest, nDigest);
    for (char& c : hex)
        c = static_cast<char>(bUpper ? std::toupper(static_cast<unsigned char>(c))
                                     : std::tolower(static_cast<unsigned char>(c)));
    return hex;
}

// words[0] is the verb, and at() throws if the list is empty. Each branch parses all its words
// into locals and touches the members only at its end, so a refused line returns false with
// *pError set and leaves the scenario as it was.
bool LoginScenario::Apply(const std::vector<std::string>& words, std::string* pError) {
    const std::string& verb = words.at(0);
    auto bad = [&](const std::string& why) {
        *pError = why;
        return false;
    };
    std::lock_guard<std::mutex> lock(m_lock);
    if (verb == "base") {
        // Starts from the current values, so a second base line changes only the keys it names.
        peer::BaseDataAnswer a = m_base;
        bool bSz = m_bShenzhen, bSh = m_bShanghai;
        for (size_t i = 1; i < words.size(); ++i) {
            std::string key, value;
            SplitWord(words[i], &key, &value);
            long n = 0;
            // Every word here must carry a 32-bit integer, checked before the key is looked at.
            // The narrower fields then test their own range, and a value outside it falls through
            // to the final "bad word".
            if (!ParseI32(value, &n)) return bad("bad word " + words[i]);
            if (key == "result" && n >= 0 && n <= 0xFF)
                a.nResult = static_cast<uint8_t>(n);
            else if (key == "error")
                a.nError = static_cast<int32_t>(n);
            else if (key == "major" && n >= INT16_MIN && n <= INT16_MAX)
                a.nMajor = static_cast<int16_t>(n);
            else if (key == "minor" && n >= INT16_MIN && n <= INT16_MAX)
                a.nMinor = static_cast<int16_t>(n);
            else if (key == "forced" && n >= 0 && n <= 0xFF)
                a.nForced = static_cast<uint8_t>(n);
            else if (key == "date")
                a.nDate = static_cast<int32_t>(n);
            else if (key == "time")
                a.nTime = static_cast<int32_t>(n);
            else if (key == "day" && n >= INT8_MIN && n <= INT8_MAX)
                a.nDayFlag = static_cast<int8_t>(n);
            else if (key == "sz") {
                a.nShenzhen = static_cast<int32_t>(n);
                // Marks the count as scripted, which stops BaseData from putting the list's size
                // in its place. The mark carries over to later base lines.
                bSz = true;
            } else if (key == "sh") {
                a.nShanghai = static_cast<int32_t>(n);
                bSh = true;
            } else
                return bad("bad word " + words[i]);
        }
        m_base = a;
        m_bShenzhen = bSz;
        m_bShanghai = bSh;
        return true;
    }
    if (verb == "security" || verb == "securities") {
        long nMarket = 0;
        // "security" needs verb, market, code and name, so four words; "securities" needs verb,
        // market and count, so three. The market must be 0 or 1 because it indexes m_markets
        // below.
        if (words.size() < 4 - (verb == "securities" ? 1 : 0) ||
            !ParseLong(words[1], 0, 1, &nMarket)) {
            return bad("bad " + verb);
        }
        std::vector<peer::StockEntry>& list = m_markets[nMarket];
        if (verb == "security") {
            peer::StockEntry e;
            e.nMarket = static_cast<int8_t>(nMarket);
            e.code = words[2];
            e.name = ToGb18030(words[3]);
            for (size_t i = 4; i < words.size(); ++i) {
                std::string key, value;
                SplitWord(words[i], &key, &value);
                if (key != "spell") return bad("bad word " + words[i]);
                e.spell = ToGb18030(value);
            }
            list.push_back(e);
            return true;
        }
        // Market 0 numbers its codes from 1 and market 1 from 600000 unless from= says otherwise.
        long nCount = 0, nFrom = nMarket == 0 ? kFirstShenzhen : kFirstShanghai;
        if (!ParseLong(words[2], 0, kMaxSecurities, &nCount)) return bad("bad count " + words[2]);
        for (size_t i = 3; i < words.size(); ++i) {
            std::string key, value;
            SplitWord(words[i], &key, &value);
            if (key != "from" || !ParseLong(value, 0, kCodeLimit, &nFrom))
                return bad("bad word " + words[i]);
        }
        // Keeps every generated code within six digits: from=999990 with a count of 10 ends at
        // 999999 and passes, while a count of 11 is refused.
        if (nFrom + nCount - 1 > kCodeLimit) return bad("codes beyond 999999");
        for (long i = 0; i < nCount; ++i) {
            peer::StockEntry e;
            e.nMarket = static_cast<int8_t>(nMarket);
            e.code = Code6(nFrom + i);
            // Name and spelling use the last four digits of the code, so 600012 gets the spelling
            // "ZQ0012". Codes that differ only in their first two digits therefore share a name.
            e.name = ToGb18030("证券" + e.code.substr(2));
            e.spell = "ZQ" + e.code.substr(2);
            list.push_back(e);
        }
        return true;
    }
    if (verb == "sfsecurity" || verb == "sfsecurities") {
        peer::SfStockEntry e;
        long nCount = 1;
        size_t nFirst = 3;
        if (verb == "sfsecurity") {
            if (words.size() < 3) return bad("bad sfsecurity");
            e.code = words[1];
            e.name = ToGb18030(words[2]);
        } else {
            if (words.size() < 2 || !ParseLong(words[1], 0, kMaxSecurities, &nCount))
                return bad("bad sfsecurities");
            // The generating form has no code or name words, so its options begin one word
            // earlier.
            nFirst = 2;
        }
        for (size_t i = nFirst; i < words.size(); ++i) {
            std::string key, value;
            SplitWord(words[i], &key, &value);
            long n = 0;
            float f = 0;
            // Parsed once over a range that spans both signed and unsigned 32-bit values; each key
            // below narrows it. The result is kept as a flag rather than refused at once because
            // spell, unit and amounit take values that need not be integers.
            const bool bInt = ParseLong(value, INT32_MIN, UINT32_MAX, &n);
            // This test must stay ahead of the "sfsecurities" refusal that follows it: setcode is
            // the one option both verbs accept, and the remaining keys belong to "sfsecurity"
            // alone.
            if (key == "setcode" && bInt && n >= 0 && n <= 0xFF)
                e.nSetcode = static_cast<uint8_t>(n);
            else if (verb == "sfsecurities")
                return bad("bad word " + words[i]);
            else if (key == "big" && bInt && n >= 0 && n <= 0xFF)
                e.nBigMarket = static_cast<uint8_t>(n);
            else if (key == "doc" && bInt && n >= 0 && n <= 0xFF)
                e.nDocNum = static_cast<uint8_t>(n);
            else if (key == "subtype" && bInt && n >= 0 && n <= 0xFFFF)
                e.nSubType = static_cast<uint16_t>(n);
            else if (key == "spell")
                e.spell = ToGb18030(value);
            else if (key == "unit" && ParseFloat(value, &f))
                e.fUnit = f;
            else if (key == "amounit" && ParseFloat(value, &f))
                e.fAmoUnit = f;
            else if (key == "cjl" && bInt && n >= 0 && n <= 0xFF)
                e.nNeedJustCJL = static_cast<uint8_t>(n);
            else if (key == "submarket" && bInt && n >= INT8_MIN && n <= INT8_MAX)
                e.nSubMarket = static_cast<int8_t>(n);
            else if (key == "rate" && bInt)
                e.nVolBaseRate = static_cast<uint32_t>(n);
            else if (key == "minrate" && bInt && n >= INT16_MIN && n <= INT16_MAX)
                e.nPriceMinRate = static_cast<int16_t>(n);
            else if (key == "updown" && bInt && n >= INT8_MIN && n <= INT8_MAX)
                e.nPriceUpDownRate = static_cast<int8_t>(n);
            else if (key == "b63" && bInt && n >= 0 && n <= 0xFF)
                e.nByte63 = static_cast<uint8_t>(n);
            else
                return bad("bad word " + words[i]);
        }
        if (verb == "sfsecurity") {
            m_sf.push_back(e);
            return true;
        }
        for (long i = 0; i < nCount; ++i) {
            peer::SfStockEntry g = e;
            // The size is read again on each pass, so numbering continues from whatever the list
            // already holds: after two entries the next is SF3. Each copy keeps the setcode parsed
            // into e.
            const size_t nIndex = m_sf.size() + 1;
            g.code = "SF" + std::to_string(nIndex);
            g.name = ToGb18030("扩展" + std::to_string(nIndex));
            g.spell = "KZ" + std::to_string(nIndex);
            m_sf.push_back(g);
        }
        return true;
    }
    if (verb == "page") {
        long nFunction = 0;
        if (words.size() < 2 || !ParseLong(words[1], 0, 0xFFFF, &nFunction) ||
            (nFunction != peer::kStockChainFunction && nFunction != peer::kSfStockChainFunction)) {
            return bad("bad page");
        }
        PageFault fault;
        for (size_t i = 2; i < words.size(); ++i) {
            std::string key, value;
            SplitWord(words[i], &key, &value);
            long n = 0;
            // Compared as a whole word because this option has no value part.
            if (words[i] == "empty") {
                fault.bEmpty = true;
            } else if (key == "at" && ParseLong(value, 0, INT32_MAX, &n)) {
                // Only offsets from 0 up are accepted, which leaves negative values free to mean
                // "every offset" in Page.
                fault.nAt = n;
            } else if (key == "count" && ParseI32(value, &n)) {
                // A separate flag is needed because any 32-bit value, zero and negatives included,
                // is a legal scripted count.
                fault.bCount = true;
                fault.nCount = n;
            } else {
                return bad("bad word " + words[i]);
            }
        }
        // Faults accumulate per function instead of replacing one another, and their order
        // matters: a general line followed by one with at= gives a default and an exception to it.
        m_pageFaults[static_cast<uint16_t>(nFunction)].push_back(fault);
        return true;
    }
    // file
    if (words.size() < 2 || words[1].size() >= peer::kFileNameWidth) return bad("bad file");
    // The name was required to be shorter than kFileNameWidth. Options apply from left to right,
    // and text, hex and size each replace the contents, so the last of them wins.
    LoginFile file;
    for (size_t i = 2; i < words.size(); ++i) {
        std::string key, value;
        SplitWord(words[i], &key, &value);
        long n = 0;
        if (key == "text") {
            file.contents = value;
        } else if (key == "hex" && (value.empty() || !peer::FromHex(value).empty())) {
            file.contents = peer::FromHex(value);
        } else if (key == "size" && ParseLong(value, 0, kMaxFileSize, &n)) {
            file.contents = GeneratedContents(static_cast<size_t>(n));
        } else if (key == "length" && ParseI32(value, &n)) {
            // Changes only the length FileLen announces; the stored contents and their digest stay
            // the same.
            file.bLength = true;
            file.nLength = static_cast<int32_t>(n);
        } else if (key == "digest" && !value.empty()) {
            // The four keywords select how the digest is made; any other non-empty value is sent
            // as the digest text itself.
            if (value == "lower") {
                file.digest = LoginFile::kLower;
            } else if (value == "upper") {
                file.digest = LoginFile::kUpper;
            } else if (value == "none") {
                file.digest = LoginFile::kNone;
            } else if (value == "nozero") {
                file.digest = LoginFile::kNoZero;
            } else {
                file.digest = LoginFile::kText;
                file.digestText = value;
            }
        } else if (key == "flag" && ParseLong(value, 0, 0xFF, &n)) {
            file.nFlag = static_cast<int>(n);
        } else if (key == "parterror" && ParseLong(value, 1, INT32_MAX, &n)) {
            // Starts at 1 because FilePart numbers the first part request 1.
            file.nPartError = static_cast<int>(n);
        } else if (key == "partlen" && !value.empty() &&
                   ParseI32(value[0] == '+' ? value.substr(1) : value, &n)) {
            // A leading '+' makes the number relative to the bytes really sent, without it the
            // number is absolute. For a 100-byte part, partlen=+5 states 105 and partlen=5 states
            // 5.
            file.bPartLength = true;
            file.bPartLengthAdded = value[0] == '+';
            file.nPartLength = n;
        } else if (key == "partover" && ParseLong(value, 0, kMaxPartBytes, &n)) {
            file.nPartOver = static_cast<uint32_t>(n);
        } else {
            return bad("bad word " + words[i]);
        }
    }
    // A repeated name replaces the earlier file entirely, so options from the previous line are
    // not kept.
    m_files[words[1]] = file;
    return true;
}

// Takes m_lock itself, unlike Page, FileLen and FilePart, which run under the lock Answer holds.
std::string LoginScenario::BaseData() const {
    std::lock_guard<std::mutex> lock(m_lock);
    // Works on a copy so that m_base never stores the derived counts. They are computed per
    // request: with three entries in market 0 and no sz=, the answer says 3, and a fourth entry
    // makes the next one say 4.
    peer::BaseDataAnswer a = m_base;
    if (!m_bShenzhen) a.nShenzhen = static_cast<int32_t>(m_markets[0].size());
    if (!m_bShanghai) a.nShanghai = static_cast<int32_t>(m_markets[1].size());
    return peer::BuildBaseDataAnswer(a);
}

// Expects m_lock to be held. The scripted count changes only the number stated in the answer, so
// it can disagree with the records that follow.
std::string LoginScenario::Page(uint16_t nFunction, const peer::StockChainRequest& r) const {
    PageFault fault;
    auto it = m_pageFaults.find(nFunction);
    if (it != m_pageFaults.end()) {
        // The last line that names this offset (or every offset) holds.
        for (const PageFault& f : it->second) {
            if (f.nAt < 0 || f.nAt == static_cast<int64_t>(r.nOffset)) fault = f;
        }
    }
    // "empty" outranks a scripted count, and without either the builder receives kCountOfRecords.
    const int64_t nCount = fault.bEmpty ? 0 : fault.bCount ? fault.nCount : peer::kCountOfRecords;
    if (nFunction == peer::kSfStockChainFunction) {
        std::vector<peer::SfStockEntry> records;
        if (!fault.bEmpty)
            records = peer::PageOf(m_sf, r.nOffset, std::min(r.nWanted, kMaxSfStockRecords));
        return peer::BuildSfStockChainAnswer(records, nCount);
    }
    std::vector<peer::StockEntry> records;
    // The market comes from the request and indexes a list, so values above 1 must not get
    // through; they yield an answer without records.
    if (!fault.bEmpty && r.nMarket <= 1)
        records =
            peer::PageOf(m_markets[r.nMarket], r.nOffset, std::min(r.nWanted, kMaxStockRecords));
    return peer::BuildStockChainAnswer(records, nCount);
}

// Expects m_lock to be held. An unknown name gets length 0, flag 0 and no digest. The digest is
// computed over the real contents even when length= announces something else.
std::string LoginScenario::FileLen(const std::string& name) const {
    auto it = m_files.find(name);
    if (it == m_files.end()) return peer::BuildFileLenAnswer(0, 0, "");
    const LoginFile& f = it->second;
    const int32_t nLength = f.bLength ? f.nLength : static_cast<int32_t>(f.contents.size());
    // A scripted flag wins; otherwise it follows the digest, 0 for "none" and 1 for the rest. So
    // digest=none flag=1 sends flag 1 with an empty digest.
    const uint8_t nFlag = static_cast<uint8_t>(f.nFlag >= 0                   ? f.nFlag
                                               : f.digest == LoginFile::kNone ? 0
                                                                              : 1);
    switch (f.digest) {
        case LoginFile::kLower:
            return peer::BuildFileLenAnswer(nLength, nFlag, Md5Hex(f.contents, false));
        case LoginFile::kUpper:
            return peer::BuildFileLenAnswer(nLength, nFlag, Md5Hex(f.contents, true));
        case LoginFile::kNone:
            return peer::BuildFileLenAnswer(nLength, nFlag, "");
        case LoginFile::kNoZero:
            return peer::BuildFileLenAnswer(nLength, nFlag, Md5Hex(f.contents, false), false);
        case LoginFile::kText:
            return peer::BuildFileLenAnswer(nLength, nFlag, f.digestText);
    }
    return "";
}

// Expects m_lock to be held, and changes m_parts, which is why it is not const.
std::string LoginScenario::FilePart(const peer::FileRequest& r) {
    auto it = m_files.find(r.name);
    if (it == m_files.end()) return peer::BuildFilePartAnswer(0, "");
    const LoginFile& f = it->second;
    // Counts requests, not offsets, so asking for the same offset twice uses two numbers. With
    // parterror=2 the second request since the last length query fails and the third is served
    // normally.
    const int nPart = ++m_parts[r.name];
    if (nPart == f.nPartError) return peer::BuildFilePartAnswer(0, "");
    std::string bytes;
    // The check keeps substr from throwing on an offset beyond the end; such a request gets a
    // successful answer with no bytes. The sum is made in 64 bits so that a large nWanted plus the
    // overrun cannot wrap, then capped to fit one answer. Near the end substr shortens the part:
    // 10 bytes of contents, offset 8 and 4 wanted give 2.
    if (r.nOffset < f.contents.size())
        bytes = f.contents.substr(
            r.nOffset, std::min<uint64_t>(uint64_t{r.nWanted} + f.nPartOver, kMaxPartBytes));
    int64_t nLength = peer::kCountOfRecords;
    if (f.bPartLength) {
        nLength =
            f.bPartLengthAdded ? static_cast<int64_t>(bytes.size()) + f.nPartLength : f.nPartLength;
    }
    return peer::BuildFilePartAnswer(1, bytes, nLength);
}

// Returns false, leaving *pBody untouched, when the function number is unknown or the request
// cannot be read. Decoding happens before the lock is taken, as it uses only the request and
// locals.
bool LoginScenario::Answer(uint16_t nFunction, const std::string& request, std::string* pBody) {
    peer::StockChainRequest page;
    peer::FileRequest file;
    switch (nFunction) {
        case peer::kBaseDataFunction: {
            // Answered inside the switch because BaseData locks m_lock itself; going on to the
            // lock below would lock a non-recursive mutex twice.
            peer::BaseDataRequest base;
            if (!peer::ReadBaseDataRequest(request, &base)) return false;
            *pBody = BaseData();
            return true;
        }
        case peer::kStockChainFunction:
            if (!peer::ReadStockChainRequest(request, &page)) return false;
            break;
        case peer::kSfStockChainFunction:
            if (!peer::ReadSfStockChainRequest(request, &page)) return false;
            break;
        case peer::kFileLenFunction:
            if (!peer::ReadFileLenRequest(request, &file)) return false;
            break;
        case peer::kFilePartFunction:
            if (!peer::ReadFilePartRequest(request, &file)) return false;
            break;
        default:
            return false;
    }
    // Held until the answer is built, covering both the part counters and the lookups. Only four
    // functions get this far, so the last branch below serves just the two chain functions.
    std::lock_guard<std::mutex> lock(m_lock);
    if (nFunction == peer::kFileLenFunction) {
        // A new fetch of the file counts its parts from 1 again.
        m_parts.erase(file.name);
        *pBody = FileLen(file.name);
    } else if (nFunction == peer::kFilePartFunction) {
        *pBody = FilePart(file);
    } else {
        *pBody = Page(nFunction, page);
    }
    return true;
}

}  // namespace quotepeer
