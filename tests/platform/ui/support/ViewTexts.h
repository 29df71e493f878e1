// The texts a view tree shows: for finding what an alert or a panel says.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/controls/Control.h"

// Every non-empty control text under pView, depth first.
inline void CollectTexts(const tk::CView* pView, std::vector<std::string>& out) {
    if (const auto* p = dynamic_cast<const tk::CControl*>(pView))
        if (!p->StringValue().empty()) out.push_back(p->StringValue());
    for (const auto& pSub : pView->Subviews())
        CollectTexts(pSub.get(), out);
}

inline bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}
