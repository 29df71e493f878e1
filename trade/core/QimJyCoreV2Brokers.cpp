// The broker list: the broker file read by XPath into JYQSInfo records.
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/ThreadCheck.h"
#include "platform/desktop/XmlDocument.h"
#include "trade/core/JyFiles.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/config/CustomSetting.h"
#include "ui/util/XmlAttr.h"

namespace {

// The broker file comes from the quote host; a larger one is not read.
constexpr size_t kMaxBrokerFile = 16u << 20;

// A negative value is sign-extended before it turns unsigned, so -1 becomes 2^64-1 and not
// 4294967295. Ids, flags and host types are stored and compared in this widened form.
uint64_t UnsignedAttr(const platform::CXmlNode& node, const char* pszName) {
    return static_cast<uint64_t>(static_cast<int64_t>(GetAttrbuteIntValue(node, pszName)));
}

// Empty pieces are kept: "0,,1" gives "0", "" and "1", and a trailing separator adds one more
// empty piece. An empty text gives a single empty piece, so the result has at least one element.
std::vector<std::string> Split(const std::string& text, char c) {
    std::vector<std::string> pieces;
    size_t nStart = 0;
    for (;;) {
        const size_t n = text.find(c, nStart);
        // For the last piece n is npos. The count npos - nStart then reaches past the end, and
        // substr cuts it to what is left of the text.
        pieces.push_back(text.substr(nStart, n - nStart));
        if (n == std::string::npos) break;
        nStart = n + 1;
    }
    return pieces;
}

// The element children of the node named `name`, in document order: what
// the relative path "./NAME" finds. The lists of a broker are walked so, not
// by an XPath query each (every query makes a context of its own).
std::vector<platform::CXmlNode> Named(const platform::CXmlNode& node, std::string_view name) {
    std::vector<platform::CXmlNode> found;
    for (const platform::CXmlNode& child : node.Children())
        if (child.Name() == name) found.push_back(child);
    return found;
}

// "./LIST/ITEM": the "ITEM" children of every "LIST" child, in order.
std::vector<platform::CXmlNode> Items(const platform::CXmlNode& node, std::string_view list) {
    std::vector<platform::CXmlNode> items;
    for (const platform::CXmlNode& parent : Named(node, list)) {
        for (const platform::CXmlNode& item : Named(parent, "ITEM"))
            items.push_back(item);
    }
    return items;
}

// Builds one broker record from its ITEM element. The lists keep the file's order, on which
// GetFirstBranchID depends, and a list the element lacks stays empty.
JYQSInfoPtr ReadBroker(const platform::CXmlNode& item) {
    auto info = std::make_shared<JYQSInfo>();
    info->qstag = GetAttributeStringValue(item, "QsTag");
    info->classificationname = GetAttributeStringValue(item, "ClassificationName");
    info->qsid = UnsignedAttr(item, "QsId");
    info->njyflag = UnsignedAttr(item, "JyFlag");
    info->qsjc = GetAttributeStringValue(item, "QsJc");
    info->qsbs = GetAttributeStringValue(item, "QsBs");
    info->ptjysite = GetAttributeStringValue(item, "PtjySite");
    info->xyjysite = GetAttributeStringValue(item, "XyjySite");
    info->ggjysite = GetAttributeStringValue(item, "GgjySite");
    info->qhjysite = GetAttributeStringValue(item, "QhjySite");
    info->qqjysite = GetAttributeStringValue(item, "QqjySite");
    info->mnjysite = GetAttributeStringValue(item, "MnjySite");
    for (const platform::CXmlNode& node : Items(item, "LoginMode")) {
        auto mode = std::make_shared<JYQSLoginMode>();
        mode->accounttype = UnsignedAttr(node, "AccountType");
        mode->prompt = GetAttributeStringValue(node, "Prompt");
        // A login mode can name several host types, so they are kept as text pieces, while a
        // Branch below has one, read as a number. An empty attribute leaves one empty piece here,
        // not an empty list.
        mode->hosttypes = Split(GetAttributeStringValue(node, "HostType"), ',');
        info->jsqsloginmodes.push_back(std::move(mode));
    }
    for (const platform::CXmlNode& node : Items(item, "Branch")) {
        auto branch = std::make_shared<JYQSBranch>();
        branch->hosttype = UnsignedAttr(node, "HostType");
        branch->branchid = GetAttributeStringValue(node, "ID");
        branch->name = GetAttributeStringValue(node, "Name");
        info->jsqsbranchs.push_back(std::move(branch));
    }
    // Only the first BranchMap is used. Without one vyybs stays null, which code reading the rule
    // has to test for, as Copy does.
    const std::vector<platform::CXmlNode> maps = Named(item, "BranchMap");
    if (!maps.empty()) {
        auto rule = std::make_shared<Vyyb>();
        rule->maxaccountlen = GetAttrbuteIntValue(maps.front(), "MAXACCOUNTLEN");
        rule->mustaccountlen = GetAttrbuteIntValue(maps.front(), "MUSTACCOUNTLEN");
        rule->headlen = GetAttrbuteIntValue(maps.front(), "HEADLEN");
        const std::vector<platform::CXmlNode> ranges = Items(maps.front(), "yybs");
        // The list inside yybrange is created only when there is a range to put in it, so a rule
        // read here has either no list or one with entries. The emplace has to come before the
        // first push_back.
        if (!ranges.empty()) {
            rule->yybrange.emplace();
            for (const platform::CXmlNode& node : ranges) {
                auto range = std::make_shared<YybRange>();
                range->ids = GetAttrbuteIntValue(node, "ID");
                range->ReadPrefix(GetAttributeStringValue(node, "Prefix"));
                rule->yybrange->push_back(std::move(range));
            }
        }
        info->vyybs = std::move(rule);
    }
    for (const platform::CXmlNode& node : Items(item, "SecurityMode")) {
        auto mode = std::make_shared<NewSecureMode>();
        mode->securetype = UnsignedAttr(node, "SecurityType");
        mode->prompt = GetAttributeStringValue(node, "Prompt");
        info->jsqssecuremodes.push_back(std::move(mode));
    }
    for (const platform::CXmlNode& node : Items(item, "Dlxy")) {
        auto dlxy = std::make_shared<JYQSDlxy>();
        dlxy->updateDate = UnsignedAttr(node, "UpdateDate");
        dlxy->xyurl = GetAttributeStringValue(node, "Url");
        dlxy->name = GetAttributeStringValue(node, "Name");
        dlxy->strid = GetAttributeStringValue(node, "ID");
        info->jsqsdlxys.push_back(std::move(dlxy));
    }
    return info;
}

}  // namespace

