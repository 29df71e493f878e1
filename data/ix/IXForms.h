// What the form converters of the data set share: the options their
// loaders open new requests and answers with, the trace line of a failure,
// the default messages of an answer; JSON references are held in CJsonRef.
#pragma once

#include "base/sys/Types.h"
#include "data/ix/IXCommon.h"
#include "data/ix/IXCommonMessages.h"
#include "data/ix/IXLog.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"

namespace ixforms {

// A new data set of a loader: written into its own growing buffer, headed,
// fields added while writing, with keys.
constexpr DWORD kNewStyle = IXSTYLE_WRITE | IXSTYLE_GROWABLE;
constexpr DWORD kNewRequest = 0xB12;
constexpr DWORD kNewAnswer = 0xB22;
constexpr char kInfoCountCheck[] =
    "(GetPkgOpt()&IXPKGOPT_FIELDINFOS) == 0 || m_wFieldNum == m_aFieldInfos.GetCount()";

// "CIXCommon::<operation>:<message>", as the data set traces, and false.
inline bool FormFail(const char* pszOp, const char* pszMessage) {
    if (IXGetLogSwitch()) IXTrace("CIXCommon::%s:%s\n", pszOp, pszMessage);
    return false;
}

// The message of an answer that names none.
inline const char* DefaultMessage(int nReturnNo) {
    return nReturnNo >= 0 ? ixcommon::kDefaultOkMessage : ixcommon::kDefaultErrorMessage;
}

// The next-page identifier as the summary line stores it, without its "P".
inline const char* WithoutPageMark(const char* pszStored) {
    return pszStored[0] == 'P' ? pszStored + 1 : pszStored;
}

// The JSON library's holder, by the name the converters use.
using ::CJsonRef;

}  // namespace ixforms
