// The trade pages' entry into the application: the page-type names of the
// trade menu, each bound to the name of its page class, registered with
// the shell's page factory; and the order pages entered into the page class
// table. The classes of the libraries above this one are named only.
//
// clang-format off
// Selector                             Method
// QimMacTradePluginPlus_Init:Param:    QimMacTradePluginPlus_Init (class)
// clang-format on
//
// Main thread only.
#pragma once

#include <array>

#include "platform/Value.h"

class QIMCoreSDKDelegate;

class QimMacTradePluginPlus {
public:
    // The registration table: page-type name and class name, in order.
    struct CEntry {
        const char* pszName;
        const char* pszClass;
    };
    static const std::array<CEntry, 36>& Table();

    // Registers every name of the table in order with the shell's registry
    // (the shell keeps the first registration of a name). pDelegate is the
    // application delegate, not owned; param is ignored.
    static void QimMacTradePluginPlus_Init(QIMCoreSDKDelegate* pDelegate,
                                           const platform::CValue& param);
};

// Enters the order page (QimTradeController) and the composite order pages
// (QimComboBuyController2, QimComboBuyController3) into the page class
// table in place of any placeholders, and empty pages for the query,
// cancel, bank and password page classes of the libraries above until
// they enter theirs. Calling it again changes nothing.
void RegisterTradeOrderClasses();
