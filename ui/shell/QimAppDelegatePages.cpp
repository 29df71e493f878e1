#include <array>
#include <cstdlib>
#include <string_view>

#include "trade/account/TradeAccountClasses.h"
#include "trade/order/QimMacTradePluginPlus.h"
#include "trade/query/TradeQueryClasses.h"
#include "ui/candle/RegisterCandleClasses.h"
#include "ui/indicators/EQimSelFxtZb.h"
#include "ui/intraday/RegisterIntradayClasses.h"
#include "ui/lists/RegisterListsClasses.h"
#include "ui/pages/RegisterPagesClasses.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/sdk/QimEmptyPages.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/stock/RegisterStockClasses.h"
#include "ui/web/RegisterWebClasses.h"

namespace {

constexpr const char* kGgInfoComboClass = "QimGgInfoComboController";
constexpr const char* kWebClass = "QimWebViewController";

struct CTypeName {
    const char* pszName;
    const char* pszClass;
};

// The core module's page types, in registration order.
constexpr std::array<CTypeName, 18> kCoreTypes = {{
    {"ZXG", "QimZXGViewController"},
    {"HQ", "QimMGViewController"},
    {"HQ_DWKP", "QimMGViewController"},
    {"WEB", "QimWebViewController"},
    {"JYWEB", "QimWebViewController"},
    {"TAB", "QimTabViewController"},
    {"ViewLayout", "QimViewLayoutViewController"},
    {"VScroll", "QimScrollViewController"},
    {"ZXGCOMBO", "QimZxgComboController"},
    {"GGCOMBO", "QimGgComboController"},
    {"GGCOMBO_DWKP", "QimGgComboController"},
    {"HQCOMBO", "QimHqComboController"},
    {"ZXCOMBO", "QimZxComboController"},
    {"PTJYCOMBO", "QimJyComboController"},
    {"XYJYCOMBO", "QimJyComboController"},
    {"GGTJYCOMBO", "QimJyComboController"},
    {"GGINFOCOMBO", "QimGgInfoComboController"},
    {"QJKPCOMBO", "QimQjkpComboController"},
}};

// The single-stock module's page types, in registration order.
constexpr std::array<CTypeName, 11> kGgTypes = {{
    {"HQGG", "QimGGViewController"},
    {"ZST", "QimZstViewController"},
    {"FXTHERI", "QimFxtViewController"},
    {"FXTZH", "QimFxtZhViewController"},
    {"MMP", "QimMmpViewController"},
    {"TICK", "QimTickViewController"},
    {"SSXS", "QimBaseInfoViewController"},
    {"FSFX", "QimFxZstViewController"},
    {"FSFX2", "QimFxZstViewController"},
    {"F10", "QimF10ViewController"},
    {"DGTLCOMBO", "QimDgtlController"},
}};

// Item types made by class directly (common initialiser, no parameter).
constexpr std::array<CTypeName, 15> kTypeClasses = {{
    {"JyURL", kWebClass},
    {"LocalURL", kWebClass},
    {"NetURL", kWebClass},
    {"LocalURL3", kWebClass},
    {"SafariURL", kWebClass},
    {"HQGG", "QimGGViewController"},
    {"HQMG", "QimMGViewController"},
    {"ZXG", "QimZXGViewController"},
    {"FXT", "QimFxtViewController"},
    {"FXTZH", "QimFxtZhViewController"},
    {"ZST", "QimZstViewController"},
    {"FSFX", "QimFxZstViewController"},
    {"TICK", "QimTickViewController"},
    {"MMP", "QimMmpViewController"},
    {"GGBASEINFO", "QimBaseInfoViewController"},
}};

// Container templates, after the types.
constexpr std::array<CTypeName, 3> kTemplateClasses = {{
    {"ViewLayout", "QimViewLayoutViewController"},
    {"Tab", "QimTabViewController"},
    {"VScroll", "QimScrollViewController"},
}};

// The classes whose pages follow the current security.
constexpr std::array<std::string_view, 13> kStockPageClasses = {
    "QimGGViewController",    "QimFxtViewController", "QimFxtZhViewController",
    "QimFxZstViewController", "QimZstViewController", "QimTickViewController",
    "QimMmpViewController",   "QimWebViewController", "QimTabViewController",
    "QimF10ViewController",   "QimMGViewController",  "QimGgInfoComboController",
    "QimTradeController"};

template <size_t N>
const char* ClassFor(const std::array<CTypeName, N>& table, const std::string& name) {
    for (const CTypeName& entry : table) {
        if (name == entry.pszName) return entry.pszClass;
    }
    return nullptr;
}

template <size_t N>
void RegisterTable(QimAppDelegate* pDelegate, const std::array<CTypeName, N>& table) {
    if (pDelegate == nullptr) return;
    // Every class of the table is known before its name is (empty pages
    // stand in for modules not built); the built containers replace theirs.
    RegisterEmptyPageClasses();
    RegisterPagesClasses();
    RegisterGgInfoComboClass();
    RegisterListsClasses();
    RegisterIntradayClasses();
    RegisterStockClasses();
    RegisterCandleClasses();
    RegisterWebClasses();
    RegisterTradeOrderClasses();
    RegisterTradeQueryClasses();
    RegisterTradeAccountClasses();
    InstallFormulaPanelMaker();
    for (const CTypeName& entry : table) {
        pDelegate->QimRegisterViewControllor(entry.pszName, entry.pszClass, platform::CValue());
    }
}

// The mode of the stock information composite: the integer before the
// first ";" of runTag, 1 for an empty runTag.
int32_t GgInfoMode(const std::string& runTag) {
    if (runTag.empty()) return 1;
    const std::string first = runTag.substr(0, runTag.find(';'));
    return static_cast<int32_t>(std::strtol(first.c_str(), nullptr, 10));
}

// The page's first reference, handed to the caller as a raw pointer.
tk::CViewController* Hand(tk::TRef<QimMacBaseViewController> pPage) {
    return pPage ? static_cast<tk::CViewController*>(pPage.Detach()) : nullptr;
}

// The message with its direction set, sharing nothing with the caller's.
platform::CValue Marked(const platform::CValue& msg, const char* pszDirection) {
    platform::CValue copy = msg.DeepCopy();
    copy.Set(qimmsg::kKeyMsgDirection, platform::CValue::Text(pszDirection));
    return copy;
}

}  // namespace