// Reads pieces closed by ";" as start-end ranges: "100-199;300-399;" stores 100 to 199 at index 0
// and 300 to 399 at index 1, leaving nRealNum at 2. Text after the last ";" is not a closed piece
// and is not read. Storing begins at the current nRealNum, so a second call adds to the ranges
// already held.
void YybRange::ReadPrefix(const std::string& prefix) {
    size_t nStart = 0;
    size_t nSemi = prefix.find(';');
    // nRealNum is the index of the next free slot, so the loop has to stop at kMaxRanges; further
    // pieces are dropped.
    while (nSemi != std::string::npos && nRealNum < kMaxRanges) {
        const std::string piece = prefix.substr(nStart, nSemi - nStart);
        const size_t nDash = piece.find('-');
        // A closed piece without "-" names no range: skipped, not counted.
        if (nDash != std::string::npos) {
            // The piece is cut at its first dash and atoi stops at the first character that is no
            // digit: "10-20-30" gives 10 and 20. A side without a number counts as 0, so "-5"
            // gives 0 to 5.
            SetStartRange(nRealNum, std::atoi(piece.substr(0, nDash).c_str()));
            SetEndRange(nRealNum, std::atoi(piece.substr(nDash + 1).c_str()));
            ++nRealNum;
        }
        nStart = nSemi + 1;
        nSemi = prefix.find(';', nStart);
    }
}

// The member-wise copy alone would leave both records pointing at one Vyyb, and a change to the
// rule through the copy would show in the original. A null rule stays null.
std::shared_ptr<JYQSInfo> JYQSInfo::Copy() const {
    auto copy = std::make_shared<JYQSInfo>(*this);
    if (vyybs) {
        // The rule is copied and given a new list of the same range records.
        copy->vyybs = std::make_shared<Vyyb>(*vyybs);
    }
    return copy;
}

