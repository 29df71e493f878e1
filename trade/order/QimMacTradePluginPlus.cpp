/*
 * Connects page-type names to page classes in two steps that meet only through text.
 * QimMacTradePluginPlus_Init hands each name and class-name pair of the table to the application
 * delegate, and RegisterTradeOrderClasses enters the makers of those class names into the page
 * class table. Neither step calls the other or checks that a name given in one is known in the
 * other.
 */
#include "trade/order/QimMacTradePluginPlus.h"

#include "trade/order/QimComboBuyController2.h"
#include "trade/order/QimComboBuyController3.h"
#include "trade/order/QimTradeController.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimEmptyPages.h"
#include "ui/shell/sdk/QimPageClasses.h"

namespace {

// These texts and the class names the page classes register under are kept apart, so a rename on
// one side has to be repeated on the other.
constexpr const char* kCombo2 = "QimComboBuyController2";
constexpr const char* kCombo3 = "QimComboBuyController3";
constexpr const char* kCancel = "QimCancelController";
constexpr const char* kQuery = "QimQueryController";
constexpr const char* kBank = "QimBankController";
constexpr const char* kPassword = "QimPasswordController";

// The count 36 is repeated in Table() and in the header. An extra row fails to compile, but a
// missing one leaves a last entry of two null pointers, which the registration loop would pass on.
// "ComboJY_Sell2" and "ComboJY_Sell3" are also compared as item ids in
// QimTradeController::OnNotifyChangeZqdm1.
constexpr std::array<QimMacTradePluginPlus::CEntry, 36> kTable = {{
    {"ComboJY_Buy2", kCombo2},
    {"ComboJY_Sell2", kCombo2},
    {"ComboJY_Buy_XJWT2", kCombo2},
    {"ComboJY_Sell_XJWT2", kCombo2},
    {"ComboJY_Buy_KCBPHDJWT2", kCombo2},
    {"ComboJY_Sell_KCBPHDJWT2", kCombo2},
    {"ComboJY_XyBuy2", kCombo2},
    {"ComboJY_XySell2", kCombo2},
    {"ComboJY_Buy3", kCombo3},
    {"ComboJY_Sell3", kCombo3},
    {"ComboJY_Buy_XJWT3", kCombo3},
    {"ComboJY_Sell_XJWT3", kCombo3},
    {"ComboJY_Buy_KCBPHDJWT3", kCombo3},
    {"ComboJY_Sell_KCBPHDJWT3", kCombo3},
    {"ComboJY_XyBuy3", kCombo3},
    {"ComboJY_XySell3", kCombo3},
    {"ComboJY_DBPHZCancel", kCancel},
    {"ComboJY_Cancel", kCancel},
    {"ComboJY_PHCancel", kCancel},
    {"ComboJY_CybPHCancel", kCancel},
    {"ComboJY_HGTCancel", kCancel},
    {"ComboJY_SGTCancel", kCancel},
    {"ComboJY_XSBCancel", kCancel},
    {"ComboJY_BJSCancel", kCancel},
    {"ComboJY_DRWT", kCancel},
    {"ComboJY_PHDRWT", kCancel},
    {"ComboJY_CybPHDRWT", kCancel},
    {"ComboJY_HGTDRWT", kCancel},
    {"ComboJY_SGTDRWT", kCancel},
    {"ComboJY_XGSGWT", kCancel},
    {"ComboJY_XSBDRWT", kCancel},
    {"ComboJY_BJSDRWT", kCancel},
    {"ComboJY_Query", kQuery},
    {"ComboJY_Query_Up", kQuery},
    {"ComboJY_Bank", kBank},
    {"ComboJY_PassWord", kPassword},
}};

}  // namespace

const std::array<QimMacTradePluginPlus::CEntry, 36>& QimMacTradePluginPlus::Table() {
    return kTable;
}

void QimMacTradePluginPlus::QimMacTradePluginPlus_Init(QIMCoreSDKDelegate* pDelegate,
                                                       const platform::CValue& param) {
    (void)param;
    // Without a delegate the whole call is a no-op; no part of the table is registered.
    if (pDelegate == nullptr) return;
    // Of the classes loaded first, the order pages live here; the others
    // are made by name through the page class table.
    QimTradeController::ActiveController();
    QimComboBuyController2::ActiveController();
    QimComboBuyController3::ActiveController();
    for (const CEntry& entry : kTable) {
        // As the first registration of a name wins, a duplicate row further down would have no
        // effect.
        pDelegate->QimRegisterViewControllor(entry.pszName, entry.pszClass, platform::CValue());
    }
}

void RegisterTradeOrderClasses() {
    QimRegisterPageClass<QimTradeController>();
    QimRegisterPageClass<QimComboBuyController2>();
    QimRegisterPageClass<QimComboBuyController3>();
    // The query, cancel, bank and password pages of the libraries above
    // stand as empty pages until theirs are entered, so that the trading
    // tabs and the query tabs can be made.
    for (const char* pszClass : {kCancel, kQuery, kBank, kPassword}) {
        // The maker captures nothing and the class names are string literals, so both stay valid
        // after this function returns.
        QimPageClassTable::Shared().RegisterPlaceholder(
            pszClass, {QimMacBaseViewController::kClassName},
            [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
                return tk::MakeRef<QimEmptyPage>(init);
            });
    }
}
