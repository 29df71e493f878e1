// The risk-product warning of BRKD's ordinary buys: the session's rule
// list ("header#rule#rule#...", each rule "first@last@text@@switch@endings@
// beginnings") names codes and name patterns whose buy is warned before it
// goes out. Single-code rules decide first and alone; range rules follow.
// The warning runs on a one-shot so that the confirmation has closed.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/RunLoop.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/TradeKinds.h"

namespace {

std::vector<std::string_view> Split(std::string_view text, char c) {
    std::vector<std::string_view> out;
    size_t nStart = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == c) {
            out.push_back(text.substr(nStart, i - nStart));
            nStart = i + 1;
        }
    }
    return out;
}

// Whether the name matches an item of the list before its first empty item.
template <typename Test>
bool AnyItem(std::string_view list, Test test) {
    for (std::string_view item : Split(list, ',')) {
        if (item.empty()) return false;
        if (test(item)) return true;
    }
    return false;
}

bool EndsWithAny(std::string_view name, std::string_view list) {
    return AnyItem(list, [name](std::string_view item) {
        return name.substr(name.size() - std::min(item.size(), name.size())) == item;
    });
}

bool BeginsWithAny(std::string_view name, std::string_view list) {
    return AnyItem(list, [name](std::string_view item) { return name.starts_with(item); });
}

struct FjBRule {
    int64_t nFirst = 0, nLast = 0, nSwitch = 0;
    std::string_view text, endings, beginnings;
};

FjBRule ReadRule(std::string_view record) {
    const std::vector<std::string_view> f = Split(record, '@');
    const auto at = [&f](size_t i) { return i < f.size() ? f[i] : std::string_view(); };
    return FjBRule{
        WtLeadingInt(at(0)), WtLeadingInt(at(1)), WtLeadingInt(at(4)), at(2), at(5), at(6)};
}

}  // namespace

std::string ETradeWTView::FjBWarning(const std::string& rules, const std::string& code,
                                     const std::string& name) {
    const std::string text = rules + "#";
    const std::vector<std::string_view> records = Split(text, '#');
    if (records.empty() || records[0].empty()) return "";
    std::vector<FjBRule> list;
    for (size_t i = 1; i < records.size() && !records[i].empty(); ++i)
        list.push_back(ReadRule(records[i]));
    const int64_t nCode = WtLeadingInt(code);
    for (const FjBRule& r : list) {
        if (r.nFirst != nCode || r.nLast != nCode) continue;
        if (r.text.empty() || r.nSwitch != 1) return "";
        if (r.beginnings.empty() || BeginsWithAny(name, r.beginnings) ||
            EndsWithAny(name, r.endings))
            return std::string(r.text);
        return "";
    }
    for (const FjBRule& r : list) {
        if (nCode < r.nFirst || nCode > r.nLast || r.text.empty() || r.nSwitch != 1) continue;
        if (EndsWithAny(name, r.endings)) return std::string(r.text);
    }
    return "";
}

void ETradeWTView::doBuySellFjB() {
    const std::string rules = m_pclient ? m_pclient->m_strkdinfo : std::string();
    const std::string code = gpcodeText ? gpcodeText->StringValue() : std::string();
    std::string warning = FjBWarning(rules, code, m_strzqmc);
    if (warning.empty()) {
        doBuySell2();
        return;
    }
    // Nothing is out while the customer reads the warning.
    stopanimate();
    tk::TWeakRef<ETradeWTView> weak(this);
    tk::CRunLoop::Main().PerformAfterDelay(0, this, [weak, warning = std::move(warning)] {
        if (tk::TRef<ETradeWTView> p = weak.Get()) p->doBuySellFjB1(warning);
    });
}

void ETradeWTView::doBuySellFjB1(const std::string& text) {
    ShowAlert(text, 18, "提示", "确定", "取消");
}
