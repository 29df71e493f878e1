// The hub's configuration dictionaries: per-breed panel fields, industries,
// zones and fixed blocks, read from the data folder's "config" files, and
// two small lookups (market type, amounts in ten-thousands).
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ThreadCheck.h"
#include "platform/desktop/XmlDocument.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/EQimGgPzxx.h"
#include "ui/config/ShowCont.h"
#include "ui/config/StkInfo.h"
#include "ui/config/XmlPath.h"
#include "ui/config/Zone.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"
#include "ui/util/XmlAttr.h"

using platform::CValue;
using platform::CXmlDocument;
using platform::CXmlNode;

namespace {

constexpr char kPzxxFile[] = "config/breedhq.xml";
constexpr char kHyFile[] = "config/breedconst.xml";
constexpr char kFixBlockFile[] = "config/fixblock.xml";
constexpr int32_t kZoneShowNum = 30;
constexpr size_t kPzxxCapacity = 20;
constexpr double kWan = 10000.0;
constexpr double kYi = 100000000.0;
// Room for any double written without decimals.
constexpr size_t kAmountTextSize = 400;

// The file of the data folder parsed as UTF-8 XML; null when it is missing,
// empty or no XML.
std::unique_ptr<CXmlDocument> ReadHomeDocument(const std::string& relativePath) {
    const std::string home = QimUtil::GetHomePath();
    if (home.empty()) return nullptr;
    const std::optional<std::string> text = qimcfg::ReadFileText(home + relativePath);
    if (!text || text->empty()) return nullptr;
    return CXmlDocument::Parse(*text);
}

std::optional<std::string> Text(const CXmlNode& node, const char* pszName) {
    return GetAttributeStringValue(node, pszName);
}

// Block names go into an XPath query, so only an XML element name may pass:
// ASCII letters, digits, "_", "-", ".", and the bytes of non-ASCII
// characters, not beginning with a digit, "-" or ".".
bool IsElementName(const std::string& name) {
    if (name.empty()) return false;
    const unsigned char c0 = static_cast<unsigned char>(name[0]);
    if ((c0 >= '0' && c0 <= '9') || c0 == '-' || c0 == '.') return false;
    for (unsigned char c : name) {
        const bool bLetter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
        const bool bOther = (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!bLetter && !bOther) return false;
    }
    return true;
}

// The elements "./<group>/<name>" finds, in document order, by walking the
// children (a zone file asks for two such lists per zone).
std::vector<CXmlNode> ChildElements(const CXmlNode& node, std::string_view group,
                                    std::string_view name) {
    std::vector<CXmlNode> found;
    for (const CXmlNode& g : node.Children()) {
        if (g.Name() != group) continue;
        for (const CXmlNode& child : g.Children())
            if (child.Name() == name) found.push_back(child);
    }
    return found;
}

ZonePtr ReadZone(const CXmlNode& node) {
    auto zone = std::make_shared<Zone>();
    zone->setType(Text(node, "type"));
    zone->setShowtype(Text(node, "showtype"));
    zone->setName(Text(node, "name"));
    zone->setColtype(Text(node, "ColType"));
    zone->setSubcode(Text(node, "SubCode"));
    zone->setMoreUIID(Text(node, "MoreUIID"));
    zone->setNoToolBar(GetAttrbuteIntValue(node, "NoToolBar"));
    zone->setNheadershowflag(zone->noToolBar() == 1 ? 0 : 1);
    zone->setNblocktype(GetAttrbuteIntValue(node, "blocktype"));
    zone->setCloseFlag(GetAttrbuteIntValue(node, "CloseFlag"));
    zone->setZoneID(Text(node, "ID"));
    zone->setNdomainid(GetAttrbuteIntValue(node, "Domain"));
    zone->setNhosttype(GetAttrbuteIntValue(node, "HostType"));
    zone->setNshownum(kZoneShowNum);
    zone->setNsortcolid(GetAttrbuteIntValue(node, "SortColID"));
    zone->setNsorttype(GetAttrbuteIntValue(node, "SortType"));
    zone->setNoMoreBtn(GetAttrbuteIntValue(node, "NoMoreBtn"));
    zone->setVertFlag(GetAttrbuteIntValue(node, "VertFlag"));
    const std::string otherParam = GetAttributeStringValue(node, "OtherParam");
    if (!otherParam.empty()) zone->ApplyOtherParam(otherParam);
    for (const CXmlNode& item : ChildElements(node, "StkInfo", "Node")) {
        auto stk = std::make_shared<StkInfo>();
        stk->setCode(Text(item, "Code"));
        stk->setName(Text(item, "Name"));
        const int32_t nSetcode = GetAttrbuteIntValue(item, "SetCode");
        stk->setNsetcode(nSetcode);
        // Securities of the main markets come from the main channel (0).
        stk->setNtarget(QimQuoteHosts::IsHsjSc(nSetcode) ? 0 : 1);
        zone->StkInfoList()->push_back(std::move(stk));
    }
    for (const CXmlNode& item : ChildElements(node, "ShowCont", "Node")) {
        auto col = std::make_shared<ShowCont>();
        col->setName(Text(item, "Name"));
        col->setNwidth(GetAttrbuteIntValue(item, "Width"));
        col->setNcolid(GetAttrbuteIntValue(item, "ColID"));
        zone->ShowContList()->push_back(std::move(col));
    }
    zone->setNtype(Zone::KindNumber(zone->type().value_or(""), zone->zoneID().value_or("")));
    return zone;
}

// Market types of markets 0 to 76.
constexpr int16_t kMarketTypeOther = 103;
constexpr int16_t kMarketTypes[] = {
    100, 100, 103, 103, 100, 100, 100, 100, 100, 103,  // 0-9
    103, 103, 103, 103, 103, 103, 103, 103, 103, 103,  // 10-19
    103, 103, 101, 103, 103, 103, 103, 101, 102, 102,  // 20-29
    102, 101, 101, 100, 100, 103, 103, 103, 100, 103,  // 30-39
    103, 103, 103, 101, 100, 103, 103, 102, 101, 101,  // 40-49
    103, 103, 103, 103, 103, 103, 100, 100, 100, 103,  // 50-59
    103, 103, 103, 103, 103, 103, 103, 103, 103, 103,  // 60-69
    103, 101, 103, 103, 103, 103, 103,                 // 70-76
};
static_assert(sizeof(kMarketTypes) / sizeof(kMarketTypes[0]) == 77, "markets 0 to 76");

}  // namespace

