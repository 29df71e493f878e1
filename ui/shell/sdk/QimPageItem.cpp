#include "ui/shell/sdk/QimPageItem.h"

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
    text(kTitle, item.title());
    text(kSubtitle, item.subtitle());
    text("tool", item.tool());
    text("tipInfo", item.tipInfo());
    text("preIf", item.preIf());
    text(kPreParam, item.preParam());
    text("colorDomain", item.colorDomain());
    text("sizeDomain", item.sizeDomain());
    text("imageRight", item.imageRight());
    text("strencode", item.strencode());
    text("menuFeatureID", item.menuFeatureID());
    v.Set("ishide", platform::CValue::Bool(item.ishide() != 0));
    if (item.zones()) {
        platform::CValue zones = platform::CValue::Array();
        for (const std::string& zone : *item.zones())
            zones.Append(platform::CValue::Text(zone));
        v.Set(kZones, std::move(zones));
    }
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

const platform::CValue& Children(const platform::CValue& item) {
    static const platform::CValue kNone;
    const platform::CValue* p = item.Find(kChildItems);
    return p != nullptr && p->IsArray() ? *p : kNone;
}

const std::string& FirstZone(const platform::CValue& item) {
    static const std::string kEmpty;
    const platform::CValue* p = item.Find(kZones);
    if (p == nullptr || !p->IsArray() || p->Count() == 0) return kEmpty;
    const platform::CValue& first = p->At(0);
    return first.Kind() == platform::ValueKind::kText ? first.AsText() : kEmpty;
}

bool HasZones(const platform::CValue& item) {
    const platform::CValue* p = item.Find(kZones);
    return p != nullptr && p->IsArray() && p->Count() > 0;
}

}  // namespace qimitem
