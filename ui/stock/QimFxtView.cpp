/*
 * Keeps the maker in a function-local static, built on first use, so it can be installed even
 * while other files' static objects are still being set up.
 */
#include "ui/stock/QimFxtView.h"

namespace {

FxtViewMaker& MakerSlot() {
    static FxtViewMaker s_maker;
    return s_maker;
}

}  // namespace

void SetFxtViewMaker(FxtViewMaker maker) {
    MakerSlot() = std::move(maker);
}

const FxtViewMaker& GetFxtViewMaker() {
    return MakerSlot();
}

tk::TRef<IQimFxtView> MakeFxtView(const tk::CRect& frame, QIMCoreSDKDelegateios* pHub,
                                  QIMCoreSDKDelegate* pSdk, bool bGgflag) {
    const FxtViewMaker& maker = MakerSlot();
    if (!maker) return nullptr;
    return maker(frame, pHub, pSdk, bGgflag);
}
