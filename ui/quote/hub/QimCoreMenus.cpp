// Breed menu lists: the chart switch list and three information-tab lists
// of a menu file of the data folder, cached per file name.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/ThreadCheck.h"
#include "platform/desktop/XmlDocument.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/EQimSegDict.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"
#include "ui/util/XmlAttr.h"

using platform::CValue;
using platform::CXmlDocument;
using platform::CXmlNode;

namespace {

constexpr const char* kSectionPaths[] = {"/Nodes/FxNodes", "/Nodes/Cw1Nodes", "/Nodes/Cw2Nodes",
                                         "/Nodes/Cw3Nodes"};
constexpr int kChartSection = 0;
constexpr int kAddressSection = 1;  // the one section whose pages name the quote host

// The menus of the first node of the section that has any.
std::vector<CXmlNode> SectionMenus(const CXmlNode& root, const char* pszPath) {
    for (const CXmlNode& node : root.NodesForXPath(pszPath)) {
        std::vector<CXmlNode> menus = node.NodesForXPath("./Menu");
        if (!menus.empty()) return menus;
    }
    return {};
}

void ReplaceEvery(std::string& text, const std::string& from, const std::string& to) {
    for (size_t n = text.find(from); n != std::string::npos; n = text.find(from, n + to.size()))
        text.replace(n, from.size(), to);
}

bool IsChartShowType(int32_t n) {
    return n == 1 || n == 2 || n == 3;
}

EQimSegDictPtr ChartEntry(const CXmlNode& node) {
    auto seg = std::make_shared<EQimSegDict>();
    seg->setName(GetAttributeStringValue(node, "Name"));
    seg->setNtypeid(GetAttrbuteIntValue(node, "ShowType"));
    std::string html = GetAttributeStringValue(node, "Action");
    if (html == "LAB_ZST_DR" || html == "LAB_FXT_DUORZST") html = "LAB_ZST_DUORZST";
    seg->setHtml(std::move(html));
    return seg;
}

// The action rule of an information-list entry (or sub-entry) node: the
// first of OemAction, TypeID and Action that the node has decides.
void ApplyAction(EQimSegDict& seg, const CXmlNode& node, int nSection,
                 const std::function<CValue()>& fnQuoteAddress) {
    if (IsAttriExit(node, "OemAction") != 0) {
        const std::string action = GetAttributeStringValue(node, "OemAction");
        seg.setNtypeid(-1);
        seg.setBoemaction(!action.empty());
        seg.setStroemaction(action);
        return;
    }
    if (IsAttriExit(node, "TypeID") != 0) {
        seg.setNtypeid(GetAttrbuteIntValue(node, "TypeID"));
        std::string html = GetAttributeStringValue(node, "Webpage");
        if (nSection == kAddressSection && !html.empty()) {
            const CValue addr = fnQuoteAddress();
            const std::string& ip = addr.Get("ip").AsText();
            const std::string& port = addr.Get("port").AsText();
            if (!ip.empty() && !port.empty()) {
                ReplaceEvery(html, "#HQIP#", ip);
                ReplaceEvery(html, "#HQPORT#", port);
            }
        }
        seg.setHtml(std::move(html));
        return;
    }
    if (IsAttriExit(node, "Action") != 0) {
        const std::string action = GetAttributeStringValue(node, "Action");
        if (nSection == kAddressSection && action == "LAB_GGYD") {
            seg.setNtypeid(-1);
            seg.setStroemaction(action);
            seg.setBoemaction(true);
            return;
        }
        seg.setBcfgflag(true);
        seg.setHtml(action);
        seg.setNtypeid(GetAttrbuteIntValue(node, "ReqNum"));
        return;
    }
    seg.setNtypeid(-1);
    seg.setHtml(GetAttributeStringValue(node, "Webpage"));
}

EQimSegDictPtr InfoEntry(const CXmlNode& node, int nSection,
                         const std::function<CValue()>& fnQuoteAddress) {
    auto seg = std::make_shared<EQimSegDict>();
    seg->setName(GetAttributeStringValue(node, "Name"));
    const std::vector<CXmlNode> subs = node.NodesForXPath("./SecMenu");
    if (subs.empty()) {
        ApplyAction(*seg, node, nSection, fnQuoteAddress);
        return seg;
    }
    seg->setBsecflag(true);
    auto list = std::make_shared<EQimSegDict::SegList>();
    for (const CXmlNode& sub : subs) {
        auto child = std::make_shared<EQimSegDict>();
        child->setName(GetAttributeStringValue(sub, "Name"));
        ApplyAction(*child, sub, nSection, fnQuoteAddress);
        list->push_back(std::move(child));
    }
    seg->setPsegarr(std::move(list));
    return seg;
}

}  // namespace

QimBreedsArr QimCore::GetBreedsArr(const std::string& fileName) {
    TK_CHECK_MAIN_THREAD({});
    auto it = m_breedsdict.find(fileName);
    if (it != m_breedsdict.end()) return it->second;
    auto answer =
        std::make_shared<std::vector<std::vector<EQimSegDictPtr>>>(std::size(kSectionPaths));
    const std::string home = QimUtil::GetHomePath();
    const std::optional<std::string> text =
        home.empty() ? std::nullopt : qimcfg::ReadFileText(home + fileName);
    std::unique_ptr<CXmlDocument> doc = text ? CXmlDocument::Parse(*text) : nullptr;
    SessionMgrBridge* pBridge = sessionmgrPro();
    const auto fnQuoteAddress = [pBridge] {
        return pBridge != nullptr ? pBridge->GetCurentConnectAddr(0) : CValue();
    };
    for (int nSection = 0; doc && nSection < static_cast<int>(std::size(kSectionPaths));
         ++nSection) {
        std::vector<EQimSegDictPtr>& list = (*answer)[nSection];
        for (const CXmlNode& menu : SectionMenus(doc->RootElement(), kSectionPaths[nSection])) {
            if (nSection == kChartSection) {
                EQimSegDictPtr seg = ChartEntry(menu);
                if (IsChartShowType(seg->ntypeid())) list.push_back(std::move(seg));
            } else {
                list.push_back(InfoEntry(menu, nSection, fnQuoteAddress));
            }
        }
    }
    m_breedsdict[fileName] = answer;
    return answer;
}