void QimCore::LoadPzxx() {
    TK_CHECK_MAIN_THREAD();
    m_gg_pzxxdict.clear();
    m_gg_pzxxtexts = CValue::Dictionary();
    std::unique_ptr<CXmlDocument> doc = ReadHomeDocument(kPzxxFile);
    if (!doc) return;
    for (const CXmlNode& node : qimcfg::ElementsAtPath(doc->RootElement(), {"Nodes", "NodesLx"})) {
        const std::string breed = GetAttributeStringValue(node, "ID");
        const bool bCanJy = GetAttrbuteBoolValue(node, "CanJy") != 0;
        const bool bCanL2 = GetAttrbuteBoolValue(node, "CanL2") != 0;
        const std::string botTool = GetAttributeStringValue(node, "BottomTool");
        const int32_t nRowNum = GetAttrbuteIntValue(node, "DefaultRowNum");
        auto items = std::make_shared<std::vector<std::shared_ptr<EQimGgPzxx>>>();
        items->reserve(kPzxxCapacity);
        for (const CXmlNode& itemNode : node.Children()) {
            if (itemNode.Name() != "Item") continue;
            auto item = std::make_shared<EQimGgPzxx>();
            item->setName(GetAttributeStringValue(itemNode, "Name"));
            item->setIndex(GetAttrbuteIntValue(itemNode, "ColID"));
            item->setWidth(GetAttrbuteIntValue(itemNode, "Width"));
            item->setPos(GetAttrbuteIntValue(itemNode, "Pos"));
            items->push_back(std::move(item));
        }
        m_gg_pzxxdict[breed] = std::move(items);
        m_gg_pzxxtexts.Set(breed + "_CanJy", CValue::Text(bCanJy ? "1" : "0"));
        m_gg_pzxxtexts.Set(breed + "_CanL2", CValue::Text(bCanL2 ? "1" : "0"));
        m_gg_pzxxtexts.Set(breed + "_BotTool", CValue::Text(botTool.empty() ? "0" : "1"));
        m_gg_pzxxtexts.Set(breed + "_strBotTool", CValue::Text(botTool));
        m_gg_pzxxtexts.Set(breed + "_DCOLNUM", CValue::Text(std::to_string(nRowNum)));
        m_gg_pzxxtexts.Set(breed + "_COLIDEX",
                           CValue::Text(GetAttributeStringValue(node, "ColIdEx")));
    }
}

QimGgPzxxList QimCore::GetGgPzxxDict(const std::string& breed) {
    TK_CHECK_MAIN_THREAD({});
    auto it = m_gg_pzxxdict.find(breed);
    return it != m_gg_pzxxdict.end() ? it->second : nullptr;
}