// The first branch in file order wins when several share the host type. No value means that no
// branch matched, which differs from a matching branch whose id is empty.
std::optional<std::string> JYQSInfo::GetFirstBranchID(uint64_t nHostType) const {
    for (const auto& branch : jsqsbranchs)
        if (branch->hosttype == nHostType) return branch->branchid;
    return std::nullopt;
}

uint64_t JYQSInfo::GetBranchNum(uint64_t nHostType) const {
    uint64_t n = 0;
    for (const auto& branch : jsqsbranchs)
        n += branch->hosttype == nHostType ? 1 : 0;
    return n;
}

// The caller's list is replaced only on success. Text that is too large, does not parse or holds
// no broker returns false and leaves *pList as it was.
bool QimJyCoreV2::ParseTradeXML(std::string_view text, std::vector<JYQSInfoPtr>* pList) {
    // Tested before parsing, so an oversized text costs no document tree. A text of exactly
    // 16777216 bytes still passes.
    if (text.size() > kMaxBrokerFile) return false;
    // No entity expansion, no external DTD, no network (the document layer's
    // settings).
    std::unique_ptr<platform::CXmlDocument> pDoc = platform::CXmlDocument::Parse(text);
    if (!pDoc) return false;
    const std::vector<platform::CXmlNode> items =
        pDoc->RootElement().NodesForXPath("//Classification/ITEM");
    if (items.empty()) return false;
    // Records are gathered in a local list and moved out in one step, so *pList is not seen half
    // filled.
    std::vector<JYQSInfoPtr> list;
    list.reserve(items.size());
    for (const platform::CXmlNode& item : items)
        list.push_back(ReadBroker(item));
    *pList = std::move(list);
    return true;
}

// When the read or the parse fails, m_jyqsinfos keeps the brokers of the last successful load.
bool QimJyCoreV2::LoadTradeXMLFile() {
    TK_CHECK_MAIN_THREAD(false);
    std::string text;
    if (!ReadJyFile(HomePath() + "jycfg/eTrade.xml", kMaxBrokerFile, &text)) return false;
    return ParseTradeXML(text, &m_jyqsinfos);
}

JYQSInfoPtr QimJyCoreV2::GetCurrentQSInfoRecord() const {
    if (m_jyqsinfos.empty()) return nullptr;
    // A broker chosen from the list is the one the pages and the login use
    // from then on; an id the list lacks falls back to the file's first.
    if (m_pCustom) {
        const int32_t nChosen = m_pCustom->m_ncurqsid();
        // A negative id means no choice. Without this test -1 would widen to 2^64-1, the same
        // value UnsignedAttr gives a QsId of -1, and could match such a record.
        if (nChosen >= 0) {
            if (JYQSInfoPtr p = GetQSInfo(static_cast<uint64_t>(nChosen))) return p;
        }
    }
    return m_jyqsinfos.front();
}

// With no broker loaded the caller gets a default-constructed record, not an error. The id is
// narrowed to 32 bits on the way out.
QimJyQSInfo QimJyCoreV2::GetCurrentQSInfo() {
    QimJyQSInfo info;
    if (JYQSInfoPtr p = GetCurrentQSInfoRecord()) {
        info.qsid = static_cast<int32_t>(p->qsid);
        info.ptjysite = p->ptjysite;
        info.xyjysite = p->xyjysite;
    }
    return info;
}

// Ids are not checked for duplicates on loading; the first record in file order is the one found.
// Null means the id is not in the list.
JYQSInfoPtr QimJyCoreV2::GetQSInfo(uint64_t nQsid) const {
    for (const JYQSInfoPtr& p : m_jyqsinfos)
        if (p->qsid == nQsid) return p;
    return nullptr;
}

// Takes a position in file order, not a broker id; a position past the end gives null.
JYQSInfoPtr QimJyCoreV2::GetQSInfo2(uint64_t nIndex) const {
    return nIndex < m_jyqsinfos.size() ? m_jyqsinfos[nIndex] : nullptr;
}
