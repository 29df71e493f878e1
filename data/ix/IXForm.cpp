// The IX form of a data set: the dictionary-defined text of one structure,
// read against a dictionary into a self-describing request (protected
// fields set protected) or answer (with field descriptions), and written
// back from a data set through a data set of that structure.
#include <cstdio>
#include <cstring>

#include "data/ix/IXCommon.h"
#include "data/ix/IXCommonMessages.h"
#include "data/ix/IXDict.h"
#include "data/ix/IXForms.h"
#include "data/ix/IXText.h"

using namespace ixcommon;
using namespace ixforms;

namespace {

// The dictionary form of a request and of an answer.
constexpr DWORD kDictRequest = DWORD{IXPKGVER_DICT} | IXPKGTYPE_REQUEST;
constexpr DWORD kDictAnswer = DWORD{IXPKGVER_DICT} | IXPKGTYPE_ANSWER;

void StructName(WORD wStructNo, char* pszName) {
    std::snprintf(pszName, kIXStructNameSize, "%u", static_cast<unsigned>(wStructNo));
}

}  // namespace

bool CIXCommon::LoadFromIX(bool bRequest, const CIXDict* pDict, WORD wStructNo, char* pText,
                           DWORD dwLength) {
    const char* const kOp = "LoadFromIX";
    Reset();
    if (pDict == nullptr) {
        Trace(kOp, kNoDictArgument);
        return false;
    }
    char szName[kIXStructNameSize];
    StructName(wStructNo, szName);
    CIXCommon source(pDict);
    bool bOpened = bRequest ? source.CreateStructToHostRead(szName, pText, dwLength)
                            : source.CreateStructToNodeRead(szName, pText, dwLength);
    if (!bOpened ||
        !CreateStructAs(szName, nullptr, 0, 0, kNewStyle, bRequest ? kNewRequest : kNewAnswer)) {
        Trace(kOp, kCreateFailed);
        return false;
    }
    if (!bRequest) ModifyPkgOpt(IXPKGOPT_FIELDINFOS, 0);
    for (WORD i = 0; i < source.m_wFieldNum; ++i) {
        const IXFieldInfo* pInfo = nullptr;
        if (!bRequest) {
            pInfo = source.GetFieldInfoAt(i);
            if (pInfo == nullptr) {
                Trace(kOp, kFieldUndefined);
                return false;
            }
        }
        WORD wFieldID = pInfo != nullptr ? pInfo->m_wFieldID : source.m_aFieldRefs[i].m_wFieldID;
        if (!AddFieldDynamic(wFieldID, pInfo, nullptr, 0)) {
            Trace("AddField", kAddFieldFailed);
            Trace(kOp, kAddFieldFailed);
            return false;
        }
    }
    if (!CopyRowsFrom(kOp, source, bRequest) || !CloseCopyOf(kOp, source, bRequest, false)) {
        return false;
    }
    EnterReadMode();
    return true;
}

bool CIXCommon::SaveToIX(bool bRequest, const CIXDict* pDict, WORD wStructNo, char* pBuffer,
                         DWORD* pdwSize) {
    const char* const kOp = "SaveToIX";
    if (pdwSize == nullptr) {
        Trace(kOp, kBufferShort);
        return false;
    }
    DWORD dwRows = GetRowCount();
    char szName[kIXStructNameSize];
    StructName(wStructNo, szName);
    CIXCommon target(pDict);
    // The caller's buffer and the structure must serve a text of this
    // structure; the text itself is built in a buffer of the target's own.
    if (!target.CreateStructToNodeWrite(szName, pBuffer, *pdwSize) ||
        !target.CreateStructAs(szName, nullptr, 0, 0, kNewStyle,
                               bRequest ? kDictRequest : kDictAnswer)) {
        Trace(kOp, kCreateFailed);
        return false;
    }

    int nReturnNo = bRequest ? 0 : GetReturnNo();
    CIXText value;
    // Values the structure does not take are left out; a value that cannot
    // be read whole, or a text that cannot grow, fails. A request sets its
    // fields by ID; an answer appends its values, so it walks the
    // structure's own fields, in the order its readers expect them (a field
    // this data set lacks is empty).
    const CIXCommon& order = bRequest ? *this : target;
    if (nReturnNo == 0) {
        for (DWORD r = 0; r < dwRows; ++r) {
            if (!HardSeekTo(GetHeaderLineCount() + r)) break;
            for (WORD i = 0; i < order.m_wFieldNum; ++i) {
                WORD wFieldID = order.m_aFieldRefs[i].m_wFieldID;
                if (!ReadWholeValue(kOp, FindFieldIndexByID(wFieldID),
                                    IsProtectedField(static_cast<short>(wFieldID)), &value)) {
                    Trace(kOp, kReadFieldFailed);
                    return false;
                }
                auto wLength = static_cast<WORD>(value.Length());
                if (bRequest) {
                    target.SetItemRawBinaryValueByID(wFieldID, value.Str(), wLength, false, false,
                                                     true);
                } else {
                    target.AddItemRawBinaryValue(value.Str(), wLength, false, false, true);
                }
            }
            target.AddEOL();
        }
    }
    if (target.GetFatalError() != 0) {
        Trace(kOp, kWriteFieldError);
        return false;
    }

    if (!target.CloseCopyOf(kOp, *this, bRequest, true)) return false;

    DWORD dwLength = target.GetDataLength();
    if (dwLength >= *pdwSize) {
        Trace(kOp, kBufferShort);
        return false;
    }
    if (dwLength > 0) std::memcpy(pBuffer, target.GetBufferPtr(), dwLength);
    *pdwSize = dwLength;
    return true;
}
