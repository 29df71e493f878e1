/*
 * Loads the list of paired listings from XML once and answers partner lookups by scanning it in
 * file order. The constructor calls initXML, so the first sharedInstance call bears the cost of
 * reading the file.
 */
#include "ui/util/AHBlockInfo.h"

#include <memory>

#include "platform/SharedObjects.h"

#include "ui/util/QimUtil.h"
#include "ui/util/XmlAttr.h"

namespace {

constexpr char kAHFile[] = "config/ahblock.xml";
// These positions must match the order in which initXML fills a Pair; both lookups index by them.
constexpr int kHKCode = 0;
constexpr int kHKSetcode = 1;
constexpr int kABCode = 2;
constexpr int kABSetcode = 3;

}  // namespace

AHBlockInfo& AHBlockInfo::sharedInstance() {
    static platform::TSharedSlot<AHBlockInfo> s_slot;
    // The constructor is private, so std::make_unique could not call it; the lambda, being inside
    // a member, can.
    return s_slot.Get([] { return std::unique_ptr<AHBlockInfo>(new AHBlockInfo()); });
}

void AHBlockInfo::initXML() {
    std::vector<Pair> pairs;
    std::unique_ptr<platform::CXmlDocument> pDoc =
        ParseUtf8XmlFile(QimUtil::GetHomePath() + kAHFile);
    if (pDoc) {
        for (const platform::CXmlNode& item :
             pDoc->RootElement().NodesForXPath("/profileOfsystem/Classification/ITEM")) {
            Pair pair = {GetAttributeStringValue(item, "HKcode"),
                         GetAttributeStringValue(item, "HKsetcode"),
                         GetAttributeStringValue(item, "ABcode"),
                         GetAttributeStringValue(item, "ABsetcode")};
            // One empty attribute drops the whole item, so a lookup cannot return a partner
            // lacking its code or market.
            bool bWhole = true;
            for (const std::string& text : pair)
                bWhole = bWhole && !text.empty();
            if (bWhole) pairs.push_back(std::move(pair));
        }
    }
    m_ahInfo = std::move(pairs);
}

std::optional<AHBlockInfo::Partner> AHBlockInfo::GetHStock(const std::string& code,
                                                           uint64_t /*nSetcode*/) const {
    // The strings are copied into the result, which therefore stays valid when initXML later
    // replaces the list.
    for (const Pair& pair : m_ahInfo) {
        if (pair[kABCode] == code) return Partner{pair[kHKCode], pair[kHKSetcode]};
    }
    return std::nullopt;
}

std::optional<AHBlockInfo::Partner> AHBlockInfo::GetABStock(const std::string& code,
                                                            uint64_t /*nSetcode*/) const {
    for (const Pair& pair : m_ahInfo) {
        if (pair[kHKCode] == code) return Partner{pair[kABCode], pair[kABSetcode]};
    }
    return std::nullopt;
}
