/*
 * Generates company information texts in memory and answers requests for them. Scenario lines
 * reach Apply, which records title counts and faults, while SetMarket names further securities
 * that get the default chapter count. Answer parses a request, lets FileOf find or generate the
 * security's file, and puts the title index or a slice of the file into the rule, altered by a
 * pending fault. Index and text come from the same generated file, so an offset handed out in the
 * index fits the bytes served later. One mutex guards the state these calls share.
 */
#include "tests/peers/quote_peer/QuotePeerF10.h"

#include <algorithm>

#include "tests/peers/common/MarketGenerator.h"
#include "tests/peers/quote_peer/QuotePeerChannel.h"
#include "tests/peers/quote_peer/QuotePeerScript.h"

namespace quotepeer {
namespace {

// Each index below kMaxTitles needs a name here: raising the limit alone would leave null
// pointers, which Chapter would turn into a std::string.
const char* const kChapters[F10Book::kMaxTitles] = {
    "公司概况", "财务分析", "股本结构", "股东研究", "分红融资", "高管治理", "主营构成",
    "经营分析", "行业对比", "公司大事", "资本运作", "关联个股", "机构持股", "龙虎榜单",
    "研究报告", "盈利预测", "风险提示", "投资互动", "公告摘要", "历史沿革"};

// One chapter in UTF-8: heading, paragraphs and a ruled table.
std::string Chapter(int k, int nMarket, const std::string& code) {
    const std::string name = kChapters[k];
    std::string t =
        "【" + name + "】 证券代码 " + code + " 市场 " + std::to_string(nMarket) + "\r\n\r\n";
    for (int p = 0; p < 3; ++p) {
        t += "  本节为" + name + "第" + std::to_string(p + 1) +
             "段：公司经营稳健，报告期内营业收入与净利润保持增长，各项指标见下表。\r\n";
    }
    t += "\r\n┌────────┬────────┬────────┐\r\n";
    t += "│项目      │本期      ｜上期      │\r\n";
    for (int r = 0; r < 4; ++r) {
        t += "├────────┼────────┼────────┤\r\n";
        // The numbers depend on row and chapter, so a slice taken from the wrong chapter shows:
        // row r = 1 of chapter k = 2 reads 109.25 and 97.50.
        t += "│指标" + std::to_string(r + 1) + "     │" + std::to_string(100 + 7 * r + k) +
             ".25    ｜" + std::to_string(90 + 5 * r + k) + ".50    │\r\n";
    }
    t += "└────────┴────────┴────────┘\r\n\r\n";
    return t;
}

// The range is checked while the number is still a long, so 40000 is refused instead of wrapping
// to a negative int16_t. On failure *p keeps its value.
bool ParseI16(const std::string& text, int16_t* p) {
    long n = 0;
    if (!ParseLong(text, INT16_MIN, INT16_MAX, &n)) return false;
    *p = static_cast<int16_t>(n);
    return true;
}

}  // namespace

bool F10Book::Takes(const std::string& verb) {
    return verb == "f10" || verb == "f10fault" || verb == "f10clear";
}

// Deterministic: the same arguments give the same bytes, so a test can build its own copy and
// compare. With nTitles 0 the path is set and the text stays empty.
F10Book::File F10Book::MakeFile(int nMarket, const std::string& code, int nTitles) {
    File f;
    f.path = "f10/" + std::to_string(nMarket) + "/" + code + ".txt";
    for (int k = 0; k < nTitles; ++k) {
        const std::string gb = peer::ToGb18030(Chapter(k, nMarket, code));
        peer::F10Title t;
        t.titleGb = peer::ToGb18030(kChapters[k]);
        t.path = f.path;
        // Taken before the chapter is appended, so it is the chapter's first byte. Offset and
        // length count GB18030 bytes, not the UTF-8 bytes Chapter returns.
        t.nOffset = static_cast<int32_t>(f.bytes.size());
        t.nLength = static_cast<int32_t>(gb.size());
        f.bytes += gb;
        f.titles.push_back(t);
    }
    return f;
}

size_t F10Book::HalfCharacterCut(const std::string& gb) {
    size_t nLead = std::string::npos;
    // The walk has to start on a character boundary, because a trail byte looks like a lead byte
    // when seen alone. A second byte of 0x30 to 0x39 marks a four-byte character, which is stepped
    // over and not remembered as a place to cut.
    for (size_t i = 0; i < gb.size();) {
        const auto c = static_cast<uint8_t>(gb[i]);
        if (c < 0x80) {
            ++i;
        } else if (i + 1 < gb.size() && static_cast<uint8_t>(gb[i + 1]) >= 0x30 &&
                   static_cast<uint8_t>(gb[i + 1]) <= 0x39) {
            i += 4;  // four-byte character
        } else {
            nLead = i;
            i += 2;
        }
    }
    return nLead == std::string::npos ? gb.size() : nLead + 1;
}

// The words must hold at least the verb. Both line kinds are parsed in full before the lock is
// taken, so a refused line changes nothing.
bool F10Book::Apply(const std::vector<std::string>& words, std::string* pError) {
    const std::string& verb = words[0];
    if (verb == "f10clear") {
        std::lock_guard<std::mutex> lock(m_lock);
        m_titles.clear();
        m_faults.clear();
        m_files.clear();
        return true;
    }
    if (verb == "f10fault") return ApplyFault(words, pError);
    long nMarket = 0, nTitles = kDefaultTitles;
    if (words.size() < 3 || !ParseLong(words[1], -1, 0xFFFF, &nMarket)) {
        *pError = "bad f10";
        return false;
    }
    for (size_t i = 3; i < words.size(); ++i) {
        std::string name, value;
        SplitWord(words[i], &name, &value);
        if (name != "titles" || !ParseLong(value, 0, kMaxTitles, &nTitles)) {
            *pError = "bad f10 word " + words[i];
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(m_lock);
    const Key key(static_cast<int>(nMarket), words[2]);
    m_titles[key] = static_cast<int>(nTitles);
    // Drops the file generated with the former count. Without this, titles=5 after titles=3 would
    // go on serving three chapters from the cache.
    m_files.erase(key);
    return true;
}

bool F10Book::ApplyFault(const std::vector<std::string>& words, std::string* pError) {
    long nFunction = 0;
    if (words.size() < 3 || !ParseLong(words[1], 0, 0xFFFF, &nFunction) ||
        (nFunction != peer::kF10TitleFunction && nFunction != peer::kF10TextFunction)) {
        *pError = "bad f10fault";
        return false;
    }
    const auto nKey = static_cast<uint16_t>(nFunction);
    // "clear" counts only as the sole word after the function; among other words it is refused as
    // unknown.
    if (words.size() == 3 && words[2] == "clear") {
        std::lock_guard<std::mutex> lock(m_lock);
        m_faults.erase(nKey);
        return true;
    }
    Fault f;
    for (size_t i = 2; i < words.size(); ++i) {
        std::string name, value;
        SplitWord(words[i], &name, &value);
        long n = 0;
        bool bOk = true;
        if (name == "status") {
            bOk = ParseLong(value, -2, 0, &n);
            f.nStatus = static_cast<int>(n);
        } else if (name == "count") {
            bOk = ParseI16(value, &f.nCount);
            f.bCount = true;
        } else if (name == "code") {
            f.bCode = true;
            f.code = value;
        } else if (name == "market") {
            bOk = ParseI16(value, &f.nMarket);
            f.bMarket = true;
        } else if (name == "length") {
            bOk = ParseI16(value, &f.nLength);
            f.bLength = true;
        } else if (words[i] == "half") {
            f.bHalf = true;
        } else if (name == "times") {
            bOk = ParseLong(value, 1, 1000000, &f.nTimes);
        } else {
            bOk = false;
        }
        if (!bOk) {
            *pError = "bad f10fault word " + words[i];
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // Replaces the function's former fault as a whole; words of an earlier line are not merged in.
    m_faults[nKey] = f;
    return true;
}

void F10Book::SetMarket(std::vector<std::pair<int, std::string>> securities) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_market = std::set<Key>(securities.begin(), securities.end());
}

// Looks in the cache first, then generates. A count set by a scenario line wins over the market's
// default, and a security in neither gives null. The pointer refers into m_files, so it may be
// used only while the caller holds m_lock.
const F10Book::File* F10Book::FileOf(const Key& key) {
    auto it = m_files.find(key);
    if (it != m_files.end()) return &it->second;
    int nTitles = kDefaultTitles;
    if (auto t = m_titles.find(key); t != m_titles.end())
        nTitles = t->second;
    else if (!m_market.count(key))
        return nullptr;
    return &m_files.emplace(key, MakeFile(key.first, key.second, nTitles)).first->second;
}

bool F10Book::Answer(const std::string& request, ChannelRule* pRule) {
    peer::F10Request r;
    if (!peer::ReadF10Request(request, &r)) return false;
    std::lock_guard<std::mutex> lock(m_lock);
    const File* pFile = FileOf(Key(r.nMarket, r.code));
    if (pFile == nullptr) return false;
    Fault f;
    // Reached only for a served security, so requests for others do not use up a fault's times.
    // The fault is copied first because the erase destroys the stored one; a negative nTimes does
    // not run down.
    if (auto it = m_faults.find(r.nFunction); it != m_faults.end()) {
        f = it->second;
        if (it->second.nTimes > 0 && --it->second.nTimes == 0) m_faults.erase(it);
    }
    std::string body;
    if (r.nFunction == peer::kF10TitleFunction) {
        const auto n = static_cast<int16_t>(pFile->titles.size());
        body = peer::F10TitleAnswer(f.bCount ? f.nCount : n, pFile->titles);
    } else {
        std::string slice;
        // The slice the request names, within the file it names.
        if (r.path == pFile->path && r.nOffset >= 0 && r.nLength > 0 &&
            static_cast<size_t>(r.nOffset) < pFile->bytes.size())
            slice =
                pFile->bytes.substr(static_cast<size_t>(r.nOffset), static_cast<size_t>(r.nLength));
        // An unknown path or an offset outside the file leaves the slice empty, which still gives
        // an answer with length 0. A length running past the end is clipped by substr.
        if (f.bHalf) slice.resize(HalfCharacterCut(slice));
        const auto nLength = static_cast<int16_t>(std::min<size_t>(slice.size(), INT16_MAX));
        body = peer::F10TextAnswer(f.bMarket ? f.nMarket : r.nMarket, f.bCode ? f.code : r.code,
                                   f.bLength ? f.nLength : nLength, slice);
    }
    pRule->bBody = true;
    pRule->body = std::move(body);
    // Flags already set in the rule stay set; a fault can add to them but not take them away.
    pRule->bSilent = pRule->bSilent || f.nStatus == 0;
    pRule->bClose = pRule->bClose || f.nStatus == -2;
    pRule->bBadZip = pRule->bBadZip || f.nStatus == -1;
    return true;
}

}  // namespace quotepeer
