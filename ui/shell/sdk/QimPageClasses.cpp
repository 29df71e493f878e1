#include "ui/shell/sdk/QimPageClasses.h"

#include <algorithm>
#include <utility>

QimPageClassTable& QimPageClassTable::Shared() {
    static QimPageClassTable table;
    return table;
}

bool QimPageClassTable::RegisterClass(const std::string& className, std::vector<std::string> bases,
                                      QimPageFactory f) {
    if (className.empty() || !f) return false;
    auto it = m_classes.find(className);
    if (it != m_classes.end() && !it->second.bPlaceholder) return false;
    m_classes[className] = CEntry{std::move(bases), std::move(f), false};
    return true;
}

bool QimPageClassTable::RegisterPlaceholder(const std::string& className,
                                            std::vector<std::string> bases, QimPageFactory f) {
    if (className.empty() || !f || m_classes.count(className) != 0) return false;
    m_classes.emplace(className, CEntry{std::move(bases), std::move(f), true});
    return true;
}

bool QimPageClassTable::HasClass(const std::string& className) const {
    return m_classes.count(className) != 0;
}

bool QimPageClassTable::IsPlaceholder(const std::string& className) const {
    auto it = m_classes.find(className);
    return it != m_classes.end() && it->second.bPlaceholder;
}

std::vector<std::string> QimPageClassTable::BaseClasses(const std::string& className) const {
    auto it = m_classes.find(className);
    return it == m_classes.end() ? std::vector<std::string>() : it->second.bases;
}

tk::TRef<QimMacBaseViewController> QimPageClassTable::Create(const std::string& className,
                                                             const QimPageInit& init) const {
    auto it = m_classes.find(className);
    if (it == m_classes.end()) return nullptr;
    // The factory may register classes itself (a plug-in's first page):
    // copy what the stamp needs before calling it.
    std::vector<std::string> bases = it->second.bases;
    QimPageFactory factory = it->second.factory;
    tk::TRef<QimMacBaseViewController> pPage = factory(init);
    if (pPage) pPage->SetPageClass(className, std::move(bases));
    return pPage;
}

bool QimPageClassTable::IsKindOf(const QimMacBaseViewController* pPage,
                                 std::string_view className) const {
    return IsKindOfAny(pPage, std::span<const std::string_view>(&className, 1));
}

bool QimPageClassTable::IsKindOfAny(const QimMacBaseViewController* pPage,
                                    std::span<const std::string_view> classNames) const {
    if (pPage == nullptr) return false;
    const std::string own = pPage->ClassName();
    const std::vector<std::string>& bases = pPage->BaseClassNames();
    for (const std::string_view name : classNames) {
        if (name == QimMacBaseViewController::kClassName || name == own) return true;
        if (std::find(bases.begin(), bases.end(), name) != bases.end()) return true;
    }
    return false;
}

void QimPageClassTable::ResetForTests() {
    m_classes.clear();
}