bool QimAppDelegate::QimRegisterViewControllor(const std::string& name,
                                               const std::string& className,
                                               const platform::CValue& param) {
    (void)param;
    if (name.empty() || className.empty()) return false;
    return m_RegedistrVCDict.emplace(name, className).second;
}

std::optional<std::string> QimAppDelegate::GetQimRegisterViewControllorClassName(
    const std::string& name) {
    auto it = m_RegedistrVCDict.find(name);
    if (it == m_RegedistrVCDict.end()) return std::nullopt;
    return it->second;
}

tk::CViewController* QimAppDelegate::CreateViewController(const platform::CValue& item,
                                                          const platform::CValue& param) {
    const QimPageClassTable& classes = QimPageClassTable::Shared();
    const std::string& templateName = qimitem::Text(item, qimitem::kTemplateName);
    const std::string& type = qimitem::Text(item, qimitem::kType);
    auto make = [&](const std::string& className, const platform::CValue& pageParam,
                    std::optional<int32_t> ggmode = std::nullopt) {
        return Hand(classes.Create(className, QimPageInit{this, item, pageParam, ggmode}));
    };
    auto makeNamed = [&](const std::string& className) {
        if (className == kGgInfoComboClass) {
            return make(className, param, GgInfoMode(qimitem::Text(item, qimitem::kRunTag)));
        }
        return make(className, param);
    };

    if (templateName == "Dylib") {
        if (!LoadDylib(qimitem::Text(item, qimitem::kDylibname))) return nullptr;
        const std::string className = GetDylib_ClassName(qimitem::Text(item, qimitem::kItemID));
        if (className.empty() || !classes.HasClass(className)) return nullptr;
        return makeNamed(className);
    }
    if (templateName == "Custom") {
        std::optional<std::string> className =
            GetQimRegisterViewControllorClassName(qimitem::Text(item, qimitem::kItemID));
        if (!className) return nullptr;
        if (classes.HasClass(*className)) return makeNamed(*className);
        if (*className == "FSFX") return make("QimFxZstViewController", platform::CValue());
        if (*className == "F10") return make("QimF10ViewController", platform::CValue());
        return nullptr;
    }
    if (const char* pszClass = ClassFor(kTypeClasses, type)) {
        tk::TRef<QimMacBaseViewController> pPage =
            classes.Create(pszClass, QimPageInit{this, item, platform::CValue(), std::nullopt});
        if (type == "NetURL") {
            if (auto* pWeb = dynamic_cast<IQimWebPage*>(pPage.get())) pWeb->setM_bhoriflag(true);
        }
        return Hand(std::move(pPage));
    }
    if (type == "GGRELATIONBLOCK") return nullptr;
    if (const char* pszClass = ClassFor(kTemplateClasses, templateName)) {
        return make(pszClass, platform::CValue());
    }
    if (type == "Observe") return make("QimObserveViewController", platform::CValue());
    return nullptr;
}

tk::TRef<tk::CViewController> QimAppDelegate::CreatePage(const platform::CValue& item,
                                                         const platform::CValue& param) {
    return tk::TRef<tk::CViewController>::Adopt(CreateViewController(item, param));
}

bool QimAppDelegate::IsQimMacGGViewController(tk::CViewController* pPage) {
    const auto* pBase = dynamic_cast<const QimMacBaseViewController*>(pPage);
    if (pBase == nullptr) return false;
    return QimPageClassTable::Shared().IsKindOfAny(pBase, kStockPageClasses);
}

bool QimAppDelegate::ConvergeMsg(tk::CViewController* pSender, tk::CViewController* pTarget,
                                 const platform::CValue& msg) {
    if (!msg.IsDictionary() || pTarget == nullptr || pTarget == pSender) return false;
    if (qimitem::Text(msg, qimmsg::kKeyMsgDirection) == qimmsg::kMsgDirectionDeliver) {
        return false;
    }
    auto* pReceiver = dynamic_cast<QimVCProtocol*>(pTarget);
    if (pReceiver == nullptr) return false;
    // The receiver may drop its last other reference while it routes.
    tk::TRef<tk::CViewController> keep(pTarget);
    pReceiver->OnPushVC(Marked(msg, qimmsg::kMsgDirectionConverge));
    return true;
}

void QimAppDelegate::DeliverMsg(tk::CViewController* pTarget, const platform::CValue& msg) {
    if (!msg.IsDictionary() || pTarget == nullptr) return;
    auto* pReceiver = dynamic_cast<QimVCProtocol*>(pTarget);
    if (pReceiver == nullptr) return;
    tk::TRef<tk::CViewController> keep(pTarget);
    pReceiver->OnPushVC(Marked(msg, qimmsg::kMsgDirectionDeliver));
}

void QimMacCore::QimMacCore_Init(QimAppDelegate* pDelegate, const platform::CValue& param) {
    (void)param;
    RegisterTable(pDelegate, kCoreTypes);
}

void QimMacGG::QimMacGG_Init(QimAppDelegate* pDelegate, const platform::CValue& param) {
    (void)param;
    RegisterTable(pDelegate, kGgTypes);
}
