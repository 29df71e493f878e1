// The option of a multi trading login that tpjy_peer takes: structure "100"
// with account, password, terminal information (holding the address
// placeholder), a field the engine leaves out of request 112, and the
// security mode. Link ui_util.
#pragma once

#include <string>

#include "tests/peers/tpjy_peer/TpjyDesk.h"
#include "ui/util/IXCommon.h"

inline std::string TpjyLoginOption(const std::string& strAccount) {
    IXCommon ix;
    ix.WriteInit("100", 4096);
    ix.SetItemValue2(120, strAccount, 0);
    ix.SetItemValue2(134, tpjypeer::kPasswordPrefix + strAccount, 0);
    ix.SetItemValue2(1235, std::string("term;") + tpjypeer::kPlaceholder + ";end", 0);
    ix.SetItemValue2(1292, std::string("other"), 0);
    ix.SetItemValue2(1210, std::string("2"), 0);
    ix.AddEOL();
    ix.SetEOR();
    return ix.GetIXStr(platform::TextEncoding::kUtf8).value_or("");
}
