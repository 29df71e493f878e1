#include "ui/stock/QimFxtView.h"

#include "ui/stock/QimEmptyFxtView.h"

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
    if (const FxtViewMaker& maker = MakerSlot()) {
        if (tk::TRef<IQimFxtView> pView = maker(frame, pHub, pSdk, bGgflag)) return pView;
    }
    return tk::MakeRef<QimEmptyFxtView>(frame, pHub, bGgflag);
}
