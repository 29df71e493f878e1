#include "ui/candle/RegisterCandleClasses.h"

#include "ui/candle/QimFxtView.h"
#include "ui/stock/QimFxtView.h"

void RegisterCandleClasses() {
    SetFxtViewMaker([](const tk::CRect& frame, QIMCoreSDKDelegateios* pHub,
                       QIMCoreSDKDelegate* pSdk, bool bGgflag) -> tk::TRef<IQimFxtView> {
        return tk::MakeRef<QimFxtView>(frame, pHub, pSdk, bGgflag);
    });
}
