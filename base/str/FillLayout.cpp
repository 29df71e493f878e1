#include "base/str/FillLayout.h"

std::string FillLayout(std::string_view layout, std::initializer_list<std::string_view> args) {
    size_t nSize = layout.size();
    for (std::string_view a : args)
        nSize += a.size();
    std::string out;
    out.reserve(nSize);
    auto it = args.begin();
    size_t nFrom = 0;
    for (size_t nAt = layout.find("%@"); nAt != std::string_view::npos;
         nAt = layout.find("%@", nFrom)) {
        out.append(layout, nFrom, nAt - nFrom);
        if (it != args.end()) out.append(*it++);
        nFrom = nAt + 2;
    }
    out.append(layout, nFrom);
    return out;
}
