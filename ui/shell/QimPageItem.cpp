#include "ui/shell/QimPageItem.h"

#include "ui/config/QimItemInfo.h"

namespace qimitem {

platform::CValue ToValue(const QimItemInfo& item) {
    platform::CValue v = platform::CValue::Dictionary();
    auto text = [&v](const char* pszKey, const std::string& s) {
        v.Set(pszKey, platform::CValue::Text(s));
    };
    text(kItemID, item.itemID());
    text(kTemplateName, item.templateName());
    text(kType, item.type());
    text(kRunTag, item.runTag());
    text(kDylibname, item.dylibname());
    text("image", item.image());
    text("title", item.title());
    text("subtitle", item.subtitle());
    text("tool", item.tool());
    text("tipInfo", item.tipInfo());
    text("preIf", item.preIf());
    text("preParam", item.preParam());
    text("colorDomain", item.colorDomain());
    text("sizeDomain", item.sizeDomain());
    text("imageRight", item.imageRight());
    text("strencode", item.strencode());
    text("menuFeatureID", item.menuFeatureID());
    v.Set("ishide", platform::CValue::Bool(item.ishide() != 0));
    platform::CValue children = platform::CValue::Array();
    if (item.childItems()) {
        for (const auto& pChild : *item.childItems()) {
            if (pChild) children.Append(ToValue(*pChild));
        }
    }
    v.Set(kChildItems, std::move(children));
    return v;
}

const std::string& Text(const platform::CValue& item, const char* pszKey) {
    static const std::string kEmpty;
    const platform::CValue* p = item.Find(pszKey);
    if (p == nullptr || p->Kind() != platform::ValueKind::kText) return kEmpty;
    return p->AsText();
}

}  // namespace qimitem