bool QimCore::GetGgPzxxCanJy(const std::string& breed) {
    TK_CHECK_MAIN_THREAD({});
    return qimcfg::TextInt32(m_gg_pzxxtexts.Get(breed + "_CanJy").AsText()) == 1;
}

bool QimCore::GetGgPzxxCanL2(const std::string& breed) {
    TK_CHECK_MAIN_THREAD({});
    return qimcfg::TextInt32(m_gg_pzxxtexts.Get(breed + "_CanL2").AsText()) == 1;
}

int32_t QimCore::GetGgPzxxDColNum(const std::string& breed) {
    TK_CHECK_MAIN_THREAD({});
    return qimcfg::TextInt32(m_gg_pzxxtexts.Get(breed + "_DCOLNUM").AsText());
}

void QimCore::InitHyDict() {
    TK_CHECK_MAIN_THREAD();
    m_gg_hydict = CValue::Dictionary();
    std::unique_ptr<CXmlDocument> doc = ReadHomeDocument(kHyFile);
    if (!doc) return;
    for (const CXmlNode& node :
         qimcfg::ElementsAtPath(doc->RootElement(), {"Nodes", "ConstNodes", "Node"})) {
        const std::string name = GetAttributeStringValue(node, "Name");
        const std::string id = GetAttributeStringValue(node, "ID");
        if (name.empty() || id.empty()) continue;
        m_gg_hydict.Set(id, CValue::Text(name));
        m_gg_hydict.Set(id + "_code", CValue::Text(GetAttributeStringValue(node, "BKCode")));
    }
}

void QimCore::LoadScxxDict(const std::string& fileName) {
    TK_CHECK_MAIN_THREAD();
    m_zonedict.clear();
    std::unique_ptr<CXmlDocument> doc = ReadHomeDocument("config/" + fileName);
    if (!doc) return;
    for (const CXmlNode& node :
         qimcfg::ElementsAtPath(doc->RootElement(), {"ProfileOfSystem", "Zone"})) {
        ZonePtr zone = ReadZone(node);
        m_zonedict[zone->zoneID().value_or("")] = std::move(zone);
    }
}

std::optional<CValue> QimCore::LoadFixBlockFromXML2(const std::string& blockName) {
    TK_CHECK_MAIN_THREAD({});
    return LoadFixBlockFromXML(blockName);
}

std::optional<CValue> QimCore::LoadFixBlockFromXML(const std::string& blockName) {
    if (!IsElementName(blockName)) return std::nullopt;
    std::unique_ptr<CXmlDocument> doc = ReadHomeDocument(kFixBlockFile);
    if (!doc) return std::nullopt;
    std::optional<CValue> block;
    for (const CXmlNode& node : doc->RootElement().NodesForXPath("//" + blockName)) {
        CValue list = CValue::Array();
        for (const CXmlNode& item : node.Children()) {
            if (item.Name() != "ITEM") continue;
            CValue entry = CValue::Dictionary();
            entry.Set("ZQCODE", CValue::Text(GetAttributeStringValue(item, "code")));
            entry.Set("ZQNAME", CValue::Text(""));
            entry.Set("ZQSETCODE",
                      CValue::Integer(static_cast<int16_t>(GetAttrbuteIntValue(item, "setcode"))));
            entry.Set("TARGET", CValue::Integer(1));
            list.Append(std::move(entry));
        }
        block = std::move(list);
    }
    return block;
}

int16_t QimCore::getMarketTypeFromSetCode(int16_t nSetcode) {
    TK_CHECK_MAIN_THREAD({});
    const int nCount = static_cast<int>(sizeof(kMarketTypes) / sizeof(kMarketTypes[0]));
    return nSetcode >= 0 && nSetcode < nCount ? kMarketTypes[nSetcode] : kMarketTypeOther;
}

std::string QimCore::FormatWanYi(double fAmount) {
    char sz[kAmountTextSize];
    if (fAmount >= kYi || fAmount >= kWan) {
        const bool bYi = fAmount >= kYi;
        const float v = static_cast<float>(fAmount / (bYi ? kYi : kWan));
        const char* pszFormat = v < 10 ? "%.2f%s" : (v < 100 ? "%.1f%s" : "%.0f%s");
        std::snprintf(sz, sizeof(sz), pszFormat, v, bYi ? "亿" : "万");
    } else {
        std::snprintf(sz, sizeof(sz), "%.0f", fAmount);
    }
    return sz;
}
