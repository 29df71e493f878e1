#include "ui/shell/sdk/QimEmptyPages.h"

#include "ui/util/skin/QimColorSet.h"

namespace {

constexpr const char* kWebPageClass = "QimWebViewController";
constexpr const char* kGgInfoComboClass = "QimGgInfoComboController";

template <class TPage>
tk::TRef<QimMacBaseViewController> MakePage(const QimPageInit& init) {
    return tk::MakeRef<TPage>(init);
}

}  // namespace

const std::vector<std::string>& EmptyPageClassNames() {
    static const std::vector<std::string> names = {
        // The core module's table.
        "QimMGViewController", "QimZXGViewController", "QimWebViewController",
        "QimViewLayoutViewController", "QimTabViewController", "QimScrollViewController",
        "QimZxgComboController", "QimGgComboController", "QimHqComboController",
        "QimZxComboController", "QimJyComboController", "QimGgInfoComboController",
        "QimQjkpComboController",
        // Made by the creation rules by type only.
        "QimObserveViewController",
        // The single-stock module's table.
        "QimGGViewController", "QimZstViewController", "QimFxtViewController",
        "QimFxtZhViewController", "QimMmpViewController", "QimTickViewController",
        "QimBaseInfoViewController", "QimFxZstViewController", "QimDgtlController",
        "QimF10ViewController",
        // The trade form page, counted among the stock pages.
        "QimTradeController"};
    return names;
}

void RegisterEmptyPageClasses() {
    QimPageClassTable& table = QimPageClassTable::Shared();
    for (const std::string& name : EmptyPageClassNames()) {
        QimPageFactory factory = MakePage<QimEmptyPage>;
        if (name == kWebPageClass) factory = MakePage<QimEmptyWebPage>;
        if (name == kGgInfoComboClass) factory = MakePage<QimEmptyGgInfoComboPage>;
        table.RegisterPlaceholder(name, {QimMacBaseViewController::kClassName}, factory);
    }
}

void QimEmptyPageView::DrawRect(tk::IDrawContext& ctx, const tk::CRect&) {
    ctx.SetFillColor(QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor"));
    ctx.FillRect(Bounds());
}

QimEmptyPage::QimEmptyPage(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param), m_nggmode(init.ggmode) {}

void QimEmptyPage::LoadView() {
    SetView(tk::MakeRef<QimEmptyPageView>());
}
